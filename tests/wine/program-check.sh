#!/usr/bin/env bash
# Runs the deployed Windows program under Wine as a user would: its own
# virtual X display, a private Wine prefix in a temporary folder, real key
# events (xdotool) and screenshots (ImageMagick's import). The Linux
# simulator serves a protocol on the prefix's COM5; the program downloads it
# into its archive, saves it as a .qvl file, opens it again and prints it to
# a PDF file; the results are compared with what the Linux build makes.
#   program-check.sh DEPLOY_DIR LINUX_BUILD_DIR
# DEPLOY_DIR holds orlo-stelvo.exe and orlo-stelvo-qvl.exe with their DLLs
# (copied before use: the program writes its working file beside itself);
# LINUX_BUILD_DIR orlo-stelvo-simulator and orlo-stelvo-qvl. Screenshots of
# the main, download and archive windows go to ORLO_SCREENSHOT_DIR when set;
# ORLO_KEEP_WORK=1 keeps the temporary folder (prefix, files, logs) for a look.
# Exit code 0 passed, 1 failed, 77 (skipped) only when Wine cannot start.
set -uo pipefail
if [ $# -ne 2 ]; then
  echo "usage: $0 DEPLOY_DIR LINUX_BUILD_DIR" >&2
  exit 1
fi
deploy=$(realpath "$1") || exit 1
linux=$(realpath "$2") || exit 1
skip=77
# Every wait below ends as soon as its condition holds; these only bound a hang.
limit=${ORLO_WAIT_LIMIT:-90}

if ! command -v wine >/dev/null || ! command -v wineserver >/dev/null; then
  echo "SKIP: Wine is not installed (tools/setup/install-deps.sh --tests installs it)"
  exit "$skip"
fi
for tool in Xvfb xdotool import compare convert pdftotext iconv; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (tools/setup/install-deps.sh --tests installs it)"; exit 1; }
done
for file in "$deploy/orlo-stelvo.exe" "$deploy/orlo-stelvo-qvl.exe" "$linux/orlo-stelvo-simulator" "$linux/orlo-stelvo-qvl"; do
  [ -f "$file" ] || { echo "FAIL: $file is missing"; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/orlo-wine-program.XXXXXX")
pids=()
program_pid=
cleanup() {
  [ -d "$work/prefix" ] && WINEPREFIX=$work/prefix timeout 30 wineserver -k 2>/dev/null
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null; done
  if [ -n "${ORLO_KEEP_WORK:-}" ]; then echo "kept: $work"; else rm -rf "$work"; fi
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

step="preparing"
windows_now() {
  local id
  for id in $(xdotool search --onlyvisible --name . 2>/dev/null); do
    echo "  $(xdotool getwindowname "$id" 2>/dev/null)"
  done
}
fail() {
  echo "FAIL in step '$step': $*"
  echo "--- windows on the display:"
  windows_now
  if [ -n "${ORLO_SCREENSHOT_DIR:-}" ] && [ -n "${DISPLAY:-}" ]; then
    mkdir -p "$ORLO_SCREENSHOT_DIR" && import -window root "$ORLO_SCREENSHOT_DIR/failure.png" 2>/dev/null \
      && echo "--- the screen: $ORLO_SCREENSHOT_DIR/failure.png"
  fi
  echo "--- Windows programs running:"
  ps -eo pid,etimes,args | grep -i '[.]exe' | grep -v grep
  local log
  for log in program.log simulator.log qvl.log xvfb.log wineboot.log; do
    [ -s "$work/$log" ] && { echo "--- last lines of $log:"; tail -n 15 "$work/$log"; }
  done
  exit 1
}

# wait_for WHAT COMMAND...: until COMMAND succeeds, at most $limit seconds.
wait_for() {
  local what=$1
  shift
  local end=$((SECONDS + limit))
  until "$@"; do
    if [ -n "$program_pid" ] && ! kill -0 "$program_pid" 2>/dev/null; then
      fail "the program ended while waiting for $what"
    fi
    [ $SECONDS -ge $end ] && fail "no $what within $limit s"
    sleep 0.2
  done
}

# The id of the visible window titled exactly $1, if there is one.
find_window() {
  xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1
}
window_shows() { [ -n "$(find_window "$1")" ]; }
window_gone() { ! xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1; }
# Waits for the window titled $1; its id is then in $window.
await_window() {
  wait_for "window '$1'" window_shows "$1"
  window=$(find_window "$1")
}
await_gone() {
  wait_for "closing of window '$1'" window_gone "$1"
}

# Without a window manager the keyboard goes to the window under the pointer,
# and Wine hands it on to its active window: the pointer rests where no menu
# or dialog of the program opens, the main window's lower right corner.
pointer_into() {
  local X Y WIDTH HEIGHT
  eval "$(xdotool getwindowgeometry --shell "$1" | grep -E '^(X|Y|WIDTH|HEIGHT)=')"
  xdotool mousemove "$((X + WIDTH - 8))" "$((Y + HEIGHT - 8))"
  [ -n "$window_manager" ] && xdotool windowactivate --sync "$1" 2>/dev/null
  return 0
}
keys() { xdotool key --clearmodifiers --delay 120 "$@"; }
type_text() { xdotool type --clearmodifiers --delay 40 "$1"; }
# A file dialog's name box may hold a proposed name: it is replaced.
type_file_name() {
  keys End shift+Home
  type_text "$1"
}
# The File menu from the keyboard: F10 opens it, Down from nothing selected
# goes to the first item, Up to the last.
file_menu() { keys F10 "$@" Return; }

no_message_box() {
  local id
  id=$(find_window "Caution!")
  [ -z "$id" ] && return 0
  shoot "$id" "$work/message.png"
  fail "the program shows a message (Caution!); its picture: $work/message.png"
}

# shoot WINDOW FILE: a picture of the window once it is painted: the same
# picture twice in a row (or as two before, for the blinking text cursor).
# Only the look depends on it, so after the limit the last picture is kept.
shoot() {
  local id=$1 file=$2 end=$((SECONDS + 30)) n=0
  while :; do
    import -window "$id" "$work/shot$((n % 3)).png" 2>/dev/null || break
    cp "$work/shot$((n % 3)).png" "$file"
    if [ $n -ge 2 ]; then
      local older
      for older in $(((n + 2) % 3)) $(((n + 1) % 3)); do
        [ "$(compare -metric AE "$work/shot$((n % 3)).png" "$work/shot$older.png" null: 2>&1)" = 0 ] && return 0
      done
    fi
    [ $SECONDS -ge $end ] && return 0
    n=$((n + 1))
    sleep 0.3
  done
  [ -f "$file" ] || fail "no picture of window $id could be taken"
}
# shoot_change WINDOW FILE: the first picture that differs from the window's
# look now, such as the download window's next stage.
shoot_change() {
  local id=$1 file=$2 end=$((SECONDS + 30))
  import -window "$id" "$work/before.png" 2>/dev/null || fail "no picture of window $id could be taken"
  cp "$work/before.png" "$file"
  while [ $SECONDS -lt $end ]; do
    sleep 0.2
    import -window "$id" "$work/after.png" 2>/dev/null || return 0
    if [ "$(compare -metric AE "$work/before.png" "$work/after.png" null: 2>&1)" != 0 ]; then
      cp "$work/after.png" "$file"
      return 0
    fi
  done
}
shots=$work/shots
mkdir -p "$shots"
keep_shot() { # keeps a picture under its name, small, where it is wanted
  if [ -n "${ORLO_SCREENSHOT_DIR:-}" ]; then
    mkdir -p "$ORLO_SCREENSHOT_DIR" && convert "$1" -strip -define png:compression-level=9 "$ORLO_SCREENSHOT_DIR/$2" \
      || fail "cannot write $ORLO_SCREENSHOT_DIR/$2"
  fi
}

# Wine's errors, not its notes on what it lacks, go to the logs.
WINEDEBUG=${WINEDEBUG:-fixme-all}
source "$(dirname "$0")/private-wine.sh"
private_wine "$work"

step="starting the X display"
# -displayfd: the server picks a free display and tells its number once it
# accepts clients.
: >"$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
pids+=("$!")
wait_for "X display" grep -q '[0-9]' "$work/display"
DISPLAY=":$(tr -dc 0-9 <"$work/display")"
export DISPLAY
window_manager=
for wm in openbox fluxbox icewm xfwm4 metacity twm; do
  if command -v "$wm" >/dev/null; then
    window_manager=$wm
    "$wm" >"$work/wm.log" 2>&1 &
    pids+=("$!")
    break
  fi
done

step="making the Wine prefix"
started=$SECONDS
# One server for the whole run, so that its messages go to the log.
if ! timeout 60 wineserver -p >"$work/wineboot.log" 2>&1 \
  || ! timeout 300 wineboot --init >>"$work/wineboot.log" 2>&1; then
  echo "SKIP: Wine cannot start:"
  tail -n 5 "$work/wineboot.log"
  exit "$skip"
fi
echo "Wine prefix made in $((SECONDS - started)) s"

# The program, copied: it keeps its working file beside itself.
app="$work/Orlo-Stelvo"
cp -a "$deploy" "$app" || fail "cannot copy $deploy"
archive="$work/archive"
mkdir -p "$archive" "$work/files"
saved="$work/files/weld.qvl"
pdf="$work/files/weld.pdf"

# The port, the window's size (room for a protocol) and the company line of
# the printed pages, as the settings dialogs store them.
settings='HKCU\Software\Orlo-Stelvo\Orlo-Stelvo\Settings'
for value in ComPort=COM5 MainLeft=600 MainTop=600 MainWidth=11400 MainHeight=7800 "CpyName=Orlo test bench"; do
  timeout 120 wine reg add "$settings" /v "${value%%=*}" /t REG_SZ /d "${value#*=}" /f >>"$work/wineboot.log" 2>&1 \
    || fail "cannot write the setting ${value%%=*} into the Wine registry"
done

# Windows has these fonts, Wine alone not: the prefix takes the Linux
# system's metric-compatible ones (fonts-liberation) in their place.
fonts='HKCU\Software\Wine\Fonts\Replacements'
for value in "Courier New=Liberation Mono" "Arial=Liberation Sans" "Tahoma=Liberation Sans" \
  "MS Shell Dlg=Liberation Sans" "MS Shell Dlg 2=Liberation Sans"; do
  timeout 120 wine reg add "$fonts" /v "${value%%=*}" /t REG_SZ /d "${value#*=}" /f >>"$work/wineboot.log" 2>&1 \
    || fail "cannot write the font replacement ${value%%=*} into the Wine registry"
done

# A protocol in Windows-1252 with CR LF line ends: umlauts, a page break.
protocol="$work/protocol.txt"
printf '%s\r\n' \
  'WELD PROTOCOL                       Controller QS-400' \
  'Serial no. 40117        Program 12 "Flange 80x6"' \
  $'Welder: J. M\xfcller      Seam: Stra\xdfe 7' \
  '-------------------------------------------------------' \
  'No.  Time      Current  Voltage  Time    Energy  Result' \
  '  1  08:12:04  212 A    24.1 V   1.82 s   9.3 kJ  OK' \
  '  2  08:13:37  214 A    24.0 V   1.80 s   9.2 kJ  OK' \
  $'\f' \
  '  3  08:15:02  209 A    24.3 V   1.85 s   9.4 kJ  OK' \
  'Welds: 3        OK: 3        Out of limits: 0' >"$protocol"

step="starting the simulator"
# Slow enough that the download window shows the protocol coming in.
"$linux/orlo-stelvo-simulator" --link "$WINEPREFIX/dosdevices/com5" --log "$work/simulator.log" --rate 60 \
  "$protocol" >"$work/simulator.out" 2>&1 &
pids+=("$!")
wait_for "COM5 of the simulator" test -L "$WINEPREFIX/dosdevices/com5"

step="1: first start (About window, language)"
started=$SECONDS
(cd "$app" && exec timeout -k 10 900 wine ./orlo-stelvo.exe) >"$work/program.log" 2>&1 &
program_pid=$!
pids+=("$program_pid")
# The first start in a new prefix also sets up Wine's font cache: twice the time.
limit=$((limit * 2)) await_window "Info Orlo-Stelvo"
about=$window
echo "About window after $((SECONDS - started)) s"
pointer_into "$about"
keys Return
await_window "Sprache / Language"
chooser=$window
await_gone "Info Orlo-Stelvo"
pointer_into "$chooser"
# Deutsch has the focus; English is the next button.
keys Tab space
await_window "Quarnel Stelvo"
main=$window
await_gone "Sprache / Language"
pointer_into "$main"
echo "main window after $((SECONDS - started)) s"

step="2: archive folder (File > Archive)"
file_menu Up Up Up
await_window "Download archive"
# OK has the focus; the folder box is four fields before it, the box to tick two.
keys shift+Tab shift+Tab shift+Tab shift+Tab ctrl+a
type_text "$(winpath "$archive")"
keys Tab Tab space Tab Tab space
await_gone "Download archive"
no_message_box
timeout 120 wine reg query "$settings" /v ArchiveFolder >"$work/reg.txt" 2>>"$work/wineboot.log"
grep -qi 'ArchiveFolder.*REG_SZ.*archive' "$work/reg.txt" \
  || fail "the archive folder was not stored: $(tr -d '\r' <"$work/reg.txt")"

step="2: download (File > Download)"
file_menu Down
await_window "Download data"
download=$window
wait_for "the simulator's sending" grep -q "sending" "$work/simulator.log"
shoot_change "$download" "$shots/download.png"
await_gone "Download data"
no_message_box
# What arrived, as the program keeps it for the view: its working file.
cp "$app/temp.tmp" "$work/downloaded.txt" || fail "no working file after the download"
# Each served line arrived, in order: the program puts the line end of the
# poll before the first line and a page break on a line of its own.
visible_lines() { tr -d '\f' <"$1" | grep -av -e '^$' -e $'^\r$'; }
cmp -s <(visible_lines "$protocol") <(visible_lines "$work/downloaded.txt") \
  || fail "the downloaded text differs from the protocol sent: $(diff -a <(visible_lines "$protocol") <(visible_lines "$work/downloaded.txt") | head -n 10)"
echo "download done after $((SECONDS - started)) s"

step="3: save as .qvl (File > Save)"
file_menu Down Down Down
await_window "Save"
type_file_name "$(winpath "$saved")"
keys Return
# "... does not exist. Create the file?" Yes is the default.
await_window "Caution!"
keys Return
await_gone "Save"
wait_for "saved file $saved" test -f "$saved"
"$linux/orlo-stelvo-qvl" encode "$work/downloaded.txt" "$work/linux.qvl" >"$work/qvl.log" 2>&1 \
  || fail "the Linux encoder refused the downloaded text"
cmp "$saved" "$work/linux.qvl" \
  || fail "the saved file differs from the Linux encoder's file of the same text"
"$linux/orlo-stelvo-qvl" decode "$saved" "$work/saved.txt" >>"$work/qvl.log" 2>&1 || fail "the saved file does not decode"
cmp "$work/saved.txt" "$work/downloaded.txt" || fail "the saved file decodes to another text than was downloaded"

step="3: close and open again (File > Close, File > Open)"
file_menu Down Down Down Down
no_message_box
# Every open passes through the working file: it is written anew.
touch "$work/closed"
file_menu Down Down
await_window "Open"
type_file_name "$(winpath "$saved")"
keys Return
await_gone "Open"
no_message_box
opened() { [ "$app/temp.tmp" -nt "$work/closed" ] && cmp -s "$app/temp.tmp" "$work/downloaded.txt"; }
wait_for "text of the opened file in the working file" opened
shoot "$main" "$shots/main.png"

step="4: print to a PDF file (File > Print)"
file_menu Down Down Down Down Down
await_window "Print data"
# OK has the focus, then Cancel, then the printer list: "PDF file" is last.
keys Tab Tab End shift+Tab shift+Tab space
await_gone "Print data"
await_window "PDF file"
type_file_name "$(winpath "$pdf")"
keys Return
await_gone "PDF file"
wait_for "PDF file $pdf" test -s "$pdf"
no_message_box
pdftotext -layout "$pdf" "$work/pdf.txt" || fail "pdftotext cannot read $pdf"
squeeze() { iconv -f WINDOWS-1252 -t UTF-8 | tr -d '\r\f' | tr -s ' ' | grep -v '^ *$'; }
missing=$(grep -vxF -f <(tr -s ' ' <"$work/pdf.txt" | sed 's/^ //; s/ $//') <(squeeze <"$protocol" | sed 's/^ //; s/ $//'))
[ -z "$missing" ] || fail "lines of the protocol missing from the PDF: $missing"
grep -q "Orlo test bench" "$work/pdf.txt" || fail "the company line is missing from the PDF"
pages=$(grep -c $'\f' "$work/pdf.txt")
[ "$pages" -ge 2 ] || fail "the page break made no second page ($pages pages)"

step="5: archive (downloads.csv, verify)"
mapfile -t copies < <(cd "$archive" && ls -- *_COM5.qvl 2>/dev/null)
[ "${#copies[@]}" = 1 ] || fail "expected one archived protocol in $archive, found: $(ls -A "$archive")"
copy=${copies[0]}
cmp "$archive/$copy" "$saved" || fail "the archived copy $copy differs from the saved file"
line=$(grep -a ",$copy," "$archive/downloads.csv") || fail "downloads.csv has no line for $copy: $(cat "$archive/downloads.csv")"
case $line in
  *,COM5,19200\,N\,8\,2,completed,*|*,COM5,\"19200,N,8,2\",completed,*) ;;
  *) fail "unexpected line in downloads.csv: $line" ;;
esac
grep -qF "$(sha256sum "$archive/$copy" | cut -c1-64)" <<<"$line" || fail "the line's sha256 is not the file's: $line"
"$linux/orlo-stelvo-qvl" verify "$archive" >"$work/verify-linux.txt" 2>&1 \
  || fail "Linux verify failed: $(cat "$work/verify-linux.txt")"

step="6: archive window (File > Archived protocols)"
file_menu Up Up
await_window "Archived protocols"
browser=$window
shoot "$browser" "$shots/archive.png"
keys Escape
await_gone "Archived protocols"

step="exit (File > Exit)"
file_menu Up
ending=$program_pid
program_pid=
wait_for "the program's end" bash -c "! kill -0 $ending 2>/dev/null"
wait "$ending"
status=$?
[ "$status" = 0 ] || fail "the program ended with status $status"
echo "program run took $((SECONDS - started)) s"

step="5: verify with the Windows companion"
# With the program's registry: it compares with the head the download left.
(cd "$app" && timeout -k 10 300 wine ./orlo-stelvo-qvl.exe verify "$(winpath "$archive")" --lang en) \
  >"$work/verify-windows.txt" 2>>"$work/qvl.log" || fail "Windows verify failed: $(cat "$work/verify-windows.txt")"
grep -q "Compared with this computer's ArchiveHead" "$work/verify-windows.txt" \
  || fail "Windows verify did not compare with the program's ArchiveHead: $(cat "$work/verify-windows.txt")"

for name in main download archive; do keep_shot "$shots/$name.png" "$name.png"; done
echo "PASS: the Windows program downloaded, saved, opened, printed and archived a protocol under Wine"
exit 0
