#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/coreml/ml_model_description.h"
#include "sonveil/runtime/engine_error.h"

namespace sonveil {

enum class PocketTtsLayerKeysErrorCase { shapeMismatch, positionMismatch, missingFlowLMOutputs };

// Feature names through which a PocketTTS transformer model hands back its key-value cache,
// layer by layer, found from the output shapes (or fixed, for the Neural Engine models).
struct PocketTtsLayerKeys {
  enum class ModelKind { conditioning, flowLM };

  class DiscoveryError : public EngineErrorOf<DiscoveryError, PocketTtsLayerKeysErrorCase> {
   public:
    static DiscoveryError shapeMismatch(const std::string& modelName, int expectedLayers, int actualCaches);
    static DiscoveryError positionMismatch(const std::string& modelName, int cacheCount, int positionCount);
    static DiscoveryError missingFlowLMOutputs(const std::string& modelName, bool hasTransformer, bool hasEos);

   private:
    using EngineErrorOf::EngineErrorOf;
  };

  std::vector<std::string> cacheKeys;
  std::optional<std::vector<std::string>> vCacheKeys;  // split layout only
  std::vector<std::string> positionKeys;
  std::optional<std::string> transformerOut;
  std::optional<std::string> eosLogit;

  bool operator==(const PocketTtsLayerKeys&) const = default;

  static PocketTtsLayerKeys discover(const coreml::MLModelDescription& description, ModelKind kind,
                                     int expectedLayers, const std::string& modelName);
  static PocketTtsLayerKeys aneKeys(int layers, ModelKind kind);
  // The integer of a name's trailing digits, or none.
  static std::optional<int64_t> trailingNumber(std::string_view name);
  // Ascending by trailing number (names without one last), ties by string order.
  static void sortByTrailingNumber(std::vector<std::string>& names);
};

}  // namespace sonveil
