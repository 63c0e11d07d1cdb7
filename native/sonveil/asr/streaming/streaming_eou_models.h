#pragma once

#include <filesystem>
#include <memory>

#include "platform/coreml/ml_model.h"
#include "platform/coreml/ml_model_configuration.h"
#include "sonveil/asr/streaming/streaming_chunk_size.h"
#include "sonveil/asr/streaming/streaming_model_source.h"
#include "sonveil/runtime/app_logger.h"
#include "sonveil/runtime/tokenizer.h"

namespace sonveil {

// The loaded models of the end-of-utterance engine: read-only, shared by every stream on them.
//
// Model folder: "streaming_encoder.mlmodelc", "decoder.mlmodelc", "joint_decision.mlmodelc",
// "vocab.json"; with SONV_EOU_FUSED=1 also "decoder_joint_decision_fused.mlmodelc" when present.
struct StreamingEouModels {
  std::shared_ptr<coreml::MLModel> encoder;
  std::shared_ptr<coreml::MLModel> decoder;
  std::shared_ptr<coreml::MLModel> joint;
  // The decoder and joint in one model; every decoder step runs it when present.
  std::shared_ptr<coreml::MLModel> fused;
  std::shared_ptr<const Tokenizer> tokenizer;

  // Loads the folder's models with `configuration`, logging as the engine does; the first
  // failure is thrown.
  static StreamingEouModels load(const std::filesystem::path& folder, const coreml::MLModelConfiguration& configuration,
                                 const AppLogger& logger);

  // Application Support/Sonveil/Models/parakeet-eou-streaming
  static std::filesystem::path defaultCacheDirectory();
  // Where the chunk size's files come from.
  static StreamingModelSource source(StreamingChunkSize chunkSize);
};

}  // namespace sonveil
