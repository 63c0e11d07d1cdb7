#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/concurrency/cancellation.h"
#include "sonveil/asr/streaming_recognition/streaming_recognizer_config.h"
#include "sonveil/hub/download_progress.h"
#include "sonveil/runtime/audio_buffer.h"

// A worked example (native/examples/streaming_recognition_example.cc runs it on the test models):
//
//   auto recognizer = StreamingRecognizerFactory::make("parakeet-eou-160ms", {.modelDirectory = folder});
//   recognizer->initialize();
//   auto stream = recognizer->openStream();  // one per source, all on the loaded models
//   stream->setPartialTranscriptCallback([](const std::string& text) { std::printf("%s\n", text.c_str()); });
//   for (const AudioPCMBuffer& buffer : capture) {
//     stream->appendAudio(buffer);
//     stream->processBufferedAudio();
//   }
//   std::printf("%s\n", stream->finish().text.c_str());

namespace sonveil {

// Receives the growing transcript; may be called on any thread.
using TranscriptCallback = std::function<void(const std::string&)>;

// One emitted token of a live stream.
struct StreamingToken {
  // The engine's vocabulary piece (a word start begins with "▁" or a space).
  std::string piece;
  // Seconds from the start of the stream (its last reset).
  double startTime = 0;
  double endTime = 0;

  bool operator==(const StreamingToken&) const = default;
};

// What a stream has recognized since its last finish or reset.
struct StreamingRecognitionResult {
  std::string text;
  // Every token emitted, in order; empty unless the recognizer reportsTokenTimes().
  std::vector<StreamingToken> tokens;
  // Seconds from the start of the stream of each confirmed end of utterance; empty unless the
  // recognizer detectsEndOfUtterance().
  std::vector<double> endOfUtteranceTimes;

  bool operator==(const StreamingRecognitionResult&) const = default;
};

// One live source: its own decoding state over the recognizer's loaded models, which every stream
// of the recognizer shares and which outlive the recognizer object while a stream holds them.
// A stream is a serialized object: its operations may come from any thread (audio from a capture
// thread, reads from a UI thread); callers let one processing call finish before the next.
// Streams of one recognizer may be used from different threads at once.
class StreamingRecognitionStream {
 public:
  virtual ~StreamingRecognitionStream() = default;

  // Converts the buffer to 16 kHz mono and queues the samples; runs no model.
  virtual void appendAudio(const AudioPCMBuffer& buffer) = 0;
  // Runs the models over every complete chunk or window queued. Engines that decode on a thread of
  // their own as audio arrives only report here what they found meanwhile.
  virtual void processBufferedAudio() = 0;
  // Flushes what is queued and returns the stream's result since the last finish or reset.
  virtual StreamingRecognitionResult finish() = 0;
  // Back to the start of a new stream on the same models; the callback stays.
  virtual void reset() = 0;

  // The result so far, without running a model.
  virtual StreamingRecognitionResult partialResult() const = 0;
  // Replaces the callback that receives the transcript whenever processing changed it.
  virtual void setPartialTranscriptCallback(TranscriptCallback callback) = 0;
};

// One live recognizer seen from a caller that does not care which one it is: it holds the loaded,
// read-only models, and every source it transcribes gets a stream of its own on them. Engines are
// handed out as std::unique_ptr to this type; every call blocks until done.
//
// This is the package's one live recognition API: every engine is written as a stream of it, and
// the package's own callers use it. The engines' older protocol (StreamingAsrManager, in
// asr/streaming/streaming_asr_manager.h) is kept as a face over it: one stream with its models.
class StreamingRecognizer {
 public:
  virtual ~StreamingRecognizer() = default;

  // The name the factory knows the engine by.
  virtual std::string_view engineName() const = 0;
  // The name shown to users; needs no model.
  virtual std::string displayName() const = 0;
  // True once the models are loaded.
  virtual bool isReady() const = 0;

  // What the results carry, known before anything loads.
  virtual bool reportsTokenTimes() const { return false; }
  virtual bool detectsEndOfUtterance() const { return false; }

  // Fetches (when needed) and loads the models unless already loaded; engines that report no
  // progress never call `progress`.
  void initialize(const ProgressHandler& progress = nullptr,
                  const platform::CancellationToken& cancel = platform::CancellationToken()) {
    doInitialize(progress, cancel);
  }
  // A fresh stream on the loaded models. Before initialize() ASRError::notInitialized.
  std::unique_ptr<StreamingRecognitionStream> openStream() { return doOpenStream(); }

 private:
  virtual void doInitialize(const ProgressHandler& progress, const platform::CancellationToken& cancel) = 0;
  virtual std::unique_ptr<StreamingRecognitionStream> doOpenStream() = 0;
};

}  // namespace sonveil
