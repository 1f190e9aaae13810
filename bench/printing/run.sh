#!/usr/bin/env bash
# Printing benchmark: 20,000 lines to PDF by the Print command's path against
# enscript + ps2pdf of the same text with a header. Installs the reference
# tools (Debian enscript, ghostscript) when missing; needs root for that.
set -euo pipefail
cd "$(dirname "$0")/../.."
need=()
command -v enscript >/dev/null || need+=(enscript)
command -v ps2pdf >/dev/null || need+=(ghostscript)
if ((${#need[@]})); then
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${need[@]}"
fi
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target bench_printing
exec build/bench/printing/bench_printing
