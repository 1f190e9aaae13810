#!/usr/bin/env bash
# Runs the deployed Windows capture station under Wine against the Linux
# controller simulator on the prefix's COM5 (a link to the simulator's
# pseudo-terminal):
#   1. three protocols in a row are archived and logged as completed;
#   2. the simulator ends (COM5 points nowhere), the station reports the port
#      lost; a new simulator on a new pseudo-terminal takes over COM5 and the
#      same station captures on;
#   3. the station stops cleanly ("stopped", exit code 0) on Ctrl+C typed
#      into its console window, and, in two more runs, on Ctrl+Break and on
#      the console's close event, delivered as Windows delivers them: a
#      thread of the station runs kernel32's CtrlRoutine (console-event.c);
#   4. orlo-stelvo-qvl verify passes on the archive of those runs.
#   station-check.sh DEPLOY_DIR LINUX_BUILD_DIR
# Exit 0 passed, 1 failed (the step, the station's output and the
# simulators' logs are shown), 77 skipped: Wine cannot start.
set -uo pipefail
skip=77
limit=90 # seconds for any one wait; a step takes a few under Wine

[ $# -eq 2 ] || { echo "usage: $0 DEPLOY_DIR LINUX_BUILD_DIR" >&2; exit 1; }
deploy=$1
linux_build=$2
here=$(cd "$(dirname "$0")" && pwd)
sample="$here/../../tools/simulator/sample-protocol.txt"
station_exe="$deploy/orlo-stelvo-station.exe"
simulator="$linux_build/orlo-stelvo-simulator"
qvl="$linux_build/orlo-stelvo-qvl"
mingw_cc=${ORLO_MINGW_CC:-x86_64-w64-mingw32-gcc}

if ! command -v wine >/dev/null || ! command -v wineserver >/dev/null || ! command -v wineconsole >/dev/null; then
  echo "SKIP: Wine is not installed"
  exit "$skip"
fi
for tool in Xvfb xdotool "$mingw_cc"; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing"; exit 1; }
done
for file in "$station_exe" "$simulator" "$qvl" "$sample"; do
  [ -f "$file" ] || { echo "FAIL: $file is missing (build the Windows deploy folder and the Linux build first)"; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/orlo-wine-station.XXXXXX")
simulator_pids=()
console_pids=()
xvfb_pid=
cleanup() {
  for pid in "${simulator_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${simulator_pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  [ -d "$work/prefix" ] && timeout 30 wineserver -k 2>/dev/null
  for pid in "${console_pids[@]}"; do kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; done
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null; fi
  rm -rf "$work"
}
trap cleanup EXIT

source "$(dirname "$0")/private-wine.sh"
private_wine "$work"
archive="$work/archive"
mkdir -p "$archive"

step_started=$SECONDS
step_name=
step() { step_name=$1; step_started=$SECONDS; echo "--- $1"; }
step_done() { echo "    done in $((SECONDS - step_started)) s"; }

runs=0
fail() {
  echo "FAIL ($step_name): $*"
  for run in $(seq "$runs"); do
    echo "--- the station's output, run $run"
    output "$run"
    [ -f "$work/station$run.rc" ] && echo "(exit code $(tr -d '\r\n' <"$work/station$run.rc"))"
  done
  for log in "$work"/simulator*.log; do
    [ -f "$log" ] && { echo "--- $(basename "$log"), its last 30 lines"; tail -30 "$log"; }
  done
  [ -s "$work/wineconsole.log" ] && { echo "--- wineconsole"; tail -20 "$work/wineconsole.log"; }
  [ -f "$archive/downloads.csv" ] && { echo "--- downloads.csv"; cat "$archive/downloads.csv"; }
  exit 1
}

# Waits until the shell condition holds; fails with WHAT after the limit,
# or at once when the station of run ENDS has ended meanwhile.
wait_for() {
  local what=$1 condition=$2 ends=${3:-} waited=0
  until eval "$condition"; do
    [ -n "$ends" ] && [ -f "$work/station$ends.rc" ] && ! eval "$condition" \
      && fail "$what did not happen: the station (run $ends) ended with exit code $(tr -d '\r\n' <"$work/station$ends.rc")"
    ((waited >= limit * 10)) && fail "$what did not happen within $limit s"
    sleep 0.1
    waited=$((waited + 1))
  done
}

# --- Wine, its display and the console helper
step "Wine prefix"
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
exec 3>&-
wait_for "the X display" '[ -s "$work/display" ]'
export DISPLAY=":$(head -1 "$work/display")"
if ! timeout 60 wineserver -p >"$work/wineboot.log" 2>&1 || ! timeout 240 wineboot --init >>"$work/wineboot.log" 2>&1; then
  echo "SKIP: Wine cannot start:"
  tail -5 "$work/wineboot.log"
  exit "$skip"
fi
"$mingw_cc" -municode -O2 -o "$work/console-event.exe" "$here/console-event.c" || fail "console-event.c does not build"
step_done

# --- Simulators on COM5 and the station
com5="$WINEPREFIX/dosdevices/com5"
protocol=$sample
rm -f "$WINEPREFIX"/dosdevices/com[5-9]
simulators=0
start_simulator() {
  simulators=$((simulators + 1))
  "$simulator" --parameters 19200,N,8,2 --link "$com5" --log "$work/simulator$simulators.log" "$@" "$protocol" \
    >"$work/simulator$simulators.out" 2>&1 &
  simulator_pids+=($!)
  wait_for "the link COM5 of simulator $simulators" \
    "[ -L \"\$com5\" ] && [ \"\$(readlink \"\$com5\")\" = \"\$(head -1 \"\$work/simulator$simulators.out\" 2>/dev/null)\" ]"
}

# The station in a console of its own (a window on the X display), its
# output in a file; its Windows process id and exit code in files.
start_station() {
  runs=$((runs + 1))
  local title="orlo-station-check-$runs" started=$SECONDS
  # wineconsole lasts as long as its console; the waits below guard the start.
  timeout 800 wineconsole "$(winpath "$work/console-event.exe")" run "$title" "$(winpath "$work/station$runs.out")" \
    "$(winpath "$work/station$runs.pid")" "$(winpath "$work/station$runs.rc")" "$(winpath "$station_exe")" \
    --port COM5 --parameters 19200,N,8,2 --archive "$(winpath "$archive")" --lang en \
    >>"$work/wineconsole.log" 2>&1 &
  console_pids+=($!)
  wait_for "the station's start (run $runs)" "output $runs | grep -q ' started: port COM5,'" "$runs"
  echo "    the station (run $runs) started in $((SECONDS - started)) s"
}

output() { tr -d '\r' 2>/dev/null <"$work/station$1.out"; }
# Protocols told as completed: "protocol NAME BYTES bytes LINES lines" and nothing after.
completed_told() { output "$1" | grep -cE '^[^ ]+ protocol [^ ]+\.qvl [0-9]+ bytes [0-9]+ lines$'; }
completed_logged() { grep -c '^[^,]*,COM5,"19200,N,8,2",completed,' "$archive/downloads.csv" 2>/dev/null; }
files() { find "$archive" -maxdepth 1 -name '*.qvl' | wc -l; }

# Ends a run: "stopped" told, the process ended with exit code 0.
expect_stopped() {
  local run=$1
  wait_for "\"stopped\" in the station's output (run $run)" "output $run | grep -qE '^[^ ]+ stopped$'" "$run"
  wait_for "the station's end (run $run)" "[ -f \"\$work/station$run.rc\" ]"
  local code
  code=$(tr -d '\r\n' <"$work/station$run.rc")
  [ "$code" = 0 ] || fail "the station (run $run) ended with exit code $code"
}

step "1. three protocols in a row"
start_simulator --repeat --transfers 3
start_station
wait_for "three protocols told as completed" '[ "$(completed_told 1)" -ge 3 ]' 1
wait_for "three protocols logged as completed" '[ "$(completed_logged)" -ge 3 ]' 1
[ "$(files)" = 3 ] || fail "$(files) protocol files in the archive folder, not 3"
[ "$(completed_logged)" = 3 ] || fail "$(completed_logged) completed lines in downloads.csv, not 3"
step_done

step "2. hang-up, and COM5 re-pointed to a new pseudo-terminal"
first_terminal=$(readlink "$com5")
kill "${simulator_pids[0]}"
wait "${simulator_pids[0]}" 2>/dev/null
[ -e "$com5" ] && fail "COM5 still leads somewhere after its simulator ended"
wait_for "\"port lost\" in the station's output" "output 1 | grep -q ' port lost: COM5;'" 1
step_done
step "2. capture goes on from the new simulator"
start_simulator --repeat --transfers 1
[ "$(readlink "$com5")" != "$first_terminal" ] || echo "    (the new pseudo-terminal got the number the old one had)"
wait_for "\"port back\" in the station's output" "output 1 | grep -q ' port back: COM5$'" 1
wait_for "a fourth protocol told as completed" '[ "$(completed_told 1)" -ge 4 ]' 1
wait_for "a fourth protocol logged as completed" '[ "$(completed_logged)" -ge 4 ]' 1
[ "$(files)" = 4 ] || fail "$(files) protocol files in the archive folder, not 4"
grep -q ',COM5,"19200,N,8,2",port lost,' "$archive/downloads.csv" || fail "no \"port lost\" line in downloads.csv"
grep -q ',COM5,"19200,N,8,2",port back,' "$archive/downloads.csv" || fail "no \"port back\" line in downloads.csv"
step_done

now() { date +%s%N; }
since() { local ns=$(($(now) - $1)); printf '%d.%d' $((ns / 1000000000)) $((ns / 100000000 % 10)); }

step "3. Ctrl+C typed into the station's console window"
window=
wait_for "the station's console window" \
  'window=$(timeout 20 xdotool search --name "^orlo-station-check-1\$" 2>/dev/null | head -1); [ -n "$window" ]' 1
timeout 20 xdotool windowfocus --sync "$window" || fail "the console window cannot be given the keyboard"
sent=$(now)
timeout 20 xdotool key --clearmodifiers ctrl+c || fail "xdotool cannot type Ctrl+C"
expect_stopped 1
echo "    stopped $(since "$sent") s after the key"
step_done

# Ctrl+Break and the console's close event: Windows runs CtrlRoutine in a
# new thread of the process. After a close event it ends the process once
# the handler returns (5 s at most), so the stop must be complete by then.
send_event() {
  local pid
  pid=$(tr -d '\r\n' <"$work/station$runs.pid")
  timeout 60 wine "$work/console-event.exe" send "$pid" "$1" || fail "console-event could not deliver event $1"
  sent=$(now)
}
# A new run has nothing to archive from the earlier ones: it must not take a
# protocol they archived for one they left unfinished.
expect_nothing_again() {
  [ "$(files)" = "$1" ] || fail "$(files) protocol files in the archive folder after run $runs, not $1"
  ! grep -q ',interrupted,' "$archive/downloads.csv" || fail "run $runs archived a protocol again as interrupted"
}

step "3. the Ctrl+Break event while the station polls"
start_station
send_event 1
expect_stopped "$runs"
echo "    stopped $(since "$sent") s after the event was delivered"
expect_nothing_again 4
step_done

step "3. the close event while a protocol comes in"
kill "${simulator_pids[1]}"
wait "${simulator_pids[1]}" 2>/dev/null
# Eight samples at 150 bytes a second: the protocol takes 40 s, time enough
# for Wine to start console-event on a busy machine.
for _ in 1 2 3 4 5 6 7 8; do cat "$sample"; done >"$work/long-protocol.txt"
protocol="$work/long-protocol.txt"
start_simulator --repeat --transfers 1 --rate 150
start_station
wait_for "\"receiving a protocol\" in the station's output (run $runs)" \
  "output $runs | grep -q ' receiving a protocol\$'" "$runs"
send_event 2
expect_stopped "$runs"
echo "    stopped $(since "$sent") s after the event was delivered"
output "$runs" | grep -qE '^[^ ]+ protocol [^ ]+\.qvl [0-9]+ bytes [0-9]+ lines, cut short by the stop$' \
  || fail "the protocol under way was not archived as cut short by the stop"
grep -q '^[^,]*,COM5,"19200,N,8,2",stopped,[0-9]*,[0-9]*,[^,]*\.qvl,' "$archive/downloads.csv" \
  || fail "no line of outcome \"stopped\" with its file in downloads.csv"
expect_nothing_again 5
step_done

step "4. orlo-stelvo-qvl verify on the archive"
"$qvl" verify "$archive" >"$work/verify.out" 2>&1 || fail "verify did not pass: $(cat "$work/verify.out")"
step_done
for run in $(seq "$runs"); do echo "--- the station's output, run $run"; output "$run"; done
echo "PASS: the Windows station under Wine: $(files) protocols archived over $runs runs, the port lost and back, stopped by Ctrl+C (a key), Ctrl+Break and close (CtrlRoutine)"
