#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/coreml/ml_model_configuration.h"
#include "sonveil/runtime/raw_value_case.h"
#include "sonveil/runtime/shared_errors.h"
#include "sonveil/tts/pocket/pocket_tts_types.h"
#include "sonveil/tts/pocket/sentence_piece.h"

namespace sonveil {

// The error family of PocketTTS is the synthesizers' shared one.
using PocketTTSError = TTSError;

struct PocketTtsConstants {
  static constexpr int audioSampleRate = 24000;
  static constexpr int samplesPerFrame = 1920;
  static constexpr int latentDim = 32;
  static constexpr int transformerDim = 1024;
  static constexpr int embeddingDim = 1024;
  static constexpr int vocabSize = 4001;
  static constexpr int numLsdSteps = 8;
  static constexpr int condPrefillMaxTokens = 256;
  static constexpr float temperature = 0.7f;
  static constexpr float eosThreshold = -4.0f;
  static constexpr int shortTextWordThreshold = 5;
  static constexpr int shortTextPadFrames = 3;
  static constexpr int longTextExtraFrames = 1;
  static constexpr int extraFramesAfterDetection = 2;
  static constexpr int preferredTokensPerChunk = 50;
  static constexpr int maxTokensPerChunk = 512;
  static constexpr int kvCacheMaxLen = 512;
  // The voice used when a caller names none; every language pack ships it as
  // constants_bin/nora.safetensors (the synthetic test packs too).
  static constexpr std::string_view defaultVoice = "nora";
  static constexpr int voicePromptLength = 125;
  static constexpr std::string_view defaultModelsSubdirectory = "Models";
  // Heads and values per head of one key-value cache position (16 x 64 = 1024).
  static constexpr int kvHeads = 16;
  static constexpr int kvHeadDim = 64;
};

// One of the ten language packs.
class PocketTtsLanguage : public CaseEnum<PocketTtsLanguage> {
 public:
  enum class Case : std::uint8_t {
    english,
    french24L,
    german,
    german24L,
    italian,
    italian24L,
    portuguese,
    portuguese24L,
    spanish,
    spanish24L,
  };
  using enum Case;
  using CaseEnum::CaseEnum;
  constexpr operator Case() const noexcept { return caseValue(); }

  struct Row {
    Case value;
    std::string_view raw;
    int transformerLayers;
  };
  static constexpr Row cases[] = {
      {english, "english", 6},       {french24L, "french_24l", 24},         {german, "german", 6},
      {german24L, "german_24l", 24}, {italian, "italian", 6},               {italian24L, "italian_24l", 24},
      {portuguese, "portuguese", 6}, {portuguese24L, "portuguese_24l", 24}, {spanish, "spanish", 6},
      {spanish24L, "spanish_24l", 24},
  };

  // "v2.1/" + raw value: the pack's folder inside the model repository.
  std::string repoSubdirectory() const;
  // 6 for the base packs, 24 for the "_24l" packs.
  int transformerLayers() const { return row().transformerLayers; }
};

// Optional compute units per model; absent means the placement's default.
struct PocketTtsComputeUnits {
  using Units = coreml::MLComputeUnits;

  std::optional<Units> conditioner;
  std::optional<Units> flowLM;
  std::optional<Units> flowDecoder;
  std::optional<Units> mimiDecoder;
  std::optional<Units> mimiEncoder;

  struct Resolved {
    Units conditioner;
    Units flowLM;
    Units flowDecoder;
    Units mimiDecoder;
    bool operator==(const Resolved&) const = default;
  };

  static PocketTtsComputeUnits defaults() { return {}; }
  static PocketTtsComputeUnits avoidNeuralEngine();
  static PocketTtsComputeUnits uniform(Units units);

  Resolved resolved(PocketTtsModelPlacement placement) const;
  bool operator==(const PocketTtsComputeUnits&) const = default;
};

// "cpuOnly", "cpuAndGPU", "all", "cpuAndNeuralEngine", else "unknown(<raw value>)".
std::string pocketTtsLabel(coreml::MLComputeUnits units);

// A voice stored as a prefilled key-value cache.
struct PocketTtsVoiceCacheSnapshot {
  struct LayerCache {
    // 2 x cacheSeqLen x 16 x 64 values: the keys of every position, then the values.
    std::vector<float> cache;
    // The layer's position counter when the snapshot was taken.
    int64_t offset = 0;
  };
  std::vector<LayerCache> layers;
  int cacheSeqLen = 0;
};

// A voice: conditioning tokens (1024 values each), or a ready cache snapshot.
struct PocketTtsVoiceData {
  std::vector<float> audioPrompt;
  int promptLength = 0;
  // Shared: snapshots of the 24-layer packs are tens of megabytes.
  std::shared_ptr<const PocketTtsVoiceCacheSnapshot> cacheSnapshot;
};

// The constant tables of one language pack.
struct PocketTtsConstantsBundle {
  std::vector<float> bosEmbedding;    // 32 values
  std::vector<float> textEmbedTable;  // 1024 values per token id
  std::shared_ptr<const SentencePieceTokenizer> tokenizer;
  std::optional<std::vector<float>> bosBeforeVoice;  // 1024 values
};

}  // namespace sonveil

template <>
struct std::hash<sonveil::PocketTtsLanguage> {
  std::size_t operator()(sonveil::PocketTtsLanguage language) const noexcept {
    return std::hash<int>{}(static_cast<int>(static_cast<sonveil::PocketTtsLanguage::Case>(language)));
  }
};
