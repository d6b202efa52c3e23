# Tic-tac-toe through the development route (--scene external:2: story screen 2, then the game
# over it): the child plays whole games against the computer, one to a win and the star, one to
# a loss. The computer's random replies follow the seed, so each move replays the game so far and
# reads the board from the trace ("tic-tac-toe: player P takes tN").
source "$(dirname "$0")/lib.sh" "$@"
app_flags=(--scene external:2)

boot='
until trace msg="development route: external screen 2" within 30000
until bus type=exVisible within 5000
wait 300'
lines=(123 456 789 147 258 369 159 357)

# play NAME SEED MOVE...: a game against the computer with the child's moves (tile numbers).
play() {
    local name=$1 seed=$2 text="$boot"$'\n'"tap @computer_btn"$'\n'"wait 600"
    shift 2
    for m in "$@"; do text+=$'\n'"echo move $m"$'\n'"tap @t$m"$'\n'"wait 700"; done
    rm -rf "$work/data"  # every game finds the star afresh
    run "$name" "$text"$'\n'"wait 1500" --seed "$seed"
    expect_rc 0 "$name"
}
# board NAME: nine characters, "." free, "1" the child, "2" the computer.
board() {
    local b=(. . . . . . . . .) p t
    while read -r p t; do b[t - 1]=$p; done < <(grep -o 'player [12] takes t[1-9]' "$work/$1.jsonl" |
        sed -E 's/player ([12]) takes t([1-9])/\1 \2/')
    local IFS=
    echo "${b[*]}"
}
# completing BOARD PLAYER: the first free tile that completes a line of PLAYER ("" when none).
completing() {
    local b=$1 p=$2 l c own free
    for t in 1 2 3 4 5 6 7 8 9; do
        [ "${b:t-1:1}" = . ] || continue
        for l in "${lines[@]}"; do
            [[ $l == *$t* ]] || continue
            own=0
            for c in ${l//?/& }; do [ "$c" != "$t" ] && [ "${b:c-1:1}" = "$p" ] && own=$((own + 1)); done
            [ $own -eq 2 ] && { echo "$t"; return; }
        done
    done
}
# A move that wins: the own line, else a block, else the centre, a corner, an edge.
winning_move() {
    local b=$1 m
    m=$(completing "$b" 1)
    [ -n "$m" ] || m=$(completing "$b" 2)
    if [ -z "$m" ]; then for t in 5 1 3 7 9 2 4 6 8; do [ "${b:t-1:1}" = . ] && { m=$t; break; }; done; fi
    echo "$m"
}
# A move that loses: neither the own line nor a block, where there is one.
losing_move() {
    local b=$1 win block t
    win=$(completing "$b" 1)
    block=$(completing "$b" 2)
    for t in 2 4 6 8 1 3 7 9 5; do
        [ "${b:t-1:1}" = . ] && [ "$t" != "$win" ] && [ "$t" != "$block" ] && { echo "$t"; return; }
    done
    for t in 1 2 3 4 5 6 7 8 9; do [ "${b:t-1:1}" = . ] && { echo "$t"; return; }; done
}
result() {
    if [ -n "$(records "$1" '"type":"GSE.playSound"' '"name":"good"')" ]; then echo won
    elif [ -n "$(records "$1" '"type":"GSE.playSound"' '"name":"bad"')" ]; then echo lost
    elif [ -n "$(records "$1" '"type":"GSE.playSound"' '"name":"remis"')" ]; then echo draw
    else echo open; fi
}
# game NAME WANTED STRATEGY: the first seed whose game the strategy ends as WANTED; its moves in $moves.
game() {
    local name=$1 wanted=$2 strategy=$3 seed
    for seed in 1 2 3 4 5 6 7 8 9 10 11 12; do
        moves=()
        play "$name" "$seed"
        while [ "$(result "$name")" = open ] && [ ${#moves[@]} -lt 5 ]; do
            moves+=("$($strategy "$(board "$name")")")
            play "$name" "$seed" "${moves[@]}"
        done
        if [ "$(result "$name")" = "$wanted" ]; then
            game_seed=$seed
            return
        fi
    done
    fail "$name: no seed of 1 to 12 ends in a $wanted game"
}

t_of() { records "$1" "${@:2}" | head -n 1 | sed -E 's/^\{"t":([0-9.]+),.*/\1/'; }
ms() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%d", a - b }'; }
after() { sed -n "/\"text\":\"$2\"/,\$p" "$work/$1.jsonl"; }

# ---- A win against the computer: the star, "good", the banner, then a tap starts the next game --
game won won winning_move
play won "$game_seed" "${moves[@]}"
has won '"k":"bus"' '"type":"starSelected"' '"id":1'
has won '"k":"bus"' '"type":"GSE.playSound"' '"name":"good"' '"group":"feedbacks"'
has won '"k":"sound"' '"op":"play"' '"url":"assets/sound/feedbacks/good.mp3"'
has won '"k":"sound"' '"op":"play"' '"url":"assets/sound/star.mp3"'
has won '"k":"store"' '"key":"stars"' '"value":"000:000:010:'
# The computer answers each move 500 ms later; the result comes 1000 ms after the last move.
for ((i = 0; i < ${#moves[@]}; i++)); do
    child=$(t_of won '"msg":"tic-tac-toe: player 1 takes t'"${moves[i]}"'"')
    reply=$(grep -F '"msg":"tic-tac-toe: player 2 takes' "$work/won.jsonl" | sed -n "$((i + 1))p" | sed -E 's/^\{"t":([0-9.]+),.*/\1/')
    [ -z "$reply" ] && break
    d=$(ms "$reply" "$child")
    [ "$d" -ge 499 ] && [ "$d" -le 534 ] || fail "won: the computer answered move $((i + 1)) after $d ms"
done
last=$(grep -F '"msg":"tic-tac-toe: player 1 takes' "$work/won.jsonl" | tail -n 1 | sed -E 's/^\{"t":([0-9.]+),.*/\1/')
d=$(ms "$(t_of won '"name":"good"')" "$last")
[ "$d" -ge 999 ] && [ "$d" -le 1034 ] || fail "won: the result came $d ms after the last move"
# Player 1 starts every game, the child's moves sound as the grasshopper, the computer's as the ladybird.
first=$(grep -o 'player [12] takes' "$work/won.jsonl" | head -n 1)
[ "$first" = "player 1 takes" ] || fail "won: the game began with $first"
has won '"type":"GSE.playSound"' '"name":"02a_pasikonik"'
has won '"type":"GSE.playSound"' '"name":"02a_biedronka"'

# After the banner's show run a tap anywhere starts the next game of the same type; the menu
# button brings the menu back.
text="$boot"$'\n'"tap @computer_btn"$'\n'"wait 600"
for m in "${moves[@]}"; do text+=$'\n'"tap @t$m"$'\n'"wait 700"; done
rm -rf "$work/data"
run again "$text"'
wait 1000
screenshot '"$work"'/won_banner.png
wait 2000
echo next
tap 512 700
wait 800
screenshot '"$work"'/next_game.png
tap @t5
wait 700
echo menu
tap @reset_btn
wait 800
screenshot '"$work"'/menu_again.png
' --seed "$game_seed"
expect_rc 0 again
is_png "$work/won_banner.png" 1024 768
n=$(after again next | grep -c -F '"msg":"tic-tac-toe: player 1 takes t5"' || true)
[ "$n" -eq 1 ] || fail "again: the tap after the banner started no new game ($n)"
after again next | grep -F '"msg":"tic-tac-toe: player 2 takes' >/dev/null || fail "again: the computer did not play the next game"

# The banner on its way out takes no taps meant for the board: the top row answers at once.
for d in 300 800; do
    rm -rf "$work/data"
    run "out_$d" "$text"'
wait 3000
echo next
tap 512 700
wait '"$d"'
echo t1
tap @t1
wait 100
' --seed "$game_seed"
    expect_rc 0 "out_$d"
    after "out_$d" t1 | grep -F '"msg":"tic-tac-toe: player 1 takes t1"' >/dev/null ||
        fail "out_$d: the tap on t1 $d ms after the banner's tap was lost"
done

# ---- A loss: "bad", no star ---------------------------------------------------------------------
game lost lost losing_move
lacks lost '"type":"starSelected"'
has lost '"k":"bus"' '"type":"GSE.playSound"' '"name":"bad"' '"group":"feedbacks"'
has lost '"k":"sound"' '"op":"play"' '"url":"assets/sound/feedbacks/bad.mp3"'
echo ok
