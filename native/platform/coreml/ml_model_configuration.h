#pragma once

#include <map>
#include <string>

#include "platform/coreml/ml_multi_array.h"

namespace coreml {

enum class MLComputeUnits { cpuOnly, cpuAndGPU, all, cpuAndNeuralEngine };

// Stored as given; this runtime always computes on the CPU.
struct MLModelConfiguration {
  MLComputeUnits computeUnits = MLComputeUnits::all;
  bool allowLowPrecisionAccumulationOnGPU = false;
  // Function of a multifunction model; empty = the model's default function.
  std::string functionName;
};

struct MLPredictionOptions {
  // Arrays the prediction writes its outputs into (by output name) instead of fresh arrays.
  // Shape must match the output; type may differ (values are converted); strides are honoured.
  std::map<std::string, MLMultiArrayPtr> outputBackings;
};

}  // namespace coreml
