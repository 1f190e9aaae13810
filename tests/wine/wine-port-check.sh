#!/usr/bin/env bash
# Runs the Windows port code under Wine against the controller simulator:
# a private Wine prefix in a temporary folder, three COM ports of it mapped to
# pseudo-terminals with a simulator on the other end of each, and the checks
# of tools/serialcheck/simulatorcheck.cpp.
#   wine-port-check.sh SIMULATOR WINDOWS_BUILD_DIR
# The Windows build is made there when it is missing or older than its
# sources. Exit code 77 (skipped) only when Wine cannot start.
set -euo pipefail
simulator="$1"
windows_build="$2"
source_dir="$(cd "$(dirname "$0")/../.." && pwd)"
skip=77

if ! command -v wine >/dev/null || ! command -v wineserver >/dev/null; then
  echo "SKIP: Wine is not installed (tools/setup/install-deps.sh --tests installs it)"
  exit "$skip"
fi

check_exe="$windows_build/simulatorcheck.exe"
if [ ! -f "$check_exe" ] || [ -n "$(find "$source_dir/src/serial" "$source_dir/tools/serialcheck" -newer "$check_exe" -print -quit)" ]; then
  "$source_dir/tools/setup/check-windows-serial.sh" "$windows_build"
fi

work="$(mktemp -d "${TMPDIR:-/tmp}/orlo-wine.XXXXXX")"
simulators=()
cleanup() {
  for pid in "${simulators[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${simulators[@]}"; do wait "$pid" 2>/dev/null || true; done
  [ -d "$work/prefix" ] && timeout 30 wineserver -k 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

source "$(dirname "$0")/private-wine.sh"
private_wine "$work"

started=$SECONDS
# One server for the whole run, so that its messages go to the log.
if ! wineserver -p >"$work/wineboot.log" 2>&1 || ! timeout 240 wineboot --init >>"$work/wineboot.log" 2>&1; then
  echo "SKIP: Wine cannot start:"
  tail -5 "$work/wineboot.log"
  exit "$skip"
fi
echo "Wine prefix made in $((SECONDS - started)) s"

# A short protocol, and one of 64 kB (1024 lines of 62 bytes and CR LF) that
# holds every byte value but NUL, LF, FF and CR; the simulator adds a NUL to
# every line of it, which the port must drop.
perl -e 'printf "line %02d of the protocol: 1234.5 A  78.9 V  0.52 s  ok\r\n", $_ for 1 .. 40' >"$work/line.txt"
perl -e 'my @b = grep { $_ != 10 && $_ != 12 && $_ != 13 } 1 .. 255; my $i = 0;
  for (1 .. 1024) { print map({ chr $b[$i++ % @b] } 1 .. 62), "\r\n" }' >"$work/bulk.txt"
hang_up_after=1000

dosdevices="$WINEPREFIX/dosdevices"
rm -f "$dosdevices"/com[5-9]
start_simulator() {
  local port="$1"; shift
  "$simulator" --link "$dosdevices/$port" --log "$work/$port.log" "$@" >/dev/null &
  simulators+=($!)
}
start_simulator com5 --repeat "$work/line.txt"
start_simulator com6 --inject 0 "$work/bulk.txt"
start_simulator com7 --hang-up-after "$hang_up_after" "$work/line.txt"
for _ in $(seq 600); do
  [ -L "$dosdevices/com5" ] && [ -L "$dosdevices/com6" ] && [ -L "$dosdevices/com7" ] && break
  sleep 0.1
done
for port in com5 com6 com7; do
  [ -L "$dosdevices/$port" ] || { echo "FAIL: the simulator for $port did not start"; cat "$work/$port.log" 2>/dev/null; exit 1; }
done

started=$SECONDS
status=0
timeout 300 wine "$check_exe" line=COM5 "line-protocol=Z:$work/line.txt" bulk=COM6 "bulk-protocol=Z:$work/bulk.txt" \
  hang-up=COM7 "hang-up-after=$hang_up_after" missing=COM9 || status=$?
echo "checks ran in $((SECONDS - started)) s"
if [ "$status" != 0 ]; then
  for log in "$work"/com*.log; do echo "--- simulator log $(basename "$log")"; cat "$log"; done
fi
exit "$status"
