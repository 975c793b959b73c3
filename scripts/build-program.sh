# Sourced by the whole-run scripts (soak.sh, sanitize-run.sh, valgrind.sh): builds the program only
# in a build folder of its own.
#   build_program SCRIPT DIR JOBS SANITIZE(ON|OFF) WHY
# A new folder is configured without tests and benchmarks; an existing one is used as it is
# configured, as long as its sanitizer setting is SANITIZE (otherwise SCRIPT says WHY and exits 2),
# and is configured again, since sources are globbed when a folder is configured.
build_program() {
  local script="$1" dir="$2" jobs="$3" sanitize="$4" why="$5"
  if [ ! -f "$dir/CMakeCache.txt" ]; then
    local configure=(-S . -B "$dir" -DCG_BUILD_TESTS=OFF -DCG_BUILD_BENCH=OFF -DCG_SANITIZE="$sanitize")
    command -v ninja >/dev/null 2>&1 && configure+=(-G Ninja)
    cmake "${configure[@]}" >/dev/null
  else
    local has=OFF
    grep -q '^CG_SANITIZE:BOOL=ON' "$dir/CMakeCache.txt" && has=ON
    if [ "$has" != "$sanitize" ]; then
      echo "$script: $dir $why" >&2
      exit 2
    fi
    cmake -S . -B "$dir" >/dev/null
  fi
  cmake --build "$dir" --target cloudgunner --parallel "$jobs"
}
