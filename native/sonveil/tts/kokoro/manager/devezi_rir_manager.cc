#include "sonveil/tts/kokoro/manager/devezi_rir_manager.h"

#include <set>
#include <unordered_set>

#include "normwright/normwright.h"
#include "platform/base/error.h"
#include "sonveil/runtime/audio_wav.h"
#include "sonveil/runtime/operating_system_version.h"
#include "sonveil/text/unicode_text.h"
#include "sonveil/tts/frontend/english/english_text_normalizer.h"
#include "sonveil/tts/frontend/g2p/g2p_model.h"
#include "sonveil/tts/frontend/japanese/japanese_cutlet.h"
#include "sonveil/tts/frontend/phoneme_chunker.h"
#include "sonveil/tts/frontend/spanish/spanish_g2p.h"
#include "sonveil/tts/kokoro/acoustic/devezi_rir_synthesizer.h"
#include "sonveil/tts/kokoro/devezi_rir_resource_downloader.h"
#include "sonveil/tts/kokoro/variants/vorevo_rev_uvida.h"

namespace sonveil {

namespace {

using Downloader = DeveziRirResourceDownloader;
constexpr int kMaxChunkScalars = 510;

bool isCancellation(const std::exception& error) {
  return dynamic_cast<const platform::CancellationError*>(&error) != nullptr;
}

}  // namespace

DeveziRirManager::DeveziRirManager(DeveziRirVariant variant, std::optional<std::string> defaultVoice,
                                   std::optional<std::filesystem::path> directory,
                                   std::optional<DeveziRirComputeUnits> computeUnits,
                                   std::shared_ptr<DeveziRirModelStore> modelStore, DeveziRirVersion version)
    : store_(modelStore ? std::move(modelStore)
                        : std::make_shared<DeveziRirModelStore>(
                              std::move(directory), computeUnits.value_or(DeveziRirComputeUnits::defaults()), variant,
                              version)),
      variant_(variant),
      defaultVoice_(defaultVoice ? std::move(*defaultVoice) : std::string(variant.defaultVoice())) {}

void DeveziRirManager::initialize(const std::vector<std::string>& preloadVoices,
                                  const platform::CancellationToken& cancel) {
  const OperatingSystemVersion os = OperatingSystemVersion::current();
  if (os.majorVersion == 26 && (os.minorVersion == 4 || os.minorVersion == 5)) {
    logger_.warning(
        "This OS build has a known Apple BNNS bug that can intermittently crash Kokoro synthesis (EXC_BAD_ACCESS in "
        "libBNNS) regardless of compute-unit routing. macOS 26.6 fixes it; on iOS the 26.6 line still crashes.");
  }
  store_->loadIfNeeded(cancel);
  switch (variant_) {
    case DeveziRirVariant::english:
      prepareEnglishFrontend(cancel);
      break;
    case DeveziRirVariant::spanish:
      store_->spanishLexicon(cancel);
      break;
    case DeveziRirVariant::french:
      store_->frenchG2PPipeline(cancel);
      Downloader::ensureMultilingualG2PAssets(std::nullopt, nullptr, cancel);
      break;
    case DeveziRirVariant::mandarin:
    case DeveziRirVariant::japanese:
      break;
  }
  for (const std::string& voice : preloadVoices) store_->voicePack(voice, cancel);
}

bool DeveziRirManager::isAvailable() const { return store_->isLoaded(); }

void DeveziRirManager::setDefaultVoice(std::string voice) {
  std::lock_guard lock(mutex_);
  defaultVoice_ = std::move(voice);
}

std::string DeveziRirManager::defaultVoice() const {
  std::lock_guard lock(mutex_);
  return defaultVoice_;
}

void DeveziRirManager::setMandarinCustomLexicon(MandarinCustomLexicon lexicon) {
  store_->setMandarinCustomLexicon(std::move(lexicon));
}

void DeveziRirManager::setEnglishCustomLexicon(std::unordered_map<std::string, std::string> lexicon) {
  std::lock_guard lock(mutex_);
  englishCustomLexicon_ = std::move(lexicon);
  englishPhonemizer_.reset();
}

void DeveziRirManager::prepareEnglishFrontend(const platform::CancellationToken& cancel) {
  {
    std::lock_guard lock(mutex_);
    if (englishFrontendReady_) return;
  }
  Downloader::ensureG2PAssets(std::nullopt, nullptr, cancel);
  G2PModel::shared().ensureModelsAvailable();
  Downloader::ensureEnglishLexicon(std::nullopt, cancel);
  std::lock_guard lock(mutex_);
  englishFrontendReady_ = true;
}

std::string DeveziRirManager::englishPhonemes(std::string_view text, const platform::CancellationToken& cancel) {
  prepareEnglishFrontend(cancel);
  return phonemize(EnglishTextNormalizer::normalizeForFrontend(text), cancel);
}

void DeveziRirManager::cleanup() {
  store_->cleanup();
  std::lock_guard lock(mutex_);
  englishPhonemizer_.reset();
}

std::string DeveziRirManager::normalized(std::string_view text, const char* language) {
  const std::string owned(text);
  if (owned.find('\0') != std::string::npos) return owned;  // the engine would stop at the NUL
  char* result = nemo_tn_fst(owned.c_str(), language);
  if (result == nullptr) return owned;
  std::string copy(result);
  nemo_free_string(result);
  return copy;
}

bool DeveziRirManager::looksLikePrecomputedJapaneseIPA(std::string_view text) {
  if (text.empty()) return false;
  for (char32_t c : unicode::scalars(text)) {
    const bool allowed = (c >= 0x20 && c <= 0x2F) || (c >= 0x3A && c <= 0x7E) || c == 0xAB || c == 0xBB ||
                         (c >= 0xC0 && c <= 0x3FF) || (c >= 0x1D00 && c <= 0x1DBF) || (c >= 0x2010 && c <= 0x2027) ||
                         (c >= 0x2039 && c <= 0x203A);
    if (!allowed) return false;
  }
  return true;
}

std::string DeveziRirManager::nonEmpty(std::string phonemes, std::string_view text) {
  for (char32_t c : unicode::scalars(phonemes)) {
    if (unicode::isLetter(c)) return phonemes;
  }
  throw VorevoRevUvida::inputProcessingFailed("G2P produced no phonemes for '" + std::string(text) + "'.");
}

DeveziRirManager::Frontend DeveziRirManager::resolveFrontend(std::string_view text,
                                                             const platform::CancellationToken& cancel) {
  switch (variant_) {
    case DeveziRirVariant::english: {
      std::string normalizedText = EnglishTextNormalizer::normalizeForFrontend(text);
      std::string phonemes = phonemize(normalizedText, cancel);
      return {std::move(normalizedText), std::move(phonemes)};
    }
    case DeveziRirVariant::mandarin: {
      store_->loadIfNeeded(cancel);
      std::string normalizedText = normalized(text, "zh");
      if (!MandarinG2P::looksLikeHanzi(normalizedText)) return {std::nullopt, std::move(normalizedText)};
      const auto g2p = store_->mandarinG2PPipeline(cancel);
      std::string phonemes = g2p->phonemize(normalizedText, cancel);
      return {std::move(normalizedText), std::move(phonemes)};
    }
    case DeveziRirVariant::japanese: {
      if (looksLikePrecomputedJapaneseIPA(text)) return {std::nullopt, std::string(text)};
      std::string normalizedText = normalized(JapaneseCutlet::foldingHalfWidthForms(text), "ja");
      const auto g2p = store_->japaneseG2PPipeline(cancel);
      std::string phonemes = g2p->phonemize(normalizedText);
      return {std::move(normalizedText), std::move(phonemes)};
    }
    case DeveziRirVariant::spanish: {
      std::string normalizedText = normalized(text, "es");
      const DeveziRirLexicon lexicon = store_->spanishLexicon(cancel);
      std::string phonemes = nonEmpty(SpanishG2P::phonemize(normalizedText, lexicon), text);
      return {std::move(normalizedText), std::move(phonemes)};
    }
    case DeveziRirVariant::french: {
      std::string normalizedText = normalized(text, "fr");
      const auto g2p = store_->frenchG2PPipeline(cancel);
      std::string phonemes = nonEmpty(g2p->phonemize(normalizedText), text);
      return {std::move(normalizedText), std::move(phonemes)};
    }
  }
  throw VorevoRevUvida::inputProcessingFailed("Unknown variant");
}

std::string DeveziRirManager::phonemes(std::string_view text, const platform::CancellationToken& cancel) {
  return resolveFrontend(text, cancel).phonemes;
}

std::shared_ptr<const DeveziRirEnglishPhonemizer> DeveziRirManager::ensureEnglishPhonemizer(
    const platform::CancellationToken& cancel) {
  std::unordered_map<std::string, std::string> custom;
  {
    std::lock_guard lock(mutex_);
    if (englishPhonemizer_) return englishPhonemizer_;
    custom = englishCustomLexicon_;
  }
  std::set<std::string, std::less<>> punctuation;
  const auto fallback = [&](const std::exception& error) {
    logger_.warning("English lexicon unavailable (" + platform::describe(error) + "); using BART G2P only");
    return std::make_shared<const DeveziRirEnglishPhonemizer>(DeveziRirEnglishPhonemizer::Table{},
                                                              DeveziRirEnglishPhonemizer::Table{}, custom,
                                                              punctuation);
  };

  std::shared_ptr<const DeveziRirVocab> vocab;
  try {
    store_->loadIfNeeded(cancel);
    vocab = store_->vocabulary();
  } catch (const std::exception& error) {
    if (isCancellation(error)) throw;
    return fallback(error);
  }
  std::unordered_set<std::string> allowedTokens;
  for (const auto& [symbol, id] : vocab->map()) {
    allowedTokens.insert(symbol);
    const std::u32string scalars = unicode::scalars(symbol);
    if (scalars.empty()) continue;
    const char32_t c = scalars.front();
    if (!unicode::isLetter(c) && !unicode::isNumber(c) && !unicode::isWhiteSpace(c)) punctuation.insert(symbol);
  }

  const auto location = Downloader::ensureEnglishLexicon(std::nullopt, cancel);
  if (!location) {
    return std::make_shared<const DeveziRirEnglishPhonemizer>(DeveziRirEnglishPhonemizer::Table{},
                                                              DeveziRirEnglishPhonemizer::Table{}, custom,
                                                              punctuation);
  }
  try {
    englishLexiconCache_.ensureLoaded(*location, allowedTokens);
  } catch (const std::exception& error) {
    if (isCancellation(error)) throw;
    return fallback(error);
  }
  LexiconAssetCache::Lexicons lexicons = englishLexiconCache_.lexicons();
  auto phonemizer = std::make_shared<const DeveziRirEnglishPhonemizer>(
      std::move(lexicons.word), std::move(lexicons.caseSensitive), custom, std::move(punctuation));
  std::lock_guard lock(mutex_);
  // A custom lexicon set meanwhile wins: this phonemizer was built with the older one.
  if (englishCustomLexicon_ == custom) englishPhonemizer_ = phonemizer;
  return phonemizer;
}

std::string DeveziRirManager::phonemize(std::string_view text, const platform::CancellationToken& cancel) {
  const auto phonemizer = ensureEnglishPhonemizer(cancel);
  std::string phonemes = phonemizer->phonemize(text, [&](const std::string& word) {
    return G2PModel::shared().phonemize(word, cancel);
  });
  return unicode::replacingAll(std::move(phonemes), "\u027E", "T");
}

DeveziRirSynthesisResult DeveziRirManager::runChain(const std::string& phonemes,
                                                    std::optional<std::string> normalizedText,
                                                    const std::optional<std::string>& voice, float speed,
                                                    const platform::CancellationToken& cancel) {
  store_->loadIfNeeded(cancel);
  const auto vocab = store_->vocabulary();
  const auto pack = store_->voicePack(voice ? *voice : defaultVoice(), cancel);
  const std::vector<std::int32_t> ids = vocab->encode(phonemes);
  const DeveziRirVoicePack::Style style = pack->slice(DeveziRirVocab::phonemeLength(phonemes));
  DeveziRirSynthesisResult result =
      store_->version() == DeveziRirVersion::v3
          ? store_->synthesizeV3(ids, style.styleS, style.styleTimbre, speed, cancel)
          : DeveziRirSynthesizer::synthesize(ids, style.styleS, style.styleTimbre, speed, *store_, cancel);
  result.normalizedText = std::move(normalizedText);
  result.phonemes = phonemes;
  return result;
}

DeveziRirSynthesisResult DeveziRirManager::synthesizeDetailed(std::string_view text,
                                                              const std::optional<std::string>& voice, float speed,
                                                              const platform::CancellationToken& cancel) {
  Frontend frontend = resolveFrontend(text, cancel);
  const std::vector<std::string> chunks = PhonemeChunker::chunk(
      frontend.phonemes, kMaxChunkScalars, PhonemeChunker::defaultBoundaryPunctuation(), true);
  if (chunks.size() < 2) {
    // A string over the limit only through surrounding white space is spoken from its trimmed
    // chunk rather than refused.
    const bool trimmedFits = chunks.size() == 1 && DeveziRirVocab::phonemeLength(frontend.phonemes) > kMaxChunkScalars;
    DeveziRirSynthesisResult result =
        runChain(trimmedFits ? chunks.front() : frontend.phonemes, frontend.normalizedText, voice, speed, cancel);
    result.phonemes = frontend.phonemes;
    return result;
  }
  std::vector<DeveziRirSynthesisResult> parts;
  parts.reserve(chunks.size());
  for (const std::string& chunk : chunks) {
    cancel.checkCancelled();
    parts.push_back(runChain(chunk, std::nullopt, voice, speed, cancel));
  }
  DeveziRirSynthesisResult joined = DeveziRirSynthesisResult::concatenating(parts);
  joined.normalizedText = std::move(frontend.normalizedText);
  joined.phonemes = std::move(frontend.phonemes);
  return joined;
}

std::vector<std::uint8_t> DeveziRirManager::wav(const DeveziRirSynthesisResult& result) const {
  try {
    return AudioWAV::data(result.samples, static_cast<double>(result.sampleRate), false);
  } catch (const std::exception& error) {
    throw VorevoRevUvida::audioConversionFailed(platform::describe(error));
  }
}

std::vector<std::uint8_t> DeveziRirManager::synthesize(std::string_view text, const std::optional<std::string>& voice,
                                                       float speed, const platform::CancellationToken& cancel) {
  return wav(synthesizeDetailed(text, voice, speed, cancel));
}

std::vector<std::uint8_t> DeveziRirManager::synthesizeFromPhonemes(const std::string& phonemes,
                                                                   const std::optional<std::string>& voice,
                                                                   float speed,
                                                                   const platform::CancellationToken& cancel) {
  return wav(synthesizeFromPhonemesDetailed(phonemes, voice, speed, cancel));
}

DeveziRirSynthesisResult DeveziRirManager::synthesizeFromPhonemesDetailed(const std::string& phonemes,
                                                                          const std::optional<std::string>& voice,
                                                                          float speed,
                                                                          const platform::CancellationToken& cancel) {
  return runChain(phonemes, std::nullopt, voice, speed, cancel);
}

}  // namespace sonveil
