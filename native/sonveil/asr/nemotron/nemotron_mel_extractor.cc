#include "sonveil/asr/nemotron/nemotron_mel_extractor.h"

#include <stdexcept>

namespace sonveil {

NemotronMelExtractor NemotronMelExtractor::standard(int nMels) {
  NemotronMelExtractor extractor;
  extractor.mel = std::make_shared<AudioMelSpectrogram>(16000, nMels, /*nFFT=*/512, /*hopLength=*/160,
                                                        /*winLength=*/400, /*preemph=*/0.97f, /*padTo=*/0,
                                                        /*logFloor=*/5.9604645e-8f,
                                                        AudioMelSpectrogram::LogFloorMode::additive,
                                                        /*windowPeriodic=*/false);
  extractor.nMels = nMels;
  extractor.hopLength = 160;
  return extractor;
}

coreml::MLMultiArrayPtr NemotronMelExtractor::melSpectrogram(std::span<const float> samples) const {
  const AudioMelSpectrogram::FlatResult result =
      mel->computeFlatTransposed(samples, 0.0f, AudioMelSpectrogram::PaddingMode::center);
  const int64_t frames = result.numFrames;
  if (static_cast<int64_t>(result.mel.size()) != frames * nMels) {
    throw std::logic_error("NemotronMelExtractor: nMels differs from the spectrogram's band count");
  }
  auto array = coreml::MLMultiArray::make({1, nMels, frames}, coreml::DataType::Float32);
  float* out = array->data<float>();
  const float* in = result.mel.data();
  // Frame-major in, bin-major out.
  for (int64_t f = 0; f < frames; ++f) {
    for (int64_t m = 0; m < nMels; ++m) out[m * frames + f] = in[f * nMels + m];
  }
  return array;
}

}  // namespace sonveil
