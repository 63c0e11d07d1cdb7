#include <algorithm>
#include <unordered_map>

#include "sonveil/tts/frontend/japanese/japanese_cutlet.h"
#include "sonveil/text/unicode_text.h"

namespace sonveil::JapaneseCutlet {
namespace {

using Table = std::vector<std::pair<std::string, std::string>>;

const std::unordered_map<std::string, std::string>& tableMap() {
  static const std::unordered_map<std::string, std::string> m(kanaTable().begin(), kanaTable().end());
  return m;
}

std::optional<std::string> valueOf(const std::string& key) {
  const auto it = tableMap().find(key);
  if (it == tableMap().end()) return std::nullopt;
  return it->second;
}

bool isMember(const std::vector<std::string>& set, const std::string& c) {
  return std::find(set.begin(), set.end(), c) != set.end();
}

// The moraic nasal assimilates to the place of the next kana.
std::string nasal(const std::optional<std::string>& next) {
  const std::string value = next ? valueOf(*next).value_or("") : "";
  if (value.empty()) return "ɴ";
  const std::string first = unicode::characters(value).front();
  if (first == "m" || first == "p" || first == "b") return "m";
  if (first == "k" || first == "ɡ") return "ŋ";
  if (first == "ɲ" || first == "ʨ" || first == "ʥ") return "ɲ";
  if (first == "n" || first == "t" || first == "d" || first == "ɾ" || first == "z") return "n";
  return "ɴ";
}

bool isAscii(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

const Table& kanaTable() {
  static const Table t{
      {"ぁ", "a"},    {"あ", "a"},    {"ぃ", "i"},    {"い", "i"},    {"ぅ", "ɯ"},    {"う", "ɯ"},
      {"ぇ", "e"},    {"え", "e"},    {"ぉ", "o"},    {"お", "o"},    {"か", "ka"},   {"が", "ɡa"},
      {"き", "kʲi"},  {"ぎ", "ɡʲi"},  {"く", "kɯ"},   {"ぐ", "ɡɯ"},   {"け", "ke"},   {"げ", "ɡe"},
      {"こ", "ko"},   {"ご", "ɡo"},   {"さ", "sa"},   {"ざ", "ʣa"},   {"し", "ɕi"},   {"じ", "ʥi"},
      {"す", "sɨ"},   {"ず", "zɨ"},   {"せ", "se"},   {"ぜ", "ʣe"},   {"そ", "so"},   {"ぞ", "ʣo"},
      {"た", "ta"},   {"だ", "da"},   {"ち", "ʨi"},   {"ぢ", "ʥi"},   {"つ", "ʦɨ"},   {"づ", "zɨ"},
      {"て", "te"},   {"で", "de"},   {"と", "to"},   {"ど", "do"},   {"な", "na"},   {"に", "ɲi"},
      {"ぬ", "nɯ"},   {"ね", "ne"},   {"の", "no"},   {"は", "ha"},   {"ば", "ba"},   {"ぱ", "pa"},
      {"ひ", "çi"},   {"び", "bʲi"},  {"ぴ", "pʲi"},  {"ふ", "ɸɯ"},   {"ぶ", "bɯ"},   {"ぷ", "pɯ"},
      {"へ", "he"},   {"べ", "be"},   {"ぺ", "pe"},   {"ほ", "ho"},   {"ぼ", "bo"},   {"ぽ", "po"},
      {"ま", "ma"},   {"み", "mʲi"},  {"む", "mɯ"},   {"め", "me"},   {"も", "mo"},   {"ゃ", "ja"},
      {"や", "ja"},   {"ゅ", "jɯ"},   {"ゆ", "jɯ"},   {"ょ", "jo"},   {"よ", "jo"},   {"ら", "ɾa"},
      {"り", "ɾʲi"},  {"る", "ɾɯ"},   {"れ", "ɾe"},   {"ろ", "ɾo"},   {"ゎ", "βa"},   {"わ", "βa"},
      {"ゐ", "i"},    {"ゑ", "e"},    {"を", "o"},    {"ゔ", "vɯ"},   {"ゕ", "ka"},   {"ゖ", "ke"},
      {"ヷ", "va"},   {"ヸ", "vʲi"},  {"ヹ", "ve"},   {"ヺ", "vo"},   {"いぇ", "je"}, {"うぃ", "βi"},
      {"うぇ", "βe"}, {"うぉ", "βo"}, {"きぇ", "kʲe"}, {"きゃ", "kʲa"}, {"きゅ", "kʲɨ"}, {"きょ", "kʲo"},
      {"ぎゃ", "ɡʲa"}, {"ぎゅ", "ɡʲɨ"}, {"ぎょ", "ɡʲo"}, {"くぁ", "kᵝa"}, {"くぃ", "kᵝi"}, {"くぇ", "kᵝe"},
      {"くぉ", "kᵝo"}, {"ぐぁ", "ɡᵝa"}, {"ぐぃ", "ɡᵝi"}, {"ぐぇ", "ɡᵝe"}, {"ぐぉ", "ɡᵝo"}, {"しぇ", "ɕe"},
      {"しゃ", "ɕa"}, {"しゅ", "ɕɨ"}, {"しょ", "ɕo"}, {"じぇ", "ʥe"}, {"じゃ", "ʥa"}, {"じゅ", "ʥɨ"},
      {"じょ", "ʥo"}, {"ちぇ", "ʨe"}, {"ちゃ", "ʨa"}, {"ちゅ", "ʨɨ"}, {"ちょ", "ʨo"}, {"ぢゃ", "ʥa"},
      {"ぢゅ", "ʥɨ"}, {"ぢょ", "ʥo"}, {"つぁ", "ʦa"}, {"つぃ", "ʦʲi"}, {"つぇ", "ʦe"}, {"つぉ", "ʦo"},
      {"てぃ", "tʲi"}, {"てゅ", "tʲɨ"}, {"でぃ", "dʲi"}, {"でゅ", "dʲɨ"}, {"とぅ", "tɯ"}, {"どぅ", "dɯ"},
      {"にぇ", "ɲe"}, {"にゃ", "ɲa"}, {"にゅ", "ɲɨ"}, {"にょ", "ɲo"}, {"ひぇ", "çe"}, {"ひゃ", "ça"},
      {"ひゅ", "çɨ"}, {"ひょ", "ço"}, {"びゃ", "bʲa"}, {"びゅ", "bʲɨ"}, {"びょ", "bʲo"}, {"ぴゃ", "pʲa"},
      {"ぴゅ", "pʲɨ"}, {"ぴょ", "pʲo"}, {"ふぁ", "ɸa"}, {"ふぃ", "ɸʲi"}, {"ふぇ", "ɸe"}, {"ふぉ", "ɸo"},
      {"ふゅ", "ɸʲɨ"}, {"ふょ", "ɸʲo"}, {"みゃ", "mʲa"}, {"みゅ", "mʲɨ"}, {"みょ", "mʲo"}, {"りゃ", "ɾʲa"},
      {"りゅ", "ɾʲɨ"}, {"りょ", "ɾʲo"}, {"ゔぁ", "va"}, {"ゔぃ", "vʲi"}, {"ゔぇ", "ve"}, {"ゔぉ", "vo"},
      {"ゔゅ", "bʲɨ"}, {"ゔょ", "bʲo"}, {"。", "."},   {"、", ","},   {"？", "?"},   {"！", "!"},
      {"「", "“"},    {"」", "”"},    {"『", "“"},    {"』", "”"},    {"：", ":"},   {"；", ";"},
      {"（", "("},    {"）", ")"},    {"《", "("},    {"》", ")"},    {"【", "["},   {"】", "]"},
      {"・", " "},    {"，", ","},   {"～", "—"},    {"〜", "—"},    {"—", "—"},    {"«", "“"},
      {"»", "”"},     {"\u309A", ""}, {"\u3099", ""},
  };
  return t;
}

const std::vector<std::string>& sutegana() {
  static const std::vector<std::string> s{"ゃ", "ゅ", "ょ", "ぁ", "ぃ", "ぅ", "ぇ", "ぉ"};
  return s;
}

const std::vector<std::string>& odoriji() {
  static const std::vector<std::string> s{"〃", "々", "ゝ", "ゞ", "ヽ", "ヾ"};
  return s;
}

std::string katakanaToHiragana(std::string_view text) {
  std::u32string s = unicode::scalars(text);
  for (char32_t& c : s) {
    if (c >= U'\u30A1' && c <= U'\u30F6') c -= 0x60;
  }
  return unicode::utf8(s);
}

std::string singleMapping(const std::optional<std::string>& previous, const std::string& current,
                          const std::optional<std::string>& next) {
  static const std::vector<std::string> plainRow = unicode::characters("かきくけこさしすせそたちつてとはひふへほ");
  static const std::vector<std::string> voicedRow = unicode::characters("がぎぐげござじずぜぞだぢづでどばびぶべぼ");

  if (isMember(odoriji(), current)) {
    if (current == "ゝ" || current == "ヽ") return previous.value_or("");
    if (current == "ゞ" || current == "ヾ") {
      if (!previous) return "";
      const auto it = std::find(plainRow.begin(), plainRow.end(), *previous);
      if (it == plainRow.end()) return "";
      return valueOf(voicedRow[static_cast<std::size_t>(it - plainRow.begin())]).value_or("");
    }
    return "";
  }
  if (previous) {
    if (auto pair = valueOf(*previous + current)) return *pair;
  }
  if (next) {
    if (valueOf(current + *next)) return "";  // the combination is produced at the next kana
    if (isMember(sutegana(), *next)) {
      if (current == "っ") return "";
      return unicode::droppingLastCharacter(valueOf(current).value_or("")) + valueOf(*next).value_or("");
    }
  }
  if (isMember(sutegana(), current)) return "";
  if (current == "ー") return "\u02D0";
  if (current == "っ") return "\u0294";
  if (current == "ん") return nasal(next);
  return valueOf(current).value_or("");
}

std::string romajiWord(const Word& word) {
  if (isAscii(word.surface)) return word.surface;
  std::string out;
  if (word.charType == 3) {
    for (const std::string& c : unicode::characters(word.surface)) out += valueOf(c).value_or(c);
    return out;
  }
  if (word.charType == 6) {
    const std::vector<std::string> chars = unicode::characters(word.hira);
    for (std::size_t i = 0; i < chars.size(); ++i) {
      const std::optional<std::string> previous = i > 0 ? std::optional(chars[i - 1]) : std::nullopt;
      const std::optional<std::string> next = i + 1 < chars.size() ? std::optional(chars[i + 1]) : std::nullopt;
      out += singleMapping(previous, chars[i], next);
    }
  }
  return out;
}

}  // namespace sonveil::JapaneseCutlet
