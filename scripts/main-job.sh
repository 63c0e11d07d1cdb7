#!/usr/bin/env bash
# The main job on a built tree: the meeting recorder records a call.
#
# With a running audio server (a desktop session) it records the real microphone and the real
# output until Ctrl-C. Without one it starts a private PulseAudio daemon with virtual devices,
# plays a short synthetic two-person call (espeak-ng voices: one on the call's side, one as the
# microphone), and shows what the desktop application would see.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
meet="${ORVIK_MEET:-$PWD/build/release/bin/orvik-meet}"
[ -x "$meet" ] || { echo "orvik-meet is not built: run scripts/run.sh" >&2; exit 1; }

out="${1:-$(mktemp -d "${TMPDIR:-/tmp}/orvik-call.XXXXXX")}"
mkdir -p "$out"

show_result() {
  echo
  echo "== Recorded files"
  for f in "$out/them.wav" "$out/me.wav"; do
    [ -f "$f" ] || continue
    echo "-- $f"
    echo "   $(soxi -r "$f") Hz, $(soxi -c "$f") channel, $(soxi -b "$f")-bit, $(soxi -D "$f") s"
    echo "   speech: $("$meet" vad "$f" 2>/dev/null || echo '(vad failed)')"
  done
}

tmp="${TMPDIR:-/tmp}"
recorder="" recorder_status="" ctl_dir="" runtime="" voices="" player="" stopping=""

# A recorder that ended on its own (SIGTERM, a crash) leaves its control pipe without a reader:
# writing "stop" then fails instead of ending this script with SIGPIPE.
trap '' PIPE

# Ctrl-C or SIGTERM ends the job as "stop" does: the recorder writes its files, the summary
# follows. A background job of a script does not get the terminal's Ctrl-C, so it is passed on.
request_stop() {
  stopping=1
  [ -n "$player" ] && kill "$player" 2>/dev/null
  return 0
}
trap request_stop INT TERM

# The recorder stops at the end of its input, so its input is a pipe this script holds open
# until it sends "stop", as the desktop application does.
start_recorder() {
  [ -z "$stopping" ] || exit 130
  ctl_dir="$(mktemp -d "$tmp/orvik-ctl.XXXXXX")"
  mkfifo "$ctl_dir/ctl"
  "$meet" record "$out" < "$ctl_dir/ctl" &
  recorder=$!
  exec 3> "$ctl_dir/ctl"
}
# Waits until the recorder has ended (keeping its exit status) or a trapped signal came.
await_recorder() {
  local status=0
  wait "$recorder" 2>/dev/null || status=$?
  kill -0 "$recorder" 2>/dev/null || recorder_status="${recorder_status:-$status}"
}
recorder_running() { [ -n "$recorder" ] && [ -z "$recorder_status" ]; }
stop_recorder() {
  { echo stop >&3; } 2>/dev/null || true
  exec 3>&-
  while recorder_running; do await_recorder; done
}

# Every ending of the job comes here: the recorder is stopped, the private audio server (if any)
# is stopped, nothing of the job's is left in the temporary folder, and a recording ends with
# its summary and exit 0.
finish() {
  local status=$?
  set +e
  trap '' INT TERM
  [ -n "$player" ] && kill "$player" 2>/dev/null
  if [ -n "$recorder" ]; then
    stop_recorder
    show_result
    # A recorder that did not end with its summary (killed) still leaves valid files.
    if [ "$recorder_status" = 0 ] || [ "$(stat -c %s "$out/me.wav" 2>/dev/null || echo 0)" -gt 44 ]; then
      status=0
    else
      status="$recorder_status"
    fi
  fi
  if [ -n "$runtime" ]; then
    # `pactl exit` returns before the daemon has removed its files, so its folder is removed
    # once its process has ended.
    local daemon
    daemon="$(cat "$runtime/pulse/pid" 2>/dev/null)"
    pactl exit >/dev/null 2>&1
    if [ -n "$daemon" ]; then
      for _ in $(seq 100); do kill -0 "$daemon" 2>/dev/null || break; sleep 0.05; done
    fi
  fi
  rm -rf "$runtime" "$voices" "$ctl_dir" 2>/dev/null
  exit "$status"
}
trap finish EXIT

if [ -z "${ORVIK_DEMO:-}" ] && pactl info >/dev/null 2>&1; then
  echo "Recording from this desktop's devices into $out — press Ctrl-C to stop." >&2
  start_recorder
  while [ -z "$stopping" ] && recorder_running; do await_recorder; done
  exit 0
fi

# A private audio server: two virtual sinks, one for the call and one feeding a microphone.
runtime="$(mktemp -d "$tmp/orvik-pulse.XXXXXX")"
chmod 700 "$runtime"
export XDG_RUNTIME_DIR="$runtime" HOME="${HOME:-/root}"
export PULSE_SERVER="unix:$runtime/pulse/native"
pulseaudio -D --exit-idle-time=-1 -n --disable-shm=yes \
  --load=module-native-protocol-unix \
  --load="module-null-sink sink_name=call sink_properties=device.description=Call" \
  --load="module-null-sink sink_name=voice rate=16000 channels=1" \
  --load="module-remap-source master=voice.monitor source_name=mic source_properties=device.description=Microphone"
for _ in $(seq 50); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
pactl set-default-sink call
pactl set-default-source mic

voices="$(mktemp -d "$tmp/orvik-voices.XXXXXX")"
say() { espeak-ng -s 150 -v "$1" -w "$voices/$2.wav" "$3"; }
say en-us+m3 them1 "Hi, thanks for joining. Shall we go over the release plan for next week?"
say en-gb+f3 me1 "Yes. The recorder is ready, and the tests pass on every machine."
say en-us+m3 them2 "Great. Then let us ship it on Monday."
say en-gb+f3 me2 "Monday works for me. I will write the notes."

# Waits for a background step; a trapped Ctrl-C ends the wait at once.
run_step() {
  "$@" &
  player=$!
  wait "$player" 2>/dev/null || true
  player=""
}
playing() { [ -z "$stopping" ] && recorder_running; }

echo "Recording a synthetic call into $out" >&2
start_recorder
playing && run_step sleep 1.5
for part in them1 me1 them2 me2; do
  playing || break
  case "$part" in them*) sink=call ;; *) sink=voice ;; esac
  run_step paplay --device="$sink" "$voices/$part.wav"
  playing && run_step sleep 0.6
done
playing && run_step sleep 1
exit 0
