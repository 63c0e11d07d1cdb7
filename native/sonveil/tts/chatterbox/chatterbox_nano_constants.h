#pragma once

#include <cstdint>
#include <string_view>

namespace sonveil {

// Numbers shared by the Chatterbox Nano engine. The flow and mel buckets are the standard
// capacity's; an engine's own capacity may be larger (ChatterboxNanoOutputCapacity).
struct ChatterboxNanoConstants {
  static constexpr int64_t sampleRate = 24000;
  static constexpr int64_t samplesPerMelFrame = 480;
  static constexpr int64_t prefillLength = 512;
  static constexpr int64_t maxContext = 1536;
  static constexpr int64_t hiddenSize = 768;
  static constexpr int64_t layerCount = 12;
  static constexpr int64_t kvHeads = 12;
  static constexpr int64_t headDim = 64;
  static constexpr int64_t textVocabSize = 50276;
  static constexpr int64_t startSpeechToken = 6561;
  static constexpr int64_t stopSpeechToken = 6562;
  static constexpr int64_t speechVocabSize = 6561;
  static constexpr int64_t outputVocabSize = 6563;
  static constexpr int64_t silenceToken = 4299;
  static constexpr int64_t silenceTokenCount = 3;
  static constexpr int64_t flowTokenBucket = 500;
  static constexpr int64_t melFrameBucket = 1000;
  static constexpr int64_t hiftHarmonics = 9;
  static constexpr float temperature = 0.8f;
  static constexpr int64_t topK = 1000;
  static constexpr float topP = 0.95f;
  static constexpr float repetitionPenalty = 1.2f;
  static constexpr int64_t maxNewTokens = 1000;
  static constexpr std::string_view defaultVoice = "default";

  // Values of one layer's key (or value) cache.
  static constexpr int64_t layerElements = kvHeads * maxContext * headDim;
};

}  // namespace sonveil
