#include "sonveil/tts/frontend/japanese/japanese_number_reader.h"

#include <algorithm>
#include <map>
#include <vector>

namespace sonveil::JapaneseNumberReader {
namespace {

using Digits = std::string_view;  // ASCII digits

const std::map<std::string, std::string, std::less<>>& table() {
  static const std::map<std::string, std::string, std::less<>> t{
      {".", "てん"},      {"0", "ゼロ"},       {"1", "いち"},        {"2", "に"},         {"3", "さん"},
      {"4", "よん"},      {"5", "ご"},         {"6", "ろく"},        {"7", "なな"},       {"8", "はち"},
      {"9", "きゅう"},    {"10", "じゅう"},    {"100", "ひゃく"},    {"1000", "せん"},    {"10000", "まん"},
      {"100000000", "おく"}, {"300", "さんびゃく"}, {"600", "ろっぴゃく"}, {"800", "はっぴゃく"},
      {"3000", "さんぜん"}, {"8000", "はっせん"}, {"01000", "いっせん"}};
  return t;
}

std::string r(std::string_view key) {
  const auto it = table().find(key);
  return it == table().end() ? std::string() : it->second;
}

std::string joined(std::initializer_list<std::string> parts) {
  std::string out;
  for (const std::string& p : parts) {
    if (!out.empty()) out += ' ';
    out += p;
  }
  return out;
}

std::string two(Digits d) {
  if (d[0] == '0') return r(d.substr(1, 1));
  if (d == "10") return r("10");
  if (d[0] == '1') return joined({r("10"), r(d.substr(1, 1))});
  if (d[1] == '0') return joined({r(d.substr(0, 1)), r("10")});
  return joined({r(d.substr(0, 1)), r("10"), r(d.substr(1, 1))});
}

std::string three(Digits d) {
  std::string hundreds;
  switch (d[0]) {
    case '1': hundreds = r("100"); break;
    case '3': hundreds = r("300"); break;
    case '6': hundreds = r("600"); break;
    case '8': hundreds = r("800"); break;
    default: hundreds = joined({r(d.substr(0, 1)), r("100")});
  }
  if (d[1] == '0' && d[2] == '0') return hundreds;
  if (d[1] == '0') return joined({hundreds, r(d.substr(2, 1))});
  return joined({hundreds, two(d.substr(1))});
}

std::string four(Digits d, bool standalone) {
  if (d == "0000") return "";
  if (d[0] == '0') {
    const Digits rest = d.substr(std::min(d.find_first_not_of('0'), d.size()));
    if (rest.size() == 3) return three(rest);
    if (rest.size() == 2) return two(rest);
    return r(rest);
  }
  std::string thousands;
  switch (d[0]) {
    case '1': thousands = r(standalone ? "1000" : "01000"); break;
    case '3': thousands = r("3000"); break;
    case '8': thousands = r("8000"); break;
    default: thousands = joined({r(d.substr(0, 1)), r("1000")});
  }
  if (d[1] == '0') {
    if (d[2] == '0' && d[3] == '0') return thousands;
    return joined({thousands, two(d.substr(2))});
  }
  return joined({thousands, three(d.substr(1))});
}

std::string longNumber(Digits d) {
  const Digits high = d.substr(0, d.size() - 4);
  const Digits low = d.substr(d.size() - 4);
  std::string head;
  switch (high.size()) {
    case 1: head = joined({r(high), r("10000")}); break;
    case 2: head = joined({two(high), r("10000")}); break;
    case 3: head = joined({three(high), r("10000")}); break;
    case 4: head = joined({four(high, false), r("10000")}); break;
    default: {
      const Digits mid = high.substr(1);
      head = joined({r(high.substr(0, 1)), r("100000000"), four(mid, false)});
      if (mid != "0000") head = joined({head, r("10000")});
    }
  }
  return joined({head, four(low, false)});
}

std::string convert(Digits d) {
  switch (d.size()) {
    case 1: return r(d);
    case 2: return two(d);
    case 3: return three(d);
    case 4: return four(d, true);
    default: return longNumber(d);
  }
}

}  // namespace

std::string hiragana(std::string_view text) {
  std::string digits(text);
  std::erase(digits, ',');
  if (digits.empty()) return "";
  if (digits.size() > 9) {
    std::string out;
    for (char c : digits) out += r(std::string_view(&c, 1));
    return out;
  }
  std::string_view d = digits;
  while (d.size() > 1 && d.front() == '0') d.remove_prefix(1);
  std::string out = convert(d);
  std::erase(out, ' ');
  return out;
}

}  // namespace sonveil::JapaneseNumberReader
