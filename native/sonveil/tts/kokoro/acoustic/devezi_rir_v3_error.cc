#include "sonveil/tts/kokoro/acoustic/devezi_rir_v3_error.h"

namespace sonveil {

DeveziRirV3Error DeveziRirV3Error::invalidInput(const std::string& text) {
  return withText(Case::invalidInput, Kind::invalidInput, "invalidInput", "", text);
}

DeveziRirV3Error DeveziRirV3Error::missingOutput(const std::string& name) {
  return withText(Case::missingOutput, Kind::inferenceFailed, "missingOutput", "", name);
}

DeveziRirV3Error DeveziRirV3Error::missingModel(const std::string& name) {
  return withText(Case::missingModel, Kind::modelNotFound, "missingModel", "", name);
}

}  // namespace sonveil
