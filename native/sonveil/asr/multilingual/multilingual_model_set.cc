#include "sonveil/asr/multilingual/multilingual_model_set.h"

namespace sonveil {

bool MultilingualModelSet::encoderIsStateful() const {
  return encoder && !encoder->modelDescription().states.empty();
}

std::vector<std::string> MultilingualModelSet::loadedNames() const {
  std::vector<std::string> names;
  const std::pair<const char*, const MultilingualModel*> models[] = {
      {"encoder", &encoder},
      {"decoder", &decoder},
      {"joint", &joint},
      {"decoder_joint_argmax", &decoderJointArgmax},
      {"decoder_joint_noencproj", &decoderJointNoEncProj},
      {"decoder_joint", &decoderJoint},
      {"joint_noencproj_batched", &jointNoEncProjBatched}};
  for (const auto& [name, model] : models) {
    if (*model) names.emplace_back(name);
  }
  return names;
}

std::optional<int64_t> MultilingualModelSet::declaredBatchWidth() const {
  if (!jointNoEncProjBatched) return std::nullopt;
  const coreml::MLFeatureDescription* input = jointNoEncProjBatched->modelDescription().input("encoder_proj");
  if (input == nullptr || input->kind != "MultiArray" || input->shape.size() < 2 || input->shape[1] < 1) {
    return std::nullopt;
  }
  return input->shape[1];
}

void MultilingualModelSet::clearModels() {
  for (MultilingualModel* model : {&encoder, &decoder, &joint, &decoderJoint, &decoderJointArgmax,
                                   &decoderJointNoEncProj, &jointNoEncProjBatched}) {
    model->model.reset();
  }
  tokenizer.reset();
}

}  // namespace sonveil
