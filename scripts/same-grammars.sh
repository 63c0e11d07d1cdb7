#!/usr/bin/env bash
# Checks that two builds of this tree wrote the same normalization grammars, byte for byte: the
# sanitizer builds run a grammar compiler built optimized and without sanitizers, whose output
# must equal the release build's.
#   scripts/same-grammars.sh [build dir, default build/release] [other build dir, default build/asan]
# Exits non-zero naming each file that differs or is missing on either side. (The generated .cc
# files beside them only name the build's own path of each file to embed.)
set -uo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
first="${1:-build/release}"
second="${2:-build/asan}"
sub="native/normwright/grammar/compiler/generated"
status=0
for build in "$first" "$second"; do
  if ! compgen -G "$build/$sub/*.fst.search" >/dev/null; then
    echo "same-grammars: no grammars in $build/$sub (build normwright_grammar_data there first)" >&2
    exit 2
  fi
done
names=$( (cd "$first/$sub" && ls -- *.fst.*; cd - >/dev/null; cd "$second/$sub" && ls -- *.fst.*) | sort -u)
count=0
for name in $names; do
  if [ ! -f "$first/$sub/$name" ] || [ ! -f "$second/$sub/$name" ]; then
    echo "same-grammars: $name is in one build only" >&2
    status=1
  elif ! cmp -s "$first/$sub/$name" "$second/$sub/$name"; then
    echo "same-grammars: $name differs" >&2
    status=1
  fi
  count=$((count + 1))
done
if ((status == 0)); then echo "same-grammars: $count files equal in $first and $second"; fi
exit "$status"
