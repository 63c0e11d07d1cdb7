#include "sonveil/tts/kokoro/mandarin/mandarin_pinyin_normalizer.h"

#include <unordered_map>
#include <utility>
#include <vector>

#include "sonveil/text/unicode_text.h"

namespace sonveil::MandarinPinyinNormalizer {
namespace {

struct ToneMark {
  char base;
  int tone;  // 0: the tone found so far stands
};

// Keyed by the NFC form, so decomposed input finds the same entry.
const std::unordered_map<std::string, ToneMark>& toneMarks() {
  static const auto* table = [] {
    auto* t = new std::unordered_map<std::string, ToneMark>;
    const std::vector<std::pair<const char*, ToneMark>> entries = {
        {"ā", {'a', 1}}, {"á", {'a', 2}}, {"ǎ", {'a', 3}}, {"à", {'a', 4}},
        {"ē", {'e', 1}}, {"é", {'e', 2}}, {"ě", {'e', 3}}, {"è", {'e', 4}},
        {"ī", {'i', 1}}, {"í", {'i', 2}}, {"ǐ", {'i', 3}}, {"ì", {'i', 4}},
        {"ō", {'o', 1}}, {"ó", {'o', 2}}, {"ǒ", {'o', 3}}, {"ò", {'o', 4}},
        {"ū", {'u', 1}}, {"ú", {'u', 2}}, {"ǔ", {'u', 3}}, {"ù", {'u', 4}},
        {"ǖ", {'v', 1}}, {"ǘ", {'v', 2}}, {"ǚ", {'v', 3}}, {"ǜ", {'v', 4}},
        {"ü", {'v', 0}},
        {"ń", {'n', 2}}, {"ň", {'n', 3}}, {"ǹ", {'n', 4}},
        {"ḿ", {'m', 2}},
    };
    for (const auto& [text, mark] : entries) t->emplace(unicode::nfc(text), mark);
    return t;
  }();
  return *table;
}

bool isAscii(std::string_view s) {
  for (unsigned char c : s) {
    if (c >= 0x80) return false;
  }
  return true;
}

}  // namespace

Syllable normalize(std::string_view syllable) {
  Syllable out;
  const auto& table = toneMarks();
  for (const std::string& c : unicode::characters(syllable)) {
    // Every key is non-ASCII: plain letters skip the normalization.
    const auto it = isAscii(c) ? table.end() : table.find(unicode::nfc(c));
    if (it == table.end()) {
      out.base += c;
      continue;
    }
    out.base += it->second.base;
    if (it->second.tone != 0) out.tone = it->second.tone;
  }
  return out;
}

std::optional<Syllable> parseDigitForm(std::string_view syllable) {
  std::vector<std::string> chars = unicode::characters(syllable);
  if (chars.empty()) return std::nullopt;
  const std::string& last = chars.back();
  if (last.size() != 1 || last[0] < '1' || last[0] > '5') return std::nullopt;
  const int tone = last[0] - '0';
  chars.pop_back();
  std::string rest;
  for (const auto& c : chars) rest += c;
  rest = unicode::lowercased(rest);
  if (rest.empty()) return std::nullopt;

  Syllable out;
  out.tone = tone;
  const std::string uUmlaut = unicode::nfc("ü");
  for (const std::string& c : unicode::characters(rest)) {
    if (c.size() == 1 && c[0] >= 'a' && c[0] <= 'z') {
      out.base += c[0];
    } else if (!isAscii(c) && unicode::nfc(c) == uUmlaut) {
      out.base += 'v';
    } else {
      return std::nullopt;
    }
  }
  return out;
}

}  // namespace sonveil::MandarinPinyinNormalizer
