#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <string_view>

namespace sonveil {

// Numbers shared by the multilingual Chatterbox engine: model dimensions, token ids, the fixed
// input sizes of the compiled models, sampling defaults and the accepted languages.
struct ChatterboxConstants {
  static constexpr int64_t sampleRate = 24000;
  static constexpr int64_t samplesPerMelFrame = 480;
  static constexpr int64_t prefillLength = 256;
  static constexpr int64_t maxContext = 1024;
  static constexpr int64_t hiddenSize = 1024;
  static constexpr int64_t layerCount = 30;
  static constexpr int64_t kvHeads = 16;
  static constexpr int64_t headDim = 64;
  static constexpr int64_t condLength = 34;
  static constexpr int64_t textVocabSize = 2454;
  static constexpr int64_t startTextToken = 255;
  static constexpr int64_t stopTextToken = 0;
  static constexpr int64_t startSpeechToken = 6561;
  static constexpr int64_t stopSpeechToken = 6562;
  static constexpr int64_t speechVocabSize = 6561;
  static constexpr int64_t outputVocabSize = 8194;
  static constexpr int64_t flowTokenBucket = 500;
  static constexpr int64_t melFrameBucket = 1000;
  static constexpr int64_t hiftHarmonics = 9;
  static constexpr float cfgWeight = 0.5f;
  static constexpr float temperature = 0.8f;
  static constexpr float repetitionPenalty = 2.0f;
  static constexpr float minP = 0.05f;
  static constexpr float topP = 1.0f;
  static constexpr int64_t maxNewTokens = 1000;
  static constexpr std::string_view defaultLanguage = "en";
  static constexpr std::string_view defaultVoice = "default";

  // Values of one layer's key (or value) cache in the prefill output: both guidance sequences.
  static constexpr int64_t layerElements = 2 * kvHeads * maxContext * headDim;

  // Lower-case ISO 639-1 codes the engine speaks.
  static const std::set<std::string>& supportedLanguages();
  // Codes the model knows but that need text preparation this engine lacks; read by nothing here.
  static const std::set<std::string>& unsupportedLanguages();
};

}  // namespace sonveil
