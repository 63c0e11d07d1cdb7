// Model packages (NAME.mlpackage) compiled and then loaded. The input is Manifest.json and the
// model spec (Data/com.apple.CoreML/model.mlmodel) as length-prefixed pieces, then the blob
// file Data/com.apple.CoreML/weights/weight.bin.
#include <cstdint>
#include <exception>
#include <filesystem>

#include "fuzz/model_template.h"
#include "platform/coreml/ml_model.h"
#include "platform/coreml/model_package.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  orvik::fuzz::keepLoadsSmall();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  const auto package = orvik::fuzz::scratch() / "P.mlpackage";
  const auto compiled = orvik::fuzz::scratch() / "P.mlmodelc";
  std::filesystem::remove_all(package);
  std::filesystem::remove_all(compiled);
  const auto item = package / "Data" / "com.apple.CoreML";
  orvik::fuzz::writeFile(package / "Manifest.json", orvik::fuzz::takePiece(rest));
  orvik::fuzz::writeFile(item / "model.mlmodel", orvik::fuzz::takePiece(rest));
  orvik::fuzz::writeFile(item / "weights" / "weight.bin", rest);
  try {
    coreml::rt::compilePackage(package, compiled);
    auto model = coreml::MLModel::load(compiled);
    auto x = coreml::MLMultiArray::make({1, 16}, coreml::DataType::Float32);
    model->prediction(coreml::MLDictionaryFeatureProvider({{"x", coreml::MLFeatureValue(x)}}));
  } catch (const std::exception&) {
  }
  return 0;
}
