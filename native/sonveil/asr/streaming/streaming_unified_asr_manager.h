#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/concurrency/cancellation.h"
#include "platform/coreml/ml_model_configuration.h"
#include "sonveil/asr/common/token_timing.h"
#include "sonveil/asr/streaming/streaming_asr_manager.h"
#include "sonveil/asr/streaming/streaming_unified_stream.h"
#include "sonveil/asr/streaming/unified_config.h"
#include "sonveil/asr/streaming/unified_encoder_precision.h"
#include "sonveil/asr/vocabulary/vocabulary_boosting_session.h"
#include "sonveil/hub/download_progress.h"
#include "sonveil/runtime/app_logger.h"

namespace sonveil {

// Live English recognizer on the Parakeet Unified 0.6B streaming encoder, as one object: the
// loaded models (UnifiedModels) and one stream on them (StreamingUnifiedStream, which describes
// the decoding). For several sources on one set of models, use UnifiedStreamingAdapter.
class StreamingUnifiedAsrManager final : public StreamingAsrManager {
 public:
  static constexpr double vocabSegmentSeconds = StreamingUnifiedStream::vocabSegmentSeconds;
  static constexpr double vocabPreRollSeconds = StreamingUnifiedStream::vocabPreRollSeconds;
  using BufferState = StreamingUnifiedStream::BufferState;

  // Without a configuration: CPU and Neural Engine, low-precision GPU accumulation allowed.
  // Refuses a `config` that fails UnifiedConfig::validate() (ASRError::processingFailed), so
  // nothing is fetched or loaded for it.
  explicit StreamingUnifiedAsrManager(std::optional<coreml::MLModelConfiguration> configuration = std::nullopt,
                                      UnifiedConfig config = UnifiedConfig::latency2080ms(),
                                      UnifiedEncoderPrecision encoderPrecision = UnifiedEncoderPrecision::int8);
  ~StreamingUnifiedAsrManager() override;

  // The stream the engine runs.
  StreamingUnifiedStream& stream() { return *stream_; }
  const StreamingUnifiedStream& stream() const { return *stream_; }

  const UnifiedConfig& config() const { return config_; }
  void validate() const { config_.validate(); }
  UnifiedEncoderPrecision encoderPrecision() const { return encoderPrecision_; }
  coreml::MLModelConfiguration mlConfiguration() const { return mlConfiguration_.get(); }

  // Loads the models from the folder; a failed load keeps the models there were.
  void loadModels(const std::filesystem::path& folder);
  // Makes `to` (default: the models root) / "parakeet-unified-en-0.6b" complete, downloading what
  // is missing, and loads it with one purge-and-download-again recovery. A given configuration
  // replaces the engine's from then on.
  void loadModels(const std::optional<std::filesystem::path>& to,
                  const std::optional<coreml::MLModelConfiguration>& configuration,
                  const ProgressHandler& progressHandler,
                  const platform::CancellationToken& cancel = platform::CancellationToken());

  // Turns boosting mode on (or replaces the session); commits the plain transcript so far. When
  // the session cannot be built the error is thrown and nothing changes.
  void configureVocabularyBoosting(const CustomVocabularyContext& vocabulary, const CtcModels& ctcModels,
                                   std::optional<VocabularyRescorer::Config> config = std::nullopt);

  // Timings of the tokens decoded since the last call (stream seconds); empties them.
  std::vector<TokenTiming> consumeTokenTimings() { return stream_->consumeTokenTimings(); }
  std::vector<WordTiming> consumeWordTimings();

  static std::optional<std::size_t> vocabSegmentCut(const std::vector<TokenTiming>& timings, bool force) {
    return StreamingUnifiedStream::vocabSegmentCut(timings, force);
  }
  static std::vector<TokenTiming> segmentLocalTimings(const std::vector<TokenTiming>& timings,
                                                      double segmentStartSeconds) {
    return StreamingUnifiedStream::segmentLocalTimings(timings, segmentStartSeconds);
  }

  // StreamingAsrManager
  std::string displayName() const override;  // "Parakeet Unified 0.6B (<latency>ms)"
  void loadModels() override;
  // Resets the stream, releases the models and logs "StreamingUnifiedAsrManager resources cleaned up".
  void cleanup() override;


 private:
  StreamingUnifiedAsrManager(std::shared_ptr<StreamingUnifiedStream> stream,
                             std::optional<coreml::MLModelConfiguration> configuration, UnifiedConfig config,
                             UnifiedEncoderPrecision encoderPrecision);

  const AppLogger logger_{"UnifiedStreaming"};
  const std::shared_ptr<StreamingUnifiedStream> stream_;
  const UnifiedConfig config_;
  const UnifiedEncoderPrecision encoderPrecision_;
  StreamingComputeConfiguration mlConfiguration_;
};

}  // namespace sonveil
