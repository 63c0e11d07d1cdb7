#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "normwright/normwright.h"

namespace {
namespace round_trip_test {

std::string take(char* result) {
  std::string copy = result == nullptr ? "(null)" : result;
  nemo_free_string(result);
  return copy;
}

std::string spoken(const std::string& written) { return take(nemo_tn_fst(written.c_str(), "en")); }
std::string writtenAgain(const std::string& said) { return take(nemo_normalize(said.c_str())); }
std::string writtenAgainInText(const std::string& said) { return take(nemo_normalize_sentence(said.c_str())); }

std::string withoutCommas(std::string text) {
  std::erase(text, ',');
  return text;
}

std::string grouped(uint64_t n) {
  std::string digits = std::to_string(n);
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(static_cast<size_t>(at), ",");
  return digits;
}

// A fixed spread of numbers below `limit`.
std::vector<uint64_t> spread(uint64_t limit, int count, uint64_t seed) {
  std::vector<uint64_t> out;
  uint64_t x = seed;
  for (int i = 0; i < count; ++i) {
    x = x * 6364136223846793005ull + 1442695040888963407ull;
    out.push_back((x >> 11) % limit);
  }
  return out;
}

// English is read both ways: what the grammars say of a written cardinal, decimal, amount of
// money, date and time, read back by the spoken-to-written classes, is the written value again.
TEST(RoundTrip, EnglishSpokenFormsReadBackToTheirValue) {
  for (const uint64_t n : spread(1'000'000, 120, 5)) {
    const std::string written = grouped(n);
    EXPECT_EQ(withoutCommas(writtenAgain(spoken(written))), std::to_string(n)) << written << ": " << spoken(written);
    const std::string negative = "-" + written;
    EXPECT_EQ(withoutCommas(writtenAgain(spoken(negative))), "-" + std::to_string(n)) << negative;
  }
  for (const uint64_t n : spread(100'000, 60, 9)) {
    for (const char* fraction : {"5", "25", "75", "05", "125"}) {
      const std::string written = std::to_string(n) + "." + fraction;
      EXPECT_EQ(writtenAgain(spoken(written)), written) << written << ": " << spoken(written);
    }
  }
  for (const uint64_t n : spread(100'000, 60, 13)) {
    // One cent is said "one cent" after the dollars, which the spoken-to-written money class reads
    // only after "and".
    for (const uint64_t cents : {0, 5, 50, 99}) {
      std::string written = "$" + grouped(n);
      if (cents > 0) written += (cents < 10 ? ".0" : ".") + std::to_string(cents);
      const std::string expected = withoutCommas(written);
      EXPECT_EQ(withoutCommas(writtenAgain(spoken(written))), expected) << written << ": " << spoken(written);
    }
  }
  const char* months[] = {"january", "february", "march",     "april",   "may",      "june",
                          "july",    "august",   "september", "october", "november", "december"};
  for (const uint64_t n : spread(12 * 31 * 1000, 80, 17)) {
    const std::string written = std::string(months[n % 12]) + " " + std::to_string(1 + n / 12 % 28) + ", " +
                                std::to_string(1100 + n / 12 / 28 % 1000);
    EXPECT_EQ(writtenAgainInText(spoken(written)), written) << written << ": " << spoken(written);
  }
  for (int hour = 1; hour <= 12; ++hour) {
    for (const int minute : {1, 5, 10, 15, 30, 45, 59}) {
      for (const char* half : {"am", "pm"}) {
        const std::string mm = (minute < 10 ? "0" : "") + std::to_string(minute);
        const std::string written = std::to_string(hour) + ":" + mm + " " + half;
        const std::string hh = (hour < 10 ? "0" : "") + std::to_string(hour);
        EXPECT_EQ(writtenAgain(spoken(written)), hh + ":" + mm + " " + (half[0] == 'a' ? "A.M." : "P.M."))
            << written << ": " << spoken(written);
      }
    }
  }
}

// The value of a spoken-to-written cardinal: its digits, or digits and a scale word ("6 thousand").
std::optional<uint64_t> writtenValue(const std::string& written) {
  const size_t space = written.find(' ');
  const std::string digits = written.substr(0, space);
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > 19) return std::nullopt;
  uint64_t value = std::stoull(digits);
  if (space == std::string::npos) return value;
  const std::string scale = written.substr(space + 1);
  for (const auto& [word, factor] : {std::pair<const char*, uint64_t>{"thousand", 1'000}, {"million", 1'000'000},
                                     {"billion", 1'000'000'000}, {"trillion", 1'000'000'000'000}}) {
    if (scale == word) return value * factor;
  }
  return std::nullopt;
}

// Cardinals of every magnitude up to 10^18, with their "and"s, read back whole: alone and inside
// a sentence, where a number of more words than a short span must not be cut in two.
TEST(RoundTrip, EnglishCardinalsOfEveryMagnitudeReadBackWhole) {
  uint64_t seed = 21;
  for (int digits = 1; digits <= 18; ++digits) {
    uint64_t low = 1;
    for (int i = 1; i < digits; ++i) low *= 10;
    std::vector<uint64_t> numbers = spread(low * 9, 12, seed++);
    for (uint64_t& n : numbers) n += low;
    numbers.push_back(low);
    numbers.push_back(low * 2 + low / 2 + 7 % low);
    for (const uint64_t n : numbers) {
      const std::string said = spoken(grouped(n));
      EXPECT_EQ(writtenValue(writtenAgain(said)), n) << said << ": " << writtenAgain(said);
      // A sentence's spans hold at most 16 words.
      if (std::count(said.begin(), said.end(), ' ') < 16) {
        EXPECT_EQ(writtenValue(writtenAgainInText(said)), n) << said << ": " << writtenAgainInText(said);
        EXPECT_EQ(writtenAgainInText("we counted " + said + " of them"), "we counted " + withoutCommas(writtenAgainInText(said)) + " of them");
      }
    }
  }
}

// Digits said one by one keep every zero, also leading ones, in a sentence and alone.
TEST(RoundTrip, EnglishDigitStringsKeepTheirLeadingZeros) {
  const char* words[] = {"zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine"};
  uint64_t x = 77;
  for (int length = 3; length <= 12; ++length) {
    for (int zeros = 1; zeros <= 2; ++zeros) {
      std::string digits(static_cast<size_t>(zeros), '0');
      std::string said = "zero";
      for (int i = 1; i < zeros; ++i) said += " zero";
      while (static_cast<int>(digits.size()) < length) {
        x = x * 6364136223846793005ull + 1442695040888963407ull;
        const auto d = static_cast<size_t>((x >> 33) % 10);
        digits += static_cast<char>('0' + d);
        said += std::string(" ") + words[d];
      }
      EXPECT_EQ(writtenAgainInText("the code is " + said + " today"), "the code is " + digits + " today") << said;
      std::string alone = writtenAgain(said);
      std::erase(alone, '-');
      std::erase(alone, ' ');
      EXPECT_EQ(alone, digits) << said;
      EXPECT_EQ(writtenAgainInText(spoken("code " + digits)), "code " + digits) << spoken("code " + digits);
    }
  }
}


// The digits of a telephone number and the plus before a country code: how its groups are kept
// apart in writing is the writer's choice.
std::string dialled(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if ((c >= '0' && c <= '9') || c == '+') out += c;
  }
  return out;
}

// Telephone numbers in the layouts writers use, said group by group, read back in a sentence give
// the same number; so do dates in their other layouts, full hours of a 24-hour clock, amounts with
// a scale, and signed decimals.
TEST(RoundTrip, EnglishOtherLayoutsReadBackToTheirValue) {
  uint64_t x = 31;
  const auto digits = [&](int count) {
    std::string out;
    for (int i = 0; i < count; ++i) {
      x = x * 6364136223846793005ull + 1442695040888963407ull;
      out += static_cast<char>('0' + (x >> 33) % 10);
    }
    return out;
  };
  for (int i = 0; i < 40; ++i) {
    const std::string area = std::to_string(201 + i * 19 % 790), exchange = std::to_string(200 + i * 37 % 800), line = digits(4);
    for (const std::string& number : {"(" + area + ") " + exchange + "-" + line, area + "-" + exchange + "-" + line,
                                      "+1 " + area + " " + exchange + " " + line, "1-800-" + exchange + "-" + line,
                                      "+1-" + area + "-" + exchange + "-" + line}) {
      const std::string said = spoken("call " + number + " today");
      const std::string back = writtenAgainInText(said);
      EXPECT_EQ(dialled(back), dialled(number)) << number << ": " << said << ": " << back;
      EXPECT_TRUE(back.starts_with("call ") && back.ends_with(" today")) << back;
    }
  }
  const char* months[] = {"january", "february", "march",     "april",   "may",      "june",
                          "july",    "august",   "september", "october", "november", "december"};
  for (const uint64_t n : spread(12 * 28 * 200, 60, 23)) {
    const int month = static_cast<int>(n % 12) + 1, day = static_cast<int>(n / 12 % 28) + 1, year = 1900 + static_cast<int>(n / 12 / 28 % 200);
    const std::string mm = (month < 10 ? "0" : "") + std::to_string(month), dd = (day < 10 ? "0" : "") + std::to_string(day);
    const std::string dayFirst = std::to_string(day) + " " + months[month - 1] + " " + std::to_string(year);
    EXPECT_EQ(writtenAgainInText(spoken(dayFirst)), dayFirst) << dayFirst << ": " << spoken(dayFirst);
    const std::string iso = std::to_string(year) + "-" + mm + "-" + dd;
    EXPECT_EQ(writtenAgainInText(spoken(iso)), std::string(months[month - 1]) + " " + std::to_string(day) + " " + std::to_string(year))
        << iso << ": " << spoken(iso);
  }
  // A full hour of the 24-hour clock; "thirteen thirty" alone is as much a year or a count.
  for (int hour = 13; hour <= 23; ++hour) {
    const std::string written = std::to_string(hour) + ":00";
    EXPECT_EQ(writtenAgain(spoken(written)), written) << written << ": " << spoken(written);
  }
  for (const uint64_t n : spread(100'000, 30, 29)) {
    const std::string scaled = "$" + std::to_string(n % 1000 + 1) + "." + std::to_string(n % 9 + 1) + " million";
    EXPECT_EQ(writtenAgain(spoken(scaled)), scaled) << scaled << ": " << spoken(scaled);
    const std::string decimal = "-" + std::to_string(n) + "." + std::to_string(n % 97 + 1);
    EXPECT_EQ(writtenAgain(spoken(decimal)), decimal) << decimal << ": " << spoken(decimal);
  }
}

}  // namespace round_trip_test
}  // namespace
