#pragma once

#include <memory>
#include <mutex>
#include <optional>

#include "sonveil/asr/cohere/cohere_pipeline.h"
#include "sonveil/asr/recognition/speech_recognizer.h"

namespace sonveil {

// The Cohere pipeline behind the engine-neutral interface. The engine has no manager and no
// defaults of its own, so the adapter chooses them: the front end with a 400-sample window (a
// 512-point transform), power spectra, a 2^-24 log guard and 1e-5 normalisation epsilon; greedy
// decoding to the decoder's last position with the repetition penalty and the n-gram ban off;
// audio of any length through transcribeLong(). Variants are the decoder variants ("v2" by
// default, "v1"); the language is one of the model's 14 codes (default "en") and is reported.
// Without a model folder the hub's copy is fetched into the default models root. No timings.
class CohereRecognitionAdapter final : public SpeechRecognizer {
 public:
  // Throws std::invalid_argument for a setting out of range or unknown to the engine; loads nothing.
  explicit CohereRecognitionAdapter(SpeechRecognizerConfig config = {});

  std::string_view engineName() const override { return "cohere"; }
  bool isReady() const override;

  static CohereMelSpectrogram::Config frontEnd();
  static constexpr int64_t maxNewTokens = CohereAsrConfig::maxSeqLen - 10;

 private:
  void doInitialize(const ProgressHandler& progress, const platform::CancellationToken& cancel) override;
  RecognitionResult doRecognize(std::span<const float> samples, const platform::CancellationToken& cancel) override;

  const SpeechRecognizerConfig config_;
  const CoherePipeline::DecoderVariant variant_;
  const CohereAsrConfig::Language language_;
  const CoherePipeline pipeline_;
  mutable std::mutex mutex_;
  std::optional<CoherePipeline::LoadedModels> models_;
};

}  // namespace sonveil
