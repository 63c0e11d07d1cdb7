#include "sonveil/tts/styletts2/styletts2_text_cleaner.h"

#include "sonveil/text/unicode_text.h"

namespace sonveil::StyleTTS2TextCleaner {

const std::vector<std::string>& symbols() {
  static const std::vector<std::string> table = [] {
    std::vector<std::string> out{std::string(padSymbol)};
    for (std::string_view part : {punctuation, letters, ipaLetters}) {
      for (auto& character : unicode::characters(part)) out.push_back(std::move(character));
    }
    return out;
  }();
  return table;
}

const std::unordered_map<std::string, int32_t>& dictionary() {
  static const std::unordered_map<std::string, int32_t> map = [] {
    std::unordered_map<std::string, int32_t> out;
    const auto& table = symbols();
    for (size_t i = 0; i < table.size(); ++i) out[unicode::nfc(table[i])] = static_cast<int32_t>(i);
    return out;
  }();
  return map;
}

int vocabularySize() { return static_cast<int>(symbols().size()); }

std::vector<int32_t> encode(std::string_view text, bool prependPad) {
  const auto& map = dictionary();
  const auto characters = unicode::characters(text);
  std::vector<int32_t> ids;
  ids.reserve(characters.size() + (prependPad ? 1 : 0));
  if (prependPad) ids.push_back(0);
  for (const auto& character : characters) {
    auto it = map.find(unicode::nfc(character));
    if (it != map.end()) ids.push_back(it->second);
  }
  return ids;
}

}  // namespace sonveil::StyleTTS2TextCleaner
