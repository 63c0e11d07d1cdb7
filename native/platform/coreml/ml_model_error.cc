#include "platform/coreml/ml_model_error.h"

namespace coreml {
namespace {

const char* codeName(MLModelError::Code code) {
  switch (code) {
    case MLModelError::Code::generic: return "generic";
    case MLModelError::Code::io: return "io";
    case MLModelError::Code::invalidModel: return "invalidModel";
    case MLModelError::Code::unsupported: return "unsupported";
    case MLModelError::Code::featureType: return "featureType";
    case MLModelError::Code::invalidArray: return "invalidArray";
    case MLModelError::Code::execution: return "execution";
  }
  return "generic";
}

}  // namespace

MLModelError::MLModelError(Code code, const std::string& message)
    : platform::Error(message, platform::caseForm(codeName(code), message)), code_(code) {}

}  // namespace coreml
