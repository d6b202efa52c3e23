# The insect of the first cutscene: a hold plays its sound ("0c" in "insects") and the release
# stops it, wherever the pointer is let go or when it is dragged off; a press on the insect makes
# no sparkle, a press beside it does.
source "$(dirname "$0")/lib.sh" "$@"

run insect '
until state to=2 within 30000
tap @start
# The cutscene has slid in; its insect loads and starts.
until bus type=unblockNavigation within 10000
wait 1000
press @insect
until bus type=GSE.playSound name=0c group=insects within 100
frames 10
release @insect
until bus type=GSE.stopSound name=0c group=insects within 100
frames 5
press @insect
until bus type=GSE.playSound name=0c group=insects within 100
release 5 5
until bus type=GSE.stopSound name=0c group=insects within 100
frames 5
press @insect
until bus type=GSE.playSound name=0c group=insects within 100
move 5 5
until bus type=GSE.stopSound name=0c group=insects within 100
release 5 5
tap 900 300
until bus type=GSE.playSound name=przycisk_cutscenka group=default within 100
frames 5
'
expect_rc 0 insect
well_formed insect

# Three holds, each ended once; the presses on the insect made no sparkle.
[ "$(records insect '"k":"bus"' '"type":"GSE.playSound"' '"name":"0c"' | grep -c .)" -eq 3 ] ||
    fail "insect: not three holds"
[ "$(records insect '"k":"bus"' '"type":"GSE.stopSound"' '"name":"0c"' | grep -c .)" -eq 3 ] ||
    fail "insect: not three ends of a hold"
[ "$(records insect '"k":"bus"' '"name":"przycisk_cutscenka"' | grep -c .)" -eq 1 ] ||
    fail "insect: a sparkle sound for a press on the insect"

# The insect stands still while held: the release finds it where it was pressed.
press_at=$(records insect '"cmd":"press"' '"at":"insect"' | sed -n 1p | grep -o '"x":[^,]*')
release_at=$(records insect '"cmd":"release"' '"at":"insect"' | sed -n 1p | grep -o '"x":[^,]*')
[ "$press_at" = "$release_at" ] || fail "insect: moved while held ($press_at, then $release_at)"
echo ok
