#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>

namespace sonveil {

// Decodes recognizer token ids to text through a vocabulary file ({"id": "piece", ...}).
// Immutable after construction; safe to share across threads.
class Tokenizer {
 public:
  // Throws on an unreadable file, invalid JSON, or a top level that is not an object of texts.
  explicit Tokenizer(const std::filesystem::path& vocabPath);

  const std::map<int64_t, std::string>& vocabulary() const { return idToToken_; }
  std::optional<std::string> rawToken(int64_t id) const;
  std::optional<std::string> piece(int64_t id) const { return rawToken(id); }
  std::string decode(std::span<const int64_t> ids) const;

 private:
  std::map<std::string, std::string> vocab_;
  std::map<int64_t, std::string> idToToken_;
};

// Removes Unicode space separators (Zs) and horizontal tabs from both ends of UTF-8 text.
std::string trimSpaceSeparators(const std::string& text);

}  // namespace sonveil
