#include "sonveil/tts/pocket/pocket_tts_synthesis_adapter.h"

#include <utility>

#include "sonveil/runtime/setting_case.h"

namespace sonveil {
namespace {

std::shared_ptr<PocketTtsManager> pocketManagerFor(const SpeechSynthesizerConfig& config) {
  config.validate();
  const auto language =
      settingCase<PocketTtsLanguage>("PocketTTS", "variant", config.variant, PocketTtsLanguage::english);
  return std::make_shared<PocketTtsManager>(std::string(PocketTtsConstants::defaultVoice), language,
                                            config.cacheDirectory);
}

// A session seen as a stream: its frames are the pieces, its utterances the texts.
class PocketSynthesisStream final : public SynthesisStream {
 public:
  explicit PocketSynthesisStream(std::unique_ptr<PocketTtsSession> session) : session_(std::move(session)) {}

  void appendText(std::string text) override { session_->enqueue(std::move(text)); }
  void finish() override { session_->finish(); }
  void cancel() override { session_->cancel(); }
  std::optional<SynthesisChunk> nextChunk() override {
    auto frame = session_->frames().next();
    if (!frame) return std::nullopt;
    return SynthesisChunk{std::move(frame->samples), static_cast<std::size_t>(frame->utteranceIndex.value_or(0))};
  }

 private:
  const std::unique_ptr<PocketTtsSession> session_;
};

}  // namespace

PocketTtsSynthesisAdapter::PocketTtsSynthesisAdapter(const SpeechSynthesizerConfig& config)
    : PocketTtsSynthesisAdapter(pocketManagerFor(config)) {}

PocketTtsSynthesisAdapter::PocketTtsSynthesisAdapter(std::shared_ptr<PocketTtsManager> manager)
    : manager_(std::move(manager)) {}

bool PocketTtsSynthesisAdapter::isReady() const { return manager_->isAvailable(); }

void PocketTtsSynthesisAdapter::doInitialize(const ProgressHandler&, const platform::CancellationToken& cancel) {
  manager_->initialize(cancel);
}

SynthesisOutput PocketTtsSynthesisAdapter::doSynthesize(const SynthesisRequest& request,
                                                        const platform::CancellationToken& cancel) {
  auto result = manager_->synthesizeDetailed(request.text, request.voice, PocketTtsManager::kDefaultTemperature,
                                             /*deEss=*/false, PocketTtsManager::kDefaultMaxTokens, cancel);
  return {std::move(result.samples), PocketTtsConstants::audioSampleRate};
}

std::unique_ptr<SynthesisStream> PocketTtsSynthesisAdapter::doOpenStream(const SynthesisRequest& request,
                                                                         const platform::CancellationToken& cancel) {
  auto stream = std::make_unique<PocketSynthesisStream>(
      manager_->makeSession(request.voice, PocketTtsManager::kDefaultTemperature, std::nullopt, cancel));
  if (!request.text.empty()) stream->appendText(request.text);
  return stream;
}

}  // namespace sonveil
