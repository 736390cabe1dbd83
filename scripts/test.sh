#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: unit and
# widget tests, and the tests against the throw-away domain controller, which
# ctest starts before the first of them and stops after the last.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
# Without debug information the test programs are a tenth of their size: a
# full build then fits a small disk. QUARN_CMAKE_OPTIONS overrides it.
QUARN_CMAKE_OPTIONS=${QUARN_CMAKE_OPTIONS:--DQUARN_DEBUG_INFO=OFF} bash scripts/build.sh
# A fixed seed: a test run fuzzes the same inputs each time on the same code,
# so what it finds can be found again by hand (scripts/fuzz.sh explores anew).
FUZZ_SEED=${FUZZ_SEED:-1} bash scripts/fuzz.sh
BUILD_DIR=${BUILD_DIR:-build}
cd "$BUILD_DIR"
ctest --output-on-failure -j "$(nproc)" --timeout 1200 "$@"
