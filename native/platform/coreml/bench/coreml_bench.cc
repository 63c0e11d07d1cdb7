// Times a conformer-style attention block (1024 wide, 188 frames), a 640-wide LSTM step, a 3x3
// conv2d and a kernel-3 conv1d against the machine's single-precision GEMM rate and against the
// plain BLAS calls of the same products in the same run, and a 1-second GRU sequence unrolled
// into a while_loop against the gru op. A benchmark, never a test.

#include <cblas.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>

#include "platform/coreml/ml_model.h"
#include "platform/coreml/testing/model_builder.h"
#include "platform/coreml/testing/recurrent_loop.h"

namespace {

using coreml::DataType;
using coreml::testing::ModelBuilder;
using coreml::testing::ints;

std::vector<float> randomValues(size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<float> d(-0.05f, 0.05f);
  std::vector<float> v(n);
  for (auto& x : v) x = d(gen);
  return v;
}

double seconds(const std::chrono::steady_clock::time_point& a) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - a).count();
}

double gemmRate() {
  const int n = 1024;
  std::vector<float> a(n * n, 0.5f), b(n * n, 0.25f), c(n * n);
  cblas_sgemm(CblasRowMajor, CblasNoTrans, CblasNoTrans, n, n, n, 1, a.data(), n, b.data(), n, 0, c.data(), n);
  auto t = std::chrono::steady_clock::now();
  const int reps = 10;
  for (int r = 0; r < reps; ++r)
    cblas_sgemm(CblasRowMajor, CblasNoTrans, CblasNoTrans, n, n, n, 1, a.data(), n, b.data(), n, 0, c.data(), n);
  return 2.0 * n * n * n * reps / seconds(t) / 1e9;
}

// Returns the seconds per prediction.
double run(const char* name, const std::filesystem::path& folder, const std::string& input, const std::vector<int64_t>& shape,
           double flops, double peak) {
  auto model = coreml::MLModel::load(folder);
  auto x = coreml::MLMultiArray::make(shape, DataType::Float32);
  auto values = randomValues(static_cast<size_t>(x->count()), 7);
  x->fillFrom(values.data(), x->count());
  coreml::MLDictionaryFeatureProvider in({{input, x}});
  model->prediction(in);
  int reps = 0;
  auto t = std::chrono::steady_clock::now();
  while (seconds(t) < 2.0 || reps < 3) {
    model->prediction(in);
    ++reps;
  }
  const double per = seconds(t) / reps;
  std::printf("%-28s %9.3f ms/prediction  %7.2f GFLOP/s  (%.0f%% of sgemm)\n", name, per * 1e3, flops / per / 1e9,
              100.0 * flops / per / 1e9 / peak);
  return per;
}

// Seconds per call of `body`, repeated for at least a second.
template <typename Body>
double timePerCall(Body body) {
  body();
  int reps = 0;
  auto t = std::chrono::steady_clock::now();
  while (seconds(t) < 1.0 || reps < 3) {
    body();
    ++reps;
  }
  return seconds(t) / reps;
}

// The GEMM of a convolution on an already laid-out column matrix: [M, K] x [K, N].
double gemmSeconds(int M, int N, int K) {
  std::vector<float> a(static_cast<size_t>(M) * K, 0.01f), b(static_cast<size_t>(K) * N, 0.02f), c(static_cast<size_t>(M) * N);
  return timePerCall([&] {
    cblas_sgemm(CblasRowMajor, CblasNoTrans, CblasNoTrans, M, N, K, 1, a.data(), K, b.data(), N, 0, c.data(), N);
  });
}

void reference(const char* what, double modelSeconds, double blasSeconds) {
  std::printf("  %-26s plain BLAS %.3f ms; the model at %.2fx of it\n", what, blasSeconds * 1e3, modelSeconds / blasSeconds);
}

}  // namespace

int main() {
  const double peak = gemmRate();
  std::printf("sgemm 1024^3: %.2f GFLOP/s\n", peak);
  char tmpl[] = "/tmp/coreml-bench-XXXXXX";
  if (!mkdtemp(tmpl)) return 1;
  const std::filesystem::path dir = tmpl;

  // Attention block: q/k/v/out projections, 8 heads of 128, softmax attention, 4x FFN with silu.
  const int64_t T = 188, D = 1024, Hh = 8, Dh = 128, F = 4096;
  {
    ModelBuilder b;
    auto x = b.input("x", DataType::Float32, {1, T, D});
    auto ln = b.op("layer_norm", {{"x", x}, {"axes", ints({-1})}, {"epsilon", 1e-5}});
    auto proj = [&](const char* n, coreml::testing::Var in, int64_t out, int64_t inDim) {
      return b.op("linear", {{"x", in}, {"weight", b.constant(n, randomValues(out * inDim, 1), {out, inDim}, DataType::Float16)}});
    };
    auto heads = [&](coreml::testing::Var v) {
      return b.op("transpose", {{"x", b.op("reshape", {{"x", v}, {"shape", ints({1, T, Hh, Dh})}})}, {"perm", ints({0, 2, 1, 3})}});
    };
    auto q = heads(proj("wq", ln, D, D)), k = heads(proj("wk", ln, D, D)), v = heads(proj("wv", ln, D, D));
    auto att = b.op("scaled_dot_product_attention", {{"query", q}, {"key", k}, {"value", v}});
    auto merged = b.op("reshape", {{"x", b.op("transpose", {{"x", att}, {"perm", ints({0, 2, 1, 3})}})}, {"shape", ints({1, T, D})}});
    auto h = b.op("add", {{"x", x}, {"y", proj("wo", merged, D, D)}});
    auto ff = proj("w2", b.op("silu", {{"x", proj("w1", b.op("layer_norm", {{"x", h}, {"axes", ints({-1})}}), F, D)}}), D, F);
    b.output("y", b.op("add", {{"x", h}, {"y", ff}}));
    b.write(dir / "attention.mlmodelc");
    const double flops = 2.0 * T * D * D * 4 + 2.0 * 2 * T * T * D + 2.0 * 2 * T * D * F;
    const double model = run("attention block 188x1024", dir / "attention.mlmodelc", "x", {1, T, D}, flops, peak);
    // The same products as plain BLAS calls: four projections, scores and weighted sums per
    // head, the two FFN layers.
    std::vector<float> xin(T * D, 0.01f), w(D * F, 0.01f), o(T * F), qk(T * T);
    const double blas = timePerCall([&] {
      for (int p = 0; p < 4; ++p)
        cblas_sgemm(CblasRowMajor, CblasNoTrans, CblasTrans, T, D, D, 1, xin.data(), D, w.data(), D, 0, o.data(), D);
      for (int hd = 0; hd < Hh; ++hd) {
        cblas_sgemm(CblasRowMajor, CblasNoTrans, CblasTrans, T, T, Dh, 1, xin.data() + hd * Dh, D, xin.data() + hd * Dh, D, 0,
                    qk.data(), T);
        cblas_sgemm(CblasRowMajor, CblasNoTrans, CblasNoTrans, T, Dh, T, 1, qk.data(), T, xin.data() + hd * Dh, D, 0,
                    o.data() + hd * Dh, D);
      }
      cblas_sgemm(CblasRowMajor, CblasNoTrans, CblasTrans, T, F, D, 1, xin.data(), D, w.data(), D, 0, o.data(), F);
      cblas_sgemm(CblasRowMajor, CblasNoTrans, CblasTrans, T, D, F, 1, o.data(), F, w.data(), F, 0, xin.data(), D);
    });
    reference("attention block GEMMs:", model, blas);
  }
  // conv2d: 64 -> 64 channels, 3x3, same padding, on 56x56 (im2col then GEMM).
  {
    const int64_t C = 64, Hs = 56, K = 3;
    ModelBuilder b;
    auto x = b.input("x", DataType::Float32, {1, C, Hs, Hs});
    b.output("y", b.op("conv", {{"x", x}, {"weight", b.constant("w", randomValues(C * C * K * K, 8), {C, C, K, K})},
                                {"pad_type", "same"}}));
    b.write(dir / "conv2d.mlmodelc");
    const double flops = 2.0 * C * C * K * K * Hs * Hs;
    const double model = run("conv2d 64x56x56 3x3", dir / "conv2d.mlmodelc", "x", {1, C, Hs, Hs}, flops, peak);
    reference("its GEMM [64, 576] x [576, 3136]:", model, gemmSeconds(C, Hs * Hs, C * K * K));
  }
  // conv1d: 256 -> 256 channels, kernel 3, same padding, over 1000 frames.
  {
    const int64_t C = 256, T1 = 1000, K = 3;
    ModelBuilder b;
    auto x = b.input("x", DataType::Float32, {1, C, T1});
    b.output("y", b.op("conv", {{"x", x}, {"weight", b.constant("w", randomValues(C * C * K, 9), {C, C, K})},
                                {"pad_type", "same"}}));
    b.write(dir / "conv1d.mlmodelc");
    const double flops = 2.0 * C * C * K * T1;
    const double model = run("conv1d 256x1000 k3", dir / "conv1d.mlmodelc", "x", {1, C, T1}, flops, peak);
    reference("its GEMM [256, 768] x [768, 1000]:", model, gemmSeconds(C, T1, C * K));
  }
  // One LSTM step, 640 wide.
  {
    const int64_t H = 640;
    ModelBuilder b;
    auto x = b.input("x", DataType::Float32, {1, 1, H});
    auto outs = b.ops("lstm", {{"x", x},
                               {"weight_ih", b.constant("wih", randomValues(4 * H * H, 2), {4 * H, H})},
                               {"weight_hh", b.constant("whh", randomValues(4 * H * H, 3), {4 * H, H})},
                               {"bias", b.constant("bias", randomValues(4 * H, 4), {4 * H})},
                               {"initial_h", b.constant("h0", std::vector<float>(H, 0.1f), {1, H})},
                               {"initial_c", b.constant("c0", std::vector<float>(H, 0.1f), {1, H})},
                               {"direction", "forward"}, {"output_sequence", true}},
                      3);
    b.output("y", outs[0]);
    b.write(dir / "lstm.mlmodelc");
    const double model = run("lstm step 640", dir / "lstm.mlmodelc", "x", {1, 1, H}, 2.0 * 2 * 4 * H * H, peak);
    std::vector<float> w(4 * H * H, 0.01f), v(H, 0.1f), g(4 * H);
    const double blas = timePerCall([&] {
      for (int p = 0; p < 2; ++p)
        cblas_sgemv(CblasRowMajor, CblasNoTrans, 4 * H, H, 1, w.data(), H, v.data(), 1, p ? 1.0f : 0.0f, g.data(), 1);
    });
    reference("lstm step matrix-vector:", model, blas);
  }
  // A 1-second GRU sequence (100 frames of 10 ms, 64 features, 128 wide): unrolled into a
  // while_loop as converters emit it, and as the gru op on the same weights.
  {
    const int64_t T = 100, I = 64, H = 128;
    double perStep[2];
    for (int loop = 0; loop < 2; ++loop) {
      ModelBuilder b;
      auto x = b.input("x", DataType::Float32, {T, 1, I});
      auto h0 = b.constant("h0", std::vector<float>(H, 0.0f), {1, H});
      auto wx = b.constant("wx", randomValues(3 * H * I, 5), {3 * H, I});
      auto wh = b.constant("wh", randomValues(3 * H * H, 6), {3 * H, H});
      auto bias = b.constant("bias", randomValues(3 * H, 7), {3 * H});
      if (loop) {
        b.output("y", coreml::testing::gruWhileLoop(b, x, h0, wx, wh, bias)[0]);
      } else {
        b.output("y", b.ops("gru", {{"x", x}, {"initial_h", h0}, {"weight_ih", wx}, {"weight_hh", wh}, {"bias", bias},
                                    {"output_sequence", true}},
                            2)[0]);
      }
      const auto folder = dir / (loop ? "gru_loop.mlmodelc" : "gru_op.mlmodelc");
      b.write(folder);
      const double flops = 2.0 * T * 3 * H * (I + H);
      perStep[loop] = run(loop ? "gru 1 s as while_loop" : "gru 1 s as gru op", folder, "x", {T, 1, I}, flops, peak) / T;
    }
    std::printf("gru per step: while_loop %.2f us, gru op %.2f us (%.1fx)\n", perStep[1] * 1e6, perStep[0] * 1e6,
                perStep[1] / perStep[0]);
  }
  std::filesystem::remove_all(dir);
  return 0;
}
