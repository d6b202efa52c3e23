#!/usr/bin/env bash
# The two-copy trial: two copies of the app tap and save on one data folder at the same time (the
# demo scene stores and flushes its tap count at every tap) while further copies start up on the
# same folder and a reader polls the saved file. Every save of both copies must succeed, the file
# must be a whole object at every read, no start-up may take a live save's temporary file or call
# the file corrupt, and what stays at the end is the last count one of the two copies saved.
#
#   two_copies.sh TOVINA WORK [TAPS] [ROUNDS]
set -uo pipefail
app=$1
work=$2
taps=${3:-20000}
rounds=${4:-1}
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
rm -rf "$work"
mkdir -p "$work/data"
for _ in $(seq "$taps"); do echo "tap @button"; done >"$work/taps.txt"
echo "tap @button" >"$work/one.txt"
echo "frames 1" >"$work/start.txt"
file="$work/data/demo@%2F.json"

fail() {
    echo "two_copies: FAIL: $*" >&2
    exit 1
}

# The counts a trace reported as saved, one a line.
counts() { grep -a '^{.*}$' "$1" | grep -oE '"msg":"taps so far: [0-9]+"' | grep -oE '[0-9]+'; }

run() {
    local name=$1 script=$2
    "$app" --headless --scene demo --script "$script" --trace "$work/$name.jsonl" --data-dir "$work/data" \
        >/dev/null 2>"$work/$name.err"
}

# The file exists before the copies start, so every read below must find a whole object.
run first "$work/one.txt" || fail "the first run failed: $(cat "$work/first.err")"
reads=0 starts=0
whole='^\{.*"name": ?"demo".*\}$'
for r in $(seq "$rounds"); do
    run a "$work/taps.txt" &
    pa=$!
    run b "$work/taps.txt" &
    pb=$!
    while kill -0 "$pa" 2>/dev/null || kill -0 "$pb" 2>/dev/null; do
        for _ in $(seq 50); do
            text=$(<"$file") || fail "round $r: the saved file is missing"
            [[ $text =~ $whole ]] || fail "round $r: read a partial file: '${text:0:80}'"
            reads=$((reads + 1))
        done
        # A copy starting now sweeps the folder for temporary files of killed saves.
        run start "$work/start.txt" || fail "round $r: a start-up failed: $(cat "$work/start.err")"
        grep -qE '"msg":"storage: [^"]* is (corrupt|unreadable|another)' "$work/start.jsonl" &&
            fail "round $r: $(grep -F '"msg":"storage:' "$work/start.jsonl" | head -n 1)"
        starts=$((starts + 1))
    done
    wait "$pa" || fail "round $r: copy a failed: $(cat "$work/a.err")"
    wait "$pb" || fail "round $r: copy b failed: $(cat "$work/b.err")"
    for c in a b; do
        failed=$(grep -a '"k":"flush"' "$work/$c.jsonl" | grep -c '"ok":false')
        [ "$failed" -eq 0 ] ||
            fail "round $r: $failed saves of copy $c failed: $(grep -aF 'flush of' "$work/$c.jsonl" | head -n 1)"
        saved=$(grep -a '"k":"flush"' "$work/$c.jsonl" | grep -c '"ok":true')
        [ "$saved" -eq "$taps" ] || fail "round $r: copy $c saved $saved times for $taps taps"
    done
    ls "$work/data"/*.tmp >/dev/null 2>&1 && fail "round $r: temporary files left: $(ls "$work/data")"
    run check "$work/start.txt" || fail "round $r: the check run failed: $(cat "$work/check.err")"
    read=$(counts "$work/check.jsonl" | tail -n 1)
    last_a=$(counts "$work/a.jsonl" | tail -n 1)
    last_b=$(counts "$work/b.jsonl" | tail -n 1)
    [ -n "$read" ] && [ -n "$last_a" ] && [ -n "$last_b" ] || fail "round $r: no counts in the traces"
    [ "$read" = "$last_a" ] || [ "$read" = "$last_b" ] ||
        fail "round $r: read $read, but the copies last saved $last_a and $last_b"
done
echo "two_copies: $rounds rounds of two copies with $taps taps each, $reads whole reads, $starts start-ups"
