#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/concurrency/cancellation.h"
#include "sonveil/runtime/app_logger.h"
#include "sonveil/tts/frontend/english/devezi_rir_english_phonemizer.h"
#include "sonveil/tts/frontend/english/lexicon_asset_cache.h"
#include "sonveil/tts/varnel/varnel_model_store.h"

namespace sonveil {

// The entry of Varnel synthesis: English text split into sentences, each through the Kokoro
// English front end (lexicon, neural G2P for unknown words) into phonemes, cut into chunks of at
// most 510 scalars, the chunks synthesized one after another with seeds seed, seed + 1, ... and
// joined directly. Safe to share between threads; the lock is never held while the store, a
// downloader or the front end works.
class VarnelManager {
 public:
  static constexpr std::int64_t sampleRate = VarnelConstants::sampleRate;

  VarnelManager(VarnelVariant variant, std::optional<std::filesystem::path> directory,
                coreml::MLComputeUnits computeUnits);

  // Loads the models, then prepares the English front end once.
  void initialize(const platform::CancellationToken& cancel = {});
  bool isAvailable() const;
  // notInitialized for speakable text before initialize(); cancellation between chunks.
  std::vector<float> synthesizeText(std::string_view text, float speed, std::uint64_t noiseSeed,
                                    const platform::CancellationToken& cancel = {});
  // Phonemes in the Varnel vocabulary: no front end, no readiness check, no replacements.
  std::vector<float> synthesizePhonemes(std::string_view phonemes, float speed, std::uint64_t noiseSeed,
                                        const platform::CancellationToken& cancel = {});
  // What the text path speaks for the whole text (no sentence split).
  std::string phonemes(std::string_view text, const platform::CancellationToken& cancel = {});
  // Drops the models and the phonemizer; the front-end assets stay ready.
  void cleanup();

  // Sentences: a line break, or white space after ".", "!", "?" or "…", ends one.
  static std::vector<std::string> sentences(std::string_view text);

  VarnelModelStore& store() { return store_; }

 private:
  std::vector<float> synthesizeChunks(const std::vector<std::string>& chunks, float speed, std::uint64_t noiseSeed,
                                      const platform::CancellationToken& cancel);
  std::shared_ptr<const DeveziRirEnglishPhonemizer> ensureEnglishPhonemizer(const platform::CancellationToken& cancel);
  std::string textToPhonemes(std::string_view text, const platform::CancellationToken& cancel);
  bool frontendReady() const;

  const AppLogger logger_{"VarnelManager"};
  VarnelModelStore store_;
  LexiconAssetCache englishLexiconCache_;

  mutable std::mutex mutex_;
  std::shared_ptr<const DeveziRirEnglishPhonemizer> englishPhonemizer_;
  bool englishFrontendReady_ = false;
};

}  // namespace sonveil
