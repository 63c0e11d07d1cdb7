#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "sonveil/runtime/engine_error.h"
#include "sonveil/runtime/raw_value_case.h"

namespace sonveil {

// Fixed description of the converted Cohere transcription model (an audio encoder and an
// autoregressive decoder with an external key-value cache) and of its input.
struct CohereAsrConfig {
  CohereAsrConfig() = delete;

  static constexpr int64_t sampleRate = 16000;
  static constexpr float maxAudioSeconds = 35;
  static constexpr int64_t maxSamples = 560000;
  static constexpr float chunkOverlapSeconds = 5;
  static constexpr float chunkHopSeconds = 30;
  static constexpr int64_t vocabSize = 16384;
  static constexpr int64_t encoderHiddenSize = 1280;
  static constexpr int64_t decoderHiddenSize = 1024;
  static constexpr int64_t numEncoderLayers = 48;
  static constexpr int64_t numDecoderLayers = 8;
  static constexpr int64_t numDecoderHeads = 8;
  static constexpr int64_t headDim = 128;
  // Decoder positions: the prompt plus the generated tokens never exceed it.
  static constexpr int64_t maxSeqLen = 108;
  static constexpr int64_t numMelBins = 128;

  struct MelSpec {
    MelSpec() = delete;
    static constexpr int64_t nFFT = 512;
    static constexpr int64_t hopLength = 160;
    static constexpr int64_t nMels = 128;
    static constexpr float fMin = 0;
    static constexpr float fMax = 8000;
    static constexpr float preemphasis = 0.97f;
  };

  struct SpecialTokens {
    SpecialTokens() = delete;
    static constexpr int64_t unkToken = 0;
    static constexpr int64_t noSpeechToken = 1;
    static constexpr int64_t padToken = 2;
    static constexpr int64_t eosToken = 3;
    static constexpr int64_t startToken = 4;
    static constexpr int64_t pnc = 5;
    static constexpr int64_t startOfContext = 7;
    static constexpr int64_t noitn = 9;
    static constexpr int64_t notimestamp = 11;
    static constexpr int64_t nodiarize = 13;
    static constexpr int64_t emoUndefined = 16;
    static constexpr int64_t wordBoundary = 13764;
  };

  // The 14 languages the model transcribes; equality is the case's.
  class Language : public CaseEnum<Language> {
   public:
    enum class Case : std::uint8_t {
      english,
      french,
      german,
      spanish,
      italian,
      portuguese,
      dutch,
      polish,
      greek,
      arabic,
      japanese,
      chinese,
      vietnamese,
      korean,
    };
    using enum Case;
    using CaseEnum::CaseEnum;
    constexpr operator Case() const noexcept { return caseValue(); }

    struct Row {
      Case value;
      std::string_view raw;  // the lower-case two-letter code
      int64_t tokenId;
      std::string_view englishName;
    };
    static constexpr Row cases[] = {
        {english, "en", 62, "English"},        {french, "fr", 69, "French"},          {german, "de", 76, "German"},
        {spanish, "es", 169, "Spanish"},       {italian, "it", 97, "Italian"},        {portuguese, "pt", 149, "Portuguese"},
        {dutch, "nl", 60, "Dutch"},            {polish, "pl", 148, "Polish"},         {greek, "el", 77, "Greek"},
        {arabic, "ar", 28, "Arabic"},          {japanese, "ja", 98, "Japanese"},      {chinese, "zh", 50, "Chinese"},
        {vietnamese, "vi", 194, "Vietnamese"}, {korean, "ko", 110, "Korean"},
    };

    int64_t tokenId() const { return row().tokenId; }
    std::string_view englishName() const { return row().englishName; }
    // wordBoundary, startOfContext, startToken, emoUndefined, the language twice, pnc, noitn,
    // notimestamp, nodiarize.
    std::array<int64_t, 10> promptSequence() const;
  };
};

enum class CohereAsrErrorCase { modelNotFound, encodingFailed, decodingFailed, invalidInput, generationFailed };

// The errors of every Cohere operation; each case holds one message.
class CohereAsrError : public EngineErrorOf<CohereAsrError, CohereAsrErrorCase> {
 public:
  static CohereAsrError modelNotFound(const std::string& message);
  static CohereAsrError encodingFailed(const std::string& message);
  static CohereAsrError decodingFailed(const std::string& message);
  static CohereAsrError invalidInput(const std::string& message);
  static CohereAsrError generationFailed(const std::string& message);

  const std::string& message() const { return subject(); }

 private:
  using EngineErrorOf::EngineErrorOf;
};

}  // namespace sonveil
