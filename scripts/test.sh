#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the core
# and the window in a normal build, the core again under AddressSanitizer and
# UndefinedBehaviorSanitizer, the fuzz target under libFuzzer on its seed
# corpus, and the printing tests against a private CUPS server that this
# script starts and stops itself; last, the Debian packages are built,
# installed, checked and removed again.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

scripts/install-deps.sh

jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen
export QTEST_FUNCTION_TIMEOUT=120000
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d /tmp/lamelor-runtime.XXXXXX)}
chmod 700 "$XDG_RUNTIME_DIR"

echo "== build (normal)"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$jobs"

echo "== build (sanitizers, core only)"
cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DLAMELOR_SANITIZE=ON \
  -DLAMELOR_BUILD_UI=OFF -DLAMELOR_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build build-sanitize -j "$jobs"

echo "== build (libFuzzer)"
CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLAMELOR_FUZZ=ON \
  -DLAMELOR_BUILD_UI=OFF -DLAMELOR_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build build-fuzz -j "$jobs" --target stl_fuzz

echo "== fuzz: replay the seed corpus, then a short bounded run"
build-fuzz/slicer/stl_fuzz slicer/fuzz/corpus/*
fuzz_work=$(mktemp -d)
cp slicer/fuzz/corpus/* "$fuzz_work"/
build-fuzz/slicer/stl_fuzz -max_total_time=30 -rss_limit_mb=2048 "$fuzz_work"
rm -rf "$fuzz_work"

if [ -x scripts/private-cups.sh ]; then
  echo "== start a private CUPS server"
  cups_dir=$(mktemp -d /tmp/lamelor-cups.XXXXXX)
  chmod 755 "$cups_dir"
  trap 'scripts/private-cups.sh stop "$cups_dir" || true; rm -rf "$cups_dir"' EXIT
  scripts/private-cups.sh start "$cups_dir"
  export CUPS_SERVER="$cups_dir/cups.sock"
  export LAMELOR_TEST_PRINTER_OUTPUT="$cups_dir/out"
fi

echo "== tests (sanitizers)"
ctest --test-dir build-sanitize --output-on-failure -j "$jobs"
echo "== tests (normal)"
ctest --test-dir build --output-on-failure -j 1

# Installs the Debian packages on this machine and removes them again, so it
# runs last, on the build above; it skips (77) without root or sudo.
echo "== packages: build, lintian, validate, install, open the window, remove"
packaging/tests/package_test.sh build || [ $? -eq 77 ]
