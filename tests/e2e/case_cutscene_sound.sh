# The cutscene's sound over a deactivation and a record without music: its narration, due 750 ms
# after it has slid in, waits while the book is in the background and comes at the return; the
# cutscene between the bonus screen and screen 19 names no music, so the bonus
# screen's music fades out once the cutscene is shown.
source "$(dirname "$0")/lib.sh" "$@"
app_flags=(--seed 7)

t_of() { records "$1" "${@:2}" | sed -n 1p | sed -E 's/^\{"t":([0-9.]+),.*/\1/'; }

run background '
until state to=2 within 30000
wait 1000
tap @start
until state to=4 within 5000
until bus type=unblockNavigation within 5000
deactivate
wait 3000
activate
wait 1500
'
expect_rc 0 background
well_formed background
away=$(t_of background '"cmd":"deactivate"')
back=$(t_of background '"cmd":"activate"')
said=$(t_of background '"type":"GSE.playSound"' '"group":"lector"' '"name":"c00"')
[ -n "$said" ] || fail "background: the cutscene's narration never came"
awk -v a="$away" -v b="$back" -v s="$said" 'BEGIN { exit !(s == b && a < b) }' ||
    fail "background: narration at $said, away at $away, back at $back (expected back)"
# And it is heard: it plays with the narration group unmuted.
has background '"k":"sound"' '"op":"play"' 'lector/en/c00.mp3'
[ "$(t_of background '"k":"sound"' '"op":"play"' 'lector/en/c00.mp3')" = "$back" ] ||
    fail "background: the narration did not play at the return"
[ "$(records background '"type":"GSE.playSound"' '"group":"lector"' | grep -c '')" -eq 1 ] ||
    fail "background: the narration was asked for more than once"

run nomusic '
until state to=2 within 30000
wait 1000
tap @thumbsButton
until bus type=indexVisible within 3000
wait 500
tap 53 718
until bus type=indexHidden within 5000
wait 1000
echo back-from-bonus
key back
until state to=4 within 5000
until bus type=unblockNavigation within 5000
wait 2000
echo faded
wait 500
'
expect_rc 0 nomusic
well_formed nomusic
has nomusic '"k":"sound"' '"op":"play"' 'music/muzyka_20.mp3'
between() { sed -n "/\"text\":\"$2\"/,/\"text\":\"$3\"/p" "$work/$1.jsonl"; }
grep -F '"op":"stop"' <<<"$(between nomusic back-from-bonus faded)" | grep -F 'music/muzyka_20.mp3' >/dev/null ||
    fail "nomusic: the bonus screen's music plays on through a cutscene without music"
echo ok
