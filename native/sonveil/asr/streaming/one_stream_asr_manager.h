#pragma once

#include <string>
#include <utility>

#include "sonveil/asr/streaming/streaming_asr_manager.h"

namespace sonveil {

// The per-source operations of an engine's own object, which is one set of models with one
// stream on it: they are the stream's. Loading, releasing and the name stay with the engine.
template <typename Stream>
class OneStreamAsrManager : public StreamingAsrManager {
 public:
  // The stream the engine runs.
  Stream& stream() { return stream_; }
  const Stream& stream() const { return stream_; }

  void appendAudio(const AudioPCMBuffer& buffer) override { stream_.appendAudio(buffer); }
  void processBufferedAudio() override { stream_.processBufferedAudio(); }
  std::string finish() override { return stream_.finish().text; }
  void reset() override { stream_.reset(); }
  void setPartialTranscriptCallback(TranscriptCallback callback) override {
    stream_.setPartialTranscriptCallback(std::move(callback));
  }
  std::string getPartialTranscript() const override { return stream_.getPartialTranscript(); }

 protected:
  template <typename... Args>
  explicit OneStreamAsrManager(Args&&... streamArguments) : stream_(std::forward<Args>(streamArguments)...) {}

  Stream stream_;
};

}  // namespace sonveil
