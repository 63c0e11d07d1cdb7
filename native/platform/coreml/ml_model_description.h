#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/coreml/data_type.h"

namespace coreml {

struct MLShapeRange {
  int64_t lower = 0;
  int64_t upper = -1;  // -1 = unbounded
};

// Declared type of one model feature. `shape` is the default shape; -1 marks a dimension the
// program leaves open. An empty `shape` for an output means "known only after execution".
struct MLFeatureDescription {
  std::string name;
  std::string kind = "MultiArray";  // "MultiArray", "State", "Int64", "Double", "String"
  DataType dataType = DataType::Float32;
  std::vector<int64_t> shape;
  bool isOptional = false;
  std::vector<std::vector<int64_t>> enumeratedShapes;  // flexibility by enumeration
  std::vector<MLShapeRange> shapeRange;                // flexibility by ranges (one per dim)
  std::string shortDescription;
  // Value an optional input takes when the caller leaves it out (every element).
  std::optional<double> defaultValue;

  // Whether an input of this shape is accepted.
  bool acceptsShape(const std::vector<int64_t>& shape) const;
};

struct MLModelDescription {
  std::vector<MLFeatureDescription> inputs;
  std::vector<MLFeatureDescription> outputs;
  std::vector<MLFeatureDescription> states;
  std::map<std::string, std::string> userDefinedMetadata;
  std::vector<std::string> functionNames;
  std::string functionName;  // the function this description is for

  const MLFeatureDescription* input(const std::string& name) const;
  const MLFeatureDescription* output(const std::string& name) const;
  // Multi-line human-readable text (used by the coreml-run tool).
  std::string describe() const;
};

}  // namespace coreml
