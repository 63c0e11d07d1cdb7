// Functions run from a plan made at load give the interpreter's bits: for generated chains of
// the ops that plan their own kernels, that only move elements, or that run their interpreter
// kernel inside a plan; for convolutions, recurrent and linear layers in their kinds; at one
// thread and at several. A plan gives way to the interpreter where a shape depends on values,
// never lets a result share a caller's array, and serves concurrent predictions.

#include <cstring>
#include <algorithm>
#include <functional>
#include <numeric>
#include <random>
#include <thread>

#include "platform/coreml/loaded_program.h"
#include "platform/coreml/planned_function.h"
#include "platform/coreml/tests/test_support.h"

namespace coreml::rt {
namespace {
namespace planned_function_test {

using testing::ints;
using testing::ModelBuilder;
using testing::OutSpec;
using testing::tuple;
using testing::Var;

// The program in `b`, loaded and settled as a model loads it, with or without plans.
std::shared_ptr<LoadedProgram> loaded(const ModelBuilder& b, const test::TempDir& dir, bool planned) {
  const auto folder = dir.path() / (planned ? "planned.mlmodelc" : "interpreted.mlmodelc");
  b.write(folder);
  setPlanning(planned);
  auto program = LoadedProgram::load(folder);
  program->keepOnly("main");
  setPlanning(true);
  return program;
}

std::vector<TensorPtr> randomInputs(const LoadedProgram& program, unsigned seed) {
  std::vector<TensorPtr> inputs;
  for (const Parameter& p : program.function("main")->params) {
    Tensor t = Tensor::floats(ScalarType::Fp32, p.type.dims);
    const auto values = test::randomValues(t.f.size(), ++seed, -2.0f, 2.0f);
    std::copy(values.begin(), values.end(), t.f.begin());
    inputs.push_back(std::make_shared<const Tensor>(std::move(t)));
  }
  return inputs;
}

std::vector<TensorPtr> run(const LoadedProgram& program, const std::vector<TensorPtr>& inputs) {
  RunContext context;
  context.scratch = &program.scratch();
  return program.function("main")->run(inputs, context);
}

// Every output the same shape and the same bits (NaN included).
void expectSameBits(const std::vector<TensorPtr>& got, const std::vector<TensorPtr>& expected) {
  ASSERT_EQ(got.size(), expected.size());
  for (size_t k = 0; k < got.size(); ++k) {
    SCOPED_TRACE("output " + std::to_string(k));
    ASSERT_EQ(got[k]->shape, expected[k]->shape);
    ASSERT_EQ(got[k]->isFloat(), expected[k]->isFloat());
    if (got[k]->isFloat()) {
      ASSERT_EQ(got[k]->f.size(), expected[k]->f.size());
      EXPECT_EQ(std::memcmp(got[k]->f.data(), expected[k]->f.data(), got[k]->f.size() * sizeof(float)), 0);
    } else {
      EXPECT_EQ(got[k]->i, expected[k]->i);
    }
  }
}

// Builds the model, checks that it was planned (when `mustPlan`), and compares planned runs with
// the interpreter's at one thread and at four.
void expectPlannedLikeInterpreted(const std::function<void(ModelBuilder&)>& build, bool mustPlan = true, unsigned seed = 1) {
  ModelBuilder b;
  build(b);
  test::TempDir dir;
  const auto interpreted = loaded(b, dir, false), planned = loaded(b, dir, true);
  ASSERT_FALSE(interpreted->function("main")->plan);
  if (mustPlan) {
    ASSERT_TRUE(planned->function("main")->plan) << b.milText();
  }
  for (int width : {1, 4}) {
    SCOPED_TRACE("width " + std::to_string(width));
    test::Width threads(width);
    const auto inputs = randomInputs(*planned, seed);
    expectSameBits(run(*planned, inputs), run(*interpreted, inputs));
    expectSameBits(run(*planned, inputs), run(*interpreted, inputs));  // buffers reused
  }
}

Var weight(ModelBuilder& b, const std::string& name, const Shape& shape, unsigned seed) {
  return b.constant(name, test::randomValues(static_cast<size_t>(shapeSize(shape)), seed, -0.5f, 0.5f), shape);
}

// Random chains over a [4, 6, 8] input: unary and binary elementwise ops (broadcast, in place),
// moves (reshape, transpose, slices, concat, pads, split, gather, tile) and ops run by their
// interpreter kernel inside the plan (softmax, reductions, topk), results declared or not.
TEST(PlannedFunctionTest, GeneratedChainsGiveTheInterpretersBits) {
  for (unsigned seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    expectPlannedLikeInterpreted(
        [seed](ModelBuilder& b) {
          std::mt19937 gen(seed);
          auto pick = [&](int n) { return static_cast<int>(gen() % static_cast<unsigned>(n)); };
          const bool declare = seed % 2 == 0;
          struct Val {
            Var var;
            Shape shape;
          };
          std::vector<Val> vals = {{b.input("x", DataType::Float32, {4, 6, 8}), {4, 6, 8}},
                                   {b.input("z", DataType::Float32, {6, 1}), {6, 1}}};
          auto spec = [&](const Shape& s) { return declare ? OutSpec{.shape = s} : OutSpec{}; };
          int constants = 0;
          for (int step = 0; step < 12; ++step) {
            const Val v = vals[static_cast<size_t>(pick(static_cast<int>(vals.size())))];
            const Shape& s = v.shape;
            const int64_t rank = static_cast<int64_t>(s.size());
            const int64_t axis = pick(static_cast<int>(rank));
            Shape o = s;
            Var out;
            switch (pick(12)) {
              case 0: {
                const char* ops[] = {"relu", "tanh", "sigmoid", "exp", "sqrt", "floor", "sin", "softsign"};
                const char* op = ops[pick(8)];
                const Var in = std::string(op) == "sqrt" ? b.op("abs", {{"x", v.var}}, spec(s)) : v.var;
                out = b.op(op, {{"x", in}}, spec(s));
                break;
              }
              case 1: {
                // With a value of the same shape or a broadcast constant.
                const char* ops[] = {"add", "sub", "mul", "real_div", "maximum", "minimum"};
                Shape cs = s;
                for (auto& d : cs)
                  if (pick(2)) d = 1;
                const Val* same = nullptr;
                for (const Val& w : vals)
                  if (w.shape == s && w.var.name != v.var.name) same = &w;
                const Var other = same && pick(2) ? same->var : weight(b, "c" + std::to_string(constants++), cs, seed * 100 + static_cast<unsigned>(step));
                out = pick(2) ? b.op(ops[pick(6)], {{"x", v.var}, {"y", other}}, spec(s)) : b.op(ops[pick(6)], {{"x", other}, {"y", v.var}}, spec(s));
                break;
              }
              case 2:
                o = {shapeSize(s) / s.back(), s.back()};
                out = b.op("reshape", {{"x", v.var}, {"shape", ints(o)}}, spec(o));
                break;
              case 3: {
                std::vector<int64_t> perm(static_cast<size_t>(rank));
                std::iota(perm.begin(), perm.end(), 0);
                std::shuffle(perm.begin(), perm.end(), gen);
                for (int64_t d = 0; d < rank; ++d) o[static_cast<size_t>(d)] = s[static_cast<size_t>(perm[static_cast<size_t>(d)])];
                out = b.op("transpose", {{"x", v.var}, {"perm", ints(perm)}}, spec(o));
                break;
              }
              case 4: {
                std::vector<int64_t> begin(static_cast<size_t>(rank), 0), end(s.begin(), s.end()), stride(static_cast<size_t>(rank), 1);
                const int64_t n = s[static_cast<size_t>(axis)];
                begin[static_cast<size_t>(axis)] = n > 1 ? pick(static_cast<int>(n / 2)) : 0;
                stride[static_cast<size_t>(axis)] = 1 + pick(2);
                const int64_t b0 = begin[static_cast<size_t>(axis)], st = stride[static_cast<size_t>(axis)];
                o[static_cast<size_t>(axis)] = (n - b0 + st - 1) / st;
                out = b.op("slice_by_index", {{"x", v.var}, {"begin", ints(begin)}, {"end", ints(end)}, {"stride", ints(stride)}}, spec(o));
                break;
              }
              case 5:
                o[static_cast<size_t>(axis)] *= 2;
                out = b.op("concat", {{"values", tuple({v.var, v.var})}, {"axis", static_cast<int64_t>(axis)}, {"interleave", pick(2) == 1}}, spec(o));
                break;
              case 6: {
                const bool reflect = s.back() > 2 && pick(2);
                std::vector<int64_t> pad(static_cast<size_t>(2 * rank), 0);
                pad[static_cast<size_t>(2 * rank - 2)] = reflect ? 1 : 2;
                pad[static_cast<size_t>(2 * rank - 1)] = reflect ? 2 : 1;
                o.back() += 3;
                out = b.op("pad", {{"x", v.var}, {"pad", ints(pad)}, {"mode", reflect ? "reflect" : "constant"}, {"constant_val", 0.25f}}, spec(o));
                break;
              }
              case 7: {
                if (s[static_cast<size_t>(axis)] % 2 != 0) continue;
                o[static_cast<size_t>(axis)] /= 2;
                const auto parts = b.ops("split", {{"x", v.var}, {"num_splits", 2}, {"axis", static_cast<int64_t>(axis)}}, 2, {spec(o), spec(o)});
                vals.push_back({parts[0], o});
                out = parts[1];
                break;
              }
              case 8: {
                const int64_t n = s[static_cast<size_t>(axis)];
                std::vector<int32_t> idx = {static_cast<int32_t>(n - 1), 0, static_cast<int32_t>(n / 2)};
                o[static_cast<size_t>(axis)] = 3;
                out = b.op("gather", {{"x", v.var}, {"indices", b.constantInt("i" + std::to_string(constants++), idx, {3})}, {"axis", static_cast<int64_t>(axis)}}, spec(o));
                break;
              }
              case 9: {
                std::vector<int64_t> reps(static_cast<size_t>(rank), 1);
                reps[static_cast<size_t>(axis)] = 2;
                o[static_cast<size_t>(axis)] *= 2;
                out = b.op("tile", {{"x", v.var}, {"reps", ints(reps)}}, spec(o));
                break;
              }
              case 10:
                out = b.op("softmax", {{"x", v.var}, {"axis", static_cast<int64_t>(axis)}}, spec(s));
                break;
              default: {
                const bool top = pick(2) && s[static_cast<size_t>(axis)] >= 2;
                o[static_cast<size_t>(axis)] = top ? 2 : 1;
                out = top ? b.ops("topk", {{"x", v.var}, {"k", 2}, {"axis", static_cast<int64_t>(axis)}}, 2, {spec(o), OutSpec{.dtype = "int32"}})[0]
                          : b.op("reduce_mean", {{"x", v.var}, {"axes", ints({axis})}, {"keep_dims", true}}, spec(o));
                break;
              }
            }
            vals.push_back({out, o});
          }
          b.output("y", vals.back().var);
          b.output("w", vals[vals.size() / 2].var);
        },
        true, seed);
  }
}

// Convolutions with packed weights, a Fourier basis, and weights read as they are (too narrow to
// pack), in their geometries; recurrent and linear layers in each of their paths.
TEST(PlannedFunctionTest, LayersGiveTheInterpretersBits) {
  struct Case {
    const char* what;
    std::function<void(ModelBuilder&)> build;
  };
  auto conv = [](ModelBuilder& b, const Shape& xs, const Shape& ws, std::vector<std::pair<std::string, testing::Arg>> more,
                 bool bias) {
    std::vector<std::pair<std::string, testing::Arg>> args = {{"x", b.input("x", DataType::Float32, xs)}, {"weight", weight(b, "w", ws, 3)}};
    if (bias) args.push_back({"bias", weight(b, "b", {ws[0]}, 4)});
    args.insert(args.end(), more.begin(), more.end());
    b.output("y", b.op("relu", {{"x", b.op("conv", args)}}));
  };
  auto lstm = [](ModelBuilder& b, const std::string& direction, bool givenState, bool sequence, bool peephole) {
    const int64_t S = 5, B = 2, I = 24, H = 16, D = direction == "bidirectional" ? 2 : 1;
    std::vector<std::pair<std::string, testing::Arg>> args = {
        {"x", b.input("x", DataType::Float32, {S, B, I})}, {"weight_ih", weight(b, "wih", {4 * H, I}, 5)},
        {"weight_hh", weight(b, "whh", {4 * H, H}, 6)},     {"bias", weight(b, "bias", {4 * H}, 7)},
        {"direction", direction},                           {"output_sequence", sequence},
        {"recurrent_activation", "sigmoid"},                {"cell_activation", "tanh"},
        {"activation", "tanh"}};
    if (D == 2) {
      args.push_back({"weight_ih_back", weight(b, "wihb", {4 * H, I}, 8)});
      args.push_back({"weight_hh_back", weight(b, "whhb", {4 * H, H}, 9)});
      args.push_back({"bias_back", weight(b, "biasb", {4 * H}, 10)});
    }
    if (givenState) {
      args.push_back({"initial_h", b.input("h", DataType::Float32, {B, D * H})});
      args.push_back({"initial_c", b.input("c", DataType::Float32, {B, D * H})});
    } else {
      args.push_back({"initial_h", weight(b, "h0", {B, D * H}, 11)});
    }
    if (peephole) {
      args.push_back({"peephole", weight(b, "peep", {3 * H}, 12)});
      args.push_back({"clip", 0.75f});
    }
    const auto outs = b.ops("lstm", args, 3);
    b.output("y", outs[0]);
    b.output("h_out", outs[1]);
    b.output("c_out", outs[2]);
  };
  auto gru = [](ModelBuilder& b, const std::string& direction, bool givenState, bool sequence, bool resetAfter) {
    const int64_t S = 4, B = 2, I = 20, H = 16;
    std::vector<std::pair<std::string, testing::Arg>> args = {
        {"x", b.input("x", DataType::Float32, {S, B, I})}, {"weight_ih", weight(b, "wih", {3 * H, I}, 15)},
        {"weight_hh", weight(b, "whh", {3 * H, H}, 16)},     {"bias", weight(b, "bias", {3 * H}, 17)},
        {"input_bias", weight(b, "ibias", {3 * H}, 18)},     {"direction", direction},
        {"output_sequence", sequence},                      {"reset_after", resetAfter}};
    args.push_back({"initial_h", givenState ? b.input("h", DataType::Float32, {B, H}) : weight(b, "h0", {B, H}, 19)});
    const auto outs = b.ops("gru", args, 2);
    b.output("y", outs[0]);
    b.output("h_out", outs[1]);
  };
  auto linear = [](ModelBuilder& b, const Shape& xs, int64_t dout, bool bias) {
    std::vector<std::pair<std::string, testing::Arg>> args = {{"x", b.input("x", DataType::Float32, xs)},
                                                              {"weight", weight(b, "w", {dout, xs.back()}, 13)}};
    if (bias) args.push_back({"bias", weight(b, "b", {dout}, 14)});
    b.output("y", b.op("linear", args));
  };
  const std::vector<Case> cases = {
      {"conv 1-D, packed, padded", [&](ModelBuilder& b) { conv(b, {3, 12, 9}, {32, 12, 3}, {{"pad_type", "custom"}, {"pad", ints({1, 1})}}, true); }},
      {"conv 1-D, packed, strided", [&](ModelBuilder& b) { conv(b, {2, 16, 11}, {16, 16, 3}, {{"strides", ints({2})}, {"pad_type", "same"}}, false); }},
      {"conv 1-D, groups", [&](ModelBuilder& b) { conv(b, {2, 8, 10}, {32, 4, 3}, {{"groups", 2}, {"pad_type", "valid"}}, true); }},
      {"conv 1-D, dilated", [&](ModelBuilder& b) { conv(b, {1, 8, 14}, {16, 8, 3}, {{"dilations", ints({2})}, {"pad_type", "valid"}}, true); }},
      {"conv 2-D", [&](ModelBuilder& b) { conv(b, {1, 3, 7, 6}, {16, 3, 3, 3}, {{"pad_type", "same"}}, true); }},
      {"conv 2-D, many positions", [&](ModelBuilder& b) { conv(b, {2, 3, 12, 11}, {16, 3, 3, 3}, {{"pad_type", "same"}}, true); }},
      {"conv too narrow to pack", [&](ModelBuilder& b) { conv(b, {2, 6, 9}, {4, 6, 3}, {{"pad_type", "valid"}}, true); }},
      {"spectrum", [&](ModelBuilder& b) {
         std::vector<float> basis(18 * 16);
         for (int64_t k = 0; k < 9; ++k)
           for (int64_t j = 0; j < 16; ++j) {
             const double w = 0.5 - 0.5 * std::cos(2 * M_PI * static_cast<double>(j) / 16.0);
             basis[static_cast<size_t>(k * 16 + j)] = static_cast<float>(w * std::cos(2 * M_PI * static_cast<double>(k * j % 16) / 16.0));
             basis[static_cast<size_t>((9 + k) * 16 + j)] = static_cast<float>(w * std::sin(2 * M_PI * static_cast<double>(k * j % 16) / 16.0));
           }
         b.output("y", b.op("conv", {{"x", b.input("x", DataType::Float32, {3, 1, 64})}, {"weight", b.constant("basis", basis, {18, 1, 16})},
                                     {"strides", ints({8})}, {"pad_type", "valid"}}));
       }},
      {"lstm forward, given state", [&](ModelBuilder& b) { lstm(b, "forward", true, true, false); }},
      {"lstm reverse, constant state, last step", [&](ModelBuilder& b) { lstm(b, "reverse", false, false, false); }},
      {"lstm bidirectional, peephole and clip", [&](ModelBuilder& b) { lstm(b, "bidirectional", true, true, true); }},
      {"gru forward, given state", [&](ModelBuilder& b) { gru(b, "forward", true, true, false); }},
      {"gru reverse, constant state, last step, reset after", [&](ModelBuilder& b) { gru(b, "reverse", false, false, true); }},
      {"linear, one row", [&](ModelBuilder& b) { linear(b, {1, 40}, 24, true); }},
      {"linear, a few rows", [&](ModelBuilder& b) { linear(b, {3, 40}, 24, false); }},
      {"linear, packed", [&](ModelBuilder& b) { linear(b, {2, 5, 40}, 24, true); }},
      {"linear, a narrow head", [&](ModelBuilder& b) { linear(b, {9, 40}, 3, true); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    expectPlannedLikeInterpreted(c.build);
  }
}

// A result whose shape follows the values (non_zero) is only known at run time: the plan gives
// way to the interpreter, prediction after prediction, with the interpreter's results.
// Moves that read their input backward (a reversal, wide reflected edges, indices that count
// down), alone and as a whole result, where a forward view of the input would be wrong.
TEST(PlannedFunctionTest, BackwardMovesGiveTheInterpretersBits) {
  struct Case {
    const char* what;
    Shape shape;
    std::function<Var(ModelBuilder&, Var)> move;
  };
  const std::vector<Case> cases = {
      {"a whole 1-D reversal", {7}, [](ModelBuilder& b, Var x) { return b.op("reverse", {{"x", x}, {"axes", ints({0})}}); }},
      {"rows reversed", {3, 5}, [](ModelBuilder& b, Var x) { return b.op("reverse", {{"x", x}, {"axes", ints({1})}}); }},
      {"wide reflected edges", {2, 9},
       [](ModelBuilder& b, Var x) { return b.op("pad", {{"x", x}, {"pad", ints({0, 0, 4, 6})}, {"mode", "reflect"}}); }},
      {"indices counting down", {6, 2},
       [](ModelBuilder& b, Var x) {
         return b.op("gather", {{"x", x}, {"indices", b.constantInt("i", {5, 4, 3, 1, 2, 3}, {6})}, {"axis", int64_t{0}}});
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    expectPlannedLikeInterpreted([&](ModelBuilder& b) {
      const Var x = b.input("x", DataType::Float32, c.shape);
      const Var moved = c.move(b, x);
      b.output("y", moved);
      b.output("z", b.op("relu", {{"x", moved}}));
    });
  }
}

TEST(PlannedFunctionTest, ShapesThatFollowTheValuesRunInTheInterpreter) {
  ModelBuilder b;
  auto x = b.input("x", DataType::Float32, {12});
  auto kept = b.op("non_zero", {{"x", b.op("relu", {{"x", x}})}}, OutSpec{.dtype = "int32"});
  b.output("y", b.op("relu", {{"x", x}}));
  b.output("n", kept);
  test::TempDir dir;
  const auto interpreted = loaded(b, dir, false), planned = loaded(b, dir, true);
  for (unsigned seed : {1u, 2u, 3u}) {
    const auto inputs = randomInputs(*planned, seed);
    expectSameBits(run(*planned, inputs), run(*interpreted, inputs));
  }
}

// Results never share storage with the caller's input (a reshape of it is a view inside the
// plan); one model serves predictions from several threads at once.
TEST(PlannedFunctionTest, ResultsAreTheirOwnAndConcurrentRunsAreSafe) {
  ModelBuilder b;
  auto x = b.input("x", DataType::Float32, {4, 32});
  b.output("view", b.op("reshape", {{"x", x}, {"shape", ints({128})}}));
  auto w = weight(b, "w", {48, 32}, 2);
  b.output("y", b.op("tanh", {{"x", b.op("linear", {{"x", b.op("relu", {{"x", x}})}, {"weight", w}})}}));
  test::TempDir dir;
  b.write(dir.path() / "M.mlmodelc");
  auto model = MLModel::load(dir.path() / "M.mlmodelc");
  auto input = test::arrayOf(test::randomValues(128, 3), {4, 32});
  const auto first = model->prediction(MLDictionaryFeatureProvider({{"x", input}}));
  const std::vector<float> view = first->multiArray("view")->toFloatVector(), y = first->multiArray("y")->toFloatVector();
  EXPECT_EQ(view, input->toFloatVector());
  input->fillFrom(std::vector<float>(128, 9.0f).data(), 128);
  EXPECT_EQ(first->multiArray("view")->toFloatVector(), view) << "the result follows the caller's array";

  // Each thread its own inputs, checked against a prediction made alone.
  std::vector<std::vector<float>> expected;
  std::vector<MLMultiArrayPtr> inputs;
  for (unsigned t = 0; t < 4; ++t) {
    inputs.push_back(test::arrayOf(test::randomValues(128, 10 + t), {4, 32}));
    expected.push_back(model->prediction(MLDictionaryFeatureProvider({{"x", inputs.back()}}))->multiArray("y")->toFloatVector());
  }
  std::vector<int> wrong(4, 0);
  std::vector<std::thread> threads;
  for (size_t t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int k = 0; k < 200; ++k)
        if (model->prediction(MLDictionaryFeatureProvider({{"x", inputs[t]}}))->multiArray("y")->toFloatVector() != expected[t]) ++wrong[t];
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(wrong, std::vector<int>(4, 0));
}

}  // namespace planned_function_test
}  // namespace
}  // namespace coreml::rt
