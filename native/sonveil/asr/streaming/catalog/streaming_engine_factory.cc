// StreamingModelVariant::createManager and createRecognizer: kept apart from the variant table so
// that only the callers that make engines pull them in.
#include "sonveil/asr/streaming/catalog/streaming_model_variant.h"
#include "sonveil/asr/streaming/eou_streaming_adapter.h"
#include "sonveil/asr/streaming/nemotron_streaming_adapter.h"
#include "sonveil/asr/streaming/streaming_asr_manager.h"
#include "sonveil/asr/streaming/streaming_eou_asr_manager.h"
#include "sonveil/asr/streaming/streaming_nemotron_asr_manager.h"
#include "sonveil/asr/streaming/streaming_unified_asr_manager.h"
#include "sonveil/asr/streaming/unified_asr_manager.h"
#include "sonveil/asr/streaming/unified_streaming_adapter.h"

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
      if (*this == parakeetUnifiedOffline15s) {
        // Batch decoding over the 13/13 window, which the variant itself does not advertise.
        return std::make_shared<UnifiedAsrManager>(config, UnifiedConfig::latency2080ms(),
                                                   UnifiedEncoderPrecision::int8);
      }
      return std::make_shared<StreamingUnifiedAsrManager>(config, *unifiedConfig(), UnifiedEncoderPrecision::int8);
    default:
      // A family with no engine object of its own is seen through the face over its recognizer.
      return std::make_shared<SharedStreamingAsrManager>(createRecognizer());
  }
}

std::unique_ptr<StreamingRecognizer> StreamingModelVariant::createRecognizer(
    const StreamingRecognizerConfig& config) const {
  const std::string name(rawValue());
  switch (engineFamily()) {
    case EngineFamily::parakeetEou:
      return std::make_unique<EouStreamingAdapter>(name, *eouChunkSize(), config);
    case EngineFamily::nemotron:
      return std::make_unique<NemotronStreamingAdapter>(name, *nemotronChunkSize(), config);
    case EngineFamily::parakeetUnified:
      break;
  }
  if (*this == parakeetUnifiedOffline15s) return std::make_unique<UnifiedOfflineStreamingAdapter>(name, config);
  return std::make_unique<UnifiedStreamingAdapter>(name, *unifiedConfig(), config);
}

}  // namespace sonveil
