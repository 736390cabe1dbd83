#!/usr/bin/env bash
# Configures and builds the project into build/ (or $BUILD_DIR). Extra
# arguments are passed to the build (for example a target name);
# QUARN_CMAKE_OPTIONS adds options to the configure step.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
# shellcheck disable=SC2086 # options are separate words
cmake -S . -B "$BUILD_DIR" -G Ninja -DQUARN_WERROR=ON ${QUARN_CMAKE_OPTIONS:-} >/dev/null
if [ $# -gt 0 ]; then
  cmake --build "$BUILD_DIR" --target "$@"
else
  cmake --build "$BUILD_DIR"
fi
