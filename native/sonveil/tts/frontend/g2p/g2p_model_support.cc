#include "sonveil/tts/frontend/g2p/g2p_model_support.h"

#include <cstdlib>
#include <cstring>
#include <limits>

#include "sonveil/runtime/tts_types.h"

namespace sonveil::g2p_support {

std::filesystem::path modelFolder() { return TtsCacheDirectory::ensure() / "Models" / "kokoro"; }

bool isContinuousIntegration() { return std::getenv("CI") != nullptr; }

coreml::MLMultiArrayPtr int32Array(const std::vector<std::int32_t>& values, const std::vector<std::int64_t>& shape) {
  auto array = coreml::MLMultiArray::make(shape, coreml::DataType::Int32);
  if (!values.empty()) std::memcpy(array->data<std::int32_t>(), values.data(), values.size() * sizeof(std::int32_t));
  return array;
}

std::optional<std::int64_t> argmaxOfRow(const coreml::MLMultiArray& logits, std::int64_t row) {
  const auto& shape = logits.shape();
  if (shape.size() != 3 || shape[0] < 1 || row < 0 || shape[1] <= row || shape[2] < 0) return std::nullopt;
  std::int64_t best = 0;
  float bestScore = -std::numeric_limits<float>::infinity();
  for (std::int64_t v = 0; v < shape[2]; ++v) {
    const auto score = static_cast<float>(logits.value({0, row, v}));
    if (score > bestScore) {
      best = v;
      bestScore = score;
    }
  }
  return best;
}

}  // namespace sonveil::g2p_support
