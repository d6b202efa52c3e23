#!/usr/bin/env bash
# The kill-during-save trial: the demo scene stores its tap count at every tap (write, fsync,
# rename); the app is killed with signal 9 at a random moment of a run of thousands of taps, and
# the next run must read the count of the last save that finished or of the one under way (the old
# or the new value), with no corrupt file and no temporary file left after it starts.
#
#   kill_save.sh TOVINA WORK [TRIALS] [SEED]
set -uo pipefail
app=$1
work=$2
trials=${3:-20}
RANDOM=${4:-1}
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
rm -rf "$work"
mkdir -p "$work/data"
for _ in $(seq 20000); do echo "tap @button"; done >"$work/taps.txt"
echo "frames 1" >"$work/check.txt"

fail() {
    echo "kill_save: FAIL: $*" >&2
    exit 1
}

# The count a run's trace last reported as saved (the start-up line counts too); -1 when none.
last_count() {
    local n
    n=$(grep -a '^{.*}$' "$1" 2>/dev/null | grep -oE '"msg":"taps so far: [0-9]+"' | tail -n 1 | grep -oE '[0-9]+')
    echo "${n:--1}"
}

known=0 midwrite=0 newer=0
for t in $(seq "$trials"); do
    rm -f "$work/killed.jsonl" "$work/check.jsonl"
    "$app" --headless --scene demo --script "$work/taps.txt" --trace "$work/killed.jsonl" --data-dir "$work/data" \
        >/dev/null 2>"$work/killed.err" &
    pid=$!
    sleep "0.$(printf %03d $((RANDOM % 1000)))"
    kill -9 "$pid" 2>/dev/null || fail "trial $t: the run ended before the kill; give it more taps"
    wait "$pid" 2>/dev/null
    old=$(last_count "$work/killed.jsonl")
    [ "$old" -ge 0 ] || old=$known
    [ "$old" -ge "$known" ] || fail "trial $t: the killed run reported $old after $known"
    ls "$work/data"/*.tmp >/dev/null 2>&1 && midwrite=$((midwrite + 1))

    "$app" --headless --scene demo --script "$work/check.txt" --trace "$work/check.jsonl" --data-dir "$work/data" \
        >/dev/null 2>"$work/check.err" || fail "trial $t: the next run failed: $(cat "$work/check.err")"
    read=$(last_count "$work/check.jsonl")
    if [ "$read" -eq $((old + 1)) ]; then
        grep -qF "\"key\":\"taps\",\"object\":\"demo\",\"value\":$read}" "$work/killed.jsonl" ||
            fail "trial $t: read $read, which the killed run never stored"
        newer=$((newer + 1))
    elif [ "$read" -ne "$old" ]; then
        fail "trial $t: read $read after a kill at $old (expected $old or $((old + 1)))"
    fi
    grep -qE '"msg":"storage: [^"]* is (corrupt|unreadable|another)' "$work/check.jsonl" &&
        fail "trial $t: $(grep -F '"msg":"storage:' "$work/check.jsonl" | head -n 1)"
    ls "$work/data"/*.tmp >/dev/null 2>&1 && fail "trial $t: a temporary file is left after the next start"
    known=$read
done
echo "kill_save: $trials kills, count $known at the end, $midwrite kills left a temporary file," \
    "$newer runs read the save under way"
