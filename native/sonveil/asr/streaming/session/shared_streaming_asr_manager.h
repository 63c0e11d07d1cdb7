#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "sonveil/asr/streaming/streaming_asr_manager.h"
#include "sonveil/asr/streaming_recognition/streaming_recognizer.h"

namespace sonveil {

// A session's engine for one source: a stream of its own on a recognizer whose models other
// sources share, seen through the engines' protocol. loadModels() makes sure the recognizer is
// loaded and opens the stream; cleanup() lets go of the stream only.
class SharedStreamingAsrManager final : public StreamingAsrManager {
 public:
  explicit SharedStreamingAsrManager(std::shared_ptr<StreamingRecognizer> recognizer);

  const std::shared_ptr<StreamingRecognizer>& recognizer() const { return recognizer_; }
  // This source's stream; null before loadModels() and after cleanup().
  std::shared_ptr<StreamingRecognitionStream> stream() const { return currentStream(); }

  std::string displayName() const override { return recognizer_->displayName(); }
  void loadModels() override;
  void cleanup() override { useStream(nullptr); }

 private:
  const std::shared_ptr<StreamingRecognizer> recognizer_;
  // One stream however many loads run at once.
  std::mutex opening_;
};

}  // namespace sonveil
