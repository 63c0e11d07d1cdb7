#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <new>
#include <thread>

#include "meet/device_queries.h"
#include "meet/event_writer.h"
#include "meet/input_lines.h"
#include "meet/memory.h"
#include "meet/recording.h"
#include "meet/stop_signals.h"
#include "platform/base/error.h"

namespace orvik::meet {

using platform::audio::Change;
using platform::audio::DeviceId;
using platform::audio::kNoDevice;
using platform::audio::OneLook;

namespace {

double rounded(double x, double scale) { return std::round(x * scale) / scale; }

std::string trimmed(std::string line) {
  if (!line.empty() && line.back() == '\r') line.pop_back();
  size_t a = line.find_first_not_of(" \t");
  if (a == std::string::npos) return "";
  size_t b = line.find_last_not_of(" \t");
  return line.substr(a, b - a + 1);
}

// Whether another program uses a microphone, asked on a thread of its own: a sound server that
// does not answer holds up that thread alone, and the level line, which waits a little for the
// answer at most, carries the last one it had.
class OthersWatch {
 public:
  OthersWatch() {
    std::thread([this] { run(); }).detach();
  }

  bool ask(std::chrono::milliseconds patience) {
    std::unique_lock lock(mutex_);
    uint64_t ticket = ++asked_;
    changed_.notify_all();
    changed_.wait_for(lock, patience, [&] { return answered_ >= ticket; });
    return value_;
  }

 private:
  void run() {
    std::unique_lock lock(mutex_);
    while (true) {
      changed_.wait(lock, [&] { return asked_ > answered_; });
      uint64_t upTo = asked_;
      lock.unlock();
      bool value = othersRunningInput();
      lock.lock();
      value_ = value;
      answered_ = upTo;
      changed_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  uint64_t asked_ = 0, answered_ = 0;
  bool value_ = false;
};

// How long a level tick waits for the answer to whether others use a microphone.
constexpr auto kOthersPatience = std::chrono::milliseconds(250);

// The level clock's queue and the watch it asks, both with threads of their own: made once, the
// first time before the recording is ready.
std::pair<platform::SerialQueue*, OthersWatch*> levelClock() {
  static auto* tick = new platform::SerialQueue("orvik.meet.tick");
  static auto* others = new OthersWatch;
  return {tick, others};
}

// How long a stop waits for ctl() before it ends the recording from where it was asked for.
constexpr auto kStopPatience = std::chrono::milliseconds(300);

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
  // One device change often comes as several notices (the list and the default at once, or the
  // devices of a restarted server one by one): the try already waiting serves them all.
  micRestartAttempt = attempt;
  if (micRestartPending) return;
  micRestartPending = true;
  ctl().asyncAfter(std::chrono::milliseconds(400), [this] {
    micRestartPending = false;
    if (stopped) return;
    OneLook look;
    try {
      startMic();
    } catch (const std::bad_alloc&) {
      outOfMemory();
    } catch (const std::exception& e) {
      if (micRestartAttempt >= 6) {
        emit(Object{{"warn", "me: the mic changed and wouldn't restart: " + platform::describe(e)}});
      } else {
        restartMic(micRestartAttempt + 1);
      }
    }
  });
}

void Recording::reportOutput() {
  // The device first, then what it is: asked the other way round, a default that moves between
  // the two questions pairs one device with another's line, and the same line goes out twice.
  DeviceId device = audio().defaultOutput().value_or(kNoDevice);
  Object info = outputInfo(device);
  std::pair<DeviceId, std::string> report{device, json(Value(info))};
  if (outputReported == report) return;
  outputReported = report;
  emit(Object{{"output", std::move(info)}});
}

void Recording::rebuildTap(int attempt) {
  ctl().asyncAfter(std::chrono::milliseconds(400), [this, attempt] {
    if (stopped) return;
    OneLook look;
    // An output change since the server came back may have built it already: every rebuild
    // loses what the call plays meanwhile.
    if (tap->running() && tap->host() == tapHost()) return reportOutput();
    tap->stop();
    try {
      tap->build();
    } catch (const std::bad_alloc&) {
      outOfMemory();
    } catch (const std::exception& e) {
      tap->stop();
      if (attempt < 6) return rebuildTap(attempt + 1);
      emit(Object{{"warn", "them: the sound server is back but the tap wouldn't rebuild: " + platform::describe(e)}});
    }
    reportOutput();
  });
}

void Recording::settleTap(int attempt, int waited) {
  ctl().asyncAfter(std::chrono::milliseconds(attempt + waited == 0 ? 600 : 400), [this, attempt, waited] {
    if (stopped) return;
    OneLook look;
    // A new capture that a busy server is slow to start is waited for (10 s at most): the old
    // one still hears the call for as long as the server has not moved it.
    if (tap->handedOver() || waited >= 25) tap->dropOutgoing();
    if (tapStarted && !serverGone && (tap->host() != tapHost() || !tap->running())) {
      try {
        // The old capture goes on until the new one delivers, as at the switch itself.
        if (tap->running()) {
          tap->switchHost();
        } else {
          tap->stop();
          tap->build();
        }
      } catch (const std::bad_alloc&) {
        outOfMemory();
      } catch (const std::exception& e) {
        if (!tap->running()) tap->stop();
        if (attempt < 6) return settleTap(attempt + 1, waited);
        emit(Object{{"warn", "output changed: couldn't rebuild the tap: " + platform::describe(e)}});
      }
    }
    reportOutput();
    if (!tap->handedOver()) settleTap(attempt, waited + 1);
  });
}

void Recording::installListeners() {
  // Against the device the microphone runs on: after a restart that failed it runs on none, and
  // the device it had, back under the same number, is a change to follow.
  auto inputChanged = [this] {
    ctl().async([this] {
      if (stopped) return;
      OneLook look;
      if (wantedMic() != microphone->dev()) restartMic(0);
    });
  };
  if (micStarted) {
    audio().addListener(Change::defaultInput, inputChanged);
    audio().addListener(Change::deviceList, inputChanged);
  }
  // A tap that is down (a rebuild failed) is tried again even on the same host.
  auto tapMoved = [this] { return tapStarted && (tap->host() != tapHost() || !tap->running()); };
  auto outputChanged = [this, tapMoved] {
    // The call's sound moves with the default output: the tap follows it at once, the old
    // capture going on until the new one delivers, so the switch loses next to nothing. A switch
    // that fails now is tried again once the output has settled.
    ctl().async([this, tapMoved] {
      // What the change notice found answers the questions of the switch.
      OneLook look;
      if (stopped || !tapMoved()) return;
      try {
        them->expectSwitch();
        tap->switchHost();
      } catch (const std::bad_alloc&) {
        outOfMemory();
      } catch (const std::exception&) {
        // The capture stays where it was; the tries after it report a failure.
      }
    });
    settleTap(0);
  };
  audio().addListener(Change::defaultOutput, outputChanged);
  // A device that changed after the captures chose theirs but before the listeners were there
  // told nobody: look once now, as a change would (what did not change is left alone).
  if (micStarted) inputChanged();
  outputChanged();
  // A sound server that dies takes both sides with it. When it is back both are reconnected
  // the way a device change does it; the tracks fill the time away with silence and count it.
  audio().addListener(Change::serverLost, [this] {
    ctl().async([this] {
      if (stopped) return;
      // Its streams went with it (also those an output change made since it went): a tap that
      // is not running is built again by whichever comes first, an output change or the
      // server's return.
      tap->stop();
      if (serverGone) return;
      serverGone = true;
      outputReported.reset();
      emit(Object{{"warn", "the sound server went away: recording resumes when it is back"}});
    });
  });
  audio().addListener(Change::serverRestarted, [this] {
    ctl().async([this] {
      if (stopped) return;
      // One line for each time it went: a connection made again while already back says nothing.
      if (serverGone) emit(Object{{"warn", "the sound server is back: capture restarts"}});
      serverGone = false;
      if (micStarted) restartMic(0);
      // The output is reported once the tap runs again (or gave up), as after an output change.
      if (tapStarted)
        rebuildTap(0);
      else
        reportOutput();
    });
  });
}

void Recording::prepareRun(int fd) {
  startInputReader(fd);
  // Signals wait in their pipe until the recording runs.
  watchStopSignals([this](int) {
    running_.wait();
    requestStop();
  });
  levelClock();
  // A stop that ctl() has not begun within its patience ends the recording from here.
  std::thread([this] {
    stopAsked_.wait();
    std::this_thread::sleep_for(kStopPatience);
    stop(false);
  }).detach();
}

void Recording::run() {
  running_.count_down();
  startLevelClock();
}

void Recording::requestStop() {
  ctl().async([this] { stop(); });
  if (!askedToStop_.exchange(true)) stopAsked_.count_down();
}

void Recording::startInputReader(int fd) {
  std::thread([this, fd] {
    running_.wait();
    auto handle = [this](const std::string& raw) {
      std::string line = trimmed(raw);
      if (line == "pause" || line == "resume") {
        bool pause = line == "pause";
        ctl().async([this, pause] {
          me->setPaused(pause);
          them->setPaused(pause);
        });
      } else if (line == "stop") {
        requestStop();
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
    requestStop();
  }).detach();
}

void Recording::startLevelClock() {
  platform::SerialQueue* tick = levelClock().first;
  OthersWatch* others = levelClock().second;
  auto start = std::chrono::steady_clock::now();
  // Each tick is scheduled from the start time, so the clock does not drift.
  auto schedule = std::make_shared<std::function<void(int)>>();
  *schedule = [this, start, schedule, tick, others](int n) {
    auto due = start + std::chrono::seconds(n);
    tick->asyncAfter(std::chrono::duration_cast<platform::Clock::duration>(due - std::chrono::steady_clock::now()),
                     [this, schedule, n, others] {
                       auto [mePeak, meSecs] = me->level();
                       auto [themPeak, themSecs] = them->level();
                       bool othersUse = others->ask(kOthersPatience);
                       emit(Object{{"level", Object{{"me", rounded(static_cast<double>(mePeak), 1000)},
                                                    {"them", rounded(static_cast<double>(themPeak), 1000)},
                                                    {"secs", rounded(std::max(meSecs, themSecs), 10)},
                                                    {"others", othersUse}}}});
                       (*schedule)(n + 1);
                     });
  };
  (*schedule)(1);
}

}  // namespace orvik::meet
