#!/usr/bin/env bash
# Takes the screenshots in docs/screenshots of the real windows under Xvfb: the About
# window, the language chooser and the main window with a protocol file opened
# from the command line. Needs xvfb, xdotool and imagemagick; with openbox installed the
# windows get their title bars.
#
# usage: tools/artwork/take_screenshots.sh [PROGRAM]   (default: build/orlo-stelvo)
set -euo pipefail
cd "$(dirname "$0")/../.."
program=$(realpath "${1:-build/orlo-stelvo}")
out=docs/screenshots
sample=tools/artwork/screenshot-protocol.txt

scratch=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$scratch"
}
trap cleanup EXIT

# A display, settings and data of its own; the main window a little larger
# than on a first start, so that a protocol fits.
display=:$((90 + RANDOM % 100))
mkdir -p "$scratch"/{config/Orlo-Stelvo,data,runtime}
chmod 700 "$scratch/runtime"
printf '[Settings]\nMainLeft=600\nMainTop=600\nMainWidth=11400\nMainHeight=7800\n' \
  >"$scratch/config/Orlo-Stelvo/Orlo-Stelvo.conf"
export DISPLAY=$display XDG_CONFIG_HOME=$scratch/config XDG_DATA_HOME=$scratch/data XDG_RUNTIME_DIR=$scratch/runtime
unset QT_QPA_PLATFORM

Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
sleep 1
if command -v openbox >/dev/null; then
  openbox >/dev/null 2>&1 &
  pids+=($!)
  sleep 1
fi

window() { # waits for a visible window whose title contains $1
  for _ in $(seq 50); do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1) && [[ -n $id ]] && { echo "$id"; return; }
    sleep 0.2
  done
  echo "no window '$1'" >&2
  exit 1
}

protocol="$scratch/weld-protocol.qvl"
# Protocol text has CR LF line ends; the sample is kept with the repository's LF.
sed 's/$/\r/' "$sample" >"$scratch/weld-protocol.txt"
"$(dirname "$program")/orlo-stelvo-qvl" encode "$scratch/weld-protocol.txt" "$protocol"
"$program" "$protocol" >/dev/null 2>&1 &
pids+=($!)
about=$(window "Info Orlo-Stelvo")
sleep 0.5
import -frame -window "$about" "$out/about.png"
xdotool windowactivate --sync "$about" key Return

chooser=$(window "Sprache")
sleep 0.5
import -frame -window "$chooser" "$out/language.png"
xdotool mousemove --window "$chooser" 84 64 click 1 # English

main=$(window "Quarnel Stelvo")
sleep 0.5
sleep 1
import -frame -window "$main" "$out/main-window.png"
echo "screenshots in $out"
