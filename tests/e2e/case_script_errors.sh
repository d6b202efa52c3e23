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
    "echo \"open|unterminated quote"
    "quit now|takes no arguments"
    "activate 1|takes no arguments"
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
