// model.mil text: parsed, prepared and folded by the model loader.
#include <cstdint>
#include <exception>

#include "fuzz/model_template.h"
#include "platform/coreml/ml_model.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  orvik::fuzz::keepLoadsSmall();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto& folder = orvik::fuzz::templateFolder();
  orvik::fuzz::writeFile(folder / "model.mil", std::string_view(reinterpret_cast<const char*>(data), size));
  try {
    coreml::MLModel::load(folder);
  } catch (const std::exception&) {
  }
  return 0;
}
