#pragma once

#include <string>
#include <string_view>

#include "sonveil/runtime/engine_error.h"

namespace sonveil {

enum class ModelNamesErrorCase { unsafeVariant };

// Raised when a caller's variant text would turn into an unsafe model file or folder name.
class ModelNamesError : public EngineErrorOf<ModelNamesError, ModelNamesErrorCase> {
 public:
  // "Model variant \"{variant}\" cannot name a model file: {reason}"
  static ModelNamesError unsafeVariant(const std::string& variant, const std::string& reason);

  const std::string& variant() const { return subject(); }

 private:
  using EngineErrorOf::EngineErrorOf;
};

namespace ModelNames {

// Returns `path` when it is a relative path that stays inside the model folder: not
// absolute, no ".." component and no empty component. Otherwise throws
// ModelNamesError::unsafeVariant naming `variant`, the caller's text the path was built from.
std::string checkedRelativePath(std::string path, std::string_view variant);

}  // namespace ModelNames
}  // namespace sonveil
