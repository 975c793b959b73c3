#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang into build-fuzz/ and runs each for SECONDS.
#   scripts/fuzz.sh SECONDS
# Each target starts from its seed corpus (fuzz/corpus/<target>/, the real content for the
# content reader) and keeps what it learns in build-fuzz/corpus/<target>/. A crash, a sanitizer
# report, a leak or a timeout stops that target; its input is left in build-fuzz/artifacts/<target>/
# and the script exits non-zero after running the rest.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ $# -ne 1 ] || ! [[ "$1" =~ ^[0-9]+$ ]] || [ "$1" -eq 0 ]; then
  echo "usage: scripts/fuzz.sh SECONDS (a whole number above 0)" >&2
  exit 2
fi
seconds="$1"
dir=build-fuzz
jobs="${CG_FUZZ_BUILD_JOBS:-4}"

# The newest clang at hand (or CXX_FUZZ): the content reader's sources need clang 15 or newer,
# since clang 14 cannot compile libstdc++ 12's <ranges> views.
compiler="${CXX_FUZZ:-}"
if [ -z "$compiler" ]; then
  for candidate in clang++-19 clang++-18 clang++-17 clang++-16 clang++-15 /usr/bin/clang++; do
    if command -v "$candidate" >/dev/null 2>&1; then compiler="$(command -v "$candidate")"; break; fi
  done
fi
if [ -z "$compiler" ]; then
  echo "fuzz.sh: clang++ is needed for libFuzzer (install clang-16 and libclang-rt-16-dev)" >&2
  exit 2
fi
# A folder configured with another compiler cannot be switched; it is made afresh.
if [ -f "$dir/CMakeCache.txt" ] && ! grep -q "^CMAKE_CXX_COMPILER:[A-Z]*=$compiler\$" "$dir/CMakeCache.txt"; then
  rm -rf "$dir"
fi

configure=(-S fuzz -B "$dir" -DCMAKE_CXX_COMPILER="$compiler")
if [ ! -f "$dir/CMakeCache.txt" ] && command -v ninja >/dev/null 2>&1; then
  configure+=(-G Ninja)
fi
cmake "${configure[@]}" >/dev/null
cmake --build "$dir" --parallel "$jobs"

seed() {
  local target="$1" corpus="$dir/corpus/$1"
  mkdir -p "$corpus"
  if [ -d "fuzz/corpus/$target" ]; then cp -n fuzz/corpus/"$target"/* "$corpus"/ 2>/dev/null || true; fi
  case "$target" in
    content)
      # Every real content document, under a name that keeps documents of one stem apart.
      find content -name '*.json' -type f | while read -r f; do
        cp -n "$f" "$corpus/$(echo "$f" | tr '/' '_')"
      done ;;
    store_file)
      # A store as the game writes it, made with an independent SQLite client when one is at hand.
      if [ ! -f "$corpus/sound-store.sqlite3" ] && command -v python3 >/dev/null 2>&1; then
        python3 - "$corpus/sound-store.sqlite3" <<'PY' || true
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
db.execute("CREATE TABLE kv(key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL "
           "CHECK (type IN ('string','int','float')), value NOT NULL)")
db.executemany("INSERT INTO kv VALUES (?, ?, ?)", [
    ("_playerDataSave", "string", '{"currentMoney":5,"currentPlaneKey":"hawk"}'),
    ("gamesPlayedSaveName", "int", 3), ("GameScene_SoundTime", "float", 12.5)])
db.commit()
db.close()
PY
      fi
      [ -f "$corpus/empty" ] || : > "$corpus/empty" ;;
  esac
}

status=0
for target in stored_records store_file service_settings content; do
  seed "$target"
  artifacts="$dir/artifacts/$target"
  # Whole scene documents must fit, as they grow; records and store files are small.
  maxlen=65536
  [ "$target" = content ] && maxlen=524288
  mkdir -p "$artifacts"
  echo "fuzz.sh: fuzz_$target for $seconds s" >&2
  # Leaks are findings too; a single input may take at most 20 s and 2 GiB.
  if ! ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}" \
       UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}" \
       "$dir/fuzz_$target" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -max_len="$maxlen" \
       -print_final_stats=1 -artifact_prefix="$artifacts/" "$dir/corpus/$target" \
       >"$dir/fuzz_$target.log" 2>&1; then
    echo "fuzz.sh: fuzz_$target found a fault; see $dir/fuzz_$target.log and $artifacts/" >&2
    tail -n 40 "$dir/fuzz_$target.log" >&2
    status=1
  else
    grep -E '^stat::number_of_executed_units|^#[0-9]+.*DONE' "$dir/fuzz_$target.log" | tail -n 1 >&2 || true
  fi
done
exit "$status"
