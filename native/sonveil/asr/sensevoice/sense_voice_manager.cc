#include "sonveil/asr/sensevoice/sense_voice_manager.h"

#include <algorithm>
#include <array>
#include <regex>

#include "sonveil/asr/common/recognizer_inputs.h"
#include "sonveil/asr/ctc/ctc_decoding.h"
#include "sonveil/runtime/audio_converter.h"
#include "sonveil/runtime/prediction_helpers.h"

namespace sonveil {

namespace inputs = recognizer_inputs;

namespace {

constexpr std::array<std::string_view, 6> kLanguageTags = {"zh", "en", "yue", "ja", "ko", "nospeech"};

}  // namespace

SenseVoiceManager::SenseVoiceManager(SenseVoiceModels models, int32_t language, int32_t textNorm)
    : models_(std::move(models)), language_(language), textNorm_(textNorm) {}

std::unique_ptr<SenseVoiceManager> SenseVoiceManager::load(SenseVoiceEncoderPrecision precision,
                                                           ProgressHandler progressHandler,
                                                           const platform::CancellationToken& cancel) {
  return std::make_unique<SenseVoiceManager>(
      SenseVoiceModels::downloadAndLoad(precision, std::move(progressHandler), cancel),
      SenseVoiceConfig::defaultLanguage, SenseVoiceConfig::defaultTextNorm);
}

std::string SenseVoiceManager::transcribe(const std::filesystem::path& audioURL) {
  const std::vector<float> samples = AudioConverter().resampleAudioFile(audioURL);
  return transcribeDetailed(samples).text;
}

std::string SenseVoiceManager::transcribe(std::span<const float> audio) { return transcribeDetailed(audio).text; }

SenseVoiceTranscription SenseVoiceManager::transcribeDetailed(std::span<const float> audio) {
  const std::lock_guard lock(mutex_);
  const MLMultiArrayPtr features =
      inputs::preprocessedFeatures(*models_.preprocessor, audio, SenseVoiceConfig::waveformScale, "SenseVoice");
  const auto [logits, validFrames] = runEncoder(*features);
  return splitTags(decodeRaw(*logits, validFrames));
}

MLDictionaryFeatureProvider SenseVoiceManager::encoderInputs(const MLMultiArray& features, int validFrames,
                                                             int bucket, int32_t language, int32_t textNorm) {
  return MLDictionaryFeatureProvider(
      {{"speech", inputs::paddedFrames(features, validFrames, bucket, SenseVoiceConfig::featureDim)},
       {"speech_lengths", inputs::int32Scalar(validFrames)},
       {"language", inputs::int32Scalar(language)},
       {"textnorm", inputs::int32Scalar(textNorm)}});
}

std::pair<MLMultiArrayPtr, int> SenseVoiceManager::runEncoder(const MLMultiArray& features) const {
  int64_t frames = inputs::frameCount(features, "SenseVoice preprocessor");
  if (frames > SenseVoiceConfig::maxFrames) {
    logger_.warning("Audio exceeds max length; truncating " + std::to_string(frames) + " \u2192 " +
                    std::to_string(SenseVoiceConfig::maxFrames) + " frames");
    frames = SenseVoiceConfig::maxFrames;
  }
  const int valid = static_cast<int>(frames);
  const int bucket = SenseVoiceConfig::pickBucket(valid);
  const auto output = models_.encoder->prediction(encoderInputs(features, valid, bucket, language_, textNorm_));
  return {inputs::requiredOutput(*output, "ctc_logits", "SenseVoice encoder produced no `ctc_logits`"),
          valid + SenseVoiceConfig::numQueryTokens};
}

std::vector<int64_t> SenseVoiceManager::collapse(const std::vector<int>& ids) {
  std::vector<int64_t> kept;
  std::optional<int> previous;
  for (int id : ids) {
    if (id != SenseVoiceConfig::blankId && id != previous) kept.push_back(id);
    previous = id;
  }
  return kept;
}

std::string SenseVoiceManager::decodeRaw(const MLMultiArray& logits, int validFrames) const {
  const int64_t positions = logits.shape().size() >= 2 ? logits.shape()[1] : 0;
  const int frames = static_cast<int>(std::min<int64_t>(positions, validFrames));
  return decodeCtcTokenIds(collapse(LogitsArgmax::argmaxPerFrame(logits, frames)), models_.vocabulary);
}

SenseVoiceTranscription SenseVoiceManager::splitTags(const std::string& raw) {
  static const std::regex tagPattern(R"(<\|([^|]*)\|>)");
  SenseVoiceTranscription result;
  for (auto it = std::sregex_iterator(raw.begin(), raw.end(), tagPattern); it != std::sregex_iterator(); ++it) {
    result.tags.push_back((*it)[1].str());
  }
  result.text = inputs::trimSpacesAndTabs(std::regex_replace(raw, tagPattern, ""));
  for (const auto& tag : result.tags) {
    if (std::find(kLanguageTags.begin(), kLanguageTags.end(), tag) != kLanguageTags.end()) {
      result.language = tag;
      break;
    }
  }
  if (!result.language && !result.tags.empty()) result.language = result.tags.front();
  return result;
}

}  // namespace sonveil
