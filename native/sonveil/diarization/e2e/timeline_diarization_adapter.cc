#include "sonveil/diarization/e2e/timeline_diarization_adapter.h"

#include <algorithm>
#include <tuple>
#include <utility>

#include "sonveil/diarization/e2e/lseend_diarizer.h"
#include "sonveil/diarization/e2e/offline_sortformer_diarizer.h"
#include "sonveil/diarization/e2e/sortformer_diarizer.h"
#include "sonveil/diarization/e2e/sortformer_model_names.h"
#include "sonveil/hub/model_names_recognition.h"
#include "sonveil/runtime/shared_errors.h"

namespace sonveil {
namespace {

using Engine = TimelineDiarizationAdapter::Engine;
using Folder = std::optional<std::filesystem::path>;
using platform::CancellationToken;

// A live diarizer of its own behind the stream interface; the timeline's segments in the adapter's
// order.
class TimelineDiarizationStream final : public SpeakerDiarizationStream {
 public:
  explicit TimelineDiarizationStream(std::unique_ptr<Diarizer> diarizer) : diarizer_(std::move(diarizer)) {}

  void process(std::span<const float> chunk) override { diarizer_->process(chunk, std::nullopt); }
  std::vector<SpeakerSegment> segments() const override {
    return TimelineDiarizationAdapter::segmentsOf(*diarizer_->timeline());
  }
  std::vector<SpeakerSegment> finish() override {
    diarizer_->finalizeSession();
    return segments();
  }
  void reset() override { diarizer_->reset(); }

 private:
  const std::unique_ptr<Diarizer> diarizer_;
};

// Both forms of a diarizer of the Diarizer interface: reset, everything in, finalized.
Engine completeRuns(std::shared_ptr<Diarizer> diarizer) {
  return {[diarizer](std::span<const float> samples, const CancellationToken& cancel) {
            cancel.checkCancelled();
            return diarizer->processComplete(samples, std::nullopt, std::nullopt, true, nullptr);
          },
          [diarizer](const std::filesystem::path& file, const CancellationToken& cancel) {
            cancel.checkCancelled();
            return diarizer->processComplete(file, std::nullopt, true, nullptr);
          }};
}

}  // namespace

std::unique_ptr<TimelineDiarizationAdapter> TimelineDiarizationAdapter::sortformer(SpeakerDiarizerConfig config) {
  return std::make_unique<TimelineDiarizationAdapter>(
      "sortformer", std::move(config), [](const Folder& folder, const ProgressHandler& progress,
                                          const CancellationToken& cancel) {
        const SortformerConfig& settings = SortformerConfig::defaults();
        SortformerModels models =
            folder ? SortformerModels::load(settings, *folder / ModelNames::Sortformer::bundle(settings).value())
                   : SortformerModels::loadFromHuggingFace(settings, std::nullopt, std::nullopt, progress, cancel);
        // Every diarizer gets input arrays of its own on the one loaded model.
        auto diarizerOn = [settings, model = models.mainModel(), seconds = models.compilationDuration()] {
          auto diarizer = std::make_unique<SortformerDiarizer>(settings, DiarizerTimelineConfig::sortformerDefault());
          diarizer->initialize(SortformerModels(settings, model, seconds));
          return diarizer;
        };
        std::shared_ptr<SortformerDiarizer> diarizer = diarizerOn();
        // The live diarizer checks the token before every window.
        return Engine{[diarizer](std::span<const float> samples, const CancellationToken& cancel) {
                        return diarizer->processComplete(samples, std::nullopt, std::nullopt, true, nullptr, cancel);
                      },
                      [diarizer](const std::filesystem::path& file, const CancellationToken& cancel) {
                        return diarizer->processComplete(file, std::nullopt, true, nullptr, cancel);
                      },
                      diarizerOn};
      },
      /*streams=*/true);
}

std::unique_ptr<TimelineDiarizationAdapter> TimelineDiarizationAdapter::offlineSortformer(SpeakerDiarizerConfig config) {
  return std::make_unique<TimelineDiarizationAdapter>(
      "sortformer-offline", std::move(config), [](const Folder& folder, const ProgressHandler& progress,
                                                  const CancellationToken& cancel) {
        const OfflineSortformerConfig& settings = OfflineSortformerConfig::offlineV2_1();
        auto diarizer = std::make_shared<OfflineSortformerDiarizer>(settings);
        const auto units = coreml::MLComputeUnits::cpuAndNeuralEngine;
        if (folder) {
          diarizer->initialize(*folder / ModelNames::Sortformer::offlineBundle(settings.precision), units);
        } else {
          diarizer->initializeFromHuggingFace(units, progress, cancel);
        }
        return Engine{[diarizer](std::span<const float> samples, const CancellationToken& cancel) {
                        cancel.checkCancelled();
                        return diarizer->processComplete(samples);
                      },
                      [diarizer](const std::filesystem::path& file, const CancellationToken& cancel) {
                        cancel.checkCancelled();
                        return diarizer->processComplete(file);
                      }};
      });
}

std::unique_ptr<TimelineDiarizationAdapter> TimelineDiarizationAdapter::lseend(SpeakerDiarizerConfig config) {
  return std::make_unique<TimelineDiarizationAdapter>(
      "lseend", std::move(config), [](const Folder& folder, const ProgressHandler& progress,
                                      const CancellationToken& cancel) {
        namespace Names = ModelNames::LSEEND;
        const auto units = coreml::MLComputeUnits::cpuOnly;
        auto model = folder ? std::make_shared<LSEENDModel>(*folder / Names::defaultVariant.fileName(Names::defaultStep), units)
                            : LSEENDModel::loadFromHuggingFace(Names::defaultVariant, Names::defaultStep, std::nullopt,
                                                               units, progress, cancel);
        // The model serializes its calls; each diarizer keeps its own recurrent state.
        Engine engine = completeRuns(std::make_shared<LSEENDDiarizer>(model, std::nullopt));
        engine.live = [model] { return std::make_unique<LSEENDDiarizer>(model, std::nullopt); };
        return engine;
      },
      /*streams=*/true);
}

TimelineDiarizationAdapter::TimelineDiarizationAdapter(std::string engineName, SpeakerDiarizerConfig config,
                                                       Loader load, bool streams)
    : engineName_(std::move(engineName)), config_(std::move(config)), load_(std::move(load)), streams_(streams) {
  config_.validate();
}

bool TimelineDiarizationAdapter::isReady() const {
  std::lock_guard lock(mutex_);
  return engine_.has_value();
}

void TimelineDiarizationAdapter::doInitialize(const ProgressHandler& progress, const CancellationToken& cancel) {
  if (isReady()) return;
  cancel.checkCancelled();
  Engine engine = load_(config_.modelDirectory, progress, cancel);
  std::lock_guard lock(mutex_);
  engine_ = std::move(engine);
}

TimelineDiarizationAdapter::Engine TimelineDiarizationAdapter::loaded() const {
  std::lock_guard lock(mutex_);
  if (!engine_) throw DiarizerError::notInitialized();
  return *engine_;
}

std::vector<SpeakerSegment> TimelineDiarizationAdapter::doDiarize(std::span<const float> samples,
                                                                  const CancellationToken& cancel) {
  return segmentsOf(*loaded().samples(samples, cancel));
}

std::vector<SpeakerSegment> TimelineDiarizationAdapter::doDiarizeFile(const std::filesystem::path& file,
                                                                      const CancellationToken& cancel) {
  return segmentsOf(*loaded().file(file, cancel));
}

std::unique_ptr<SpeakerDiarizationStream> TimelineDiarizationAdapter::doOpenStream() {
  if (!streams_) return SpeakerDiarizer::doOpenStream();
  return std::make_unique<TimelineDiarizationStream>(loaded().live());
}

std::vector<SpeakerSegment> TimelineDiarizationAdapter::segmentsOf(const DiarizerTimeline& timeline) {
  struct Row {
    float start;
    int64_t slot;
    SpeakerSegment segment;
  };
  std::vector<Row> rows;
  for (const auto& [slot, speaker] : timeline.speakers()) {
    const std::string label = speaker->description();
    for (const auto& segments : {speaker->finalizedSegments(), speaker->tentativeSegments()}) {
      for (const auto& s : segments) rows.push_back({s.startTime(), slot, {label, s.startTime(), s.endTime()}});
    }
  }
  std::stable_sort(rows.begin(), rows.end(),
                   [](const Row& a, const Row& b) { return std::tie(a.start, a.slot) < std::tie(b.start, b.slot); });
  std::vector<SpeakerSegment> out;
  for (auto& row : rows) out.push_back(std::move(row.segment));
  return out;
}

}  // namespace sonveil
