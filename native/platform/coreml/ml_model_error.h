#pragma once

#include <string>

#include "platform/base/error.h"

namespace coreml {

// Failures of the Core ML stand-in: loading, validating inputs, executing.
class MLModelError : public platform::Error {
 public:
  enum class Code {
    generic,        // anything else
    io,             // model folder missing or unreadable
    invalidModel,   // damaged or hostile model files
    unsupported,    // not available on this platform / unknown op
    featureType,    // missing or mismatched input feature
    invalidArray,   // bad shape, strides or storage for an array
    execution,      // an op failed at run time
  };

  MLModelError(Code code, const std::string& message);

  Code code() const { return code_; }

 private:
  Code code_;
};

}  // namespace coreml
