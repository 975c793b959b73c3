#!/usr/bin/env bash
# Whole-run figures of the real game, measured through its executable:
#   simulation speed  game seconds per wall second of the bot over levels 1 to 3, headless, one core
#   start-up          process start to the first frame, headless and in the window (virtual X server)
#   memory            peak resident size of a headless 20-level run
#   frame rate        frames per second in the window at 1080x2340 while the bot fights
# Usage: bench/whole_run.sh [BUILD_DIR]   (default build/; needs cloudgunner built there)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
exe="$build/cloudgunner"
[ -x "$exe" ] || { echo "whole_run.sh: $exe is not built" >&2; exit 2; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The number after "key" in the last log line that has it.
from_log() { grep -o "$2 [0-9.]*" "$1/log.txt" | tail -1 | awk '{print $NF}'; }
json() { python3 -c "import json,sys; d=json.load(open(sys.argv[1])); print(eval(sys.argv[2]))" "$1" "$2"; }

echo "== simulation speed (bot, levels 1-3, headless, one core)"
taskset -c 0 "$exe" --headless --autoplay --levels 3 --seed 1 --data-dir "$work/speed" --summary "$work/speed.json" >/dev/null 2>&1
game=$(json "$work/speed.json" "d['gameSeconds']")
wall=$(json "$work/speed.json" "d['wallSeconds']")
echo "game seconds $game, wall seconds $wall, speed $(python3 -c "print(f'{$game/$wall:.0f}x')") real time"

echo "== start-up to the first frame"
for i in 1 2 3 4 5; do
  "$exe" --headless --frames 2 --data-dir "$work/start-h" >/dev/null 2>&1
  from_log "$work/start-h" "first frame after"
done | sort -n | awk '{a[NR]=$1} END {print "headless: median " a[int((NR+1)/2)] " ms"}'
if command -v xvfb-run >/dev/null 2>&1; then
  for i in 1 2 3; do
    xvfb-run -a -s "-screen 0 1280x2400x24" "$exe" --frames 2 --data-dir "$work/start-w" >/dev/null 2>&1 || true
    from_log "$work/start-w" "first frame after"
  done | sort -n | awk '{a[NR]=$1} END {print "window (virtual X server): median " a[int((NR+1)/2)] " ms"}'
fi

echo "== memory (headless, 20 levels)"
"$exe" --headless --autoplay --levels 20 --seed 2 --data-dir "$work/mem" >/dev/null 2>&1 || true
echo "peak resident $(from_log "$work/mem" "peak resident") MB"

if command -v xvfb-run >/dev/null 2>&1; then
  echo "== frame rate in the window at 1080x2340 during combat (Mesa software renderer)"
  xvfb-run -a -s "-screen 0 1200x2400x24" "$exe" --window 1080x2340 --autoplay --levels 1 --fast \
    --data-dir "$work/fps" >/dev/null 2>&1 || true
  frames=$(grep -o "run ended after [0-9]*" "$work/fps/log.txt" | tail -1 | awk '{print $NF}')
  secs=$(grep -o "s of game time, [0-9.]*" "$work/fps/log.txt" | tail -1 | awk '{print $NF}')
  echo "frames $frames in $secs s of wall time: $(python3 -c "print(f'{$frames/$secs:.0f}')") fps (unpaced)"
fi
