#!/usr/bin/env bash
# The player bot plays a whole headless run of a program built with AddressSanitizer and
# UndefinedBehaviorSanitizer; fails on the first memory error, undefined behaviour or leak at exit.
#   scripts/sanitize-run.sh [LEVELS]   (default 20 levels, a few minutes)
# Builds the program in build-sanitize/ (the folder of ./test.sh --sanitize), or in
# CG_SANITIZE_BUILD_DIR, which must be configured with CG_SANITIZE=ON. The sanitizers' reports and
# the program's log are kept in that folder's sanitize-run.log; the data folder is a fresh
# temporary one.
set -euo pipefail
cd "$(dirname "$0")/.."

levels="${1:-20}"
if [ $# -gt 1 ] || ! [[ "$levels" =~ ^[0-9]+$ ]] || [ "$levels" -eq 0 ]; then
  echo "usage: scripts/sanitize-run.sh [LEVELS] (a whole number above 0)" >&2
  exit 2
fi

dir="${CG_SANITIZE_BUILD_DIR:-build-sanitize}"
jobs="${CG_SANITIZE_BUILD_JOBS:-4}"
. scripts/build-program.sh
build_program sanitize-run.sh "$dir" "$jobs" ON "is not built with sanitizers (configure it with -DCG_SANITIZE=ON)"

data="$(mktemp -d "${TMPDIR:-/tmp}/cg-sanitize-XXXXXX")"
trap 'rm -rf "$data"' EXIT
log="$dir/sanitize-run.log"

# Exit status 99 marks the sanitizers' findings, apart from the program's own failures. UBSan
# stops at its first finding (the build does not recover from it); ASan checks leaks at exit.
export ASAN_OPTIONS="detect_leaks=1:strict_string_checks=1:check_initialization_order=1:detect_stack_use_after_return=1:exitcode=99${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:exitcode=99${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
set +e
"$dir/cloudgunner" --headless --autoplay --levels "$levels" --seed "${CG_SANITIZE_SEED:-1}" --data-dir "$data" \
  >/dev/null 2>"$log"
status=$?
set -e

finished="$(grep -c 'finished; resident' "$log" || true)"
if grep -qE '^==[0-9]+==ERROR|runtime error:|^SUMMARY: (Address|Undefined|Leak)' "$log"; then
  grep -E '^==[0-9]+==ERROR|runtime error:|^SUMMARY:' "$log" | head -5 | sed 's/^/sanitize-run.sh: /' >&2
  echo "sanitize-run.sh: the sanitizers found faults after $finished levels; the report is $log" >&2
  exit 1
fi
if [ "$status" -ne 0 ]; then
  echo "sanitize-run.sh: the program failed with status $status after $finished levels; see $log" >&2
  exit 1
fi
echo "sanitize-run.sh: no sanitizer findings in a $levels-level bot run" >&2
