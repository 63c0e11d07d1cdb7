#include "sonveil/asr/multilingual/multilingual_stream.h"

#include "platform/base/error.h"
#include "sonveil/runtime/shared_errors.h"

namespace sonveil {

using Lock = std::lock_guard<std::mutex>;

MultilingualStream::MultilingualStream(coreml::MLModelConfiguration mlConfiguration)
    : mlConfiguration_(std::move(mlConfiguration)) {}

MultilingualStream::~MultilingualStream() = default;

// MARK: - Models

void MultilingualStream::adopt(const SharedNemotronMultilingualModels& models,
                               const std::optional<std::filesystem::path>& folder, Adoption adoption) {
  Lock lock(mutex_);
  mlConfiguration_ = models.mlConfiguration;
  modelDirectory_ = folder;
  pipeline_.use(models, adoption == Adoption::sharedRecord);
  if (adoption == Adoption::partialLoad) return;
  if (adoption == Adoption::loadedFolder) {
    vocabulary_.rebuildVocabularyBias(pipeline_, modelDirectory_, mlConfiguration_);
  }
  resetStatesLocked();
  pipeline_.prepareStepResources();
}

void MultilingualStream::release() {
  Lock lock(mutex_);
  resetLocked();
  pipeline_.release();
}

void MultilingualStream::warmupModels(const platform::CancellationToken& cancel) {
  Lock lock(mutex_);
  pipeline_.warmupModels(cancel);
}

// MARK: - Reads and settings

NemotronMultilingualStreamingConfig MultilingualStream::config() const {
  Lock lock(mutex_);
  return pipeline_.config;
}

coreml::MLModelConfiguration MultilingualStream::mlConfiguration() const {
  Lock lock(mutex_);
  return mlConfiguration_;
}

bool MultilingualStream::appendTerminalPunctuation() const {
  Lock lock(mutex_);
  return appendTerminalPunctuation_;
}

void MultilingualStream::setAppendTerminalPunctuation(bool enabled) {
  Lock lock(mutex_);
  appendTerminalPunctuation_ = enabled;
}

MultilingualStream::Diagnostics MultilingualStream::diagnostics() const {
  Lock lock(mutex_);
  return {pipeline_.stats,
          pipeline_.models.batchedK,
          pipeline_.models.loadedNames(),
          pipeline_.decoder.token,
          {audio_.samples.size(), audio_.offset},
          rescue_.state()};
}

void MultilingualStream::setPartialCallback(PartialCallback callback) {
  Lock lock(mutex_);
  pipeline_.partialCallback = std::move(callback);
}

void MultilingualStream::setPredictionObserver(PredictionObserver observer) {
  Lock lock(mutex_);
  pipeline_.observer = std::move(observer);
}

void MultilingualStream::setCustomVocabulary(std::vector<CustomVocabularyTerm> terms) {
  Lock lock(mutex_);
  vocabulary_.setTerms(std::move(terms));
  vocabulary_.rebuildVocabularyBias(pipeline_, modelDirectory_, mlConfiguration_);
}

void MultilingualStream::rebuildVocabularyBias() {
  Lock lock(mutex_);
  vocabulary_.rebuildVocabularyBias(pipeline_, modelDirectory_, mlConfiguration_);
}

bool MultilingualStream::vocabularyBiasActive() const {
  Lock lock(mutex_);
  return pipeline_.bias != nullptr;
}

// MARK: - Stream state

void MultilingualStream::resetStatesLocked() {
  pipeline_.resetStatesForRescue();
  rescue_.resetRescueState(pipeline_);
}

void MultilingualStream::resetStates() {
  Lock lock(mutex_);
  resetStatesLocked();
}

void MultilingualStream::resetRescueState() {
  Lock lock(mutex_);
  rescue_.resetRescueState(pipeline_);
}

void MultilingualStream::resetLocked() {
  audio_ = {};
  pipeline_.transcript = {};
  lastFinish_.timings.clear();
  if (pipeline_.bias) pipeline_.bias->resetMatchState();
  try {
    resetStatesLocked();
  } catch (const std::exception& error) {
    logger_.error("Failed to reset states: " + platform::describe(error));
  }
  if (pipeline_.language.forcedPrefix) applyForcedPrefixLogged(platform::CancellationToken());
}

void MultilingualStream::reset() {
  Lock lock(mutex_);
  resetLocked();
}

// MARK: - Audio intake and chunk loop

void MultilingualStream::appendAudio(const AudioPCMBuffer& buffer) {
  // Converted before the lock: a conversion error appends nothing.
  const std::vector<float> samples = audioConverter_.resampleBuffer(buffer);
  Lock lock(mutex_);
  audio_.samples.insert(audio_.samples.end(), samples.begin(), samples.end());
}

void MultilingualStream::process(std::span<const float> samples, const platform::CancellationToken& cancel) {
  Lock lock(mutex_);
  if (!pipeline_.readyToDecode()) throw ASRError::notInitialized();
  audio_.samples.insert(audio_.samples.end(), samples.begin(), samples.end());
  processBuffered(cancel);
}

void MultilingualStream::process(const AudioPCMBuffer& buffer, const platform::CancellationToken& cancel) {
  const std::vector<float> samples = audioConverter_.resampleBuffer(buffer);
  process(std::span<const float>(samples), cancel);
}

void MultilingualStream::processChunk(std::span<const float> samples, std::optional<std::vector<float>> nextChunkSamples,
                                      const platform::CancellationToken& cancel) {
  Lock lock(mutex_);
  pipeline_.processChunk(samples, std::move(nextChunkSamples), cancel);
}

void MultilingualStream::processBuffered(const platform::CancellationToken& cancel) {
  const auto chunk = static_cast<std::size_t>(pipeline_.config.chunkSamples());
  while (audio_.pending() >= chunk) {
    const auto begin = audio_.samples.begin() + static_cast<std::ptrdiff_t>(audio_.offset);
    const std::vector<float> samples(begin, begin + static_cast<std::ptrdiff_t>(chunk));
    std::optional<std::vector<float>> next;
    if (audio_.pending() - chunk >= chunk) {
      next.emplace(begin + static_cast<std::ptrdiff_t>(chunk), begin + static_cast<std::ptrdiff_t>(2 * chunk));
    }
    rescue_.runTracked(pipeline_, samples, std::move(next), [&] {
      audio_.offset += chunk;
      if (audio_.offset > 16 * chunk) {
        audio_.samples.erase(audio_.samples.begin(), audio_.samples.begin() + static_cast<std::ptrdiff_t>(audio_.offset));
        audio_.offset = 0;
      }
    }, cancel);
  }
}

// MARK: - Transcript

MultilingualStream::FinishResult MultilingualStream::finishWithTokenTimings(const platform::CancellationToken& cancel) {
  Lock lock(mutex_);
  if (!pipeline_.readyToDecode() || !pipeline_.models.tokenizer) throw ASRError::notInitialized();
  const auto chunk = static_cast<std::size_t>(pipeline_.config.chunkSamples());
  if (audio_.pending() > 0) {
    if (audio_.pending() < chunk) audio_.samples.resize(audio_.samples.size() + (chunk - audio_.pending()), 0.0f);
    const auto begin = audio_.samples.begin() + static_cast<std::ptrdiff_t>(audio_.offset);
    const std::vector<float> samples(begin, begin + static_cast<std::ptrdiff_t>(chunk));
    rescue_.runTracked(pipeline_, samples, std::nullopt, [&] { audio_ = {}; }, cancel);
  }
  if (MultilingualBlankSpanRescue::trackingOn() && rescue_.spanOpen()) {
    rescue_.closeSpanAndMaybeRescue(pipeline_, cancel);
  }
  MultilingualTranscript& transcript = pipeline_.transcript;
  std::string text = pipeline_.transcriptText();
  lastFinish_.tokenCount = static_cast<int64_t>(transcript.tokenIds.size());
  lastFinish_.detectedLanguage = transcript.firstDetectedLanguage;
  lastFinish_.processedChunks = transcript.processedChunks;
  lastFinish_.timings = std::move(transcript.timings);
  transcript.timings.clear();
  transcript.tokenIds.clear();
  if (pipeline_.bias) pipeline_.bias->resetMatchState();
  if (appendTerminalPunctuation_) {
    text = MultilingualTranscript::tidyTerminalPunctuation(text, lastFinish_.detectedLanguage);
  }
  return {std::move(text), lastFinish_.timings};
}

namespace {

StreamingRecognitionResult multilingualResult(std::string text, const std::vector<TokenTiming>& timings) {
  StreamingRecognitionResult result{std::move(text), {}, {}};
  for (const TokenTiming& timing : timings) result.tokens.push_back({timing.token, timing.startTime, timing.endTime});
  return result;
}

}  // namespace

StreamingRecognitionResult MultilingualStream::finish() {
  FinishResult finished = finishWithTokenTimings();
  return multilingualResult(std::move(finished.text), finished.timings);
}

MultilingualStream::DecodeStats MultilingualStream::lastDecodeStats() const {
  Lock lock(mutex_);
  return {lastFinish_.tokenCount, lastFinish_.detectedLanguage, lastFinish_.processedChunks};
}

std::string MultilingualStream::getPartialTranscript() {
  Lock lock(mutex_);
  return pipeline_.models.tokenizer ? pipeline_.transcriptText() : "";
}

std::vector<TokenTiming> MultilingualStream::getTokenTimings() const {
  Lock lock(mutex_);
  return pipeline_.transcript.timings;
}

StreamingRecognitionResult MultilingualStream::partialResult() const {
  Lock lock(mutex_);
  const auto& tokenizer = pipeline_.models.tokenizer;
  return multilingualResult(tokenizer ? tokenizer->decode(pipeline_.transcript.tokenIds).text : "",
                            pipeline_.transcript.timings);
}

void MultilingualStream::appendTokenTiming(int64_t token, int64_t frameInChunk,
                                           const NemotronMultilingualTokenizer& tokenizer) {
  Lock lock(mutex_);
  pipeline_.appendTokenTiming(token, frameInChunk, tokenizer);
}

coreml::MLMultiArrayPtr MultilingualStream::prependMelCache(const coreml::MLMultiArray& chunkMel) const {
  Lock lock(mutex_);
  return pipeline_.prependMelCache(chunkMel);
}

coreml::MLMultiArrayPtr MultilingualStream::extractMelCache(const coreml::MLMultiArray& chunkMel) const {
  Lock lock(mutex_);
  return pipeline_.extractMelCache(chunkMel);
}

}  // namespace sonveil
