#include "sonveil/asr/common/c_float.h"

#include <locale.h>

#include <cstdlib>

namespace sonveil {

std::optional<float> wholeCFloat(const std::string& text) {
  static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  if (text.empty()) return std::nullopt;
  const char first = text.front();
  if (first == ' ' || first == '\t' || first == '\n' || first == '\v' || first == '\f' || first == '\r') {
    return std::nullopt;
  }
  const locale_t previous = uselocale(cLocale);
  char* end = nullptr;
  const float value = std::strtof(text.c_str(), &end);
  uselocale(previous);
  if (end != text.c_str() + text.size()) return std::nullopt;
  return value;
}

}  // namespace sonveil
