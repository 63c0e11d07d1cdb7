#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "platform/concurrency/cancellation.h"
#include "platform/concurrency/channel.h"

namespace sonveil::PocketTtsSynthesizer {

// 80 ms of 24 kHz mono audio.
struct AudioFrame {
  std::vector<float> samples;  // 1920
  int frameIndex = 0;          // step within its chunk
  int chunkIndex = 0;
  int chunkCount = 0;
  std::optional<int> utteranceIndex;  // sessions only
};

// Frames produced by one generation thread and read by one consumer. Buffering is unbounded,
// so generation never waits for the reader. Stopping (cancel() or destroying the stream)
// cancels the producer, which ends after the frame in progress; the destructor waits for it.
class FrameStream {
 public:
  using Yield = std::function<void(AudioFrame)>;
  // Returns to end the stream normally, throws to end it with that failure.
  using Producer = std::function<void(const Yield& yield, const platform::CancellationToken& cancel)>;

  FrameStream() = default;
  // Runs `producer` on a new thread with `token` (cancelled by stopping the stream).
  static FrameStream start(Producer producer, platform::CancellationToken token = {});
  // A stream that ends at once.
  static FrameStream finished();

  FrameStream(FrameStream&&) noexcept = default;
  FrameStream& operator=(FrameStream&& other) noexcept;
  FrameStream(const FrameStream&) = delete;
  FrameStream& operator=(const FrameStream&) = delete;
  ~FrameStream();

  // The next frame; none once the stream has ended; rethrows the failure that ended it after
  // the frames made before it.
  std::optional<AudioFrame> next();
  // All remaining frames (rethrowing a failure).
  std::vector<AudioFrame> collect();
  // Stops generation; frames not yet read may still come out of next().
  void cancel();
  // Stops generation and waits for the producer to end.
  void stopAndJoin();
  // The producer's token: cancelling it stops generation like cancel().
  platform::CancellationToken token() const { return token_; }

 private:
  std::shared_ptr<platform::Channel<AudioFrame>> channel_;
  platform::CancellationToken token_;
  std::thread thread_;
};

}  // namespace sonveil::PocketTtsSynthesizer
