#include "sonveil/runtime/setting_case.h"

namespace sonveil {

std::invalid_argument unknownSetting(std::string_view engine, std::string_view setting, std::string_view value,
                                     const std::vector<std::string>& known) {
  std::string list;
  for (const auto& name : known) list += (list.empty() ? "" : ", ") + name;
  if (known.empty()) list = "none";
  return std::invalid_argument(std::string(engine) + " has no " + std::string(setting) + " \"" + std::string(value) +
                               "\" (known: " + list + ")");
}

}  // namespace sonveil
