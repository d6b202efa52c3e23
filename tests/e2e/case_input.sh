# Keys, life cycle, dialogs and names: each script input is echoed, unknown targets fail the run.
source "$(dirname "$0")/lib.sh" "$@"
app_flags=(--scene demo)  # the runtime's demo scene

run keys '
key menu
key search
key left down
key right up
deactivate
activate
suspend
key back
echo after back
'
expect_rc 0 keys
for cmd in deactivate activate suspend; do has keys '"k":"input"' "\"cmd\":\"$cmd\""; done
has keys '"cmd":"key"' '"key":"menu"' '"code":16777234'
has keys '"cmd":"key"' '"key":"search"' '"code":16777247'
has keys '"cmd":"key"' '"key":"left"' '"up":false'
has keys '"cmd":"key"' '"key":"right"' '"down":false'
# Nothing takes Back in the demo, so the device leaves the app.
has keys '"k":"exit"'
lacks keys '"text":"after back"'

run nobody 'tap @nobody'
expect_rc 2 nobody
grep -qF "no visible object at @nobody" "$work/nobody.err" || fail "nobody: $(cat "$work/nobody.err")"

# A path of names: the label inside the button; the other way round is nothing.
run path '
tap @button/label
until trace msg="taps so far: 1"
tap @label/button
'
expect_rc 2 path
has path '"cmd":"tap"' '"at":"button/label"'
grep -qF "no visible object at @label/button" "$work/path.err" || fail "path: $(cat "$work/path.err")"

run dialog 'dialog 0'
expect_rc 2 dialog
grep -qF "no dialog is open" "$work/dialog.err" || fail "dialog: $(cat "$work/dialog.err")"

run quit '
quit
echo never
'
expect_rc 0 quit
has quit '"cmd":"quit"'
lacks quit '"text":"never"'
echo ok
