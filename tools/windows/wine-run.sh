#!/usr/bin/env bash
# Runs one Windows program under Wine: CTest's cross-compiling emulator for
# the Windows build, and the scripts' way to start the programs.
#   wine-run.sh PROGRAM.exe [ARGUMENTS...]
# The Wine prefix is ORLO_WINEPREFIX (made on first use, one at a time); the
# X display is DISPLAY, else a virtual one of its own. Wine hands no QT_*
# variable to a Windows program, but turns WINEQT_* into QT_*: so they are
# passed on under that name. A run that hangs (a modal box nobody answers)
# is ended after ORLO_WINE_TIMEOUT seconds (default 280). The Linux folders
# in ORLO_WINDOWS_DLL_DIRS (colon-separated) go on the Windows path.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
: "${ORLO_WINEPREFIX:?ORLO_WINEPREFIX names the Wine prefix to run in}"
export WINEPREFIX=$ORLO_WINEPREFIX WINEARCH=win64 WINEDEBUG=${WINEDEBUG:--all}
# No offer to install Mono or Gecko, no menu entries in the user's desktop.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"

while IFS='=' read -r name _; do
  [[ $name == QT_* ]] && export "WINE$name=${!name}"
done < <(env)

if [ -n "${ORLO_WINDOWS_DLL_DIRS:-}" ]; then
  IFS=: read -r -a dirs <<<"$ORLO_WINDOWS_DLL_DIRS"
  WINEPATH=
  for dir in "${dirs[@]}"; do WINEPATH+="Z:${dir//\//\\};"; done
  export WINEPATH=${WINEPATH%;}
fi

"$here/wine-prefix.sh" "$WINEPREFIX" || exit 1

run() { timeout -k 10 "${ORLO_WINE_TIMEOUT:-280}" wine "$@"; }
# A Qt test run without a console window under Wine logs through
# OutputDebugString, which nobody sees: with ORLO_QTEST_LOG set, the log goes
# to a file that is shown when the test ends.
log=
if [ -n "${ORLO_QTEST_LOG:-}" ]; then
  log=$(mktemp "${TMPDIR:-/tmp}/orlo-qtest.XXXXXX")
  set -- "$@" -o "Z:${log//\//\\},txt"
fi
if [ -n "${DISPLAY:-}" ]; then
  run "$@"
else
  # -a: a free display number; the server ends with the program.
  xvfb-run -a -s "-screen 0 1280x1024x24" bash -c "$(declare -f run); run \"\$@\"" run "$@"
fi
status=$?
if [ -n "$log" ]; then
  cat "$log"
  rm -f "$log"
fi
exit $status
