#include "sonveil/tts/supertonic3/supertonic3_manager.h"

#include <nlohmann/json.hpp>

#include "platform/base/error.h"
#include "sonveil/runtime/app_logger.h"
#include "sonveil/runtime/json_integer.h"
#include "sonveil/tts/frontend/file_contents.h"
#include "sonveil/tts/supertonic3/supertonic3_error.h"

namespace sonveil {
namespace {

const AppLogger& managerLogger() {
  static const AppLogger instance("Supertonic3Manager");
  return instance;
}

std::vector<int64_t> readIndexer(const std::filesystem::path& file) {
  try {
    const nlohmann::json table = nlohmann::json::parse(readFileContents(file));
    if (!table.is_array()) {
      throw nlohmann::json::type_error::create(302, std::string("type must be array, but is ") + table.type_name(),
                                               &table);
    }
    std::vector<int64_t> out;
    out.reserve(table.size());
    for (const auto& entry : table) {
      auto value = exactJsonInteger(entry);
      if (!value) {
        throw nlohmann::json::type_error::create(
            302, std::string("entry ") + std::to_string(out.size()) + " must be an integer, but is " + entry.dump(),
            &entry);
      }
      out.push_back(*value);
    }
    return out;
  } catch (const std::exception& e) {
    throw Supertonic3Error::unicodeIndexerLoadFailed(platform::describe(e));
  }
}

}  // namespace

Supertonic3Manager::Supertonic3Manager(std::optional<std::filesystem::path> directory,
                                       coreml::MLComputeUnits computeUnits, Supertonic3VectorEstimator vectorEstimator)
    : directory_(std::move(directory)), computeUnits_(computeUnits), vectorEstimatorOption_(vectorEstimator) {}

std::unique_ptr<Supertonic3Manager> Supertonic3Manager::downloadAndCreate(
    std::optional<std::filesystem::path> cacheDirectory, coreml::MLComputeUnits computeUnits,
    Supertonic3VectorEstimator vectorEstimator, const platform::CancellationToken& cancel) {
  auto manager = std::make_unique<Supertonic3Manager>(std::move(cacheDirectory), computeUnits, vectorEstimator);
  manager->initialize(cancel);
  return manager;
}

std::shared_ptr<const Supertonic3Synthesizer> Supertonic3Manager::currentSynthesizer() const {
  std::lock_guard lock(state_);
  return synthesizer_;
}

bool Supertonic3Manager::isAvailable() const { return currentSynthesizer() != nullptr; }

int64_t Supertonic3Manager::sampleRate() const {
  const auto synthesizer = currentSynthesizer();
  return synthesizer ? synthesizer->store().config().ae.sampleRate : Supertonic3Constants::sampleRate;
}

void Supertonic3Manager::initialize(const platform::CancellationToken& cancel) {
  std::lock_guard operation(operation_);
  if (currentSynthesizer()) return;
  auto store = std::make_shared<Supertonic3ModelStore>(directory_, computeUnits_, vectorEstimatorOption_);
  store->loadIfNeeded(cancel);
  if (!store->repoDirectory()) throw Supertonic3Error::notInitialized();
  auto indexer = readIndexer(store->unicodeIndexerURL());
  auto synthesizer =
      std::make_shared<const Supertonic3Synthesizer>(store, Supertonic3UnicodeProcessor(std::move(indexer)));
  {
    std::lock_guard lock(state_);
    store_ = std::move(store);
    synthesizer_ = std::move(synthesizer);
  }
  managerLogger().info("Supertonic-3 ready (compute units: " + coreml::unitsLabel(computeUnits_) + ")");
}

Supertonic3Manager::Result Supertonic3Manager::synthesize(std::string_view text, std::string_view language,
                                                          const Supertonic3VoiceStyle& style, int64_t totalSteps,
                                                          float speed, float silenceDuration,
                                                          const platform::CancellationToken& cancel) {
  std::lock_guard operation(operation_);
  const auto synthesizer = currentSynthesizer();
  if (!synthesizer) throw Supertonic3Error::notInitialized();
  return synthesizer->synthesize(text, language, style, totalSteps, speed, silenceDuration, cancel);
}

void Supertonic3Manager::cleanup() {
  std::lock_guard operation(operation_);
  std::shared_ptr<Supertonic3ModelStore> store;
  {
    std::lock_guard lock(state_);
    store = std::move(store_);
    synthesizer_.reset();
  }
  if (store) store->unload();
}

}  // namespace sonveil
