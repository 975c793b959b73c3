#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test through CTest; non-zero exit on
# any failure.
#   ./test.sh              build/, warnings as errors
#   ./test.sh --sanitize   the same with AddressSanitizer and UndefinedBehaviorSanitizer, in
#                          build-sanitize/
#   ./test.sh --fuzz SECONDS  builds the libFuzzer targets with clang (build-fuzz/) and runs each
#                          for SECONDS
#   ./test.sh --soak [LEVELS]  a long headless bot run (default 500 levels, ~25 min) whose resident
#                          size must stay within 5% of the one at level 50 (scripts/soak.sh)
#   ./test.sh --sanitize-run [LEVELS]  the bot plays LEVELS (default 20) under ASan and UBSan
#   ./test.sh --valgrind [LEVELS]  memcheck over a headless bot run of LEVELS (default 3)
set -euo pipefail
cd "$(dirname "$0")"

dir=build
sanitize=OFF
while [ $# -gt 0 ]; do
  case "$1" in
    --sanitize) dir=build-sanitize; sanitize=ON ;;
    --fuzz)
      if [ $# -lt 2 ] || ! [[ "$2" =~ ^[0-9]+$ ]]; then
        echo "test.sh: --fuzz needs a number of seconds" >&2
        exit 2
      fi
      scripts/install-deps.sh --fuzz
      exec scripts/fuzz.sh "$2" ;;
    --soak)
      scripts/install-deps.sh
      shift
      exec scripts/soak.sh "$@" ;;
    --sanitize-run)
      scripts/install-deps.sh
      shift
      exec scripts/sanitize-run.sh "$@" ;;
    --valgrind)
      scripts/install-deps.sh --valgrind
      exec scripts/valgrind.sh --levels "${2:-3}" ;;
    -h|--help)
      sed -n '2,12s/^# \{0,1\}//p' "$0"
      exit 0 ;;
    *)
      echo "test.sh: unknown option $1 (--sanitize, --fuzz SECONDS, --soak, --sanitize-run, --valgrind; see --help)" >&2
      exit 2 ;;
  esac
  shift
done

scripts/install-deps.sh

jobs="$(nproc)"
configure=(-S . -B "$dir" -DCG_WERROR=ON -DCG_SANITIZE="$sanitize")
# The generator is fixed when the folder is first configured; naming another one later is an error.
if [ ! -f "$dir/CMakeCache.txt" ] && command -v ninja >/dev/null 2>&1; then
  configure+=(-G Ninja)
fi
cmake "${configure[@]}"
cmake --build "$dir" --parallel "$jobs"

if [ "$sanitize" = ON ]; then
  export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:strict_string_checks=1:check_initialization_order=1}"
  export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}"
fi
# An empty test list is a broken build, not a pass.
ctest --test-dir "$dir" --output-on-failure --no-tests=error -j"$jobs"
