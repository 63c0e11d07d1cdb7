// cond, while_loop and lists: a GRU unrolled into a loop against the gru op, scoping of nested
// blocks, empty loops, shape-changing loop variables, list edge cases, cancellation.

#include <chrono>
#include <thread>

#include "platform/coreml/testing/recurrent_loop.h"
#include "platform/coreml/tests/test_support.h"

namespace coreml {
namespace {
namespace control_flow_test {

using test::TempDir;
using testing::ModelBuilder;
using testing::OutSpec;
using testing::Var;
using testing::ints;
using testing::tuple;

Var scalarInt(ModelBuilder& b, const std::string& name, int32_t v) { return b.constantInt(name, {v}, {}); }

TEST(ControlFlowTest, GruUnrolledIntoAWhileLoopMatchesTheGruOp) {
  const int T = 6, B = 2, I = 3, H = 4;
  ModelBuilder b;
  auto x = b.input("x", DataType::Float32, {T, B, I});
  auto h0 = b.constant("h0", test::randomValues(B * H, 34), {B, H});
  auto wx = b.constant("wx", test::randomValues(3 * H * I, 31), {3 * H, I});
  auto wh = b.constant("wh", test::randomValues(3 * H * H, 32), {3 * H, H});
  auto bias = b.constant("bias", test::randomValues(3 * H, 33), {3 * H});
  auto loop = testing::gruWhileLoop(b, x, h0, wx, wh, bias);
  b.output("y_loop", loop[0]);
  b.output("h_loop", loop[1]);
  auto gru = b.ops("gru", {{"x", x}, {"initial_h", h0}, {"weight_ih", wx}, {"weight_hh", wh}, {"bias", bias},
                           {"output_sequence", true}, {"direction", "forward"}},
                   2);
  b.output("y_op", gru[0]);
  b.output("h_op", gru[1]);

  TempDir dir;
  auto out = test::runModel(b, dir, {{"x", test::arrayOf(test::randomValues(T * B * I, 35), {T, B, I})}});
  EXPECT_EQ(out->multiArray("y_loop")->shape(), (std::vector<int64_t>{T, B, H}));
  test::expectNear(out->multiArray("y_loop")->toFloatVector(), out->multiArray("y_op")->toFloatVector(), 1e-5f);
  test::expectNear(out->multiArray("h_loop")->toFloatVector(), out->multiArray("h_op")->toFloatVector(), 1e-5f);
}

TEST(ControlFlowTest, CondRunsOneBranchWhichSeesTheOuterScope) {
  ModelBuilder b;
  auto x = b.input("x", DataType::Float32, {3});
  auto s = b.input("s", DataType::Float32, {});
  auto pred = b.op("greater", {{"x", s}, {"y", 0.0}});
  auto outs = b.cond(
      pred, [&] { return std::vector<Var>{b.op("mul", {{"x", b.op("relu", {{"x", x}})}, {"y", 2.0}}), x}; },
      [&] { return std::vector<Var>{b.op("sub", {{"x", 0.0}, {"y", x}}), b.op("abs", {{"x", x}})}; });
  b.output("a", outs[0]);
  b.output("b", outs[1]);
  TempDir dir;
  b.write(dir.path() / "M.mlmodelc");
  auto model = MLModel::load(dir.path() / "M.mlmodelc");
  auto run = [&](float sv) {
    auto sa = MLMultiArray::make({}, DataType::Float32);
    sa->setValue(0, sv);
    return model->prediction(MLDictionaryFeatureProvider({{"x", test::arrayOf({-1, 2, -3}, {3})}, {"s", sa}}));
  };
  auto yes = run(1);
  test::expectNear(yes->multiArray("a")->toFloatVector(), {0, 4, 0}, 0);
  test::expectNear(yes->multiArray("b")->toFloatVector(), {-1, 2, -3}, 0);
  auto no = run(-1);
  test::expectNear(no->multiArray("a")->toFloatVector(), {1, -2, 3}, 0);
  test::expectNear(no->multiArray("b")->toFloatVector(), {1, 2, 3}, 0);
}

// Builds: n from the input; a vector grown by concat once per step (the loop variable changes
// shape); and a nested loop summing 0 + 1 + ... + (i - 1) for each i < n.
ModelBuilder countingModel() {
  ModelBuilder b;
  auto n = b.input("n", DataType::Int32, {});
  auto zero = scalarInt(b, "zero", 0), one = scalarInt(b, "one", 1);
  auto start = b.constant("start", {7.0f}, {1});
  auto outs = b.whileLoop(
      {zero, start, zero},
      [&](const std::vector<Var>& v) { return b.op("less", {{"x", v[0]}, {"y", n}}); },
      [&](const std::vector<Var>& v) {
        auto grown = b.op("concat", {{"values", tuple({v[1], b.constant("more", {1.0f}, {1})})}, {"axis", 0}});
        // Inner loop over j < i adds j to the total: sees the outer block's input v[0].
        auto inner = b.whileLoop(
            {zero, v[2]}, [&](const std::vector<Var>& w) { return b.op("less", {{"x", w[0]}, {"y", v[0]}}); },
            [&](const std::vector<Var>& w) {
              return std::vector<Var>{b.op("add", {{"x", w[0]}, {"y", one}}), b.op("add", {{"x", w[1]}, {"y", w[0]}})};
            });
        return std::vector<Var>{b.op("add", {{"x", v[0]}, {"y", one}}), grown, inner[1]};
      });
  b.output("steps", outs[0]);
  b.output("grown", outs[1]);
  b.output("total", outs[2]);
  return b;
}

TEST(ControlFlowTest, LoopsNestChangeShapesAndMayRunZeroTimes) {
  TempDir dir;
  countingModel().write(dir.path() / "M.mlmodelc");
  auto model = MLModel::load(dir.path() / "M.mlmodelc");
  auto run = [&](int n) {
    auto a = MLMultiArray::make({}, DataType::Int32);
    a->setValue(0, n);
    return model->prediction(MLDictionaryFeatureProvider({{"n", a}}));
  };
  auto five = run(5);
  EXPECT_EQ(five->multiArray("steps")->value(0), 5);
  EXPECT_EQ(five->multiArray("grown")->shape(), (std::vector<int64_t>{6}));
  EXPECT_EQ(five->multiArray("total")->value(0), 0 + 0 + 1 + 3 + 6);
  auto none = run(0);  // the condition is false at once: outputs are the initial values
  EXPECT_EQ(none->multiArray("steps")->value(0), 0);
  test::expectNear(none->multiArray("grown")->toFloatVector(), {7}, 0);
  EXPECT_EQ(none->multiArray("total")->value(0), 0);
}

TEST(ControlFlowTest, ListEdgeCases) {
  struct Case {
    const char* name;
    int initLength;
    bool dynamic;
    std::vector<int32_t> writeAt;  // writes of ones, in order
    std::vector<int32_t> gather;
    std::vector<int64_t> shape;    // expected gather shape (empty: an error is expected)
    std::vector<float> values;
    const char* error;
  };
  const Case cases[] = {
      {"zero-length list gathers nothing", 0, true, {}, {}, {0, 2}, {}, nullptr},
      {"unwritten elements of a known shape read as zeros", 3, false, {1}, {2, 1}, {2, 2}, {0, 0, 1, 1}, nullptr},
      {"a dynamic list grows", 0, true, {3}, {3, 0}, {2, 2}, {1, 1, 0, 0}, nullptr},
      {"reading past the end", 2, true, {}, {2}, {}, {}, "out of range"},
      {"negative index", 2, true, {}, {-1}, {}, {}, "out of range"},
      {"writing past a fixed length", 2, false, {2}, {0}, {}, {}, "fixed length"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ModelBuilder b;
    auto x = b.input("x", DataType::Float32, {2});
    auto ls = b.op("make_list", {{"init_length", c.initLength}, {"dynamic_length", c.dynamic}, {"elem_shape", ints({2})},
                                 {"dtype", "fp32"}},
                   OutSpec{.dtype = ModelBuilder::listType("fp32", {2})});
    for (int32_t at : c.writeAt)
      ls = b.op("list_write", {{"ls", ls}, {"index", scalarInt(b, "at" + std::to_string(at), at)}, {"value", b.op("exp", {{"x", x}})}},
                OutSpec{.dtype = ls.dtype});
    auto idx = b.constantInt("idx", c.gather, {static_cast<int64_t>(c.gather.size())});
    b.output("g", b.op("list_gather", {{"ls", ls}, {"indices", idx}}, OutSpec{.dtype = "fp32"}));
    b.output("n", b.op("list_length", {{"ls", ls}}, OutSpec{.dtype = "int32"}));
    TempDir dir;
    try {
      auto out = test::runModel(b, dir, {{"x", test::arrayOf({0, 0}, {2})}});
      ASSERT_EQ(c.error, nullptr);
      EXPECT_EQ(out->multiArray("g")->shape(), c.shape);
      test::expectNear(out->multiArray("g")->toFloatVector(), c.values, 0);
    } catch (const MLModelError& e) {
      ASSERT_NE(c.error, nullptr) << e.description();
      EXPECT_NE(e.description().find(c.error), std::string::npos) << e.description();
    }
  }
}

TEST(ControlFlowTest, AnEndlessLoopStopsOnlyWhenCancelled) {
  ModelBuilder b;
  auto x = b.input("x", DataType::Float32, {1});
  auto outs = b.whileLoop(
      {x}, [&](const std::vector<Var>& v) { return b.op("greater", {{"x", v[0]}, {"y", -1.0}}); },
      [&](const std::vector<Var>& v) { return std::vector<Var>{b.op("abs", {{"x", v[0]}})}; });
  b.output("y", outs[0]);
  TempDir dir;
  b.write(dir.path() / "M.mlmodelc");
  auto model = MLModel::load(dir.path() / "M.mlmodelc");
  MLPredictionOptions options;
  options.cancellation = platform::CancellationToken();
  std::thread canceller([token = *options.cancellation] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    token.cancel();
  });
  const auto begin = std::chrono::steady_clock::now();
  EXPECT_THROW(model->prediction(MLDictionaryFeatureProvider({{"x", test::arrayOf({1}, {1})}}), options),
               platform::CancellationError);
  canceller.join();
  EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(5));
}

TEST(ControlFlowTest, MalformedBlocksFailAtLoad) {
  struct Case {
    const char* name;
    std::string statement;
  };
  const std::string p = "tensor<fp32, [1]> a = const()[name = string(\"a\"), val = tensor<fp32, [1]>([0x1p+0])];\n"
                        "bool c = const()[name = string(\"c\"), val = bool(true)];\n";
  const Case cases[] = {
      {"one branch", p + "tensor<fp32, [1]> y = cond(pred = c)[name = string(\"k\")] t() { } -> (a);"},
      {"branches disagree", p + "tensor<fp32, [1]> y = cond(pred = c)[name = string(\"k\")] t() { } -> (a) e() { } -> (a, a);"},
      {"block name leaks", p + "tensor<fp32, [1]> y = cond(pred = c)[name = string(\"k\")] t() {\n"
                               "  tensor<fp32, [1]> inner = relu(x = a)[name = string(\"r\")];\n} -> (inner) e() { } -> (a);\n"
                               "tensor<fp32, [1]> z = relu(x = inner)[name = string(\"z\")];"},
      {"loop body count", p + "tensor<fp32, [1]> y = while_loop(loop_vars = (a))[name = string(\"w\")] "
                              "c0(tensor<fp32, [1]> v) { } -> (c) b0(tensor<fp32, [1]> v) { } -> (v, v);"},
      {"nested blocks on another op", p + "tensor<fp32, [1]> y = relu(x = a)[name = string(\"r\")] t() { } -> (a);"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    ModelBuilder b;
    auto x = b.input("x", DataType::Float32, {1});
    b.rawStatement(c.statement);
    b.output("out", x);
    b.write(dir.path() / "M.mlmodelc");
    EXPECT_THROW(MLModel::load(dir.path() / "M.mlmodelc"), MLModelError);
  }
}

// The format asks for a bool scalar as the truth value of both ops; anything else is refused
// at load (and when a package compiles), naming the op.
TEST(ControlFlowTest, TruthValuesMustBeBoolScalars) {
  struct Case {
    const char* name;
    std::string statement;
    std::string error;  // empty: loads
  };
  const std::string p = "tensor<fp32, [1]> a = const()[name = string(\"a\"), val = tensor<fp32, [1]>([0x1p+0])];\n"
                        "bool c = const()[name = string(\"c\"), val = bool(true)];\n"
                        "tensor<bool, [1]> c1 = const()[name = string(\"c1\"), val = tensor<bool, [1]>([true])];\n"
                        "tensor<bool, [3]> c3 = const()[name = string(\"c3\"), val = tensor<bool, [3]>([true, false, true])];\n"
                        "fp32 f = const()[name = string(\"f\"), val = fp32(0x1p+0)];\n"
                        "int32 zero = const()[name = string(\"zero\"), val = int32(0)];\n";
  auto cond = [&](const std::string& pred) {
    return p + "tensor<fp32, [1]> y = cond(pred = " + pred + ")[name = string(\"k\")] t() { } -> (a) e() { } -> (a);";
  };
  auto loop = [&](const std::string& condition) {
    return p + "int32 y = while_loop(loop_vars = (zero))[name = string(\"w\")] c0(int32 v) {\n" + condition +
           "} -> (r) b0(int32 v) { } -> (v);";
  };
  const Case cases[] = {
      {"bool pred", cond("c"), ""},
      {"bool pred of one element", cond("c1"), ""},
      {"bool pred from the function input", cond("x"), "cond 'k': pred must be a bool scalar, not fp32 [1]"},
      {"float pred", cond("f"), "cond 'k': pred must be a bool scalar, not fp32"},
      {"bool vector pred", cond("c3"), "cond 'k': pred must be a bool scalar, not bool [3]"},
      {"immediate float pred", cond("fp32(0x1p+0)"), "cond 'k': pred must be a bool scalar, not fp32"},
      {"bool condition", loop("bool r = less(x = v, y = zero)[name = string(\"r\")];\n"), ""},
      {"int32 condition", loop("int32 r = add(x = v, y = zero)[name = string(\"r\")];\n"),
       "while_loop 'w': the condition block must return a bool scalar, not int32"},
      {"loop variable as condition", loop("int32 r = identity(x = v)[name = string(\"r\")];\n"),
       "while_loop 'w': the condition block must return a bool scalar, not int32"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    ModelBuilder b;
    auto x = b.input("x", DataType::Float32, {1});
    b.rawStatement(c.statement);
    b.output("out", x);
    b.write(dir.path() / "M.mlmodelc");
    try {
      MLModel::load(dir.path() / "M.mlmodelc");
      EXPECT_EQ(c.error, "") << "loaded";
    } catch (const MLModelError& e) {
      EXPECT_EQ(e.code(), MLModelError::Code::invalidModel);
      EXPECT_EQ(e.description(), c.error);
    }
  }

  // A package with a float pred does not compile.
  TempDir dir;
  ModelBuilder b;
  auto x = b.input("x", DataType::Float32, {});
  auto outs = b.cond(
      b.op("abs", {{"x", x}}), [&] { return std::vector<Var>{b.op("relu", {{"x", x}})}; },
      [&] { return std::vector<Var>{b.op("sigmoid", {{"x", x}})}; });
  b.output("y", outs[0]);
  b.writePackage(dir.path() / "P.mlpackage");
  try {
    MLModel::compileModel(dir.path() / "P.mlpackage");
    ADD_FAILURE() << "compiled";
  } catch (const MLModelError& e) {
    EXPECT_EQ(e.code(), MLModelError::Code::invalidModel);
    EXPECT_NE(e.description().find("Invalid model package: cond '"), std::string::npos) << e.description();
    EXPECT_NE(e.description().find("': pred must be a bool scalar, not fp32"), std::string::npos) << e.description();
  }
}

}  // namespace control_flow_test
}  // namespace
}  // namespace coreml
