#pragma once

#include <memory>
#include <span>

#include "platform/coreml/ml_multi_array.h"
#include "sonveil/runtime/audio_mel_spectrogram.h"

namespace sonveil {

// Turns the samples of one chunk into the Nemotron encoders' log-mel input. The spectrogram
// object keeps scratch buffers: copies of an extractor share it, so one caller at a time.
struct NemotronMelExtractor {
  std::shared_ptr<AudioMelSpectrogram> mel;
  int nMels = 128;
  // Informational: the framing follows the hop of `mel`.
  int hopLength = 160;

  // The front end of the Nemotron models: 16 kHz, `nMels` bands, FFT 512, window 400
  // (symmetric), hop 160, pre-emphasis 0.97, additive log floor 2^-24.
  static NemotronMelExtractor standard(int nMels);

  // float32 [1, nMels, F], bin-major, of the samples' centre-padded log-mel (no previous sample
  // for pre-emphasis). F = (samples + 112) / 160 + 1 with the standard settings; empty audio
  // gives one frame of zeros.
  coreml::MLMultiArrayPtr melSpectrogram(std::span<const float> samples) const;
};

}  // namespace sonveil
