#!/usr/bin/env bash
# The single list of Debian packages the project needs. Idempotent: packages that are already
# installed are skipped, so a second run costs one dpkg query.
#   scripts/install-deps.sh          what building, running and testing need
#   scripts/install-deps.sh --fuzz   also the clang toolchain of the fuzz targets (./test.sh --fuzz)
#   scripts/install-deps.sh --valgrind  also valgrind (./test.sh --valgrind)
set -euo pipefail

PACKAGES=(
  # toolchain
  build-essential cmake ninja-build pkg-config git
  # libraries
  libsqlite3-dev nlohmann-json3-dev libglm-dev libspdlog-dev libfmt-dev libcli11-dev
  libtweeny-dev libbullet-dev libstb-dev libsdl2-dev libgl-dev libgl1-mesa-dri fonts-dejavu-core
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  # the desktop back end is tested under a virtual X server with Mesa's software renderer
  xvfb xauth
)
# The fuzz targets need clang 15 or newer (clang 14 cannot compile libstdc++ 12's ranges) and its
# libFuzzer runtime; only ./test.sh --fuzz asks for them, so ordinary builds stay lean.
if [ "${1:-}" = "--fuzz" ]; then
  PACKAGES+=(clang-16 libclang-rt-16-dev)
fi
if [ "${1:-}" = "--valgrind" ]; then
  PACKAGES+=(valgrind)
fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi
echo "install-deps: installing ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
