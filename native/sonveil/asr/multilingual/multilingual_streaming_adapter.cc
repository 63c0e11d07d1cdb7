#include "sonveil/asr/multilingual/multilingual_streaming_adapter.h"

#include <span>
#include <utility>

#include "sonveil/runtime/shared_errors.h"

namespace sonveil {
namespace {

StreamingRecognizerConfig validated(StreamingRecognizerConfig config) {
  config.validate();
  return config;
}

StreamingRecognitionResult multilingualResult(std::string text, const std::vector<TokenTiming>& timings) {
  StreamingRecognitionResult result{std::move(text), {}, {}};
  for (const TokenTiming& timing : timings) result.tokens.push_back({timing.token, timing.startTime, timing.endTime});
  return result;
}

// One source: an engine of its own on the shared models.
class MultilingualRecognitionStream final : public StreamingRecognitionStream {
 public:
  MultilingualRecognitionStream(const SharedNemotronMultilingualModels& models,
                                const std::optional<std::string>& language) {
    engine_.loadFromShared(models);
    if (language) engine_.setLanguage(language);
  }

  void appendAudio(const AudioPCMBuffer& buffer) override { engine_.appendAudio(buffer); }
  void processBufferedAudio() override { engine_.process(std::span<const float>()); }
  StreamingRecognitionResult finish() override {
    auto finished = engine_.finishWithTokenTimings();
    return multilingualResult(std::move(finished.text), finished.timings);
  }
  void reset() override { engine_.reset(); }
  StreamingRecognitionResult partialResult() const override {
    return multilingualResult(engine_.getPartialTranscript(), engine_.getTokenTimings());
  }
  void setPartialTranscriptCallback(TranscriptCallback callback) override {
    engine_.setPartialCallback(std::move(callback));
  }

 private:
  mutable StreamingNemotronMultilingualAsrManager engine_;
};

}  // namespace

MultilingualStreamingAdapter::MultilingualStreamingAdapter(StreamingRecognizerConfig config)
    : config_(validated(std::move(config))) {}

std::optional<SharedNemotronMultilingualModels> MultilingualStreamingAdapter::models() const {
  std::lock_guard lock(mutex_);
  return models_;
}

void MultilingualStreamingAdapter::doInitialize(const ProgressHandler& progress,
                                                const platform::CancellationToken& cancel) {
  if (isReady()) return;
  cancel.checkCancelled();
  const auto folder = config_.modelDirectory ? *config_.modelDirectory
                                             : StreamingNemotronMultilingualAsrManager::downloadVariant(
                                                   config_.language.value_or("en"), chunkMs, std::nullopt, progress,
                                                   cancel);
  auto models = StreamingNemotronMultilingualAsrManager::preloadShared(folder);
  std::lock_guard lock(mutex_);
  models_ = std::move(models);
}

std::unique_ptr<StreamingRecognitionStream> MultilingualStreamingAdapter::doOpenStream() {
  const auto models = this->models();
  if (!models) throw ASRError::notInitialized();
  return std::make_unique<MultilingualRecognitionStream>(*models, config_.language);
}

}  // namespace sonveil
