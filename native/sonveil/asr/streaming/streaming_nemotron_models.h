#pragma once

#include <filesystem>
#include <memory>
#include <optional>

#include "platform/coreml/ml_model.h"
#include "platform/coreml/ml_model_configuration.h"
#include "sonveil/asr/streaming/nemotron_chunk_size.h"
#include "sonveil/asr/streaming/nemotron_streaming_config.h"
#include "sonveil/asr/streaming/streaming_model_source.h"
#include "sonveil/runtime/app_logger.h"
#include "sonveil/runtime/shared_errors.h"
#include "sonveil/runtime/tokenizer.h"

namespace sonveil {

// The loaded models of the English Nemotron engine with the configuration they were made for:
// read-only, shared by every stream on them.
//
// Model folder: "encoder/encoder_int8.mlmodelc", "decoder.mlmodelc", "joint.mlmodelc",
// "tokenizer.json", optionally "decoder_joint.mlmodelc" and "metadata.json".
struct StreamingNemotronModels {
  NemotronStreamingConfig config;
  std::shared_ptr<coreml::MLModel> encoder;
  std::shared_ptr<coreml::MLModel> decoder;
  std::shared_ptr<coreml::MLModel> joint;
  // The decoder and joint in one model; every decoder step runs it when present.
  std::shared_ptr<coreml::MLModel> decoderJoint;
  std::shared_ptr<const Tokenizer> tokenizer;

  // The folder's "metadata.json", checked, else `current` (logged as the engine does); a broken
  // configuration is thrown before anything else is read.
  static NemotronStreamingConfig readConfig(const std::filesystem::path& folder, const NemotronStreamingConfig& current,
                                            const AppLogger& logger);
  // Loads the models and the tokenizer into `into` in that order; each is there as soon as it
  // loaded, so after a failure `into` holds what came before it.
  static void loadFiles(StreamingNemotronModels& into, const std::filesystem::path& folder,
                        const coreml::MLModelConfiguration& configuration, const AppLogger& logger);

  // Where the chunk size's files come from (2240 ms without one), under the models directory.
  static StreamingModelSource source(std::optional<NemotronChunkSize> chunkSize);
  // The refusal of an encoder that answers only zeros to the load-time probe.
  static ASRError zeroEncoderError();
};

}  // namespace sonveil
