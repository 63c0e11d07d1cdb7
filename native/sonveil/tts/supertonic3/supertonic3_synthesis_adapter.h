#pragma once

#include <memory>
#include <string>
#include <vector>

#include "sonveil/tts/supertonic3/supertonic3_constants.h"
#include "sonveil/tts/supertonic3/supertonic3_manager.h"
#include "sonveil/tts/synthesis/speech_synthesizer.h"

namespace sonveil {

// Supertonic-3 behind the engine-neutral interface: the voice names one of the ten voice styles
// ("F1" ... "M5", any case; default M1), fetched into the manager's cache when missing; the
// language is one of the engine's codes (default "en") and the speed defaults to the engine's
// recommended one. Steps and silence are the recommended ones. initialize() reports no progress. An
// unknown voice name throws std::invalid_argument.
class Supertonic3SynthesisAdapter final : public SpeechSynthesizer {
 public:
  // Throws std::invalid_argument for a setting out of range or any variant (Supertonic-3 has none);
  // loads nothing.
  explicit Supertonic3SynthesisAdapter(const SpeechSynthesizerConfig& config = {});
  explicit Supertonic3SynthesisAdapter(std::shared_ptr<Supertonic3Manager> manager);

  std::string_view engineName() const override { return "supertonic3"; }
  TtsBackend backend() const override { return TtsBackend::supertonic3; }
  bool isReady() const override;
  int sampleRate() const override { return static_cast<int>(Supertonic3Constants::sampleRate); }
  std::vector<std::string> voices() const override;
  const std::shared_ptr<Supertonic3Manager>& manager() const { return manager_; }

 private:
  void doInitialize(const ProgressHandler& progress, const platform::CancellationToken& cancel) override;
  SynthesisOutput doSynthesize(const SynthesisRequest& request, const platform::CancellationToken& cancel) override;

  const std::shared_ptr<Supertonic3Manager> manager_;
};

}  // namespace sonveil
