#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>

#include "platform/concurrency/cancellation.h"
#include "platform/coreml/ml_model.h"
#include "sonveil/runtime/app_logger.h"
#include "sonveil/tts/frontend/devezi_rir_lexicon.h"
#include "sonveil/tts/frontend/french/french_g2p.h"
#include "sonveil/tts/frontend/japanese/japanese_g2p.h"
#include "sonveil/tts/kokoro/acoustic/devezi_rir_synthesizer.h"
#include "sonveil/tts/kokoro/acoustic/devezi_rir_v3_pipeline.h"
#include "sonveil/tts/kokoro/devezi_rir_vocab.h"
#include "sonveil/tts/kokoro/devezi_rir_voice_pack.h"
#include "sonveil/tts/kokoro/manager/devezi_rir_compute_units.h"
#include "sonveil/tts/kokoro/mandarin/mandarin_custom_lexicon.h"
#include "sonveil/tts/kokoro/mandarin/mandarin_g2p.h"
#include "sonveil/tts/kokoro/variants/devezi_rir_variant.h"

namespace sonveil {

// Everything Kokoro synthesis of one variant loads from disk: the legacy models or the v3
// pipeline, the vocabulary, voice packs (cached, never evicted) and the front-end objects,
// each fetched when missing and kept until cleanup(). Safe to share between threads; the lock
// is never held while a download, a load or a front end is being built, so other calls run
// meanwhile (two overlapping first requests for one voice or front end both build it, the later
// one is kept). Loads are shared: every loadIfNeeded() caller waits for the one running load.
class DeveziRirModelStore : public DeveziRirStageModelProvider {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;

  DeveziRirModelStore(std::optional<std::filesystem::path> directory, DeveziRirComputeUnits computeUnits,
                      DeveziRirVariant variant, DeveziRirVersion version);
  ~DeveziRirModelStore() override;

  // Loads once; a failed load keeps nothing (except a legacy load whose default voice alone
  // failed) and the next call starts again. The caller's token cancels only its own wait;
  // cleanup() cancels the load itself.
  void loadIfNeeded(const platform::CancellationToken& cancel = {});
  bool isLoaded() const;

  // modelNotLoaded with the stage's bundle name when the stage is not loaded.
  std::shared_ptr<coreml::MLModel> model(DeveziRirStage stage) override;
  // modelNotLoaded "vocab.json" before a load.
  std::shared_ptr<const DeveziRirVocab> vocabulary() const;
  // modelNotLoaded "voice pack (repo not initialized)" before a load.
  std::shared_ptr<const DeveziRirVoicePack> voicePack(const std::string& name,
                                                      const platform::CancellationToken& cancel = {});
  // modelNotLoaded "ANE-v3" without a v3 pipeline.
  DeveziRirSynthesisResult synthesizeV3(std::span<const std::int32_t> inputIds, std::span<const float> styleS,
                                        std::span<const float> styleTimbre, float speed,
                                        const platform::CancellationToken& cancel = {});
  // The pipeline's result as a synthesis result (stage timings summed by name).
  static DeveziRirSynthesisResult resultOfV3(const DeveziRirV3Pipeline::Result& result,
                                             std::span<const std::int32_t> inputIds);

  // A copy of the Mandarin front end (copies share their tables); built on first request.
  std::shared_ptr<const MandarinG2P> mandarinG2PPipeline(const platform::CancellationToken& cancel = {});
  // Works before and without a model load.
  std::shared_ptr<JapaneseG2P> japaneseG2PPipeline(const platform::CancellationToken& cancel = {});
  std::shared_ptr<FrenchG2P> frenchG2PPipeline(const platform::CancellationToken& cancel = {});
  // Any variant; the empty lexicon while the file is unavailable, with no new attempt for 300 s.
  DeveziRirLexicon spanishLexicon(const platform::CancellationToken& cancel = {});

  // Kept by cleanup(); the Mandarin front end, when built, uses it from the next call on.
  void setMandarinCustomLexicon(MandarinCustomLexicon lexicon);
  // Back to the created state: drops models, vocabulary, voice packs and front ends; cancels a
  // running load (it commits nothing afterwards).
  void cleanup();

  DeveziRirVersion version() const { return version_; }
  DeveziRirVariant variant() const { return variant_; }
  std::optional<std::filesystem::path> repoDirectory() const;
  // The clock of the Spanish lexicon's retry delay.
  void setClockForTesting(Clock clock);

 private:
  struct LoadTask {
    platform::CancellationToken cancel;
    std::shared_future<void> done;
  };

  bool isLoadedLocked() const;
  void loadModels(const platform::CancellationToken& cancel);
  void loadLegacy(const platform::CancellationToken& cancel);
  void loadV3(const platform::CancellationToken& cancel);
  std::shared_ptr<MandarinG2pwModel> loadG2pwIfAvailable(const std::filesystem::path& repoDirectory,
                                                        const platform::CancellationToken& cancel);
  std::chrono::steady_clock::time_point now() const;

  const AppLogger logger_{"DeveziRirModelStore"};
  const DeveziRirVersion version_;
  const std::optional<std::filesystem::path> directory_;
  const DeveziRirComputeUnits computeUnits_;
  const DeveziRirVariant variant_;

  mutable std::mutex mutex_;
  std::shared_ptr<DeveziRirV3Pipeline> v3Pipeline_;
  std::shared_ptr<LoadTask> loadingTask_;
  std::map<DeveziRirStage::Case, std::shared_ptr<coreml::MLModel>> models_;
  std::shared_ptr<const DeveziRirVocab> vocab_;
  std::unordered_map<std::string, std::shared_ptr<const DeveziRirVoicePack>> voicePacks_;
  std::optional<std::filesystem::path> repoDirectory_;
  std::shared_ptr<const MandarinG2P> mandarinG2P_;
  std::shared_ptr<JapaneseG2P> japaneseG2P_;
  std::shared_ptr<FrenchG2P> frenchG2P_;
  std::optional<DeveziRirLexicon> spanishLexiconCache_;
  std::optional<std::chrono::steady_clock::time_point> spanishLexiconRetryAfter_;
  MandarinCustomLexicon mandarinCustomLexicon_;
  Clock clock_;
};

}  // namespace sonveil
