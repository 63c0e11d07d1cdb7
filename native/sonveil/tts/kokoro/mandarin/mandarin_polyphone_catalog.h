#include "sonveil/runtime/engine_error.h"
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>


namespace sonveil {

enum class MandarinPolyphoneLoadErrorCase { malformed };

// The polyphonic characters of POLYPHONIC_CHARS.txt and their bopomofo readings. The sorted list
// of distinct readings is the polyphone model's output classes. Immutable once built.
class MandarinPolyphoneCatalog {
 public:
  class LoadError : public EngineErrorOf<LoadError, MandarinPolyphoneLoadErrorCase> {
   public:
    // reason() is the parse problem.
    static LoadError malformed(const std::string& reason);

   private:
    using EngineErrorOf::EngineErrorOf;
  };

  MandarinPolyphoneCatalog() = default;
  // Lines "<hanzi><tab or spaces><bopomofo>", split at CR or LF; blank lines and "#" comments
  // are skipped. Throws LoadError::malformed for the first bad line.
  explicit MandarinPolyphoneCatalog(std::string_view text);
  // Reads the file as UTF-8 (read and decoding errors pass through unchanged).
  static MandarinPolyphoneCatalog load(const std::filesystem::path& file);

  // Class indices of the character's readings, in line order; nothing when it is not polyphonic.
  const std::vector<std::int64_t>* candidates(std::string_view character) const;
  // The label of a class; nothing outside 0..<labels().size().
  std::optional<std::string> bopomofo(std::int64_t label) const;
  std::optional<std::string> bopomofoDigitForm(std::int64_t label) const;

  // A final tone mark as its digit (ˊ 2, ˇ 3, ˋ 4, ˙ 5); "1" appended when there is none.
  static std::string toneDigitForm(std::string_view label);

  const std::vector<std::string>& chars() const { return chars_; }
  const std::vector<std::string>& labels() const { return labels_; }
  const std::unordered_map<std::string, std::vector<std::int64_t>>& candidatesByChar() const {
    return candidatesByChar_;
  }
  const std::unordered_map<std::string, std::int64_t>& charIndex() const { return charIndex_; }

 private:
  std::vector<std::string> chars_;
  std::vector<std::string> labels_;
  std::unordered_map<std::string, std::vector<std::int64_t>> candidatesByChar_;
  std::unordered_map<std::string, std::int64_t> charIndex_;
};

}  // namespace sonveil
