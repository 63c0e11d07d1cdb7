#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/concurrency/cancellation.h"
#include "sonveil/hub/download_progress.h"
#include "sonveil/runtime/tts_types.h"

// A worked example (native/examples/synthesis_example.cc runs it on the test models):
//
//   auto synthesizer = SpeechSynthesizerFactory::make("kokoro", {.variant = "english"});
//   synthesizer->initialize();
//   const SynthesisOutput output = synthesizer->synthesize({.text = "Hello there.", .voice = "af_heart"});
//   // output.samples at output.sampleRate (synthesizer->sampleRate(), known before loading)
//   // Where supportsStreaming(): texts in as they come, audio out as it is made.
//   auto stream = synthesizer->openStream({.text = "Hello there."});
//   stream->finish();
//   while (auto chunk = stream->nextChunk()) play(chunk->samples);

namespace sonveil {

// What every synthesis engine built by name understands, checked by validate() before anything
// loads (and the variant by the engine, also before anything loads). A setting an engine has no
// use for is ignored rather than refused; knobs only one engine has stay on its manager.
struct SpeechSynthesizerConfig {
  // The synthesis cache root the engine keeps its own models under ("<root>/Models/<folder>", as
  // under the default root), fetching what they lack into it. The shared text front ends' models
  // stay under the default root, as do those of the engines whose adapter says it keeps them
  // there. None: the default root.
  std::optional<std::filesystem::path> cacheDirectory = std::nullopt;
  // The engine's variant by its own name (a language pack, a model size, a precision; each
  // adapter lists its own). None: the engine's default. An engine without variants refuses any.
  std::optional<std::string> variant = std::nullopt;

  // Throws std::invalid_argument naming the first setting that cannot be right for any engine.
  void validate() const;
  // cacheDirectory + "Models", the folder most engines' managers take; none without one.
  std::optional<std::filesystem::path> modelsFolder() const;
  // validate(), then the variant named among the engine's `variants` (`fallback` when none is
  // named); unknownSetting() listing them for any other name, and for any name at all when the
  // engine has none.
  std::string checkedVariant(std::string_view engine, const std::vector<std::string>& variants,
                             std::string fallback = {}) const;
};

// What every engine understands. Anything an engine cannot use is ignored rather than refused, so
// one request can be sent to any engine; knobs only one engine has stay on its manager.
struct SynthesisRequest {
  std::string text = {};
  // A voice the engine knows by name (a preset, a voice pack, a style; for the engines that clone a
  // recording, the recording's path). None: the engine's default voice.
  std::optional<std::string> voice = std::nullopt;
  // Speaking rate, 1 being the engine's normal pace. None: the engine's own default.
  std::optional<float> speed = std::nullopt;
  // Language code for the engines that take one per call. None: the engine's default language.
  std::optional<std::string> language = std::nullopt;
};

// Mono samples as the engine produced them (no normalization, no WAV framing).
struct SynthesisOutput {
  std::vector<float> samples = {};
  int sampleRate = 0;
};

// A piece of a stream's audio as the engine made it: mono samples at the engine's sampleRate(),
// and which of the stream's texts they speak, counting from 0 the texts that had anything to say.
struct SynthesisChunk {
  std::vector<float> samples;
  std::size_t textIndex = 0;

  bool operator==(const SynthesisChunk&) const = default;
};

// One live synthesis in one continuous voice: texts go in as they come, audio comes out as the
// engine makes it, on a thread of the stream's own, over the engine's loaded models (which outlive
// the engine object while a stream holds them). Texts may be appended from any thread; one
// reader takes the audio. Destroying a stream stops its generation.
class SynthesisStream {
 public:
  virtual ~SynthesisStream() = default;

  // Queues a text, spoken after those before it; never waits. Texts after finish() or cancel()
  // are dropped.
  virtual void appendText(std::string text) = 0;
  // No more texts: what is queued is spoken, then nextChunk() ends.
  virtual void finish() = 0;
  // Stops after the piece in progress and returns once generation has ended; pieces already made
  // still come out of nextChunk().
  virtual void cancel() = 0;
  // The next piece, waiting for it; none once the stream has ended. Rethrows the engine's failure
  // that ended it, after the pieces made before it.
  virtual std::optional<SynthesisChunk> nextChunk() = 0;
};

// One synthesis engine seen from a caller that does not care which one it is. Engines are handed
// out as std::unique_ptr to this type. Implementations wrap the engine's manager and inherit its
// threading rules: every call may come from any thread and blocks until done.
class SpeechSynthesizer {
 public:
  virtual ~SpeechSynthesizer() = default;

  // The name the factory knows the engine by.
  virtual std::string_view engineName() const = 0;
  // The engine as the package's enumeration of synthesis engines names it.
  virtual TtsBackend backend() const = 0;
  // True once the models are loaded.
  virtual bool isReady() const = 0;

  // What the engine gives, known before anything loads.
  // The rate of its samples. A loaded model that declares another rate is followed: a result's
  // own sampleRate is the one its samples have.
  virtual int sampleRate() const = 0;
  // The voices a request may name, the default first. Empty where the engine has one voice or the
  // voice is a recording to clone. PocketTTS also fetches any other voice of its language pack.
  virtual std::vector<std::string> voices() const { return {}; }
  // Whether the engine also speaks as a stream (openStream()).
  virtual bool supportsStreaming() const { return false; }

  // Fetches and loads the models unless already loaded; engines that report no progress never call
  // `progress`.
  void initialize(const ProgressHandler& progress = nullptr,
                  const platform::CancellationToken& cancel = platform::CancellationToken()) {
    doInitialize(progress, cancel);
  }
  // Some engines load on first use, others refuse before initialize(); failures are the engine's
  // own errors (not initialized, text too long, unknown voice ...).
  SynthesisOutput synthesize(const SynthesisRequest& request,
                             const platform::CancellationToken& cancel = platform::CancellationToken()) {
    return doSynthesize(request, cancel);
  }
  // A fresh stream in the request's voice (and speed and language, where the engine streams with
  // them); the request's text, unless empty, is its first. `cancel` reaches the set-up (a voice
  // download). Before initialize() the engine's not-initialized error; for an engine that speaks
  // whole texts only, std::logic_error saying so.
  std::unique_ptr<SynthesisStream> openStream(
      const SynthesisRequest& request = {}, const platform::CancellationToken& cancel = platform::CancellationToken()) {
    return doOpenStream(request, cancel);
  }

 private:
  // The defaults live on the public calls only, so they hold whatever type the caller sees.
  virtual void doInitialize(const ProgressHandler& progress, const platform::CancellationToken& cancel) = 0;
  virtual SynthesisOutput doSynthesize(const SynthesisRequest& request, const platform::CancellationToken& cancel) = 0;
  virtual std::unique_ptr<SynthesisStream> doOpenStream(const SynthesisRequest& request,
                                                        const platform::CancellationToken& cancel);
};

}  // namespace sonveil
