# The dome game of screen 17 through the development route (--scene screen:17:GameScreen_17_i2):
# taps crack the glass and fill the bar, the dome shatters, the sixteen pieces are knocked out, the
# characters fly off and the bear comes; after that taps make no game sounds, the bear answers.
source "$(dirname "$0")/lib.sh" "$@"
app_flags=(--scene screen:17:GameScreen_17_i2)

t_of() { records "$1" "${@:2}" | head -n 1 | sed -E 's/^\{"t":([0-9.]+),.*/\1/'; }
after() { sed -n "/\"text\":\"$2\"/,\$p" "$work/$1.jsonl"; }
between() { sed -n "/\"text\":\"$2\"/,/\"text\":\"$3\"/p" "$work/$1.jsonl"; }
plays() { grep -F '"op":"play"' | grep -c -F "\"url\":\"assets/sound/s17/$1.mp3\"" || true; }

script='
until trace msg="development route: GameScreen_17_i2 as story screen 17" within 30000
until bus type=unblockNavigation within 10000
wait 500
screenshot '"$work"'/dome.png
echo crack
tap 400 300
frames 1
tap 420 310
frames 1
tap 700 300
frames 1'
# Fast taps fill the bar, then the pieces: 4 by 4 from (212, 120), 150 by 125 each.
for i in $(seq 1 60); do script+=$'\n'"tap 400 300"$'\n'"frames 1"; done
script+=$'\n'"wait 1500"$'\n'"screenshot $work/shattered.png"$'\n'"echo pieces"
for r in 0 1 2 3; do
    for c in 0 1 2 3; do script+=$'\n'"tap $((287 + 150 * c)) $((182 + 125 * r))"$'\n'"frames 1"; done
done
script+='
echo finale
wait 3500
screenshot '"$work"'/bear.png
echo after
tap 400 300
frames 2
tap 700 300
wait 500
echo bear
tap @mis
wait 1000'
run dome "$script"
expect_rc 0 dome
well_formed dome
is_png "$work/bear.png" 1024 768

# Built as story screen 17 through the screen controller: the story state, no cutscene.
has dome '"k":"state"' '"to":3'
lacks dome '"k":"state"' '"to":4'
# The first taps punch the glass, one sound at a time; the bar fills and the dome breaks.
[ "$(between dome crack pieces | plays s17_KloszPunchSND)" -ge 2 ] || fail "dome: no punches"
[ "$(between dome crack pieces | plays s17_KloszBreakSND)" -eq 1 ] || fail "dome: the dome did not break once"
punches=$(between dome crack pieces | grep -F '"url":"assets/sound/s17/s17_KloszPunchSND.mp3"' |
    awk '/"op":"play"/ { if (on) bad = 1; on = 1 } /"op":"complete"/ { on = 0 } END { print bad + 0 }')
[ "$punches" -eq 0 ] || fail "dome: a punch started while the last one played"
# Every piece is knocked out with its sound; the last one starts the finale at once.
[ "$(between dome crack finale | plays s17_MalePeknieciaSND)" -eq 16 ] || fail "dome: not 16 pieces"
between dome pieces finale | grep -F '"type":"accStopCurrentScreen"' >/dev/null || fail "dome: no finale at the last piece"
last=$(between dome pieces finale | grep -F '"op":"play"' | grep -F 'MalePekniecia' | tail -n 1 | sed -E 's/^\{"t":([0-9.]+),.*/\1/')
[ "$(t_of dome '"type":"accStopCurrentScreen"')" = "$last" ] || fail "dome: the finale did not start with the last piece"
# After the finale the game hears no taps; the bear plays its sound.
[ "$(between dome after bear | plays s17_KloszPunchSND)" -eq 0 ] || fail "dome: a punch after the finale"
after dome bear | grep -F '"type":"GSE.playSound"' | grep -F '"name":"20_lew"' >/dev/null || fail "dome: the bear is silent"
after dome bear | grep -F '"op":"play"' | grep -F 'assets/sound/20_lew.mp3' >/dev/null || fail "dome: no bear sound file"
echo ok
