#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for FUZZ_SECONDS each, in parallel, on its seed corpus.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build/fuzz}
secs=${FUZZ_SECONDS:-60}
shopt -s nullglob
pids=()
for f in "$dir"/tests/fuzz/fuzz_*; do
  [ -x "$f" ] || continue
  name=$(basename "$f")
  corpus="tests/fuzz/corpus/${name#fuzz_}"
  work=$(mktemp -d)
  [ -d "$corpus" ] && cp -r "$corpus"/. "$work"/
  echo "fuzzing $name for ${secs}s"
  "$f" -max_total_time="$secs" -timeout=10 -rss_limit_mb=2048 "$work" >"$work.log" 2>&1 &
  pids+=("$!:$name:$work.log")
done
fail=0
for entry in "${pids[@]}"; do
  pid=${entry%%:*}; rest=${entry#*:}; name=${rest%%:*}; log=${rest#*:}
  if wait "$pid"; then echo "$name: clean"; else echo "$name: FAILED"; tail -n 40 "$log"; fail=1; fi
done
exit $fail
