# `until` waits for a record on the virtual clock; a miss ends the run with exit code 2.
source "$(dirname "$0")/lib.sh" "$@"
app_flags=(--scene demo)  # the runtime's demo scene

run miss '
echo a
until trace msg=never within 500
echo b
'
expect_rc 2 miss
[ "$(wc -l <"$work/miss.err")" -eq 1 ] || fail "miss: $(cat "$work/miss.err")"
grep -qF "miss.txt:3: until trace msg=never within 500" "$work/miss.err" || fail "miss: $(cat "$work/miss.err")"
has miss '"k":"trace"' 'script failed'
lacks miss '"text":"b"'
last_t=$(tail -n 1 "$work/miss.jsonl" | sed -E 's/^\{"t":([0-9.]+),.*/\1/')
awk -v t="$last_t" 'BEGIN { exit !(t >= 500 && t < 502) }' || fail "miss: gave up at t=$last_t, not at 500"

# Each `until` takes the records after the one the previous `until` matched.
run twice '
tap @button
tap @button
until sound op=play
until sound op=play
until sound op=play within 300
'
expect_rc 2 twice
grep -qF "twice.txt:6:" "$work/twice.err" || fail "twice: $(cat "$work/twice.err")"

# Numbers and booleans match as JSON prints them; quoted values keep their blanks.
run values '
until rate fps=30
echo "two words"
until input cmd=echo text="two words" line=3
tap @button
until flush ok=true
'
expect_rc 0 values
echo ok
