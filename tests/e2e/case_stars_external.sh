# Hidden stars after an external screen: back from the credits the title's stars, and back from
# the frogs game screen 2's star 1, are still there; each is found once and saved once, also when
# the index was opened over the external screen meanwhile.
source "$(dirname "$0")/lib.sh" "$@"
app_flags=(--seed 7)

title='
until state to=2 within 30000
wait 1000'
screen2="$title"'
tap @thumbsButton
until bus type=indexVisible within 3000
tap 532 103
until bus type=indexHidden within 3000
wait 1500'
# Over the external screen: the index opened and closed again.
index='
key menu
until bus type=indexVisible within 3000
wait 500
key menu
until bus type=indexHidden within 3000
wait 500'
back='
tap @prevButton
until bus type=exHidden within 5000
wait 1000
echo back'
# tap_star AT ID: a star tapped (at @NAME or X Y), its vanishing run, then tapped again. The
# title's stars are named like the star bar's slots, so they are tapped where they stand.
tap_star() { printf 'tap %s\nuntil bus type=starSelected id=%s within 1000\nwait 2000\ntap %s\nwait 500\n' "$1" "$2" "$1"; }

after() { sed -n "/\"text\":\"$2\"/,\$p" "$work/$1.jsonl"; }
# found NAME ID...: after "back", star ID selected once each, one "star" sound and one save each.
found() {
    local name=$1
    shift
    local since id
    since=$(after "$name" back)
    for id in "$@"; do
        [ "$(grep -F '"type":"starSelected"' <<<"$since" | grep -c -F "\"id\":$id,")" -eq 1 ] ||
            fail "$name: star $id not selected once"
    done
    [ "$(grep -F '"k":"sound"' <<<"$since" | grep -F '"op":"play"' | grep -c -F 'assets/sound/star.mp3')" -eq $# ] ||
        fail "$name: not $# star sounds"
    [ "$(grep -F '"k":"store"' <<<"$since" | grep -F '"object":"com.zubri.tovina.demo/stars"' | grep -c -F '"key":"stars"')" -eq $# ] ||
        fail "$name: not $# saves"
}

for over in plain index; do
    extra=''
    [ "$over" = index ] && extra=$index
    rm -rf "$work/data"  # each run starts with no star found
    run "credits_$over" "$title"'
tap @credits
until bus type=exVisible within 5000
wait 500'"$extra$back
$(tap_star "205 270" 0)
$(tap_star "600 380" 1)
$(tap_star "980 420" 2)"
    expect_rc 0 "credits_$over"
    well_formed "credits_$over"
    found "credits_$over" 0 1 2

    rm -rf "$work/data"
    run "frogs_$over" "$screen2"'
tap @game1_btn
until bus type=exVisible within 3000
wait 500'"$extra$back
$(tap_star @s1_demo 1)"
    expect_rc 0 "frogs_$over"
    well_formed "frogs_$over"
    found "frogs_$over" 1
done
echo ok
