#!/usr/bin/env bash
# Cross-builds Qt for Windows (x86_64, mingw-w64 with posix threads) from
# Debian's own source package of the qtbase the Linux build uses, and installs
# it into a cache folder outside the checkout, named by the Qt version and a
# hash of this script, so that a machine pays for it once. Qt Serial Port is
# not built: its source archive is not served here, and the Windows build
# needs none of it (the port code and the port list speak Win32 directly). Prints the
# folder. Idempotent: a finished folder is reused; an unfinished one is
# picked up where its build stopped.
#
#   tools/windows/build-qt.sh            build (or reuse) and print the prefix
#   tools/windows/build-qt.sh --prefix   only print where the prefix is
#
# ORLO_WINDOWS_CACHE overrides the cache folder; ORLO_JOBS the parallel jobs.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

qt_version=6.4.2
qtbase_package="qt6-base=6.4.2+dfsg-10"
script_hash=$(cat "$0" "$here/mingw-toolchain.cmake" | sha256sum | cut -c1-12)
cache=${ORLO_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/orlo-stelvo-windows}
prefix=$cache/qt-$qt_version-$script_hash
work=$cache/work-$qt_version-$script_hash
jobs=${ORLO_JOBS:-$(nproc)}

if [ "${1:-}" = --prefix ]; then
  echo "$prefix"
  exit 0
fi
if [ -f "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi

log() { printf 'build-qt: %s\n' "$*" >&2; }

# apt-get source through a deb-src entry of our own, so the machine's apt
# setup stays as it is.
fetch_sources() {
  local apt=$work/apt
  mkdir -p "$apt/lists/partial" "$apt/parts" "$work/src"
  : >"$apt/empty.list"
  local suite
  suite=$(. /etc/os-release && echo "$VERSION_CODENAME")
  cat >"$apt/parts/debian-src.sources" <<EOF
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: $suite
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
  local options=(-o "Dir::Etc::SourceList=$apt/empty.list" -o "Dir::Etc::SourceParts=$apt/parts"
    -o "Dir::State::Lists=$apt/lists" -o "Debug::NoLocking=1")
  apt-get "${options[@]}" -qq update
  (cd "$work/src" && apt-get "${options[@]}" -qq source --download-only "$qtbase_package")
  check_against_dsc "$work/src"
}

# Every archive a .dsc names must have the SHA-256 the .dsc gives.
check_against_dsc() {
  local folder=$1 dsc sum size name
  for dsc in "$folder"/*.dsc; do
    while read -r sum size name; do
      [ -n "$name" ] || continue
      echo "$sum  $folder/$name" | sha256sum --check --quiet ||
        { log "checksum mismatch: $name"; exit 1; }
    done < <(sed -n '/^Checksums-Sha256:/,/^[^ ]/{/^ /p}' "$dsc")
  done
  log "source archives match their .dsc files"
}

unpack() {
  local name=$1 tarball
  tarball=$(ls "$work/src/${name}_"*.orig.tar.* | head -n 1)
  mkdir -p "$work/$name"
  [ -f "$work/$name/.unpacked" ] && return
  tar -xf "$tarball" -C "$work/$name" --strip-components=1
  touch "$work/$name/.unpacked"
}

build_qtbase() {
  unpack qt6-base
  cmake -S "$work/qt6-base" -B "$work/build-qtbase" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$here/mingw-toolchain.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DQT_BUILD_TESTS=OFF -DQT_BUILD_EXAMPLES=OFF \
    -DFEATURE_sql=OFF -DFEATURE_dbus=OFF -DINPUT_opengl=no -DFEATURE_opengl=OFF \
    -DFEATURE_tabletevent=OFF \
    -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_harfbuzz=OFF \
    -DFEATURE_system_freetype=OFF -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=OFF \
    >"$work/configure-qtbase.log"
  cmake --build "$work/build-qtbase" -j "$jobs"
  cmake --install "$work/build-qtbase" >/dev/null
}

started=$(date +%s)
fetch_sources
build_qtbase
rm -rf "$work/build-qtbase" "$work/qt6-base"
touch "$prefix/.complete"
log "Qt $qt_version for Windows built in $(( ($(date +%s) - started) / 60 )) minutes"
echo "$prefix"
