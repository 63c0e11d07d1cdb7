#!/usr/bin/env bash
# The main job's synthetic call, as a newcomer runs it: it must exit 0 after a good recording and
# leave nothing of its own behind in the temporary folder.
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
meet="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir "$work/tmp"
out="$work/call"
fail() { echo "main job test: $*" >&2; exit 1; }

TMPDIR="$work/tmp" ORVIK_DEMO=1 ORVIK_MEET="$meet" bash "$root/scripts/main-job.sh" "$out" > "$work/log" 2>&1
status=$?
[ "$status" -eq 0 ] || { cat "$work/log" >&2; fail "exit status $status"; }
for side in me them; do
  [ -s "$out/$side.wav" ] || fail "no $side.wav"
  secs="$(soxi -D "$out/$side.wav")"
  awk -v s="$secs" 'BEGIN { exit !(s > 5) }' || fail "$side.wav holds $secs s"
done
grep -q '"stopped"' "$work/log" || fail "no stopped event"
left="$(ls -A "$work/tmp")"
[ -z "$left" ] || fail "left behind in the temporary folder: $left"
echo "main job test: passed"
