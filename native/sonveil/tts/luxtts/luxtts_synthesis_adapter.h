#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "sonveil/tts/luxtts/luxtts_constants.h"
#include "sonveil/tts/luxtts/luxtts_manager.h"
#include "sonveil/tts/synthesis/speech_synthesizer.h"

namespace sonveil {

// The clip LuxTTS clones and what is said in it.
struct LuxTtsVoicePrompt {
  std::filesystem::path audio;
  std::string transcript;
};

// LuxTTS behind the engine-neutral interface (variant "gpu" or "ane", by default the one
// SONVEIL_LUXTTS_VARIANT names, else "gpu"). A cloned voice needs a clip and its transcript, which
// a voice name cannot carry: the adapter holds the prompt (set at construction or with setPrompt)
// and a request's voice is ignored, as is its language (English only). The speed goes to the
// manager; seed and re-draws are the engine's defaults. Without a prompt a request is refused with
// invalidPromptAudio.
class LuxTtsSynthesisAdapter final : public SpeechSynthesizer {
 public:
  // Throws std::invalid_argument for a setting out of range or a variant LuxTTS has not; loads
  // nothing.
  explicit LuxTtsSynthesisAdapter(const SpeechSynthesizerConfig& config = {},
                                  std::optional<LuxTtsVoicePrompt> prompt = std::nullopt);
  explicit LuxTtsSynthesisAdapter(std::shared_ptr<LuxTtsManager> manager,
                                  std::optional<LuxTtsVoicePrompt> prompt = std::nullopt);

  std::string_view engineName() const override { return "luxtts"; }
  TtsBackend backend() const override { return TtsBackend::luxtts; }
  bool isReady() const override;
  int sampleRate() const override { return static_cast<int>(LuxTtsConstants::outputSampleRate); }
  const std::shared_ptr<LuxTtsManager>& manager() const { return manager_; }
  void setPrompt(LuxTtsVoicePrompt prompt);

 private:
  void doInitialize(const ProgressHandler& progress, const platform::CancellationToken& cancel) override;
  SynthesisOutput doSynthesize(const SynthesisRequest& request, const platform::CancellationToken& cancel) override;

  const std::shared_ptr<LuxTtsManager> manager_;
  mutable std::mutex mutex_;
  std::optional<LuxTtsVoicePrompt> prompt_;
};

}  // namespace sonveil
