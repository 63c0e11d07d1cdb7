#include "platform/coreml/ml_state.h"

#include "platform/coreml/ml_model_error.h"

namespace coreml {

void MLState::withMultiArray(const std::string& name, const std::function<void(MLMultiArray&)>& body) {
  std::lock_guard<std::mutex> lock(mutex_);
  MLMultiArrayPtr buffer = bufferLocked(name);
  body(*buffer);
}

std::vector<std::string> MLState::names() const {
  std::vector<std::string> out;
  for (const auto& [n, _] : buffers_) out.push_back(n);
  return out;
}

MLMultiArrayPtr MLState::bufferLocked(const std::string& name) const {
  auto it = buffers_.find(name);
  if (it == buffers_.end()) throw MLModelError(MLModelError::Code::featureType, "Unknown state '" + name + "'");
  return it->second;
}

}  // namespace coreml
