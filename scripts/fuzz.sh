#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (address and undefined-behaviour
# sanitizers, no debug information): the directory library's decoders, and
# what the grid component reads from files, JSON text and the clipboard. Runs
# each for a short time from its seed corpus. Fails on the first crash, leak
# or broken invariant, leaving the input that caused it in the build folder.
# Before fuzzing a target, each input kept in regressions/NAME/ beside its
# seeds (inputs that once failed) is run alone.
#   scripts/fuzz.sh              every target, FUZZ_SECONDS each
#   scripts/fuzz.sh NAME...      only these (ber, ldap_client, sddl, grid, ...)
#   scripts/fuzz.sh capture      writes the seeds again from the traffic of the
#                                test controller of TESTDC_DIR (started first)
#   FUZZ_SECONDS   seconds per target (default 10; by hand, an hour or more)
#   FUZZ_SEED      the fuzzer's random seed (default: a new one each run); a
#                  fixed seed repeats the same inputs on the same code
#   FUZZ_BUILD_DIR build folder (default build-fuzz; the grid's targets go to
#                  its grid/ subfolder)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${FUZZ_BUILD_DIR:-build-fuzz}
SECONDS_EACH=${FUZZ_SECONDS:-10}
FUZZ=tests/directory/fuzz
GRID_FUZZ=tests/components/fuzz

if [ "${1:-}" = capture ]; then
  export BUILD_DIR=${BUILD_DIR:-build}
  bash scripts/build.sh fuzz_corpus_capture >/dev/null
  exec scripts/testdc.sh exec "$BUILD_DIR/tests/directory/fuzz_corpus_capture" "$FUZZ/corpus"
fi

for project in "$FUZZ:$BUILD" "$GRID_FUZZ:$BUILD/grid"; do
  cmake -S "${project%%:*}" -B "${project#*:}" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE= >/dev/null
  if ! cmake --build "${project#*:}" >"${project#*:}/build.log" 2>&1; then
    grep -E -A 8 "error|FAILED" "${project#*:}/build.log" | head -n 60 >&2
    echo "fuzz: the build of ${project%%:*} failed" >&2
    exit 1
  fi
done

# The source folder and the build folder of a target's name.
source_of() { [ -f "$GRID_FUZZ/$1_fuzz.cpp" ] && echo "$GRID_FUZZ" || echo "$FUZZ"; }
build_of() { [ -f "$GRID_FUZZ/$1_fuzz.cpp" ] && echo "$BUILD/grid" || echo "$BUILD"; }

names=("$@")
if [ ${#names[@]} -eq 0 ]; then
  for source in "$FUZZ"/*_fuzz.cpp "$GRID_FUZZ"/*_fuzz.cpp; do names+=("$(basename "$source" _fuzz.cpp)"); done
fi
for name in "${names[@]}"; do
  target=${name}_fuzz
  from=$(source_of "$name")
  out=$(build_of "$name")
  work=$out/corpus/$name
  mkdir -p "$work"
  seeds=()
  [ -d "$from/corpus/$name" ] && seeds=("$from/corpus/$name")
  options=()
  [ -n "${FUZZ_SEED:-}" ] && options+=(-seed="$FUZZ_SEED")
  [ -f "$from/$name.dict" ] && options+=(-dict="$from/$name.dict")
  # Inputs that once failed, each run alone (the process ends after it, so
  # what happens at exit is checked too).
  if [ -d "$from/regressions/$name" ] &&
    ! "$out/$target" "$from/regressions/$name"/* >"$out/$target.regressions.log" 2>&1; then
    tail -n 40 "$out/$target.regressions.log" >&2
    echo "fuzz: $target failed on an input of $from/regressions/$name" >&2
    exit 1
  fi
  if ! "$out/$target" -max_total_time="$SECONDS_EACH" -artifact_prefix="$out/$target-" \
      "${options[@]}" "$work" "${seeds[@]}" >"$out/$target.log" 2>&1; then
    tail -n 40 "$out/$target.log" >&2
    echo "fuzz: $target failed (input saved as $out/$target-*)" >&2
    exit 1
  fi
  echo "fuzz: $target ran ${SECONDS_EACH}s without a fault"
done
