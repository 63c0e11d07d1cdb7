#include "sonveil/tts/kokoro/mandarin/mandarin_g2pw_model.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "sonveil/tts/common/shape_text.h"

namespace sonveil {

MandarinG2pwModel::InferenceError MandarinG2pwModel::InferenceError::missingOutput(const std::string& name) {
  return InferenceError(Case::missingOutput, Kind::inferenceFailed, "g2pW model output '" + name + "' is missing",
                        platform::caseForm("missingOutput", name), name);
}

MandarinG2pwModel::InferenceError MandarinG2pwModel::InferenceError::shapeMismatch(const std::string& detail) {
  return withText(Case::shapeMismatch, Kind::inferenceFailed, "shapeMismatch", "g2pW shape mismatch: ", detail);
}

MandarinG2pwModel::MandarinG2pwModel(std::shared_ptr<coreml::MLModel> model, MandarinBertTokenizer tokenizer,
                                     MandarinPolyphoneCatalog catalog, std::int64_t maxLength)
    : model_(std::move(model)), tokenizer_(std::move(tokenizer)), catalog_(std::move(catalog)), maxLength_(maxLength) {}

std::unordered_map<std::int64_t, std::string> MandarinG2pwModel::disambiguate(
    const std::vector<std::string>& chars, const std::vector<std::int64_t>& targets,
    const platform::CancellationToken& cancel) {
  std::lock_guard lock(mutex_);
  std::unordered_map<std::int64_t, std::string> result;
  if (targets.empty()) return result;
  const auto encoded = tokenizer_.encode(chars, maxLength_);
  for (const std::int64_t p : targets) {
    if (p < 0 || p >= static_cast<std::int64_t>(chars.size()) ||
        p >= static_cast<std::int64_t>(encoded.tokenPositionForChar.size())) {
      continue;  // cut off by the length limit
    }
    const auto* candidates = catalog_.candidates(chars[static_cast<std::size_t>(p)]);
    if (!candidates || candidates->empty()) continue;
    cancel.checkCancelled();
    const std::vector<float> logits = runOne(encoded, encoded.tokenPositionForChar[static_cast<std::size_t>(p)]);

    // Ties keep the earlier candidate; one outside the logits is never taken, but the first
    // candidate stands when none is inside.
    std::int64_t best = candidates->front();
    float score = -std::numeric_limits<float>::infinity();
    for (const std::int64_t k : *candidates) {
      if (k >= 0 && k < static_cast<std::int64_t>(logits.size()) && logits[static_cast<std::size_t>(k)] > score) {
        score = logits[static_cast<std::size_t>(k)];
        best = k;
      }
    }
    if (auto label = catalog_.bopomofo(best)) {
      result.insert_or_assign(p, std::move(*label));
    }
  }
  return result;
}

std::vector<float> MandarinG2pwModel::runOne(const MandarinBertTokenizer::Encoded& encoded,
                                             std::int64_t targetPosition) {
  const std::vector<std::int64_t> shape = {1, static_cast<std::int64_t>(encoded.inputIds.size())};
  if (targetPosition < std::numeric_limits<std::int32_t>::min() ||
      targetPosition > std::numeric_limits<std::int32_t>::max()) {
    throw InferenceError::shapeMismatch("target position " + std::to_string(targetPosition) + " exceeds 32 bits");
  }
  coreml::MLDictionaryFeatureProvider input({
      {"input_ids", makeInt32Array(encoded.inputIds, shape)},
      {"attention_mask", makeInt32Array(encoded.attentionMask, shape)},
      {"token_type_ids", makeInt32Array(encoded.tokenTypeIds, shape)},
      {"target_position", makeInt32Array({static_cast<std::int32_t>(targetPosition)}, {1})},
  });
  const auto output = model_->prediction(input);
  const coreml::MLMultiArrayPtr logits = output ? output->multiArray("logits") : nullptr;
  if (!logits) throw InferenceError::missingOutput("logits");
  // Prediction outputs are dense, so logical order is storage order.
  return logits->toFloatVector();
}

coreml::MLMultiArrayPtr MandarinG2pwModel::makeInt32Array(const std::vector<std::int32_t>& values,
                                                          const std::vector<std::int64_t>& shape) {
  // Count before allocating, so that a wrong shape never allocates its product.
  std::int64_t product = 1;
  bool countable = true;
  for (const std::int64_t d : shape) {
    if (d < 0 || __builtin_mul_overflow(product, d, &product)) countable = false;
  }
  if (countable && product != static_cast<std::int64_t>(values.size())) {
    throw InferenceError::shapeMismatch("expected " + std::to_string(product) + " elements for shape " +
                                        shapeText(shape) + ", got " + std::to_string(values.size()));
  }
  auto array = coreml::MLMultiArray::make(shape, coreml::DataType::Int32);  // refuses negative dims
  if (!values.empty()) std::memcpy(array->data<std::int32_t>(), values.data(), values.size() * sizeof(std::int32_t));
  return array;
}

}  // namespace sonveil
