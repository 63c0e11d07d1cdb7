#include "sonveil/asr/streaming/session/sliding_window_asr_session.h"

#include <utility>

#include "sonveil/asr/streaming/sliding_window/sliding_window_asr_error.h"

namespace sonveil {
namespace {

AsrModels downloadAndLoadSharedSet(const platform::CancellationToken& cancel) {
  const std::filesystem::path directory = AsrModels::download(std::nullopt, /*force=*/false, AsrModelVersion::v3,
                                                              ParakeetEncoderPrecision::int8, nullptr, cancel);
  return AsrModels::load(directory, std::nullopt, AsrModelVersion::v3, ParakeetEncoderPrecision::int8, std::nullopt,
                         nullptr, cancel);
}

}  // namespace

SlidingWindowAsrSession::SlidingWindowAsrSession() : loader_(downloadAndLoadSharedSet) {
  logger_.info("Created new SlidingWindowAsrSession");
}

void SlidingWindowAsrSession::loadModels(const platform::CancellationToken& cancel) {
  std::unique_lock lock(mutex_);
  if (loadedModels_) {
    logger_.info("Models already loaded, skipping initialization");
    return;
  }
  if (std::shared_ptr<LoadFlight> flight = loadFlight_) {
    loadFinished_.wait(lock, [&] { return flight->done; });
    if (flight->error) std::rethrow_exception(flight->error);
    return;
  }
  auto flight = std::make_shared<LoadFlight>();
  loadFlight_ = flight;
  const ModelLoader loader = loader_;
  lock.unlock();

  logger_.info("Loading ASR models for session...");
  std::optional<AsrModels> models;
  try {
    models = loader(cancel);
  } catch (...) {
    flight->error = std::current_exception();
  }

  lock.lock();
  if (models) loadedModels_ = std::move(models);
  flight->done = true;
  loadFlight_.reset();
  lock.unlock();
  loadFinished_.notify_all();

  if (flight->error) std::rethrow_exception(flight->error);
  logger_.info("ASR models loaded successfully");
}

std::optional<AsrModels> SlidingWindowAsrSession::loadedModels() const {
  std::lock_guard lock(mutex_);
  return loadedModels_;
}

std::shared_ptr<SlidingWindowAsrManager> SlidingWindowAsrSession::createStream(AudioSource source,
                                                                               const SlidingWindowAsrConfig& config,
                                                                               const platform::CancellationToken& cancel) {
  const std::string name = audioSourceText(source);
  auto obtained = streams_.obtain(source, [&] {
    std::optional<AsrModels> models = loadedModels();
    if (!models) {
      loadModels(cancel);
      models = loadedModels();
    }
    if (!models) throw SlidingWindowAsrError::modelsNotLoaded();

    logger_.info("Creating new stream for source: " + name);
    std::shared_ptr<SlidingWindowAsrManager> stream = SlidingWindowAsrManager::create(config);
    stream->loadModels(*models);
    stream->startStreaming(source);
    return stream;
  });
  if (!obtained.created) logger_.warning("Stream already exists for source: " + name + ". Returning existing stream.");
  return obtained.object;
}

std::shared_ptr<SlidingWindowAsrManager> SlidingWindowAsrSession::getStream(AudioSource source) const {
  return streams_.get(source);
}

void SlidingWindowAsrSession::removeStream(AudioSource source) {
  if (streams_.remove(source)) logger_.info("Removed stream for source: " + audioSourceText(source));
}

std::map<AudioSource, std::shared_ptr<SlidingWindowAsrManager>> SlidingWindowAsrSession::activeStreams() const {
  return streams_.all();
}

std::shared_ptr<StreamingAsrManager> SlidingWindowAsrSession::createEngine(StreamingModelVariant variant,
                                                                           AudioSource source) {
  const std::string name = audioSourceText(source);
  auto obtained = engines_.obtain(source, [&] {
    logger_.info("Creating " + std::string(variant.displayName()) + " engine for source: " + name);
    auto engine = std::make_shared<SharedStreamingAsrManager>(loadedRecognizer(variant));
    engine->loadModels();
    return std::shared_ptr<StreamingAsrManager>(std::move(engine));
  });
  if (!obtained.created) logger_.warning("Engine already exists for source: " + name + ". Returning existing engine.");
  return obtained.object;
}

std::shared_ptr<StreamingRecognizer> SlidingWindowAsrSession::loadedRecognizer(StreamingModelVariant variant) {
  std::shared_ptr<VariantModels> slot;
  {
    std::lock_guard lock(mutex_);
    auto& entry = variantModels_[variant];
    if (!entry) entry = std::make_shared<VariantModels>();
    slot = entry;
  }
  // Only this variant's first load waits here; a failed load leaves the slot empty for the next.
  std::lock_guard lock(slot->mutex);
  if (!slot->recognizer) {
    std::shared_ptr<StreamingRecognizer> recognizer = variant.createRecognizer();
    recognizer->initialize();
    slot->recognizer = std::move(recognizer);
  }
  return slot->recognizer;
}

std::shared_ptr<StreamingAsrManager> SlidingWindowAsrSession::getEngine(AudioSource source) const {
  return engines_.get(source);
}

void SlidingWindowAsrSession::removeEngine(AudioSource source) {
  if (engines_.remove(source)) logger_.info("Removed engine for source: " + audioSourceText(source));
}

void SlidingWindowAsrSession::cleanup() {
  logger_.info("Cleaning up SlidingWindowAsrSession...");
  for (const auto& [source, stream] : streams_.takeAll()) {
    stream->cancel();
    logger_.info("Cancelled stream for source: " + audioSourceText(source));
  }
  for (const auto& [source, engine] : engines_.takeAll()) {
    // A failed reset must not stop the cleanup of the other sources.
    try {
      engine->reset();
    } catch (...) {
    }
    logger_.info("Reset engine for source: " + audioSourceText(source));
  }
  {
    std::lock_guard lock(mutex_);
    loadedModels_.reset();
    variantModels_.clear();
  }
  logger_.info("SlidingWindowAsrSession cleanup complete");
}

void SlidingWindowAsrSession::setModelLoaderForTesting(ModelLoader loader) {
  std::lock_guard lock(mutex_);
  loader_ = loader ? std::move(loader) : ModelLoader(downloadAndLoadSharedSet);
}

}  // namespace sonveil
