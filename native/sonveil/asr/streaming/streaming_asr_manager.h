#pragma once

// Live recognition has one API: StreamingRecognizer, which holds an engine's loaded models, and
// the StreamingRecognitionStream that each source opens on them
// (sonveil/asr/streaming_recognition/streaming_recognizer.h). Every engine is written as such a
// stream, and the package's own callers use that API: the factory, the catalogue's recognizers
// (StreamingModelVariant::createRecognizer) and the sessions.
//
// This header is the engines' older protocol, kept beside it as a thin face for callers that hold
// one engine object per source: a StreamingAsrManager is one such stream with the models it runs
// on. Its per-source operations are the stream's, passed on unchanged; only the name, the
// loading and the release are the engine's own. Any recognizer can be seen through it
// (SharedStreamingAsrManager): an engine needs no object of this protocol of its own.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "sonveil/asr/streaming_recognition/streaming_recognizer.h"
#include "sonveil/runtime/audio_buffer.h"

namespace sonveil {

// One engine object per source: its models and one stream on them. Made by the catalogue
// (StreamingModelVariant::createManager) and handed out by the sessions (SlidingWindowAsrSession).
//
// Every implementation is a serialized object: its operations may be called from any thread.
// The long operations (loadModels, processBufferedAudio, finish, reset, cleanup) block the
// calling thread; while one of them waits for a model, appendAudio, getPartialTranscript and the
// setters still answer at once. Callers let one processing call finish before the next.
class StreamingAsrManager {
 public:
  virtual ~StreamingAsrManager();

  // Fixed text per engine and configuration; needs no model.
  virtual std::string displayName() const = 0;
  // Makes the engine ready, downloading its models on first use.
  virtual void loadModels() = 0;
  // Releases the models and the streaming state.
  virtual void cleanup() = 0;

  // The source's operations: those of the engine's stream (StreamingRecognitionStream). Without
  // a stream (an engine that opens it when it loads) audio, processing and finish are refused
  // with ASRError::notInitialized, a reset does nothing and the transcript is "".
  void appendAudio(const AudioPCMBuffer& buffer);
  void processBufferedAudio();
  // Flushes what is queued and returns the final transcript.
  std::string finish();
  // Back to the start of a new stream, models kept.
  void reset();
  // Replaces the callback that receives the transcript during processing; a stream opened later
  // gets it too.
  void setPartialTranscriptCallback(TranscriptCallback callback);
  std::string getPartialTranscript() const;

 protected:
  explicit StreamingAsrManager(std::shared_ptr<StreamingRecognitionStream> stream = nullptr);

  // The stream the source's operations go to; null: none.
  std::shared_ptr<StreamingRecognitionStream> currentStream() const;
  // Installs the stream (with the callback given so far), or with null lets go of it.
  void useStream(std::shared_ptr<StreamingRecognitionStream> stream);

 private:
  std::shared_ptr<StreamingRecognitionStream> requireStream() const;

  mutable std::mutex mutex_;
  std::shared_ptr<StreamingRecognitionStream> stream_;
  TranscriptCallback callback_;
};

// Any live recognizer seen through the engines' protocol: a stream of its own on a recognizer
// whose models other sources may share (the sessions hand these out). loadModels() makes sure the
// recognizer is loaded and opens the stream; cleanup() lets go of the stream only.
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

// What an engine gives beyond the text, for callers that hold the engine itself (the end-of-
// utterance engine has all three); the task interface reports the same in its result record.
class StreamingAsrTokenTimestampProvider {
 public:
  virtual ~StreamingAsrTokenTimestampProvider() = default;
  // Start time of each emitted token in milliseconds, in emission order.
  virtual std::vector<int64_t> getTokenTimestampsMs() const = 0;
};

class StreamingAsrRawTokenProvider {
 public:
  virtual ~StreamingAsrRawTokenProvider() = default;
  // Vocabulary piece of each emitted token, in emission order.
  virtual std::vector<std::string> getRawTokenStrings() const = 0;
};

class StreamingAsrEouProvider {
 public:
  virtual ~StreamingAsrEouProvider() = default;
  // Time in milliseconds of each confirmed end of utterance.
  virtual std::vector<int64_t> getEouTimestampsMs() const = 0;
};

}  // namespace sonveil
