#!/usr/bin/env bash
# The main job as a newcomer runs it, and every way it can end: the synthetic call played to the
# end, Ctrl-C during the call, the recorder stopped from outside (SIGTERM), and the same two on a
# desktop with its own audio server. Each must show the summary, exit 0 after a recording and
# leave nothing of its own behind in the temporary folder.
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
meet="$1"
work="$(mktemp -d)"
daemon_dir=""
cleanup() {
  if [ -n "$daemon_dir" ]; then
    XDG_RUNTIME_DIR="$daemon_dir" PULSE_SERVER="unix:$daemon_dir/pulse/native" pactl exit >/dev/null 2>&1
    sleep 0.3
  fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "main job test: $*" >&2; exit 1; }

# Runs the job in the background into $work/<name>; $job is its pid. A background job of a
# script starts with Ctrl-C ignored; the job gets it back, as in a terminal's foreground.
start_job() {
  local name="$1"
  shift
  rm -rf "${work:?}/$name"
  mkdir -p "$work/$name/tmp"
  env --default-signal=INT TMPDIR="$work/$name/tmp" ORVIK_MEET="$meet" "$@" \
    bash "$root/scripts/main-job.sh" "$work/$name/call" > "$work/$name/log" 2>&1 &
  job=$!
}

# Waits for the recorder of a job to have recorded a second (the first level line may come at 0).
wait_recording() {
  local name="$1"
  for _ in $(seq 600); do
    grep -q '"level".*"secs":[1-9]' "$work/$name/log" 2>/dev/null && return 0
    kill -0 "$job" 2>/dev/null || break
    sleep 0.1
  done
  cat "$work/$name/log" >&2
  fail "$name: the recording never started"
}

# The job's exit status, the summary, both files and an empty temporary folder.
check_ending() {
  local name="$1" min_secs="$2"
  wait "$job"
  local status=$?
  local log="$work/$name/log"
  [ "$status" -eq 0 ] || { cat "$log" >&2; fail "$name: exit status $status"; }
  grep -q '"stopped"' "$log" || { cat "$log" >&2; fail "$name: no stopped event"; }
  grep -q '^== Recorded files' "$log" || { cat "$log" >&2; fail "$name: no summary"; }
  for side in me them; do
    local file="$work/$name/call/$side.wav"
    [ -s "$file" ] || fail "$name: no $side.wav"
    local secs
    secs="$(soxi -D "$file")" || fail "$name: $side.wav is not a valid WAV file"
    awk -v s="$secs" -v m="$min_secs" 'BEGIN { exit !(s >= m) }' || fail "$name: $side.wav holds $secs s"
  done
  local left
  left="$(ls -A "$work/$name/tmp")"
  [ -z "$left" ] || fail "$name: left behind in the temporary folder: $left"
}

recorder_of() { pgrep -f -- "record $work/$1/call" | head -1; }

# The synthetic call, played to the end.
start_job demo ORVIK_DEMO=1
check_ending demo 5

# Ctrl-C during the call: the job stops the recorder and shows the summary without playing the
# rest of the call (the whole call is over 10 s).
start_job demo-int ORVIK_DEMO=1
wait_recording demo-int
kill -INT "$job"
check_ending demo-int 0.5
secs="$(soxi -D "$work/demo-int/call/them.wav")"
awk -v s="$secs" 'BEGIN { exit !(s < 10) }' || fail "demo-int: the call played on after Ctrl-C ($secs s)"

# The recorder stopped from outside during the call.
start_job demo-term ORVIK_DEMO=1
wait_recording demo-term
kill -TERM "$(recorder_of demo-term)"
check_ending demo-term 0.5

# A desktop with a running audio server: the job records its devices until it is stopped.
daemon_dir="$work/pulse"
mkdir -m 700 "$daemon_dir"
XDG_RUNTIME_DIR="$daemon_dir" pulseaudio -D --exit-idle-time=-1 -n --disable-shm=yes \
  --load=module-native-protocol-unix \
  --load="module-null-sink sink_name=speakers" \
  --load="module-null-sink sink_name=voice rate=16000 channels=1" \
  --load="module-remap-source master=voice.monitor source_name=mic" || fail "no PulseAudio daemon"
desktop=(XDG_RUNTIME_DIR="$daemon_dir" PULSE_SERVER="unix:$daemon_dir/pulse/native")
for _ in $(seq 50); do env "${desktop[@]}" pactl info >/dev/null 2>&1 && break; sleep 0.1; done
env "${desktop[@]}" pactl set-default-source mic

start_job desktop-term "${desktop[@]}"
wait_recording desktop-term
kill -TERM "$(recorder_of desktop-term)"
check_ending desktop-term 0.5

start_job desktop-int "${desktop[@]}"
wait_recording desktop-int
kill -INT "$job"
check_ending desktop-int 0.5

echo "main job test: passed"
