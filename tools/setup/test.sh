#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite headless.
set -euo pipefail
cd "$(dirname "$0")/../.."
tools/setup/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build
tools/setup/check-windows-serial.sh build/windows-check
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build --output-on-failure -j2
