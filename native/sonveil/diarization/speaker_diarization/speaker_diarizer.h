#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/concurrency/cancellation.h"
#include "sonveil/hub/download_progress.h"

// A worked example (native/examples/diarization_example.cc runs it on the test models):
//
//   auto diarizer = SpeakerDiarizerFactory::make("sortformer", {.modelDirectory = folder});
//   diarizer->initialize();
//   for (const SpeakerSegment& s : diarizer->diarize(std::filesystem::path("call.wav"))) {
//     std::printf("%s %.2f-%.2f\n", s.speaker.c_str(), s.startTime, s.endTime);
//   }
//   // Live, where supportsStreaming(): chunks in as they come, segments out.
//   auto stream = diarizer->openStream();
//   stream->process(chunk);
//   const auto segments = stream->finish();

namespace sonveil {

// What every diarization engine understands, checked by validate() before anything loads. A
// setting an engine has no use for is ignored rather than refused; knobs only one engine has stay
// on its manager.
struct SpeakerDiarizerConfig {
  // The folder that holds the engine's model files, loaded as they are: nothing is fetched into it
  // or removed from it. None: the engine's folder in the default models root, fetched from the hub
  // when it is not complete.
  std::optional<std::filesystem::path> modelDirectory = std::nullopt;
  // What is known of the number of speakers, for the engines that can be told. None: the engine
  // finds out.
  std::optional<int64_t> numSpeakers = std::nullopt;
  std::optional<int64_t> minSpeakers = std::nullopt;
  std::optional<int64_t> maxSpeakers = std::nullopt;

  // Throws std::invalid_argument naming the first setting out of range or at odds with another.
  void validate() const;
};

// One speaker talking over one stretch, in seconds from the start of the recording. The label is
// the engine's own ("S1", "1", "Speaker 0", or a name the engine was given).
struct SpeakerSegment {
  std::string speaker;
  double startTime = 0;
  double endTime = 0;

  bool operator==(const SpeakerSegment&) const = default;
};

// One live recording: 16 kHz mono audio in as it arrives, its speakers' segments out, with its own
// state over the engine's loaded model, which every stream of the engine shares and which outlives
// the engine object while a stream holds it. A stream is used from one thread at a time; streams
// of one engine may be used from different threads at once.
class SpeakerDiarizationStream {
 public:
  virtual ~SpeakerDiarizationStream() = default;

  // Takes the next chunk and runs the model over every window it completes. Failures are the
  // engine's own errors.
  virtual void process(std::span<const float> chunk) = 0;
  // Every speaker's segments so far, confirmed and tentative, labelled and ordered as diarize()
  // gives them.
  virtual std::vector<SpeakerSegment> segments() const = 0;
  // Runs what is left, confirms everything and returns the recording's segments: what diarize()
  // gives for the whole recording.
  virtual std::vector<SpeakerSegment> finish() = 0;
  // Back to a fresh stream at time 0; the model stays loaded.
  virtual void reset() = 0;
};

// One diarization engine seen from a caller that does not care which one it is. Engines are
// handed out as std::unique_ptr to this type. Implementations wrap the engine's manager and
// inherit its threading rules; every call blocks until done.
class SpeakerDiarizer {
 public:
  virtual ~SpeakerDiarizer() = default;

  // The name the factory knows the engine by.
  virtual std::string_view engineName() const = 0;
  // True once the models are loaded.
  virtual bool isReady() const = 0;

  // Fetches (when needed) and loads the models unless already loaded; engines that report no
  // progress never call `progress`.
  void initialize(const ProgressHandler& progress = nullptr,
                  const platform::CancellationToken& cancel = platform::CancellationToken()) {
    doInitialize(progress, cancel);
  }
  // The speaker segments of a recording (16 kHz mono samples, or any audio file the package
  // reads), in the engine's order. Some engines load on first use, others refuse before
  // initialize(); failures are the engine's own errors, a cancellation platform::CancellationError.
  std::vector<SpeakerSegment> diarize(std::span<const float> samples,
                                      const platform::CancellationToken& cancel = platform::CancellationToken()) {
    return doDiarize(samples, cancel);
  }
  std::vector<SpeakerSegment> diarize(const std::filesystem::path& file,
                                      const platform::CancellationToken& cancel = platform::CancellationToken()) {
    return doDiarizeFile(file, cancel);
  }

  // Whether the engine also diarizes live, chunk by chunk (openStream()). Known before anything
  // loads.
  virtual bool supportsStreaming() const { return false; }
  // A fresh live stream on the loaded model. Before initialize() DiarizerError::notInitialized;
  // for an engine that takes whole recordings only, std::logic_error saying so.
  std::unique_ptr<SpeakerDiarizationStream> openStream() { return doOpenStream(); }

 private:
  virtual void doInitialize(const ProgressHandler& progress, const platform::CancellationToken& cancel) = 0;
  virtual std::vector<SpeakerSegment> doDiarize(std::span<const float> samples,
                                                const platform::CancellationToken& cancel) = 0;
  virtual std::vector<SpeakerSegment> doDiarizeFile(const std::filesystem::path& file,
                                                    const platform::CancellationToken& cancel) = 0;

 protected:
  // The refusal of an engine that does not stream.
  virtual std::unique_ptr<SpeakerDiarizationStream> doOpenStream();
};

}  // namespace sonveil
