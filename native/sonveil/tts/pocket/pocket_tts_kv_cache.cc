#include "sonveil/tts/pocket/pocket_tts_kv_cache.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "sonveil/tts/pocket/pocket_tts_internal.h"
#include "sonveil/tts/pocket/pocket_tts_logging.h"

namespace sonveil::PocketTtsSynthesizer {
namespace {

using coreml::DataType;
using coreml::MLMultiArray;

constexpr int kSlots = PocketTtsConstants::kvCacheMaxLen;
using pocket_detail::kWidth;
const MLMultiArray::Shape kCombinedShape{2, 1, kSlots, 16, 64};
const MLMultiArray::Shape kSplitShape{1, kSlots, 16, 64};

using pocket_detail::fail;

ArrayPtr counter(float value) {
  ArrayPtr a = MLMultiArray::make({1}, DataType::Float32);
  a->data<float>()[0] = value;
  return a;
}

// A counter as an integer: finite, whole and within range (half-precision counters too).
int counterValue(const MLMultiArray& array) {
  if (array.count() < 1) fail("PocketTTS KV cache position counter is empty");
  const double v = array.value(0);
  if (!std::isfinite(v) || v != std::trunc(v) || v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
    fail("PocketTTS KV cache position counter is not a whole number");
  return static_cast<int>(v);
}

using pocket_detail::outputArray;

}  // namespace

const AppLogger& synthesizerLogger() {
  static const AppLogger log("PocketTtsSynthesizer");
  return log;
}

std::vector<float> readFloats(const MLMultiArray& array, size_t count, const std::string& what) {
  if (static_cast<size_t>(std::max<int64_t>(array.count(), 0)) < count)
    fail(what + " holds " + std::to_string(array.count()) + " values, expected at least " + std::to_string(count));
  std::vector<float> out(count);
  if (array.dataType() == DataType::Float32 && array.isContiguous()) {
    std::memcpy(out.data(), array.data<float>(), count * sizeof(float));
  } else if (array.dataType() == DataType::Float16 && array.isContiguous()) {
    coreml::convertHalfToFloat(array.data<uint16_t>(), out.data(), count);
  } else {
    for (size_t i = 0; i < count; ++i) out[i] = static_cast<float>(array.value(static_cast<int64_t>(i)));
  }
  return out;
}

KVCacheState emptyKVCacheState(int layers, bool splitKV) {
  KVCacheState state;
  if (splitKV) state.vCaches.emplace();
  for (int i = 0; i < layers; ++i) {
    state.caches.push_back(MLMultiArray::make(splitKV ? kSplitShape : kCombinedShape, DataType::Float32));
    if (splitKV) state.vCaches->push_back(MLMultiArray::make(kSplitShape, DataType::Float32));
    state.positions.push_back(counter(0));
  }
  return state;
}

KVCacheState kvCacheStateFromSnapshot(const PocketTtsVoiceCacheSnapshot& snapshot, int layers, bool splitKV) {
  if (static_cast<int>(snapshot.layers.size()) != layers)
    fail("voice snapshot layer count " + std::to_string(snapshot.layers.size()) + " != model layer count " +
         std::to_string(layers));
  const int seqLen = snapshot.cacheSeqLen;
  if (seqLen > kSlots) fail("voice snapshot seqLen " + std::to_string(seqLen) + " exceeds model capacity 512");
  if (seqLen < 0) fail("voice snapshot seqLen " + std::to_string(seqLen) + " is negative");
  const size_t half = static_cast<size_t>(seqLen) * kWidth;
  KVCacheState state;
  if (splitKV) state.vCaches.emplace();
  for (int i = 0; i < layers; ++i) {
    const auto& layer = snapshot.layers[static_cast<size_t>(i)];
    if (layer.cache.size() != 2 * half)
      fail("voice snapshot layer " + std::to_string(i) + " has " + std::to_string(layer.cache.size()) +
           " floats, expected " + std::to_string(2 * half));
    if (layer.offset < std::numeric_limits<int>::min() || layer.offset > std::numeric_limits<int>::max())
      fail("voice snapshot layer " + std::to_string(i) + " has an offset out of range");
    ArrayPtr keys = MLMultiArray::make(splitKV ? kSplitShape : kCombinedShape, DataType::Float32);
    std::copy_n(layer.cache.data(), half, keys->data<float>());
    if (splitKV) {
      ArrayPtr values = MLMultiArray::make(kSplitShape, DataType::Float32);
      std::copy_n(layer.cache.data() + half, half, values->data<float>());
      state.vCaches->push_back(values);
    } else {
      std::copy_n(layer.cache.data() + half, half, keys->data<float>() + static_cast<size_t>(kSlots) * kWidth);
    }
    state.caches.push_back(keys);
    state.positions.push_back(counter(static_cast<float>(layer.offset)));
  }
  return state;
}

namespace {

ArrayPtr copyArray(const ArrayPtr& source) {
  if (!source) return nullptr;
  ArrayPtr copy = MLMultiArray::make(source->shape(), source->dataType());
  if (source->isContiguous()) {
    std::memcpy(copy->dataPointer(), source->dataPointer(),
                static_cast<size_t>(source->count()) * coreml::elementSize(source->dataType()));
  } else {
    for (int64_t i = 0; i < source->count(); ++i) copy->setValue(i, source->value(i));
  }
  return copy;
}

}  // namespace

KVCacheState cloneKVCacheState(const KVCacheState& state) {
  KVCacheState copy;
  for (const auto& a : state.caches) copy.caches.push_back(copyArray(a));
  if (state.vCaches) {
    copy.vCaches.emplace();
    for (const auto& a : *state.vCaches) copy.vCaches->push_back(copyArray(a));
  }
  for (const auto& a : state.positions) copy.positions.push_back(copyArray(a));
  return copy;
}

int kvCachePosition(const KVCacheState& state) {
  if (state.positions.empty()) fail("PocketTTS KV cache state has no position counters");
  const int first = counterValue(*state.positions[0]);
  for (size_t i = 1; i < state.positions.size(); ++i)
    if (counterValue(*state.positions[i]) != first) fail("PocketTTS KV cache layer positions are inconsistent");
  return first;
}

void validateKVCacheCapacity(int currentPosition, int additionalPositions) {
  if (currentPosition < 0 || currentPosition > kSlots || additionalPositions < 0 ||
      static_cast<int64_t>(currentPosition) + additionalPositions > kSlots)
    fail("PocketTTS KV cache capacity exceeded: position " + std::to_string(currentPosition) + ", requested " +
         std::to_string(additionalPositions) + " additional position(s), capacity 512");
}

void addCacheInputs(FeatureMap& inputs, const KVCacheState& state, int layers) {
  const bool split = state.vCaches.has_value();
  const size_t n = static_cast<size_t>(std::max(layers, 0));
  if (state.caches.size() < n || state.positions.size() < n || (split && state.vCaches->size() < n))
    fail("PocketTTS KV cache state holds fewer layers than the model");
  for (size_t i = 0; i < n; ++i) {
    const std::string index = std::to_string(i);
    if (split) {
      inputs["k_cache" + index] = state.caches[i];
      inputs["v_cache" + index] = (*state.vCaches)[i];
    } else {
      inputs["cache" + index] = state.caches[i];
    }
    inputs["position" + index] = state.positions[i];
  }
}

void extractCacheOutputs(const coreml::MLFeatureProvider& outputs, KVCacheState& state,
                         const PocketTtsLayerKeys& keys, const std::string& label) {
  const size_t layers = keys.cacheKeys.size();
  if (keys.positionKeys.size() < layers || (keys.vCacheKeys && keys.vCacheKeys->size() < layers) ||
      state.caches.size() < layers || state.positions.size() < layers)
    fail("PocketTTS " + label + " layer keys do not match the cache state");
  for (size_t i = 0; i < layers; ++i) {
    ArrayPtr cache = outputArray(outputs, keys.cacheKeys[i]);
    if (!cache) fail("Missing " + label + " cache output: " + keys.cacheKeys[i]);
    ArrayPtr position = outputArray(outputs, keys.positionKeys[i]);
    if (!position) fail("Missing " + label + " position output: " + keys.positionKeys[i]);
    state.caches[i] = cache;
    state.positions[i] = position;
    if (keys.vCacheKeys) {
      ArrayPtr values = outputArray(outputs, (*keys.vCacheKeys)[i]);
      if (!values) fail("Missing " + label + " v-cache output: " + (*keys.vCacheKeys)[i]);
      if (state.vCaches && state.vCaches->size() > i) (*state.vCaches)[i] = values;
    }
  }
}

void runCondStep(const ArrayPtr& conditioning, KVCacheState& state, const coreml::MLModel& model,
                 const PocketTtsLayerKeys& keys) {
  validateKVCacheCapacity(kvCachePosition(state), 1);
  FeatureMap inputs{{"conditioning", coreml::MLFeatureValue(conditioning)}};
  addCacheInputs(inputs, state, static_cast<int>(keys.cacheKeys.size()));
  const auto outputs = model.prediction(coreml::MLDictionaryFeatureProvider(std::move(inputs)));
  extractCacheOutputs(*outputs, state, keys, "cond_step");
}

void runCondPrefill(const std::vector<float>& flat, int tokenCount, KVCacheState& state, const coreml::MLModel& model,
                    const PocketTtsLayerKeys& keys) {
  if (tokenCount < 1) return;
  validateKVCacheCapacity(kvCachePosition(state), tokenCount);
  const int window = PocketTtsConstants::condPrefillMaxTokens;
  for (int offset = 0; offset < tokenCount;) {
    const int n = std::min(tokenCount - offset, window);
    ArrayPtr conditioning = MLMultiArray::make({1, window, kWidth}, DataType::Float32);
    const size_t start = static_cast<size_t>(offset) * kWidth;
    if (start < flat.size()) {
      const size_t count = std::min(static_cast<size_t>(n) * kWidth, flat.size() - start);
      std::copy_n(flat.data() + start, count, conditioning->data<float>());
    }
    FeatureMap inputs{{"conditioning", coreml::MLFeatureValue(conditioning)},
                      {"valid_len", coreml::MLFeatureValue(counter(static_cast<float>(n)))}};
    addCacheInputs(inputs, state, static_cast<int>(keys.cacheKeys.size()));
    const auto outputs = model.prediction(coreml::MLDictionaryFeatureProvider(std::move(inputs)));
    extractCacheOutputs(*outputs, state, keys, "cond_prefill");
    offset += n;
  }
}

ArrayPtr createConditioningToken(const std::vector<float>& source, size_t offset, int dim) {
  if (dim < 0 || offset > source.size() || source.size() - offset < static_cast<size_t>(dim))
    fail("Conditioning token at " + std::to_string(offset) + " lies outside its " + std::to_string(source.size()) +
         " values");
  ArrayPtr token = MLMultiArray::make({1, 1, dim}, DataType::Float32);
  std::copy_n(source.data() + offset, dim, token->data<float>());
  return token;
}

void prefillKVCacheVoice(KVCacheState& state, const PocketTtsVoiceData& voice,
                         const std::optional<std::vector<float>>& bosBeforeVoice, const coreml::MLModel& model,
                         const PocketTtsLayerKeys& keys, const coreml::MLModel& prefillModel,
                         const std::optional<PocketTtsLayerKeys>& prefillKeys, bool useFastPrefill) {
  if (voice.promptLength < 1) return;
  if (!bosBeforeVoice)
    fail("PocketTTS v1 cloned-voice prefill requires bos_before_voice constant. Re-download the language pack to get "
         "constants_bin/bos_before_voice.bin (added in the Sonveil fix).");
  if (bosBeforeVoice->size() != static_cast<size_t>(kWidth))
    fail("bos_before_voice has " + std::to_string(bosBeforeVoice->size()) + " floats, expected 1024");
  const size_t promptValues = static_cast<size_t>(voice.promptLength) * kWidth;
  if (voice.audioPrompt.size() < promptValues)
    fail("voice audio prompt has " + std::to_string(voice.audioPrompt.size()) + " floats, expected " +
         std::to_string(promptValues));
  if (useFastPrefill && prefillKeys) {
    std::vector<float> flat(*bosBeforeVoice);
    flat.insert(flat.end(), voice.audioPrompt.begin(), voice.audioPrompt.begin() + static_cast<std::ptrdiff_t>(promptValues));
    runCondPrefill(flat, voice.promptLength + 1, state, prefillModel, *prefillKeys);
    return;
  }
  runCondStep(createConditioningToken(*bosBeforeVoice, 0, kWidth), state, model, keys);
  for (int t = 0; t < voice.promptLength; ++t)
    runCondStep(createConditioningToken(voice.audioPrompt, static_cast<size_t>(t) * kWidth, kWidth), state, model, keys);
}

void prefillKVCacheText(KVCacheState& state, const std::vector<std::vector<float>>& embeddings,
                        const coreml::MLModel& model, const PocketTtsLayerKeys& keys,
                        const coreml::MLModel& prefillModel, const std::optional<PocketTtsLayerKeys>& prefillKeys,
                        bool useFastPrefill) {
  if (embeddings.empty()) return;
  if (useFastPrefill && prefillKeys) {
    std::vector<float> flat;
    flat.reserve(embeddings.size() * kWidth);
    for (const auto& e : embeddings) flat.insert(flat.end(), e.begin(), e.end());
    runCondPrefill(flat, static_cast<int>(embeddings.size()), state, prefillModel, *prefillKeys);
    return;
  }
  for (const auto& e : embeddings) runCondStep(createConditioningToken(e, 0, kWidth), state, model, keys);
}

KVCacheState voiceKVCacheState(const PocketTtsVoiceData& voice, const std::optional<std::vector<float>>& bosBeforeVoice,
                               const coreml::MLModel& model, const PocketTtsLayerKeys& keys,
                               const coreml::MLModel& prefillModel, const std::optional<PocketTtsLayerKeys>& prefillKeys,
                               bool useFastPrefill) {
  const int layers = static_cast<int>(keys.cacheKeys.size());
  const bool split = keys.vCacheKeys.has_value();
  if (voice.cacheSnapshot) return kvCacheStateFromSnapshot(*voice.cacheSnapshot, layers, split);
  KVCacheState state = emptyKVCacheState(layers, split);
  prefillKVCacheVoice(state, voice, bosBeforeVoice, model, keys, prefillModel, prefillKeys, useFastPrefill);
  return state;
}

KVCacheState prefillKVCache(const PocketTtsVoiceData& voice, const std::vector<std::vector<float>>& embeddings,
                            const std::optional<std::vector<float>>& bosBeforeVoice, const coreml::MLModel& model,
                            const PocketTtsLayerKeys& keys, const coreml::MLModel& prefillModel,
                            const std::optional<PocketTtsLayerKeys>& prefillKeys, bool useFastPrefill) {
  KVCacheState state = voiceKVCacheState(voice, bosBeforeVoice, model, keys, prefillModel, prefillKeys, useFastPrefill);
  prefillKVCacheText(state, embeddings, model, keys, prefillModel, prefillKeys, useFastPrefill);
  if (!state.positions.empty())
    synthesizerLogger().info("KV cache prefilled to position " + std::to_string(counterValue(*state.positions[0])));
  return state;
}

int voiceCachePosition(const PocketTtsVoiceData& voice) {
  if (voice.cacheSnapshot) {
    if (voice.cacheSnapshot->layers.empty()) return voice.cacheSnapshot->cacheSeqLen;
    int64_t largest = std::numeric_limits<int64_t>::min();
    for (const auto& layer : voice.cacheSnapshot->layers) largest = std::max(largest, layer.offset);
    return static_cast<int>(std::clamp<int64_t>(largest, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
  }
  return voice.promptLength > 0 ? voice.promptLength + 1 : 0;
}

}  // namespace sonveil::PocketTtsSynthesizer
