#!/usr/bin/env bash
# Makes a deploy folder with the layout of `cmake --install` for Windows in
# which orlo-stelvo.exe is tests/wine/stub-program.c and the other files are
# placeholders: enough to build and check the installer without Qt for Windows.
#   make-stub-deploy.sh OUT_DIR    (OUT_DIR must not exist yet)
set -euo pipefail
out="$1"
here="$(cd "$(dirname "$0")" && pwd)"
[ ! -e "$out" ] || { echo "$out exists already" >&2; exit 1; }
mkdir -p "$out/platforms" "$out/styles" "$out/translations"
x86_64-w64-mingw32-gcc -municode -mwindows -O2 -o "$out/orlo-stelvo.exe" "$here/stub-program.c" -lshell32
for exe in orlo-stelvo-qvl orlo-stelvo-station orlo-stelvo-simulator; do
  cp "$out/orlo-stelvo.exe" "$out/$exe.exe"
done
for file in Qt6Core.dll Qt6Gui.dll Qt6Widgets.dll Qt6PrintSupport.dll Qt6Network.dll libstdc++-6.dll \
            libgcc_s_seh-1.dll libwinpthread-1.dll platforms/qwindows.dll styles/qwindowsvistastyle.dll \
            translations/qtbase_de.qm translations/qtbase_es.qm translations/qtbase_it.qm; do
  printf 'placeholder for %s\n' "$file" >"$out/$file"
done
for language in gb de es it; do
  printf 'Help (%s) with ümlauts\r\n' "$language" >"$out/helpme_$language.txt"
done
