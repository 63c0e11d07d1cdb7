#include "sonveil/asr/parakeet/inference_length_policy.h"

namespace sonveil {

const InferenceLengthPolicy InferenceLengthPolicy::encoderFull{1};
const InferenceLengthPolicy InferenceLengthPolicy::preprocessorFull{2};
const InferenceLengthPolicy InferenceLengthPolicy::trimmedTail{4};

InferenceLengthPolicy::InferenceLengthPolicy(std::initializer_list<InferenceLengthPolicy> options) {
  for (auto o : options) insert(o);
}

std::string InferenceLengthPolicy::description() const {
  std::string text;
  auto add = [&](InferenceLengthPolicy o, const char* name) {
    if (!contains(o)) return;
    if (!text.empty()) text += "+";
    text += name;
  };
  add(encoderFull, "encoderFull");
  add(preprocessorFull, "preprocessorFull");
  add(trimmedTail, "trimmedTail");
  return text.empty() ? "actual" : text;
}

const std::vector<InferenceLengthPolicy>& InferenceLengthPolicy::emptyDecodeRecoveryPolicies() {
  static const std::vector<InferenceLengthPolicy> value{
      InferenceLengthPolicy(1), InferenceLengthPolicy(2), InferenceLengthPolicy(4), InferenceLengthPolicy(5),
      InferenceLengthPolicy(6)};
  return value;
}

}  // namespace sonveil
