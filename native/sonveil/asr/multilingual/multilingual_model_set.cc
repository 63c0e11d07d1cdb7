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

std::optional<int64_t> MultilingualModelSet::declaredBatchWidth() const {
  if (!jointNoEncProjBatched) return std::nullopt;
  const coreml::MLFeatureDescription* input = jointNoEncProjBatched->modelDescription().input("encoder_proj");
  if (input == nullptr || input->kind != "MultiArray" || input->shape.size() < 2 || input->shape[1] < 1) {
    return std::nullopt;
  }
  return input->shape[1];
}

void MultilingualModelSet::clearModels() {
  forEachModel([](const char*, MultilingualModel& model) { model.model.reset(); });
  tokenizer.reset();
}

}  // namespace sonveil
