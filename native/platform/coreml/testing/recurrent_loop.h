#pragma once

// Recurrent layers unrolled into while_loop blocks, as converters emit them (tests and
// benchmarks compare them with the runtime's own recurrent ops).

#include <vector>

#include "platform/coreml/testing/model_builder.h"

namespace coreml::testing {

// A GRU over x [T, B, I] with the gru op's conventions (gate order reset, output, update; the
// reset gate applies before the recurrent product): wx [3H, I], wh [3H, H], bias [3H],
// h0 [B, H] (its shape must be declared). T is read from x at run time; outputs are collected
// in a list. Returns {y [T, B, H], h [B, H]}.
std::vector<Var> gruWhileLoop(ModelBuilder& b, const Var& x, const Var& h0, const Var& wx, const Var& wh, const Var& bias);

}  // namespace coreml::testing
