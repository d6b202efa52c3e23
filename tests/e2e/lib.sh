# Helpers for the end-to-end cases. Source it with: source lib.sh "$@" (the app, a scratch folder,
# the catalogue scenario writer, the shot_cells tool)
set -euo pipefail
app=$1
work=$2
rm -rf "$work"
mkdir -p "$work"

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# Flags every run gets (a case may set it after sourcing, e.g. app_flags=(--scene demo)).
app_flags=()

# run NAME 'SCRIPT TEXT' [FLAGS...]: runs the app headless on the script; the trace goes to
# $work/NAME.jsonl, stderr to $work/NAME.err; the exit code is left in $rc.
run() {
    local name=$1 text=$2
    shift 2
    printf '%s\n' "$text" >"$work/$name.txt"
    set +e
    "$app" --headless --script "$work/$name.txt" --trace "$work/$name.jsonl" --data-dir "$work/data" \
        --shots "$work" "${app_flags[@]}" "$@" >"$work/$name.out" 2>"$work/$name.err"
    rc=$?
    set -e
}

expect_rc() {
    [ "$rc" -eq "$1" ] || fail "$2: exit code $rc, expected $1; stderr: $(cat "$work/$2.err")"
}

# The records (lines) of trace NAME that contain every one of the given strings. A reader that
# stops early (`| head -n 1`) must not fail the pipeline: SIGPIPE is ignored and the write error
# dropped.
records() (
    trap '' PIPE
    name=$1
    shift
    out=$(cat "$work/$name.jsonl")
    for s in "$@"; do out=$(grep -F -- "$s" <<<"$out" || true); done
    printf '%s' "$out" 2>/dev/null || true
)

# has NAME STRING...: some record holds all the strings.
has() {
    local name=$1
    shift
    [ -n "$(records "$name" "$@")" ] || fail "$name: no record with $*"
}

# lacks NAME STRING...: no record holds all the strings.
lacks() {
    local name=$1
    shift
    [ -z "$(records "$name" "$@")" ] || fail "$name: unexpected record with $*: $(records "$name" "$@" | sed -n 1p)"
}

# line_of NAME STRING...: the line number of the first record holding all the strings (0: none).
line_of() {
    local name=$1
    shift
    local out
    out=$(grep -n '' "$work/$name.jsonl")
    for s in "$@"; do out=$(grep -F -- "$s" <<<"$out" || true); done
    if [ -n "$out" ]; then head -n 1 <<<"$out" | cut -d: -f1; else echo 0; fi
}

# Every line is one JSON object that starts with "t", "f" and "k".
well_formed() {
    local bad
    bad=$(grep -v -E '^\{"t":-?[0-9]+(\.[0-9]+)?(e-?[0-9]+)?,"f":[0-9]+,"k":"[a-z]+"(,"[^"]+":.*)?\}$' "$work/$1.jsonl" || true)
    [ -z "$bad" ] || fail "$1: malformed trace line: $(head -n 1 <<<"$bad")"
}

# is_png FILE W H: a PNG of that size.
is_png() {
    [ -s "$1" ] || fail "$1: missing or empty"
    local magic
    magic=$(head -c 8 "$1" | od -An -tx1 | tr -d ' \n')
    [ "$magic" = "89504e470d0a1a0a" ] || fail "$1: not a PNG ($magic)"
    local w h
    w=$(od -An -tu1 -j16 -N4 "$1" | awk '{print $1*16777216+$2*65536+$3*256+$4}')
    h=$(od -An -tu1 -j20 -N4 "$1" | awk '{print $1*16777216+$2*65536+$3*256+$4}')
    [ "$w" = "$2" ] && [ "$h" = "$3" ] || fail "$1: ${w}x${h}, expected $2x$3"
}
