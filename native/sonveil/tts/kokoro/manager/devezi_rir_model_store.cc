#include "sonveil/tts/kokoro/manager/devezi_rir_model_store.h"

#include "platform/base/error.h"
#include "sonveil/hub/model_loader.h"
#include "sonveil/runtime/operating_system_version.h"
#include "sonveil/runtime/timing_text.h"
#include "sonveil/runtime/tts_types.h"
#include "sonveil/tts/frontend/file_contents.h"
#include "sonveil/tts/frontend/g2p/multilingual_g2p_model.h"
#include "sonveil/tts/kokoro/devezi_rir_resource_downloader.h"
#include "sonveil/tts/kokoro/devezi_rir_v3_assets.h"
#include "sonveil/tts/kokoro/mandarin/mandarin_bert_tokenizer.h"
#include "sonveil/tts/kokoro/mandarin/mandarin_jieba_hmm.h"
#include "sonveil/tts/kokoro/mandarin/mandarin_pinyin_dict.h"
#include "sonveil/tts/kokoro/mandarin/mandarin_polyphone_catalog.h"
#include "sonveil/tts/kokoro/variants/vorevo_rev_uvida.h"

namespace sonveil {
namespace fs = std::filesystem;

namespace {

using Downloader = DeveziRirResourceDownloader;
constexpr auto kSpanishLexiconRetryDelay = std::chrono::seconds(300);

}  // namespace

DeveziRirModelStore::DeveziRirModelStore(std::optional<fs::path> directory, DeveziRirComputeUnits computeUnits,
                                         DeveziRirVariant variant, DeveziRirVersion version)
    : version_(version), directory_(std::move(directory)), computeUnits_(computeUnits), variant_(variant) {}

DeveziRirModelStore::~DeveziRirModelStore() {
  std::lock_guard lock(mutex_);
  if (loadingTask_) loadingTask_->cancel.cancel();
}

bool DeveziRirModelStore::isLoadedLocked() const {
  if (version_ == DeveziRirVersion::v3) return v3Pipeline_ && vocab_;
  return models_.size() == DeveziRirStage::allCases().size() && vocab_;
}

bool DeveziRirModelStore::isLoaded() const {
  std::lock_guard lock(mutex_);
  return isLoadedLocked();
}

std::optional<fs::path> DeveziRirModelStore::repoDirectory() const {
  std::lock_guard lock(mutex_);
  return repoDirectory_;
}

void DeveziRirModelStore::loadIfNeeded(const platform::CancellationToken& cancel) {
  std::unique_lock lock(mutex_);
  if (isLoadedLocked()) return;
  if (loadingTask_) {
    const std::shared_future<void> running = loadingTask_->done;
    lock.unlock();
    while (running.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready) cancel.checkCancelled();
    running.get();
    return;
  }
  auto task = std::make_shared<LoadTask>();
  std::promise<void> promise;
  task->done = promise.get_future().share();
  loadingTask_ = task;
  lock.unlock();

  try {
    loadModels(task->cancel);
    promise.set_value();
  } catch (...) {
    promise.set_exception(std::current_exception());
  }
  lock.lock();
  if (loadingTask_ == task) loadingTask_.reset();
  lock.unlock();
  task->done.get();
}

void DeveziRirModelStore::loadModels(const platform::CancellationToken& cancel) {
  if (version_ == DeveziRirVersion::v3) loadV3(cancel);
  else loadLegacy(cancel);
}

void DeveziRirModelStore::loadLegacy(const platform::CancellationToken& cancel) {
  const fs::path folder = Downloader::ensureModels(variant_, directory_, nullptr, cancel);
  logger_.info("Loading 7 DeveziRir CoreML models from " + folder.string() + "...");
  const auto start = std::chrono::steady_clock::now();
  const ModelLoader::FileErrors errors{
      [](const std::string& name) { return std::make_exception_ptr(VorevoRevUvida::modelNotLoaded(name)); }};
  std::map<DeveziRirStage::Case, std::shared_ptr<coreml::MLModel>> loaded;
  for (DeveziRirStage stage : DeveziRirStage::allCases()) {
    const std::string name(stage.bundleName());
    coreml::MLModelConfiguration configuration = ModelLoader::configuration(computeUnits_.forStage(stage));
    configuration.allowLowPrecisionAccumulationOnGPU = true;
    const auto modelStart = std::chrono::steady_clock::now();
    loaded[stage] = ModelLoader::openFile(folder, name, configuration, errors);
    logger_.info("  loaded " + name + " in " + decimalText(millisecondsSince(modelStart), 0) + " ms");
  }
  logger_.info("All 7 DeveziRir models loaded in " + decimalText(millisecondsSince(start) / 1000, 2) + "s");
  auto vocab = std::make_shared<const DeveziRirVocab>(DeveziRirVocab::load(folder / "vocab.json"));
  logger_.info("Loaded vocab (" + std::to_string(vocab->map().size()) + " entries)");

  {
    std::lock_guard lock(mutex_);
    cancel.checkCancelled();  // under the lock, so cleanup() cannot slip in between
    models_ = std::move(loaded);
    vocab_ = std::move(vocab);
    repoDirectory_ = folder;
  }
  voicePack(std::string(variant_.defaultVoice()), cancel);
}

void DeveziRirModelStore::loadV3(const platform::CancellationToken& cancel) {
  if (OperatingSystemVersion::current() < OperatingSystemVersion{15, 0, 0}) {
    throw VorevoRevUvida::inputProcessingFailed("ANE-v3 requires macOS 15 / iOS 18 or newer");
  }
  if (!DeveziRirV3Assets::supports(variant_)) {
    throw VorevoRevUvida::inputProcessingFailed("ANE-v3 currently supports English, Japanese and Mandarin");
  }
  if (computeUnits_ != DeveziRirComputeUnits::defaults() && computeUnits_ != DeveziRirComputeUnits::aneTailGpu()) {
    throw VorevoRevUvida::inputProcessingFailed(
        "ANE-v3 uses its validated hybrid ANE/GPU routing; use default compute units");
  }
  const fs::path root = DeveziRirV3Assets::ensure(variant_, directory_, cancel);
  auto vocab = std::make_shared<const DeveziRirVocab>(DeveziRirVocab::load(root / "vocab.json"));
  const std::string voice(variant_.defaultVoice());
  auto pack = std::make_shared<const DeveziRirVoicePack>(
      DeveziRirVoicePack::load(DeveziRirV3Assets::ensureVoice(voice, variant_, root, cancel)));
  auto pipeline = std::make_shared<DeveziRirV3Pipeline>(root / "base", root / "fast", root / "decoder");

  std::lock_guard lock(mutex_);
  cancel.checkCancelled();
  v3Pipeline_ = std::move(pipeline);
  vocab_ = std::move(vocab);
  voicePacks_[voice] = std::move(pack);
  repoDirectory_ = root;
}

std::shared_ptr<coreml::MLModel> DeveziRirModelStore::model(DeveziRirStage stage) {
  std::lock_guard lock(mutex_);
  const auto it = models_.find(stage);
  if (it == models_.end()) throw VorevoRevUvida::modelNotLoaded(std::string(stage.bundleName()));
  return it->second;
}

std::shared_ptr<const DeveziRirVocab> DeveziRirModelStore::vocabulary() const {
  std::lock_guard lock(mutex_);
  if (!vocab_) throw VorevoRevUvida::modelNotLoaded("vocab.json");
  return vocab_;
}

std::shared_ptr<const DeveziRirVoicePack> DeveziRirModelStore::voicePack(const std::string& name,
                                                                         const platform::CancellationToken& cancel) {
  fs::path repo;
  {
    std::lock_guard lock(mutex_);
    if (const auto it = voicePacks_.find(name); it != voicePacks_.end()) return it->second;
    if (!repoDirectory_) throw VorevoRevUvida::modelNotLoaded("voice pack (repo not initialized)");
    repo = *repoDirectory_;
  }
  const fs::path file = version_ == DeveziRirVersion::v3
                            ? DeveziRirV3Assets::ensureVoice(name, variant_, repo, cancel)
                            : Downloader::ensureVoicePack(name, repo, variant_, cancel);
  auto pack = std::make_shared<const DeveziRirVoicePack>(DeveziRirVoicePack::load(file));
  {
    std::lock_guard lock(mutex_);
    voicePacks_[name] = pack;
  }
  logger_.info("Loaded voice pack '" + name + "'");
  return pack;
}

DeveziRirSynthesisResult DeveziRirModelStore::synthesizeV3(std::span<const std::int32_t> inputIds,
                                                           std::span<const float> styleS,
                                                           std::span<const float> styleTimbre, float speed,
                                                           const platform::CancellationToken& cancel) {
  std::shared_ptr<DeveziRirV3Pipeline> pipeline;
  {
    std::lock_guard lock(mutex_);
    pipeline = v3Pipeline_;
  }
  if (!pipeline) throw VorevoRevUvida::modelNotLoaded("ANE-v3");
  std::vector<float> style(styleTimbre.begin(), styleTimbre.end());
  style.insert(style.end(), styleS.begin(), styleS.end());
  // The pipeline's own lock serializes the runs of this store.
  return resultOfV3(pipeline->synthesize(inputIds, style, speed, cancel), inputIds);
}

DeveziRirSynthesisResult DeveziRirModelStore::resultOfV3(const DeveziRirV3Pipeline::Result& result,
                                                         std::span<const std::int32_t> inputIds) {
  DeveziRirSynthesisResult out;
  out.samples = result.samples;
  out.sampleRate = 24000;
  out.encoderTokens = static_cast<std::int64_t>(inputIds.size());
  out.acousticFrames = result.acousticFrames;
  out.inputIds.assign(inputIds.begin(), inputIds.end());
  out.predictedDurations = result.predictedDurations;
  out.usedFastVocoder = result.usedFastVocoder;
  const auto entry = [&](const std::string& key) {
    const auto it = result.timings.find(key);
    return it == result.timings.end() ? 0.0 : it->second;
  };
  for (const auto& [key, ms] : result.timings) {
    if (key == "Albert" || key.starts_with("Albert_")) out.timings.albert += ms;
    if (key.starts_with("Decoder_")) out.timings.decoder += ms;
  }
  out.timings.postAlbert = entry("PostAlbert");
  out.timings.alignment = entry("Alignment");
  out.timings.prosody = entry("Prosody");
  out.timings.noise = entry("Noise");
  out.timings.vocoder = entry("Vocoder");
  out.timings.tail = entry("Tail");
  out.timings.nativeSource = entry("NativeSource");
  out.timings.generator = entry("SourceGenerator");
  return out;
}

std::shared_ptr<const MandarinG2P> DeveziRirModelStore::mandarinG2PPipeline(const platform::CancellationToken& cancel) {
  fs::path repo;
  {
    std::lock_guard lock(mutex_);
    if (mandarinG2P_) return mandarinG2P_;
    if (variant_ != DeveziRirVariant::mandarin) {
      throw VorevoRevUvida::inputProcessingFailed("Mandarin G2P requested on a non-mandarin store");
    }
    if (!repoDirectory_) throw VorevoRevUvida::modelNotLoaded("Mandarin G2P (repo not initialized)");
    repo = *repoDirectory_;
  }
  const fs::path assets = Downloader::ensureMandarinG2P(repo, nullptr, cancel);
  auto singles = MandarinPinyinDict::parseSingles(readFileContents(assets / "pinyin_single.bin"));
  auto phrases = MandarinPinyinDict::parsePhrases(readFileContents(assets / "pinyin_phrases.bin"));
  MandarinPinyinDict dict(std::move(phrases), std::move(singles));

  std::optional<MandarinJiebaHmm> segmenter;
  if (const auto folder = Downloader::ensureMandarinJiebaHmm(repo, cancel)) {
    try {
      MandarinJiebaHmmTables tables = MandarinJiebaHmmTables::load(*folder);
      logger_.info("Loaded jieba HMM tables (emit chars=" + std::to_string(tables.emit().size()) + ")");
      segmenter.emplace(std::move(tables));
    } catch (const std::exception& error) {
      logger_.warning("Jieba HMM tables failed to parse (" + platform::describe(error) +
                      "); HMM segmentation disabled.");
    }
  }
  std::shared_ptr<MandarinG2pwModel> g2pw = loadG2pwIfAvailable(repo, cancel);

  const std::size_t phraseCount = dict.phrases().size();
  const std::size_t singleCount = dict.singles().size();
  const bool jieba = segmenter.has_value();
  auto g2p = std::make_shared<MandarinG2P>(std::move(dict), std::move(segmenter), g2pw);
  std::lock_guard lock(mutex_);
  g2p->setCustomLexicon(mandarinCustomLexicon_);
  mandarinG2P_ = g2p;
  logger_.info("Loaded Mandarin G2P (phrases=" + std::to_string(phraseCount) + ", singles=" + std::to_string(singleCount) +
               ", jieba=" + (jieba ? "true" : "false") + ", g2pw=" + (g2pw ? "on" : "off") + ")");
  return g2p;
}

std::shared_ptr<MandarinG2pwModel> DeveziRirModelStore::loadG2pwIfAvailable(const fs::path& repoDirectory,
                                                                           const platform::CancellationToken& cancel) {
  const auto folder = Downloader::ensureMandarinG2pw(repoDirectory, cancel);
  if (!folder) return nullptr;
  try {
    MandarinBertTokenizer tokenizer = MandarinBertTokenizer::load(*folder / "vocab.txt");
    MandarinPolyphoneCatalog catalog(readUtf8FileContents(*folder / "POLYPHONIC_CHARS.txt"));
    auto model = ModelLoader::open(*folder / "g2pw.mlmodelc",
                                   ModelLoader::configuration(coreml::MLComputeUnits::cpuAndNeuralEngine));
    return std::make_shared<MandarinG2pwModel>(std::move(model), std::move(tokenizer), std::move(catalog), 512);
  } catch (const std::exception& error) {
    logger_.info("g2pW load failed (" + platform::describe(error) + ") \u2014 Mandarin G2P will run dict-only");
    return nullptr;
  }
}

std::shared_ptr<JapaneseG2P> DeveziRirModelStore::japaneseG2PPipeline(const platform::CancellationToken& cancel) {
  fs::path repo;
  {
    std::lock_guard lock(mutex_);
    if (japaneseG2P_) return japaneseG2P_;
    if (variant_ != DeveziRirVariant::japanese) {
      throw VorevoRevUvida::inputProcessingFailed("Japanese G2P requested on a non-japanese store");
    }
    if (repoDirectory_) repo = *repoDirectory_;
  }
  if (repo.empty()) {
    const fs::path base = directory_ ? *directory_ : TtsCacheDirectory::ensure() / "Models";
    repo = base / "kokoro-82m-coreml" / "ANE-ja";
  }
  const fs::path assets = Downloader::ensureJapaneseG2P(repo, cancel);
  auto g2p = std::make_shared<JapaneseG2P>(assets);
  {
    std::lock_guard lock(mutex_);
    japaneseG2P_ = g2p;
  }
  logger_.info("Loaded Japanese G2P (MeCab + Cutlet)");
  return g2p;
}

std::shared_ptr<FrenchG2P> DeveziRirModelStore::frenchG2PPipeline(const platform::CancellationToken& cancel) {
  {
    std::lock_guard lock(mutex_);
    if (frenchG2P_) return frenchG2P_;
    if (variant_ != DeveziRirVariant::french) {
      throw VorevoRevUvida::inputProcessingFailed("French G2P requested on a non-french store");
    }
  }
  DeveziRirLexicon lexicon = DeveziRirLexicon::load(Downloader::ensureLexiconCache("fr_lexicon_cache.json"));
  const std::size_t entries = lexicon.lower().size();
  auto g2p = std::make_shared<FrenchG2P>(std::move(lexicon), [](const std::string& word) -> std::optional<std::string> {
    Downloader::ensureMultilingualG2PAssets();
    const auto tokens = MultilingualG2PModel::shared().phonemize(word, MultilingualG2PLanguage::french);
    if (!tokens) return std::nullopt;
    std::string joined;
    for (const auto& token : *tokens) joined += token;
    return joined;
  });
  {
    std::lock_guard lock(mutex_);
    frenchG2P_ = g2p;
  }
  logger_.info("Loaded French G2P (" + std::to_string(entries) + " lexicon entries)");
  return g2p;
}

DeveziRirLexicon DeveziRirModelStore::spanishLexicon(const platform::CancellationToken& cancel) {
  {
    std::lock_guard lock(mutex_);
    if (spanishLexiconCache_) return *spanishLexiconCache_;
    if (spanishLexiconRetryAfter_ && now() < *spanishLexiconRetryAfter_) return DeveziRirLexicon::empty();
  }
  try {
    DeveziRirLexicon lexicon = DeveziRirLexicon::load(Downloader::ensureLexiconCache("es_lexicon_cache.json", std::nullopt, cancel));
    std::lock_guard lock(mutex_);
    spanishLexiconCache_ = lexicon;
    logger_.info("Loaded Spanish lexicon (" + std::to_string(lexicon.lower().size()) + " exceptions)");
    return lexicon;
  } catch (const platform::CancellationError&) {
    throw;
  } catch (const std::exception& error) {
    logger_.warning("Spanish lexicon unavailable (" + platform::describe(error) + "); using spelling rules only");
    std::lock_guard lock(mutex_);
    spanishLexiconRetryAfter_ = now() + kSpanishLexiconRetryDelay;
    return DeveziRirLexicon::empty();
  }
}

void DeveziRirModelStore::setMandarinCustomLexicon(MandarinCustomLexicon lexicon) {
  std::lock_guard lock(mutex_);
  mandarinCustomLexicon_ = std::move(lexicon);
  if (mandarinG2P_) {
    // Copies already handed out keep phonemizing undisturbed; the next request gets this one.
    auto updated = std::make_shared<MandarinG2P>(*mandarinG2P_);
    updated->setCustomLexicon(mandarinCustomLexicon_);
    mandarinG2P_ = std::move(updated);
  }
}

void DeveziRirModelStore::cleanup() {
  std::lock_guard lock(mutex_);
  if (loadingTask_) loadingTask_->cancel.cancel();
  v3Pipeline_.reset();
  vocab_.reset();
  repoDirectory_.reset();
  mandarinG2P_.reset();
  japaneseG2P_.reset();
  frenchG2P_.reset();
  spanishLexiconCache_.reset();
  spanishLexiconRetryAfter_.reset();
  models_.clear();
  voicePacks_.clear();
}

void DeveziRirModelStore::setClockForTesting(Clock clock) {
  std::lock_guard lock(mutex_);
  clock_ = std::move(clock);
}

std::chrono::steady_clock::time_point DeveziRirModelStore::now() const {
  return clock_ ? clock_() : std::chrono::steady_clock::now();
}

}  // namespace sonveil
