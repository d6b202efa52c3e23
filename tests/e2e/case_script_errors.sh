# A bad script line stops the run before anything happens, with one line naming it.
source "$(dirname "$0")/lib.sh" "$@"

# bad line | part of the message
cases=(
    "tapp 1 2|unknown command 'tapp'"
    "wait|usage: wait MS"
    "wait -5|bad duration"
    "wait 1e999|bad duration"
    "frames x|bad count"
    "until|usage: until"
    "until trace msg|expected FIELD=VALUE"
    "until trace within|'within' needs a duration"
    "until trace within 100 msg=a|must come last"
    "tap 1|usage: tap"
    "tap a b|bad coordinates"
    "tap @|empty name"
    "tap @a//b|empty name"
    "press 1 2 -1|bad touch id"
    "move 1 2 3 4|usage: move"
    "key foo|unknown key"
    "key back sideways|expected down or up"
    "resize 0 10|bad size"
    "dialog x|expected an index or cancel"
    "screenshot a.jpg|must end in .png"
    "screenshot ../a.png|leaves the screenshot folder"
    "screenshot sub/../../a.png|leaves the screenshot folder"
    "echo \"open|unterminated quote"
    "quit now|takes no arguments"
    "activate 1|takes no arguments"
    "try|try: expected tap"
    "try quit|try: expected tap"
    "try \"tap\" 1 2|try: expected tap"
    "try tap|usage: tap"
    "wait 1e12|more than a day"
    "wait 86400001|more than a day"
    "frames 2147483647|more than a day at 30 fps"
    "frames 2592001|more than a day at 30 fps"
    "until trace within 1e308|more than a day"
)
for c in "${cases[@]}"; do
    bad=${c%%|*}
    want=${c#*|}
    run bad "echo first
# a comment
$bad
echo never"
    expect_rc 1 bad
    err=$(cat "$work/bad.err")
    [ "$(wc -l <"$work/bad.err")" -eq 1 ] || fail "'$bad': more than one line: $err"
    grep -qF -- "$work/bad.txt:3: " <<<"$err" || fail "'$bad': the message does not name line 3: $err"
    grep -qF -- "$want" <<<"$err" || fail "'$bad': expected '$want' in: $err"
    [ ! -s "$work/bad.jsonl" ] || fail "'$bad': something ran before the error"
done

# A day of virtual time is the most one command may ask for (the next line is still checked).
run day 'wait 86400000
frames 2592000
until trace within 86400000
tapp'
expect_rc 1 day
grep -qF -- "$work/day.txt:4: unknown command 'tapp'" "$work/day.err" || fail "day: $(cat "$work/day.err")"

# Scripts that are not regular files, or too large, are refused before anything runs; a folder
# too. Nothing here may wait: a FIFO or an endless device is never opened for reading.
mkfifo "$work/fifo.txt"
truncate -s $((4 * 1024 * 1024 + 1)) "$work/big.txt"
for s in "$work" /dev/zero /dev/urandom "$work/fifo.txt" "$work/big.txt"; do
    set +e
    timeout 20 "$app" --headless --script "$s" --trace "$work/refused.jsonl" >"$work/refused.out" 2>"$work/refused.err"
    rc=$?
    set -e
    err=$(cat "$work/refused.err")
    [ "$rc" -eq 1 ] || fail "script $s: exit code $rc, expected 1: $err"
    [ "$(wc -l <"$work/refused.err")" -eq 1 ] || fail "script $s: not one line: $err"
    grep -qF "cannot read the script $s: " <<<"$err" || fail "script $s: $err"
    if [ "$s" = "$work/big.txt" ]; then want="too large"; else want="not a regular file"; fi
    grep -qF "$want" <<<"$err" || fail "script $s: expected '$want' in: $err"
done

# A UTF-8 byte-order mark at the start is not part of the first command.
printf '\xef\xbb\xbfecho marked\n' >"$work/bom.txt"
"$app" --headless --script "$work/bom.txt" --trace "$work/bom.jsonl" --data-dir "$work/data" 2>"$work/bom.err" ||
    fail "bom: $(cat "$work/bom.err")"
has bom '"cmd":"echo"' '"line":1' '"text":"marked"'

# Comments, blank lines and quotes are fine.
run good '
# nothing but a comment

echo "a # not a comment"   # a comment
key 65 down
key 65 up
until input cmd=echo text="a # not a comment"
'
expect_rc 0 good
has good '"cmd":"echo"' '"text":"a # not a comment"'
has good '"cmd":"key"' '"code":65' '"down":true' '"up":false'
echo ok
