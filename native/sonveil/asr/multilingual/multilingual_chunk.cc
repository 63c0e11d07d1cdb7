#include <chrono>
#include <cmath>
#include <cstring>
#include <exception>
#include <thread>

#include "sonveil/asr/multilingual/multilingual_environment.h"
#include "sonveil/asr/multilingual/multilingual_frame_arrays.h"
#include "sonveil/asr/multilingual/multilingual_greedy_decoder.h"
#include "sonveil/asr/multilingual/multilingual_internal.h"
#include "sonveil/asr/multilingual/multilingual_stream.h"
#include "sonveil/asr/nemotron/encoder_cache_manager.h"
#include "sonveil/runtime/prediction_helpers.h"
#include "sonveil/runtime/shared_errors.h"

namespace sonveil {

namespace {

constexpr int64_t kSamplesPerEncoderFrame = 1280;

uint64_t nowNanos() {
  return static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count());
}

float rootMeanSquare(std::span<const float> samples) {
  double sum = 0;
  for (const float s : samples) sum += static_cast<double>(s) * s;
  return static_cast<float>(std::sqrt(sum / static_cast<double>(samples.size())));
}

// A chunk below the energy gate's threshold (the gate is on when the threshold is above 0).
bool isLow(std::span<const float> samples, float threshold) {
  return samples.empty() || rootMeanSquare(samples) < threshold;
}

// Copies of a state object's buffers, so that a failed chunk can put them back.
using StateCopy = std::vector<std::pair<std::string, std::vector<unsigned char>>>;

StateCopy copyState(coreml::MLState& state) {
  StateCopy copy;
  for (const std::string& name : state.names()) {
    state.withMultiArray(name, [&](MLMultiArray& buffer) {
      const auto bytes = static_cast<std::size_t>(buffer.storageElementCount()) * coreml::elementSize(buffer.dataType());
      const auto* data = static_cast<const unsigned char*>(buffer.dataPointer());
      copy.emplace_back(name, std::vector<unsigned char>(data, data + bytes));
    });
  }
  return copy;
}

void restoreState(coreml::MLState& state, const StateCopy& copy) {
  for (const auto& entry : copy) {
    const auto& bytes = entry.second;
    state.withMultiArray(entry.first, [&](MLMultiArray& buffer) { std::memcpy(buffer.dataPointer(), bytes.data(), bytes.size()); });
  }
}

}  // namespace

struct MultilingualStream::ChunkSnapshot {
  std::size_t tokenCount = 0;
  std::size_t timingCount = 0;
  std::optional<std::string> firstDetectedLanguage;
  MultilingualEncoderStream encoder;
  StateCopy encoderStateBuffers;
  std::optional<NemotronVocabularyBias::MatchState> biasState;
};

namespace {

struct PrepInputs {
  std::vector<float> samples;
  MLMultiArrayPtr melCache;
  EncoderCacheManager::Caches caches;
  int32_t promptId = 0;
  int64_t totalMelFrames = 0;
  int64_t melFeatures = 0;
  int64_t preEncodeCache = 0;
  NemotronMelExtractor melExtractor;
  std::shared_ptr<coreml::MLModel> encoder;
  multilingual::Observer observer;
};

// The next chunk's preparation on a worker thread. Leaving the scope cancels and joins it.
class NextChunkPreparation {
 public:
  NextChunkPreparation() = default;
  NextChunkPreparation(const NextChunkPreparation&) = delete;
  NextChunkPreparation& operator=(const NextChunkPreparation&) = delete;
  ~NextChunkPreparation() {
    cancel_.cancel();
    if (thread_.joinable()) thread_.join();
  }

  void start(PrepInputs inputs) {
    thread_ = std::thread([this, in = std::move(inputs)] {
      try {
        result_ = MultilingualStream::runPrepAndEncoderPure(in.samples, in.melCache, in.caches, in.promptId,
                                                            in.totalMelFrames, in.melFeatures, in.preEncodeCache,
                                                            in.melExtractor, *in.encoder, in.observer, cancel_);
      } catch (...) {
        error_ = std::current_exception();
      }
    });
  }

  // The worker's result; its error is thrown.
  std::optional<MultilingualStream::EncoderStage> wait() {
    if (!thread_.joinable()) return std::nullopt;
    thread_.join();
    if (error_) std::rethrow_exception(error_);
    return std::move(result_);
  }

 private:
  platform::CancellationToken cancel_;
  std::thread thread_;
  std::optional<MultilingualStream::EncoderStage> result_;
  std::exception_ptr error_;
};

}  // namespace

std::optional<MultilingualStream::EncoderStage> MultilingualStream::runPrepAndEncoderPure(
    std::span<const float> samples, MLMultiArrayPtr melCacheForPrepend, EncoderCacheManager::Caches caches,
    int32_t promptId, int64_t totalMelFrames, int64_t melFeatures, int64_t preEncodeCache,
    const NemotronMelExtractor& melExtractor, const coreml::MLModel& encoder, const PredictionObserver& observer,
    const platform::CancellationToken& cancel) {
  const float threshold = MultilingualEnvironment::vadRmsThreshold();
  if (threshold > 0 && isLow(samples, threshold)) return std::nullopt;
  const MLMultiArrayPtr mel = melExtractor.melSpectrogram(samples);
  const MLMultiArrayPtr input = MultilingualFrameArrays::prependMelCachePure(melCacheForPrepend.get(), *mel,
                                                                             totalMelFrames, melFeatures, preEncodeCache);
  const auto output = multilingual::predict(
      observer, "encoder", encoder,
      {{"mel", MLFeatureValue(input)},
       {"mel_length", MLFeatureValue(multilingual::int32Array({1}, static_cast<int32_t>(totalMelFrames)))},
       {"cache_channel", MLFeatureValue(caches.channel)},
       {"cache_time", MLFeatureValue(caches.time)},
       {"cache_len", MLFeatureValue(caches.len)},
       {"prompt_id", MLFeatureValue(multilingual::int32Array({1}, promptId))}},
      std::nullopt, cancel);
  EncoderStage stage;
  stage.encoded = output->multiArray("encoded");
  stage.encoderProj = output->multiArray("encoder_proj");
  stage.caches.channel = output->multiArray("cache_channel_out");
  stage.caches.time = output->multiArray("cache_time_out");
  stage.caches.len = output->multiArray("cache_len_out");
  if (!stage.encoded || !stage.caches.complete()) return std::nullopt;
  stage.newMelCache = MultilingualFrameArrays::extractMelCachePure(*mel, melFeatures, preEncodeCache);
  return stage;
}

MultilingualStream::ChunkSnapshot MultilingualStream::snapshot() const {
  ChunkSnapshot saved;
  saved.tokenCount = transcript_.tokenIds.size();
  saved.timingCount = transcript_.timings.size();
  saved.firstDetectedLanguage = transcript_.firstDetectedLanguage;
  saved.encoder = encoderStream_;
  // A state object changes in place: its buffers are copied.
  if (encoderStream_.state && !encoderStream_.prefetchedEncoded) {
    saved.encoderStateBuffers = copyState(*encoderStream_.state);
  }
  if (vocabularyBias_) saved.biasState = vocabularyBias_->matchState();
  return saved;
}

void MultilingualStream::restore(ChunkSnapshot&& saved) {
  transcript_.tokenIds.resize(std::min(saved.tokenCount, transcript_.tokenIds.size()));
  transcript_.timings.resize(std::min(saved.timingCount, transcript_.timings.size()));
  transcript_.firstDetectedLanguage = std::move(saved.firstDetectedLanguage);
  encoderStream_ = std::move(saved.encoder);
  if (encoderStream_.state && !saved.encoderStateBuffers.empty()) {
    restoreState(*encoderStream_.state, saved.encoderStateBuffers);
  }
  if (vocabularyBias_ && saved.biasState) vocabularyBias_->restoreMatchState(std::move(*saved.biasState));
}

void MultilingualStream::processChunkLocked(std::span<const float> samples,
                                            std::optional<std::vector<float>> nextChunkSamples,
                                            const platform::CancellationToken& cancel) {
  ChunkSnapshot saved = snapshot();
  try {
    runChunk(samples, std::move(nextChunkSamples), cancel);
  } catch (...) {
    restore(std::move(saved));
    throw;
  }
}

void MultilingualStream::runChunk(std::span<const float> samples,
                                                       std::optional<std::vector<float>> nextChunkSamples,
                                                       const platform::CancellationToken& cancel) {
  if (!melExtractor_ || !models_.encoder || !encoderStream_.caches.complete() || !decoderState_.h ||
      !decoderState_.c || !models_.tokenizer) {
    throw ASRError::notInitialized();
  }
  stats_.chunkCount += 1;

  const float threshold = MultilingualEnvironment::vadRmsThreshold();
  if (threshold > 0) {
    if (isLow(samples, threshold)) {
      vadConsecutiveLowChunks_ += 1;
      if (vadConsecutiveLowChunks_ >= MultilingualEnvironment::vadHangoverChunks()) {
        stats_.vadSkipCount += 1;
        transcript_.absoluteFrameBase += static_cast<int64_t>(samples.size()) / kSamplesPerEncoderFrame;
        return;
      }
    } else {
      vadConsecutiveLowChunks_ = 0;
    }
  }

  const EncoderStage stage = encodeChunk(samples, cancel);
  NextChunkPreparation preparation;
  if (nextChunkSamples && !encoderStream_.state && prefetchMelExtractor_ &&
      !MultilingualEnvironment::isSet("SONVEIL_DISABLE_TRIPLE_STAGE")) {
    preparation.start(PrepInputs{std::move(*nextChunkSamples), encoderStream_.melCache, encoderStream_.caches,
                                 currentPromptId_, config_.totalMelFrames, config_.melFeatures, config_.preEncodeCache,
                                 *prefetchMelExtractor_, models_.encoder.model, predictionObserver_});
  }

  const uint64_t t2 = nowNanos();
  bool emitted = false;
  MultilingualDecoderState decoded = decodeChunk(stage, emitted, cancel);

  // The prepared chunk is committed with this one, or not at all.
  std::optional<EncoderStage> prepared = preparation.wait();
  stats_.decNanos += nowNanos() - t2;
  decoderState_ = std::move(decoded);
  if (prepared) {
    encoderStream_.prefetchedEncoded = std::move(prepared->encoded);
    encoderStream_.prefetchedEncoderProj = std::move(prepared->encoderProj);
    encoderStream_.caches = std::move(prepared->caches);
    encoderStream_.melCache = std::move(prepared->newMelCache);
  }
  transcript_.absoluteFrameBase += stage.encoded->shape()[2];
  transcript_.processedChunks += 1;
  if (emitted && partialCallback_) partialCallback_(models_.tokenizer->decode(transcript_.tokenIds).text);
}

MultilingualStream::EncoderStage MultilingualStream::encodeChunk(
    std::span<const float> samples, const platform::CancellationToken& cancel) {
  EncoderStage stage;
  const uint64_t t0 = nowNanos();
  if (encoderStream_.prefetchedEncoded) {
    stage.encoded = std::move(encoderStream_.prefetchedEncoded);
    stage.encoderProj = std::move(encoderStream_.prefetchedEncoderProj);
    encoderStream_.dropPrepared();
    stats_.prepNanos += nowNanos() - t0;
    return stage;
  }
  const MLMultiArrayPtr mel = melExtractor_->melSpectrogram(samples);
  stats_.prepNanos += nowNanos() - t0;
  const uint64_t t1 = nowNanos();
  std::map<std::string, MLFeatureValue> inputs{
      {"mel", MLFeatureValue(MultilingualFrameArrays::prependMelCachePure(encoderStream_.melCache.get(), *mel,
                                                                          config_.totalMelFrames, config_.melFeatures,
                                                                          config_.preEncodeCache))},
      {"mel_length", MLFeatureValue(multilingual::int32Array({1}, static_cast<int32_t>(config_.totalMelFrames)))},
      {"cache_len", MLFeatureValue(encoderStream_.caches.len)},
      {"prompt_id", MLFeatureValue(multilingual::int32Array({1}, currentPromptId_))}};
  if (encoderStream_.state) {
    const auto output = predict("encoder", *models_.encoder, std::move(inputs), models_.encoder.options, cancel,
                                encoderStream_.state.get());
    if (const MLMultiArrayPtr length = output->multiArray("cache_len_out")) encoderStream_.caches.len = length;
    stage.encoded = output->multiArray("encoded");
    stage.encoderProj = output->multiArray("encoder_proj");
  } else {
    inputs["cache_channel"] = MLFeatureValue(encoderStream_.caches.channel);
    inputs["cache_time"] = MLFeatureValue(encoderStream_.caches.time);
    const auto output = predict("encoder", *models_.encoder, std::move(inputs), models_.encoder.options, cancel);
    encoderStream_.caches.update(
        EncoderCacheManager::extractCachesFromOutput(*output, "cache_channel_out", "cache_time_out", "cache_len_out"));
    stage.encoded = output->multiArray("encoded");
    stage.encoderProj = output->multiArray("encoder_proj");
  }
  if (!stage.encoded) throw ASRError::processingFailed("Encoder failed to produce output");
  stats_.encNanos += nowNanos() - t1;
  encoderStream_.melCache = MultilingualFrameArrays::extractMelCachePure(*mel, config_.melFeatures, config_.preEncodeCache);
  return stage;
}

MultilingualDecoderState MultilingualStream::decodeChunk(const EncoderStage& stage, bool& emitted,
                                                                              const platform::CancellationToken& cancel) {
  MultilingualFrameArrays::requireRank3(*stage.encoded, "Encoder output");
  const int64_t frames = stage.encoded->shape()[2];
  const bool speculative = MultilingualEnvironment::speculativeEnabled() && models_.jointNoEncProjBatched &&
                           models_.decoder && stage.encoderProj;
  MultilingualGreedyDecoder decoder({models_, stepBuffers_, vocabularyBias_.get(), predictionObserver_, config_.blankIdx,
                                     stats_},
                                    decoderState_);
  if (frames > 0) {
    if (stage.encoded->shape()[1] != config_.encoderDim) {
      throw ASRError::processingFailed("Encoder output width " + std::to_string(stage.encoded->shape()[1]) +
                                       " differs from encoder_dim " + std::to_string(config_.encoderDim));
    }
    if (stage.encoderProj && models_.decoderJointNoEncProj) {
      MultilingualFrameArrays::requireProjection(*stage.encoderProj, frames);
    }
    if (speculative) {
      decoder.decodeSpeculative(*stage.encoded, stage.encoderProj, frames, cancel);
    } else {
      decoder.decodeFrames(*stage.encoded, stage.encoderProj, cancel);
    }
  } else if (speculative) {
    // No frames: only the window input is made ready.
    decoder.decodeSpeculative(*stage.encoded, stage.encoderProj, frames, cancel);
  }
  for (const MultilingualGreedyDecoder::Emission& emission : decoder.emissions()) {
    transcript_.record(emission.token, emission.frame, *models_.tokenizer, config_.langTagTokenIds);
  }
  emitted = !decoder.emissions().empty();
  return decoder.state();
}

}  // namespace sonveil
