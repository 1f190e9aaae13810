#!/usr/bin/env bash
# Installs what building and running need on Debian 12 (as root); with
# --tests also what the test suite needs (the Windows cross-compiler, Wine,
# PDF tools, systemd-analyze for the station's unit); with --windows what
# the Windows build, its installer and its tests under Wine need. With
# --check it installs nothing and fails when something is missing.
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config libssl-dev
  qt6-base-dev qt6-serialport-dev qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools qt6-translations-l10n
  libgl1-mesa-dev fonts-liberation
  dpkg-dev desktop-file-utils shared-mime-info xdg-utils
  cups printer-driver-cups-pdf
)
test_packages=(poppler-utils mingw-w64 wine wine64 systemd nsis xvfb)
windows_packages=(mingw-w64 wine wine64 xvfb xdotool imagemagick nsis qt6-base-dev-tools qt6-translations-l10n
  xz-utils ca-certificates)
check=0
for argument in "$@"; do
  case "$argument" in
    --check) check=1 ;;
    --tests) packages+=("${test_packages[@]}") ;;
    --windows) packages+=("${windows_packages[@]}") ;;
    *) echo "usage: $0 [--check] [--tests] [--windows]" >&2; exit 2 ;;
  esac
done
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((check)); then
  ((${#missing[@]} == 0))
  exit
fi
if ((${#missing[@]})); then
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
