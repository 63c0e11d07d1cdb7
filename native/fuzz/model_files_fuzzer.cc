// The files beside model.mil: metadata.json, coremldata.bin and the weight blob file. The input
// is metadata.json and coremldata.bin as length-prefixed pieces, then weight.bin.
#include <cstdint>
#include <exception>

#include "fuzz/model_template.h"
#include "platform/coreml/ml_model.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  orvik::fuzz::keepLoadsSmall();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  const auto& folder = orvik::fuzz::templateFolder();
  orvik::fuzz::writeFile(folder / "metadata.json", orvik::fuzz::takePiece(rest));
  orvik::fuzz::writeFile(folder / "coremldata.bin", orvik::fuzz::takePiece(rest));
  orvik::fuzz::writeFile(folder / "weights" / "weight.bin", rest);
  try {
    auto model = coreml::MLModel::load(folder);
    auto x = coreml::MLMultiArray::make({1, 16}, coreml::DataType::Float32);
    model->prediction(coreml::MLDictionaryFeatureProvider({{"x", coreml::MLFeatureValue(x)}}));
  } catch (const std::exception&) {
  }
  return 0;
}
