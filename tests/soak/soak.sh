#!/usr/bin/env bash
# The random-input soak: runs the headless app on seeded scripts from soakgen, on 4:3, wide and
# odd screens, in Polish and English, on the three device kinds, and counts what went wrong.
#
#   soak.sh --app TOVINA --gen SOAKGEN [--pack ROOT] [--runs N | --seconds S] [--inputs N]
#           [--jobs J] [--seed S] [--hang S] [--out DIR]
#
# Each of J workers keeps its own data folder across its runs, so saved progress carries over.
# A run counts as a crash when the app dies of a signal, a sanitizer report when its stderr holds
# one, a hang when it is still running after --hang seconds (wall time), a failed run when it
# exits non-zero otherwise, a data fault when the trace reports a corrupt saved object. The
# script, trace and stderr of every such run are kept under DIR/failures/. Exit code 1 when
# anything went wrong.
set -uo pipefail

app="" gen="" pack="" runs=0 seconds=0 inputs=2000 jobs=1 seed0=1 hang=300 out=""
while [ $# -gt 0 ]; do
    case $1 in
        --app) app=$2 ;;
        --gen) gen=$2 ;;
        --pack) pack=$2 ;;
        --runs) runs=$2 ;;
        --seconds) seconds=$2 ;;
        --inputs) inputs=$2 ;;
        --jobs) jobs=$2 ;;
        --seed) seed0=$2 ;;
        --hang) hang=$2 ;;
        --out) out=$2 ;;
        *) echo "soak.sh: unknown argument $1" >&2; exit 2 ;;
    esac
    shift 2
done
[ -x "$app" ] && [ -x "$gen" ] || { echo "soak.sh: --app and --gen must name the built programs" >&2; exit 2; }
[ "$runs" -gt 0 ] || [ "$seconds" -gt 0 ] || runs=10
[ -n "$out" ] || out=$(mktemp -d /tmp/tovina-soak-XXXXXX)
rm -rf "$out"
mkdir -p "$out/failures"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
assets=()
[ -n "$pack" ] && assets=(--assets "$pack")

sizes=(1024x768 1366x768 2048x1536 1920x1080 800x600 2340x1080 1152x864 1280x800)
devices=(android ios:iPad4,1 desktop ios:iPhone10,3)
start=$(date +%s)

# worker W: runs seeds seed0+W, seed0+W+jobs, ... and writes its counts to $out/wW.counts.
worker() {
    local w=$1 dir="$out/w$1" k=$1
    local n=0 total=0 crashes=0 reports=0 hangs=0 failed=0 faults=0
    mkdir -p "$dir"
    while :; do
        if [ "$runs" -gt 0 ]; then [ "$k" -lt "$runs" ] || break; fi
        if [ "$seconds" -gt 0 ]; then [ $(($(date +%s) - start)) -lt "$seconds" ] || break; fi
        local seed=$((seed0 + k))
        local size=${sizes[$((seed % ${#sizes[@]}))]}
        local device=${devices[$(((seed / 2) % ${#devices[@]}))]}
        local lang=pl
        [ $((seed % 2)) -eq 0 ] && lang=en
        "$gen" --seed "$seed" --inputs "$inputs" --size "$size" ${pack:+--pack "$pack"} >"$dir/run.txt"
        timeout -k 10 "$hang" "$app" --headless --script "$dir/run.txt" --trace "$dir/run.jsonl" \
            --data-dir "$dir/data" "${assets[@]}" --seed "$seed" --size "$size" --lang "$lang" \
            --device "$device" --shots "$dir" >/dev/null 2>"$dir/run.err"
        local rc=$? what=""
        local ran
        # Inputs that acted, and tried ones that found nothing to act on.
        ran=$(grep -cE '"k":"input"|"msg":"script: line [0-9]+ skipped' "$dir/run.jsonl" 2>/dev/null)
        total=$((total + ${ran:-0}))
        n=$((n + 1))
        if grep -qE 'ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:|UndefinedBehaviorSanitizer' "$dir/run.err"; then
            reports=$((reports + 1)) what="sanitizer report"
        elif [ "$rc" -eq 124 ] || [ "$rc" -eq 137 ]; then
            hangs=$((hangs + 1)) what="hang"
        elif [ "$rc" -ge 128 ]; then
            crashes=$((crashes + 1)) what="crash (exit $rc)"
        elif [ "$rc" -ne 0 ]; then
            failed=$((failed + 1)) what="failed (exit $rc): $(head -n 1 "$dir/run.err")"
        elif grep -qE '"msg":"storage: [^"]* is (corrupt|unreadable|another)' "$dir/run.jsonl"; then
            faults=$((faults + 1)) what="data fault"
        fi
        if [ -n "$what" ]; then
            echo "soak: seed $seed ($size $lang $device): $what"
            mkdir -p "$out/failures/seed-$seed"
            cp "$dir/run.txt" "$dir/run.jsonl" "$dir/run.err" "$out/failures/seed-$seed/" 2>/dev/null
        fi
        rm -f "$dir/run.jsonl"
        k=$((k + jobs))
    done
    echo "$n $total $crashes $reports $hangs $failed $faults" >"$out/w$w.counts"
}

for ((w = 0; w < jobs; w++)); do worker "$w" & done
wait
read -r n total crashes reports hangs failed faults < <(cat "$out"/w*.counts | awk \
    '{for (i = 1; i <= 7; i++) s[i] += $i} END {print s[1], s[2], s[3], s[4], s[5], s[6], s[7]}')
echo "soak: $n runs, $total inputs, $crashes crashes, $reports sanitizer reports, $hangs hangs," \
    "$failed failed runs, $faults data faults in $(($(date +%s) - start)) s (seeds from $seed0; $out)"
[ $((crashes + reports + hangs + failed + faults)) -eq 0 ]
