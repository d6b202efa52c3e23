# Window mode on SDL's dummy video driver: the script runs on the wall clock and `quit` ends it.
# Nothing here depends on how long anything takes.
source "$(dirname "$0")/lib.sh" "$@"
app_flags=(--scene demo)  # the runtime's demo scene
printf '%s\n' 'frames 3' 'tap @button' 'until sound op=play' 'resize 640 480' 'frames 2' \
    'screenshot win.png' 'quit' >"$work/win.txt"
set +e
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 60 "$app" "${app_flags[@]}" --script "$work/win.txt" \
    --trace "$work/win.jsonl" --data-dir "$work/data" --shots "$work" 2>"$work/win.err"
rc=$?
set -e
expect_rc 0 win
well_formed win
has win '"k":"store"' '"key":"taps"' '"value":1'
has win '"cmd":"quit"'
is_png "$work/win.png" 640 480
echo ok
