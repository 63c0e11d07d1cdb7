#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <string>

#include "platform/coreml/ml_multi_array.h"

namespace coreml {

// State buffers of a stateful model (e.g. a KV cache), created zero-filled by
// MLModel::makeState(). Predictions that share a state run one at a time.
class MLState {
 public:
  explicit MLState(std::map<std::string, MLMultiArrayPtr> buffers) : buffers_(std::move(buffers)) {}

  // Runs `body` with the buffer of the named state while no prediction uses this state.
  void withMultiArray(const std::string& name, const std::function<void(MLMultiArray&)>& body);
  std::vector<std::string> names() const;

  // Used by predictions.
  std::mutex& mutex() { return mutex_; }
  MLMultiArrayPtr bufferLocked(const std::string& name) const;

 private:
  std::map<std::string, MLMultiArrayPtr> buffers_;
  std::mutex mutex_;
};

}  // namespace coreml
