#!/usr/bin/env bash
# The Windows half of the test suite: sets up what it needs, builds Qt for
# Windows once (see build-qt.sh), cross-builds the programs and their tests,
# makes the installer and the zip, and runs the tests under Wine in a
# virtual X display.
#   tools/windows/test.sh [BUILD_DIR]     (default: build-windows)
set -euo pipefail
cd "$(dirname "$0")/../.."
tools/setup/install-deps.sh --tests --windows
build=${1:-build-windows}
started=$SECONDS
# The Linux simulator and companion stand at the other end of the Wine runs.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target orlo-stelvo-simulator orlo-stelvo-qvl
deploy=$(tools/windows/build.sh "$build")
echo "Windows build ready in $((SECONDS - started)) s: $deploy"

display=:$((200 + RANDOM % 100))
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true; [ -d "$build/wine-prefix" ] && WINEPREFIX=$PWD/$build/wine-prefix timeout 30 wineserver -k 2>/dev/null || true' EXIT
export DISPLAY=$display
unset WAYLAND_DISPLAY
ctest --test-dir "$build" --output-on-failure -j2
echo "Windows tests passed under Wine in $((SECONDS - started)) s"
