#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <thread>

#include "meet/device_queries.h"
#include "meet/event_writer.h"
#include "meet/input_lines.h"
#include "meet/recording.h"
#include "meet/stop_signals.h"
#include "platform/base/error.h"

namespace orvik::meet {

using platform::audio::Change;
using platform::audio::DeviceId;
using platform::audio::kNoDevice;

namespace {

double rounded(double x, double scale) { return std::round(x * scale) / scale; }

std::string trimmed(std::string line) {
  if (!line.empty() && line.back() == '\r') line.pop_back();
  size_t a = line.find_first_not_of(" \t");
  if (a == std::string::npos) return "";
  size_t b = line.find_last_not_of(" \t");
  return line.substr(a, b - a + 1);
}

}  // namespace

void Recording::startMic() {
  bool picked = microphone->start(mic);
  if (mic && !picked && !warnedMissingMic) {
    warnedMissingMic = true;
    emit(Object{{"warn", "me: the mic picked isn't here: the Mac's default"}});
  }
  DeviceId device = microphone->device();
  emit(Object{{"input", Object{{"name", deviceName(device)}, {"picked", picked}}}});
  if (rateListened.insert(device).second) {
    audio().addListener(
        Change::sampleRate,
        [this, device] {
          ctl().async([this, device] {
            if (stopped || device != microphone->device()) return;
            restartMic(0);
          });
        },
        device);
  }
}

DeviceId Recording::wantedMic() {
  if (mic) {
    for (const auto& input : inputDevices())
      if (input.id == *mic) return input.device;
  }
  return audio().defaultInput().value_or(kNoDevice);
}

void Recording::restartMic(int attempt) {
  ctl().asyncAfter(std::chrono::milliseconds(400), [this, attempt] {
    if (stopped) return;
    try {
      startMic();
    } catch (const std::exception& e) {
      if (attempt >= 6) {
        emit(Object{{"warn", "me: the mic changed and wouldn't restart: " + platform::describe(e)}});
      } else {
        restartMic(attempt + 1);
      }
    }
  });
}

void Recording::rebuildTap(int attempt) {
  ctl().asyncAfter(std::chrono::milliseconds(400), [this, attempt] {
    if (stopped) return;
    tap->stop();
    try {
      tap->build();
    } catch (const std::exception& e) {
      tap->stop();
      if (attempt < 6) return rebuildTap(attempt + 1);
      emit(Object{{"warn", "them: the sound server is back but the tap wouldn't rebuild: " + platform::describe(e)}});
    }
    emit(Object{{"output", outputInfo()}});
  });
}

void Recording::installListeners() {
  auto inputChanged = [this] {
    ctl().async([this] {
      if (stopped) return;
      if (wantedMic() != microphone->device()) restartMic(0);
    });
  };
  if (micStarted) {
    audio().addListener(Change::defaultInput, inputChanged);
    audio().addListener(Change::deviceList, inputChanged);
  }
  audio().addListener(Change::defaultOutput, [this] {
    ctl().asyncAfter(std::chrono::milliseconds(600), [this] {
      if (stopped) return;
      // A tap that is down (a rebuild failed) is tried again even on the same host.
      if (tapStarted && (tap->host() != tapHost() || !tap->running())) {
        tap->stop();
        try {
          tap->build();
        } catch (const std::exception& e) {
          tap->stop();
          emit(Object{{"warn", "output changed: couldn't rebuild the tap: " + platform::describe(e)}});
        }
      }
      emit(Object{{"output", outputInfo()}});
    });
  });
  // A sound server that dies takes both sides with it. When it is back both are reconnected
  // the way a device change does it; the tracks fill the time away with silence and count it.
  audio().addListener(Change::serverLost, [this] {
    ctl().async([this] {
      if (stopped || serverGone) return;
      serverGone = true;
      emit(Object{{"warn", "the sound server went away: recording resumes when it is back"}});
    });
  });
  audio().addListener(Change::serverRestarted, [this] {
    ctl().async([this] {
      if (stopped) return;
      serverGone = false;
      emit(Object{{"warn", "the sound server is back: capture restarts"}});
      if (micStarted) restartMic(0);
      // The output is reported once the tap runs again (or gave up), as after an output change.
      if (tapStarted)
        rebuildTap(0);
      else
        emit(Object{{"output", outputInfo()}});
    });
  });
}

void Recording::startInputReader(int fd) {
  std::thread([this, fd] {
    auto handle = [this](const std::string& raw) {
      std::string line = trimmed(raw);
      if (line == "pause" || line == "resume") {
        bool pause = line == "pause";
        ctl().async([this, pause] {
          me->setPaused(pause);
          them->setPaused(pause);
        });
      } else if (line == "stop") {
        ctl().async([this] { stop(); });
      }
    };
    InputLines lines;
    char buf[4096];
    while (true) {
      ssize_t n = ::read(fd, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      lines.feed(buf, static_cast<size_t>(n), handle);
    }
    lines.finish(handle);
    ctl().async([this] { stop(); });
  }).detach();
}

void Recording::installSignals() {
  // Signals caught since start-up wait in the pipe and stop the recording now.
  watchStopSignals([this](int) { ctl().async([this] { stop(); }); });
}

void Recording::startLevelClock() {
  static auto* tick = new platform::SerialQueue("orvik.meet.tick");
  auto start = std::chrono::steady_clock::now();
  // Each tick is scheduled from the start time, so the clock does not drift.
  auto schedule = std::make_shared<std::function<void(int)>>();
  *schedule = [this, start, schedule](int n) {
    auto due = start + std::chrono::seconds(n);
    tick->asyncAfter(std::chrono::duration_cast<platform::Clock::duration>(due - std::chrono::steady_clock::now()),
                     [this, schedule, n] {
                       auto [mePeak, meSecs] = me->level();
                       auto [themPeak, themSecs] = them->level();
                       std::lock_guard lock(finalLine);
                       if (stoppedLineWritten) return;
                       emit(Object{{"level", Object{{"me", rounded(static_cast<double>(mePeak), 1000)},
                                                    {"them", rounded(static_cast<double>(themPeak), 1000)},
                                                    {"secs", rounded(std::max(meSecs, themSecs), 10)},
                                                    {"others", othersRunningInput()}}}});
                       (*schedule)(n + 1);
                     });
  };
  (*schedule)(1);
}

}  // namespace orvik::meet
