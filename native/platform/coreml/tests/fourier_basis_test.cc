// Short-time spectra: real transforms against the direct sums for every kind of length they
// take, the basis found in generated windowed Fourier bases (and in nothing else), and
// convolutions with such weights, run as transforms, against the direct sums; a weight that is
// not quite a basis stays a plain convolution.

#include "platform/coreml/fourier_basis.h"

#include <cmath>
#include <cstring>
#include <random>

#include "platform/coreml/gemm_kernel.h"
#include "platform/coreml/real_fft.h"
#include "platform/coreml/tests/test_support.h"

namespace coreml::rt {
namespace {
namespace fourier_basis_test {

using testing::ints;
using testing::ModelBuilder;

enum class Window { hann, hamming, ones, random };

std::vector<float> windowOf(Window kind, int64_t n) {
  std::vector<float> w(static_cast<size_t>(n));
  std::mt19937 gen(static_cast<unsigned>(n));
  std::uniform_real_distribution<float> d(0.2f, 1.0f);
  for (int64_t j = 0; j < n; ++j) {
    const double t = static_cast<double>(j);
    switch (kind) {
      case Window::hann: w[j] = static_cast<float>(0.5 - 0.5 * std::cos(2 * M_PI * t / n)); break;
      case Window::hamming: w[j] = static_cast<float>(0.54 - 0.46 * std::cos(2 * M_PI * t / std::max<int64_t>(n - 1, 1))); break;
      case Window::ones: w[j] = 1.0f; break;
      case Window::random: w[j] = d(gen); break;
    }
  }
  return w;
}

// Rows [0, bins): w_j cos(2 pi k j / n); rows [bins, 2 bins): sinSign w_j sin(2 pi k j / n).
std::vector<float> basisOf(int64_t n, int64_t bins, const std::vector<float>& w, float sinSign) {
  std::vector<float> out(static_cast<size_t>(2 * bins * n));
  for (int64_t k = 0; k < bins; ++k)
    for (int64_t j = 0; j < n; ++j) {
      const double angle = 2 * M_PI * static_cast<double>(k * j % n) / static_cast<double>(n);
      out[k * n + j] = static_cast<float>(w[j] * std::cos(angle));
      out[(bins + k) * n + j] = static_cast<float>(sinSign * w[j] * std::sin(angle));
    }
  return out;
}

TEST(FourierBasisTest, RealTransformsMatchTheDirectSums) {
  for (int64_t n : {2, 3, 4, 5, 6, 7, 8, 9, 12, 14, 15, 16, 30, 49, 64, 100, 256, 400, 512, 1000}) {
    ASSERT_TRUE(RealFft::supports(n)) << n;
    const RealFft fft(n);
    const int64_t bins = n / 2 + 1;
    const auto frames = test::randomValues(static_cast<size_t>(RealFft::kLanes * n), static_cast<unsigned>(n));
    std::vector<float> re(static_cast<size_t>(RealFft::kLanes * bins)), im(re.size());
    fft.forward(frames.data(), re.data(), im.data(), bins);
    int64_t wrong = 0;
    for (int64_t l = 0; l < RealFft::kLanes; ++l) {
      double magnitude = 0;
      for (int64_t j = 0; j < n; ++j) magnitude += std::fabs(frames[RealFft::kLanes * j + l]);
      const double tolerance = 1e-6 * (1 + std::log2(static_cast<double>(n))) * magnitude;
      for (int64_t k = 0; k < bins; ++k) {
        double c = 0, s = 0;
        for (int64_t j = 0; j < n; ++j) {
          const double angle = 2 * M_PI * static_cast<double>(k * j % n) / static_cast<double>(n);
          c += frames[RealFft::kLanes * j + l] * std::cos(angle);
          s -= frames[RealFft::kLanes * j + l] * std::sin(angle);
        }
        wrong += std::fabs(re[RealFft::kLanes * k + l] - c) > tolerance || std::fabs(im[RealFft::kLanes * k + l] - s) > tolerance;
      }
    }
    EXPECT_EQ(wrong, 0) << "length " << n;
  }
  // Lengths with a prime factor above 7 (in n, or in n / 2 when n is even) are not taken.
  for (int64_t n : {1, 11, 22, 254, 255, 257}) EXPECT_FALSE(RealFft::supports(n)) << n;
}

// Sixteen frames at once (sixteen-lane registers, or the portable code when capped below them)
// give each frame the bits of eight at once; so do spectrum convolutions run sixteen frames a
// vector, whole groups, a last group of a few frames, frames reaching into the padding.
TEST(FourierBasisTest, SixteenFramesAtOnceHaveTheBitsOfEight) {
  struct Cap {
    explicit Cap(int lanes) { kernel::capProductLanes(lanes); }
    ~Cap() { kernel::capProductLanes(16); }
  };
  constexpr int64_t W = RealFft::kWideLanes, E = RealFft::kLanes;
  for (int64_t n : {2, 3, 8, 9, 12, 30, 64, 100, 256, 400}) {
    const RealFft fft(n);
    const int64_t bins = n / 2 + 1;
    const auto frames = test::randomValues(static_cast<size_t>(W * n), static_cast<unsigned>(n + 1));
    std::vector<float> narrow(static_cast<size_t>(2 * W * bins));
    for (int64_t half = 0; half < 2; ++half) {
      std::vector<float> in(static_cast<size_t>(E * n)), re(static_cast<size_t>(E * bins)), im(re.size());
      for (int64_t j = 0; j < n; ++j)
        for (int64_t l = 0; l < E; ++l) in[E * j + l] = frames[W * j + half * E + l];
      fft.forward(in.data(), re.data(), im.data(), bins);
      for (int64_t k = 0; k < bins; ++k)
        for (int64_t l = 0; l < E; ++l) {
          narrow[W * k + half * E + l] = re[E * k + l];
          narrow[W * (bins + k) + half * E + l] = im[E * k + l];
        }
    }
    for (int lanes : {16, 8}) {
      Cap cap(lanes);
      std::vector<float> wide(narrow.size());
      fft.forward(frames.data(), wide.data(), wide.data() + W * bins, bins, W);
      EXPECT_EQ(std::memcmp(wide.data(), narrow.data(), wide.size() * sizeof(float)), 0) << "length " << n << " at " << lanes;
    }
  }
  struct Case {
    int64_t N, L, n, stride, before;
    bool bias;
  };
  // Four frames an entry: whole groups of four entries, with and without a bias.
  for (const Case& c : {Case{8, 640, 256, 128, 0, false}, Case{8, 640, 256, 128, 0, true}, Case{5, 52, 16, 12, 0, true},
                        Case{3, 300, 64, 32, 20, false}, Case{5, 90, 16, 8, 0, true}}) {
    const int64_t bins = c.n / 2 + 1;
    ModelBuilder b;
    std::vector<std::pair<std::string, testing::Arg>> args = {
        {"x", b.input("x", DataType::Float32, {c.N, 1, c.L})},
        {"weight", b.constant("w", basisOf(c.n, bins, windowOf(Window::hann, c.n), -1), {2 * bins, 1, c.n})},
        {"strides", ints({c.stride})}, {"pad_type", "custom"}, {"pad", ints({c.before, c.before})}};
    if (c.bias) args.push_back({"bias", b.constant("bias", test::randomValues(static_cast<size_t>(2 * bins), 20), {2 * bins})});
    b.output("y", b.op("conv", args));
    test::TempDir dir;
    const auto xv = test::randomValues(static_cast<size_t>(c.N * c.L), 19);
    std::vector<float> got[2];
    for (int k = 0; k < 2; ++k) {
      Cap cap(k == 0 ? 16 : 8);
      got[k] = test::runModel(b, dir, {{"x", test::arrayOf(xv, {c.N, 1, c.L})}})->multiArray("y")->toFloatVector();
    }
    EXPECT_TRUE(got[0] == got[1] && std::memcmp(got[0].data(), got[1].data(), got[0].size() * sizeof(float)) == 0)
        << c.N << " frames of " << c.L << ", length " << c.n;
  }
}

TEST(FourierBasisTest, FindsGeneratedBasesAndNothingElse) {
  struct Case {
    int64_t n, bins;
    Window window;
    float sinSign;
  };
  const Case bases[] = {{256, 129, Window::hann, -1}, {400, 201, Window::hamming, 1}, {512, 64, Window::ones, -1},
                        {30, 16, Window::random, 1},  {9, 5, Window::hann, -1},        {2, 2, Window::ones, 1},
                        {256, 1, Window::hann, 1}};
  for (const Case& c : bases) {
    const auto w = windowOf(c.window, c.n);
    const auto weight = basisOf(c.n, c.bins, w, c.sinSign);
    const auto found = findFourierBasis(weight.data(), 2 * c.bins, c.n);
    ASSERT_TRUE(found) << c.n << " taps, " << c.bins << " bins";
    EXPECT_EQ(found->length, c.n);
    EXPECT_EQ(found->bins, c.bins);
    if (c.bins > 1) {
      EXPECT_EQ(found->sinSign, c.sinSign) << c.n;
    }
    EXPECT_EQ(found->window, w);
  }
  // Weights near one that are not it.
  const int64_t n = 256, bins = 129;
  const auto w = windowOf(Window::hann, n);
  const auto basis = basisOf(n, bins, w, -1);
  struct Near {
    const char* what;
    std::vector<float> weight;
    int64_t rows, length;
  };
  std::vector<Near> others;
  auto changed = [&](const char* what, auto change) {
    auto weight = basis;
    change(weight);
    others.push_back({what, std::move(weight), 2 * bins, n});
  };
  changed("a cosine weight off by 2^-18 of the largest", [&](std::vector<float>& v) { v[5 * n + 40] += std::ldexp(1.0f, -18); });
  changed("a sine weight off by 2^-18 of the largest", [&](std::vector<float>& v) { v[(bins + 7) * n + 90] -= std::ldexp(1.0f, -18); });
  changed("a sine row of the other sign", [&](std::vector<float>& v) {
    for (int64_t j = 0; j < n; ++j) v[(bins + 3) * n + j] = -v[(bins + 3) * n + j];
  });
  changed("two cosine rows swapped", [&](std::vector<float>& v) {
    std::swap_ranges(v.begin() + 2 * n, v.begin() + 3 * n, v.begin() + 5 * n);
  });
  changed("a NaN weight", [&](std::vector<float>& v) { v[3] = NAN; });
  changed("a zero window", [&](std::vector<float>& v) { std::fill(v.begin(), v.end(), 0.0f); });
  others.push_back({"random weights", test::randomValues(2 * bins * n, 3), 2 * bins, n});
  others.push_back({"an odd number of rows", basis, 2 * bins - 1, n});
  others.push_back({"more bins than the length has", basisOf(8, 6, windowOf(Window::ones, 8), 1), 12, 8});
  others.push_back({"a length the transform does not take", basisOf(254, 128, windowOf(Window::hann, 254), -1), 256, 254});
  for (const Near& o : others) EXPECT_FALSE(findFourierBasis(o.weight.data(), o.rows, o.length)) << o.what;
}

// conv(x, basis) as the runtime runs it against the direct sums: frames reaching into the
// padding, strides shorter and longer than the kernel, batches whose frames do not fill the
// last eight, a bias. A weight one step away from a basis must come out of the plain
// convolution: within its rounding of the direct sums, where the transform would be off by
// the step times the signal.
TEST(FourierBasisTest, SpectrumConvolutionsMatchTheDirectSums) {
  struct Case {
    int64_t N, L, n, bins, stride;
    std::string padType;
    std::vector<int64_t> pad;
    bool bias, nearlyBasis;
  };
  const Case cases[] = {
      {8, 640, 256, 129, 128, "valid", {}, false, false},  // a voice-activity chunk's frames
      {3, 1000, 400, 201, 160, "custom", {200, 200}, true, false},
      {1, 100, 16, 9, 3, "same", {}, true, false},
      {2, 60, 30, 16, 40, "custom", {0, 25}, false, false},
      {8, 640, 256, 129, 128, "valid", {}, false, true},
  };
  for (const Case& c : cases) {
    const auto w = windowOf(Window::hann, c.n);
    auto weight = basisOf(c.n, c.bins, w, -1);
    if (c.nearlyBasis) weight[3 * c.n + c.n / 2] += 1.0f / 64;
    const auto xv = test::randomValues(static_cast<size_t>(c.N * c.L), 17);
    const auto bv = test::randomValues(static_cast<size_t>(2 * c.bins), 18);
    ModelBuilder b;
    auto x = b.input("x", DataType::Float32, {c.N, 1, c.L});
    std::vector<std::pair<std::string, testing::Arg>> args = {
        {"x", x}, {"weight", b.constant("w", weight, {2 * c.bins, 1, c.n})}, {"strides", ints({c.stride})},
        {"pad_type", c.padType}, {"dilations", ints({1})}, {"groups", 1}};
    if (!c.pad.empty()) args.push_back({"pad", ints(c.pad)});
    if (c.bias) args.push_back({"bias", b.constant("bias", bv, {2 * c.bins})});
    b.output("y", b.op("conv", args));
    test::TempDir dir;
    const auto y = test::runModel(b, dir, {{"x", test::arrayOf(xv, {c.N, 1, c.L})}})->multiArray("y");
    int64_t before = c.pad.empty() ? 0 : c.pad[0];
    if (c.padType == "same") {
      const int64_t out = (c.L + c.stride - 1) / c.stride;
      before = std::max<int64_t>(0, (out - 1) * c.stride + c.n - c.L) / 2;
    }
    const int64_t T = y->shape().back();
    ASSERT_EQ(y->shape(), (std::vector<int64_t>{c.N, 2 * c.bins, T}));
    const auto got = y->toFloatVector();
    const double nu = static_cast<double>(c.n + 1) * std::ldexp(1.0, -24), gamma = nu / (1 - nu);
    int64_t wrong = 0;
    for (int64_t e = 0; e < c.N; ++e)
      for (int64_t row = 0; row < 2 * c.bins; ++row)
        for (int64_t t = 0; t < T; ++t) {
          double sum = c.bias ? bv[row] : 0, magnitude = std::fabs(sum);
          for (int64_t j = 0; j < c.n; ++j) {
            const int64_t at = t * c.stride - before + j;
            if (at < 0 || at >= c.L) continue;
            const double term = static_cast<double>(weight[row * c.n + j]) * xv[e * c.L + at];
            sum += term;
            magnitude += std::fabs(term);
          }
          const double tolerance = c.nearlyBasis ? gamma * magnitude : 1e-5 * magnitude + 1e-6;
          wrong += std::fabs(got[(e * 2 * c.bins + row) * T + t] - sum) > tolerance;
        }
    EXPECT_EQ(wrong, 0) << c.n << " taps at stride " << c.stride << (c.nearlyBasis ? ", nearly a basis" : "");
  }
}

}  // namespace fourier_basis_test
}  // namespace
}  // namespace coreml::rt
