#include "sonveil/tts/neutts/neutts_models.h"

#include "sonveil/hub/asset_downloader.h"
#include "sonveil/hub/download_config.h"
#include "sonveil/hub/hf_client.h"
#include "sonveil/hub/model_cache.h"
#include "sonveil/hub/model_hub.h"
#include "sonveil/hub/model_names_synthesis.h"
#include "sonveil/hub/model_registry.h"
#include "sonveil/hub/repo.h"
#include "sonveil/runtime/app_logger.h"
#include "sonveil/runtime/tts_types.h"
#include "sonveil/tts/neutts/neutts_constants.h"

namespace sonveil {
namespace {

namespace fs = std::filesystem;
namespace Names = ModelNames::NeuTts;

const AppLogger& modelsLogger() {
  static const AppLogger instance("NeuTtsModels");
  return instance;
}

std::string samplePath(std::string_view speaker) { return "samples/" + std::string(speaker) + ".json"; }

std::shared_ptr<coreml::MLModel> open(const fs::path& bundle, coreml::MLComputeUnits units) {
  coreml::MLModelConfiguration configuration;
  configuration.computeUnits = units;
  return coreml::MLModel::load(bundle, configuration);
}

}  // namespace

void NeuTtsModels::ensureSpeakerReferences(const fs::path& repoDir, const platform::CancellationToken& cancel) {
  fs::create_directories(repoDir / "samples");
  for (auto speaker : NeuTtsConstants::speakers) {
    const std::string path = samplePath(speaker);
    std::error_code ec;
    if (fs::exists(fs::symlink_status(repoDir / path, ec))) continue;
    const std::string url = ModelRegistry::resolveModel(Repo(Repo::neuTts).remotePath(), path, "main");
    const std::string data = AssetDownloader::fetchData(url, "neutts " + path, HFClient::session(), modelsLogger(), cancel);
    ModelCache::writeAtomically(repoDir / path, data);
  }
}

NeuTtsModels NeuTtsModels::load(const std::optional<fs::path>& directory, const ProgressHandler& progressHandler,
                                const platform::CancellationToken& cancel) {
  fs::path root;
  if (directory) {
    root = *directory;
  } else {
    root = TtsCacheDirectory::ensure() / "Models";
    fs::create_directories(root);
  }
  NeuTtsModels models;
  models.repoDir = root / Repo(Repo::neuTts).folderName();
  const fs::path& dir = models.repoDir;

  std::set<std::string> required = Names::requiredModels();
  required.insert(std::string(Names::tokenizerFile));
  for (auto speaker : NeuTtsConstants::speakers) required.insert(samplePath(speaker));
  // A half-downloaded bundle counts as missing; a plain existence test would keep it forever.
  if (ModelCache::incompleteFiles(dir, required).empty()) {
    modelsLogger().info("NeuTTS-2E assets found in cache at " + dir.string());
  } else {
    modelsLogger().info("Downloading NeuTTS-2E CoreML assets from HuggingFace\u2026");
    ModelHub::download(Repo::neuTts, root, std::nullopt, {}, DownloadConfig::defaultConfig(), progressHandler, nullptr,
                       cancel);
    ensureSpeakerReferences(dir, cancel);
  }

  cancel.checkCancelled();
  models.prefill = open(dir / std::string(Names::prefillFile), coreml::MLComputeUnits::all);
  models.decode = open(dir / std::string(Names::decodeFile), coreml::MLComputeUnits::cpuAndGPU);
  models.codec = open(dir / std::string(Names::codecFile), coreml::MLComputeUnits::cpuAndNeuralEngine);
  models.tokenizer = std::make_shared<const NeuTtsBpeTokenizer>(dir / std::string(Names::tokenizerFile));
  return models;
}

}  // namespace sonveil
