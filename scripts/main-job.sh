#!/usr/bin/env bash
# The main job on a built tree: the meeting recorder records a call.
#
# With a running audio server (a desktop session) it records the real microphone and the real
# output until Ctrl-C. Without one it starts a private PulseAudio daemon with virtual devices,
# plays a short synthetic two-person call (espeak-ng voices: one on the call's side, one as the
# microphone), and shows what the desktop application would see.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
meet="$PWD/build/release/bin/orvik-meet"
[ -x "$meet" ] || meet="$(find "$PWD/build/release" -type f -name orvik-meet -perm -u+x | head -n 1)"
[ -x "$meet" ] || { echo "orvik-meet is not built: run scripts/run.sh" >&2; exit 1; }

out="${1:-$(mktemp -d /tmp/orvik-call.XXXXXX)}"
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

if [ -z "${ORVIK_DEMO:-}" ] && pactl info >/dev/null 2>&1; then
  echo "Recording from this desktop's devices into $out — press Ctrl-C to stop." >&2
  "$meet" record "$out" || true
  show_result
  exit 0
fi

# A private audio server: two virtual sinks, one for the call and one feeding a microphone.
runtime="$(mktemp -d /tmp/orvik-pulse.XXXXXX)"
chmod 700 "$runtime"
export XDG_RUNTIME_DIR="$runtime" HOME="${HOME:-/root}"
export PULSE_SERVER="unix:$runtime/pulse/native"
pulseaudio -D --exit-idle-time=-1 -n --disable-shm=yes \
  --load=module-native-protocol-unix \
  --load="module-null-sink sink_name=call sink_properties=device.description=Call" \
  --load="module-null-sink sink_name=voice rate=16000 channels=1" \
  --load="module-remap-source master=voice.monitor source_name=mic source_properties=device.description=Microphone"
cleanup() {
  [ -n "${recorder:-}" ] && kill "$recorder" 2>/dev/null || true
  pactl exit >/dev/null 2>&1 || true
  rm -rf "$runtime" "${voices:-}"
}
trap cleanup EXIT
for _ in $(seq 50); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
pactl set-default-sink call
pactl set-default-source mic

voices="$(mktemp -d /tmp/orvik-voices.XXXXXX)"
say() { espeak-ng -s 150 -v "$1" -w "$voices/$2.wav" "$3"; }
say en-us+m3 them1 "Hi, thanks for joining. Shall we go over the release plan for next week?"
say en-gb+f3 me1 "Yes. The recorder is ready, and the tests pass on every machine."
say en-us+m3 them2 "Great. Then let us ship it on Monday."
say en-gb+f3 me2 "Monday works for me. I will write the notes."

echo "Recording a synthetic call into $out" >&2
ctl="$voices/ctl"
mkfifo "$ctl"
"$meet" record "$out" < "$ctl" &
recorder=$!
exec 3> "$ctl"
sleep 1.5
for part in them1 me1 them2 me2; do
  case "$part" in them*) sink=call ;; *) sink=voice ;; esac
  paplay --device="$sink" "$voices/$part.wav"
  sleep 0.6
done
sleep 1
echo stop >&3
exec 3>&-
wait "$recorder" || true
recorder=""
show_result
