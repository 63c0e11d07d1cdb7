// lstm, gru and rnn over time-major input [S, B, I].

#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/coreml/compute.h"
#include "platform/coreml/exp_floats.h"
#include "platform/coreml/gemm_kernel.h"
#include "platform/coreml/op_context.h"
#include "platform/coreml/planned_function.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace coreml::rt {
namespace {

// LSTM units per piece when a step's gates are spread over threads.
constexpr int64_t kUnitsPerPiece = 128;

using Act = float (*)(float);
float actSigmoid(float v) { return 1.0f / (1.0f + std::exp(-v)); }
float actTanh(float v) { return std::tanh(v); }
float actRelu(float v) { return v > 0 ? v : 0.0f; }
float actLinear(float v) { return v; }
float actHardSigmoid(float v) { return std::min(std::max(0.2f * v + 0.5f, 0.0f), 1.0f); }

Act activation(const OpContext& ctx, const std::string& key, const std::string& fallback) {
  const std::string n = ctx.stringArg(key, fallback);
  if (n == "sigmoid") return actSigmoid;
  if (n == "tanh" || n == "scaled_tanh") return actTanh;
  if (n == "relu") return actRelu;
  if (n == "linear") return actLinear;
  if (n == "hard_sigmoid" || n == "sigmoid_hard") return actHardSigmoid;
  ctx.fail("unknown activation '" + n + "'");
}

std::vector<float> floatsOr(const OpContext& ctx, const std::string& key, size_t n) {
  if (!ctx.has(key)) return std::vector<float>(n, 0.0f);
  std::vector<float> v = ctx.floatsArg(key);
  if (v.size() != n) ctx.fail("'" + key + "' must have " + std::to_string(n) + " values");
  return v;
}

// out [B, rows] (row stride ldOut) = in [B, H] · W[rows, H]^T + beta * out. One row goes through
// a matrix-vector product: sgemm would first pack the whole weight matrix.
void recurrentProduct(const float* w, const float* in, int64_t B, int64_t H, int64_t rows, float beta, float* out,
                      int64_t ldOut) {
  if (B == 1 && H > 0 && rows > 0) gemv(rows, H, w, H, in, beta, out);
  else if (B > 0 && H > 0 && rows > 0) gemm(false, true, B, rows, H, 1.0f, in, H, w, H, beta, out, ldOut);
}

// W x for every time step at once: [S*B, G] = X [S*B, I] · W^T.
std::vector<float> inputProjection(const Tensor& x, const float* w, int64_t gates) {
  const int64_t rows = x.shape[0] * x.shape[1], in = x.shape[2];
  std::vector<float> out(static_cast<size_t>(rows * gates), 0.0f);
  recurrentProduct(w, x.f.data(), rows, in, gates, 0.0f, out.data(), gates);
  return out;
}

void recurrentProjection(const float* w, const float* h, int64_t B, int64_t H, int64_t gates, float* out) {
  recurrentProduct(w, h, B, H, gates, 1.0f, out, gates);
}

#if defined(__x86_64__) || defined(__i386__)
// R rows of x (rows ldx apart) against P panels of a weight group (the group's rows `rowStep`
// apart) into C (rows ldc apart): each sum one fused multiply-add chain in k order from zero,
// then added to C in one rounding, as the packed product's tiles give it. Every row keeps its
// broadcast for all P panels.
template <int R, int P>
__attribute__((target("avx512f"))) void rowsOnPanels(int64_t K, const float* x, int64_t ldx, const float* bp, int64_t rowStep,
                                                     float* C, int64_t ldc) {
  __m512 acc[R][P];
#pragma GCC unroll 4
  for (int r = 0; r < R; ++r)
#pragma GCC unroll 4
    for (int q = 0; q < P; ++q) acc[r][q] = _mm512_setzero_ps();
  for (int64_t k = 0; k < K; ++k, bp += rowStep) {
    __m512 b[P];
#pragma GCC unroll 4
    for (int q = 0; q < P; ++q) b[q] = _mm512_loadu_ps(bp + kernel::kNr * q);
#pragma GCC unroll 4
    for (int r = 0; r < R; ++r) {
      const __m512 a = _mm512_set1_ps(x[r * ldx + k]);
#pragma GCC unroll 4
      for (int q = 0; q < P; ++q) acc[r][q] = _mm512_fmadd_ps(a, b[q], acc[r][q]);
    }
  }
  const __m512 one = _mm512_set1_ps(1.0f);
#pragma GCC unroll 4
  for (int r = 0; r < R; ++r)
#pragma GCC unroll 4
    for (int q = 0; q < P; ++q) {
      float* c = C + r * ldc + kernel::kNr * q;
      _mm512_storeu_ps(c, _mm512_fmadd_ps(one, acc[r][q], _mm512_loadu_ps(c)));
    }
}

using RowsOnPanelsFn = void (*)(int64_t, const float*, int64_t, const float*, int64_t, float*, int64_t);
constexpr RowsOnPanelsFn kRowsOnPanels[4] = {rowsOnPanels<1, 4>, rowsOnPanels<2, 4>, rowsOnPanels<3, 4>, rowsOnPanels<4, 4>};
#endif

// C [M, N] += x [M, K] W^T for a few rows (an LSTM's input products of a chunk's steps, a
// step's batch rows): sixteen lanes, four rows against a group of four panels at a time, the
// rows read where they lie, where the weight is whole groups; else the packed product, with the
// same bits.
void addRowProducts(int64_t M, const float* x, int64_t ldx, const PackedWeights& W, float* C, int64_t ldc) {
  using namespace kernel;
  const int64_t N = W.outputs(), K = W.depth();
  const PanelLayout layout = W.layout();
#if defined(__x86_64__) || defined(__i386__)
  if (M > 1 && K > 0 && productLanes() == 16 && layout.group == kPanelGroup && N % (kPanelGroup * kNr) == 0 &&
      (computeWidth() == 1 || smallProduct(M, N, K))) {
    for (int64_t r0 = 0; r0 < M; r0 += 4) {
      const int64_t rows = std::min<int64_t>(4, M - r0);
      for (int64_t g = 0; g < N / (kPanelGroup * kNr); ++g)
        kRowsOnPanels[rows - 1](K, x + r0 * ldx, ldx, W.panels() + g * layout.groupFloats, kPanelGroup * kNr,
                                C + r0 * ldc + g * kPanelGroup * kNr, ldc);
    }
    return;
  }
#endif
  gemmPacked(false, M, x, ldx, W, 1.0f, 1.0f, C, ldc);
}

// Float data of a weight without copying when it is already float.
struct Weights {
  TensorPtr keep;
  std::vector<float> scratch;
  const float* data = nullptr;
  size_t size = 0;
};

Weights weights(const OpContext& ctx, const std::string& key) {
  Weights w;
  w.keep = ctx.in(key);
  if (w.keep->isString()) ctx.fail("'" + key + "' must be numeric");
  if (w.keep->isFloat()) {
    w.data = w.keep->f.data();
  } else {
    w.scratch.assign(w.keep->i.begin(), w.keep->i.end());
    w.data = w.scratch.data();
  }
  w.size = static_cast<size_t>(w.keep->size());
  return w;
}

struct LstmDir {
  Weights wih, whh;
  std::vector<float> bias, peep;
  // The weights packed for the product kernel, when they are constants worth packing.
  const PackedWeights* packedIh = nullptr;
  const PackedWeights* packedHh = nullptr;
};

// An LSTM's constant weights packed once: input and recurrent, per direction.
struct PackedLstm {
  std::optional<PackedWeights> ih[2], hh[2];
};

// The weights of each direction: input and recurrent.
constexpr const char* kLstmWeights[] = {"weight_ih", "weight_hh", "weight_ih_back", "weight_hh_back"};

// The weights of D directions of H units over I inputs packed.
std::shared_ptr<PackedLstm> packLstm(const OpContext& ctx, int64_t D, int64_t H, int64_t I) {
  auto p = std::make_shared<PackedLstm>();
  for (int64_t dir = 0; dir < D; ++dir) {
    const Weights ih = weights(ctx, kLstmWeights[2 * dir]), hh = weights(ctx, kLstmWeights[2 * dir + 1]);
    if (static_cast<int64_t>(ih.size) != 4 * H * I || static_cast<int64_t>(hh.size) != 4 * H * H)
      ctx.fail("recurrent weights have the wrong size");
    p->ih[dir].emplace(ih.data, 4 * H, I, I);
    p->hh[dir].emplace(hh.data, 4 * H, H, H);
  }
  return p;
}

// Activations over runs of values: sigmoid and tanh eight lanes at a time.
enum class ActKind { sigmoid, tanh, relu, linear, hardSigmoid };

ActKind activationKind(const OpContext& ctx, const std::string& key, const std::string& fallback) {
  const Act f = activation(ctx, key, fallback);
  return f == actSigmoid ? ActKind::sigmoid : f == actTanh ? ActKind::tanh : f == actRelu ? ActKind::relu
         : f == actLinear ? ActKind::linear : ActKind::hardSigmoid;
}

void applyActivation(ActKind kind, const float* in, float* out, int64_t n) {
  switch (kind) {
    case ActKind::sigmoid: sigmoidFloats(in, out, n); return;
    case ActKind::tanh: tanhFloats(in, out, n); return;
    case ActKind::relu: for (int64_t k = 0; k < n; ++k) out[k] = actRelu(in[k]); return;
    case ActKind::linear: std::copy_n(in, n, out); return;
    case ActKind::hardSigmoid: for (int64_t k = 0; k < n; ++k) out[k] = actHardSigmoid(in[k]); return;
  }
}

struct LstmActs {
  ActKind rec, cell, act;
};

// Units [k0, k0 + m) of one batch row (m <= kUnitsPerPiece): the gates from their summed
// inputs g (gate order along 4H: input, forget, output, cell), then the new cell and output
// values. `bias` is added to the gates (zeros when the products already hold it).
void lstmUnits(const float* g, const float* bias, const float* peep, int64_t H, int64_t k0, int64_t m, const LstmActs& a,
               bool clip, float clipValue, float* c, float* h) {
  float gi[kUnitsPerPiece] = {}, gf[kUnitsPerPiece] = {}, go[kUnitsPerPiece] = {}, gz[kUnitsPerPiece] = {}, t[kUnitsPerPiece] = {};
  for (int64_t j = 0, k = k0; j < m; ++j, ++k) {
    gi[j] = g[k] + bias[k] + peep[k] * c[k];
    gf[j] = g[H + k] + bias[H + k] + peep[H + k] * c[k];
    gz[j] = g[3 * H + k] + bias[3 * H + k];
  }
  applyActivation(a.rec, gi, gi, m);
  applyActivation(a.rec, gf, gf, m);
  applyActivation(a.cell, gz, gz, m);
  for (int64_t j = 0, k = k0; j < m; ++j, ++k) {
    float cNew = gf[j] * c[k] + gi[j] * gz[j];
    if (clip) cNew = std::min(std::max(cNew, -clipValue), clipValue);
    c[k] = cNew;
    go[j] = g[2 * H + k] + bias[2 * H + k] + peep[2 * H + k] * cNew;
  }
  applyActivation(a.rec, go, go, m);
  applyActivation(a.act, c + k0, t, m);
  for (int64_t j = 0; j < m; ++j) h[k0 + j] = go[j] * t[j];
}

// Floats of one direction's work buffers for S steps of B rows: the input products of every
// step (each step's gates are summed over its own), and a row of zeros standing for the bias.
int64_t lstmPassFloats(int64_t S, int64_t B, int64_t H) { return (S * B + 1) * 4 * H; }

// Runs one direction over x [S, B, I]; writes h at each step into y (stride D*H, offset
// dirOffset). `work` holds lstmPassFloats(S, B, H) floats.
void lstmPass(const float* x, int64_t S, int64_t B, int64_t I, const LstmDir& p, int64_t H, bool reverse, bool timeAligned,
              float* h, float* c, float* y, int64_t D, int64_t dirOffset, const LstmActs& acts, bool clip, float clipValue,
              float* work) {
  const int64_t G = 4 * H;
  float* xw = work;
  float* noBias = xw + S * B * G;
  // With packed weights the input products of every step start from the bias.
  const float* bias = p.bias.data();
  if (p.packedIh) {
    std::fill_n(noBias, G, 0.0f);
    bias = noBias;
    for (int64_t row = 0; row < S * B; ++row) std::copy(p.bias.begin(), p.bias.end(), xw + row * G);
    addRowProducts(S * B, x, I, *p.packedIh, xw, G);
  } else {
    std::fill_n(xw, S * B * G, 0.0f);
    recurrentProduct(p.wih.data, x, S * B, I, G, 0.0f, xw, G);
  }
  float* gates = nullptr;
  auto units = [&](int64_t begin, int64_t end) {
    for (int64_t unit = begin; unit < end;) {
      const int64_t b = unit / H, k = unit % H, m = std::min({end - unit, H - k, kUnitsPerPiece});
      lstmUnits(gates + b * G, bias, p.peep.data(), H, k, m, acts, clip, clipValue, c + b * H, h + b * H);
      unit += m;
    }
  };
  const bool oneThread = computeWidth() == 1;
  for (int64_t step = 0; step < S; ++step) {
    const int64_t t = reverse ? S - 1 - step : step;
    gates = xw + t * B * G;
    if (p.packedHh) addRowProducts(B, h, H, *p.packedHh, gates, G);
    else recurrentProjection(p.whh.data, h, B, H, G, gates);
    // Units side by side: each costs several exponentials, a step's worth of them as much as
    // its products once those are spread over threads.
    if (oneThread) units(0, B * H);
    else parallelFor(B * H, kUnitsPerPiece, units);
    if (y) {
      const int64_t slot = timeAligned ? t : step;
      for (int64_t b = 0; b < B; ++b) std::copy_n(h + b * H, H, y + (slot * B + b) * D * H + dirOffset);
    }
  }
}

// One call of an LSTM: its sizes, settings and weights per direction, and the initial state
// when it is a constant or absent.
struct LstmCall {
  int64_t S = 0, B = 0, I = 0, H = 0, D = 1;
  bool bidir = false, reverse = false, outputSequence = false, clip = false;
  float clipValue = 0;
  LstmActs acts{};
  LstmDir dirs[2];
  std::shared_ptr<const PackedLstm> packed;
  std::vector<float> initialH, initialC;

  Shape yShape() const { return {outputSequence ? S : 1, B, D * H}; }
  Shape stateShape() const { return {B, D * H}; }
  // Floats run() works in: a direction's h and c, and its pass's buffers.
  int64_t workFloats() const { return 2 * B * H + lstmPassFloats(S, B, H); }

  // x [S, B, I] and the initial state h0, c0 [B, D*H] into y, hOut and cOut.
  void run(const float* x, const float* h0, const float* c0, float* y, float* hOut, float* cOut, float* work) const {
    float* h = work;
    float* c = h + B * H;
    for (int64_t dir = 0; dir < D; ++dir) {
      for (int64_t b = 0; b < B; ++b)
        for (int64_t k = 0; k < H; ++k) {
          h[b * H + k] = h0[b * D * H + dir * H + k];
          c[b * H + k] = c0[b * D * H + dir * H + k];
        }
      // Bidirectional output is time-aligned; a unidirectional reverse pass writes in processing order.
      lstmPass(x, S, B, I, dirs[dir], H, reverse || dir == 1, bidir, h, c, outputSequence ? y : nullptr, D, dir * H, acts, clip,
               clipValue, c + B * H);
      for (int64_t b = 0; b < B; ++b)
        for (int64_t k = 0; k < H; ++k) {
          hOut[b * D * H + dir * H + k] = h[b * H + k];
          cOut[b * D * H + dir * H + k] = c[b * H + k];
        }
    }
    if (!outputSequence) std::copy_n(hOut, B * D * H, y);
  }
};

LstmCall lstmCall(OpContext& ctx, const Shape& xShape) {
  LstmCall call;
  if (xShape.size() != 3) ctx.fail("x must be [S, B, I]");
  const int64_t S = xShape[0], B = xShape[1], I = xShape[2];
  TensorPtr wih = ctx.in("weight_ih");
  if (wih->rank() != 2 || wih->shape[0] % 4 != 0 || wih->shape[1] != I) ctx.fail("weight_ih must be [4H, I]");
  const int64_t H = wih->shape[0] / 4;
  const std::string direction = ctx.stringArg("direction", "forward");
  const bool bidir = direction == "bidirectional";
  if (!bidir && direction != "forward" && direction != "reverse") ctx.fail("unknown direction '" + direction + "'");
  const int64_t D = bidir ? 2 : 1;
  call.S = S, call.B = B, call.I = I, call.H = H, call.D = D;
  call.bidir = bidir;
  call.reverse = direction == "reverse";
  auto load = [&](const char* ih, const char* hh, const char* b, const char* pe) {
    LstmDir d;
    d.wih = weights(ctx, ih);
    d.whh = weights(ctx, hh);
    if (static_cast<int64_t>(d.wih.size) != 4 * H * I || static_cast<int64_t>(d.whh.size) != 4 * H * H)
      ctx.fail("recurrent weights have the wrong size");
    d.bias = floatsOr(ctx, b, static_cast<size_t>(4 * H));
    std::vector<float> p3 = floatsOr(ctx, pe, static_cast<size_t>(3 * H));
    d.peep.assign(static_cast<size_t>(4 * H), 0.0f);
    std::copy(p3.begin(), p3.end(), d.peep.begin());
    return d;
  };
  // Constant weights small enough are packed once for the product kernel.
  bool constantWeights = true;
  for (int k = 0; k < 2 * D; ++k) constantWeights = constantWeights && ctx.isConstant(kLstmWeights[k]);
  if (constantWeights && worthPacking(4 * H, I) && worthPacking(4 * H, H))
    call.packed = ctx.remember<PackedLstm>([&] { return packLstm(ctx, D, H, I); });
  call.dirs[0] = load("weight_ih", "weight_hh", "bias", "peephole");
  call.initialH = floatsOr(ctx, "initial_h", static_cast<size_t>(B * D * H));
  call.initialC = floatsOr(ctx, "initial_c", static_cast<size_t>(B * D * H));
  call.outputSequence = ctx.boolArg("output_sequence", false);
  call.clip = ctx.has("clip");
  call.clipValue = static_cast<float>(ctx.floatArg("clip", 0));
  call.acts = {activationKind(ctx, "recurrent_activation", "sigmoid"), activationKind(ctx, "cell_activation", "tanh"),
               activationKind(ctx, "activation", "tanh")};
  if (bidir) call.dirs[1] = load("weight_ih_back", "weight_hh_back", "bias_back", "peephole_back");
  if (call.packed) {
    for (int64_t dir = 0; dir < D; ++dir) {
      call.dirs[dir].packedIh = &*call.packed->ih[dir];
      call.dirs[dir].packedHh = &*call.packed->hh[dir];
    }
  }
  return call;
}

std::vector<Tensor> opLstm(OpContext& ctx) {
  TensorPtr xp = ctx.in("x");
  Tensor x = *xp;
  if (x.rank() != 3) ctx.fail("x must be [S, B, I]");
  conformTo(x, ScalarType::Fp32);
  const LstmCall call = lstmCall(ctx, x.shape);
  const ScalarType ot = floatResultType(ctx, *xp);
  Tensor y = Tensor::floats(ot, call.yShape());
  Tensor hOut = Tensor::floats(ot, call.stateShape()), cOut = Tensor::floats(ot, call.stateShape());
  std::vector<float> work(static_cast<size_t>(call.workFloats()));
  call.run(x.f.data(), call.initialH.data(), call.initialC.data(), y.f.data(), hOut.f.data(), cOut.f.data(), work.data());
  std::vector<Tensor> out;
  out.push_back(std::move(y));
  out.push_back(std::move(hOut));
  out.push_back(std::move(cOut));
  return out;
}

// An LSTM planned: constant weights and settings, x and the initial state read where they lie.
std::optional<StepPlan> planLstm(OpContext& ctx) {
  for (const char* key : {"weight_ih", "weight_hh", "bias", "peephole", "weight_ih_back", "weight_hh_back", "bias_back",
                          "peephole_back", "direction", "output_sequence", "clip", "recurrent_activation", "cell_activation",
                          "activation"})
    if (!ctx.known(key)) return std::nullopt;
  TensorPtr x = ctx.in("x");
  if (ctx.isConstant("x") || x->rank() != 3) return std::nullopt;
  auto call = std::make_shared<const LstmCall>(lstmCall(ctx, x->shape));
  const bool givenH = ctx.has("initial_h") && !ctx.isConstant("initial_h");
  const bool givenC = ctx.has("initial_c") && !ctx.isConstant("initial_c");
  StepPlan p;
  p.inputs = {"x"};
  if (givenH) p.inputs.push_back("initial_h");
  if (givenC) p.inputs.push_back("initial_c");
  p.outShapes = {call->yShape(), call->stateShape(), call->stateShape()};
  p.scratchFloats = static_cast<size_t>(call->workFloats());
  p.step = plannedStep([call, givenH, givenC](const StepBuffers& b) {
    const float* h0 = givenH ? b.in[1] : call->initialH.data();
    const float* c0 = givenC ? b.in[givenH ? 2 : 1] : call->initialC.data();
    call->run(b.in[0], h0, c0, b.out[0], b.out[1], b.out[2], b.scratch);
  });
  return p;
}

// One call of a GRU: its sizes, settings and weights, and the initial state when it is a
// constant or absent.
struct GruCall {
  int64_t S = 0, B = 0, I = 0, H = 0;
  bool reverse = false, resetAfter = false, outputSequence = false;
  Act rec = actSigmoid, act = actTanh;
  // Read where they lie: a copy of the recurrent weights per call cost more than the steps.
  Weights wih, whh;
  std::vector<float> bias, ibias, initialH;

  Shape yShape() const { return {outputSequence ? S : 1, B, H}; }
  Shape stateShape() const { return {B, H}; }
  // Floats run() works in: the input products of every step, the recurrent products of a
  // step, and h, r h, the candidate's products, r and z.
  int64_t workFloats() const { return S * B * 3 * H + B * 3 * H + 5 * B * H; }

  // x [S, B, I] and the initial state h0 [B, H] into y and hOut.
  void run(const float* x, const float* h0, float* y, float* hOut, float* work) const {
    float* xw = work;
    float* rec3 = xw + S * B * 3 * H;
    float* h = rec3 + B * 3 * H;
    float* rh = h + B * H;
    float* cand = rh + B * H;
    float* r = cand + B * H;
    float* z = r + B * H;
    // W x for every time step at once: [S*B, 3H] = X [S*B, I] · W^T.
    std::fill_n(xw, S * B * 3 * H, 0.0f);
    recurrentProduct(wih.data, x, S * B, I, 3 * H, 0.0f, xw, 3 * H);
    std::copy_n(h0, B * H, h);
    const float* W = whh.data;
    // Per step: the recurrent products of all rows at once through BLAS (for the candidate
    // rows only with reset_after; otherwise they take r * h and come after the reset gate).
    auto product = [&](const float* w, int64_t rows, const float* in, float* out, int64_t ldOut) {
      recurrentProduct(w, in, B, H, rows, 0.0f, out, ldOut);
    };
    for (int64_t step = 0; step < S; ++step) {
      const int64_t t = reverse ? S - 1 - step : step;
      // Gate order along 3H: reset, output (candidate), update.
      if (resetAfter) {
        product(W, 3 * H, h, rec3, 3 * H);
      } else {
        product(W, H, h, rec3, 3 * H);
        product(W + 2 * H * H, H, h, rec3 + 2 * H, 3 * H);
      }
      for (int64_t b = 0; b < B; ++b) {
        const float* g = xw + (t * B + b) * 3 * H;
        const float* rc = rec3 + b * 3 * H;
        const float* hb = h + b * H;
        float* rb = r + b * H;
        float* zb = z + b * H;
        for (int64_t k = 0; k < H; ++k) {
          rb[k] = g[k] + ibias[k] + rc[k] + bias[k];
          zb[k] = g[2 * H + k] + ibias[2 * H + k] + rc[2 * H + k] + bias[2 * H + k];
        }
        // Sigmoid gates a run at a time, with its bits.
        if (rec == actSigmoid) {
          sigmoidFloats(rb, rb, H);
          sigmoidFloats(zb, zb, H);
        } else {
          for (int64_t k = 0; k < H; ++k) rb[k] = rec(rb[k]), zb[k] = rec(zb[k]);
        }
        for (int64_t k = 0; k < H; ++k) rh[b * H + k] = rb[k] * hb[k];
      }
      // The reset gate scales h before the candidate's recurrent weights.
      if (!resetAfter) product(W + H * H, H, rh, cand, H);
      for (int64_t b = 0; b < B; ++b) {
        const float* g = xw + (t * B + b) * 3 * H;
        const float* rc = rec3 + b * 3 * H;
        float* hb = h + b * H;
        // The candidate's sums, then its activation over the run (tanh with std::tanh's bits).
        float* o = cand + b * H;
        for (int64_t k = 0; k < H; ++k) {
          const float rk = r[b * H + k];
          o[k] = resetAfter ? g[H + k] + ibias[H + k] + rk * (rc[H + k] + bias[H + k])
                            : g[H + k] + ibias[H + k] + o[k] + bias[H + k];
        }
        if (act == actTanh) tanhLibraryFloats(o, o, H);
        else
          for (int64_t k = 0; k < H; ++k) o[k] = act(o[k]);
        for (int64_t k = 0; k < H; ++k) {
          const float zk = z[b * H + k];
          hb[k] = (1.0f - zk) * o[k] + zk * hb[k];
        }
        if (outputSequence) std::copy_n(hb, H, y + (step * B + b) * H);
      }
    }
    if (!outputSequence) std::copy_n(h, B * H, y);
    std::copy_n(h, B * H, hOut);
  }
};

GruCall gruCall(OpContext& ctx, const Shape& xShape) {
  if (xShape.size() != 3) ctx.fail("x must be [S, B, I]");
  GruCall call;
  const int64_t S = xShape[0], B = xShape[1], I = xShape[2];
  call.wih = weights(ctx, "weight_ih");
  call.whh = weights(ctx, "weight_hh");
  TensorPtr wt = ctx.in("weight_ih");
  if (wt->rank() != 2 || wt->shape[0] % 3 != 0 || wt->shape[1] != I) ctx.fail("weight_ih must be [3H, I]");
  const int64_t H = wt->shape[0] / 3;
  if (static_cast<int64_t>(call.whh.size) != 3 * H * H) ctx.fail("weight_hh must be [3H, H]");
  call.S = S, call.B = B, call.I = I, call.H = H;
  call.bias = floatsOr(ctx, "bias", static_cast<size_t>(3 * H));
  call.ibias = floatsOr(ctx, "input_bias", static_cast<size_t>(3 * H));
  call.initialH = floatsOr(ctx, "initial_h", static_cast<size_t>(B * H));
  const std::string direction = ctx.stringArg("direction", "forward");
  if (direction != "forward" && direction != "reverse") ctx.fail("unknown direction '" + direction + "'");
  call.reverse = direction == "reverse";
  call.resetAfter = ctx.boolArg("reset_after", false);
  call.outputSequence = ctx.boolArg("output_sequence", false);
  call.rec = activation(ctx, "recurrent_activation", "sigmoid");
  call.act = activation(ctx, "activation", "tanh");
  return call;
}

std::vector<Tensor> opGru(OpContext& ctx) {
  TensorPtr xp = ctx.in("x");
  Tensor x = *xp;
  if (x.rank() != 3) ctx.fail("x must be [S, B, I]");
  conformTo(x, ScalarType::Fp32);
  const GruCall call = gruCall(ctx, x.shape);
  const ScalarType ot = floatResultType(ctx, *xp);
  Tensor y = Tensor::floats(ot, call.yShape());
  Tensor hOut = Tensor::floats(ot, call.stateShape());
  std::vector<float> work(static_cast<size_t>(call.workFloats()));
  call.run(x.f.data(), call.initialH.data(), y.f.data(), hOut.f.data(), work.data());
  std::vector<Tensor> out;
  out.push_back(std::move(y));
  out.push_back(std::move(hOut));
  return out;
}

// A GRU planned: constant weights and settings, x and the initial state read where they lie.
std::optional<StepPlan> planGru(OpContext& ctx) {
  for (const char* key : {"weight_ih", "weight_hh", "bias", "input_bias", "direction", "reset_after", "output_sequence",
                          "recurrent_activation", "activation"})
    if (!ctx.known(key)) return std::nullopt;
  TensorPtr x = ctx.in("x");
  if (ctx.isConstant("x") || x->rank() != 3) return std::nullopt;
  auto call = std::make_shared<const GruCall>(gruCall(ctx, x->shape));
  const bool givenH = ctx.has("initial_h") && !ctx.isConstant("initial_h");
  StepPlan p;
  p.inputs = {"x"};
  if (givenH) p.inputs.push_back("initial_h");
  p.outShapes = {call->yShape(), call->stateShape()};
  p.scratchFloats = static_cast<size_t>(call->workFloats());
  p.step = plannedStep([call, givenH](const StepBuffers& b) {
    call->run(b.in[0], givenH ? b.in[1] : call->initialH.data(), b.out[0], b.out[1], b.scratch);
  });
  return p;
}

std::vector<Tensor> opRnn(OpContext& ctx) {
  TensorPtr xp = ctx.in("x");
  Tensor x = *xp;
  if (x.rank() != 3) ctx.fail("x must be [S, B, I]");
  conformTo(x, ScalarType::Fp32);
  const int64_t S = x.shape[0], B = x.shape[1], I = x.shape[2];
  TensorPtr wt = ctx.in("weight_ih");
  if (wt->rank() != 2 || wt->shape[1] != I) ctx.fail("weight_ih must be [H, I]");
  const int64_t H = wt->shape[0];
  Weights wih = weights(ctx, "weight_ih"), whh = weights(ctx, "weight_hh");
  if (static_cast<int64_t>(whh.size) != H * H) ctx.fail("weight_hh must be [H, H]");
  std::vector<float> bias = floatsOr(ctx, "bias", static_cast<size_t>(H));
  std::vector<float> h = floatsOr(ctx, "initial_h", static_cast<size_t>(B * H));
  const bool reverse = ctx.stringArg("direction", "forward") == "reverse";
  const bool outputSequence = ctx.boolArg("output_sequence", false);
  Act act = activation(ctx, "activation", "tanh");
  std::vector<float> xw = inputProjection(x, wih.data, H);
  const ScalarType ot = floatResultType(ctx, *xp);
  Tensor y = Tensor::floats(ot, {outputSequence ? S : 1, B, H});
  std::vector<float> g(static_cast<size_t>(B * H));
  for (int64_t step = 0; step < S; ++step) {
    const int64_t t = reverse ? S - 1 - step : step;
    std::copy_n(xw.data() + t * B * H, B * H, g.data());
    recurrentProjection(whh.data, h.data(), B, H, H, g.data());
    for (int64_t k = 0; k < B * H; ++k) h[k] = act(g[k] + bias[k % H]);
    if (outputSequence) std::copy(h.begin(), h.end(), y.f.begin() + step * B * H);
  }
  if (!outputSequence) std::copy(h.begin(), h.end(), y.f.begin());
  Tensor hOut = Tensor::floats(ot, {B, H});
  std::copy(h.begin(), h.end(), hOut.f.begin());
  std::vector<Tensor> out;
  out.push_back(std::move(y));
  out.push_back(std::move(hOut));
  return out;
}

// Constant weights worth packing are packed at load: every call reads them packed.
std::vector<std::string_view> prepareLstm(OpContext& ctx) {
  if (!ctx.known("direction")) return {};
  const int64_t D = ctx.stringArg("direction", "forward") == "bidirectional" ? 2 : 1;
  for (int k = 0; k < 2 * D; ++k)
    if (!ctx.isConstant(kLstmWeights[k])) return {};
  const TensorPtr wih = ctx.in("weight_ih");
  if (wih->rank() != 2 || wih->shape[0] % 4 != 0) return {};
  const int64_t H = wih->shape[0] / 4, I = wih->shape[1];
  if (!worthPacking(4 * H, I) || !worthPacking(4 * H, H)) return {};
  ctx.remember<PackedLstm>([&] { return packLstm(ctx, D, H, I); });
  return {kLstmWeights, kLstmWeights + 2 * D};
}

}  // namespace

void registerRecurrentPreparations(std::map<std::string, PrepareFn>& t) { t["lstm"] = prepareLstm; }

void registerRecurrentPlans(std::map<std::string, PlanFn>& t) {
  t["lstm"] = planLstm;
  t["gru"] = planGru;
}

void registerRecurrentOps(std::map<std::string, OpFn>& t) {
  t["lstm"] = opLstm;
  t["gru"] = opGru;
  t["rnn"] = opRnn;
}

}  // namespace coreml::rt
