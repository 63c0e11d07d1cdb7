#pragma once

#include <initializer_list>
#include <string_view>

#include "sonveil/hub/model_names_recognition.h"

namespace sonveil::ModelNames::detail {

inline FileSet setOf(std::initializer_list<std::string_view> names) {
  FileSet out;
  for (std::string_view name : names) out.emplace(name);
  return out;
}

}  // namespace sonveil::ModelNames::detail
