#!/usr/bin/env bash
# The floors of the house, checked on every include:
#   - nothing below src/app (nor tools/ or fuzz/) includes app/...: the
#     program's roof, the main window frmmain.h with it, is included only by
#     src/app itself, the tests and the benchmarks;
#   - a folder of src includes only from itself and the folders below it,
#     in the order of `floors` below; src/base, the ground floor, includes
#     no Qt GUI or widgets header;
#   - no file of the core library (orlo_core) includes a Qt widgets header.
# Usage: check_floors.sh <source dir> <file listing orlo_core's sources> <Qt include root>
set -uo pipefail
root=$1 core_list=$2 qt=$3
cd "$root"
status=0
fail() {
  echo "$1: $2"
  status=1
}

# Each project include of a file, as "file:line:header".
project_includes() {
  grep -HnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"]+"' "$@" 2>/dev/null |
    sed -E 's/^([^:]+:[0-9]+):.*"([^"]+)".*/\1:\2/'
}
# Each Qt include of a file: <QWidget> or <QtWidgets/QWidget>.
qt_includes() {
  grep -HnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*<Q[^>]*>' "$@" 2>/dev/null |
    sed -E 's/^([^:]+:[0-9]+):.*<([^>]+)>.*/\1:\2/'
}
# The Qt module a header comes from, for the GUI modules; empty for others.
gui_module() {
  local header=$1 module
  case $header in
  QtWidgets/* | QtGui/* | QtPrintSupport/*) echo "${header%%/*}"; return ;;
  esac
  for module in QtWidgets QtGui QtPrintSupport; do
    if [ -e "$qt/$module/$header" ]; then
      echo "$module"
      return
    fi
  done
}

sources=$(find src tools fuzz -name '*.h' -o -name '*.cpp' | sort)
# From the ground floor up.
floors=(base widgets i18n serial simulator dialogs documents printing archive download station app)
declare -A floor
for i in "${!floors[@]}"; do floor[${floors[$i]}]=$i; done

while IFS=: read -r file line header; do
  case $file in src/app/*) continue ;; esac
  case $header in
  app/*) fail "$file:$line" "includes $header: only src/app, the tests and the benchmarks may include app/" ;;
  esac
done < <(project_includes $sources)

while IFS=: read -r file line header; do
  from=${file#src/}
  from=${from%%/*}
  to=${header%%/*}
  [ "$header" = "$to" ] && continue # beside the file, or generated (ui_*.h)
  if [ -z "${floor[$from]+set}" ]; then
    fail "$file:$line" "src/$from is no floor of the house: add it to check_floors.sh"
  elif [ -z "${floor[$to]+set}" ]; then
    fail "$file:$line" "includes $header: $to/ is no folder of src"
  elif ((floor[$to] > floor[$from])); then
    fail "$file:$line" "includes $header: src/$from may include only from these floors: ${floors[*]:0:${floor[$from]}+1}"
  fi
done < <(project_includes $(find src -name '*.h' -o -name '*.cpp'))

while IFS=: read -r file line header; do
  module=$(gui_module "$header")
  [ -n "$module" ] && fail "$file:$line" "includes <$header> ($module): the ground floor is Qt Core only"
done < <(qt_includes $(find src/base -name '*.h' -o -name '*.cpp'))

mapfile -t core < <(grep -E "^$root/src/.*\.(h|cpp)$" "$core_list" | sed "s|^$root/||")
while IFS=: read -r file line header; do
  module=$(gui_module "$header")
  [ "$module" = QtWidgets ] && fail "$file:$line" "includes <$header>: orlo_core includes no widgets header"
done < <(qt_includes "${core[@]}")

[ $status = 0 ] && echo "The floors hold: ${#core[@]} core files, $(echo "$sources" | wc -l) files under src, tools and fuzz."
exit $status
