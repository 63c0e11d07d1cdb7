#pragma once

#include <cblas.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/coreml/ml_model.h"
#include "platform/coreml/testing/model_builder.h"
#include "platform/testing/temp_dir.h"

namespace coreml::test {

using TempDir = ::platform::testing::TempDir;

// Sets OpenBLAS's process-wide thread count (the runtime's width) for one scope.
class Width {
 public:
  explicit Width(int threads) : saved_(openblas_get_num_threads()) { openblas_set_num_threads(threads); }
  ~Width() { openblas_set_num_threads(saved_); }
  Width(const Width&) = delete;
  Width& operator=(const Width&) = delete;

 private:
  int saved_;
};

inline std::vector<float> randomValues(size_t n, unsigned seed, float lo = -1.0f, float hi = 1.0f) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<float> d(lo, hi);
  std::vector<float> v(n);
  for (auto& x : v) x = d(gen);
  return v;
}

inline MLMultiArrayPtr arrayOf(const std::vector<float>& values, const std::vector<int64_t>& shape,
                               DataType type = DataType::Float32) {
  auto a = MLMultiArray::make(shape, type);
  a->fillFrom(values.data(), static_cast<int64_t>(values.size()));
  return a;
}

// Writes the builder's model into `dir`, loads it and runs one prediction.
inline std::shared_ptr<MLDictionaryFeatureProvider> runModel(const testing::ModelBuilder& b, const TempDir& dir,
                                                             std::map<std::string, MLFeatureValue> inputs) {
  const auto folder = dir.path() / "Model.mlmodelc";
  std::filesystem::remove_all(folder);
  b.write(folder);
  auto model = MLModel::load(folder);
  return model->prediction(MLDictionaryFeatureProvider(std::move(inputs)));
}

inline void expectNear(const std::vector<float>& actual, const std::vector<float>& expected, float tol) {
  ASSERT_EQ(actual.size(), expected.size());
  for (size_t k = 0; k < actual.size(); ++k) EXPECT_NEAR(actual[k], expected[k], tol) << "at " << k;
}

}  // namespace coreml::test
