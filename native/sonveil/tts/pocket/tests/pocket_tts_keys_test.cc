#include <gtest/gtest.h>

#include "platform/coreml/ml_model.h"
#include "platform/coreml/testing/model_builder.h"
#include "sonveil/tts/pocket/pocket_tts_layer_keys.h"
#include "sonveil/tts/pocket/pocket_tts_mimi_keys.h"
#include "pocket_test_support.h"

namespace sonveil {
namespace {
namespace pocket_tts_keys_test {

using coreml::DataType;
using coreml::testing::ModelBuilder;
using coreml::testing::OutSpec;
using Shape = std::vector<int64_t>;
using Kind = PocketTtsLayerKeys::ModelKind;
using Names = std::vector<std::string>;

const Shape kCache{2, 1, 512, 16, 64};

struct Feature {
  std::string name;
  Shape shape;
};

// The description of a compiled model with an input "latent" [1], these inputs and these
// outputs (in this order).
coreml::MLModelDescription describe(const std::vector<Feature>& outputs, const std::vector<Feature>& inputs = {}) {
  testing::PocketTempDir dir;
  ModelBuilder b;
  coreml::testing::Var x = b.input("latent", DataType::Float32, {1});
  for (const Feature& in : inputs) b.input(in.name, DataType::Float32, in.shape);
  for (const Feature& out : outputs) {
    int64_t count = 1;
    for (int64_t d : out.shape) count *= d;
    auto filled = b.op("tile", {{"x", x}, {"reps", coreml::testing::ints({count})}});
    auto shaped = b.op("reshape", {{"x", filled}, {"shape", coreml::testing::ints(out.shape)}});
    b.output(out.name, b.op("identity", {{"x", shaped}}, OutSpec{"fp32", out.shape, out.name}));
  }
  b.write(dir.path() / "M.mlmodelc");
  return coreml::MLModel::load(dir.path() / "M.mlmodelc")->modelDescription();
}

std::vector<Feature> stepOutputs(const Names& caches, const Names& positions, bool transformer = true, bool eos = true) {
  std::vector<Feature> out;
  for (const auto& n : caches) out.push_back({n, kCache});
  for (const auto& n : positions) out.push_back({n, {1}});
  if (transformer) out.push_back({"hidden", {1, 1, 1024}});
  if (eos) out.push_back({"stop", {1, 1, 1}});
  return out;
}

std::string discoveryError(const coreml::MLModelDescription& d, Kind kind, int layers, const std::string& model) {
  try {
    PocketTtsLayerKeys::discover(d, kind, layers, model);
  } catch (const PocketTtsLayerKeys::DiscoveryError& e) {
    return e.description();
  }
  return "no error";
}

TEST(PocketTtsLayerKeysTest, DiscoverySortsByLayerAndTrailingNumber) {
  const Names caches{"new_cache_11_a", "new_cache_3_a", "new_cache_1_a", "new_cache_9_a", "new_cache_5_a", "new_cache_7_a"};
  const Names positions{"pos_10", "pos_2", "pos_1", "pos_30", "pos_21", "pos_3"};
  const auto d = describe(stepOutputs(caches, positions));
  const auto keys = PocketTtsLayerKeys::discover(d, Kind::flowLM, 6, "flowlm_step");
  EXPECT_EQ(keys.cacheKeys,
            (Names{"new_cache_1_a", "new_cache_3_a", "new_cache_5_a", "new_cache_7_a", "new_cache_9_a", "new_cache_11_a"}));
  EXPECT_EQ(keys.positionKeys, (Names{"pos_1", "pos_2", "pos_3", "pos_10", "pos_21", "pos_30"}));
  EXPECT_EQ(keys.transformerOut, "hidden");
  EXPECT_EQ(keys.eosLogit, "stop");
  EXPECT_FALSE(keys.vCacheKeys);

  const auto conditioning = PocketTtsLayerKeys::discover(d, Kind::conditioning, 6, "cond_prefill");
  EXPECT_EQ(conditioning.cacheKeys, keys.cacheKeys);
  EXPECT_FALSE(conditioning.transformerOut);
  EXPECT_FALSE(conditioning.eosLogit);

  // Names without the pattern or a number come last, in string order; n = 1 and 2 share layer 0.
  const auto odd = describe(stepOutputs({"zeta", "new_cache_2_b", "alpha", "new_cache_1_z", "new_cache_x_1", "new_cache_3"},
                                        {"pos", "p7", "q", "p3", "r", "s"}));
  const auto oddKeys = PocketTtsLayerKeys::discover(odd, Kind::conditioning, 6, "cond_prefill");
  EXPECT_EQ(oddKeys.cacheKeys, (Names{"new_cache_1_z", "new_cache_2_b", "alpha", "new_cache_3", "new_cache_x_1", "zeta"}));
  EXPECT_EQ(oddKeys.positionKeys, (Names{"p3", "p7", "pos", "q", "r", "s"}));
}

TEST(PocketTtsLayerKeysTest, DiscoveryErrors) {
  const Names six{"new_cache_1_a", "new_cache_3_a", "new_cache_5_a", "new_cache_7_a", "new_cache_9_a", "new_cache_11_a"};
  const Names positions{"p0", "p1", "p2", "p3", "p4", "p5"};
  std::vector<Feature> small;
  for (const auto& n : six) small.push_back({n, {2, 1, 256, 16, 64}});
  for (const auto& n : positions) small.push_back({n, {1}});
  EXPECT_EQ(discoveryError(describe(small), Kind::conditioning, 6, "cond_prefill"),
            "PocketTTS layer-key discovery on cond_prefill: expected 6 cache outputs, found 0");
  EXPECT_EQ(discoveryError(describe(stepOutputs(six, {"p0", "p1", "p2", "p3", "p4"})), Kind::flowLM, 6, "flowlm_step"),
            "PocketTTS layer-key discovery on flowlm_step: 6 cache outputs but 5 position outputs");
  EXPECT_EQ(discoveryError(describe(stepOutputs(six, positions, true, false)), Kind::flowLM, 6, "flowlm_step"),
            "PocketTTS flowlm_step missing flowlm outputs (transformer=true, eos=false)");
  EXPECT_EQ(discoveryError(describe(stepOutputs(six, positions, false, false)), Kind::conditioning, 6, "cond_prefill"),
            "no error");
  EXPECT_EQ(discoveryError(describe(stepOutputs(six, positions)), Kind::flowLM, 24, "flowlm_step"),
            "PocketTTS layer-key discovery on flowlm_step: expected 24 cache outputs, found 6");
}

TEST(PocketTtsLayerKeysTest, FixedNamesAndTrailingNumbers) {
  const auto keys = PocketTtsLayerKeys::aneKeys(2, Kind::flowLM);
  EXPECT_EQ(keys.cacheKeys, (Names{"new_k_cache0", "new_k_cache1"}));
  EXPECT_EQ(keys.vCacheKeys, (Names{"new_v_cache0", "new_v_cache1"}));
  EXPECT_EQ(keys.positionKeys, (Names{"new_position0", "new_position1"}));
  EXPECT_EQ(keys.transformerOut, "transformer_out");
  EXPECT_EQ(keys.eosLogit, "is_eos");
  const auto none = PocketTtsLayerKeys::aneKeys(0, Kind::conditioning);
  EXPECT_TRUE(none.cacheKeys.empty());
  ASSERT_TRUE(none.vCacheKeys);
  EXPECT_TRUE(none.vCacheKeys->empty());
  EXPECT_FALSE(none.eosLogit);

  struct Row {
    std::string name;
    std::optional<int64_t> number;
  };
  const Row rows[] = {{"new_position_12", 12},
                      {"pos", std::nullopt},
                      {"a007", 7},
                      {"x\u0663", std::nullopt},  // an Arabic-Indic digit
                      {"big99999999999999999999", std::nullopt},
                      {"9223372036854775807", INT64_MAX},
                      {"", std::nullopt}};
  for (const Row& r : rows) EXPECT_EQ(PocketTtsLayerKeys::trailingNumber(r.name), r.number) << r.name;
}

std::string mimiError(const coreml::MLModelDescription& d) {
  try {
    PocketTtsMimiKeys::discover(d);
  } catch (const PocketTtsMimiKeys::DiscoveryError& e) {
    return e.description();
  }
  return "no error";
}

TEST(PocketTtsMimiKeysTest, PairsStatesByShapeInCanonicalOrder) {
  // Two [1, 4] outputs ending in 12 and 3: 3 goes to the earlier input (attn0_offset).
  const auto d = describe({{"var_12", {1, 4}}, {"audio", {1, 1, 1920}}, {"var_3", {1, 4}}, {"later", {1, 2}}, {"x_9", {1, 2}}},
                          {{"attn1_offset", {1, 4}}, {"attn0_offset", {1, 4}},
                           {"conv0_prev", {1, 2}}, {"res0_conv0_prev", {1, 2}}, {"custom_gain", {3}}});
  const auto keys = PocketTtsMimiKeys::discover(d);
  EXPECT_EQ(keys.audioOutput, "audio");
  using Pair = PocketTtsMimiKeys::StatePair;
  EXPECT_EQ(keys.stateMapping, (std::vector<Pair>{{"attn0_offset", "var_3"},
                                                  {"attn1_offset", "var_12"},
                                                  {"conv0_prev", "x_9"},
                                                  {"res0_conv0_prev", "later"}}));
  EXPECT_EQ(keys.stateShapes.size(), 5u) << "every array input but latent, the custom one included";
  EXPECT_EQ(keys.stateShapes.at("custom_gain"), (Shape{3}));
  EXPECT_FALSE(keys.stateShapes.count("latent"));

  const auto onlyLatent = PocketTtsMimiKeys::discover(describe({{"pcm", {1, 1, 1920}}}));
  EXPECT_TRUE(onlyLatent.stateMapping.empty());
  EXPECT_TRUE(onlyLatent.stateShapes.empty());
}

TEST(PocketTtsMimiKeysTest, SameNamePairsAndErrors) {
  // The runtime cannot name an output like an input, so this description is made by hand.
  auto feature = [](const std::string& name, const Shape& shape) {
    coreml::MLFeatureDescription f;
    f.name = name;
    f.shape = shape;
    return f;
  };
  coreml::MLModelDescription d;
  d.inputs = {feature("latent", {1, 32}), feature("attn0_cache", {2, 8}), feature("attn0_offset", {1})};
  d.outputs = {feature("attn0_offset", {1}), feature("audio", {1, 1, 1920}), feature("attn0_cache", {2, 8}),
               feature("spare", {1})};
  const auto keys = PocketTtsMimiKeys::discover(d);
  using Pair = PocketTtsMimiKeys::StatePair;
  EXPECT_EQ(keys.stateMapping, (std::vector<Pair>{{"attn0_cache", "attn0_cache"}, {"attn0_offset", "attn0_offset"}}));

  EXPECT_EQ(mimiError(describe({{"pcm", {1, 1, 1919}}})),
            "PocketTTS Mimi decoder is missing a [1, 1, 1920] audio output");
  EXPECT_EQ(mimiError(describe({{"pcm", {1, 1, 1920}}, {"a_1", {1, 3}}, {"a_2", {1, 3}}},
                               {{"conv0_first", {1, 3}}, {"conv0_prev", {1, 3}}, {"upsample_partial", {1, 3}}})),
            "PocketTTS Mimi decoder: no output of shape [1, 3] for state input 'conv0_first'");
}

}  // namespace pocket_tts_keys_test
}  // namespace
}  // namespace sonveil
