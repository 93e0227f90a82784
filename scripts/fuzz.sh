#!/usr/bin/env bash
# Builds the libFuzzer targets under address and undefined-behaviour sanitizers (clang) and runs
# each for SECONDS (default 600), all in parallel at low priority.
#   scripts/fuzz.sh [SECONDS] [TARGET...]     targets: FuzzSceneFile FuzzBakeConfig FuzzLimitsAsset FuzzGltf
# Each target starts from its corpus in Fuzz/corpus/<target> (seeds from the examples and the
# crafted hostile cases) plus, for glTF, the shared characters in ../shared/assets. New inputs
# the fuzzer finds go to build/fuzz/corpus/<target>; a crash, leak or timeout leaves its input in
# build/fuzz/findings/<target>/ and makes the script exit 1.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${YURAYU_BUILD_ROOT:-$ROOT/build}/fuzz"
SECONDS_EACH="${1:-600}"; shift || true
TARGETS=("$@")
if [ ${#TARGETS[@]} -eq 0 ]; then TARGETS=(FuzzSceneFile FuzzBakeConfig FuzzLimitsAsset FuzzGltf); fi

GENERATOR=()
if command -v ninja >/dev/null 2>&1; then GENERATOR=(-G Ninja); fi
cmake -S "$ROOT" -B "$BUILD" "${GENERATOR[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DYURAYU_FUZZ=ON -DYURAYU_SANITIZE=address,undefined -DYURAYU_BUILD_TESTS=OFF -DYURAYU_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$BUILD" -j "${YURAYU_JOBS:-$(nproc)}" --target "${TARGETS[@]}"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:allocator_may_return_null=0"
export LSAN_OPTIONS="suppressions=$ROOT/scripts/lsan.supp"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
pids=()
for target in "${TARGETS[@]}"; do
  corpus="$BUILD/corpus/$target"; findings="$BUILD/findings/$target"
  mkdir -p "$corpus" "$findings"
  seeds=("$ROOT/Fuzz/corpus/$target")
  if [ "$target" = FuzzGltf ] && [ -d "$ROOT/../shared/assets" ]; then
    # The shared characters are seeds where they lie; they are not copied into the repository.
    for asset in "$ROOT"/../shared/assets/*.glb "$ROOT"/../shared/assets/*.gltf; do
      [ -f "$asset" ] && [ "$(stat -c %s "$asset")" -le 2000000 ] && cp -n "$asset" "$corpus/" || true
    done
  fi
  # -rss_limit_mb and -timeout hold every input to the 2 GB and 10 s a hostile file may take.
  nice -n 15 "$BUILD/bin/$target" "$corpus" "${seeds[@]}" -max_total_time="$SECONDS_EACH" \
    -rss_limit_mb=2048 -timeout=10 -max_len=1048576 -artifact_prefix="$findings/" -print_final_stats=1 \
    >"$BUILD/$target.log" 2>&1 &
  pids+=($!)
done
status=0
for i in "${!pids[@]}"; do
  if ! wait "${pids[$i]}"; then
    echo "fuzz: ${TARGETS[$i]} found a fault; see $BUILD/${TARGETS[$i]}.log and $BUILD/findings/${TARGETS[$i]}/" >&2
    status=1
  else
    echo "fuzz: ${TARGETS[$i]}: $(grep -o 'stat::number_of_executed_units: [0-9]*' "$BUILD/${TARGETS[$i]}.log" | tail -1)"
  fi
done
exit $status
