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

# A sound device that cannot be opened: the book's one line on standard error, the sound library's
# own complaints in the trace only.
printf '%s\n' 'frames 2' 'quit' >"$work/nosound.txt"
set +e
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=alsa AUDIODEV=tovina_no_such_device timeout 60 "$app" "${app_flags[@]}" \
    --script "$work/nosound.txt" --trace "$work/nosound.jsonl" --data-dir "$work/data" 2>"$work/nosound.err"
rc=$?
set -e
expect_rc 0 nosound
[ "$(wc -l <"$work/nosound.err")" -eq 1 ] && grep -q '^tovina: no sound device' "$work/nosound.err" ||
    fail "nosound: standard error is not one line: $(cat "$work/nosound.err")"
has nosound '"msg":"audio: no sound device'
if grep -q 'ALSA' "$work/nosound.err"; then has nosound '"msg":"audio: ALSA lib '; fi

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
