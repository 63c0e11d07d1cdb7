#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/concurrency/cancellation.h"
#include "platform/coreml/ml_model.h"
#include "sonveil/runtime/app_logger.h"
#include "sonveil/runtime/engine_error.h"

namespace sonveil {

enum class G2PModelErrorCase { vocabLoadFailed, modelLoadFailed, encoderPredictionFailed, decoderPredictionFailed };

// Neural English grapheme-to-phoneme model for words no lexicon knows: an encoder run once and a
// greedy decoder that reruns the whole prefix each step (at most 64), on the CPU. Reads
// g2p_vocab.json, G2PEncoder.mlmodelc and G2PDecoder.mlmodelc from Models/kokoro in the
// synthesis cache. One process-wide object; each operation holds its lock for the whole call.
class G2PModel {
 public:
  class G2PModelError : public EngineErrorOf<G2PModelError, G2PModelErrorCase> {
   public:
    static G2PModelError vocabLoadFailed(const std::string& message);
    static G2PModelError modelLoadFailed(const std::string& message);
    static G2PModelError encoderPredictionFailed();
    static G2PModelError decoderPredictionFailed();
    const std::string& message() const { return subject(); }

   private:
    using EngineErrorOf::EngineErrorOf;
  };

  static G2PModel& shared();

  // Loads the vocabulary and both models unless they are loaded. Throws G2PModelError, the
  // platform's read, JSON and model-loading errors.
  void ensureModelsAvailable();

  // The phoneme symbols of one word, or nothing: no pronunciation, or (with CI set) models that
  // could not be loaded. Load failures without CI and prediction failures throw.
  std::optional<std::vector<std::string>> phonemize(
      std::string_view word, const platform::CancellationToken& cancel = platform::CancellationToken());

  ~G2PModel();

 private:
  friend struct G2PModelTesting;  // fresh instances for tests
  G2PModel();
  void loadIfNeeded();

  std::mutex mutex_;
  AppLogger logger_;
  std::optional<std::unordered_map<std::string, std::int32_t>> graphemeToId_;  // NFC character -> id
  std::optional<std::unordered_map<std::int64_t, std::string>> idToPhoneme_;
  std::int32_t bosTokenId_ = 1;
  std::int32_t eosTokenId_ = 2;
  std::int32_t unkTokenId_ = 3;
  std::shared_ptr<coreml::MLModel> encoder_;
  std::shared_ptr<coreml::MLModel> decoder_;
};

}  // namespace sonveil
