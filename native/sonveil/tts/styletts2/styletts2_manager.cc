#include "sonveil/tts/styletts2/styletts2_manager.h"

#include <unordered_set>

#include "sonveil/runtime/audio_converter.h"
#include "sonveil/tts/frontend/english/lexicon_asset_cache.h"
#include "sonveil/tts/frontend/g2p/g2p_model.h"
#include "sonveil/tts/frontend/phoneme_chunker.h"
#include "sonveil/tts/styletts2/styletts2_constants.h"
#include "sonveil/tts/styletts2/styletts2_error.h"
#include "sonveil/tts/styletts2/styletts2_model_store.h"
#include "sonveil/tts/styletts2/styletts2_phonemizer.h"
#include "sonveil/tts/styletts2/styletts2_resource_downloader.h"
#include "sonveil/tts/styletts2/styletts2_synthesizer.h"
#include "sonveil/tts/styletts2/styletts2_text_cleaner.h"

namespace sonveil {

StyleTTS2Manager::StyleTTS2Manager(std::optional<Path> directory, coreml::MLComputeUnits computeUnits)
    : directory_(std::move(directory)), computeUnits_(computeUnits) {}

StyleTTS2Manager::~StyleTTS2Manager() = default;

std::unique_ptr<StyleTTS2Manager> StyleTTS2Manager::downloadAndCreate(std::optional<Path> cacheDirectory,
                                                                     coreml::MLComputeUnits computeUnits,
                                                                     const platform::CancellationToken& cancel) {
  auto manager = std::make_unique<StyleTTS2Manager>(std::move(cacheDirectory), computeUnits);
  manager->initialize(cancel);
  return manager;
}

bool StyleTTS2Manager::isAvailable() const { return parts().synthesizer != nullptr; }

void StyleTTS2Manager::initialize(const platform::CancellationToken& cancel) {
  if (isAvailable()) return;
  logger_.info(
      "StyleTTS2 phonemizer mirrors Kokoro: Misaki lexicon-cache lookup first, BART G2P CoreML for OOV. Pass IPA "
      "directly via synthesize(ipa:...) when you have a higher-quality phonemizer.");
  auto store = std::make_shared<StyleTTS2ModelStore>(directory_, computeUnits_);
  store->loadIfNeeded(cancel);
  parts_.change([&](Parts& p) { p.store = store; });
  StyleTTS2ResourceDownloader::ensureG2PAssets(directory_, nullptr, cancel);
  const Path lexiconFolder = StyleTTS2ResourceDownloader::ensureLexiconCache(cancel);
  G2PModel::shared().ensureModelsAvailable();

  const auto& symbols = StyleTTS2TextCleaner::symbols();
  const std::unordered_set<std::string> allowed(symbols.begin(), symbols.end());
  LexiconAssetCache lexicon;
  LexiconAssetCache::Lexicons maps;
  try {
    lexicon.ensureLoaded(lexiconFolder, allowed);
    maps = lexicon.lexicons();
    logger_.info("Loaded Misaki lexicon cache: " + std::to_string(maps.word.size()) + " lower entries, " +
                 std::to_string(maps.caseSensitive.size()) + " case-sensitive entries");
  } catch (const std::exception& e) {
    logger_.warning("Lexicon cache load failed (" + platform::describe(e) + "); falling back to G2P-only path");
    maps = {};
  }

  Parts ready;
  ready.store = store;
  ready.phonemizer = std::make_shared<const StyleTTS2Phonemizer>(std::move(maps.word), std::move(maps.caseSensitive));
  ready.melExtractor = StyleTTS2MelExtractor::makeDefault();
  ready.synthesizer = std::make_shared<const StyleTTS2Synthesizer>(store);
  parts_.change([&](Parts& p) { p = std::move(ready); });
  logger_.info("StyleTTS2 ready (compute units: " + coreml::unitsLabel(computeUnits_) + ")");
}

StyleTTS2MelExtractor::Result StyleTTS2Manager::loadReferenceMel(const StyleTTS2MelExtractor& extractor,
                                                                 const Path& url, bool requireFrame) const {
  std::vector<float> audio;
  try {
    audio = AudioConverter(static_cast<double>(StyleTTS2Constants::sampleRate)).resampleAudioFile(url);
  } catch (const std::exception& e) {
    throw StyleTTS2Error::unsupportedReferenceAudio(platform::describe(e));
  }
  auto mel = extractor.compute(audio);
  if (requireFrame && mel.frames < 1) {
    throw StyleTTS2Error::unsupportedReferenceAudio("reference audio at " + url.filename().string() +
                                                    " yielded 0 mel frames");
  }
  return mel;
}

std::vector<float> StyleTTS2Manager::synthesize(std::string_view text, const Path& referenceAudio, float alpha,
                                                float beta, uint64_t noiseSeed,
                                                const platform::CancellationToken& cancel) {
  const Parts p = parts();
  if (!p.phonemizer) throw StyleTTS2Error::notInitialized();
  const std::string phonemes = p.phonemizer->phonemize(text, cancel);
  const auto chunks = PhonemeChunker::chunk(phonemes, StyleTTS2Constants::maxPhonemeChunkChars(),
                                            PhonemeChunker::defaultBoundaryPunctuation(), false);
  if (chunks.size() < 2) {
    return synthesizeTokens(StyleTTS2TextCleaner::encode(phonemes, true), referenceAudio, alpha, beta, noiseSeed,
                            cancel);
  }
  if (!p.melExtractor) throw StyleTTS2Error::notInitialized();
  const auto mel = loadReferenceMel(*p.melExtractor, referenceAudio, true);
  std::vector<float> samples;
  for (const auto& chunk : chunks) {
    const auto ids = StyleTTS2TextCleaner::encode(chunk, true);
    if (!p.synthesizer) throw StyleTTS2Error::notInitialized();
    const auto part = p.synthesizer->synthesize(ids, mel.mel, mel.frames, alpha, beta, noiseSeed, cancel);
    samples.insert(samples.end(), part.begin(), part.end());
  }
  return samples;
}

std::vector<float> StyleTTS2Manager::synthesizeIpa(std::string_view ipa, const Path& referenceAudio, float alpha,
                                                   float beta, uint64_t noiseSeed,
                                                   const platform::CancellationToken& cancel) {
  return synthesizeTokens(StyleTTS2TextCleaner::encode(ipa, true), referenceAudio, alpha, beta, noiseSeed, cancel);
}

std::vector<float> StyleTTS2Manager::synthesizeTokens(const std::vector<int32_t>& tokenIds, const Path& referenceAudio,
                                                      float alpha, float beta, uint64_t noiseSeed,
                                                      const platform::CancellationToken& cancel) {
  const Parts p = parts();
  if (!p.melExtractor || !p.synthesizer) throw StyleTTS2Error::notInitialized();
  const auto mel = loadReferenceMel(*p.melExtractor, referenceAudio, true);
  return p.synthesizer->synthesize(tokenIds, mel.mel, mel.frames, alpha, beta, noiseSeed, cancel);
}

std::vector<float> StyleTTS2Manager::synthesizeTokens(const std::vector<int32_t>& tokenIds,
                                                      const std::vector<float>& referenceMel, int referenceMelFrames,
                                                      float alpha, float beta, uint64_t noiseSeed,
                                                      const platform::CancellationToken& cancel) {
  const Parts p = parts();
  if (!p.synthesizer) throw StyleTTS2Error::notInitialized();
  return p.synthesizer->synthesize(tokenIds, referenceMel, referenceMelFrames, alpha, beta, noiseSeed, cancel);
}

StyleTTS2MelExtractor::Result StyleTTS2Manager::referenceMel(const Path& referenceAudio) {
  const Parts p = parts();
  if (!p.melExtractor) throw StyleTTS2Error::notInitialized();
  return loadReferenceMel(*p.melExtractor, referenceAudio, false);
}

void StyleTTS2Manager::cleanup() { parts_.clear(); }

}  // namespace sonveil
