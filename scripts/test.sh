#!/usr/bin/env bash
# Sets everything up, builds the release configuration and runs the whole test suite.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
bash scripts/setup.sh
# The include layers first: a few seconds, and a break there fails before the long build.
python3 scripts/include_layers.py
jobs="$(nproc)"
cmake --preset release -DORVIK_WARNINGS_AS_ERRORS=ON >/dev/null
# Every target, the benchmark programs included: built so that none stops building unseen, never run here.
cmake --build --preset release -j "$jobs"
# Logic tests run once. Tests that drive an outside daemon (PulseAudio, Xvfb, AT-SPI) share the
# machine with everything else; only they get one re-run to absorb a timing hiccup. They mostly
# wait on audio played in real time, so they too run twice as many at once as there are cores
# (on two cores: 118 s instead of 213 s, with no re-run needed).
status=0
# The fuzz harnesses (a second build, with the sanitizers, unoptimized for this short check)
# build at the lowest priority beside the tests: the tests' waits, above all the daemon tests'
# sound played in real time, leave processor time that the build takes; a test never waits for it.
fuzz_log="$(mktemp)"
trap 'rm -f "$fuzz_log"' EXIT
nice -n 19 bash scripts/fuzz.sh --quick --build-only >"$fuzz_log" 2>&1 &
fuzz_build=$!
# Logic tests run twice as many at once as there are cores: many of them wait on the programs and
# files they drive.
ctest --preset release -j "$((jobs * 2))" --timeout 600 -LE daemon || status=1
ctest --preset release -j "$((jobs * 2))" --timeout 600 -L daemon --repeat until-pass:2 || status=1
# The parsers of outside input, fuzzed two seconds each from their seeds after replaying the inputs
# that once broke them (needs clang; `scripts/fuzz.sh 60` fuzzes longer).
if wait "$fuzz_build"; then
  bash scripts/fuzz.sh --built 2 || status=1
else
  cat "$fuzz_log"
  echo "fuzz: the harnesses did not build" >&2
  status=1
fi
exit "$status"
