#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

namespace sonveil {

// One voice's style table: 510 rows of 256 floats, row r for an utterance of r + 1 phonemes.
// Columns 0-127 are the timbre style, 128-255 the prosody style ("S").
class DeveziRirVoicePack {
 public:
  static constexpr std::size_t elementCount = 510 * 256;

  // Throws invalidVoicePack unless storage holds exactly elementCount values.
  explicit DeveziRirVoicePack(std::vector<float> storage);

  // The binary form: elementCount little-endian float32 values, no header. voicePackMissing when
  // absent, read errors pass through, invalidVoicePack for a wrong size.
  static DeveziRirVoicePack load(const std::filesystem::path& file);
  // The JSON form: members "1"..."510", each an array of 256 numbers. JSON syntax errors pass
  // through; invalidVoicePack for anything else.
  static DeveziRirVoicePack loadJSON(std::string_view json);

  std::vector<std::uint8_t> binaryData() const;

  struct Style {
    std::vector<float> styleS;
    std::vector<float> styleTimbre;
  };
  // The row of a phoneme count, clamped to 1...510. Never fails.
  Style slice(std::int64_t phonemeCount) const;

  const std::vector<float>& storage() const { return storage_; }

 private:
  std::vector<float> storage_;
};

}  // namespace sonveil
