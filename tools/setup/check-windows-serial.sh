#!/usr/bin/env bash
# Cross-compiles and links the Windows port code with its console check
# (tools/serialcheck) using Debian's mingw-w64, so that it keeps building
# although it cannot run here. The Qt parts are not cross-built: Debian has
# no Qt for Windows, and the port code needs only the Windows headers.
set -euo pipefail
cd "$(dirname "$0")/../.."
out="${1:-build/windows-check}"
mkdir -p "$out"
x86_64-w64-mingw32-g++ -std=c++20 -Wall -Wextra -Werror -Isrc -static \
  -o "$out/serialcheck.exe" \
  tools/serialcheck/serialcheck.cpp src/serial/serialport_win.cpp src/serial/lineparameters.cpp
echo "Windows port code built: $out/serialcheck.exe"
