// Ops against values computed here with naive loops.

#include <cmath>
#include <cstring>
#include <random>

#include "platform/coreml/gemm_kernel.h"
#include "platform/coreml/tensor.h"
#include "platform/coreml/tests/test_support.h"

namespace coreml {
namespace {
namespace ops_test {

using test::TempDir;
using testing::ModelBuilder;
using testing::OutSpec;
using testing::ints;
using testing::tuple;

std::vector<float> outputOf(const ModelBuilder& b, std::map<std::string, MLFeatureValue> in, const std::string& name = "y") {
  TempDir dir;
  auto out = test::runModel(b, dir, std::move(in));
  auto a = out->multiArray(name);
  EXPECT_TRUE(a);
  return a ? a->toFloatVector() : std::vector<float>{};
}

TEST(OpsTest, BinaryOpsBroadcast) {
  struct Case {
    const char* op;
    float (*fn)(float, float);
  };
  const Case cases[] = {
      {"add", [](float a, float b) { return a + b; }},
      {"sub", [](float a, float b) { return a - b; }},
      {"mul", [](float a, float b) { return a * b; }},
      {"real_div", [](float a, float b) { return a / b; }},
      {"maximum", [](float a, float b) { return std::max(a, b); }},
      {"minimum", [](float a, float b) { return std::min(a, b); }},
      {"pow", [](float a, float b) { return std::pow(std::fabs(a), b); }},
  };
  auto xv = test::randomValues(2 * 3 * 4, 5, 0.5f, 2.0f), yv = test::randomValues(3 * 1, 6, 0.5f, 2.0f);
  for (const auto& c : cases) {
    ModelBuilder b;
    auto x = b.input("x", DataType::Float32, {2, 3, 4});
    auto y = b.input("yy", DataType::Float32, {3, 1});
    b.output("y", b.op(c.op, {{"x", x}, {"y", y}}));
    auto got = outputOf(b, {{"x", test::arrayOf(xv, {2, 3, 4})}, {"yy", test::arrayOf(yv, {3, 1})}});
    std::vector<float> expected;
    for (int i = 0; i < 2; ++i)
      for (int j = 0; j < 3; ++j)
        for (int k = 0; k < 4; ++k) expected.push_back(c.fn(xv[(i * 3 + j) * 4 + k], yv[j]));
    SCOPED_TRACE(c.op);
    test::expectNear(got, expected, 1e-5f);
  }
}

TEST(OpsTest, UnaryActivationsAndClip) {
  struct Case {
    const char* op;
    float (*fn)(float);
  };
  const Case cases[] = {
      {"sigmoid", [](float v) { return 1.0f / (1.0f + std::exp(-v)); }},
      {"relu", [](float v) { return std::max(v, 0.0f); }},
      {"tanh", [](float v) { return std::tanh(v); }},
      {"exp", [](float v) { return std::exp(v); }},
      {"sqrt", [](float v) { return std::sqrt(std::fabs(v)); }},
      {"silu", [](float v) { return v / (1.0f + std::exp(-v)); }},
      {"gelu", [](float v) { return 0.5f * v * (1.0f + std::erf(v / std::sqrt(2.0f))); }},
  };
  auto xv = test::randomValues(10, 7, -3, 3);
  for (const auto& c : cases) {
    ModelBuilder b;
    auto x = b.input("x", DataType::Float32, {10});
    auto in = std::string(c.op) == "sqrt" ? b.op("abs", {{"x", x}}) : x;
    b.output("y", b.op(c.op, {{"x", in}}));
    std::vector<float> expected;
    for (float v : xv) expected.push_back(c.fn(v));
    SCOPED_TRACE(c.op);
    test::expectNear(outputOf(b, {{"x", test::arrayOf(xv, {10})}}), expected, 1e-5f);
  }
  ModelBuilder b;
  auto x = b.input("x", DataType::Float32, {4});
  auto l = b.op("log", {{"x", b.op("clip", {{"x", x}, {"alpha", 0.5}, {"beta", 2.0}})}, {"epsilon", 0.0}});
  b.output("y", l);
  test::expectNear(outputOf(b, {{"x", test::arrayOf({0.1f, 1.0f, 1.5f, 9.0f}, {4})}}),
                   {std::log(0.5f), 0.0f, std::log(1.5f), std::log(2.0f)}, 1e-6f);
}

TEST(OpsTest, Fp16OutputsRoundAtOpBoundaries) {
  ModelBuilder b;
  auto x = b.input("x", DataType::Float32, {1});
  auto h = b.op("cast", {{"x", x}, {"dtype", "fp16"}}, OutSpec{.dtype = "fp16"});
  b.output("y", b.op("cast", {{"x", b.op("add", {{"x", h}, {"y", h}})}, {"dtype", "fp32"}}, OutSpec{.dtype = "fp32"}));
  const float v = 1.0009765625f + 0.0001f;  // not representable in fp16
  EXPECT_EQ(outputOf(b, {{"x", test::arrayOf({v}, {1})}})[0], 2.0f * roundToHalf(v));
}

// Naive conv over [N, C, L] or [N, C, H, W] with groups, dilation and explicit pads. `chained`:
// each value one fused multiply-add chain over the taps in order from zero, then the bias added
// (what a product against packed weights gives), else the bias first and plain sums.
std::vector<float> naiveConv2d(const std::vector<float>& x, int N, int C, int H, int W, const std::vector<float>& w, int Co,
                               int KH, int KW, int groups, int sh, int sw, int dh, int dw, int pt, int pl, int OH, int OW,
                               const std::vector<float>& bias, bool chained = false) {
  std::vector<float> out;
  const int cg = C / groups, og = Co / groups;
  for (int n = 0; n < N; ++n)
    for (int co = 0; co < Co; ++co)
      for (int oh = 0; oh < OH; ++oh)
        for (int ow = 0; ow < OW; ++ow) {
          float acc = bias.empty() || chained ? 0.0f : bias[co];
          const int g = co / og;
          for (int ci = 0; ci < cg; ++ci)
            for (int kh = 0; kh < KH; ++kh)
              for (int kw = 0; kw < KW; ++kw) {
                const int ih = oh * sh + kh * dh - pt, iw = ow * sw + kw * dw - pl;
                if (ih < 0 || ih >= H || iw < 0 || iw >= W) continue;
                const float xv = x[((n * C + g * cg + ci) * H + ih) * W + iw], wv = w[((co * cg + ci) * KH + kh) * KW + kw];
                acc = chained ? std::fma(xv, wv, acc) : acc + xv * wv;
              }
          out.push_back(chained && !bias.empty() ? acc + bias[co] : acc);
        }
  return out;
}

TEST(OpsTest, ConvMatchesNaiveAcrossPaddingGroupsAndDilation) {
  struct Case {
    std::string padType;
    std::vector<int64_t> pad;
    int groups, stride, dilation;
    bool twoD;
    int kernel = 3;
  };
  const Case cases[] = {
      {"valid", {}, 1, 1, 1, false}, {"same", {}, 1, 2, 1, false}, {"custom", {2, 1}, 2, 1, 2, false},
      {"same", {}, 4, 1, 1, false},  // depthwise
      {"valid", {}, 1, 1, 1, true},  {"custom", {1, 0, 0, 2}, 2, 2, 1, true}, {"same", {}, 1, 1, 2, true},
      // Pads wider than the kernel's reach: whole output columns lie in the padding.
      {"custom", {4, 5}, 1, 2, 2, false}, {"custom", {3, 0, 4, 3}, 1, 3, 1, true},
      // 1x1 kernels: read in place at stride 1, through columns otherwise.
      {"valid", {}, 1, 1, 1, false, 1}, {"same", {}, 2, 1, 1, true, 1}, {"valid", {}, 1, 2, 1, true, 1},
      {"custom", {1, 1}, 1, 1, 1, false, 1},
  };
  for (const auto& c : cases) {
    const int N = 1, C = 4, H = c.twoD ? 5 : 1, W = 9, Co = 4, KH = c.twoD ? c.kernel : 1, KW = c.kernel;
    ModelBuilder b;
    std::vector<int64_t> xs = c.twoD ? std::vector<int64_t>{N, C, H, W} : std::vector<int64_t>{N, C, W};
    std::vector<int64_t> ws = c.twoD ? std::vector<int64_t>{Co, C / c.groups, KH, KW} : std::vector<int64_t>{Co, C / c.groups, KW};
    auto x = b.input("x", DataType::Float32, xs);
    auto wv = test::randomValues(Co * (C / c.groups) * KH * KW, 8);
    auto bv = test::randomValues(Co, 9);
    const int S = c.twoD ? 2 : 1;
    std::vector<std::pair<std::string, testing::Arg>> args = {
        {"x", x}, {"weight", b.constant("w", wv, ws)}, {"bias", b.constant("b", bv, {Co})},
        {"pad_type", c.padType}, {"strides", ints(std::vector<int64_t>(S, c.stride))},
        {"dilations", ints(std::vector<int64_t>(S, c.dilation))}, {"groups", c.groups}};
    if (!c.pad.empty()) args.push_back({"pad", ints(c.pad)});
    b.output("y", b.op("conv", args));
    auto xv = test::randomValues(N * C * H * W, 10);
    TempDir dir;
    auto out = test::runModel(b, dir, {{"x", test::arrayOf(xv, xs)}})->multiArray("y");
    // Expected geometry.
    int pads[4] = {0, 0, 0, 0};  // top, bottom, left, right
    auto same = [&](int in, int k, int* before, int* after) {
      const int keff = (k - 1) * c.dilation + 1, o = (in + c.stride - 1) / c.stride;
      const int total = std::max(0, (o - 1) * c.stride + keff - in);
      *before = total / 2;
      *after = total - *before;
    };
    if (c.padType == "same") {
      if (c.twoD) same(H, KH, &pads[0], &pads[1]);
      same(W, KW, &pads[2], &pads[3]);
    } else if (c.padType == "custom") {
      if (c.twoD) {
        pads[0] = static_cast<int>(c.pad[0]); pads[1] = static_cast<int>(c.pad[1]);
        pads[2] = static_cast<int>(c.pad[2]); pads[3] = static_cast<int>(c.pad[3]);
      } else {
        pads[2] = static_cast<int>(c.pad[0]); pads[3] = static_cast<int>(c.pad[1]);
      }
    }
    const int sh = c.twoD ? c.stride : 1, dh = c.twoD ? c.dilation : 1;
    const int OH = (H + pads[0] + pads[1] - ((KH - 1) * dh + 1)) / sh + 1;
    const int OW = (W + pads[2] + pads[3] - ((KW - 1) * c.dilation + 1)) / c.stride + 1;
    auto expected = naiveConv2d(xv, N, C, H, W, wv, Co, KH, KW, c.groups, sh, c.stride, dh, c.dilation, pads[0], pads[2], OH, OW, bv);
    SCOPED_TRACE(c.padType + " groups " + std::to_string(c.groups) + (c.twoD ? " 2d" : " 1d") + " kernel " +
                 std::to_string(c.kernel) + " stride " + std::to_string(c.stride));
    EXPECT_EQ(out->count(), static_cast<int64_t>(expected.size()));
    test::expectNear(out->toFloatVector(), expected, 1e-4f);
  }
}

// Convolutions whose constant weight is kept packed (16 or more output channels a group): the
// positions of every batch entry go through one product per group, or, from 64 positions an
// entry, the weights take the rows and the positions the columns. Against the naive sums for
// batches of one and of eight entries of a few positions each (their rows share the kernel's
// panels) and of entries of many positions (lines of every length against the columns' groups
// of 64, taps in the padding at both ends, strides, dilations), 1-D and 2-D, groups, every
// padding, kernels of one tap: each value is the fused chain over the taps in order plus the
// bias, bit for bit, the same at one thread as at several (the runtime's kernel either way).
TEST(OpsTest, ConvWithPackedWeightsMatchesNaiveAtEveryWidth) {
  struct Case {
    int N, Cin, Cout, H, W, kernel, groups, stride, dilation;
    std::string padType;
    std::vector<int64_t> pad;
  };
  const Case cases[] = {
      {8, 129, 128, 1, 4, 3, 1, 1, 1, "custom", {1, 1}},  // a voice-activity chunk's first layer
      {8, 64, 64, 1, 2, 3, 1, 2, 1, "custom", {1, 1}},   {3, 6, 32, 1, 17, 3, 2, 1, 2, "same", {}},
      {1, 5, 16, 1, 9, 1, 1, 2, 1, "valid", {}},         {8, 4, 16, 1, 5, 3, 1, 1, 1, "custom", {4, 0}},
      {2, 6, 32, 5, 6, 3, 2, 2, 1, "custom", {1, 0, 0, 2}}, {8, 3, 16, 3, 3, 3, 1, 1, 2, "same", {}},
      {1, 8, 48, 4, 7, 1, 1, 1, 1, "valid", {}},
      // Many positions an entry.
      {2, 12, 40, 1, 150, 3, 1, 1, 1, "same", {}},          {1, 8, 32, 11, 13, 3, 2, 1, 1, "same", {}},
      {1, 4, 16, 20, 19, 3, 1, 2, 1, "custom", {1, 0, 2, 1}}, {2, 6, 32, 1, 100, 3, 2, 1, 2, "custom", {3, 1}},
      {1, 4, 17, 1, 80, 3, 1, 1, 1, "custom", {4, 5}},       {1, 3, 16, 9, 70, 5, 1, 1, 1, "same", {}},
      {3, 2, 64, 1, 64, 1, 1, 1, 1, "valid", {}},
  };
  unsigned seed = 90;
  for (const Case& c : cases) {
    const bool twoD = c.H > 1;
    const int KH = twoD ? c.kernel : 1, KW = c.kernel, CinG = c.Cin / c.groups;
    const std::vector<int64_t> xs = twoD ? std::vector<int64_t>{c.N, c.Cin, c.H, c.W} : std::vector<int64_t>{c.N, c.Cin, c.W};
    const std::vector<int64_t> ws = twoD ? std::vector<int64_t>{c.Cout, CinG, KH, KW} : std::vector<int64_t>{c.Cout, CinG, KW};
    const auto wv = test::randomValues(static_cast<size_t>(c.Cout * CinG * KH * KW), seed++);
    const auto bv = test::randomValues(static_cast<size_t>(c.Cout), seed++);
    const auto xv = test::randomValues(static_cast<size_t>(c.N * c.Cin * c.H * c.W), seed++);
    ModelBuilder b;
    auto x = b.input("x", DataType::Float32, xs);
    const int S = twoD ? 2 : 1;
    std::vector<std::pair<std::string, testing::Arg>> args = {
        {"x", x}, {"weight", b.constant("w", wv, ws)}, {"bias", b.constant("b", bv, {c.Cout})},
        {"pad_type", c.padType}, {"strides", ints(std::vector<int64_t>(S, c.stride))},
        {"dilations", ints(std::vector<int64_t>(S, c.dilation))}, {"groups", c.groups}};
    if (!c.pad.empty()) args.push_back({"pad", ints(c.pad)});
    b.output("y", b.op("conv", args));
    TempDir dir;
    b.write(dir.path() / "M.mlmodelc");
    auto model = MLModel::load(dir.path() / "M.mlmodelc");
    auto run = [&](int threads) {
      test::Width width(threads);
      return model->prediction(MLDictionaryFeatureProvider({{"x", test::arrayOf(xv, xs)}}))->multiArray("y")->toFloatVector();
    };
    // The padding of each side, as the op's rules give it.
    int pads[4] = {0, 0, 0, 0};  // top, bottom, left, right
    auto same = [&](int in, int k, int* before, int* after) {
      const int keff = (k - 1) * c.dilation + 1, o = (in + c.stride - 1) / c.stride;
      const int total = std::max(0, (o - 1) * c.stride + keff - in);
      *before = total / 2;
      *after = total - *before;
    };
    if (c.padType == "same") {
      if (twoD) same(c.H, KH, &pads[0], &pads[1]);
      same(c.W, KW, &pads[2], &pads[3]);
    } else if (c.padType == "custom") {
      for (size_t k = 0; k < c.pad.size(); ++k) pads[twoD ? k : k + 2] = static_cast<int>(c.pad[k]);
    }
    const int sh = twoD ? c.stride : 1, dh = twoD ? c.dilation : 1;
    const int OH = (c.H + pads[0] + pads[1] - ((KH - 1) * dh + 1)) / sh + 1;
    const int OW = (c.W + pads[2] + pads[3] - ((KW - 1) * c.dilation + 1)) / c.stride + 1;
    const auto expected = naiveConv2d(xv, c.N, c.Cin, c.H, c.W, wv, c.Cout, KH, KW, c.groups, sh, c.stride, dh, c.dilation,
                                      pads[0], pads[2], OH, OW, bv);
    SCOPED_TRACE(std::to_string(c.N) + "x" + std::to_string(c.Cin) + "x" + std::to_string(c.H) + "x" + std::to_string(c.W) +
                 " -> " + std::to_string(c.Cout) + " " + c.padType);
    const auto one = run(1);
    test::expectNear(one, expected, 1e-4f);
    const auto chained = naiveConv2d(xv, c.N, c.Cin, c.H, c.W, wv, c.Cout, KH, KW, c.groups, sh, c.stride, dh, c.dilation,
                                     pads[0], pads[2], OH, OW, bv, true);
    ASSERT_EQ(one.size(), chained.size());
    EXPECT_EQ(std::memcmp(one.data(), chained.data(), one.size() * sizeof(float)), 0);
    for (int threads : {2, 8}) EXPECT_TRUE(run(threads) == one) << threads << " threads";
    // Narrower registers, and none (the columns then unfold value by value): the same bits.
    for (int lanes : {8, 1}) {
      coreml::rt::kernel::capProductLanes(lanes);
      const bool same = run(1) == one;
      coreml::rt::kernel::capProductLanes(16);
      EXPECT_TRUE(same) << lanes << " lanes";
    }
  }
}

TEST(OpsTest, ConvTransposeMatchesScatterForm) {
  const int Cin = 2, Cout = 3, L = 4, K = 3, stride = 2;
  ModelBuilder b;
  auto x = b.input("x", DataType::Float32, {1, Cin, L});
  auto wv = test::randomValues(Cin * Cout * K, 11);
  b.output("y", b.op("conv_transpose", {{"x", x}, {"weight", b.constant("w", wv, {Cin, Cout, K})}, {"pad_type", "valid"},
                                        {"strides", ints({stride})}}));
  auto xv = test::randomValues(Cin * L, 12);
  const int OL = (L - 1) * stride + K;
  std::vector<float> expected(Cout * OL, 0.0f);
  for (int ci = 0; ci < Cin; ++ci)
    for (int co = 0; co < Cout; ++co)
      for (int i = 0; i < L; ++i)
        for (int k = 0; k < K; ++k) expected[co * OL + i * stride + k] += xv[ci * L + i] * wv[(ci * Cout + co) * K + k];
  test::expectNear(outputOf(b, {{"x", test::arrayOf(xv, {1, Cin, L})}}), expected, 1e-5f);
}

float sig(float v) { return 1.0f / (1.0f + std::exp(-v)); }

// Reference step with gate order input, forget, output, cell.
void lstmStep(const std::vector<float>& wih, const std::vector<float>& whh, const std::vector<float>& bias, const float* x,
              int I, int H, std::vector<float>& h, std::vector<float>& c) {
  std::vector<float> g(4 * H);
  for (int j = 0; j < 4 * H; ++j) {
    float acc = bias[j];
    for (int k = 0; k < I; ++k) acc += wih[j * I + k] * x[k];
    for (int k = 0; k < H; ++k) acc += whh[j * H + k] * h[k];
    g[j] = acc;
  }
  for (int k = 0; k < H; ++k) {
    const float i = sig(g[k]), f = sig(g[H + k]), o = sig(g[2 * H + k]), z = std::tanh(g[3 * H + k]);
    c[k] = f * c[k] + i * z;
    h[k] = o * std::tanh(c[k]);
  }
}

TEST(OpsTest, LstmForwardReverseAndBidirectional) {
  const int S = 5, I = 3, H = 4;
  auto xv = test::randomValues(S * I, 13);
  auto wih = test::randomValues(4 * H * I, 14), whh = test::randomValues(4 * H * H, 15), bias = test::randomValues(4 * H, 16);
  auto wihB = test::randomValues(4 * H * I, 17), whhB = test::randomValues(4 * H * H, 18), biasB = test::randomValues(4 * H, 19);
  for (std::string direction : {"forward", "reverse", "bidirectional"}) {
    const bool bi = direction == "bidirectional";
    const int D = bi ? 2 : 1;
    ModelBuilder b;
    auto x = b.input("x", DataType::Float32, {S, 1, I});
    std::vector<std::pair<std::string, testing::Arg>> args = {
        {"x", x}, {"weight_ih", b.constant("wih", wih, {4 * H, I})}, {"weight_hh", b.constant("whh", whh, {4 * H, H})},
        {"bias", b.constant("bias", bias, {4 * H})}, {"direction", direction}, {"output_sequence", true},
        {"initial_h", b.constant("h0", std::vector<float>(D * H, 0.0f), {1, D * H})},
        {"initial_c", b.constant("c0", std::vector<float>(D * H, 0.0f), {1, D * H})}};
    if (bi) {
      args.push_back({"weight_ih_back", b.constant("wihb", wihB, {4 * H, I})});
      args.push_back({"weight_hh_back", b.constant("whhb", whhB, {4 * H, H})});
      args.push_back({"bias_back", b.constant("biasb", biasB, {4 * H})});
    }
    auto outs = b.ops("lstm", args, 3);
    b.output("y", outs[0]);
    b.output("h", outs[1]);
    TempDir dir;
    auto res = test::runModel(b, dir, {{"x", test::arrayOf(xv, {S, 1, I})}});
    std::vector<float> expected(S * D * H);
    std::vector<float> h(H, 0), c(H, 0);
    for (int step = 0; step < S; ++step) {
      const int t = direction == "forward" || bi ? step : S - 1 - step;
      lstmStep(wih, whh, bias, xv.data() + t * I, I, H, h, c);
      std::copy(h.begin(), h.end(), expected.begin() + step * D * H);  // reverse: processing order
    }
    std::vector<float> hFinal = h;
    if (bi) {
      std::vector<float> hb(H, 0), cb(H, 0);
      for (int t = S - 1; t >= 0; --t) {
        lstmStep(wihB, whhB, biasB, xv.data() + t * I, I, H, hb, cb);
        std::copy(hb.begin(), hb.end(), expected.begin() + t * D * H + H);  // time aligned
      }
      hFinal.insert(hFinal.end(), hb.begin(), hb.end());
    }
    SCOPED_TRACE(direction);
    test::expectNear(res->multiArray("y")->toFloatVector(), expected, 1e-5f);
    test::expectNear(res->multiArray("h")->toFloatVector(), hFinal, 1e-5f);
  }
}

// LSTMs of several batch rows with peepholes and a cell clip, against reference steps, whether
// their weights are constants kept packed, constants too narrow to pack, or inputs of the model.
TEST(OpsTest, LstmBatchRowsPeepholesAndClip) {
  struct Case {
    int H, B;
    bool weightsAsInputs;
  };
  const Case cases[] = {{20, 3, false}, {20, 3, true}, {3, 2, false}};
  const int S = 4, I = 7;
  const float clip = 0.8f;
  for (const Case& c : cases) {
    const int H = c.H, B = c.B;
    auto xv = test::randomValues(S * B * I, 30), h0 = test::randomValues(B * H, 31), c0 = test::randomValues(B * H, 32);
    auto wih = test::randomValues(4 * H * I, 33), whh = test::randomValues(4 * H * H, 34), bias = test::randomValues(4 * H, 35);
    auto peep = test::randomValues(3 * H, 36);
    ModelBuilder b;
    auto x = b.input("x", DataType::Float32, {S, B, I});
    std::map<std::string, MLFeatureValue> feed = {{"x", test::arrayOf(xv, {S, B, I})}};
    testing::Var wihVar = b.constant("wih", wih, {4 * H, I}), whhVar = b.constant("whh", whh, {4 * H, H});
    if (c.weightsAsInputs) {
      wihVar = b.input("wih_in", DataType::Float32, {4 * H, I});
      whhVar = b.input("whh_in", DataType::Float32, {4 * H, H});
      feed["wih_in"] = test::arrayOf(wih, {4 * H, I});
      feed["whh_in"] = test::arrayOf(whh, {4 * H, H});
    }
    auto outs = b.ops("lstm", {{"x", x}, {"weight_ih", wihVar}, {"weight_hh", whhVar}, {"bias", b.constant("bias", bias, {4 * H})},
                               {"peephole", b.constant("peep", peep, {3 * H})}, {"clip", clip},
                               {"initial_h", b.constant("h0", h0, {B, H})}, {"initial_c", b.constant("c0", c0, {B, H})},
                               {"direction", "forward"}, {"output_sequence", true}},
                      3);
    b.output("y", outs[0]);
    b.output("c", outs[2]);
    TempDir dir;
    auto res = test::runModel(b, dir, feed);
    std::vector<float> expected, h = h0, cell = c0;
    for (int t = 0; t < S; ++t)
      for (int row = 0; row < B; ++row) {
        const float* xt = xv.data() + (t * B + row) * I;
        float* hb = h.data() + row * H;
        float* cb = cell.data() + row * H;
        std::vector<float> g(4 * H);
        for (int j = 0; j < 4 * H; ++j) {
          float acc = bias[j];
          for (int k = 0; k < I; ++k) acc += wih[j * I + k] * xt[k];
          for (int k = 0; k < H; ++k) acc += whh[j * H + k] * hb[k];
          g[j] = acc;
        }
        std::vector<float> next(H);
        for (int k = 0; k < H; ++k) {
          const float i = sig(g[k] + peep[k] * cb[k]), f = sig(g[H + k] + peep[H + k] * cb[k]), z = std::tanh(g[3 * H + k]);
          cb[k] = std::min(std::max(f * cb[k] + i * z, -clip), clip);
          next[k] = sig(g[2 * H + k] + peep[2 * H + k] * cb[k]) * std::tanh(cb[k]);
        }
        std::copy(next.begin(), next.end(), hb);
        expected.insert(expected.end(), next.begin(), next.end());
      }
    SCOPED_TRACE("H " + std::to_string(H) + (c.weightsAsInputs ? ", weights as inputs" : ""));
    test::expectNear(res->multiArray("y")->toFloatVector(), expected, 1e-5f);
    test::expectNear(res->multiArray("c")->toFloatVector(), cell, 1e-5f);
  }
}

// Reference step with gate order reset, candidate, update (bias added to the recurrent part).
void gruStep(const std::vector<float>& wih, const std::vector<float>& whh, const std::vector<float>& bias, const float* x,
             int I, int H, bool resetAfter, std::vector<float>& h) {
  auto dot = [&](const std::vector<float>& w, int row, const float* v, int n) {
    float acc = 0;
    for (int k = 0; k < n; ++k) acc += w[row * n + k] * v[k];
    return acc;
  };
  std::vector<float> r(H), z(H), rh(H), next(H);
  for (int k = 0; k < H; ++k) {
    r[k] = sig(dot(wih, k, x, I) + dot(whh, k, h.data(), H) + bias[k]);
    z[k] = sig(dot(wih, 2 * H + k, x, I) + dot(whh, 2 * H + k, h.data(), H) + bias[2 * H + k]);
    rh[k] = r[k] * h[k];
  }
  for (int k = 0; k < H; ++k) {
    const float rec = resetAfter ? r[k] * (dot(whh, H + k, h.data(), H) + bias[H + k]) : dot(whh, H + k, rh.data(), H) + bias[H + k];
    const float o = std::tanh(dot(wih, H + k, x, I) + rec);
    next[k] = (1 - z[k]) * o + z[k] * h[k];
  }
  h = next;
}

TEST(OpsTest, GruMatchesReferenceStepsForEveryBatchAndResetMode) {
  const int S = 5, I = 3, H = 4;
  auto wih = test::randomValues(3 * H * I, 41), whh = test::randomValues(3 * H * H, 42), bias = test::randomValues(3 * H, 43);
  for (int B : {1, 3}) {
    for (bool resetAfter : {false, true}) {
      auto xv = test::randomValues(S * B * I, 44);
      auto h0 = test::randomValues(B * H, 45);
      ModelBuilder b;
      auto x = b.input("x", DataType::Float32, {S, B, I});
      auto outs = b.ops("gru", {{"x", x}, {"weight_ih", b.constant("wih", wih, {3 * H, I})},
                                {"weight_hh", b.constant("whh", whh, {3 * H, H})}, {"bias", b.constant("bias", bias, {3 * H})},
                                {"initial_h", b.constant("h0", h0, {B, H})}, {"reset_after", resetAfter},
                                {"output_sequence", true}},
                        2);
      b.output("y", outs[0]);
      b.output("h", outs[1]);
      TempDir dir;
      auto res = test::runModel(b, dir, {{"x", test::arrayOf(xv, {S, B, I})}});
      std::vector<float> expected(S * B * H), hFinal;
      for (int bi = 0; bi < B; ++bi) {
        std::vector<float> h(h0.begin() + bi * H, h0.begin() + (bi + 1) * H);
        for (int t = 0; t < S; ++t) {
          gruStep(wih, whh, bias, xv.data() + (t * B + bi) * I, I, H, resetAfter, h);
          std::copy(h.begin(), h.end(), expected.begin() + (t * B + bi) * H);
        }
        hFinal.insert(hFinal.end(), h.begin(), h.end());
      }
      SCOPED_TRACE("batch " + std::to_string(B) + (resetAfter ? " reset after" : " reset before"));
      test::expectNear(res->multiArray("y")->toFloatVector(), expected, 1e-5f);
      test::expectNear(res->multiArray("h")->toFloatVector(), hFinal, 1e-5f);
    }
  }
}

TEST(OpsTest, AttentionBlockMatchesNaive) {
  const int L = 3, S = 4, E = 8;
  auto qv = test::randomValues(L * E, 20), kv = test::randomValues(S * E, 21), vv = test::randomValues(S * E, 22);
  ModelBuilder b;
  auto q = b.input("q", DataType::Float32, {1, L, E});
  auto k = b.input("k", DataType::Float32, {1, S, E});
  auto v = b.input("v", DataType::Float32, {1, S, E});
  // Causal-style bool mask: query l attends to keys s <= l + 1.
  std::vector<int32_t> maskv;
  for (int l = 0; l < L; ++l)
    for (int s = 0; s < S; ++s) maskv.push_back(s <= l + 1);
  auto m = b.op("cast", {{"x", b.constantInt("m", maskv, {L, S})}, {"dtype", "bool"}}, OutSpec{.dtype = "bool"});
  b.output("y", b.op("scaled_dot_product_attention", {{"query", q}, {"key", k}, {"value", v}, {"attn_mask", m}}));
  // The same block decomposed: matmul, scale, softmax, matmul.
  auto scores = b.op("matmul", {{"x", q}, {"y", k}, {"transpose_x", false}, {"transpose_y", true}});
  auto scaled = b.op("mul", {{"x", scores}, {"y", 1.0 / std::sqrt(8.0)}});
  auto masked = b.op("select", {{"cond", m}, {"a", scaled}, {"b", -1e30}});
  auto w = b.op("softmax", {{"x", masked}, {"axis", -1}});
  b.output("y2", b.op("matmul", {{"x", w}, {"y", v}}));
  TempDir dir;
  auto res = test::runModel(b, dir, {{"q", test::arrayOf(qv, {1, L, E})}, {"k", test::arrayOf(kv, {1, S, E})},
                                     {"v", test::arrayOf(vv, {1, S, E})}});
  std::vector<float> expected;
  for (int l = 0; l < L; ++l) {
    std::vector<float> sc(S);
    float mx = -INFINITY;
    for (int s = 0; s < S; ++s) {
      float acc = 0;
      for (int e = 0; e < E; ++e) acc += qv[l * E + e] * kv[s * E + e];
      sc[s] = maskv[l * S + s] ? acc / std::sqrt(8.0f) : -INFINITY;
      mx = std::max(mx, sc[s]);
    }
    float sum = 0;
    for (auto& x : sc) sum += (x = std::exp(x - mx));
    for (int e = 0; e < E; ++e) {
      float acc = 0;
      for (int s = 0; s < S; ++s) acc += sc[s] / sum * vv[s * E + e];
      expected.push_back(acc);
    }
  }
  test::expectNear(res->multiArray("y")->toFloatVector(), expected, 1e-5f);
  test::expectNear(res->multiArray("y2")->toFloatVector(), expected, 1e-5f);
}

TEST(OpsTest, LayoutOps) {
  std::vector<float> xv(24);
  for (int k = 0; k < 24; ++k) xv[k] = static_cast<float>(k);
  auto in = std::map<std::string, MLFeatureValue>{{"x", test::arrayOf(xv, {2, 3, 4})}};
  struct Case {
    const char* name;
    std::function<testing::Var(ModelBuilder&, testing::Var)> build;
    std::vector<float> expected;
  };
  const std::vector<Case> cases = {
      {"transpose", [](ModelBuilder& b, testing::Var x) { return b.op("transpose", {{"x", x}, {"perm", ints({2, 0, 1})}}); },
       {0, 4, 8, 12, 16, 20, 1, 5, 9, 13, 17, 21, 2, 6, 10, 14, 18, 22, 3, 7, 11, 15, 19, 23}},
      {"slice", [](ModelBuilder& b, testing::Var x) {
         return b.op("slice_by_index", {{"x", x}, {"begin", ints({1, 0, -1})}, {"end", ints({2, 3, 0})}, {"stride", ints({1, 2, -2})},
                                        {"begin_mask", testing::bools({false, false, false})}, {"end_mask", testing::bools({false, false, true})},
                                        {"squeeze_mask", testing::bools({true, false, false})}});
       }, {15, 13, 23, 21}},
      {"concat", [](ModelBuilder& b, testing::Var x) {
         auto s = b.op("slice_by_size", {{"x", x}, {"begin", ints({0, 0, 0})}, {"size", ints({-1, 1, 2})}});
         return b.op("concat", {{"values", tuple({s, s})}, {"axis", -1}, {"interleave", true}});
       }, {0, 0, 1, 1, 12, 12, 13, 13}},
      {"pad_reflect", [](ModelBuilder& b, testing::Var x) {
         auto s = b.op("slice_by_size", {{"x", x}, {"begin", ints({0, 0, 0})}, {"size", ints({1, 1, 4})}});
         return b.op("pad", {{"x", s}, {"pad", ints({2, 1})}, {"mode", "reflect"}});
       }, {2, 1, 0, 1, 2, 3, 2}},
      {"gather", [](ModelBuilder& b, testing::Var x) {
         return b.op("gather", {{"x", x}, {"indices", b.constantInt("i", {2, -3}, {2})}, {"axis", 2}, {"batch_dims", 0}});
       }, {2, 1, 6, 5, 10, 9, 14, 13, 18, 17, 22, 21}},
      {"reshape_squeeze_expand", [](ModelBuilder& b, testing::Var x) {
         auto r = b.op("reshape", {{"x", x}, {"shape", ints({0, -1})}});
         auto e = b.op("expand_dims", {{"x", r}, {"axes", ints({0, -1})}});
         return b.op("reduce_max", {{"x", b.op("squeeze", {{"x", e}})}, {"axes", ints({1})}, {"keep_dims", false}});
       }, {7, 15, 23}},  // 0 takes the right-aligned dim: [3, 8]
      {"split_tile", [](ModelBuilder& b, testing::Var x) {
         auto parts = b.ops("split", {{"x", x}, {"axis", 1}, {"split_sizes", ints({1, 2})}}, 2);
         auto s = b.op("slice_by_size", {{"x", parts[0]}, {"begin", ints({0, 0, 0})}, {"size", ints({1, 1, 2})}});
         return b.op("tile", {{"x", s}, {"reps", ints({1, 2, 2})}});
       }, {0, 1, 0, 1, 0, 1, 0, 1}},
      {"softmax_layer_norm", [](ModelBuilder& b, testing::Var x) {
         auto s = b.op("slice_by_size", {{"x", x}, {"begin", ints({0, 0, 0})}, {"size", ints({1, 1, 4})}});
         return b.op("layer_norm", {{"x", s}, {"axes", ints({-1})}, {"epsilon", 0.0}});
       }, {-1.3416408f, -0.4472136f, 0.4472136f, 1.3416408f}},
  };
  for (const auto& c : cases) {
    ModelBuilder b;
    auto x = b.input("x", DataType::Float32, {2, 3, 4});
    b.output("y", c.build(b, x));
    SCOPED_TRACE(c.name);
    test::expectNear(outputOf(b, in), c.expected, 1e-5f);
  }
}

// Slices of generated shapes and specs (positive and negative strides, masks, squeezed dims,
// inner dims taken whole so that runs join) and pads in every mode over the last one or two
// dims, float and int, against the index rules computed here.
TEST(OpsTest, GeneratedSlicesAndPadsMatchTheirIndexRules) {
  std::mt19937 gen(5);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(gen); };
  struct Expect {
    std::string name;
    std::vector<float> values;
    std::vector<int64_t> shape;
  };
  for (DataType type : {DataType::Float32, DataType::Int32}) {
    ModelBuilder b;
    std::vector<Expect> expects;
    const std::vector<int64_t> shape = {3, 4, 2, 5};
    const std::vector<int64_t> strides = {40, 10, 5, 1};
    std::vector<float> xv(120);
    for (size_t k = 0; k < xv.size(); ++k) xv[k] = static_cast<float>(k);
    auto x = b.input("x", type, shape);
    for (int n = 0; n < 40; ++n) {
      std::vector<int64_t> begin(4), end(4), stride(4);
      std::vector<bool> bm(4), em(4), sq(4);
      std::vector<std::vector<int64_t>> picks(4);
      for (int d = 0; d < 4; ++d) {
        const int64_t dim = shape[d];
        const int kind = pick(0, 5);
        stride[d] = kind == 0 ? -1 : kind == 1 ? 2 : kind == 2 ? -2 : 1;
        begin[d] = pick(-static_cast<int>(dim), static_cast<int>(dim) - 1);
        end[d] = pick(-static_cast<int>(dim), static_cast<int>(dim));
        bm[d] = kind == 3 || pick(0, 3) == 0;
        em[d] = kind == 3 || pick(0, 3) == 0;
        sq[d] = kind == 4 && pick(0, 1) == 0;
        // Python's slice of range(dim) with these bounds.
        auto clampBound = [&](int64_t v, bool positive) {
          if (v < 0) v += dim;
          return positive ? std::clamp<int64_t>(v, 0, dim) : std::clamp<int64_t>(v, -1, dim - 1);
        };
        if (sq[d]) {
          const int64_t at = begin[d] < 0 ? begin[d] + dim : begin[d];
          picks[d] = {at};
          continue;
        }
        const bool positive = stride[d] > 0;
        const int64_t from = bm[d] ? (positive ? 0 : dim - 1) : clampBound(begin[d], positive);
        const int64_t to = em[d] ? (positive ? dim : -1) : clampBound(end[d], positive);
        for (int64_t i = from; positive ? i < to : i > to; i += stride[d]) picks[d].push_back(i);
      }
      Expect e{"s" + std::to_string(n), {}, {}};
      for (int d = 0; d < 4; ++d)
        if (!sq[d]) e.shape.push_back(static_cast<int64_t>(picks[d].size()));
      for (int64_t a : picks[0])
        for (int64_t c1 : picks[1])
          for (int64_t c2 : picks[2])
            for (int64_t c3 : picks[3]) e.values.push_back(xv[a * strides[0] + c1 * strides[1] + c2 * strides[2] + c3 * strides[3]]);
      if (e.values.empty()) continue;
      b.output(e.name, b.op("slice_by_index", {{"x", x}, {"begin", ints(begin)}, {"end", ints(end)}, {"stride", ints(stride)},
                                               {"begin_mask", testing::bools(bm)}, {"end_mask", testing::bools(em)},
                                               {"squeeze_mask", testing::bools(sq)}}));
      expects.push_back(std::move(e));
    }
    for (const char* mode : {"constant", "reflect", "replicate"})
      for (int dims : {1, 2}) {
        std::vector<int64_t> pad;
        for (int d = 0; d < dims; ++d) pad.push_back(pick(0, 1)), pad.push_back(pick(0, 1));
        if (dims == 2) pad[0] = 1;  // rows that lie in an outer dim's padding
        std::vector<int64_t> out = shape;
        std::vector<int64_t> before(4, 0);
        for (int d = 0; d < dims; ++d) {
          before[4 - dims + d] = pad[2 * d];
          out[4 - dims + d] += pad[2 * d] + pad[2 * d + 1];
        }
        Expect e{std::string("pad_") + mode + std::to_string(dims), {}, out};
        auto source = [&](int64_t i, int64_t n) -> int64_t {
          if (i >= 0 && i < n) return i;
          if (std::string(mode) == "constant") return -1;
          if (std::string(mode) == "reflect") return i < 0 ? -i : 2 * (n - 1) - i;
          return i < 0 ? 0 : n - 1;
        };
        for (int64_t k = 0; k < rt::shapeSize(out); ++k) {
          int64_t rest = k, src = 0;
          for (int d = 3; d >= 0 && src >= 0; --d) {
            const int64_t i = source(rest % out[d] - before[d], shape[d]);
            rest /= out[d];
            src = i < 0 ? -1 : src + i * strides[d];
          }
          e.values.push_back(src < 0 ? 7.0f : xv[src]);
        }
        b.output(e.name, b.op("pad", {{"x", x}, {"pad", ints(pad)}, {"mode", mode}, {"constant_val", 7.0}}));
        expects.push_back(std::move(e));
      }
    TempDir dir;
    auto res = test::runModel(b, dir, {{"x", test::arrayOf(xv, shape, type)}});
    for (const Expect& e : expects) {
      auto a = res->multiArray(e.name);
      ASSERT_TRUE(a) << e.name;
      EXPECT_EQ(a->shape(), e.shape) << e.name;
      EXPECT_EQ(a->toFloatVector(), e.values) << e.name << (type == DataType::Int32 ? " int" : " float");
    }
  }
}

TEST(OpsTest, QuantizedWeightsDecodeAtLoad) {
  // int8 affine (legacy attribute form would be equivalent) and int4 blockwise with offsets.
  std::vector<double> q8 = {-128, -1, 0, 1, 2, 127, 5, -5, 10, -10, 3, 4};
  std::vector<double> q4 = {-8, -1, 0, 7, 1, 2, 3, 4, -2, -3, 5, 6};
  ModelBuilder b;
  auto x = b.input("x", DataType::Float32, {1, 4});
  auto d8 = b.blob("q8", "int8", {3, 4}, q8);
  auto w8 = b.op("constexpr_affine_dequantize", {{"quantized_data", d8}, {"zero_point", b.constantInt("zp", {0, 1, -1}, {3})},
                                                 {"scale", testing::floats({0.5f, 0.25f, 2.0f})}, {"axis", 0}},
                 OutSpec{.dtype = "fp32"});
  auto d4 = b.blob("q4", "int4", {3, 4}, q4);
  auto w4 = b.op("constexpr_blockwise_shift_scale", {{"data", d4}, {"scale", b.constant("s4", {0.5f, 1.0f, 2.0f, 4.0f, 0.25f, 8.0f}, {3, 2})},
                                                     {"offset", b.constant("o4", {1, 0, 0, 1, -1, 0}, {3, 2})}},
                 OutSpec{.dtype = "fp32"});
  b.output("y", b.op("linear", {{"x", x}, {"weight", w8}}));
  b.output("y4", b.op("linear", {{"x", x}, {"weight", w4}}));
  std::vector<float> xv = {1, 2, 3, 4};
  TempDir dir;
  auto res = test::runModel(b, dir, {{"x", test::arrayOf(xv, {1, 4})}});
  const float zp[3] = {0, 1, -1}, sc[3] = {0.5f, 0.25f, 2.0f};
  std::vector<float> e8, e4;
  const float s4[6] = {0.5f, 1, 2, 4, 0.25f, 8}, o4[6] = {1, 0, 0, 1, -1, 0};
  for (int r = 0; r < 3; ++r) {
    float a = 0, a4 = 0;
    for (int c = 0; c < 4; ++c) {
      a += xv[c] * static_cast<float>(q8[r * 4 + c] - zp[r]) * sc[r];
      const int blk = r * 2 + c / 2;
      a4 += xv[c] * s4[blk] * static_cast<float>(q4[r * 4 + c] - o4[blk]);
    }
    e8.push_back(a);
    e4.push_back(a4);
  }
  test::expectNear(res->multiArray("y")->toFloatVector(), e8, 1e-5f);
  test::expectNear(res->multiArray("y4")->toFloatVector(), e4, 1e-5f);
}

// Each normalized group's mean and variance are sums in double in element order, whichever
// rows share a pass: the same bits for every row count and for inner or outer axes.
TEST(OpsTest, LayerNormMatchesPerRowChainsBitForBit) {
  struct Case {
    std::vector<int64_t> shape;
    std::vector<int64_t> axes;
  };
  for (const Case& c : std::vector<Case>{{{7, 37}, {-1}}, {{19, 33}, {-1}}, {{1, 9, 4, 5}, {2, 3}}, {{5, 3, 8}, {1}}, {{4, 1}, {0}}}) {
    int64_t n = 1;
    for (int64_t d : c.shape) n *= d;
    const auto xv = test::randomValues(static_cast<size_t>(n), 21, -3.0f, 5.0f);
    const int64_t rank = static_cast<int64_t>(c.shape.size());
    int64_t groupSize = 1;
    std::vector<bool> norm(c.shape.size(), false);
    for (int64_t a : c.axes) norm[(a + rank) % rank] = true;
    for (int64_t d = 0; d < rank; ++d)
      if (norm[d]) groupSize *= c.shape[d];
    const auto gamma = test::randomValues(static_cast<size_t>(groupSize), 22), beta = test::randomValues(static_cast<size_t>(groupSize), 23);
    std::vector<int64_t> normShape;
    for (int64_t d = 0; d < rank; ++d)
      if (norm[d]) normShape.push_back(c.shape[d]);
    ModelBuilder b;
    auto x = b.input("x", DataType::Float32, c.shape);
    b.output("y", b.op("layer_norm", {{"x", x}, {"axes", ints(c.axes)}, {"epsilon", 1e-5},
                                      {"gamma", b.constant("g", gamma, normShape)}, {"beta", b.constant("b", beta, normShape)}}));
    const auto y = outputOf(b, {{"x", test::arrayOf(xv, c.shape)}});
    // Groups: elements with equal kept coordinates, in row-major order within the group.
    std::map<std::vector<int64_t>, std::vector<int64_t>> groups;
    for (int64_t k = 0; k < n; ++k) {
      std::vector<int64_t> kept;
      int64_t rem = k;
      for (int64_t d = rank; d-- > 0;) {
        if (!norm[d]) kept.insert(kept.begin(), rem % c.shape[d]);
        rem /= c.shape[d];
      }
      groups[kept].push_back(k);
    }
    ASSERT_EQ(y.size(), xv.size());
    for (const auto& [kept, at] : groups) {
      double mean = 0, var = 0;
      for (int64_t k : at) mean += xv[k];
      mean /= static_cast<double>(at.size());
      for (int64_t k : at) var += (xv[k] - mean) * (xv[k] - mean);
      var /= static_cast<double>(at.size());
      const float inv = 1.0f / std::sqrt(static_cast<float>(var) + 1e-5f);
      for (size_t j = 0; j < at.size(); ++j)
        EXPECT_EQ(y[at[j]], (xv[at[j]] - static_cast<float>(mean)) * inv * gamma[j] + beta[j]) << c.shape.size() << " at " << at[j];
    }
  }
}

TEST(OpsTest, ReductionsAndPooling) {
  std::vector<float> xv = {1, -2, 3, 4, 5, -6, 7, 8};
  ModelBuilder b;
  auto x = b.input("x", DataType::Float32, {1, 2, 4});
  b.output("mean", b.op("reduce_mean", {{"x", x}, {"axes", ints({-1})}, {"keep_dims", true}}));
  b.output("l2", b.op("reduce_l2_norm", {{"x", x}, {"axes", ints({1, 2})}, {"keep_dims", false}}));
  b.output("amax", b.op("reduce_argmax", {{"x", x}, {"axis", -1}, {"keep_dims", false}}, OutSpec{.dtype = "int32"}));
  b.output("maxp", b.op("max_pool", {{"x", x}, {"kernel_sizes", ints({2})}, {"strides", ints({2})}, {"pad_type", "valid"}}));
  b.output("avgp", b.op("avg_pool", {{"x", x}, {"kernel_sizes", ints({3})}, {"strides", ints({1})}, {"pad_type", "custom"},
                                     {"pad", ints({1, 1})}, {"exclude_padding_from_average", true}}));
  TempDir dir;
  auto r = test::runModel(b, dir, {{"x", test::arrayOf(xv, {1, 2, 4})}});
  test::expectNear(r->multiArray("mean")->toFloatVector(), {1.5f, 3.5f}, 1e-6f);
  float ss = 0;
  for (float v : xv) ss += v * v;
  test::expectNear(r->multiArray("l2")->toFloatVector(), {std::sqrt(ss)}, 1e-5f);
  EXPECT_EQ(r->multiArray("amax")->dataType(), DataType::Int32);
  test::expectNear(r->multiArray("amax")->toFloatVector(), {3, 3}, 0);
  test::expectNear(r->multiArray("maxp")->toFloatVector(), {1, 4, 5, 8}, 0);
  test::expectNear(r->multiArray("avgp")->toFloatVector(), {-0.5f, 2.0f / 3, 5.0f / 3, 3.5f, -0.5f, 2.0f, 3.0f, 7.5f}, 1e-6f);
}

}  // namespace ops_test
}  // namespace
}  // namespace coreml
