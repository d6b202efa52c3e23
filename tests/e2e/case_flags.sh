# Bad flags end the run with one line and a non-zero exit code.
source "$(dirname "$0")/lib.sh" "$@"

bad_flags=(
    "--size 10"
    "--size 0x5"
    "--size 100x"
    "--lang de"
    "--device nokia"
    "--device ios:"
    "--seed abc"
    "--seed 18446744073709551616"
    "--seed 99999999999999999999999"
    "--seed -1"
    "--seed="
    "--seed 1.5"
    "--seed +3"
    "--seed 0x10"
    "--touch --mouse"
    "--bogus"
    "--script --trace -"
    "--trace --headless"
    "--assets --seed 1"
    "--data-dir="
    "--assets="
    "--script="
    "--shots="
    "--trace="
    "--scene nothing"
    "--scene screen:21:GameScreen_17_i2"
    "--scene screen:17"
    "--scene screen:17:../x"
    "--scene external:0"
    "--scene external:5"
)
for f in "${bad_flags[@]}"; do
    set +e
    # shellcheck disable=SC2086
    "$app" --headless $f >"$work/out" 2>"$work/err"
    rc=$?
    set -e
    [ "$rc" -ne 0 ] || fail "'$f' was accepted"
    [ "$(wc -l <"$work/err")" -eq 1 ] || fail "'$f': not one line: $(cat "$work/err")"
    grep -q '^tovina: ' "$work/err" || fail "'$f': $(cat "$work/err")"
done

set +e
"$app" --headless --script "$work/no-such-script.txt" 2>"$work/err"
rc=$?
set -e
[ "$rc" -eq 1 ] && grep -qF "cannot read the script" "$work/err" || fail "missing script: $rc $(cat "$work/err")"

# The book cannot start without its pack: a missing or empty asset root says so and exits 1.
mkdir -p "$work/empty"
printf 'frames 1\n' >"$work/one.txt"
for root in "$work/no-such-folder" "$work/empty" "$work/one.txt"; do
    set +e
    "$app" --headless --assets "$root" --script "$work/one.txt" --data-dir "$work/data" >"$work/out" 2>"$work/err"
    rc=$?
    set -e
    [ "$rc" -eq 1 ] || fail "--assets $root: exit code $rc, expected 1"
    [ "$(wc -l <"$work/err")" -eq 1 ] && grep -qF "tovina: the asset root $root " "$work/err" ||
        fail "--assets $root: $(cat "$work/err")"
done
grep -qF "holds no pack (no assets/all_demo.tvm)" <("$app" --headless --assets "$work/empty" 2>&1) ||
    fail "an empty asset root is not named as holding no pack"

# A trace that cannot be written is an error, not a silent loss.
set +e
"$app" --headless --script "$work/one.txt" --trace /dev/full --data-dir "$work/data" >"$work/out" 2>"$work/err"
rc=$?
set -e
[ "$rc" -eq 1 ] && grep -qF "tovina: cannot write the trace to /dev/full: " "$work/err" ||
    fail "--trace /dev/full: $rc $(cat "$work/err")"

# ... and when writing fails mid-run (here at a 4 KB file size limit), the run stops with code 2.
for i in $(seq 200); do echo "echo line $i of a text long enough to fill the trace"; done >"$work/many.txt"
set +e
(
    ulimit -f 4
    trap '' XFSZ
    exec "$app" --headless --scene demo --script "$work/many.txt" --trace "$work/small.jsonl" \
        --data-dir "$work/data" >"$work/out" 2>"$work/err"
)
rc=$?
set -e
[ "$rc" -eq 2 ] && grep -qxF "tovina: cannot write the trace to $work/small.jsonl: File too large" "$work/err" ||
    fail "trace full mid-run: $rc $(cat "$work/err")"

"$app" --help >"$work/help" || fail "--help failed"
for f in --headless --script --trace --data-dir --assets --lang --device --size --seed --touch --mouse --shots; do
    grep -qF -- "$f" "$work/help" || fail "--help does not list $f"
done

# The development route: nothing of it in the default run; a symbol the movie lacks leaves the
# screen empty, and the book goes on (Back leads into the cutscene towards screen 7).
run default '
until state to=2 within 30000
wait 2000'
expect_rc 0 default
lacks default '"msg":"development route'
run missing '
until trace msg="development route: NoSuchSymbol as story screen 17" within 30000
until state to=3 within 5000
wait 2000
tap 500 400
key back
until state to=4 within 5000' --scene screen:17:NoSuchSymbol
expect_rc 0 missing
has missing '"msg":"ScreenController.initScreen :: no screen class in slot 17; the screen stays empty"'

# Good flags of every kind together.
run all 'frames 1' --lang pl --device ios:iPad4,1 --size 640x480 --seed 7 --mouse
expect_rc 0 all
for seed in 0 18446744073709551615; do
    run seed 'frames 1' --seed "$seed"
    expect_rc 0 seed
done

# --trace - writes the records to stdout.
printf 'echo to stdout\n' >"$work/stdout.txt"
"$app" --headless --script "$work/stdout.txt" --trace - --data-dir "$work/data" >"$work/stdout.jsonl"
grep -qF '"text":"to stdout"' "$work/stdout.jsonl" || fail "--trace - wrote nothing to stdout"
echo ok
