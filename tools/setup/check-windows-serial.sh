#!/usr/bin/env bash
# Cross-compiles and links the Windows port code with its console check and
# its check against the controller simulator (tools/serialcheck) using
# Debian's mingw-w64; tests/wine runs the latter under Wine. The Qt parts are
# not cross-built: Debian has no Qt for Windows, and the port code needs only
# the Windows headers.
set -euo pipefail
cd "$(dirname "$0")/../.."
out="${1:-build/windows-check}"
mkdir -p "$out"
port_code=(src/serial/serialport_win.cpp src/serial/portbackend.cpp src/serial/lineparameters.cpp)
for check in serialcheck simulatorcheck; do
  x86_64-w64-mingw32-g++ -std=c++20 -Wall -Wextra -Werror -Isrc -static \
    -o "$out/$check.exe" "tools/serialcheck/$check.cpp" "${port_code[@]}"
  echo "Windows port code built: $out/$check.exe"
done
