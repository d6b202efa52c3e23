#!/usr/bin/env bash
# Builds and runs the book. Without a display it runs headless with a short tour into out/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/release -j "$(nproc)" --target tovina
app=build/release/app/tovina
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [[ " $* " != *" --headless "* ]]; then
  mkdir -p out
  echo "no display: running headless with the built-in tour; screenshots and trace go to out/"
  exec "$app" --headless --script app/tour.txt --trace out/trace.jsonl --data-dir out/data --shots out "$@"
fi
exec "$app" "$@"
