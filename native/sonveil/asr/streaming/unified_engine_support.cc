#include "sonveil/asr/streaming/unified_engine_support.h"

#include <algorithm>

#include "sonveil/asr/streaming/unified_config.h"
#include "sonveil/runtime/prediction_helpers.h"
#include "sonveil/runtime/shared_errors.h"

namespace sonveil::UnifiedEngineSupport {

StreamParts streamParts(const UnifiedModels* models, const UnifiedConfig& config, int64_t windowSamples) {
  if (models == nullptr) return {};
  return {std::make_shared<UnifiedRnntDecoder>(models->decoder, models->jointDecision, config),
          std::make_shared<const UnifiedMelExtractor>(UnifiedMelExtractor::make(config.melFeatures, windowSamples))};
}

EncodedWindow encodeWindow(EngineLock::Hold& hold, const UnifiedMelExtractor& melExtractor,
                           const coreml::MLModel& encoder, const EncoderPrediction& prediction,
                           std::span<const float> audio) {
  std::vector<float> window(static_cast<std::size_t>(melExtractor.windowSamples), 0.0f);
  const auto count = std::min<int64_t>(static_cast<int64_t>(audio.size()), melExtractor.windowSamples);
  std::copy_n(audio.begin(), count, window.begin());
  auto [mel, length] = melExtractor.features(window, count);
  auto inputs = std::make_shared<const UnifiedEncoderFeatureProvider>(std::move(mel), std::move(length));

  const auto output = hold.unlocked([&] { return predictWith(prediction, encoder, inputs); });
  EncodedWindow result;
  result.encoded = output ? output->multiArray("encoder") : nullptr;
  const coreml::MLMultiArrayPtr encodedLength = output ? output->multiArray("encoder_length") : nullptr;
  if (!result.encoded || !encodedLength || encodedLength->count() < 1) {
    throw ASRError::processingFailed("Unified encoder failed to produce output");
  }
  if (result.encoded->shape().size() != 3) throw ASRError::processingFailed("Unified encoder output is not [1, D, T]");
  result.validFrames =
      std::clamp<int64_t>(static_cast<int64_t>(encodedLength->value(0)), 0, result.encoded->shape()[2]);
  return result;
}

std::string pieceText(const std::string& piece) {
  static const std::string kWordMark = "\u2581";
  std::string text;
  for (std::size_t at = 0; at < piece.size();) {
    if (piece.compare(at, kWordMark.size(), kWordMark) == 0) {
      text += ' ';
      at += kWordMark.size();
    } else {
      text += piece[at++];
    }
  }
  return text;
}

void appendTiming(std::vector<TokenTiming>& timings, TokenTiming timing) {
  if (!timings.empty() && timing.startTime < timings.back().endTime) {
    timings.back().endTime = std::max(timing.startTime, timings.back().startTime);
  }
  timings.push_back(std::move(timing));
}

std::string trimSpacesAndTabs(const std::string& text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  const auto last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

}  // namespace sonveil::UnifiedEngineSupport
