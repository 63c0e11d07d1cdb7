#pragma once

#include <string>
#include <string_view>

#include "platform/base/error.h"

namespace sonveil {

// Raised when a caller's variant text would turn into an unsafe model file or folder name.
class ModelNamesError : public platform::Error {
 public:
  enum class Case { unsafeVariant };

  // "Model variant \"{variant}\" cannot name a model file: {reason}"
  static ModelNamesError unsafeVariant(const std::string& variant, const std::string& reason);

  Case errorCase() const { return case_; }
  const std::string& variant() const { return variant_; }
  const std::string& reason() const { return reason_; }

 private:
  ModelNamesError(Case c, std::string description, std::string full_form, std::string variant, std::string reason)
      : platform::Error(std::move(description), std::move(full_form)),
        case_(c),
        variant_(std::move(variant)),
        reason_(std::move(reason)) {}

  Case case_;
  std::string variant_;
  std::string reason_;
};

namespace ModelNames {

// Returns `path` when it is a relative path that stays inside the model folder: not
// absolute, no ".." component and no empty component. Otherwise throws
// ModelNamesError::unsafeVariant naming `variant`, the caller's text the path was built from.
std::string checkedRelativePath(std::string path, std::string_view variant);

}  // namespace ModelNames
}  // namespace sonveil
