#include <signal.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <future>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include "meet/commands.h"
#include "meet/device_queries.h"
#include "meet/event_writer.h"
#include "meet/memory.h"
#include "meet/recording.h"
#include "meet/stop_signals.h"
#include "meet/speech_engines.h"
#include "platform/base/error.h"
#include "platform/base/memory.h"

namespace orvik::meet {

using platform::audio::BufferList;
using platform::audio::Permission;

platform::SerialQueue& ctl() {
  // Never destroyed: listeners and delayed work may still be queued while the process exits.
  static auto* queue = new platform::SerialQueue("orvik.meet.ctl");
  return *queue;
}

namespace {

[[noreturn]] void exitWithError(const std::string& text) {
  emit(Object{{"error", text}});
  std::_Exit(1);
}

bool askMicPermission() {
  auto& a = audio();
  Permission p = a.microphonePermission();
  if (p != Permission::notDetermined) return p == Permission::authorized;
  auto answer = std::make_shared<std::promise<bool>>();
  auto future = answer->get_future();
  auto once = std::make_shared<std::once_flag>();
  a.requestMicrophonePermission([answer, once](bool granted) {
    std::call_once(*once, [&] { answer->set_value(granted); });
  });
  return future.get();
}

// A side whose last sound ended longer ago than this when the recording stops is behind: its
// capture was lost or stalled. Delivery keeps well within it.
constexpr double kBehind = 0.25;

// At a stop, sound captured just before it may still be on its way (the server's queue, a reader
// held up on a busy machine): a side that is delivering gets this long to hand it over.
constexpr auto kDrainPatience = std::chrono::milliseconds(300);

// Waits until every side still delivering has handed over what it captured up to `end`, or the
// patience is over. A side that stalled is not waited for: the fill after it stands for that.
void awaitCaptureUpTo(const std::vector<Track*>& sides, platform::Clock::time_point end) {
  auto& clock = platform::SteadyClock::shared();
  const auto behind = std::chrono::duration_cast<platform::Clock::duration>(std::chrono::duration<double>(kBehind));
  const auto close = std::chrono::milliseconds(5);
  auto waiting = [&] {
    for (Track* side : sides) {
      auto until = side->handedUntil();
      if (until && end - *until <= behind && *until < end - close) return true;
    }
    return false;
  };
  const auto deadline = clock.now() + kDrainPatience;
  while (waiting() && clock.now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

CaptureCallback feed(std::shared_ptr<Track> track) {
  return [track](const BufferList& list, std::optional<double> time, CaptureClock clock) {
    if (auto c = copy(list)) track->add(std::move(*c), time, clock, list.hostTime);
  };
}

// Start-up and the speech model's load run side by side; the one that ends last lets go of the
// code pages the two ran (reading and planning the model, finding the devices): little of it
// runs again while the recording goes on, and what does comes back at its first use.
void startUpPartEnded() {
  static std::atomic<int> left{2};
  if (left.fetch_sub(1) == 1) platform::releaseCodePages();
}

}  // namespace

void runRecord(const std::string& dirArg, const std::optional<std::string>& mic, bool room) {
  keepAddressSpaceSmall();
  reportOutOfMemoryAsEvent();
  signal(SIGPIPE, SIG_IGN);
  // A file size limit is one more reason a write fails: a warning, not the end of the recording.
  signal(SIGXFSZ, SIG_IGN);
  // Neither SIGTERM nor SIGINT may end the process before its files are closed; they take
  // effect once installSignals() runs.
  catchStopSignals();
  auto* rec = new Recording;  // lives until the process exits
  std::error_code ec;
  rec->dir = std::filesystem::absolute(dirArg, ec);
  if (ec) rec->dir = dirArg;
  rec->mic = mic;
  rec->room = room;

  rec->model = SpeechModelLoader::start([] {
    struct Ended {
      ~Ended() { startUpPartEnded(); }  // a failed load too
    } ended;
    return speechEngines().loadSpeechModel();
  });
  // Reports a failed load without holding up start-up.
  std::thread([model = rec->model] {
    if (auto error = model->failure()) emit(Object{{"warn", "no vad: " + *error}});
  }).detach();

  try {
    std::filesystem::create_directories(rec->dir);
    rec->me = std::make_shared<Track>("me", rec->dir, rec->model->load());
    rec->them = std::make_shared<Track>("them", rec->dir, rec->model->load());
  } catch (const std::filesystem::filesystem_error& e) {
    exitWithError("can't write in " + rec->dir.string() + ": " + e.code().message());
  } catch (const std::bad_alloc&) {
    outOfMemory();
  } catch (const std::exception& e) {
    exitWithError("can't write in " + rec->dir.string() + ": " + platform::describe(e));
  }

  rec->micAllowed = askMicPermission();
  // Said at once: the attempts below take a while, and what they report names only devices.
  if (explainUnreachableSoundServer() == "out of memory") outOfMemory();
  rec->microphone = std::make_unique<Mic>(feed(rec->me));
  if (rec->micAllowed) {
    std::string lastError;
    for (int attempt = 1; attempt <= 4 && !rec->micStarted; ++attempt) {
      if (attempt > 1) std::this_thread::sleep_for(std::chrono::milliseconds(500));
      // Time zero of both files is when capture starts; a failed attempt starts nothing.
      rec->me->startNow();
      rec->them->startNow();
      try {
        ctl().sync([rec] { rec->startMic(); });
        rec->micStarted = true;
      } catch (const std::bad_alloc&) {
        outOfMemory();
      } catch (const std::exception& e) {
        lastError = platform::describe(e);
      }
    }
    if (!rec->micStarted) emit(Object{{"warn", "me: couldn't start the mic: " + lastError}});
  }

  rec->tap = std::make_unique<Tap>(feed(rec->them));
  if (!room) {
    if (!rec->micStarted) rec->them->startNow();
    try {
      rec->tap->build();
      rec->tapStarted = true;
    } catch (const std::bad_alloc&) {
      outOfMemory();
    } catch (const std::exception& e) {
      rec->tap->stop();
      emit(Object{{"warn", "them: " + platform::describe(e)}});
    }
  }

  if (!rec->tapStarted && !rec->micStarted) {
    rec->model->abandon();
    rec->me->finish();
    rec->them->finish();
    std::error_code ignored;
    std::filesystem::remove(rec->me->url(), ignored);
    std::filesystem::remove(rec->them->url(), ignored);
    std::string reason = rec->micAllowed ? "the mic didn't start" : "the mic isn't allowed";
    if (!room) reason += " and the call's sound didn't start";
    exitWithError("nothing to record: " + reason);
  }

  // Whatever the recording needs from here on is in hand before it says it is ready: a failure
  // to get it now is a clear line, while one later would end a recording under way.
  try {
    if (auto format = rec->micStarted ? rec->microphone->format() : std::nullopt) rec->me->expect(*format);
    if (auto format = rec->tapStarted ? rec->tap->format() : std::nullopt) rec->them->expect(*format);
    rec->prepareRun(0);
  } catch (const std::bad_alloc&) {
    outOfMemory();
  } catch (const std::system_error&) {
    outOfMemory();  // a thread that could not be made
  }

  startUpPartEnded();
  emit(Object{{"ready", true}, {"mic", rec->micStarted}, {"them", rec->tapStarted}});
  ctl().sync([rec] { rec->reportOutput(); });

  rec->installListeners();
  rec->run();
  while (true) std::this_thread::sleep_for(std::chrono::hours(1));
}

void Recording::stop(bool onCtl) {
  if (stopping_.exchange(true)) return;
  // The recording ends now, for both sides, however long what follows waits (on a sound
  // server, or on a disk that blocks the first side's last writes).
  const auto end = platform::SteadyClock::shared().now();
  stopped = true;
  if (onCtl) {
    std::vector<Track*> delivering;
    if (micStarted) delivering.push_back(me.get());
    if (tapStarted) delivering.push_back(them.get());
    awaitCaptureUpTo(delivering, end);
    if (micStarted) microphone->stop();
    if (tapStarted) tap->stop();
  }
  // A side that has delivered nothing for a while (a sound server that stalled, went away or
  // is just back, a capture still restarting) still reaches the end of the recording: silence,
  // counted as its gap.
  if (micStarted) me->fillTo(end, kBehind);
  if (tapStarted) them->fillTo(end, kBehind);
  // The recording ends here, also for a capture left running.
  me->endInput();
  them->endInput();
  // A model that is about to be ready still scores the waiting chunks; one still downloading is
  // given up, so stopping never waits minutes for a download.
  model->load().wait_for(std::chrono::seconds(3));
  model->abandon();
  me->finish();
  them->finish();
  double secs = std::max(me->level().second, them->level().second);
  emitLast(Object{{"stopped", Object{{"secs", hundredths(secs)},
                                     {"gaps", Object{{"me", hundredths(me->gaps())}, {"them", hundredths(them->gaps())}}}}}},
           0);
}

}  // namespace orvik::meet
