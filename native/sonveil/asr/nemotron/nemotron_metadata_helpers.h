#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "sonveil/runtime/json_integer.h"

// What the streaming configurations (English and multilingual Nemotron, Unified) share in reading and
// checking their settings and metadata.json; not part of the public interface.
namespace sonveil::streaming_detail {

// The member `key` of a metadata object when it is an exact integer.
inline std::optional<int64_t> integerAt(const nlohmann::json& object, const char* key) {
  const auto found = object.find(key);
  return found == object.end() ? std::nullopt : exactJsonInteger(*found);
}

// The member `key` when it is an array of exact integers only.
inline std::optional<std::vector<int64_t>> integersAt(const nlohmann::json& object, const char* key) {
  const auto found = object.find(key);
  if (found == object.end() || !found->is_array()) return std::nullopt;
  std::vector<int64_t> values;
  for (const auto& element : *found) {
    const auto value = exactJsonInteger(element);
    if (!value) return std::nullopt;
    values.push_back(*value);
  }
  return values;
}

// Mel frames × hop samples, held at the int64 range instead of overflowing.
inline int64_t samplesOfFrames(int64_t frames, int64_t hopSamples) {
  int64_t samples = 0;
  if (__builtin_mul_overflow(frames, hopSamples, &samples)) {
    return frames < 0 ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
  }
  return samples;
}

// "<key> must be between <lower> and <upper>, got <value>" when the value is outside; none inside.
inline std::optional<std::string> rangeProblem(const char* key, int64_t value, int64_t lower, int64_t upper) {
  if (value >= lower && value <= upper) return std::nullopt;
  return std::string(key) + " must be between " + std::to_string(lower) + " and " + std::to_string(upper) + ", got " +
         std::to_string(value);
}

// Why an array of the configured shape `key` cannot be made (no dimensions, a dimension below 1,
// more than `maxElements` elements); none when it can.
inline std::optional<std::string> shapeProblem(const char* key, const std::vector<int64_t>& shape,
                                               int64_t maxElements) {
  if (shape.empty()) return std::string(key) + " has no dimensions";
  int64_t elements = 1;
  for (int64_t dimension : shape) {
    if (dimension < 1) return std::string(key) + " has a dimension of " + std::to_string(dimension);
    if (__builtin_mul_overflow(elements, dimension, &elements) || elements > maxElements) {
      return std::string(key) + " is too large to allocate";
    }
  }
  return std::nullopt;
}

}  // namespace sonveil::streaming_detail
