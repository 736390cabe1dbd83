#!/usr/bin/env bash
# Builds the libFuzzer targets of the security codecs with clang (address and
# undefined-behaviour sanitizers) and runs each for a short time from its seed
# corpus. Fails on the first crash, leak or broken invariant, leaving the
# input that caused it in the build folder.
#   FUZZ_SECONDS   seconds per target (default 20)
#   FUZZ_BUILD_DIR build folder (default build-fuzz)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${FUZZ_BUILD_DIR:-build-fuzz}
SECONDS_EACH=${FUZZ_SECONDS:-20}
FUZZ=tests/directory/fuzz

cmake -S "$FUZZ" -B "$BUILD" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE= >/dev/null
cmake --build "$BUILD" >/dev/null

for name in security_descriptor sddl; do
  target=${name}_fuzz
  work=$BUILD/corpus/$name
  mkdir -p "$work"
  dict=()
  [ -f "$FUZZ/$name.dict" ] && dict=(-dict="$FUZZ/$name.dict")
  if ! "$BUILD/$target" -max_total_time="$SECONDS_EACH" -artifact_prefix="$BUILD/$target-" \
      "${dict[@]}" "$work" "$FUZZ/corpus/$name" >"$BUILD/$target.log" 2>&1; then
    tail -n 40 "$BUILD/$target.log" >&2
    echo "fuzz: $target failed (input saved as $BUILD/$target-*)" >&2
    exit 1
  fi
  echo "fuzz: $target ran ${SECONDS_EACH}s without a fault"
done
