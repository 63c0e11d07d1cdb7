#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "sonveil/tts/luxtts/luxtts_manager.h"
#include "sonveil/tts/synthesis/speech_synthesizer.h"

namespace sonveil {

// The clip LuxTTS clones and what is said in it.
struct LuxTtsVoicePrompt {
  std::filesystem::path audio;
  std::string transcript;
};

// LuxTTS behind the engine-neutral interface. A cloned voice needs a clip and its transcript, which
// a voice name cannot carry: the adapter holds the prompt (set at construction or with setPrompt)
// and a request's voice is ignored, as is its language (English only). The speed goes to the
// manager; seed and re-draws are the engine's defaults. Without a prompt a request is refused with
// invalidPromptAudio.
class LuxTtsSynthesisAdapter final : public SpeechSynthesizer {
 public:
  explicit LuxTtsSynthesisAdapter(std::shared_ptr<LuxTtsManager> manager,
                                  std::optional<LuxTtsVoicePrompt> prompt = std::nullopt);

  TtsBackend backend() const override { return TtsBackend::luxtts; }
  bool isReady() const override;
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
