#include "sonveil/tts/common/testing/synthetic_decoder.h"

#include <vector>

#include "platform/coreml/testing/model_builder.h"
#include "sonveil/tts/common/split_mix64.h"

namespace sonveil::testing {
namespace {

using coreml::DataType;
using coreml::testing::ModelBuilder;
using coreml::testing::OutSpec;
using coreml::testing::Shape;
using coreml::testing::Var;
using coreml::testing::ints;
using coreml::testing::tuple;

Var weight(ModelBuilder& b, const std::string& name, int64_t rows, int64_t cols, SplitMix64& rng) {
  std::vector<float> values(static_cast<size_t>(rows * cols));
  for (float& v : values) v = static_cast<float>(rng.uniform() - 0.5) * 0.04f;
  return b.constant(name, values, {rows, cols}, DataType::Float16);
}

Var heads(ModelBuilder& b, const Var& x, int64_t batch, int64_t count, int64_t dim) {
  auto r = b.op("reshape", {{"x", x}, {"shape", ints({batch, 1, count, dim})}});
  return b.op("transpose", {{"x", r}, {"perm", ints({0, 2, 1, 3})}});
}

}  // namespace

void writeSyntheticDecoder(const std::filesystem::path& bundle, const DecoderShape& s, uint64_t seed) {
  SplitMix64 rng(seed);
  ModelBuilder b;
  Var x = b.input("inputs_embeds", DataType::Float32, {s.batch, 1, s.width});
  Var position = b.input("cur_len", DataType::Int32, {1});
  const int64_t group = s.heads / s.kvHeads;

  // Additive mask over the cache: positions after cur_len are hidden.
  auto range = b.op("range_1d", {{"start", 0}, {"end", s.context}, {"step", 1}}, OutSpec{.dtype = "int32"});
  auto visible = b.op("less_equal", {{"x", range}, {"y", position}});
  auto open = b.constant("mask_open", {0.0f}, {});
  auto shut = b.constant("mask_shut", {-10000.0f}, {});
  auto maskRow = b.op("select", {{"cond", visible}, {"a", open}, {"b", shut}}, OutSpec{.dtype = "fp32"});
  auto mask = b.op("reshape", {{"x", maskRow}, {"shape", ints({1, 1, 1, s.context})}});
  auto begin = b.op("concat", {{"values", tuple({b.constantInt("zero2", {0, 0}, {2}), position,
                                                b.constantInt("zero1", {0}, {1})})},
                               {"axis", 0}});
  auto end = b.op("add", {{"x", begin}, {"y", b.constantInt("update_size", {static_cast<int32_t>(s.batch),
                                                                              static_cast<int32_t>(s.kvHeads), 1,
                                                                              static_cast<int32_t>(s.headDim)},
                                                              {4})}});

  const Shape cacheShape{s.batch, s.kvHeads, s.context, s.headDim};
  Var alignQuery{}, alignKeys{};
  for (int64_t layer = 0; layer < s.layers; ++layer) {
    const std::string p = std::string("l").append(std::to_string(layer)).append("_");
    auto n1 = b.op("layer_norm", {{"x", x}, {"axes", ints({-1})}, {"epsilon", 1e-5f}});
    auto q = b.op("linear", {{"x", n1}, {"weight", weight(b, p + "wq", s.heads * s.headDim, s.width, rng)}});
    auto k = b.op("linear", {{"x", n1}, {"weight", weight(b, p + "wk", s.kvHeads * s.headDim, s.width, rng)}});
    auto v = b.op("linear", {{"x", n1}, {"weight", weight(b, p + "wv", s.kvHeads * s.headDim, s.width, rng)}});
    auto qh = heads(b, q, s.batch, s.heads, s.headDim);
    auto kh = heads(b, k, s.batch, s.kvHeads, s.headDim);
    auto vh = heads(b, v, s.batch, s.kvHeads, s.headDim);

    Var caches[2];
    const Var updates[2] = {kh, vh};
    const std::string names[2] = {s.keyPrefix + std::to_string(layer), s.valuePrefix + std::to_string(layer)};
    for (int c = 0; c < 2; ++c) {
      auto state = b.state(names[c], cacheShape);
      auto old = b.op("read_state", {{"input", state}});
      caches[c] = b.op("slice_update", {{"x", old}, {"update", updates[c]}, {"begin", begin}, {"end", end}});
      b.statement("write_state", {{"data", caches[c]}, {"input", state}});
    }
    auto query = group == 1 ? qh : b.op("reshape", {{"x", qh}, {"shape", ints({s.batch, s.kvHeads, group, s.headDim})}});
    auto attended = b.op("scaled_dot_product_attention",
                         {{"query", query}, {"key", caches[0]}, {"value", caches[1]}, {"attn_mask", mask}});
    if (group == 1) attended = b.op("transpose", {{"x", attended}, {"perm", ints({0, 2, 1, 3})}});
    auto merged = b.op("reshape", {{"x", attended}, {"shape", ints({s.batch, 1, s.heads * s.headDim})}});
    x = b.op("add", {{"x", x}, {"y", b.op("linear", {{"x", merged},
                                                    {"weight", weight(b, p + "wo", s.width, s.heads * s.headDim, rng)}})}});
    auto n2 = b.op("layer_norm", {{"x", x}, {"axes", ints({-1})}, {"epsilon", 1e-5f}});
    auto up = b.op("gelu", {{"x", b.op("linear", {{"x", n2}, {"weight", weight(b, p + "w1", s.mlp, s.width, rng)}})}});
    x = b.op("add", {{"x", x}, {"y", b.op("linear", {{"x", up}, {"weight", weight(b, p + "w2", s.width, s.mlp, rng)}})}});
    if (layer == 0) {
      alignQuery = qh;
      alignKeys = caches[0];
    }
  }
  auto n = b.op("layer_norm", {{"x", x}, {"axes", ints({-1})}, {"epsilon", 1e-5f}});
  auto logits = b.op("linear", {{"x", n}, {"weight", weight(b, "lm_head", s.vocab, s.width, rng)}});
  b.output("logits", b.op("reshape", {{"x", logits}, {"shape", ints({s.batch, s.vocab})}}));
  if (s.alignment) {
    auto q3 = b.op("slice_by_size", {{"x", alignQuery}, {"begin", ints({0, 0, 0, 0})}, {"size", ints({1, 3, 1, s.headDim})}});
    auto k3 = b.op("slice_by_size",
                   {{"x", alignKeys}, {"begin", ints({0, 0, 0, 0})}, {"size", ints({1, 3, s.context, s.headDim})}});
    auto scores = b.op("matmul", {{"x", q3}, {"y", k3}, {"transpose_x", false}, {"transpose_y", true}},
                       OutSpec{.dtype = "fp32"});
    auto weights = b.op("softmax", {{"x", b.op("add", {{"x", scores}, {"y", mask}})}, {"axis", -1}});
    b.output("align_attn", b.op("reshape", {{"x", weights}, {"shape", ints({3, s.context})}}));
  }
  b.write(bundle);
}

}  // namespace sonveil::testing
