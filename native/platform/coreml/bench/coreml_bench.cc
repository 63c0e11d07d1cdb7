// Times a conformer-style attention block (1024 wide, 188 frames), a 640-wide LSTM step, the
// eight steps of a 128-wide LSTM (a voice-activity chunk), a 512-wide GRU step, a 3x3 conv2d, a
// kernel-3 conv1d and a model that is one 1024^3 matmul of its two inputs, at one thread and at eight, each next to the plain BLAS calls of the same
// products in the same run (OpenBLAS threaded at the same count), and a 1-second GRU sequence
// unrolled into a while_loop against the gru op. `coreml_bench pool [threads]` prints what
// handing work to the runtime's pool costs and one-row products at a few sizes. A benchmark,
// never a test.

#include <cblas.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/coreml/compute.h"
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

// A model that is one forward LSTM of width H over S steps of H inputs, weights drawn from `seed`.
void writeLstm(const std::filesystem::path& folder, int64_t S, int64_t H, unsigned seed) {
  ModelBuilder b;
  auto x = b.input("x", DataType::Float32, {S, 1, H});
  auto outs = b.ops("lstm", {{"x", x},
                             {"weight_ih", b.constant("wih", randomValues(4 * H * H, seed), {4 * H, H})},
                             {"weight_hh", b.constant("whh", randomValues(4 * H * H, seed + 1), {4 * H, H})},
                             {"bias", b.constant("bias", randomValues(4 * H, seed + 2), {4 * H})},
                             {"initial_h", b.constant("h0", std::vector<float>(H, 0.1f), {1, H})},
                             {"initial_c", b.constant("c0", std::vector<float>(H, 0.1f), {1, H})},
                             {"direction", "forward"}, {"output_sequence", true}},
                    3);
  b.output("y", outs[0]);
  b.write(folder);
}

// The median of a few timed rounds: the machine may be shared, and a median shrugs off the
// rounds another process took the cores from.
double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Seconds per call of `body`, repeated for at least `span` seconds.
template <typename Body>
double timePerCall(Body body, double span = 0.3) {
  body();
  int reps = 0;
  auto t = std::chrono::steady_clock::now();
  while (seconds(t) < span || reps < 3) {
    body();
    ++reps;
  }
  return seconds(t) / reps;
}

// A graph of the runtime and the plain BLAS calls of the same products.
struct Graph {
  std::string name;
  std::filesystem::path folder;
  std::vector<std::pair<std::string, std::vector<int64_t>>> inputs;
  double flops;
  std::function<void()> blas;
};

struct Timing {
  double model, blas;          // medians
  double bestModel, bestBlas;  // fastest rounds: what the code costs when nothing else runs
};

// OpenBLAS's threads keep polling (sched_yield) for a while after a threaded call; the runtime's
// rounds wait that out, or they would share the cores with them.
void letBlasThreadsSleep() { std::this_thread::sleep_for(std::chrono::milliseconds(250)); }

// Model and BLAS in alternating rounds at the BLAS thread count in force.
Timing measure(const Graph& g, int rounds) {
  auto model = coreml::MLModel::load(g.folder);
  std::map<std::string, coreml::MLFeatureValue> features;
  unsigned seed = 7;
  for (const auto& [name, shape] : g.inputs) {
    auto x = coreml::MLMultiArray::make(shape, DataType::Float32);
    auto values = randomValues(static_cast<size_t>(x->count()), seed++);
    x->fillFrom(values.data(), x->count());
    features[name] = x;
  }
  coreml::MLDictionaryFeatureProvider in(std::move(features));
  std::vector<double> m, b;
  for (int r = 0; r < rounds; ++r) {
    m.push_back(timePerCall([&] { model->prediction(in); }));
    b.push_back(timePerCall(g.blas));
    letBlasThreadsSleep();
  }
  return {median(m), median(b), *std::min_element(m.begin(), m.end()), *std::min_element(b.begin(), b.end())};
}

// The GEMM of a convolution on an already laid-out column matrix: [M, K] x [K, N].
std::function<void()> convGemm(int M, int N, int K) {
  auto a = std::make_shared<std::vector<float>>(static_cast<size_t>(M) * K, 0.01f);
  auto b = std::make_shared<std::vector<float>>(static_cast<size_t>(K) * N, 0.02f);
  auto c = std::make_shared<std::vector<float>>(static_cast<size_t>(M) * N);
  return [=] {
    cblas_sgemm(CblasRowMajor, CblasNoTrans, CblasNoTrans, M, N, K, 1, a->data(), K, b->data(), N, 0, c->data(), N);
  };
}

double loadAverage() {
  double l = 0;
  if (FILE* f = std::fopen("/proc/loadavg", "r")) {
    if (std::fscanf(f, "%lf", &l) != 1) l = 0;
    std::fclose(f);
  }
  return l;
}

// What handing work to the pool costs, and one-row products (LSTM steps) at a few sizes on
// one thread and at `threads`: the runtime's gemv next to OpenBLAS's sgemv.
void poolFigures(int threads) {
  openblas_set_num_threads(threads);
  // Each piece busy for 5 us: the time over 5 us is the cost of handing pieces out.
  const std::function<void(int64_t, int64_t)> piece = [](int64_t, int64_t) {
    const auto t = std::chrono::steady_clock::now();
    while (seconds(t) < 5e-6) {
    }
  };
  std::vector<double> hot, cold;
  for (int r = 0; r < 9; ++r) hot.push_back(timePerCall([&] { coreml::rt::parallelFor(threads, 1, piece); }, 0.05) - 5e-6);
  // After a pause the workers sleep: the hand-over includes waking them.
  for (int r = 0; r < 21; ++r) {
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
    auto t = std::chrono::steady_clock::now();
    coreml::rt::parallelFor(threads, 1, piece);
    cold.push_back(seconds(t) - 5e-6);
  }
  std::printf("pool hand-over at %d threads: %.2f us back to back, %.2f us to sleeping workers\n", threads,
              median(hot) * 1e6, median(cold) * 1e6);
  std::printf("%-26s %10s %10s %10s %10s\n", "gemv rows x cols", "1t us", "rt us", "BLAS us", "rt/1t");
  for (auto dims : {std::pair<int, int>{256, 64}, {512, 128}, {1024, 256}, {2048, 256}, {1536, 384}, {2560, 640}, {4096, 1024}}) {
    const int rows = dims.first, cols = dims.second;
    // Eight matrices in turn, as a model's layers would be: not one that stays in cache.
    const int copies = 8;
    std::vector<float> w(static_cast<size_t>(rows) * cols * copies, 0.01f), x(cols, 0.1f), y(rows);
    int at = 0;
    auto call = [&] {
      coreml::rt::gemv(rows, cols, w.data() + static_cast<size_t>(at) * rows * cols, cols, x.data(), 0.0f, y.data());
      at = (at + 1) % copies;
    };
    auto blas = [&] {
      cblas_sgemv(CblasRowMajor, CblasNoTrans, rows, cols, 1, w.data() + static_cast<size_t>(at) * rows * cols, cols, x.data(), 1,
                  0.0f, y.data(), 1);
      at = (at + 1) % copies;
    };
    std::vector<double> one, many, b;
    for (int r = 0; r < 9; ++r) {
      openblas_set_num_threads(1);
      one.push_back(timePerCall(call, 0.02));
      openblas_set_num_threads(threads);
      many.push_back(timePerCall(call, 0.02));
      b.push_back(timePerCall(blas, 0.02));
      letBlasThreadsSleep();
    }
    char name[64];
    std::snprintf(name, sizeof name, "%d x %d", rows, cols);
    std::printf("%-26s %10.2f %10.2f %10.2f %9.2fx\n", name, median(one) * 1e6, median(many) * 1e6, median(b) * 1e6,
                median(many) / median(one));
  }
  openblas_set_num_threads(1);
}

}  // namespace

int main(int argc, char** argv) {
  // coreml_bench [graph-name-prefix [threads]]: only the graphs whose name starts with the
  // prefix, at one thread count (for profiling one); coreml_bench pool [threads].
  const std::string only = argc > 1 ? argv[1] : "";
  std::vector<int> threadCounts = {1, 8};
  if (argc > 2) threadCounts = {std::max(1, std::atoi(argv[2]))};
  if (only == "pool") {
    poolFigures(threadCounts.back());
    return 0;
  }
  char tmpl[] = "/tmp/coreml-bench-XXXXXX";
  if (!mkdtemp(tmpl)) return 1;
  const std::filesystem::path dir = tmpl;
  std::vector<Graph> graphs;
  // Only the graphs asked for are written: a profile of one is not swamped by making the others.
  auto wanted = [&](const std::string& name) { return name.rfind(only, 0) == 0; };

  // Attention block: q/k/v/out projections, 8 heads of 128, softmax attention, 4x FFN with silu.
  if (wanted("attention block 188x1024")) {
    const int64_t T = 188, D = 1024, Hh = 8, Dh = 128, F = 4096;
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
    // The same products as plain BLAS calls: four projections, scores and weighted sums per
    // head, the two FFN layers, each on weights of its own as in the model (one matrix used
    // for all of them would stay in cache).
    auto xin = std::make_shared<std::vector<float>>(T * D, 0.01f),
         w = std::make_shared<std::vector<float>>(4 * D * D + 2 * D * F, 0.01f), o = std::make_shared<std::vector<float>>(T * F),
         qk = std::make_shared<std::vector<float>>(T * T);
    auto blas = [=] {
      for (int p = 0; p < 4; ++p)
        cblas_sgemm(CblasRowMajor, CblasNoTrans, CblasTrans, T, D, D, 1, xin->data(), D, w->data() + p * D * D, D, 0, o->data(), D);
      for (int hd = 0; hd < Hh; ++hd) {
        cblas_sgemm(CblasRowMajor, CblasNoTrans, CblasTrans, T, T, Dh, 1, xin->data() + hd * Dh, D, xin->data() + hd * Dh, D, 0,
                    qk->data(), T);
        cblas_sgemm(CblasRowMajor, CblasNoTrans, CblasNoTrans, T, Dh, T, 1, qk->data(), T, xin->data() + hd * Dh, D, 0,
                    o->data() + hd * Dh, D);
      }
      const float* w1 = w->data() + 4 * D * D;
      cblas_sgemm(CblasRowMajor, CblasNoTrans, CblasTrans, T, F, D, 1, xin->data(), D, w1, D, 0, o->data(), F);
      cblas_sgemm(CblasRowMajor, CblasNoTrans, CblasTrans, T, D, F, 1, o->data(), F, w1 + D * F, F, 0, xin->data(), D);
    };
    graphs.push_back({"attention block 188x1024", dir / "attention.mlmodelc", {{"x", {1, T, D}}},
                      2.0 * T * D * D * 4 + 2.0 * 2 * T * T * D + 2.0 * 2 * T * D * F, blas});
  }
  // conv2d: 64 -> 64 channels, 3x3, same padding, on 56x56 (im2col then GEMM).
  if (wanted("conv2d 64x56x56 3x3")) {
    const int64_t C = 64, Hs = 56, K = 3;
    ModelBuilder b;
    auto x = b.input("x", DataType::Float32, {1, C, Hs, Hs});
    b.output("y", b.op("conv", {{"x", x}, {"weight", b.constant("w", randomValues(C * C * K * K, 8), {C, C, K, K})},
                                {"bias", b.constant("bias", randomValues(C, 10), {C})}, {"pad_type", "same"}}));
    b.write(dir / "conv2d.mlmodelc");
    graphs.push_back({"conv2d 64x56x56 3x3", dir / "conv2d.mlmodelc", {{"x", {1, C, Hs, Hs}}}, 2.0 * C * C * K * K * Hs * Hs,
                      convGemm(C, Hs * Hs, C * K * K)});
  }
  // conv1d: 256 -> 256 channels, kernel 3, same padding, over 1000 frames.
  if (wanted("conv1d 256x1000 k3")) {
    const int64_t C = 256, T1 = 1000, K = 3;
    ModelBuilder b;
    auto x = b.input("x", DataType::Float32, {1, C, T1});
    b.output("y", b.op("conv", {{"x", x}, {"weight", b.constant("w", randomValues(C * C * K, 9), {C, C, K})},
                                {"bias", b.constant("bias", randomValues(C, 11), {C})}, {"pad_type", "same"}}));
    b.write(dir / "conv1d.mlmodelc");
    graphs.push_back({"conv1d 256x1000 k3", dir / "conv1d.mlmodelc", {{"x", {1, C, T1}}}, 2.0 * C * C * K * T1,
                      convGemm(C, T1, C * K)});
  }
  // One LSTM step, 640 wide.
  if (wanted("lstm step 640")) {
    const int64_t H = 640;
    writeLstm(dir / "lstm.mlmodelc", 1, H, 2);
    // Two weight matrices, as in the model (one used twice would stay in cache).
    auto w = std::make_shared<std::vector<float>>(2 * 4 * H * H, 0.01f), v = std::make_shared<std::vector<float>>(H, 0.1f),
         g = std::make_shared<std::vector<float>>(4 * H);
    auto blas = [=] {
      for (int p = 0; p < 2; ++p)
        cblas_sgemv(CblasRowMajor, CblasNoTrans, 4 * H, H, 1, w->data() + p * 4 * H * H, H, v->data(), 1, p ? 1.0f : 0.0f,
                    g->data(), 1);
    };
    graphs.push_back({"lstm step 640", dir / "lstm.mlmodelc", {{"x", {1, 1, H}}}, 2.0 * 2 * 4 * H * H, blas});
  }
  // The LSTM of a voice-activity chunk: eight windows of 128 through a 128-wide LSTM, the input
  // products of all eight as one product, then eight recurrent steps.
  if (wanted("lstm 8 steps of 128")) {
    const int64_t H = 128, S = 8;
    writeLstm(dir / "lstm_seq.mlmodelc", S, H, 22);
    auto w = std::make_shared<std::vector<float>>(2 * 4 * H * H, 0.01f), v = std::make_shared<std::vector<float>>(S * H, 0.1f),
         g = std::make_shared<std::vector<float>>(S * 4 * H);
    auto blas = [=] {
      cblas_sgemm(CblasRowMajor, CblasNoTrans, CblasTrans, S, 4 * H, H, 1, v->data(), H, w->data(), H, 0, g->data(), 4 * H);
      for (int64_t t = 0; t < S; ++t)
        cblas_sgemv(CblasRowMajor, CblasNoTrans, 4 * H, H, 1, w->data() + 4 * H * H, H, v->data() + t * H, 1, 1.0f,
                    g->data() + t * 4 * H, 1);
    };
    graphs.push_back({"lstm 8 steps of 128", dir / "lstm_seq.mlmodelc", {{"x", {S, 1, H}}}, 2.0 * 2 * S * 4 * H * H, blas});
  }
  // One GRU step, 512 wide (a streaming enhancer's recurrent layer).
  if (wanted("gru step 512")) {
    const int64_t H = 512;
    ModelBuilder b;
    auto x = b.input("x", DataType::Float32, {1, 1, H});
    auto outs = b.ops("gru", {{"x", x},
                              {"weight_ih", b.constant("wih", randomValues(3 * H * H, 12), {3 * H, H})},
                              {"weight_hh", b.constant("whh", randomValues(3 * H * H, 13), {3 * H, H})},
                              {"bias", b.constant("bias", randomValues(3 * H, 14), {3 * H})},
                              {"initial_h", b.constant("h0", std::vector<float>(H, 0.1f), {1, H})},
                              {"direction", "forward"}, {"output_sequence", true}},
                      2);
    b.output("y", outs[0]);
    b.write(dir / "gru.mlmodelc");
    auto w = std::make_shared<std::vector<float>>(2 * 3 * H * H, 0.01f), v = std::make_shared<std::vector<float>>(H, 0.1f),
         g = std::make_shared<std::vector<float>>(3 * H);
    auto blas = [=] {
      for (int p = 0; p < 2; ++p)
        cblas_sgemv(CblasRowMajor, CblasNoTrans, 3 * H, H, 1, w->data() + p * 3 * H * H, H, v->data(), 1, p ? 1.0f : 0.0f,
                    g->data(), 1);
    };
    graphs.push_back({"gru step 512", dir / "gru.mlmodelc", {{"x", {1, 1, H}}}, 2.0 * 2 * 3 * H * H, blas});
  }
  // A whole model that is one 1024^3 product of its two inputs: what a prediction adds around
  // the arithmetic (reading the inputs, handing out the result).
  if (wanted("matmul 1024^3 (inputs)")) {
    const int64_t n = 1024;
    ModelBuilder b;
    auto x = b.input("x", DataType::Float32, {n, n});
    auto y = b.input("y", DataType::Float32, {n, n});
    b.output("z", b.op("matmul", {{"x", x}, {"y", y}}));
    b.write(dir / "matmul.mlmodelc");
    graphs.push_back({"matmul 1024^3 (inputs)", dir / "matmul.mlmodelc", {{"x", {n, n}}, {"y", {n, n}}}, 2.0 * n * n * n,
                      convGemm(n, n, n)});
  }

  // Each graph at one BLAS thread and at eight, the model next to the plain BLAS calls of its
  // products in the same run. "of BLAS" is the BLAS time over the model's: 1.00 = no overhead.
  const int rounds = 9;
  const double loadBefore = loadAverage();
  std::map<std::string, double> oneThread;
  for (int threads : threadCounts) {
    openblas_set_num_threads(threads);
    std::printf("sgemm 1024^3 at %d threads: %.2f GFLOP/s\n", threads, gemmRate());
    std::printf("%-26s %7s %10s %10s %10s %10s %11s %10s\n", "graph", "threads", "model ms", "BLAS ms", "model/BLAS",
                "best ratio", "GFLOP/s", "");
    for (const Graph& g : graphs) {
      if (!wanted(g.name)) continue;
      const Timing t = measure(g, rounds);
      std::printf("%-26s %7d %10.3f %10.3f %9.2fx %9.2fx %11.2f", g.name.c_str(), threads, t.model * 1e3, t.blas * 1e3,
                  t.model / t.blas, t.bestModel / t.bestBlas, g.flops / t.model / 1e9);
      if (threads == 1) oneThread[g.name] = t.model;
      else if (oneThread.count(g.name)) std::printf("   (%.2fx of its 1-thread time)", t.model / oneThread[g.name]);
      std::printf("\n");
    }
  }
  std::printf("medians of %d rounds (best ratio: fastest round over fastest round); load average %.1f before, %.1f after, on %ld cores\n", rounds, loadBefore, loadAverage(),
              sysconf(_SC_NPROCESSORS_ONLN));
  openblas_set_num_threads(1);

  if (!only.empty()) {
    std::filesystem::remove_all(dir);
    return 0;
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
      const Timing t = measure({loop ? "gru 1 s as while_loop" : "gru 1 s as gru op", folder, {{"x", {T, 1, I}}}, flops, [] {}}, 3);
      perStep[loop] = t.model / T;
    }
    std::printf("gru per step: while_loop %.2f us, gru op %.2f us (%.1fx)\n", perStep[1] * 1e6, perStep[0] * 1e6,
                perStep[1] / perStep[0]);
  }
  std::filesystem::remove_all(dir);
  return 0;
}
