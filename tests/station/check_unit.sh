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

# A start limit that restarts can reach: a station that fails at once (status 1,
# an intermediate folder it cannot use) must not be restarted for ever.
value() { sed -n "/^\[$1\]/,/^\[/s/^$2=//p" "$unit" | tail -n 1; }
interval=$(value Unit StartLimitIntervalSec) burst=$(value Unit StartLimitBurst) pause=$(value Service RestartSec)
[[ $interval =~ ^[0-9]+$ && $burst =~ ^[0-9]+$ && $pause =~ ^[0-9]+$ ]] ||
  { echo "FAIL: no start limit in [Unit] (StartLimitIntervalSec, StartLimitBurst in seconds) or no RestartSec"; exit 1; }
((burst >= 2 && (burst - 1) * pause < interval)) ||
  { echo "FAIL: $burst starts $pause s apart never fall within $interval s: the limit is never reached"; exit 1; }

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
