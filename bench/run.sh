#!/usr/bin/env bash
# Builds the benchmarks in release mode and runs them all in one go; every line
# prints a figure next to its reference. Needs root once, to install the
# reference tools (enscript, ghostscript).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup/install-deps.sh
need=()
command -v enscript >/dev/null || need+=(enscript)
command -v ps2pdf >/dev/null || need+=(ghostscript)
if ((${#need[@]})); then
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${need[@]}"
fi
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DORLO_BUILD_BENCH=ON -DORLO_BUILD_TESTS=OFF >/dev/null
cmake --build build-bench
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
status=0
for bench in bench_lineassembler bench_qvl bench_textview bench_printing bench_downloadtransfer bench_downloadidle bench_startup; do
  path=$(find build-bench/bench -type f -name "$bench" -perm -u+x | head -n 1)
  [ -n "$path" ] || continue
  echo "== $bench"
  "$path" || status=1
done
exit $status
