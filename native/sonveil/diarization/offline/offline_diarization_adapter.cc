#include "sonveil/diarization/offline/offline_diarization_adapter.h"

#include <map>
#include <memory>
#include <string>
#include <utility>

#include "sonveil/diarization/offline/offline_diarization_error.h"
#include "sonveil/hub/model_loader.h"

namespace sonveil {
namespace {

OfflineDiarizerConfig engineConfig(const SpeakerDiarizerConfig& config, OfflineDiarizerConfig engine) {
  config.validate();
  if (config.numSpeakers) engine.clustering.numSpeakers = config.numSpeakers;
  if (config.minSpeakers) engine.clustering.minSpeakers = config.minSpeakers;
  if (config.maxSpeakers) engine.clustering.maxSpeakers = config.maxSpeakers;
  engine.validate();
  return engine;
}

// The named compiled models straight from `folder`, whatever the root the manager passes.
OfflineDiarizerModels::ModelLoader folderLoader(const std::filesystem::path& folder) {
  return [folder](const std::vector<std::string>& names, const std::filesystem::path&, coreml::MLComputeUnits units) {
    const ModelLoader::FileErrors errors{[&folder](const std::string& name) {
      return std::make_exception_ptr(
          OfflineDiarizationError::modelNotLoaded(name + " not found in " + folder.string()));
    }};
    std::map<std::string, std::shared_ptr<coreml::MLModel>> models;
    for (const auto& name : names) models[name] = ModelLoader::openFile(folder, name, ModelLoader::configuration(units), errors);
    return models;
  };
}

std::vector<SpeakerSegment> segmentsOf(const DiarizationResult& result) {
  std::vector<SpeakerSegment> out;
  for (const auto& s : result.segments) out.push_back({s.speakerId, s.startTimeSeconds, s.endTimeSeconds});
  return out;
}

}  // namespace

OfflineDiarizationAdapter::OfflineDiarizationAdapter(SpeakerDiarizerConfig config, OfflineDiarizerConfig engine)
    : config_(std::move(config)), manager_(engineConfig(config_, std::move(engine))) {}

void OfflineDiarizationAdapter::doInitialize(const ProgressHandler&, const platform::CancellationToken& cancel) {
  if (isReady()) return;
  cancel.checkCancelled();
  if (!config_.modelDirectory) {
    manager_.prepareModels(std::nullopt, std::nullopt, false);
    return;
  }
  // Straight from the caller's folder, without the manager's purge-and-retry: nothing there is removed.
  manager_.initialize(
      OfflineDiarizerModels::load(*config_.modelDirectory, std::nullopt, folderLoader(*config_.modelDirectory)));
}

std::vector<SpeakerSegment> OfflineDiarizationAdapter::doDiarize(std::span<const float> samples,
                                                                 const platform::CancellationToken& cancel) {
  doInitialize(nullptr, cancel);
  auto source = std::make_shared<const ArrayAudioSampleSource>(std::vector<float>(samples.begin(), samples.end()));
  return segmentsOf(manager_.cluster(manager_.prepare(std::move(source), 0.0, nullptr, &cancel)));
}

std::vector<SpeakerSegment> OfflineDiarizationAdapter::doDiarizeFile(const std::filesystem::path& file,
                                                                     const platform::CancellationToken& cancel) {
  doInitialize(nullptr, cancel);
  return segmentsOf(manager_.process(file, nullptr, &cancel));
}

}  // namespace sonveil
