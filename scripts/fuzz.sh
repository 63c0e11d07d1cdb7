#!/usr/bin/env bash
# Builds the libFuzzer harnesses (the "fuzz" preset: clang, AddressSanitizer and
# UndefinedBehaviorSanitizer), replays the inputs that once broke each one
# (native/fuzz/regressions/<name>/), then fuzzes each for a few seconds from its seeds
# (native/fuzz/corpus/<name>/). New inputs stay in a temporary folder; a failure leaves its
# input under build/fuzz/artifacts/. Without clang it does nothing.
#   scripts/fuzz.sh [seconds per harness, default 4] [harness names...]
#   scripts/fuzz.sh --build-only        builds the harnesses, runs none
#   scripts/fuzz.sh --built [seconds] [harness names...]
#                                       runs them as built, without building first
#   --quick (before the rest)           builds them unoptimized: under half the build time, for
#                                       a short check; a plain build brings -O1 back for longer runs
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
if ! command -v clang++ >/dev/null 2>&1; then
  echo "fuzz: clang++ not found, skipped"
  exit 0
fi
build=1 run=1 quick=0
while (($#)); do
  case "$1" in
    --build-only) run=0 ;;
    --built) build=0 ;;
    --quick) quick=1 ;;
    *) break ;;
  esac
  shift
done
seconds="${1:-4}"
shift || true
names=("$@")
if ((${#names[@]} == 0)); then
  names=(model_mil model_files model_package npy audio_file ics hub_listing json_lines sentence_piece bpe ssml
         safetensors voice_pack lexicon mecab mandarin speaker_metadata vocabulary normalization grammar_archive)
fi

# The grammars come from the release build when there is one (brought up to date first): the
# same archives, without compiling and running the compiler under the sanitizers.
if ((build)); then
  grammar_compiler=(-DORVIK_GRAMMAR_COMPILER=)
  if [ -f build/release/build.ninja ]; then
    cmake --build build/release --target normwright_grammar_data normwright_grammar_archives >/dev/null
    grammar_compiler=(-DORVIK_GRAMMAR_COMPILER="$PWD/build/release/native/normwright/grammar/compiler/normwright_grammar_compiler")
  fi
  # The sanitizers' instrumentation is most of the build's time, and the optimizer's passes over
  # it most of that: unoptimized, the harnesses build in under half the time and run a few times
  # slower, which a few seconds' check does not notice.
  level=()
  if ((quick)); then
    level=(-DCMAKE_C_FLAGS_RELWITHDEBINFO="-O0 -gline-tables-only" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O0 -gline-tables-only")
  fi
  cmake --preset fuzz "${grammar_compiler[@]}" "${level[@]}" >/dev/null
  cmake --build --preset fuzz -j "$(nproc)"
fi
((run)) || exit 0

artifacts="build/fuzz/artifacts"
mkdir -p "$artifacts"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}"
# One harness: its report goes to $work/<name>.out, its exit status is the function's.
fuzz_one() {
  local name="$1" bin="build/fuzz/native/fuzz/fuzz_$1" log="$work/$1.log" out="$work/$1.out"
  local regressions=(native/fuzz/regressions/"$name"/*)
  if [ -e "${regressions[0]}" ] && ! "$bin" "${regressions[@]}" >"$log" 2>&1; then
    { echo "fuzz: $name fails on a regression input"; tail -n 40 "$log"; } >"$out"
    return 1
  fi
  mkdir -p "$work/$name"
  if "$bin" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
      -artifact_prefix="$artifacts/$name-" "$work/$name" "native/fuzz/corpus/$name" >"$log" 2>&1; then
    echo "fuzz: $name: $(grep -aEo 'Done [0-9]+ runs in [0-9]+ second' "$log" | tail -n 1)s" >"$out"
  else
    { echo "fuzz: $name FAILED; input kept in $artifacts"; tail -n 60 "$log"; } >"$out"
    return 1
  fi
}

# As many harnesses at once as there are cores; reports in the order of the names.
status=0
running=0
for name in "${names[@]}"; do
  if ((running >= $(nproc))); then
    wait -n || status=1
    running=$((running - 1))
  fi
  fuzz_one "$name" &
  running=$((running + 1))
done
while ((running > 0)); do
  wait -n || status=1
  running=$((running - 1))
done
for name in "${names[@]}"; do cat "$work/$name.out"; done
exit "$status"
