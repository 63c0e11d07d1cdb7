#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "meet/capture_error.h"
#include "meet/speech_model.h"
#include "meet/vad_runner.h"
#include "meet/wav_file.h"
#include "platform/audio/audio_system.h"
#include "platform/base/error.h"
#include "platform/concurrency/clock.h"
#include "platform/concurrency/serial_queue.h"
#include "sonveil/runtime/audio_buffer.h"
#include "sonveil/runtime/pcm_converter.h"

namespace orvik::meet {

// The working format: 32-bit float, 16 kHz, mono, non-interleaved.
const sonveil::AudioFormat& target();

// A capture cycle copied off the capture thread; none when the buffer cannot be made.
std::optional<sonveil::AudioPCMBuffer> copy(const platform::audio::BufferList& buffer);

// One side of a recording: captured buffers become a gap-filled 16 kHz WAV file and chunks
// for the side's speech runner. Everything but the file name runs on the side's own queue,
// and the file is written on a thread of its own: a disk that blocks holds up no capture and
// no level reading.
class Track {
 public:
  static constexpr size_t kChunk = 4096;
  // While a capture is being replaced, the newest frames (0.2 s) wait before they go to the
  // file and the speech runner: the longest stretch over which the new capture can still be
  // weighed against the old one.
  static constexpr size_t kHold = 3200;

  // Creates <dir>/<name>.wav; throws TrackError when it cannot. `clock` is the steady clock
  // buffers are timed on (to place the first buffer and to bridge a restart of the capture).
  Track(std::string name, const std::filesystem::path& dir, SpeechModelLoad model,
        platform::Clock& clock = platform::SteadyClock::shared());
  // The same side writing into `file`.
  Track(std::string name, std::filesystem::path url, std::unique_ptr<SampleFile> file, SpeechModelLoad model,
        platform::Clock& clock = platform::SteadyClock::shared());
  ~Track();
  Track(const Track&) = delete;
  Track& operator=(const Track&) = delete;

  const std::string& name() const { return name_; }
  const std::filesystem::path& url() const { return url_; }

  // Hands over one captured buffer (already a copy) with its device sample time, the clock
  // that time belongs to and, when the system says, when its first frame was captured (else
  // its arrival less its length stands for that). Returns at once; the work runs on the side's
  // queue in call order, half a second of buffers at a time (every other call hands
  // over what waits first).
  void add(sonveil::AudioPCMBuffer buffer, std::optional<double> time, CaptureClock clock = 0,
           std::optional<platform::Clock::time_point> captured = std::nullopt);
  // When the newest buffer handed over ends, on the steady clock; none before the first.
  std::optional<platform::Clock::time_point> handedUntil();
  // A new capture is about to take over from the running one (the tap follows the output).
  // Until it has, or for a second at most, the newest samples wait: where the two captures
  // heard the same moment, the file keeps what the louder one heard, once.
  void expectSwitch();
  // Makes the converter for buffers in `format` now rather than on the first buffer, so that
  // what the side needs is in hand before the recording is ready. Throws std::bad_alloc when it
  // cannot be made.
  void expect(const platform::audio::StreamFormat& format);
  // The recording starts now: the file's time zero. The first buffer lands after silence for
  // the time between now and its capture, so a side whose sound comes late stays in step.
  void startNow();
  // Nothing has been captured for more than `after` seconds between the last buffer and `end`
  // (the capture was lost or stalled): silence up to `end` stands for it, counted as a gap.
  void fillTo(platform::Clock::time_point end, double after = 0);
  void setPaused(bool paused);
  // The peak since the previous call (then reset) and the seconds recorded so far.
  std::pair<float, double> level();
  // Seconds of silence inserted for gaps. Waits for the file's writes, which add stretches
  // that could not be written.
  double gaps();
  // The side's end: later buffers are dropped and the runner is flushed. Once.
  void endInput();
  // Closes the side: ends its input, waits for the runner's last piece, closes the file. Once;
  // from one thread.
  void finish();

 private:
  // A captured buffer waiting to be handed to the queue.
  struct Cycle {
    sonveil::AudioPCMBuffer buffer;
    std::optional<double> time;
    CaptureClock clock;
    platform::Clock::time_point captured;
  };
  // Seconds of buffers that wait before the queue takes them in one go: the side's worker wakes
  // twice a second, not once for every capture cycle, writes the file as often, and the speech
  // runner gets two chunks at a time, the second on caches the first made warm. The level
  // line, a pause, a switch and the stop hand over what waits at once.
  static constexpr double kBatchSeconds = 0.5;
  // Hands the waiting buffers to the queue; the caller holds batchMutex_.
  void postBatchLocked();
  // Hands the waiting buffers to the queue ahead of whatever the caller puts on it next.
  void flushBatch();

  void append(const sonveil::AudioPCMBuffer& buffer, std::optional<double> time, CaptureClock clock,
              platform::Clock::time_point captured);
  using Input = std::function<const sonveil::AudioPCMBuffer*(sonveil::PCMConverter::InputStatus&)>;
  void convertInto(const Input& input, uint32_t inFrames);
  void drainConverter();
  // Silence for a stretch nothing was captured in, counted in gaps.
  void fillGap(double seconds);
  void silence(int64_t frames);
  // Converted samples of the capture: the last kHold of them wait in held_, where a new capture
  // that heard the same moment may still replace them.
  void made(const float* samples, size_t n);
  // A new capture began `frames` frames before the old one's end.
  void beginOverlap(int64_t frames);
  // Keeps, block by block over the overlap, what the louder capture heard.
  void settleOverlap();
  // Writes the held samples no switch may still replace.
  void trimHeld();
  // Writes every held sample; with `done`, the switch is over and nothing more is held.
  void releaseHeld(bool done = false);
  // `captured`: samples of a capture, not silence standing for a gap or a late start.
  void write(const float* samples, size_t n, bool captured = true);
  void noticeQuiet(const float* samples, size_t n, bool captured);
  // Hands the samples made since the last call to the file's thread: once per task on the
  // queue, so a batch of buffers costs one write.
  void storeMade();
  // On the file's thread.
  void store(const float* samples, size_t n);
  void payOwed(std::string& error);
  void warn(const std::string& what);

  std::string name_;
  std::filesystem::path url_;
  platform::Clock& clock_;
  std::unique_ptr<SampleFile> file_;  // owned by disk_ once the track exists
  std::unique_ptr<platform::SerialQueue> queue_;
  std::unique_ptr<platform::SerialQueue> disk_;
  std::unique_ptr<VadRunner> runner_;
  bool finished_ = false;  // touched only by finish()

  std::mutex batchMutex_;
  std::vector<Cycle> batch_;  // under batchMutex_
  double batchSeconds_ = 0;   // under batchMutex_
  std::optional<platform::Clock::time_point> handedUntil_;  // under batchMutex_

  // Owned by queue_.
  std::unique_ptr<sonveil::PCMConverter> converter_;
  std::optional<sonveil::AudioFormat> inFormat_;
  float peak_ = 0;
  int64_t frames_ = 0;
  bool paused_ = false;
  bool closed_ = false;
  std::vector<float> pending_;
  std::vector<float> made_;  // converted samples not yet handed to the file's thread
  bool fileOpen_ = true;
  std::optional<double> nextIn_;
  double gapSecs_ = 0;
  // Bridging a capture restart: the clock of the last timed buffer and when the last buffer
  // ended, on the steady clock.
  std::optional<CaptureClock> lastClock_;
  std::optional<platform::Clock::time_point> lastEnd_;
  // The newest samples, not yet written: when the output moves, the old capture may have heard
  // silence where the new one heard the call.
  std::vector<float> held_;
  // When the switch that samples are held for was announced; none while none is under way.
  std::optional<platform::Clock::time_point> announced_;
  // While a new capture's first samples cover time the old one already gave: how many of them
  // are dropped (older than anything held), and the held stretch [overlapAt_, overlapAt_ +
  // overlap_.size() + overlapLeft_) that they are weighed against, with those that came so far.
  int64_t overlapSkip_ = 0;
  size_t overlapAt_ = 0;
  size_t overlapLeft_ = 0;
  std::vector<float> overlap_;
  // Call audio that vanished at a switch: where the last announced switch's new capture starts
  // in the file, while it may still end a stretch of silence, and how many frames' time after
  // the announcement it started; where the captured silence at the end of the file began,
  // after sound; the gap silence written within it; and whether the side has captured sound yet.
  static constexpr double kVanishWindow = 0.25;
  std::optional<int64_t> switchAt_;
  int64_t switchLate_ = 0;
  std::optional<int64_t> quietFrom_;
  int64_t quietGap_ = 0;
  bool heard_ = false;
  // Time zero of the file until the first buffer arrives.
  std::optional<platform::Clock::time_point> startedAt_;
  // Owned by disk_. Frames counted but not in the file: a stretch whose write failed. They go
  // in as silence before anything else once writing works again; one warning a stretch.
  int64_t owed_ = 0;
  bool writeFailing_ = false;
  double failedSecs_ = 0;
};

}  // namespace orvik::meet
