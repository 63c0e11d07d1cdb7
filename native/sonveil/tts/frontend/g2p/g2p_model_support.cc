#include "sonveil/tts/frontend/g2p/g2p_model_support.h"

#include <cstdlib>
#include <cstring>
#include <limits>

#include "sonveil/hub/model_loader.h"
#include "sonveil/runtime/tts_types.h"

namespace sonveil::g2p_support {

std::filesystem::path modelFolder() { return TtsCacheDirectory::ensure() / "Models" / "kokoro"; }

bool loadUnlessContinuousIntegration(const std::function<void()>& load, const AppLogger& logger,
                                     const std::string& ciWarning) {
  try {
    load();
    return true;
  } catch (const std::exception&) {
    if (std::getenv("CI") == nullptr) throw;
    logger.warning(ciWarning);
    return false;
  }
}

void loadCpuOnly(const std::filesystem::path& encoderPath, const std::filesystem::path& decoderPath,
                 std::shared_ptr<coreml::MLModel>& encoder, std::shared_ptr<coreml::MLModel>& decoder,
                 const std::function<void(const std::string& detail)>& missing) {
  for (const auto& path : {encoderPath, decoderPath}) {
    if (!std::filesystem::exists(path)) missing(path.filename().string() + " not found at " + path.string());
  }
  coreml::MLModelConfiguration configuration;
  configuration.computeUnits = coreml::MLComputeUnits::cpuOnly;
  encoder = ModelLoader::open(encoderPath, configuration);
  decoder = ModelLoader::open(decoderPath, configuration);
}

coreml::MLMultiArrayPtr predictArray(const coreml::MLModel& model, const coreml::MLFeatureProvider& input,
                                     const std::string& output) {
  try {
    const auto out = model.prediction(input);
    return out ? out->multiArray(output) : nullptr;
  } catch (const std::exception&) {
    return nullptr;  // callers report their own prediction error
  }
}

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
