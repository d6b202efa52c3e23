# A delayed narration and the freezes: the index opened 200 ms after screen 1 has arrived and
# closed 300 ms later leaves its narration on time, 750 ms after the arrival; the cutscene's
# narration plays behind an index opened over it.
source "$(dirname "$0")/lib.sh" "$@"
app_flags=(--seed 7)

t_of() { records "$1" "${@:2}" | sed -n 1p | sed -E 's/^\{"t":([0-9.]+),.*/\1/'; }
ms() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%d", a - b }'; }

run index '
until state to=2 within 30000
wait 1000
tap @start
until state to=4 within 5000
until bus type=unblockNavigation within 5000
wait 200
key menu
until bus type=indexVisible within 3000
wait 1500
echo behind-the-index
key menu
until bus type=indexHidden within 3000
wait 500
tap @nextButton
until state from=3 to=3 within 10000
wait 200
key menu
wait 300
key menu
wait 2000
'
expect_rc 0 index
well_formed index

# The cutscene's narration, 750 ms after it stood, while the index is open over it.
ready=$(t_of index '"k":"bus"' '"type":"unblockNavigation"')
c00=$(t_of index '"k":"sound"' '"op":"play"' '"url":"assets/sound/lector/en/c00.mp3"')
[ -n "$c00" ] || fail "index: the cutscene's narration never came"
[ "$(ms "$c00" "$ready")" -eq 750 ] || fail "index: cutscene narration $(ms "$c00" "$ready") ms after csReady"
[ "$(ms "$c00" "$(t_of index '"k":"bus"' '"type":"indexVisible"')")" -gt 0 ] &&
    [ "$(ms "$(t_of index '"text":"behind-the-index"')" "$c00")" -gt 0 ] || fail "index: c00 not behind the index"

# Screen 1's narration, 750 ms after it arrived, once, though the index came and went meanwhile.
arrived=$(t_of index '"k":"state"' '"from":3' '"to":3')
s01=$(t_of index '"k":"sound"' '"op":"play"' '"url":"assets/sound/lector/en/01.mp3"')
[ -n "$s01" ] || fail "index: screen 1's narration never came"
[ "$(ms "$s01" "$arrived")" -eq 750 ] || fail "index: screen 1's narration $(ms "$s01" "$arrived") ms after arrival"
[ "$(records index '"type":"GSE.playSound"' '"group":"lector"' '"name":"01"' | grep -c '')" -eq 1 ] ||
    fail "index: screen 1's narration asked for more than once"
echo ok
