# SIGTERM, SIGINT and SIGHUP end any run promptly, headless or in a window: the trace ends with a
# "stopped by" line, every line is whole, and the exit code is 128 + the signal's number. A trace
# on a pipe that closes ends the run as any trace that cannot be written: code 2, one line.
source "$(dirname "$0")/lib.sh" "$@"
printf 'wait 86400000\n' >"$work/long.txt"

# stop NAME SIGNAL CODE [FLAGS...]: starts a long run, signals it once it has booted, and checks
# that it ends within a few seconds with the code.
stop() {
    local name=$1 sig=$2 code=$3
    shift 3
    "$app" --script "$work/long.txt" --trace "$work/$name.jsonl" --data-dir "$work/data" "$@" \
        >"$work/$name.out" 2>"$work/$name.err" &
    local pid=$!
    for _ in $(seq 200); do
        [ -s "$work/$name.jsonl" ] && break
        sleep 0.05
    done
    sleep 0.2
    kill -s "$sig" "$pid"
    local waited=0
    while kill -0 "$pid" 2>/dev/null && [ "$waited" -lt 100 ]; do
        sleep 0.1
        waited=$((waited + 1))
    done
    if kill -0 "$pid" 2>/dev/null; then
        kill -9 "$pid"
        wait "$pid" || true
        fail "$name: still running 10 s after $sig"
    fi
    set +e
    wait "$pid"
    rc=$?
    set -e
    expect_rc "$code" "$name"
    well_formed "$name"
    has "$name" '"k":"trace"' "\"msg\":\"stopped by $sig\""
    grep -qxF "tovina: stopped by $sig" "$work/$name.err" || fail "$name: $(cat "$work/$name.err")"
}

stop term SIGTERM 143 --headless
stop int SIGINT 130 --headless
stop hup SIGHUP 129 --headless
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy stop window SIGTERM 143

# Started as nohup starts it, a run outlives SIGHUP and still ends on SIGTERM.
(
    trap '' HUP
    exec "$app" --headless --script "$work/long.txt" --trace "$work/nohup.jsonl" --data-dir "$work/data"
) >"$work/nohup.out" 2>"$work/nohup.err" &
pid=$!
for _ in $(seq 200); do
    [ -s "$work/nohup.jsonl" ] && break
    sleep 0.05
done
sleep 0.2
kill -s HUP "$pid"
sleep 0.5
kill -0 "$pid" 2>/dev/null || fail "nohup: ended by SIGHUP: $(cat "$work/nohup.err")"
kill -s TERM "$pid"
set +e
wait "$pid"
rc=$?
set -e
expect_rc 143 nohup

# pipe NAME CODES READER...: the trace goes to standard output into READER, which stops reading
# early; the run must end with one of CODES and one line on stderr.
pipe() {
    local name=$1 codes=$2
    shift 2
    set +e
    "$app" --headless --scene demo --script "$work/echoes.txt" --trace - --data-dir "$work/data" \
        2>"$work/$name.err" | "$@" >/dev/null
    rc=${PIPESTATUS[0]}
    set -e
    [[ " $codes " == *" $rc "* ]] || fail "$name: exit code $rc, expected $codes; stderr: $(cat "$work/$name.err")"
    [ "$(wc -l <"$work/$name.err")" -eq 1 ] &&
        grep -qxF "tovina: cannot write the trace to standard output: Broken pipe" "$work/$name.err" ||
        fail "$name: $(cat "$work/$name.err")"
}
for i in $(seq 20000); do echo "echo line $i"; done >"$work/echoes.txt"
pipe mid-run 2 sed -n '/"text":"line 1000"/q'
# Closed at start or while running, as it happens: code 1 or 2, never a death by SIGPIPE.
pipe head "1 2" head -c 300
echo ok
