#include "meet/device_queries.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>

#include "platform/base/memory.h"

namespace orvik::meet {

using platform::audio::AudioSystem;
using platform::audio::DataSource;
using platform::audio::DeviceId;
using platform::audio::kNoDevice;
using platform::audio::Scope;
using platform::audio::Transport;

namespace {

struct Installed {
  std::mutex mutex;
  std::function<std::shared_ptr<AudioSystem>()> factory;
  std::shared_ptr<AudioSystem> system;
};

Installed& installed() {
  static auto* i = new Installed;  // used from capture and tick threads until exit
  return *i;
}

// What a connection to the sound server maps: pools of shared buffers of 64 MiB each, its own
// (twice) and two of the server's. A connection that failed has let go of its own.
constexpr size_t kSoundServerRoom = size_t{256} << 20;

// Where the user's sound server keeps its socket.
std::string runtimeFolder() {
  const char* dir = std::getenv("XDG_RUNTIME_DIR");
  return dir && *dir ? dir : "/run/user/" + std::to_string(::getuid());
}

std::vector<DeviceId> deviceList() { return audio().devices().value_or(std::vector<DeviceId>{}); }

// Parent of a process from /proc/<pid>/stat; 0 or less when it cannot be read.
pid_t parentOf(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat;
  if (!std::getline(in, stat)) return 0;
  // The command name may hold spaces and parentheses: fields resume after the last ')'.
  size_t close = stat.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream rest(stat.substr(close + 1));
  std::string state;
  long ppid = 0;
  if (!(rest >> state >> ppid)) return 0;
  return static_cast<pid_t>(ppid);
}

}  // namespace

AudioSystem& audio() {
  auto& i = installed();
  std::lock_guard lock(i.mutex);
  if (!i.system && i.factory) i.system = i.factory();
  if (!i.system) throw std::logic_error("no audio system installed");
  return *i.system;
}

void setAudioSystemFactory(std::function<std::shared_ptr<AudioSystem>()> factory) {
  auto& i = installed();
  std::lock_guard lock(i.mutex);
  i.factory = std::move(factory);
  i.system.reset();
}

void setAudioSystem(std::shared_ptr<AudioSystem> system) {
  auto& i = installed();
  std::lock_guard lock(i.mutex);
  i.system = std::move(system);
}

std::vector<InputDevice> inputDevices() {
  auto& a = audio();
  std::vector<InputDevice> out;
  for (DeviceId d : deviceList()) {
    auto streams = a.streamCount(d, Scope::input);
    if (!streams || *streams == 0) continue;
    auto uid = a.deviceUid(d);
    if (!uid) continue;
    out.push_back({*uid, a.deviceName(d).value_or(""), d});
  }
  return out;
}

std::vector<DeviceId> outputDevices() {
  auto& a = audio();
  std::vector<DeviceId> out;
  for (DeviceId d : deviceList()) {
    auto streams = a.streamCount(d, Scope::output);
    if (streams && *streams > 0) out.push_back(d);
  }
  return out;
}

DeviceId tapHost() {
  DeviceId def = audio().defaultOutput().value_or(kNoDevice);
  if (def != kNoDevice) return def;
  for (DeviceId d : outputDevices())
    if (audio().transport(d) == Transport::builtIn) return d;
  return kNoDevice;
}

Object outputInfo() { return outputInfo(audio().defaultOutput().value_or(kNoDevice)); }

Object outputInfo(DeviceId d) {
  auto& a = audio();
  if (d == kNoDevice) return Object{{"name", ""}, {"speakers", true}, {"transport", "unknown"}};
  Transport t = a.transport(d).value_or(Transport::unknown);
  std::string name = a.deviceName(d).value_or("");
  bool headphones = a.dataSource(d, Scope::output) == DataSource::headphones;
  std::string transport;
  bool speakers = true;
  switch (t) {
    case Transport::airPlay: transport = "airplay"; break;
    case Transport::bluetooth:
    case Transport::bluetoothLE: transport = "bluetooth"; speakers = false; break;
    case Transport::builtIn: transport = "builtin"; speakers = !headphones; break;
    case Transport::displayPort: transport = "displayport"; break;
    case Transport::hdmi: transport = "hdmi"; break;
    case Transport::usb: transport = "usb"; speakers = false; break;
    case Transport::virtualDevice: transport = "virtual"; break;
    case Transport::unknown:
    case Transport::other: transport = "other"; break;
  }
  return Object{{"name", name}, {"speakers", speakers}, {"transport", transport}};
}

std::string deviceName(DeviceId device) { return audio().deviceName(device).value_or(""); }

std::vector<pid_t> ancestors(pid_t pid) {
  std::vector<pid_t> out{pid};
  pid_t current = pid;
  for (int i = 0; i < 12; ++i) {
    pid_t p = parentOf(current);
    if (p < 2) break;
    out.push_back(p);
    current = p;
  }
  return out;
}

bool othersRunningInput() {
  auto pids = audio().processesRunningInput();
  if (!pids || pids->empty()) return false;
  pid_t self = getpid(), parent = getppid();
  for (pid_t pid : *pids) {
    auto family = ancestors(pid);
    if (std::find(family.begin(), family.end(), self) == family.end() &&
        std::find(family.begin(), family.end(), parent) == family.end())
      return true;
  }
  return false;
}

std::optional<std::string> explainUnreachableSoundServer() {
  auto why = audio().unreachable();
  if (!why) return std::nullopt;
  std::string line;
  if (!platform::hasAddressSpaceFor(kSoundServerRoom)) {
    why = "out of memory";
    line = "orvik-meet: the sound server could not be reached: out of memory for the connection's buffers\n";
  } else {
    const char* server = std::getenv("PULSE_SERVER");
    line = "orvik-meet: no sound server answered" + (server ? std::string(" at ") + server : std::string()) + " (" +
           *why +
           "): start PulseAudio or PipeWire (with its Pulse server), or set PULSE_SERVER to the address of one "
           "that runs, such as unix:" + runtimeFolder() + "/pulse/native\n";
  }
  [[maybe_unused]] ssize_t n = ::write(2, line.data(), line.size());
  return why;
}

}  // namespace orvik::meet
