// What a loaded program lets go of: the elements of constants that every op reading them reads
// through a form it made at load (packed weights, a Fourier basis), for each kind of use such a
// constant can have besides; the weight file once nothing left lies in it; and the buffers the
// load's own work gave back. Predictions after that give the bits they gave before, every time.

#include <functional>

#include "platform/coreml/loaded_program.h"
#include "platform/coreml/tests/test_support.h"

namespace coreml::rt {
namespace {
namespace constant_release_test {

using testing::ints;
using testing::ModelBuilder;
using testing::OutSpec;
using testing::Var;

constexpr int64_t C = 8, L = 10, Cout = 32, K = 3, H = 16, S = 5, B = 2;

Var weight(ModelBuilder& b, const char* name, const Shape& shape, unsigned seed, DataType storage = DataType::Float32) {
  return b.constant(name, test::randomValues(static_cast<size_t>(shapeSize(shape)), seed, -0.5f, 0.5f), shape, storage);
}

Var conv(ModelBuilder& b, const Var& x, const Var& w, std::vector<std::pair<std::string, testing::Arg>> more = {}) {
  std::vector<std::pair<std::string, testing::Arg>> args = {{"x", x}, {"weight", w}, {"pad_type", "custom"}, {"pad", ints({1, 1})}};
  args.insert(args.end(), more.begin(), more.end());
  return b.op("conv", args);
}

// Rows [0, bins) w_j cos(2 pi k j / n), rows [bins, 2 bins) w_j sin(...), as [2 bins, 1, n].
std::vector<float> hannBasis(int64_t n, int64_t bins) {
  std::vector<float> out(static_cast<size_t>(2 * bins * n));
  for (int64_t k = 0; k < bins; ++k)
    for (int64_t j = 0; j < n; ++j) {
      const double w = 0.5 - 0.5 * std::cos(2 * M_PI * static_cast<double>(j) / static_cast<double>(n));
      const double angle = 2 * M_PI * static_cast<double>(k * j % n) / static_cast<double>(n);
      out[k * n + j] = static_cast<float>(w * std::cos(angle));
      out[(bins + k) * n + j] = static_cast<float>(w * std::sin(angle));
    }
  return out;
}

std::vector<std::vector<float>> run(const LoadedProgram& program, const std::vector<TensorPtr>& inputs) {
  RunContext context;
  context.scratch = &program.scratch();
  std::vector<std::vector<float>> out;
  for (const TensorPtr& t : program.function("main")->run(inputs, context)) out.emplace_back(t->f.begin(), t->f.end());
  return out;
}

TEST(ConstantReleaseTest, ElementsReadOnlyThroughFormsMadeAtLoadGo) {
  struct Case {
    const char* what;
    std::function<void(ModelBuilder&)> build;
    int64_t releasedBytes;  // elements let go
    int weightFiles;        // weight files still held afterwards
  };
  const int64_t convBytes = Cout * C * K * 4, lstmBytes = 4 * H * (C + H) * 4;
  auto x = [](ModelBuilder& b) { return b.input("x", DataType::Float32, {B, C, L}); };
  auto bias = [](ModelBuilder& b) { return weight(b, "bias", {Cout}, 2); };
  auto lstm = [](ModelBuilder& b, const char* direction) {
    const bool both = std::string(direction) == "bidirectional";
    std::vector<std::pair<std::string, testing::Arg>> args = {
        {"x", b.input("seq", DataType::Float32, {S, B, C})}, {"weight_ih", weight(b, "wih", {4 * H, C}, 3)},
        {"weight_hh", weight(b, "whh", {4 * H, H}, 4)},     {"bias", weight(b, "lb", {4 * H}, 5)},
        {"direction", direction},                           {"output_sequence", true}};
    if (both) {
      args.insert(args.end(), {{"weight_ih_back", weight(b, "wihb", {4 * H, C}, 6)},
                               {"weight_hh_back", weight(b, "whhb", {4 * H, H}, 7)},
                               {"bias_back", weight(b, "lbb", {4 * H}, 8)}});
    }
    b.output("y", b.ops("lstm", args, 3)[0]);
  };
  const Case cases[] = {
      {"a packed convolution weight (its bias copied out of the file)",
       [&](ModelBuilder& b) { b.output("y", conv(b, x(b), weight(b, "w", {Cout, C, K}, 1), {{"bias", bias(b)}})); }, convBytes, 0},
      {"a weight of two packed convolutions",
       [&](ModelBuilder& b) {
         auto in = x(b);
         auto w = weight(b, "w", {Cout, C, K}, 1);
         b.output("y", conv(b, in, w));
         b.output("z", conv(b, b.op("mul", {{"x", in}, {"y", 2.0}}), w, {{"strides", ints({2})}}));
       },
       convBytes, 0},
      {"a grouped convolution's weight, packed per group",
       [&](ModelBuilder& b) { b.output("y", conv(b, x(b), weight(b, "w", {Cout, C / 2, K}, 1), {{"groups", 2}})); }, convBytes / 2, 0},
      {"a weight stored as fp16", [&](ModelBuilder& b) { b.output("y", conv(b, x(b), weight(b, "w", {Cout, C, K}, 1, DataType::Float16))); },
       convBytes, 0},
      {"a weight dequantized at load",
       [&](ModelBuilder& b) {
         std::vector<double> q(static_cast<size_t>(Cout * C * K));
         for (size_t k = 0; k < q.size(); ++k) q[k] = static_cast<double>(k % 255) - 127;
         auto w = b.op("constexpr_affine_dequantize", {{"quantized_data", b.blob("q", "int8", {Cout, C, K}, q)},
                                                       {"zero_point", b.constantInt("zp", {3}, {1})},
                                                       {"scale", testing::floats({0.01f})}, {"axis", 0}},
                       OutSpec{.dtype = "fp32"});
         b.output("y", conv(b, x(b), w));
       },
       convBytes, 0},
      {"a Fourier basis",
       [&](ModelBuilder& b) {
         b.output("y", b.op("conv", {{"x", b.input("x", DataType::Float32, {B, 1, 64})}, {"weight", b.constant("basis", hannBasis(16, 9), {18, 1, 16})},
                                     {"strides", ints({8})}}));
       },
       18 * 16 * 4, 0},
      {"LSTM weights", [&](ModelBuilder& b) { lstm(b, "forward"); }, lstmBytes, 0},
      {"bidirectional LSTM weights", [&](ModelBuilder& b) { lstm(b, "bidirectional"); }, 2 * lstmBytes, 0},
      // Kept: some use reads the elements as they are.
      {"a weight also added to an input",
       [&](ModelBuilder& b) {
         auto w = weight(b, "w", {Cout, C, K}, 1);
         b.output("y", conv(b, x(b), w));
         b.output("z", b.op("add", {{"x", w}, {"y", b.input("extra", DataType::Float32, {Cout, C, K})}}));
       },
       0, 1},
      {"a weight also read in a branch",
       [&](ModelBuilder& b) {
         auto w = weight(b, "w", {Cout, C, K}, 1);
         auto z = b.input("extra", DataType::Float32, {Cout, C, K});
         b.output("y", conv(b, x(b), w));
         auto pred = b.op("greater", {{"x", b.input("s", DataType::Float32, {})}, {"y", 0.0}});
         b.output("z", b.cond(pred, [&] { return std::vector<Var>{b.op("add", {{"x", w}, {"y", z}})}; },
                              [&] { return std::vector<Var>{z}; })[0]);
       },
       0, 1},
      {"a weight also returned",
       [&](ModelBuilder& b) {
         auto w = weight(b, "w", {Cout, C, K}, 1);
         b.output("y", conv(b, x(b), w));
         b.output("w", w);
       },
       0, 1},
      {"a dilated Fourier basis (run as a convolution)",
       [&](ModelBuilder& b) {
         b.output("y", b.op("conv", {{"x", b.input("x", DataType::Float32, {B, 1, 64})}, {"weight", b.constant("basis", hannBasis(16, 9), {18, 1, 16})},
                                     {"strides", ints({8})}, {"dilations", ints({2})}}));
       },
       0, 1},
      {"a convolution weight too narrow to pack", [&](ModelBuilder& b) { b.output("y", conv(b, x(b), weight(b, "w", {8, C, K}, 1))); }, 0, 1},
      {"a linear weight of a few rows",
       [&](ModelBuilder& b) {
         b.output("y", b.op("linear", {{"x", b.input("x", DataType::Float32, {4, 16})}, {"weight", weight(b, "w", {Cout, 16}, 1)}}));
       },
       0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDir dir;
    ModelBuilder b;
    c.build(b);
    b.write(dir.path() / "M.mlmodelc");
    const auto plain = LoadedProgram::load(dir.path() / "M.mlmodelc");
    const auto settled = LoadedProgram::load(dir.path() / "M.mlmodelc");
    settled->keepOnly("main");
    EXPECT_EQ(plain->constantMemory().elementBytes - settled->constantMemory().elementBytes, c.releasedBytes);
    EXPECT_EQ(settled->constantMemory().weightFiles, c.weightFiles);
    std::vector<TensorPtr> inputs;
    unsigned seed = 10;
    for (const Parameter& p : plain->function("main")->params) {
      Tensor t = Tensor::floats(ScalarType::Fp32, p.type.dims);
      const auto values = test::randomValues(t.f.size(), ++seed, 0.1f, 1.0f);
      std::copy(values.begin(), values.end(), t.f.begin());
      inputs.push_back(std::make_shared<const Tensor>(std::move(t)));
    }
    const auto expected = run(*plain, inputs);
    EXPECT_TRUE(run(*settled, inputs) == expected);
    EXPECT_TRUE(run(*settled, inputs) == expected) << "the second prediction";
  }
}

// A weight decoded at load (int8 held as int32 until dequantized) leaves no buffer behind.
TEST(ConstantReleaseTest, BuffersOfTheLoadsOwnWorkAreNotKept) {
  ModelBuilder b;
  std::vector<double> q(512 * 512);
  for (size_t k = 0; k < q.size(); ++k) q[k] = static_cast<double>(k % 200) - 100;
  auto w = b.op("constexpr_affine_dequantize", {{"quantized_data", b.blob("q", "int8", {512, 512}, q)},
                                                {"zero_point", b.constantInt("zp", {0}, {1})}, {"scale", testing::floats({0.5f})}, {"axis", 0}},
                OutSpec{.dtype = "fp32"});
  b.output("y", b.op("linear", {{"x", b.input("x", DataType::Float32, {1, 512})}, {"weight", w}}));
  test::TempDir dir;
  b.write(dir.path() / "M.mlmodelc");
  const int64_t before = keptBufferBytes();
  auto model = MLModel::load(dir.path() / "M.mlmodelc");
  EXPECT_LE(keptBufferBytes(), before);
  auto out = model->prediction(MLDictionaryFeatureProvider({{"x", test::arrayOf(std::vector<float>(512, 1.0f), {1, 512})}}));
  EXPECT_EQ(out->multiArray("y")->shape(), (std::vector<int64_t>{1, 512}));
}

}  // namespace constant_release_test
}  // namespace
}  // namespace coreml::rt
