// random_uniform, random_normal, random_bernoulli, random_categorical.
//
// Draws come from our own generator (splitmix64), so a seed gives the same values on every
// machine and library version. An op with a seed of its own (>= 0) starts from that seed; one
// without (-1) starts from the prediction's seed (MLModelConfiguration::randomSeed, or fresh)
// mixed with the op's name. Either way the n-th execution of the op within a prediction (in a
// loop) mixes in n, so iterations differ while whole predictions repeat.

#include <cmath>

#include "platform/coreml/op_context.h"

namespace coreml::rt {
namespace {

uint64_t mix(uint64_t z) {
  z += 0x9E3779B97F4A7C15ull;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

uint64_t fnv1a(const std::string& s) {
  uint64_t h = 0xCBF29CE484222325ull;
  for (unsigned char c : s) h = (h ^ c) * 0x100000001B3ull;
  return h;
}

class Generator {
 public:
  explicit Generator(uint64_t seed) : state_(seed) {}
  uint64_t next() {
    state_ += 0x9E3779B97F4A7C15ull;
    return mix(state_);
  }
  // Uniform in [0, 1) with 53 random bits.
  double uniform() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }
  // Standard normal (Box-Muller; one value per call keeps the stream simple).
  double normal() {
    const double u1 = 1.0 - uniform(), u2 = uniform();
    return std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * M_PI * u2);
  }

 private:
  uint64_t state_;
};

Generator generatorFor(const OpContext& ctx) {
  const int64_t opSeed = ctx.intArg("seed", -1);
  RunContext* run = ctx.run();
  uint64_t execution = 0;
  if (run) execution = run->randomCounts[&ctx.statement()]++;
  uint64_t base = opSeed >= 0 ? mix(static_cast<uint64_t>(opSeed))
                              : mix((run ? run->randomSeed : 0) ^ fnv1a(ctx.opName()));
  return Generator(mix(base ^ mix(execution)));
}

Tensor drawShape(const OpContext& ctx, ScalarType fallback) {
  std::vector<int64_t> shape = ctx.intsArg("shape");
  for (int64_t d : shape)
    if (d < 0) ctx.fail("negative dimension in shape " + shapeText(shape));
  ScalarType t = ctx.outType();
  if (!mil::isFloatType(t) && t != ScalarType::Int32) t = fallback;
  return Tensor::floats(mil::isFloatType(t) ? t : ScalarType::Fp32, shape);
}

std::vector<Tensor> opRandomUniform(OpContext& ctx) {
  Tensor r = drawShape(ctx, ScalarType::Fp32);
  const double low = ctx.floatArg("low", 0.0), high = ctx.floatArg("high", 1.0);
  if (!(low <= high)) ctx.fail("low must not exceed high");
  Generator g = generatorFor(ctx);
  for (auto& v : r.f) v = static_cast<float>(low + (high - low) * g.uniform());
  return results(std::move(r));
}

std::vector<Tensor> opRandomNormal(OpContext& ctx) {
  Tensor r = drawShape(ctx, ScalarType::Fp32);
  const double mean = ctx.floatArg("mean", 0.0), stddev = ctx.floatArg("stddev", 1.0);
  if (!(stddev >= 0)) ctx.fail("stddev must not be negative");
  Generator g = generatorFor(ctx);
  for (auto& v : r.f) v = static_cast<float>(mean + stddev * g.normal());
  return results(std::move(r));
}

std::vector<Tensor> opRandomBernoulli(OpContext& ctx) {
  Tensor r = drawShape(ctx, ScalarType::Fp32);
  const double p = ctx.floatArg("prob", 0.5);
  if (!(p >= 0 && p <= 1)) ctx.fail("prob must lie in [0, 1]");
  Generator g = generatorFor(ctx);
  for (auto& v : r.f) v = g.uniform() < p ? 1.0f : 0.0f;
  return results(std::move(r));
}

// x [..., N]: logits (default) or probabilities per class; `size` draws per row.
std::vector<Tensor> opRandomCategorical(OpContext& ctx) {
  TensorPtr x = ctx.in("x");
  if (x->rank() < 1 || x->shape.back() == 0) ctx.fail("x needs a non-empty last dimension");
  const std::string mode = ctx.stringArg("mode", "logits");
  if (mode != "logits" && mode != "probs") ctx.fail("unknown mode '" + mode + "'");
  const int64_t size = ctx.intArg("size", 1);
  if (size < 0) ctx.fail("size must not be negative");
  const int64_t n = x->shape.back(), rows = x->size() / n;
  Shape out(x->shape.begin(), x->shape.end() - 1);
  out.push_back(size);
  ScalarType t = ctx.outType();
  Tensor r = Tensor::floats(mil::isFloatType(t) ? t : ScalarType::Fp32, out);
  Generator g = generatorFor(ctx);
  std::vector<double> cdf(static_cast<size_t>(n));
  for (int64_t row = 0; row < rows; ++row) {
    double top = -INFINITY, sum = 0;
    if (mode == "logits")
      for (int64_t k = 0; k < n; ++k) top = std::max(top, double(x->floatAt(row * n + k)));
    for (int64_t k = 0; k < n; ++k) {
      const double v = x->floatAt(row * n + k);
      const double w = mode == "logits" ? std::exp(v - top) : v;
      if (!(w >= 0)) ctx.fail("probabilities must not be negative");
      sum += w;
      cdf[k] = sum;
    }
    if (!(sum > 0) || !std::isfinite(sum)) ctx.fail("the class weights do not form a distribution");
    for (int64_t s = 0; s < size; ++s) {
      const double u = g.uniform() * sum;
      int64_t pick = 0;
      while (pick < n - 1 && cdf[pick] <= u) ++pick;
      r.f[row * size + s] = static_cast<float>(pick);
    }
  }
  return results(std::move(r));
}

}  // namespace

void registerRandomOps(std::map<std::string, OpFn>& t) {
  t["random_uniform"] = opRandomUniform;
  t["random_normal"] = opRandomNormal;
  t["random_bernoulli"] = opRandomBernoulli;
  t["random_categorical"] = opRandomCategorical;
}

}  // namespace coreml::rt
