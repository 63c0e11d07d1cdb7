#include "sonveil/asr/parakeet/asr_manager.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "sonveil/asr/common/asr_constants.h"
#include "sonveil/asr/parakeet/chunk_processor.h"
#include "sonveil/runtime/audio_file.h"
#include "sonveil/runtime/audio_source_factory.h"
#include "sonveil/runtime/ml_array_cache.h"
#include "sonveil/runtime/shared_errors.h"

namespace sonveil {
namespace {

AudioFormat targetFormat() { return AudioFormat::standard(16000, 1); }

// The caller's samples, read in place for the length of one transcription.
class BorrowedSampleSource final : public AudioSampleSource {
 public:
  explicit BorrowedSampleSource(const std::vector<float>& samples) : samples_(samples) {}
  int64_t sampleCount() const override { return static_cast<int64_t>(samples_.size()); }
  void copySamples(float* destination, int64_t offset, int64_t count) const override {
    offset = std::max<int64_t>(offset, 0);
    const int64_t n = std::min(count, sampleCount() - offset);
    if (n > 0) std::copy_n(samples_.data() + offset, n, destination);
  }

 private:
  const std::vector<float>& samples_;
};

// Reports on the recognizer's emitter while it exists.
ChunkProcessor::ProgressHandler progressReporter(const std::weak_ptr<AsrManager>& recognizer) {
  return [recognizer](double fraction) {
    if (auto manager = recognizer.lock()) manager->progressEmitter().report(fraction);
  };
}

}  // namespace

AsrManager::AsrManager(ASRConfig config)
    : logger_("ASR"),
      config_(std::move(config)),
      audioConverter_(targetFormat()),
      punctuationTokenIds_(ASRConstants::punctuationTokenSet()) {}

AsrManager::~AsrManager() = default;

std::shared_ptr<AsrManager> AsrManager::create(ASRConfig config, std::optional<AsrModels> models) {
  std::shared_ptr<AsrManager> manager(new AsrManager(std::move(config)));
  if (models) manager->installLocked(std::move(*models));
  // Warm the window, length and state shapes so the first transcription allocates none of
  // them, and open a progress session so a stream exists from the start.
  sharedMLArrayCache().prewarm({{{1, ASRConstants::maxModelSamples}, coreml::DataType::Float32},
                                {{1}, coreml::DataType::Int32},
                                {{2, 1, 640}, coreml::DataType::Float32}});
  manager->progressEmitter_.ensureSession();
  return manager;
}

void AsrManager::installLocked(AsrModels models) {
  vocabulary_ = models.vocabulary;
  punctuationTokenIds_ = ASRConstants::punctuationTokenIds(vocabulary_);
  models_ = std::make_shared<const AsrModels>(std::move(models));
}

void AsrManager::loadModels(AsrModels models) {
  std::lock_guard lock(lock_);
  logger_.info("Loading AsrManager with provided models");
  installLocked(std::move(models));
  logger_.info("AsrManager loaded successfully with provided models");
}

bool AsrManager::isAvailableLocked() const {
  if (!models_ || !models_->decoder || !models_->joint) return false;
  if (models_->version.hasFusedEncoder()) return models_->preprocessor != nullptr;
  return models_->preprocessor && models_->encoder;
}

bool AsrManager::isAvailable() const {
  std::lock_guard lock(lock_);
  return isAvailableLocked();
}

ProgressEmitter::Stream AsrManager::transcriptionProgressStream() { return progressEmitter_.ensureSession(); }

AsrManager::ModelPtr AsrManager::preprocessorModel() const {
  std::lock_guard lock(lock_);
  return models_ ? models_->preprocessor : nullptr;
}
AsrManager::ModelPtr AsrManager::encoderModel() const {
  std::lock_guard lock(lock_);
  return models_ ? models_->encoder : nullptr;
}
AsrManager::ModelPtr AsrManager::decoderModel() const {
  std::lock_guard lock(lock_);
  return models_ ? models_->decoder : nullptr;
}
AsrManager::ModelPtr AsrManager::jointModel() const {
  std::lock_guard lock(lock_);
  return models_ ? models_->joint : nullptr;
}
std::optional<AsrModels> AsrManager::asrModels() const {
  std::lock_guard lock(lock_);
  if (!models_) return std::nullopt;
  return *models_;
}
ParakeetVocabulary AsrManager::vocabulary() const {
  std::lock_guard lock(lock_);
  return vocabulary_;
}
std::unordered_set<int64_t> AsrManager::punctuationTokenIds() const {
  std::lock_guard lock(lock_);
  return punctuationTokenIds_;
}

int64_t AsrManager::decoderLayerCount() const {
  std::lock_guard lock(lock_);
  return models_ ? models_->version.decoderLayers() : 2;
}

std::optional<AsrModelVersion> AsrManager::modelVersion() const {
  std::lock_guard lock(lock_);
  if (!models_) return std::nullopt;
  return models_->version;
}

bool AsrManager::melChunkContext() const {
  std::lock_guard lock(lock_);
  if (config_.melChunkContextOverride) return *config_.melChunkContextOverride;
  return !models_ || !models_->version.isV3Family();
}

ASRResult AsrManager::transcribe(const std::vector<float>& samples, TdtDecoderState& decoderState,
                                 std::optional<Language> language, const platform::CancellationToken& cancel) {
  const bool long_ = static_cast<int64_t>(samples.size()) > ASRConstants::maxModelSamples;
  if (long_) progressEmitter_.ensureSession();
  try {
    ASRResult result = transcribeWithState(samples, decoderState, language, cancel);
    if (long_) progressEmitter_.finishSession();
    return result;
  } catch (...) {
    if (long_) progressEmitter_.failSession(std::current_exception());
    throw;
  }
}

ASRResult AsrManager::transcribeWithState(const std::vector<float>& samples, TdtDecoderState& decoderState,
                                          std::optional<Language> language,
                                          const platform::CancellationToken& cancel) {
  std::unique_lock lock(lock_);
  if (!isAvailableLocked()) throw ASRError::notInitialized();
  const auto n = static_cast<int64_t>(samples.size());
  if (n < ASRConstants::minimumRequiredSamples(config_.sampleRate)) throw ASRError::invalidAudioData();
  const auto start = std::chrono::steady_clock::now();

  if (n > ASRConstants::maxModelSamples) {
    // The chunked pipeline runs chunks on this recognizer: it must not wait under the lock.
    lock.unlock();
    const ChunkProcessor processor = ChunkProcessor::forRecognizer(std::make_shared<BorrowedSampleSource>(samples));
    return processor.process(*this, start, progressReporter(weak_from_this()), language, cancel);
  }

  std::vector<float> window;
  window.reserve(static_cast<size_t>(ASRConstants::maxModelSamples));
  window.assign(samples.begin(), samples.end());
  int64_t originalLength = n;
  const int64_t frame = ASRConstants::samplesPerEncoderFrame;
  const int64_t aligned = (n + frame - 1) / frame * frame;
  if (aligned > n && aligned <= ASRConstants::maxModelSamples) {
    window.resize(static_cast<size_t>(aligned), 0.0f);
    originalLength = aligned;
  }
  window.resize(static_cast<size_t>(ASRConstants::maxModelSamples), 0.0f);
  const InferenceResult inference = executeMLInferenceWithTimings(
      window, originalLength, std::nullopt, decoderState, {.isLastChunk = true, .language = language}, cancel);
  const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const TdtHypothesis& h = inference.hypothesis;
  return processTranscriptionResult(h.tokens, h.timestamps, h.tokenConfidences, h.tokenDurations,
                                    inference.encoderSequenceLength, n, elapsed);
}

ASRResult AsrManager::transcribe(const AudioPCMBuffer& buffer, TdtDecoderState& decoderState,
                                 std::optional<Language> language, const platform::CancellationToken& cancel) {
  std::vector<float> samples = audioConverter_.isTargetFormat(buffer.format())
                                   ? audioConverter_.extractFloatArray(buffer)
                                   : audioConverter_.convertBuffer(buffer, audioConverter_.targetFormat());
  return transcribe(samples, decoderState, language, cancel);
}

ASRResult AsrManager::transcribe(const std::filesystem::path& file, TdtDecoderState& decoderState,
                                 std::optional<Language> language, const platform::CancellationToken& cancel) {
  if (config_.streamingEnabled) {
    int64_t estimated;
    {
      AudioFile reader(file);
      estimated = static_cast<int64_t>(std::ceil(static_cast<double>(config_.sampleRate) /
                                                 reader.processingFormat().sampleRate *
                                                 static_cast<double>(reader.length())));
    }
    if (estimated > config_.streamingThreshold) return transcribeDiskBacked(file, decoderState, language, cancel);
  }
  return transcribe(audioConverter_.resampleAudioFile(file), decoderState, language, cancel);
}

ASRResult AsrManager::transcribeDiskBacked(const std::filesystem::path& file, TdtDecoderState&,
                                           std::optional<Language> language, const platform::CancellationToken& cancel) {
  if (!isAvailable()) throw ASRError::notInitialized();
  const auto start = std::chrono::steady_clock::now();
  const auto source = std::make_shared<DiskBackedAudioSampleSource>(
      AudioSourceFactory().makeDiskBackedSource(file, config_.sampleRate).source);
  const int64_t n = source->sampleCount();
  if (n < ASRConstants::minimumRequiredSamples(config_.sampleRate)) {
    source->cleanup();
    throw ASRError::invalidAudioData();
  }
  // Even a short file goes through the pipeline; only a long one has a progress session.
  const bool long_ = n > ASRConstants::maxModelSamples;
  if (long_) progressEmitter_.ensureSession();
  try {
    const ChunkProcessor processor = ChunkProcessor::forRecognizer(source);
    ASRResult result = processor.process(*this, start, progressReporter(weak_from_this()), language, cancel);
    source->cleanup();
    if (long_) progressEmitter_.finishSession();
    return result;
  } catch (...) {
    source->cleanup();
    if (long_) progressEmitter_.failSession(std::current_exception());
    throw;
  }
}

void AsrManager::reset() { sharedMLArrayCache().clear(); }

void AsrManager::cleanup() {
  {
    std::lock_guard lock(lock_);
    models_.reset();
  }
  sharedMLArrayCache().clear();
  logger_.info("AsrManager resources cleaned up");
}

std::shared_ptr<AsrManager> AsrManager::makeWorkerClone() {
  std::lock_guard lock(lock_);
  if (!models_) return nullptr;
  // The clone shares the immutable set (and what was read from it) instead of copying it.
  std::shared_ptr<AsrManager> clone = create(config_);
  clone->models_ = models_;
  clone->vocabulary_ = vocabulary_;
  clone->punctuationTokenIds_ = punctuationTokenIds_;
  return clone;
}

// MARK: - Results

AsrResultBuilder AsrManager::resultsLocked() const {
  return AsrResultBuilder(vocabulary_, config_.sampleRate, logger_);
}

ASRResult AsrManager::processTranscriptionResult(const std::vector<int64_t>& tokenIds,
                                                 const std::vector<int64_t>& timestamps,
                                                 const std::vector<float>& confidences,
                                                 const std::vector<int64_t>& tokenDurations, int64_t,
                                                 int64_t audioSampleCount, double processingTime) const {
  std::lock_guard lock(lock_);
  return resultsLocked().processTranscriptionResult(tokenIds, timestamps, confidences, tokenDurations,
                                                    audioSampleCount, processingTime);
}

std::string AsrManager::convertTokensToText(const std::vector<int64_t>& tokenIds) const {
  if (tokenIds.empty()) return "";
  std::lock_guard lock(lock_);
  return resultsLocked().convertTokensToText(tokenIds);
}

std::vector<TokenTiming> AsrManager::createTokenTimings(const std::vector<int64_t>& tokenIds,
                                                        const std::vector<int64_t>& timestamps,
                                                        const std::vector<float>& confidences,
                                                        const std::vector<int64_t>& tokenDurations) const {
  std::lock_guard lock(lock_);
  return resultsLocked().createTokenTimings(tokenIds, timestamps, confidences, tokenDurations);
}

float AsrManager::calculateConfidence(int64_t tokenCount, bool isEmpty,
                                      const std::vector<float>& tokenConfidences) const {
  std::lock_guard lock(lock_);
  return resultsLocked().calculateConfidence(tokenCount, isEmpty, tokenConfidences);
}

// MARK: - One window

AsrWindowInference AsrManager::inferenceLocked() const {
  return AsrWindowInference(models_.get(), config_, vocabulary_, punctuationTokenIds_, predictionOptions_, logger_);
}

AsrManager::InferenceResult AsrManager::executeMLInferenceWithTimings(
    const std::vector<float>& samples, std::optional<int64_t> originalLength, std::optional<int64_t> actualAudioFrames,
    TdtDecoderState& decoderState, const WindowDecodeOptions& options, const platform::CancellationToken& cancel) {
  std::lock_guard lock(lock_);
  return inferenceLocked().run(samples, originalLength, actualAudioFrames, decoderState, options, cancel);
}

AsrManager::InferenceResult AsrManager::runInference(const std::vector<float>& samples,
                                                     std::optional<int64_t> originalLength,
                                                     std::optional<int64_t> actualAudioFrames,
                                                     InferenceLengthPolicy lengthPolicy, TdtDecoderState& decoderState,
                                                     const WindowDecodeOptions& options,
                                                     const platform::CancellationToken& cancel) {
  std::lock_guard lock(lock_);
  return inferenceLocked().runPass(samples, originalLength, actualAudioFrames, lengthPolicy, decoderState, options,
                                   cancel);
}

TdtHypothesis AsrManager::tdtDecodeWithTimings(const coreml::MLMultiArrayPtr& encoderOutput,
                                               int64_t encoderSequenceLength, int64_t actualAudioFrames,
                                               const std::vector<float>&, TdtDecoderState& decoderState,
                                               const WindowDecodeOptions& options,
                                               const platform::CancellationToken& cancel) {
  std::lock_guard lock(lock_);
  return inferenceLocked().decode(encoderOutput, encoderSequenceLength, actualAudioFrames, decoderState, options,
                                  cancel);
}

}  // namespace sonveil
