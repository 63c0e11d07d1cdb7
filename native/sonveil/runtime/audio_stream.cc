#include "sonveil/runtime/audio_stream.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <thread>

namespace sonveil {
namespace {

const char* caseName(AudioStreamError::Case c) {
  switch (c) {
    case AudioStreamError::Case::bufferTooSmall: return "bufferTooSmall";
    case AudioStreamError::Case::invalidChunkSkip: return "invalidChunkSkip";
    case AudioStreamError::Case::invalidChunkDuration: return "invalidChunkDuration";
  }
  return "";
}

// Nearest integer, halves away from zero.
std::int64_t roundedSamples(double value) { return static_cast<std::int64_t>(std::llround(value)); }

}  // namespace

AudioStreamError::AudioStreamError(Case c)
    : EngineErrorOf(c, Kind::invalidConfiguration, caseName(c), caseName(c)) {}

AudioStream::AudioStream(double chunkDuration, std::optional<double> chunkSkip,
                         double streamStartTime, AudioStreamChunkingStrategy chunkingStrategy,
                         AudioStreamStartupStrategy startupStrategy, double sampleRate,
                         std::optional<double> bufferCapacitySeconds)
    : sampleRate_(sampleRate),
      chunkDuration_(chunkDuration),
      chunkSkip_(chunkSkip.value_or(chunkDuration)),
      chunkingStrategy_(chunkingStrategy),
      converter_(sampleRate, false) {
  chunkSize_ = roundedSamples(chunkDuration_ * sampleRate_);
  skipSize_ = roundedSamples(chunkSkip_ * sampleRate_);
  if (!(chunkSize_ >= 1)) throw AudioStreamError(AudioStreamError::Case::invalidChunkDuration);
  if (skipSize_ < 1 || skipSize_ > chunkSize_) {
    throw AudioStreamError(AudioStreamError::Case::invalidChunkSkip);
  }
  const std::int64_t capacity =
      roundedSamples(bufferCapacitySeconds.value_or(chunkSkip_ + chunkDuration_) * sampleRate_);
  if (capacity < chunkSize_) throw AudioStreamError(AudioStreamError::Case::bufferTooSmall);
  buffer_.assign(static_cast<std::size_t>(capacity), 0.0f);

  switch (startupStrategy) {
    case AudioStreamStartupStrategy::startSilent:
      writeIndex_ = chunkSize_ - skipSize_;
      temporaryChunkSize_ = chunkSize_;
      bufferStartTime_ = streamStartTime - (chunkDuration_ - chunkSkip_);
      break;
    case AudioStreamStartupStrategy::rampUpChunkSize:
      temporaryChunkSize_ = skipSize_;
      bufferStartTime_ = streamStartTime;
      break;
    case AudioStreamStartupStrategy::waitForFullChunk:
      temporaryChunkSize_ = chunkSize_;
      bufferStartTime_ = streamStartTime;
      break;
  }
}

bool AudioStream::hasNewChunk() const {
  std::shared_lock lock(mutex_);
  return writeIndex_ >= temporaryChunkSize_;
}

void AudioStream::bind(Callback callback) {
  std::unique_lock lock(mutex_);
  callback_ = std::move(callback);
}

void AudioStream::bindDetached(DetachedCallback callback) {
  bind([callback = std::move(callback)](const std::vector<float>& chunk, double start) {
    std::thread([callback, chunk, start] { callback(chunk, start); }).detach();
  });
}

void AudioStream::unbind() {
  std::unique_lock lock(mutex_);
  callback_ = nullptr;
}

AudioStream::Callback AudioStream::currentCallback() const {
  std::shared_lock lock(mutex_);
  return callback_;
}

std::int64_t AudioStream::prepareToAppendAndReturnNumAdded(std::int64_t count,
                                                           std::int64_t cappingWriteIndexAt,
                                                           std::int64_t shiftWriteIndexTo) {
  std::int64_t end = writeIndex_ + count;
  if (end > cappingWriteIndexAt) {
    forgetOldest(end - shiftWriteIndexTo);
    end = shiftWriteIndexTo;
  }
  if (end <= 0) {
    writeIndex_ = end;
    return 0;
  }
  if (writeIndex_ >= 0) return count;
  // The first -writeIndex of the new samples fall before the buffer.
  const std::int64_t stored = count + writeIndex_;
  writeIndex_ = 0;
  return stored;
}

void AudioStream::forgetOldest(std::int64_t count) {
  if (count < writeIndex_) {
    std::memmove(buffer_.data(), buffer_.data() + count,
                 static_cast<std::size_t>(writeIndex_ - count) * sizeof(float));
  }
  writeIndex_ -= count;
  bufferStartTime_ += static_cast<double>(count) / sampleRate_;
}

std::int64_t AudioStream::writeLimit() const {
  return chunkingStrategy_ == AudioStreamChunkingStrategy::useMostRecent ? temporaryChunkSize_
                                                                         : capacity();
}

void AudioStream::append(const float* samples, std::int64_t count) {
  const std::int64_t stored = prepareToAppendAndReturnNumAdded(count, capacity(), writeLimit());
  if (stored > 0) {
    std::memcpy(buffer_.data() + writeIndex_, samples + (count - stored),
                static_cast<std::size_t>(stored) * sizeof(float));
    writeIndex_ += stored;
  }
}

void AudioStream::appendZeros(std::int64_t count, std::int64_t beforeAdding) {
  const std::int64_t stored = prepareToAppendAndReturnNumAdded(
      count, capacity() - beforeAdding, writeLimit() - beforeAdding);
  if (stored > 0) {
    std::fill_n(buffer_.data() + writeIndex_, stored, 0.0f);
    writeIndex_ += stored;
  }
}

void AudioStream::store(std::span<const float> samples, std::optional<double> atTime) {
  if (samples.empty()) return;
  const auto n = static_cast<std::int64_t>(samples.size());
  std::unique_lock lock(mutex_);
  if (atTime) {
    const std::int64_t expectedEnd = roundedSamples(bufferStartTime_ * sampleRate_) + writeIndex_ + n;
    const std::int64_t target = roundedSamples(sampleRate_ * *atTime);
    const std::int64_t gap = target - expectedEnd;
    if (gap >= 1) {
      appendZeros(gap, n);
    } else if (gap < 0) {
      writeIndex_ += gap;
      if (writeIndex_ < 0) {
        bufferStartTime_ += static_cast<double>(writeIndex_) / sampleRate_;
        writeIndex_ = 0;
      }
    }
  }
  append(samples.data(), n);
}

std::optional<AudioStream::Chunk> AudioStream::takeChunk() {
  std::unique_lock lock(mutex_);
  if (writeIndex_ < temporaryChunkSize_) return std::nullopt;
  const std::int64_t size = temporaryChunkSize_;
  Chunk chunk;
  if (chunkingStrategy_ == AudioStreamChunkingStrategy::useFixedSkip) {
    chunk.first.assign(buffer_.begin(), buffer_.begin() + size);
    chunk.second = bufferStartTime_;
  } else {
    chunk.first.assign(buffer_.begin() + (writeIndex_ - size), buffer_.begin() + writeIndex_);
    chunk.second = bufferStartTime_ + static_cast<double>(writeIndex_ - size) / sampleRate_;
  }
  if (size == chunkSize_) {
    forgetOldest(chunkingStrategy_ == AudioStreamChunkingStrategy::useFixedSkip
                     ? skipSize_
                     : writeIndex_ - (chunkSize_ - skipSize_));
  } else {
    temporaryChunkSize_ = std::min(chunkSize_, temporaryChunkSize_ + skipSize_);
  }
  return chunk;
}

void AudioStream::deliver() {
  Callback callback = currentCallback();
  while (callback && hasNewChunk()) {
    auto chunk = takeChunk();
    if (!chunk) break;
    callback(chunk->first, chunk->second);
    callback = currentCallback();  // a callback may unbind itself
  }
}

void AudioStream::write(std::span<const float> samples, std::optional<double> atTime) {
  if (samples.empty()) return;
  store(samples, atTime);
  deliver();
}

void AudioStream::write(const AudioPCMBuffer& buffer, std::optional<double> atTime) {
  const std::vector<float> samples =
      converter_.isTargetFormat(buffer.format())
          ? converter_.extractFloatArray(buffer)
          : converter_.convertBuffer(buffer, converter_.targetFormat());
  write(std::span<const float>(samples), atTime);
}

void AudioStream::write(const MediaSampleBuffer& sampleBuffer, std::optional<double> atTime) {
  const std::vector<float> samples = converter_.convertBuffer(
      converter_.extractAVAudioPCMBuffer(sampleBuffer), converter_.targetFormat());
  write(std::span<const float>(samples), atTime);
}

std::optional<AudioStream::Chunk> AudioStream::readChunkIfAvailable() {
  if (!hasNewChunk()) return std::nullopt;
  return takeChunk();
}

}  // namespace sonveil
