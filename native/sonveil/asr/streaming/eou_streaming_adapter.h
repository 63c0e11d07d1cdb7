#pragma once

#include <memory>
#include <string>

#include "sonveil/asr/streaming/streaming_chunk_size.h"
#include "sonveil/asr/streaming/streaming_eou_models.h"
#include "sonveil/asr/streaming_recognition/shared_models_recognizer.h"
#include "sonveil/runtime/app_logger.h"

namespace sonveil {

// The end-of-utterance engine behind the live recognizer interface: one StreamingEouModels,
// loaded from the configuration's model folder or fetched into the default models root, and a
// StreamingEouStream per source (debounce 1280 ms) on it. Results carry token times, pieces and
// end-of-utterance times.
class EouStreamingAdapter final : public SharedModelsRecognizer<StreamingEouModels> {
 public:
  // Throws std::invalid_argument for a configuration out of range; loads nothing.
  EouStreamingAdapter(std::string engineName, StreamingChunkSize chunkSize, StreamingRecognizerConfig config = {});

  std::string_view engineName() const override { return engineName_; }
  std::string displayName() const override;
  bool reportsTokenTimes() const override { return true; }
  bool detectsEndOfUtterance() const override { return true; }

 private:
  std::shared_ptr<const StreamingEouModels> load(const ProgressHandler& progress,
                                                 const platform::CancellationToken& cancel) override;
  std::unique_ptr<StreamingRecognitionStream> doOpenStream() override;

  const std::string engineName_;
  const StreamingChunkSize chunkSize_;
  const StreamingRecognizerConfig config_;
  const AppLogger logger_{"StreamingEOU"};
};

}  // namespace sonveil
