#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace sonveil {

// What every live recognizer built by name understands, checked by validate() before anything
// loads (and the language by the engine, also before anything loads). A setting an engine has no
// use for is ignored rather than refused; knobs only one engine has stay on its manager.
struct StreamingRecognizerConfig {
  // The folder that holds the engine's model files; initialize() reads it as it is: nothing is
  // fetched into it or removed from it. None: initialize() fetches the engine's folder into the
  // default models root when it is not complete.
  std::optional<std::filesystem::path> modelDirectory = std::nullopt;
  // The spoken language as a lower-case ISO code, for the engines told one. None: the engine's
  // default.
  std::optional<std::string> language = std::nullopt;

  // Throws std::invalid_argument naming the first setting that cannot be right for any engine.
  void validate() const;
};

}  // namespace sonveil
