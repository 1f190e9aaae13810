#!/usr/bin/env bash
# Sets up, builds and starts the program as the user who calls it, with that
# user's settings. Missing Debian packages are installed through sudo; nothing
# else runs as root.
set -euo pipefail
script=$(realpath "$0")
cd "$(dirname "$script")/../.."
if ! tools/setup/install-deps.sh --check; then
  if [ "$(id -u)" -eq 0 ]; then
    tools/setup/install-deps.sh
  else
    sudo tools/setup/install-deps.sh
  fi
fi
# Started through sudo: build and start as the user who called sudo.
if [ "$(id -u)" -eq 0 ] && [ -n "${SUDO_USER:-}" ] && [ "$SUDO_USER" != root ]; then
  exec sudo -u "$SUDO_USER" -H -- "$script" "$@"
fi
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
# Only what running needs: the program (its help files are copied when the
# build is set up), the simulator, the companion and the capture station.
# The tests, a good two thirds of a full build, wait for tools/setup/test.sh.
cmake --build build --target orlo-stelvo orlo-stelvo-simulator orlo-stelvo-qvl orlo-stelvo-station
exec build/orlo-stelvo "$@"
