#include "sonveil/asr/streaming/streaming_nemotron_stream.h"

#include <algorithm>
#include <map>

#include "platform/base/error.h"
#include "sonveil/asr/common/asr_constants.h"
#include "sonveil/asr/nemotron/int32_array.h"
#include "sonveil/asr/nemotron/max_logit_index.h"
#include "sonveil/asr/streaming/streaming_asr_utils.h"
#include "sonveil/runtime/prediction_helpers.h"
#include "sonveil/runtime/shared_errors.h"

namespace sonveil {

namespace {

constexpr int kMaxSymbolsPerFrame = 10;

using streaming_detail::int32Array;

void requireRank3(const MLMultiArray& array, const char* what) {
  const auto& shape = array.shape();
  if (shape.size() != 3 || shape[0] < 1) {
    throw ASRError::processingFailed(std::string(what) + " must have shape [1, C, T]");
  }
}

// Element (0, channel, time) of a rank-3 array through its strides, as float32.
float elementAt(const MLMultiArray& array, int64_t channel, int64_t time) {
  const auto& strides = array.strides();
  if (array.dataType() == DataType::Float32) return array.data<float>()[channel * strides[1] + time * strides[2]];
  return static_cast<float>(array.value({0, channel, time}));
}

// float32 [1, C, 1] holding time step `time` of a rank-3 array.
MLMultiArrayPtr timeColumn(const MLMultiArray& from, int64_t time) {
  const int64_t channels = from.shape()[1];
  auto column = MLMultiArray::make({1, channels, 1}, DataType::Float32);
  float* out = column->data<float>();
  for (int64_t i = 0; i < channels; ++i) out[i] = elementAt(from, i, time);
  return column;
}

// Copies `frames` frames of every shared bin from `from` (starting at frame `fromFrame`) into
// the contiguous float32 [1, M, N] `to` (starting at frame `toFrame`).
void copyFrames(const MLMultiArray& from, int64_t fromFrame, MLMultiArray& to, int64_t toFrame, int64_t frames) {
  const int64_t bins = std::min(from.shape()[1], to.shape()[1]);
  const int64_t width = to.shape()[2];
  float* out = to.data<float>();
  for (int64_t m = 0; m < bins; ++m) {
    for (int64_t j = 0; j < frames; ++j) out[m * width + toFrame + j] = elementAt(from, m, fromFrame + j);
  }
}

// The named output when it is present and holds at least one value.
MLMultiArrayPtr nonEmptyOutput(const MLDictionaryFeatureProvider& output, const std::string& name) {
  MLMultiArrayPtr array = output.multiArray(name);
  return array && array->count() > 0 ? array : nullptr;
}

std::shared_ptr<MLDictionaryFeatureProvider> predict(const StreamingPrediction& seam, const coreml::MLModel& model,
                                                     std::map<std::string, MLFeatureValue> features) {
  return predictWith(seam, model, std::make_shared<const MLDictionaryFeatureProvider>(std::move(features)));
}

// What decoding a chunk needs, copied out of the stream so that it runs without the lock.
struct ChunkDecoder {
  std::shared_ptr<const StreamingNemotronModels> models;
  StreamingPrediction jointPrediction;
  int64_t blankIdx = 0;
  int64_t frameBase = 0;
};

struct DecodedTokens {
  std::vector<int64_t> ids;
  std::vector<TokenTiming> timings;
  int32_t token = 0;
  MLMultiArrayPtr h;
  MLMultiArrayPtr c;
};

struct Step {
  MLMultiArrayPtr logits;
  MLMultiArrayPtr h;
  MLMultiArrayPtr c;
};

Step runStep(const ChunkDecoder& d, int32_t token, const MLMultiArrayPtr& h, const MLMultiArrayPtr& c,
             const MLMultiArrayPtr& encoderStep) {
  const StreamingNemotronModels& models = *d.models;
  std::map<std::string, MLFeatureValue> inputs{{"token", MLFeatureValue(int32Array({1, 1}, token))},
                                               {"token_length", MLFeatureValue(int32Array({1}, 1))},
                                               {"h_in", MLFeatureValue(h)},
                                               {"c_in", MLFeatureValue(c)}};
  if (models.decoderJoint) {
    inputs["encoder"] = MLFeatureValue(encoderStep);
    const auto output = predict(d.jointPrediction, *models.decoderJoint, std::move(inputs));
    Step step{nonEmptyOutput(*output, "logits"), output->multiArray("h_out"), output->multiArray("c_out")};
    if (!step.logits || !step.h || !step.c) throw ASRError::processingFailed("Fused decoder_joint failed");
    return step;
  }
  const auto decoded = predict(nullptr, *models.decoder, std::move(inputs));
  const MLMultiArrayPtr decoderOut = decoded->multiArray("decoder_out");
  Step step{nullptr, decoded->multiArray("h_out"), decoded->multiArray("c_out")};
  if (!decoderOut || !step.h || !step.c) throw ASRError::processingFailed("Decoder failed");
  const auto joint = predict(d.jointPrediction, *models.joint,
                             {{"encoder", MLFeatureValue(encoderStep)},
                              {"decoder", MLFeatureValue(StreamingNemotronStream::sliceDecoderOutput(*decoderOut))}});
  step.logits = nonEmptyOutput(*joint, "logits");
  if (!step.logits) throw ASRError::processingFailed("Joint failed");
  return step;
}

// Greedy decoding of every frame: up to 10 tokens per frame, a blank moves on to the next.
DecodedTokens decodeFrames(const ChunkDecoder& d, const MLMultiArray& encoded, DecodedTokens state) {
  const Tokenizer* tokenizer = d.models->tokenizer.get();
  const int64_t frames = encoded.shape()[2];
  for (int64_t t = 0; t < frames; ++t) {
    const MLMultiArrayPtr encoderStep = StreamingNemotronStream::extractEncoderStep(encoded, t);
    for (int symbols = 0; symbols < kMaxSymbolsPerFrame; ++symbols) {
      Step step = runStep(d, state.token, state.h, state.c, encoderStep);
      const int64_t k = maxLogitIndex(*step.logits);
      if (k == d.blankIdx) break;
      const double start = ASRConstants::secondsPerEncoderFrame * static_cast<double>(d.frameBase + t);
      state.ids.push_back(k);
      state.timings.push_back(TokenTiming{tokenizer ? tokenizer->rawToken(k).value_or("") : "", k, start,
                                          start + ASRConstants::secondsPerEncoderFrame, 1.0f});
      state.token = static_cast<int32_t>(k);
      state.h = std::move(step.h);
      state.c = std::move(step.c);
    }
  }
  return state;
}

}  // namespace

StreamingNemotronStream::StreamingNemotronStream(std::shared_ptr<const StreamingNemotronModels> models) {
  if (models) useModels(std::move(models), true);
}

StreamingNemotronStream::~StreamingNemotronStream() = default;

void StreamingNemotronStream::useModels(std::shared_ptr<const StreamingNemotronModels> models, bool freshState) {
  lock_.locked([&](EngineLock::Hold& hold) {
    hold.markChanged();
    models_ = std::move(models);
    if (!models_) return;
    config_ = models_->config;
    melExtractor_ = NemotronMelExtractor::standard(static_cast<int>(config_.melFeatures));
    if (freshState) resetStatesLocked();
  });
}

void StreamingNemotronStream::release() {
  lock_.locked([&](EngineLock::Hold& hold) {
    resetLocked();
    models_.reset();
    melExtractor_.reset();
    caches_ = {};
    melCache_.reset();
    hState_.reset();
    cState_.reset();
    hold.markChanged();
  });
}

NemotronStreamingConfig StreamingNemotronStream::config() const {
  return lock_.locked([&](EngineLock::Hold&) { return config_; });
}

int StreamingNemotronStream::processedChunks() const {
  return lock_.locked([&](EngineLock::Hold&) { return processedChunks_; });
}

int64_t StreamingNemotronStream::absoluteFrameBase() const {
  return lock_.locked([&](EngineLock::Hold&) { return absoluteFrameBase_; });
}

std::string StreamingNemotronStream::transcriptLocked() const {
  return models_ && models_->tokenizer ? StreamingAsrUtils::decodeTokens(accumulatedTokenIds_, *models_->tokenizer)
                                       : "";
}

std::string StreamingNemotronStream::getPartialTranscript() const {
  return lock_.locked([&](EngineLock::Hold&) { return transcriptLocked(); });
}

std::vector<TokenTiming> StreamingNemotronStream::getTokenTimings() const {
  return lock_.locked([&](EngineLock::Hold&) { return accumulatedTokenTimings_; });
}

namespace {

StreamingRecognitionResult nemotronResult(std::string text, const std::vector<TokenTiming>& timings) {
  StreamingRecognitionResult result{std::move(text), {}, {}};
  for (const TokenTiming& timing : timings) result.tokens.push_back({timing.token, timing.startTime, timing.endTime});
  return result;
}

}  // namespace

StreamingRecognitionResult StreamingNemotronStream::partialResult() const {
  return lock_.locked([&](EngineLock::Hold&) { return nemotronResult(transcriptLocked(), accumulatedTokenTimings_); });
}

void StreamingNemotronStream::setPartialTranscriptCallback(TranscriptCallback callback) {
  lock_.locked([&](EngineLock::Hold&) { partialCallback_ = std::move(callback); });
}

void StreamingNemotronStream::setEncoderPredictionForTesting(StreamingPrediction prediction) {
  lock_.locked([&](EngineLock::Hold&) { encoderPrediction_ = std::move(prediction); });
}

void StreamingNemotronStream::setJointPredictionForTesting(StreamingPrediction prediction) {
  lock_.locked([&](EngineLock::Hold&) { jointPrediction_ = std::move(prediction); });
}

// MARK: - Stream state

void StreamingNemotronStream::resetStatesLocked() {
  const EncoderCacheManager::CacheConfig cacheConfig{config_.cacheChannelShape, config_.cacheTimeShape, {1}};
  caches_ = EncoderCacheManager::createInitialCaches(cacheConfig);
  // A stream starts with cache length 1.
  caches_.len->data<int32_t>()[0] = 1;
  melCache_.reset();
  const MLMultiArray::Shape stateShape{config_.decoderLayers, 1, config_.decoderHidden};
  hState_ = EncoderCacheManager::createZeroArray(stateShape, DataType::Float32);
  cState_ = EncoderCacheManager::createZeroArray(stateShape, DataType::Float32);
  lastToken_ = static_cast<int32_t>(config_.blankIdx);
}

void StreamingNemotronStream::resetStates() {
  lock_.locked([&](EngineLock::Hold& hold) {
    hold.markChanged();
    resetStatesLocked();
  });
}

void StreamingNemotronStream::resetLocked() {
  audioBuffer_.clear();
  accumulatedTokenIds_.clear();
  processedChunks_ = 0;
  accumulatedTokenTimings_.clear();
  absoluteFrameBase_ = 0;
  lastFinishTokenTimings_.clear();
  try {
    resetStatesLocked();
  } catch (const std::exception& error) {
    logger_.error("Failed to reset states: " + platform::describe(error));
  }
}

void StreamingNemotronStream::reset() {
  lock_.locked([&](EngineLock::Hold& hold) {
    resetLocked();
    hold.markChanged();
  });
}

// MARK: - Audio

void StreamingNemotronStream::requireLoaded() const {
  if (!melExtractor_ || !models_ || !models_->encoder || !models_->decoder || !models_->joint) {
    throw ASRError::notInitialized();
  }
}

void StreamingNemotronStream::appendAudio(const AudioPCMBuffer& buffer) {
  // Converted outside the lock: a capture thread never waits for a chunk.
  const std::vector<float> samples = audioConverter_.resampleBuffer(buffer);
  lock_.locked([&](EngineLock::Hold&) { audioBuffer_.insert(audioBuffer_.end(), samples.begin(), samples.end()); });
}

void StreamingNemotronStream::process(const AudioPCMBuffer& buffer) {
  lock_.locked([&](EngineLock::Hold&) { requireLoaded(); });
  appendAudio(buffer);
  processBufferedAudio();
}

void StreamingNemotronStream::processBufferedAudio() {
  for (;;) {
    // One hold per chunk: the chunk's callback runs before the next chunk starts.
    EngineLock::Hold hold(lock_);
    requireLoaded();
    const auto chunkSamples = static_cast<std::size_t>(config_.chunkSamples());
    if (audioBuffer_.size() < chunkSamples) return;
    const std::vector<float> chunk(audioBuffer_.begin(), audioBuffer_.begin() + static_cast<std::ptrdiff_t>(chunkSamples));
    if (processChunk(hold, chunk) == ChunkOutcome::superseded) continue;
    // Appends may have come in while the models ran; a reset would have superseded the chunk.
    audioBuffer_.erase(audioBuffer_.begin(),
                       audioBuffer_.begin() + static_cast<std::ptrdiff_t>(std::min(chunkSamples, audioBuffer_.size())));
  }
}

StreamingNemotronStream::FinishResult StreamingNemotronStream::finishWithTokenTimings() {
  for (;;) {
    EngineLock::Hold hold(lock_);
    if (!models_ || !models_->tokenizer) throw ASRError::notInitialized();
    requireLoaded();
    if (!audioBuffer_.empty()) {
      const auto chunkSamples = static_cast<std::size_t>(config_.chunkSamples());
      if (audioBuffer_.size() < chunkSamples) audioBuffer_.resize(chunkSamples, 0.0f);
      const std::vector<float> chunk(audioBuffer_.begin(),
                                     audioBuffer_.begin() + static_cast<std::ptrdiff_t>(chunkSamples));
      if (processChunk(hold, chunk) == ChunkOutcome::superseded) continue;
      audioBuffer_.clear();
    }
    std::string text = transcriptLocked();
    lastFinishTokenTimings_ = std::move(accumulatedTokenTimings_);
    accumulatedTokenTimings_.clear();
    accumulatedTokenIds_.clear();
    hold.markChanged();
    return {std::move(text), lastFinishTokenTimings_};
  }
}

StreamingRecognitionResult StreamingNemotronStream::finish() {
  FinishResult finished = finishWithTokenTimings();
  return nemotronResult(std::move(finished.text), finished.timings);
}

// MARK: - One chunk

StreamingNemotronStream::ChunkOutcome StreamingNemotronStream::processChunk(EngineLock::Hold& hold,
                                                                           const std::vector<float>& chunk) {
  requireLoaded();
  if (!caches_.complete() || !hState_ || !cState_) throw ASRError::notInitialized();
  // The mel front end keeps scratch buffers: it runs under the lock.
  const MLMultiArrayPtr mel = melExtractor_->melSpectrogram(chunk);
  std::map<std::string, MLFeatureValue> inputs{
      {"mel", MLFeatureValue(prependMelCache(*mel, melCache_.get(), config_))},
      {"mel_length", MLFeatureValue(int32Array({1}, static_cast<int32_t>(config_.totalMelFrames)))},
      {"cache_channel", MLFeatureValue(caches_.channel)},
      {"cache_time", MLFeatureValue(caches_.time)},
      {"cache_len", MLFeatureValue(caches_.len)}};

  // The models run on copies: the chunk commits below only when it succeeded as a whole.
  const StreamingPrediction encoderPrediction = encoderPrediction_;
  const ChunkDecoder decoder{models_, jointPrediction_, config_.blankIdx, absoluteFrameBase_};
  DecodedTokens start;
  start.token = lastToken_;
  start.h = hState_;
  start.c = cState_;
  const NemotronStreamingConfig config = config_;
  const uint64_t stamp = hold.stamp();

  struct Decoded {
    EncoderCacheManager::Caches caches;
    MLMultiArrayPtr melCache;
    int64_t frames = 0;
    DecodedTokens tokens;
  };
  Decoded decoded = hold.unlocked([&] {
    const auto output = predict(encoderPrediction, *decoder.models->encoder, std::move(inputs));
    Decoded d;
    d.caches = EncoderCacheManager::extractCachesFromOutput(*output, "cache_channel_out", "cache_time_out",
                                                           "cache_len_out");
    const MLMultiArrayPtr encoded = output->multiArray("encoded");
    if (!encoded) throw ASRError::processingFailed("Encoder failed to produce output");
    requireRank3(*encoded, "Encoder output");
    d.melCache = extractMelCache(*mel, config);
    d.frames = encoded->shape()[2];
    d.tokens = decodeFrames(decoder, *encoded, std::move(start));
    return d;
  });
  if (!hold.unchangedSince(stamp)) return ChunkOutcome::superseded;

  caches_.update(std::move(decoded.caches));
  melCache_ = std::move(decoded.melCache);
  DecodedTokens& tokens = decoded.tokens;
  accumulatedTokenIds_.insert(accumulatedTokenIds_.end(), tokens.ids.begin(), tokens.ids.end());
  accumulatedTokenTimings_.insert(accumulatedTokenTimings_.end(), std::make_move_iterator(tokens.timings.begin()),
                                  std::make_move_iterator(tokens.timings.end()));
  absoluteFrameBase_ += decoded.frames;
  lastToken_ = tokens.token;
  hState_ = std::move(tokens.h);
  cState_ = std::move(tokens.c);
  if (!tokens.ids.empty() && partialCallback_ && models_->tokenizer) {
    deferCallback(hold, partialCallback_, transcriptLocked());
  }
  processedChunks_ += 1;
  hold.markChanged();
  return ChunkOutcome::committed;
}

// MARK: - Encoder probe

bool StreamingNemotronStream::encoderProducesNonZeroOutput() {
  struct Probe {
    std::shared_ptr<coreml::MLModel> encoder;
    std::shared_ptr<const MLDictionaryFeatureProvider> inputs;
    StreamingPrediction prediction;
  };
  const Probe probe = lock_.locked([&](EngineLock::Hold&) {
    if (!models_ || !models_->encoder || !caches_.complete()) throw ASRError::notInitialized();
    auto mel = MLMultiArray::make({1, config_.melFeatures, config_.totalMelFrames}, DataType::Float32);
    float* values = mel->data<float>();
    for (int64_t k = 0; k < mel->count(); ++k) values[k] = static_cast<float>(k % 17) * 0.01f + 0.1f;
    auto melLength = MLMultiArray::make({1}, DataType::Int32);
    melLength->data<int32_t>()[0] = static_cast<int32_t>(config_.totalMelFrames);
    auto inputs = std::make_shared<const MLDictionaryFeatureProvider>(std::map<std::string, MLFeatureValue>{
        {"mel", MLFeatureValue(mel)},
        {"mel_length", MLFeatureValue(melLength)},
        {"cache_channel", MLFeatureValue(caches_.channel)},
        {"cache_time", MLFeatureValue(caches_.time)},
        {"cache_len", MLFeatureValue(caches_.len)}});
    return Probe{models_->encoder, std::move(inputs), encoderPrediction_};
  });
  const auto output = predictWith(probe.prediction, *probe.encoder, probe.inputs);
  const MLMultiArrayPtr encoded = output->multiArray("encoded");
  if (!encoded) throw ASRError::processingFailed("Encoder probe produced no `encoded` output");
  const bool raw = encoded->dataType() == DataType::Float32 && encoded->isContiguous();
  for (int64_t i = 0; i < encoded->count(); ++i) {
    // -0 == 0: negative zeros count as silence too.
    const float value = raw ? encoded->data<float>()[i] : static_cast<float>(encoded->value(i));
    if (value != 0.0f) return true;
  }
  return false;
}

// MARK: - Building blocks

MLMultiArrayPtr StreamingNemotronStream::prependMelCache(const MLMultiArray& mel, const MLMultiArray* melCache,
                                                         const NemotronStreamingConfig& config) {
  requireRank3(mel, "Mel features");
  auto input = MLMultiArray::make({1, config.melFeatures, config.totalMelFrames}, DataType::Float32);
  if (melCache != nullptr) {
    requireRank3(*melCache, "Mel cache");
    copyFrames(*melCache, 0, *input, 0, std::min(melCache->shape()[2], config.totalMelFrames));
  }
  const int64_t frames = std::min(config.totalMelFrames - config.preEncodeCache, mel.shape()[2]);
  copyFrames(mel, 0, *input, config.preEncodeCache, std::max<int64_t>(frames, 0));
  return input;
}

MLMultiArrayPtr StreamingNemotronStream::extractMelCache(const MLMultiArray& mel, const NemotronStreamingConfig& config) {
  requireRank3(mel, "Mel features");
  const int64_t frames = mel.shape()[2];
  const int64_t n = std::min(frames, config.preEncodeCache);
  auto cache = MLMultiArray::make({1, config.melFeatures, n}, DataType::Float32);
  copyFrames(mel, frames - n, *cache, 0, n);
  return cache;
}

MLMultiArrayPtr StreamingNemotronStream::extractEncoderStep(const MLMultiArray& encoded, int64_t timeIndex) {
  requireRank3(encoded, "Encoder output");
  return timeColumn(encoded, timeIndex);
}

MLMultiArrayPtr StreamingNemotronStream::sliceDecoderOutput(const MLMultiArray& decoderOutput) {
  requireRank3(decoderOutput, "Decoder output");
  if (decoderOutput.shape()[2] < 1) throw ASRError::processingFailed("Decoder failed");
  return timeColumn(decoderOutput, 0);
}

}  // namespace sonveil
