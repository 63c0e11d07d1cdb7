#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <shared_mutex>
#include <span>
#include <utility>
#include <vector>

#include "sonveil/runtime/audio_buffer.h"
#include "sonveil/runtime/audio_converter.h"
#include "sonveil/runtime/engine_error.h"

namespace sonveil {

enum class AudioStreamChunkingStrategy { useFixedSkip, useMostRecent };
enum class AudioStreamStartupStrategy { startSilent, rampUpChunkSize, waitForFullChunk };

enum class AudioStreamErrorCase { bufferTooSmall, invalidChunkSkip, invalidChunkDuration };

class AudioStreamError : public EngineErrorOf<AudioStreamError, AudioStreamErrorCase> {
 public:
  explicit AudioStreamError(Case c);
  bool operator==(const AudioStreamError& other) const { return errorCase() == other.errorCase(); }
};

// Cuts a live stream into chunks of `chunkDuration` seconds every `chunkSkip` seconds, each with
// the stream time of its first sample; pushed to a bound callback or pulled by the caller.
// Serves one writer and one chunk consumer at a time; callbacks run on the writing thread
// outside the stream's lock, so they may bind, unbind or pull.
class AudioStream {
 public:
  // May throw; a failure stops delivery and fails the write that drove it.
  using Callback = std::function<void(const std::vector<float>& chunk, double startTime)>;
  using DetachedCallback = std::function<void(std::vector<float> chunk, double startTime)>;
  using Chunk = std::pair<std::vector<float>, double>;

  // chunkSkip absent: equal to chunkDuration. bufferCapacitySeconds absent: skip + duration.
  // Throws AudioStreamError.
  AudioStream(double chunkDuration, std::optional<double> chunkSkip, double streamStartTime,
              AudioStreamChunkingStrategy chunkingStrategy,
              AudioStreamStartupStrategy startupStrategy, double sampleRate,
              std::optional<double> bufferCapacitySeconds = std::nullopt);

  double sampleRate() const { return sampleRate_; }
  double chunkDuration() const { return chunkDuration_; }
  double chunkSkip() const { return chunkSkip_; }
  std::int64_t chunkSize() const { return chunkSize_; }
  std::int64_t skipSize() const { return skipSize_; }
  AudioStreamChunkingStrategy chunkingStrategy() const { return chunkingStrategy_; }
  double chunkOverlap() const { return chunkDuration_ - chunkSkip_; }
  std::int64_t overlapSize() const { return chunkSize_ - skipSize_; }
  std::int64_t capacity() const { return static_cast<std::int64_t>(buffer_.size()); }
  bool hasNewChunk() const;

  void bind(Callback callback);
  // Each chunk handed over as another growable float collection.
  template <class Collection>
  void bindAs(std::function<void(Collection, double)> callback) {
    bind([callback = std::move(callback)](const std::vector<float>& chunk, double start) {
      callback(Collection(chunk.begin(), chunk.end()), start);
    });
  }
  // Each chunk runs the callback on a thread of its own; delivery does not wait for it.
  void bindDetached(DetachedCallback callback);
  void unbind();

  // `atTime` is the stream time just after the last written sample: a later time inserts
  // silence, an earlier one overwrites the newest stored samples.
  void write(std::span<const float> samples, std::optional<double> atTime = std::nullopt);
  // Converted to the stream's format first; conversion errors (AudioConverterError) store nothing.
  void write(const AudioPCMBuffer& buffer, std::optional<double> atTime = std::nullopt);
  void write(const MediaSampleBuffer& sampleBuffer, std::optional<double> atTime = std::nullopt);

  std::optional<Chunk> readChunkIfAvailable();
  template <class F>
  auto withChunkIfAvailable(F&& body)
      -> std::optional<decltype(body(std::declval<std::vector<float>>(), 0.0))> {
    auto chunk = readChunkIfAvailable();
    if (!chunk) return std::nullopt;
    return body(std::move(chunk->first), chunk->second);
  }

 private:
  std::int64_t prepareToAppendAndReturnNumAdded(std::int64_t count, std::int64_t cappingWriteIndexAt,
                                                std::int64_t shiftWriteIndexTo);
  void forgetOldest(std::int64_t count);
  void append(const float* samples, std::int64_t count);
  void appendZeros(std::int64_t count, std::int64_t beforeAdding);
  std::int64_t writeLimit() const;
  void store(std::span<const float> samples, std::optional<double> atTime);
  std::optional<Chunk> takeChunk();
  void deliver();
  Callback currentCallback() const;

  double sampleRate_;
  double chunkDuration_;
  double chunkSkip_;
  std::int64_t chunkSize_;
  std::int64_t skipSize_;
  AudioStreamChunkingStrategy chunkingStrategy_;
  std::int64_t writeIndex_ = 0;
  Callback callback_;
  std::int64_t temporaryChunkSize_ = 0;
  double bufferStartTime_ = 0;
  std::vector<float> buffer_;
  mutable std::shared_mutex mutex_;
  AudioConverter converter_;
};

}  // namespace sonveil
