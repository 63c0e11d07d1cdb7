#include "sonveil/tts/pocket/pocket_tts_state_engine.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "sonveil/tts/pocket/pocket_tts_internal.h"
#include "sonveil/tts/pocket/pocket_tts_kv_cache.h"

namespace sonveil {
namespace {

using coreml::DataType;
using coreml::MLMultiArray;
using StateError = PocketTtsStateEngine::StateError;

using pocket_detail::kWidth;
using pocket_detail::kLatent;

std::string kName(int i) { return "k_cache" + std::to_string(i); }
std::string vName(int i) { return "v_cache" + std::to_string(i); }

coreml::MLMultiArrayPtr scalar(float value) {
  auto a = MLMultiArray::make({1}, DataType::Float32);
  a->data<float>()[0] = value;
  return a;
}

using pocket_detail::outputArray;

// The engine position as a whole cache position (toward zero), for the capacity check.
int wholePosition(float position) {
  if (!std::isfinite(position) || position < std::numeric_limits<int>::min() ||
      position > std::numeric_limits<int>::max())
    throw PocketTTSError::processingFailed("PocketTTS state position is not a valid cache position");
  return static_cast<int>(position);
}

}  // namespace

StateError StateError::stateBufferMismatch(const std::string& name, int64_t expected, int64_t actual) {
  StateError e = described(Case::stateBufferMismatch, Kind::modelLoadFailed, name,
                           "stateBufferMismatch(name: " + name + ", expected: " + std::to_string(expected) +
                               ", actual: " + std::to_string(actual) + ")");
  e.expected_ = expected;
  e.actual_ = actual;
  return e;
}
StateError StateError::unsupportedStateLayout(const std::string& name) {
  return described(Case::unsupportedStateLayout, Kind::modelLoadFailed, name,
                   "unsupportedStateLayout(name: " + name + ")");
}
StateError StateError::missingOutput(const std::string& name) {
  return described(Case::missingOutput, Kind::inferenceFailed, name, "missingOutput(" + name + ")");
}

PocketTtsStateEngine::PocketTtsStateEngine(PocketTtsStateModels models, int layers, std::shared_ptr<coreml::MLState> state)
    : models_(std::move(models)), state_(std::move(state)), layers_(layers) {
  if (!state_) state_ = models_.generate->makeState();
}

float PocketTtsStateEngine::position() const {
  std::lock_guard lock(mutex_);
  return position_;
}

void PocketTtsStateEngine::setPosition(float position) {
  std::lock_guard lock(mutex_);
  position_ = position;
}

bool PocketTtsStateEngine::isContiguous(const std::vector<int64_t>& shape, const std::vector<int64_t>& strides) {
  if (shape.size() != strides.size()) return false;
  int64_t expected = 1;
  for (size_t d = shape.size(); d-- > 0;) {
    if (strides[d] != expected) return false;
    expected *= shape[d];
  }
  return true;
}

void PocketTtsStateEngine::validateBuffer(const MLMultiArray& array, const std::string& name, int64_t expectedCount) {
  if (array.dataType() != DataType::Float16) throw StateError::unsupportedStateLayout(name);
  if (array.count() != expectedCount) throw StateError::stateBufferMismatch(name, expectedCount, array.count());
}

void PocketTtsStateEngine::writeStateBuffer(const std::vector<uint16_t>& values, const std::string& name) {
  state_->withMultiArray(name, [&](MLMultiArray& array) {
    validateBuffer(array, name, static_cast<int64_t>(values.size()));
    auto* data = array.data<uint16_t>();
    if (isContiguous(array.shape(), array.strides())) {
      std::memcpy(data, values.data(), values.size() * sizeof(uint16_t));
    } else if (array.shape().size() == 4) {
      stridedVisit(array.shape(), array.strides(), [&](int64_t offset, int64_t n) { data[offset] = values[n]; });
    } else {
      throw StateError::unsupportedStateLayout(name);
    }
  });
}

std::vector<uint16_t> PocketTtsStateEngine::readStateBuffer(const std::string& name) {
  std::vector<uint16_t> values;
  state_->withMultiArray(name, [&](MLMultiArray& array) {
    validateBuffer(array, name, array.count());
    values.assign(static_cast<size_t>(array.count()), 0);
    const auto* data = array.data<uint16_t>();
    if (isContiguous(array.shape(), array.strides())) {
      std::memcpy(values.data(), data, values.size() * sizeof(uint16_t));
    } else if (array.shape().size() == 4) {
      stridedVisit(array.shape(), array.strides(), [&](int64_t offset, int64_t n) { values[n] = data[offset]; });
    } else {
      throw StateError::unsupportedStateLayout(name);
    }
  });
  return values;
}

void PocketTtsStateEngine::checkSnapshotLayers(const Fp16Snapshot& snapshot) const {
  if (snapshot.kBuffers.size() < static_cast<size_t>(layers_) || snapshot.vBuffers.size() < static_cast<size_t>(layers_))
    throw PocketTTSError::processingFailed("PocketTTS state snapshot holds " +
                                           std::to_string(std::min(snapshot.kBuffers.size(), snapshot.vBuffers.size())) +
                                           " layers, the engine has " + std::to_string(layers_));
}

void PocketTtsStateEngine::reset(const Fp16Snapshot& snapshot) {
  std::lock_guard lock(mutex_);
  checkSnapshotLayers(snapshot);
  for (int i = 0; i < layers_; ++i) {
    writeStateBuffer(snapshot.kBuffers[static_cast<size_t>(i)], kName(i));
    writeStateBuffer(snapshot.vBuffers[static_cast<size_t>(i)], vName(i));
  }
  position_ = snapshot.position;
}

void PocketTtsStateEngine::resetToZero() {
  std::lock_guard lock(mutex_);
  const std::vector<uint16_t> zeros(static_cast<size_t>(kBufferValues), 0);
  for (int i = 0; i < layers_; ++i) {
    writeStateBuffer(zeros, kName(i));
    writeStateBuffer(zeros, vName(i));
  }
  position_ = 0;
}

PocketTtsStateEngine::Fp16Snapshot PocketTtsStateEngine::captureSnapshot() {
  std::lock_guard lock(mutex_);
  Fp16Snapshot snapshot;
  for (int i = 0; i < layers_; ++i) {
    snapshot.kBuffers.push_back(readStateBuffer(kName(i)));
    snapshot.vBuffers.push_back(readStateBuffer(vName(i)));
  }
  snapshot.position = position_;
  return snapshot;
}

void PocketTtsStateEngine::prefill(const std::vector<float>& flat, int tokenCount) {
  std::lock_guard lock(mutex_);
  if (tokenCount < 1) return;
  PocketTtsSynthesizer::validateKVCacheCapacity(wholePosition(position_), tokenCount);
  const int window = PocketTtsConstants::condPrefillMaxTokens;
  for (int done = 0; done < tokenCount;) {
    const int block = std::min(tokenCount - done, window);
    auto conditioning = MLMultiArray::make({1, window, kWidth}, DataType::Float32);
    const size_t start = static_cast<size_t>(done) * kWidth;
    if (start < flat.size())
      std::copy_n(flat.data() + start, std::min(static_cast<size_t>(block) * kWidth, flat.size() - start),
                  conditioning->data<float>());
    const coreml::MLDictionaryFeatureProvider inputs({{"conditioning", coreml::MLFeatureValue(conditioning)},
                                                      {"valid_len", coreml::MLFeatureValue(scalar(static_cast<float>(block)))},
                                                      {"position", coreml::MLFeatureValue(scalar(position_))}});
    const auto outputs = models_.prefill->prediction(inputs, *state_);
    if (const auto reported = outputArray(*outputs, "new_position")) {
      const float value = PocketTtsSynthesizer::readFloats(*reported, 1, "prefill output new_position")[0];
      if (!std::isfinite(value)) throw PocketTTSError::processingFailed("PocketTTS prefill returned a position that is not finite");
      position_ = value;
    } else {
      position_ += static_cast<float>(block);
    }
    done += block;
  }
}

std::pair<PocketTtsSynthesizer::Latent, float> PocketTtsStateEngine::generateFrame(const float* sequence, size_t sequenceCount,
                                                                                    const float* noise, size_t noiseCount) {
  std::lock_guard lock(mutex_);
  PocketTtsSynthesizer::validateKVCacheCapacity(wholePosition(position_), 1);
  auto sequenceArray = MLMultiArray::make({1, 1, kLatent}, DataType::Float32);
  std::copy_n(sequence, std::min<size_t>(kLatent, sequenceCount), sequenceArray->data<float>());
  auto noiseArray = MLMultiArray::make({1, kLatent}, DataType::Float32);
  std::copy_n(noise, std::min<size_t>(kLatent, noiseCount), noiseArray->data<float>());
  const coreml::MLDictionaryFeatureProvider inputs({{"sequence", coreml::MLFeatureValue(sequenceArray)},
                                                    {"latent_in", coreml::MLFeatureValue(noiseArray)},
                                                    {"position", coreml::MLFeatureValue(scalar(position_))}});
  const auto outputs = models_.generate->prediction(inputs, *state_);
  const auto latentArray = outputArray(*outputs, "latent_final");
  if (!latentArray) throw StateError::missingOutput("latent_final");
  const auto eosArray = outputArray(*outputs, "is_eos");
  if (!eosArray) throw StateError::missingOutput("is_eos");
  const std::vector<float> values = PocketTtsSynthesizer::readFloats(*latentArray, kLatent, "generate output latent_final");
  const float eos = PocketTtsSynthesizer::readFloats(*eosArray, 1, "generate output is_eos")[0];
  position_ += 1;
  PocketTtsSynthesizer::Latent latent{};
  std::copy(values.begin(), values.end(), latent.begin());
  return {latent, eos};
}

PocketTtsStateEngine::Fp16Snapshot PocketTtsStateEngine::fp16Snapshot(const PocketTtsVoiceCacheSnapshot& snapshot,
                                                                      int layers) {
  if (static_cast<int>(snapshot.layers.size()) != layers)
    throw PocketTTSError::processingFailed("voice snapshot layer count " + std::to_string(snapshot.layers.size()) +
                                           " != model layer count " + std::to_string(layers));
  const int n = snapshot.cacheSeqLen;
  if (n > PocketTtsConstants::kvCacheMaxLen)
    throw PocketTTSError::processingFailed("voice snapshot seqLen " + std::to_string(n) + " exceeds capacity 512");
  if (n < 0 || layers < 1) throw PocketTTSError::processingFailed("voice snapshot holds no cache");
  const size_t half = static_cast<size_t>(n) * kWidth;
  Fp16Snapshot out;
  for (int i = 0; i < layers; ++i) {
    const auto& cache = snapshot.layers[static_cast<size_t>(i)].cache;
    if (cache.size() != 2 * half)
      throw PocketTTSError::processingFailed("voice snapshot layer " + std::to_string(i) + " has " +
                                             std::to_string(cache.size()) + " floats, expected " + std::to_string(2 * half));
    std::vector<uint16_t> k(static_cast<size_t>(kBufferValues), 0), v(static_cast<size_t>(kBufferValues), 0);
    coreml::convertFloatToHalf(cache.data(), k.data(), half);
    coreml::convertFloatToHalf(cache.data() + half, v.data(), half);
    out.kBuffers.push_back(std::move(k));
    out.vBuffers.push_back(std::move(v));
  }
  out.position = static_cast<float>(snapshot.layers[0].offset);
  return out;
}

}  // namespace sonveil
