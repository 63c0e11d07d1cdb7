#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "sonveil/diarization/e2e/diarizer_timeline.h"

namespace sonveil {

// The interface of the end-to-end diarizers that fill a DiarizerTimeline. Implemented by
// reference types only; there is no default behaviour.
class Diarizer {
 public:
  // (samples processed so far, total samples, chunks processed so far), after each chunk.
  using ProgressCallback = std::function<void(std::int64_t, std::int64_t, std::int64_t)>;

  virtual ~Diarizer() = default;

  // True once a model is loaded and audio can be processed.
  virtual bool isAvailable() const = 0;
  // Model output frames produced since the last reset.
  virtual std::int64_t numFramesProcessed() const = 0;
  virtual std::optional<std::int64_t> targetSampleRate() const = 0;
  virtual std::optional<double> modelFrameHz() const = 0;
  virtual std::optional<std::int64_t> numSpeakers() const = 0;
  virtual DiarizerTimelinePtr timeline() const = 0;

  // Converts (no rate: already at targetSampleRate) and buffers; runs no model.
  virtual void addAudio(std::span<const float> samples, std::optional<double> sourceSampleRate) = 0;
  // Runs the model over the buffered complete chunks; none when nothing new came out.
  virtual std::optional<DiarizerTimelineUpdate> process() = 0;
  virtual std::optional<DiarizerTimelineUpdate> process(std::span<const float> samples,
                                                        std::optional<double> sourceSampleRate) = 0;
  // Resets, processes everything, finalizes when asked and returns the timeline.
  virtual DiarizerTimelinePtr processComplete(std::span<const float> samples, std::optional<double> sourceSampleRate,
                                              std::optional<bool> keepingEnrolledSpeakers,
                                              bool finalizeOnCompletion, ProgressCallback progressCallback) = 0;
  virtual DiarizerTimelinePtr processComplete(const std::filesystem::path& audioFile,
                                              std::optional<bool> keepingEnrolledSpeakers,
                                              bool finalizeOnCompletion, ProgressCallback progressCallback) = 0;
  // Forgets buffered audio, model state and timeline content; the model stays loaded.
  virtual void reset() = 0;
  // Releases the model and all state.
  virtual void cleanup() = 0;
  // Runs audio of one known speaker and names the slot it lands in; none when no slot was
  // assigned. `overwritingAssignedSpeakerName` lets a named slot take the new name.
  virtual DiarizerSpeakerPtr enrollSpeaker(std::span<const float> samples, std::optional<double> sourceSampleRate,
                                           std::optional<std::string> name,
                                           bool overwritingAssignedSpeakerName) = 0;
  // Flushes the remaining audio and finalizes the timeline; none when nothing was left.
  virtual std::optional<DiarizerTimelineUpdate> finalizeSession() = 0;
};

}  // namespace sonveil
