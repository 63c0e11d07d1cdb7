// random_* ops: distributions, and which seeds make draws repeat.

#include <cmath>
#include <numeric>

#include "platform/coreml/tests/test_support.h"

namespace coreml {
namespace {
namespace random_ops_test {

using test::TempDir;
using testing::ModelBuilder;
using testing::Var;
using testing::ints;
using testing::tuple;

constexpr int N = 20000;

std::shared_ptr<MLModel> loadRandomModel(const TempDir& dir, int opSeed, std::optional<uint64_t> modelSeed) {
  ModelBuilder b;
  auto logits = b.constant("logits", {std::log(0.2f), std::log(0.8f)}, {1, 2});
  b.output("u", b.op("random_uniform", {{"shape", ints({N})}, {"low", -1.0}, {"high", 3.0}, {"seed", opSeed}}));
  b.output("n", b.op("random_normal", {{"shape", ints({N})}, {"mean", 2.0}, {"stddev", 0.5}, {"seed", opSeed}}));
  b.output("b", b.op("random_bernoulli", {{"shape", ints({N})}, {"prob", 0.3}, {"seed", opSeed}}));
  b.output("c", b.op("random_categorical", {{"x", logits}, {"size", N}, {"mode", "logits"}, {"seed", opSeed}}));
  // The same op run twice in a loop: each run draws anew.
  auto one = b.constantInt("one", {1}, {});
  auto loop = b.whileLoop(
      {b.constantInt("i", {0}, {}), b.constant("acc", {}, {0})},
      [&](const std::vector<Var>& v) { return b.op("less", {{"x", v[0]}, {"y", b.constantInt("two", {2}, {})}}); },
      [&](const std::vector<Var>& v) {
        auto draw = b.op("random_uniform", {{"shape", ints({4})}, {"seed", opSeed}});
        return std::vector<Var>{b.op("add", {{"x", v[0]}, {"y", one}}), b.op("concat", {{"values", tuple({v[1], draw})}, {"axis", 0}})};
      });
  b.output("loop", loop[1]);
  std::string name = "R";
  name += std::to_string(opSeed) + "-" + std::to_string(modelSeed.value_or(0)) + ".mlmodelc";
  const auto folder = dir.path() / name;
  b.write(folder);
  MLModelConfiguration config;
  config.randomSeed = modelSeed;
  return MLModel::load(folder, config);
}

std::map<std::string, std::vector<float>> draw(const MLModel& model) {
  std::map<std::string, std::vector<float>> out;
  auto result = model.prediction(MLDictionaryFeatureProvider());
  for (const auto& [name, v] : result->dictionary()) out[name] = v.multiArrayValue()->toFloatVector();
  return out;
}

double mean(const std::vector<float>& v) { return std::accumulate(v.begin(), v.end(), 0.0) / v.size(); }

TEST(RandomOpsTest, DrawsFollowTheirDistributions) {
  TempDir dir;
  auto d = draw(*loadRandomModel(dir, -1, 7));
  const auto& u = d["u"];
  EXPECT_GE(*std::min_element(u.begin(), u.end()), -1.0f);
  EXPECT_LT(*std::max_element(u.begin(), u.end()), 3.0f);
  EXPECT_NEAR(mean(u), 1.0, 0.05);
  const double m = mean(d["n"]);
  double var = 0;
  for (float v : d["n"]) var += (v - m) * (v - m);
  EXPECT_NEAR(m, 2.0, 0.02);
  EXPECT_NEAR(std::sqrt(var / N), 0.5, 0.02);
  EXPECT_NEAR(mean(d["b"]), 0.3, 0.02);
  for (float v : d["b"]) ASSERT_TRUE(v == 0.0f || v == 1.0f);
  ASSERT_EQ(d["c"].size(), static_cast<size_t>(N));
  EXPECT_NEAR(mean(d["c"]), 0.8, 0.02);  // class 1 has probability 0.8
}

TEST(RandomOpsTest, SeedsDecideWhichDrawsRepeat) {
  TempDir dir;
  auto seeded = loadRandomModel(dir, -1, 7);
  const auto first = draw(*seeded);
  EXPECT_EQ(draw(*seeded), first);                          // a model seed repeats every prediction
  EXPECT_EQ(draw(*loadRandomModel(dir, -1, 7)), first);     // ... across loads
  EXPECT_NE(draw(*loadRandomModel(dir, -1, 8))["u"], first.at("u"));
  EXPECT_NE(first.at("u"), first.at("n"));                  // different ops draw different streams
  auto fresh = loadRandomModel(dir, -1, std::nullopt);
  EXPECT_NE(draw(*fresh)["u"], draw(*fresh)["u"]);          // no seed: fresh draws
  auto opSeeded = loadRandomModel(dir, 42, std::nullopt);
  const auto a = draw(*opSeeded);
  EXPECT_EQ(draw(*opSeeded), a);                            // an op seed repeats without a model seed
  const auto& loop = a.at("loop");
  ASSERT_EQ(loop.size(), 8u);
  EXPECT_NE(std::vector<float>(loop.begin(), loop.begin() + 4), std::vector<float>(loop.begin() + 4, loop.end()));
}

}  // namespace random_ops_test
}  // namespace
}  // namespace coreml
