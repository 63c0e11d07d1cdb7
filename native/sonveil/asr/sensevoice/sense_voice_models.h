#pragma once

#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "platform/concurrency/cancellation.h"
#include "platform/coreml/ml_model.h"
#include "platform/coreml/ml_model_configuration.h"
#include "sonveil/asr/ctc/ctc_models.h"
#include "sonveil/asr/sensevoice/sense_voice_config.h"
#include "sonveil/hub/download_progress.h"

namespace sonveil {

// One loaded SenseVoice model set (preprocessor, CTC encoder, vocabulary). Immutable once built.
struct SenseVoiceModels {
  using ModelPtr = std::shared_ptr<coreml::MLModel>;

  ModelPtr preprocessor;
  ModelPtr encoder;
  CtcVocabulary vocabulary;

  static std::string encoderName(SenseVoiceEncoderPrecision precision);
  static coreml::MLComputeUnits encoderComputeUnits(SenseVoiceEncoderPrecision precision);
  // The preprocessor and encoder bundles of the precision and "vocab.json".
  static std::set<std::string> requiredFiles(SenseVoiceEncoderPrecision precision);
  // <Application Support>/Sonveil/Models, where the hub keeps every recognizer's folder.
  static std::filesystem::path modelsRootDirectory();
  // <models root>/sensevoice-small.
  static std::filesystem::path defaultDirectory();

  static SenseVoiceModels load(const std::filesystem::path& directory, SenseVoiceEncoderPrecision precision);
  static SenseVoiceModels downloadAndLoad(SenseVoiceEncoderPrecision precision,
                                          ProgressHandler progressHandler = nullptr,
                                          const platform::CancellationToken& cancel = platform::CancellationToken());
  static std::filesystem::path download(SenseVoiceEncoderPrecision precision, bool force = false,
                                        ProgressHandler progressHandler = nullptr,
                                        const platform::CancellationToken& cancel = platform::CancellationToken());
  static bool modelsExist(const std::filesystem::path& directory, SenseVoiceEncoderPrecision precision);
};

}  // namespace sonveil
