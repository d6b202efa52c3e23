# An edition whose class movie lacks screen 2: choosing it in the index closes the index over the
# title screen with a trace line, navigation is unblocked and the book goes on.
source "$(dirname "$0")/lib.sh" "$@"
app_flags=(--seed 7)

pack=$(dirname "$app")/../pack
[ -f "$pack/assets/all_demo.tvm" ] || exit 77
mkdir -p "$work/pack"
cp -r "$pack/assets" "$work/pack/"
sed -i 's/<symbol name="GameScreen_02_i2" /<symbol name="Unused_02" /' "$work/pack/assets/all_demo.tvm"
grep -qF '<symbol name="Unused_02" ' "$work/pack/assets/all_demo.tvm" || fail "the pack has no class of screen 2 to take away"

run missing '
until state to=2 within 30000
wait 1000
tap @thumbsButton
until bus type=indexVisible within 3000
wait 500
echo choose
tap 468 100
until bus type=indexHidden within 3000
screenshot missing.png
echo closed
tap @start
until state to=4 within 5000
until bus type=unblockNavigation within 5000
' --assets "$work/pack"
expect_rc 0 missing
well_formed missing
is_png "$work/missing.png" 1024 768

chosen=$(sed -n '/"text":"choose"/,/"text":"closed"/p' "$work/missing.jsonl")
grep -F '"type":"newIndexSelected"' <<<"$chosen" >/dev/null || fail "missing: no choice was made"
grep -F '"msg":"CoreView.newIndexSelectedHandler :: no class for screen 2; the index closes"' <<<"$chosen" >/dev/null ||
    fail "missing: the missing class is not traced"
grep -F '"k":"state","from":7,"to":2' <<<"$chosen" >/dev/null || fail "missing: the index did not give way to the title"
last=$(grep -F -e '"type":"blockNavigation"' -e '"type":"unblockNavigation"' <<<"$chosen" | tail -n 1)
grep -F '"type":"unblockNavigation"' <<<"$last" >/dev/null || fail "missing: navigation left blocked"
lacks missing '"k":"state","from":2,"to":3'
echo ok
