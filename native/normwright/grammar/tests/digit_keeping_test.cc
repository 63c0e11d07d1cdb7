#include <gtest/gtest.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "normwright/grammar/grammar_set.h"

namespace normwright::grammar {
namespace {
namespace digit_keeping_test {

// A digit run or a word of a text.
struct Atom {
  std::string text;
  bool digits = false;
  bool operator==(const Atom& o) const { return text == o.text; }
};

// Han and kana are written without spaces: each character is a word of its own.
bool unspaced(UChar32 c) {
  return (c >= 0x3040 && c <= 0x30FF) || (c >= 0x3400 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) ||
         c >= 0x20000;
}

bool letter(UChar32 c) { return (U_GET_GC_MASK(c) & (U_GC_L_MASK | U_GC_M_MASK)) != 0; }

// Runs of ASCII digits and words (runs of letters with their combining marks, or one Han or kana
// character); white space, marks and symbols are left out.
std::vector<Atom> atoms(std::string_view text) {
  std::vector<Atom> out;
  const auto* s = reinterpret_cast<const uint8_t*>(text.data());
  const auto n = static_cast<int32_t>(text.size());
  int32_t at = 0;
  while (at < n) {
    const int32_t begin = at;
    UChar32 c;
    U8_NEXT(s, at, n, c);
    if (c >= '0' && c <= '9') {
      while (at < n && s[at] >= '0' && s[at] <= '9') ++at;
      out.push_back({std::string(text.substr(begin, at - begin)), true});
    } else if (c >= 0 && letter(c)) {
      if (!unspaced(c)) {
        for (int32_t next = at; at < n; at = next) {
          U8_NEXT(s, next, n, c);
          if (c < 0 || !letter(c) || unspaced(c)) break;
        }
      }
      out.push_back({std::string(text.substr(begin, at - begin)), false});
    }
  }
  return out;
}

// How many changes between the input and the output drop a digit run. Equal atoms of both are
// aligned in order; what lies between two aligned atoms is one change. A digit run of the input
// is kept when it is aligned (written as it was) or when its change writes a word (it was read).
// The alignment holds as many words as any can, so that a word left alone in the output ("a 5 b"
// read "a b") leaves the digits between without a word; of those alignments the one that keeps
// most is taken, so that a word the reading shares with the input ("日" in "13日 1975-11-20") or
// digits a reading keeps ("004" read "00 four") cannot take the words of another change.
int droppedDigitRuns(std::string_view input, std::string_view output) {
  const std::vector<Atom> a = atoms(input), b = atoms(output);
  const size_t n = a.size(), m = b.size();
  // State of the open change: bit 1, a digit run of the input is in it; bit 2, it writes a word.
  // Score of the rest from (i, j): aligned words, then minus the changes that drop digits.
  using Score = std::pair<int, int>;
  std::vector<Score> best((n + 1) * (m + 1) * 4);
  const auto at = [&](size_t i, size_t j, int s) -> Score& { return best[(i * (m + 1) + j) * 4 + s]; };
  const auto drops = [](int s) { return s == 1 ? 1 : 0; };
  for (size_t i = n + 1; i-- > 0;) {
    for (size_t j = m + 1; j-- > 0;) {
      for (int s = 0; s < 4; ++s) {
        Score score = i == n && j == m ? Score{0, -drops(s)} : Score{-1, 0};
        if (i < n && j < m && a[i] == b[j]) {
          const Score& rest = at(i + 1, j + 1, 0);
          score = std::max(score, Score{rest.first + (a[i].digits ? 0 : 1), rest.second - drops(s)});
        }
        if (i < n) score = std::max(score, at(i + 1, j, s | (a[i].digits ? 1 : 0)));
        if (j < m) score = std::max(score, at(i, j + 1, s | (b[j].digits ? 0 : 2)));
        at(i, j, s) = score;
      }
    }
  }
  return -at(0, 0, 0).second;
}

TEST(DigitKeeping, TheCheckTellsReadAndKeptDigitsFromDroppedOnes) {
  struct Case {
    const char* input;
    const char* output;
    int dropped;
  };
  const std::vector<Case> cases = {
      {"a 5 b", "a five b", 0},
      {"x 12 y", "x 12 y", 0},
      {"1,000,000", "one million", 0},
      {"2024年", "二千二十四年", 0},
      {"13日, 1975-11-20", "十三日, 千九百七十五年十一月二十日", 0},
      {"5 किमी", "पाँच किलोमीटर", 0},
      {"004 l 94.00", "00 four liters ninety four point zero zero", 0},
      {"a 5 b", "a b", 1},
      {"5 km", "km", 1},
      {"$5 and 7 €", "and seven euros", 1},
      {"pay 5 now 6 x", "pay now x", 2},
      {"1234", "12 34", 1},
      {"7", "", 1},
  };
  for (const auto& c : cases) EXPECT_EQ(droppedDigitRuns(c.input, c.output), c.dropped) << c.input;
}

// Generated text with numbers: signs, currencies and units on either side, marks around,
// unusual white space and a few words of other scripts.
class Texts {
 public:
  explicit Texts(uint32_t seed) : random_(seed) {}

  std::string next() {
    std::string text = below(8) == 0 ? pick(spaces_) : "";
    const size_t items = 1 + below(3);
    for (size_t i = 0; i < items; ++i) {
      if (i > 0) text += pick(joins_);
      text += item();
    }
    if (below(4) == 0) text += pick(marks_);
    return text;
  }

 private:
  // Plain modulo over the engine's own output: the same texts with every standard library.
  size_t below(size_t n) { return random_() % n; }
  const std::string& pick(const std::vector<std::string>& from) { return from[below(from.size())]; }
  // A number of 1 up to `most` digits.
  std::string digits(size_t most) {
    uint32_t limit = 10;
    for (size_t more = below(most); more > 0; --more) limit *= 10;
    return std::to_string(random_() % limit);
  }

  std::string grouped(const std::string& separator) {
    std::string plain = digits(7), out;
    for (size_t i = 0; i < plain.size(); ++i) {
      if (i > 0 && (plain.size() - i) % 3 == 0) out += separator;
      out += plain[i];
    }
    return out;
  }

  std::string number() {
    const std::string two = std::to_string(10 + below(90));
    switch (below(16)) {
      case 0: return grouped(",");
      case 1: return grouped(".");
      case 2: return grouped(" ");
      case 3: return digits(6) + "." + two;
      case 4: return digits(6) + "," + two;
      case 5: return "-" + digits(5);
      case 6: return "+" + digits(5);
      case 7: return grouped(",") + "." + digits(3);
      case 8: return "00" + digits(4);
      case 9: return digits(5) + ".00";
      case 10: return std::to_string(1 + below(28)) + "/" + std::to_string(1 + below(12)) + "/" + std::to_string(1900 + below(200));
      case 11: return std::to_string(below(24)) + ":" + two;
      case 12: return std::to_string(1 + below(9)) + "/" + std::to_string(2 + below(98));
      case 13: return digits(4) + pick(ordinalEnds_);
      case 14: return digits(3) + "-" + digits(3);
      default: return digits(7);
    }
  }

  std::string item() {
    const std::string n = number();
    const std::string gap = below(2) == 0 ? "" : pick(spaces_);
    switch (below(9)) {
      case 0:
      case 1: return n + gap + pick(currencies_);
      case 2: return pick(currencies_) + gap + n;
      case 3:
      case 4: return n + gap + pick(units_);
      case 5: return pick(marks_) + n + pick(marks_);
      case 6: return pick(words_) + n;
      default: return n;
    }
  }

  std::mt19937 random_;
  const std::vector<std::string> currencies_ = {"$", "€", "£", "¥", "₹", "₩", "₽", "¢", "CHF", "USD", "EUR",
                                                "GBP", "JPY", "INR", "Rs.", "元", "円", "US$", "R$", "kr"};
  const std::vector<std::string> units_ = {"%", "km", "m", "cm", "kg", "g", "l", "ml", "h", "min", "s",
                                           "°C", "°F", "°", "km/h", "mph", "m²", "km³", "ft", "lb", "kWh",
                                           "Hz", "GB", "MB", "dB", "million", "Mio.", "lakh", "किमी", "公里", "个"};
  const std::vector<std::string> marks_ = {".", ",", ";", ":", "!", "?", "(", ")", "\"", "'", "-", "/",
                                           "…", "#", "*", "+", "=", "«", "»", "¿", "。", "、", "！", "「", "」"};
  const std::vector<std::string> ordinalEnds_ = {"st", "nd", "rd", "th", "º", "ª", "er", "e", ".", "ème"};
  const std::vector<std::string> words_ = {"covid-", "x", "Nr ", "No.", "第", "p", "iPhone ", "कक्षा ", "の", "A-"};
  const std::vector<std::string> spaces_ = {" ", "  ", "\t", "\u00a0", "\u202f", "\u3000", "\u2009"};
  const std::vector<std::string> joins_ = {" ", ", ", " and ", " y ", " und ", " et ", " और ", " の ", "; ", " - ",
                                           "\t", "\u3000", " zz "};
};

// Every ASCII digit of the input is either read (a word stands in its place) or still written in
// the output: no reading drops one, whatever the language, sign, unit or spacing.
TEST(DigitKeeping, EveryDigitIsReadOrKeptInEachLanguage) {
  Texts texts(20240611);
  for (const char* code : {"en", "es", "de", "fr", "hi", "ja", "zh"}) {
    const LanguageGrammars* grammars = grammarsFor(code);
    ASSERT_NE(grammars, nullptr);
    for (int i = 0; i < 300; ++i) {
      const std::string text = texts.next();
      const std::string spoken = grammars->normalize(text);
      EXPECT_EQ(droppedDigitRuns(text, spoken), 0) << code << ": \"" << text << "\" -> \"" << spoken << "\"";
    }
  }
}

}  // namespace digit_keeping_test
}  // namespace
}  // namespace normwright::grammar
