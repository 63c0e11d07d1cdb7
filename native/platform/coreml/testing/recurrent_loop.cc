#include "platform/coreml/testing/recurrent_loop.h"

#include <stdexcept>

namespace coreml::testing {

std::vector<Var> gruWhileLoop(ModelBuilder& b, const Var& x, const Var& h0, const Var& wx, const Var& wh, const Var& bias) {
  if (!h0.shape || h0.shape->size() != 2) throw std::invalid_argument("gruWhileLoop needs h0 of a declared [B, H] shape");
  const Shape state = *h0.shape;
  auto zero = b.constantInt(x.name + "_gru_zero", {0}, {});
  auto one = b.constantInt(x.name + "_gru_one", {1}, {});
  auto steps = b.op("gather", {{"x", b.op("shape", {{"x", x}})}, {"indices", zero}, {"axis", 0}}, OutSpec{.dtype = "int32"});
  // Recurrent weights per gate (split of a constant: folded at load).
  auto r = b.ops("split", {{"x", wh}, {"axis", 0}, {"num_splits", 3}}, 3);
  auto outputs = b.op("make_list", {{"init_length", 0}, {"elem_shape", ints(state)}, {"dtype", "fp32"}},
                      OutSpec{.dtype = ModelBuilder::listType("fp32", state)});
  auto loop = b.whileLoop(
      {zero, h0, outputs}, [&](const std::vector<Var>& v) { return b.op("less", {{"x", v[0]}, {"y", steps}}); },
      [&](const std::vector<Var>& v) {
        const Var& h = v[1];
        auto xt = b.op("gather", {{"x", x}, {"indices", v[0]}, {"axis", 0}}, OutSpec{.dtype = "fp32"});
        auto gx = b.ops("split", {{"x", b.op("linear", {{"x", xt}, {"weight", wx}, {"bias", bias}})}, {"axis", 1}, {"num_splits", 3}}, 3);
        auto reset = b.op("sigmoid", {{"x", b.op("add", {{"x", gx[0]}, {"y", b.op("linear", {{"x", h}, {"weight", r[0]}})}})}});
        auto update = b.op("sigmoid", {{"x", b.op("add", {{"x", gx[2]}, {"y", b.op("linear", {{"x", h}, {"weight", r[2]}})}})}});
        auto hr = b.op("mul", {{"x", reset}, {"y", h}});
        auto out = b.op("tanh", {{"x", b.op("add", {{"x", gx[1]}, {"y", b.op("linear", {{"x", hr}, {"weight", r[1]}})}})}});
        // h' = (1 - z) * o + z * h = o + z * (h - o)
        auto next = b.op("add", {{"x", out}, {"y", b.op("mul", {{"x", update}, {"y", b.op("sub", {{"x", h}, {"y", out}})}})}},
                         OutSpec{.dtype = "fp32", .shape = state});
        auto written = b.op("list_write", {{"ls", v[2]}, {"index", v[0]}, {"value", next}}, OutSpec{.dtype = v[2].dtype});
        return std::vector<Var>{b.op("add", {{"x", v[0]}, {"y", one}}), next, written};
      });
  auto order = b.op("range_1d", {{"start", zero}, {"end", steps}, {"step", one}}, OutSpec{.dtype = "int32"});
  auto y = b.op("list_gather", {{"ls", loop[2]}, {"indices", order}}, OutSpec{.dtype = "fp32"});
  return {y, loop[1]};
}

}  // namespace coreml::testing
