#include "sonveil/tts/kokoro/mandarin/mandarin_bopomofo_map.h"

#include <array>

namespace sonveil::MandarinBopomofoMap {
namespace {

// Prefix-match order: two-letter initials first.
constexpr std::array<std::string_view, 21> kInitials = {"zh", "ch", "sh", "b", "p", "m", "f", "d", "t", "n", "l",
                                                        "g",  "k",  "h",  "j", "q", "x", "r", "z", "c", "s"};

// Zero-initial y/w spellings to their underlying finals.
const Map& zeroInitialForms() {
  static const Map map = {
      {"yi", "i"},     {"ya", "ia"},     {"ye", "ie"},     {"yao", "iao"},   {"you", "iou"},  {"yan", "ian"},
      {"yin", "in"},   {"yang", "iang"}, {"ying", "ing"},  {"yong", "iong"}, {"wu", "u"},     {"wa", "ua"},
      {"wo", "uo"},    {"wai", "uai"},   {"yue", "ve"},    {"yun", "vn"},    {"wei", "uei"},  {"wan", "uan"},
      {"wen", "uen"},  {"wang", "uang"}, {"weng", "ueng"}, {"yu", "v"},      {"yuan", "van"},
  };
  return map;
}

std::string normalizePinyinForLookup(std::string_view syllable) {
  const auto it = zeroInitialForms().find(std::string(syllable));
  return it == zeroInitialForms().end() ? std::string(syllable) : it->second;
}

std::pair<std::string, std::string> splitInitialFinal(const std::string& pinyin) {
  for (std::string_view initial : kInitials) {
    if (pinyin.starts_with(initial)) return {std::string(initial), pinyin.substr(initial.size())};
  }
  return {"", pinyin};
}

// zi/ci/si and zhi/chi/shi/ri carry the apical vowels, not i.
std::string sibilantIFix(const std::string& initial, const std::string& final) {
  if (final != "i") return final;
  if (initial == "z" || initial == "c" || initial == "s") return "ii";
  if (initial == "zh" || initial == "ch" || initial == "sh" || initial == "r") return "iii";
  return final;
}

}  // namespace

const Map& initialMap() {
  static const Map map = {
      {"b", "ㄅ"}, {"p", "ㄆ"}, {"m", "ㄇ"}, {"f", "ㄈ"}, {"d", "ㄉ"},  {"t", "ㄊ"},  {"n", "ㄋ"},
      {"l", "ㄌ"}, {"g", "ㄍ"}, {"k", "ㄎ"}, {"h", "ㄏ"}, {"j", "ㄐ"},  {"q", "ㄑ"},  {"x", "ㄒ"},
      {"zh", "ㄓ"}, {"ch", "ㄔ"}, {"sh", "ㄕ"}, {"r", "ㄖ"}, {"z", "ㄗ"}, {"c", "ㄘ"}, {"s", "ㄙ"},
  };
  return map;
}

const Map& finalMap() {
  static const Map map = {
      {"a", "ㄚ"},    {"o", "ㄛ"},    {"e", "ㄜ"},   {"ie", "ㄝ"},   {"ai", "ㄞ"},   {"ei", "ㄟ"},
      {"ao", "ㄠ"},   {"ou", "ㄡ"},   {"an", "ㄢ"},  {"en", "ㄣ"},   {"ang", "ㄤ"},  {"eng", "ㄥ"},
      {"er", "ㄦ"},   {"i", "ㄧ"},    {"u", "ㄨ"},   {"v", "ㄩ"},    {"ii", "ㄭ"},   {"iii", "十"},
      {"ve", "月"},   {"ia", "压"},   {"ian", "言"}, {"iang", "阳"}, {"iao", "要"},  {"in", "阴"},
      {"ing", "应"},  {"iong", "用"}, {"iou", "又"}, {"ong", "中"},  {"ua", "穵"},   {"uai", "外"},
      {"uan", "万"},  {"uang", "王"}, {"uei", "为"}, {"uen", "文"},  {"ueng", "瓮"}, {"uo", "我"},
      {"van", "元"},  {"vn", "云"},
  };
  return map;
}

const std::unordered_set<std::string>& allowedPunctuation() {
  static const std::unordered_set<std::string> set = {
      ";", ":", ",", ".", "!", "?", "/", "\u2014", "\u2026", "\"", "(", ")", "\u201C", "\u201D", " ",
  };
  return set;
}

std::optional<std::string> encode(std::string_view syllable, int tone, bool erhua) {
  if (syllable.empty()) return std::nullopt;
  auto [initial, final] = splitInitialFinal(normalizePinyinForLookup(syllable));
  final = sibilantIFix(initial, final);
  if ((initial == "j" || initial == "q" || initial == "x") && final.starts_with('u')) final[0] = 'v';
  if (!initial.empty()) {
    if (final == "ui") {
      final = "uei";
    } else if (final == "un") {
      final = "uen";
    } else if (final == "iu") {
      final = "iou";
    }
  }

  std::string out;
  if (!initial.empty()) out += initialMap().at(initial);
  if (!final.empty()) {
    const auto it = finalMap().find(final);
    if (it == finalMap().end()) return std::nullopt;
    out += it->second;
  }
  if (erhua) out += finalMap().at("er");
  if (tone >= 1 && tone <= 5) out += static_cast<char>('0' + tone);
  if (out.empty()) return std::nullopt;
  return out;
}

}  // namespace sonveil::MandarinBopomofoMap
