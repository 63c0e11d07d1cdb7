#include "sonveil/tts/neutts/neutts_manager.h"

#include <algorithm>

#include "sonveil/runtime/app_logger.h"
#include "sonveil/runtime/timing_text.h"
#include "sonveil/tts/neutts/neutts_synthesizer.h"

namespace sonveil {
namespace {

const AppLogger& managerLogger() {
  static const AppLogger instance("NeuTtsManager");
  return instance;
}

std::string wholeMs(double seconds) { return std::to_string(static_cast<int64_t>(seconds * 1000.0)); }

}  // namespace

std::optional<NeuTtsModels> NeuTtsManager::models() const { return models_.get(); }

void NeuTtsManager::initialize(const ProgressHandler& progressHandler, const platform::CancellationToken& cancel) {
  if (models_.loadOnce([&] { return NeuTtsModels::load(std::nullopt, progressHandler, cancel); })) {
    managerLogger().info("NeuTTS-2E models ready");
  }
}

NeuTtsManager::Audio NeuTtsManager::synthesize(std::string_view text, std::string_view speaker,
                                               std::string_view emotion, float temperature, int64_t topK,
                                               uint64_t seed, const platform::CancellationToken& cancel) {
  if (!models()) initialize(nullptr, cancel);
  const NeuTtsSynthesizer synthesizer(*models());
  auto result = synthesizer.synthesize(text, speaker, emotion, temperature, topK, seed, cancel);
  const double perToken =
      result.decodeSeconds * 1000.0 / static_cast<double>(std::max<int64_t>(result.generatedTokens, 1));
  managerLogger().info("Synthesized " + decimalText(static_cast<double>(result.samples.size()) / 24000.0, 2) + "s (" +
                std::to_string(result.codeCount) + " codes): prefill " + wholeMs(result.prefillSeconds) +
                "ms, decode " + decimalText(perToken, 1) + "ms/token, codec " + wholeMs(result.codecSeconds) + "ms");
  return Audio{std::move(result.samples), NeuTtsConstants::sampleRate};
}

}  // namespace sonveil
