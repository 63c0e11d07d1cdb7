#include "platform/coreml/data_type.h"

#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <immintrin.h>
#endif

namespace coreml {

size_t elementSize(DataType type) {
  switch (type) {
    case DataType::Float16: return 2;
    case DataType::Float64: return 8;
    default: return 4;
  }
}

std::string dataTypeName(DataType type) {
  switch (type) {
    case DataType::Float16: return "Float16";
    case DataType::Float32: return "Float32";
    case DataType::Float64: return "Double";
    case DataType::Int32: return "Int32";
  }
  return "Float32";
}

int64_t dataTypeCode(DataType type) {
  switch (type) {
    case DataType::Float16: return 0x10000 | 16;
    case DataType::Float32: return 0x10000 | 32;
    case DataType::Float64: return 0x10000 | 64;
    case DataType::Int32: return 0x20000 | 32;
  }
  return 0;
}

uint16_t floatToHalf(float value) {
  uint32_t x;
  std::memcpy(&x, &value, 4);
  const uint32_t sign = (x >> 16) & 0x8000u;
  const uint32_t abs = x & 0x7FFFFFFFu;
  if (abs >= 0x7F800000u) {  // inf or nan
    return static_cast<uint16_t>(sign | 0x7C00u | (abs > 0x7F800000u ? 0x200u | ((abs >> 13) & 0x3FFu) : 0u));
  }
  if (abs >= 0x477FF000u) return static_cast<uint16_t>(sign | 0x7C00u);  // rounds to inf
  if (abs < 0x38800000u) {  // subnormal half or zero
    if (abs < 0x33000000u) return static_cast<uint16_t>(sign);
    const uint32_t exponent = abs >> 23;
    const uint32_t mantissa = (abs & 0x7FFFFFu) | 0x800000u;
    const uint32_t shift = 126 - exponent;  // 14..24
    uint32_t result = mantissa >> shift;
    const uint32_t rest = mantissa & ((1u << shift) - 1u);
    const uint32_t halfway = 1u << (shift - 1);
    if (rest > halfway || (rest == halfway && (result & 1u))) ++result;
    return static_cast<uint16_t>(sign | result);
  }
  uint32_t result = ((abs - 0x38000000u) >> 13);
  const uint32_t rest = abs & 0x1FFFu;
  if (rest > 0x1000u || (rest == 0x1000u && (result & 1u))) ++result;
  return static_cast<uint16_t>(sign | result);
}

float halfToFloat(uint16_t bits) {
  const uint32_t sign = (static_cast<uint32_t>(bits) & 0x8000u) << 16;
  uint32_t exponent = (bits >> 10) & 0x1Fu;
  uint32_t mantissa = bits & 0x3FFu;
  uint32_t x;
  if (exponent == 0) {
    if (mantissa == 0) {
      x = sign;
    } else {
      exponent = 113;
      while ((mantissa & 0x400u) == 0) {
        mantissa <<= 1;
        --exponent;
      }
      mantissa &= 0x3FFu;
      x = sign | (exponent << 23) | (mantissa << 13);
    }
  } else if (exponent == 31) {
    x = sign | 0x7F800000u | (mantissa << 13);
  } else {
    x = sign | ((exponent + 112) << 23) | (mantissa << 13);
  }
  float out;
  std::memcpy(&out, &x, 4);
  return out;
}

float roundToHalf(float value) { return halfToFloat(floatToHalf(value)); }

#if defined(__x86_64__) || defined(__i386__)
namespace {

// Eight values per instruction where the processor has F16C; the same IEEE results as the
// scalar conversions (round to nearest even), the tail goes through those.
bool hasF16C() {
  // F16C straight from CPUID: not every compiler's __builtin_cpu_supports knows it.
  static const bool available = [] {
    unsigned a = 0, b = 0, c = 0, d = 0;
    return __builtin_cpu_supports("avx") && __get_cpuid(1, &a, &b, &c, &d) && (c & bit_F16C) != 0;
  }();
  return available;
}

__attribute__((target("avx,f16c"))) size_t halvesToFloatsF16C(const uint16_t* source, float* destination,
                                                              size_t count) {
  size_t i = 0;
  for (; i + 8 <= count; i += 8) {
    const __m128i halves = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i));
    _mm256_storeu_ps(destination + i, _mm256_cvtph_ps(halves));
  }
  return i;
}

__attribute__((target("avx,f16c"))) size_t floatsToHalvesF16C(const float* source, uint16_t* destination,
                                                              size_t count) {
  size_t i = 0;
  for (; i + 8 <= count; i += 8) {
    const __m128i halves = _mm256_cvtps_ph(_mm256_loadu_ps(source + i), _MM_FROUND_TO_NEAREST_INT);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(destination + i), halves);
  }
  return i;
}

__attribute__((target("avx,f16c"))) size_t roundToHalfF16C(float* values, size_t count) {
  size_t i = 0;
  for (; i + 8 <= count; i += 8) {
    const __m128i halves = _mm256_cvtps_ph(_mm256_loadu_ps(values + i), _MM_FROUND_TO_NEAREST_INT);
    _mm256_storeu_ps(values + i, _mm256_cvtph_ps(halves));
  }
  return i;
}

}  // namespace
#endif

void roundToHalf(float* values, size_t count) {
  size_t i = 0;
#if defined(__x86_64__) || defined(__i386__)
  if (hasF16C()) i = roundToHalfF16C(values, count);
#endif
  for (; i < count; ++i) values[i] = roundToHalf(values[i]);
}

void convertHalfToFloat(const uint16_t* source, float* destination, size_t count) {
  size_t i = 0;
#if defined(__x86_64__) || defined(__i386__)
  if (hasF16C()) i = halvesToFloatsF16C(source, destination, count);
#endif
  for (; i < count; ++i) destination[i] = halfToFloat(source[i]);
}

void convertFloatToHalf(const float* source, uint16_t* destination, size_t count) {
  size_t i = 0;
#if defined(__x86_64__) || defined(__i386__)
  if (hasF16C()) i = floatsToHalvesF16C(source, destination, count);
#endif
  for (; i < count; ++i) destination[i] = floatToHalf(source[i]);
}

}  // namespace coreml
