# The index, the full-story offer, the parental gate and the credits in the headless book: the
# index opens from the title and from screen 1, a choice builds that screen without a cutscene,
# music and narration switch, the language switch changes the narration, screens 8 to 19 offer the
# full story, the store link opens only through the gate, credits slide in and out over the title.
source "$(dirname "$0")/lib.sh" "$@"
app_flags=(--seed 7)

title='
until state to=2 within 30000
wait 1000'
# From the title into screen 1 through the first cutscene.
screen1="$title"'
tap @start
until state to=4 within 5000
until bus type=unblockNavigation within 5000
wait 1000
tap @nextButton
until state to=3 within 10000
until bus type=unblockNavigation within 10000'
open_index='
tap @thumbsButton
until bus type=indexVisible within 3000'
# Points on the index picture (a 1024 by 768 screen): thumbnails, then the buttons below them.
thumb3='720 100'
thumb9='904 255'
thumb12='530 410'
music='857 715'
narration='943 715'
polish='741 712'

# ---- From screen 1: music off and on, Polish, the Polish offer, then screen 3 is chosen --------
run index "$screen1"'
echo index-open
'"$open_index"'
echo music-off
tap '"$music"'
wait 300
echo music-on
tap '"$music"'
wait 300
echo polish
tap '"$polish"'
wait 300
tap '"$thumb12"'
until dialog op=show within 1000
dialog 1
echo choose
tap '"$thumb3"'
until bus type=indexHidden within 3000
wait 1500
'
expect_rc 0 index
well_formed index

after() { sed -n "/\"text\":\"$2\"/,\$p" "$work/$1.jsonl"; }
between() { sed -n "/\"text\":\"$2\"/,/\"text\":\"$3\"/p" "$work/$1.jsonl"; }
t_of() { sed -E 's/^\{"t":([0-9.]+),.*/\1/' <<<"$1"; }

opened=$(after index index-open)
grep -F '"type":"showIndex"' <<<"$opened" >/dev/null || fail "index: no showIndex from screen 1"
grep -F '"k":"state","from":3,"to":7' <<<"$opened" >/dev/null || fail "index: screen 1 did not give way to the index"
grep -F '"type":"indexVisible"' <<<"$opened" >/dev/null || fail "index: never visible"

# Music: the index mutes the music group and the playing music fades; then it is unmuted and rises.
off=$(between index music-off music-on)
on=$(between index music-on polish)
grep -F '"type":"GSE.muteGroup"' <<<"$off" | grep -F '"group":"music"' >/dev/null || fail "index: no music mute"
grep -F '"type":"GSE.unmuteGroup"' <<<"$on" | grep -F '"group":"music"' >/dev/null || fail "index: no music unmute"
vols() { grep -F '"op":"volume"' <<<"$1" | grep -F 'assets/sound/music/' | sed -E 's/.*"volume":([0-9.e-]+).*/\1/'; }
falling=$(vols "$off" | awk 'NR > 1 && $1 >= p { bad = 1 } { p = $1; n++ } END { print (n > 1 && !bad) }')
[ "$falling" = 1 ] || fail "index: the music does not fade after the mute: $(vols "$off" | paste -sd' ')"
rising=$(vols "$on" | awk 'NR > 1 && $1 <= p { bad = 1 } { p = $1; n++ } END { print (n > 1 && !bad) }')
[ "$rising" = 1 ] || fail "index: the music does not rise after the unmute: $(vols "$on" | paste -sd' ')"

# The language switch: "langChanged" first, then the button sound; the offer speaks Polish.
lang=$(between index polish choose)
l=$(grep -n -F '"type":"langChanged"' <<<"$lang" | sed -n 1p | cut -d: -f1)
s=$(grep -n -F '"name":"przycisk"' <<<"$lang" | sed -n 1p | cut -d: -f1)
[ -n "$l" ] && [ -n "$s" ] && [ "$l" -lt "$s" ] || fail "index: langChanged ($l) not before przycisk ($s)"
grep -F '"k":"dialog"' <<<"$lang" | grep -F '"op":"show"' |
    grep -F '"message":"Aby kontynuować, potrzebujesz pełnej wersji opowieści"' |
    grep -F '"actions":["Kup","Anuluj"]' >/dev/null || fail "index: no Polish offer for screen 12"

# The choice: screen 3 is built straight from the index, no cutscene; its narration is Polish now,
# while the first cutscene spoke English.
chosen=$(after index choose)
grep -F '"name":"wybor_ekranu"' <<<"$chosen" >/dev/null || fail "index: no choice sound"
grep -F '"type":"newIndexSelected"' <<<"$chosen" >/dev/null || fail "index: no newIndexSelected"
grep -F '"k":"state","from":7,"to":3' <<<"$chosen" >/dev/null || fail "index: screen 3 not built from the index"
! grep -F '"k":"state"' <<<"$chosen" | grep -F '"to":4' >/dev/null || fail "index: a cutscene after the choice"
grep -F '"op":"play"' <<<"$chosen" | grep -F '"url":"assets/sound/lector/pl/03.mp3"' >/dev/null ||
    fail "index: screen 3 not narrated in Polish"
! grep -F '"url":"assets/sound/lector/en/03.mp3"' <<<"$chosen" >/dev/null || fail "index: English narration after the switch"
has index '"op":"play"' '"url":"assets/sound/lector/en/c00.mp3"'

# ---- From the title: narration off, then screen 3 stays silent --------------------------------
run silent "$title"'
echo index-open
'"$open_index"'
echo narration-off
tap '"$narration"'
wait 300
echo choose
tap '"$thumb3"'
until bus type=indexHidden within 3000
wait 1500
'
expect_rc 0 silent
opened=$(after silent index-open)
grep -F '"type":"showIndex"' <<<"$opened" >/dev/null || fail "silent: no showIndex from the title"
grep -F '"k":"state","from":2,"to":7' <<<"$opened" >/dev/null || fail "silent: the title did not give way to the index"
grep -F '"type":"indexVisible"' <<<"$opened" >/dev/null || fail "silent: index never visible"
between silent narration-off choose | grep -F '"type":"GSE.stopGroup"' | grep -F '"group":"lector"' >/dev/null ||
    fail "silent: narration off stops no narration"
chosen=$(after silent choose)
grep -F '"k":"state","from":7,"to":3' <<<"$chosen" >/dev/null || fail "silent: screen 3 not built"
grep -F '"type":"GSE.playSound"' <<<"$chosen" | grep -F '"group":"lector"' | grep -F '"name":"03"' >/dev/null ||
    fail "silent: screen 3 asks for no narration"
! grep -F '"op":"play"' <<<"$chosen" | grep -F '/lector/' >/dev/null || fail "silent: narration played while off"

# ---- The offer and the gate ---------------------------------------------------------------------
# The gate's task and answers are drawn at random (fixed by --seed). A run is repeated with the
# same steps, so each gate is read from a run that stops at it, then answered in the next run.
offer="$title"'
echo index-open
'"$open_index"'
echo offer
tap '"$thumb9"'
until dialog op=show within 1000
dialog 0
wait 600'
# gate NAME N: "SUM RIGHT WRONG" of the N-th gate in run NAME (answer buttons counted from 1).
gate() {
    local line
    line=$(grep -F '"msg":"parental gate: ' "$work/$1.jsonl" | sed -n "${2}p")
    [ -n "$line" ] || fail "$1: no gate $2"
    sed -E 's/.*"msg":"parental gate: ([0-9]+) \+ ([0-9]+), answers ([0-9 ]+)".*/\1 \2 \3/' <<<"$line" |
        awk '{ s = $1 + $2; r = 0; w = 0; n = 0
               for (i = 3; i <= NF; i++) { if ($i == s) { r = i - 2; n++ } else if (!w) w = i - 2 }
               if (n != 1 || NF != 8) exit 1; print s, r, w }' || fail "$1: gate $2 is not a task with one right answer of six"
}

run gate1 "$offer"
expect_rc 0 gate1
g=$(gate gate1 1)
read -r _ _ wrong1 <<<"$g"
# Answered wrong, the gate slides out within its 250 ms: its buttons are gone from the stage.
run gone "$offer"'
tap @a'"$wrong1"'_btn
wait 300
tap @a'"$wrong1"'_btn
'
expect_rc 2 gone
last=$(grep -n -F "tap @a" "$work/gone.txt" | tail -n 1 | cut -d: -f1)
grep -F "gone.txt:$last: tap @a${wrong1}_btn" "$work/gone.err" >/dev/null || fail "gone: $(cat "$work/gone.err")"
wrong_then_offer="$offer"'
echo wrong
tap @a'"$wrong1"'_btn
wait 300
echo again
tap '"$thumb9"'
until dialog op=show within 1000
dialog 0
wait 600'
run gate2 "$wrong_then_offer"
expect_rc 0 gate2
g=$(gate gate2 2)
read -r _ right2 _ <<<"$g"
run gate "$wrong_then_offer"'
echo right
tap @a'"$right2"'_btn
wait 500
'
expect_rc 0 gate
well_formed gate

# Screen 9 offers the full story in English; "Buy" brings the gate instead of the store.
o=$(between gate offer wrong)
grep -F '"k":"dialog"' <<<"$o" | grep -F '"op":"show"' |
    grep -F '"message":"To continue, you need the full version of the story"' |
    grep -F '"actions":["Buy","Cancel"]' >/dev/null || fail "gate: no English offer for screen 9"
grep -F '"msg":"parental gate: ' <<<"$o" >/dev/null || fail "gate: Buy brought no gate"
# A wrong answer closes the gate (the index takes taps again) and opens nothing.
w=$(between gate wrong right)
! grep -F '"k":"url"' <<<"$w" >/dev/null || fail "gate: a wrong answer opened $(grep -F '"k":"url"' <<<"$w")"
grep -F '"k":"dialog"' <<<"$(after gate again)" | grep -F '"op":"show"' >/dev/null ||
    fail "gate: the index takes no taps after the wrong answer"
# The right answer opens the store page of the full app, once.
[ "$(grep -c -F '"k":"url"' "$work/gate.jsonl")" -eq 1 ] || fail "gate: $(grep -c -F '"k":"url"' "$work/gate.jsonl") url records"
after gate right | grep -F '"k":"url","url":"market://details?id=com.example.tovina.full"' >/dev/null ||
    fail "gate: the right answer opened no store page"

# ---- Credits: in from the title, out with previous ----------------------------------------------
run credits "$title"'
echo credits
tap @credits
until bus type=exVisible within 3000
wait 300
echo back
tap @prevButton
until bus type=exHidden within 3000
until state to=2 within 3000
'
expect_rc 0 credits
c=$(between credits credits back)
s=$(grep -n -F '"type":"showScreen"' <<<"$c" | grep -F '"screenID":3' | sed -n 1p | cut -d: -f1)
p=$(grep -n -F '"name":"przycisk"' <<<"$c" | sed -n 1p | cut -d: -f1)
[ -n "$s" ] && [ -n "$p" ] && [ "$s" -lt "$p" ] || fail "credits: showScreen 3 ($s) not before przycisk ($p)"
grep -F '"k":"state","from":2,"to":8' <<<"$c" >/dev/null || fail "credits: not an external screen"
shown=$(t_of "$(grep -F '"type":"showScreen"' <<<"$c" | sed -n 1p)")
visible=$(t_of "$(grep -F '"type":"exVisible"' <<<"$c" | sed -n 1p)")
awk -v a="$shown" -v b="$visible" 'BEGIN { exit !(b - a >= 250) }' || fail "credits: visible $shown -> $visible without a slide"
b=$(after credits back)
grep -F '"type":"stepPrev"' <<<"$b" >/dev/null || fail "credits: previous sent no stepPrev"
grep -F '"type":"exHidden"' <<<"$b" >/dev/null || fail "credits: never hidden"
grep -F '"k":"state","from":8,"to":2' <<<"$b" >/dev/null || fail "credits: the title did not come back"
echo ok
