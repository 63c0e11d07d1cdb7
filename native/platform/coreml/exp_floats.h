#pragma once

// e^x and the functions made of it over arrays of floats (internal to the runtime).

#include <cstdint>

namespace coreml::rt {

// out[k] = std::exp(x[k]) for k < n (out may be x). Eight values at a time where the CPU has
// AVX2 and FMA and the C library's expf is the table-driven one this mirrors (checked once
// against std::exp); else, and for |x| >= 88 and NaN, std::exp itself.
void expFloats(const float* x, float* out, int64_t n);

// The same for e^-x.
void expNegFloats(const float* x, float* out, int64_t n);

// out[k] = 1 / (1 + e^-x[k]), with the bits of that expression through std::exp.
void sigmoidFloats(const float* x, float* out, int64_t n);

// out[k] = tanh(x[k]) within a few units in the last place (not std::tanh's bits): an odd
// polynomial below 1/4 in magnitude, (1 - e^-2|x|) / (1 + e^-2|x|) with the sign of x above.
void tanhFloats(const float* x, float* out, int64_t n);

// out[k] = std::tanh(x[k]) with its bits: sixteen at a time where the processor has them and the
// C library's tanhf is the one this mirrors (checked once against std::tanh), else std::tanh.
void tanhLibraryFloats(const float* x, float* out, int64_t n);

}  // namespace coreml::rt
