#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/concurrency/cancellation.h"
#include "platform/coreml/data_type.h"
#include "platform/coreml/ml_model.h"
#include "platform/coreml/ml_model_configuration.h"
#include "platform/coreml/ml_multi_array.h"
#include "sonveil/asr/cohere/cohere_asr_config.h"
#include "sonveil/asr/cohere/cohere_mel_spectrogram.h"
#include "sonveil/runtime/app_logger.h"
#include "sonveil/runtime/raw_value_case.h"

namespace sonveil {

// Transcribes 16 kHz mono audio with the converted Cohere model: log-mel features of up to 35 s,
// one encoder pass, and greedy decoding with the decoder's key-value cache held outside the
// model. Longer audio goes through overlapping 35 s windows whose token streams are merged.
//
// The pipeline keeps nothing between calls (every call allocates its own features, caches and
// masks), so several calls may run on one instance at once. Long operations block the calling
// thread and check the cancellation token between decoder steps.
class CoherePipeline {
 public:
  using Vocabulary = std::map<int64_t, std::string>;
  using Language = CohereAsrConfig::Language;

  class DecoderVariant : public CaseEnum<DecoderVariant> {
   public:
    enum class Case : std::uint8_t { v2, v1 };
    using enum Case;
    using CaseEnum::CaseEnum;
    constexpr operator Case() const noexcept { return caseValue(); }

    static constexpr Case cases[] = {v2, v1};

    std::string_view compiledFileName() const;
    // v2 takes a [1, 1, 1, 108] self-attention mask, v1 one that grows with the step.
    bool usesStaticSelfMask() const { return *this == v2; }
    std::string_view caseName() const { return *this == v2 ? "v2" : "v1"; }
  };

  struct LoadedModels {
    std::shared_ptr<coreml::MLModel> encoder;
    std::shared_ptr<coreml::MLModel> decoder;
    Vocabulary vocabulary;
    DecoderVariant decoderVariant = DecoderVariant::v2;
  };

  struct TranscriptionResult {
    std::string text;
    std::vector<int64_t> tokenIds;  // generated ids, prompt excluded
    double encoderSeconds = 0;
    double decoderSeconds = 0;
    double totalSeconds = 0;
  };

  struct EncoderOutput {
    coreml::MLMultiArrayPtr hiddenStates;
    int64_t validFrames = 0;
  };

  static constexpr int64_t encoderMelFrames = 3500;
  static constexpr int64_t encoderFrames = 438;
  static constexpr float maskBlocked = -10000.0f;
  static constexpr float bannedLogit = -1e9f;

  explicit CoherePipeline(std::shared_ptr<const CohereMelSpectrogram> mel);

  // "cohere_encoder.mlmodelc" in encoderDir, the variant's decoder in decoderDir and
  // "vocab.json" in vocabDir.
  static LoadedModels loadModels(const std::filesystem::path& encoderDir, const std::filesystem::path& decoderDir,
                                 const std::filesystem::path& vocabDir, DecoderVariant decoderVariant,
                                 coreml::MLComputeUnits computeUnits);

  // One encoder pass over the first 35 s (longer audio is cut, with a warning).
  TranscriptionResult transcribe(std::span<const float> audio, const LoadedModels& models, Language language,
                                 int64_t maxNewTokens, float repetitionPenalty, int64_t noRepeatNgram,
                                 const platform::CancellationToken& cancel = platform::CancellationToken()) const;
  // Any length: 35 s windows every 30 s, token streams merged on their longest common run.
  TranscriptionResult transcribeLong(std::span<const float> audio, const LoadedModels& models, Language language,
                                     int64_t maxNewTokens, float repetitionPenalty, int64_t noRepeatNgram,
                                     const platform::CancellationToken& cancel = platform::CancellationToken()) const;

  EncoderOutput runEncoder(const CohereMelSpectrogram::Matrix& paddedMel, int64_t featureLength,
                           const coreml::MLModel& encoder) const;
  // The greedy decode loop: the 10-token prompt one step at a time, then greedy choices after
  // the repetition penalty and the no-repeat n-gram ban, until the end token or 108 positions.
  std::vector<int64_t> decodeCacheExternal(const coreml::MLMultiArrayPtr& encoderHidden, int64_t encoderValidFrames,
                                           Language language, int64_t maxNewTokens, float repetitionPenalty,
                                           int64_t noRepeatNgram, const coreml::MLModel& decoder,
                                           bool useStaticSelfMask,
                                           const platform::CancellationToken& cancel = platform::CancellationToken()) const;

  // Encoder positions that hold audio: max(1, min(ceil(featureLength × encoderFrames /
  // melFrames), encoderSeqLen)).
  static int64_t encoderValidFrames(int64_t featureLength, int64_t encoderSeqLen, int64_t melFrames,
                                    int64_t encoderFrames);
  // Keys of an optional sign and decimal digits become ids (the later of two equal ids wins);
  // values must all be texts.
  static Vocabulary loadVocabulary(const std::filesystem::path& vocabDir);
  static std::string convertTokensToText(std::span<const int64_t> tokenIds, const Vocabulary& vocabulary);
  // "<0xHH>" → the byte.
  static std::optional<uint8_t> parseByteFallback(std::string_view piece);
  static std::vector<int64_t> mergeTokenStreams(const std::vector<int64_t>& prefix, const std::vector<int64_t>& suffix,
                                                int64_t windowTokens, int64_t minMatch);

  // Decode-loop building blocks.
  static void zeroFill(coreml::MLMultiArray& array);
  static coreml::MLMultiArrayPtr buildCrossAttentionMask(int64_t encoderSeqLen, int64_t encoderValid,
                                                         coreml::DataType dtype);
  static coreml::MLMultiArrayPtr buildSelfAttentionMask(int64_t step, bool useStatic, coreml::DataType dtype);
  static std::vector<float> copyLogitsFloat32(const coreml::MLMultiArray& logits);
  static void applyRepetitionPenalty(std::vector<float>& logits, std::span<const int64_t> history, float penalty);
  static void applyNoRepeatNgram(std::vector<float>& logits, std::span<const int64_t> history, int64_t n);
  // The element type of the decoder's "k_cache_0" input; Float16 when it declares none.
  static coreml::DataType cacheDataType(const coreml::MLModel& decoder);

 private:
  std::shared_ptr<const CohereMelSpectrogram> melExtractor_;
  AppLogger logger_{"CoherePipeline"};
};

}  // namespace sonveil
