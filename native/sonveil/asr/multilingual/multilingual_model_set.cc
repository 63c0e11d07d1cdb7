#include "sonveil/asr/multilingual/multilingual_model_set.h"

namespace sonveil {

bool MultilingualModelSet::encoderIsStateful() const {
  return encoder && !encoder->modelDescription().states.empty();
}

std::vector<std::string> MultilingualModelSet::loadedNames() const {
  std::vector<std::string> names;
  forEachModel([&](const char* stem, const MultilingualModel& model) {
    if (model) names.emplace_back(stem);
  });
  return names;
}

std::optional<int64_t> MultilingualModelSet::declaredBatchWidth(const coreml::MLModel* batchedJoint) {
  if (batchedJoint == nullptr) return std::nullopt;
  const coreml::MLFeatureDescription* input = batchedJoint->modelDescription().input("encoder_proj");
  if (input == nullptr || input->kind != "MultiArray" || input->shape.size() < 2 || input->shape[1] < 1) {
    return std::nullopt;
  }
  return input->shape[1];
}

void MultilingualModelSet::use(const SharedNemotronMultilingualModels& shared) {
  encoder = {shared.encoder, std::nullopt};
  decoder = {shared.decoder, std::nullopt};
  joint = {shared.joint, std::nullopt};
  decoderJoint = {shared.decoderJoint, std::nullopt};
  decoderJointArgmax = {shared.decoderJointArgmax, std::nullopt};
  decoderJointNoEncProj = {shared.decoderJointNoEncProj, std::nullopt};
  jointNoEncProjBatched = {shared.jointNoEncProjBatched, std::nullopt};
  tokenizer = shared.tokenizer;
}

void MultilingualModelSet::clearModels() {
  forEachModel([](const char*, MultilingualModel& model) { model.model.reset(); });
  tokenizer.reset();
}

}  // namespace sonveil
