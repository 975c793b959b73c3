#!/usr/bin/env bash
# Runs the program headless under valgrind's memcheck for a short session and fails on memory
# errors and on definite leaks (memory that nothing points to any more at exit).
#   scripts/valgrind.sh [FRAMES]       (default 600 frames, 20 s of game time, nobody playing)
#   scripts/valgrind.sh --levels N     the player bot plays N levels (3 take one or two minutes)
# Builds the program in build-valgrind/ (no sanitizers: they and valgrind exclude each other), or
# in CG_VALGRIND_BUILD_DIR. The full report is kept in that folder's valgrind.log; the data folder
# is a fresh temporary one.
set -euo pipefail
cd "$(dirname "$0")/.."

usage() { echo "usage: scripts/valgrind.sh [FRAMES] | --levels N (whole numbers above 0)" >&2; exit 2; }
whole() { [[ "$1" =~ ^[0-9]+$ ]] && [ "$1" -gt 0 ]; }
if [ "${1:-}" = --levels ]; then
  [ $# -eq 2 ] && whole "$2" || usage
  levels="$2"
  run=(--autoplay --levels "$levels")
  what="a $levels-level bot run"
else
  [ $# -le 1 ] || usage
  frames="${1:-600}"
  whole "$frames" || usage
  run=(--frames "$frames")
  what="$frames frames"
fi
if ! command -v valgrind >/dev/null 2>&1; then
  echo "valgrind.sh: valgrind is not installed (apt-get install valgrind)" >&2
  exit 2
fi

dir="${CG_VALGRIND_BUILD_DIR:-build-valgrind}"
jobs="${CG_VALGRIND_BUILD_JOBS:-4}"
# An existing build folder is used as it is configured (CG_VALGRIND_BUILD_DIR may name any build
# without sanitizers); a new one gets the program only.
. scripts/build-program.sh
build_program valgrind.sh "$dir" "$jobs" OFF "is built with sanitizers, which cannot run under valgrind"

data="$(mktemp -d "${TMPDIR:-/tmp}/cg-valgrind-XXXXXX")"
trap 'rm -rf "$data"' EXIT
log="$dir/valgrind.log"

# Exit status 99 marks memcheck's findings, apart from the program's own failures.
set +e
valgrind --tool=memcheck --leak-check=full --show-leak-kinds=definite --errors-for-leak-kinds=definite \
  --track-origins=yes --num-callers=30 --error-exitcode=99 --log-file="$log" \
  "$dir/cloudgunner" --headless "${run[@]}" --seed 1 --data-dir "$data" >/dev/null
status=$?
set -e

grep -E "definitely lost|ERROR SUMMARY" "$log" | sed 's/^==[0-9]*== /valgrind.sh: /' >&2 || true
if [ "$status" -eq 99 ]; then
  echo "valgrind.sh: memcheck found errors or definite leaks; the report is $log" >&2
  exit 1
fi
if [ "$status" -ne 0 ]; then
  echo "valgrind.sh: the program itself failed with status $status; see $log" >&2
  exit 1
fi
echo "valgrind.sh: no memory errors and no definite leaks in $what" >&2
