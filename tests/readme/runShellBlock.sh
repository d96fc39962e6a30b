#!/usr/bin/env bash
# Runs one shell block of the README as a reader would: from the root of the source tree, or of a
# scratch clone of it, with bash -e. A block that needs what is absent is skipped (exit code 77)
# with the reason.
#   runShellBlock.sh ROOT WORK BLOCK_FILE [WORD...]
# WORDS: needs:PROGRAM (on the PATH), needs:PATH (a file, absolute or from the root), long (runs
# for minutes: only with TOVALU_README_LONG=1), scratch (in WORK/clone, a clone of the committed
# tree, kept between runs so that its build folders are reused). A block that leaves a file in the
# checkout that git sees fails.
set -uo pipefail
root=$1 work=$2 block=$3
shift 3

skip() {
  echo "skipped: $*"
  exit 77
}

if [ "${TOVALU_README_SHELL:-}" != 1 ]; then
  skip "the README's shell blocks build in the source tree: ctest --preset readme runs them"
fi
dir=$root
for word in "$@"; do
  case $word in
    needs:/*) [ -e "${word#needs:}" ] || skip "needs ${word#needs:}, which is absent" ;;
    needs:*/*) [ -e "$root/${word#needs:}" ] || skip "needs ${word#needs:}, which is absent" ;;
    needs:*) command -v "${word#needs:}" >/dev/null || skip "needs ${word#needs:}, which is not installed" ;;
    long) [ "${TOVALU_README_LONG:-}" = 1 ] || skip "runs for minutes; TOVALU_README_LONG=1 runs it" ;;
    scratch)
      git -C "$root" rev-parse --verify -q HEAD >/dev/null || skip "needs a git checkout to clone"
      dir=$work/clone
      if [ -d "$dir/.git" ]; then
        git -C "$dir" fetch -q "$root" HEAD && git -C "$dir" checkout -q --force FETCH_HEAD &&
          git -C "$dir" clean -q -d -f -x -e /build/ || exit 1
      else
        rm -rf "$dir" && git clone -q "$root" "$dir" || exit 1
      fi
      ;;
    *) echo "unknown word '$word' of a README shell block" >&2; exit 1 ;;
  esac
done

# What a block puts under $HOME (an installed tree, an unpacked package) stays in the work folder.
export HOME=$work/home
mkdir -p "$HOME"
cd "$dir" || exit 1
echo "in $dir:"
cat "$block"
echo "----"
# A block leaves the checkout as it found it (what it makes goes to build/, $HOME or /tmp).
before=$(git status --porcelain 2>/dev/null)
bash -e -o pipefail "$block" || exit
after=$(git status --porcelain 2>/dev/null)
if [ "$before" != "$after" ]; then
  echo "the block changed the checkout:"
  diff <(echo "$before") <(echo "$after")
  exit 1
fi
