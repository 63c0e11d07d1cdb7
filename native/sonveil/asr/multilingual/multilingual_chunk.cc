#include <chrono>
#include <cmath>
#include <cstring>
#include <exception>
#include <thread>

#include "sonveil/asr/multilingual/multilingual_decode_state.h"
#include "sonveil/asr/multilingual/multilingual_environment.h"
#include "sonveil/asr/multilingual/multilingual_internal.h"
#include "sonveil/asr/multilingual/streaming_nemotron_multilingual_asr_manager.h"
#include "sonveil/asr/streaming/encoder_cache_manager.h"
#include "sonveil/asr/streaming/streaming_nemotron_asr_manager.h"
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

void requireRank3(const MLMultiArray& array, const char* what) {
  if (array.shape().size() != 3 || array.shape()[0] < 1) {
    throw ASRError::processingFailed(std::string(what) + " must have shape [1, C, T]");
  }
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

struct StreamingNemotronMultilingualAsrManager::EncoderStage {
  MLMultiArrayPtr encoded;
  MLMultiArrayPtr encoderProj;
  EncoderCacheManager::Caches caches;
  MLMultiArrayPtr newMelCache;
};

struct StreamingNemotronMultilingualAsrManager::ChunkSnapshot {
  std::size_t tokenCount = 0;
  std::size_t timingCount = 0;
  std::optional<std::string> firstDetectedLanguage;
  EncoderCacheManager::Caches caches;
  MLMultiArrayPtr melCache;
  MLMultiArrayPtr prefetchedMel;
  MLMultiArrayPtr prefetchedEncoded;
  MLMultiArrayPtr prefetchedEncoderProj;
  std::shared_ptr<coreml::MLState> encoderState;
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

// Mel and cache-tensor encoder of the next chunk, on its own front end and fresh options.
template <typename Stage>
std::optional<Stage> runPrepAndEncoderPure(const PrepInputs& in, const platform::CancellationToken& cancel) {
  const float threshold = MultilingualEnvironment::vadRmsThreshold();
  if (threshold > 0 && isLow(in.samples, threshold)) return std::nullopt;
  const MLMultiArrayPtr mel = in.melExtractor.melSpectrogram(in.samples);
  const MLMultiArrayPtr input = StreamingNemotronMultilingualAsrManager::prependMelCachePure(
      in.melCache.get(), *mel, in.totalMelFrames, in.melFeatures, in.preEncodeCache);
  const auto output = multilingual::predict(
      in.observer, "encoder", *in.encoder,
      {{"mel", MLFeatureValue(input)},
       {"mel_length", MLFeatureValue(multilingual::int32Array({1}, static_cast<int32_t>(in.totalMelFrames)))},
       {"cache_channel", MLFeatureValue(in.caches.channel)},
       {"cache_time", MLFeatureValue(in.caches.time)},
       {"cache_len", MLFeatureValue(in.caches.len)},
       {"prompt_id", MLFeatureValue(multilingual::int32Array({1}, in.promptId))}},
      std::nullopt, cancel);
  Stage stage;
  stage.encoded = output->multiArray("encoded");
  stage.encoderProj = output->multiArray("encoder_proj");
  stage.caches.channel = output->multiArray("cache_channel_out");
  stage.caches.time = output->multiArray("cache_time_out");
  stage.caches.len = output->multiArray("cache_len_out");
  if (!stage.encoded || !stage.caches.complete()) return std::nullopt;
  stage.newMelCache = StreamingNemotronMultilingualAsrManager::extractMelCachePure(*mel, in.melFeatures, in.preEncodeCache);
  return stage;
}

// The next chunk's preparation on a worker thread. Leaving the scope cancels and joins it.
template <typename Stage>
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
        result_ = runPrepAndEncoderPure<Stage>(in, cancel_);
      } catch (...) {
        error_ = std::current_exception();
      }
    });
  }

  // The worker's result; its error is thrown.
  std::optional<Stage> wait() {
    if (!thread_.joinable()) return std::nullopt;
    thread_.join();
    if (error_) std::rethrow_exception(error_);
    return std::move(result_);
  }

 private:
  platform::CancellationToken cancel_;
  std::thread thread_;
  std::optional<Stage> result_;
  std::exception_ptr error_;
};

}  // namespace

StreamingNemotronMultilingualAsrManager::ChunkSnapshot StreamingNemotronMultilingualAsrManager::snapshot() const {
  ChunkSnapshot saved;
  saved.tokenCount = accumulatedTokenIds_.size();
  saved.timingCount = accumulatedTokenTimings_.size();
  saved.firstDetectedLanguage = firstDetectedLanguage_;
  saved.caches = caches_;
  saved.melCache = melCache_;
  saved.prefetchedMel = prefetchedMel_;
  saved.prefetchedEncoded = prefetchedEncoded_;
  saved.prefetchedEncoderProj = prefetchedEncoderProj_;
  saved.encoderState = encoderState_;
  // A state object changes in place: its buffers are copied.
  if (encoderState_ && !prefetchedEncoded_) saved.encoderStateBuffers = copyState(*encoderState_);
  if (vocabularyBias_) saved.biasState = vocabularyBias_->matchState();
  return saved;
}

void StreamingNemotronMultilingualAsrManager::restore(ChunkSnapshot&& saved) {
  accumulatedTokenIds_.resize(std::min(saved.tokenCount, accumulatedTokenIds_.size()));
  accumulatedTokenTimings_.resize(std::min(saved.timingCount, accumulatedTokenTimings_.size()));
  firstDetectedLanguage_ = std::move(saved.firstDetectedLanguage);
  caches_ = std::move(saved.caches);
  melCache_ = std::move(saved.melCache);
  prefetchedMel_ = std::move(saved.prefetchedMel);
  prefetchedEncoded_ = std::move(saved.prefetchedEncoded);
  prefetchedEncoderProj_ = std::move(saved.prefetchedEncoderProj);
  encoderState_ = std::move(saved.encoderState);
  if (encoderState_ && !saved.encoderStateBuffers.empty()) restoreState(*encoderState_, saved.encoderStateBuffers);
  if (vocabularyBias_ && saved.biasState) vocabularyBias_->restoreMatchState(std::move(*saved.biasState));
}

void StreamingNemotronMultilingualAsrManager::processChunk(std::span<const float> samples,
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

void StreamingNemotronMultilingualAsrManager::runChunk(std::span<const float> samples,
                                                       std::optional<std::vector<float>> nextChunkSamples,
                                                       const platform::CancellationToken& cancel) {
  if (!melExtractor_ || !encoder_ || !caches_.complete() || !hState_ || !cState_ || !tokenizer_) {
    throw ASRError::notInitialized();
  }
  DecodeState state{hState_, cState_, lastToken_, {}};
  stats_.chunkCount += 1;

  const float threshold = MultilingualEnvironment::vadRmsThreshold();
  if (threshold > 0) {
    if (isLow(samples, threshold)) {
      vadConsecutiveLowChunks_ += 1;
      if (vadConsecutiveLowChunks_ >= MultilingualEnvironment::vadHangoverChunks()) {
        stats_.vadSkipCount += 1;
        absoluteFrameBase_ += static_cast<int64_t>(samples.size()) / kSamplesPerEncoderFrame;
        return;
      }
    } else {
      vadConsecutiveLowChunks_ = 0;
    }
  }

  const uint64_t t0 = nowNanos();
  MLMultiArrayPtr encoded;
  MLMultiArrayPtr encoderProj;
  if (prefetchedEncoded_) {
    encoded = std::move(prefetchedEncoded_);
    encoderProj = std::move(prefetchedEncoderProj_);
    prefetchedEncoded_.reset();
    prefetchedEncoderProj_.reset();
    prefetchedMel_.reset();
    stats_.prepNanos += nowNanos() - t0;
  } else {
    const MLMultiArrayPtr mel = melExtractor_->melSpectrogram(samples);
    stats_.prepNanos += nowNanos() - t0;
    const uint64_t t1 = nowNanos();
    std::map<std::string, MLFeatureValue> inputs{
        {"mel", MLFeatureValue(prependMelCachePure(melCache_.get(), *mel, config_.totalMelFrames, config_.melFeatures,
                                                   config_.preEncodeCache))},
        {"mel_length", MLFeatureValue(multilingual::int32Array({1}, static_cast<int32_t>(config_.totalMelFrames)))},
        {"cache_len", MLFeatureValue(caches_.len)},
        {"prompt_id", MLFeatureValue(multilingual::int32Array({1}, currentPromptId_))}};
    if (encoderState_) {
      const auto output = predict("encoder", *encoder_, std::move(inputs), encoderPredictionOptions_, cancel,
                                  encoderState_.get());
      if (const MLMultiArrayPtr length = output->multiArray("cache_len_out")) caches_.len = length;
      encoded = output->multiArray("encoded");
      encoderProj = output->multiArray("encoder_proj");
    } else {
      inputs["cache_channel"] = MLFeatureValue(caches_.channel);
      inputs["cache_time"] = MLFeatureValue(caches_.time);
      const auto output = predict("encoder", *encoder_, std::move(inputs), encoderPredictionOptions_, cancel);
      caches_.update(
          EncoderCacheManager::extractCachesFromOutput(*output, "cache_channel_out", "cache_time_out", "cache_len_out"));
      encoded = output->multiArray("encoded");
      encoderProj = output->multiArray("encoder_proj");
    }
    if (!encoded) throw ASRError::processingFailed("Encoder failed to produce output");
    stats_.encNanos += nowNanos() - t1;
    melCache_ = extractMelCachePure(*mel, config_.melFeatures, config_.preEncodeCache);
  }

  NextChunkPreparation<EncoderStage> preparation;
  if (nextChunkSamples && !encoderState_ && prefetchMelExtractor_ &&
      !MultilingualEnvironment::isSet("SONVEIL_DISABLE_TRIPLE_STAGE")) {
    preparation.start(PrepInputs{std::move(*nextChunkSamples), melCache_, caches_, currentPromptId_, config_.totalMelFrames, config_.melFeatures, config_.preEncodeCache,
                                 *prefetchMelExtractor_, encoder_, predictionObserver_});
  }

  const uint64_t t2 = nowNanos();
  requireRank3(*encoded, "Encoder output");
  const int64_t frames = encoded->shape()[2];
  if (frames > 0) {
    if (encoded->shape()[1] != config_.encoderDim) {
      throw ASRError::processingFailed("Encoder output width " + std::to_string(encoded->shape()[1]) +
                                       " differs from encoder_dim " + std::to_string(config_.encoderDim));
    }
    if (encoderProj && decoderJointNoEncProj_) {
      const auto& shape = encoderProj->shape();
      if (shape.size() != 3 || shape[0] < 1 || shape[1] < frames || shape[2] != projectionWidth) {
        throw ASRError::processingFailed("Encoder projection must be [1, " + std::to_string(frames) + ", " +
                                         std::to_string(projectionWidth) + "]");
      }
    }
    if (MultilingualEnvironment::speculativeEnabled() && jointNoEncProjBatched_ && decoder_ && encoderProj) {
      runSpeculativeBlankDecode(*encoded, encoderProj, frames, state, cancel);
    } else {
      decodeFrames(*encoded, encoderProj, state, cancel);
    }
  } else if (MultilingualEnvironment::speculativeEnabled() && jointNoEncProjBatched_ && decoder_ && encoderProj) {
    // No frames: only the window input is made ready.
    runSpeculativeBlankDecode(*encoded, encoderProj, frames, state, cancel);
  }

  // The prepared chunk is committed with this one, or not at all.
  std::optional<EncoderStage> prepared = preparation.wait();
  stats_.decNanos += nowNanos() - t2;
  lastToken_ = state.token;
  hState_ = std::move(state.h);
  cState_ = std::move(state.c);
  if (prepared) {
    prefetchedEncoded_ = std::move(prepared->encoded);
    prefetchedEncoderProj_ = std::move(prepared->encoderProj);
    caches_ = std::move(prepared->caches);
    melCache_ = std::move(prepared->newMelCache);
  }
  absoluteFrameBase_ += frames;
  processedChunks_ += 1;
  if (!state.newTokens.empty() && partialCallback_) partialCallback_(tokenizer_->decode(accumulatedTokenIds_).text);
}

// MARK: - Array helpers

namespace {

// Element (0, i, j) of a rank-3 array through its strides, widened to float.
float element(const MLMultiArray& array, int64_t i, int64_t j) {
  const auto& strides = array.strides();
  const int64_t offset = i * strides[1] + j * strides[2];
  switch (array.dataType()) {
    case DataType::Float32:
      return array.data<float>()[offset];
    case DataType::Float16:
      return coreml::halfToFloat(array.data<uint16_t>()[offset]);
    default:
      return static_cast<float>(array.value({0, i, j}));
  }
}

void copyFrames(const MLMultiArray& from, int64_t fromFrame, MLMultiArray& to, int64_t toFrame, int64_t frames,
                int64_t bands) {
  const int64_t width = to.shape()[2];
  float* out = to.data<float>();
  for (int64_t m = 0; m < bands; ++m) {
    for (int64_t j = 0; j < frames; ++j) out[m * width + toFrame + j] = element(from, m, fromFrame + j);
  }
}

// Frame `t` of "encoded" [1, D, T] (`framesLast`) or "encoder_proj" [1, T, P], as many of its
// values as `into` holds, as float32 in storage order.
void fillStep(MLMultiArray& into, const MLMultiArray& from, int64_t t, bool framesLast) {
  const int64_t width = std::min(from.shape()[framesLast ? 1 : 2], into.count());
  float* out = into.data<float>();
  for (int64_t i = 0; i < width; ++i) out[i] = framesLast ? element(from, i, t) : element(from, t, i);
}

// The whole of frame `t` as float32 [1, D, 1] (`framesLast`) or [1, 1, P].
MLMultiArrayPtr stepOf(const MLMultiArray& from, int64_t t, bool framesLast, const char* what) {
  requireRank3(from, what);
  const int64_t width = from.shape()[framesLast ? 1 : 2];
  auto out = MLMultiArray::make(framesLast ? MLMultiArray::Shape{1, width, 1} : MLMultiArray::Shape{1, 1, width},
                                DataType::Float32);
  fillStep(*out, from, t, framesLast);
  return out;
}

}  // namespace

MLMultiArrayPtr StreamingNemotronMultilingualAsrManager::prependMelCachePure(const MLMultiArray* melCache,
                                                                             const MLMultiArray& chunkMel,
                                                                             int64_t totalMelFrames, int64_t melFeatures,
                                                                             int64_t preEncodeCache) {
  requireRank3(chunkMel, "Mel features");
  auto out = MLMultiArray::make({1, melFeatures, totalMelFrames}, DataType::Float32);
  if (melCache != nullptr) {
    requireRank3(*melCache, "Mel cache");
    copyFrames(*melCache, 0, *out, 0, std::min(melCache->shape()[2], totalMelFrames),
               std::min(melFeatures, melCache->shape()[1]));
  }
  const int64_t n = std::max<int64_t>(0, std::min(totalMelFrames - preEncodeCache, chunkMel.shape()[2]));
  copyFrames(chunkMel, 0, *out, preEncodeCache, n, std::min(melFeatures, chunkMel.shape()[1]));
  return out;
}

MLMultiArrayPtr StreamingNemotronMultilingualAsrManager::extractMelCachePure(const MLMultiArray& chunkMel,
                                                                             int64_t melFeatures, int64_t preEncodeCache) {
  requireRank3(chunkMel, "Mel features");
  const int64_t frames = chunkMel.shape()[2];
  const int64_t n = std::min(frames, preEncodeCache);
  auto out = MLMultiArray::make({1, melFeatures, n}, DataType::Float32);
  copyFrames(chunkMel, frames - n, *out, 0, n, std::min(melFeatures, chunkMel.shape()[1]));
  return out;
}

void StreamingNemotronMultilingualAsrManager::fillEncoderStep(MLMultiArray& into, const MLMultiArray& encoded,
                                                              int64_t timeIndex) {
  fillStep(into, encoded, timeIndex, true);
}

void StreamingNemotronMultilingualAsrManager::fillEncoderProjStep(MLMultiArray& into, const MLMultiArray& proj,
                                                                  int64_t timeIndex) {
  fillStep(into, proj, timeIndex, false);
}

MLMultiArrayPtr StreamingNemotronMultilingualAsrManager::extractEncoderStep(const MLMultiArray& encoded,
                                                                            int64_t timeIndex) {
  return stepOf(encoded, timeIndex, true, "Encoder output");
}

MLMultiArrayPtr StreamingNemotronMultilingualAsrManager::extractEncoderProjStep(const MLMultiArray& proj,
                                                                                int64_t timeIndex) {
  return stepOf(proj, timeIndex, false, "Encoder projection");
}

MLMultiArrayPtr StreamingNemotronMultilingualAsrManager::sliceDecoderOutput(const MLMultiArray& decoderOutput) {
  requireRank3(decoderOutput, "Decoder output");
  if (decoderOutput.shape()[2] < 1) throw ASRError::processingFailed("Decoder failed");
  const int64_t hidden = decoderOutput.shape()[1];
  auto out = MLMultiArray::make({1, hidden, 1}, DataType::Float32);
  float* values = out->data<float>();
  for (int64_t i = 0; i < hidden; ++i) values[i] = element(decoderOutput, i, 0);
  return out;
}

int64_t StreamingNemotronMultilingualAsrManager::findMaxIndex(const MLMultiArray& logits) {
  return StreamingNemotronAsrManager::findMaxIndex(logits);
}

}  // namespace sonveil
