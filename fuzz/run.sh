#!/usr/bin/env bash
# Builds the fuzzers with clang and runs each for a bounded time.
# Usage: fuzz/run.sh [seconds per fuzzer, default 60] [at most this many executions]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
runs=${2:--1}
missing=()
for p in clang libclang-rt-14-dev; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DORLO_BUILD_FUZZERS=ON -DORLO_BUILD_TESTS=OFF >/dev/null
targets=$(for f in fuzz/fuzz_*.cpp; do basename "$f" .cpp; done)
cmake --build build-fuzz --target $targets
status=0
for target in $targets; do
  fuzzer=build-fuzz/fuzz/$target
  name=$(basename "$fuzzer"); name=${name#fuzz_}
  work=$(mktemp -d)
  cp -r "fuzz/corpus/$name/." "$work/" 2>/dev/null || true
  echo "== $name: ${seconds}s"
  if ! "$fuzzer" -max_total_time="$seconds" -runs="$runs" -print_final_stats=1 -artifact_prefix="build-fuzz/$name-" "$work" 2>"build-fuzz/$name.log"; then
    status=1
    tail -n 40 "build-fuzz/$name.log"
  fi
  grep -E 'stat::number_of_executed_units|stat::peak_rss_mb' "build-fuzz/$name.log" || true
  rm -rf "$work"
done
exit $status
