#!/usr/bin/env bash
# The first start (tools/setup/run.sh) builds what running needs and no test:
# a copy of the script runs with cmake, the package check and the program
# stood in for, and the targets it builds are looked up in the real build.
#   check_first_start.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source_dir="$1"
build_dir="$2"
work="$(mktemp -d "${TMPDIR:-/tmp}/orlo-first-start.XXXXXX")"
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/tree/tools/setup" "$work/bin"
cp "$source_dir/tools/setup/run.sh" "$work/tree/tools/setup/"
printf '#!/bin/sh\nexit 0\n' >"$work/tree/tools/setup/install-deps.sh"
# cmake records its arguments; setting up makes a program that records its start.
cat >"$work/bin/cmake" <<EOF
#!/bin/sh
printf '%s\n' "\$*" >>"$work/cmake.log"
if [ "\$1" = -S ]; then
  mkdir -p build
  printf '#!/bin/sh\necho "\$@" >"$work/started"\n' >build/orlo-stelvo
  chmod +x build/orlo-stelvo
fi
EOF
chmod +x "$work/tree/tools/setup/install-deps.sh" "$work/bin/cmake"

env -u SUDO_USER PATH="$work/bin:$PATH" bash "$work/tree/tools/setup/run.sh" --a-file
[ "$(cat "$work/started" 2>/dev/null)" = --a-file ] || { echo "FAIL: the program did not start with its arguments"; exit 1; }

build_line="$(grep -- '--build' "$work/cmake.log")"
echo "run.sh: cmake $build_line"
case "$build_line" in
  *--target*) ;;
  *) echo "FAIL: the first start builds every target, the tests included"; exit 1 ;;
esac
read -r -a targets <<<"${build_line#*--target }"
for wanted in orlo-stelvo orlo-stelvo-simulator orlo-stelvo-qvl orlo-stelvo-station; do
  [[ " ${targets[*]} " == *" $wanted "* ]] || { echo "FAIL: $wanted is not built"; exit 1; }
done

if [ ! -f "$build_dir/build.ninja" ]; then
  echo "SKIP: the build in $build_dir is not a Ninja build"
  exit 77
fi
inputs="$(ninja -C "$build_dir" -t inputs "${targets[@]}")"
if grep -E '(^|/)(tst_|orlo_testenv)' <<<"$inputs"; then
  echo "FAIL: the targets above are test code"
  exit 1
fi
echo "first start builds ${targets[*]}: $(ninja -C "$build_dir" -t commands "${targets[@]}" | wc -l) commands," \
  "a full build $(ninja -C "$build_dir" -t commands | wc -l)"
