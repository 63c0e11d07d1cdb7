#pragma once

#include <atomic>
#include <filesystem>
#include <latch>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "meet/mic.h"
#include "meet/speech_model_loader.h"
#include "meet/tap.h"
#include "meet/track.h"
#include "platform/audio/audio_system.h"
#include "platform/concurrency/serial_queue.h"

namespace orvik::meet {

// The serial queue every change of the microphone, the tap, the pause state and stop runs on.
platform::SerialQueue& ctl();

// State of one recording, alive until the process exits. The flags are read and written only on
// ctl(), except that start-up sets micStarted and tapStarted before any handler exists.
struct Recording {
  std::filesystem::path dir;
  std::optional<std::string> mic;  // the UID asked for
  bool room = false;

  std::shared_ptr<SpeechModelLoader> model;
  std::shared_ptr<Track> me, them;
  bool micAllowed = false;
  std::unique_ptr<Mic> microphone;
  std::unique_ptr<Tap> tap;

  // Set once by stop(); every delayed or listener action then does nothing.
  std::atomic<bool> stopped = false;
  bool micStarted = false;
  bool tapStarted = false;
  bool warnedMissingMic = false;
  // The sound server went away and is not back yet: nothing is captured meanwhile.
  bool serverGone = false;
  std::set<platform::audio::DeviceId> rateListened;
  // A microphone try is scheduled, and the number of the try: changes noticed before it runs
  // join it (one restart, one "input" line) and start the count again.
  bool micRestartPending = false;
  int micRestartAttempt = 0;
  // The output last reported, with its device: an output change whose report would repeat it
  // writes nothing. Forgotten when the sound server goes.
  std::optional<std::pair<platform::audio::DeviceId, std::string>> outputReported;

  // (Re)starts the microphone on the device asked for or the default one and reports it.
  // Throws CaptureError. On ctl().
  void startMic();
  // The device the microphone should run on now.
  platform::audio::DeviceId wantedMic();
  // One try of startMic 0.4 s from now (or the one already scheduled); on failure the next, up
  // to attempt 6.
  void restartMic(int attempt);
  // Writes the "output" line, unless it would repeat the last one for the same device. On ctl().
  void reportOutput();
  // One rebuild of the tap 0.4 s from now; on failure the next, up to attempt 6.
  void rebuildTap(int attempt);
  // After an output change, once the output has settled (0.6 s from now, then 0.4 s apart): a
  // switch that failed is tried again, up to attempt 6, the old capture going on meanwhile; the
  // output is reported; the capture a switch replaced goes once the new one has delivered
  // (looked at `waited` times so far).
  void settleTap(int attempt, int waited = 0);

  // Device and sound-server listeners, all delivered on ctl().
  void installListeners();
  // The threads of the running recording, made before it says it is ready (a thread that could
  // not be made later would end it), each idle until run(): the reader of "pause", "resume" and
  // "stop" lines from `fd` (its end stops the recording), the hand-over of SIGTERM and SIGINT
  // (also those caught since start-up), the level clock and the stop's own watch.
  void prepareRun(int fd);
  // Lets them go: lines and signals take effect, a "level" line comes every second.
  void run();

  // Asks for the end of the recording: stop() on ctl(), or from the stop's watch when ctl() has
  // not begun it soon (ctl() may wait on a sound server that does not answer). Any thread.
  void requestStop();
  // Ends the recording: one "stopped" line, closed files, exit 0. On ctl() (`onCtl`), where it
  // first stops the capture; elsewhere the capture is left to the exit. A later call does
  // nothing.
  void stop(bool onCtl = true);

 private:
  void startInputReader(int fd);
  void startLevelClock();

  std::atomic<bool> stopping_ = false;
  // Opened by run(); the prepared threads wait for it.
  std::latch running_{1};
  // Counted down by the first requestStop().
  std::latch stopAsked_{1};
  std::atomic<bool> askedToStop_ = false;
};

}  // namespace orvik::meet
