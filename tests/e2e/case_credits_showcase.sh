# The credits (from the title, as the child opens them) and the showcase (through the development
# route, --scene external:4): the text picture for the language and device arrives after the
# slide-in and scrolls, a drag moves it; the credits' three buttons and the showcase's two links
# open their pages only through the parental gate, on an iPhone 3GS (ios:iPhone2,1) and on Android
# alike (the Android build opens them as the iOS one does).
source "$(dirname "$0")/lib.sh" "$@"
app_flags=(--seed 3)

after() { sed -n "/\"text\":\"$2\"/,\$p" "$work/$1.jsonl"; }
t_of() { records "$1" "${@:2}" | head -n 1 | sed -E 's/^\{"t":([0-9.]+),.*/\1/'; }

credits='
until state to=2 within 30000
wait 1000
tap @credits
until bus type=exVisible within 5000
wait 500'
showcase='
until trace msg="development route: external screen 4" within 30000
until bus type=exVisible within 5000
wait 300'

# right_answer NAME: the answer button holding the sum of the last gate's task.
right_answer() {
    local task a b answers k=1 n
    task=$(grep -o '"msg":"parental gate: [^"]*"' "$work/$1.jsonl" | tail -n 1)
    [ -n "$task" ] || fail "$1: no gate"
    read -r a b <<<"$(sed -E 's/.*gate: ([0-9]+) \+ ([0-9]+),.*/\1 \2/' <<<"$task")"
    answers=$(sed -E 's/.*answers ([0-9 ]+)"/\1/' <<<"$task")
    for n in $answers; do
        [ "$n" -eq $((a + b)) ] && { echo "@a${k}_btn"; return; }
        k=$((k + 1))
    done
    fail "$1: the sum is on no button: $task"
}
# link NAME PREFIX BUTTON URL [FLAGS...]: the button brings the gate and nothing opens; the right
# answer opens URL once.
link() {
    local name=$1 prefix=$2 button=$3 url=$4
    shift 4
    run "$name" "$prefix"$'\n'"tap $button"$'\n'"wait 700" "$@"
    expect_rc 0 "$name"
    lacks "$name" '"k":"url"'
    local answer
    answer=$(right_answer "$name")
    run "$name" "$prefix"$'\n'"tap $button"$'\n'"wait 700"$'\n'"echo answer"$'\n'"tap $answer"$'\n'"wait 300" "$@"
    expect_rc 0 "$name"
    [ "$(grep -c -F '"k":"url"' "$work/$name.jsonl")" -eq 1 ] || fail "$name: not one url record"
    after "$name" answer | grep -F "\"k\":\"url\",\"url\":\"$url\"" >/dev/null || fail "$name: $url did not open"
}

# ---- Credits on an iPhone 3GS in Polish: the half-sized picture, scrolling, a drag -----------
run scroll "$credits"'
screenshot '"$work"'/credits_in.png
wait 2000
screenshot '"$work"'/credits_2s.png
echo drag
press 512 400
move 512 300
move 512 150
release 512 150
wait 100
screenshot '"$work"'/credits_dragged.png
echo back
tap @prevButton
until bus type=exHidden within 3000
' --device ios:iPhone2,1 --lang pl
expect_rc 0 scroll
well_formed scroll
has scroll '"msg":"credits: text picture assets/credits/credits_1_pl_iphone3.png"'
# The text is asked for after the slide-in.
[ "$(awk -v a="$(t_of scroll '"type":"exVisible"')" -v b="$(t_of scroll '"msg":"credits: text picture')" \
    'BEGIN { print (b >= a) }')" = 1 ] || fail "scroll: the text came before the slide-in"
is_png "$work/credits_dragged.png" 1024 768
cmp -s "$work/credits_in.png" "$work/credits_2s.png" && fail "scroll: the text did not move"
cmp -s "$work/credits_2s.png" "$work/credits_dragged.png" && fail "scroll: the drag did not move the text"

# On Android in English the full-sized English picture.
run android "$credits" --lang en
expect_rc 0 android
has android '"msg":"credits: text picture assets/credits/credits_1_en.png"'

# ---- The credits' buttons and the showcase's links, through the gate ---------------------------
for device in ios:iPhone2,1 android; do
    link "rate_$device" "$credits" @rate_btn "market://details?id=com.example.tovina.demo" --device "$device"
    link "twitter_$device" "$credits" @twitter_btn "https://twitter.com/example" --device "$device"
    link "fb_$device" "$credits" @fb_btn "https://www.facebook.com/example" --device "$device"
    link "gribble_$device" "$showcase" @gribble_goto_btn "market://details?id=com.example.showcase" \
        --scene external:4 --device "$device"
    link "larkwood_$device" "$showcase" @larkwood_goto_btn "market://details?id=000000004" \
        --scene external:4 --device "$device"
done
has rate_android '"msg":"execute: rateRedirect"'
has gribble_android '"msg":"execute: showcaseRedirect"'

# A wrong answer opens nothing, and the credits still close.
run wrong "$credits"'
tap @twitter_btn
wait 700
tap @a1_btn
wait 500
tap @prevButton
until bus type=exHidden within 3000'
expect_rc 0 wrong
lacks wrong '"k":"url"'
echo ok
