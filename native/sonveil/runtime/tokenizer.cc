#include "sonveil/runtime/tokenizer.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cerrno>
#include <charconv>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace sonveil {
namespace {
const std::string kWordMark = "\xE2\x96\x81";  // U+2581

std::optional<int64_t> parseId(const std::string& name) {
  std::string_view s = name;
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  int64_t value = 0;
  auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), value, 10);
  if (ec != std::errc() || ptr != s.data() + s.size()) return std::nullopt;
  // from_chars accepts a leading '-' only; "+-3" must not pass.
  if (name.size() > 1 && name[0] == '+' && name[1] == '-') return std::nullopt;
  return value;
}

bool isTrimmable(UChar32 c) { return c == 0x09 || u_charType(c) == U_SPACE_SEPARATOR; }
}  // namespace

std::string trimSpaceSeparators(const std::string& text) {
  const auto* s = reinterpret_cast<const uint8_t*>(text.data());
  const int32_t len = static_cast<int32_t>(text.size());
  int32_t begin = 0;
  while (begin < len) {
    int32_t i = begin;
    UChar32 c;
    U8_NEXT(s, i, len, c);
    if (c < 0 || !isTrimmable(c)) break;
    begin = i;
  }
  int32_t end = len;
  while (end > begin) {
    int32_t i = end;
    UChar32 c;
    U8_PREV(s, begin, i, c);
    if (c < 0 || !isTrimmable(c)) break;
    end = i;
  }
  return text.substr(static_cast<size_t>(begin), static_cast<size_t>(end - begin));
}

Tokenizer::Tokenizer(const std::filesystem::path& vocabPath) {
  std::ifstream in(vocabPath, std::ios::binary);
  if (!in)
    throw std::system_error(errno ? errno : ENOENT, std::generic_category(),
                            "Cannot read vocabulary file " + vocabPath.string());
  std::stringstream buffer;
  buffer << in.rdbuf();
  nlohmann::json doc = nlohmann::json::parse(buffer.str());  // throws parse_error
  if (!doc.is_object())
    throw std::runtime_error("Vocabulary file " + vocabPath.string() + " is not a JSON object");
  for (auto& [key, value] : doc.items()) {
    if (!value.is_string())
      throw std::runtime_error("Vocabulary entry " + key + " is not a text piece");
    vocab_[key] = value.get<std::string>();
  }
  for (const auto& [key, piece] : vocab_)
    if (auto id = parseId(key)) idToToken_[*id] = piece;
}

std::optional<std::string> Tokenizer::rawToken(int64_t id) const {
  auto it = idToToken_.find(id);
  if (it == idToToken_.end()) return std::nullopt;
  return it->second;
}

std::string Tokenizer::decode(std::span<const int64_t> ids) const {
  std::string joined;
  for (int64_t id : ids)
    if (auto it = idToToken_.find(id); it != idToToken_.end()) joined += it->second;
  std::string replaced;
  replaced.reserve(joined.size());
  for (size_t i = 0; i < joined.size();) {
    if (joined.compare(i, kWordMark.size(), kWordMark) == 0) {
      replaced += ' ';
      i += kWordMark.size();
    } else {
      replaced += joined[i++];
    }
  }
  return trimSpaceSeparators(replaced);
}

}  // namespace sonveil
