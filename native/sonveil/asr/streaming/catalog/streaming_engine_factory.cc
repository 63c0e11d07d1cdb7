// StreamingModelVariant::createManager: kept apart from the variant table so that only the
// factory pulls in the engines.
#include "sonveil/asr/streaming/catalog/streaming_model_variant.h"
#include "sonveil/asr/streaming/streaming_eou_asr_manager.h"
#include "sonveil/asr/streaming/streaming_nemotron_asr_manager.h"
#include "sonveil/asr/streaming/streaming_unified_asr_manager.h"
#include "sonveil/asr/streaming/unified_asr_manager.h"

namespace sonveil {

std::shared_ptr<StreamingAsrManager> StreamingModelVariant::createManager(
    std::optional<coreml::MLModelConfiguration> configuration) const {
  const coreml::MLModelConfiguration config = configuration.value_or(coreml::MLModelConfiguration{});
  switch (engineFamily()) {
    case EngineFamily::parakeetEou:
      return std::make_shared<StreamingEouAsrManager>(config, *eouChunkSize(), /*eouDebounceMs=*/1280,
                                                      /*debugFeatures=*/false);
    case EngineFamily::nemotron:
      return std::make_shared<StreamingNemotronAsrManager>(config, *nemotronChunkSize());
    case EngineFamily::parakeetUnified:
      break;
  }
  if (*this == parakeetUnifiedOffline15s) {
    // Batch decoding over the 13/13 window, which the variant itself does not advertise.
    return std::make_shared<UnifiedAsrManager>(config, UnifiedConfig::latency2080ms(), UnifiedEncoderPrecision::int8);
  }
  return std::make_shared<StreamingUnifiedAsrManager>(config, *unifiedConfig(), UnifiedEncoderPrecision::int8);
}

}  // namespace sonveil
