#include <vector>

#include "sonveil/tts/frontend/japanese/japanese_cutlet.h"
#include "sonveil/tts/frontend/japanese/japanese_number_reader.h"
#include "sonveil/text/unicode_text.h"

namespace sonveil::JapaneseCutlet {
namespace {

constexpr char32_t kFullWidthTilde = U'\uFF5E';
constexpr char32_t kWaveDash = U'\u301C';

}  // namespace

const std::map<char32_t, char32_t>& katakanaPhoneticExtensions() {
  static const std::map<char32_t, char32_t> m{
      {U'ㇰ', U'ク'}, {U'ㇱ', U'シ'}, {U'ㇲ', U'ス'}, {U'ㇳ', U'ト'}, {U'ㇴ', U'ヌ'}, {U'ㇵ', U'ハ'},
      {U'ㇶ', U'ヒ'}, {U'ㇷ', U'フ'}, {U'ㇸ', U'ヘ'}, {U'ㇹ', U'ホ'}, {U'ㇺ', U'ム'}, {U'ㇻ', U'ラ'},
      {U'ㇼ', U'リ'}, {U'ㇽ', U'ル'}, {U'ㇾ', U'レ'}, {U'ㇿ', U'ロ'}};
  return m;
}

bool isDecimalDigit(std::string_view character) {
  const std::u32string s = unicode::scalars(character);
  return s.size() == 1 && unicode::isDecimalNumeric(s[0]);
}

std::string foldingHalfWidthForms(std::string_view text) {
  const std::u32string s = unicode::scalars(text);
  std::string out;
  std::u32string pending;
  auto flush = [&] {
    if (pending.empty()) return;
    out += unicode::nfkc(unicode::utf8(pending));
    pending.clear();
  };
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char32_t c = s[i];
    if (c >= U'\uFF61' && c <= U'\uFF9F') {
      pending += c;
      continue;
    }
    flush();
    if (c == kFullWidthTilde && i + 1 < s.size() && unicode::isDecimalNumeric(s[i + 1])) {
      unicode::appendUtf8(out, kWaveDash);
    } else {
      unicode::appendUtf8(out, c);
    }
  }
  flush();
  return out;
}

std::string normalize(std::string_view text) {
  const std::vector<std::string> chars = unicode::characters(text);
  std::string first;
  for (std::size_t i = 0; i < chars.size(); ++i) {
    const std::u32string s = unicode::scalars(chars[i]);
    const bool dash = s.size() == 1 && (s[0] == kWaveDash || s[0] == kFullWidthTilde);
    if (dash && i + 1 < chars.size() && isDecimalDigit(chars[i + 1])) {
      first += "から";
      continue;
    }
    if (s.size() == 1) {
      if (auto it = katakanaPhoneticExtensions().find(s[0]); it != katakanaPhoneticExtensions().end()) {
        unicode::appendUtf8(first, it->second);
        continue;
      }
    }
    first += chars[i];
  }

  std::string out;
  std::string digits;
  auto flush = [&] {
    if (digits.empty()) return;
    out += ' ';
    out += JapaneseNumberReader::hiragana(digits);
    digits.clear();
  };
  for (const std::string& c : unicode::characters(unicode::nfkc(first))) {
    if (c.size() == 1 && c[0] >= '0' && c[0] <= '9') {
      digits += c;
      continue;
    }
    flush();
    out += c;
  }
  flush();
  return out;
}

}  // namespace sonveil::JapaneseCutlet
