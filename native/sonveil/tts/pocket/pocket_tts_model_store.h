#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/concurrency/cancellation.h"
#include "platform/coreml/ml_model.h"
#include "sonveil/runtime/app_logger.h"
#include "sonveil/tts/pocket/pocket_tts_config.h"
#include "sonveil/tts/pocket/pocket_tts_layer_keys.h"
#include "sonveil/tts/pocket/pocket_tts_mimi_keys.h"
#include "sonveil/tts/pocket/pocket_tts_voice_cloner.h"

namespace sonveil {

// The two functions of the stateful model "pocket_state.mlmodelc".
struct PocketTtsStateModels {
  std::shared_ptr<coreml::MLModel> prefill;
  std::shared_ptr<coreml::MLModel> generate;
};

// Everything one language pack needs at run time: its compiled models with their discovered
// feature names, the constants, the voices loaded so far, the Mimi encoder and the speaker
// projection. Loads lazily; thread-safe. Accessors fail with PocketTTSError::modelNotFound
// when their part is not loaded.
class PocketTtsModelStore {
 public:
  using Path = std::filesystem::path;
  using ModelPtr = std::shared_ptr<coreml::MLModel>;

  PocketTtsModelStore(PocketTtsLanguage language, std::optional<Path> directory = std::nullopt,
                      PocketTtsPrecision precision = PocketTtsPrecision::fp16,
                      PocketTtsModelPlacement placement = PocketTtsModelPlacement::gpu,
                      PocketTtsComputeUnits computeUnits = PocketTtsComputeUnits::defaults());

  PocketTtsLanguage language() const { return language_; }
  PocketTtsPrecision precision() const { return precision_; }
  PocketTtsModelPlacement placement() const { return placement_; }
  const PocketTtsComputeUnits& computeUnits() const { return computeUnits_; }

  // Makes sure the pack is on disk and opens it. Counts as loaded only once everything
  // (models, keys, constants) succeeded: a load that failed part-way runs again next time.
  void loadIfNeeded(const platform::CancellationToken& cancel = {});
  bool isLoaded() const;

  PocketTtsStateModels stateModels() const;
  ModelPtr condStep() const;
  ModelPtr condPrefill() const;
  bool hasCondPrefill() const;
  std::optional<PocketTtsLayerKeys> condPrefillStepLayerKeys() const;
  ModelPtr flowlmStep() const;
  ModelPtr flowDecoder() const;
  ModelPtr mimiDecoder() const;
  std::shared_ptr<const PocketTtsConstantsBundle> constants() const;
  PocketTtsLayerKeys condStepLayerKeys() const;
  PocketTtsLayerKeys flowLMStepLayerKeys() const;
  PocketTtsMimiKeys mimiDecoderKeys() const;
  Path repoDir() const;

  // A voice by name: from memory, else from (or fetched into) the pack's constants_bin.
  PocketTtsVoiceData voiceData(const std::string& name, const platform::CancellationToken& cancel = {});

  void loadMimiEncoderIfNeeded(const platform::CancellationToken& cancel = {});
  ModelPtr mimiEncoder() const;
  bool isMimiEncoderPackLocal() const;
  bool isMimiEncoderAvailable() const;
  PocketTtsVoiceData cloneVoice(const Path& recording);
  PocketTtsVoiceData cloneVoice(const std::vector<float>& samples);
  // The projection for the shared encoder, when both files are there (cached once found).
  std::optional<PocketTtsVoiceCloner::SpeakerProjection> loadSpeakerProjection();

 private:
  struct Loaded;
  void loadStatePipeline(const Path& languageRoot, Loaded& loaded) const;
  ModelPtr open(const Path& file, coreml::MLComputeUnits units, const std::string& function = {}) const;
  std::optional<std::vector<float>> loadFloatBin(const Path& file, size_t expectedCount) const;
  PocketTtsVoiceData clone(const std::function<PocketTtsVoiceData(const coreml::MLModel&,
                                                                  const std::optional<PocketTtsVoiceCloner::SpeakerProjection>&)>& run);

  const PocketTtsLanguage language_;
  const std::optional<Path> directory_;
  const PocketTtsPrecision precision_;
  const PocketTtsModelPlacement placement_;
  const PocketTtsComputeUnits computeUnits_;
  const AppLogger logger_;

  std::mutex loadMutex_;   // one pack load (or encoder load) at a time
  std::mutex cloneMutex_;  // one cloning at a time
  mutable std::mutex mutex_;  // the fields below
  bool loaded_ = false;
  ModelPtr condStepModel_, condPrefillModel_, flowlmStepModel_, flowDecoderModel_, mimiDecoderModel_,
      mimiEncoderModel_;
  bool mimiEncoderIsPackLocal_ = false;
  std::optional<PocketTtsVoiceCloner::SpeakerProjection> speakerProjectionCache_;
  std::optional<PocketTtsStateModels> stateModelsStore_;
  std::shared_ptr<const PocketTtsConstantsBundle> constantsBundle_;
  std::map<std::string, PocketTtsVoiceData> voiceCache_;
  std::optional<Path> languageRootDirectory_;
  std::optional<PocketTtsLayerKeys> condLayerKeys_, condPrefillLayerKeys_, flowlmLayerKeys_;
  std::optional<PocketTtsMimiKeys> mimiDecoderKeysCache_;
};

namespace PocketTtsSynthesizer {

// The store that synthesizer operations on this thread use, bound for a scope.
struct Context {
  static std::shared_ptr<PocketTtsModelStore> modelStore();

  // Binds a store until destroyed, then restores the previous binding.
  class Binding {
   public:
    explicit Binding(std::shared_ptr<PocketTtsModelStore> store);
    ~Binding();
    Binding(const Binding&) = delete;
    Binding& operator=(const Binding&) = delete;

   private:
    std::shared_ptr<PocketTtsModelStore> previous_;
  };
};

// Runs `operation` with the binding set to `store`.
template <typename Operation>
auto withModelStore(std::shared_ptr<PocketTtsModelStore> store, Operation&& operation) -> decltype(operation()) {
  Context::Binding binding(std::move(store));
  return operation();
}

// The bound store; throws processingFailed("PocketTtsSynthesizer requires a model store context.").
std::shared_ptr<PocketTtsModelStore> requireModelStore();

}  // namespace PocketTtsSynthesizer

}  // namespace sonveil
