#include "sonveil/tts/pocket/pocket_tts_streaming.h"

#include <chrono>

#include "sonveil/runtime/audio_post_processor.h"
#include "sonveil/runtime/audio_wav.h"
#include "sonveil/runtime/timing_text.h"
#include "sonveil/tts/pocket/pocket_tts_frames.h"
#include "sonveil/tts/pocket/pocket_tts_logging.h"
#include "sonveil/tts/pocket/pocket_tts_model_store.h"
#include "sonveil/tts/pocket/pocket_tts_session.h"
#include "sonveil/tts/pocket/pocket_tts_text.h"

namespace sonveil::PocketTtsSynthesizer {
namespace {

using ModelPtr = std::shared_ptr<coreml::MLModel>;


// One utterance's models, voice, chunks and running state; used by its generation thread only.
struct StreamingGenerator {
  std::shared_ptr<const PocketTtsConstantsBundle> constants;
  PocketTtsVoiceData voiceData;
  std::vector<TextChunk> chunks;
  ModelPtr condModel, condPrefillModel;
  bool useCondPrefill = false;
  ModelPtr stepModel, flowModel, mimiModel;
  PocketTtsLayerKeys condLayerKeys;
  std::optional<PocketTtsLayerKeys> condPrefillLayerKeys;
  PocketTtsLayerKeys flowlmLayerKeys;
  PocketTtsMimiKeys mimiKeys;
  MimiState mimiState;
  ArrayPtr bosEmb;
  SeededRNG rng{0};
  int chunkCount = 0;
  float temperature = 0;
  PocketTtsLanguage language = PocketTtsLanguage::english;

  void generate(const FrameStream::Yield& yield, const platform::CancellationToken& cancel) {
    const AppLogger& log = synthesizerLogger();
    for (int i = 0; i < chunkCount; ++i) {
      const TextChunk& chunk = chunks[static_cast<size_t>(i)];
      const NormalizedText normalized = normalizeText(chunk.text, chunk.isMidSentence, language);
      log.info("Stream chunk " + std::to_string(i + 1) + "/" + std::to_string(chunkCount) + ": '" + normalized.text + "'");
      const std::vector<int> ids =
          normalized.text.empty() ? std::vector<int>{} : constants->tokenizer->encode(normalized.text);
      KVCacheState cache = prefillKVCache(voiceData, embedTokens(ids, *constants), constants->bosBeforeVoice, *condModel,
                                          condLayerKeys, *condPrefillModel, condPrefillLayerKeys, useCondPrefill);
      const int position = kvCachePosition(cache);
      const int maxFrames = frameLimit(position, chunk.text);
      const int stopAfter = normalized.framesAfterEos + PocketTtsConstants::extraFramesAfterDetection;
      ArrayPtr sequence = firstSequence(flowlmLayerKeys, *constants);
      FlowLMStepResult stepResult;
      const std::optional<int> eosStep = runChunkLoop(
          maxFrames, stopAfter, cancel,
          [&](int) {
            stepResult = runFlowLMStep(sequence, bosEmb, cache, *stepModel, flowlmLayerKeys);
            return stepResult.eosLogit;
          },
          [&](int step) {
            const Latent latent = flowDecode(stepResult.transformerOut, temperature, *flowModel, rng);
            MimiState next = mimiState;
            std::vector<float> samples = runMimiDecoder(latent, next, *mimiModel, mimiKeys);
            mimiState = std::move(next);
            yield(AudioFrame{std::move(samples), step, i, chunkCount, std::nullopt});
            sequence = createSequenceFromLatent(latent.data(), latent.size());
          },
          [&](int step) { log.info("Stream chunk " + std::to_string(i + 1) + " EOS at step " + std::to_string(step)); });
      if (cancel.isCancelled()) return;
      validateGenerationCompleted(maxFrames, position, eosStep, stopAfter);
    }
  }
};

}  // namespace

FrameStream synthesizeStreaming(const std::string& text, const std::string& voice, float temperature,
                                std::optional<uint64_t> seed, int maxTokensPerChunk, PocketTtsLanguage language,
                                const platform::CancellationToken& cancel) {
  const auto store = requireModelStore();
  const PocketTtsVoiceData voiceData = store->voiceData(voice, cancel);
  return synthesizeStreaming(text, voiceData, temperature, seed, maxTokensPerChunk, language, cancel);
}

FrameStream synthesizeStreaming(const std::string& text, const PocketTtsVoiceData& voiceData, float temperature,
                                std::optional<uint64_t> seed, int maxTokensPerChunk, PocketTtsLanguage language,
                                const platform::CancellationToken& cancel) {
  const auto store = requireModelStore();
  synthesizerLogger().info("PocketTTS streaming synthesis with custom voice: '" + text + "'");
  const int voicePosition = voiceCachePosition(voiceData);
  const int budget = effectiveMaxTokensPerChunk(maxTokensPerChunk, voicePosition);
  if (store->placement() == PocketTtsModelPlacement::aneState) {
    // The model-state path: a session speaking the whole text as one utterance.
    auto session = makeStateSession(voiceData, temperature, seed, language, budget);
    session->enqueue(text);
    session->finish();
    FrameStream frames = session->detachFrames();
    cancel.onCancel([token = frames.token()] { token.cancel(); });
    return frames;
  }

  auto generator = std::make_shared<StreamingGenerator>();
  generator->constants = store->constants();
  generator->chunks = chunkTextWithMetadata(text, *generator->constants->tokenizer, budget,
                                            std::min(budget, PocketTtsConstants::preferredTokensPerChunk), voicePosition,
                                            language);
  generator->condModel = store->condStep();
  generator->stepModel = store->flowlmStep();
  generator->flowModel = store->flowDecoder();
  generator->mimiModel = store->mimiDecoder();
  generator->condLayerKeys = store->condStepLayerKeys();
  generator->flowlmLayerKeys = store->flowLMStepLayerKeys();
  generator->mimiKeys = store->mimiDecoderKeys();
  const std::filesystem::path root = store->repoDir();
  generator->condPrefillLayerKeys = store->condPrefillStepLayerKeys();
  generator->useCondPrefill = store->hasCondPrefill() && generator->condPrefillLayerKeys.has_value();
  generator->condPrefillModel = generator->useCondPrefill ? store->condPrefill() : generator->condModel;
  generator->mimiState = loadMimiInitialState(root, generator->mimiKeys);
  generator->bosEmb = createBosEmbedding(generator->constants->bosEmbedding);
  generator->rng = SeededRNG(seed.value_or(SeededRNG::randomSeed()));
  generator->voiceData = voiceData;
  generator->chunkCount = static_cast<int>(generator->chunks.size());
  generator->temperature = temperature;
  generator->language = language;

  platform::CancellationToken generation;
  cancel.onCancel([generation] { generation.cancel(); });
  return FrameStream::start(
      [generator](const FrameStream::Yield& yield, const platform::CancellationToken& token) {
        generator->generate(yield, token);
      },
      generation);
}

SynthesisResult synthesize(const std::string& text, const std::string& voice, float temperature,
                           std::optional<uint64_t> seed, bool deEss, int maxTokensPerChunk, PocketTtsLanguage language,
                           const platform::CancellationToken& cancel) {
  const auto store = requireModelStore();
  const PocketTtsVoiceData voiceData = store->voiceData(voice, cancel);
  return synthesize(text, voiceData, temperature, seed, deEss, maxTokensPerChunk, language, cancel);
}

SynthesisResult synthesize(const std::string& text, const PocketTtsVoiceData& voiceData, float temperature,
                           std::optional<uint64_t> seed, bool deEss, int maxTokensPerChunk, PocketTtsLanguage language,
                           const platform::CancellationToken& cancel) {
  const AppLogger& log = synthesizerLogger();
  log.info("PocketTTS synthesizing with custom voice: '" + text + "'");
  const auto start = std::chrono::steady_clock::now();
  FrameStream stream = synthesizeStreaming(text, voiceData, temperature, seed, maxTokensPerChunk, language, cancel);
  SynthesisResult result;
  while (auto frame = stream.next()) {
    result.samples.insert(result.samples.end(), frame->samples.begin(), frame->samples.end());
    ++result.frameCount;
  }
  // A stopped stream ends without failure; what it made so far is not a finished result.
  cancel.checkCancelled();
  log.info("Generated " + std::to_string(result.frameCount) + " frames in " +
           decimalText(secondsSince(start), 2) + "s");
  const float rate = static_cast<float>(PocketTtsConstants::audioSampleRate);
  if (deEss) {
    AudioPostProcessor::removeRumble(result.samples, rate, 80.0f);
    AudioPostProcessor::deEss(result.samples, rate, 6000.0f, -3.0f);
  }
  result.audio = AudioWAV::data(result.samples, PocketTtsConstants::audioSampleRate, true);
  log.info("Audio duration: " + decimalText(static_cast<double>(result.samples.size()) / PocketTtsConstants::audioSampleRate, 2) + "s");
  return result;
}

}  // namespace sonveil::PocketTtsSynthesizer
