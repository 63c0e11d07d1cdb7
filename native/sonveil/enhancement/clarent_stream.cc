#include "sonveil/enhancement/clarent_stream.h"

#include <algorithm>
#include <cstring>

#include "sonveil/runtime/ml_multi_array_extensions.h"

namespace sonveil {
namespace {

constexpr std::int64_t kOutputDelay = 256;

bool isMultiArray(const coreml::MLFeatureDescription* feature) {
  return feature != nullptr && feature->kind == "MultiArray";
}

std::int64_t product(const std::vector<std::int64_t>& shape) {
  std::int64_t n = 1;
  for (std::int64_t d : shape) n *= d;
  return n;
}

// The first `count` values of an output; what it does not supply stays 0.
std::vector<float> floatsFrom(const coreml::MLMultiArray& array, std::int64_t count) {
  std::vector<float> out = leadingFloats(array, std::min(count, array.count()));
  out.resize(static_cast<std::size_t>(count), 0.0f);
  return out;
}

// Writes values into the array's elements in order.
void fill(coreml::MLMultiArray& array, const float* values, std::int64_t count) {
  if (array.isContiguous()) {
    std::memcpy(array.data<float>(), values, static_cast<std::size_t>(count) * sizeof(float));
    return;
  }
  for (std::int64_t i = 0; i < count; ++i) array.setValue(i, values[i]);
}

}  // namespace

ClarentStream::ClarentStream(std::shared_ptr<coreml::MLModel> model, std::int64_t samplesPerCall)
    : model_(std::move(model)), samplesPerCall_(samplesPerCall) {
  const coreml::MLModelDescription& description = model_->modelDescription();
  const coreml::MLFeatureDescription* mic = description.input("mic");
  const coreml::MLFeatureDescription* ref = description.input("ref");
  if (!isMultiArray(mic) || !isMultiArray(ref)) {
    throw ClarentError::modelLoadingFailed("model lacks 'mic'/'ref' inputs");
  }
  const std::int64_t n = product(mic->shape);
  if (n != samplesPerCall_ || ref->shape != mic->shape) {
    throw ClarentError::modelLoadingFailed("model consumes " + std::to_string(n) + " samples per call, expected " +
                                           std::to_string(samplesPerCall_));
  }
  micInput_ = coreml::MLMultiArray::make(mic->shape, coreml::DataType::Float32);
  refInput_ = coreml::MLMultiArray::make(ref->shape, coreml::DataType::Float32);
  for (const coreml::MLFeatureDescription& input : description.inputs) {
    if (input.name.rfind("in_", 0) != 0 || input.kind != "MultiArray") continue;
    const std::string name = input.name.substr(3);
    if (description.output("out_" + name) == nullptr) {
      throw ClarentError::modelLoadingFailed("state '" + name + "' has no matching output");
    }
    stateNames_.push_back(name);
    stateShapes_[name] = input.shape;
  }
  if (stateNames_.empty()) throw ClarentError::modelLoadingFailed("model exposes no in_*/out_* state tensors");
  std::sort(stateNames_.begin(), stateNames_.end());
  states_ = zeroStates();
}

ClarentStream::StateMap ClarentStream::zeroStates() const {
  StateMap states;
  for (const std::string& name : stateNames_) {
    auto shape = stateShapes_.find(name);
    if (shape != stateShapes_.end()) states[name] = coreml::MLMultiArray::make(shape->second, coreml::DataType::Float32);
  }
  return states;
}

// ---- operations ----

std::vector<float> ClarentStream::enhance(std::span<const float> mic, std::span<const float> reference,
                                          const platform::CancellationToken& cancel) {
  if (mic.size() != reference.size()) {
    throw ClarentError::lengthMismatch(static_cast<std::int64_t>(mic.size()), static_cast<std::int64_t>(reference.size()));
  }
  ClarentOperationGuard guard(lock_, cancel);
  cancel.checkCancelled();
  try {
    return enhanceExclusive(mic, reference, cancel);
  } catch (...) {
    clearClip();
    throw;
  }
}

std::vector<float> ClarentStream::flush(const platform::CancellationToken& cancel) {
  ClarentOperationGuard guard(lock_, cancel);
  cancel.checkCancelled();
  try {
    return flushExclusive(cancel);
  } catch (...) {
    clearClip();
    throw;
  }
}

void ClarentStream::reset(const platform::CancellationToken& cancel) {
  ClarentOperationGuard guard(lock_, cancel);
  cancel.checkCancelled();
  clearClip();
}

// ---- inside the lock ----

std::vector<float> ClarentStream::enhanceExclusive(std::span<const float> mic, std::span<const float> reference,
                                                   const platform::CancellationToken& cancel) {
  pendingMic_.insert(pendingMic_.end(), mic.begin(), mic.end());
  pendingRef_.insert(pendingRef_.end(), reference.begin(), reference.end());
  samplesIn_ += static_cast<std::int64_t>(mic.size());
  std::vector<float> out;
  std::size_t offset = 0;
  const auto block = static_cast<std::size_t>(samplesPerCall_);
  while (pendingMic_.size() >= offset + block) {
    const std::vector<float> enhanced = runCall(pendingMic_.data() + offset, pendingRef_.data() + offset, cancel);
    out.insert(out.end(), enhanced.begin(), enhanced.end());
    offset += block;
  }
  if (offset > 0) {
    pendingMic_.erase(pendingMic_.begin(), pendingMic_.begin() + static_cast<std::ptrdiff_t>(offset));
    pendingRef_.erase(pendingRef_.begin(), pendingRef_.begin() + static_cast<std::ptrdiff_t>(offset));
  }
  return emit(std::move(out));
}

std::vector<float> ClarentStream::emit(std::vector<float> out) {
  if (leadingSamplesToDrop_ > 0) {
    const auto drop = std::min<std::int64_t>(static_cast<std::int64_t>(out.size()), leadingSamplesToDrop_);
    out.erase(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(drop));
    leadingSamplesToDrop_ -= drop;
  }
  samplesOut_ += static_cast<std::int64_t>(out.size());
  return out;
}

std::vector<float> ClarentStream::flushExclusive(const platform::CancellationToken& cancel) {
  const std::int64_t unreturned = samplesIn_ - samplesOut_;
  std::vector<float> result;
  if (unreturned >= 1) {
    // Run at least the model's lag past the last real sample.
    const auto p = static_cast<std::int64_t>(pendingMic_.size());
    const std::int64_t padded = (p + kOutputDelay + samplesPerCall_ - 1) / samplesPerCall_ * samplesPerCall_;
    pendingMic_.resize(static_cast<std::size_t>(padded), 0.0f);
    pendingRef_.resize(static_cast<std::size_t>(padded), 0.0f);
    std::vector<float> out;
    for (std::int64_t at = 0; at < padded; at += samplesPerCall_) {
      const std::vector<float> enhanced = runCall(pendingMic_.data() + at, pendingRef_.data() + at, cancel);
      out.insert(out.end(), enhanced.begin(), enhanced.end());
    }
    result = emit(std::move(out));
    if (static_cast<std::int64_t>(result.size()) > unreturned) result.resize(static_cast<std::size_t>(unreturned));
  }
  clearClip();
  return result;
}

std::vector<float> ClarentStream::runCall(const float* mic, const float* reference,
                                          const platform::CancellationToken& cancel) {
  cancel.checkCancelled();
  if (states_.empty()) states_ = zeroStates();
  fill(*micInput_, mic, samplesPerCall_);
  fill(*refInput_, reference, samplesPerCall_);
  std::map<std::string, coreml::MLFeatureValue> inputs{{"mic", micInput_}, {"ref", refInput_}};
  for (const std::string& name : stateNames_) {
    auto state = states_.find(name);
    if (state != states_.end()) inputs["in_" + name] = state->second;
  }
  if (beforeCall_) beforeCall_();
  std::shared_ptr<coreml::MLDictionaryFeatureProvider> result;
  try {
    modelCalls_ += 1;
    result = model_->prediction(coreml::MLDictionaryFeatureProvider(std::move(inputs)));
  } catch (const platform::CancellationError&) {
    throw;
  } catch (const std::exception& e) {
    cancel.checkCancelled();
    throw ClarentError::modelProcessingFailed(platform::describe(e));
  }
  cancel.checkCancelled();
  // The model's own output arrays become the next inputs: no state data is copied.
  StateMap next;
  for (const std::string& name : stateNames_) {
    coreml::MLMultiArrayPtr out = result->multiArray("out_" + name);
    if (!out) throw ClarentError::modelProcessingFailed("missing state output '" + name + "'");
    next[name] = std::move(out);
  }
  coreml::MLMultiArrayPtr enhanced = result->multiArray("enhanced");
  if (!enhanced) throw ClarentError::modelProcessingFailed("missing 'enhanced' output");
  states_ = std::move(next);
  return floatsFrom(*enhanced, samplesPerCall_);
}

void ClarentStream::clearClip() {
  states_.clear();
  pendingMic_.clear();
  pendingRef_.clear();
  samplesIn_ = 0;
  samplesOut_ = 0;
  leadingSamplesToDrop_ = kOutputDelay;
}

}  // namespace sonveil
