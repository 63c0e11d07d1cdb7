#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/testing/temp_dir.h"
#include "sonveil/hub/ml_model_configuration_utils.h"

namespace sonveil {
namespace {
namespace ml_model_configuration_utils_test {

TEST(MLModelConfigurationUtilsTest, ModelsDirectoryIsUnderApplicationSupportAndCreatesNothing) {
  const ::platform::testing::TempDir dir("models-dir");
  const std::filesystem::path data = dir.path();
  const char* previous = std::getenv("XDG_DATA_HOME");
  const std::string saved = previous ? previous : "";
  setenv("XDG_DATA_HOME", data.c_str(), 1);

  const auto root = MLModelConfigurationUtils::defaultModelsDirectory();
  EXPECT_EQ(root, data / "Sonveil" / "Models");
  const Repo repo = Repo::vad;
  EXPECT_EQ(MLModelConfigurationUtils::defaultModelsDirectory(repo), root / repo.folderName());
  EXPECT_FALSE(std::filesystem::exists(data / "Sonveil"));

  if (previous) setenv("XDG_DATA_HOME", saved.c_str(), 1); else unsetenv("XDG_DATA_HOME");
}

TEST(MLModelConfigurationUtilsTest, ConfigurationsAreIndependentValues) {
  auto a = MLModelConfigurationUtils::defaultConfiguration(coreml::MLComputeUnits::cpuAndNeuralEngine);
  auto b = MLModelConfigurationUtils::defaultConfiguration(coreml::MLComputeUnits::cpuOnly);
  EXPECT_TRUE(a.allowLowPrecisionAccumulationOnGPU);
  EXPECT_EQ(a.computeUnits, coreml::MLComputeUnits::cpuAndNeuralEngine);
  EXPECT_EQ(b.computeUnits, coreml::MLComputeUnits::cpuOnly);
  a.functionName = "decode";
  EXPECT_TRUE(b.functionName.empty());
}

}  // namespace ml_model_configuration_utils_test
}  // namespace
}  // namespace sonveil
