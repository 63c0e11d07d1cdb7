#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include "sonveil/diarization/e2e/lseend_model.h"
#include "sonveil/runtime/audio_converter.h"
#include "sonveil/runtime/audio_mel_spectrogram.h"

namespace sonveil {

// A flat float queue that hands out fixed windows: a chunk plus left and right context, the
// left context present as zeros at the start. Counts are in floats (frames x stride).
struct StreamingChunkQueue {
  std::int64_t stride = 1;
  std::int64_t contextFloats = 0;
  std::int64_t chunkFloats = 0;
  std::int64_t paddedChunkFloats = 0;
  std::int64_t leftContextFloats = 0;
  std::int64_t head = 0;
  std::vector<float> buffer;

  StreamingChunkQueue(std::int64_t chunkLength, std::int64_t leftContextLength, std::int64_t rightContextLength,
                      std::int64_t stride);

  // Drops the consumed prefix only when the buffer would have to grow.
  void append(std::span<const float> values);
  void appendRepeated(float value, std::int64_t count);
  std::int64_t unreadFloats() const { return static_cast<std::int64_t>(buffer.size()) - head; }
  bool isEmpty() const { return buffer.empty(); }
  bool hasChunk() const { return unreadFloats() >= paddedChunkFloats; }
  std::int64_t readyChunks() const;
  // One window; the read position advances by one chunk.
  std::optional<std::vector<float>> popNextChunk();
  // Every complete chunk at once, with the context of the first and the last.
  std::optional<std::vector<float>> popAllChunks();
  void reset();
};

// Audio in, LS-EEND model inputs out: resampling, log10 mel with a running mean
// normalisation, chunking with context, and the one reusable LSEENDInput. Every operation
// holds the provider's lock.
class LSEENDFeatureProvider {
 public:
  struct Snapshot {
    LSEENDState state;  // an independent copy
    StreamingChunkQueue melQueue;
    StreamingChunkQueue audioQueue;
    std::vector<float> cmnMean;
    std::int64_t cmnCount;
    std::int64_t decoderMaskEnd;
  };

  // With a snapshot, its queues and statistics, and its own state tensors (not copied).
  // Throws LSEENDError::initializationFailed for metadata that fails validate().
  LSEENDFeatureProvider(const LSEENDMetadata& metadata, std::optional<Snapshot> restoringFrom = std::nullopt);

  std::int64_t readyChunks() const;
  // Without a rate the samples are at the model's rate; a resampling failure appends nothing.
  void enqueueAudio(std::span<const float> samples, std::optional<double> sampleRate, bool eagerPreprocessing);
  // Reads and resamples the file before taking the lock; returns the samples appended.
  std::int64_t enqueueAudioFile(const std::filesystem::path& file);
  // The same for samples already read, under one hold of the lock.
  std::int64_t enqueueSamplesAndProcess(std::span<const float> samples);
  // Silence that releases what the context and the convolution delay hold back, rounded up
  // to whole chunks; with `flush` it is turned into mel frames at once.
  void drainRightContextWithSilence(bool flush);
  // The shared input filled with the next chunk, or null.
  LSEENDInput* emitNextChunk();
  Snapshot takeSnapshot() const;
  void rollback(Snapshot snapshot, bool keepingState);
  void reset();

  const LSEENDMetadata& metadata() const { return metadata_; }
  std::int64_t flushSampleCount() const { return flushSampleCount_; }
  // Copies for tests and diagnostics.
  StreamingChunkQueue melQueue() const;
  StreamingChunkQueue audioQueue() const;
  std::int64_t cmnCount() const;
  std::int64_t decoderMaskEnd() const;
  const AudioConverter& converter() const { return converter_; }

 private:
  void processAudioQueueLocked();

  LSEENDMetadata metadata_;
  AudioMelSpectrogram melSpectrogram_;
  AudioConverter converter_;
  std::unique_ptr<LSEENDInput> input_;
  StreamingChunkQueue melQueue_;
  StreamingChunkQueue audioQueue_;
  std::vector<float> cmnMean_;
  std::int64_t cmnCount_ = 0;
  std::int64_t decoderMaskEnd_ = 0;
  mutable std::mutex lock_;
  float log10Scale_;
  std::vector<float> decoderMask_;
  std::int64_t flushSampleCount_;
  std::int64_t chunkFrames_;
  std::int64_t nMels_;
};

}  // namespace sonveil
