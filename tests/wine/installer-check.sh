#!/usr/bin/env bash
# Installs the Windows setup silently in a fresh private Wine prefix and checks
# what it leaves: the folder in Program Files (the same files as the zip), the
# Start menu entry, the .qvl file type, the uninstall entry and the station's
# logon task; then uninstalls it silently and checks that all of that is gone
# while the user's settings, %APPDATA%\Orlo-Stelvo and an archive folder stay.
#   installer-check.sh INSTALLER ZIP
# orlo-stelvo.exe may be tests/wine/stub-program.c (make-stub-deploy.sh),
# which writes down its path and arguments, or the real program, seen starting
# by Wine's trace of its command line and of Qt's platform plugin loaded, and
# by its window on an Xvfb of this check (xwininfo, where x11-utils is
# installed), then ended. Exit code 77 (skipped) only when Wine cannot start.
set -euo pipefail
if [ $# -ne 2 ]; then
  echo "usage: $0 INSTALLER ZIP" >&2
  exit 2
fi
installer="$(realpath "$1")"
zip="$(realpath "$2")"
skip=77

if ! command -v wine >/dev/null || ! command -v wineserver >/dev/null; then
  echo "SKIP: Wine is not installed (tools/setup/install-deps.sh --tests installs it)"
  exit "$skip"
fi

work="$(mktemp -d "${TMPDIR:-/tmp}/orlo-installer.XXXXXX")"
xvfb=""
cleanup() {
  [ -d "$work/prefix" ] && timeout 30 wineserver -k 2>/dev/null || true
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

source "$(dirname "$0")/private-wine.sh"
private_wine "$work"

fail() {
  echo "FAIL: $*"
  exit 1
}
# Every Wine command is bounded, so that nothing can hang the check.
run() { timeout 300 wine "$@"; }
# Waits until every process of the prefix has ended (an NSIS uninstaller goes
# on in a copy of itself after the first process returns).
settle() { timeout 300 wineserver -w || fail "Wine processes still run after 300 s"; }
# The data of one registry value, or nothing (status 1) when it is missing.
reg_value() {
  local output
  output="$(run reg query "$1" /v "$2" 2>/dev/null | tr -d '\r')" || return 1
  sed -n "s/^ *$(sed 's/[.[\*^$/]/\\&/g' <<<"$2")  *REG_[A-Z_]*  *//p" <<<"$output" | head -1
}
reg_default() {
  local output
  output="$(run reg query "$1" /ve 2>/dev/null | tr -d '\r')" || return 1
  sed -n 's/^ *(Default)  *REG_[A-Z_]*  *//p' <<<"$output" | head -1
}
key_exists() { run reg query "$1" >/dev/null 2>&1; }
expect_value() {
  local data
  data="$(reg_value "$1" "$2")" || fail "$1 has no value $2"
  [ "$data" = "$3" ] || fail "$1 $2 is '$data', not '$3'"
}

started=$SECONDS
if ! timeout 300 wineboot --init >"$work/wineboot.log" 2>&1; then
  echo "SKIP: Wine cannot start:"
  tail -5 "$work/wineboot.log"
  exit "$skip"
fi
settle
echo "Wine prefix made in $((SECONDS - started)) s"

drive_c="$WINEPREFIX/drive_c"
program_dir="$drive_c/Program Files/Orlo-Stelvo"
program_win='C:\Program Files\Orlo-Stelvo'
exe_win="$program_win\\orlo-stelvo.exe"
shortcut="$drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Orlo-Stelvo.lnk"
task="$drive_c/windows/system32/tasks/Orlo-Stelvo station"
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Orlo-Stelvo'
settings_key='HKCU\Software\Orlo-Stelvo\Orlo-Stelvo'
mkdir -p "$drive_c/orlo-check"

# --- silent install, with the station's logon task
status=0
run "$installer" /S "/STATIONARGS=--port COM3" >"$work/install.log" 2>&1 || status=$?
settle
[ "$status" = 0 ] || { cat "$work/install.log"; fail "the silent install exited with $status"; }
[ -f "$program_dir/orlo-stelvo.exe" ] || fail "no orlo-stelvo.exe in $program_win"
[ -f "$program_dir/uninstall.exe" ] || fail "no uninstall.exe in $program_win"
[ ! -e "$drive_c/Program Files (x86)/Orlo-Stelvo" ] || fail "installed into Program Files (x86)"
echo "installed: $(find "$program_dir" -type f | wc -l) files in $program_win"

# --- again over itself (an update), but never into a folder of other files,
# which the uninstaller would remove whole
status=0
run "$installer" /S >"$work/install.log" 2>&1 || status=$?
settle
[ "$status" = 0 ] || { cat "$work/install.log"; fail "installing again over the installed folder exited with $status"; }
mkdir -p "$drive_c/orlo-check/other"
echo other >"$drive_c/orlo-check/other/notes.txt"
status=0
run "$installer" /S '/D=C:\orlo-check\other' >"$work/install.log" 2>&1 || status=$?
settle
[ "$status" != 0 ] || fail "the installer took a folder holding other files"
[ ! -e "$drive_c/orlo-check/other/orlo-stelvo.exe" ] || fail "the installer wrote into a folder holding other files"
echo "installed again over itself; a folder of other files refused (exit status $status)"

# --- the zip holds the same files, byte for byte, under Orlo-Stelvo/
mkdir "$work/zip"
python3 - "$zip" "$work/zip" <<'EOF' || fail "the zip cannot be unpacked"
import sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as archive:
    tops = {name.split("/")[0] for name in archive.namelist()}
    if tops != {"Orlo-Stelvo"}:
        sys.exit(f"top folders {sorted(tops)}")
    archive.extractall(sys.argv[2])
EOF
diff -r -x uninstall.exe "$work/zip/Orlo-Stelvo" "$program_dir" >"$work/zip.diff" ||
  { cat "$work/zip.diff"; fail "the zip and the installed folder differ"; }
echo "zip: the same $(find "$work/zip" -type f | wc -l) files"

# --- registry: file type and uninstall entry
[ "$(reg_default 'HKLM\Software\Classes\.qvl')" = OrloStelvo.Protocol ] || fail ".qvl is not OrloStelvo.Protocol"
reg_value 'HKLM\Software\Classes\.qvl\OpenWithProgids' OrloStelvo.Protocol >/dev/null ||
  fail ".qvl has no OpenWithProgids entry"
[ "$(reg_default 'HKLM\Software\Classes\OrloStelvo.Protocol\shell\open\command')" = "\"$exe_win\" \"%1\"" ] ||
  fail "the open command of OrloStelvo.Protocol is wrong"
[ "$(reg_default 'HKLM\Software\Classes\OrloStelvo.Protocol\DefaultIcon')" = "$exe_win,0" ] ||
  fail "the icon of OrloStelvo.Protocol is wrong"
version="$(reg_value "$uninstall_key" DisplayVersion)" || fail "no uninstall entry"
[[ "$(basename "$installer")" != orlo-stelvo-*-windows-x64-setup.exe ]] ||
  [ "orlo-stelvo-$version-windows-x64-setup.exe" = "$(basename "$installer")" ] ||
  fail "DisplayVersion $version does not match the installer's name"
expect_value "$uninstall_key" DisplayName Orlo-Stelvo
expect_value "$uninstall_key" Publisher "Ferrovel AG"
expect_value "$uninstall_key" DisplayIcon "$exe_win,0"
expect_value "$uninstall_key" InstallLocation "$program_win"
expect_value "$uninstall_key" UninstallString "\"$program_win\\uninstall.exe\""
expect_value "$uninstall_key" QuietUninstallString "\"$program_win\\uninstall.exe\" /S"
expect_value "$uninstall_key" NoModify 0x1
expect_value "$uninstall_key" NoRepair 0x1
size="$(reg_value "$uninstall_key" EstimatedSize)" || fail "no EstimatedSize"
[ $((size)) -gt 0 ] || fail "EstimatedSize is $size"
echo "registry: .qvl file type and uninstall entry of version $version"

# --- Wine keeps only the name and description of a task, not its trigger or command.
[ -f "$task" ] || fail "no task 'Orlo-Stelvo station' after /STATIONARGS="
grep -aq orlo-stelvo-station "$task" || fail "the task 'Orlo-Stelvo station' is not the station's"
echo "task 'Orlo-Stelvo station' registered"

# --- the program starts from the Start menu and from a .qvl file
[ -f "$shortcut" ] || fail "no Start menu entry Orlo-Stelvo.lnk"
stub=0
LC_ALL=C grep -qaP 'O\x00R\x00L\x00O\x00_\x00S\x00T\x00U\x00B\x00_\x00L\x00O\x00G' "$program_dir/orlo-stelvo.exe" && stub=1
if [ "$stub" = 0 ]; then
  command -v Xvfb >/dev/null || fail "the real program needs Xvfb for its window"
  Xvfb -displayfd 3 -nolisten tcp -screen 0 1280x1024x24 3>"$work/display" 2>"$work/xvfb.log" &
  xvfb=$!
  for _ in $(seq 300); do [ -s "$work/display" ] && break; sleep 0.1; done
  [ -s "$work/display" ] || fail "Xvfb did not start"
  DISPLAY=":$(cat "$work/display")"
  export DISPLAY
fi
protocol_win='C:\orlo-check\Weld protocol 1.qvl'
cp "$(dirname "$0")/../../tools/simulator/sample-protocol.txt" "$drive_c/orlo-check/Weld protocol 1.qvl" 2>/dev/null ||
  printf 'protocol\r\n' >"$drive_c/orlo-check/Weld protocol 1.qvl"

# Qt came up in the installed program, and a window of it is on the screen
# (xwininfo, where x11-utils is installed).
started_real() {
  grep -qF 'Orlo-Stelvo\\platforms\\qwindows.dll' "$work/$name.out" || return 1
  ! command -v xwininfo >/dev/null || xwininfo -root -tree | grep -qF '("orlo-stelvo.exe" '
}

# launch NAME ARGUMENTS...: `wine start ARGUMENTS...` and proof that
# orlo-stelvo.exe started from the installed folder with the one argument
# EXPECTED, or none when it is empty.
launch() {
  local name="$1"; shift
  local log="$work/$name.out"
  # Wine's process trace tells the command line the shell made; the stub
  # writes its own; of the real program Wine tells when it loads Qt's
  # platform plugin, and the X server shows its window.
  WINEDEBUG=-all,+process,+loaddll ORLO_STUB_LOG="C:\\orlo-check\\$name.log" timeout 300 wine start "$@" >"$log" 2>&1 ||
    fail "wine start $* failed: $(tail -3 "$log")"
  if [ "$stub" = 1 ]; then
    settle
    local want
    want="$(printf 'exe=%s\n' "$exe_win"; [ -z "$EXPECTED" ] || printf 'arg=%s\n' "$EXPECTED"; echo end)"
    [ "$(tr -d '\r' <"$drive_c/orlo-check/$name.log" 2>/dev/null)" = "$want" ] ||
      fail "$name: the program did not start as '$want' but as '$(cat "$drive_c/orlo-check/$name.log" 2>/dev/null)'"
  else
    for _ in $(seq 1200); do
      started_real && break
      sleep 0.1
    done
    started_real || fail "$name: the program showed no window within 120 s: $(grep -v trace: "$log" | tail -5)"
    local line
    line="$(grep -F 'CreateProcessInternalW' "$log" | grep -F 'cmdline L' | grep -iF 'orlo-stelvo.exe' | head -1)"
    [[ "$line" == *"\\\"${exe_win//\\/\\\\}\\\""* ]] || fail "$name: the program was not started as $exe_win: $line"
    [ -z "$EXPECTED" ] || [[ "$line" == *"${EXPECTED//\\/\\\\}"* ]] ||
      fail "$name: the program was not started with '$EXPECTED': $line"
    timeout 30 wineserver -k || true
    settle
  fi
  echo "$name: orlo-stelvo.exe started${EXPECTED:+ with $EXPECTED}"
}
EXPECTED="" launch start-menu /unix "$shortcut"
EXPECTED="$protocol_win" launch qvl-file "$protocol_win"

# --- what the user keeps: settings, %APPDATA%\Orlo-Stelvo, the archive folder
run reg add "$settings_key" /v CheckValue /d kept /f >/dev/null
appdata_win="$(run cmd /c echo %APPDATA% 2>/dev/null | tr -d '\r')"
appdata="$(run winepath -u "$appdata_win" 2>/dev/null)"
[ -d "$appdata" ] || fail "no %APPDATA% folder ($appdata_win)"
mkdir -p "$appdata/Orlo-Stelvo" "$drive_c/orlo-check/archive"
echo kept >"$appdata/Orlo-Stelvo/check.txt"
echo kept >"$drive_c/orlo-check/archive/downloads.csv"
settle

# --- silent uninstall by the command the uninstall entry gives
quiet="$(reg_value "$uninstall_key" QuietUninstallString)"
[[ "$quiet" =~ ^\"([^\"]+)\"\ (.*)$ ]] || fail "QuietUninstallString '$quiet' is not \"program\" arguments"
status=0
# shellcheck disable=SC2086 # the arguments of the uninstall entry are words
run "${BASH_REMATCH[1]}" ${BASH_REMATCH[2]} >"$work/uninstall.log" 2>&1 || status=$?
settle
[ "$status" = 0 ] || { cat "$work/uninstall.log"; fail "the silent uninstall exited with $status"; }
[ ! -e "$program_dir" ] || fail "$program_win is still there: $(find "$program_dir" | head -5)"
[ ! -e "$shortcut" ] || fail "the Start menu entry is still there"
! key_exists 'HKLM\Software\Classes\.qvl' || fail "the .qvl file type is still registered"
! key_exists 'HKLM\Software\Classes\OrloStelvo.Protocol' || fail "OrloStelvo.Protocol is still registered"
! key_exists "$uninstall_key" || fail "the uninstall entry is still there"
[ ! -e "$task" ] || fail "the task 'Orlo-Stelvo station' is still there"
[ "$(reg_value "$settings_key" CheckValue)" = kept ] || fail "the user's settings were removed"
[ -f "$appdata/Orlo-Stelvo/check.txt" ] || fail "%APPDATA%\\Orlo-Stelvo was removed"
[ -f "$drive_c/orlo-check/archive/downloads.csv" ] || fail "the archive folder was removed"
echo "uninstalled: program, Start menu entry, file type, uninstall entry and task gone; settings and data kept"
echo "PASS in $((SECONDS - started)) s"
