#include "sonveil/asr/streaming_recognition_factory/streaming_asr_manager_factory.h"

#include <stdexcept>
#include <string>
#include <utility>

#include "sonveil/asr/multilingual/multilingual_streaming_adapter.h"
#include "sonveil/asr/streaming/catalog/streaming_model_variant.h"
#include "sonveil/asr/streaming/locked_streaming_asr_manager.h"
#include "sonveil/asr/streaming/sliding_window/sliding_window_streaming_adapter.h"

namespace sonveil {
namespace {

// A catalogue engine whose loadModels() reads one folder as it is.
class FolderBoundManager final : public StreamingAsrManager {
 public:
  FolderBoundManager(std::shared_ptr<LockedStreamingAsrManager> engine, std::filesystem::path folder)
      : engine_(std::move(engine)), folder_(std::move(folder)) {}

  std::string displayName() const override { return engine_->displayName(); }
  void loadModels() override { engine_->loadModels(folder_); }
  void appendAudio(const AudioPCMBuffer& buffer) override { engine_->appendAudio(buffer); }
  void processBufferedAudio() override { engine_->processBufferedAudio(); }
  std::string finish() override { return engine_->finish(); }
  void reset() override { engine_->reset(); }
  void cleanup() override { engine_->cleanup(); }
  void setPartialTranscriptCallback(TranscriptCallback callback) override {
    engine_->setPartialTranscriptCallback(std::move(callback));
  }
  std::string getPartialTranscript() const override { return engine_->getPartialTranscript(); }

 private:
  const std::shared_ptr<LockedStreamingAsrManager> engine_;
  const std::filesystem::path folder_;
};

}  // namespace

const std::vector<std::string_view>& StreamingAsrManagerFactory::engineNames() {
  static const std::vector<std::string_view> names = [] {
    std::vector<std::string_view> out;
    for (StreamingModelVariant variant : StreamingModelVariant::allCases()) out.push_back(variant.rawValue());
    out.push_back("nemotron-multilingual");
    out.push_back("parakeet-sliding-window");
    return out;
  }();
  return names;
}

std::shared_ptr<StreamingAsrManager> StreamingAsrManagerFactory::make(std::string_view engineName,
                                                                      const StreamingRecognizerConfig& config) {
  if (engineName == "nemotron-multilingual") return std::make_shared<MultilingualStreamingAdapter>(config);
  if (engineName == "parakeet-sliding-window") return std::make_shared<SlidingWindowStreamingAdapter>(config);
  if (const auto variant = StreamingModelVariant::fromRawValue(engineName)) {
    config.validate();
    auto engine = variant->createManager();
    if (!config.modelDirectory) return engine;
    return std::make_shared<FolderBoundManager>(std::dynamic_pointer_cast<LockedStreamingAsrManager>(engine),
                                                *config.modelDirectory);
  }
  std::string known;
  for (const auto name : engineNames()) known += (known.empty() ? "" : ", ") + std::string(name);
  throw std::invalid_argument("Unknown streaming recognition engine \"" + std::string(engineName) + "\" (known: " +
                              known + ")");
}

}  // namespace sonveil
