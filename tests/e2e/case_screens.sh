# The screens' own behaviour in the headless book, driven by instance name: the title's lantern and
# start button, a door of screen 1's house front, night and day on screen 3, screen 2's bubble star
# and its demo-only star, the frogs game played to its star by answering each demonstration as the
# trace shows it, and the bonus screen's rate prompt, cancelled by the index and asked again.
source "$(dirname "$0")/lib.sh" "$@"
app_flags=(--seed 7)

title='
until state to=2 within 30000
wait 1000'
# Index thumbnails of a 1024 by 768 screen, by screen.
declare -A thumb=([1]='322 103' [2]='532 103' [3]='719 103' [20]='117 718')
choose() {
    printf '%s\n' 'tap @thumbsButton' 'until bus type=indexVisible within 3000' "tap ${thumb[$1]}" \
        'until bus type=indexHidden within 3000' 'wait 1500'
}
t_of() { sed -E 's/^\{"t":([0-9.]+),.*/\1/' <<<"$1"; }
after() { sed -n "/\"text\":\"$2\"/,\$p" "$work/$1.jsonl"; }
between() { sed -n "/\"text\":\"$2\"/,/\"text\":\"$3\"/p" "$work/$1.jsonl"; }

# ---- the title: the lantern twice, then the start button -----------------------------------------
run title "$title"'
screenshot title_lit.png
echo lantern
tap @latarnia_btn
wait 300
screenshot title_dark.png
tap @latarnia_btn
wait 300
echo start
tap @start
until state to=4 within 5000'
expect_rc 0 title
well_formed title
lamp=$(between title lantern start | grep -F '"type":"GSE.playSound"' | grep -c -F '"name":"00_gaszenie_swiatla_lampy"' || true)
[ "$lamp" = 2 ] || fail "title: the lantern played its sound $lamp times, not twice"
is_png "$work/title_lit.png" 1024 768
cmp -s "$work/title_lit.png" "$work/title_dark.png" && fail "title: the lantern changed nothing on the screen"
s=$(after title start | grep -n -F '"name":"00_start"' | sed -n 1p | cut -d: -f1)
n=$(after title start | grep -n -F '"type":"stepNext"' | sed -n 1p | cut -d: -f1)
[ -n "$s" ] && [ -n "$n" ] && [ "$s" -lt "$n" ] || fail "title: no 00_start ($s) before stepNext ($n)"

# ---- screen 1: a door ----------------------------------------------------------------------------
run door "$title
$(choose 1)"'
echo door
tap @e_1
wait 300'
expect_rc 0 door
after door door | grep -F '"type":"GSE.playSound"' | grep -E '"name":"01_dzwi_(otwieranie|zamykanie)"' >/dev/null ||
    fail "door: the door played no door sound"

# ---- screen 3: day, a day clip, night, a night clip ----------------------------------------------
run daynight "$title
$(choose 3)"'
screenshot night.png
tap @day_btn
wait 700
screenshot day.png
echo day
tap @s3_misdzienny
wait 300
tap @night_btn
wait 700
echo night
tap @s3_mismisn
wait 300'
expect_rc 0 daynight
between daynight day night | grep -F '"type":"GSE.playSound"' | grep -F '"group":"mis"' | grep -F '"name":"03d"' >/dev/null ||
    fail "daynight: the day clip did not answer by day"
after daynight night | grep -F '"type":"GSE.playSound"' | grep -F '"group":"mis"' | grep -F '"name":"03"' >/dev/null ||
    fail "daynight: the night clip did not answer by night"
cmp -s "$work/night.png" "$work/day.png" && fail "daynight: night and day look the same"

# ---- screen 2: star 1 of the artwork, star 0 from a bubble ---------------------------------------
run bubbles "$title
$(choose 2)"'
echo demo-star
tap @s1_demo
wait 1000
wait 6000
screenshot bubbles.png
echo bubble
tap @s0_banka
wait 1500'
expect_rc 0 bubbles
between bubbles demo-star bubble | grep -F '"type":"starSelected"' | grep -F '"id":1' >/dev/null ||
    fail "bubbles: the demo-only star 1 was not found"
popped=$(after bubbles bubble)
grep -F '"type":"starSelected"' <<<"$popped" | grep -F '"id":0' >/dev/null || fail "bubbles: the bubble's star 0 was not found"
grep -F '"name":"pop"' <<<"$popped" >/dev/null || fail "bubbles: no pop"
grep -F '"op":"play"' <<<"$popped" | grep -F 'assets/sound/star.mp3' >/dev/null || fail "bubbles: no star sound"

# ---- the frogs game, from screen 2 ---------------------------------------------------------------
# The frog that sings each note (frog k is the clip s2a_zaba_k).
declare -A frog_of=([frogs_6]=1 [frogs_7]=2 [frogs_8]=3 [frogs_1]=4 [frogs_2]=5 [frogs_3]=6 [frogs_4]=7 [frogs_5]=8)
frogs_start="$title
$(choose 2)"'
tap @game1_btn
until bus type=exVisible within 3000
wait 500
tap @play_btn
wait 700
tap 512 384
echo demo-1
wait 6000'
# Level k's answer, read from the notes its demonstration sang in run "frogs_k".
answer() {
    local notes
    notes=$(after "frogs_$1" "demo-$1" | grep -F '"type":"GSE.playSound"' | grep -F '"group":"frogs"' |
        sed -E 's/.*"name":"(frogs_[0-9])".*/\1/')
    [ "$(wc -l <<<"$notes")" -eq $(($1 + 2)) ] || fail "frogs_$1: the demonstration of level $1 sang: $(paste -sd' ' <<<"$notes")"
    local n
    for n in $notes; do printf 'tap @frog_%s\nwait 200\n' "${frog_of[$n]}"; done
}
script="$frogs_start"
for level in 1 2 3 4; do
    run "frogs_$level" "$script"
    expect_rc 0 "frogs_$level"
    script="$script
$(answer $level)"
    if [ "$level" -lt 4 ]; then
        script="$script
echo demo-$((level + 1))
wait $((1000 + 2500 + 1500 * (level + 3) + 500))"
    fi
done
run frogs "$script"'
echo won
until bus type=starSelected id=2 within 5000
screenshot frogs_won.png
wait 1000'
expect_rc 0 frogs
well_formed frogs
grep -c -F '"name":"good"' "$work/frogs.jsonl" | grep -qx 3 || fail "frogs: not three levels won with good"
has frogs '"name":"victory"'
lacks frogs '"name":"error"'
won=$(after frogs won)
v=$(grep -n -F '"name":"victory"' "$work/frogs.jsonl" | sed -n 1p | cut -d: -f1)
v_t=$(t_of "$(sed -n "${v}p" "$work/frogs.jsonl")")
s_t=$(t_of "$(grep -F '"type":"starSelected"' <<<"$won" | sed -n 1p)")
awk -v a="$v_t" -v b="$s_t" 'BEGIN { d = b - a; exit !(d >= 1499 && d <= 1501) }' ||
    fail "frogs: the star came $v_t -> $s_t, not 1500 ms after the victory"

# ---- screen 20: the rate prompt after 5 s, cancelled by the index ----------------------------------
# (From screen 1: on the title the language buttons lie over the bonus box of the index.)
run bonus "$title
$(choose 1)
$(choose 20)"'
echo early
wait 1000
tap @thumbsButton
until bus type=indexVisible within 3000
wait 6000
echo closed
tap @thumbsButton
until bus type=indexHidden within 3000
until bus type=rateApp within 6000
until dialog op=show within 1000
echo asked'
expect_rc 0 bonus
between bonus early closed | grep -F '"type":"rateApp"' >/dev/null && fail "bonus: the index did not cancel the prompt"
c=$(between bonus closed asked | sed -n 1p)  # the tap that closes the index starts the screen
r=$(between bonus closed asked | grep -F '"type":"rateApp"' | sed -n 1p)
awk -v a="$(t_of "$c")" -v b="$(t_of "$r")" 'BEGIN { d = b - a; exit !(d >= 4900 && d <= 5100) }' ||
    fail "bonus: the prompt came $(t_of "$c") -> $(t_of "$r"), not 5 s after the index closed"
echo "screens: ok"
