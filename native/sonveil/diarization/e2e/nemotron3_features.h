#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "sonveil/diarization/e2e/nemotron3_config.h"
#include "sonveil/runtime/audio_mel_spectrogram.h"

namespace sonveil {

// One chunk window of mel frames, zero-extended to chunkMelFrames frames; offsets and length
// in mel frames. The core is length - leftOffset - rightOffset frames.
struct Nemotron3Window {
  std::vector<float> features;
  std::int64_t length = 0;
  std::int64_t leftOffset = 0;
  std::int64_t rightOffset = 0;
};

// The Nemotron 3 log-mel front end: 16 kHz, 128 bins, FFT 512, hop 160, window 400, no frame
// rounding, additive floor 2^-24, symmetric window, with the given pre-emphasis.
AudioMelSpectrogram makeNemotron3MelSpectrogram(float preemph);

// Streaming mel frames and windows with bounded memory: a frame is computed once all samples
// of its FFT frame have arrived, a window once its core and whole right context exist (or, at
// the end, whatever is left). Windows equal those of the whole-buffer loader.
class Nemotron3StreamingFrontend {
 public:
  explicit Nemotron3StreamingFrontend(Nemotron3Config config);

  void append(std::span<const float> samples);
  std::optional<Nemotron3Window> nextChunk(bool final);
  void reset();

  std::int64_t samplesReceived() const { return samplesReceived_; }
  std::int64_t melFramesComputed() const { return melFramesComputed_; }
  std::int64_t nextCoreMel() const { return nextCoreMel_; }
  std::size_t bufferedSamples() const { return audio_.size(); }
  std::size_t cachedMelValues() const { return melCache_.size(); }

 private:
  void computeMel(bool final);

  Nemotron3Config config_;
  AudioMelSpectrogram mel_;
  float preemph_ = 0.97f;
  std::vector<float> audio_;
  std::int64_t audioStart_ = 0;
  std::int64_t samplesReceived_ = 0;
  std::vector<float> melCache_;
  std::int64_t melCacheStart_ = 0;
  std::int64_t melFramesComputed_ = 0;
  std::int64_t nextCoreMel_ = 0;
};

// Walks the mel frames of a whole buffer window by window.
class Nemotron3FeatureLoader {
 public:
  Nemotron3FeatureLoader(const Nemotron3Config& config, std::vector<float> featSeq, std::int64_t featLength,
                         std::int64_t featSeqLength);
  std::optional<Nemotron3Window> next();

 private:
  std::int64_t lcMel_, rcMel_, coreMel_, melFeatures_, capacityMel_;
  std::vector<float> featSeq_;
  std::int64_t featLength_, featSeqLength_;
  std::int64_t startFeat_ = 0;
};

}  // namespace sonveil
