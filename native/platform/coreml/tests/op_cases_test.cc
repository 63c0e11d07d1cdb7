// Ops against the cases in fixtures/op_cases.json, whose expected values fixtures/make_op_cases.py
// computes with numpy from each op's definition.

#include <fstream>

#include <nlohmann/json.hpp>

#include "platform/coreml/op_context.h"
#include "platform/coreml/tests/test_support.h"

namespace coreml {
namespace {
namespace op_cases_test {

using nlohmann::json;
using test::TempDir;
using testing::Arg;
using testing::ModelBuilder;
using testing::OutSpec;

Arg paramArg(const json& v) {
  if (v.is_boolean()) return Arg(v.get<bool>());
  if (v.is_number_integer()) return Arg(v.get<int64_t>());
  if (v.is_number_float()) return Arg(v.get<double>());
  if (v.is_string()) return Arg(v.get<std::string>());
  bool anyFloat = false, allBool = !v.empty();
  for (const auto& e : v) anyFloat |= e.is_number_float(), allBool &= e.is_boolean();
  if (allBool) return testing::bools(v.get<std::vector<bool>>());
  if (anyFloat) return testing::floats(v.get<std::vector<float>>());
  return testing::ints(v.get<std::vector<int64_t>>());
}

std::vector<int64_t> shapeOf(const json& t) { return t["shape"].get<std::vector<int64_t>>(); }

void runCase(const json& c) {
  ModelBuilder b;
  std::vector<std::pair<std::string, Arg>> args;
  std::map<std::string, MLFeatureValue> feed;
  for (const auto& [name, t] : c["inputs"].items()) {
    const bool isInt = t["dtype"] == "int32";
    args.emplace_back(name, b.input(name, isInt ? DataType::Int32 : DataType::Float32, shapeOf(t)));
    feed[name] = test::arrayOf(t["data"].get<std::vector<float>>(), shapeOf(t), isInt ? DataType::Int32 : DataType::Float32);
  }
  if (c.contains("consts")) {
    for (const auto& [name, t] : c["consts"].items()) {
      if (t["dtype"] == "int32") args.emplace_back(name, b.constantInt(name + "_c", t["data"].get<std::vector<int32_t>>(), shapeOf(t)));
      else args.emplace_back(name, b.constant(name + "_c", t["data"].get<std::vector<float>>(), shapeOf(t)));
    }
  }
  for (const auto& [name, v] : c["params"].items()) args.emplace_back(name, paramArg(v));
  const json outputs = c.value("outputs", json::array({{{"dtype", "fp32"}}}));
  std::vector<OutSpec> specs;
  for (const auto& o : outputs) specs.push_back(OutSpec{.dtype = o["dtype"].get<std::string>()});
  auto vars = b.ops(c["op"].get<std::string>(), args, specs.size(), specs);
  for (size_t k = 0; k < vars.size(); ++k) b.output("out" + std::to_string(k), vars[k]);

  TempDir dir;
  if (c.contains("error")) {
    try {
      test::runModel(b, dir, feed);
      ADD_FAILURE() << "no error";
    } catch (const MLModelError& e) {
      EXPECT_NE(e.description().find(c["error"].get<std::string>()), std::string::npos) << e.description();
    }
    return;
  }
  auto out = test::runModel(b, dir, feed);
  const float tol = c["tol"].get<float>();
  for (size_t k = 0; k < outputs.size(); ++k) {
    auto a = out->multiArray("out" + std::to_string(k));
    ASSERT_TRUE(a);
    EXPECT_EQ(a->shape(), shapeOf(outputs[k])) << "output " << k;
    if (a->shape() == shapeOf(outputs[k])) test::expectNear(a->toFloatVector(), outputs[k]["data"].get<std::vector<float>>(), tol);
  }
}

TEST(OpCasesTest, MatchNumpyFixtures) {
  std::ifstream in(std::string(ORVIK_SOURCE_DIR) + "/native/platform/coreml/tests/fixtures/op_cases.json");
  ASSERT_TRUE(in);
  const json all = json::parse(in);
  ASSERT_GT(all["cases"].size(), 30u);
  for (const auto& c : all["cases"]) {
    SCOPED_TRACE(c["name"].get<std::string>());
    runCase(c);
  }
}

// Every op of the ML Program opsets has a kernel (control flow is run by the executor).
TEST(OpCasesTest, EveryOpOfTheFormatHasAKernel) {
  const char* const ops[] = {
      "clamped_relu", "elu", "gelu", "leaky_relu", "linear_activation", "prelu", "relu", "relu6", "scaled_tanh", "sigmoid",
      "sigmoid_hard", "silu", "softmax", "softplus", "softplus_parametric", "softsign", "thresholded_relu", "classify",
      "select", "make_list", "list_length", "list_read", "list_write", "list_gather", "list_scatter", "conv",
      "conv_quantized", "conv_transpose", "add", "sub", "mul", "real_div", "floor_div", "mod", "pow", "maximum", "minimum",
      "equal", "not_equal", "less", "less_equal", "greater", "greater_equal", "logical_and", "logical_or", "logical_xor",
      "abs", "acos", "asin", "atan", "atanh", "cast", "ceil", "clip", "cos", "cosh", "erf", "exp", "exp2", "floor",
      "inverse", "log", "logical_not", "round", "rsqrt", "sign", "sin", "sinh", "sqrt", "square", "tan", "tanh",
      "threshold", "affine", "crop", "crop_resize", "resample", "resize_bilinear", "resize_nearest_neighbor",
      "upsample_bilinear", "upsample_nearest_neighbor", "einsum", "linear", "matmul", "batch_norm", "instance_norm",
      "l2_norm", "layer_norm", "local_response_norm", "avg_pool", "l2_pool", "max_pool", "random_bernoulli",
      "random_categorical", "random_normal", "random_uniform", "gru", "lstm", "rnn", "reduce_argmax", "reduce_argmin",
      "reduce_l1_norm", "reduce_l2_norm", "reduce_log_sum", "reduce_log_sum_exp", "reduce_max", "reduce_mean",
      "reduce_min", "reduce_prod", "reduce_sum", "reduce_sum_square", "gather", "gather_along_axis", "gather_nd",
      "scatter", "scatter_along_axis", "scatter_nd", "argsort", "band_part", "concat", "cumsum", "fill", "flatten2d",
      "identity", "non_maximum_suppression", "non_zero", "one_hot", "pad", "range_1d", "shape", "split", "stack", "tile",
      "topk", "batch_to_space", "depth_to_space", "expand_dims", "pixel_shuffle", "reshape", "reverse",
      "reverse_sequence", "slice_by_index", "slice_by_size", "sliding_windows", "space_to_batch", "space_to_depth",
      "squeeze", "transpose", "constexpr_affine_dequantize", "constexpr_cast", "constexpr_lut_to_dense",
      "constexpr_sparse_to_dense", "fill_like", "pixel_unshuffle", "reshape_like", "quantize", "dequantize", "resize",
      "constexpr_blockwise_shift_scale", "constexpr_lut_to_sparse", "constexpr_sparse_blockwise_shift_scale",
      "read_state", "write_state", "coreml_update_state", "slice_update", "scaled_dot_product_attention"};
  for (const char* op : ops) EXPECT_NE(rt::findOp(op), nullptr) << op;
}

}  // namespace op_cases_test
}  // namespace
}  // namespace coreml
