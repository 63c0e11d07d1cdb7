#!/usr/bin/env bash
# The main job on an already built tree: shows which programs were built.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
echo "Built programs:"
find build/release -maxdepth 4 -type f -perm -u+x \( -name 'orvik-*' -o -name 'pelk-*' \) -printf '  %p\n' | sort
