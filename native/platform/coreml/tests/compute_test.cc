#include "platform/coreml/compute.h"
#include "platform/coreml/exp_floats.h"
#include "platform/coreml/gemm_kernel.h"

#include <cblas.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <stdexcept>
#include <string_view>
#include <thread>

#include "platform/coreml/tests/test_support.h"

namespace coreml::rt {
namespace {
namespace compute_test {

using coreml::testing::ints;
using coreml::testing::ModelBuilder;

using test::Width;

bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Caps the lanes of the product tiles for one test (every width has the same bits).
class Lanes {
 public:
  explicit Lanes(int lanes) { kernel::capProductLanes(lanes); }
  ~Lanes() { kernel::capProductLanes(16); }
  Lanes(const Lanes&) = delete;
  Lanes& operator=(const Lanes&) = delete;
};

// Every element is one fused multiply-add chain in k order from zero, then alpha * sum plus the
// scaled C in one rounding; columns past N in C's rows stay untouched. Sizes cover whole tiles,
// edge tiles on both sides, an empty sum, a few rows against many columns (tiles of fewer rows
// take several column panels at once), and deep sums run in stretches of the depth over many
// row panels, with every width of tile the processor has.
TEST(ComputeTest, GemmSingleIsOneChainPerElement) {
  struct Case {
    int64_t M, N, K;
  };
  const Case cases[] = {{1, 1, 1},    {6, 16, 8},  {7, 17, 5},  {13, 33, 64}, {12, 48, 300}, {3, 5, 0},
                        {1, 150, 20}, {2, 130, 9}, {3, 70, 4},  {4, 40, 3},   {5, 100, 7},   {8, 140, 17}, {200, 20, 5},
                        {61, 20, 800}, {300, 17, 200}};
  unsigned seed = 1;
  for (int lanes : {16, 8, 1}) {
    Lanes cap(lanes);
    for (const Case& c : cases)
      for (int trans = 0; trans < 4; ++trans)
        for (float alpha : {1.0f, 0.3f})
          for (float beta : {0.0f, 1.0f, 0.5f}) {
            const bool ta = trans & 1, tb = trans & 2;
            const int64_t ldc = c.N + 3;
            const auto A = test::randomValues(static_cast<size_t>(c.M * c.K), seed++);
            const auto B = test::randomValues(static_cast<size_t>(c.K * c.N), seed++);
            auto C = test::randomValues(static_cast<size_t>(c.M * ldc), seed++);
            const auto before = C;
            gemmSingle(ta, tb, c.M, c.N, c.K, alpha, A.data(), ta ? c.M : c.K, B.data(), tb ? c.K : c.N, beta, C.data(), ldc);
            int wrong = 0;
            for (int64_t i = 0; i < c.M; ++i)
              for (int64_t j = 0; j < ldc; ++j) {
                float expected = before[i * ldc + j];
                if (j < c.N) {
                  float sum = 0.0f;
                  for (int64_t k = 0; k < c.K; ++k)
                    sum = std::fma(ta ? A[k * c.M + i] : A[i * c.K + k], tb ? B[j * c.K + k] : B[k * c.N + j], sum);
                  const float base = beta == 0.0f ? 0.0f : beta == 1.0f ? expected : beta * expected;
                  expected = std::fma(alpha, sum, base);
                }
                wrong += !sameBits(C[i * ldc + j], expected);
              }
            EXPECT_EQ(wrong, 0) << c.M << "x" << c.N << "x" << c.K << " trans " << trans << " alpha " << alpha << " beta "
                                << beta << " lanes " << lanes;
          }
  }
}

// A constant weight packed once gives gemmSingle's bits (W as the transposed right operand) at
// any width and with every width of tile: one row (a recurrent step: whole groups of panels, a
// last group of fewer, an edge panel), a few (a chunk's windows), row blocks past the cache block
// and products split into column groups over the pool, A given either way round.
TEST(ComputeTest, PackedWeightsGiveGemmSinglesBitsAtAnyWidth) {
  struct Case {
    int64_t M, N, K;
  };
  const Case cases[] = {{1, 16, 1},   {1, 512, 128}, {1, 80, 33},     {1, 37, 5},      {1, 1000, 20},
                        {5, 37, 300}, {8, 512, 128}, {32, 128, 387}, {700, 40, 300}, {13, 1000, 20}};
  unsigned seed = 80;
  for (const Case& c : cases)
    for (bool transA : {false, true})
      for (float beta : {0.0f, 1.0f, 0.5f}) {
        const int64_t ldw = c.K + 3, ldc = c.N + 2;
        const auto A = test::randomValues(static_cast<size_t>(c.M * c.K), seed++);
        const auto W = test::randomValues(static_cast<size_t>(c.N * ldw), seed++);
        const auto start = test::randomValues(static_cast<size_t>(c.M * ldc), seed++);
        auto single = start;
        gemmSingle(transA, true, c.M, c.N, c.K, 0.7f, A.data(), transA ? c.M : c.K, W.data(), ldw, beta, single.data(), ldc);
        const PackedWeights packed(W.data(), c.N, c.K, ldw);
        for (int threads : {1, 2, 3, 8})
          for (int lanes : {16, 8, 1}) {
            Width width(threads);
            const Lanes cap(lanes);
            auto got = start;
            gemmPacked(transA, c.M, A.data(), transA ? c.M : c.K, packed, 0.7f, beta, got.data(), ldc);
            EXPECT_EQ(got, single) << c.M << "x" << c.N << "x" << c.K << (transA ? " A^T" : "") << " beta " << beta
                                   << " at " << threads << " lanes " << lanes;
          }
      }
  // Only weights wide enough for the kernel's columns and small enough to copy are kept packed.
  EXPECT_TRUE(worthPacking(16, 1));
  EXPECT_TRUE(worthPacking(512, 512));
  EXPECT_FALSE(worthPacking(15, 100));
  EXPECT_FALSE(worthPacking(64, 0));
  EXPECT_FALSE(worthPacking(1024, 1024));
}

// A product split over the pool gives gemmSingle's bits at any width, split by columns (wide)
// or by rows (tall), with edge panels on both sides.
TEST(ComputeTest, GemmPooledMatchesGemmSingle) {
  struct Case {
    int64_t M, N, K;
  };
  const Case cases[] = {{100, 1037, 64}, {1000, 70, 33}, {37, 3000, 20}};
  unsigned seed = 40;
  for (const Case& c : cases)
    for (int trans = 0; trans < 4; ++trans) {
      const bool ta = trans & 1, tb = trans & 2;
      const auto A = test::randomValues(static_cast<size_t>(c.M * c.K), seed++);
      const auto B = test::randomValues(static_cast<size_t>(c.K * c.N), seed++);
      const auto start = test::randomValues(static_cast<size_t>(c.M * c.N), seed++);
      auto single = start;
      gemmSingle(ta, tb, c.M, c.N, c.K, 0.7f, A.data(), ta ? c.M : c.K, B.data(), tb ? c.K : c.N, 0.5f, single.data(), c.N);
      for (int threads : {2, 3, 8}) {
        Width width(threads);
        auto pooled = start;
        gemmPooled(ta, tb, c.M, c.N, c.K, 0.7f, A.data(), ta ? c.M : c.K, B.data(), tb ? c.K : c.N, 0.5f, pooled.data(), c.N);
        EXPECT_EQ(pooled, single) << c.M << "x" << c.N << "x" << c.K << " trans " << trans << " at " << threads;
      }
    }
}

// A one-row product gives the same bits at any width above one, whether it runs on the caller
// alone or in pieces on the pool, and stays within rounding of OpenBLAS's at one thread: each
// side lands within gamma = n u / (1 - n u) of the exact sum relative to the sum of its n terms'
// magnitudes (u = 2^-24) whatever order its kernel sums in, so the two differ by twice that.
TEST(ComputeTest, GemvBitsDoNotDependOnWidth) {
  struct Case {
    int64_t rows, cols;
  };
  const Case cases[] = {{7, 9}, {1024, 256}, {2048, 256}, {2061, 333}};
  for (const Case& c : cases) {
    const auto W = test::randomValues(static_cast<size_t>(c.rows * c.cols), 3), x = test::randomValues(c.cols, 4);
    const auto start = test::randomValues(c.rows, 5);
    auto at = [&](int threads) {
      Width width(threads);
      std::vector<float> y = start;
      gemv(c.rows, c.cols, W.data(), c.cols, x.data(), 0.5f, y.data());
      return y;
    };
    const auto blas = at(1), two = at(2);
    for (int threads : {3, 6, 8}) EXPECT_EQ(at(threads), two) << c.rows << "x" << c.cols << " at " << threads;
    const double nu = static_cast<double>(c.cols + 1) * std::ldexp(1.0, -24), gamma = nu / (1 - nu);
    for (size_t i = 0; i < blas.size(); ++i) {
      double magnitude = std::fabs(0.5 * start[i]);
      for (int64_t k = 0; k < c.cols; ++k) magnitude += std::fabs(static_cast<double>(W[i * c.cols + k]) * x[k]);
      ASSERT_LE(std::fabs(two[i] - blas[i]), 2 * gamma * magnitude) << c.rows << "x" << c.cols << " row " << i;
    }
  }
}

// A linear layer on a few frames reads each weight row once for all of them: every value is
// the same bits as the one-row product of that frame at more than one thread, at every width
// (one included) and however many frames share the pass; alpha and beta as in a GEMM.
TEST(ComputeTest, FewRowsMatchOneRowProducts) {
  struct Case {
    int64_t rows, cols;
  };
  const Case cases[] = {{5, 7}, {300, 77}, {2061, 333}};
  for (const Case& c : cases) {
    const int64_t lda = c.cols + 2, ldc = c.rows + 1;
    const auto W = test::randomValues(static_cast<size_t>(c.rows * c.cols), 6);
    const auto A = test::randomValues(static_cast<size_t>(kFewRows * lda), 7);
    const auto start = test::randomValues(static_cast<size_t>(kFewRows * ldc), 8);
    std::vector<float> expected = start;
    {
      Width width(2);
      for (int64_t m = 0; m < kFewRows; ++m) gemv(c.rows, c.cols, W.data(), c.cols, A.data() + m * lda, 0.5f, expected.data() + m * ldc);
    }
    for (int threads : {1, 3, 8})
      for (int64_t m = 1; m <= kFewRows; ++m) {
        Width width(threads);
        std::vector<float> got = start;
        gemm(false, true, m, c.rows, c.cols, 1.0f, A.data(), lda, W.data(), c.cols, 0.5f, got.data(), ldc);
        int wrong = 0;
        for (int64_t r = 0; r < kFewRows; ++r)
          for (int64_t i = 0; i < ldc; ++i) {
            const size_t at = static_cast<size_t>(r * ldc + i);
            wrong += !sameBits(got[at], r < m && i < c.rows ? expected[at] : start[at]);
          }
        EXPECT_EQ(wrong, 0) << c.rows << "x" << c.cols << ", " << m << " rows at " << threads;
      }
    // On the calling thread alone (a piece of attention) the same bits as through gemm.
    for (int64_t m = 1; m <= kFewRows; ++m) {
      Width width(3);
      std::vector<float> pooled = start, single = start;
      gemm(false, true, m, c.rows, c.cols, 1.0f, A.data(), lda, W.data(), c.cols, 0.5f, pooled.data(), ldc);
      gemmFewRowsSingle(true, m, c.rows, c.cols, 1.0f, A.data(), lda, W.data(), c.cols, 0.5f, single.data(), ldc);
      EXPECT_EQ(single, pooled) << c.rows << "x" << c.cols << ", " << m << " rows";
    }
    // alpha scales the sum before beta's share is added.
    std::vector<float> scaled = start;
    gemm(false, true, 2, c.rows, c.cols, 0.25f, A.data(), lda, W.data(), c.cols, 0.0f, scaled.data(), ldc);
    for (int64_t i = 0; i < c.rows; ++i) {
      float sum = 0.0f;
      for (int64_t k = 0; k < c.cols; ++k) sum += A[static_cast<size_t>(lda + k)] * W[static_cast<size_t>(i * c.cols + k)];
      ASSERT_NEAR(scaled[static_cast<size_t>(ldc + i)], 0.25f * sum, 1e-4f) << i;
    }
  }
}

// A few rows against a row-major B [K, N] (attention weights times values) read B's rows in
// turn, with gemmSingle's bits: edge columns, alpha, beta and an empty sum included.
TEST(ComputeTest, FewRowsAgainstRowMajorBAreGemmSingle) {
  unsigned seed = 60;
  for (int64_t M = 1; M <= kFewRows; ++M)
    for (int64_t N : {5, 37, 64})
      for (int64_t K : {0, 1, 50})
        for (float alpha : {1.0f, 0.3f})
          for (float beta : {0.0f, 1.0f, 0.5f}) {
            const int64_t lda = K + 1, ldb = N + 2, ldc = N + 3;
            const auto A = test::randomValues(static_cast<size_t>(M * lda), seed++);
            const auto B = test::randomValues(static_cast<size_t>(std::max<int64_t>(K, 1) * ldb), seed++);
            const auto start = test::randomValues(static_cast<size_t>(M * ldc), seed++);
            auto few = start, single = start;
            gemmFewRowsSingle(false, M, N, K, alpha, A.data(), lda, B.data(), ldb, beta, few.data(), ldc);
            gemmSingle(false, false, M, N, K, alpha, A.data(), lda, B.data(), ldb, beta, single.data(), ldc);
            int wrong = 0;
            for (size_t i = 0; i < few.size(); ++i) wrong += !sameBits(few[i], single[i]);
            EXPECT_EQ(wrong, 0) << M << "x" << N << "x" << K << " alpha " << alpha << " beta " << beta;
          }
}

// At one thread a convolution lays its columns out in blocks of output lines, each block's
// product on its own. Every value must be the convolution's to within what rounding allows in
// any summation order: n terms (the bias is one) summed in any order, with or without fused
// multiply-adds, land within n u / (1 - n u) of the exact sum relative to the sum of the terms'
// magnitudes (u = 2^-24), whichever kernel OpenBLAS picks. A column in the wrong place or a
// block left out is off by whole terms. The sums in double are exact to far below that. The
// second case's blocks are as small as they get.
TEST(ComputeTest, ConvColumnBlocksGiveTheConvolution) {
  struct Case {
    int64_t C, Co, H, W;
  };
  for (const Case& c : {Case{16, 32, 64, 64}, Case{8, 4, 300, 300}}) {
    const int64_t depth = c.C * 9, plane = c.H * c.W;
    const auto xv = test::randomValues(static_cast<size_t>(c.C * plane), 31);
    const auto wv = test::randomValues(static_cast<size_t>(c.Co * depth), 32), bv = test::randomValues(c.Co, 33);
    ModelBuilder b;
    auto x = b.input("x", DataType::Float32, {1, c.C, c.H, c.W});
    b.output("y", b.op("conv", {{"x", x}, {"weight", b.constant("w", wv, {c.Co, c.C, 3, 3})},
                                {"bias", b.constant("b", bv, {c.Co})}, {"pad_type", "same"}}));
    test::TempDir dir;
    Width width(1);
    const auto y = test::runModel(b, dir, {{"x", test::arrayOf(xv, {1, c.C, c.H, c.W})}})->multiArray("y")->toFloatVector();
    ASSERT_EQ(y.size(), static_cast<size_t>(c.Co * plane));
    std::vector<double> exact(y.size()), magnitude(y.size());
    for (int64_t co = 0; co < c.Co; ++co) {
      double* sum = exact.data() + co * plane;
      double* size = magnitude.data() + co * plane;
      std::fill(sum, sum + plane, bv[co]);
      std::fill(size, size + plane, std::fabs(bv[co]));
      for (int64_t ch = 0; ch < c.C; ++ch)
        for (int64_t tap = 0; tap < 9; ++tap) {
          const double w = wv[(co * c.C + ch) * 9 + tap];
          const int64_t da = tap / 3 - 1, db = tap % 3 - 1;  // input offset of this tap
          for (int64_t oa = std::max<int64_t>(0, -da); oa < std::min(c.H, c.H - da); ++oa)
            for (int64_t ob = std::max<int64_t>(0, -db); ob < std::min(c.W, c.W - db); ++ob) {
              const double term = w * xv[ch * plane + (oa + da) * c.W + ob + db];
              sum[oa * c.W + ob] += term;
              size[oa * c.W + ob] += std::fabs(term);
            }
        }
    }
    const double nu = static_cast<double>(depth + 1) * std::ldexp(1.0, -24), gamma = nu / (1 - nu);
    int64_t wrong = 0;
    for (size_t k = 0; k < y.size(); ++k) wrong += std::fabs(y[k] - exact[k]) > gamma * magnitude[k];
    EXPECT_EQ(wrong, 0) << c.C << " -> " << c.Co << " on " << c.H << "x" << c.W;
  }
}

// 1-D convolutions over lines of a few floats, several batch entries' positions sharing a
// panel of the product (a voice-activity chunk's windows): generated lengths, kernels, strides,
// dilations, pads and batches, each value the chain over the depth rows in order from zero
// (taps in the padding multiply zeros), then the bias, at every width of register.
TEST(ComputeTest, ShortLineConvolutionsAreOneChainPerValueAtEveryWidth) {
  std::mt19937 gen(41);
  auto pick = [&](std::initializer_list<int64_t> v) { return *(v.begin() + std::uniform_int_distribution<size_t>(0, v.size() - 1)(gen)); };
  int cases = 0;
  for (int attempt = 0; cases < 48 && attempt < 1000; ++attempt) {
    const int64_t L = pick({1, 2, 3, 4, 5, 7, 8, 9, 16, 17}), K = pick({1, 2, 3, 5, 9}), s = pick({1, 2, 3}), d = pick({1, 2});
    const int64_t before = pick({0, 1, 2}), after = pick({0, 1, 2}), N = pick({1, 3, 8}), C = pick({1, 5, 20}), Co = pick({16, 32});
    const int64_t O = (L + before + after - (K - 1) * d - 1) / s + 1;
    if (L + before + after - (K - 1) * d - 1 < 0 || O <= 0) continue;
    ++cases;
    const auto xv = test::randomValues(static_cast<size_t>(N * C * L), 50 + attempt);
    const auto wv = test::randomValues(static_cast<size_t>(Co * C * K), 51 + attempt), bv = test::randomValues(Co, 52 + attempt);
    ModelBuilder b;
    b.output("y", b.op("conv", {{"x", b.input("x", DataType::Float32, {N, C, L})}, {"weight", b.constant("w", wv, {Co, C, K})},
                                {"bias", b.constant("b", bv, {Co})}, {"strides", ints({s})}, {"dilations", ints({d})},
                                {"pad_type", "custom"}, {"pad", ints({before, after})}}));
    std::vector<float> expected;
    for (int64_t n = 0; n < N; ++n)
      for (int64_t co = 0; co < Co; ++co)
        for (int64_t o = 0; o < O; ++o) {
          float sum = 0.0f;
          for (int64_t c = 0; c < C; ++c)
            for (int64_t k = 0; k < K; ++k) {
              const int64_t at = o * s + k * d - before;
              const float v = at >= 0 && at < L ? xv[static_cast<size_t>((n * C + c) * L + at)] : 0.0f;
              sum = std::fma(v, wv[static_cast<size_t>((co * C + c) * K + k)], sum);
            }
          expected.push_back(kernel::combine(1.0f, sum, 0.0f, 0.0f) + bv[static_cast<size_t>(co)]);
        }
    test::TempDir dir;
    Width width(1);
    for (int lanes : {16, 8, 1}) {
      Lanes cap(lanes);
      const auto y = test::runModel(b, dir, {{"x", test::arrayOf(xv, {N, C, L})}})->multiArray("y")->toFloatVector();
      ASSERT_EQ(y.size(), expected.size());
      int wrong = 0;
      for (size_t k = 0; k < y.size(); ++k) wrong += !sameBits(y[k], expected[k]);
      EXPECT_EQ(wrong, 0) << N << "x" << C << "x" << L << " kernel " << K << " stride " << s << " dilation " << d << " pads "
                          << before << "," << after << " -> " << Co << " at " << lanes << " lanes";
    }
  }
  EXPECT_EQ(cases, 48);
}

// An LSTM's input products of all its steps and batch rows, and a step's recurrent products of
// several batch rows, go as products of a few rows read where they lie: the same bits at every
// width of register, for widths of whole weight panel groups (16 and 32 units) and not (20), one
// to nine rows, at one thread and at several.
TEST(ComputeTest, LstmRowProductsHaveTheBitsOfEveryWidth) {
  struct Case {
    int64_t S, B, I, H;
  };
  const Case cases[] = {{8, 1, 128, 32}, {5, 1, 7, 16}, {3, 2, 24, 16}, {2, 5, 9, 32}, {9, 1, 16, 20}, {1, 3, 40, 32}};
  for (const Case& c : cases) {
    const int64_t S = c.S, B = c.B, I = c.I, H = c.H;
    ModelBuilder b;
    const auto outs = b.ops("lstm", {{"x", b.input("x", DataType::Float32, {S, B, I})},
                                     {"weight_ih", b.constant("wih", test::randomValues(4 * H * I, 60, -0.25f, 0.25f), {4 * H, I})},
                                     {"weight_hh", b.constant("whh", test::randomValues(4 * H * H, 61, -0.25f, 0.25f), {4 * H, H})},
                                     {"bias", b.constant("bias", test::randomValues(4 * H, 62), {4 * H})},
                                     {"initial_h", b.input("h", DataType::Float32, {B, H})},
                                     {"initial_c", b.input("c", DataType::Float32, {B, H})},
                                     {"direction", "forward"}, {"output_sequence", true}},
                            3);
    b.output("y", outs[0]);
    b.output("c_out", outs[2]);
    test::TempDir dir;
    b.write(dir.path() / "M.mlmodelc");
    auto model = MLModel::load(dir.path() / "M.mlmodelc");
    MLDictionaryFeatureProvider in({{"x", test::arrayOf(test::randomValues(S * B * I, 63), {S, B, I})},
                                    {"h", test::arrayOf(test::randomValues(B * H, 64), {B, H})},
                                    {"c", test::arrayOf(test::randomValues(B * H, 65), {B, H})}});
    auto run = [&](int lanes, int threads) {
      Lanes cap(lanes);
      Width width(threads);
      auto out = model->prediction(in);
      std::vector<float> r = out->multiArray("y")->toFloatVector(), cell = out->multiArray("c_out")->toFloatVector();
      r.insert(r.end(), cell.begin(), cell.end());
      return r;
    };
    const std::vector<float> portable = run(1, 1);
    for (int lanes : {16, 8})
      for (int threads : {1, 4}) {
        const std::vector<float> got = run(lanes, threads);
        ASSERT_EQ(got.size(), portable.size());
        int wrong = 0;
        for (size_t k = 0; k < got.size(); ++k) wrong += !sameBits(got[k], portable[k]);
        EXPECT_EQ(wrong, 0) << S << " steps of " << B << " rows, " << I << " -> " << H << " at " << lanes << " lanes, " << threads
                            << " threads";
      }
  }
}

// Exponentials of whole runs (silu, sigmoid, softmax) have std::exp's bits for every float at
// every width of register: a sweep over all bit patterns, the edges of overflow and underflow,
// infinities and NaN, runs of every length up to a few registers, results written over their
// inputs.
// Floats of every bit pattern `step` apart, then `edges`.
std::vector<float> floatSweep(uint64_t step, std::initializer_list<float> edges) {
  std::vector<float> x;
  for (uint64_t u = 0; u < (uint64_t{1} << 32); u += step) {
    const auto bits = static_cast<uint32_t>(u);
    float v;
    std::memcpy(&v, &bits, sizeof v);
    x.push_back(v);
  }
  x.insert(x.end(), edges);
  return x;
}

TEST(ComputeTest, ExpFloatsHasTheLibrarysBits) {
  const std::vector<float> x =
      floatSweep(4099, {0.0f, -0.0f, 88.0f, 88.72283f, 88.7229f, -87.33655f, -103.97208f, -104.0f, 1e-30f, -1e-45f, INFINITY,
                        -INFINITY, NAN, std::nextafter(88.0f, 0.0f), std::nextafter(-88.0f, 0.0f)});
  for (int lanes : {16, 8, 1}) {
    const Lanes cap(lanes);
    std::vector<float> e(x.size()), en(x.size());
    expFloats(x.data(), e.data(), static_cast<int64_t>(x.size()));
    expNegFloats(x.data(), en.data(), static_cast<int64_t>(x.size()));
    int64_t wrong = 0;
    for (size_t k = 0; k < x.size(); ++k) wrong += !sameBits(e[k], std::exp(x[k])) + !sameBits(en[k], std::exp(-x[k]));
    EXPECT_EQ(wrong, 0) << lanes << " lanes";
    for (int64_t n = 0; n <= 35; ++n) {
      std::vector<float> run(x.end() - 35, x.end() - 35 + n);
      const auto before = run;
      expFloats(run.data(), run.data(), n);
      for (int64_t k = 0; k < n; ++k)
        EXPECT_TRUE(sameBits(run[k], std::exp(before[k]))) << n << " " << k << " " << lanes;
    }
  }
}

// The LSTM's gates sixteen or eight at a time: sigmoid with the bits of 1 / (1 + std::exp(-x)),
// tanh within four units in the last place of the exact value and with the same bits at every
// width, over a sweep of every float's bit patterns, the polynomial's edge, the ends of the
// range, infinities and NaN, in place too.
TEST(ComputeTest, GateFunctionsOverEveryFloat) {
  const std::vector<float> x = floatSweep(
      65537, {0.0f, -0.0f, 0.25f, -0.25f, std::nextafter(0.25f, 0.0f), 1e-30f, 9.0f, -9.0f, 88.0f, -104.0f, INFINITY, -INFINITY, NAN});
  std::vector<float> s(x.size()), t(x.size());
  sigmoidFloats(x.data(), s.data(), static_cast<int64_t>(x.size()));
  tanhFloats(x.data(), t.data(), static_cast<int64_t>(x.size()));
  int64_t wrongSigmoid = 0, wrongTanh = 0;
  double worst = 0;
  for (size_t k = 0; k < x.size(); ++k) {
    wrongSigmoid += !sameBits(s[k], 1.0f / (1.0f + std::exp(-x[k])));
    const double exact = std::tanh(static_cast<double>(x[k]));
    if (std::isnan(x[k])) {
      wrongTanh += !std::isnan(t[k]);
      continue;
    }
    const double ulp = std::ldexp(1.0, std::max(std::ilogb(static_cast<float>(exact)), -126) - 23);
    const double error = std::fabs(t[k] - exact) / ulp;
    worst = std::max(worst, error);
    wrongTanh += error > 4 || std::signbit(t[k]) != std::signbit(x[k]);
  }
  EXPECT_EQ(wrongSigmoid, 0);
  EXPECT_EQ(wrongTanh, 0) << "worst " << worst << " units in the last place";
  std::vector<float> run(x.end() - 40, x.end()), expected(run.size());
  tanhFloats(run.data(), expected.data(), static_cast<int64_t>(run.size()));
  tanhFloats(run.data(), run.data(), static_cast<int64_t>(run.size()));
  for (size_t k = 0; k < run.size(); ++k) EXPECT_TRUE(sameBits(run[k], expected[k]) || std::isnan(run[k])) << k;
  // Every width of register gives the one-lane bits (NaN aside), runs of every length.
  for (int lanes : {8, 1}) {
    const Lanes cap(lanes);
    std::vector<float> narrowS(x.size()), narrowT(x.size());
    sigmoidFloats(x.data(), narrowS.data(), static_cast<int64_t>(x.size()));
    tanhFloats(x.data(), narrowT.data(), static_cast<int64_t>(x.size()));
    int64_t differ = 0;
    for (size_t k = 0; k < x.size(); ++k)
      differ += !std::isnan(x[k]) && (!sameBits(narrowS[k], s[k]) || !sameBits(narrowT[k], t[k]));
    EXPECT_EQ(differ, 0) << lanes << " lanes";
  }
  for (int64_t n = 0; n <= 35; ++n) {
    std::vector<float> wide(static_cast<size_t>(n)), one(static_cast<size_t>(n));
    tanhFloats(x.data() + 1000, wide.data(), n);
    const Lanes cap(1);
    tanhFloats(x.data() + 1000, one.data(), n);
    for (int64_t k = 0; k < n; ++k) EXPECT_TRUE(sameBits(wide[k], one[k]) || std::isnan(one[k])) << n << " " << k;
  }
}

// The GRU's candidate through tanhLibraryFloats: std::tanh's bits for every float of a dense
// sweep (every 1021st bit pattern: each branch of the library's reduction many times over), the
// edges of those branches, the ends of the range it takes sixteen at a time and what lies
// beyond (tiny values, zeros, |x| >= 22, infinities, NaN), at every width, in place too.
TEST(ComputeTest, TanhLibraryFloatsHasTheLibrarysBits) {
  std::vector<float> x = floatSweep(1021, {0.0f, -0.0f, 1e-30f, 0x1p-55f, 0x1p-25f, 0.17328679f, 0.34657359f, 0.5198604f, 0.99999994f,
                                         1.0f, 1.0000001f, 19.2f, 19.5f, 21.999998f, 22.0f, -22.0f, 1e30f, INFINITY, -INFINITY});
  for (int lanes : {16, 8, 1}) {
    const Lanes cap(lanes);
    std::vector<float> t(x.size());
    tanhLibraryFloats(x.data(), t.data(), static_cast<int64_t>(x.size()));
    int64_t wrong = 0;
    for (size_t k = 0; k < x.size(); ++k) wrong += !std::isnan(x[k]) && !sameBits(t[k], std::tanh(x[k]));
    EXPECT_EQ(wrong, 0) << lanes << " lanes";
  }
  std::vector<float> run(x.begin() + 5000, x.begin() + 5037), expected(run.size());
  for (size_t k = 0; k < run.size(); ++k) expected[k] = std::tanh(run[k]);
  tanhLibraryFloats(run.data(), run.data(), static_cast<int64_t>(run.size()));
  for (size_t k = 0; k < run.size(); ++k) EXPECT_TRUE(sameBits(run[k], expected[k]) || std::isnan(run[k])) << k;
}

// parallelFor covers every index once at any width, from several callers at once and from
// inside its own pieces, and hands a piece's exception back to its caller.
TEST(ComputeTest, ParallelForCoversEachIndexOnceAndRethrows) {
  for (int threads : {1, 3, 8}) {
    Width width(threads);
    std::vector<std::thread> callers;
    std::atomic<int> wrong{0};
    for (int t = 0; t < 4; ++t)
      callers.emplace_back([&, t] {
        for (int round = 0; round < 20; ++round) {
          const int64_t n = 1000 + 37 * t + round;
          std::vector<std::atomic<int>> hits(static_cast<size_t>(n));
          parallelFor(n, 7, [&](int64_t begin, int64_t end) {
            for (int64_t k = begin; k < end; ++k) ++hits[static_cast<size_t>(k)];
          });
          for (auto& h : hits) wrong += h.load() != 1;
        }
        // A piece that spreads its own work: the inner call must not wait on a worker that is
        // busy with the outer one.
        std::vector<std::atomic<int>> nested(64 * 50);
        parallelFor(64, 1, [&](int64_t begin, int64_t end) {
          for (int64_t o = begin; o < end; ++o)
            parallelFor(50, 3, [&](int64_t b2, int64_t e2) {
              for (int64_t k = b2; k < e2; ++k) ++nested[static_cast<size_t>(o * 50 + k)];
            });
        });
        for (auto& h : nested) wrong += h.load() != 1;
      });
    for (auto& c : callers) c.join();
    EXPECT_EQ(wrong.load(), 0) << threads << " threads";
    EXPECT_THROW(parallelFor(64, 1,
                             [](int64_t, int64_t end) {
                               if (end > 32) throw std::runtime_error("piece failed");
                             }),
                 std::runtime_error);
  }
}

// While OpenBLAS runs at one thread, ORVIK_COMPUTE_THREADS widens the runtime's own pool (the
// thread-sanitizer preset keeps OpenBLAS, which it cannot see into, at one thread); a count given
// to OpenBLAS above one still rules. The variable is read once: this runs in a process of its
// own with it set to 3.
TEST(ComputeWidthProcess, OwnWidthWhileOpenBlasRunsOneThread) {
  const char* own = std::getenv("ORVIK_COMPUTE_THREADS");
  if (own == nullptr || std::string_view(own) != "3") GTEST_SKIP() << "runs in its own process with ORVIK_COMPUTE_THREADS=3";
  {
    Width width(1);
    EXPECT_EQ(computeWidth(), 3);
  }
  Width width(2);
  EXPECT_EQ(computeWidth(), 2);
}

// A model of the ops that spread work over threads (heads and row blocks of attention, batched
// matmul, a one-row linear large enough for the pool, depthwise, 3x3 and 1x1 convs, an LSTM step,
// and a large linear whose result is large enough for silu, transpose, layer_norm and softmax to
// split). Above one thread every op runs the runtime's own kernels, whose bits do not depend on
// how the work is split: two, three, four and eight threads and three callers at once give the
// same bits. At one thread the products are OpenBLAS's, summed in an order its kernel picks (it
// differs between processors), and nothing else differs. Two orders of a K-term sum differ by at
// most 2 K u sum|a_i b_i| (u = 2^-24); here K <= 256 and the weights keep sum|a_i b_i| within a
// few times the largest value of each product, and silu, layer_norm, softmax (logits of a few
// units) and the LSTM gates pass a difference on at most a few times over, so every output stays
// within 2^-8 of its largest magnitude. A piece done twice, left out or put in the wrong place
// moves values by their own size.
TEST(ComputeTest, ModelResultsAgreeAcrossThreadCountsAndCallers) {
  const int64_t T = 24, D = 64, Hh = 4, Dh = 16, C = 32, L = 40, H = 160;
  test::TempDir dir;
  ModelBuilder b;
  auto x = b.input("x", DataType::Float32, {1, T, D});
  auto heads = [&](const char* name, coreml::testing::Var in) {
    auto w = b.constant(name, test::randomValues(D * D, 1 + name[1], -0.125f, 0.125f), {D, D});
    auto p = b.op("linear", {{"x", in}, {"weight", w}});
    return b.op("transpose", {{"x", b.op("reshape", {{"x", p}, {"shape", ints({1, T, Hh, Dh})}})}, {"perm", ints({0, 2, 1, 3})}});
  };
  auto ln = b.op("layer_norm", {{"x", x}, {"axes", ints({-1})}, {"epsilon", 1e-5}});
  auto q = heads("wq", ln), k = heads("wk", ln), v = heads("wv", ln);
  auto att = b.op("scaled_dot_product_attention", {{"query", q}, {"key", k}, {"value", v}});
  auto scores = b.op("softmax", {{"x", b.op("matmul", {{"x", q}, {"y", k}, {"transpose_y", true}})}, {"axis", -1}});
  auto mixed = b.op("matmul", {{"x", scores}, {"y", v}});
  auto both = b.op("add", {{"x", att}, {"y", mixed}});
  b.output("attention", b.op("silu", {{"x", both}}));
  // Three heads of 100 query rows with a mask: attention in blocks of rows.
  auto seq = b.input("seq", DataType::Float32, {1, 3, 100, 16});
  b.output("masked", b.op("scaled_dot_product_attention",
                          {{"query", seq}, {"key", seq}, {"value", seq},
                           {"attn_mask", b.constant("mask", test::randomValues(100 * 100, 27), {1, 1, 100, 100})}}));
  auto row = b.op("reshape", {{"x", b.op("slice_by_size", {{"x", x}, {"begin", ints({0, 0, 0})}, {"size", ints({1, 1, D})}})},
                              {"shape", ints({1, D})}});
  b.output("row", b.op("linear", {{"x", row}, {"weight", b.constant("wr", test::randomValues(8192 * D, 9), {8192, D})},
                                  {"bias", b.constant("br", test::randomValues(8192, 10), {8192})}}));
  auto signal = b.input("signal", DataType::Float32, {1, C, L});
  b.output("depthwise", b.op("conv", {{"x", signal}, {"weight", b.constant("wd", test::randomValues(C * 5, 11), {C, 1, 5})},
                                      {"pad_type", "same"}, {"groups", C}}));
  // Column and bias rows laid out in pieces: a strided, dilated, unevenly padded 3x3 and a 1x1.
  auto image = b.input("image", DataType::Float32, {1, 8, 64, 64});
  b.output("conv2d", b.op("conv", {{"x", image}, {"weight", b.constant("wc", test::randomValues(16 * 8 * 9, 18), {16, 8, 3, 3})},
                                   {"bias", b.constant("bc", test::randomValues(16, 19), {16})}, {"strides", ints({1, 2})},
                                   {"dilations", ints({2, 1})}, {"pad_type", "custom"}, {"pad", ints({1, 2, 0, 3})}}));
  b.output("pointwise", b.op("conv", {{"x", image}, {"weight", b.constant("wp", test::randomValues(16 * 8, 24), {16, 8, 1, 1})},
                                      {"bias", b.constant("bp", test::randomValues(16, 25), {16})}}));
  auto step = b.input("step", DataType::Float32, {1, 1, H});
  b.output("lstm", b.ops("lstm", {{"x", step},
                                  {"weight_ih", b.constant("wih", test::randomValues(4 * H * H, 12, -0.125f, 0.125f), {4 * H, H})},
                                  {"weight_hh", b.constant("whh", test::randomValues(4 * H * H, 13, -0.125f, 0.125f), {4 * H, H})},
                                  {"bias", b.constant("bias", test::randomValues(4 * H, 14), {4 * H})},
                                  {"initial_h", b.constant("h0", test::randomValues(H, 15), {1, H})},
                                  {"initial_c", b.constant("c0", test::randomValues(H, 16), {1, H})},
                                  {"direction", "forward"}, {"output_sequence", true}},
                         3)[0]);
  auto big = b.input("big", DataType::Float32, {300, 256});
  auto projected = b.op("linear", {{"x", big}, {"weight", b.constant("wb", test::randomValues(256 * 256, 17), {256, 256})}});
  auto turned = b.op("transpose", {{"x", b.op("silu", {{"x", projected}})}, {"perm", ints({1, 0})}});
  b.output("projected", b.op("softmax", {{"x", b.op("layer_norm", {{"x", turned}, {"axes", ints({-1})}})}, {"axis", -1}}));
  b.write(dir.path() / "M.mlmodelc");
  auto model = MLModel::load(dir.path() / "M.mlmodelc");
  MLDictionaryFeatureProvider in({{"x", test::arrayOf(test::randomValues(T * D, 20), {1, T, D})},
                                  {"signal", test::arrayOf(test::randomValues(C * L, 21), {1, C, L})},
                                  {"step", test::arrayOf(test::randomValues(H, 22), {1, 1, H})},
                                  {"big", test::arrayOf(test::randomValues(300 * 256, 23), {300, 256})},
                                  {"image", test::arrayOf(test::randomValues(8 * 64 * 64, 26), {1, 8, 64, 64})},
                                  {"seq", test::arrayOf(test::randomValues(3 * 100 * 16, 28), {1, 3, 100, 16})}});
  const char* outputs[] = {"attention", "masked", "row", "depthwise", "conv2d", "pointwise", "lstm", "projected"};
  auto run = [&] {
    std::vector<std::vector<float>> r;
    auto out = model->prediction(in);
    for (const char* name : outputs) r.push_back(out->multiArray(name)->toFloatVector());
    return r;
  };
  std::vector<std::vector<float>> one, two;
  {
    Width width(1);
    one = run();
  }
  {
    Width width(2);
    two = run();
  }
  for (int threads : {3, 4, 8}) {
    Width width(threads);
    EXPECT_TRUE(run() == two) << threads << " threads";
  }
  for (size_t o = 0; o < one.size(); ++o) {
    ASSERT_EQ(one[o].size(), two[o].size()) << outputs[o];
    float largest = 0.0f, worst = 0.0f;
    size_t at = 0;
    for (size_t e = 0; e < one[o].size(); ++e) {
      largest = std::max(largest, std::fabs(one[o][e]));
      if (const float d = std::fabs(two[o][e] - one[o][e]); d > worst) worst = d, at = e;
    }
    EXPECT_LE(worst, std::ldexp(largest, -8)) << outputs[o] << " at " << at << ": " << two[o][at] << " against " << one[o][at];
  }
  Width width(4);
  std::atomic<int> mismatches{0};
  std::vector<std::thread> callers;
  for (int t = 0; t < 3; ++t)
    callers.emplace_back([&] {
      for (int round = 0; round < 5; ++round) mismatches += run() != two;
    });
  for (auto& c : callers) c.join();
  EXPECT_EQ(mismatches.load(), 0);
}

}  // namespace compute_test
}  // namespace
}  // namespace coreml::rt
