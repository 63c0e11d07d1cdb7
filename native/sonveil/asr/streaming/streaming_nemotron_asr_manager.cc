#include "sonveil/asr/streaming/streaming_nemotron_asr_manager.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

#include "sonveil/asr/common/asr_constants.h"
#include "sonveil/asr/nemotron/encoder_cache_manager.h"
#include "sonveil/asr/nemotron/int32_array.h"
#include "sonveil/asr/nemotron/max_logit_index.h"
#include "sonveil/asr/streaming/streaming_asr_utils.h"
#include "sonveil/hub/ml_model_configuration_utils.h"
#include "sonveil/hub/model_names.h"
#include "sonveil/runtime/prediction_helpers.h"
#include "sonveil/runtime/shared_errors.h"

namespace sonveil {

namespace {

constexpr int kMaxSymbolsPerFrame = 10;

using streaming_detail::int32Array;

// The requested chunk size's repository, 2240 ms without one.
LockedStreamingAsrManager::ModelSource modelSource(std::optional<NemotronChunkSize> chunkSize) {
  namespace names = ModelNames::NemotronStreaming;
  return {&StreamingNemotronAsrManager::defaultModelsRoot,
          chunkSize ? chunkSize->repo() : Repo(Repo::nemotronStreaming2240),
          {std::string(names::encoderInt8File), std::string(names::decoderFile), std::string(names::jointFile),
           std::string(names::tokenizer)},
          std::nullopt};
}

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

std::shared_ptr<MLDictionaryFeatureProvider> predict(const StreamingNemotronAsrManager::Prediction& seam,
                                                     const coreml::MLModel& model,
                                                     std::map<std::string, MLFeatureValue> features) {
  auto inputs = std::make_shared<const MLDictionaryFeatureProvider>(std::move(features));
  return seam ? seam(model, std::move(inputs)) : compatPrediction(model, std::move(inputs)).get();
}

// What decoding a chunk needs, copied out of the engine so that it runs without the lock.
struct ChunkDecoder {
  std::shared_ptr<coreml::MLModel> decoder;
  std::shared_ptr<coreml::MLModel> joint;
  std::shared_ptr<coreml::MLModel> decoderJoint;
  std::shared_ptr<const Tokenizer> tokenizer;
  StreamingNemotronAsrManager::Prediction jointPrediction;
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
  std::map<std::string, MLFeatureValue> inputs{{"token", MLFeatureValue(int32Array({1, 1}, token))},
                                               {"token_length", MLFeatureValue(int32Array({1}, 1))},
                                               {"h_in", MLFeatureValue(h)},
                                               {"c_in", MLFeatureValue(c)}};
  if (d.decoderJoint) {
    inputs["encoder"] = MLFeatureValue(encoderStep);
    const auto output = predict(d.jointPrediction, *d.decoderJoint, std::move(inputs));
    Step step{nonEmptyOutput(*output, "logits"), output->multiArray("h_out"), output->multiArray("c_out")};
    if (!step.logits || !step.h || !step.c) throw ASRError::processingFailed("Fused decoder_joint failed");
    return step;
  }
  const auto decoded = predict(nullptr, *d.decoder, std::move(inputs));
  const MLMultiArrayPtr decoderOut = decoded->multiArray("decoder_out");
  Step step{nullptr, decoded->multiArray("h_out"), decoded->multiArray("c_out")};
  if (!decoderOut || !step.h || !step.c) throw ASRError::processingFailed("Decoder failed");
  const auto joint = predict(d.jointPrediction, *d.joint,
                             {{"encoder", MLFeatureValue(encoderStep)},
                              {"decoder", MLFeatureValue(StreamingNemotronAsrManager::sliceDecoderOutput(*decoderOut))}});
  step.logits = nonEmptyOutput(*joint, "logits");
  if (!step.logits) throw ASRError::processingFailed("Joint failed");
  return step;
}

// Greedy decoding of every frame: up to 10 tokens per frame, a blank moves on to the next.
DecodedTokens decodeFrames(const ChunkDecoder& d, const MLMultiArray& encoded, DecodedTokens state) {
  const int64_t frames = encoded.shape()[2];
  for (int64_t t = 0; t < frames; ++t) {
    const MLMultiArrayPtr encoderStep = StreamingNemotronAsrManager::extractEncoderStep(encoded, t);
    for (int symbols = 0; symbols < kMaxSymbolsPerFrame; ++symbols) {
      Step step = runStep(d, state.token, state.h, state.c, encoderStep);
      const int64_t k = StreamingNemotronAsrManager::findMaxIndex(*step.logits);
      if (k == d.blankIdx) break;
      const double start = ASRConstants::secondsPerEncoderFrame * static_cast<double>(d.frameBase + t);
      state.ids.push_back(k);
      state.timings.push_back(TokenTiming{d.tokenizer ? d.tokenizer->rawToken(k).value_or("") : "", k, start,
                                          start + ASRConstants::secondsPerEncoderFrame, 1.0f});
      state.token = static_cast<int32_t>(k);
      state.h = std::move(step.h);
      state.c = std::move(step.c);
    }
  }
  return state;
}

}  // namespace

StreamingNemotronAsrManager::StreamingNemotronAsrManager(std::optional<coreml::MLModelConfiguration> configuration,
                                                         std::optional<NemotronChunkSize> requestedChunkSize)
    : LockedStreamingAsrManager("StreamingNemotronAsrManager", "NemotronStreaming",
                                configurationOrDefault(std::move(configuration)), modelSource(requestedChunkSize)),
      requestedChunkSize_(requestedChunkSize) {}

StreamingNemotronAsrManager::~StreamingNemotronAsrManager() = default;

NemotronStreamingConfig StreamingNemotronAsrManager::config() const {
  return lock_.locked([&](EngineLock::Hold&) { return config_; });
}

int StreamingNemotronAsrManager::processedChunks() const {
  return lock_.locked([&](EngineLock::Hold&) { return processedChunks_; });
}

int64_t StreamingNemotronAsrManager::absoluteFrameBase() const {
  return lock_.locked([&](EngineLock::Hold&) { return absoluteFrameBase_; });
}

std::string StreamingNemotronAsrManager::displayName() const {
  return "Nemotron 0.6B (" + std::to_string(config().chunkMs) + "ms)";
}

std::string StreamingNemotronAsrManager::getPartialTranscript() const {
  return lock_.locked([&](EngineLock::Hold&) -> std::string {
    return tokenizer_ ? StreamingAsrUtils::decodeTokens(accumulatedTokenIds_, *tokenizer_) : "";
  });
}

std::vector<TokenTiming> StreamingNemotronAsrManager::getTokenTimings() const {
  return lock_.locked([&](EngineLock::Hold&) { return accumulatedTokenTimings_; });
}

void StreamingNemotronAsrManager::setJointPredictionForTesting(Prediction prediction) {
  lock_.locked([&](EngineLock::Hold&) { jointPrediction_ = std::move(prediction); });
}

// MARK: - Stream state

void StreamingNemotronAsrManager::resetStatesLocked() {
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

void StreamingNemotronAsrManager::resetStates() {
  lock_.locked([&](EngineLock::Hold& hold) {
    hold.markChanged();
    resetStatesLocked();
  });
}

void StreamingNemotronAsrManager::resetLocked(EngineLock::Hold&) {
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

void StreamingNemotronAsrManager::releaseLocked(EngineLock::Hold& hold) {
  resetLocked(hold);
  melExtractor_.reset();
  decoderJoint_.reset();
  caches_ = {};
  melCache_.reset();
  hState_.reset();
  cState_.reset();
}

// MARK: - Audio

void StreamingNemotronAsrManager::requireLoaded() const {
  if (!melExtractor_ || !encoder_ || !decoder_ || !joint_) throw ASRError::notInitialized();
}

void StreamingNemotronAsrManager::appendSamplesLocked(const std::vector<float>& samples) {
  audioBuffer_.insert(audioBuffer_.end(), samples.begin(), samples.end());
}

std::string StreamingNemotronAsrManager::process(const AudioPCMBuffer& audioBuffer) {
  lock_.locked([&](EngineLock::Hold&) { requireLoaded(); });
  appendAudio(audioBuffer);
  processBufferedAudio();
  return "";
}

void StreamingNemotronAsrManager::processBufferedAudio() {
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

StreamingNemotronAsrManager::FinishResult StreamingNemotronAsrManager::finishWithTokenTimings() {
  for (;;) {
    EngineLock::Hold hold(lock_);
    if (!tokenizer_) throw ASRError::notInitialized();
    requireLoaded();
    if (!audioBuffer_.empty()) {
      const auto chunkSamples = static_cast<std::size_t>(config_.chunkSamples());
      if (audioBuffer_.size() < chunkSamples) audioBuffer_.resize(chunkSamples, 0.0f);
      const std::vector<float> chunk(audioBuffer_.begin(),
                                     audioBuffer_.begin() + static_cast<std::ptrdiff_t>(chunkSamples));
      if (processChunk(hold, chunk) == ChunkOutcome::superseded) continue;
      audioBuffer_.clear();
    }
    std::string text = StreamingAsrUtils::decodeTokens(accumulatedTokenIds_, *tokenizer_);
    lastFinishTokenTimings_ = std::move(accumulatedTokenTimings_);
    accumulatedTokenTimings_.clear();
    accumulatedTokenIds_.clear();
    hold.markChanged();
    return {std::move(text), lastFinishTokenTimings_};
  }
}

std::string StreamingNemotronAsrManager::finish() { return finishWithTokenTimings().text; }

// MARK: - One chunk

StreamingNemotronAsrManager::ChunkOutcome StreamingNemotronAsrManager::processChunk(EngineLock::Hold& hold,
                                                                                   const std::vector<float>& chunk) {
  if (!melExtractor_ || !encoder_ || !decoder_ || !joint_ || !caches_.complete() || !hState_ || !cState_) {
    throw ASRError::notInitialized();
  }
  // The mel front end keeps scratch buffers: it runs under the lock.
  const MLMultiArrayPtr mel = melExtractor_->melSpectrogram(chunk);
  std::map<std::string, MLFeatureValue> inputs{
      {"mel", MLFeatureValue(prependMelCache(*mel, melCache_.get(), config_))},
      {"mel_length", MLFeatureValue(int32Array({1}, static_cast<int32_t>(config_.totalMelFrames)))},
      {"cache_channel", MLFeatureValue(caches_.channel)},
      {"cache_time", MLFeatureValue(caches_.time)},
      {"cache_len", MLFeatureValue(caches_.len)}};

  // The models run on copies: the chunk commits below only when it succeeded as a whole.
  const std::shared_ptr<coreml::MLModel> encoder = encoder_;
  const Prediction encoderPrediction = encoderPrediction_;
  const ChunkDecoder decoder{decoder_,          joint_,          decoderJoint_, tokenizer_,
                             jointPrediction_, config_.blankIdx, absoluteFrameBase_};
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
    const auto output = predict(encoderPrediction, *encoder, std::move(inputs));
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
  if (!tokens.ids.empty() && partialCallback_ && tokenizer_) {
    deferCallback(hold, partialCallback_, StreamingAsrUtils::decodeTokens(accumulatedTokenIds_, *tokenizer_));
  }
  processedChunks_ += 1;
  hold.markChanged();
  return ChunkOutcome::committed;
}

// MARK: - Building blocks

MLMultiArrayPtr StreamingNemotronAsrManager::prependMelCache(const MLMultiArray& mel, const MLMultiArray* melCache,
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

MLMultiArrayPtr StreamingNemotronAsrManager::extractMelCache(const MLMultiArray& mel,
                                                             const NemotronStreamingConfig& config) {
  requireRank3(mel, "Mel features");
  const int64_t frames = mel.shape()[2];
  const int64_t n = std::min(frames, config.preEncodeCache);
  auto cache = MLMultiArray::make({1, config.melFeatures, n}, DataType::Float32);
  copyFrames(mel, frames - n, *cache, 0, n);
  return cache;
}

MLMultiArrayPtr StreamingNemotronAsrManager::extractEncoderStep(const MLMultiArray& encoded, int64_t timeIndex) {
  requireRank3(encoded, "Encoder output");
  return timeColumn(encoded, timeIndex);
}

MLMultiArrayPtr StreamingNemotronAsrManager::sliceDecoderOutput(const MLMultiArray& decoderOutput) {
  requireRank3(decoderOutput, "Decoder output");
  if (decoderOutput.shape()[2] < 1) throw ASRError::processingFailed("Decoder failed");
  return timeColumn(decoderOutput, 0);
}

int64_t StreamingNemotronAsrManager::findMaxIndex(const MLMultiArray& logits) { return maxLogitIndex(logits); }

std::filesystem::path StreamingNemotronAsrManager::defaultModelsRoot() {
  return MLModelConfigurationUtils::defaultModelsDirectory();
}

}  // namespace sonveil
