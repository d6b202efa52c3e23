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

# "try" skips what cannot act, with a trace line, and goes on.
run tries '
try tap @nobody
try dialog 0
try dialog cancel
try release @nobody/else 2
try tap @button
echo after
'
expect_rc 0 tries
has tries '"k":"trace"' '"msg":"script: line 2 skipped: no visible object at @nobody"'
has tries '"msg":"script: line 3 skipped: no dialog is open"'
has tries '"msg":"script: line 4 skipped: no dialog is open"'
has tries '"msg":"script: line 5 skipped: no visible object at @nobody/else"'
has tries '"cmd":"tap"' '"at":"button"' '"try":true'
has tries '"k":"store"' '"key":"taps"'
has tries '"text":"after"'

# With a dialog open (the book's full-story offer in the index), an index it lacks is skipped and
# one it has answers it.
app_flags=(--seed 7)
run offer '
until state to=2 within 30000
wait 1000
tap @thumbsButton
until bus type=indexVisible within 3000
tap 530 410
until dialog op=show within 1000
try dialog 9
try dialog 1
until dialog op=close within 1000
'
expect_rc 0 offer
has offer '"msg":"script: line 8 skipped: the open dialog has no action 9"'
has offer '"k":"dialog"' '"op":"close"' '"index":1'
app_flags=(--scene demo)

run quit '
quit
echo never
'
expect_rc 0 quit
has quit '"cmd":"quit"'
lacks quit '"text":"never"'
echo ok
