#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sonveil/asr/recognition/speech_recognizer.h"

namespace sonveil {

// The case of a raw-valued enumeration (allCases(), rawValue()) that a variant or language setting
// names; `fallback` without one. Throws unknownSetting() listing the raw values otherwise.
template <typename E>
E settingCase(std::string_view engine, std::string_view setting, const std::optional<std::string>& raw, E fallback) {
  if (!raw) return fallback;
  std::vector<std::string> known;
  for (E value : E::allCases()) {
    if (value.rawValue() == *raw) return value;
    known.emplace_back(value.rawValue());
  }
  throw unknownSetting(engine, setting, *raw, known);
}

}  // namespace sonveil
