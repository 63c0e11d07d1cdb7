#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sonveil/asr/streaming_recognition/streaming_recognizer.h"
#include "sonveil/runtime/audio_buffer.h"

namespace sonveil {

// The engines' own protocol, one object holding the models and one source's stream: what the
// catalogue (StreamingModelVariant::createManager) hands out and what a session keeps per source.
// Callers that choose an engine at run time use StreamingRecognizer instead, which shares one
// loaded model among any number of streams.
//
// Every implementation is a serialized object: its operations may be called from any thread.
// The long operations (loadModels, processBufferedAudio, finish, reset, cleanup) block the
// calling thread; while one of them waits for a model, appendAudio, getPartialTranscript and the
// setters still answer at once. Callers let one processing call finish before the next.
class StreamingAsrManager {
 public:
  virtual ~StreamingAsrManager() = default;

  // Fixed text per engine and configuration; needs no model.
  virtual std::string displayName() const = 0;
  // Makes the engine ready, downloading its models on first use.
  virtual void loadModels() = 0;
  // Converts the buffer to 16 kHz mono and queues the samples; runs no model.
  virtual void appendAudio(const AudioPCMBuffer& buffer) = 0;
  // Runs the models over every complete chunk or window queued.
  virtual void processBufferedAudio() = 0;
  // Flushes what is queued and returns the final transcript.
  virtual std::string finish() = 0;
  // Back to the start of a new stream, models kept.
  virtual void reset() = 0;
  // Releases the models and the streaming state.
  virtual void cleanup() = 0;
  // Replaces the callback that receives the transcript during processing.
  virtual void setPartialTranscriptCallback(TranscriptCallback callback) = 0;
  virtual std::string getPartialTranscript() const = 0;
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
