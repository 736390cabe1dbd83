#!/usr/bin/env bash
# Installs what is missing, builds the console, starts the local demo domain
# controller seeded with a few organisational units, users and groups, and
# opens the console as a client of that controller. The controller stops when
# the console closes.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh QuarnConsole
export TESTDC_DIR=${TESTDC_DIR:-${TMPDIR:-/tmp}/quarn-demo-dc}
bash scripts/testdc.sh start
trap 'bash scripts/testdc.sh stop' EXIT
bash scripts/testdc.sh seed
bash scripts/testdc.sh exec "${BUILD_DIR:-build}/QuarnConsole" "$@"
