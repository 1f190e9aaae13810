#!/usr/bin/env bash
# The installer check without a Windows build of the program: a deploy folder
# whose orlo-stelvo.exe is tests/wine/stub-program.c, packed by
# tools/windows/package.sh, checked by installer-check.sh.
#   installer-stub-check.sh VERSION
set -euo pipefail
version="$1"
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d "${TMPDIR:-/tmp}/orlo-installer-stub.XXXXXX")"
trap 'rm -rf "$work"' EXIT
"$here/make-stub-deploy.sh" "$work/deploy/Orlo-Stelvo"
"$here/../../tools/windows/package.sh" "$work/deploy/Orlo-Stelvo" "$work/out" "$version"
"$here/installer-check.sh" "$work/out/orlo-stelvo-$version-windows-x64-setup.exe" \
  "$work/out/orlo-stelvo-$version-windows-x64.zip"
