#!/usr/bin/env bash
# Fuzzes every fuzz target that the build defines, each on a work copy of its
# corpus, and reports each run's speed and coverage.
#
#   scripts/fuzz.sh [SECONDS]       SECONDS per target (default 600), then the
#                                   minimised new finds are merged into the
#                                   repository's corpus (commit them).
#   scripts/fuzz.sh --ci [SECONDS]  SECONDS in all (default 180), split evenly;
#                                   the repository is left as it is.
#
# Every corpus is replayed first. A crash, mismatch, leak or timeout fails the
# script; the input that caused it is kept in build-fuzz/artifacts/TARGET/
# (replay it with build-fuzz/<folder>/TARGET FILE).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

# Target, the folder of its build, its corpus and its own libFuzzer options.
# A target whose source is not in this tree is not built and is passed over.
targets=(
  "stl_fuzz       slicer  slicer/fuzz/corpus       -max_len=4096"
  "fill_fuzz      slicer  slicer/fuzz/corpus-fill  -max_len=4096"
  "stl_text_fuzz  model   model/fuzz/corpus-text   -max_len=16384 -dict=model/fuzz/stl_text.dict"
  "mesh_import_fuzz model   model/fuzz/corpus-mesh   -max_len=16384"
  "plain_3mf_fuzz model   model/fuzz/corpus-plain-3mf   -max_len=16384 -dict=model/fuzz/plain_3mf.dict"
  "svg_fuzz       export/vector  export/vector/fuzz/corpus-svg   -max_len=16384"
  "export_fuzz    export/run     export/run/fuzz/corpus-export  -max_len=16384"
)

# Targets whose inputs mostly exercise a library we do not build (assimp,
# lib3mf): with --ci their corpus is replayed but not fuzzed, because what a
# short campaign finds there is the library's own hang or leak, to be triaged
# by hand in a longer run, not a reason to refuse a change of ours.
replay_only_in_ci=" mesh_import_fuzz plain_3mf_fuzz "

ci=0
if [ "${1:-}" = "--ci" ]; then
  ci=1
  shift
fi
seconds=${1:-$([ "$ci" = 1 ] && echo 180 || echo 600)}

echo "== build (libFuzzer)"
CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLAMELOR_FUZZ=ON \
  -DLAMELOR_BUILD_UI=OFF -DLAMELOR_BUILD_BENCHMARKS=OFF >/dev/null
built=()
for row in "${targets[@]}"; do
  read -r name _ _ _ <<<"$row"
  if ninja -C build-fuzz -t query "$name" >/dev/null 2>&1; then built+=("$row"); fi
done
[ ${#built[@]} -gt 0 ] || { echo "no fuzz target is defined"; exit 1; }
names=()
for row in "${built[@]}"; do read -r name _ _ _ <<<"$row" && names+=("$name"); done
cmake --build build-fuzz -j "$(nproc)" --target "${names[@]}"

per_target=$seconds
fuzzed=0
for row in "${built[@]}"; do
  read -r name _ _ _ <<<"$row"
  [[ "$replay_only_in_ci" == *" $name "* ]] || fuzzed=$((fuzzed + 1))
done
[ "$ci" = 1 ] && per_target=$((seconds / fuzzed > 1 ? seconds / fuzzed : 1))

# Leaks inside libraries we do not build, each named there (the 3MF reader's).
export LSAN_OPTIONS="suppressions=$root/scripts/sanitizer/lsan.supp:print_suppressions=0"

work=$(mktemp -d /tmp/lamelor-fuzz.XXXXXX)
trap 'rm -rf "$work"' EXIT
failed=()
for row in "${built[@]}"; do
  read -r name folder corpus options <<<"$row"
  program=build-fuzz/$folder/$name
  artifacts=build-fuzz/artifacts/$name
  log=build-fuzz/logs/$name.log
  mkdir -p "$artifacts" "$(dirname "$log")" "$work/$name"
  # -runs=0 runs every input of the folder once and stops.
  echo "== $name: replay $corpus ($(ls "$corpus" | wc -l) inputs)"
  if ! "$program" -runs=0 -artifact_prefix="$artifacts/" "$corpus" >"$log" 2>&1; then
    tail -n 30 "$log"
    failed+=("$name (replay)")
    continue
  fi

  if [ "$ci" = 1 ] && [[ "$replay_only_in_ci" == *" $name "* ]]; then
    echo "== $name: replayed only (--ci)"
    continue
  fi
  echo "== $name: fuzz for ${per_target}s"
  cp "$corpus"/* "$work/$name"/
  # shellcheck disable=SC2086  # the options are words on purpose
  if ! "$program" -max_total_time="$per_target" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$artifacts/" $options "$work/$name" >"$log" 2>&1; then
    tail -n 40 "$log"
    failed+=("$name")
    continue
  fi
  # The last status line holds coverage (cov: edges, ft: features) and speed.
  status=$(grep -E '^#[0-9]+' "$log" | tail -n 1 || true)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
  echo "   ${rate:-?} inputs/s; last status: $status"

  if [ "$ci" = 0 ]; then
    before=$(ls "$corpus" | wc -l)
    # Adds to the repository's corpus only the inputs that reach new edges.
    # Edges alone (no hit counts): counting hits would keep ten times the
    # files for the same code reached.
    "$program" -merge=1 -use_counters=0 -artifact_prefix="$artifacts/" $options "$corpus" "$work/$name" \
      >>"$log" 2>&1
    echo "   corpus $corpus: $before -> $(ls "$corpus" | wc -l) inputs"
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "FAILED: ${failed[*]} (inputs in build-fuzz/artifacts/, logs in build-fuzz/logs/)"
  exit 1
fi
echo "== fuzz: all ${#built[@]} targets passed"
