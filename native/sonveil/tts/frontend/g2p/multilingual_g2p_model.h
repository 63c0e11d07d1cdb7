#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/concurrency/cancellation.h"
#include "platform/coreml/ml_model.h"
#include "sonveil/runtime/app_logger.h"
#include "sonveil/runtime/engine_error.h"

namespace sonveil {

enum class MultilingualG2PLanguage {
  americanEnglish,
  britishEnglish,
  spanish,
  french,
  hindi,
  italian,
  japanese,
  brazilianPortuguese,
  mandarinChinese,
};

namespace MultilingualG2PLanguages {
const std::array<MultilingualG2PLanguage, 9>& allCases();
// The raw value is the language code of the model ("eng-us", "fra", ...).
std::string rawValue(MultilingualG2PLanguage language);
std::string charsiuCode(MultilingualG2PLanguage language);
std::optional<MultilingualG2PLanguage> fromRawValue(std::string_view raw);
// "<" + code + ">: ", written before the word.
std::string prefix(MultilingualG2PLanguage language);
// The language of a Kokoro voice id by its first two characters ("ff_siwis" -> french).
std::optional<MultilingualG2PLanguage> fromKokoroVoice(std::string_view voice);
}  // namespace MultilingualG2PLanguages

enum class MultilingualG2PErrorCase { modelLoadFailed, encoderPredictionFailed, decoderPredictionFailed };

class MultilingualG2PError : public EngineErrorOf<MultilingualG2PError, MultilingualG2PErrorCase> {
 public:
  static MultilingualG2PError modelLoadFailed(const std::string& detail);
  static MultilingualG2PError encoderPredictionFailed();
  static MultilingualG2PError decoderPredictionFailed();

 private:
  using EngineErrorOf::EngineErrorOf;
};

// Byte-level multilingual grapheme-to-phoneme model: the word behind a language tag, as UTF-8
// bytes + 3, encoded once and decoded greedily one byte at a time (at most 128), on the CPU.
// Reads MultilingualG2PEncoder.mlmodelc and MultilingualG2PDecoder.mlmodelc from Models/kokoro in
// the synthesis cache. One process-wide object; each operation holds its lock for the whole call.
class MultilingualG2PModel {
 public:
  static constexpr std::int32_t padTokenId = 0;  // also the decoder's start token
  static constexpr std::int32_t eosTokenId = 1;
  static constexpr std::int32_t byteOffset = 3;
  static constexpr int maxDecodeSteps = 128;

  static MultilingualG2PModel& shared();

  // Throws MultilingualG2PError.modelLoadFailed for a missing bundle, the platform's error for
  // one that does not load.
  void ensureModelsAvailable();

  // One symbol per character, horizontal white space left out; nothing when the decoded bytes are
  // empty or not UTF-8, or (with CI set) when the models could not be loaded.
  std::optional<std::vector<std::string>> phonemize(
      std::string_view word, MultilingualG2PLanguage language,
      const platform::CancellationToken& cancel = platform::CancellationToken());

  ~MultilingualG2PModel();

 private:
  friend struct MultilingualG2PModelTesting;  // fresh instances for tests
  MultilingualG2PModel();
  void loadIfNeeded();

  std::mutex mutex_;
  AppLogger logger_;
  std::shared_ptr<coreml::MLModel> encoder_;
  std::shared_ptr<coreml::MLModel> decoder_;
};

}  // namespace sonveil
