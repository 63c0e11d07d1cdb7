#pragma once

#include <string>

#include "sonveil/runtime/engine_error.h"

namespace sonveil {

enum class DeveziRirV3ErrorCase { invalidInput, missingOutput, missingModel };

// Failures of the v3 acoustic back end. The text is the whole message.
class DeveziRirV3Error : public EngineErrorOf<DeveziRirV3Error, DeveziRirV3ErrorCase> {
 public:
  // What was wrong with an input or a model's answer.
  static DeveziRirV3Error invalidInput(const std::string& text);
  // A model output that is absent or not an array.
  static DeveziRirV3Error missingOutput(const std::string& name);
  // A model file, a model key, or "Static buckets".
  static DeveziRirV3Error missingModel(const std::string& name);

  const std::string& text() const { return subject(); }

 private:
  using EngineErrorOf::EngineErrorOf;
};

}  // namespace sonveil
