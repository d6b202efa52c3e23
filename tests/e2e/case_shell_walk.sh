# The title screen to screen 1 through the cutscene and back with the Back key; the other
# direction in the cutscene returns; keys during a transition do nothing; Back on the title exits.
source "$(dirname "$0")/lib.sh" "$@"

t_of() { records "$1" "${@:2}" | sed -n 1p | sed -E 's/^\{"t":([0-9.]+),.*/\1/'; }
f_of() { records "$1" "${@:2}" | sed -n 1p | sed -E 's/^\{"t":[0-9.]+,"f":([0-9]+),.*/\1/'; }
ms() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%d", a - b }'; }

run walk '
until state to=2 within 30000
wait 1000
tap @start
key back
until state to=4 within 5000
until bus type=unblockNavigation within 5000
wait 1000
tap @nextButton
until state to=3 within 10000
until bus type=unblockNavigation within 10000
wait 1500
key back
until state to=4 within 5000
until bus type=unblockNavigation within 5000
key back
until state to=2 within 10000
until bus type=unblockNavigation within 10000
wait 500
key back
wait 100
'
expect_rc 0 walk
well_formed walk

# The start button: its sound, next, the block at once, the cutscene one frame later.
has walk '"k":"bus"' '"type":"GSE.playSound"' '"name":"00_start"'
block=$(line_of walk '"k":"bus"' '"type":"blockNavigation"')
[ "$block" -gt "$(line_of walk '"k":"bus"' '"type":"stepNext"')" ] || fail "block before next"
[ "$(f_of walk '"k":"state"' '"to":4')" -gt "$(f_of walk '"k":"bus"' '"type":"blockNavigation"')" ] ||
    fail "the cutscene state came in the frame of the tap"
# The Back pressed during that transition did nothing: no second block before the cutscene stood.
n=$(records walk '"k":"bus"' '"type":"blockNavigation"' | awk -v u="$(t_of walk '"k":"bus"' '"type":"unblockNavigation"')" \
    '{ t = $0; sub(/^\{"t":/, "", t); sub(/,.*/, "", t); if (t + 0 <= u + 0) c++ } END { print c + 0 }')
[ "$n" -eq 1 ] || fail "$n blocks during the first slide-in"

# The slide-in takes its second; the cutscene's narration follows 750 ms after it stands.
cut=$(t_of walk '"k":"state"' '"to":4')
ready=$(t_of walk '"k":"bus"' '"type":"unblockNavigation"')
[ "$(ms "$ready" "$cut")" -ge 1000 ] || fail "the cutscene stood after $(ms "$ready" "$cut") ms"
c00=$(t_of walk '"k":"sound"' '"op":"play"' '"url":"assets/sound/lector/en/c00.mp3"')
[ -n "$c00" ] || fail "no cutscene narration"
d=$(ms "$c00" "$ready")
[ "$d" -ge 749 ] && [ "$d" -le 800 ] || fail "cutscene narration $d ms after csReady"

# Next in the cutscene: screen 1 is built, the cutscene leaves, the narration of screen 1 follows.
has walk '"k":"state"' '"from":4' '"to":3'
has walk '"k":"state"' '"from":3' '"to":3'
screen=$(t_of walk '"k":"state"' '"from":3' '"to":3')
s01=$(t_of walk '"k":"sound"' '"op":"play"' '"url":"assets/sound/lector/en/01.mp3"')
[ -n "$s01" ] || fail "no narration on screen 1"
d=$(ms "$s01" "$screen")
[ "$d" -ge 749 ] && [ "$d" -le 800 ] || fail "screen 1 narration $d ms after the cutscene left"

# Back on screen 1 leads into the cutscene before it, Back again to the title; Back there exits.
has walk '"k":"state"' '"from":3' '"to":4'
has walk '"k":"state"' '"from":4' '"to":2'
has walk '"k":"exit"'
[ "$(line_of walk '"k":"exit"')" -gt "$(line_of walk '"k":"state"' '"from":4' '"to":2')" ] || fail "exit too early"
[ "$(grep -c '"k":"exit"' "$work/walk.jsonl")" -eq 1 ] || fail "more than one exit"

# The other direction in the cutscene returns to the screen it came from.
run back '
until state to=2 within 30000
wait 1000
tap @start
until state to=4 within 5000
until bus type=unblockNavigation within 5000
tap @prevButton
until state to=2 within 10000
until bus type=unblockNavigation within 10000
'
expect_rc 0 back
lacks back '"k":"state"' '"to":3'
chain=$(records back '"k":"state"' | sed -E 's/.*"from":(-?[0-9]+),"to":(-?[0-9]+).*/\1>\2/' | paste -sd' ' -)
[ "$chain" = "0>0 0>1 1>2 2>4 4>2 2>2" ] || fail "state writes: $chain"
echo ok
