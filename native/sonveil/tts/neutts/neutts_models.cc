#include "sonveil/tts/neutts/neutts_models.h"

#include "sonveil/hub/asset_downloader.h"
#include "sonveil/hub/hf_client.h"
#include "sonveil/hub/model_cache.h"
#include "sonveil/hub/model_loader.h"
#include "sonveil/hub/model_names_synthesis.h"
#include "sonveil/hub/model_registry.h"
#include "sonveil/hub/repo.h"
#include "sonveil/runtime/app_logger.h"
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
  return ModelLoader::open(bundle, ModelLoader::configuration(units));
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
  std::set<std::string> required = Names::requiredModels();
  required.insert(std::string(Names::tokenizerFile));
  for (auto speaker : NeuTtsConstants::speakers) required.insert(samplePath(speaker));
  NeuTtsModels models;
  models.repoDir = ModelLoader::ensureFolder(
      {.repo = Repo::neuTts,
       .root = ModelLoader::synthesisModelsRoot(directory),
       .requiredFiles = std::move(required),
       .foundMessage = "NeuTTS-2E assets found in cache at ",
       .downloadMessage = "Downloading NeuTTS-2E CoreML assets from HuggingFace\u2026",
       .afterDownload = [&](const fs::path& folder) { ensureSpeakerReferences(folder, cancel); }},
      modelsLogger(), progressHandler, cancel);
  const fs::path& dir = models.repoDir;

  cancel.checkCancelled();
  models.prefill = open(dir / std::string(Names::prefillFile), coreml::MLComputeUnits::all);
  models.decode = open(dir / std::string(Names::decodeFile), coreml::MLComputeUnits::cpuAndGPU);
  models.codec = open(dir / std::string(Names::codecFile), coreml::MLComputeUnits::cpuAndNeuralEngine);
  models.tokenizer = std::make_shared<const NeuTtsBpeTokenizer>(dir / std::string(Names::tokenizerFile));
  return models;
}

}  // namespace sonveil
