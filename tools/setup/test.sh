#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite headless: the tests, the same
# tests built with AddressSanitizer and UndefinedBehaviorSanitizer, a short
# run of every fuzzer, and a compile of the Windows serial backend; then the
# Windows build's tests under Wine (tools/windows/test.sh) where Qt for
# Windows has been built on this machine.
# ORLO_QUICK=1 skips the sanitizer build and the fuzzers.
set -euo pipefail
cd "$(dirname "$0")/../.."
tools/setup/install-deps.sh --tests
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build
tools/setup/check-windows-serial.sh build/windows-check
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build --output-on-failure -j2

if [ "${ORLO_QUICK:-0}" != 1 ]; then
  cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DORLO_SANITIZE=ON
  cmake --build build-asan
  # The package test builds its own release package, and the Wine check runs
  # a Windows build that no sanitizer sees: neither has anything to add here.
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir build-asan --output-on-failure -j2 -E deb_package -LE wine
  fuzz/run.sh 10
fi

# Qt for Windows takes about an hour on two cores to build, once per machine:
# too long for every run on a fresh machine, so it is its own command.
if [ -f "$(tools/windows/build-qt.sh --prefix)/.complete" ]; then
  tools/windows/test.sh
else
  echo "NOTE: the Windows tests did not run: Qt for Windows is not built on this machine."
  echo "      tools/windows/test.sh builds it once (about an hour on two cores) and runs them."
fi
