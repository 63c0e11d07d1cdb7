#include "sonveil/tts/chatterbox/chatterbox_nano_manager.h"

#include "sonveil/runtime/app_logger.h"
#include "sonveil/tts/chatterbox/chatterbox_error.h"
#include "sonveil/tts/chatterbox/chatterbox_nano_synthesizer.h"
#include "sonveil/tts/chatterbox/chatterbox_summary.h"

namespace sonveil {
namespace {

const AppLogger& nanoManagerLogger() {
  static const AppLogger instance("ChatterboxNanoManager");
  return instance;
}

}  // namespace

std::optional<ChatterboxNanoModels> ChatterboxNanoManager::models() const { return models_.get(); }

void ChatterboxNanoManager::initialize(const ProgressHandler& progressHandler,
                                       const platform::CancellationToken& cancel) {
  if (models_.loadOnce(
          [&] { return ChatterboxNanoModels::load(std::nullopt, outputCapacity_, progressHandler, cancel); })) {
    nanoManagerLogger().info("Chatterbox Nano models ready (" + std::string(outputCapacity_.rawValue()) +
                             " capacity)");
  }
}

ChatterboxNanoManager::Audio ChatterboxNanoManager::synthesize(std::string_view text, float temperature,
                                                               int64_t topK, float topP, float repetitionPenalty,
                                                               uint64_t seed,
                                                               const platform::CancellationToken& cancel) {
  if (!models()) initialize(nullptr, cancel);
  std::optional<ChatterboxNanoModels> set = models();
  if (!set) throw ChatterboxError::processingFailed("models unavailable");
  const ChatterboxNanoSynthesizer synthesizer(std::move(*set));
  auto result = synthesizer.synthesize(text, temperature, topK, topP, repetitionPenalty, seed, cancel);
  nanoManagerLogger().info(chatterboxSummaryLine(result));
  return Audio{std::move(result.samples), ChatterboxNanoConstants::sampleRate};
}

}  // namespace sonveil
