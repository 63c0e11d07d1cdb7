#pragma once

#include <memory>
#include <string>

#include "sonveil/asr/streaming/nemotron_chunk_size.h"
#include "sonveil/asr/streaming/streaming_nemotron_models.h"
#include "sonveil/asr/streaming_recognition/shared_models_recognizer.h"
#include "sonveil/runtime/app_logger.h"

namespace sonveil {

// The English Nemotron engine behind the live recognizer interface: one StreamingNemotronModels,
// loaded from the configuration's model folder or fetched into the default models root (the
// chunk size's repository) and checked with the encoder probe, and a StreamingNemotronStream per
// source on it. Results carry token times and pieces.
class NemotronStreamingAdapter final : public SharedModelsRecognizer<StreamingNemotronModels> {
 public:
  // Throws std::invalid_argument for a configuration out of range; loads nothing.
  NemotronStreamingAdapter(std::string engineName, NemotronChunkSize chunkSize, StreamingRecognizerConfig config = {});

  std::string_view engineName() const override { return engineName_; }
  // "Nemotron 0.6B (<chunkMs>ms)" of the loaded configuration; the chunk size's before loading.
  std::string displayName() const override;
  bool reportsTokenTimes() const override { return true; }

 private:
  std::shared_ptr<const StreamingNemotronModels> load(const ProgressHandler& progress,
                                                      const platform::CancellationToken& cancel) override;
  std::unique_ptr<StreamingRecognitionStream> doOpenStream() override;

  const std::string engineName_;
  const NemotronChunkSize chunkSize_;
  const StreamingRecognizerConfig config_;
  const AppLogger logger_{"NemotronStreaming"};
};

}  // namespace sonveil
