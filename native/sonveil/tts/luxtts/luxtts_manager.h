#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/concurrency/cancellation.h"
#include "platform/coreml/ml_model_configuration.h"
#include "sonveil/hub/download_progress.h"
#include "sonveil/hub/model_names_synthesis.h"
#include "sonveil/runtime/app_logger.h"
#include "sonveil/tts/common/manager_parts.h"
#include "sonveil/tts/luxtts/luxtts_constants.h"
#include "sonveil/tts/luxtts/luxtts_continuation.h"
#include "sonveil/tts/luxtts/luxtts_synthesizer.h"

namespace sonveil {

class LuxTtsG2p;
class LuxTtsModelStore;

// Public entry point of LuxTTS voice cloning: a text spoken at 48 kHz in the voice of a short
// prompt clip whose transcript is given. A text too long for one model pass is cut into balanced
// spans, each spoken with the previous span as its prompt and joined with short crossfades; a
// span with more pauses than its text asks for is drawn again with the next seeds and the cleanest
// pass is kept. The same inputs and seed give the same samples. Failures are LuxTtsError kinds;
// cancellation is the platform's error, checked before every model pass.
class LuxTtsManager {
 public:
  using Path = std::filesystem::path;
  // Sees every model pass just before it runs: its span label ("span 2/3") and seed.
  using PassObserver = std::function<void(const std::string& label, uint64_t seed)>;

  // `variant` ("gpu" or "ane") picks the folder and compute units of the text encoder and decoder.
  explicit LuxTtsManager(std::optional<Path> directory = std::nullopt,
                         std::string variant = ModelNames::LuxTts::defaultVariant(),
                         std::optional<coreml::MLComputeUnits> computeUnitsOverride = std::nullopt);
  ~LuxTtsManager();

  static std::unique_ptr<LuxTtsManager> downloadAndCreate(
      std::optional<Path> cacheDirectory = std::nullopt, std::string variant = ModelNames::LuxTts::defaultVariant(),
      std::optional<coreml::MLComputeUnits> computeUnitsOverride = std::nullopt,
      const platform::CancellationToken& cancel = {});

  bool isAvailable() const;
  // Downloads and loads the models unless loaded; a failure leaves the manager uninitialized.
  void initialize(ProgressHandler progressHandler = nullptr, const platform::CancellationToken& cancel = {});

  // English text and the prompt clip's transcript.
  LuxTtsSynthesisResult synthesize(std::string_view text, const Path& promptAudio, std::string_view promptText,
                                   float speed = LuxTtsConstants::defaultSpeed,
                                   uint64_t seed = LuxTtsConstants::defaultSeed,
                                   int64_t maxRedraws = LuxTtsConstants::spuriousPauseRetries,
                                   const platform::CancellationToken& cancel = {});
  // Phoneme strings instead of texts; extraPauseAllowance pauses beyond the text's own marks are
  // accepted, spread evenly over the text.
  LuxTtsSynthesisResult synthesizePhonemes(std::string_view phonemes, const Path& promptAudio,
                                           std::string_view promptPhonemes, float speed = LuxTtsConstants::defaultSpeed,
                                           uint64_t seed = LuxTtsConstants::defaultSeed,
                                           int64_t maxRedraws = LuxTtsConstants::spuriousPauseRetries,
                                           int64_t extraPauseAllowance = 0,
                                           const platform::CancellationToken& cancel = {});
  // Token ids of the tokenizer instead of phonemes.
  LuxTtsSynthesisResult synthesizeTokens(const std::vector<int64_t>& tokenIds, const Path& promptAudio,
                                         const std::vector<int64_t>& promptTokenIds,
                                         float speed = LuxTtsConstants::defaultSpeed,
                                         uint64_t seed = LuxTtsConstants::defaultSeed,
                                         int64_t maxRedraws = LuxTtsConstants::spuriousPauseRetries,
                                         int64_t extraPauseAllowance = 0,
                                         const platform::CancellationToken& cancel = {});

  // The English front end, made on first use from the package's resources and kept.
  std::shared_ptr<const LuxTtsG2p> englishG2p();

  // Releases the models; the front end stays.
  void cleanup();

  const std::string& variant() const { return variant_; }
  void setPassObserver(PassObserver observer);

 private:
  struct Parts {
    std::shared_ptr<LuxTtsModelStore> store;
    std::shared_ptr<const LuxTtsSynthesizer> synthesizer;
  };
  struct SpanPass {
    LuxTtsSynthesisResult result;
    LuxTtsContinuation::SpeechRuns runs;
    int64_t redraws = 0;
    int64_t residualPauses = 0;
  };

  Parts parts() const { return parts_.get(); }
  LuxTtsSynthesisResult synthesizeCore(const std::vector<int64_t>& tokenIds, const Path& promptAudio,
                                       const std::vector<int64_t>& promptTokenIds, float speed, uint64_t seed,
                                       int64_t maxRedraws, const std::vector<double>& extraPausePositions,
                                       const platform::CancellationToken& cancel);
  SpanPass synthesizeSpan(const LuxTtsSynthesizer& synthesizer, const std::vector<int64_t>& textTokenIds,
                          const std::vector<int64_t>& promptTokenIds, const std::vector<float>& promptAudio24k,
                          float speed, uint64_t seed, int64_t maxRedraws, int64_t allowedPauses,
                          const std::string& label, const platform::CancellationToken& cancel);

  AppLogger logger_{"LuxTtsManager"};
  const std::optional<Path> directory_;
  const std::string variant_;
  const std::optional<coreml::MLComputeUnits> computeUnitsOverride_;
  ManagerParts<Parts> parts_;
  std::mutex observerMutex_;
  PassObserver observer_;
  std::mutex g2pMutex_;
  std::shared_ptr<const LuxTtsG2p> g2p_;
};

}  // namespace sonveil
