#!/usr/bin/env bash
# Cross-builds the programs and their tests for Windows against the Qt that
# build-qt.sh makes (built first when it is missing), and puts the programs
# with everything they need into BUILD_DIR/deploy/Orlo-Stelvo, and makes the
# installer and the zip of that folder in BUILD_DIR/packages.
#   tools/windows/build.sh [BUILD_DIR]      (default: build-windows)
set -euo pipefail
cd "$(dirname "$0")/../.."
qt=$(tools/windows/build-qt.sh)
build=${1:-build-windows}
# Qt's translations of its own dialogs belong beside its libraries, where the
# tests' Qt looks for them (the installed program carries its own copies).
mkdir -p "$qt/translations"
for language in de es it; do
  cp -u "/usr/share/qt6/translations/qtbase_$language.qm" "$qt/translations/"
done
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B "$build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$qt/lib/cmake/Qt6/qt.toolchain.cmake" \
  -DQT_CHAINLOAD_TOOLCHAIN_FILE="$PWD/tools/windows/mingw-toolchain.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_BINDIR=. "${launcher[@]}" >/dev/null
cmake --build "$build" -j "${ORLO_JOBS:-$(nproc)}"
deploy=$build/deploy/Orlo-Stelvo
rm -rf "$deploy"
cmake --install "$build" --prefix "$deploy" --strip >/dev/null
version=$(sed -n 's/^project(OrloStelvo VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
tools/windows/package.sh "$deploy" "$build/packages" "$version" >&2
echo "$deploy"
