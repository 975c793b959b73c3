#!/usr/bin/env bash
# Builds the game into build/ and starts it: ./run.sh [game options] (see build/cloudgunner --help).
# Build output goes to stderr, so the game's own stdout (one line per finished autoplay level)
# stays clean for whoever reads it.
set -euo pipefail
cd "$(dirname "$0")"

# What a run without options does when there is no display to open a window on. The one place to
# change what a server run does: the player bot plays three levels and prints a line for each.
HEADLESS_DEFAULT=(--headless --autoplay --levels 3)

scripts/install-deps.sh

configure=(-S . -B build)
# The generator is fixed when build/ is first configured; naming another one later is an error.
if [ ! -f build/CMakeCache.txt ] && command -v ninja >/dev/null 2>&1; then
  configure+=(-G Ninja)
fi
cmake "${configure[@]}" >&2
cmake --build build --parallel "$(nproc)" --target cloudgunner >&2

args=("$@")
if [ $# -eq 0 ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run.sh: no display (neither DISPLAY nor WAYLAND_DISPLAY is set), the player bot plays three levels headless" >&2
  args=("${HEADLESS_DEFAULT[@]}")
fi
exec build/cloudgunner ${args[@]+"${args[@]}"}
