#!/usr/bin/env bash
# Sets everything up, builds the release configuration and runs the main job.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
bash scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)"
exec bash scripts/main-job.sh "$@"
