#pragma once

#include <memory>

#include "platform/coreml/ml_model.h"
#include "platform/coreml/ml_model_configuration.h"
#include "sonveil/asr/multilingual/nemotron_multilingual_streaming_config.h"
#include "sonveil/asr/multilingual/nemotron_multilingual_tokenizer.h"

namespace sonveil {

// The models, configuration and tokenizer of one variant folder, loaded once and used by any
// number of streams. It holds no stream state: each stream keeps its own caches, encoder state,
// decoder state, buffers, prediction options and settings.
struct SharedNemotronMultilingualModels {
  std::shared_ptr<coreml::MLModel> encoder;
  std::shared_ptr<coreml::MLModel> decoder;
  std::shared_ptr<coreml::MLModel> joint;
  std::shared_ptr<coreml::MLModel> decoderJoint;
  std::shared_ptr<coreml::MLModel> decoderJointArgmax;
  std::shared_ptr<coreml::MLModel> decoderJointNoEncProj;
  std::shared_ptr<coreml::MLModel> jointNoEncProjBatched;
  bool encoderIsStateful = false;
  NemotronMultilingualStreamingConfig config;
  std::shared_ptr<const NemotronMultilingualTokenizer> tokenizer;
  coreml::MLModelConfiguration mlConfiguration;
};

}  // namespace sonveil
