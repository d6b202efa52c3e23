# A tap on the demo's button plays the tap sound, stores the count and changes the screen.
source "$(dirname "$0")/lib.sh" "$@"
app_flags=(--scene demo)  # the runtime's demo scene

run tap '
until trace msg="taps so far: 0"
screenshot before.png
tap @button
until sound op=play url=assets/sound/tap.mp3
until sound op=complete url=assets/sound/tap.mp3 within 2000
screenshot shots/after.png
'
expect_rc 0 tap
well_formed tap
has tap '"k":"input"' '"cmd":"tap"' '"at":"button"'
has tap '"k":"sound"' '"op":"play"' '"url":"assets/sound/tap.mp3"'
has tap '"k":"store"' '"key":"taps"' '"value":1'
has tap '"k":"flush"' '"ok":true'
has tap '"k":"trace"' '"msg":"taps so far: 1"'
has tap '"k":"input"' '"cmd":"screenshot"' '"file":"shots/after.png"'
[ "$(line_of tap '"cmd":"tap"')" -lt "$(line_of tap '"op":"play"')" ] || fail "the sound played before the tap"
[ "$(line_of tap '"op":"play"')" -lt "$(line_of tap '"op":"complete"')" ] || fail "complete before play"
is_png "$work/before.png" 1024 768
is_png "$work/shots/after.png" 1024 768
! cmp -s "$work/before.png" "$work/shots/after.png" || fail "the tap changed nothing on the screen"

# Press on the button and release elsewhere: no tap.
run slip '
press @button
move 5 5
release 5 5
frames 2
'
expect_rc 0 slip
has slip '"cmd":"press"' '"at":"button"'
lacks slip '"k":"store"'
lacks slip '"op":"play"'

# A bigger screen: the demo scales to fit, and a resize changes the screenshot size.
run big '
screenshot big.png
resize 800 600
tap @button
screenshot small.png
' --size 1280x960
expect_rc 0 big
is_png "$work/big.png" 1280 960
is_png "$work/small.png" 800 600
has big '"k":"store"' '"key":"taps"'
# Without the pack the scene is built in code; the sound is missing, which is traced, not fatal.
mkdir -p "$work/empty"
run bare '
tap @button
frames 60
screenshot bare.png
' --assets "$work/empty"
expect_rc 0 bare
has bare '"k":"trace"' 'building the scene in code'
has bare '"k":"sound"' '"op":"fail"' '"url":"assets/sound/tap.mp3"'
has bare '"k":"store"' '"key":"taps"'
is_png "$work/bare.png" 1024 768
echo ok
