// lstm, gru and rnn over time-major input [S, B, I].

#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/coreml/compute.h"
#include "platform/coreml/exp_floats.h"
#include "platform/coreml/op_context.h"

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

// Runs one direction; writes h at each step into y (stride D*H, offset dirOffset).
void lstmPass(const Tensor& x, const LstmDir& p, int64_t H, bool reverse, bool timeAligned, std::vector<float>& h,
              std::vector<float>& c, float* y, int64_t D, int64_t dirOffset, const LstmActs& acts, bool clip, float clipValue) {
  const int64_t S = x.shape[0], B = x.shape[1], I = x.shape[2], G = 4 * H;
  std::vector<float> xw;
  // With packed weights the input products of every step start from the bias.
  const std::vector<float> noBias(p.packedIh ? p.bias.size() : 0, 0.0f);
  const float* bias = p.packedIh ? noBias.data() : p.bias.data();
  if (p.packedIh) {
    xw.resize(static_cast<size_t>(S * B * G));
    for (int64_t row = 0; row < S * B; ++row) std::copy(p.bias.begin(), p.bias.end(), xw.begin() + row * G);
    gemmPacked(false, S * B, x.f.data(), I, *p.packedIh, 1.0f, 1.0f, xw.data(), G);
  } else {
    xw = inputProjection(x, p.wih.data, G);
  }
  std::vector<float> gates(static_cast<size_t>(B * G));
  for (int64_t step = 0; step < S; ++step) {
    const int64_t t = reverse ? S - 1 - step : step;
    std::copy_n(xw.data() + t * B * G, B * G, gates.data());
    if (p.packedHh) gemmPacked(false, B, h.data(), H, *p.packedHh, 1.0f, 1.0f, gates.data(), G);
    else recurrentProjection(p.whh.data, h.data(), B, H, G, gates.data());
    // Units side by side: each costs several exponentials, a step's worth of them as much as
    // its products once those are spread over threads.
    parallelFor(B * H, kUnitsPerPiece, [&](int64_t begin, int64_t end) {
      for (int64_t unit = begin; unit < end;) {
        const int64_t b = unit / H, k = unit % H, m = std::min({end - unit, H - k, kUnitsPerPiece});
        lstmUnits(gates.data() + b * G, bias, p.peep.data(), H, k, m, acts, clip, clipValue, c.data() + b * H, h.data() + b * H);
        unit += m;
      }
    });
    if (y) {
      const int64_t slot = timeAligned ? t : step;
      for (int64_t b = 0; b < B; ++b) std::copy_n(h.data() + b * H, H, y + (slot * B + b) * D * H + dirOffset);
    }
  }
}

std::vector<Tensor> opLstm(OpContext& ctx) {
  TensorPtr xp = ctx.in("x");
  Tensor x = *xp;
  if (x.rank() != 3) ctx.fail("x must be [S, B, I]");
  conformTo(x, ScalarType::Fp32);
  const int64_t S = x.shape[0], B = x.shape[1], I = x.shape[2];
  TensorPtr wih = ctx.in("weight_ih");
  if (wih->rank() != 2 || wih->shape[0] % 4 != 0 || wih->shape[1] != I) ctx.fail("weight_ih must be [4H, I]");
  const int64_t H = wih->shape[0] / 4;
  const std::string direction = ctx.stringArg("direction", "forward");
  const bool bidir = direction == "bidirectional";
  if (!bidir && direction != "forward" && direction != "reverse") ctx.fail("unknown direction '" + direction + "'");
  const int64_t D = bidir ? 2 : 1;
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
  std::shared_ptr<const PackedLstm> packed;
  bool constantWeights = true;
  for (int k = 0; k < 2 * D; ++k) constantWeights = constantWeights && ctx.isConstant(kLstmWeights[k]);
  if (constantWeights && worthPacking(4 * H, I) && worthPacking(4 * H, H))
    packed = ctx.remember<PackedLstm>([&] { return packLstm(ctx, D, H, I); });
  LstmDir fwd = load("weight_ih", "weight_hh", "bias", "peephole");
  if (packed) {
    fwd.packedIh = &*packed->ih[0];
    fwd.packedHh = &*packed->hh[0];
  }
  std::vector<float> h0 = floatsOr(ctx, "initial_h", static_cast<size_t>(B * D * H));
  std::vector<float> c0 = floatsOr(ctx, "initial_c", static_cast<size_t>(B * D * H));
  const bool outputSequence = ctx.boolArg("output_sequence", false);
  const bool clip = ctx.has("clip");
  const float clipValue = static_cast<float>(ctx.floatArg("clip", 0));
  const LstmActs acts{activationKind(ctx, "recurrent_activation", "sigmoid"), activationKind(ctx, "cell_activation", "tanh"),
                      activationKind(ctx, "activation", "tanh")};
  const ScalarType ot = floatResultType(ctx, *xp);
  Tensor y = Tensor::floats(ot, {outputSequence ? S : 1, B, D * H});
  Tensor hOut = Tensor::floats(ot, {B, D * H}), cOut = Tensor::floats(ot, {B, D * H});
  std::vector<float> seq(static_cast<size_t>(S * B * D * H));
  for (int64_t dir = 0; dir < D; ++dir) {
    LstmDir back = dir == 1 ? load("weight_ih_back", "weight_hh_back", "bias_back", "peephole_back") : LstmDir{};
    if (dir == 1 && packed) {
      back.packedIh = &*packed->ih[1];
      back.packedHh = &*packed->hh[1];
    }
    const LstmDir& p = dir == 1 ? back : fwd;
    std::vector<float> h(static_cast<size_t>(B * H)), c(static_cast<size_t>(B * H));
    for (int64_t b = 0; b < B; ++b)
      for (int64_t k = 0; k < H; ++k) {
        h[b * H + k] = h0[b * D * H + dir * H + k];
        c[b * H + k] = c0[b * D * H + dir * H + k];
      }
    const bool reverse = direction == "reverse" || dir == 1;
    // Bidirectional output is time-aligned; a unidirectional reverse pass writes in processing order.
    lstmPass(x, p, H, reverse, bidir, h, c, seq.data(), D, dir * H, acts, clip, clipValue);
    for (int64_t b = 0; b < B; ++b)
      for (int64_t k = 0; k < H; ++k) {
        hOut.f[b * D * H + dir * H + k] = h[b * H + k];
        cOut.f[b * D * H + dir * H + k] = c[b * H + k];
      }
  }
  if (outputSequence) {
    std::copy(seq.begin(), seq.end(), y.f.begin());
  } else {
    std::copy(hOut.f.begin(), hOut.f.end(), y.f.begin());
  }
  std::vector<Tensor> out;
  out.push_back(std::move(y));
  out.push_back(std::move(hOut));
  out.push_back(std::move(cOut));
  return out;
}

std::vector<Tensor> opGru(OpContext& ctx) {
  TensorPtr xp = ctx.in("x");
  Tensor x = *xp;
  if (x.rank() != 3) ctx.fail("x must be [S, B, I]");
  conformTo(x, ScalarType::Fp32);
  const int64_t S = x.shape[0], B = x.shape[1], I = x.shape[2];
  Weights wihW = weights(ctx, "weight_ih");
  // Read where it lies: a copy of the recurrent weights per call cost more than the steps.
  Weights whh = weights(ctx, "weight_hh");
  TensorPtr wt = ctx.in("weight_ih");
  if (wt->rank() != 2 || wt->shape[0] % 3 != 0 || wt->shape[1] != I) ctx.fail("weight_ih must be [3H, I]");
  const int64_t H = wt->shape[0] / 3;
  if (static_cast<int64_t>(whh.size) != 3 * H * H) ctx.fail("weight_hh must be [3H, H]");
  std::vector<float> bias = floatsOr(ctx, "bias", static_cast<size_t>(3 * H));
  std::vector<float> ibias = floatsOr(ctx, "input_bias", static_cast<size_t>(3 * H));
  std::vector<float> h = floatsOr(ctx, "initial_h", static_cast<size_t>(B * H));
  const std::string direction = ctx.stringArg("direction", "forward");
  if (direction != "forward" && direction != "reverse") ctx.fail("unknown direction '" + direction + "'");
  const bool resetAfter = ctx.boolArg("reset_after", false);
  const bool outputSequence = ctx.boolArg("output_sequence", false);
  Act rec = activation(ctx, "recurrent_activation", "sigmoid"), act = activation(ctx, "activation", "tanh");
  std::vector<float> xw = inputProjection(x, wihW.data, 3 * H);
  const ScalarType ot = floatResultType(ctx, *xp);
  Tensor y = Tensor::floats(ot, {outputSequence ? S : 1, B, H});
  // Per step: the recurrent products of all rows at once through BLAS (for the candidate
  // rows only with reset_after; otherwise they take r * h and come after the reset gate).
  const float* W = whh.data;
  std::vector<float> rec3(static_cast<size_t>(B * 3 * H)), rh(static_cast<size_t>(B * H)), cand(static_cast<size_t>(B * H));
  std::vector<float> r(static_cast<size_t>(B * H)), z(static_cast<size_t>(B * H));
  auto product = [&](const float* w, int64_t rows, const float* in, float* out, int64_t ldOut) {
    recurrentProduct(w, in, B, H, rows, 0.0f, out, ldOut);
  };
  for (int64_t step = 0; step < S; ++step) {
    const int64_t t = direction == "reverse" ? S - 1 - step : step;
    // Gate order along 3H: reset, output (candidate), update.
    if (resetAfter) {
      product(W, 3 * H, h.data(), rec3.data(), 3 * H);
    } else {
      product(W, H, h.data(), rec3.data(), 3 * H);
      product(W + 2 * H * H, H, h.data(), rec3.data() + 2 * H, 3 * H);
    }
    for (int64_t b = 0; b < B; ++b) {
      const float* g = xw.data() + (t * B + b) * 3 * H;
      const float* rc = rec3.data() + b * 3 * H;
      const float* hb = h.data() + b * H;
      for (int64_t k = 0; k < H; ++k) {
        r[b * H + k] = rec(g[k] + ibias[k] + rc[k] + bias[k]);
        z[b * H + k] = rec(g[2 * H + k] + ibias[2 * H + k] + rc[2 * H + k] + bias[2 * H + k]);
        rh[b * H + k] = r[b * H + k] * hb[k];
      }
    }
    // The reset gate scales h before the candidate's recurrent weights.
    if (!resetAfter) product(W + H * H, H, rh.data(), cand.data(), H);
    for (int64_t b = 0; b < B; ++b) {
      const float* g = xw.data() + (t * B + b) * 3 * H;
      const float* rc = rec3.data() + b * 3 * H;
      float* hb = h.data() + b * H;
      for (int64_t k = 0; k < H; ++k) {
        const float rk = r[b * H + k], zk = z[b * H + k];
        const float o = resetAfter ? act(g[H + k] + ibias[H + k] + rk * (rc[H + k] + bias[H + k]))
                                   : act(g[H + k] + ibias[H + k] + cand[b * H + k] + bias[H + k]);
        hb[k] = (1.0f - zk) * o + zk * hb[k];
      }
      if (outputSequence) std::copy_n(hb, H, y.f.data() + (step * B + b) * H);
    }
  }
  if (!outputSequence) std::copy(h.begin(), h.end(), y.f.begin());
  Tensor hOut = Tensor::floats(ot, {B, H});
  std::copy(h.begin(), h.end(), hOut.f.begin());
  std::vector<Tensor> out;
  out.push_back(std::move(y));
  out.push_back(std::move(hOut));
  return out;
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

void registerRecurrentOps(std::map<std::string, OpFn>& t) {
  t["lstm"] = opLstm;
  t["gru"] = opGru;
  t["rnn"] = opRnn;
}

}  // namespace coreml::rt
