#include "sonveil/asr/multilingual/streaming_nemotron_multilingual_asr_manager.h"

#include <limits>

#include "platform/base/error.h"
#include "sonveil/asr/multilingual/multilingual_environment.h"
#include "sonveil/asr/multilingual/multilingual_internal.h"
#include "sonveil/asr/nemotron/encoder_cache_manager.h"
#include "sonveil/hub/ml_model_configuration_utils.h"
#include "sonveil/runtime/prediction_helpers.h"
#include "sonveil/runtime/shared_errors.h"
#include "sonveil/text/unicode_text.h"

namespace sonveil {

using Lock = std::lock_guard<std::mutex>;

StreamingNemotronMultilingualAsrManager::StreamingNemotronMultilingualAsrManager(
    std::optional<coreml::MLModelConfiguration> configuration)
    : mlConfiguration_(configuration ? std::move(*configuration)
                                     : MLModelConfigurationUtils::defaultConfiguration(
                                           coreml::MLComputeUnits::cpuAndNeuralEngine)) {}

StreamingNemotronMultilingualAsrManager::~StreamingNemotronMultilingualAsrManager() = default;

NemotronMultilingualStreamingConfig StreamingNemotronMultilingualAsrManager::config() const {
  Lock lock(mutex_);
  return config_;
}

coreml::MLModelConfiguration StreamingNemotronMultilingualAsrManager::mlConfiguration() const {
  Lock lock(mutex_);
  return mlConfiguration_;
}

bool StreamingNemotronMultilingualAsrManager::appendTerminalPunctuation() const {
  Lock lock(mutex_);
  return appendTerminalPunctuation_;
}

void StreamingNemotronMultilingualAsrManager::setAppendTerminalPunctuation(bool enabled) {
  Lock lock(mutex_);
  appendTerminalPunctuation_ = enabled;
}

StreamingNemotronMultilingualAsrManager::Statistics StreamingNemotronMultilingualAsrManager::statistics() const {
  Lock lock(mutex_);
  return stats_;
}

int64_t StreamingNemotronMultilingualAsrManager::jointNoEncProjBatchedK() const {
  Lock lock(mutex_);
  return models_.batchedK;
}

std::vector<std::string> StreamingNemotronMultilingualAsrManager::loadedModelNames() const {
  Lock lock(mutex_);
  return models_.loadedNames();
}

int32_t StreamingNemotronMultilingualAsrManager::lastToken() const {
  Lock lock(mutex_);
  return decoderState_.token;
}

StreamingNemotronMultilingualAsrManager::BufferState StreamingNemotronMultilingualAsrManager::audioBufferState() const {
  Lock lock(mutex_);
  return {audio_.samples.size(), audio_.offset};
}

void StreamingNemotronMultilingualAsrManager::setPartialCallback(PartialCallback callback) {
  Lock lock(mutex_);
  partialCallback_ = std::move(callback);
}

void StreamingNemotronMultilingualAsrManager::setPredictionObserver(PredictionObserver observer) {
  Lock lock(mutex_);
  predictionObserver_ = std::move(observer);
}

std::shared_ptr<coreml::MLDictionaryFeatureProvider> StreamingNemotronMultilingualAsrManager::predict(
    const std::string& name, const coreml::MLModel& model, std::map<std::string, coreml::MLFeatureValue> inputs,
    const std::optional<coreml::MLPredictionOptions>& options, const platform::CancellationToken& cancel,
    coreml::MLState* state) const {
  return multilingual::predict(predictionObserver_, name, model, std::move(inputs), options, cancel, state);
}

// MARK: - Stream state

bool StreamingNemotronMultilingualAsrManager::readyToDecode() const {
  return melExtractor_ && models_.encoder && models_.canDecode();
}

void StreamingNemotronMultilingualAsrManager::resetStatesLocked() {
  resetStatesForRescue();
  resetRescueState();
}

void StreamingNemotronMultilingualAsrManager::resetStates() {
  Lock lock(mutex_);
  resetStatesLocked();
}

void StreamingNemotronMultilingualAsrManager::resetLocked() {
  audio_ = {};
  transcript_ = {};
  lastFinish_.timings.clear();
  if (vocabularyBias_) vocabularyBias_->resetMatchState();
  try {
    resetStatesLocked();
  } catch (const std::exception& error) {
    logger_.error("Failed to reset states: " + platform::describe(error));
  }
  if (useForcedPrefix_) applyForcedPrefixLogged(platform::CancellationToken());
}

void StreamingNemotronMultilingualAsrManager::reset() {
  Lock lock(mutex_);
  resetLocked();
}

void StreamingNemotronMultilingualAsrManager::clearModelsLocked() {
  melExtractor_.reset();
  prefetchMelExtractor_.reset();
  models_.clearModels();
}

void StreamingNemotronMultilingualAsrManager::cleanup() {
  Lock lock(mutex_);
  resetLocked();
  clearModelsLocked();
  encoderStream_.caches = {};
  encoderStream_.melCache.reset();
  decoderState_.h.reset();
  decoderState_.c.reset();
  logger_.info("StreamingNemotronMultilingualAsrManager resources cleaned up");
}

// MARK: - Audio intake and chunk loop

void StreamingNemotronMultilingualAsrManager::appendAudio(const AudioPCMBuffer& buffer) {
  // Converted before the lock: a conversion error appends nothing.
  const std::vector<float> samples = audioConverter_.resampleBuffer(buffer);
  Lock lock(mutex_);
  audio_.samples.insert(audio_.samples.end(), samples.begin(), samples.end());
}

std::string StreamingNemotronMultilingualAsrManager::process(const AudioPCMBuffer& buffer,
                                                             const platform::CancellationToken& cancel) {
  const std::vector<float> samples = audioConverter_.resampleBuffer(buffer);
  return process(std::span<const float>(samples), cancel);
}

std::string StreamingNemotronMultilingualAsrManager::process(std::span<const float> samples,
                                                             const platform::CancellationToken& cancel) {
  Lock lock(mutex_);
  if (!readyToDecode()) throw ASRError::notInitialized();
  audio_.samples.insert(audio_.samples.end(), samples.begin(), samples.end());
  processBuffered(cancel);
  return "";
}

void StreamingNemotronMultilingualAsrManager::decodeTrackedChunk(std::span<const float> samples,
                                                                 std::optional<std::vector<float>> nextChunkSamples,
                                                                 const std::function<void()>& commit,
                                                                 const platform::CancellationToken& cancel) {
  const bool tracking = rescueTrackingOn() && !inBlankRescue_;
  const int64_t chunkStartFrame = rescueTracker_.frameCursor();
  // A failed chunk stays in the buffer: the next call decodes it again.
  processChunk(samples, std::move(nextChunkSamples), cancel);
  commit();
  if (tracking) {
    rescueTracker_.advance(static_cast<int64_t>(samples.size() / MultilingualBlankSpanTracker::windowSamples));
    updateRescueSpans(samples, chunkStartFrame, cancel);
  }
}

void StreamingNemotronMultilingualAsrManager::processBuffered(const platform::CancellationToken& cancel) {
  const auto chunk = static_cast<std::size_t>(config_.chunkSamples());
  while (audio_.pending() >= chunk) {
    const auto begin = audio_.samples.begin() + static_cast<std::ptrdiff_t>(audio_.offset);
    const std::vector<float> samples(begin, begin + static_cast<std::ptrdiff_t>(chunk));
    std::optional<std::vector<float>> next;
    if (audio_.pending() - chunk >= chunk) {
      next.emplace(begin + static_cast<std::ptrdiff_t>(chunk), begin + static_cast<std::ptrdiff_t>(2 * chunk));
    }
    decodeTrackedChunk(samples, std::move(next), [&] {
      audio_.offset += chunk;
      if (audio_.offset > 16 * chunk) {
        audio_.samples.erase(audio_.samples.begin(), audio_.samples.begin() + static_cast<std::ptrdiff_t>(audio_.offset));
        audio_.offset = 0;
      }
    }, cancel);
  }
}

std::string StreamingNemotronMultilingualAsrManager::decodeTranscriptLocked() {
  const NemotronMultilingualDecoded decoded = models_.tokenizer->decode(transcript_.tokenIds);
  if (!transcript_.firstDetectedLanguage) transcript_.firstDetectedLanguage = decoded.detectedLanguage;
  return decoded.text;
}

StreamingNemotronMultilingualAsrManager::FinishResult StreamingNemotronMultilingualAsrManager::finishWithTokenTimings(
    const platform::CancellationToken& cancel) {
  Lock lock(mutex_);
  if (!readyToDecode() || !models_.tokenizer) throw ASRError::notInitialized();
  const auto chunk = static_cast<std::size_t>(config_.chunkSamples());
  if (audio_.pending() > 0) {
    if (audio_.pending() < chunk) audio_.samples.resize(audio_.samples.size() + (chunk - audio_.pending()), 0.0f);
    const auto begin = audio_.samples.begin() + static_cast<std::ptrdiff_t>(audio_.offset);
    const std::vector<float> samples(begin, begin + static_cast<std::ptrdiff_t>(chunk));
    decodeTrackedChunk(samples, std::nullopt, [&] { audio_ = {}; }, cancel);
  }
  if (rescueTrackingOn() && rescueTracker_.spanOpen()) closeSpanAndMaybeRescue(cancel);
  std::string text = decodeTranscriptLocked();
  lastFinish_.tokenCount = static_cast<int64_t>(transcript_.tokenIds.size());
  lastFinish_.detectedLanguage = transcript_.firstDetectedLanguage;
  lastFinish_.processedChunks = transcript_.processedChunks;
  lastFinish_.timings = std::move(transcript_.timings);
  transcript_.timings.clear();
  transcript_.tokenIds.clear();
  if (vocabularyBias_) vocabularyBias_->resetMatchState();
  if (appendTerminalPunctuation_) text = tidyTerminalPunctuation(text, lastFinish_.detectedLanguage);
  return {std::move(text), lastFinish_.timings};
}

std::string StreamingNemotronMultilingualAsrManager::finish(const platform::CancellationToken& cancel) {
  return finishWithTokenTimings(cancel).text;
}

StreamingNemotronMultilingualAsrManager::DecodeStats StreamingNemotronMultilingualAsrManager::lastDecodeStats() const {
  Lock lock(mutex_);
  return {lastFinish_.tokenCount, lastFinish_.detectedLanguage, lastFinish_.processedChunks};
}

std::string StreamingNemotronMultilingualAsrManager::getPartialTranscript() {
  Lock lock(mutex_);
  return models_.tokenizer ? decodeTranscriptLocked() : "";
}

std::vector<TokenTiming> StreamingNemotronMultilingualAsrManager::getTokenTimings() const {
  Lock lock(mutex_);
  return transcript_.timings;
}

// MARK: - Language

void StreamingNemotronMultilingualAsrManager::setLanguage(const std::optional<std::string>& code,
                                                          const platform::CancellationToken& cancel) {
  Lock lock(mutex_);
  const int64_t id = config_.promptId(code);
  // Loading refuses dictionaries of ids beyond 32 bits only for the default; a listed id that
  // does not fit keeps the previous prompt.
  if (id < std::numeric_limits<int32_t>::min() || id > std::numeric_limits<int32_t>::max()) {
    logger_.warning("Prompt id " + std::to_string(id) + " for language " + code.value_or("auto") +
                    " does not fit 32 bits; keeping " + std::to_string(currentPromptId_));
  } else {
    currentPromptId_ = static_cast<int32_t>(id);
    logger_.info("Prompt id set to " + std::to_string(id) + " for language " + code.value_or("auto"));
  }
  currentLanguageCode_ = code;
  if (useForcedPrefix_) applyForcedPrefixLogged(cancel);
}

void StreamingNemotronMultilingualAsrManager::setForcedPrefix(bool enabled, const platform::CancellationToken& cancel) {
  Lock lock(mutex_);
  useForcedPrefix_ = enabled;
  logger_.info(enabled ? "Forced prefix enabled" : "Forced prefix disabled");
  if (enabled) applyForcedPrefixLogged(cancel);
}

bool StreamingNemotronMultilingualAsrManager::forcedPrefixEnabled() const {
  Lock lock(mutex_);
  return useForcedPrefix_;
}

void StreamingNemotronMultilingualAsrManager::setPromptId(int64_t promptId) {
  Lock lock(mutex_);
  if (promptId < std::numeric_limits<int32_t>::min() || promptId > std::numeric_limits<int32_t>::max()) {
    logger_.warning("Prompt id " + std::to_string(promptId) + " does not fit 32 bits; keeping " +
                    std::to_string(currentPromptId_));
    return;
  }
  currentPromptId_ = static_cast<int32_t>(promptId);
}

int64_t StreamingNemotronMultilingualAsrManager::promptId() const {
  Lock lock(mutex_);
  return currentPromptId_;
}

std::optional<std::string> StreamingNemotronMultilingualAsrManager::detectedLanguage() const {
  Lock lock(mutex_);
  return transcript_.firstDetectedLanguage;
}

void StreamingNemotronMultilingualAsrManager::applyForcedPrefixLogged(const platform::CancellationToken& cancel) {
  try {
    applyForcedPrefixIfNeeded(cancel);
  } catch (const std::exception& error) {
    logger_.error("Forced prefix seeding failed: " + platform::describe(error));
  }
}

void StreamingNemotronMultilingualAsrManager::applyForcedPrefixIfNeeded(const platform::CancellationToken& cancel) {
  if (!useForcedPrefix_ || !currentLanguageCode_ || !models_.tokenizer || !models_.decoder || !decoderState_.h ||
      !decoderState_.c) {
    return;
  }
  const std::string& code = *currentLanguageCode_;
  const std::optional<int64_t> tag = models_.tokenizer->langTagTokenId(code);
  // A tag id beyond 32 bits cannot be fed as a token either.
  if (!tag || *tag < std::numeric_limits<int32_t>::min() || *tag > std::numeric_limits<int32_t>::max()) {
    logger_.info("Forced prefix: no lang-tag token for " + code + "; skipping seed");
    return;
  }
  const auto output = predict("decoder", *models_.decoder,
                              {{"token", coreml::MLFeatureValue(multilingual::int32Array({1, 1}, static_cast<int32_t>(*tag)))},
                               {"token_length", coreml::MLFeatureValue(multilingual::int32Array({1}, 1))},
                               {"h_in", coreml::MLFeatureValue(decoderState_.h)},
                               {"c_in", coreml::MLFeatureValue(decoderState_.c)}},
                              std::nullopt, cancel);
  const coreml::MLMultiArrayPtr h = output->multiArray("h_out");
  const coreml::MLMultiArrayPtr c = output->multiArray("c_out");
  if (!h || !c) {
    logger_.warning("Forced prefix: decoder did not return h_out/c_out; skipping");
    return;
  }
  decoderState_ = {h, c, static_cast<int32_t>(*tag)};
  if (!transcript_.firstDetectedLanguage) transcript_.firstDetectedLanguage = code;
  logger_.info("Forced prefix: seeded decoder with lang-tag token id " + std::to_string(*tag) + " for " + code);
}

std::string StreamingNemotronMultilingualAsrManager::tidyTerminalPunctuation(const std::string& text,
                                                                             const std::optional<std::string>& language) {
  const std::string trimmed = unicode::trimmingWhiteSpace(text);
  if (trimmed.empty()) return text;
  const std::vector<std::string> characters = unicode::characters(trimmed);
  std::string result = unicode::uppercased(characters.front());
  result.append(trimmed, characters.front().size(), std::string::npos);
  static const char* const kClosing[] = {".", "!", "?", "\u3002", "\uFF01", "\uFF1F", "\u2026"};
  for (const char* mark : kClosing) {
    if (characters.back() == mark) return result;
  }
  const bool cjk = language && (language->rfind("zh", 0) == 0 || language->rfind("ja", 0) == 0);
  result += cjk ? "\u3002" : ".";
  return result;
}

}  // namespace sonveil
