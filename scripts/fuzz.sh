#!/usr/bin/env bash
# Builds the libFuzzer targets of the directory library's decoders with clang
# (address and undefined-behaviour sanitizers, no debug information) and runs
# each for a short time from its seed corpus. Fails on the first crash, leak
# or broken invariant, leaving the input that caused it in the build folder.
#   scripts/fuzz.sh              every target, FUZZ_SECONDS each
#   scripts/fuzz.sh NAME...      only these (ber, ldap_client, sddl, ...)
#   scripts/fuzz.sh capture      writes the seeds again from the traffic of the
#                                test controller of TESTDC_DIR (started first)
#   FUZZ_SECONDS   seconds per target (default 10; by hand, an hour or more)
#   FUZZ_BUILD_DIR build folder (default build-fuzz)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${FUZZ_BUILD_DIR:-build-fuzz}
SECONDS_EACH=${FUZZ_SECONDS:-10}
FUZZ=tests/directory/fuzz

if [ "${1:-}" = capture ]; then
  export BUILD_DIR=${BUILD_DIR:-build}
  bash scripts/build.sh fuzz_corpus_capture >/dev/null
  exec scripts/testdc.sh exec "$BUILD_DIR/tests/directory/fuzz_corpus_capture" "$FUZZ/corpus"
fi

cmake -S "$FUZZ" -B "$BUILD" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE= >/dev/null
cmake --build "$BUILD" >/dev/null

names=("$@")
if [ ${#names[@]} -eq 0 ]; then
  for source in "$FUZZ"/*_fuzz.cpp; do names+=("$(basename "$source" _fuzz.cpp)"); done
fi
for name in "${names[@]}"; do
  target=${name}_fuzz
  work=$BUILD/corpus/$name
  mkdir -p "$work"
  seeds=()
  [ -d "$FUZZ/corpus/$name" ] && seeds=("$FUZZ/corpus/$name")
  dict=()
  [ -f "$FUZZ/$name.dict" ] && dict=(-dict="$FUZZ/$name.dict")
  if ! "$BUILD/$target" -max_total_time="$SECONDS_EACH" -artifact_prefix="$BUILD/$target-" \
      "${dict[@]}" "$work" "${seeds[@]}" >"$BUILD/$target.log" 2>&1; then
    tail -n 40 "$BUILD/$target.log" >&2
    echo "fuzz: $target failed (input saved as $BUILD/$target-*)" >&2
    exit 1
  fi
  echo "fuzz: $target ran ${SECONDS_EACH}s without a fault"
done
