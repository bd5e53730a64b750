#!/usr/bin/env bash
# Builds the Debian packages: lamelor (the English window), lamelor-pt (the
# Portuguese window) and, where the program is built, lamelor-export. They are
# written to BUILD_DIR/packages and listed at the end.
# Usage: scripts/package.sh [BUILD_DIR]   (default build; a folder that does
# not exist yet is configured as RelWithDebInfo)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
build=${1:-build}

scripts/install-deps.sh

if [ -f "$build/CMakeCache.txt" ]; then
  # Packages carry optimised code only; the debug information is stripped.
  type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt")
  case "$type" in
    # Empty: configured without a type, which the project takes as RelWithDebInfo.
    '' | RelWithDebInfo | Release) ;;
    *)
      echo "package.sh: $build is configured as '$type'; packages are made from RelWithDebInfo or Release" >&2
      exit 2
      ;;
  esac
  cmake -S . -B "$build" >/dev/null
else
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" -j "$(nproc)" --target lamelor_installables

rm -rf "$build/packages"
(cd "$build" && cpack -G DEB >/dev/null)
ls "$build"/packages/*.deb
