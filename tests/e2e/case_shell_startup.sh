# Start-up of the book on Android: the state writes, the version and init lines, the 21 class
# look-ups 35 ms apart, the intro's sound and its stop, and no shell handler before the intro ends.
source "$(dirname "$0")/lib.sh" "$@"

run start '
until state to=1 within 20000
key menu
key search
until state to=2 within 20000
wait 1500
'
expect_rc 0 start
well_formed start

# The state is written 0, 1, 2 from its initial 0.
chain=$(records start '"k":"state"' | sed -E 's/.*"from":(-?[0-9]+),"to":(-?[0-9]+).*/\1>\2/' | paste -sd' ' -)
[ "$chain" = "0>0 0>1 1>2" ] || fail "state writes: $chain"

has start '"k":"trace"' '"msg":"VERSION: '
has start '"k":"trace"' '"msg":"+ ANDROID INIT"'
[ "$(line_of start '"msg":"VERSION: ')" -lt "$(line_of start '"msg":"+ ANDROID INIT"')" ] || fail "init before the version"

# 21 look-ups, 35 ms apart, before the init.
mapfile -t times < <(records start '"msg":"class slot ' | sed -E 's/^\{"t":([0-9.]+),.*/\1/')
[ "${#times[@]}" -eq 21 ] || fail "${#times[@]} class look-ups"
for ((i = 1; i < 21; i++)); do
    d=$(awk -v a="${times[i]}" -v b="${times[i - 1]}" 'BEGIN { printf "%.3f", a - b }')
    [ "$d" = "35.000" ] || fail "look-ups $((i - 1)) and $i are $d ms apart"
done
has start '"msg":"class slot 0: GameScreen_00_i2"'
has start '"msg":"class slot 8: none"'
has start '"msg":"class slot 20: GameScreen_20_i2_demo"'
[ "$(line_of start '"msg":"class slot 20')" -lt "$(line_of start '"msg":"+ ANDROID INIT"')" ] || fail "look-ups after init"

# The intro: its sound, then the stop (the running frame rate, the screen active), then the end.
intro=$(line_of start '"k":"state"' '"to":1')
sound=$(line_of start '"k":"sound"' '"op":"play"' '"url":"assets/sound/intro.mp3"')
active=$(line_of start '"k":"bus"' '"state":"ScreenState.ACTIVE"')
title=$(line_of start '"k":"state"' '"to":2')
[ "$intro" -gt 0 ] && [ "$sound" -gt "$intro" ] || fail "no intro sound after state 1"
[ "$active" -gt "$sound" ] && [ "$title" -gt "$active" ] || fail "intro order: sound $sound, active $active, title $title"
rate=$(grep -n '"k":"rate"' "$work/start.jsonl" | cut -d: -f1 | awk -v s="$sound" -v a="$active" '$1 > s && $1 < a' | sed -n 1p)
[ -n "$rate" ] || fail "no frame-rate write at the intro's stop"

# Menu and Search during the intro reach no handler: nothing is blocked, nothing opens.
lacks start '"k":"bus"' '"type":"blockNavigation"'
lacks start '"k":"bus"' '"type":"showIndex"'
lacks start '"k":"exit"'
echo ok
