# The tap count stored under --data-dir is read back by the next run.
source "$(dirname "$0")/lib.sh" "$@"
app_flags=(--scene demo)  # the runtime's demo scene

run first '
tap @button
tap @button
until trace msg="taps so far: 2"
'
expect_rc 0 first
has first '"k":"flush"' '"ok":true'

run second '
frames 1
'
expect_rc 0 second
has second '"k":"trace"' '"msg":"taps so far: 2"'
lacks second '"msg":"taps so far: 0"'

# Another data folder starts from nothing.
set +e
"$app" --headless "${app_flags[@]}" --script "$work/second.txt" --trace "$work/fresh.jsonl" --data-dir "$work/other" 2>"$work/fresh.err"
rc=$?
set -e
expect_rc 0 fresh
has fresh '"msg":"taps so far: 0"'

# A damaged file reads as empty, never a crash.
for f in "$work"/data/*; do printf '{"name": "demo", "data": {"taps": ' >"$f"; done
run damaged '
tap @button
until trace msg="taps so far: 1"
'
expect_rc 0 damaged
echo ok
