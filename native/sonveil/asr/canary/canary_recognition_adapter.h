#pragma once

#include <memory>
#include <mutex>

#include "sonveil/asr/canary/canary_manager.h"
#include "sonveil/asr/recognition/speech_recognizer.h"

namespace sonveil {

// Canary behind the engine-neutral interface, with its English transcription prompt. Variants
// are its precisions ("int4" by default, "fp16", "int8"); the language is ignored and not
// reported. Text only: the engine times nothing.
class CanaryRecognitionAdapter final : public SpeechRecognizer {
 public:
  // Throws std::invalid_argument for a setting out of range or unknown to the engine; loads nothing.
  explicit CanaryRecognitionAdapter(SpeechRecognizerConfig config = {});

  std::string_view engineName() const override { return "canary"; }
  bool isReady() const override;

 private:
  void doInitialize(const ProgressHandler& progress, const platform::CancellationToken& cancel) override;
  RecognitionResult doRecognize(std::span<const float> samples, const platform::CancellationToken& cancel) override;

  const SpeechRecognizerConfig config_;
  const CanaryPrecision precision_;
  mutable std::mutex mutex_;
  std::shared_ptr<CanaryManager> manager_;
};

}  // namespace sonveil
