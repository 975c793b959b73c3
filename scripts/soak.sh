#!/usr/bin/env bash
# Long headless bot run that checks the program's memory stays flat: the resident size after the
# last finished level must be within a margin of the one after an early level, once start-up
# caches and pools have filled.
#   scripts/soak.sh [LEVELS [BASELINE]]   (default 500 levels against level 50)
# Prints the resident size at every 50th finished level, at BASELINE and at the last one, and the
# growth in percent between the medians of the eleven levels up to BASELINE and up to the last;
# exits 1 when the growth is beyond CG_SOAK_LIMIT_PERCENT (default 5), when the bot stalls or the
# program fails. Builds the program in build-soak/ (no sanitizers: they inflate
# and pad the heap), or in CG_SOAK_BUILD_DIR. The run's log is kept as soak.log in that folder; the
# data folder is a fresh temporary one. A 500-level run takes about 5 minutes on one core.
set -euo pipefail
cd "$(dirname "$0")/.."

usage() { echo "usage: scripts/soak.sh [LEVELS [BASELINE]] (whole numbers, LEVELS above BASELINE)" >&2; exit 2; }
levels="${1:-500}"
baseline="${2:-50}"
[ $# -le 2 ] || usage
[[ "$levels" =~ ^[0-9]+$ && "$baseline" =~ ^[0-9]+$ ]] || usage
[ "$baseline" -ge 1 ] && [ "$levels" -gt "$baseline" ] || usage
limit="${CG_SOAK_LIMIT_PERCENT:-5}"
[[ "$limit" =~ ^[0-9]+([.][0-9]+)?$ ]] || { echo "soak.sh: CG_SOAK_LIMIT_PERCENT must be a number" >&2; exit 2; }

dir="${CG_SOAK_BUILD_DIR:-build-soak}"
jobs="${CG_SOAK_BUILD_JOBS:-4}"
. scripts/build-program.sh
build_program soak.sh "$dir" "$jobs" OFF "is built with sanitizers, whose heap says nothing about the program's"

data="$(mktemp -d "${TMPDIR:-/tmp}/cg-soak-XXXXXX")"
trap 'rm -rf "$data"' EXIT
log="$dir/soak.log"

echo "soak.sh: $levels levels, headless, seed ${CG_SOAK_SEED:-1}" >&2
set +e
"$dir/cloudgunner" --headless --autoplay --levels "$levels" --seed "${CG_SOAK_SEED:-1}" --data-dir "$data" \
  --summary "$data/summary.json" >/dev/null 2>"$log"
status=$?
set -e
cp "$data/log.txt" "$log" 2>/dev/null || true

# One "level N finished; resident X MB" line per finished level, in order. A lost level is
# finished too and played again under the same number, so the count of lines, not N, is the
# number of levels played.
readings="$(grep -o 'level [0-9]* finished; resident [0-9.]* MB' "$log" | awk '{print NR, $2, $5}')"
count="$(printf '%s\n' "$readings" | grep -c . || true)"
if [ "$status" -ne 0 ]; then
  echo "soak.sh: the program failed with status $status after $count levels; see $log" >&2
  exit 1
fi
if [ "$count" -lt "$levels" ]; then
  echo "soak.sh: only $count of $levels levels reported their resident size; see $log" >&2
  exit 1
fi
printf '%s\n' "$readings" | awk -v b="$baseline" -v n="$levels" \
  '$1 % 50 == 0 || $1 == b || $1 == n {printf "soak.sh: after %d levels (level %d): resident %s MB\n", $1, $2, $3}' >&2
# A single level's reading swings by a few MB with what that level happened to build (a busy
# wave, a window opening), so each point is the median of the eleven readings that end there.
median_to() {
  printf '%s\n' "$readings" | awk -v to="$1" '$1 > to - 11 && $1 <= to {print $3}' | sort -n |
    awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'
}
start="$(median_to "$baseline")"
end="$(median_to "$levels")"
growth="$(awk -v s="$start" -v e="$end" 'BEGIN {printf "%.1f", (e - s) * 100 / s}')"
echo "soak.sh: resident $start MB around $baseline levels, $end MB around $levels (medians of 11 levels): growth $growth% (limit $limit%)" >&2
if awk -v g="$growth" -v l="$limit" 'BEGIN {exit !(g > l)}'; then
  echo "soak.sh: memory grows over the run; see $log" >&2
  exit 1
fi
