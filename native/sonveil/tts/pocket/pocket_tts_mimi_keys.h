#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/coreml/ml_model_description.h"
#include "sonveil/runtime/engine_error.h"

namespace sonveil {

enum class PocketTtsMimiKeysErrorCase { unmatchedStateInput, missingAudioOutput };

// Which output of a Mimi decoder holds the audio and which output feeds each state input at
// the next call, found from the model description alone.
struct PocketTtsMimiKeys {
  class DiscoveryError : public EngineErrorOf<DiscoveryError, PocketTtsMimiKeysErrorCase> {
   public:
    static DiscoveryError unmatchedStateInput(const std::string& name, const std::vector<int64_t>& shape);
    static DiscoveryError missingAudioOutput();

   private:
    using EngineErrorOf::EngineErrorOf;
  };

  struct StatePair {
    std::string input;
    std::string output;
    bool operator==(const StatePair&) const = default;
  };

  std::string audioOutput;
  std::vector<StatePair> stateMapping;  // canonical state order
  std::map<std::string, std::vector<int64_t>> stateShapes;  // every array input but "latent"

  // The 24 state input names in canonical order.
  static const std::vector<std::string>& canonicalStateOrder();

  static PocketTtsMimiKeys discover(const coreml::MLModelDescription& description);
};

}  // namespace sonveil
