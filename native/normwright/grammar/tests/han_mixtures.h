#pragma once

// Sentences mixed at random from the tokens Chinese and Japanese text holds (numbers in every
// grouping and width, signs, decimals, percentages, amounts of money, measures, dates, times,
// ranges, web addresses, words and marks), each checked for what must hold of any reading: it
// ends, every digit of the text is read (an address's too, its marks named), no sign of a
// currency, a percentage or a degree and no minus or range dash is left unread, and no currency's
// or unit's word is said twice in a row where the text wrote it once.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace normwright::grammar::testing {

struct MixtureWords {
  std::vector<std::string> words;     // words between the numbers
  std::vector<std::string> units;     // written after an amount
  std::vector<std::string> said;      // the currencies' and units' spoken words
};

inline std::string fullWidth(const std::string& ascii) {
  std::string out;
  for (const char c : ascii) {
    if (c >= '0' && c <= '9') out += std::string{'\xEF', '\xBC', static_cast<char>(0x90 + c - '0')};
    else out += c;
  }
  return out;
}

// Counts the texts that break a property, failing the test for each.
inline int checkMixtures(const char* language, std::string (*normalize)(std::string_view), const MixtureWords& pool,
                         int count) {
  uint64_t x = 97;
  const auto pick = [&](uint64_t n) {
    x = x * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<size_t>((x >> 33) % n);
  };
  const auto digits = [&](size_t least, size_t most) {
    std::string out(1, static_cast<char>('1' + pick(9)));
    for (size_t n = least + pick(most - least + 1); out.size() < n;) out += static_cast<char>('0' + pick(10));
    return out;
  };
  const auto grouped = [&](const std::string& d, const std::string& comma) {
    std::string out;
    for (size_t i = 0; i < d.size(); ++i) {
      if (i > 0 && (d.size() - i) % 3 == 0) out += comma;
      out += d[i];
    }
    return out;
  };
  const std::vector<std::string> signs = {"$", "¥", "￥", "€", "£", "＄"};
  const std::vector<std::string> dashes = {"-", "–", "—", "～", "〜", "~"};
  const std::vector<std::string> marks = {"，", "。", "、", "：", "（", "）", "“", "”", "「", "」", "…", " ", "\u00A0", "\n"};
  const std::string url = "https://example.com/a1/b2?id=34";
  int broken = 0;
  for (int t = 0; t < count; ++t) {
    std::string text;
    bool hasUrl = false;
    for (size_t pieces = 2 + pick(4); pieces > 0; --pieces) {
      text += pool.words[pick(pool.words.size())];
      if (pick(2) == 0) text += marks[pick(marks.size())];
      const std::string d = digits(1, 7);
      switch (pick(12)) {
        case 0: text += d; break;
        case 1: text += grouped(d, pick(2) ? "," : "，"); break;
        case 2: text += fullWidth(d); break;
        case 3: text += "-" + d.substr(0, 3) + "." + digits(1, 2); break;
        case 4: text += d.substr(0, 2) + (pick(2) ? "%" : "％"); break;
        case 5: text += signs[pick(signs.size())] + grouped(d, ","); break;
        case 6: text += d.substr(0, 4) + (pick(2) ? " " : "") + pool.units[pick(pool.units.size())]; break;
        case 7: text += std::to_string(1990 + pick(60)) + "年" + std::to_string(1 + pick(12)) + "月" + std::to_string(1 + pick(28)) + "日"; break;
        case 8: text += std::to_string(pick(24)) + ":" + std::to_string(10 + pick(50)); break;
        case 9: text += d.substr(0, 2) + dashes[pick(dashes.size())] + digits(2, 3); break;
        case 10:
          text += url;
          hasUrl = true;
          break;
        default: text += d.substr(0, 1) + "." + digits(1, 3) + "万"; break;
      }
    }
    text += pool.words[pick(pool.words.size())] + "。";
    std::string out;
    try {
      out = normalize(text);
    } catch (...) {
      ADD_FAILURE() << language << " threw: " << text;
      ++broken;
      continue;
    }
    const std::string& rest = out;
    if (hasUrl) {
      EXPECT_NE(rest.find("https"), std::string::npos) << language << " lost the address: " << text << "\n  " << out;
      EXPECT_EQ(rest.find("://"), std::string::npos)
          << language << " left the address's marks: " << text << "\n  " << out;
    }
    bool bad = out.empty();
    for (size_t i = 0; i < rest.size(); ++i) {
      if (rest[i] >= '0' && rest[i] <= '9') bad = true;
      if (rest.compare(i, 2, "\xEF\xBC") == 0 && i + 2 < rest.size() &&
          static_cast<unsigned char>(rest[i + 2]) >= 0x90 && static_cast<unsigned char>(rest[i + 2]) <= 0x99) bad = true;
    }
    // The generated minus signs and range dashes stand before or between numbers only: all read.
    for (const char* sign : {"%", "％", "$", "¥", "￥", "€", "£", "＄", "℃", "-", "–", "—", "～", "〜", "~"}) {
      if (rest.find(sign) != std::string::npos) bad = true;
    }
    for (const auto& word : pool.said) {
      if (out.find(word + word) != std::string::npos && text.find(word + word) == std::string::npos) bad = true;
    }
    if (bad) {
      ++broken;
      ADD_FAILURE() << language << ": " << text << "\n  read: " << out;
    }
  }
  return broken;
}

}  // namespace normwright::grammar::testing
