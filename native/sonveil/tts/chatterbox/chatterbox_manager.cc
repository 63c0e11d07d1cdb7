#include "sonveil/tts/chatterbox/chatterbox_manager.h"

#include "sonveil/runtime/app_logger.h"
#include "sonveil/tts/chatterbox/chatterbox_error.h"
#include "sonveil/tts/chatterbox/chatterbox_summary.h"
#include "sonveil/tts/chatterbox/chatterbox_synthesizer.h"

namespace sonveil {
namespace {

const AppLogger& managerLogger() {
  static const AppLogger instance("ChatterboxManager");
  return instance;
}

}  // namespace

std::optional<ChatterboxModels> ChatterboxManager::models() const { return models_.get(); }

void ChatterboxManager::initialize(const ProgressHandler& progressHandler, const platform::CancellationToken& cancel) {
  if (models_.loadOnce([&] { return ChatterboxModels::load(std::nullopt, progressHandler, cancel); })) {
    managerLogger().info("Chatterbox Multilingual models ready");
  }
}

ChatterboxManager::Audio ChatterboxManager::synthesize(std::string_view text, std::string_view language,
                                                       float cfgWeight, float temperature, float repetitionPenalty,
                                                       float minP, float topP, uint64_t seed,
                                                       const platform::CancellationToken& cancel) {
  if (!models()) initialize(nullptr, cancel);
  std::optional<ChatterboxModels> set = models();
  if (!set) throw ChatterboxError::processingFailed("models unavailable");
  const ChatterboxSynthesizer synthesizer(std::move(*set));
  auto result = synthesizer.synthesize(text, language, cfgWeight, temperature, repetitionPenalty, minP, topP, seed,
                                       cancel);
  managerLogger().info(chatterboxSummaryLine(result));
  return Audio{std::move(result.samples), ChatterboxConstants::sampleRate};
}

}  // namespace sonveil
