#pragma once

// e^x over arrays of floats (internal to the runtime), with exactly std::exp's bits.

#include <cstdint>

namespace coreml::rt {

// out[k] = std::exp(x[k]) for k < n (out may be x). Eight values at a time where the CPU has
// AVX2 and FMA and the C library's expf is the table-driven one this mirrors (checked once
// against std::exp); else, and for |x| >= 88 and NaN, std::exp itself.
void expFloats(const float* x, float* out, int64_t n);

// The same for e^-x.
void expNegFloats(const float* x, float* out, int64_t n);

}  // namespace coreml::rt
