#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/coreml/ml_feature_value.h"
#include "platform/coreml/ml_model.h"
#include "sonveil/tts/pocket/pocket_tts_config.h"
#include "sonveil/tts/pocket/pocket_tts_layer_keys.h"

// The key-value cache of the flow language model, kept outside the compiled models: its
// record, creation, copying, the position counter, and conditioning on the voice and the text.
namespace sonveil::PocketTtsSynthesizer {

using ArrayPtr = coreml::MLMultiArrayPtr;
using FeatureMap = std::map<std::string, coreml::MLFeatureValue>;

struct KVCacheState {
  // Per layer: the combined [2, 1, 512, 16, 64] cache, or (split layout) the keys [1, 512, 16, 64].
  std::vector<ArrayPtr> caches;
  // Split layout only: the values, per layer.
  std::optional<std::vector<ArrayPtr>> vCaches;
  // Per layer: a one-value array holding the number of filled positions.
  std::vector<ArrayPtr> positions;
};

KVCacheState emptyKVCacheState(int layers, bool splitKV);
KVCacheState kvCacheStateFromSnapshot(const PocketTtsVoiceCacheSnapshot& snapshot, int layers, bool splitKV);
// A deep copy; each array keeps its shape and element type.
KVCacheState cloneKVCacheState(const KVCacheState& state);
// The common position counter; throws when layers disagree or a counter is not a whole number.
int kvCachePosition(const KVCacheState& state);
void validateKVCacheCapacity(int currentPosition, int additionalPositions);

void addCacheInputs(FeatureMap& inputs, const KVCacheState& state, int layers);
void extractCacheOutputs(const coreml::MLFeatureProvider& outputs, KVCacheState& state,
                         const PocketTtsLayerKeys& layerKeys, const std::string& modelLabel);

// One conditioning token ([1, 1, 1024]) through the cond_step model.
void runCondStep(const ArrayPtr& conditioning, KVCacheState& state, const coreml::MLModel& model,
                 const PocketTtsLayerKeys& layerKeys);
// `tokenCount` tokens (1024 values each) through cond_prefill, 256 per call.
void runCondPrefill(const std::vector<float>& flatConditioning, int tokenCount, KVCacheState& state,
                    const coreml::MLModel& model, const PocketTtsLayerKeys& layerKeys);
ArrayPtr createConditioningToken(const std::vector<float>& source, size_t offset, int dim);

void prefillKVCacheVoice(KVCacheState& state, const PocketTtsVoiceData& voiceData,
                         const std::optional<std::vector<float>>& bosBeforeVoice, const coreml::MLModel& model,
                         const PocketTtsLayerKeys& layerKeys, const coreml::MLModel& prefillModel,
                         const std::optional<PocketTtsLayerKeys>& prefillLayerKeys, bool useFastPrefill);
void prefillKVCacheText(KVCacheState& state, const std::vector<std::vector<float>>& textEmbeddings,
                        const coreml::MLModel& model, const PocketTtsLayerKeys& layerKeys,
                        const coreml::MLModel& prefillModel, const std::optional<PocketTtsLayerKeys>& prefillLayerKeys,
                        bool useFastPrefill);
// A fresh cache conditioned on the voice: its snapshot, or its audio prompt.
KVCacheState voiceKVCacheState(const PocketTtsVoiceData& voiceData, const std::optional<std::vector<float>>& bosBeforeVoice,
                               const coreml::MLModel& model, const PocketTtsLayerKeys& layerKeys,
                               const coreml::MLModel& prefillModel,
                               const std::optional<PocketTtsLayerKeys>& prefillLayerKeys, bool useFastPrefill);
// A fresh cache conditioned on the voice, then the text.
KVCacheState prefillKVCache(const PocketTtsVoiceData& voiceData, const std::vector<std::vector<float>>& textEmbeddings,
                            const std::optional<std::vector<float>>& bosBeforeVoice, const coreml::MLModel& model,
                            const PocketTtsLayerKeys& layerKeys, const coreml::MLModel& prefillModel,
                            const std::optional<PocketTtsLayerKeys>& prefillLayerKeys, bool useFastPrefill);

// Positions a voice occupies in the cache: the largest snapshot offset (or its length when it
// has no layers), else the audio prompt plus its beginning-of-voice token.
int voiceCachePosition(const PocketTtsVoiceData& voiceData);

// Reads the first `count` values of an array as single precision, whatever its element type;
// throws processingFailed naming `what` when it holds fewer.
std::vector<float> readFloats(const coreml::MLMultiArray& array, size_t count, const std::string& what);

}  // namespace sonveil::PocketTtsSynthesizer
