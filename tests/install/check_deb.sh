#!/usr/bin/env bash
# Builds the Debian package from this build tree, checks what it holds, unpacks
# it into a scratch root and starts the program from there the way an installed
# copy runs: by an ordinary user, who cannot write into the program's directory.
#
# usage: check_deb.sh CPACK BUILD_DIR WORKINGDIR_PROBE [EXTRA_FILE_IN_PACKAGE...]
set -euo pipefail
cpack=$1 build=$2 probe=$3
shift 3
extra=("$@")

scratch=$(mktemp -d "${TMPDIR:-/tmp}/orlo-deb-XXXXXX")
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  chmod -R u+w "$scratch" 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

echo "== building the package"
"$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/pkg" >"$scratch/cpack.log" 2>&1 \
  || { cat "$scratch/cpack.log"; fail "cpack"; }
debs=("$scratch"/pkg/orlo-stelvo_*.deb)
[[ -f ${debs[0]} ]] || fail "no package was made"
deb=${debs[0]}
echo "$(basename "$deb")"

echo "== control fields"
dpkg-deb -f "$deb" Package Version Architecture Section Depends Recommends
[[ $(dpkg-deb -f "$deb" Package) == orlo-stelvo ]] || fail "package name"
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libc6 libqt6core6 libqt6gui6 libqt6widgets6 xdg-utils; do
  [[ $depends == *"$lib"* ]] || fail "Depends lacks $lib (are the dependencies computed?)"
done
[[ -n $(dpkg-deb -f "$deb" Maintainer) && -n $(dpkg-deb -f "$deb" Description) ]] || fail "maintainer or description"

if command -v apt-get >/dev/null; then
  # What apt would do on this machine; the dependencies must resolve.
  apt-get install --simulate -o Debug::NoLocking=true "$deb" >"$scratch/apt.log" 2>&1 \
    || { cat "$scratch/apt.log"; fail "apt cannot install the package"; }
  echo "apt can install it"
fi

echo "== contents"
dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./||' >"$scratch/contents"
expected=(
  usr/bin/orlo-stelvo
  usr/share/applications/orlo-stelvo.desktop
  usr/share/mime/packages/orlo-stelvo.xml
  usr/share/icons/hicolor/scalable/apps/orlo-stelvo.svg
  usr/share/man/man1/orlo-stelvo.1.gz
  usr/share/doc/orlo-stelvo/copyright
  usr/share/doc/orlo-stelvo/changelog.gz
)
for size in 16 32 48 64 128 256; do
  expected+=("usr/share/icons/hicolor/${size}x${size}/apps/orlo-stelvo.png")
  expected+=("usr/share/icons/hicolor/${size}x${size}/mimetypes/application-x-orlo-stelvo-protocol.png")
done
for language in gb de es it; do expected+=("usr/share/orlo-stelvo/helpme_$language.txt"); done
for file in "${expected[@]}" "${extra[@]}"; do
  grep -qxF "$file" "$scratch/contents" || fail "the package lacks $file"
done
echo "all ${#expected[@]} + ${#extra[@]} expected files present"
if grep -E 'temp\.tmp|/tests?/|\.a$|\.h$' "$scratch/contents"; then fail "files that do not belong in the package"; fi

echo "== unpacking"
root=$scratch/root
dpkg-deb -x "$deb" "$root"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$root/usr/share/applications/orlo-stelvo.desktop" || fail "desktop file"
fi
if command -v update-mime-database >/dev/null; then
  cp -r "$root/usr/share/mime" "$scratch/mime"
  update-mime-database "$scratch/mime" >/dev/null 2>&1
  grep -qx 'application/x-orlo-stelvo-protocol:\*\.qvl' <(cut -d: -f2- "$scratch/mime/globs2") \
    || fail "*.qvl is not registered as a protocol file"
fi

if command -v lintian >/dev/null; then
  echo "== lintian (reported, errors fail)"
  lintian --allow-root --tag-display-limit 0 "$deb" | tee "$scratch/lintian" || true
  if grep -q '^E:' "$scratch/lintian"; then fail "lintian errors"; fi
fi

echo "== the unpacked program as an ordinary user"
home=$scratch/home
mkdir -p "$home"/{config,data,cache,runtime} "$scratch/elsewhere"
printf 'x\r\n' >"$scratch/elsewhere/weld 7.qvl"
run=()
if [[ $(id -u) == 0 ]]; then
  # As root every directory is writable; an ordinary user shows the real case.
  chmod 755 "$scratch"
  chown -R 65534:65534 "$home" "$scratch/elsewhere"
  run=(setpriv --reuid=65534 --regid=65534 --clear-groups --)
fi
chmod 700 "$home/runtime"
cp "$probe" "$root/usr/bin/orlo-stelvo-workingdir-probe"
# Installed programs live in a directory their users cannot write to.
chmod 555 "$root/usr/bin"
touch "$scratch/started"
environment=(
  HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_CACHE_HOME="$home/cache"
  XDG_RUNTIME_DIR="$home/runtime" QT_QPA_PLATFORM=offscreen QT_LOGGING_RULES=orlo.fileopen.info=true
)
workdir=$("${run[@]}" env -i PATH="$PATH" "${environment[@]}" "$root/usr/bin/orlo-stelvo-workingdir-probe")
[[ $workdir == "$home/data/orlo-stelvo" && -d $workdir ]] || fail "working file directory: $workdir"
echo "the working file goes to $workdir"

(cd "$home" && exec "${run[@]}" env -i PATH="$PATH" "${environment[@]}" "$root/usr/bin/orlo-stelvo") \
  >"$scratch/first.log" 2>&1 &
pids+=($!)
# Its socket for later starts, however slow the machine; only a hang takes a minute.
for _ in $(seq 600); do [[ -n $(find "$home/runtime" -type s 2>/dev/null) ]] && break; sleep 0.1; done
sleep 2
kill -0 "${pids[0]}" 2>/dev/null || { cat "$scratch/first.log"; fail "the program ended"; }
echo "still running (waiting in its About window)"

# Opening a .qvl from the file manager while it runs: the file goes to it.
(cd "$scratch/elsewhere" && exec "${run[@]}" env -i PATH="$PATH" "${environment[@]}" \
  "$root/usr/bin/orlo-stelvo" "weld 7.qvl") >"$scratch/second.log" 2>&1 &
second=$!
pids+=("$second")
for _ in $(seq 600); do kill -0 "$second" 2>/dev/null || break; sleep 0.1; done
kill -0 "$second" 2>/dev/null && fail "the second start did not end"
wait "$second" || fail "the second start ended with an error"
for _ in $(seq 600); do grep -qF "$scratch/elsewhere/weld 7.qvl" "$scratch/first.log" && break; sleep 0.1; done
grep -qF "$scratch/elsewhere/weld 7.qvl" "$scratch/first.log" \
  || { cat "$scratch/first.log"; fail "the running copy did not get the file"; }
echo "the second start handed its file to the running copy"
kill -0 "${pids[0]}" 2>/dev/null || fail "the running copy ended"

leftovers=$(find "$root" -newer "$scratch/started" -not -type d | head)
[[ -z $leftovers ]] || fail "the program wrote into its installed files: $leftovers"
echo "PASS"
