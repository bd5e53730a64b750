#!/bin/sh
# Installs what is missing, builds the program and opens its window.
# Usage: scripts/run.sh [en|pt]   (English by default)
set -eu
lang=${1:-en}
case "$lang" in en|pt) ;; *) echo "usage: $0 [en|pt]" >&2; exit 2 ;; esac
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
scripts/install-deps.sh run
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j2 --target "lamelor_$lang"
exec "build/ui/$lang/lamelor"
