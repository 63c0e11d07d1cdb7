#include "sonveil/asr/multilingual/multilingual_streaming_adapter.h"

#include <span>
#include <utility>

namespace sonveil {
namespace {

StreamingRecognizerConfig validated(StreamingRecognizerConfig config) {
  config.validate();
  return config;
}

}  // namespace

MultilingualStreamingAdapter::MultilingualStreamingAdapter(StreamingRecognizerConfig config)
    : config_(validated(std::move(config))), manager_(std::make_shared<StreamingNemotronMultilingualAsrManager>()) {}

void MultilingualStreamingAdapter::loadModels() {
  const auto folder = config_.modelDirectory
                          ? *config_.modelDirectory
                          : StreamingNemotronMultilingualAsrManager::downloadVariant(config_.language.value_or("en"),
                                                                                      chunkMs);
  manager_->loadModels(folder);
  if (config_.language) manager_->setLanguage(config_.language);
}

void MultilingualStreamingAdapter::processBufferedAudio() { manager_->process(std::span<const float>()); }

void MultilingualStreamingAdapter::setPartialTranscriptCallback(TranscriptCallback callback) {
  manager_->setPartialCallback(std::move(callback));
}

}  // namespace sonveil
