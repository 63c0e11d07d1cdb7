#include "sonveil/tts/pocket/pocket_tts_model_store.h"

#include <chrono>

#include "sonveil/hub/model_loader.h"
#include "sonveil/runtime/little_endian.h"
#include "sonveil/runtime/timing_text.h"
#include "sonveil/tts/pocket/pocket_tts_constants_loader.h"
#include "sonveil/tts/pocket/pocket_tts_model_names.h"
#include "sonveil/tts/pocket/pocket_tts_resource_downloader.h"

namespace sonveil {
namespace fs = std::filesystem;
namespace Names = ModelNames::PocketTTS;

namespace {

using Units = coreml::MLComputeUnits;
using Clock = std::chrono::steady_clock;

std::string seconds(Clock::time_point start) {
  return decimalText(secondsSince(start), 2);
}

thread_local std::shared_ptr<PocketTtsModelStore> currentStore;

}  // namespace

// Everything a pack load produces; committed to the store only when complete.
struct PocketTtsModelStore::Loaded {
  ModelPtr cond, flowlm, flowDecoder, mimiDecoder;
  std::optional<PocketTtsStateModels> stateModels;
  std::optional<PocketTtsLayerKeys> condKeys, flowlmKeys;
  std::optional<PocketTtsMimiKeys> mimiKeys;
  std::shared_ptr<const PocketTtsConstantsBundle> constants;
};

PocketTtsModelStore::PocketTtsModelStore(PocketTtsLanguage language, std::optional<Path> directory,
                                         PocketTtsPrecision precision, PocketTtsModelPlacement placement,
                                         PocketTtsComputeUnits computeUnits)
    : language_(language),
      directory_(std::move(directory)),
      precision_(precision),
      placement_(placement),
      computeUnits_(computeUnits),
      logger_("com.sonveil.tts", "PocketTtsModelStore") {}

PocketTtsModelStore::ModelPtr PocketTtsModelStore::open(const Path& file, Units units,
                                                        const std::string& function) const {
  coreml::MLModelConfiguration configuration = ModelLoader::configuration(units);
  configuration.functionName = function;
  return ModelLoader::open(file, configuration);
}

bool PocketTtsModelStore::isLoaded() const {
  std::lock_guard lock(mutex_);
  return loaded_;
}

void PocketTtsModelStore::loadIfNeeded(const platform::CancellationToken& cancel) {
  std::lock_guard loadLock(loadMutex_);
  if (isLoaded()) return;
  const Path root =
      PocketTtsResourceDownloader::ensureModels(language_, directory_, precision_, placement_, nullptr, cancel);
  {
    std::lock_guard lock(mutex_);
    languageRootDirectory_ = root;
  }
  logger_.info("Loading PocketTTS CoreML models (language=" + std::string(language_.rawValue()) +
               ", precision=" + std::string(pocketTtsPrecisionName(precision_)) + ")...");
  Loaded loaded;
  if (placement_ == PocketTtsModelPlacement::aneState) {
    loadStatePipeline(root, loaded);
  } else {
    const PocketTtsComputeUnits::Resolved units = computeUnits_.resolved(placement_);
    const auto start = Clock::now();
    const bool ane = placement_ == PocketTtsModelPlacement::ane;
    const std::pair<std::string_view, Units> files[] = {
        {ane ? Names::condPrefillAneFile : Names::condPrefillFile, units.conditioner},
        {ane ? Names::flowlmStepAneFile : Names::flowlmStepFileFor(precision_), units.flowLM},
        {Names::flowDecoderFusedFile, units.flowDecoder},
        {Names::mimiDecoderFile, units.mimiDecoder},
    };
    ModelPtr* targets[] = {&loaded.cond, &loaded.flowlm, &loaded.flowDecoder, &loaded.mimiDecoder};
    for (size_t i = 0; i < 4; ++i) {
      const std::string name(files[i].first);
      *targets[i] = open(root / name, files[i].second);
      logger_.info("Loaded " + name + " (computeUnits=" + pocketTtsLabel(files[i].second) + ")");
    }
    const int layers = language_.transformerLayers();
    using Kind = PocketTtsLayerKeys::ModelKind;
    if (ane) {
      loaded.condKeys = PocketTtsLayerKeys::aneKeys(layers, Kind::conditioning);
      loaded.flowlmKeys = PocketTtsLayerKeys::aneKeys(layers, Kind::flowLM);
    } else {
      loaded.condKeys =
          PocketTtsLayerKeys::discover(loaded.cond->modelDescription(), Kind::conditioning, layers, "cond_prefill");
      loaded.flowlmKeys =
          PocketTtsLayerKeys::discover(loaded.flowlm->modelDescription(), Kind::flowLM, layers, "flowlm_step");
    }
    loaded.mimiKeys = PocketTtsMimiKeys::discover(loaded.mimiDecoder->modelDescription());
    logger_.info("All PocketTTS models loaded in " + seconds(start) + "s");
  }
  loaded.constants = std::make_shared<const PocketTtsConstantsBundle>(PocketTtsConstantsLoader::load(root));
  logger_.info("PocketTTS constants loaded");

  std::lock_guard lock(mutex_);
  condStepModel_ = loaded.cond;
  condPrefillModel_ = loaded.cond;
  flowlmStepModel_ = loaded.flowlm;
  flowDecoderModel_ = loaded.flowDecoder;
  mimiDecoderModel_ = loaded.mimiDecoder;
  stateModelsStore_ = loaded.stateModels;
  condLayerKeys_ = loaded.condKeys;
  condPrefillLayerKeys_ = loaded.condKeys;
  flowlmLayerKeys_ = loaded.flowlmKeys;
  mimiDecoderKeysCache_ = loaded.mimiKeys;
  constantsBundle_ = loaded.constants;
  loaded_ = true;
}

void PocketTtsModelStore::loadStatePipeline(const Path& languageRoot, Loaded& loaded) const {
  const auto start = Clock::now();
  const Units units = computeUnits_.flowLM.value_or(Units::cpuAndNeuralEngine);
  const Path stateFile = languageRoot / Names::pocketStateFile;
  PocketTtsStateModels models;
  models.prefill = open(stateFile, units, std::string(Names::StateFunction::prefill));
  models.generate = open(stateFile, units, std::string(Names::StateFunction::generate));
  loaded.stateModels = models;
  logger_.info("Loaded pocket_state.mlmodelc (functions: prefill, generate; computeUnits=" + pocketTtsLabel(units) +
               ")");
  const Units mimiUnits = computeUnits_.mimiDecoder.value_or(Units::cpuOnly);
  loaded.mimiDecoder = open(languageRoot / Names::mimiDecoderFile, mimiUnits);
  loaded.mimiKeys = PocketTtsMimiKeys::discover(loaded.mimiDecoder->modelDescription());
  logger_.info("Loaded mimi_decoder.mlmodelc (computeUnits=" + pocketTtsLabel(mimiUnits) + ")");
  logger_.info("PocketTTS state-pipeline models loaded in " + seconds(start) + "s");
}

namespace {

template <typename T>
T required(const std::optional<T>& value, const char* message) {
  if (!value) throw PocketTTSError::modelNotFound(message);
  return *value;
}

template <typename T>
T required(const T& pointer, const char* message) {
  if (!pointer) throw PocketTTSError::modelNotFound(message);
  return pointer;
}

}  // namespace

PocketTtsStateModels PocketTtsModelStore::stateModels() const {
  std::lock_guard lock(mutex_);
  return required(stateModelsStore_, "PocketTTS state models not loaded");
}
PocketTtsModelStore::ModelPtr PocketTtsModelStore::condStep() const {
  std::lock_guard lock(mutex_);
  return required(condStepModel_, "PocketTTS cond_step model not loaded");
}
PocketTtsModelStore::ModelPtr PocketTtsModelStore::condPrefill() const {
  std::lock_guard lock(mutex_);
  return required(condPrefillModel_, "PocketTTS cond_prefill model not loaded");
}
bool PocketTtsModelStore::hasCondPrefill() const {
  std::lock_guard lock(mutex_);
  return condPrefillModel_ != nullptr;
}
std::optional<PocketTtsLayerKeys> PocketTtsModelStore::condPrefillStepLayerKeys() const {
  std::lock_guard lock(mutex_);
  return condPrefillLayerKeys_;
}
PocketTtsModelStore::ModelPtr PocketTtsModelStore::flowlmStep() const {
  std::lock_guard lock(mutex_);
  return required(flowlmStepModel_, "PocketTTS flowlm_step model not loaded");
}
PocketTtsModelStore::ModelPtr PocketTtsModelStore::flowDecoder() const {
  std::lock_guard lock(mutex_);
  return required(flowDecoderModel_, "PocketTTS flow_decoder model not loaded");
}
PocketTtsModelStore::ModelPtr PocketTtsModelStore::mimiDecoder() const {
  std::lock_guard lock(mutex_);
  return required(mimiDecoderModel_, "PocketTTS mimi_decoder model not loaded");
}
std::shared_ptr<const PocketTtsConstantsBundle> PocketTtsModelStore::constants() const {
  std::lock_guard lock(mutex_);
  return required(constantsBundle_, "PocketTTS constants not loaded");
}
PocketTtsLayerKeys PocketTtsModelStore::condStepLayerKeys() const {
  std::lock_guard lock(mutex_);
  return required(condLayerKeys_, "PocketTTS cond_step layer keys not discovered");
}
PocketTtsLayerKeys PocketTtsModelStore::flowLMStepLayerKeys() const {
  std::lock_guard lock(mutex_);
  return required(flowlmLayerKeys_, "PocketTTS flowlm_step layer keys not discovered");
}
PocketTtsMimiKeys PocketTtsModelStore::mimiDecoderKeys() const {
  std::lock_guard lock(mutex_);
  return required(mimiDecoderKeysCache_, "PocketTTS mimi_decoder keys not discovered");
}
PocketTtsModelStore::Path PocketTtsModelStore::repoDir() const {
  std::lock_guard lock(mutex_);
  return required(languageRootDirectory_, "PocketTTS repository not loaded");
}

PocketTtsVoiceData PocketTtsModelStore::voiceData(const std::string& name, const platform::CancellationToken& cancel) {
  Path root;
  {
    std::lock_guard lock(mutex_);
    const auto cached = voiceCache_.find(name);
    if (cached != voiceCache_.end()) return cached->second;
    if (!languageRootDirectory_) throw PocketTTSError::modelNotFound("PocketTTS repository not loaded");
    root = *languageRootDirectory_;
  }
  PocketTtsVoiceData voice = PocketTtsResourceDownloader::ensureVoice(name, language_, root, cancel);
  std::lock_guard lock(mutex_);
  voiceCache_[name] = voice;
  return voice;
}

void PocketTtsModelStore::loadMimiEncoderIfNeeded(const platform::CancellationToken& cancel) {
  std::lock_guard loadLock(loadMutex_);
  {
    std::lock_guard lock(mutex_);
    if (mimiEncoderModel_) return;
  }
  const Units units = computeUnits_.mimiEncoder.value_or(Units::cpuAndGPU);
  const auto start = Clock::now();
  if (language_ != PocketTtsLanguage::english) {
    if (auto packLocal = PocketTtsResourceDownloader::ensurePackMimiEncoder(language_, directory_, cancel)) {
      logger_.info("Loading pack-local Mimi encoder (" + std::string(language_.rawValue()) + ")...");
      ModelPtr encoder = open(*packLocal, units);
      std::lock_guard lock(mutex_);
      mimiEncoderModel_ = std::move(encoder);
      mimiEncoderIsPackLocal_ = true;
      logger_.info("Mimi encoder loaded in " + seconds(start) + "s");
      return;
    }
  }
  const Path shared = PocketTtsResourceDownloader::ensureMimiEncoder(directory_, cancel);
  logger_.info("Loading Mimi encoder for voice cloning...");
  ModelPtr encoder = open(shared, units);
  std::lock_guard lock(mutex_);
  mimiEncoderModel_ = std::move(encoder);
  mimiEncoderIsPackLocal_ = false;
  logger_.info("Mimi encoder loaded in " + seconds(start) + "s");
}

PocketTtsModelStore::ModelPtr PocketTtsModelStore::mimiEncoder() const {
  std::lock_guard lock(mutex_);
  return required(mimiEncoderModel_, "Mimi encoder not loaded. Call loadMimiEncoderIfNeeded() first.");
}

bool PocketTtsModelStore::isMimiEncoderPackLocal() const {
  std::lock_guard lock(mutex_);
  return mimiEncoderIsPackLocal_;
}

bool PocketTtsModelStore::isMimiEncoderAvailable() const {
  std::optional<Path> root;
  {
    std::lock_guard lock(mutex_);
    root = languageRootDirectory_;
  }
  if (!root) return false;
  std::error_code ec;
  if (fs::exists(*root / Names::mimiEncoderV3File, ec)) return true;
  return fs::exists(root->parent_path().parent_path() / Names::mimiEncoderFile, ec);
}

PocketTtsVoiceData PocketTtsModelStore::clone(
    const std::function<PocketTtsVoiceData(const coreml::MLModel&,
                                           const std::optional<PocketTtsVoiceCloner::SpeakerProjection>&)>& run) {
  std::lock_guard cloneLock(cloneMutex_);
  const ModelPtr encoder = mimiEncoder();
  std::optional<PocketTtsVoiceCloner::SpeakerProjection> projection;
  if (!isMimiEncoderPackLocal()) projection = loadSpeakerProjection();
  return run(*encoder, projection);
}

PocketTtsVoiceData PocketTtsModelStore::cloneVoice(const Path& recording) {
  return clone([&](const coreml::MLModel& encoder, const auto& projection) {
    return PocketTtsVoiceCloner::cloneVoice(recording, encoder, projection);
  });
}

PocketTtsVoiceData PocketTtsModelStore::cloneVoice(const std::vector<float>& samples) {
  return clone([&](const coreml::MLModel& encoder, const auto& projection) {
    return PocketTtsVoiceCloner::cloneVoice(samples, encoder, projection);
  });
}

std::optional<std::vector<float>> PocketTtsModelStore::loadFloatBin(const Path& file, size_t expectedCount) const {
  std::string bytes;
  try {
    bytes = readPocketFile(file);
  } catch (const std::exception&) {
    return std::nullopt;
  }
  if (bytes.size() != 4 * expectedCount) {
    logger_.warning("PocketTTS projection file " + file.filename().string() + " has " + std::to_string(bytes.size()) +
                    " bytes, expected " + std::to_string(4 * expectedCount) + "; ignoring.");
    return std::nullopt;
  }
  std::vector<float> values(expectedCount);
  for (size_t i = 0; i < expectedCount; ++i) values[i] = readLEFloat32(bytes.data() + 4 * i);
  return values;
}

std::optional<PocketTtsVoiceCloner::SpeakerProjection> PocketTtsModelStore::loadSpeakerProjection() {
  std::optional<Path> root;
  {
    std::lock_guard lock(mutex_);
    if (speakerProjectionCache_) return speakerProjectionCache_;
    root = languageRootDirectory_;
  }
  if (!root) return std::nullopt;
  const size_t count = 1024 * 32;
  auto pinv = loadFloatBin(root->parent_path().parent_path() / Names::encoderRecoverPinvFile, count);
  auto target = loadFloatBin(*root / "constants_bin" / Names::speakerProjWeightFile, count);
  if (pinv && target) {
    PocketTtsVoiceCloner::SpeakerProjection projection{std::move(*pinv), std::move(*target)};
    std::lock_guard lock(mutex_);
    speakerProjectionCache_ = projection;
    return projection;
  }
  const std::string raw(language_.rawValue());
  if (language_.transformerLayers() == 6 && language_ != PocketTtsLanguage::english)
    logger_.warning("PocketTTS live voice cloning for the " + raw +
                    " (6-layer) pack requires the pack-local mimi_encoderv3.mlmodelc, which is unavailable \u2014 the "
                    "shared-encoder fallback produces garbled/truncated output for this pack. Retry once the encoder "
                    "can be downloaded, or use the 24-layer variant (" + raw + "_24l).");
  if (language_ != PocketTtsLanguage::english)
    logger_.warning("PocketTTS speaker projection assets missing for " + raw +
                    " (need encoder_recover_pinv.bin at repo root and speaker_proj_weight.bin in constants_bin). Live "
                    "voice cloning will not place the voice correctly until they are available.");
  return std::nullopt;
}

namespace PocketTtsSynthesizer {

std::shared_ptr<PocketTtsModelStore> Context::modelStore() { return currentStore; }

Context::Binding::Binding(std::shared_ptr<PocketTtsModelStore> store) : previous_(std::move(currentStore)) {
  currentStore = std::move(store);
}

Context::Binding::~Binding() { currentStore = std::move(previous_); }

std::shared_ptr<PocketTtsModelStore> requireModelStore() {
  std::shared_ptr<PocketTtsModelStore> store = currentStore;
  if (!store) throw PocketTTSError::processingFailed("PocketTtsSynthesizer requires a model store context.");
  return store;
}

}  // namespace PocketTtsSynthesizer

}  // namespace sonveil
