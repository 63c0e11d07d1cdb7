#pragma once

// The model folder the model harnesses start from: an input, blob constants of several
// element types (so BLOBFILE references in fuzzed programs find records) and an op or two.

#include <filesystem>

#include "fuzz/fuzz_support.h"
#include "platform/coreml/tensor.h"
#include "platform/coreml/testing/model_builder.h"

namespace orvik::fuzz {

inline void writeTemplateModel(const std::filesystem::path& folder) {
  using coreml::DataType;
  coreml::testing::ModelBuilder b;
  auto x = b.input("x", DataType::Float32, {1, 16});
  std::vector<float> w(4 * 16);
  for (size_t k = 0; k < w.size(); ++k) w[k] = static_cast<float>(k % 7) / 7.0f;
  auto weight = b.constant("w", w, {4, 16});
  auto half = b.constant("h", std::vector<float>(16, 0.5f), {16}, DataType::Float16);
  auto q = b.blob("q", "int8", {4, 16}, std::vector<double>(64, 3));
  (void)q;
  auto y = b.op("linear", {{"x", b.op("add", {{"x", x}, {"y", half}})}, {"weight", weight}});
  b.output("y", b.op("relu", {{"x", y}}));
  b.write(folder);
}

// The template written once into the scratch folder, as M.mlmodelc.
inline const std::filesystem::path& templateFolder() {
  static const std::filesystem::path path = [] {
    auto p = scratch() / "M.mlmodelc";
    writeTemplateModel(p);
    return p;
  }();
  return path;
}

// Loads stay small, so a fuzzed fill or tile is refused well inside the fuzzer's memory limit.
inline void keepLoadsSmall() { coreml::rt::setLoadTensorByteLimit(int64_t{64} << 20); }

}  // namespace orvik::fuzz
