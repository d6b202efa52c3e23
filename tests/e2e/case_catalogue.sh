# Every catalogue clip of the title screen and the story screens, tapped once by instance name
# (the screens chosen in the index; screen 3 by night, then by day after its day button), requests
# its sounds: its tap sound and the cues of the segment
# or step that the tap plays, in order, in their groups. The scenario is written from the rows and
# the generated pack; it runs at 1024x768 and on a wide screen.
source "$(dirname "$0")/lib.sh" "$@"
writer=$3
app_flags=(--seed 3 --lang pl)

"$writer" "$work/scenario.txt" "$work/expected.tsv" 2>"$work/writer.err" || fail "scenario writer: $(cat "$work/writer.err")"
# On a 1366 by 768 screen the design area (and the index on it) stands 171 pixels further right.
"$writer" "$work/scenario_wide.txt" "$work/expected_wide.tsv" 171 2>>"$work/writer.err" || fail "scenario writer: $(cat "$work/writer.err")"
cmp -s "$work/expected.tsv" "$work/expected_wide.tsv" || fail "the wide scenario expects other sounds"
clips=$(wc -l <"$work/expected.tsv")
[ "$clips" -gt 150 ] || fail "only $clips clips in the scenario"

check() {
    local name=$1
    # The play requests (group/name) after each marker, lector and music aside.
    awk '
        /"cmd":"echo"/ { m = ""; if (match($0, /"text":"clip [^"]*"/)) m = substr($0, RSTART + 8, RLENGTH - 9); next }
        m != "" && /"k":"bus"/ && /"type":"GSE.playSound"/ {
            g = $0; sub(/.*"group":"/, "", g); sub(/".*/, "", g)
            n = $0; sub(/.*"name":"/, "", n); sub(/".*/, "", n)
            if (g == "lector" || g == "music") next
            got[m] = got[m] (count[m]++ ? "," : "") g "/" n
        }
        END { for (k in got) print k "\t" got[k] }
    ' "$work/$name.jsonl" | sort >"$work/$name.got"
    local bad=0
    while IFS=$'\t' read -r marker want; do
        local have
        have=$(awk -F'\t' -v m="$marker" '$1 == m { print $2 }' "$work/$name.got")
        local ok=0 alt
        IFS='|' read -ra alts <<<"$want|"
        for alt in "${alts[@]}"; do [ "$have" = "$alt" ] && ok=1; done
        if [ "$ok" = 0 ]; then
            echo "$name: $marker: requested [$have], expected [$want]" >&2
            bad=1
        fi
    done <"$work/expected.tsv"
    [ "$bad" = 0 ] || fail "$name: some clips did not request their sounds"
    # Each marker came: no tap missed its object.
    [ "$(grep -c '"text":"clip ' "$work/$name.jsonl")" -eq "$clips" ] || fail "$name: the scenario stopped early"
}

run narrow "$(cat "$work/scenario.txt")" --size 1024x768
expect_rc 0 narrow
well_formed narrow
check narrow

run wide "$(cat "$work/scenario_wide.txt")" --size 1366x768
expect_rc 0 wide
check wide
