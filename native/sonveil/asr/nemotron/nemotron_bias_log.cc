#include "sonveil/asr/nemotron/nemotron_bias_log.h"

#include <cctype>
#include <cstdlib>
#include <string>

namespace sonveil {

bool nemotronBiasLogValue(const char* value) {
  if (value == nullptr) return false;
  std::string text(value);
  if (text.empty() || text == "0") return false;
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text != "false";
}

bool nemotronBiasLogEnabled() {
  static const bool enabled = nemotronBiasLogValue(std::getenv("SONVEIL_BIAS_LOG"));
  return enabled;
}

}  // namespace sonveil
