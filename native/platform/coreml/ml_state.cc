#include "platform/coreml/ml_state.h"

#include "platform/coreml/ml_model_error.h"
#include "platform/coreml/tensor.h"

namespace coreml {

MLState::MLState(std::map<std::string, MLMultiArrayPtr> buffers) : buffers_(std::move(buffers)) {}

MLState::~MLState() = default;

void MLState::withMultiArray(const std::string& name, const std::function<void(MLMultiArray&)>& body) {
  std::lock_guard<std::mutex> lock(mutex_);
  MLMultiArrayPtr buffer = bufferLocked(name);
  syncLocked(name);
  // The body may change the buffer: from here on the buffer is the value.
  values_.erase(name);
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

std::shared_ptr<const rt::Tensor> MLState::valueLocked(const std::string& name) const {
  auto it = values_.find(name);
  return it == values_.end() ? nullptr : it->second;
}

void MLState::setValueLocked(const std::string& name, std::shared_ptr<const rt::Tensor> value) {
  bufferLocked(name);
  if (value) values_[name] = std::move(value);
  else values_.erase(name);
}

void MLState::syncLocked(const std::string& name) {
  auto it = values_.find(name);
  if (it == values_.end()) return;
  const rt::Tensor& value = *it->second;
  MLMultiArray& buffer = *bufferLocked(name);
  if (value.isFloat()) {
    buffer.fillFrom(value.f.data(), static_cast<int64_t>(value.f.size()));
  } else {
    for (int64_t k = 0; k < buffer.count(); ++k) buffer.setValue(k, value.i[k]);
  }
}

}  // namespace coreml
