#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "sonveil/diarization/e2e/nemotron3_features.h"
#include "sonveil/diarization/e2e/nemotron3_models.h"
#include "sonveil/diarization/e2e/nemotron3_state_updater.h"
#include "sonveil/runtime/app_logger.h"

namespace sonveil {

// Which of up to 8 speakers talks, at 10 ms, with the Nemotron 3 streaming model: whole
// buffers (with an optional speech mask that lets silent chunks skip the model) or a stream
// of appended audio. Holds no lock: one caller at a time. Diarizers that share a models value
// share its working arrays and must not run at the same time.
class Nemotron3Diarizer {
 public:
  struct PipelineProfile {
    double melSeconds = 0, chunkSliceSeconds = 0, inferenceSeconds = 0, inputPrepSeconds = 0, predictSeconds = 0,
           readbackSeconds = 0, stateUpdateSeconds = 0, outputAppendSeconds = 0, totalSeconds = 0;
    std::int64_t chunkCount = 0;
    std::int64_t skippedChunks = 0;
  };

  struct CompleteResult {
    std::vector<float> probabilities;  // frameCount x numSpeakers
    std::int64_t frameCount = 0;
  };

  Nemotron3Diarizer(Nemotron3Config config, Nemotron3Models models);

  // A new state and front end; the stream is open again. The last profile stays.
  void reset();
  // Resets, then diarizes 16 kHz samples; `speechMask` has one flag per 10 ms mel frame.
  CompleteResult processComplete(std::span<const float> samples,
                                 std::optional<std::vector<bool>> speechMask = std::nullopt);
  // Nemotron3Error::invalidState after finishStream (until reset); the audio is not taken.
  void appendAudio(std::span<const float> samples);
  std::vector<Nemotron3ChunkResult> processBufferedAudio();
  // Ends the stream: the remaining chunks, never frames beyond the audio. Empty when finished.
  std::vector<Nemotron3ChunkResult> finishStream();

  // Runs of frames strictly above the threshold, at least minDurationSeconds long, sorted by
  // start (stably: equal starts keep the lower speaker first).
  static std::vector<Nemotron3Segment> segments(std::span<const float> probabilities, std::int64_t frameCount,
                                                std::int64_t numSpeakers, float threshold, float frameSeconds,
                                                float minDurationSeconds);

  const Nemotron3Config& config() const { return config_; }
  std::int64_t streamedFrameCount() const { return streamedFrameCount_; }
  const PipelineProfile& lastProfile() const { return lastProfile_; }
  const Nemotron3StreamingState& state() const { return state_; }
  const Nemotron3StreamingFrontend& frontend() const { return frontend_; }

 private:
  Nemotron3ChunkResult step(const Nemotron3Window& window, PipelineProfile* profile);
  std::vector<Nemotron3ChunkResult> runChunks(bool final);
  // Context of a window in encoder frames: left rounded half up, right rounded up.
  std::int64_t leftContext(std::int64_t leftOffsetMel) const;
  std::int64_t rightContext(std::int64_t rightOffsetMel) const;

  Nemotron3Config config_;
  Nemotron3Models models_;
  Nemotron3StateUpdater updater_;
  Nemotron3StreamingState state_;
  AppLogger logger_{"Nemotron3Diarizer"};
  Nemotron3StreamingFrontend frontend_;
  bool streamFinished_ = false;
  std::int64_t streamedFrameCount_ = 0;
  PipelineProfile lastProfile_;
};

}  // namespace sonveil
