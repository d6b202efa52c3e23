# Headless runs on a virtual clock: waits take no real time, frames follow the frame rate.
source "$(dirname "$0")/lib.sh" "$@"
app_flags=(--scene demo)  # the runtime's demo scene

start=$SECONDS
run clock '
wait 1000
echo a
frames 30
echo b
wait 60000
echo c
'
expect_rc 0 clock
[ $((SECONDS - start)) -lt 30 ] || fail "a minute of virtual time took $((SECONDS - start)) s"
field() { records clock "$1" | sed -n 1p | sed -E "s/.*\"$2\":([0-9.]+).*/\1/"; }
[ "$(field '"text":"a"' t)" = 1000 ] || fail "echo a at t=$(field '"text":"a"' t)"
fa=$(field '"text":"a"' f)
fb=$(field '"text":"b"' f)
fc=$(field '"text":"c"' f)
[ $((fb - fa)) -eq 30 ] || fail "frames 30 ran $((fb - fa)) frames"
[ "$fa" -ge 29 ] && [ "$fa" -le 31 ] || fail "$fa frames in the first second at 30 fps"
[ $((fc - fb)) -ge 1799 ] && [ $((fc - fb)) -le 1801 ] || fail "$((fc - fb)) frames in a minute"
echo ok
