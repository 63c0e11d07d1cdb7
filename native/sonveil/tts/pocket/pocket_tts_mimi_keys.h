#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/error.h"
#include "platform/coreml/ml_model_description.h"

namespace sonveil {

// Which output of a Mimi decoder holds the audio and which output feeds each state input at
// the next call, found from the model description alone.
struct PocketTtsMimiKeys {
  class DiscoveryError : public platform::Error {
   public:
    enum class Case { unmatchedStateInput, missingAudioOutput };
    static DiscoveryError unmatchedStateInput(const std::string& name, const std::vector<int64_t>& shape);
    static DiscoveryError missingAudioOutput();
    Case errorCase() const { return case_; }

   private:
    DiscoveryError(Case c, std::string description, std::string fullForm);
    Case case_;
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
