#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "sonveil/runtime/engine_error.h"
#include "sonveil/tts/pocket/pocket_tts_config.h"

namespace sonveil {

enum class PocketTtsConstantsLoadErrorCase { fileNotFound, invalidSize, malformed, tokenizerLoadFailed };

// Reads the constant tables of one language pack and its predefined voices (key-value cache
// snapshots in safetensors files), all from <language root>/constants_bin. Stateless.
struct PocketTtsConstantsLoader {
  class LoadError : public EngineErrorOf<LoadError, PocketTtsConstantsLoadErrorCase> {
   public:
    static LoadError fileNotFound(const std::string& text);
    static LoadError invalidSize(const std::string& text, int64_t expected, int64_t actual);
    static LoadError malformed(const std::string& text);
    static LoadError tokenizerLoadFailed(const std::string& text);

    const std::string& text() const { return subject(); }
    int64_t expected() const { return expected_; }
    int64_t actual() const { return actual_; }

   private:
    using EngineErrorOf::EngineErrorOf;
    int64_t expected_ = 0, actual_ = 0;
  };

  // One header entry of a safetensors file, with absolute byte positions.
  struct SafetensorsTensor {
    std::string dtype;
    std::vector<int64_t> shape;
    uint64_t byteOffset = 0;
    uint64_t byteCount = 0;
  };

  // The bundle of <root>/constants_bin. Throws LoadError or std::filesystem::filesystem_error.
  static PocketTtsConstantsBundle load(const std::filesystem::path& languageRoot);
  // A predefined voice, <root>/constants_bin/<sanitized name>.safetensors.
  static PocketTtsVoiceData loadVoice(const std::string& name, const std::filesystem::path& languageRoot);

  // The name with every character dropped that is not a letter, a digit or "_".
  static std::string sanitizeVoiceName(std::string_view name);

 private:
  friend struct PocketTtsConstantsLoaderSteps;  // the readers' fuzzers (pocket_tts_constants_loader_internal.h)

  static std::vector<float> loadFloatArray(const std::filesystem::path& file, int64_t expectedCount,
                                           const std::string& name);
  static std::vector<float> loadFloatArrayMultipleOf(const std::filesystem::path& file, int64_t rowSize,
                                                     const std::string& name);
  static std::map<std::string, SafetensorsTensor> parseSafetensors(std::string_view bytes,
                                                                   const std::string& fileLabel);
  static PocketTtsVoiceCacheSnapshot loadVoiceSnapshot(const std::filesystem::path& file,
                                                       const std::string& voiceName);
};

// Whole file; throws std::filesystem::filesystem_error when it cannot be read.
std::string readPocketFile(const std::filesystem::path& file);

}  // namespace sonveil
