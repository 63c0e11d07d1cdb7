#include "sonveil/tts/kokoro/devezi_rir_synthesis_result.h"

#include "sonveil/hub/model_names_synthesis.h"
#include "sonveil/tts/kokoro/variants/devezi_rir_constants.h"

namespace sonveil {

std::string_view DeveziRirStage::bundleName() const {
  namespace names = ModelNames::DeveziRir;
  switch (*this) {
    case albert: return names::albert;
    case postAlbert: return names::postAlbert;
    case alignment: return names::alignment;
    case prosody: return names::prosody;
    case noise: return names::noise;
    case vocoder: return names::vocoder;
    case tail: return names::tail;
  }
  return names::albert;
}

double DeveziRirStageTimings::totalMs() const {
  return albert + postAlbert + alignment + prosody + noise + vocoder + tail + nativeSource + decoder + generator;
}

double DeveziRirSynthesisResult::durationSeconds() const {
  if (sampleRate == 0) return 0;
  return static_cast<double>(samples.size()) / static_cast<double>(sampleRate);
}

DeveziRirSynthesisResult DeveziRirSynthesisResult::concatenating(const std::vector<DeveziRirSynthesisResult>& results) {
  DeveziRirSynthesisResult joined;
  joined.sampleRate = DeveziRirConstants::sampleRate;
  if (results.empty()) return joined;
  joined.sampleRate = results.front().sampleRate;
  joined.usedFastVocoder = true;
  for (const DeveziRirSynthesisResult& r : results) {
    joined.samples.insert(joined.samples.end(), r.samples.begin(), r.samples.end());
    joined.inputIds.insert(joined.inputIds.end(), r.inputIds.begin(), r.inputIds.end());
    joined.predictedDurations.insert(joined.predictedDurations.end(), r.predictedDurations.begin(),
                                     r.predictedDurations.end());
    joined.encoderTokens += r.encoderTokens;
    joined.acousticFrames += r.acousticFrames;
    DeveziRirStageTimings& t = joined.timings;
    t.albert += r.timings.albert;
    t.postAlbert += r.timings.postAlbert;
    t.alignment += r.timings.alignment;
    t.prosody += r.timings.prosody;
    t.noise += r.timings.noise;
    t.vocoder += r.timings.vocoder;
    t.tail += r.timings.tail;
    t.nativeSource += r.timings.nativeSource;
    t.decoder += r.timings.decoder;
    t.generator += r.timings.generator;
    joined.usedFastVocoder = joined.usedFastVocoder && r.usedFastVocoder;
  }
  return joined;
}

}  // namespace sonveil
