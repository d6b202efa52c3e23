#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for FUZZ_SECONDS each (default 60) on a copy of its seed
# corpus, FUZZ_JOBS targets at a time (default JOBS, else the number of cores), and prints each
# target's executions. Seeds named *.hex are hex dumps, written out as bytes first. A long run:
#   FUZZ_SECONDS=3600 FUZZ_JOBS=3 scripts/fuzz.sh build/fuzz
# Crash inputs are kept in the target's work folder, which is printed with the failure.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build/fuzz}
secs=${FUZZ_SECONDS:-60}
cap=${FUZZ_JOBS:-${JOBS:-$(nproc)}}
shopt -s nullglob
names=()
for f in "$dir"/tests/fuzz/fuzz_*; do
  [ -x "$f" ] || continue
  name=$(basename "$f")
  corpus="tests/fuzz/corpus/${name#fuzz_}"
  work=$(mktemp -d "/tmp/tovina-$name-XXXXXX")
  mkdir -p "$work/corpus"
  for seed in "$corpus"/*; do
    if [[ $seed == *.hex ]]; then
      printf '%b' "$(tr -d ' \n' <"$seed" | sed 's/../\\x&/g')" >"$work/corpus/$(basename "$seed" .hex)"
    else
      cp "$seed" "$work/corpus/"
    fi
  done
  while [ "$(jobs -rp | wc -l)" -ge "$cap" ]; do wait -n || true; done
  echo "fuzzing $name for ${secs}s"
  ( set +e
    "$f" -max_total_time="$secs" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$work/" "$work/corpus" >"$work/log" 2>&1
    echo $? >"$work/rc" ) &
  names+=("$name:$work")
done
wait
fail=0
for entry in "${names[@]}"; do
  name=${entry%%:*} work=${entry#*:}
  execs=$(grep -oE 'stat::number_of_executed_units: *[0-9]+' "$work/log" | grep -oE '[0-9]+$' || echo "?")
  if [ "$(cat "$work/rc" 2>/dev/null)" = 0 ]; then
    echo "$name: clean, $execs executions"
    rm -rf "$work"
  else
    echo "$name: FAILED after $execs executions (inputs and log in $work)"
    tail -n 40 "$work/log"
    fail=1
  fi
done
exit $fail
