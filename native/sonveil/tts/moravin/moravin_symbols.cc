#include "sonveil/tts/moravin/moravin_symbols.h"

#include <unordered_map>

#include "sonveil/text/unicode_text.h"
#include "sonveil/tts/styletts2/styletts2_text_cleaner.h"

namespace sonveil::MoravinSymbols {
namespace {

const std::unordered_map<char32_t, int32_t>& scalarToID() {
  static const std::unordered_map<char32_t, int32_t> map = [] {
    std::unordered_map<char32_t, int32_t> out;
    const auto& table = symbols();
    for (size_t i = 0; i < table.size(); ++i) out[table[i]] = static_cast<int32_t>(i);  // later ids win
    return out;
  }();
  return map;
}

}  // namespace

const std::vector<char32_t>& symbols() {
  // The same punctuation, letters and IPA scalars as the StyleTTS2 table, after a different pad,
  // and counted by scalar rather than by character.
  static const std::vector<char32_t> table = [] {
    std::vector<char32_t> out{U'_'};
    for (std::string_view part : {StyleTTS2TextCleaner::punctuation, StyleTTS2TextCleaner::letters,
                                  StyleTTS2TextCleaner::ipaLetters}) {
      for (char32_t c : unicode::scalars(part)) out.push_back(c);
    }
    return out;
  }();
  return table;
}

std::vector<int32_t> sequence(std::string_view text) {
  const auto& map = scalarToID();
  std::vector<int32_t> ids;
  for (char32_t c : unicode::scalars(text)) {
    if (auto it = map.find(c); it != map.end()) ids.push_back(it->second);
  }
  return ids;
}

std::vector<int32_t> intersperse(const std::vector<int32_t>& ids) {
  std::vector<int32_t> out(ids.size() * 2 + 1, 0);
  for (size_t i = 0; i < ids.size(); ++i) out[2 * i + 1] = ids[i];
  return out;
}

}  // namespace sonveil::MoravinSymbols
