#include "sonveil/tts/kokoro/acoustic/devezi_rir_v3_error.h"

namespace sonveil {

DeveziRirV3Error DeveziRirV3Error::invalidInput(const std::string& text) {
  return DeveziRirV3Error(Case::invalidInput, "invalidInput", text);
}

DeveziRirV3Error DeveziRirV3Error::missingOutput(const std::string& name) {
  return DeveziRirV3Error(Case::missingOutput, "missingOutput", name);
}

DeveziRirV3Error DeveziRirV3Error::missingModel(const std::string& name) {
  return DeveziRirV3Error(Case::missingModel, "missingModel", name);
}

}  // namespace sonveil
