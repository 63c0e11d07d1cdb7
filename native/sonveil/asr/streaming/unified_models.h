#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "platform/coreml/ml_model.h"
#include "platform/coreml/ml_model_configuration.h"
#include "sonveil/asr/common/parakeet_vocabulary.h"
#include "sonveil/asr/streaming/streaming_model_source.h"
#include "sonveil/asr/streaming/unified_config.h"
#include "sonveil/asr/streaming/unified_encoder_precision.h"
#include "sonveil/runtime/app_logger.h"
#include "sonveil/runtime/tokenizer.h"

namespace sonveil {

// The loaded models of a Parakeet Unified engine (offline or streaming, by the encoder file):
// read-only, shared by every stream on them.
struct UnifiedModels {
  std::shared_ptr<coreml::MLModel> encoder;
  std::shared_ptr<coreml::MLModel> decoder;
  std::shared_ptr<coreml::MLModel> jointDecision;
  std::shared_ptr<const Tokenizer> tokenizer;
  // The vocabulary's pieces by id, for the offline engine's seam repair and timings.
  std::shared_ptr<const ParakeetVocabulary> vocabulary;

  // The folder's encoder file with `configuration` (the int8 encoder is not offered the GPU, and
  // its failure is logged at error level before it is thrown), the decoder and the joint
  // decision on the CPU only, and "vocab.json".
  static UnifiedModels load(const std::filesystem::path& folder, const std::string& encoderFile,
                            const coreml::MLModelConfiguration& configuration, UnifiedEncoderPrecision precision,
                            const AppLogger& logger);

  // The streaming encoder of the preset with the rest of the set, logging as the engine does.
  static UnifiedModels loadStreaming(const std::filesystem::path& folder, const UnifiedConfig& config,
                                     UnifiedEncoderPrecision precision,
                                     const coreml::MLModelConfiguration& configuration, const AppLogger& logger);
  // The offline encoder of the precision with the rest of the set, logging as the engine does.
  static UnifiedModels loadOffline(const std::filesystem::path& folder, UnifiedEncoderPrecision precision,
                                   const coreml::MLModelConfiguration& configuration, const AppLogger& logger);

  // Where the files of the streaming preset (refused by UnifiedConfig::validate() before anything
  // is named for it) and of the offline engine come from, under the models root.
  static StreamingModelSource streamingSource(const UnifiedConfig& config, UnifiedEncoderPrecision precision);
  static StreamingModelSource offlineSource(UnifiedEncoderPrecision precision);
};

}  // namespace sonveil
