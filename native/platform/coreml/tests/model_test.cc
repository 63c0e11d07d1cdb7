#include <atomic>
#include <cmath>
#include <thread>

#include "platform/coreml/tests/test_support.h"

namespace coreml {
namespace {
namespace model_test {

using test::TempDir;
using testing::ModelBuilder;
using testing::OutSpec;
using testing::ints;
using testing::tuple;

float sigmoid(float v) { return 1.0f / (1.0f + std::exp(-v)); }

TEST(ModelTest, LinearSigmoidMatchesNaiveForFp32AndFp16Weights) {
  for (DataType storage : {DataType::Float32, DataType::Float16}) {
    TempDir dir;
    ModelBuilder b;
    auto x = b.input("audio_input", DataType::Float32, {2, 16});
    auto wv = test::randomValues(3 * 16, 1);
    auto bv = std::vector<float>{0.25f, -0.5f, 0.125f};
    auto w = b.constant("w", wv, {3, 16}, storage);
    auto bias = b.constant("bias", bv, {3});
    auto y = b.op("linear", {{"x", x}, {"weight", w}, {"bias", bias}}, OutSpec{.dtype = "fp32"});
    b.output("vad_output", b.op("sigmoid", {{"x", y}}));
    auto xv = test::randomValues(2 * 16, 2);
    auto out = test::runModel(b, dir, {{"audio_input", test::arrayOf(xv, {2, 16})}});
    auto result = out->multiArray("vad_output");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->shape(), (std::vector<int64_t>{2, 3}));
    std::vector<float> expected;
    for (int i = 0; i < 2; ++i)
      for (int j = 0; j < 3; ++j) {
        float acc = bv[j];
        for (int k = 0; k < 16; ++k) {
          float wk = storage == DataType::Float16 ? roundToHalf(wv[j * 16 + k]) : wv[j * 16 + k];
          acc += xv[i * 16 + k] * wk;
        }
        expected.push_back(sigmoid(acc));
      }
    test::expectNear(result->toFloatVector(), expected, 1e-5f);
  }
}

TEST(ModelTest, LegacyDialectParsesAndRuns) {
  TempDir dir;
  ModelBuilder b("ios16", testing::Dialect::legacy);
  auto x = b.input("x", DataType::Float16, {1, 4});
  auto y = b.input("y", DataType::Float16, {1, 4});
  b.output("z", b.op("mul", {{"x", x}, {"y", y}}));
  auto out = test::runModel(b, dir, {{"x", test::arrayOf({1, 2, 3, 4}, {1, 4}, DataType::Float16)},
                                     {"y", test::arrayOf({0.5, 0.5, 2, -1}, {1, 4}, DataType::Float16)}});
  auto z = out->multiArray("z");
  EXPECT_EQ(z->dataType(), DataType::Float16);
  test::expectNear(z->toFloatVector(), {0.5f, 1.0f, 6.0f, -4.0f}, 0);
}

TEST(ModelTest, ReadsStridedInputsAndWritesStridedAliasingBackings) {
  TempDir dir;
  ModelBuilder b;
  auto x = b.input("x", DataType::Float32, {2, 3});
  b.output("y", b.op("mul", {{"x", x}, {"y", 2.0}}));
  const auto folder = dir.path() / "M.mlmodelc";
  b.write(folder);
  auto model = MLModel::load(folder);
  // Rows padded to 16 elements, as aligned engine arrays are.
  auto in = MLMultiArray::make({2, 3}, DataType::Float32, {16, 1});
  for (int k = 0; k < 6; ++k) in->setValue(k, k + 1);
  MLPredictionOptions options;
  options.outputBackings["y"] = in;  // the output overwrites its own input
  auto out = model->prediction(MLDictionaryFeatureProvider({{"x", in}}), options);
  EXPECT_EQ(out->multiArray("y").get(), in.get());
  test::expectNear(in->toFloatVector(), {2, 4, 6, 8, 10, 12}, 0);
  EXPECT_EQ(in->data<float>()[16], 8.0f);
  // A backing that is a dense input of another result: that result still has the input's values.
  ModelBuilder twice;
  auto v = twice.input("v", DataType::Float32, {1, 8});
  twice.output("doubled", twice.op("mul", {{"x", v}, {"y", 2.0}}));
  twice.output("rows", twice.op("reshape", {{"x", v}, {"shape", testing::ints({2, 4})}}));
  twice.write(dir.path() / "Twice.mlmodelc");
  const std::vector<float> values = {1, 2, 3, 4, 5, 6, 7, 8};
  auto dense = test::arrayOf(values, {1, 8});
  MLPredictionOptions overwrite;
  overwrite.outputBackings["doubled"] = dense;
  auto both = MLModel::load(dir.path() / "Twice.mlmodelc")->prediction(MLDictionaryFeatureProvider({{"v", dense}}), overwrite);
  test::expectNear(dense->toFloatVector(), {2, 4, 6, 8, 10, 12, 14, 16}, 0);
  EXPECT_EQ(both->multiArray("rows")->toFloatVector(), values);
  // Without backings every prediction gets a fresh array.
  auto a = model->prediction(MLDictionaryFeatureProvider({{"x", in}}))->multiArray("y");
  auto c = model->prediction(MLDictionaryFeatureProvider({{"x", in}}))->multiArray("y");
  EXPECT_NE(a.get(), c.get());
}

TEST(ModelTest, RejectsMissingAndMisshapedInputs) {
  TempDir dir;
  ModelBuilder b;
  auto x = b.input("x", DataType::Float32, {1, 4});
  b.output("y", b.op("relu", {{"x", x}}));
  b.write(dir.path() / "M.mlmodelc");
  auto model = MLModel::load(dir.path() / "M.mlmodelc");
  EXPECT_THROW(model->prediction(MLDictionaryFeatureProvider()), MLModelError);
  EXPECT_THROW(model->prediction(MLDictionaryFeatureProvider({{"x", MLMultiArray::make({1, 5}, DataType::Float32)}})),
               MLModelError);
}

TEST(ModelTest, FlexibleInputsFollowRangesAndEnumeratedShapes) {
  TempDir dir;
  ModelBuilder b;
  auto x = b.input("x", DataType::Float32, {1, 4}, testing::Flexibility{.ranges = {{1, 1}, {1, 8}}});
  auto e = b.input("e", DataType::Float32, {1, 2}, testing::Flexibility{.enumeratedShapes = {{1, 2}, {1, 6}}});
  b.output("sx", b.op("reduce_sum", {{"x", x}, {"axes", ints({1})}, {"keep_dims", false}}));
  b.output("se", b.op("reduce_sum", {{"x", e}, {"axes", ints({1})}, {"keep_dims", false}}));
  b.write(dir.path() / "M.mlmodelc");
  auto model = MLModel::load(dir.path() / "M.mlmodelc");
  const auto* d = model->modelDescription().input("x");
  ASSERT_TRUE(d);
  EXPECT_EQ(d->shapeRange.size(), 2u);
  auto run = [&](int64_t nx, int64_t ne) {
    return model->prediction(MLDictionaryFeatureProvider(
        {{"x", test::arrayOf(std::vector<float>(nx, 1.0f), {1, nx})}, {"e", test::arrayOf(std::vector<float>(ne, 1.0f), {1, ne})}}));
  };
  auto out = run(8, 6);
  EXPECT_EQ(out->multiArray("sx")->value(0), 8.0);
  EXPECT_EQ(out->multiArray("se")->value(0), 6.0);
  EXPECT_THROW(run(9, 6), MLModelError);
  EXPECT_THROW(run(4, 4), MLModelError);
}

TEST(ModelTest, StatesPersistAcrossPredictionsAndStartZeroed) {
  TempDir dir;
  ModelBuilder b;
  auto x = b.input("x", DataType::Float16, {1, 4});
  auto s = b.state("acc", {1, 4});
  auto old = b.op("read_state", {{"input", s}});
  auto sum = b.op("add", {{"x", old}, {"y", x}});
  b.statement("write_state", {{"data", sum}, {"input", s}});
  b.output("total", sum);
  b.write(dir.path() / "M.mlmodelc");
  auto model = MLModel::load(dir.path() / "M.mlmodelc");
  ASSERT_EQ(model->modelDescription().states.size(), 1u);
  auto state = model->makeState();
  auto in = MLDictionaryFeatureProvider({{"x", test::arrayOf({1, 2, 3, 4}, {1, 4}, DataType::Float16)}});
  model->prediction(in, *state);
  auto out = model->prediction(in, *state);
  test::expectNear(out->multiArray("total")->toFloatVector(), {2, 4, 6, 8}, 0);
  state->withMultiArray("acc", [](MLMultiArray& a) { EXPECT_EQ(a.value(3), 8.0); });
  EXPECT_THROW(model->prediction(in), MLModelError);  // a stateful model needs its state
  auto fresh = model->makeState();
  test::expectNear(model->prediction(in, *fresh)->multiArray("total")->toFloatVector(), {1, 2, 3, 4}, 0);
}

TEST(ModelTest, ValuesReusedInPlaceStayIntactWhereverTheyAreStillRead) {
  TempDir dir;
  ModelBuilder b;
  auto x = b.input("x", DataType::Float32, {1, 1, 4});
  auto pos = b.input("pos", DataType::Int32, {1});
  auto begin = b.op("concat", {{"values", tuple({b.constantInt("zero_a", {0}, {1}), pos, b.constantInt("zero_b", {0}, {1})})},
                               {"axis", 0}});
  auto end = b.op("add", {{"x", begin}, {"y", b.constantInt("row", {1, 1, 4}, {3})}});
  // "seen": its read is also summed after the update, and the sum must not see the new row.
  auto seen = b.state("seen", {1, 3, 4});
  auto seenOld = b.op("read_state", {{"input", seen}});
  auto seenNew = b.op("slice_update", {{"x", seenOld}, {"update", x}, {"begin", begin}, {"end", end}});
  auto before = b.op("reduce_sum", {{"x", seenOld}, {"axes", ints({1, 2})}, {"keep_dims", false}});
  b.statement("write_state", {{"data", seenNew}, {"input", seen}});
  // "only": read by the update alone.
  auto only = b.state("only", {1, 3, 4});
  auto onlyOld = b.op("read_state", {{"input", only}});
  auto onlyNew = b.op("slice_update", {{"x", onlyOld}, {"update", b.op("mul", {{"x", x}, {"y", 2.0}})},
                                       {"begin", begin}, {"end", end}});
  b.statement("write_state", {{"data", onlyNew}, {"input", only}});
  // h is read twice: the first add must leave it alone, the last one may reuse it.
  auto h = b.op("mul", {{"x", x}, {"y", 3.0}});
  auto plusOne = b.op("add", {{"x", h}, {"y", 1.0}});
  auto minusOne = b.op("sub", {{"x", h}, {"y", 1.0}});
  b.output("before", before);
  b.output("only_rows", b.op("reshape", {{"x", onlyNew}, {"shape", ints({12})}}));
  b.output("plus", plusOne);
  b.output("minus", minusOne);
  b.write(dir.path() / "M.mlmodelc");
  auto model = MLModel::load(dir.path() / "M.mlmodelc");
  auto state = model->makeState();
  auto step = [&](int32_t at, float v) {
    auto posArray = MLMultiArray::make({1}, DataType::Int32);
    posArray->setValue(0, at);
    return model->prediction(
        MLDictionaryFeatureProvider({{"x", test::arrayOf({v, v, v, v}, {1, 1, 4})}, {"pos", posArray}}), *state);
  };
  for (int32_t k = 0; k < 3; ++k) {
    auto out = step(k, static_cast<float>(k + 1));
    EXPECT_EQ(out->multiArray("before")->value(0), 4.0 * k * (k + 1) / 2) << k;
    test::expectNear(out->multiArray("plus")->toFloatVector(), std::vector<float>(4, 3.0f * (k + 1) + 1), 0);
    test::expectNear(out->multiArray("minus")->toFloatVector(), std::vector<float>(4, 3.0f * (k + 1) - 1), 0);
    if (k == 2) test::expectNear(out->multiArray("only_rows")->toFloatVector(), {2, 2, 2, 2, 4, 4, 4, 4, 6, 6, 6, 6}, 0);
  }
  // The buffers show the last writes; a change made through them is what the next prediction reads.
  state->withMultiArray("seen", [](MLMultiArray& a) {
    EXPECT_EQ(a.value(11), 3.0);
    a.setValue(11, 10.0);
  });
  EXPECT_EQ(step(0, 0.5f)->multiArray("before")->value(0), 4.0 * (1 + 2 + 3) - 3 + 10);
  state->withMultiArray("seen", [](MLMultiArray& a) { EXPECT_EQ(a.value(0), 0.5); });
  state->withMultiArray("only", [](MLMultiArray& a) { EXPECT_EQ(a.value(4), 4.0); });
}

// What a prediction does to its states stays only when it succeeds: a failure after the writes
// (here a bad index) leaves every state as before, the cache updated in place included; a cache
// updated in place but never written back is the output's, not the state's.
TEST(ModelTest, FailedPredictionsLeaveStatesAsTheyWere) {
  TempDir dir;
  ModelBuilder b;
  auto x = b.input("x", DataType::Float32, {1, 1, 4});
  auto pos = b.input("pos", DataType::Int32, {1});
  auto idx = b.input("idx", DataType::Int32, {1});
  auto begin = b.op("concat", {{"values", tuple({b.constantInt("zero_a", {0}, {1}), pos, b.constantInt("zero_b", {0}, {1})})},
                               {"axis", 0}});
  auto end = b.op("add", {{"x", begin}, {"y", b.constantInt("row", {1, 1, 4}, {3})}});
  auto cache = b.state("cache", {1, 3, 4});
  // Updated twice in place: the first value, then twice that over it.
  auto cacheOnce = b.op("slice_update", {{"x", b.op("read_state", {{"input", cache}})}, {"update", x}, {"begin", begin}, {"end", end}});
  auto cacheNew = b.op("slice_update", {{"x", cacheOnce}, {"update", b.op("mul", {{"x", x}, {"y", 2.0}})}, {"begin", begin}, {"end", end}});
  b.statement("write_state", {{"data", cacheNew}, {"input", cache}});
  auto acc = b.state("acc", {1, 1, 4});
  auto accNew = b.op("add", {{"x", b.op("read_state", {{"input", acc}})}, {"y", x}});
  b.statement("write_state", {{"data", accNew}, {"input", acc}});
  auto scratch = b.state("scratch", {1, 3, 4});
  auto scratchNew =
      b.op("slice_update", {{"x", b.op("read_state", {{"input", scratch}})}, {"update", x}, {"begin", begin}, {"end", end}});
  b.output("scratch_rows", b.op("reshape", {{"x", scratchNew}, {"shape", ints({12})}}));
  b.output("cache_rows", b.op("reshape", {{"x", cacheNew}, {"shape", ints({12})}}));
  // Runs after the writes and fails for an index past the table.
  b.output("picked", b.op("gather", {{"x", b.constant("table", {5, 6}, {2})}, {"indices", idx}}));
  b.write(dir.path() / "M.mlmodelc");
  auto model = MLModel::load(dir.path() / "M.mlmodelc");
  auto state = model->makeState();
  auto step = [&](int32_t at, float v, int32_t index) {
    auto posArray = MLMultiArray::make({1}, DataType::Int32), idxArray = MLMultiArray::make({1}, DataType::Int32);
    posArray->setValue(0, at);
    idxArray->setValue(0, index);
    return model->prediction(
        MLDictionaryFeatureProvider({{"x", test::arrayOf({v, v, v, v}, {1, 1, 4})}, {"pos", posArray}, {"idx", idxArray}}),
        *state);
  };
  step(0, 1.0f, 0);
  EXPECT_THROW(step(1, 2.0f, 99), MLModelError);
  auto out = step(2, 3.0f, 1);
  test::expectNear(out->multiArray("cache_rows")->toFloatVector(), {2, 2, 2, 2, 0, 0, 0, 0, 6, 6, 6, 6}, 0);
  test::expectNear(out->multiArray("scratch_rows")->toFloatVector(), {0, 0, 0, 0, 0, 0, 0, 0, 3, 3, 3, 3}, 0);
  EXPECT_EQ(out->multiArray("picked")->value(0), 6.0);
  state->withMultiArray("acc", [](MLMultiArray& a) { EXPECT_EQ(a.value(0), 4.0); });
  state->withMultiArray("scratch", [](MLMultiArray& a) { EXPECT_EQ(a.toFloatVector(), std::vector<float>(12, 0.0f)); });
  // A failure right after the buffers were changed by hand gives back what they held.
  state->withMultiArray("cache", [](MLMultiArray& a) { a.setValue(5, 7.0); });
  EXPECT_THROW(step(1, 9.0f, -5), MLModelError);
  test::expectNear(step(0, 0.0f, 0)->multiArray("cache_rows")->toFloatVector(), {0, 0, 0, 0, 0, 7, 0, 0, 6, 6, 6, 6}, 0);
}

TEST(ModelTest, MultifunctionModelRunsTheConfiguredFunction) {
  TempDir dir;
  ModelBuilder b;
  auto x = b.input("x", DataType::Float32, {2});
  b.output("y", b.op("mul", {{"x", x}, {"y", 3.0}}));
  b.function("negate");
  auto x2 = b.input("x", DataType::Float32, {2});
  b.output("y", b.op("sub", {{"x", 0.0}, {"y", x2}}));
  b.write(dir.path() / "M.mlmodelc");
  auto in = MLDictionaryFeatureProvider({{"x", test::arrayOf({1, 2}, {2})}});
  auto main = MLModel::load(dir.path() / "M.mlmodelc");
  test::expectNear(main->prediction(in)->multiArray("y")->toFloatVector(), {3, 6}, 0);
  MLModelConfiguration config;
  config.functionName = "negate";
  config.computeUnits = MLComputeUnits::cpuAndNeuralEngine;
  auto neg = MLModel::load(dir.path() / "M.mlmodelc", config);
  EXPECT_EQ(neg->configuration().computeUnits, MLComputeUnits::cpuAndNeuralEngine);
  test::expectNear(neg->prediction(in)->multiArray("y")->toFloatVector(), {-1, -2}, 0);
  config.functionName = "missing";
  EXPECT_THROW(MLModel::load(dir.path() / "M.mlmodelc", config), MLModelError);
}

TEST(ModelTest, ConcurrentAndAsyncPredictionsAgree) {
  TempDir dir;
  ModelBuilder b;
  auto x = b.input("x", DataType::Float32, {1, 64});
  auto w = b.constant("w", test::randomValues(64 * 64, 3), {64, 64});
  b.output("y", b.op("tanh", {{"x", b.op("linear", {{"x", x}, {"weight", w}})}}));
  b.write(dir.path() / "M.mlmodelc");
  auto model = MLModel::load(dir.path() / "M.mlmodelc");
  auto in = std::make_shared<MLDictionaryFeatureProvider>(
      std::map<std::string, MLFeatureValue>{{"x", test::arrayOf(test::randomValues(64, 4), {1, 64})}});
  auto reference = model->prediction(*in)->multiArray("y")->toFloatVector();
  std::vector<std::thread> threads;
  std::atomic<int> mismatches{0};
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int k = 0; k < 20; ++k)
        if (model->prediction(*in)->multiArray("y")->toFloatVector() != reference) ++mismatches;
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(mismatches.load(), 0);
  EXPECT_EQ(model->predictionAsync(in).get()->multiArray("y")->toFloatVector(), reference);
  auto batch = model->predictions({in, in});
  ASSERT_EQ(batch.size(), 2u);
  EXPECT_EQ(batch[1]->multiArray("y")->toFloatVector(), reference);
}

// Two convs of different sizes borrow scratch from the model's pool, from four threads at
// once, each with inputs of its own: every result equals its single-threaded one.
TEST(ModelTest, ConvScratchIsSharedSafelyAcrossPredictions) {
  TempDir dir;
  ModelBuilder b;
  auto x = b.input("x", DataType::Float32, {1, 8, 12, 12});
  auto wide = b.op("conv", {{"x", x}, {"weight", b.constant("w1", test::randomValues(16 * 8 * 9, 5), {16, 8, 3, 3})},
                            {"pad_type", "same"}});
  b.output("y", b.op("conv", {{"x", wide}, {"weight", b.constant("w2", test::randomValues(4 * 16 * 25, 6), {4, 16, 5, 5})},
                              {"pad_type", "valid"}}));
  b.write(dir.path() / "M.mlmodelc");
  auto model = MLModel::load(dir.path() / "M.mlmodelc");
  std::vector<std::shared_ptr<MLDictionaryFeatureProvider>> inputs;
  std::vector<std::vector<float>> expected;
  for (unsigned t = 0; t < 4; ++t) {
    inputs.push_back(std::make_shared<MLDictionaryFeatureProvider>(std::map<std::string, MLFeatureValue>{
        {"x", test::arrayOf(test::randomValues(8 * 12 * 12, 20 + t), {1, 8, 12, 12})}}));
    expected.push_back(model->prediction(*inputs.back())->multiArray("y")->toFloatVector());
  }
  std::atomic<int> mismatches{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      for (int k = 0; k < 10; ++k)
        if (model->prediction(*inputs[t])->multiArray("y")->toFloatVector() != expected[t]) ++mismatches;
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(mismatches.load(), 0);
}

// Large float results leave without a copy and come back as inputs the same way; an output
// that is the model's own constant or an input stays a copy, so writing into it harms nothing.
TEST(ModelTest, LargeResultsAreHandedOutAndTakenBackWithoutSharingModelData) {
  const int64_t n = 8192;
  TempDir dir;
  ModelBuilder b;
  auto x = b.input("x", DataType::Float32, {1, n});
  const auto constant = test::randomValues(n, 7);
  b.output("sum", b.op("add", {{"x", x}, {"y", 1.0f}}));
  b.output("same", b.op("identity", {{"x", x}}));
  b.output("fixed", b.constant("c", constant, {1, n}));
  b.write(dir.path() / "M.mlmodelc");
  auto model = MLModel::load(dir.path() / "M.mlmodelc");
  auto input = test::arrayOf(test::randomValues(n, 8), {1, n});
  const auto inputValues = input->toFloatVector();
  auto first = model->prediction(MLDictionaryFeatureProvider({{"x", input}}));
  auto sum = first->multiArray("sum");
  ASSERT_TRUE(sum->adoptedResult());

  // Fed back: x + 1 + 1, then the caller's later writes into an array are its own business.
  auto second = model->prediction(MLDictionaryFeatureProvider({{"x", sum}}));
  for (int64_t k = 0; k < n; k += 1001) EXPECT_FLOAT_EQ(second->multiArray("sum")->data<float>()[k], inputValues[k] + 2.0f);
  sum->data<float>()[0] = 1000.0f;
  EXPECT_FLOAT_EQ(second->multiArray("sum")->data<float>()[0], inputValues[0] + 2.0f);

  for (const char* name : {"same", "fixed"}) first->multiArray(name)->data<float>()[0] = -1000.0f;
  auto third = model->prediction(MLDictionaryFeatureProvider({{"x", input}}));
  EXPECT_EQ(third->multiArray("fixed")->toFloatVector(), constant);
  EXPECT_EQ(input->toFloatVector(), inputValues);
  EXPECT_EQ(third->multiArray("same")->toFloatVector(), inputValues);
}

// Dense float32 inputs are read where they lie: ops that would reuse an input's storage (an add
// on its only use, a reshape) work on a copy, so the caller's arrays never change and no result
// shares their storage; a provider's array stays alive for the whole prediction.
TEST(ModelTest, CallerInputsAreReadInPlaceNeverWrittenNorShared) {
  const int64_t n = 8192;
  TempDir dir;
  ModelBuilder b;
  auto a = b.input("a", DataType::Float32, {1, n});
  auto c = b.input("c", DataType::Float32, {1, n});
  b.output("plus", b.op("add", {{"x", a}, {"y", 1.0f}}));
  b.output("rows", b.op("reshape", {{"x", c}, {"shape", ints({n / 2, 2})}}));
  b.write(dir.path() / "M.mlmodelc");
  auto model = MLModel::load(dir.path() / "M.mlmodelc");
  const auto aValues = test::randomValues(n, 3), cValues = test::randomValues(n, 4);
  auto aArray = test::arrayOf(aValues, {1, n}), cArray = test::arrayOf(cValues, {1, n});
  auto out = model->prediction(MLDictionaryFeatureProvider({{"a", aArray}, {"c", cArray}}));
  EXPECT_EQ(aArray->toFloatVector(), aValues);
  EXPECT_EQ(cArray->toFloatVector(), cValues);
  auto plus = out->multiArray("plus"), rows = out->multiArray("rows");
  EXPECT_NE(plus->dataPointer(), aArray->dataPointer());
  EXPECT_NE(rows->dataPointer(), cArray->dataPointer());
  for (int64_t k = 0; k < n; k += 997) EXPECT_EQ(plus->data<float>()[k], aValues[k] + 1.0f) << k;
  cArray->data<float>()[5] = 1000.0f;
  EXPECT_EQ(rows->toFloatVector(), cValues);

  // Arrays made per request and poisoned when let go: a value read after its array died shows.
  struct Fresh : MLFeatureProvider {
    std::vector<float> values;
    std::set<std::string> featureNames() const override { return {"a", "c"}; }
    std::optional<MLFeatureValue> featureValue(const std::string&) const override {
      auto storage = std::make_shared<std::vector<float>>(values);
      return MLFeatureValue(MLMultiArray::wrap(storage->data(), {1, n}, DataType::Float32, {n, 1}, [storage](void*) {
        std::fill(storage->begin(), storage->end(), std::nanf(""));
      }));
    }
  } fresh;
  fresh.values = aValues;
  auto again = model->prediction(fresh);
  test::expectNear(again->multiArray("plus")->toFloatVector(), out->multiArray("plus")->toFloatVector(), 0);
  EXPECT_EQ(again->multiArray("rows")->toFloatVector(), aValues);
}

TEST(ModelTest, DescriptionAndMetadataComeFromTheFolder) {
  TempDir dir;
  ModelBuilder b;
  auto x = b.input("x", DataType::Float32, {1, 3});
  b.output("y", b.op("relu", {{"x", x}}));
  b.metadata("com.example.version", "7");
  b.write(dir.path() / "M.mlmodelc");
  auto model = MLModel::load(dir.path() / "M.mlmodelc");
  const auto& d = model->modelDescription();
  EXPECT_EQ(d.userDefinedMetadata.at("com.example.version"), "7");
  ASSERT_EQ(d.inputs.size(), 1u);
  EXPECT_EQ(d.inputs[0].shape, (std::vector<int64_t>{1, 3}));
  EXPECT_EQ(d.outputs[0].name, "y");
  EXPECT_NE(d.describe().find("input x"), std::string::npos);
}

}  // namespace model_test
}  // namespace
}  // namespace coreml
