#pragma once

#include <sys/types.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "meet/event_writer.h"
#include "platform/audio/audio_system.h"

namespace orvik::meet {

// The audio system every query and capture of the program uses. The program installs a
// factory for the real backend; it is called on first use, so commands that never touch audio
// never connect. Tests install their own system.
platform::audio::AudioSystem& audio();
void setAudioSystemFactory(std::function<std::shared_ptr<platform::audio::AudioSystem>()> factory);
void setAudioSystem(std::shared_ptr<platform::audio::AudioSystem> system);

struct InputDevice {
  std::string id;    // the device UID
  std::string name;  // empty when unreadable
  platform::audio::DeviceId device = platform::audio::kNoDevice;
};

// Devices with input streams and a readable UID, in the system's order.
std::vector<InputDevice> inputDevices();
// Devices with output streams, in the system's order.
std::vector<platform::audio::DeviceId> outputDevices();
// The output device whose sound the tap records: the default output, where calls play; else the
// first built-in output device; 0 when there is none.
platform::audio::DeviceId tapHost();
// {"name", "transport", "speakers"} of the default output device.
Object outputInfo();
// The same of `device` (kNoDevice: none).
Object outputInfo(platform::audio::DeviceId device);
// The device's name, or the empty text.
std::string deviceName(platform::audio::DeviceId device);
// Whether a process outside this program's family (itself, its parent and their descendants
// within twelve generations) is capturing from a microphone.
bool othersRunningInput();
// The process followed by at most 12 of its ancestors, nearest first.
std::vector<pid_t> ancestors(pid_t pid);

// When no sound server answered the last request: one line on standard error that says so,
// why, and how to point the program at one; returns why. Where there is no room for the
// connection's buffers, the line and the answer say "out of memory".
std::optional<std::string> explainUnreachableSoundServer();

}  // namespace orvik::meet
