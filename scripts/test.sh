#!/usr/bin/env bash
# Checks the formatting, builds and runs every test, then again under AddressSanitizer + UBSan
# with a short random-input soak, then short fuzz runs.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
jobs=${JOBS:-$(nproc)}  # JOBS=N builds and tests with fewer processes

echo "== format"
git ls-files -z -- '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror

echo "== plain build"
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build/release -j "$jobs"
ctest --test-dir build/release --output-on-failure -j "$jobs"

echo "== sanitizer build"
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTOVINA_SANITIZE=ON -DTOVINA_BENCH=OFF
cmake --build build/asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build/asan --output-on-failure -j "$jobs"

echo "== short soak under ASan + UBSan"
soak_jobs=$((jobs < 3 ? jobs : 3))
bash tests/soak/soak.sh --app build/asan/app/tovina --gen build/asan/tests/soak/soakgen --pack build/asan/pack \
  --seconds "${SOAK_SECONDS:-60}" --inputs 400 --jobs "$soak_jobs" --out build/asan/soak

echo "== fuzz targets"
cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ -DTOVINA_FUZZ=ON -DTOVINA_BENCH=OFF -DTOVINA_APP=OFF
cmake --build build/fuzz -j "$jobs"
FUZZ_SECONDS=${FUZZ_SECONDS:-60} bash scripts/fuzz.sh build/fuzz
echo "all tests passed"
