#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "normwright/grammar/grammar_set.h"
#include "normwright/grammar/tests/said_numbers.h"
#include "normwright/grammar/tests/spelled_numbers.h"
#include "normwright/grammar/tests/variant_tally.h"

namespace normwright::grammar {
namespace {
namespace english_identifiers_test {

using testing::english::words;
using testing::english::withAnd;

using testing::english::year;

// A written code and how it is said, built side by side.
struct Code {
  std::string written, spoken;
  void add(const std::string& w, const std::string& s) {
    written += w;
    spoken += (spoken.empty() || s.empty() ? "" : " ") + s;
  }
};

std::string digitsOneByOne(const std::string& digits) {
  std::string out;
  for (char c : digits) out += (out.empty() ? "" : " ") + words(c - '0');
  return out;
}

std::string lettersOneByOne(const std::string& letters) {
  std::string out;
  for (char c : letters) out += (out.empty() ? "" : " ") + std::string(1, c);
  return out;
}

// A group of digits in a code: one or two without a leading zero are a number, the rest one by one.
std::string groupSaid(const std::string& digits) {
  return digits.size() <= 2 && digits[0] != '0' ? words(std::stoi(digits)) : digitsOneByOne(digits);
}

struct Draw {
  testing::CasePicker pick;
  uint64_t x;
  std::string digits(int least, int most) { return testing::randomDigits(x, least, most); }
  std::string capitals(int least, int most) {
    std::string out;
    for (int i = pick(least, most); i > 0; --i) out += static_cast<char>('A' + pick(0, 25));
    return out;
  }
};

// Every shape a code is written in: capitals and hyphened groups ("HX-4471-209"), a year and a
// zero-led number after a slash ("2024/0173"), a number and a year ("123/24"), capitals run
// together with digits ("EZ123456789IN", "19K0452871"), groups after spaces ("1Z 999 AA1 01 2345
// 6784"), long runs of digits and groups joined by hyphens ("4471-209").
Code drawCode(Draw& d, int shape) {
  Code c;
  switch (shape) {
    case 0: {
      const std::string letters = d.capitals(2, 3);
      c.add(letters, letters);
      for (int g = d.pick(2, 3); g > 0; --g) {
        std::string group = d.digits(3, 5);
        if (group[0] == '1' || group[0] == '2') group[0] = '4';  // no year after the capitals here
        c.add("-" + group, digitsOneByOne(group));
      }
      break;
    }
    case 1: {
      const int y = d.pick(1995, 2030);  // said digit by digit: no year words here
      const std::string seq = "0" + d.digits(2, 4);
      c.add(std::to_string(y) + "/" + seq, digitsOneByOne(std::to_string(y)) + " slash " + digitsOneByOne(seq));
      break;
    }
    case 2: {
      const std::string n = std::to_string(d.pick(10, 999)), y = std::to_string(d.pick(10, 29));
      c.add(n + "/" + y, groupSaid(n) + " slash " + groupSaid(y));
      break;
    }
    case 3: {
      const std::string a = d.capitals(2, 2), digits = d.digits(8, 9), b = d.capitals(2, 2);
      c.add(a + digits + b, lettersOneByOne(a) + " " + digitsOneByOne(digits) + " " + lettersOneByOne(b));
      break;
    }
    case 4: {
      const int lead = d.pick(1, 99);
      const std::string letter = d.capitals(1, 1), digits = "0" + d.digits(5, 7);
      c.add(std::to_string(lead) + letter + digits, words(lead) + " " + letter + " " + digitsOneByOne(digits));
      break;
    }
    case 5: {
      c.add("1Z", "one Z");
      for (int g = d.pick(3, 5); g > 0; --g) {
        if (g % 2) {
          const std::string digits = d.digits(2, 4);
          c.add(" " + digits, groupSaid(digits));
        } else {
          const std::string letters = d.capitals(1, 2);
          const int n = d.pick(1, 9);
          c.add(" " + letters + std::to_string(n), lettersOneByOne(letters) + " " + words(n));
        }
      }
      break;
    }
    case 6: {
      const std::string digits = std::to_string(d.pick(1, 9)) + d.digits(3, 9);
      c.add(digits, digitsOneByOne(digits));
      break;
    }
    default: {
      const std::string a = std::to_string(d.pick(1000, 9999)), b = d.digits(2, 4);
      c.add(a + "-" + b, digitsOneByOne(a) + " " + groupSaid(b));
      break;
    }
  }
  return c;
}

// A number that names a thing is read as a code after its words, whatever its shape; with a shape
// no amount has, also without them. Beside them the ranges, fractions, dates, telephone numbers,
// versions and short numbers that stay as they were.
TEST(EnglishIdentifiers, CodesAfterTheirWordsAndByTheirShape) {
  testing::ExactTally tally("en", en::normalize);
  Draw d{{53}, 53};
  const std::vector<std::string> things = {"Policy", "case", "Order", "Tracking", "invoice", "contract", "Claim",
                                           "ticket", "Account", "loan", "Meter", "document", "file", "Reference"};
  const std::vector<std::pair<std::string, std::string>> numberWords = {
      {"number", "number"}, {"no.", "number"}, {"No.", "number"}, {"number:", "number:"}, {"Nr.", "Nr."}};
  const std::vector<std::pair<std::string, std::string>> frames = {
      {"", " covers the contents."}, {"Please quote ", " when you call."}, {"It was filed as ", "."}, {"(", ")"}};
  for (int i = 0; i < 48; ++i) {
    const Code code = drawCode(d, i % 8);
    const std::string& thing = things[static_cast<size_t>(i) % things.size()];
    const auto& [number, said] = numberWords[static_cast<size_t>(i / 8) % numberWords.size()];
    const auto& [before, after] = frames[static_cast<size_t>(i) % frames.size()];
    const std::string head = before + thing;
    tally.check("identifier", head + " " + number + " " + code.written + after, head + " " + said + " " + code.spoken + after);
    // A word of the thing alone or "number" alone: codes with capitals or marks.
    if (i % 8 < 4 && i % 8 != 1) {
      tally.check("identifier", "The " + thing + " " + code.written + " is closed.", "The " + thing + " " + code.spoken + " is closed.");
    }
  }
  // By their shape alone: capitals before hyphened groups, a year and a zero-led number.
  for (int i = 0; i < 12; ++i) {
    const Code code = drawCode(d, i % 2);
    tally.check("identifier", "We need to fix " + code.written + " first.", "We need to fix " + code.spoken + " first.");
    const std::string letters = d.capitals(3, 3), tail = d.digits(4, 4);
    const int y = d.pick(2010, 2029);
    // A year after the capitals keeps the serial codes' reading, the year a number.
    tally.check("identifier", "Patch " + letters + "-" + std::to_string(y) + "-0" + tail + " now.",
                "Patch " + letters + "-" + words(y) + "-zero " + digitsOneByOne(tail) + " now.");
  }
  // What stays: short numbers after a number word, ranges, fractions, dates, telephone numbers,
  // versions.
  for (int i = 0; i < 12; ++i) {
    const int n = d.pick(1, 999), a = d.pick(1, 9), b = d.pick(10, 30), y = d.pick(1950, 1990);
    tally.check("stays", "Order number " + std::to_string(n) + " is ready.", "Order number " + withAnd(n) + " is ready.");
    tally.check("stays", "It takes " + std::to_string(a) + "-" + std::to_string(b) + " minutes.",
                "It takes " + words(a) + " to " + words(b) + " minutes.");
    tally.check("stays", "from " + std::to_string(y) + "\u2013" + std::to_string(y + 5), "from " + year(y) + " to " + year(y + 5));
    tally.check("stays", "Add 3/4 of the sugar.", "Add three quarters of the sugar.");
    tally.check("stays", "Python " + std::to_string(a) + "." + std::to_string(b), "Python " + words(a) + " point " + words(b));
  }
  for (const auto& [written, spoken] : std::vector<std::pair<std::string, std::string>>{
           {"Number 10 Downing Street", "Number ten Downing Street"},
           {"Call 555-0142 today.", "Call five five five, zero one four two today."},
           {"Order 5-10 boxes.", "Order five to ten boxes."},
           {"Invoice no. 20147 is due", "Invoice number two zero one four seven is due"}}) {
    tally.check("stays", written, spoken);
  }
}

// A time signature after a word of music or before "time" is two numbers; an age group is said in
// the plural; a day past twelve before a month of two digits is a date; a number with its
// thousands marked before a hyphened word stays one number.
TEST(EnglishIdentifiers, TimeSignaturesAgeGroupsDayFirstDatesAndCountsBeforeAWord) {
  testing::ExactTally tally("en", en::normalize);
  testing::CasePicker pick{61};
  const std::vector<std::string> music = {"The bridge switches from", "The song is in", "The waltz is in", "The drummer plays",
                                          "The verse moves to"};
  const std::vector<int> below = {2, 4, 8, 16};
  for (int i = 0; i < 24; ++i) {
    const int a = pick(2, 15), b = below[static_cast<size_t>(pick(0, 3))], c = pick(2, 15), e = below[static_cast<size_t>(pick(0, 3))];
    const std::string sig = std::to_string(a) + "/" + std::to_string(b), said = words(a) + " " + words(b);
    const std::string& cue = music[static_cast<size_t>(i) % music.size()];
    tally.check("meter", cue + " " + sig + ".", cue + " " + said + ".");
    tally.check("meter", cue + " " + sig + " to " + std::to_string(c) + "/" + std::to_string(e) + ", then back.",
                cue + " " + said + " to " + words(c) + " " + words(e) + ", then back.");
    tally.check("meter", "It is played in " + sig + " time.", "It is played in " + said + " time.");
    // Without a word of music a fraction or a date stays.
    tally.check("stays", "Pour in 3/4 of the milk.", "Pour in three quarters of the milk.");
    const int day = pick(13, 28);
    tally.check("stays", "Due on 12/" + std::to_string(day) + ".",
                "Due on december " + testing::spacedWords(testing::spelledByIcu("en", day, "%spellout-ordinal")) + ".");
  }
  for (int n = 2; n <= 99; n += pick(1, 7)) {
    std::string plural = words(n);
    if (plural.back() == 'y') {
      plural = plural.substr(0, plural.size() - 1) + "ies";
    } else {
      plural += plural.back() == 'x' ? "es" : "s";
    }
    tally.check("age group", "Free for under-" + std::to_string(n) + "s.", "Free for under-" + plural + ".");
    tally.check("age group", "A club for over-" + std::to_string(n) + "s, with", "A club for over-" + plural + ", with");
    tally.check("age group", "Under " + std::to_string(n) + "s go free.", "Under " + plural + " go free.");
    tally.check("age group", "Classes for over " + std::to_string(n) + "'s.", "Classes for over " + plural + ".");
  }
  // A day past twelve before a month of two digits is a date in that order; a month first stays so.
  const std::vector<std::string> months = {"january", "february", "march", "april", "may", "june", "july", "august",
                                           "september", "october", "november", "december"};
  for (int i = 0; i < 24; ++i) {
    const int day = pick(13, 31), month = pick(1, 12);
    const std::string said = "the " + testing::spacedWords(testing::spelledByIcu("en", day, "%spellout-ordinal")) + " of " +
                             months[static_cast<size_t>(month - 1)];
    tally.check("day first", "Stock count on " + std::to_string(day) + "/" + (month < 10 ? "0" : "") + std::to_string(month) + " showed",
                "Stock count on " + said + " showed");
    tally.check("stays", "Due by " + std::to_string(month) + "/" + std::to_string(day) + ".",
                "Due by " + months[static_cast<size_t>(month - 1)] + " " +
                    testing::spacedWords(testing::spelledByIcu("en", day, "%spellout-ordinal")) + ".");
  }
  for (int i = 0; i < 16; ++i) {
    const int n = pick(1, 999) * 1000 + pick(0, 999);
    const std::string noun = std::vector<std::string>{"minute", "page", "word", "mile"}[static_cast<size_t>(i) % 4];
    tally.check("count", "a " + testing::groupedThousands(n) + "-" + noun + " limit",
                "a " + testing::spacedWords(testing::spelledByIcu("en", n, "%spellout-numbering")) + "-" + noun + " limit");
  }
}

// Groups split by spaces after a short area code led by its zero are a telephone number from nine
// digits on ("01 555 0134"), each group said digit by digit; counts of spaced thousands stay.
TEST(EnglishIdentifiers, TelephoneNumbersAfterAShortAreaCode) {
  testing::ExactTally tally("en", en::normalize);
  testing::CasePicker pick{83};
  const auto digits = [](const std::string& group) {
    std::string out;
    for (char c : group) out += (out.empty() ? "" : " ") + words(c - '0');
    return out;
  };
  const auto group = [&](int size) {
    std::string g;
    for (int k = 0; k < size; ++k) g += static_cast<char>('0' + pick(0, 9));
    return g;
  };
  const std::vector<std::pair<std::string, std::string>> frames = {
      {"Ring ", " for tickets."}, {"Tel: ", ""}, {"Our office (", ") is closed."}, {"Call us on ", "."}};
  for (int i = 0; i < 32; ++i) {
    const std::string area = "0" + group(pick(1, 2));
    const int middle = pick(3, 4);
    const std::string second = group(middle), third = group(area.size() + middle == 5 ? 4 : pick(3, 4));
    const auto& [before, after] = frames[static_cast<size_t>(i) % frames.size()];
    tally.check("phone", before + area + " " + second + " " + third + after,
                before + digits(area) + ", " + digits(second) + ", " + digits(third) + after);
  }
  for (const auto& [written, spoken] : std::vector<std::pair<std::string, std::string>>{
           {"We sold 12 555 units.", "We sold twelve five hundred and fifty five units."},
           {"Dial 020 7946 0958 now", "Dial zero two zero, seven nine four six, zero nine five eight now"}}) {
    tally.check("stays", written, spoken);
  }
}

// A spaced dash after a telephone number is a pause kept as written, never "to": the number's
// last group starts no span ("020 7492 2600 \u2013 20% off"), in each layout. Spans of plain
// numbers, percents and hours stay "to".
TEST(EnglishIdentifiers, DashAfterATelephoneNumberIsAPause) {
  testing::ExactTally tally("en", en::normalize);
  testing::CasePicker pick{2027};
  const std::string enDash = "\xE2\x80\x93";
  const auto group = [&](int size) {
    std::string g;
    for (int k = 0; k < size; ++k) g += static_cast<char>('0' + pick(0, 9));
    return g;
  };
  // Each layout: the written groups and the separators it is written with.
  const std::vector<std::pair<std::string, std::vector<int>>> layouts = {
      {"020", {4, 4}}, {"0161", {3, 4}}, {"01632", {6}}, {"07700", {6}}, {"+44 20", {4, 4}}};
  const std::vector<std::pair<std::string, std::string>> tails = {{"20% off", "twenty percent off"},
                                                                  {"ask for Sam.", "ask for Sam."},
                                                                  {"10 lines", "ten lines"},
                                                                  {"9am" + enDash + "5pm", "nine AM to five PM"}};
  for (int i = 0; i < 30; ++i) {
    const auto& [lead, groups] = layouts[static_cast<size_t>(i) % layouts.size()];
    Code number;
    if (lead.starts_with("+")) {
      number.add("+44 20", "plus four four, two zero");
    } else {
      number.add(lead, digitsOneByOne(lead));
    }
    for (int size : groups) {
      const std::string g = group(size);
      number.written += " " + g;
      number.spoken += ", " + digitsOneByOne(g);
    }
    const std::string dash = pick(0, 1) == 0 ? enDash : "-";
    const auto& [tail, said] = tails[static_cast<size_t>(pick(0, static_cast<int>(tails.size()) - 1))];
    tally.check("pause", "Ring " + number.written + " " + dash + " " + tail,
                "Ring " + number.spoken + " " + dash + " " + said);
  }
  for (const auto& [written, spoken] : std::vector<std::pair<std::string, std::string>>{
           {"Call 555-123-4567 " + enDash + " 20% off",
            "Call five five five, one two three, four five six seven " + enDash + " twenty percent off"},
           {"Save 10" + enDash + "20% today.", "Save ten to twenty percent today."},
           {"Open 9am" + enDash + "5pm daily.", "Open nine AM to five PM daily."},
           {"It rose 4500 " + enDash + " 20 kg more", "It rose four thousand five hundred to twenty kilograms more"}}) {
    tally.check("stays", written, spoken);
  }
}

// Thirteen digits or more with no commas are an identifier (an IMEI, a microchip, a barcode) after
// any word and before any, said digit by digit; counts up to twelve digits and grouped amounts stay.
TEST(EnglishIdentifiers, LongRunsOfDigitsAreIdentifiers) {
  testing::ExactTally tally("en", en::normalize);
  testing::CasePicker pick{13};
  const std::vector<std::pair<std::string, std::string>> frames = {
      {"IMEI ", " registered"}, {"Her microchip ", " was read."},  {"Scan ", " at the till."},
      {"The barcode is ", "."}, {"Tracking ", " shows delivered"}, {"Serial ", " customers"}};
  for (int i = 0; i < 30; ++i) {
    std::string run(1, static_cast<char>('0' + pick(1, 9)));
    for (int k = pick(12, 17); k > 0; --k) run += static_cast<char>('0' + pick(0, 9));
    const auto& [before, after] = frames[static_cast<size_t>(i) % frames.size()];
    tally.check("identifier", before + run + after, before + digitsOneByOne(run) + after);
  }
  for (const auto& [written, spoken] : std::vector<std::pair<std::string, std::string>>{
           {"We have 35000000 customers.", "We have thirty five million customers."},
           {"It logged 120000000000 requests", "It logged one hundred twenty billion requests"},
           {"It totals 1,000,000,000,000 dollars.", "It totals one trillion dollars."}}) {
    tally.check("stays", written, spoken);
  }
}

// A number sign before capitals, a small number glued to them and a group of digits after a
// hyphen is "number", the small number said whole and the group digit by digit ("#FD25-00817").
TEST(EnglishIdentifiers, NumberSignBeforeCapitalsAndASmallNumber) {
  testing::ExactTally tally("en", en::normalize);
  testing::CasePicker pick{911};
  const std::vector<std::string> letters = {"FD", "QX", "AB", "ZK", "RMA", "T"};
  const std::vector<std::pair<std::string, std::string>> frames = {
      {"Your e-ticket ", " was sent."}, {"See order ", "."}, {"Ref ", " is open."}, {"Quote ", ", please"}};
  for (int i = 0; i < 24; ++i) {
    const std::string& caps = letters[static_cast<size_t>(i) % letters.size()];
    const auto& [before, after] = frames[static_cast<size_t>(i) % frames.size()];
    const int small = pick(1, 99);
    std::string group, said;
    for (int k = pick(3, 6); k > 0; --k) {
      const int d = pick(0, 9);
      group += static_cast<char>('0' + d);
      said += (said.empty() ? "" : " ") + words(d);
    }
    tally.check("code", before + "#" + caps + std::to_string(small) + "-" + group + after,
                before + "number " + caps + " " + words(small) + " " + said + after);
  }
  tally.check("stays", "Order #4521 shipped.", "Order number four thousand five hundred and twenty one shipped.");
  tally.check("stays", "Ticket #A-10023 is open.", "Ticket number A one zero zero two three is open.");
}

// A colour of a chart is a code, its digits one by one ("RAL 9010", "Pantone 19-4052"); the same
// digits after a word that only looks like the chart's name stay a number or a range.
TEST(EnglishIdentifiers, ColourChartCodesDigitByDigit) {
  testing::ExactTally tally("en", en::normalize);
  testing::CasePicker pick{67};
  for (int i = 0; i < 30; ++i) {
    const int ral = pick(1000, 9999), first = pick(11, 19), second = pick(1000, 6999);
    const std::string r = std::to_string(ral), p = std::to_string(first) + "-" + std::to_string(second);
    tally.check("chart", "Paint it RAL " + r + " white.", "Paint it RAL " + digitsOneByOne(r) + " white.");
    tally.check("chart", "Frames in RAL " + r + ".", "Frames in RAL " + digitsOneByOne(r) + ".");
    tally.check("chart", "Pantone " + p + " blue.",
                "Pantone " + digitsOneByOne(std::to_string(first)) + " " + digitsOneByOne(std::to_string(second)) + " blue.");
    // Their own reading (a year, a number) is other tests' business: here only that no code is read.
    for (const std::string other : {"Ral", "ral", "RALLY", "Rally", "CORAL"}) {
      const std::string got = en::normalize(other + " " + r + " white.");
      EXPECT_EQ(got.find(digitsOneByOne(r)), std::string::npos) << got;
      EXPECT_EQ(got.rfind(other + " ", 0), 0u) << got;
    }
  }
}

// A customs tariff's code after "code", its heading of four digits and two or three pairs, is said
// digit by digit, as a lone heading after "code" is.
TEST(EnglishIdentifiers, TariffCodesDigitByDigit) {
  testing::ExactTally tally("en", en::normalize);
  Draw d{testing::CasePicker{71}, 71};
  for (int i = 0; i < 30; ++i) {
    std::string written = d.digits(4, 4), spoken = digitsOneByOne(written);
    for (int k = 0; k < 2 + i % 2; ++k) {
      const std::string pair = d.digits(2, 2);
      written += " " + pair;
      spoken += " " + digitsOneByOne(pair);
    }
    tally.check("tariff", "HS code " + written + " applies.", "HS code " + spoken + " applies.");
    tally.check("tariff", "The tariff code " + written + ".", "The tariff code " + spoken + ".");
  }
  tally.check("heading", "The code 1806 is old.", "The code one eight zero six is old.");
}

// A code's digits after "code" (a verb or a colon between) are said one by one, a "#" after them
// with them; a number that goes on glued after them, a year after other words and a code of
// capitals keep their readings.
TEST(EnglishIdentifiers, AccessCodesDigitByDigit) {
  testing::ExactTally tally("en", en::normalize);
  Draw d{testing::CasePicker{29}, 29};
  const std::vector<std::string> kinds = {"gate",  "door",   "lockbox",      "alarm", "access",       "garage",
                                          "Wi-Fi", "keypad", "verification", "area",  "confirmation", "entry"};
  const std::vector<std::string> verbs = {"",         ":", " is", " was", " is now", " will be", " was changed to",
                                          " reset to"};
  const std::vector<std::pair<std::string, std::string>> frames = {{"Your ", " and the office opens at 9."},
                                                                   {"The ", "."},
                                                                   {"Use ", ", then press enter."},
                                                                   {"Punch in ", " at night."}};
  for (int i = 0; i < 48; ++i) {
    const std::string kind = kinds[static_cast<size_t>(i) % kinds.size()];
    const std::string verb = verbs[static_cast<size_t>(i) % verbs.size()];
    const auto& [before, after] = frames[static_cast<size_t>(i / 3) % frames.size()];
    const std::string digits = d.digits(3, 8);
    const bool hash = i % 5 == 0;
    const std::string spokenAfter = after == " and the office opens at 9." ? " and the office opens at nine." : after;
    tally.check("code", before + kind + " code" + verb + " " + digits + (hash ? "#" : "") + after,
                before + kind + " code" + verb + " " + digitsOneByOne(digits) + (hash ? " hash" : "") + spokenAfter);
  }
  // Groups spaced as a code is shown ("code 483 920"): every digit one by one, as in one group.
  for (int i = 0; i < 16; ++i) {
    std::string written, said;
    for (int g = d.pick(2, 4); g > 0; --g) {
      const std::string group = d.digits(2, 4);
      written += (written.empty() ? "" : " ") + group;
      said += (said.empty() ? "" : " ") + digitsOneByOne(group);
    }
    const auto& [before, after] = frames[static_cast<size_t>(i) % frames.size()];
    const std::string spokenAfter = after == " and the office opens at 9." ? " and the office opens at nine." : after;
    tally.check("spaced", before + "code " + written + after, before + "code " + said + spokenAfter);
  }
  for (int i = 0; i < 12; ++i) {
    const std::string digits = std::to_string(d.pick(1000, 9999)), more = d.digits(2, 2);
    const int y = d.pick(1990, 2029);
    // Glued to more parts it is no code of one group: none of its digits are said one by one.
    for (const std::string& written :
         {"Code: " + digits + "-" + more + " was printed.", "The code " + digits + "/" + more + " is odd."}) {
      const std::string got = en::normalize(written);
      EXPECT_EQ(got.find(digitsOneByOne(digits)), std::string::npos) << got;
    }
    tally.check("stays", "The code was updated in " + std::to_string(y) + ".",
                "The code was updated in " + year(y) + ".");
    tally.check("stays", "The " + std::to_string(y) + " code applies.", "The " + year(y) + " code applies.");
    tally.check("stays", "The code of " + std::to_string(y) + " applies.", "The code of " + year(y) + " applies.");
  }
}

// Capitals, a hyphen and digits standing alone name a thing ("Form DS-160", "I-95", "the F-16"):
// the capitals as written, the digits as beside glued capitals, the hyphen unsaid. A year after
// the capitals, a longer serial, words in lower case and telephone numbers keep their readings.
TEST(EnglishIdentifiers, CapitalsHyphenedToDigits) {
  testing::ExactTally tally("en", en::normalize);
  Draw d{testing::CasePicker{89}, 89};
  // Beside capitals a group is a number up to two digits or when round, else digit by digit.
  const auto besideCapitals = [](const std::string& digits) {
    const bool round = digits[0] != '0' && digits.find_first_not_of('0', 1) == std::string::npos;
    return round ? withAnd(std::stoll(digits)) : groupSaid(digits);
  };
  const std::vector<std::pair<std::string, std::string>> frames = {
      {"Form ", " must be filed."}, {"Traffic on the ", " is slow."}, {"We flew the ", "."}, {"(", ")"}};
  for (int i = 0; i < 60; ++i) {
    std::string letters = d.capitals(1, 4);
    // Two Roman numerals or more are the numerals' business ("Chapter XX-12").
    if (letters.size() > 1 && letters.find_first_not_of("IVXLCDM") == std::string::npos) letters[0] = 'Q';
    std::string digits = d.digits(1, 5);
    if (digits.size() == 4 && (digits.rfind("19", 0) == 0 || digits.rfind("20", 0) == 0)) digits[0] = '3';
    const auto& [before, after] = frames[static_cast<size_t>(i) % frames.size()];
    tally.check("hyphened", before + letters + "-" + digits + after, before + letters + " " + besideCapitals(digits) + after);
  }
  for (const auto& [written, spoken] : std::vector<std::pair<std::string, std::string>>{
           {"Form DS-160 is due.", "Form DS one six zero is due."},
           {"Take the I-95 south.", "Take the I ninety five south."},
           {"Rated PG-13, it sold.", "Rated PG thirteen, it sold."},
           {"Vessel FR-227 returned.", "Vessel FR two two seven returned."}}) {
    tally.check("hyphened", written, spoken);
  }
  for (const auto& [written, spoken] : std::vector<std::pair<std::string, std::string>>{
           {"MIG-25/235212-asdg", "MIG-twenty five/two three five two one two-asdg"},
           {"Call 555-0142 today.", "Call five five five, zero one four two today."},
           {"Patch CVE-2024-0727 now.", "Patch CVE-two thousand twenty four-zero seven two seven now."},
           {"The covid-19 rules", "The covid-nineteen rules"},
           {"Order 5-10 boxes.", "Order five to ten boxes."}}) {
    tally.check("kept", written, spoken);
  }
  const std::string fy = en::normalize("The FY-2024 budget.");
  EXPECT_NE(fy.find("two thousand twenty four"), std::string::npos) << fy;
}

// "A1" to "C2" (a language level, a paper size, a vitamin) are said as "A4" is, the letter and the
// number, and so are four capitals or more before a low digit (a rating, "SEER2"); up to three
// capitals before a low digit stay names ("F1", "CO2"), and "Q1" a quarter.
TEST(EnglishIdentifiers, LevelsAndPaperSizesOfALetterAndALowDigit) {
  testing::ExactTally tally("en", en::normalize);
  testing::CasePicker pick{97};
  for (int i = 0; i < 24; ++i) {
    std::string letters;
    for (int k = pick(4, 6); k > 0; --k) letters += static_cast<char>('A' + pick(0, 25));
    const int n = i % 3;
    const std::string code = letters + std::to_string(n), said = letters + " " + words(n);
    tally.check("rating", "It has a " + code + " of 17.5 today.",
                "It has a " + said + " of seventeen point five today.");
    tally.check("rating", "Rated by " + code + ".", "Rated by " + said + ".");
  }
  for (const char letter : {'A', 'B', 'C'}) {
    for (const int n : {1, 2}) {
      const std::string code = std::string(1, letter) + std::to_string(n);
      const std::string said = std::string(1, letter) + " " + words(n);
      tally.check("level", "Our " + code + " class meets today.", "Our " + said + " class meets today.");
      tally.check("level", "From " + code + " to C2 in a year.", "From " + said + " to C two in a year.");
      tally.check("level", "Print it on " + code + ", then fold.", "Print it on " + said + ", then fold.");
    }
  }
  for (const auto& [written, spoken] : std::vector<std::pair<std::string, std::string>>{
           {"The F1 race.", "The F1 race."}, {"CO2 levels rose.", "CO2 levels rose."}, {"Sales in Q1 rose.", "Sales in Q one rose."}}) {
    tally.check("kept", written, spoken);
  }
}

// A cartridge's bore written with a point before a word of guns is said as its number; a lone
// point-led number elsewhere stays a decimal.
TEST(EnglishIdentifiers, CartridgeBoresBeforeAWordOfGuns) {
  testing::ExactTally tally("en", en::normalize);
  testing::CasePicker pick{97};
  const auto bore = [](int v) {
    if (v < 100 || v % 100 == 0) return words(v);
    return words(v / 100) + " " + (v % 100 < 10 ? "oh " + words(v % 100) : words(v % 100));
  };
  const std::vector<std::pair<std::string, std::string>> guns = {
      {"caliber rifle", "caliber rifle"}, {"calibre", "calibre"}, {"Magnum revolver", "Magnum revolver"},
      {"cal pistol", "caliber pistol"},  {"rounds", "rounds"},   {"ACP", "ACP"}, {"shotgun", "shotgun"}};
  for (int i = 0; i < 42; ++i) {
    const int v = i % 2 ? pick(10, 99) : pick(100, 999);
    const auto& [gun, said] = guns[static_cast<size_t>(i) % guns.size()];
    tally.check("bore", "He bought a ." + std::to_string(v) + " " + gun + " today.", "He bought a " + bore(v) + " " + said + " today.");
    tally.check("bore", "Only ." + std::to_string(v) + " " + gun + ".", "Only " + bore(v) + " " + said + ".");
  }
  for (const auto& [written, spoken] : std::vector<std::pair<std::string, std::string>>{
           {"He batted .500 this season.", "He batted point five zero zero this season."},
           {"A 0.22 caliber gap.", "A zero point two two caliber gap."},
           {"Set it to .25 then.", "Set it to point two five then."}}) {
    tally.check("kept", written, spoken);
  }
}

// A handle's hyphens, dots and underscores between its letters are said ("at oakridge dash
// choir"), its digits one by one; a dot after its last letter ends the sentence. A handle of
// letters alone and an e-mail address stay as they were.
TEST(EnglishIdentifiers, HandlesWithTheirMarksSaid) {
  testing::ExactTally tally("en", en::normalize);
  testing::CasePicker pick{211};
  const std::vector<std::string> parts = {"oakridge", "choir", "city", "parks", "jo", "smith", "dev", "team"};
  const std::vector<std::pair<std::string, std::string>> marks = {
      {"-", " dash "}, {".", " dot "}, {"_", " underscore "}};
  const std::vector<std::pair<std::string, std::string>> frames = {
      {"Pay by Venmo to ", " by Friday."}, {"Follow ", "."}, {"", " posted it, then left."}, {"Tag ", ", please."}};
  for (int i = 0; i < 32; ++i) {
    const std::string& a = parts[static_cast<size_t>(pick(0, 7))];
    const std::string& b = parts[static_cast<size_t>(pick(0, 7))];
    const auto& [mark, said] = marks[static_cast<size_t>(i) % marks.size()];
    const auto& [before, after] = frames[static_cast<size_t>(i / 3) % frames.size()];
    std::string written = "@" + a + mark + b, spoken = "at " + a + said + b;
    if (i % 4 == 1) {
      const int d = pick(1, 9);
      written += mark + std::to_string(d);
      spoken += said + words(d);
    }
    tally.check("handle", before + written + after, before + spoken + after);
  }
  for (const auto& [written, spoken] : std::vector<std::pair<std::string, std::string>>{
           {"Follow @oakridge today.", "Follow at oakridge today."},
           {"Email orders@printhub.co now.", "Email orders at printhub dot CO now."}}) {
    tally.check("kept", written, spoken);
  }
}

}  // namespace english_identifiers_test
}  // namespace
}  // namespace normwright::grammar
