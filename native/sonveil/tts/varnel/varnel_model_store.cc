#include "sonveil/tts/varnel/varnel_model_store.h"

#include "sonveil/hub/model_loader.h"
#include "sonveil/hub/model_names_synthesis.h"
#include "sonveil/runtime/raw_value_case.h"
#include "sonveil/tts/varnel/varnel_error.h"

namespace sonveil {
namespace fs = std::filesystem;

const std::array<VarnelVariant, 2>& VarnelVariant::allCases() {
  static const std::array<VarnelVariant, 2> cases{int8, fp32};
  return cases;
}

std::optional<VarnelVariant> VarnelVariant::fromRawValue(std::string_view text) {
  return caseWithRawValue<VarnelVariant>(text);
}

std::string_view VarnelVariant::rawValue() const { return value_ == int8 ? "int8" : "fp32"; }

Repo VarnelVariant::repo() const { return value_ == int8 ? Repo::varnelInt8 : Repo::varnelFp32; }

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
  // No line when the cache is complete: this store only says when it downloads.
  return ModelLoader::ensureFolder(
      {.repo = variant_.repo(),
       .root = ModelLoader::synthesisModelsRoot(directory_),
       .requiredFiles = ModelNames::Varnel::requiredModels(),
       .downloadMessage =
           "Downloading Varnel " + std::string(variant_.rawValue()) + " CoreML models from HuggingFace\u2026",
       .downloadFailure = ModelLoader::downloadFailed<VarnelError>()},
      logger_, nullptr, cancel);
}

std::shared_ptr<coreml::MLModel> VarnelModelStore::loadModel(const fs::path& folder,
                                                             const std::string& fileName) const {
  return ModelLoader::openFile(folder, fileName, ModelLoader::configuration(computeUnits_),
                               ModelLoader::FileErrors::of<VarnelError>());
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
