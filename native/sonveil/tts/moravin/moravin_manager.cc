#include "sonveil/tts/moravin/moravin_manager.h"

#include <unordered_set>

#include "sonveil/hub/retry_policy.h"
#include "sonveil/text/unicode_text.h"
#include "sonveil/tts/frontend/english/lexicon_asset_cache.h"
#include "sonveil/tts/frontend/g2p/g2p_model.h"
#include "sonveil/tts/frontend/phoneme_chunker.h"
#include "sonveil/tts/moravin/moravin_error.h"
#include "sonveil/tts/moravin/moravin_model_store.h"
#include "sonveil/tts/moravin/moravin_symbols.h"
#include "sonveil/tts/moravin/moravin_synthesizer.h"
#include "sonveil/tts/styletts2/styletts2_model_store.h"
#include "sonveil/tts/styletts2/styletts2_phonemizer.h"
#include "sonveil/tts/styletts2/styletts2_resource_downloader.h"

namespace sonveil {

MoravinManager::MoravinManager(MoravinVariant variant, std::optional<Path> directory,
                               coreml::MLComputeUnits computeUnits, float noiseScale, float speed)
    : variant_(variant),
      directory_(std::move(directory)),
      computeUnits_(computeUnits),
      noiseScale_(noiseScale),
      speed_(speed) {}

MoravinManager::~MoravinManager() = default;

std::unique_ptr<MoravinManager> MoravinManager::downloadAndCreate(MoravinVariant variant,
                                                                 std::optional<Path> directory,
                                                                 coreml::MLComputeUnits computeUnits,
                                                                 const platform::CancellationToken& cancel) {
  auto manager = std::make_unique<MoravinManager>(variant, std::move(directory), computeUnits,
                                                  MoravinConstants::defaultNoiseScale, MoravinConstants::defaultSpeed);
  manager->initialize(cancel);
  return manager;
}

bool MoravinManager::isAvailable() const { return parts().synthesizer != nullptr; }

std::shared_ptr<const StyleTTS2Phonemizer> MoravinManager::loadFrontEnd(const platform::CancellationToken& cancel) {
  try {
    StyleTTS2ResourceDownloader::ensureG2PAssets(directory_, nullptr, cancel);
    const Path lexiconFolder = StyleTTS2ResourceDownloader::ensureLexiconCache(cancel);
    G2PModel::shared().ensureModelsAvailable();
    std::unordered_set<std::string> allowed;
    for (char32_t c : MoravinSymbols::symbols()) allowed.insert(unicode::utf8(std::u32string(1, c)));
    LexiconAssetCache lexicon;
    lexicon.ensureLoaded(lexiconFolder, allowed);
    auto maps = lexicon.lexicons();
    const size_t entries = maps.word.size();
    auto phonemizer =
        std::make_shared<const StyleTTS2Phonemizer>(std::move(maps.word), std::move(maps.caseSensitive));
    logger_.info("Moravin " + MoravinVariants::rawValue(variant_) + " ready \u2014 lexicon " + std::to_string(entries) +
                 " entries, compute " + coreml::unitsLabel(computeUnits_));
    return phonemizer;
  } catch (const std::exception& e) {
    if (RetryPolicy::isCancellation(std::current_exception())) throw;
    logger_.warning("English frontend load failed (" + platform::fullFormOf(e) +
                    "); text synthesis unavailable, use synthesize(ipa:). Detail: " + platform::describe(e));
    return std::make_shared<const StyleTTS2Phonemizer>(StyleTTS2Phonemizer::Table{}, StyleTTS2Phonemizer::Table{});
  }
}

void MoravinManager::initialize(const platform::CancellationToken& cancel) {
  if (isAvailable()) return;
  auto store = std::make_shared<MoravinModelStore>(variant_, directory_, computeUnits_);
  store->loadIfNeeded(cancel);
  auto synthesizer = std::make_shared<const MoravinSynthesizer>(store, variant_);
  parts_.change([&](Parts& p) {
    p.store = store;
    p.synthesizer = synthesizer;
  });
  auto phonemizer = loadFrontEnd(cancel);
  parts_.change([&](Parts& p) { p.phonemizer = std::move(phonemizer); });
}

std::vector<float> MoravinManager::synthesize(std::string_view text, uint64_t noiseSeed,
                                              const platform::CancellationToken& cancel) {
  const Parts p = parts();
  if (!p.phonemizer) throw MoravinError::notInitialized();
  std::string ipa;
  try {
    ipa = p.phonemizer->phonemize(text, cancel);
  } catch (const std::exception& e) {
    if (RetryPolicy::isCancellation(std::current_exception())) throw;
    throw MoravinError::phonemizationFailed(platform::fullFormOf(e));
  }
  return synthesizeIpa(ipa, noiseSeed, cancel);
}

int MoravinManager::pauseSamples(std::string_view chunk) {
  const auto characters = unicode::characters(unicode::trimmingBlanks(chunk));
  const std::string last = characters.empty() ? "" : characters.back();
  double seconds = 0.08;
  if (last == "?") seconds = 0.28;
  else if (last == "!") seconds = 0.24;
  else if (last == ".") seconds = 0.22;
  else if (last == ";") seconds = 0.16;
  else if (last == ":") seconds = 0.13;
  else if (last == ",") seconds = 0.09;
  return static_cast<int>(seconds * MoravinConstants::sampleRate);
}

std::vector<float> MoravinManager::synthesizeIpa(std::string_view ipa, uint64_t noiseSeed,
                                                 const platform::CancellationToken& cancel) {
  const Parts p = parts();
  if (!p.synthesizer) throw MoravinError::notInitialized();
  const auto chunks = PhonemeChunker::chunk(ipa, MoravinConstants::maxPhonemeChunkChars,
                                            PhonemeChunker::defaultBoundaryPunctuation(), false);
  if (chunks.empty()) throw MoravinError::inputProcessingFailed("no speakable phonemes in input");
  std::vector<float> output;
  for (size_t i = 0; i < chunks.size(); ++i) {
    const auto ids = MoravinSymbols::intersperse(MoravinSymbols::sequence(chunks[i]));
    if (ids.size() <= 1) continue;
    if (i > 0) output.insert(output.end(), static_cast<size_t>(pauseSamples(chunks[i - 1])), 0.0f);
    const auto samples = p.synthesizer->synthesize(ids, noiseScale_, speed_, noiseSeed + i, cancel);
    output.insert(output.end(), samples.begin(), samples.end());
  }
  if (output.empty()) throw MoravinError::inputProcessingFailed("synthesis produced no audio");
  return output;
}

void MoravinManager::cleanup() { parts_.clear(); }

}  // namespace sonveil
