#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/coreml/ml_multi_array.h"

namespace coreml {

// State buffers of a stateful model (e.g. a KV cache), created zero-filled by
// MLModel::makeState(). Predictions that share a state run one at a time.
// Predictions keep the state's value in the runtime's own form between calls and bring a buffer
// up to date when withMultiArray asks for it: read and change buffers through withMultiArray.
class MLState {
 public:
  explicit MLState(std::map<std::string, MLMultiArrayPtr> buffers);
  ~MLState();

  // Runs `body` with the buffer of the named state while no prediction uses this state.
  void withMultiArray(const std::string& name, const std::function<void(MLMultiArray&)>& body);
  std::vector<std::string> names() const;

  // Used by predictions, under mutex().
  std::mutex& mutex() { return mutex_; }
  MLMultiArrayPtr bufferLocked(const std::string& name) const;
  // The value last written by a prediction (null when the buffer holds the current value).
  std::shared_ptr<const rt::Tensor> valueLocked(const std::string& name) const;
  // Makes `value` the state's value; the buffer follows when it is next asked for. `value` must
  // have the buffer's element type and shape; null makes the buffer the value again.
  void setValueLocked(const std::string& name, std::shared_ptr<const rt::Tensor> value);

 private:
  void syncLocked(const std::string& name);

  std::map<std::string, MLMultiArrayPtr> buffers_;
  std::map<std::string, std::shared_ptr<const rt::Tensor>> values_;
  std::mutex mutex_;
};

}  // namespace coreml
