#include "sonveil/asr/streaming/unified_asr_manager.h"

#include <algorithm>

#include "sonveil/asr/common/chunk_seam_merger.h"
#include "sonveil/asr/streaming/unified_engine_support.h"
#include "sonveil/asr/streaming/unified_model_names.h"
#include "sonveil/hub/model_loader.h"
#include "sonveil/hub/model_names.h"
#include "sonveil/runtime/prediction_helpers.h"
#include "sonveil/runtime/shared_errors.h"

namespace sonveil {

using coreml::MLComputeUnits;
using coreml::MLModelConfiguration;
namespace unifiedNames = ModelNames::ParakeetUnified;

namespace {

constexpr double kOverlapSeconds = 2.0;

std::vector<int64_t> idsOf(const ChunkTokens& tokens) {
  std::vector<int64_t> ids;
  ids.reserve(tokens.size());
  for (const ChunkToken& token : tokens) ids.push_back(token.token);
  return ids;
}

}  // namespace

UnifiedAsrManager::UnifiedAsrManager(std::optional<MLModelConfiguration> configuration, UnifiedConfig config,
                                     UnifiedEncoderPrecision encoderPrecision)
    : LockedStreamingAsrManager(
          "UnifiedAsrManager", "UnifiedOffline", configurationOrDefault(std::move(configuration)),
          {&UnifiedEngineSupport::defaultModelsRoot, Repo(Repo::parakeetUnified),
           UnifiedEngineSupport::requiredFiles(std::string(unifiedNames::offlineEncoderFile(encoderPrecision))),
           encoderPrecision == UnifiedEncoderPrecision::int8 ? "offline" : "offline-fp16"}),
      config_(config),
      encoderPrecision_(encoderPrecision),
      layout_{config} {
  // Refused before anything loads: a frame or rate of zero would divide by zero in the layout.
  config_.validate();
}

UnifiedAsrManager::~UnifiedAsrManager() = default;

UnifiedAsrManager::LoadedComputeUnits UnifiedAsrManager::loadedComputeUnits() const {
  return lock_.locked([&](EngineLock::Hold&) {
    auto units = [](const std::shared_ptr<coreml::MLModel>& model) -> std::optional<MLComputeUnits> {
      if (!model) return std::nullopt;
      return model->configuration().computeUnits;
    };
    return LoadedComputeUnits{units(encoder_), units(decoder_), units(joint_)};
  });
}

// MARK: - Loading

void UnifiedAsrManager::loadModels(const std::filesystem::path& folder) {
  logger_.info("Loading Parakeet Unified offline CoreML models from " + folder.string() + "...");
  const MLModelConfiguration encoderConfiguration =
      UnifiedEngineSupport::encoderConfiguration(mlConfiguration(), encoderPrecision_);
  // Decoder and joint decision run on the CPU only.
  const MLModelConfiguration cpuOnly = ModelLoader::configuration(coreml::MLComputeUnits::cpuOnly);
  const LoadedModels models = installModels(
      [&] {
        return UnifiedEngineSupport::loadEncoder(folder / unifiedNames::offlineEncoderFile(encoderPrecision_),
                                                 encoderConfiguration, encoderPrecision_, logger_);
      },
      folder / unifiedNames::decoderFile, folder / unifiedNames::jointDecisionFile, cpuOnly);

  auto tokenizer = std::make_shared<const Tokenizer>(folder / unifiedNames::vocab);
  auto vocabulary = std::make_shared<ParakeetVocabulary>(tokenizer->vocabulary().begin(), tokenizer->vocabulary().end());
  auto rnntDecoder = std::make_shared<UnifiedRnntDecoder>(models.decoder, models.joint, config_);
  auto melExtractor = std::make_shared<const UnifiedMelExtractor>(
      UnifiedMelExtractor::make(config_.melFeatures, 15 * config_.sampleRate));
  lock_.locked([&](EngineLock::Hold& hold) {
    tokenizer_ = std::move(tokenizer);
    vocabulary_ = std::move(vocabulary);
    rnntDecoder_ = std::move(rnntDecoder);
    melExtractor_ = std::move(melExtractor);
    hold.markChanged();
  });
  logger_.info("Parakeet Unified offline models loaded (15 s window, 2 s overlap).");
}

void UnifiedAsrManager::configureVocabularyBoosting(const CustomVocabularyContext& vocabulary,
                                                    const CtcModels& ctcModels,
                                                    std::optional<VocabularyRescorer::Config> config) {
  auto session = std::make_shared<const VocabularyBoostingSession>(
      vocabulary, ctcModels, config ? *config : VocabularyBoostingSession::itnDefaultConfig());
  lock_.locked([&](EngineLock::Hold&) { vocabularyBoosting_ = std::move(session); });
  logger_.info("Vocabulary boosting configured with " + std::to_string(vocabulary.terms.size()) + " terms");
}

// MARK: - Decoding

std::shared_ptr<const Tokenizer> UnifiedAsrManager::requireTokenizer(EngineLock::Hold&) const {
  if (!tokenizer_) throw ASRError::notInitialized();
  return tokenizer_;
}

ChunkTokens UnifiedAsrManager::transcribeWindow(EngineLock::Hold& hold, std::span<const float> samples,
                                                int64_t chunkStart, int64_t chunkEnd) {
  if (!melExtractor_ || !encoder_ || !rnntDecoder_) throw ASRError::notInitialized();
  // This window's own references: a cleanup meanwhile does not pull them away.
  const auto melExtractor = melExtractor_;
  const auto encoder = encoder_;
  const auto rnntDecoder = rnntDecoder_;

  const auto prediction = encoderPrediction_;
  const auto encoded = UnifiedEngineSupport::encodeWindow(hold, *melExtractor, *encoder, prediction,
                                                          samples.subspan(static_cast<std::size_t>(chunkStart),
                                                                          static_cast<std::size_t>(chunkEnd - chunkStart)));
  // Every window decodes from the start symbol, without a pause between reset and decode.
  rnntDecoder->reset();
  const auto emissions =
      rnntDecoder->decode(*encoded.encoded, 0, encoded.validFrames, chunkStart / config_.frameSamples);
  ChunkTokens tokens;
  tokens.reserve(emissions.size());
  for (const auto& emission : emissions) tokens.push_back({emission.token, emission.frame, emission.prob, 0});
  return tokens;
}

UnifiedAsrManager::Decoded UnifiedAsrManager::decodedTokens(EngineLock::Hold& hold, std::span<const float> samples) {
  Decoded decoded;
  decoded.tokenizer = requireTokenizer(hold);
  decoded.vocabulary = vocabulary_;
  const auto total = static_cast<int64_t>(samples.size());
  // Only the seam operations are used; they never read the audio.
  ChunkSeamMerger seams;
  seams.overlapSeconds = kOverlapSeconds;
  const SpliceSafeIds spliceSafe = ChunkSeamMerger::spliceSafeTokenIds(*decoded.vocabulary);
  const CaseVariantMap caseVariants = ChunkSeamMerger::caseVariantCanonicalIds(*decoded.vocabulary);

  ChunkTokens merged;
  for (int64_t start : layout_.chunkStarts(total)) {
    const int64_t end = std::min(total, start + layout_.windowSamples());
    ChunkTokens tokens = transcribeWindow(hold, samples, start, end);
    merged = merged.empty() ? std::move(tokens) : seams.mergeChunks(merged, tokens, spliceSafe, caseVariants);
  }
  std::stable_sort(merged.begin(), merged.end(),
                   [](const ChunkToken& a, const ChunkToken& b) { return a.timestamp < b.timestamp; });
  decoded.tokens = seams.collapseSeamWordDuplicates(merged, *decoded.vocabulary);
  return decoded;
}

std::vector<TokenTiming> UnifiedAsrManager::tokenTimings(const ChunkTokens& tokens, double secondsPerFrame,
                                                         const ParakeetVocabulary& vocabulary,
                                                         std::optional<double> clipDuration) {
  std::vector<TokenTiming> timings;
  for (const ChunkToken& token : tokens) {
    const auto piece = vocabulary.find(token.token);
    if (piece == vocabulary.end()) continue;
    const double start = static_cast<double>(token.timestamp) * secondsPerFrame;
    UnifiedEngineSupport::appendTiming(timings, {UnifiedEngineSupport::pieceText(piece->second), token.token, start,
                                                 start + secondsPerFrame, token.confidence});
  }
  if (clipDuration && !timings.empty() && timings.back().endTime > *clipDuration) {
    timings.back().endTime = std::max(*clipDuration, timings.back().startTime);
  }
  return timings;
}

std::vector<TokenTiming> UnifiedAsrManager::timingsOf(const Decoded& decoded, int64_t sampleCount) const {
  const double secondsPerFrame = static_cast<double>(config_.frameSamples) / static_cast<double>(config_.sampleRate);
  return tokenTimings(decoded.tokens, secondsPerFrame, *decoded.vocabulary,
                      static_cast<double>(sampleCount) / static_cast<double>(config_.sampleRate));
}

std::string UnifiedAsrManager::rescoreIfConfigured(EngineLock::Hold& hold, const std::string& text,
                                                   const Decoded& decoded, std::span<const float> samples) {
  const auto session = vocabularyBoosting_;
  if (!session || !decoded.tokenizer) return text;
  const auto timings = timingsOf(decoded, static_cast<int64_t>(samples.size()));
  const auto output = hold.unlocked([&] { return session->rescore(text, timings, samples); });
  return output ? output->text : text;
}

std::string UnifiedAsrManager::transcribe(std::span<const float> samples) {
  EngineLock::Hold hold(lock_);
  const Decoded decoded = decodedTokens(hold, samples);
  const std::string text = decoded.tokenizer->decode(idsOf(decoded.tokens));
  return rescoreIfConfigured(hold, text, decoded, samples);
}

std::string UnifiedAsrManager::transcribe(const AudioPCMBuffer& buffer) {
  const std::vector<float> samples = audioConverter_.resampleBuffer(buffer);
  return transcribe(std::span<const float>(samples));
}

UnifiedAsrManager::TranscriptionWithTimings UnifiedAsrManager::transcribeWithTimings(std::span<const float> samples) {
  EngineLock::Hold hold(lock_);
  requireTokenizer(hold);
  const Decoded decoded = decodedTokens(hold, samples);
  TranscriptionWithTimings result{decoded.tokenizer->decode(idsOf(decoded.tokens)),
                                  timingsOf(decoded, static_cast<int64_t>(samples.size()))};
  const auto session = vocabularyBoosting_;
  if (!session) return result;
  const auto output = hold.unlocked([&] { return session->rescore(result.text, result.tokenTimings, samples); });
  if (output) result.text = output->text;
  return result;
}

// MARK: - Streaming protocol

void UnifiedAsrManager::appendSamplesLocked(const std::vector<float>& samples) {
  bufferedSamples_.insert(bufferedSamples_.end(), samples.begin(), samples.end());
}

std::string UnifiedAsrManager::finish() {
  EngineLock::Hold hold(lock_);
  requireTokenizer(hold);
  const std::vector<float> samples = bufferedSamples_;
  const uint64_t generation = bufferGeneration_;
  const Decoded decoded = decodedTokens(hold, samples);
  std::string text = rescoreIfConfigured(hold, decoded.tokenizer->decode(idsOf(decoded.tokens)), decoded, samples);
  // Audio appended meanwhile stays for the next finish; a reset meanwhile dropped the buffer.
  if (generation == bufferGeneration_) {
    bufferedSamples_.erase(bufferedSamples_.begin(),
                           bufferedSamples_.begin() + static_cast<std::ptrdiff_t>(samples.size()));
  }
  lastTranscript_ = text;
  deferCallback(hold, partialCallback_, text);
  return text;
}

void UnifiedAsrManager::clearBufferLocked(EngineLock::Hold& hold) {
  bufferedSamples_.clear();
  ++bufferGeneration_;
  lastTranscript_.clear();
  hold.markChanged();
}

void UnifiedAsrManager::resetLocked(EngineLock::Hold& hold) {
  clearBufferLocked(hold);
  if (rnntDecoder_) rnntDecoder_->reset();
}

void UnifiedAsrManager::releaseLocked(EngineLock::Hold& hold) {
  clearBufferLocked(hold);
  try {
    if (rnntDecoder_) rnntDecoder_->reset();
  } catch (const std::exception&) {
    // The decoder goes away anyway.
  }
  rnntDecoder_.reset();
  melExtractor_.reset();
  vocabulary_.reset();
}

std::string UnifiedAsrManager::getPartialTranscript() const {
  return lock_.locked([&](EngineLock::Hold&) { return lastTranscript_; });
}

}  // namespace sonveil
