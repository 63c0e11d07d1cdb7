#include "sonveil/hub/model_names_error.h"

namespace sonveil {

ModelNamesError ModelNamesError::unsafeVariant(const std::string& variant, const std::string& reason) {
  return withTexts(Case::unsafeVariant, Kind::invalidInput, "unsafeVariant",
                   "Model variant \"" + variant + "\" cannot name a model file: " + reason, variant, reason);
}

namespace ModelNames {

std::string checkedRelativePath(std::string path, std::string_view variant) {
  auto fail = [&](const char* reason) { return ModelNamesError::unsafeVariant(std::string(variant), reason); };
  if (!path.empty() && path.front() == '/') throw fail("absolute paths are not allowed");
  std::size_t start = 0;
  while (true) {
    std::size_t end = path.find('/', start);
    std::string_view component =
        std::string_view(path).substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (component.empty()) throw fail("empty path components are not allowed");
    if (component == "..") throw fail("\"..\" path components are not allowed");
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return path;
}

}  // namespace ModelNames
}  // namespace sonveil
