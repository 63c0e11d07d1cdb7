#include <cctype>
#include <charconv>
#include <cstring>
#include <set>
#include <system_error>

#include <nlohmann/json.hpp>

#include "platform/base/error.h"
#include "sonveil/asr/common/parakeet_vocabulary.h"
#include "sonveil/asr/multilingual/streaming_nemotron_multilingual_asr_manager.h"
#include "sonveil/hub/ml_model_configuration_utils.h"
#include "sonveil/hub/model_cache.h"
#include "sonveil/hub/model_loader.h"
#include "sonveil/hub/repo.h"
#include "sonveil/runtime/prediction_helpers.h"
#include "sonveil/runtime/shared_errors.h"

namespace sonveil {

namespace fs = std::filesystem;

namespace {

const AppLogger& staticLogger() {
  static const AppLogger logger("NemotronMultilingualStreaming");
  return logger;
}

std::shared_ptr<coreml::MLModel> loadOptionalShared(const fs::path& folder, const std::string& stem,
                                                    const coreml::MLModelConfiguration& configuration) {
  // A package is compiled into the temporary directory and removed again: nothing is written into the folder.
  const bool compiled = pathExists(folder / (stem + ".mlmodelc"));
  auto model = ModelLoader::openCompiledOrPackage(folder, stem, configuration);
  if (model) {
    staticLogger().info(compiled ? "Loaded shared " + stem + ".mlmodelc"
                                 : "Compiled + loaded shared " + stem + ".mlpackage");
  }
  return model;
}

// A decimal int64 with an optional sign and nothing else.
std::optional<int64_t> decimalKey(const std::string& key) {
  const char* begin = key.data();
  const char* end = begin + key.size();
  if (begin != end && *begin == '+') ++begin;
  if (begin == end || !(std::isdigit(static_cast<unsigned char>(*begin)) || *begin == '-')) return std::nullopt;
  int64_t value = 0;
  const auto [stop, error] = std::from_chars(begin, end, value, 10);
  if (error != std::errc() || stop != end) return std::nullopt;
  return value;
}

// Every compiled bundle of the folder.
std::set<std::string> compiledBundles(const fs::path& folder) {
  std::set<std::string> bundles;
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    if (it->path().extension() == ".mlmodelc") bundles.insert(it->path().filename().string());
  }
  return bundles;
}

// Complete as far as the folder itself can tell: configuration, tokenizer and encoder present,
// and no compiled bundle broken or half-downloaded (an interrupted download is completed).
bool variantIsComplete(const fs::path& folder) {
  if (!pathExists(folder / "metadata.json") || !pathExists(folder / "tokenizer.json")) return false;
  if (!pathExists(folder / "encoder.mlmodelc") && !pathExists(folder / "encoder.mlpackage")) return false;
  return ModelCache::incompleteFiles(folder, compiledBundles(folder)).empty();
}

}  // namespace

std::string StreamingNemotronMultilingualAsrManager::languageDirectory(const std::string& languageCode) {
  std::string code = languageCode;
  for (char& c : code) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const char* prefix : {"en", "es", "fr", "it", "pt", "de"}) {
    if (code.rfind(prefix, 0) == 0) return "latin";
  }
  return "multilingual";
}

bool StreamingNemotronMultilingualAsrManager::tokenizerHasCorruptBlankEntry(const fs::path& tokenizerPath,
                                                                           const fs::path& metadataPath) {
  try {
    const NemotronMultilingualStreamingConfig config(metadataPath);
    const nlohmann::json root = nlohmann::json::parse(readWholeFile(tokenizerPath));
    if (!root.is_object()) return false;
    bool corrupt = false;
    for (const auto& [key, value] : root.items()) {
      if (!value.is_string()) return false;
      if (value.get<std::string>() != "<blank>") continue;
      const std::optional<int64_t> id = decimalKey(key);
      if (id && *id != config.blankIdx) corrupt = true;
    }
    return corrupt;
  } catch (const std::exception&) {
    return false;
  }
}

fs::path StreamingNemotronMultilingualAsrManager::downloadVariant(const std::string& languageCode, int64_t chunkMs,
                                                                  const std::optional<fs::path>& to,
                                                                  ProgressHandler progressHandler,
                                                                  const platform::CancellationToken& cancel) {
  const AppLogger& logger = staticLogger();
  const std::string variantPath = languageDirectory(languageCode) + "/" + std::to_string(chunkMs) + "ms";
  const fs::path base = to ? *to : MLModelConfigurationUtils::defaultModelsDirectory();
  const Repo repo(Repo::nemotronMultilingual);
  const fs::path repoFolder = base / repo.folderName();
  const fs::path variantDir = repoFolder / variantPath;
  const ModelLoader::SubfolderRequest request{
      .repo = repo,
      .subdirectory = variantPath,
      .destination = repoFolder,
      .isComplete = [&] { return variantIsComplete(variantDir); },
      .downloadMessage = "Downloading multilingual variant " + variantPath + " (.mlmodelc only)...",
      .skip = [](const std::string& path) { return path.find(".mlpackage") != std::string::npos; }};
  if (ModelLoader::ensureSubfolder(request, logger, progressHandler, cancel)) return variantDir;
  const fs::path tokenizer = variantDir / "tokenizer.json";
  if (!tokenizerHasCorruptBlankEntry(tokenizer, variantDir / "metadata.json")) {
    logger.info("Using cached multilingual variant at " + variantDir.string());
    return variantDir;
  }
  logger.warning("Cached tokenizer.json at " + tokenizer.string() +
                 " has a corrupt duplicate '<blank>' entry \u2014 re-downloading the fixed file");
  const fs::path corrupt = tokenizer.string() + ".corrupt";
  std::error_code ignored;
  fs::remove_all(corrupt, ignored);
  fs::rename(tokenizer, corrupt);
  try {
    ModelLoader::downloadSubfolder(request, progressHandler, cancel);
  } catch (const std::exception& error) {
    fs::rename(corrupt, tokenizer, ignored);
    logger.warning("Could not re-download tokenizer.json (" + platform::describe(error) + "); keeping the cached copy");
    return variantDir;
  }
  fs::remove_all(corrupt, ignored);
  logger.info("Repaired tokenizer.json for " + variantPath);
  return variantDir;
}

SharedNemotronMultilingualModels StreamingNemotronMultilingualAsrManager::preloadShared(
    const fs::path& folder, std::optional<coreml::MLModelConfiguration> configuration) {
  const AppLogger& logger = staticLogger();
  SharedNemotronMultilingualModels shared;
  shared.mlConfiguration = configuration ? std::move(*configuration)
                                         : MLModelConfigurationUtils::defaultConfiguration(
                                               coreml::MLComputeUnits::cpuAndNeuralEngine);
  const coreml::MLModelConfiguration& mlConfig = shared.mlConfiguration;
  logger.info("Preloading shared Nemotron multilingual models from " + folder.string() + "...");
  const fs::path metadata = folder / "metadata.json";
  if (!pathExists(metadata)) throw ASRError::processingFailed("metadata.json not found at " + metadata.string() + ".");
  shared.config = NemotronMultilingualStreamingConfig(metadata);
  shared.config.validate();
  logger.info("Loaded multilingual config: " + std::to_string(shared.config.chunkMs) + "ms chunks, vocab=" +
              std::to_string(shared.config.vocabSize) + ", " + std::to_string(shared.config.numPrompts) + " prompts");

  shared.encoder = ModelLoader::openCompiledOrPackage(folder, "encoder", mlConfig);
  if (!shared.encoder) {
    throw ASRError::processingFailed("Neither encoder.mlmodelc nor encoder.mlpackage found in " + folder.string());
  }
  shared.encoderIsStateful = !shared.encoder->modelDescription().states.empty();
  if (shared.encoderIsStateful) {
    logger.info("Encoder has MLState \u2014 per-stream state will be allocated on consumer init");
  }
  shared.decoder = loadOptionalShared(folder, "decoder", mlConfig);
  shared.joint = loadOptionalShared(folder, "joint", mlConfig);
  shared.decoderJointArgmax = loadOptionalShared(folder, "decoder_joint_argmax", mlConfig);
  if (!shared.decoderJointArgmax) shared.decoderJointNoEncProj = loadOptionalShared(folder, "decoder_joint_noencproj", mlConfig);
  if (!shared.decoderJointArgmax && !shared.decoderJointNoEncProj) {
    shared.decoderJoint = loadOptionalShared(folder, "decoder_joint", mlConfig);
  }
  shared.jointNoEncProjBatched = loadOptionalShared(
      folder, "joint_noencproj_batched", computeUnitOverride("SONVEIL_JOINT_BATCHED_CU", mlConfig, logger));

  const bool bare = shared.decoder && shared.joint;
  if (!shared.decoderJointArgmax && !shared.decoderJointNoEncProj && !shared.decoderJoint && !bare) {
    throw ASRError::processingFailed("No decode path in " + folder.string() +
                                     ": provide a fused decoder_joint (B1/B3) or both bare decoder.mlmodelc + "
                                     "joint.mlmodelc.");
  }
  if (shared.jointNoEncProjBatched && !bare) {
    throw ASRError::processingFailed(
        "Smart-spec asset joint_noencproj_batched present but bare decoder/joint missing \u2014 K=4 needs both. "
        "Either add them or remove the smart-spec asset.");
  }
  if (!shared.jointNoEncProjBatched && !shared.decoder && !shared.joint) {
    logger.info("Lean B1 ship: bare decoder/joint omitted; using fused decode path only.");
  }
  shared.tokenizer =
      std::make_shared<const NemotronMultilingualTokenizer>(folder / "tokenizer.json", shared.config.langTagTokenIds);
  logger.info("Shared models preload complete \u2014 ready for N consumers");
  return shared;
}

SharedNemotronMultilingualModels StreamingNemotronMultilingualAsrManager::downloadAndPreloadShared(
    const std::string& languageCode, int64_t chunkMs, const std::optional<fs::path>& to,
    std::optional<coreml::MLModelConfiguration> configuration, ProgressHandler progressHandler,
    const platform::CancellationToken& cancel) {
  const fs::path folder = downloadVariant(languageCode, chunkMs, to, std::move(progressHandler), cancel);
  return preloadShared(folder, std::move(configuration));
}

}  // namespace sonveil
