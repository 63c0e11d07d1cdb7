#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <numeric>
#include <string>
#include <vector>

#include "platform/testing/temp_dir.h"
#include "sonveil/asr/forms/quillet_forms_manager.h"
#include "sonveil/asr/forms/testing/quillet_forms_test_models.h"
#include "sonveil/hub/model_hub.h"
#include "sonveil/hub/repo.h"
#include "sonveil/hub/testing/hub_publish.h"

namespace sonveil {
namespace {
namespace quillet_forms_test {

using coreml::DataType;
using platform::testing::TempDir;

std::string failure(const std::function<void()>& run) {
  try {
    run();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "no error";
}

TEST(QuilletFormsInputTest, BytesBecomeIdsAndLongTextIsCut) {
  const QuilletFormsInput exact(std::string(224, 'c'), {"yes", "no"});
  EXPECT_FALSE(exact.contextWasTruncated);
  EXPECT_EQ(exact.contextIds[223], 'c' + 1);

  std::string context(225, 'c');
  context[0] = '\x00';
  context[1] = '\xFF';
  const QuilletFormsInput input(context, {"a", std::string(97, 'o'), "b"});
  EXPECT_TRUE(input.contextWasTruncated);
  EXPECT_EQ(input.contextIds[0], 1);
  EXPECT_EQ(input.contextIds[1], 256);
  EXPECT_EQ(input.truncatedOptionIndices, (std::vector<int64_t>{1}));
  EXPECT_EQ(input.optionIds[96 + 95], 'o' + 1);
  EXPECT_EQ(input.optionIds[2 * 96], 'b' + 1);
  EXPECT_EQ(input.optionIds[2 * 96 + 1], 0);
  EXPECT_EQ(input.optionMask, (std::vector<int32_t>{1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                   0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));

  struct Case {
    std::string context;
    std::vector<std::string> options;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"", {"a"}, "QUILLET-FORMS requires a nonempty context."},
      {" ", {"a"}, "QUILLET-FORMS requires 2\u201332 options; received 1."},
      {"x", std::vector<std::string>(33, "a"), "QUILLET-FORMS requires 2\u201332 options; received 33."},
      {"x", {"a", "", ""}, "QUILLET-FORMS option 1 is empty."},
  };
  for (const auto& c : cases) EXPECT_EQ(failure([&] { QuilletFormsInput(c.context, c.options); }), c.message);
  EXPECT_EQ(QuilletFormsError::emptyOption(1), QuilletFormsError::emptyOption(1));
  EXPECT_FALSE(QuilletFormsError::emptyOption(1) == QuilletFormsError::emptyOption(2));
}

TEST(QuilletFormsOutputTest, OutputsAreCheckedAndRenormalized) {
  std::vector<float> logits(32, 0.0f);
  std::vector<float> raw(32, 0.0f);
  raw[0] = raw[1] = 0.5f;
  const QuilletFormsOutput even(logits, raw, 2);
  EXPECT_EQ(even.selectedIndex, 0);
  EXPECT_EQ(even.probabilities, (std::vector<float>{0.5f, 0.5f}));

  logits[2] = 3.0f;  // an unused slot never competes
  logits[1] = 1.0f;
  const QuilletFormsOutput second(logits, raw, 2);
  EXPECT_EQ(second.selectedIndex, 1);
  EXPECT_EQ(second.logits, (std::vector<float>{0.0f, 1.0f}));
  EXPECT_NEAR(second.probabilities[1], 1.0 / (1.0 + std::exp(-1.0)), 1e-7);

  struct Case {
    std::function<void(std::vector<float>&, std::vector<float>&)> change;
    int64_t count;
    std::string message;
  };
  const float inf = std::numeric_limits<float>::infinity();
  const std::vector<Case> cases = {
      {[](auto&, auto&) {}, 1, "Unexpected output size"},
      {[](auto& l, auto&) { l.pop_back(); }, 3, "Unexpected output size"},
      {[&](auto& l, auto&) { l[30] = inf; }, 3, "Model outputs contain a nonfinite value"},
      {[](auto&, auto& r) { r[0] = std::nanf(""); }, 3, "Model outputs contain a nonfinite value"},
      {[](auto&, auto& r) { r[0] = 1.5f; }, 3, "Probabilities must be between zero and one"},
      {[](auto&, auto& r) { r[5] = 0.001f; }, 3, "Padded options received probability mass"},
  };
  for (const auto& c : cases) {
    std::vector<float> l(32, 0.0f);
    std::vector<float> r(32, 0.0f);
    c.change(l, r);
    EXPECT_EQ(failure([&] { QuilletFormsOutput(l, r, c.count); }), "Invalid QUILLET-FORMS output: " + c.message);
  }
}

coreml::MLFeatureDescription feature(const std::string& name, DataType type, std::vector<int64_t> shape) {
  coreml::MLFeatureDescription description;
  description.name = name;
  description.dataType = type;
  description.shape = std::move(shape);
  return description;
}

coreml::MLModelDescription contract() {
  coreml::MLModelDescription d;
  d.inputs = {feature("context_ids", DataType::Int32, {1, 224}),
              feature("option_ids", DataType::Int32, {1, 32, 96}),
              feature("option_mask", DataType::Int32, {1, 32})};
  d.outputs = {feature("logits", DataType::Float32, {1, 32}),
               feature("probabilities", DataType::Float32, {1, 32}),
               feature("extra", DataType::Float16, {3})};
  return d;
}

TEST(QuilletFormsModelTest, ModelsAreCheckedAgainstTheContract) {
  EXPECT_NO_THROW(QuilletFormsManager::validateModel(contract()));
  struct Case {
    std::function<void(coreml::MLModelDescription&)> change;
    std::string message;
  };
  const std::vector<Case> cases = {
      {[](auto& d) { d.inputs.push_back(feature("temperature", DataType::Float32, {1})); },
       "Unexpected input names"},
      {[](auto& d) { d.inputs.pop_back(); }, "Unexpected input names"},
      {[](auto& d) { d.inputs[1].dataType = DataType::Float32; }, "Unexpected shape or type for option_ids"},
      {[](auto& d) { d.inputs[0].shape = {1, 225}; }, "Unexpected shape or type for context_ids"},
      {[](auto& d) { d.outputs[0].dataType = DataType::Float16; }, "Unexpected shape or type for logits"},
      {[](auto& d) { d.outputs.erase(d.outputs.begin() + 1); }, "Unexpected shape or type for probabilities"},
  };
  for (const auto& c : cases) {
    auto d = contract();
    c.change(d);
    EXPECT_EQ(failure([&] { QuilletFormsManager::validateModel(d); }), "Invalid QUILLET-FORMS model: " + c.message);
  }
}

TEST(QuilletFormsModelTest, LoadsLocalModelsAndScores) {
  TempDir folder("quillet");
  testing::writeQuilletFormsModel(folder / "forms.mlmodelc");
  testing::writeQuilletFormsModel(folder / "forms.mlpackage", true);

  const std::vector<std::pair<std::string, std::string>> refused = {
      {(folder / "forms.MLMODELC").string(), "Expected a .mlpackage or .mlmodelc URL"},
      {(folder / "forms.json").string(), "Expected a .mlpackage or .mlmodelc URL"},
      {"https://example.com/forms.mlmodelc", "A local file URL is required"},
  };
  for (const auto& [url, message] : refused) {
    EXPECT_EQ(failure([&] { QuilletFormsManager::loadFrom(url); }), "Invalid QUILLET-FORMS model: " + message) << url;
  }

  for (const std::string& url : {"file://" + (folder / "forms.mlmodelc").string(), (folder / "forms.mlpackage").string()}) {
    const auto manager = QuilletFormsManager::loadFrom(url);
    const QuilletFormsResult result = manager->score("Pick one", {"a", "zz", "b"});
    EXPECT_EQ(result.selectedIndex, 1) << url;
    EXPECT_EQ(result.selectedOption, "zz");
    ASSERT_EQ(result.probabilities.size(), 3u);
    EXPECT_NEAR(std::accumulate(result.probabilities.begin(), result.probabilities.end(), 0.0), 1.0, 1e-6);
    EXPECT_NEAR(result.logits[1], 0.246, 1e-5);
    EXPECT_EQ(result.rawProbabilities.size(), 3u);
    EXPECT_FALSE(result.contextWasTruncated);

    // A cancelled scoring fails before its input is even checked.
    platform::CancellationToken cancelled;
    cancelled.cancel();
    EXPECT_THROW(manager->score("", {}, cancelled), platform::CancellationError);
  }
}

TEST(QuilletFormsModelTest, LoadsFromTheHubIntoTheCacheDirectory) {
  testing::FakeHub hub;
  testing::RegistryOnHub registry(hub);
  ModelHub::setOfflineMode(false);
  TempDir staging("quillet-hub");
  testing::writeQuilletFormsModel(staging / "quillet_forms_fp16_options32.mlmodelc");
  testing::publishModelFolder(hub, Repo(Repo::quilletForms).remotePath(),
                              staging / "quillet_forms_fp16_options32.mlmodelc", "quillet_forms_fp16_options32.mlmodelc");
  TempDir cache("quillet-cache");
  const auto manager = QuilletFormsManager::load(cache.path(), coreml::MLComputeUnits::cpuOnly);
  EXPECT_EQ(manager->model().configuration().computeUnits, coreml::MLComputeUnits::cpuOnly);
  EXPECT_TRUE(std::filesystem::exists(cache.path() / Repo(Repo::quilletForms).folderName() /
                                      "quillet_forms_fp16_options32.mlmodelc"));
  EXPECT_EQ(manager->score("which", {"no", "yes"}).selectedIndex, 1);
}

}  // namespace quillet_forms_test
}  // namespace
}  // namespace sonveil
