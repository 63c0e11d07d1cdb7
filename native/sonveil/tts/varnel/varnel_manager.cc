#include "sonveil/tts/varnel/varnel_manager.h"

#include <set>
#include <unordered_set>

#include "platform/base/error.h"
#include "sonveil/text/unicode_text.h"
#include "sonveil/tts/frontend/english/english_text_normalizer.h"
#include "sonveil/tts/frontend/g2p/g2p_model.h"
#include "sonveil/tts/frontend/phoneme_chunker.h"
#include "sonveil/tts/kokoro/devezi_rir_resource_downloader.h"
#include "sonveil/tts/varnel/varnel_error.h"
#include "sonveil/tts/varnel/varnel_synthesizer.h"

namespace sonveil {
namespace {

using Downloader = DeveziRirResourceDownloader;
using Phonemizer = DeveziRirEnglishPhonemizer;

bool isLineBreak(const std::string& character) {
  const char32_t c = unicode::firstScalar(character);
  return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

bool isWhiteSpace(const std::string& character) { return unicode::isWhiteSpace(unicode::firstScalar(character)); }

std::shared_ptr<const Phonemizer> bare(std::set<std::string, std::less<>> punctuation) {
  return std::make_shared<const Phonemizer>(Phonemizer::Table{}, Phonemizer::Table{},
                                            std::unordered_map<std::string, std::string>{}, std::move(punctuation));
}

std::vector<std::string> chunksOf(std::string_view phonemes) {
  return PhonemeChunker::chunk(phonemes, VarnelConstants::maxPhonemeLength,
                               PhonemeChunker::defaultBoundaryPunctuation(), true);
}

}  // namespace

VarnelManager::VarnelManager(VarnelVariant variant, std::optional<std::filesystem::path> directory,
                             coreml::MLComputeUnits computeUnits)
    : store_(variant, std::move(directory), computeUnits) {}

void VarnelManager::initialize(const platform::CancellationToken& cancel) {
  store_.loadIfNeeded(cancel);
  if (frontendReady()) return;
  Downloader::ensureG2PAssets(std::nullopt, nullptr, cancel);
  G2PModel::shared().ensureModelsAvailable();
  Downloader::ensureEnglishLexicon(std::nullopt, cancel);
  std::lock_guard lock(mutex_);
  englishFrontendReady_ = true;
}

bool VarnelManager::frontendReady() const {
  std::lock_guard lock(mutex_);
  return englishFrontendReady_;
}

bool VarnelManager::isAvailable() const { return store_.hasModels(); }

void VarnelManager::cleanup() {
  store_.unload();
  std::lock_guard lock(mutex_);
  englishPhonemizer_.reset();
}

std::vector<std::string> VarnelManager::sentences(std::string_view text) {
  std::vector<std::string> stored;
  std::string current;
  std::string previous;  // the last character of the current sentence
  bool skipping = false;
  const auto end = [&] {
    stored.push_back(current);
    current.clear();
    previous.clear();
    skipping = true;
  };
  for (const std::string& character : unicode::characters(text)) {
    if (skipping) {
      if (isWhiteSpace(character) || isLineBreak(character)) continue;
      skipping = false;
    }
    if (isLineBreak(character)) {
      end();
    } else if (isWhiteSpace(character) &&
               (previous == "." || previous == "!" || previous == "?" || previous == "\u2026")) {
      end();
    } else {
      current += character;
      previous = character;
    }
  }
  stored.push_back(current);
  std::vector<std::string> sentences;
  for (const std::string& sentence : stored) {
    std::string trimmed = unicode::trimmingBlanks(sentence);
    if (!trimmed.empty()) sentences.push_back(std::move(trimmed));
  }
  return sentences;
}

std::shared_ptr<const DeveziRirEnglishPhonemizer> VarnelManager::ensureEnglishPhonemizer(
    const platform::CancellationToken& cancel) {
  {
    std::lock_guard lock(mutex_);
    if (englishPhonemizer_) return englishPhonemizer_;
  }
  std::shared_ptr<const DeveziRirVocab> vocab;
  try {
    vocab = store_.vocabulary();
  } catch (const VarnelError& error) {
    logger_.warning("English lexicon unavailable (" + error.description() + "); using BART G2P only");
    return bare({});
  }
  std::set<std::string, std::less<>> punctuation;
  std::unordered_set<std::string> allowed;
  for (const auto& [symbol, id] : vocab->map()) {
    allowed.insert(symbol);
    const char32_t c = unicode::firstScalar(symbol);
    if (!unicode::isLetter(c) && !unicode::isNumber(c) && !unicode::isWhiteSpace(c)) punctuation.insert(symbol);
  }
  const auto folder = Downloader::ensureEnglishLexicon(std::nullopt, cancel);
  if (!folder) return bare(punctuation);
  try {
    englishLexiconCache_.ensureLoaded(*folder, allowed);
  } catch (const std::exception& error) {
    logger_.warning("English lexicon unavailable (" + platform::describe(error) + "); using BART G2P only");
    return bare(punctuation);
  }
  LexiconAssetCache::Lexicons lexicons = englishLexiconCache_.lexicons();
  auto phonemizer = std::make_shared<const Phonemizer>(std::move(lexicons.word), std::move(lexicons.caseSensitive),
                                                       std::unordered_map<std::string, std::string>{},
                                                       std::move(punctuation));
  std::lock_guard lock(mutex_);
  englishPhonemizer_ = phonemizer;
  return phonemizer;
}

std::string VarnelManager::textToPhonemes(std::string_view text, const platform::CancellationToken& cancel) {
  const auto phonemizer = ensureEnglishPhonemizer(cancel);
  const std::string normalized = EnglishTextNormalizer::normalizeForFrontend(text);
  std::string phonemes = phonemizer->phonemize(normalized, [&](const std::string& word) {
    return G2PModel::shared().phonemize(word, cancel);
  });
  phonemes = unicode::replacingAll(std::move(phonemes), "\u027E", "T");
  return unicode::replacingAll(std::move(phonemes), "\u0294", "t");
}

std::string VarnelManager::phonemes(std::string_view text, const platform::CancellationToken& cancel) {
  if (!frontendReady()) throw VarnelError::notInitialized();
  return textToPhonemes(text, cancel);
}

std::vector<float> VarnelManager::synthesizeText(std::string_view text, float speed, std::uint64_t noiseSeed,
                                                 const platform::CancellationToken& cancel) {
  std::vector<std::string> chunks;
  for (const std::string& sentence : sentences(text)) {
    if (!frontendReady()) throw VarnelError::notInitialized();
    for (std::string& chunk : chunksOf(textToPhonemes(sentence, cancel))) chunks.push_back(std::move(chunk));
  }
  return synthesizeChunks(chunks, speed, noiseSeed, cancel);
}

std::vector<float> VarnelManager::synthesizePhonemes(std::string_view phonemes, float speed, std::uint64_t noiseSeed,
                                                     const platform::CancellationToken& cancel) {
  return synthesizeChunks(chunksOf(phonemes), speed, noiseSeed, cancel);
}

std::vector<float> VarnelManager::synthesizeChunks(const std::vector<std::string>& chunks, float speed,
                                                   std::uint64_t noiseSeed, const platform::CancellationToken& cancel) {
  const VarnelModelStore::Models models = store_.models();
  const auto vocab = store_.vocabulary();
  std::vector<float> output;
  for (std::size_t i = 0; i < chunks.size(); ++i) {
    cancel.checkCancelled();
    const std::vector<std::int32_t> ids = vocab->encode(chunks[i]);
    if (ids.size() < 3) continue;
    const std::vector<float> samples =
        VarnelSynthesizer::synthesize(ids, speed, noiseSeed + i, *models.text, *models.acoustic);
    output.insert(output.end(), samples.begin(), samples.end());
  }
  if (output.empty()) throw VarnelError::inputProcessingFailed("no speakable phonemes in input");
  return output;
}

}  // namespace sonveil
