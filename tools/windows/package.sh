#!/usr/bin/env bash
# Makes the Windows installer and zip from the deploy folder of
#   cmake --install <build> --prefix DEPLOY_DIR
#   package.sh DEPLOY_DIR OUT_DIR VERSION
# OUT_DIR gets orlo-stelvo-VERSION-windows-x64-setup.exe and
# orlo-stelvo-VERSION-windows-x64.zip (top folder Orlo-Stelvo/); both are
# made anew each time and replaced only when complete.
set -euo pipefail
if [ $# -ne 3 ]; then
  echo "usage: $0 DEPLOY_DIR OUT_DIR VERSION" >&2
  exit 2
fi
deploy="$(cd "$1" && pwd)"
out_dir="$2"
version="$3"
source_dir="$(cd "$(dirname "$0")/../.." && pwd)"

if [[ ! "$version" =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]]; then
  echo "package.sh: the version must be x.y.z, not '$version'" >&2
  exit 2
fi
[ -f "$deploy/orlo-stelvo.exe" ] || { echo "package.sh: $deploy holds no orlo-stelvo.exe" >&2; exit 1; }
command -v makensis >/dev/null || { echo "package.sh: makensis is missing (Debian package nsis)" >&2; exit 1; }

mkdir -p "$out_dir"
out_dir="$(cd "$out_dir" && pwd)"
setup="$out_dir/orlo-stelvo-$version-windows-x64-setup.exe"
zip="$out_dir/orlo-stelvo-$version-windows-x64.zip"
work="$(mktemp -d "$out_dir/.package.XXXXXX")"
trap 'rm -rf "$work"' EXIT

makensis -V2 "-DVERSION=$version" "-DDEPLOY=$deploy" "-DOUTFILE=$work/setup.exe" \
  "$source_dir/packaging/windows/orlo-stelvo.nsi" >"$work/makensis.log" 2>&1 || {
  cat "$work/makensis.log" >&2
  echo "package.sh: makensis failed" >&2
  exit 1
}

# Sorted names and one fixed date: the same deploy folder gives the same zip.
python3 - "$deploy" "$work/package.zip" <<'EOF'
import os, stat, sys, zipfile
deploy, target = sys.argv[1], sys.argv[2]
entries = []
for folder, dirs, files in os.walk(deploy):
    dirs.sort()
    relative = os.path.relpath(folder, deploy)
    base = "Orlo-Stelvo" if relative == "." else "Orlo-Stelvo/" + relative.replace(os.sep, "/")
    entries.append((base + "/", None))
    entries.extend((base + "/" + name, os.path.join(folder, name)) for name in sorted(files))
with zipfile.ZipFile(target, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as archive:
    for name, path in entries:
        info = zipfile.ZipInfo(name, date_time=(2020, 1, 1, 0, 0, 0))
        info.create_system = 0
        if path is None:
            info.external_attr = 0x10  # a folder, for Windows
            archive.writestr(info, b"")
            continue
        info.compress_type = zipfile.ZIP_DEFLATED
        with open(path, "rb") as source:
            archive.writestr(info, source.read())
EOF

# A device or FIFO in the place of a result is written into, not replaced.
deliver() {
  if [ -e "$2" ] && [ ! -f "$2" ]; then cat "$1" >"$2"; else mv -f "$1" "$2"; fi
}
deliver "$work/setup.exe" "$setup"
deliver "$work/package.zip" "$zip"
for file in "$setup" "$zip"; do
  printf '%s\t%s bytes\n' "$file" "$(stat -c %s "$file")"
done
