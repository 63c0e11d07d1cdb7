// Chinese and Japanese: number readings over the shared number-language grammars
// (cardinals, decimals, percentages).

#include <array>

#include "normwright/grammar/compiler/grammar_kit.h"

namespace normwright::grammar::compiler {
namespace {

using namespace builder;

std::string after(std::string_view prefix, const std::string& text) {
  std::string out(prefix);
  out += text;
  return out;
}

Rule digitsToWords(const std::vector<std::string>& words, std::string_view separator) {
  return spellDigits(words, separator);
}

// Leading zeros spelled one by one, then the rest (up to three digits) as a number.
Rule fractionAsNumber(const Rule& number, const std::string& zero) {
  const Rule zeros = cross("0", zero) + star(insert(" ") + cross("0", zero));
  return optimize((star(cross("0", zero + " ")) + compose(nonZeroDigit() + repeat(digit(), 0, 2), number)) |
                  zeros);
}

// Full-width digits as ASCII digits (Chinese and Japanese text uses both).
Rule asciiAndFullWidthDigits() {
  std::vector<Rule> forms{digit()};
  for (int d = 0; d < 10; ++d) {
    const std::string wide = {'\xEF', '\xBC', static_cast<char>(0x90 + d)};
    forms.push_back(cross(wide, std::string(1, static_cast<char>('0' + d))));
  }
  return optimize(unionOf(forms));
}

// --- Chinese ---------------------------------------------------------------------------------
const std::array<const char*, 10> kHanDigits = {"零", "一", "二", "三", "四", "五", "六", "七", "八", "九"};

std::string chineseGroup(uint64_t v, bool leading) {
  static const std::array<const char*, 4> kUnits = {"千", "百", "十", ""};
  const std::array<uint64_t, 4> d = {v / 1000, v / 100 % 10, v / 10 % 10, v % 10};
  std::string out;
  bool started = false, pendingZero = false;
  for (size_t i = 0; i < 4; ++i) {
    if (d[i] == 0) {
      pendingZero = started;
      continue;
    }
    if (pendingZero) out += "零";
    pendingZero = false;
    // "十五", not "一十五", at the head of a number.
    if (!(i == 2 && d[i] == 1 && leading && !started)) out += kHanDigits[d[i]];
    out += kUnits[i];
    started = true;
  }
  return out;
}

// Chinese and Japanese: Han numerals, full-width digits, no spaces between words.
NumberLanguage hanNumerals(std::string code, const NumberSystem& system) {
  NumberLanguage l;
  l.code = std::move(code);
  l.number = groupedNumber(system);
  l.zero = "零";
  l.digitNames = {kHanDigits.begin(), kHanDigits.end()};
  l.digitForms = asciiAndFullWidthDigits();
  l.thousandsSeparators = {","};
  l.decimalMark = ".";
  l.fraction = digitsToWords({kHanDigits.begin(), kHanDigits.end()}, "");
  l.pointWord = "点";
  l.separator = "";
  l.wordsWithoutDigits = true;
  return l;
}

std::vector<Archive> chinese() {
  static const std::array<const char*, 3> kScales = {"", "万", "亿"};
  NumberSystem s;
  s.groupDigits = {4, 4, 4};
  s.top = [](uint64_t v, int level) { return chineseGroup(v, true) + kScales[level]; };
  s.lower = [](uint64_t v, int level) -> std::string {
    if (v == 0) return "";
    return std::string(v < 1000 ? "零" : "") + chineseGroup(v, false) + kScales[level];
  };
  s.gapWord = "零";
  NumberLanguage l = hanNumerals("zh", s);
  l.minus = "负";
  l.percentBefore = "百分之";
  return buildNumberLanguage(l);
}

// --- Japanese --------------------------------------------------------------------------------
std::string japaneseGroup(uint64_t v, bool beforeScale) {
  static const std::array<const char*, 4> kUnits = {"千", "百", "十", ""};
  const std::array<uint64_t, 4> d = {v / 1000, v / 100 % 10, v / 10 % 10, v % 10};
  std::string out;
  for (size_t i = 0; i < 4; ++i) {
    if (d[i] == 0) continue;
    // "百", "十" and "千" stand alone for one of them; "一千万" keeps its "一".
    const bool silentOne = d[i] == 1 && i < 3 && !(i == 0 && beforeScale);
    if (!silentOne) out += kHanDigits[d[i]];
    out += kUnits[i];
  }
  return out;
}

std::vector<Archive> japanese() {
  static const std::array<const char*, 3> kScales = {"", "万", "億"};
  NumberSystem s;
  s.groupDigits = {4, 4, 4};
  s.top = [](uint64_t v, int level) { return japaneseGroup(v, level > 0) + kScales[level]; };
  s.lower = [](uint64_t v, int level) -> std::string {
    return v == 0 ? "" : japaneseGroup(v, level > 0) + kScales[level];
  };
  NumberLanguage l = hanNumerals("ja", s);
  l.minus = "マイナス";
  l.percentAfter = "パーセント";
  return buildNumberLanguage(l);
}

}  // namespace

std::vector<Archive> buildChinese() { return chinese(); }
std::vector<Archive> buildJapanese() { return japanese(); }

}  // namespace normwright::grammar::compiler
