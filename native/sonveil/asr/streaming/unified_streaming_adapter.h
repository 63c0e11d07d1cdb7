#pragma once

#include <memory>
#include <string>

#include "sonveil/asr/streaming/unified_config.h"
#include "sonveil/asr/streaming/unified_models.h"
#include "sonveil/asr/streaming_recognition/shared_models_recognizer.h"
#include "sonveil/runtime/app_logger.h"

namespace sonveil {

// The streaming Unified engine behind the live recognizer interface: one UnifiedModels with the
// preset's int8 streaming encoder, loaded from the configuration's model folder or fetched into
// the default models root, and a StreamingUnifiedStream per source on it. Results carry token
// times and pieces.
class UnifiedStreamingAdapter final : public SharedModelsRecognizer<UnifiedModels> {
 public:
  // Throws std::invalid_argument for a configuration out of range and ASRError for a preset
  // UnifiedConfig refuses; loads nothing.
  UnifiedStreamingAdapter(std::string engineName, UnifiedConfig preset, StreamingRecognizerConfig config = {});

  std::string_view engineName() const override { return engineName_; }
  std::string displayName() const override;  // "Parakeet Unified 0.6B (<latency>ms)"
  bool reportsTokenTimes() const override { return true; }

 private:
  std::shared_ptr<const UnifiedModels> load(const ProgressHandler& progress,
                                            const platform::CancellationToken& cancel) override;
  std::unique_ptr<StreamingRecognitionStream> doOpenStream() override;

  const std::string engineName_;
  const UnifiedConfig preset_;
  const StreamingRecognizerConfig config_;
  const AppLogger logger_{"UnifiedStreaming"};
};

// The offline Unified engine behind the live recognizer interface: one UnifiedModels with the
// int8 offline encoder and a UnifiedOfflineStream per source on it, which transcribes what it
// collected at finish(). Results carry token times and pieces.
class UnifiedOfflineStreamingAdapter final : public SharedModelsRecognizer<UnifiedModels> {
 public:
  // Throws std::invalid_argument for a configuration out of range; loads nothing.
  explicit UnifiedOfflineStreamingAdapter(std::string engineName, StreamingRecognizerConfig config = {});

  std::string_view engineName() const override { return engineName_; }
  std::string displayName() const override { return "Parakeet Unified 0.6B (offline 15s batch)"; }
  bool reportsTokenTimes() const override { return true; }

 private:
  std::shared_ptr<const UnifiedModels> load(const ProgressHandler& progress,
                                            const platform::CancellationToken& cancel) override;
  std::unique_ptr<StreamingRecognitionStream> doOpenStream() override;

  const std::string engineName_;
  const StreamingRecognizerConfig config_;
  const AppLogger logger_{"UnifiedOffline"};
};

}  // namespace sonveil
