#pragma once

// The written forms of numbers in the shape of a thing's size or grade, shared by the languages'
// tests: each form is drawn over its whole class, with the numbers a language says in its words.
// Where the shape alone is ambiguous (three small groups may be a date) a clue word stands before it.

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "normwright/grammar/tests/spelled_numbers.h"

namespace normwright::grammar::testing {

// A form as written and the numbers and letters said for it, in order ("5W-40": 5, "W", 40).
struct ShapeForm {
  std::string written;
  std::vector<std::string> said;  // a number as its decimal digits, a letter as itself
};

inline std::string num(int v) { return std::to_string(v); }

// "5W-40", "0W16", "10W-30": winter grades in fives, summer grades from 8 to 60.
inline ShapeForm oilGradeForm(CasePicker& pick) {
  const int winter = pick(0, 5) * 5, summer = pick(8, 60);
  return {num(winter) + "W" + (pick(0, 3) ? "-" : "") + num(summer), {num(winter), "W", num(summer)}};
}

// "205/55 R16", "195/65R15 91V", "225/45 ZR17 94W".
inline ShapeForm tyreSizeForm(CasePicker& pick) {
  const int width = 125 + pick(0, 46) * 5, ratio = pick(5, 17) * 5, rim = pick(12, 22);
  const bool z = pick(0, 4) == 0;
  ShapeForm f{num(width) + "/" + num(ratio) + (pick(0, 2) ? " " : "") + (z ? "ZR" : "R") + num(rim),
              {num(width), num(ratio)}};
  if (z) f.said.push_back("Z");
  f.said.insert(f.said.end(), {"R", num(rim)});
  if (pick(0, 1)) {
    const int load = pick(70, 120);
    const std::string speed(1, "HTVWY"[pick(0, 4)]);
    f.written += " " + num(load) + speed;
    f.said.insert(f.said.end(), {num(load), speed});
  }
  return f;
}

// "700x28c", "650 x 47b", "700×35C": a bicycle tyre's diameter and width, the rim's letter glued;
// said: the two numbers and the letter in small.
inline ShapeForm bicycleTyreForm(CasePicker& pick) {
  const int diameter = std::vector<int>{700, 650, 600, 540, 584, 622}[static_cast<size_t>(pick(0, 5))],
            width = pick(18, 60);
  const std::string times = std::vector<std::string>{"x", " x ", "\u00d7"}[static_cast<size_t>(pick(0, 2))];
  const char rim = "abcC"[pick(0, 3)];
  return {num(diameter) + times + num(width) + rim,
          {num(diameter), num(width), std::string(1, rim == 'C' ? 'c' : rim)}};
}

// "15-15-15", "12-32-16", "46-0-0": three groups none of which fits a date (a middle group over 12).
inline ShapeForm gradeForm(CasePicker& pick) {
  const int a = pick(0, 46), b = pick(13, 60), c = pick(0, 30);
  return {num(a) + "-" + num(b) + "-" + num(c), {num(a), num(b), num(c)}};
}

// Any three groups of one or two digits, what a grade after its clue word may be ("NPK 10-10-10").
inline ShapeForm anyGradeForm(CasePicker& pick) {
  const int a = pick(0, 30), b = pick(0, 30), c = pick(0, 30);
  return {num(a) + "-" + num(b) + "-" + num(c), {num(a), num(b), num(c)}};
}

// "10+5", "90+30": a game's time control.
inline ShapeForm gluedPlusForm(CasePicker& pick) {
  const int a = pick(1, 180), b = pick(0, 60) == 0 ? 1 : pick(1, 60);
  return {num(a) + "+" + num(b), {num(a), num(b)}};
}

// Two numbers joined by a slash that no fraction, date or school year fits: "32/34", "39/40",
// "15/21" (a numerator of two digits or more over a larger, unusual denominator) or "45/7", "120/35"
// (a numerator over a smaller number, no day before a month). Said as two numbers, the language's
// joiner between them.
inline ShapeForm slashPairForm(CasePicker& pick) {
  int a = 0, b = 0;
  if (pick(0, 1)) {
    b = pick(13, 999);
    while (b == 16 || b == 32 || b == 64 || b == 100) b = pick(13, 999);
    a = pick(10, b - 1);
  } else {
    b = pick(1, 99);
    a = pick(b + 1, 999);
    if (a <= 31 && b <= 12) a += 31;
  }
  return {num(a) + "/" + num(b), {num(a), num(b)}};
}

// The parts of a shape said in order: numbers by the language's `words`, letters as written.
template <class Words>
std::string sayParts(const ShapeForm& f, Words words) {
  std::string out;
  for (const std::string& part : f.said) {
    out += (out.empty() ? "" : " ") + (part[0] >= '0' && part[0] <= '9' ? words(std::stoi(part)) : part);
  }
  return out;
}

// As sayParts, the other parts said by `symbols` where it has them.
template <class Words>
std::string sayParts(const ShapeForm& f, Words words, const std::vector<std::pair<std::string, std::string>>& symbols) {
  ShapeForm named = f;
  for (std::string& part : named.said) {
    for (const auto& [symbol, word] : symbols) {
      if (part == symbol) part = word;
    }
  }
  return sayParts(named, words);
}

// "6b+", "7a+", "5c": a climb's grade, its number, letter and plus ("+" in `said`); "a" always with
// its plus.
inline ShapeForm climbingGradeForm(CasePicker& pick, int i, const std::string& letters) {
  const int level = pick(3, 9);
  const char letter = i % 2 ? 'a' : letters[static_cast<size_t>(pick(0, static_cast<int>(letters.size()) - 1))];
  const bool plus = letter == 'a' || i % 3 != 0;
  ShapeForm f{num(level) + letter + (plus ? "+" : ""), {num(level), std::string(1, letter)}};
  if (plus) f.said.push_back("+");
  return f;
}

// "#E30613", "#0055a4": a colour's six characters, capitals or small letters, a letter among them;
// said "#", then each digit and each letter as a capital.
inline ShapeForm colourCodeForm(CasePicker& pick) {
  ShapeForm f{"#", {"#"}};
  bool letterSeen = false;
  for (int k = 0; k < 6; ++k) {
    const int c = pick(0, 15);
    const bool lower = pick(0, 1) == 1;
    const int v = k == 5 && !letterSeen ? 10 + pick(0, 5) : c;  // a letter among them
    letterSeen = letterSeen || v >= 10;
    f.written += v < 10 ? static_cast<char>('0' + v) : static_cast<char>((lower ? 'a' : 'A') + v - 10);
    f.said.push_back(v < 10 ? num(v) : std::string(1, static_cast<char>('A' + v - 10)));
  }
  return f;
}

// "piste 09L", "RWY 27R": a runway's heading after one of `words`, its leading zero said, and its
// side ("L", "R" or "C" in `said`).
inline ShapeForm runwayForm(CasePicker& pick, int i, const std::vector<std::string>& words) {
  const int heading = pick(1, 36);
  const std::string side(1, "LRC"[i % 3]);
  const std::string& word = words[static_cast<size_t>(i) % words.size()];
  ShapeForm f{word + " " + (heading < 10 ? "0" : "") + num(heading) + side, {word}};
  if (heading < 10) f.said.push_back("0");
  f.said.push_back(num(heading));
  f.said.push_back(side);
  return f;
}

// A grain of gravel or sand, two sieve sizes before "mm" ("16/32 mm"): the pairs writers use most,
// and 60 drawn pairs no one writes as a fraction of a millimetre (the first zero, the second above
// four or the first not below the second).
struct GrainPairs {
  std::vector<std::pair<int, int>> common, random;
};
inline GrainPairs grainSizePairs(CasePicker& pick) {
  GrainPairs out{{{0, 2},   {0, 4},   {2, 8},   {4, 8},   {8, 16},  {16, 32}, {32, 63},  {0, 32},  {0, 45},
                  {2, 5},   {5, 8},   {8, 11},  {11, 16}, {16, 22}, {22, 32}, {12, 20},  {6, 10},  {4, 6},
                  {10, 14}, {20, 40}, {0, 1},   {1, 5},   {4, 4},   {3, 3},   {5, 2},    {63, 125}, {100, 150}},
                 {}};
  while (out.random.size() < 60) {
    const int i = static_cast<int>(out.random.size());
    const int first = pick(0, i % 4 == 0 ? 999 : 80), second = pick(0, i % 4 == 0 ? 999 : 120);
    if (first != 0 && second <= 4 && first < second) continue;
    out.random.emplace_back(first, second);
  }
  return out;
}

// "L4-L5", "SP95-E10": two designations of capitals glued to a number joined by a hyphen, each said
// as alone (its capitals as written, its number), the hyphen not.
inline ShapeForm joinedDesignationForm(CasePicker& pick, int i) {
  const auto capitals = [&](int most) {
    std::string out;
    for (int c = pick(1, most); c > 0; --c) out += static_cast<char>('A' + pick(0, 25));
    return out;
  };
  const std::string left = capitals(3), right = capitals(2);
  const int a = pick(1, i % 2 == 0 ? 9 : 999), b = pick(1, i % 3 == 0 ? 9 : 99);
  return {left + num(a) + "-" + right + num(b), {left, num(a), right, num(b)}};
}

// "4/16/4", "33/12/6/8": three numbers or more joined by slashes that no date fits (no month in the
// middle or no day first), a build-up's layers said one after the other.
inline ShapeForm layeredSlashForm(CasePicker& pick, int i) {
  std::vector<int> layers = {i % 2 ? pick(1, 31) : pick(32, 99), i % 2 ? pick(13, 99) : pick(1, 99), pick(1, 99)};
  if (i % 3 == 0) layers.push_back(pick(1, 99));
  ShapeForm f;
  for (const int v : layers) {
    f.written += (f.written.empty() ? "" : "/") + num(v);
    f.said.push_back(num(v));
  }
  return f;
}

// "ISO 9001", "EN 81-20", "NF EN 12101-2:2003": a standard's number after its body's name, with
// parts smaller than the number and a year after a colon. `said`: the body, then each number.
inline ShapeForm standardNumberForm(CasePicker& pick, int i) {
  static const std::vector<std::string> bodies = {"ISO", "EN", "NF EN", "IEC", "UNE-EN", "DIN"};
  const std::string& body = bodies[static_cast<size_t>(i) % bodies.size()];
  const int length = pick(2, 5);
  int lowest = 1;
  for (int d = 1; d < length; ++d) lowest *= 10;
  const int number = pick(std::max(lowest, 20), std::min(lowest * 10 - 1, 999999));
  ShapeForm f{body + " " + num(number), {body, num(number)}};
  for (int p = 0, parts = i % 4 == 3 ? 0 : pick(1, 2); p < parts; ++p) {
    const int part = length == 2 ? pick(1, number / 10 * 10 - 1) : pick(1, 99);
    f.written += "-" + num(part);
    f.said.push_back(num(part));
  }
  if (i % 4 == 3 || i % 5 == 0) {
    const int year = pick(1990, 2030);
    f.written += ":" + num(year);
    f.said.push_back(num(year));
  }
  return f;
}

// A code's digits joined by a hyphen where no range fits, said digit by digit: "458120-3" (a
// first group of five digits or more before a shorter one), "8812-47" (four digits, no year, before
// fewer), "00347-12" (a first group of three or more beginning with zero).
inline ShapeForm hyphenedCodeForm(CasePicker& pick) {
  std::string first, second;
  switch (pick(0, 2)) {
    case 0:
      first = num(pick(1, 9)) + randomDigits(pick.x, 4, 7);
      second = randomDigits(pick.x, 1, static_cast<int>(first.size()) - 1);
      break;
    case 1:
      first = num(pick(3, 9)) + randomDigits(pick.x, 3, 3);
      second = randomDigits(pick.x, 1, 3);
      break;
    default:
      first = "0" + randomDigits(pick.x, 2, 5);
      second = randomDigits(pick.x, 1, 6);
  }
  return {first + "-" + second, {first + second}};
}

// An expiry's month with its zero and two digits that can be no month: "05/26", "09/31".
inline ShapeForm expiryForm(CasePicker& pick) {
  const int month = pick(1, 9), year = pick(13, 99);
  return {"0" + num(month) + "/" + num(year), {num(month), num(year)}};
}

// Two numbers joined by a colon that no clock time nor span of minutes fits, a ratio: a second
// number of one digit ("3:1", "16:9" no), of 60 to 999 ("1:100"), with decimals ("1:2,5") or in
// groups of thousands ("1:100 000"). `said`: the first number, the second's whole part, and its
// decimals where it has them.
inline ShapeForm colonRatioForm(CasePicker& pick) {
  const int a = pick(1, 20);
  switch (pick(0, 3)) {
    case 0: {
      const int b = pick(1, 9);
      return {num(a) + ":" + num(b), {num(a), num(b)}};
    }
    case 1: {
      const int b = pick(60, 999);
      return {num(a) + ":" + num(b), {num(a), num(b)}};
    }
    case 2: {
      const int b = pick(1, 9), decimals = pick(1, 9);
      return {num(a) + ":" + num(b) + "," + num(decimals), {num(a), num(b), num(decimals)}};
    }
    default: {
      const int thousands = pick(1, 999);
      return {num(a) + ":" + num(thousands) + " 000", {num(a), num(thousands * 1000)}};
    }
  }
}

// Two numbers joined by a colon that a clock could show ("1:16", "2:45", "12:30"): minutes and
// seconds, hours and minutes or a ratio, as the word before them tells.
struct ClockShape {
  std::string written;
  int first, second;
};
inline ClockShape clockShapeForm(CasePicker& pick, int mostFirst = 9) {
  const int first = pick(1, mostFirst), second = pick(0, 59);
  return {num(first) + ":" + (second < 10 ? "0" : "") + num(second), first, second};
}

// A hotel's rating in stars after `hotel`: one to five glued to their count ("Hotel 4*") before
// each of `afters`, and a run of two or more ("Hotel ****.") before a mark; `said` holds the
// language's one to five stars.
struct KindCase {
  std::string kind, written, said;
};
inline std::vector<KindCase> starRatings(const std::string& hotel, const std::vector<std::string>& said,
                                         const std::vector<std::string>& afters) {
  std::vector<KindCase> out;
  for (int v = 1; v <= 5; ++v) {
    const std::string& stars = said[static_cast<size_t>(v - 1)];
    for (const std::string& after : afters) {
      out.push_back({"count", hotel + " " + num(v) + "*" + after, hotel + " " + stars + after});
      if (v > 1 && after[0] != ' ') {
        out.push_back(
            {"run", hotel + " " + std::string(static_cast<size_t>(v), '*') + after, hotel + " " + stars + after});
      }
    }
  }
  return out;
}

// A capital drawn at random, and a run of `count` digits.
inline std::string capitalLetter(CasePicker& pick) { return std::string(1, static_cast<char>('A' + pick(0, 25))); }
inline std::string digitRun(CasePicker& pick, int count) {
  std::string out;
  for (int k = 0; k < count; ++k) out += static_cast<char>('0' + pick(0, 9));
  return out;
}

// An access code of four to eight digits, not led by zero and never a year of four digits (a
// year after "code" keeps its reading).
inline std::string accessCode(CasePicker& pick) {
  for (;;) {
    const std::string code = std::to_string(pick(1, 9)) + digitRun(pick, pick(3, 7));
    if (code.size() != 4 || (code.rfind("19", 0) != 0 && code.rfind("20", 0) != 0)) return code;
  }
}

// Every character of a code said, spaces and hyphens left out: capitals as written, digits by `words`.
template <class Words>
std::string spelledCharacters(const std::string& code, Words words) {
  std::string said;
  for (const char c : code) {
    if (c == ' ' || c == '-') continue;
    said += (said.empty() ? "" : " ") + (c >= '0' && c <= '9' ? words(c - '0') : std::string(1, c));
  }
  return said;
}

// Codes said character by character, drawn over their class: capitals before a number with its
// zero in front ("E05", "KB0123"), a customs tariff's heading and its pairs ("1806 32 10"), a
// colour of the RAL chart ("9010" after "RAL"). Each is written between the language's words of
// `frames` (zero-led, tariff, colour) and said with `words` for each digit.
template <class Words>
std::vector<KindCase> characterCodes(CasePicker& pick, int i,
                                     const std::vector<std::pair<std::string, std::string>>& frames, Words words) {
  std::string letters = capitalLetter(pick);
  if (i % 3 == 0) letters += capitalLetter(pick);
  const std::string zeroLed = letters + "0" + digitRun(pick, pick(0, 3));
  std::string tariff = num(pick(1000, 9999));
  for (int k = i % 2 ? 2 : 3; k > 0; --k) tariff += " " + digitRun(pick, 2);
  const std::string ral = num(pick(1000, 9023));
  std::vector<KindCase> out;
  const char* kinds[] = {"zero-led", "tariff", "colour"};
  const std::string codes[] = {zeroLed, tariff, ral};
  for (size_t k = 0; k < 3; ++k) {
    const auto& [before, after] = frames[k];
    out.push_back({kinds[k], before + codes[k] + after, before + spelledCharacters(codes[k], words) + after});
  }
  return out;
}

// Digits with capitals glued after them ("116610LN", "4471AB", "12000XL"), between the `frames`
// (taken in turn by `i`): up to four digits, or thousands, said whole by `number`, one to three
// digits and thousands only before two capitals or more; five digits or more one by one by `digitWord`.
// The capitals are drawn where they make no unit's symbol; each is spelled.
template <class DigitWord, class Number>
KindCase digitsThenCapitals(CasePicker& pick, int i, const std::vector<std::pair<std::string, std::string>>& frames,
                            DigitWord digitWord, Number number) {
  const auto& [before, after] = frames[static_cast<size_t>(i) % frames.size()];
  const char* kinds[] = {"short", "four", "code", "round"};
  std::string letters;
  for (int n = pick(i % 4 == 0 || i % 4 == 3 ? 2 : 1, 4); n > 0; --n) letters += "JLNRXYZ"[pick(0, 6)];
  std::string spelledLetters;
  for (const char c : letters) spelledLetters += std::string(" ") + c;
  int v = 0;
  std::string written;
  switch (i % 4) {
    case 0: v = pick(1, 999); break;
    case 1: v = pick(1000, 9999); break;
    case 2: written = num(pick(1, 9)) + digitRun(pick, pick(3, 6)) + num(pick(1, 9)); break;
    default: v = pick(10, 99999) * 1000; break;
  }
  if (written.empty())
    return {kinds[i % 4], before + num(v) + letters + after, before + number(v) + spelledLetters + after};
  return {kinds[i % 4], before + written + letters + after,
          before + spelledCharacters(written, digitWord) + spelledLetters + after};
}

// A model's name, one to four capitals, a hyphen and a number ("MT-07", "XSR-700"), between
// `before` and `after`: a number with its zero in front has its digits said one by one by
// `digitWord` ("MT cero siete"), one without it is said whole by `number`; the hyphen is not said.
template <class DigitWord, class Number>
KindCase modelName(CasePicker& pick, int i, const std::string& before, const std::string& after, DigitWord digitWord,
                   Number number) {
  std::string letters;
  for (int n = pick(1, 4); n > 0; --n) letters += capitalLetter(pick);
  if (i % 3 == 2) {
    const int v = pick(1, 999);
    return {"whole", before + letters + "-" + num(v) + after, before + letters + " " + number(v) + after};
  }
  const std::string digits = "0" + digitRun(pick, pick(1, 3));
  return {"zero-led", before + letters + "-" + digits + after,
          before + letters + " " + spelledCharacters(digits, digitWord) + after};
}

// A code of a word in capitals (four letters or more, drawn) and a number glued to it ("SURF10",
// "NOEL2025"), said as the word and the number by `number`; or after a hyphen a group of digits and
// capitals ("CUISINE-7Q4", "SOLDES-B52"), each character said, digits by `digitWord`.
template <class DigitWord, class Number>
KindCase wordCode(CasePicker& pick, int i, const std::string& before, const std::string& after, DigitWord digitWord,
                  Number number) {
  std::string word;
  for (int n = pick(4, 9); n > 0; --n) word += capitalLetter(pick);
  if (i % 2 == 0) {
    const int v = pick(1, 9999);
    return {"glued", before + word + num(v) + after, before + word + " " + number(v) + after};
  }
  // A capital amid digits, before or after them.
  std::string group = i % 3 == 0 ? digitRun(pick, 1) + capitalLetter(pick) + digitRun(pick, pick(1, 2))
                                 : (i % 3 == 1 ? capitalLetter(pick) + digitRun(pick, pick(1, 3))
                                               : digitRun(pick, pick(1, 3)) + capitalLetter(pick));
  return {"hyphened", before + word + "-" + group + after,
          before + word + " " + spelledCharacters(group, digitWord) + after};
}

// An aircraft's maker, its model's number and series joined by a hyphen ("Boeing 737-800"), now and
// then capitals after the series ("ER"), between `before` and `after`: the two numbers are said by
// `number` one after the other, the capitals kept.
template <class Number>
KindCase aircraftSeries(CasePicker& pick, int i, const std::string& before, const std::string& after, Number number) {
  static const char* const makers[] = {"Boeing", "Airbus", "Embraer", "ATR", "Tupolev", "Antonov"};
  const std::string maker = makers[static_cast<size_t>(i) % std::size(makers)];
  const int model = pick(10, 999), series = pick(1, 9) * 100;
  const std::string suffix = i % 4 == 3 ? "ER" : "";
  return {"series", before + maker + " " + num(model) + "-" + num(series) + suffix + after,
          before + maker + " " + number(model) + " " + number(series) + (suffix.empty() ? "" : " " + suffix) + after};
}

// A reference of groups of digits with capitals between them ("2025-FT-0193"), or after a year and
// a group of digits ("2025-0193-AB"), 40 draws of four layouts: a year leading it is said by
// `year`, other groups of digits one by one by `spelled`, the hyphens unsaid, the capitals kept.
template <class Year, class Spelled>
std::vector<KindCase> capitalsAmidDigitGroups(CasePicker& pick, Year year, Spelled spelled) {
  const auto capital = [&pick] { return std::string(1, static_cast<char>('A' + pick(0, 25))); };
  std::vector<KindCase> out;
  for (int i = 0; i < 40; ++i) {
    const int leading = pick(1990, 2035);
    std::string letters = capital();
    if (i % 2 == 0) letters += capital();
    const std::string group = digitRun(pick, pick(2, 5)), more = digitRun(pick, 3);
    const bool yearLed = i % 3 != 2;
    const std::string first = yearLed ? std::to_string(leading) : std::to_string(pick(3, 8)) + digitRun(pick, 3);
    const std::string firstSaid = yearLed ? year(leading) : spelled(first);
    switch (i % 4) {
      case 0:
        out.push_back({"year, capitals, digits", first + "-" + letters + "-" + group,
                       firstSaid + " " + letters + " " + spelled(group)});
        break;
      case 1:
        out.push_back({"four groups", first + "-" + letters + "-" + group + "-" + more,
                       firstSaid + " " + letters + " " + spelled(group) + " " + spelled(more)});
        break;
      case 2:
        out.push_back({"capitals at both ends", first + "-" + letters + "-" + group + "-" + letters,
                       firstSaid + " " + letters + " " + spelled(group) + " " + letters});
        break;
      default:
        out.push_back({"capitals last", std::to_string(leading) + "-" + group + "-" + letters,
                       year(leading) + " " + spelled(group) + " " + letters});
    }
  }
  return out;
}

// A count of times written with the sign "x" or "×", 40 draws: glued after a count, whole (1..99)
// or with decimals, before a word, a mark or the end ("zoom 10x et", "Barlow 2x,", "1,5x."), or
// glued before a count after a space ("pack x6"). `frames` hold the text before and after the
// count for each of these four places; `after(whole, tenths)` says a count before its sign (tenths
// -1 for none), `before(v)` one after it.
template <class After, class Before>
std::vector<KindCase> timesCounts(CasePicker& pick, const std::array<std::pair<std::string, std::string>, 4>& frames,
                                  After after, Before before) {
  std::vector<KindCase> out;
  for (int i = 0; i < 40; ++i) {
    const auto& [lead, tail] = frames[static_cast<size_t>(i % 4)];
    const std::string sign = i % 5 == 4 ? "\u00d7" : "x";
    const int whole = i < 4 ? 1 : pick(1, 99);
    if (i % 4 == 3) {
      out.push_back({"sign first", lead + sign + num(whole) + tail, lead + before(whole) + tail});
      continue;
    }
    const int tenths = i % 3 == 0 ? pick(1, 9) : -1;
    const std::string count = num(whole) + (tenths < 0 ? "" : "," + num(tenths));
    out.push_back({"count first", lead + count + sign + tail, lead + after(whole, tenths) + tail});
  }
  return out;
}

// A file's or a booking's code, 48 draws: a prefix of two to five capitals (every sixth one of
// `currencies`, whose codes are also a currency's), a hyphen and a part of five digits or more,
// or of one to three capitals glued to three digits or more ("MAD-IB48213"), between the texts
// of `places`; said with the capitals kept and every digit by `words`.
template <class Words>
std::vector<KindCase> prefixedCodes(CasePicker& pick, const std::vector<std::pair<std::string, std::string>>& places,
                                    const std::vector<std::string>& currencies, Words words) {
  std::vector<KindCase> out;
  for (size_t i = 0; i < 48; ++i) {
    std::string prefix;
    for (int n = pick(2, 5); n > 0; --n) prefix += capitalLetter(pick);
    if (i % 6 == 0) prefix = currencies[(i / 6) % currencies.size()];
    std::string letters;
    if (i % 2) {
      for (int n = pick(1, 3); n > 0; --n) letters += capitalLetter(pick);
    }
    const std::string number = digitRun(pick, letters.empty() ? pick(5, 8) : pick(3, 8));
    const auto& [before, after] = places[i % places.size()];
    out.push_back(
        {"prefixed", before + prefix + "-" + letters + number + after,
         before + prefix + " " + (letters.empty() ? "" : letters + " ") + spelledCharacters(number, words) + after});
  }
  return out;
}

// A language's words for prices with a rate and screens in inches: `per` and `currency` ("par",
// "euros"), `inches`, the text around a spaced base price ("4,99 € / kg") and a second rate
// ("12 €/m²/mois"), the units and times of a rate (written, said) and words of screens or wheels.
struct RateWords {
  std::string per, currency, inches;
  std::pair<std::string, std::string> spaced, twice;
  std::string afterScreen;
  std::vector<std::pair<std::string, std::string>> units, times;
  std::vector<std::string> screens;
};

// Thirty draws of each: a base price over a spaced slash, a price with a second rate, a size in
// inches glued to a straight quote after a screen's word; `money` says a number of euros, `words`
// a number of inches.
template <class Money, class Words>
std::vector<KindCase> rateAndInchCases(CasePicker& pick, const RateWords& w, Money money, Words words) {
  std::vector<KindCase> out;
  for (size_t i = 0; i < 30; ++i) {
    const int v = pick(2, 999);
    const auto& [unit, said] = w.units[i % w.units.size()];
    const std::string price = money(v) + " " + w.currency + " " + w.per + " " + said;
    out.push_back({"spaced slash", w.spaced.first + num(v) + " € / " + unit + w.spaced.second,
                   w.spaced.first + price + w.spaced.second});
    const auto& [time, timeSaid] = w.times[i % w.times.size()];
    out.push_back({"second rate", w.twice.first + num(v) + " €/" + unit + "/" + time + w.twice.second,
                   w.twice.first + price + " " + w.per + " " + timeSaid + w.twice.second});
    const int size = pick(2, 99);
    const std::string& screen = w.screens[i % w.screens.size()];
    out.push_back({"inches", screen + " " + num(size) + "\"" + w.afterScreen,
                   screen + " " + words(size) + " " + w.inches + w.afterScreen});
  }
  return out;
}

// A unit over a time written as a word ("25 s/jour", "40 km/semana"): each case written after
// `lead`, and wanted as the amount with its unit alone and then `per` and the time.
inline std::vector<std::pair<std::string, std::string>> unitsOverTimeWordCases(
    std::string (*normalize)(std::string_view), const std::string& lead, const std::string& per,
    const std::vector<std::string>& units, const std::vector<std::string>& times, CasePicker& pick) {
  std::vector<std::pair<std::string, std::string>> cases;
  for (size_t i = 0; i < 30; ++i) {
    const std::string amount = std::to_string(pick(2, 900));
    const std::string& unit = units[i % units.size()];
    const std::string& time = times[static_cast<size_t>(pick(0, static_cast<int>(times.size()) - 1))];
    const std::string alone = normalize(lead + amount + " " + unit + ".");
    cases.emplace_back(lead + amount + " " + unit + "/" + time + ".",
                       alone.substr(0, alone.size() - 1) + " " + per + " " + time + ".");
  }
  return cases;
}

// Keys pressed on a telephone ("4527#", "*123#", "*#06#") written between each pair of `places`
// in turn, and what is said for them: the keys one by one, digits by `digitWords`, the star and
// the number sign by their names.
inline std::vector<std::pair<std::string, std::string>> keypadCases(
    CasePicker& pick, int count, const std::vector<std::string>& digitWords, const std::string& star,
    const std::string& hash, const std::vector<std::pair<std::string, std::string>>& places) {
  std::vector<std::pair<std::string, std::string>> cases;
  for (int i = 0; i < count; ++i) {
    std::string keys;
    const int length = pick(1, 8);
    for (int d = 0; d < length; ++d) keys += static_cast<char>('0' + pick(0, 9));
    const int prefix = pick(0, 2);
    keys = (prefix == 1 ? "*" : prefix == 2 ? "*#" : "") + keys + "#";
    std::string said;
    for (const char c : keys)
      said += (said.empty() ? "" : " ") + (c == '*'   ? star
                                           : c == '#' ? hash
                                                      : digitWords[static_cast<size_t>(c - '0')]);
    const auto& [before, after] = places[static_cast<size_t>(i) % places.size()];
    cases.emplace_back(before + keys + after, before + said + after);
  }
  return cases;
}

}  // namespace normwright::grammar::testing
