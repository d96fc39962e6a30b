#!/usr/bin/env bash
# Holds the code to the layout .clang-format describes.
#   formatCode.sh --check [path...]  names the files clang-format would change, exits 1 if any
#   formatCode.sh --fix [path...]    rewrites them in place
# The files are the C and C++ sources git tracks (*.h *.hpp *.c *.cpp), all of the tree or those
# under the paths given. None of them is generated or taken from elsewhere: generated sources live
# in the build folders. CLANG_FORMAT names another clang-format than the one on the PATH.
set -euo pipefail
cd "$(dirname "$0")/../.."

usage() {
  echo "usage: $0 --check|--fix [path...]" >&2
  exit 2
}
[ $# -ge 1 ] || usage
mode=$1
shift
case "$mode" in
  --check | --fix) ;;
  *) usage ;;
esac

format=${CLANG_FORMAT:-clang-format}
if ! command -v "$format" >/dev/null; then
  echo "$format is not installed (Debian: apt-get install clang-format)" >&2
  exit 2
fi

files=()
while IFS= read -r -d '' file; do files+=("$file"); done < <(git ls-files -z -- "${@:-.}" | grep -z -E '\.(h|hpp|c|cpp)$' || true)
if [ ${#files[@]} -eq 0 ]; then
  echo "no C or C++ sources under ${*:-.}" >&2
  exit 2
fi

if [ "$mode" = --fix ]; then
  printf '%s\0' "${files[@]}" | xargs -0 -n 16 -P 4 "$format" -i --style=file
  echo "formatted ${#files[@]} files with $("$format" --version)"
  exit 0
fi

# One clang-format per file, so that a file that differs is named once, without its diagnostics.
# shellcheck disable=SC2016  # the inner shell expands $0 and $1
differing=$(printf '%s\0' "${files[@]}" |
  xargs -0 -P 4 -I '{}' sh -c '"$0" --dry-run -Werror --style=file "$1" >/dev/null 2>&1 || echo "$1"' "$format" '{}' |
  sort)
if [ -n "$differing" ]; then
  echo "$differing"
  echo "$(wc -l <<<"$differing") of ${#files[@]} files differ from .clang-format ($("$format" --version));" \
    "tools/format/formatCode.sh --fix rewrites them" >&2
  exit 1
fi
echo "${#files[@]} files are laid out as .clang-format says"
