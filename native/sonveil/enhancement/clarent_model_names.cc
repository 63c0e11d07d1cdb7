#include "sonveil/enhancement/clarent_model_names.h"

namespace sonveil::ModelNames::Clarent {

std::string modelFile(ClarentVariant variant, ClarentChunk chunk) {
  const std::string key = variantKey(variant, chunk);
  for (const Build& build : builds) {
    if (build.variantKey == key) return std::string(build.modelFile);
  }
  return {};  // every variant and chunk has a build
}

std::string variantKey(ClarentVariant variant, ClarentChunk chunk) {
  return std::string(variant.rawValue()) + "-" + std::string(chunk.rawValue());
}

}  // namespace sonveil::ModelNames::Clarent
