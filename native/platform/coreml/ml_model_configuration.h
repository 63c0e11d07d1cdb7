#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/concurrency/cancellation.h"
#include "platform/coreml/ml_multi_array.h"

namespace coreml {

enum class MLComputeUnits { cpuOnly, cpuAndGPU, all, cpuAndNeuralEngine };

// The setting's own name as logs print it; empty for a value outside the four.
inline std::string_view unitsName(MLComputeUnits units) {
  switch (units) {
    case MLComputeUnits::cpuOnly: return "cpuOnly";
    case MLComputeUnits::cpuAndGPU: return "cpuAndGPU";
    case MLComputeUnits::all: return "all";
    case MLComputeUnits::cpuAndNeuralEngine: return "cpuAndNeuralEngine";
  }
  return {};
}

// unitsName, or "unknown" for a value outside the four.
inline std::string unitsLabel(MLComputeUnits units) {
  const std::string_view name = unitsName(units);
  return name.empty() ? std::string("unknown") : std::string(name);
}

// unitsName, or "unknown(<raw value>)" for a value outside the four.
inline std::string unitsLabelWithRawValue(MLComputeUnits units) {
  const std::string_view name = unitsName(units);
  return name.empty() ? "unknown(" + std::to_string(static_cast<int>(units)) + ")" : std::string(name);
}

// Stored as given; this runtime always computes on the CPU.
struct MLModelConfiguration {
  MLComputeUnits computeUnits = MLComputeUnits::all;
  bool allowLowPrecisionAccumulationOnGPU = false;
  // Function of a multifunction model; empty = the model's default function.
  std::string functionName;
  // Seed of the random ops that carry none of their own (seed -1): with it every prediction
  // draws the same values; without it each prediction draws fresh ones.
  std::optional<uint64_t> randomSeed;
};

struct MLPredictionOptions {
  // Arrays the prediction writes its outputs into (by output name) instead of fresh arrays.
  // Shape must match the output; type may differ (values are converted); strides are honoured.
  std::map<std::string, MLMultiArrayPtr> outputBackings;
  // Cancels the prediction between two operations (and between loop iterations); the
  // prediction then throws platform::CancellationError.
  std::optional<platform::CancellationToken> cancellation;
};

}  // namespace coreml
