#include "sonveil/enhancement/testing/clarent_models.h"

#include <cmath>
#include <random>

#include "platform/coreml/testing/model_builder.h"

namespace sonveil::testing {
namespace {

using coreml::DataType;
using coreml::testing::ints;
using coreml::testing::ModelBuilder;
using coreml::testing::OutSpec;
using coreml::testing::tuple;
using coreml::testing::Var;

}  // namespace

void writeClarentModel(const std::filesystem::path& folder, const ClarentModelSpec& s) {
  ModelBuilder b;
  const std::int64_t n = s.samples;
  auto mic = b.input("mic", DataType::Float32, {1, n});
  Var signal = mic;
  if (s.withRef) {
    auto ref = b.input("ref", DataType::Float32, s.refShape.empty() ? std::vector<std::int64_t>{1, n} : s.refShape);
    if (s.subtractReference) signal = b.op("sub", {{"x", mic}, {"y", ref}});
  }
  if (!s.unmatchedState.empty()) b.input("in_" + s.unmatchedState, DataType::Float32, {1, 4});
  Var enhanced = signal;
  if (s.withState) {
    auto tail = b.input("in_tail", DataType::Float32, {1, 256});
    auto joined = b.op("concat", {{"values", tuple({tail, signal})}, {"axis", 1}, {"interleave", false}});
    enhanced = b.op("slice_by_index", {{"x", joined}, {"begin", ints({0, 0})}, {"end", ints({1, n})}});
    Var next = b.op("slice_by_index", {{"x", joined}, {"begin", ints({0, n})}, {"end", ints({1, n + 256})}});
    if (!s.tailIsArray) {
      next = b.op("cast", {{"x", b.op("reduce_sum", {{"x", next}, {"keep_dims", false}})}, {"dtype", "int64"}},
                  OutSpec{.dtype = "int64", .shape = coreml::testing::Shape{}});
    }
    b.output("out_tail", next);
  }
  if (s.withEnhanced) b.output("enhanced", enhanced);
  b.write(folder);
}

void writeClarentBenchModel(const std::filesystem::path& folder, std::int64_t samplesPerCall, unsigned seed) {
  constexpr std::int64_t hop = 256;
  constexpr std::int64_t width = 512;
  const std::int64_t frames = samplesPerCall / hop;
  std::mt19937 random(seed);
  auto weights = [&](const std::string& name, const std::vector<std::int64_t>& shape, std::int64_t fanIn) {
    std::int64_t count = 1;
    for (std::int64_t d : shape) count *= d;
    std::normal_distribution<float> normal(0.0f, 1.0f / std::sqrt(static_cast<float>(fanIn)));
    std::vector<float> values(static_cast<std::size_t>(count));
    for (float& v : values) v = normal(random);
    return std::make_pair(name, values);
  };

  ModelBuilder b;
  auto mic = b.input("mic", DataType::Float32, {1, samplesPerCall});
  auto ref = b.input("ref", DataType::Float32, {1, samplesPerCall});
  auto conv = b.input("in_conv", DataType::Float32, {1, width, 2});
  auto h1 = b.input("in_h1", DataType::Float32, {1, width});
  auto h2 = b.input("in_h2", DataType::Float32, {1, width});

  // Frames of both signals side by side, channels first: [1, 512, frames].
  auto micFrames = b.op("reshape", {{"x", mic}, {"shape", ints({1, frames, hop})}});
  auto refFrames = b.op("reshape", {{"x", ref}, {"shape", ints({1, frames, hop})}});
  auto both = b.op("concat", {{"values", tuple({micFrames, refFrames})}, {"axis", 2}, {"interleave", false}});
  auto channels = b.op("transpose", {{"x", both}, {"perm", ints({0, 2, 1})}});
  auto withPast = b.op("concat", {{"values", tuple({conv, channels})}, {"axis", 2}, {"interleave", false}});
  auto nextConv = b.op("slice_by_index", {{"x", withPast}, {"begin", ints({0, 0, frames})}, {"end", ints({1, width, frames + 2})}});

  auto convLayer = [&](const std::string& name, const Var& x, std::int64_t kernel) {
    auto [wn, w] = weights(name + "_w", {width, width, kernel}, width * kernel);
    auto weight = b.constant(wn, w, {width, width, kernel});
    auto bias = b.constant(name + "_b", std::vector<float>(width, 0.01f), {width});
    auto y = b.op("conv", {{"x", x}, {"weight", weight}, {"bias", bias}, {"pad_type", "valid"}, {"strides", ints({1})},
                           {"dilations", ints({1})}, {"groups", 1}});
    return b.op("relu", {{"x", y}});
  };
  auto c1 = convLayer("conv1", withPast, 3);
  auto c2 = convLayer("conv2", c1, 1);
  auto c3 = convLayer("conv3", c2, 1);

  // Time-major for the recurrent layers: [frames, 1, 512].
  auto sequence = b.op("transpose", {{"x", c3}, {"perm", ints({2, 0, 1})}});
  auto gruLayer = [&](const std::string& name, const Var& x, const Var& h) {
    auto [in, wi] = weights(name + "_wi", {3 * width, width}, width);
    auto [hn, wh] = weights(name + "_wh", {3 * width, width}, width);
    auto outs = b.ops("gru", {{"x", x},
                              {"initial_h", h},
                              {"weight_ih", b.constant(in, wi, {3 * width, width})},
                              {"weight_hh", b.constant(hn, wh, {3 * width, width})},
                              {"bias", b.constant(name + "_b", std::vector<float>(3 * width, 0.0f), {3 * width})},
                              {"direction", "forward"},
                              {"output_sequence", true},
                              {"activation", "tanh"},
                              {"recurrent_activation", "sigmoid"}},
                      2);
    return outs;
  };
  auto g1 = gruLayer("gru1", sequence, h1);
  auto g2 = gruLayer("gru2", g1[0], h2);

  auto [pn, pw] = weights("proj_w", {width, width}, width);
  auto hidden = b.op("relu", {{"x", b.op("linear", {{"x", g2[0]}, {"weight", b.constant(pn, pw, {width, width})}})}});
  auto [mn, mw] = weights("mask_w", {hop, width}, width);
  auto mask = b.op("sigmoid", {{"x", b.op("linear", {{"x", hidden}, {"weight", b.constant(mn, mw, {hop, width})}})}});
  auto maskRows = b.op("reshape", {{"x", mask}, {"shape", ints({1, frames, hop})}});
  auto enhanced = b.op("reshape", {{"x", b.op("mul", {{"x", micFrames}, {"y", maskRows}})}, {"shape", ints({1, samplesPerCall})}});

  b.output("enhanced", enhanced);
  b.output("out_conv", nextConv);
  b.output("out_h1", g1[1]);
  b.output("out_h2", g2[1]);
  b.write(folder);
}

}  // namespace sonveil::testing
