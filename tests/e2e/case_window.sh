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

# Without a display, or with one that cannot be opened, window mode ends at once with exit code 1
# (SDL would otherwise fall back to a driver that shows nothing, and the run would go on for ever).
mkdir -p "$work/xdg"  # no Wayland socket to fall back on either
for display in "" ":97"; do
    set +e
    env -u SDL_VIDEODRIVER -u WAYLAND_DISPLAY DISPLAY="$display" XDG_RUNTIME_DIR="$work/xdg" \
        timeout 30 "$app" "${app_flags[@]}" --script "$work/win.txt" --data-dir "$work/data" \
        --shots "$work" >"$work/nodisplay.out" 2>"$work/nodisplay.err"
    rc=$?
    set -e
    [ "$rc" -eq 1 ] || fail "DISPLAY='$display': exit code $rc, expected 1"
    grep -qE '^tovina: (no display|cannot open the display).*--headless' "$work/nodisplay.err" ||
        fail "DISPLAY='$display': $(cat "$work/nodisplay.err")"
done
echo ok
