#!/usr/bin/env bash
# Checks the systemd user unit of the capture station as systemd reads it:
# `systemd-analyze verify` must neither fail nor warn. ExecStart names the
# program by its bare name (systemd finds it in /usr/bin or /usr/local/bin);
# here it is pointed at the program of this build tree. Skipped (77) where
# systemd-analyze is missing.
#
# usage: check_unit.sh UNIT_FILE PROGRAM
set -euo pipefail
unit=$1 program=$2
command -v systemd-analyze >/dev/null || { echo "systemd-analyze is not installed: skipped"; exit 77; }

grep -qx 'ExecStart=orlo-stelvo-station' "$unit" || { echo "FAIL: ExecStart is not the program's bare name"; exit 1; }
grep -qx 'Restart=on-failure' "$unit" || { echo "FAIL: no Restart=on-failure"; exit 1; }
grep -qx 'WantedBy=default.target' "$unit" || { echo "FAIL: not wanted by the user's default target"; exit 1; }

scratch=$(mktemp -d "${TMPDIR:-/tmp}/orlo-unit-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
sed "s|^ExecStart=orlo-stelvo-station|ExecStart=$program|" "$unit" >"$scratch/$(basename "$unit")"
# --man=no: a Documentation= line added later must not need the pages installed here.
if ! output=$(systemd-analyze verify --man=no "$scratch/$(basename "$unit")" 2>&1); then
  echo "$output"
  echo "FAIL: systemd-analyze verify"
  exit 1
fi
if [[ -n $output ]]; then
  echo "$output"
  echo "FAIL: systemd-analyze warns"
  exit 1
fi
echo "systemd-analyze verify: the unit is clean"
