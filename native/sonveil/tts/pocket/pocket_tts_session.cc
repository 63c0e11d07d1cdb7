#include "sonveil/tts/pocket/pocket_tts_session.h"

#include <cmath>

#include "platform/concurrency/channel.h"
#include "sonveil/tts/pocket/pocket_tts_frames.h"
#include "sonveil/tts/pocket/pocket_tts_logging.h"
#include "sonveil/tts/pocket/pocket_tts_model_store.h"
#include "sonveil/tts/pocket/pocket_tts_state_engine.h"
#include "sonveil/tts/pocket/pocket_tts_text.h"
#include "sonveil/tts/pocket/unicode_text.h"

namespace sonveil {
namespace PocketTtsSynthesizer {

namespace {

using ModelPtr = std::shared_ptr<coreml::MLModel>;

const AppLogger& sessionLogger() {
  static const AppLogger log("PocketTtsSession");
  return log;
}

}  // namespace

// Everything a session's generation thread works with. Fields set at creation never change;
// the running state (Mimi state, generator, state engine and voice snapshot) belongs to the
// generation thread alone.
struct SessionCore {
  platform::Channel<std::string> texts;

  // Key-value-cache path.
  ModelPtr condModel, condPrefillModel;
  bool useCondPrefill = false;
  ModelPtr stepModel, flowModel;
  std::optional<PocketTtsLayerKeys> condLayerKeys, condPrefillLayerKeys, flowlmLayerKeys;
  std::optional<KVCacheState> voiceKVSnapshot;
  // Model-state path.
  std::optional<PocketTtsStateModels> stateModels;
  std::optional<PocketTtsVoiceData> stateVoiceData;
  std::unique_ptr<PocketTtsStateEngine> stateEngineRef;
  std::optional<PocketTtsStateEngine::Fp16Snapshot> stateVoiceSnapshotRef;
  // Both paths.
  ModelPtr mimiModel;
  PocketTtsMimiKeys mimiKeys;
  std::shared_ptr<const PocketTtsConstantsBundle> constants;
  ArrayPtr bosEmb;
  float temperature = 0;
  PocketTtsLanguage language = PocketTtsLanguage::english;
  int maxTokensPerChunk = 0;
  int voiceCachePosition = 0;
  MimiState mimiState;
  SeededRNG rng{0};

  // Budget and generator; throws the token-budget failure.
  void finishSetup(int requestedTokens, uint64_t seed) {
    maxTokensPerChunk = effectiveMaxTokensPerChunk(requestedTokens, voiceCachePosition);
    rng = SeededRNG(seed);
  }

  static std::unique_ptr<PocketTtsSession> makeSessionFor(std::shared_ptr<SessionCore> core) {
    auto session = std::unique_ptr<PocketTtsSession>(new PocketTtsSession(std::move(core)));
    session->start();
    return session;
  }

  void generateLoop(const FrameStream::Yield& yield, const platform::CancellationToken& cancel) {
    // However generation ends, later texts are dropped.
    struct CloseInput {
      platform::Channel<std::string>& texts;
      ~CloseInput() { texts.close(); }
    } closeInput{texts};
    int utteranceIndex = 0;
    while (auto text = texts.receive()) {
      if (cancel.isCancelled()) return;
      const std::string trimmed = pocket::trimScalars(*text, pocket::isBlankOrNewline);
      if (trimmed.empty()) continue;
      const auto chunks = chunkTextWithMetadata(trimmed, *constants->tokenizer, maxTokensPerChunk,
                                                std::min(maxTokensPerChunk, PocketTtsConstants::preferredTokensPerChunk),
                                                voiceCachePosition, language);
      sessionLogger().info("Session enqueued '" + trimmed + "', " + std::to_string(chunks.size()) + " chunk(s)");
      const int count = static_cast<int>(chunks.size());
      for (int i = 0; i < count; ++i) {
        if (cancel.isCancelled()) break;
        generateChunk(chunks[static_cast<size_t>(i)], i, count, utteranceIndex, yield, cancel);
      }
      ++utteranceIndex;
    }
  }

  void generateChunk(const TextChunk& chunk, int chunkIndex, int chunkCount, int utteranceIndex,
                     const FrameStream::Yield& yield, const platform::CancellationToken& cancel) {
    if (stateModels) return generateChunkStateful(chunk, chunkIndex, chunkCount, utteranceIndex, yield, cancel);
    if (!condModel || !stepModel || !flowModel || !condLayerKeys || !flowlmLayerKeys || !voiceKVSnapshot)
      throw PocketTTSError::processingFailed("PocketTTS session misconfigured: IO models missing");
    const AppLogger& log = sessionLogger();
    const NormalizedText normalized = normalizeText(chunk.text, chunk.isMidSentence, language);
    log.info("Session chunk " + std::to_string(chunkIndex) + ": '" + normalized.text + "'");
    const std::vector<int> ids = normalized.text.empty() ? std::vector<int>{} : constants->tokenizer->encode(normalized.text);
    KVCacheState state = cloneKVCacheState(*voiceKVSnapshot);
    prefillKVCacheText(state, embedTokens(ids, *constants), *condModel, *condLayerKeys,
                       condPrefillModel ? *condPrefillModel : *condModel, condPrefillLayerKeys, useCondPrefill);
    const int position = kvCachePosition(state);
    const int maxFrames = frameLimit(position, chunk.text);
    const int stopAfter = normalized.framesAfterEos + PocketTtsConstants::extraFramesAfterDetection;
    ArrayPtr sequence = firstSequence(*flowlmLayerKeys, *constants);
    FlowLMStepResult step;
    const auto eosStep = runChunkLoop(
        maxFrames, stopAfter, cancel,
        [&](int) {
          step = runFlowLMStep(sequence, bosEmb, state, *stepModel, *flowlmLayerKeys);
          return step.eosLogit;
        },
        [&](int index) {
          const Latent latent = flowDecode(step.transformerOut, temperature, *flowModel, rng);
          std::vector<float> samples = runMimiDecoder(latent, mimiState, *mimiModel, mimiKeys);
          yield(AudioFrame{std::move(samples), index, chunkIndex, chunkCount, utteranceIndex});
          sequence = createSequenceFromLatent(latent.data(), latent.size());
        },
        [&](int index) {
          log.info("Session chunk " + std::to_string(chunkIndex) + " EOS at step " + std::to_string(index));
        });
    if (!cancel.isCancelled()) validateGenerationCompleted(maxFrames, position, eosStep, stopAfter);
  }

  PocketTtsStateEngine& stateEngine() {
    if (stateEngineRef) return *stateEngineRef;
    if (!stateModels) throw PocketTTSError::processingFailed("PocketTTS state session missing multifunction models");
    stateEngineRef = std::make_unique<PocketTtsStateEngine>(*stateModels, language.transformerLayers());
    return *stateEngineRef;
  }

  const PocketTtsStateEngine::Fp16Snapshot& stateVoiceFp16Snapshot(PocketTtsStateEngine& engine) {
    if (stateVoiceSnapshotRef) return *stateVoiceSnapshotRef;
    if (!stateVoiceData) throw PocketTTSError::processingFailed("PocketTTS state session missing voice data");
    const PocketTtsVoiceData& voice = *stateVoiceData;
    PocketTtsStateEngine::Fp16Snapshot snapshot;
    if (voice.cacheSnapshot) {
      snapshot = PocketTtsStateEngine::fp16Snapshot(*voice.cacheSnapshot, language.transformerLayers());
    } else if (voice.promptLength < 1) {
      engine.resetToZero();
      snapshot = engine.captureSnapshot();
    } else {
      if (!constants->bosBeforeVoice)
        throw PocketTTSError::processingFailed(
            "PocketTTS cloned-voice prefill requires bos_before_voice constant. Re-download the language pack (Sonveil "
            "fix).");
      const size_t values = static_cast<size_t>(voice.promptLength) * PocketTtsConstants::embeddingDim;
      if (voice.audioPrompt.size() < values)
        throw PocketTTSError::processingFailed("voice audio prompt has " + std::to_string(voice.audioPrompt.size()) +
                                               " floats, expected " + std::to_string(values));
      std::vector<float> flat(*constants->bosBeforeVoice);
      flat.insert(flat.end(), voice.audioPrompt.begin(), voice.audioPrompt.begin() + static_cast<std::ptrdiff_t>(values));
      engine.resetToZero();
      engine.prefill(flat, voice.promptLength + 1);
      snapshot = engine.captureSnapshot();
    }
    stateVoiceSnapshotRef = std::move(snapshot);
    sessionLogger().info("Session state voice snapshot ready at position " +
                         std::to_string(static_cast<int64_t>(stateVoiceSnapshotRef->position)));
    return *stateVoiceSnapshotRef;
  }

  void generateChunkStateful(const TextChunk& chunk, int chunkIndex, int chunkCount, int utteranceIndex,
                             const FrameStream::Yield& yield, const platform::CancellationToken& cancel) {
    const AppLogger& log = sessionLogger();
    PocketTtsStateEngine& engine = stateEngine();
    const auto& voice = stateVoiceFp16Snapshot(engine);
    const NormalizedText normalized = normalizeText(chunk.text, chunk.isMidSentence, language);
    log.info("Session chunk " + std::to_string(chunkIndex) + " (state): '" + normalized.text + "'");
    const std::vector<int> ids = normalized.text.empty() ? std::vector<int>{} : constants->tokenizer->encode(normalized.text);
    std::vector<float> flat;
    for (const auto& row : embedTokens(ids, *constants)) flat.insert(flat.end(), row.begin(), row.end());
    engine.reset(voice);
    engine.prefill(flat, static_cast<int>(ids.size()));
    const float enginePosition = engine.position();
    if (!std::isfinite(enginePosition)) throw PocketTTSError::processingFailed("PocketTTS state position is not finite");
    const int position = static_cast<int>(enginePosition);
    log.info("State KV prefilled to position " + std::to_string(position));
    const int maxFrames = frameLimit(position, chunk.text);
    const int stopAfter = normalized.framesAfterEos + PocketTtsConstants::extraFramesAfterDetection;
    std::vector<float> sequence(constants->bosEmbedding.begin(), constants->bosEmbedding.end());
    Latent latent{};
    const auto eosStep = runChunkLoop(
        maxFrames, stopAfter, cancel,
        [&](int) {
          const auto noise = rng.flowNoise(temperature);
          const auto [next, eos] = engine.generateFrame(sequence.data(), sequence.size(), noise.data(), noise.size());
          latent = next;
          return eos;
        },
        [&](int index) {
          std::vector<float> samples = runMimiDecoder(latent, mimiState, *mimiModel, mimiKeys);
          yield(AudioFrame{std::move(samples), index, chunkIndex, chunkCount, utteranceIndex});
          sequence.assign(latent.begin(), latent.end());
        },
        [&](int index) {
          log.info("Session chunk " + std::to_string(chunkIndex) + " (state) EOS at step " + std::to_string(index));
        });
    if (!cancel.isCancelled()) validateGenerationCompleted(maxFrames, position, eosStep, stopAfter);
  }
};

namespace {

// The store pieces both paths need: Mimi decoder, keys, language root, initial state, BOS.
struct CommonPieces {
  std::shared_ptr<const PocketTtsConstantsBundle> constants;
  ModelPtr mimiModel;
  PocketTtsMimiKeys mimiKeys;
  MimiState mimiState;
  ArrayPtr bosEmb;
};

// The Mimi keys and initial state and the BOS embedding; read after the session's models.
void readMimiPieces(const PocketTtsModelStore& store, CommonPieces& pieces) {
  pieces.mimiKeys = store.mimiDecoderKeys();
  pieces.mimiState = loadMimiInitialState(store.repoDir(), pieces.mimiKeys);
  pieces.bosEmb = createBosEmbedding(pieces.constants->bosEmbedding);
}

void fillCommon(SessionCore& core, CommonPieces pieces, float temperature, PocketTtsLanguage language) {
  core.constants = std::move(pieces.constants);
  core.mimiModel = std::move(pieces.mimiModel);
  core.mimiKeys = std::move(pieces.mimiKeys);
  core.mimiState = std::move(pieces.mimiState);
  core.bosEmb = std::move(pieces.bosEmb);
  core.temperature = temperature;
  core.language = language;
}

int positionOf(const KVCacheState& state) {
  if (state.positions.empty()) throw PocketTTSError::processingFailed("PocketTTS KV cache state has no position counters");
  const float value = readFloats(*state.positions[0], 1, "voice position")[0];
  if (!std::isfinite(value) || std::fabs(value) > 1e9f)
    throw PocketTTSError::processingFailed("PocketTTS KV cache position counter is not a whole number");
  return static_cast<int>(value);
}

}  // namespace

std::unique_ptr<PocketTtsSession> makeStateSession(const PocketTtsVoiceData& voiceData, float temperature,
                                                   std::optional<uint64_t> seed, PocketTtsLanguage language,
                                                   int maxTokensPerChunk) {
  const auto store = requireModelStore();
  CommonPieces pieces;
  pieces.constants = store->constants();
  const PocketTtsStateModels stateModels = store->stateModels();
  pieces.mimiModel = store->mimiDecoder();
  readMimiPieces(*store, pieces);
  const uint64_t actualSeed = seed.value_or(SeededRNG::randomSeed());

  auto core = std::make_shared<SessionCore>();
  fillCommon(*core, std::move(pieces), temperature, language);
  core->stateModels = stateModels;
  core->stateVoiceData = voiceData;
  core->voiceCachePosition = voiceCachePosition(voiceData);
  core->finishSetup(maxTokensPerChunk, actualSeed);
  return SessionCore::makeSessionFor(std::move(core));
}

std::unique_ptr<PocketTtsSession> makeSession(const PocketTtsVoiceData& voiceData, float temperature,
                                              std::optional<uint64_t> seed, PocketTtsLanguage language) {
  const auto store = requireModelStore();
  if (store->placement() == PocketTtsModelPlacement::aneState)
    return makeStateSession(voiceData, temperature, seed, language, PocketTtsConstants::maxTokensPerChunk);
  CommonPieces pieces;
  pieces.constants = store->constants();
  const ModelPtr condModel = store->condStep();
  const ModelPtr stepModel = store->flowlmStep();
  const ModelPtr flowModel = store->flowDecoder();
  pieces.mimiModel = store->mimiDecoder();
  const PocketTtsLayerKeys condKeys = store->condStepLayerKeys();
  const auto prefillKeys = store->condPrefillStepLayerKeys();
  const bool useCondPrefill = store->hasCondPrefill() && prefillKeys.has_value();
  const ModelPtr condPrefillModel = useCondPrefill ? store->condPrefill() : condModel;
  const PocketTtsLayerKeys flowlmKeys = store->flowLMStepLayerKeys();
  readMimiPieces(*store, pieces);
  const uint64_t actualSeed = seed.value_or(SeededRNG::randomSeed());

  KVCacheState voiceState = voiceKVCacheState(voiceData, pieces.constants->bosBeforeVoice, *condModel, condKeys,
                                              *condPrefillModel, prefillKeys, useCondPrefill);
  const int position = positionOf(voiceState);
  synthesizerLogger().info("Session voice prefill at position " + std::to_string(position));

  auto core = std::make_shared<SessionCore>();
  fillCommon(*core, std::move(pieces), temperature, language);
  core->condModel = condModel;
  core->condPrefillModel = condPrefillModel;
  core->useCondPrefill = useCondPrefill;
  core->stepModel = stepModel;
  core->flowModel = flowModel;
  core->condLayerKeys = condKeys;
  core->condPrefillLayerKeys = prefillKeys;
  core->flowlmLayerKeys = flowlmKeys;
  core->voiceKVSnapshot = std::move(voiceState);
  core->voiceCachePosition = position;
  core->finishSetup(PocketTtsConstants::maxTokensPerChunk, actualSeed);
  return SessionCore::makeSessionFor(std::move(core));
}

}  // namespace PocketTtsSynthesizer

PocketTtsSession::PocketTtsSession(std::shared_ptr<PocketTtsSynthesizer::SessionCore> core) : core_(std::move(core)) {}

void PocketTtsSession::start() {
  platform::CancellationToken token;
  // Stopping the frames also closes the input, so a generation waiting for text ends.
  token.onCancel([core = core_] { core->texts.close(); });
  frames_ = PocketTtsSynthesizer::FrameStream::start(
      [core = core_](const PocketTtsSynthesizer::FrameStream::Yield& yield, const platform::CancellationToken& cancel) {
        core->generateLoop(yield, cancel);
      },
      token);
}

PocketTtsSession::~PocketTtsSession() {
  if (!detached_) cancel();
}

void PocketTtsSession::enqueue(std::string text) { core_->texts.send(std::move(text)); }

void PocketTtsSession::finish() { core_->texts.close(); }

void PocketTtsSession::cancel() {
  core_->texts.close();
  frames_.stopAndJoin();
}

PocketTtsSynthesizer::FrameStream PocketTtsSession::detachFrames() {
  detached_ = true;
  return std::move(frames_);
}

}  // namespace sonveil
