#!/usr/bin/env bash
# Makes a Wine prefix ready for the Windows build: 64-bit, without Mono,
# Gecko or menu entries. Safe to call from parallel runs: one makes it, the
# others wait for it.
#   wine-prefix.sh PREFIX
set -euo pipefail
prefix=$1
[ -f "$prefix/.orlo-ready" ] && exit 0
mkdir -p "$prefix"
exec 9>"$prefix.lock"
flock 9
[ -f "$prefix/.orlo-ready" ] && exit 0
export WINEPREFIX=$prefix WINEARCH=win64 WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
if ! DISPLAY= timeout 300 wineboot --init >"$prefix.log" 2>&1; then
  echo "wine-prefix: Wine could not make its prefix $prefix:" >&2
  tail -5 "$prefix.log" >&2
  exit 1
fi
timeout 60 wineserver -w || true
touch "$prefix/.orlo-ready"
