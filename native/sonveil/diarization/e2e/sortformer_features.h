#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "sonveil/diarization/e2e/sortformer_config.h"
#include "sonveil/runtime/audio_mel_spectrogram.h"

namespace sonveil {

// The Sortformer log-mel front end: 16 kHz, 128 bands, 512-point FFT, hop 160, window 400,
// pre-emphasis 0.97, no frame rounding, additive floor 2^-24, symmetric window.
AudioMelSpectrogram makeSortformerMelSpectrogram();

// One window of mel frames (frame-major, melFeatures values per frame).
struct SortformerMelWindow {
  std::vector<float> mel;
  std::int64_t melLength = 0;
};

// The live feature stream: mel frames computed as soon as their samples have arrived, and
// chunk windows cut from a rolling feature buffer once their full right context exists.
// Frame for frame it yields the spectrogram of the whole recording. Not synchronized: its
// owner serializes calls.
class SortformerMelStream {
 public:
  explicit SortformerMelStream(SortformerConfig config);

  // Restarts the stream: empty buffers (capacity kept), counters 0, 256 leading zero samples.
  void reset();
  // Appends samples (already at 16 kHz) and counts them; emits nothing.
  void appendSamples(std::span<const float> samples);
  // Emits every mel frame whose samples have all arrived.
  void preprocessAudioToFeatures();
  // Computes exactly n frames over the buffer and drops the samples they consumed.
  void emitMelFrames(std::int64_t n);
  // Pads the end of the audio and emits the remaining frames; once per stream.
  void padAndEmitRemainingMel();
  // The next window [core start - left context, core end + right context), or none while its
  // right context is incomplete.
  std::optional<SortformerMelWindow> nextChunkFeatures();
  // The same window without taking it: a caller whose model call may fail takes it with
  // advanceChunk() only once the call succeeded.
  std::optional<SortformerMelWindow> peekChunkFeatures() const;
  // Takes the window that peekChunkFeatures() shows (nothing when there is none).
  void advanceChunk();
  void reserveFeatureCapacity(std::size_t values) { featureBuffer_.reserve(values); }

  std::int64_t realSamplesReceived() const { return realSamplesReceived_; }
  std::int64_t melFramesEmitted() const { return melFramesEmitted_; }
  bool melInputExhausted() const { return melInputExhausted_; }
  bool warnedDroppedAudio() const { return warnedDroppedAudio_; }
  void setWarnedDroppedAudio(bool warned) { warnedDroppedAudio_ = warned; }
  float lastAudioSample() const { return lastAudioSample_; }
  std::int64_t startFeat() const { return startFeat_; }
  const std::vector<float>& audioBuffer() const { return audioBuffer_; }
  const std::vector<float>& featureBuffer() const { return featureBuffer_; }

 private:
  // End of the next window's core, when its full right context has arrived.
  std::optional<std::int64_t> nextCoreEnd() const;

  SortformerConfig config_;
  AudioMelSpectrogram mel_;
  std::vector<float> audioBuffer_;
  std::int64_t realSamplesReceived_ = 0;
  float lastAudioSample_ = 0.0f;
  std::int64_t melFramesEmitted_ = 0;
  bool melInputExhausted_ = false;
  bool warnedDroppedAudio_ = false;
  std::vector<float> featureBuffer_;
  std::int64_t startFeat_ = 0;
};

// Walks the spectrogram of a whole recording, computed at once, window by window.
class SortformerFeatureLoader {
 public:
  struct Chunk {
    std::vector<float> chunkFeatures;
    std::int64_t chunkLength = 0;
    std::int64_t leftOffset = 0;
    std::int64_t rightOffset = 0;
  };

  SortformerFeatureLoader(const SortformerConfig& config, std::span<const float> audio);

  // The next complete window, or none.
  std::optional<Chunk> next();

  std::int64_t numChunks() const { return numChunks_; }
  std::int64_t featLength() const { return featLength_; }
  std::int64_t featSeqLength() const { return featSeqLength_; }
  const std::vector<float>& featSeq() const { return featSeq_; }

 private:
  std::int64_t numChunks_ = 0;
  std::int64_t lc_, rc_, chunkLen_, melFeatures_;
  std::vector<float> featSeq_;
  std::int64_t featLength_ = 0;
  std::int64_t featSeqLength_ = 0;
  std::int64_t startFeat_ = 0;
  std::int64_t endFeat_ = 0;
};

}  // namespace sonveil
