#pragma once

#include <memory>
#include <mutex>
#include <optional>

#include "sonveil/asr/parakeet/asr_manager.h"
#include "sonveil/asr/recognition/speech_recognizer.h"

namespace sonveil {

// The Parakeet TDT recognizer (AsrManager, default settings) behind the engine-neutral interface.
// Variants are the model versions by name ("v3" by default, "v2", "brisk", "summit", "tessel2",
// "tdtCtc110m", "tdtJa"), int8 encoder; the language is a hint the decoder keeps tokens to
// (none: no filter). Every call starts from a fresh decoder state. Tokens are the decoded pieces
// with their times and confidences, words grouped from them; the language reported is the hint.
class ParakeetRecognitionAdapter final : public SpeechRecognizer {
 public:
  // Throws std::invalid_argument for a setting out of range or unknown to the engine; loads nothing.
  explicit ParakeetRecognitionAdapter(SpeechRecognizerConfig config = {});

  std::string_view engineName() const override { return "parakeet"; }
  bool isReady() const override;
  // The loaded recognizer; null before initialize().
  std::shared_ptr<AsrManager> manager() const;

 private:
  void doInitialize(const ProgressHandler& progress, const platform::CancellationToken& cancel) override;
  RecognitionResult doRecognize(std::span<const float> samples, const platform::CancellationToken& cancel) override;

  const SpeechRecognizerConfig config_;
  const AsrModelVersion version_;
  const std::optional<Language> language_;
  mutable std::mutex mutex_;
  std::shared_ptr<AsrManager> manager_;
};

}  // namespace sonveil
