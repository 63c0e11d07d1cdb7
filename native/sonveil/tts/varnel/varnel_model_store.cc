#include "sonveil/tts/varnel/varnel_model_store.h"

#include "sonveil/hub/model_cache.h"
#include "sonveil/hub/model_hub.h"
#include "sonveil/hub/model_names_synthesis.h"
#include "sonveil/runtime/tts_types.h"
#include "sonveil/tts/varnel/varnel_error.h"

namespace sonveil {
namespace fs = std::filesystem;

Repo VarnelVariant::repo() const { return *this == int8 ? Repo::varnelInt8 : Repo::varnelFp32; }

VarnelModelStore::VarnelModelStore(VarnelVariant variant, std::optional<fs::path> directory,
                                   coreml::MLComputeUnits computeUnits)
    : variant_(variant), directory_(std::move(directory)), computeUnits_(computeUnits) {}

void VarnelModelStore::loadIfNeeded(const platform::CancellationToken& cancel) {
  std::lock_guard load(loadMutex_);
  {
    std::lock_guard lock(mutex_);
    if (textModel_ && acousticModel_ && vocab_) return;
  }
  if (computeUnits_ != coreml::MLComputeUnits::cpuOnly && computeUnits_ != coreml::MLComputeUnits::cpuAndNeuralEngine) {
    throw VarnelError::unsupportedComputeUnits(coreml::unitsLabel(computeUnits_));
  }
  const fs::path folder = ensureModels(cancel);
  auto text = loadModel(folder, std::string(ModelNames::Varnel::textFile));
  {
    std::lock_guard lock(mutex_);
    textModel_ = text;
  }
  auto acoustic = loadModel(folder, std::string(ModelNames::Varnel::acousticFile));
  {
    std::lock_guard lock(mutex_);
    acousticModel_ = acoustic;
  }
  std::shared_ptr<const DeveziRirVocab> vocab;
  try {
    vocab = std::make_shared<const DeveziRirVocab>(DeveziRirVocab::load(folder / ModelNames::Varnel::vocabFile));
  } catch (const std::exception& error) {
    throw VarnelError::modelFileNotFound("vocab.json: " + platform::describe(error));
  }
  {
    std::lock_guard lock(mutex_);
    vocab_ = std::move(vocab);
  }
  logger_.info("Varnel " + std::string(variant_.rawValue()) + " loaded from " + folder.string() + " (" +
               coreml::unitsLabel(computeUnits_) + ")");
}

fs::path VarnelModelStore::ensureModels(const platform::CancellationToken& cancel) {
  fs::path root;
  if (directory_) {
    root = *directory_;
  } else {
    root = TtsCacheDirectory::ensure() / "Models";
    fs::create_directories(root);
  }
  const fs::path folder = root / variant_.repo().folderName();
  // Present alone is not enough: a half-downloaded bundle counts as missing.
  if (ModelCache::incompleteFiles(folder, ModelNames::Varnel::requiredModels()).empty()) return folder;
  logger_.info("Downloading Varnel " + std::string(variant_.rawValue()) + " CoreML models from HuggingFace\u2026");
  try {
    ModelHub::download(variant_.repo(), root, std::nullopt, {}, DownloadConfig::defaultConfig(), nullptr, nullptr,
                       cancel);
  } catch (const platform::CancellationError&) {
    throw;
  } catch (const std::exception& error) {
    throw VarnelError::downloadFailed(platform::describe(error));
  }
  return folder;
}

std::shared_ptr<coreml::MLModel> VarnelModelStore::loadModel(const fs::path& folder,
                                                             const std::string& fileName) const {
  const fs::path bundle = folder / fileName;
  std::error_code ec;
  if (!fs::exists(bundle, ec)) throw VarnelError::modelFileNotFound(fileName);
  coreml::MLModelConfiguration configuration;
  configuration.computeUnits = computeUnits_;
  try {
    return coreml::MLModel::load(bundle, configuration);
  } catch (const std::exception& error) {
    throw VarnelError::corruptedModel(fileName, platform::describe(error));
  }
}

VarnelModelStore::Models VarnelModelStore::models() const {
  std::lock_guard lock(mutex_);
  if (!textModel_ || !acousticModel_) throw VarnelError::notInitialized();
  return {textModel_, acousticModel_};
}

bool VarnelModelStore::hasModels() const {
  std::lock_guard lock(mutex_);
  return textModel_ && acousticModel_;
}

std::shared_ptr<const DeveziRirVocab> VarnelModelStore::vocabulary() const {
  std::lock_guard lock(mutex_);
  if (!vocab_) throw VarnelError::notInitialized();
  return vocab_;
}

void VarnelModelStore::unload() {
  std::lock_guard lock(mutex_);
  textModel_.reset();
  acousticModel_.reset();
  vocab_.reset();
}

}  // namespace sonveil
