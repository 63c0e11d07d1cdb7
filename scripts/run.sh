#!/usr/bin/env bash
# Sets everything up, builds the programs of the release configuration and runs the main job.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
bash scripts/setup.sh
cmake --preset release >/dev/null
# The programs only: the test suites are not needed to record.
cmake --build --preset release -j "$(nproc)" --target programs
exec bash scripts/main-job.sh "$@"
