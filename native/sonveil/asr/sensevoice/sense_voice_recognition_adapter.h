#pragma once

#include <memory>
#include <mutex>

#include "sonveil/asr/recognition/speech_recognizer.h"
#include "sonveil/asr/sensevoice/sense_voice_manager.h"

namespace sonveil {

// SenseVoice behind the engine-neutral interface, with the default language and
// text-normalisation ids. Variants are its encoder precisions ("fp16" by default, "int8", "fp32").
// The model detects the language itself, so a configured one is ignored; the detected one is
// reported as the model tags it. No timings.
class SenseVoiceRecognitionAdapter final : public SpeechRecognizer {
 public:
  // Throws std::invalid_argument for a setting out of range or unknown to the engine; loads nothing.
  explicit SenseVoiceRecognitionAdapter(SpeechRecognizerConfig config = {});

  std::string_view engineName() const override { return "sensevoice"; }
  bool isReady() const override;

 private:
  void doInitialize(const ProgressHandler& progress, const platform::CancellationToken& cancel) override;
  RecognitionResult doRecognize(std::span<const float> samples, const platform::CancellationToken& cancel) override;

  const SpeechRecognizerConfig config_;
  const SenseVoiceEncoderPrecision precision_;
  mutable std::mutex mutex_;
  std::shared_ptr<SenseVoiceManager> manager_;
};

}  // namespace sonveil
