#!/usr/bin/env bash
# Builds the benchmarks in release mode and runs each one; every line prints a
# figure next to its reference.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup/install-deps.sh
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DORLO_BUILD_BENCH=ON -DORLO_BUILD_TESTS=OFF >/dev/null
cmake --build build-bench
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
for bench in build-bench/bench/*/bench_*; do
  [ -x "$bench" ] && "$bench"
done
