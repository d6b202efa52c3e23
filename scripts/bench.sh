#!/usr/bin/env bash
# Builds the benchmarks and the app in build/bench (RelWithDebInfo), runs them in rounds pinned to
# two cores, measures the app in a window under Xvfb, and prints the figures of the README's
# Performance section as markdown on standard output: medians over the rounds, with the machine
# and the date. Progress goes to standard error; raw results stay in build/bench/results/.
# Not part of the tests.
#
#   --rounds N          rounds of the benchmark programs (default 5, or $BENCH_ROUNDS)
#   --window-rounds N   runs of each window measurement (default 3, or $BENCH_WINDOW_ROUNDS)
#   --window-seconds S  seconds of one window measurement (default 30, or $BENCH_WINDOW_SECONDS)
#   --cpus LIST         the cores to pin to, as taskset takes them (default 2,3, or $BENCH_CPUS)
#   --quick             one round, one window run of 10 s
#   --no-window         no window figures
#   --peer              the same scene in CreateJS in Debian's Chromium too (installs chromium and
#                       the pinned npm packages of bench/peer into build/bench/peer)
set -euo pipefail
cd "$(dirname "$0")/.."

rounds=${BENCH_ROUNDS:-5}
window_rounds=${BENCH_WINDOW_ROUNDS:-3}
window_seconds=${BENCH_WINDOW_SECONDS:-30}
cpus=${BENCH_CPUS:-2,3}
window=1
peer=0
usage() { sed -n '2,16s/^# \{0,1\}//p' "$0" >&2; exit "${1:-1}"; }
while [ $# -gt 0 ]; do
  case "$1" in
    --rounds) [ $# -ge 2 ] || usage; rounds=$2; shift 2 ;;
    --window-rounds) [ $# -ge 2 ] || usage; window_rounds=$2; shift 2 ;;
    --window-seconds) [ $# -ge 2 ] || usage; window_seconds=$2; shift 2 ;;
    --cpus) [ $# -ge 2 ] || usage; cpus=$2; shift 2 ;;
    --quick) rounds=1; window_rounds=1; window_seconds=10; shift ;;
    --no-window) window=0; shift ;;
    --peer) peer=1; shift ;;
    -h | --help) usage 0 ;;
    *) usage ;;
  esac
done
for n in "$rounds" "$window_rounds" "$window_seconds"; do
  [[ "$n" =~ ^[1-9][0-9]{0,3}$ ]] || { echo "bench.sh: not a count: $n" >&2; exit 1; }
done
[[ "$cpus" =~ ^[0-9]+(-[0-9]+)?(,[0-9]+(-[0-9]+)?)*$ ]] || { echo "bench.sh: not a core list: $cpus" >&2; exit 1; }

say() { echo "== $*" >&2; }
started=$(date +%s)
extra=()
[ "$peer" = 1 ] && extra=(chromium)
bash scripts/deps.sh "${extra[@]}"
if [ "$peer" = 1 ]; then
  command -v node >/dev/null && command -v npm >/dev/null || { echo "bench.sh: --peer needs node and npm" >&2; exit 1; }
  [ "$(node -p 'process.versions.node.split(".")[0]')" -ge 20 ] || { echo "bench.sh: --peer needs Node.js 20 or newer" >&2; exit 1; }
fi

say "build (build/bench)"
build=build/bench
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "${JOBS:-$(nproc)}" --target bench tovina pack >&2
if [ "$peer" = 1 ]; then
  say "peer packages (build/bench/peer)"
  mkdir -p "$build/peer"
  cp bench/peer/package.json bench/peer/package-lock.json bench/peer/run.js bench/peer/scene.html "$build/peer/"
  (cd "$build/peer" && npm ci --ignore-scripts --no-audit --no-fund >&2)
fi

out="$build/results/$(date -u +%Y%m%dT%H%M%SZ)"
mkdir -p "$out"
rows="$out/rows.tsv"  # round, source, benchmark, field, value
: >"$rows"
load_before=$(cut -d' ' -f1-3 /proc/loadavg)

# bench NAME ROUND [FLAGS...]: runs build/bench/bench/NAME pinned and adds its figures to $rows.
# Google Benchmark's JSON has one key a line; times become ms (real_ms).
bench() {
  local name=$1 round=$2
  shift 2
  local json="$out/$name.$round.json"
  taskset -c "$cpus" "$build/bench/$name" --benchmark_out="$json" --benchmark_out_format=json "$@" >/dev/null
  if grep -q '"error_occurred": true' "$json"; then
    echo "bench.sh: $name failed: $(grep -m1 '"error_message"' "$json")" >&2
    exit 1
  fi
  awk -v r="$round" -v s="$name" '
    /^ *"name": / { n = $0; sub(/^ *"name": "/, "", n); sub(/",?$/, "", n)
                    sub(/\/iterations:[0-9]+/, "", n); sub(/\/manual_time$/, "", n); next }
    n == "" { next }
    /^ *"real_time": / { t = $2; sub(/,$/, "", t); next }
    /^ *"time_unit": / { u = $2; gsub(/[",]/, "", u)
                         f = u == "ns" ? 1e-6 : u == "us" ? 1e-3 : u == "s" ? 1e3 : 1
                         printf "%s\t%s\t%s\treal_ms\t%.9g\n", r, s, n, t * f; next }
    /^ *"[a-z_]+": -?[0-9.]+(e[-+]?[0-9]+)?,?$/ { k = $1; gsub(/[":]/, "", k); v = $2; sub(/,$/, "", v)
                                                 print r "\t" s "\t" n "\t" k "\t" v }
  ' "$json" >>"$rows"
}

# peer ROUND: the CreateJS scene in Chromium, pinned; its figures go to $rows as source "peer".
peer_round() {
  local line
  line=$(taskset -c "$cpus" node "$build/peer/run.js")
  echo "$line" >"$out/peer.$1.json"
  [[ "$line" == *'"count_ok":true'* ]] || { echo "bench.sh: the peer's script count is wrong: $line" >&2; exit 1; }
  for k in advance_ms advance_render_ms render_ms picture_ms; do
    printf '%s\tpeer\tscene\t%s\t%s\n' "$1" "$k" "$(sed -n "s/.*\"$k\":\([-0-9.e+]*\).*/\1/p" <<<"$line")" >>"$rows"
  done
}

for r in $(seq "$rounds"); do
  say "round $r of $rounds (cores $cpus)"
  bench bench_frame "$r"
  [ "$peer" = 1 ] && peer_round "$r"
  bench bench_screen "$r"
  bench bench_input "$r"
  bench bench_config "$r"
  bench bench_scale "$r" --benchmark_min_time=0.1
done

# The window: the app under Xvfb at 1024x768, 30 fps. A script brings it to the scene and ends;
# after a second more, CPU time (/proc/PID/stat) is read over $window_seconds and RSS at the end.
window_note=""
if [ "$window" = 0 ]; then
  window_note="window figures skipped (--no-window)"
elif ! command -v Xvfb >/dev/null; then
  window_note="window figures skipped: Xvfb is not installed"
fi
xvfb=""
app=""
cleanup() {
  [ -n "$app" ] && kill "$app" 2>/dev/null || true
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
}
trap cleanup EXIT
if [ -z "$window_note" ]; then
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$out/display" 2>"$out/xvfb.err" &
  xvfb=$!
  for _ in $(seq 50); do [ -s "$out/display" ] && break; sleep 0.1; done
  [ -s "$out/display" ] || window_note="window figures skipped: Xvfb did not start ($(head -n 1 "$out/xvfb.err"))"
fi
if [ -z "$window_note" ]; then
  display=":$(cat "$out/display")"
  tck=$(getconf CLK_TCK)
  cat >"$out/title.txt" <<'EOF'
until state to=2 within 60000
wait 3000
echo bench: measuring
EOF
  cat >"$out/screen2.txt" <<'EOF'
until trace msg="development route: GameScreen_02_i2 as story screen 2" within 60000
until bus type=unblockNavigation within 20000
wait 3000
echo bench: measuring
EOF
  # cpu_ticks PID: user + system time of the process so far, in clock ticks.
  cpu_ticks() { sed 's/^.*) //' "/proc/$1/stat" | awk '{ print $12 + $13 }'; }
  # measure NAME ROUND SCRIPT [FLAGS...]
  measure() {
    local name=$1 round=$2 script=$3
    shift 3
    local trace="$out/window-$name.$round.jsonl"
    DISPLAY=$display SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy taskset -c "$cpus" "$build/app/tovina" --seed 1 \
      --size 1024x768 --script "$script" --trace "$trace" --data-dir "$out/data-$name-$round" "$@" \
      >"$out/window-$name.$round.out" 2>&1 &
    app=$!
    for _ in $(seq 900); do
      grep -q '"text":"bench: measuring"' "$trace" 2>/dev/null && break
      kill -0 "$app" 2>/dev/null || { echo "bench.sh: the app ended: $(tail -n 3 "$out/window-$name.$round.out")" >&2; exit 1; }
      sleep 0.1
    done
    grep -q '"text":"bench: measuring"' "$trace" || { echo "bench.sh: the $name script did not end" >&2; exit 1; }
    sleep 1
    local geometry t0 t1
    geometry=$(DISPLAY=$display xdotool search --name '^tovina$' getwindowgeometry 2>/dev/null |
      sed -n 's/^ *Geometry: //p' | head -n 1)
    t0=$(cpu_ticks "$app")
    sleep "$window_seconds"
    t1=$(cpu_ticks "$app")
    local rss
    rss=$(awk '/^VmRSS:/ { print $2 }' "/proc/$app/status")
    kill "$app"
    wait "$app" 2>/dev/null || true
    app=""
    printf '%s\twindow\t%s\tcpu_pct\t%s\n' "$round" "$name" \
      "$(awk -v a="$t0" -v b="$t1" -v t="$tck" -v s="$window_seconds" 'BEGIN { print (b - a) / t / s * 100 }')" >>"$rows"
    printf '%s\twindow\t%s\trss_kb\t%s\n' "$round" "$name" "$rss" >>"$rows"
    # Frames per second from the script's end to the stop, by the trace's frame numbers.
    grep -h -e '"text":"bench: measuring"' -e '"msg":"stopped by SIGTERM"' "$trace" |
      sed -n 's/^{"t":\([0-9.]*\),"f":\([0-9]*\),.*/\1 \2/p' |
      awk -v r="$round" -v n="$name" 'NR == 1 { t = $1; f = $2 }
        END { if (NR == 2 && $1 > t) printf "%s\twindow\t%s\tfps\t%s\n", r, n, ($2 - f) / ($1 - t) * 1000 }' >>"$rows"
    echo "$geometry" >"$out/window-$name.geometry"
  }
  for r in $(seq "$window_rounds"); do
    say "window round $r of $window_rounds: the title, then screen 2 (${window_seconds} s each)"
    measure title "$r" "$out/title.txt"
    measure screen2 "$r" "$out/screen2.txt" --scene screen:2:GameScreen_02_i2
  done
fi
load_after=$(cut -d' ' -f1-3 /proc/loadavg)

# --- the report ---
# median: the median of the numbers on standard input, one a line ("nan" for none).
median() {
  sort -g | awk '{ a[NR] = $1 }
    END { if (NR == 0) print "nan"; else if (NR % 2) print a[(NR + 1) / 2]; else print (a[NR / 2] + a[NR / 2 + 1]) / 2 }'
}
# med SOURCE NAME FIELD: the median over the rounds.
med() {
  awk -F'\t' -v s="$1" -v n="$2" -v k="$3" '$2 == s && $3 == n && $4 == k { print $5 }' "$rows" | median
}
# ratio S1 N1 K1 S2 N2 K2: the median over the rounds of each round's value 1 / value 2.
ratio() {
  awk -F'\t' -v s1="$1" -v n1="$2" -v k1="$3" -v s2="$4" -v n2="$5" -v k2="$6" '
    $2 == s1 && $3 == n1 && $4 == k1 { a[$1] = $5 }
    $2 == s2 && $3 == n2 && $4 == k2 { b[$1] = $5 }
    END { for (r in a) if (r in b && b[r] > 0) print a[r] / b[r] }' "$rows" | median |
    awk '{ if ($1 == "nan") print "?"; else printf "%.3g\n", $1 }'
}
# ms VALUE: a time in ms with three figures, in µs below 0.1 ms.
ms() {
  awk -v v="$1" 'function f(x) { return x >= 100 ? sprintf("%.0f", x) : x >= 10 ? sprintf("%.1f", x) : x >= 1 ? sprintf("%.2f", x) : sprintf("%.3f", x) }
    BEGIN { if (v == "nan") print "?"; else if (v < 0.1) print f(v * 1000) " µs"; else print f(v) " ms" }'
}
fig() { ms "$(med "$@")"; }

cpu_model=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)
mem_gb=$(awk '/^MemTotal:/ { printf "%.0f", $2 / 1048576 }' /proc/meminfo)
commit=$(git rev-parse --short HEAD 2>/dev/null || echo unknown)
git diff --quiet HEAD 2>/dev/null || commit="$commit (with changes)"
{
  echo "Measured $(date -u '+%Y-%m-%d %H:%M') UTC on ${cpu_model:-unknown CPU}, $(nproc) cores, ${mem_gb} GiB, Linux $(uname -r);"
  echo "commit $commit, $($(command -v c++ || echo g++) --version | head -n 1), RelWithDebInfo; pinned to cores $cpus;"
  echo "load average $load_before before, $load_after after."
  echo "Medians over $rounds rounds; ratios are the medians of the rounds' ratios."
  echo
  echo "The 300-clip scene (\`bench_frame\`) per frame, medians over 600 frames (the picture: 200 draws):"
  echo
  if [ "$peer" = 1 ]; then
    echo "| work per frame | tovina | peer | tovina faster by |"
    echo "|---|---|---|---|"
    for row in "advancing timelines and running scripts|BM_AdvanceAndScripts|advance_ms" \
               "advancing and rendering|BM_AdvanceAndRender|advance_render_ms" \
               "rendering alone|BM_RasterOnly|render_ms" \
               "the 2x bilinear full-frame picture|BM_PictureDraw2xBilinear|picture_ms"; do
      IFS='|' read -r what bm key <<<"$row"
      echo "| $what | $(fig bench_frame "$bm" median_ms) | $(fig peer scene "$key") | $(ratio peer scene "$key" bench_frame "$bm" median_ms)x |"
    done
    echo "| a hit test (pick at a stage point) | $(fig bench_frame BM_HitTest real_ms) | | |"
    echo
    echo "The peer: the same scene in CreateJS 1.0 (npm \`createjs\` 1.0.1) on a 2D canvas in Debian's"
    echo "$(chromium --version 2>/dev/null | head -n 1 | sed 's/ built on.*//'), headless with the GPU off (software raster),"
    echo "driven by playwright-core $(node -p "require('./$build/peer/node_modules/playwright-core/package.json').version") (\`bench/peer/\`)."
  else
    echo "| work per frame | tovina |"
    echo "|---|---|"
    echo "| advancing timelines and running scripts | $(fig bench_frame BM_AdvanceAndScripts median_ms) |"
    echo "| advancing and rendering | $(fig bench_frame BM_AdvanceAndRender median_ms) |"
    echo "| rendering alone | $(fig bench_frame BM_RasterOnly median_ms) |"
    echo "| the 2x bilinear full-frame picture | $(fig bench_frame BM_PictureDraw2xBilinear median_ms) |"
    echo "| a hit test (pick at a stage point) | $(fig bench_frame BM_HitTest real_ms) |"
  fi
  echo
  echo "The pack's screens (\`bench_screen\`): a whole build (frames until ready), and one frame of the"
  echo "running screen with rendering at 1366x768 (median over 300 frames):"
  echo
  echo "| screen | build | build frames | running frame |"
  echo "|---|---|---|---|"
  for s in 0 1 2 3 4 5 6 7 20; do
    echo "| $s | $(fig bench_screen "BM_BuildScreen/$s" real_ms) | $(awk -v v="$(med bench_screen "BM_BuildScreen/$s" frames)" 'BEGIN { printf "%g", v }') | $(fig bench_screen "BM_RunningScreenFrame/$s" median_ms) |"
  done
  echo
  echo "Render alone per frame as the screen animates, at 1024x768, drawn as the window draws it"
  echo "(\`BM_ScreenRender\`, median over 300 frames):"
  echo
  echo "| screen | render per frame | share redrawn | target |"
  echo "|---|---|---|---|"
  for row in "0|the title|at most 0.16 ms" "1|screen 1|at most 0.15 ms" "2|screen 2, with its bubbles|at most 0.33 ms" "4|screen 4|at most 0.15 ms"; do
    IFS='|' read -r s what target <<<"$row"
    share=$(awk -v v="$(med bench_screen "BM_ScreenRender/$s" redrawn_share)" 'BEGIN { printf "%.1f %%", v * 100 }')
    echo "| $what | $(fig bench_screen "BM_ScreenRender/$s" median_ms) | $share | $target |"
  done
  echo
  echo "Growth with the number of objects (\`bench_scale\`, time per operation; linear is 16, quadratic"
  echo "256; target below 24):"
  echo
  echo "| operation | N = 1000 | 2000 | 4000 | 8000 | 16000 | t(16000) / t(1000) |"
  echo "|---|---|---|---|---|---|---|"
  for op in TimelinePlace Listeners FrameListeners RemoveChild RemoveChildren PickBesideMask Teardown; do
    line="| $op"
    for n in 1000 2000 4000 8000 16000; do line="$line | $(fig bench_scale "BM_Scale_$op/$n" real_ms)"; done
    echo "$line | $(ratio bench_scale "BM_Scale_$op/16000" real_ms bench_scale "BM_Scale_$op/1000" real_ms) |"
  done
  echo
  echo "Held pointers (\`bench_input\`: N touch points pressed, moved and released), per event:"
  echo
  echo "| holds down | 1000 | 4000 | 16000 | 64000 |"
  echo "|---|---|---|---|---|"
  line="| per event"
  for n in 1000 4000 16000 64000; do
    line="$line | $(ms "$(awk -v t="$(med bench_input "BM_HeldPointers/$n" real_ms)" -v n="$n" 'BEGIN { print t / (3 * n) }')")"
  done
  echo "$line |"
  echo
  echo "The edition's configuration (\`bench_config\`): parsing the document $(fig bench_config BM_ParseEditionDocument real_ms),"
  echo "parsing and reading it $(fig bench_config BM_ReadEditionConfiguration real_ms)."
  echo
  if [ -n "$window_note" ]; then
    echo "$window_note"
  else
    echo "In a window (Xvfb, window $(cat "$out/window-title.geometry"), 30 fps, SDL's dummy sound device), from \`/proc\` over"
    echo "${window_seconds} s after the driving script has ended; medians over $window_rounds runs:"
    echo
    echo "| scene | CPU (share of one core) | target | RSS | frames per second |"
    echo "|---|---|---|---|---|"
    for row in "title|the title screen, animating|at most 1.5 %" "screen2|screen 2 with its bubbles|at most 2.5 %"; do
      IFS='|' read -r name what target <<<"$row"
      cpu=$(awk -v v="$(med window "$name" cpu_pct)" 'BEGIN { printf "%.1f %%", v }')
      rss=$(awk -v v="$(med window "$name" rss_kb)" 'BEGIN { printf "%.1f MiB", v / 1024 }')
      fps=$(awk -v v="$(med window "$name" fps)" 'BEGIN { printf "%.1f", v }')
      echo "| $what | $cpu | $target | $rss | $fps |"
    done
  fi
  echo
  echo "($(( ($(date +%s) - started) / 60 )) min; raw results in $out)"
} | tee "$out/report.md"
