# The window on a real X display (Xvfb), driven by xdotool as a person would: the stage stays
# whole, centred and letterboxed at every window shape, a click on the next arrow reaches it, clicks
# on two characters of screen 1 ask for their sounds, and the reset-stars sheet is answered by a
# click on its button while frames keep coming.
# Skipped (exit 77) where Xvfb, xdotool or xwd is missing or the display does not start.
source "$(dirname "$0")/lib.sh" "$@"
cells=$4
for tool in Xvfb xdotool xwd; do
    command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done

# A display of its own, large enough for the widest window.
Xvfb -displayfd 3 -screen 0 2600x1400x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.err" &
xvfb=$!
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
if [ ! -s "$work/display" ]; then
    kill "$xvfb" 2>/dev/null || true
    echo "skipped: Xvfb did not start: $(head -n 3 "$work/xvfb.err")"
    exit 77
fi
export DISPLAY=":$(cat "$work/display")"
pid=""
cleanup() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
    kill "$xvfb" 2>/dev/null || true
}
trap cleanup EXIT

# Under LeakSanitizer the system's X and D-Bus libraries' own leaks are not ours.
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$(cd "$(dirname "$0")" && pwd)/lsan_x11.supp"
SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy "$app" --seed 7 --trace "$work/win.jsonl" --data-dir "$work/data" \
    >"$work/win.out" 2>"$work/win.err" &
pid=$!

# await PATTERN... [SECONDS]: until a trace record after line $from holds every pattern.
from=0
await() {
    local secs=20
    for _ in $(seq $((secs * 10))); do
        local out
        out=$(tail -n +"$((from + 1))" "$work/win.jsonl" 2>/dev/null || true)
        for s in "$@"; do out=$(grep -F -- "$s" <<<"$out" || true); done
        if [ -n "$out" ]; then
            from=$(grep -n -F -- "$(head -n 1 <<<"$out")" "$work/win.jsonl" | tail -n 1 | cut -d: -f1)
            return 0
        fi
        kill -0 "$pid" 2>/dev/null || fail "the app ended: $(cat "$work/win.err")"
        sleep 0.1
    done
    fail "no trace record with $* within ${secs}s"
}

await '"k":"state"' '"to":2'
wid=$(xdotool search --sync --name '^tovina$' | head -n 1)
[ -n "$wid" ] || fail "no window"

# shoot NAME: the window's picture as $work/NAME.png.
shoot() {
    xwd -silent -id "$wid" >"$work/$1.xwd" || fail "xwd failed"
    "$cells" xwd "$work/$1.xwd" "$work/$1.png" || fail "$1: cannot convert the window dump"
}
# size W H: the window's size, once the X server has it.
size() {
    xdotool windowmove --sync "$wid" 0 0 || true  # no window manager: it stays where it is put
    xdotool windowsize --sync "$wid" "$1" "$2" || fail "cannot resize to $1x$2"
    sleep 0.5
}
# Where a stage point (1024x768) lands in a W x H window: sets x, y.
map() {
    read -r x y < <(awk -v sx="$1" -v sy="$2" -v w="$3" -v h="$4" 'BEGIN {
        s = w / 1024; if (h / 768 < s) s = h / 768
        ox = int((w - 1024 * s) / 2); oy = int((h - 768 * s) / 2)
        printf "%d %d\n", ox + sx * s, oy + sy * s }')
}
click() {
    xdotool mousemove --window "$wid" "$1" "$2" click 1
}

size 1024 768
map 203 268 1024 768  # a star of the title screen
click "$x" "$y"
await '"k":"bus"' '"type":"starSelected"'
map 511 665 1024 768  # the start button
click "$x" "$y"
await '"k":"state"' '"to":4'
await '"type":"unblockNavigation"'

for wh in "1024 768" "1280 720" "640 800" "2560 1080"; do
    read -r w h <<<"$wh"
    size "$w" "$h"
    shoot "size-${w}x$h"
    # The whole stage, letterboxed: the picture's box is the fitted frame, centred; the rest black.
    read -r bx by bw bh < <("$cells" box "$work/size-${w}x$h.png")
    want=$(awk -v w="$w" -v h="$h" 'BEGIN { s = w / 1024; if (h / 768 < s) s = h / 768
        printf "%d %d %d %d", int((w - 1024 * s) / 2), int((h - 768 * s) / 2), 1024 * s, 768 * s }')
    read -r wx wy ww wh2 <<<"$want"
    for pair in "$bx $wx" "$by $wy" "$bw $ww" "$bh $wh2"; do
        read -r got exp <<<"$pair"
        d=$((got - exp))
        [ "${d#-}" -le 2 ] || fail "${w}x$h: the stage shows at $bx $by $bw $bh, expected $want"
    done
    # A click on the next arrow still reaches it (screen 1 begins), and one on the previous arrow
    # (back to the cutscene).
    map 975 718 "$w" "$h"
    click "$x" "$y"
    await '"k":"state"' '"to":3'
    await '"type":"unblockNavigation"'
    # Two characters of screen 1, clicked where the window shows them, ask for their sounds.
    map 226 110 "$w" "$h"  # s01_oloweczek
    click "$x" "$y"
    await '"type":"GSE.playSound"' '"group":"zolw"' '"name":"01"'
    map 450 85 "$w" "$h"  # s01_btn_malarz
    click "$x" "$y"
    await '"type":"GSE.playSound"' '"name":"01_malarz"'
    map 48 718 "$w" "$h"
    click "$x" "$y"
    await '"k":"state"' '"to":4'
    await '"type":"unblockNavigation"'
done

# The reset-stars sheet, from the index, at the widest window: drawn in the book, answered by a click.
map 975 47 2560 1080
click "$x" "$y"
await '"type":"indexVisible"'
sleep 1
map 297 718 2560 1080
click "$x" "$y"
await '"k":"dialog"' '"op":"show"' '"id":1'
shown_f=$(sed -n "${from}p" "$work/win.jsonl" | grep -o '"f":[0-9]*' | cut -d: -f2)
sleep 1
shoot sheet
read -r sx sy sw sh < <("$cells" box "$work/sheet.png" 2e6db4)  # the first (default) button
[ "$sx" != none ] || fail "no sheet button in the window"
click $((sx + sw / 2)) $((sy + sh / 2))
await '"k":"dialog"' '"op":"close"' '"index":0'
closed_f=$(sed -n "${from}p" "$work/win.jsonl" | grep -o '"f":[0-9]*' | cut -d: -f2)
[ $((closed_f - shown_f)) -ge 10 ] || fail "frames stopped while the sheet was open ($shown_f to $closed_f)"
await '"k":"store"' '"key":"totalFound"' '"value":0'

# SIGTERM ends a window run as it ends any run: trace closed, exit code 143.
kill -TERM "$pid"
set +e
wait "$pid"
rc=$?
set -e
[ "$rc" -eq 143 ] || fail "the app ended with $rc: $(cat "$work/win.err")"
pid=""
echo ok
