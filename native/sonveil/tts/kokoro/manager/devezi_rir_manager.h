#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/concurrency/cancellation.h"
#include "sonveil/runtime/app_logger.h"
#include "sonveil/tts/frontend/english/devezi_rir_english_phonemizer.h"
#include "sonveil/tts/frontend/english/lexicon_asset_cache.h"
#include "sonveil/tts/kokoro/manager/devezi_rir_model_store.h"

namespace sonveil {

// The entry of Kokoro synthesis for one language variant: text through the variant's front end
// to phonemes, cut into chunks of at most 510 scalars, each chunk through the acoustic chain of
// the model store with a row of the voice's pack, the chunks joined. Nothing is loaded before
// the first call needs it; initialize() does the loading ahead of time. Safe to share between
// threads; the lock is never held while the store, a downloader or a front end works.
class DeveziRirManager {
 public:
  struct Frontend {
    std::optional<std::string> normalizedText;
    std::string phonemes;
  };

  // With a store given, the directory, compute units and version are the store's own. Compute
  // units default to DeveziRirComputeUnits::defaults().
  explicit DeveziRirManager(DeveziRirVariant variant, std::optional<std::string> defaultVoice = std::nullopt,
                            std::optional<std::filesystem::path> directory = std::nullopt,
                            std::optional<DeveziRirComputeUnits> computeUnits = std::nullopt,
                            std::shared_ptr<DeveziRirModelStore> modelStore = nullptr,
                            DeveziRirVersion version = DeveziRirVersion::legacy);

  // Loads the models, prepares the variant's front end, then reads the given voices in order
  // (the first failure ends the call; packs read before stay cached).
  void initialize(const std::vector<std::string>& preloadVoices = {}, const platform::CancellationToken& cancel = {});
  bool isAvailable() const;
  void setDefaultVoice(std::string voice);
  std::string defaultVoice() const;
  void setMandarinCustomLexicon(MandarinCustomLexicon lexicon);
  // The next English call rebuilds the phonemizer with these overrides.
  void setEnglishCustomLexicon(std::unordered_map<std::string, std::string> lexicon);
  // English phonemes whatever the variant.
  std::string englishPhonemes(std::string_view text, const platform::CancellationToken& cancel = {});
  void prepareEnglishFrontend(const platform::CancellationToken& cancel = {});
  void cleanup();

  // 16-bit mono WAV bytes, not peak-normalized.
  std::vector<std::uint8_t> synthesize(std::string_view text, const std::optional<std::string>& voice = std::nullopt,
                                       float speed = 1.0f, const platform::CancellationToken& cancel = {});
  // Cancellation is checked before each chunk of a text over 510 phoneme scalars.
  DeveziRirSynthesisResult synthesizeDetailed(std::string_view text,
                                              const std::optional<std::string>& voice = std::nullopt,
                                              float speed = 1.0f, const platform::CancellationToken& cancel = {});
  std::string phonemes(std::string_view text, const platform::CancellationToken& cancel = {});
  Frontend resolveFrontend(std::string_view text, const platform::CancellationToken& cancel = {});
  // Never chunked: more than 510 scalars fail with phonemeSequenceTooLong.
  std::vector<std::uint8_t> synthesizeFromPhonemes(const std::string& phonemes,
                                                   const std::optional<std::string>& voice = std::nullopt,
                                                   float speed = 1.0f, const platform::CancellationToken& cancel = {});
  DeveziRirSynthesisResult synthesizeFromPhonemesDetailed(const std::string& phonemes,
                                                          const std::optional<std::string>& voice = std::nullopt,
                                                          float speed = 1.0f,
                                                          const platform::CancellationToken& cancel = {});

  const std::shared_ptr<DeveziRirModelStore>& store() const { return store_; }
  DeveziRirVariant variant() const { return variant_; }

  // Text made only of printable ASCII without digits, Latin, IPA, Greek, phonetic extensions and
  // typographic punctuation: taken as phonemes already.
  static bool looksLikePrecomputedJapaneseIPA(std::string_view text);
  // The phonemes when any of them is a letter, else inputProcessingFailed quoting `text`.
  static std::string nonEmpty(std::string phonemes, std::string_view text);
  // The normalization engine's reading in `language`, or the text unchanged.
  static std::string normalized(std::string_view text, const char* language);

 private:
  DeveziRirSynthesisResult runChain(const std::string& phonemes, std::optional<std::string> normalizedText,
                                    const std::optional<std::string>& voice, float speed,
                                    const platform::CancellationToken& cancel);
  std::string phonemize(std::string_view text, const platform::CancellationToken& cancel);
  std::shared_ptr<const DeveziRirEnglishPhonemizer> ensureEnglishPhonemizer(const platform::CancellationToken& cancel);
  std::vector<std::uint8_t> wav(const DeveziRirSynthesisResult& result) const;

  const AppLogger logger_{"DeveziRirManager"};
  const std::shared_ptr<DeveziRirModelStore> store_;
  const DeveziRirVariant variant_;
  LexiconAssetCache englishLexiconCache_;

  mutable std::mutex mutex_;
  std::string defaultVoice_;
  std::shared_ptr<const DeveziRirEnglishPhonemizer> englishPhonemizer_;
  std::unordered_map<std::string, std::string> englishCustomLexicon_;
  bool englishFrontendReady_ = false;
};

}  // namespace sonveil
