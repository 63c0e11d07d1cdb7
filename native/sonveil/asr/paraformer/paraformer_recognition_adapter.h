#pragma once

#include <memory>
#include <mutex>

#include "sonveil/asr/paraformer/paraformer_manager.h"
#include "sonveil/asr/recognition/speech_recognizer.h"

namespace sonveil {

// Paraformer (Chinese) behind the engine-neutral interface. Variants are its precisions ("fp16" by
// default, "int8"); the language is ignored and not reported. The text is the manager's
// transcribe(); with timings on, words are its timestamped pieces, which costs a second pass.
class ParaformerRecognitionAdapter final : public SpeechRecognizer {
 public:
  // Throws std::invalid_argument for a setting out of range or unknown to the engine; loads nothing.
  explicit ParaformerRecognitionAdapter(SpeechRecognizerConfig config = {});

  std::string_view engineName() const override { return "paraformer"; }
  bool isReady() const override;

 private:
  void doInitialize(const ProgressHandler& progress, const platform::CancellationToken& cancel) override;
  RecognitionResult doRecognize(std::span<const float> samples, const platform::CancellationToken& cancel) override;

  const SpeechRecognizerConfig config_;
  const ParaformerPrecision precision_;
  mutable std::mutex mutex_;
  std::shared_ptr<ParaformerManager> manager_;
};

}  // namespace sonveil
