# The clip kit on the demo scene: a play-stop button, a toggle, a step button, a hold button, the
# hidden star and the narrator clip, checked in the trace: the sounds they request, the segments
# they play and the star progress stored under --data-dir.
source "$(dirname "$0")/lib.sh" "$@"

# The demo scene by name where the app has a choice of scenes.
scene=()
if "$app" --help 2>/dev/null | grep -qF -- '--scene'; then scene=(--scene demo); fi

# The messages of the trace lines holding all the strings, one per line.
msgs() {
    local name=$1
    shift
    records "$name" '"k":"trace"' "$@" | sed -E 's/.*"msg":"([^"]*)".*/\1/'
}
# The urls of the sound records holding all the strings, one per line.
urls() {
    local name=$1
    shift
    records "$name" '"k":"sound"' "$@" | sed -E 's/.*"url":"([^"]*)".*/\1/'
}
# The lines of trace NAME from line A (exclusive) to line B (exclusive).
between() { sed -n "$(($2 + 1)),$(($3 - 1))p" "$work/$1.jsonl"; }

run kit '
until trace msg="kit demo: ready"
# PlayStopButton: each press plays the segment of the variant that started, then rests again.
tap @talk
until trace msg="kit talk ends fps30" within 2000
until sound op=complete url=assets/sound/demo/pl/gadka_0.mp3 within 2000
tap @talk
until trace msg="kit talk ends fps30_1" within 2000
until sound op=complete url=assets/sound/demo/pl/gadka_1.mp3 within 2000
tap @talk
until trace msg="kit talk ends fps30_2" within 2000
until sound op=complete url=assets/sound/demo/pl/gadka_2.mp3 within 2000
tap @talk
until trace msg="kit talk ends fps30" within 2000
# The segment is over, the sound is not: it plays on and no segment starts.
echo talk still sounding
tap @talk
frames 30
echo talk done
# TwoFrameButton: on, then off again.
tap @toggle
until sound op=play url=assets/sound/kit/wlacz.mp3
frames 5
tap @toggle
until sound op=play url=assets/sound/kit/wylacz.mp3
# MultiFrameButton: three steps and round again; a press during a step does nothing.
tap @steps
until trace msg="kit steps ends fps30" within 2000
tap @steps
until trace msg="kit steps ends fps30_1" within 2000
tap @steps
until trace msg="kit steps ends fps30_2" within 2000
tap @steps
frames 3
tap @steps
until trace msg="kit steps ends fps30" within 2000
# ClickAndHold: loops while held, stops on release.
echo hold
press @hold
frames 35
release @hold
frames 30
echo hold done
# The hidden star.
tap @kit/s0
until sound op=play url=assets/sound/star.mp3
frames 20
# The narrator clip replays its narration.
tap @lector
until sound op=complete url=assets/sound/lector/pl/demo.mp3 within 5000
' "${scene[@]}" --lang pl
expect_rc 0 kit
well_formed kit

# The talk: the variants in turn, each with its segment, and back to rest after each.
[ "$(urls kit '"op":"play"' 'demo/pl/gadka' | paste -sd' ')" = \
    "assets/sound/demo/pl/gadka_0.mp3 assets/sound/demo/pl/gadka_1.mp3 assets/sound/demo/pl/gadka_2.mp3 assets/sound/demo/pl/gadka_0.mp3" ] ||
    fail "talk sounds: $(urls kit '"op":"play"' 'demo/pl/gadka' | paste -sd' ')"
has kit '"k":"bus"' '"type":"GSE.playSound"' '"group":"demo"' '"name":"gadka"'
talk=$(msgs kit '"msg":"kit talk ' | paste -sd'|')
[ "$talk" = "kit talk ends fps30|kit talk enters fps30|kit talk enters fps30_1|kit talk ends fps30_1|kit talk enters fps30|kit talk enters fps30_2|kit talk ends fps30_2|kit talk enters fps30|kit talk ends fps30|kit talk enters fps30" ] ||
    fail "talk segments: $talk"
still=$(line_of kit '"text":"talk still sounding"')
done_=$(line_of kit '"text":"talk done"')
[ -z "$(between kit "$still" "$done_" | grep -F -e '"op":"load"' -e '"msg":"kit talk')" ] ||
    fail "a press while the talk sounded started something: $(between kit "$still" "$done_")"

# The toggle: the sound of each way, the other way's sound stopped first.
on=$(line_of kit '"msg":"kit toggle enters on"')
off=$(line_of kit '"msg":"kit toggle enters off"')
[ "$on" -gt 0 ] && [ "$off" -gt "$on" ] || fail "toggle states: on at $on, off at $off"
[ "$(line_of kit '"type":"GSE.stopSound"' '"name":"wylacz"')" -lt "$on" ] ||
    fail "switching on did not stop the off sound first"
play_on=$(line_of kit '"op":"play"' 'kit/wlacz.mp3')
[ "$play_on" -gt "$on" ] && [ "$play_on" -lt "$off" ] || fail "no on sound while on"
stop_on=$(line_of kit '"op":"stop"' 'kit/wlacz.mp3')
[ "$stop_on" -gt "$play_on" ] && [ "$stop_on" -lt "$off" ] || fail "switching off did not stop the on sound"
[ "$(line_of kit '"op":"play"' 'kit/wylacz.mp3')" -gt "$off" ] || fail "no off sound after switching off"

# The steps: the sound list in order and round again, one sound per step.
[ "$(urls kit '"op":"play"' 'kit/krok_' | paste -sd' ')" = \
    "assets/sound/kit/krok_1.mp3 assets/sound/kit/krok_2.mp3 assets/sound/kit/krok_3.mp3 assets/sound/kit/krok_1.mp3" ] ||
    fail "step sounds: $(urls kit '"op":"play"' 'kit/krok_' | paste -sd' ')"
steps=$(msgs kit '"msg":"kit steps ' | paste -sd'|')
[ "$steps" = "kit steps ends fps30|kit steps enters fps30_1|kit steps ends fps30_1|kit steps enters fps30_2|kit steps ends fps30_2|kit steps enters fps30|kit steps ends fps30" ] ||
    fail "step segments: $steps"

# The hold: a looping sound and a looping segment while held, both ended by the release.
press=$(line_of kit '"cmd":"press"' '"at":"hold"')
release=$(line_of kit '"cmd":"release"' '"at":"hold"')
held_done=$(line_of kit '"text":"hold done"')
has kit '"op":"play"' '"url":"assets/sound/kit/petla.mp3"' '"loops":2147483647'
loops=$(between kit "$press" "$release" | grep -cF '"msg":"kit hold ends fps30"' || true)
[ "$loops" -ge 3 ] || fail "the hold looped $loops times in 35 frames"
after=$(between kit "$release" "$held_done")
grep -qF '"op":"stop","url":"assets/sound/kit/petla.mp3"' <<<"$after" || fail "the release did not stop the loop"
grep -qF '"msg":"kit hold enters fps30"' <<<"$after" || fail "the release did not return the hold to rest"
! grep -qF '"msg":"kit hold ends' <<<"$after" || fail "the hold looped on after the release"

# The star: found, stored in its formats, its sound played.
has kit '"k":"bus"' '"type":"starSelected"' '"id":0'
has kit '"k":"store"' '"object":"/stars"' '"key":"stars"' '"value":"000:000:000:000:000:000:000:100:::::::::::::"'
has kit '"k":"store"' '"object":"/stars"' '"key":"totalFound"' '"value":1'
has kit '"k":"store"' '"object":"/stars"' '"key":"totalToFind"' '"value":24'
has kit '"k":"store"' '"object":"/stars"' '"key":"found"' '"value":"000000010000000000000"'
has kit '"k":"flush"' '"object":"/stars"' '"ok":true'
[ "$(line_of kit '"type":"starSelected"')" -lt "$(line_of kit '"op":"play"' 'sound/star.mp3')" ] ||
    fail "the star sound came before the find"

# The narrator: the Polish frame, the narration asked for again by the tap.
has kit '"msg":"kit lector enters sdemo"'
has kit '"k":"bus"' '"type":"GSE.playSound"' '"group":"lector"' '"name":"demo"'

# The next run reads the progress back: the star found stays hidden.
run again '
until trace msg="kit demo: ready"
tap @kit/s0
' "${scene[@]}" --lang pl
expect_rc 2 again
grep -qF "no visible object at @kit/s0" "$work/again.err" || fail "again: $(cat "$work/again.err")"
lacks again '"type":"starSelected"'

# English at 60 frames per second: the English segments of that rate, the English files.
run en60 '
until trace msg="kit demo: ready"
tap @talk
until trace msg="kit talk ends en_fps60" within 2000
tap @lector
until sound op=play url=assets/sound/lector/en/demo.mp3
' "${scene[@]}" --lang en --device ios:iPad4,1
expect_rc 0 en60
has en60 '"k":"rate"' '"fps":60'
has en60 '"op":"play"' '"url":"assets/sound/demo/en/gadka_0.mp3"'
has en60 '"msg":"kit talk enters en_fps60"'
has en60 '"msg":"kit lector enters sdemo_en"'
echo ok
