#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/concurrency/cancellation.h"
#include "platform/coreml/ml_feature_value.h"
#include "platform/coreml/ml_multi_array.h"
#include "sonveil/asr/sensevoice/sense_voice_models.h"
#include "sonveil/hub/download_progress.h"
#include "sonveil/runtime/app_logger.h"

namespace sonveil {

struct SenseVoiceTranscription {
  std::string text;  // every "<|...|>" tag removed, trimmed
  std::optional<std::string> language;
  std::vector<std::string> tags;  // tag bodies in order of appearance

  bool operator==(const SenseVoiceTranscription&) const = default;
};

// Speech to text with the SenseVoice models: one CTC pass over at most 1800 frames (longer
// audio is cut with a warning), greedy decoding, and the model's "<|...|>" tags lifted out.
// Calls on one manager run one at a time.
class SenseVoiceManager {
 public:
  SenseVoiceManager(SenseVoiceModels models, int32_t language, int32_t textNorm);

  // Downloads what is missing and loads the precision's set, with the default language and
  // text-normalisation ids.
  static std::unique_ptr<SenseVoiceManager> load(
      SenseVoiceEncoderPrecision precision = SenseVoiceEncoderPrecision::fp16,
      ProgressHandler progressHandler = nullptr,
      const platform::CancellationToken& cancel = platform::CancellationToken());

  const SenseVoiceModels& models() const { return models_; }
  int32_t language() const { return language_; }
  int32_t textNorm() const { return textNorm_; }

  std::string transcribe(const std::filesystem::path& audioURL);
  std::string transcribe(std::span<const float> audio);
  SenseVoiceTranscription transcribeDetailed(std::span<const float> audio);

  // Encoder inputs, public for their tests.
  static coreml::MLDictionaryFeatureProvider encoderInputs(const coreml::MLMultiArray& features, int validFrames,
                                                           int bucket, int32_t language, int32_t textNorm);
  // Retained ids of a greedy CTC walk: not blank and unlike the previous id.
  static std::vector<int64_t> collapse(const std::vector<int>& ids);
  // Tags, clean text and language of a raw transcript.
  static SenseVoiceTranscription splitTags(const std::string& raw);

 private:
  std::pair<coreml::MLMultiArrayPtr, int> runEncoder(const coreml::MLMultiArray& features) const;
  std::string decodeRaw(const coreml::MLMultiArray& logits, int validFrames) const;

  SenseVoiceModels models_;
  int32_t language_;
  int32_t textNorm_;
  std::mutex mutex_;
  AppLogger logger_{"SenseVoiceManager"};
};

}  // namespace sonveil
