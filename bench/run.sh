#!/usr/bin/env bash
# Builds the benchmarks in release mode and runs them all in one go. Every
# benchmark prints its figures next to their references and, for each figure,
# one line
#   RESULT <name> <value> <unit> <reference> <ratio> <target> MET|MISSED|INFO <what is compared>
# which the table at the end gathers, saying which targets are met.
# Needs root once, to install the reference tools (enscript, ghostscript).
# Start-up is also measured under Xvfb when xvfb-run is installed.
#   BENCH_JOBS=N   parallel build jobs (default 2)
#   BENCH_SOAK=1   also 200 protocols in a row through the capture station (about 12 minutes)
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup/install-deps.sh --tests
need=()
command -v enscript >/dev/null || need+=(enscript)
command -v ps2pdf >/dev/null || need+=(ghostscript)
if ((${#need[@]})); then
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${need[@]}"
fi
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DORLO_BUILD_BENCH=ON -DORLO_BUILD_TESTS=OFF >/dev/null
cmake --build build-bench --parallel "${BENCH_JOBS:-2}"
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}

log=$(mktemp)
runtime=$(mktemp -d) # private (0700), as Qt wants its runtime directory
trap 'rm -rf "$log" "$runtime"' EXIT
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$runtime}
status=0
silent=()

# run NAME PROGRAM [ARGUMENTS...]: the benchmark's output shown and kept for the table.
run() {
  local name=$1
  shift
  local before
  before=$(grep -c '^RESULT ' "$log" || true)
  echo "== $name   (load average $(cut -d' ' -f1-3 /proc/loadavg))"
  "$@" | tee -a "$log" || status=1
  (($(grep -c '^RESULT ' "$log" || true) > before)) || silent+=("$name")
  echo
}

program() {
  local path
  path=$(find build-bench/bench -type f -name "$1" -perm -u+x | head -n 1)
  [ -n "$path" ] || { echo "bench/run.sh: $1 was not built" >&2; exit 2; }
  echo "$path"
}

run bench_lineassembler "$(program bench_lineassembler)"
run bench_qvl "$(program bench_qvl)"
run bench_textview "$(program bench_textview)"
run bench_find "$(program bench_find)"
run bench_printing "$(program bench_printing)"
run bench_downloadtransfer "$(program bench_downloadtransfer)"
run bench_downloadidle "$(program bench_downloadidle)"
run bench_station "$(program bench_station)"
run "bench_startup (offscreen)" "$(program bench_startup)" offscreen
if command -v xvfb-run >/dev/null; then
  run "bench_startup (Xvfb)" xvfb-run -a -s "-screen 0 1280x1024x24" \
    env QT_QPA_PLATFORM=xcb "$(program bench_startup)" xvfb
else
  echo "== bench_startup (Xvfb): skipped, xvfb-run is not installed"
fi
run bench_memory "$(program bench_memory)"
run bench_archive "$(program bench_archive)"
run bench_archivewindow "$(program bench_archivewindow)"

echo "== Summary   (load average $(cut -d' ' -f1-3 /proc/loadavg); ratio = value / reference)"
awk '
  /^RESULT / {
    what = $9; for (i = 10; i <= NF; ++i) what = what " " $i
    printf "%-22s %10s %-4s %10s %8s  %-10s %-6s  %s\n", $2, $3, $4, $5, $6, $7, $8, what
    if ($8 == "MET") ++met; else if ($8 == "MISSED") ++missed
  }
  BEGIN { printf "%-22s %10s %-4s %10s %8s  %-10s %-6s  %s\n", "figure", "value", "unit", "reference", "ratio", "target", "status", "compared" }
  END { printf "\n%d targets met, %d missed\n", met, missed }
' "$log"
for name in "${silent[@]}"; do
  echo "$name gave no figures"
  status=1
done
exit $status
