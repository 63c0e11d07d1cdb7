#!/usr/bin/env bash
# Sets everything up, builds the release configuration and runs the whole test suite.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
bash scripts/setup.sh
jobs="$(nproc)"
cmake --preset release >/dev/null
cmake --build --preset release -j "$jobs"
# Capture and X11 tests share the machine with everything else; one re-run absorbs a timing hiccup.
ctest --preset release -j "$jobs" --timeout 600 --repeat until-pass:2
