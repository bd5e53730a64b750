#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the core
# and the window in a normal build, the whole program's tests again under
# AddressSanitizer and UndefinedBehaviorSanitizer, every fuzz target under
# libFuzzer on its corpus for a bounded time (scripts/fuzz.sh --ci), and the
# printing tests against a private CUPS server that this script starts and
# stops itself; last, the Debian packages are built, installed, checked and
# removed again.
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

echo "== build (sanitizers, whole program)"
cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DLAMELOR_SANITIZE=ON \
  -DLAMELOR_BUILD_UI=ON -DLAMELOR_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build build-sanitize -j "$jobs"

# Replays every corpus, then fuzzes every target; three minutes in all.
scripts/fuzz.sh --ci 180

if [ -x scripts/private-cups.sh ]; then
  echo "== start a private CUPS server"
  cups_dir=$(mktemp -d /tmp/lamelor-cups.XXXXXX)
  chmod 755 "$cups_dir"
  trap 'scripts/private-cups.sh stop "$cups_dir" || true; rm -rf "$cups_dir"' EXIT
  scripts/private-cups.sh start "$cups_dir"
  export CUPS_SERVER="$cups_dir/cups.sock"
  export LAMELOR_TEST_PRINTER_OUTPUT="$cups_dir/out"
fi

# Any report fails the test. Suppressions, each naming the library at fault,
# are in scripts/sanitizer/.
sanitizer_options=(
  ASAN_OPTIONS="detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1:detect_leaks=1"
  LSAN_OPTIONS="suppressions=$root/scripts/sanitizer/lsan.supp:print_suppressions=0"
  UBSAN_OPTIONS="suppressions=$root/scripts/sanitizer/ubsan.supp:print_stacktrace=1:halt_on_error=1"
)
echo "== tests (sanitizers)"
env "${sanitizer_options[@]}" ctest --test-dir build-sanitize --output-on-failure -j "$jobs"
echo "== tests (normal)"
ctest --test-dir build --output-on-failure -j 1

# Installs the Debian packages on this machine and removes them again, so it
# runs last, on the build above; it skips (77) without root or sudo.
echo "== packages: build, lintian, validate, install, open the window, remove"
packaging/tests/package_test.sh build || [ $? -eq 77 ]
