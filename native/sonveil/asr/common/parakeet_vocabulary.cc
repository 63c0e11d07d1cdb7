#include "sonveil/asr/common/parakeet_vocabulary.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <system_error>

#include <nlohmann/json.hpp>

namespace sonveil {

std::optional<int64_t> vocabularyKeyId(const std::string& key) {
  const char* first = key.data();
  const char* last = key.data() + key.size();
  // from_chars takes a '-' but not a '+'; one sign at most.
  if (first != last && *first == '+') {
    ++first;
    if (first != last && *first == '-') return std::nullopt;
  }
  if (first == last) return std::nullopt;
  int64_t value = 0;
  auto [end, ec] = std::from_chars(first, last, value);
  if (ec != std::errc() || end != last) return std::nullopt;
  return value;
}

std::optional<ParakeetVocabulary> vocabularyFromJson(const nlohmann::json& value) {
  ParakeetVocabulary vocabulary;
  if (value.is_array()) {
    int64_t id = 0;
    for (const auto& element : value) {
      if (!element.is_string()) return std::nullopt;
      vocabulary[id++] = element.get<std::string>();
    }
    return vocabulary;
  }
  if (value.is_object()) {
    for (const auto& [key, piece] : value.items()) {
      if (!piece.is_string()) return std::nullopt;
      if (auto id = vocabularyKeyId(key)) vocabulary[*id] = piece.get<std::string>();
    }
    return vocabulary;
  }
  return std::nullopt;
}

std::optional<ParakeetVocabulary> parseVocabularyBytes(const std::string& bytes) {
  nlohmann::json value = nlohmann::json::parse(bytes);
  // A bare scalar is not a vocabulary document at all.
  if (!value.is_array() && !value.is_object()) {
    throw nlohmann::json::parse_error::create(101, 0, "top-level value must be an array or an object",
                                              nullptr);
  }
  return vocabularyFromJson(value);
}

}  // namespace sonveil

namespace sonveil {

bool pathExists(const std::filesystem::path& path) {
  std::error_code ec;
  return std::filesystem::exists(path, ec);
}

std::string readWholeFile(const std::filesystem::path& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) throw std::system_error(errno, std::generic_category(), "Cannot open " + path.string());
  std::string content;
  char buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) content.append(buffer, n);
  const int failure = std::ferror(file) ? (errno ? errno : EIO) : 0;
  std::fclose(file);
  if (failure) throw std::system_error(failure, std::generic_category(), "Cannot read " + path.string());
  return content;
}

}  // namespace sonveil
