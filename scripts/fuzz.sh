#!/usr/bin/env bash
# Builds the libFuzzer harnesses (the "fuzz" preset: clang, AddressSanitizer and
# UndefinedBehaviorSanitizer), replays the inputs that once broke each one
# (native/fuzz/regressions/<name>/), then fuzzes each for a few seconds from its seeds
# (native/fuzz/corpus/<name>/). New inputs stay in a temporary folder; a failure leaves its
# input under build/fuzz/artifacts/. Without clang it does nothing.
#   scripts/fuzz.sh [seconds per harness, default 4] [harness names...]
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
if ! command -v clang++ >/dev/null 2>&1; then
  echo "fuzz: clang++ not found, skipped"
  exit 0
fi
seconds="${1:-4}"
shift || true
names=("$@")
if ((${#names[@]} == 0)); then
  names=(model_mil model_files model_package npy audio_file ics hub_listing json_lines sentence_piece bpe ssml
         safetensors voice_pack lexicon mecab mandarin speaker_metadata vocabulary normalization)
fi

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)"

artifacts="build/fuzz/artifacts"
mkdir -p "$artifacts"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}"
status=0
for name in "${names[@]}"; do
  bin="build/fuzz/native/fuzz/fuzz_$name"
  log="$work/$name.log"
  regressions=(native/fuzz/regressions/"$name"/*)
  if [ -e "${regressions[0]}" ] && ! "$bin" "${regressions[@]}" >"$log" 2>&1; then
    echo "fuzz: $name fails on a regression input"
    tail -n 40 "$log"
    status=1
    continue
  fi
  mkdir -p "$work/$name"
  if "$bin" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
      -artifact_prefix="$artifacts/$name-" "$work/$name" "native/fuzz/corpus/$name" >"$log" 2>&1; then
    echo "fuzz: $name: $(grep -aEo 'Done [0-9]+ runs in [0-9]+ second' "$log" | tail -n 1)s"
  else
    echo "fuzz: $name FAILED; input kept in $artifacts"
    tail -n 60 "$log"
    status=1
  fi
done
exit "$status"
