#include "sonveil/enhancement/clarent_manager.h"

#include <chrono>
#include <cstdlib>

#include "sonveil/enhancement/clarent_model_names.h"
#include "sonveil/hub/model_loader.h"
#include "sonveil/hub/model_names.h"
#include "sonveil/runtime/timing_text.h"

namespace sonveil {
namespace {

// An absolute path from the environment, else none (XDG ignores relative values).
std::optional<std::filesystem::path> absoluteFromEnv(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || value[0] != '/') return std::nullopt;
  return std::filesystem::path(value);
}

}  // namespace

ClarentManager::ClarentManager(ClarentConfig config)
    : config_(config), audioConverter_(static_cast<double>(sampleRate), false) {}

ClarentManager::ClarentManager(ClarentConfig config, std::shared_ptr<coreml::MLModel> model)
    : ClarentManager(config) {
  model_ = std::move(model);
}

std::optional<std::filesystem::path> ClarentManager::defaultBaseDirectory() {
  if (auto data = absoluteFromEnv("XDG_DATA_HOME")) return *data / "Sonveil";
  if (auto home = absoluteFromEnv("HOME")) return *home / ".local" / "share" / "Sonveil";
  return std::nullopt;
}

ClarentManager ClarentManager::download(const ClarentConfig& config, ProgressHandler progressHandler,
                                        const platform::CancellationToken& cancel) {
  ClarentManager manager(config);
  const auto start = std::chrono::steady_clock::now();
  const std::string name = ModelNames::Clarent::modelFile(config.variant, config.chunk);
  const std::optional<std::filesystem::path> base = defaultBaseDirectory();
  if (!base) {
    throw ClarentError::modelLoadingFailed("no Application Support folder: neither XDG_DATA_HOME nor HOME is set");
  }
  manager.model_ = ModelLoader::loadOne(Repo::clarent, name, *base / "Models", config.computeUnits,
                                        ModelNames::Clarent::variantKey(config.variant, config.chunk),
                                        std::move(progressHandler), cancel);
  if (!manager.model_) throw ClarentError::modelLoadingFailed(name + " missing after download");
  manager.logger_.info("CLARENT " + std::string(config.variant.rawValue()) + "/" + std::string(config.chunk.rawValue()) +
                       " loaded in " + decimalText(secondsSince(start), 2) + "s");
  return manager;
}

ClarentManager ClarentManager::fromDirectory(const ClarentConfig& config, const std::filesystem::path& modelDirectory) {
  ClarentManager manager(config);
  const std::filesystem::path url = modelDirectory / ModelNames::Clarent::modelFile(config.variant, config.chunk);
  try {
    manager.model_ = ModelLoader::open(url, ModelLoader::configuration(config.computeUnits));
  } catch (const std::exception& e) {
    throw ClarentError::modelLoadingFailed(url.string() + ": " + platform::describe(e));
  }
  return manager;
}

std::unique_ptr<ClarentStream> ClarentManager::makeStream() const {
  if (!model_) throw ClarentError::notInitialized();
  return std::make_unique<ClarentStream>(model_, config_.chunk.samplesPerCall());
}

std::vector<float> ClarentManager::process(std::span<const float> mic, std::span<const float> reference,
                                           const platform::CancellationToken& cancel) const {
  std::unique_ptr<ClarentStream> stream = makeStream();
  std::vector<float> out = stream->enhance(mic, reference, cancel);
  const std::vector<float> tail = stream->flush(cancel);
  out.insert(out.end(), tail.begin(), tail.end());
  return out;
}

std::vector<float> ClarentManager::process(std::span<const float> mic, const platform::CancellationToken& cancel) const {
  const std::vector<float> silence(mic.size(), 0.0f);
  return process(mic, silence, cancel);
}

std::vector<float> ClarentManager::process(const std::filesystem::path& micFile,
                                           const std::optional<std::filesystem::path>& referenceFile,
                                           const platform::CancellationToken& cancel) const {
  const std::vector<float> mic = audioConverter_.resampleAudioFile(micFile);
  std::vector<float> reference;
  if (referenceFile) reference = audioConverter_.resampleAudioFile(*referenceFile);
  reference.resize(mic.size(), 0.0f);
  return process(mic, reference, cancel);
}

}  // namespace sonveil
