#include "procs/procs_command.h"

#include <cinttypes>
#include <cstdlib>

#include "platform/x11windows/window_close_request.h"

namespace orvik::procs {

std::string noDisplayLine(const char* display) {
  if (display == nullptr || *display == '\0') {
    return "orvik-procs: no X display could be opened (DISPLAY is not set), so no window can be asked to "
           "close: run orvik-procs inside the desktop session, or set DISPLAY to its display (for "
           "example DISPLAY=:0)";
  }
  return std::string("orvik-procs: no X display could be opened at DISPLAY=") + display +
         ", so no window can be asked to close: check that its X server (XWayland on a Wayland "
         "session) runs and that XAUTHORITY lets this user in";
}

int runQuit(const std::string& pidText, std::FILE* out, std::FILE* err) {
  // atoi semantics: text that is no number reads as 0 and is refused with the other ids below 2.
  const int pid = std::atoi(pidText.c_str());
  if (pid < 2) return kExitNotAnApp;
  using platform::x11windows::CloseRequestResult;
  switch (platform::x11windows::requestApplicationClose(pid)) {
    case CloseRequestResult::accepted:
      std::fputs("asked\n", out);
      return kExitOk;
    case CloseRequestResult::noDisplay:
      std::fprintf(err, "%s\n", noDisplayLine(std::getenv("DISPLAY")).c_str());
      std::fprintf(err, "not an app: %d\n", pid);
      return kExitNotAnApp;
    case CloseRequestResult::notAnApp:
      std::fprintf(err, "not an app: %d\n", pid);
      return kExitNotAnApp;
    case CloseRequestResult::refused:
      std::fputs("it wouldn't take the request\n", err);
      return kExitRefused;
  }
  return kExitNotAnApp;
}

int runTemperature(const platform::sensors::TemperatureSensors& sensors, std::FILE* out, std::FILE* err) {
  const double celsius = platform::sensors::processorTemperature(sensors.readings());
  if (celsius <= 0) {
    std::fputs("no temperature sensors\n", err);
    return kExitNoSensor;
  }
  std::fprintf(out, "%.1f\n", celsius);
  return kExitOk;
}

int runList(const platform::procinfo::ProcessTable& table, std::FILE* out) {
  const auto pids = table.processIds();
  if (!pids || pids->empty()) return kExitListFailed;
  for (pid_t pid : *pids) {
    const auto usage = table.usage(pid);
    if (!usage) continue;  // gone, or another user's process
    std::fprintf(out, "%d %" PRIu64 " %" PRIu64 " %" PRIu64 "\n", static_cast<int>(pid), usage->physicalFootprint,
                 usage->residentSize, usage->cpuTimeNanoseconds);
  }
  return kExitOk;
}

int runProcs(const std::vector<std::string>& args, std::FILE* out, std::FILE* err) {
  if (args.size() == 2 && args[0] == "quit") return runQuit(args[1], out, err);
  if (args.size() == 1 && args[0] == "temp") {
    return runTemperature(platform::sensors::TemperatureSensors(platform::sensors::TemperatureSensors::defaultRoot()),
                          out, err);
  }
  return runList(platform::procinfo::ProcessTable(), out);
}

}  // namespace orvik::procs
