#include "sonveil/diarization/offline/offline_diarizer_manager.h"

#include <sys/utsname.h>

#include <chrono>
#include <exception>
#include <thread>

#include "platform/base/number_format.h"
#include "platform/concurrency/channel.h"
#include "sonveil/diarization/offline/offline_diarization_error.h"
#include "sonveil/diarization/offline/offline_embedding_extractor.h"
#include "sonveil/diarization/offline/plda_transform.h"
#include "sonveil/hub/model_loader.h"
#include "sonveil/hub/repo.h"
#include "sonveil/runtime/audio_source_factory.h"
#include "sonveil/runtime/timing_text.h"

namespace sonveil {

namespace {

using Clock = std::chrono::steady_clock;

// Removes the temporary sample file however the diarization ends.
struct TemporaryFileCleanup {
  const DiskBackedAudioSampleSource& source;
  ~TemporaryFileCleanup() { source.cleanup(); }
};

}  // namespace

OfflineDiarizerModels::ModelLoader OfflineDiarizerManager::hubLoader() {
  return [](const std::vector<std::string>& modelNames, const std::filesystem::path& directory,
            coreml::MLComputeUnits units) {
    return sonveil::ModelLoader::loadModels(Repo::diarizer, modelNames, directory, units, "offline");
  };
}

OfflineDiarizerManager::OfflineDiarizerManager(OfflineDiarizerConfig config,
                                               OfflineDiarizerModels::ModelLoader loader)
    : logger_("OfflineDiarizerManager"), config_(std::move(config)), loader_(std::move(loader)) {}

std::optional<OfflineDiarizerModels> OfflineDiarizerManager::models() const {
  std::lock_guard lock(modelsMutex_);
  return models_;
}

OfflineDiarizerModels OfflineDiarizerManager::requireModels() const {
  std::optional<OfflineDiarizerModels> current = models();
  if (!current) throw OfflineDiarizationError::modelNotLoaded("offline-diarizer");
  return *current;
}

void OfflineDiarizerManager::initialize(OfflineDiarizerModels models) {
  {
    std::lock_guard lock(modelsMutex_);
    models_ = std::move(models);
  }
  logger_.info("Offline diarizer models initialized");
}

void OfflineDiarizerManager::purgeDiarizerRepo(const std::filesystem::path& root) {
  const std::filesystem::path folder = root / Repo(Repo::diarizer).folderName();
  std::error_code ec;
  if (!std::filesystem::exists(std::filesystem::symlink_status(folder, ec))) return;
  std::filesystem::remove_all(folder);  // throws filesystem_error on failure
}

void OfflineDiarizerManager::prepareModels(
    const std::optional<std::filesystem::path>& directory,
    const std::optional<coreml::MLModelConfiguration>& configuration, bool forceRedownload) {
  if (!forceRedownload && models()) {
    logger_.debug("Offline diarizer models already prepared; skipping load");
    return;
  }
  config_.validate();  // before anything is purged or loaded
  const std::filesystem::path root =
      (directory ? *directory : OfflineDiarizerModels::defaultModelsDirectory()).lexically_normal();
  const auto purge = [&](const std::string& failure) {
    try {
      purgeDiarizerRepo(root);
    } catch (const std::exception& error) {
      logger_.warning(failure + platform::describe(error));
    }
  };
  // Loads, installs and prewarms the set; its compilation time.
  const auto start = [&] {
    OfflineDiarizerModels loaded = OfflineDiarizerModels::load(root, configuration, loader_);
    initialize(loaded);
    prewarmModelsIfNeeded(loaded);
    return loaded.compilationDuration;
  };
  if (forceRedownload) purge("Failed to purge diarizer cache during forced reload: ");
  try {
    start();
    logger_.info("Offline diarizer models loaded from " + root.string());
    return;
  } catch (const std::exception& first) {
    logger_.error("Initial offline diarizer model load failed: " + platform::describe(first));
  }
  logger_.info("Attempting fallback download and compilation");
  purge("Failed to remove cached diarizer repo before fallback: ");
  try {
    const auto compilation = start();
    logger_.info("Fallback download + compile completed in " + decimalText(compilation, 2) + "s at " +
                 root.string());
  } catch (const std::exception& second) {
    logger_.error("Fallback offline diarizer model load failed: " + platform::describe(second));
    throw;
  }
}

void OfflineDiarizerManager::prewarmModelsIfNeeded(const OfflineDiarizerModels& models) const {
  auto started = Clock::now();
  try {
    prewarmSegmentationModel(*models.segmentationModel);
    logger_.debug("Segmentation model prewarmed in " + decimalText(secondsSince(started), 3) + "s");
  } catch (const std::exception& error) {
    logger_.debug("Segmentation prewarm skipped: " + platform::describe(error));
  }
  started = Clock::now();
  try {
    prewarmEmbeddingStack(models);
    logger_.debug("Embedding stack prewarmed in " + decimalText(secondsSince(started), 3) + "s");
  } catch (const std::exception& error) {
    logger_.debug("Embedding prewarm skipped: " + platform::describe(error));
  }
}

void OfflineDiarizerManager::prewarmSegmentationModel(const coreml::MLModel& model) const {
  const int64_t n = config_.samplesPerWindow();
  auto audio = coreml::MLMultiArray::make({1, 1, n}, coreml::DataType::Float32);
  coreml::MLDictionaryFeatureProvider input({{"audio", coreml::MLFeatureValue(audio)}});
  (void)model.prediction(input);
}

void OfflineDiarizerManager::prewarmEmbeddingStack(const OfflineDiarizerModels& models) const {
  PLDATransform plda(models.pldaRhoModel, models.pldaPsi);
  OfflineEmbeddingExtractor extractor(models.fbankModel, models.embeddingModel, plda, config_);
  const std::vector<float> audio(static_cast<std::size_t>(config_.samplesPerWindow()), 0.0f);
  SegmentationOutput segmentation;
  segmentation.logProbs = {{{0.0f}}};
  segmentation.speakerWeights = {{{1.0f}}};
  segmentation.numChunks = 1;
  segmentation.numFrames = 1;
  segmentation.numSpeakers = 1;
  segmentation.chunkOffsets = {0.0};
  segmentation.frameDuration = std::max(config_.segmentation.windowDurationSeconds, 0.001);
  (void)extractEmbeddings(extractor, audio, segmentation);
}

DiarizationResult OfflineDiarizerManager::process(const std::filesystem::path& url,
                                                  const ProgressCallback& progressCallback,
                                                  const platform::CancellationToken* cancellation) {
  AudioSourceFactory factory;
  AudioSourceFactory::Result made =
      factory.makeDiskBackedSource(url, config_.segmentation.sampleRate, cancellation);
  auto source = std::make_shared<const DiskBackedAudioSampleSource>(made.source);
  TemporaryFileCleanup cleanup{*source};
  PreparedDiarization prepared = prepare(source, made.loadDuration, progressCallback, cancellation);
  if (cancellation) cancellation->checkCancelled();
  return cluster(prepared);
}

DiarizationResult OfflineDiarizerManager::process(const std::vector<float>& audio,
                                                  const ProgressCallback& progressCallback) {
  return cluster(prepare(std::make_shared<const ArrayAudioSampleSource>(audio), 0.0,
                         progressCallback));
}

DiarizationResult OfflineDiarizerManager::process(std::shared_ptr<const AudioSampleSource> source,
                                                  double audioLoadingSeconds,
                                                  const ProgressCallback& progressCallback) {
  return cluster(prepare(std::move(source), audioLoadingSeconds, progressCallback));
}

PreparedDiarization OfflineDiarizerManager::prepare(const std::vector<float>& audio,
                                                    const ProgressCallback& progressCallback) {
  return prepare(std::make_shared<const ArrayAudioSampleSource>(audio), 0.0, progressCallback);
}

PreparedDiarization OfflineDiarizerManager::prepare(
    std::shared_ptr<const AudioSampleSource> source, double audioLoadingSeconds,
    const ProgressCallback& progressCallback, const platform::CancellationToken* cancellation) {
  const OfflineDiarizerConfig config = config_;
  config.validate();
  if (!models()) prepareModels();
  const OfflineDiarizerModels models = requireModels();

  const auto started = Clock::now();
  const int64_t step = std::max<int64_t>(config.samplesPerStep(), 1);
  const int64_t expected = std::max<int64_t>(1, (source->sampleCount() + step - 1) / step);

  platform::Channel<SegmentationChunk> stream;
  platform::CancellationToken token;
  if (cancellation) cancellation->onCancel([token] { token.cancel(); });

  std::mutex failureMutex;
  std::exception_ptr failure;
  // The first failure wins; the other side is cancelled and the stream ends with the error.
  auto fail = [&](std::exception_ptr error) {
    {
      std::lock_guard lock(failureMutex);
      if (!failure) failure = error;
    }
    token.cancel();
    stream.close(error);
  };

  SegmentationOutput segmentation;
  double segmentationSeconds = 0;
  std::vector<TimedEmbedding> embeddings;
  double embeddingSeconds = 0;

  std::thread producer([&] {
    try {
      const auto t0 = Clock::now();
      OfflineSegmentationProcessor processor;
      segmentation = processor.process(
          *source, *models.segmentationModel, config,
          [&](const SegmentationChunk& chunk) {
            if (progressCallback) progressCallback(chunk.chunkIndex + 1, expected);
            return stream.send(chunk) ? SegmentationChunkContinuation::continueRun
                                      : SegmentationChunkContinuation::stop;
          },
          &token);
      segmentationSeconds = secondsSince(t0);
      stream.close();
    } catch (...) {
      fail(std::current_exception());
    }
  });
  std::thread consumer([&] {
    try {
      PLDATransform plda(models.pldaRhoModel, models.pldaPsi);
      OfflineEmbeddingExtractor extractor(models.fbankModel, models.embeddingModel, plda, config);
      const auto t0 = Clock::now();
      embeddings = extractEmbeddings(extractor, *source, stream, &token);
      embeddingSeconds = secondsSince(t0);
    } catch (...) {
      fail(std::current_exception());
    }
  });
  producer.join();
  consumer.join();
  if (failure) std::rethrow_exception(failure);

  logger_.debug("Segmentation completed in " + platform::formatShortest(segmentationSeconds) +
                "s (async)");
  logger_.debug("Embedding extraction produced " + std::to_string(embeddings.size()) +
                " vectors in " + platform::formatShortest(embeddingSeconds) + "s (async)");

  PreparedDiarization prepared;
  prepared.audioSource = std::move(source);
  prepared.segmentation = std::move(segmentation);
  prepared.timedEmbeddings = std::move(embeddings);
  prepared.audioLoadingSeconds = audioLoadingSeconds;
  prepared.segmentationSeconds = segmentationSeconds;
  prepared.embeddingExtractionSeconds = embeddingSeconds;
  prepared.prepareWallSeconds = secondsSince(started);
  return prepared;
}

}  // namespace sonveil
