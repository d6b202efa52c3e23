# Deactivation and activation on the title screen: back within 500 ms the book keeps running;
# later it stops (rate 0, hidden) until activated; the groups are muted and unmuted in order.
source "$(dirname "$0")/lib.sh" "$@"

rates_after() { records "$1" '"k":"rate"' | awk -v from="$2" '{ t = $0; sub(/^\{"t":/, "", t); sub(/,.*/, "", t); if (t + 0 >= from + 0) print }' | sed -E 's/.*"fps":([0-9.]+).*/\1/' | paste -sd' ' -; }
t_of() { records "$1" "${@:2}" | sed -n 1p | sed -E 's/^\{"t":([0-9.]+),.*/\1/'; }
groups() { records "$1" '"k":"bus"' "$2" | sed -E 's/.*"group":"([^"]*)".*/\1/' | paste -sd' ' -; }

run short '
until state to=2 within 30000
wait 1000
deactivate
wait 300
activate
wait 1000
'
expect_rc 0 short
from=$(t_of short '"k":"input"' '"cmd":"deactivate"')
[ "$(rates_after short "$from")" = "1 30" ] || fail "short: rates $(rates_after short "$from")"
[ "$(groups short '"type":"GSE.muteGroup"')" = "music lector default characters" ] ||
    fail "mutes: $(groups short '"type":"GSE.muteGroup"')"
[ "$(groups short '"type":"GSE.unmuteGroup"')" = "music default lector" ] ||
    fail "unmutes: $(groups short '"type":"GSE.unmuteGroup"')"
has short '"k":"bus"' '"type":"GSE.stopGroup"' '"group":"lector"'
has short '"k":"sound"' '"op":"volume"' '"volume":0' '"ch":-1'

run long '
until state to=2 within 30000
wait 1000
deactivate
wait 2000
activate
wait 1000
'
expect_rc 0 long
from=$(t_of long '"k":"input"' '"cmd":"deactivate"')
[ "$(rates_after long "$from")" = "1 0 30" ] || fail "long: rates $(rates_after long "$from")"
stop=$(t_of long '"k":"rate"' '"fps":0')
d=$(awk -v a="$stop" -v b="$from" 'BEGIN { printf "%d", a - b }')
[ "$d" -eq 500 ] || fail "stopped $d ms after the deactivation"
echo ok
