#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/concurrency/cancellation.h"
#include "platform/coreml/ml_model_configuration.h"
#include "sonveil/asr/common/chunk_tokens.h"
#include "sonveil/asr/common/parakeet_vocabulary.h"
#include "sonveil/asr/common/token_timing.h"
#include "sonveil/asr/streaming/streaming_asr_manager.h"
#include "sonveil/asr/streaming/unified_config.h"
#include "sonveil/asr/streaming/unified_encoder_precision.h"
#include "sonveil/asr/streaming/unified_offline_stream.h"
#include "sonveil/asr/streaming/unified_window_planning.h"
#include "sonveil/asr/vocabulary/vocabulary_boosting_session.h"
#include "sonveil/hub/download_progress.h"
#include "sonveil/runtime/app_logger.h"

namespace sonveil {

// Transcribes finished recordings with the Parakeet Unified 0.6B model in offline mode, as one
// object: the loaded models (UnifiedModels) and one stream on them (UnifiedOfflineStream, which
// describes the windows). As a streaming engine it only collects audio; finish() decodes it all.
// For several sources on one set of models, use UnifiedOfflineStreamingAdapter.
class UnifiedAsrManager final : public StreamingAsrManager {
 public:
  using TranscriptionWithTimings = UnifiedOfflineStream::TranscriptionWithTimings;

  // Compute units each loaded model was given; absent before loading.
  struct LoadedComputeUnits {
    std::optional<coreml::MLComputeUnits> encoder, decoder, jointDecision;
  };

  // Without a configuration: CPU and Neural Engine, low-precision GPU accumulation allowed.
  explicit UnifiedAsrManager(std::optional<coreml::MLModelConfiguration> configuration = std::nullopt,
                             UnifiedConfig config = UnifiedConfig::latency2080ms(),
                             UnifiedEncoderPrecision encoderPrecision = UnifiedEncoderPrecision::int8);
  ~UnifiedAsrManager() override;

  // The stream the engine runs.
  UnifiedOfflineStream& stream() { return *stream_; }
  const UnifiedOfflineStream& stream() const { return *stream_; }

  const UnifiedConfig& config() const { return config_; }
  UnifiedEncoderPrecision encoderPrecision() const { return encoderPrecision_; }
  const UnifiedBatchLayout& layout() const { return layout_; }
  coreml::MLModelConfiguration mlConfiguration() const { return mlConfiguration_.get(); }
  LoadedComputeUnits loadedComputeUnits() const;

  // Loads the models from the folder; a failed load keeps the models there were.
  void loadModels(const std::filesystem::path& folder);
  // Makes `to` (default: the models root) / "parakeet-unified-en-0.6b" complete, downloading what
  // is missing, and loads it with one purge-and-download-again recovery. A given configuration
  // replaces the engine's from then on.
  void loadModels(const std::optional<std::filesystem::path>& to,
                  const std::optional<coreml::MLModelConfiguration>& configuration,
                  const ProgressHandler& progressHandler,
                  const platform::CancellationToken& cancel = platform::CancellationToken());

  // Replaces the boosting session; without a configuration the session gets itnDefaultConfig().
  // When the session cannot be built the error is thrown and the earlier session stays.
  void configureVocabularyBoosting(const CustomVocabularyContext& vocabulary, const CtcModels& ctcModels,
                                   std::optional<VocabularyRescorer::Config> config = std::nullopt);

  // Text of 16 kHz mono samples (or of a buffer in any format). Leaves the streaming state alone.
  std::string transcribe(std::span<const float> samples) { return stream_->transcribe(samples); }
  std::string transcribe(const AudioPCMBuffer& buffer);
  // Text and the timings of the decoded tokens (the timings describe the decoded tokens also
  // when the session corrected the text).
  TranscriptionWithTimings transcribeWithTimings(std::span<const float> samples) {
    return stream_->transcribeWithTimings(samples);
  }

  static std::vector<TokenTiming> tokenTimings(const ChunkTokens& tokens, double secondsPerFrame,
                                               const ParakeetVocabulary& vocabulary,
                                               std::optional<double> clipDuration) {
    return UnifiedOfflineStream::tokenTimings(tokens, secondsPerFrame, vocabulary, clipDuration);
  }

  // StreamingAsrManager
  std::string displayName() const override { return "Parakeet Unified 0.6B (offline 15s batch)"; }
  void loadModels() override;
  // Drops the audio and transcript, releases the models and logs "UnifiedAsrManager resources cleaned up".
  void cleanup() override;


 private:
  UnifiedAsrManager(std::shared_ptr<UnifiedOfflineStream> stream, std::optional<coreml::MLModelConfiguration> configuration,
                    UnifiedConfig config, UnifiedEncoderPrecision encoderPrecision);

  // A step of the stream, under the engine's name.
  auto decodedTokens(EngineLock::Hold& hold, std::span<const float> samples) { return stream_->decodedTokens(hold, samples); }

  const AppLogger logger_{"UnifiedOffline"};
  const std::shared_ptr<UnifiedOfflineStream> stream_;
  const AudioConverter audioConverter_;
  const UnifiedConfig config_;
  const UnifiedEncoderPrecision encoderPrecision_;
  const UnifiedBatchLayout layout_;
  StreamingComputeConfiguration mlConfiguration_;
};

}  // namespace sonveil
