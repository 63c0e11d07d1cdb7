#pragma once

#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>

#include "platform/concurrency/cancellation.h"
#include "sonveil/asr/parakeet/asr_models.h"
#include "sonveil/asr/streaming/catalog/streaming_model_variant.h"
#include "sonveil/asr/streaming/session/per_source_registry.h"
#include "sonveil/asr/streaming/sliding_window/sliding_window_asr_config.h"
#include "sonveil/asr/streaming/sliding_window/sliding_window_asr_manager.h"
#include "sonveil/asr/streaming/streaming_asr_manager.h"
#include "sonveil/asr/streaming_recognition/streaming_recognizer.h"
#include "sonveil/runtime/app_logger.h"
#include "sonveil/runtime/audio_sample_source.h"

namespace sonveil {

// Serves the live audio sources from shared model sets: per source at most one started
// sliding-window stream (each with its own recognizer over the one Parakeet set) and at most one
// catalogue engine (a stream of its own on the variant's recognizer, whose models load once for
// every source that asks for the variant). A source may have either, both or neither.
//
// Operations may come from several threads. Loading models and making streams and engines run
// without blocking the lookups; concurrent loads share one load, and a second creation for a
// source waits for the one in flight and returns its result.
class SlidingWindowAsrSession {
 public:
  // Downloads what is missing and loads the shared set.
  using ModelLoader = std::function<AsrModels(const platform::CancellationToken&)>;

  SlidingWindowAsrSession();

  // Makes sure the shared set (v3, int8, default models directory) is loaded. A call that joins
  // a load in flight shares its outcome.
  void loadModels(const platform::CancellationToken& cancel = platform::CancellationToken());
  // The shared set; absent until loaded and after cleanup().
  std::optional<AsrModels> loadedModels() const;

  // The source's started stream, made with `config` (and the models loaded first) when the
  // source has none; an existing stream is returned with a warning and `config` is not used.
  // A stream whose configuration is invalid or whose start fails is not kept.
  std::shared_ptr<SlidingWindowAsrManager> createStream(
      AudioSource source, const SlidingWindowAsrConfig& config,
      const platform::CancellationToken& cancel = platform::CancellationToken());
  std::shared_ptr<SlidingWindowAsrManager> getStream(AudioSource source) const;
  // Forgets the stream without stopping it: whoever holds it may go on using it.
  void removeStream(AudioSource source);
  std::map<AudioSource, std::shared_ptr<SlidingWindowAsrManager>> activeStreams() const;

  // The source's catalogue engine, made for `variant` and loaded when the source has none; an
  // existing engine is returned with a warning. Engines of one variant share its models, loaded
  // by the first of them. An engine that fails to load is not kept.
  std::shared_ptr<StreamingAsrManager> createEngine(StreamingModelVariant variant, AudioSource source);
  std::shared_ptr<StreamingAsrManager> getEngine(AudioSource source) const;
  // Forgets the engine without cleaning it up.
  void removeEngine(AudioSource source);

  // Cancels every stream, resets every engine (ignoring their errors), forgets them all and
  // drops the shared sets. The session can be used again afterwards.
  void cleanup();

  // Replaces what loadModels() runs (null restores the download and load).
  void setModelLoaderForTesting(ModelLoader loader);

 private:
  struct LoadFlight {
    bool done = false;
    std::exception_ptr error;
  };
  // One variant's recognizer; its mutex serializes the first load.
  struct VariantModels {
    std::mutex mutex;
    std::shared_ptr<StreamingRecognizer> recognizer;
  };

  // The variant's recognizer, loaded.
  std::shared_ptr<StreamingRecognizer> loadedRecognizer(StreamingModelVariant variant);

  const AppLogger logger_{"SlidingWindowSession"};

  mutable std::mutex mutex_;
  std::condition_variable loadFinished_;
  std::optional<AsrModels> loadedModels_;
  std::shared_ptr<LoadFlight> loadFlight_;
  ModelLoader loader_;
  std::unordered_map<StreamingModelVariant, std::shared_ptr<VariantModels>> variantModels_;

  PerSourceRegistry<SlidingWindowAsrManager> streams_;
  PerSourceRegistry<StreamingAsrManager> engines_;
};

}  // namespace sonveil
