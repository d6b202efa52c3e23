# SIGTERM and SIGINT end any run promptly, headless or in a window: the trace ends with a
# "stopped by" line, every line is whole, and the exit code is 128 + the signal's number.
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
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy stop window SIGTERM 143
echo ok
