#include <gtest/gtest.h>

#include <cctype>
#include <numeric>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "normwright/grammar/grammar_set.h"
#include "normwright/grammar/tests/said_numbers.h"
#include "normwright/grammar/tests/spelled_numbers.h"
#include "normwright/grammar/tests/variant_tally.h"

namespace normwright::grammar {
namespace {
namespace english_shapes_test {

using testing::english::words;
using testing::english::withAnd;
using testing::english::year;
// Two digits as a year's last two are said: "oh six", "twenty six".
std::string lastTwo(int n) { return n == 0 ? "oh oh" : n < 10 ? "oh " + words(n) : words(n); }
std::string oneByOne(const std::string& digits) {
  std::string out;
  for (char c : digits) out += (out.empty() ? "" : " ") + words(c - '0');
  return out;
}
// A code's group: one or two digits without a leading zero a number, the rest one by one.
std::string groupSaid(const std::string& digits) {
  return digits.size() <= 2 && digits[0] != '0' ? words(std::stoi(digits)) : oneByOne(digits);
}

// Numbers in a slash or hyphen shape that no fraction, range or date fits are read by what the
// shape names: tax and season years, tyre sizes, apertures, flight levels, grades in three groups,
// an article's number, a place's label, nautical miles beside the sea, a transponder's code.
TEST(EnglishShapes, NumbersReadByTheirShape) {
  testing::ExactTally tally("en", en::normalize);
  testing::CasePicker pick{97};
  for (int i = 0; i < 24; ++i) {
    int y = pick(1900, 2097);
    if ((y + 1) % 100 == 0) ++y;
    const std::string next2 = (((y + 1) % 100) < 10 ? "0" : "") + std::to_string((y + 1) % 100);
    const std::vector<std::pair<std::string, std::string>> frames = {
        {"Your tax code for ", " is ready."}, {"The ", " season starts now."}, {"In ", ", sales rose."}};
    const auto& [before, after] = frames[static_cast<size_t>(i) % frames.size()];
    tally.check("season", before + std::to_string(y) + "/" + next2 + after, before + year(y) + " " + lastTwo((y + 1) % 100) + after);
    tally.check("season", before + std::to_string(y) + "/" + std::to_string(y + 1) + after, before + year(y) + " " + year(y + 1) + after);
  }
  const std::vector<std::string> speeds = {"H", "V", "W", "T", "Y"};
  for (int i = 0; i < 24; ++i) {
    const int width = pick(13, 33) * 10 + 5, profile = pick(6, 16) * 5, rim = pick(13, 22), load = pick(75, 110);
    const std::string r = std::vector<std::string>{" R", "R", " ZR"}[static_cast<size_t>(i) % 3];
    const std::string speed = speeds[static_cast<size_t>(i) % speeds.size()];
    const std::string written = std::to_string(width) + "/" + std::to_string(profile) + r + std::to_string(rim);
    const std::string said = words(width / 100) + " " + lastTwo(width % 100) + " " + words(profile) + " " +
                             (r == " ZR" ? "ZR" : "R") + " " + words(rim);
    tally.check("tyre", "The front tyres are " + written + " " + std::to_string(load) + speed + ".",
                "The front tyres are " + said + " " + (load < 100 ? words(load) : oneByOne(std::to_string(load))) + " " + speed + ".");
  }
  // A motorcycle's, a width of tens and its rim after a hyphen.
  testing::CasePicker moto{170};
  for (int i = 0; i < 16; ++i) {
    const int tens = moto(6, 20) * 10, aspect = moto(5, 9) * 10, wheel = moto(14, 21);
    const std::string tensSaid = tens < 100 ? words(tens) : words(tens / 100) + " " + lastTwo(tens % 100);
    tally.check("tyre",
                "Rear: " + std::to_string(tens) + "/" + std::to_string(aspect) + "-" + std::to_string(wheel) + ", new.",
                "Rear: " + tensSaid + " " + words(aspect) + " " + words(wheel) + ", new.");
  }
  for (int i = 0; i < 16; ++i) {
    const int whole = pick(1, 22), tenth = pick(0, 9);
    const std::string stop = std::to_string(whole) + (i % 2 ? "." + std::to_string(tenth) : "");
    const std::string said = words(whole) + (i % 2 ? " point " + words(tenth) : "");
    tally.check("aperture", "I shot it at f/" + stop + ", ISO 400.", "I shot it at f " + said + ", ISO four hundred.");
    tally.check("aperture", "A 50 mm f/" + stop + " lens is sharp.", "A fifty millimeter f " + said + " lens is sharp.");
    const std::string level = std::to_string(pick(10, 45)) + "0";
    tally.check("flight level", "We climbed to FL" + level + " at noon.", "We climbed to flight level " + oneByOne(level) + " at noon.");
  }
  const std::vector<std::string> items = {"Item", "item", "SKU", "Part", "part", "model", "article", "Lot", "batch"};
  for (int i = 0; i < 27; ++i) {
    const std::string& item = items[static_cast<size_t>(i) % items.size()];
    const std::string a = std::to_string(pick(3000, 9999)), b = std::to_string(pick(1, 99));
    const bool longFirst = i % 2 == 0;
    const std::string written = longFirst ? a + "-" + b : b + "-" + a;
    const std::string said = longFirst ? oneByOne(a) + " " + groupSaid(b) : groupSaid(b) + " " + oneByOne(a);
    tally.check("item", item + " " + written + " is on aisle 4.", item + " " + said + " is on aisle four.");
    // Three groups of digits, none led by a zero: a grade or a code in parts.
    const int n = pick(1, 40), p = pick(1, 40), k = pick(1, 40);
    tally.check("grade", "Spread NPK " + std::to_string(n) + "-" + std::to_string(p) + "-" + std::to_string(k) + " in spring.",
                "Spread NPK " + words(n) + " " + words(p) + " " + words(k) + " in spring.");
  }
  const std::vector<std::string> places = {"Cage", "bay", "Gate", "seat", "Room", "stand", "Pen", "berth"};
  for (int i = 0; i < 24; ++i) {
    const std::string& place = places[static_cast<size_t>(i) % places.size()];
    const int n = pick(1, 199);
    const char letter = std::string("KMBTACF")[static_cast<size_t>(i) % 7];
    tally.check("label", place + " " + std::to_string(n) + letter + " holds it.",
                place + " " + words(n) + " " + std::string(1, letter) + " holds it.");
  }
  const std::vector<std::pair<std::string, std::string>> sea = {
      {"The ship logged ", " in a day."}, {"The yacht sailed ", " overnight."}, {"We made ", " at six knots."},
      {"The ferry covers ", " each way."}};
  for (int i = 0; i < 16; ++i) {
    const auto& [before, after] = sea[static_cast<size_t>(i) % sea.size()];
    const int n = pick(2, 999);
    tally.check("nautical", before + std::to_string(n) + " nm" + after, before + withAnd(n) + " nautical miles" + after);
    const std::string code = std::to_string(pick(1, 7)) + std::to_string(pick(0, 7)) + std::to_string(pick(0, 7)) +
                             std::to_string(pick(0, 7));
    tally.check("squawk", "Squawk " + code + " now.", "Squawk " + oneByOne(code) + " now.");
  }
  // What stays: ranges, fractions, dates, scores, telephone numbers, versions, nanometers away
  // from the sea, counts with a scale letter before a plural noun.
  for (int i = 0; i < 12; ++i) {
    const int a = pick(1, 9), b = pick(10, 30), y = pick(1950, 1990), n = pick(2, 999);
    tally.check("stays", "It takes " + std::to_string(a) + "-" + std::to_string(b) + " minutes.",
                "It takes " + words(a) + " to " + words(b) + " minutes.");
    tally.check("stays", "from " + std::to_string(y) + "\u2013" + std::to_string(y + 5), "from " + year(y) + " to " + year(y + 5));
    tally.check("stays", "Items " + std::to_string(a) + "-" + std::to_string(b) + " are gone.",
                "Items " + words(a) + " to " + words(b) + " are gone.");
    tally.check("stays", "The laser emits at " + std::to_string(n) + " nm.", "The laser emits at " + withAnd(n) + " nanometers.");
    tally.check("stays", "We won " + std::to_string(a) + "-" + std::to_string(a - 1) + " today.",
                "We won " + words(a) + " to " + words(a - 1) + " today.");
    tally.check("stays", "The app has " + std::to_string(a) + "M users.", "The app has " + words(a) + " million users.");
  }
  for (const auto& [written, spoken] : std::vector<std::pair<std::string, std::string>>{
           {"Add 3/4 cup of flour.", "Add three quarters cup of flour."},
           {"Pour in 3/4 of the milk.", "Pour in three quarters of the milk."},
           {"Call 555-123-4567 today.", "Call five five five, one two three, four five six seven today."},
           {"Python 3.12 is out.", "Python three point twelve is out."},
           {"Use 5W-30 oil.", "Use five W-thirty oil."},
           {"Order 5-10 boxes.", "Order five to ten boxes."},
           {"On 15-01-2020 we met.", "On the fifteenth of january twenty twenty we met."},
           {"Seat 14A is free.", "Seat fourteen A is free."}}) {
    tally.check("stays", written, spoken);
  }
}

std::string ordinal(int n) { return testing::spacedWords(testing::spelledByIcu("en", n, "%spellout-ordinal")); }

// A day before a month led by a zero is a date, day first; a roman numeral after a word of kinds
// or series is a number; a coin's year and its mint; a numbered pass, card or record's digits; farads.
TEST(EnglishShapes, DatesNumeralsCoinsAndNumberedThings) {
  testing::ExactTally tally("en", en::normalize);
  testing::CasePicker pick{131};
  const std::vector<std::string> months = {"january", "february", "march", "april", "may", "june", "july", "august",
                                           "september"};
  for (int i = 0; i < 24; ++i) {
    const int day = pick(1, 28), month = pick(1, 9);
    const std::string dayWritten = (i % 3 == 0 && day < 10 ? "0" : "") + std::to_string(day);
    tally.check("day first", "The ship is due on " + dayWritten + "/0" + std::to_string(month) + " at noon.",
                "The ship is due on the " + ordinal(day) + " of " + months[static_cast<size_t>(month - 1)] + " at noon.");
  }
  const std::vector<std::string> series = {"Type", "Phase", "Mark", "Apollo", "Stage", "Level", "World War"};
  for (int i = 0; i < 21; ++i) {
    const int n = pick(1, 39);
    std::string numeral;
    for (int left = n; left > 0;) {
      for (const auto& [value, letters] : std::vector<std::pair<int, std::string>>{{10, "X"}, {9, "IX"}, {5, "V"}, {4, "IV"}, {1, "I"}}) {
        if (left >= value) {
          numeral += letters;
          left -= value;
          break;
        }
      }
    }
    if (numeral.size() > 6) continue;  // the longest numeral read after such a word
    const std::string& word = series[static_cast<size_t>(i) % series.size()];
    tally.check("series", "The " + word + " " + numeral + " results are in.", "The " + word + " " + words(n) + " results are in.");
  }
  for (int i = 0; i < 16; ++i) {
    const int y = pick(1793, 2024);
    const std::string mint = std::vector<std::string>{"S", "D", "O", "P"}[static_cast<size_t>(i) % 4];
    tally.check("coin", "Only a few of the " + std::to_string(y) + "-" + mint + " cents were minted.",
                "Only a few of the " + year(y) + " " + mint + " cents were minted.");
    const std::string a = std::to_string(pick(1000, 9999)), b = std::to_string(pick(1000, 9999)), c = "00" + std::to_string(pick(10, 99));
    const std::string thing = std::vector<std::string>{"pass", "card", "record", "membership"}[static_cast<size_t>(i) % 4];
    tally.check("numbered", "Your " + thing + " no. " + a + " " + b + " " + c + " is valid.",
                "Your " + thing + " number " + oneByOne(a) + " " + oneByOne(b) + " " + oneByOne(c) + " is valid.");
    const int n = pick(2, 470);
    const auto [unit, said] = std::vector<std::pair<std::string, std::string>>{
        {"\u00b5F", "microfarads"}, {"nF", "nanofarads"}, {"pF", "picofarads"}}[static_cast<size_t>(i) % 3];
    tally.check("farad", "Use " + std::to_string(n) + " " + unit + " here.", "Use " + withAnd(n) + " " + said + " here.");
  }
  // What stays: fractions, a month first, a letter after a kind, a kings' ordinal.
  for (const auto& [written, spoken] : std::vector<std::pair<std::string, std::string>>{
           {"Add 3/4 cup of flour.", "Add three quarters cup of flour."},
           {"Due by 12/15.", "Due by december fifteenth."},
           {"Plug in the Type C cable.", "Plug in the Type C cable."},
           {"Attach Schedule D today.", "Attach Schedule D today."},
           {"Henry VIII married six times.", "Henry eighth married six times."},
           {"In 1909 it was minted.", "In nineteen oh nine it was minted."}}) {
    tally.check("stays", written, spoken);
  }
}

// Shapes of the workshop, the sea, the mountain, the court and the school: a whole number hyphened
// to a fraction in lowest terms is one amount, sides of a length split by a spaced "x", knots and
// stitches, an act's section, a short weekday before its time, compass points beside a word of
// wind or facing, and marks that follow marks with "and".
TEST(EnglishShapes, MixedNumbersSidesSectionsCompassPointsAndMarks) {
  testing::ExactTally tally("en", en::normalize);
  testing::CasePicker pick{151};
  // Over every denominator a ruler or a recipe uses, each numerator in lowest terms.
  std::vector<std::pair<std::string, std::string>> parts = {{"1/2", "a half"}, {"1/3", "one third"}, {"2/3", "two thirds"},
                                                            {"1/4", "one quarter"}, {"3/4", "three quarters"}};
  for (int den : {8, 16, 32, 64}) {
    for (int num = 1; num < den; num += 2) {
      parts.emplace_back(std::to_string(num) + "/" + std::to_string(den), words(num) + " " + ordinal(den) + (num > 1 ? "s" : ""));
    }
  }
  for (size_t i = 0; i < parts.size(); ++i) {
    const auto& [part, said] = parts[i];
    const int whole = pick(1, 99);
    const std::string mixed = std::to_string(whole) + "-" + part;
    const std::string amount = withAnd(whole) + " and " + said;
    switch (i % 4) {
      case 0: tally.check("mixed", "Rip it to " + mixed + "\" wide.", "Rip it to " + amount + " inches wide."); break;
      case 1: tally.check("mixed", "Use " + mixed + " in. screws here.", "Use " + amount + " inches screws here."); break;
      case 2: tally.check("mixed", "Add " + mixed + " cups of flour.", "Add " + amount + " cups of flour."); break;
      default: tally.check("mixed", "The board is " + mixed + "\" thick.", "The board is " + amount + " inches thick."); break;
    }
  }
  for (int i = 0; i < 12; ++i) {
    const int a = pick(2, 2400), b = pick(2, 900), c = pick(2, 90);
    const auto [unit, said] = std::vector<std::pair<std::string, std::string>>{
        {"mm", "millimeters"}, {"cm", "centimeters"}, {"m", "meters"}, {"in", "inches"}, {"ft", "feet"}}[static_cast<size_t>(i) % 5];
    tally.check("sides", "The top is " + std::to_string(a) + " x " + std::to_string(b) + " x " + std::to_string(c) + " " + unit + ".",
                "The top is " + withAnd(a) + " by " + withAnd(b) + " by " + withAnd(c) + " " + said + ".");
    // "in" before a word is the word; the unit of sides before their noun is said in the singular.
    if (unit != "in") {
      const std::string one = unit == "ft" ? "foot" : said.substr(0, said.size() - 1);
      tally.check("sides", "The " + std::to_string(b) + " X " + std::to_string(c) + " " + unit + " panel",
                  "The " + withAnd(b) + " by " + withAnd(c) + " " + one + " panel");
    }
    const int n = pick(2, 60);
    tally.check("knots", "Wind 10 kn, gusting " + std::to_string(n) + (i % 2 ? " kts" : " kn") + " later.",
                "Wind ten knots, gusting " + withAnd(n) + " knots later.");
    tally.check("stitches", "Cast on " + std::to_string(n + 40) + " sts today.", "Cast on " + withAnd(n + 40) + " stitches today.");
    tally.check("section", "Under s. " + std::to_string(n) + " of the Act it lapses.",
                "Under section " + words(n) + " of the Act it lapses.");
  }
  tally.check("section", "See ss. 4 and 5 of the Act.", "See sections four and five of the Act.");
  const std::vector<std::pair<std::string, std::string>> weekdays = {
      {"Mon", "Monday"}, {"Tue", "Tuesday"}, {"Tues", "Tuesday"}, {"Wed", "Wednesday"}, {"Thu", "Thursday"},
      {"Thurs", "Thursday"}, {"Fri", "Friday"}, {"Sat", "Saturday"}, {"Sun", "Sunday"}};
  for (const auto& [day, said] : weekdays) {
    const int hour = pick(1, 11), minute = pick(10, 59);
    tally.check("weekday", "Drop-off " + day + " " + std::to_string(hour) + ":" + std::to_string(minute) + " am, pick-up later.",
                "Drop-off " + said + " " + words(hour) + " " + words(minute) + " AM, pick-up later.");
    tally.check("weekday", "Open " + day + ". " + std::to_string(hour) + " pm.", "Open " + said + " " + words(hour) + " PM.");
  }
  const std::vector<std::pair<std::string, std::string>> points = {
      {"N", "north"}, {"NE", "northeast"}, {"E", "east"}, {"SE", "southeast"}, {"S", "south"}, {"SW", "southwest"},
      {"W", "west"}, {"NW", "northwest"}, {"NNE", "north northeast"}, {"ENE", "east northeast"},
      {"SSW", "south southwest"}, {"WNW", "west northwest"}};
  for (size_t i = 0; i < points.size(); ++i) {
    const auto& [p, said] = points[i];
    const auto& [q, qSaid] = points[(i + 5) % points.size()];
    tally.check("compass", "Wind " + p + " 15 kn by noon.", "Wind " + said + " fifteen knots by noon.");
    tally.check("compass", "Avoid " + p + " and " + q + " aspects today.", "Avoid " + said + " and " + qSaid + " aspects today.");
    tally.check("compass", "A " + p + "-facing wall is cold.", "A " + said + "-facing wall is cold.");
    tally.check("compass", "Winds backing " + p + " later.", "Winds backing " + said + " later.");
    // After "from the", "to the": two or three capitals only ("the N" may be a train's line).
    // Before a wind's speed, alone or a span, as a forecast writes it.
    if (p.size() > 1) {
      const int low = pick(2, 30), high = low + pick(1, 15);
      tally.check("compass",
                  "Forecast: " + p + " " + std::to_string(low) + "\u2013" + std::to_string(high) + " kn, gusts to 40.",
                  "Forecast: " + said + " " + words(low) + " to " + words(high) + " knots, gusts to forty.");
      tally.check("compass", "Sat: " + p + " " + std::to_string(high) + " mph later.",
                  "Sat: " + said + " " + words(high) + " miles per hour later.");
      tally.check("compass", "Then " + p + " " + std::to_string(low) + "-" + std::to_string(high) + " knots.",
                  "Then " + said + " " + words(low) + " to " + words(high) + " knots.");
      // Before a number that is no speed the capitals stay a name.
      tally.check("compass kept", "Buy the " + p + " " + std::to_string(low) + " today.",
                  "Buy the " + p + " " + words(low) + " today.");
      tally.check("compass", "The swell comes from the " + p + " today.", "The swell comes from the " + said + " today.");
      tally.check("compass", "A farm to the " + p + ", then", "A farm to the " + said + ", then");
    } else {
      tally.check("compass kept", "Take it from the " + p + " line.", "Take it from the " + p + " line.");
    }
  }
  // Capitals that only begin with a point's letters, and points in lower case, stay.
  for (const char* kept : {"Back from the NEWS desk.", "Go to the SEA LIFE centre.", "From the SWAT team.",
                           "From the Newton office.", "to the sw corner", "From the NEW site."}) {
    tally.check("compass kept", kept, kept);
  }
  for (int i = 0; i < 10; ++i) {
    const int most = std::vector<int>{10, 20, 25, 40, 50, 60, 100}[static_cast<size_t>(i) % 7];
    const int first = pick(1, 100), second = pick(1, most);
    tally.check("marks", "Sam scored " + std::to_string(first) + "/100 in chemistry and " + std::to_string(second) + "/" +
                             std::to_string(most) + " in history.",
                "Sam scored " + words(first) + " out of one hundred in chemistry and " + words(second) + " out of " +
                    words(most) + " in history.");
    // "with" after a word of a test passed, a few words between or none.
    const int big = pick(100, 200), got = pick(1, big);
    tally.check("marks", "Emma passed her exam with " + std::to_string(got) + "/" + std::to_string(big) + ", a merit.",
                "Emma passed her exam with " + words(got) + " out of " + words(big) + ", a merit.");
    tally.check("marks", "He finished the quiz with " + std::to_string(second) + "/" + std::to_string(most) + " today.",
                "He finished the quiz with " + words(second) + " out of " + words(most) + " today.");
  }
  // After a verb of rating or giving and what was rated, or a rating's own word, a mark out of its
  // scale; a share given away and a date after "on" stay.
  const std::vector<std::string> raters = {"We rated it",  "I gave the food", "They give this", "Seeing",
                                           "Transparency", "Overall",         "Difficulty:"};
  for (int i = 0; i < 21; ++i) {
    const int most = i % 2 ? 5 : 10, mark = pick(1, most);
    const std::string& rater = raters[static_cast<size_t>(i) % raters.size()];
    const std::string end = std::vector<std::string>{" today.", ", then more.", "."}[static_cast<size_t>(i) % 3];
    tally.check("rating", rater + " " + std::to_string(mark) + "/" + std::to_string(most) + end,
                rater + " " + words(mark) + " out of " + words(most) + end);
  }
  tally.check("marks kept", "I gave 3/4 of it away.", "I gave three quarters of it away.");
  tally.check("marks kept", "We gave it away on 4/5.", "We gave it away on april fifth.");
  // A fraction of something after "with" stays one.
  tally.check("marks kept", "The exam with 3/4 of the marks.", "The exam with three quarters of the marks.");
  tally.check("marks kept", "He left with 3/4 of the cake.", "He left with three quarters of the cake.");
  // What stays: spans, sizes and times a number, other capitals, units of force.
  for (const auto& [written, spoken] : std::vector<std::pair<std::string, std::string>>{
           {"Cut it 5-10 inches long.", "Cut it five to ten inches long."},
           {"Add 1 1/2 cups.", "Add one and a half cups."},

           {"Cut 24 squares of 4\u00bd in. from the fat quarters.",
            "Cut twenty four squares of four and a half inches from the fat quarters."},
           {"Take 2 x 500 mg tablets.", "Take two times five hundred milligrams tablets."},
           {"Buy a 2 x 4 board.", "Buy a two by four board."},
           {"A 5 kN load.", "A five kilonewton load."},
           {"Meet in the NE corner.", "Meet in the NE corner."},
           {"We flew SW Airlines.", "We flew SW Airlines."},
           {"We'll meet again on Mon 12/8.", "We'll meet again on Monday december eighth."},
           {"He scored 87/100 and left.", "He scored eighty seven out of one hundred and left."}}) {
    tally.check("stays", written, spoken);
  }
}

// Units and signs written short in many trades: an abbreviation's dot inside a sentence, the inch
// mark after a number between sides, before a word of size or a noun after an article (never the
// quote that closes a quotation), the capitals of volts, amps and watts where the words before the
// number measure, per a unit after a counted word, a measure spanning two units, a number and
// more, a network's prefix, a fertiliser's grade, a runway, a molar solution, weekdays written
// short, a case's "v" and a padded longitude; and the neighbours each must leave as they were.
TEST(EnglishShapes, TradeUnitsMarksAndAbbreviations) {
  testing::ExactTally tally("en", en::normalize);
  testing::CasePicker pick{163};
  // Every fraction a ruler or a recipe uses, before a dotted unit inside and at the end.
  const std::vector<std::pair<std::string, std::string>> parts = {
      {"1/2", "one half"}, {"1/4", "one quarter"}, {"3/4", "three quarters"}, {"3/8", "three eighths"},
      {"5/16", "five sixteenths"}, {"2/3", "two thirds"}};
  const std::vector<std::pair<std::string, std::string>> dotted = {
      {"in", "of an inch"}, {"ft", "of a foot"}, {"oz", "of an ounce"}, {"lb", "of a pound"},
      {"tsp", "of a teaspoon"}, {"tbsp", "of a tablespoon"}, {"yd", "of a yard"}, {"mi", "of a mile"}};
  for (size_t i = 0; i < dotted.size(); ++i) {
    const auto& [unit, said] = dotted[i];
    const auto& [part, partSaid] = parts[i % parts.size()];
    // One half is "half a" unit.
    const std::string amount = part == "1/2" ? "half " + said.substr(3) : partSaid + " " + said;
    tally.check("unit dot", "Use " + part + " " + unit + ". pipe here.", "Use " + amount + " pipe here.");
    tally.check("unit dot", "Cut it to " + part + " " + unit + ".", "Cut it to " + amount + ".");
    tally.check("unit dot", "Cut it to " + part + " " + unit + ". Then stop.", "Cut it to " + amount + ". Then stop.");
  }
  for (int i = 0; i < 10; ++i) {
    const int a = pick(2, 120), b = pick(2, 120);
    tally.check("inch mark", "It is " + std::to_string(a) + "\" long.", "It is " + withAnd(a) + " inches long.");
    tally.check("inch mark", "Buy a " + std::to_string(a) + "\u2033 screen.", "Buy a " + withAnd(a) + " inch screen.");
    tally.check("inch mark", "The quilt is " + std::to_string(a) + "\" x " + std::to_string(b) + "\" now.",
                "The quilt is " + withAnd(a) + " inches by " + withAnd(b) + " inches now.");
    tally.check("inch mark", "A " + std::to_string(a) + ".5\" bolt.", "A " + withAnd(a) + " point five inch bolt.");
    // A straight quote that closes a quotation is no inch mark.
    tally.check("quote stays", "He said \"I am " + std::to_string(a) + "\" then left.",
                "He said \"I am " + withAnd(a) + "\" then left.");
  }
  tally.check("inch mark", "A 1\" hole.", "A one inch hole.");
  const std::vector<std::string> cues = {"at", "of", "to", "and", "from", "than", "about", "over", "under", "with", "rated"};
  for (size_t i = 0; i < cues.size(); ++i) {
    const int n = pick(2, 480);
    const std::string number = std::to_string(n);
    tally.check("electric", "Run it " + cues[i] + " " + number + " V today.", "Run it " + cues[i] + " " + withAnd(n) + " volts today.");
    tally.check("electric", "Run it " + cues[i] + " " + number + " A today.", "Run it " + cues[i] + " " + withAnd(n) + " amps today.");
    tally.check("electric", "Run it " + cues[i] + " 1 A today.", "Run it " + cues[i] + " one amp today.");
    tally.check("electric", "Fit a " + number + " A fuse.", "Fit a " + withAnd(n) + " amp fuse.");
    tally.check("electric", "Fit a " + number + " V battery.", "Fit a " + withAnd(n) + " volt battery.");
    // A capital after a number elsewhere is a label; a word after the number stays a word.
    tally.check("label stays", "Grade " + number + " A is hard.", "Grade " + withAnd(n) + " A is hard.");
    tally.check("label stays", "Room " + number + " A or B.", "Room " + withAnd(n) + " A or B.");
    tally.check("label stays", "Meet " + cues[i] + " " + number + " Amsterdam Road.",
                "Meet " + cues[i] + " " + withAnd(n) + " Amsterdam Road.");
    tally.check("label stays", "Rated " + cues[i] + " " + number + " Volts now.", "Rated " + cues[i] + " " + withAnd(n) + " Volts now.");
  }
  for (const auto& [written, spoken] : std::vector<std::pair<std::string, std::string>>{
           {"It failed at 14.2 kN.", "It failed at fourteen point two kilonewtons."},
           {"A 5 kN load.", "A five kilonewton load."},
           {"Add 250 \u00b5L of buffer.", "Add two hundred and fifty microliters of buffer."},
           {"Add 1 \u03bcl of dye.", "Add one microliter of dye."},
           {"Margin of error \u00b13 pts.", "Margin of error plus or minus three points."},
           {"$3,860 incl. materials.", "three thousand eight hundred and sixty dollars including materials."},
           {"\u00a379 excl. VAT.", "seventy nine pounds excluding VAT."},
           {"Count: 180 cells/ml today.", "Count: one hundred and eighty cells per milliliter today."},
           {"He types 60 words/min now.", "He types sixty words per minute now."},
           {"Use and/or here.", "Use and/or here."},
           {"Say input/output here.", "Say input slash output here."},
           {"Response: 20 Hz\u201320 kHz.", "Response: twenty hertz to twenty kilohertz."},
           {"From 5 mm-2 cm thick.", "From five millimeters to two centimeters thick."},
           {"Smith v. Jones was heard.", "Smith versus Jones was heard."},
           {"R v Smith was heard.", "R versus Smith was heard."},
           {"Our position was 50\u00b047'N, 001\u00b018'W.",
            "Our position was fifty degrees forty seven minutes North, one degree eighteen minutes West."},
           {"Possession from 23:30 Sat to 05:00 Mon.", "Possession from twenty three thirty Saturday to five o'clock Monday."},
       }) {
    tally.check("short forms", written, spoken);
  }
  for (const auto& [day, said] : std::vector<std::pair<std::string, std::string>>{
           {"Tue", "Tuesday"}, {"Tues", "Tuesday"}, {"Thu", "Thursday"}, {"Thur", "Thursday"}, {"Thurs", "Thursday"}, {"Fri", "Friday"}}) {
    tally.check("weekday", "Bins go out every " + day + "; next week too.", "Bins go out every " + said + "; next week too.");
    tally.check("weekday", "We meet on " + day + ".", "We meet on " + said + ".");
    tally.check("weekday", "Open " + day + " and Sat.", "Open " + said + " and Saturday.");
    // Before a date it is read with it, as before.
    tally.check("weekday", "We'll meet again on " + day + " 12/8.", "We'll meet again on " + said + " december eighth.");
  }
  for (const std::string word : {"Thuringia", "Tuesdays", "Frieda", "Sunny", "Monday"}) {
    tally.check("weekday", "We saw " + word + " today.", "We saw " + word + " today.");
  }
  for (int i = 0; i < 8; ++i) {
    const int n = pick(2, 99);
    tally.check("more", "For ages " + std::to_string(n) + "+, it is fun.", "For ages " + words(n) + " plus, it is fun.");
    const int p = pick(0, 32);
    tally.check("network", "Assign 10.0.12.0/" + std::to_string(p) + " to it.",
                "Assign one zero dot zero dot one two dot zero slash " + words(p) + " to it.");
    const int n1 = pick(0, 30), n2 = pick(0, 30), n3 = pick(0, 30);
    const std::string grade = std::to_string(n1) + "-" + std::to_string(n2) + "-" + std::to_string(n3);
    const std::string gradeSaid = words(n1) + " " + words(n2) + " " + words(n3);
    tally.check("fertiliser", "Feed with a " + grade + " NPK mix.", "Feed with a " + gradeSaid + " NPK mix.");
    tally.check("fertiliser", "Use NPK " + std::to_string(n1) + ":" + std::to_string(n2) + ":" + std::to_string(n3) + " weekly.",
                "Use NPK " + gradeSaid + " weekly.");
    tally.check("fertiliser", "Apply a " + grade + " fertilizer now.", "Apply a " + gradeSaid + " fertilizer now.");
  }
  tally.check("more", "He scored 15+10 today.", "He scored fifteen plus ten today.");
  for (int heading = 1; heading <= 36; heading += 5) {
    const std::string two = (heading < 10 ? "0" : "") + std::to_string(heading);
    const std::string said = words(heading / 10) + " " + words(heading % 10);
    const auto [side, sideSaid] = std::vector<std::pair<std::string, std::string>>{
        {"L", " left"}, {"R", " right"}, {"C", " center"}, {"", ""}}[static_cast<size_t>(heading) % 4];
    tally.check("runway", "Cleared to land runway " + two + side + ".", "Cleared to land runway " + said + sideSaid + ".");
    tally.check("runway", "Runway " + two + side + " is closed.", "Runway " + said + sideSaid + " is closed.");
  }
  for (int i = 0; i < 6; ++i) {
    const int n = pick(2, 400);
    const std::string formula = std::vector<std::string>{"NaOH", "HCl", "H2SO4"}[static_cast<size_t>(i) % 3];
    tally.check("molar", "Add " + std::to_string(n) + " M " + formula + " slowly.", "Add " + withAnd(n) + " molar " + formula + " slowly.");
    tally.check("molar", "Make a 0." + std::to_string(i + 1) + " M solution.", "Make a zero point " + words(i + 1) + " molar solution.");
    tally.check("electric", "It delivers 2 x " + std::to_string(n) + " W into it.", "It delivers two times " + withAnd(n) + " watts into it.");
  }
  // A small count times a measure of any unit but a length, with x, X or the sign; sides of a
  // length stay "by", and so does a bare pair of numbers.
  for (int i = 0; i < 12; ++i) {
    const int count = pick(1, 99);
    const int n = pick(2, 999);
    const auto [unit, said] = std::vector<std::pair<std::string, std::string>>{
        {"mg", "milligrams"}, {"kg", "kilograms"}, {"L", "liters"}, {"W", "watts"},
        {"V", "volts"},       {"A", "amps"},       {"min", "minutes"}}[static_cast<size_t>(i) % 7];
    const std::string x = std::vector<std::string>{" x ", " X ", " \u00d7 "}[static_cast<size_t>(i) % 3];
    tally.check("times", "We got " + std::to_string(count) + x + std::to_string(n) + " " + unit + " today.",
                "We got " + withAnd(count) + " times " + withAnd(n) + " " + said + " today.");
    tally.check("times", "We got " + std::to_string(count) + x + "1 " + (unit == "W" ? "kg" : unit) + " today.",
                "We got " + withAnd(count) + " times one " +
                    (unit == "W" ? std::string("kilogram") : said.substr(0, said.size() - 1)) + " today.");
    tally.check("times", "The slab is " + std::to_string(count) + x + std::to_string(n) + " cm today.",
                "The slab is " + withAnd(count) + " by " + withAnd(n) + " centimeters today.");
  }
  tally.check("times", "Buy a 2 x 4 board.", "Buy a two by four board.");
  tally.check("times", "A 10 x 10 grid.", "A ten by ten grid.");
  // After a product line in capitals a numeral is its version; after a name, a king's ordinal.
  for (const auto& [numeral, said, nth] : std::vector<std::tuple<std::string, std::string, std::string>>{
           {"II", "two", "second"}, {"III", "three", "third"}, {"IV", "four", "fourth"}, {"VII", "seven", "seventh"}}) {
    tally.check("version", "The Sony GM " + numeral + " weighs less.", "The Sony GM " + said + " weighs less.");
    tally.check("version", "King Henry " + numeral + " ruled.", "King Henry " + nth + " ruled.");
  }
  // Millions, and watts after "at" (a street's number), stay.
  tally.check("molar", "They paid 5 M USD.", "They paid five million us dollars.");
  tally.check("electric", "Meet at 100 W Main St.", "Meet at one hundred West Main Street");
  tally.check("fertiliser", "Open 19:19:19 sharp.", "Open nineteen hours nineteen minutes and nineteen seconds sharp.");
}

// Electrical amounts in a list read their capitals as units, singular for one; a capital after a
// number with no such amount beside it stays a label.
TEST(EnglishShapes, ElectricalAmountsInAList) {
  testing::ExactTally tally("en", en::normalize);
  testing::CasePicker pick{117};
  const std::vector<std::tuple<std::string, std::string, std::string>> units = {
      {"A", "amp", "amps"}, {"V", "volt", "volts"}, {"W", "watt", "watts"}};
  const auto said = [&](int n, size_t u) {
    return (n == 1 ? "one " + std::get<1>(units[u]) : withAnd(n) + " " + std::get<2>(units[u]));
  };
  const std::vector<std::string> joins = {" and ", " or ", ", ", " to "};
  for (int i = 0; i < 36; ++i) {
    const int a = i % 9 == 0 ? 1 : pick(2, 9999), b = pick(1, 9999);
    const size_t u = static_cast<size_t>(i) % 3, v = static_cast<size_t>(pick(0, 2));
    const std::string& join = joins[static_cast<size_t>(i) % joins.size()];
    tally.check("listed", "Use " + std::to_string(a) + " " + std::get<0>(units[u]) + join + std::to_string(b) + " " +
                              std::get<0>(units[v]) + " for this.",
                "Use " + said(a, u) + join + said(b, v) + " for this.");
  }
  tally.check("listed", "Rated 230 V, 16 A and 3680 W.",
              "Rated two hundred and thirty volts, sixteen amps and three thousand six hundred and eighty watts.");
  tally.check("label", "Grade 5 A and 6 B.", "Grade five A and six B.");
  // After any word in lower case, volts and watts before no capital; before one, a street's side
  // or a road's way.
  const std::vector<std::string> words_before = {"at", "panels", "fans", "about", "pulls"};
  const std::vector<std::string> after = {" each.", " only, then.", " per channel.", "."};
  for (int i = 0; i < 24; ++i) {
    const int n = i % 7 == 0 ? 1 : pick(2, 9999);
    const size_t u = 1 + static_cast<size_t>(i) % 2;
    const std::string& w = words_before[static_cast<size_t>(i) % words_before.size()];
    const std::string& end = after[static_cast<size_t>(i) % after.size()];
    tally.check("after a word", "Some " + w + " " + std::to_string(n) + " " + std::get<0>(units[u]) + end,
                "Some " + w + " " + said(n, u) + end);
    const int house = pick(2, 99);
    tally.check("street", "The shop is at " + std::to_string(house) + " W Main St now.",
                "The shop is at " + withAnd(house) + " West Main Street now.");
  }
  tally.check("road", "Take Route 9 W to the bridge.", "Take Route nine W to the bridge.");
}

// A measure after "per" before a noun is its adjective, in the singular; at the end it counts. A
// company's suffix written short is said whole.
TEST(EnglishShapes, MeasuresPerANounAndCompanySuffixes) {
  testing::ExactTally tally("en", en::normalize);
  testing::CasePicker pick{291};
  const std::vector<std::tuple<std::string, std::string, std::string>> units = {{"kg", "kilogram", "kilograms"},
                                                                                {"g", "gram", "grams"},
                                                                                {" L", "liter", "liters"},
                                                                                {" m", "meter", "meters"},
                                                                                {" ml", "milliliter", "milliliters"}};
  const std::vector<std::string> nouns = {"bag", "pack", "tin", "roll", "bottle"};
  for (int i = 0; i < 20; ++i) {
    const auto& [unit, one, many] = units[static_cast<size_t>(i) % units.size()];
    const std::string& noun = nouns[static_cast<size_t>(i) % nouns.size()];
    const int p = pick(2, 99), n = pick(10, 500);  // "4g" may be a network's generation
    tally.check("per",
                "Adhesive is \u00a3" + std::to_string(p) + " per " + std::to_string(n) + unit + " " + noun + ", then",
                "Adhesive is " + words(p) + " pounds per " + withAnd(n) + " " + one + " " + noun + ", then");
    tally.check("per", "It is \u00a3" + std::to_string(p) + " per " + std::to_string(n) + unit + ".",
                "It is " + words(p) + " pounds per " + withAnd(n) + " " + many + ".");
  }
  for (const auto& [written, spoken] : std::vector<std::pair<std::string, std::string>>{
           {"Built by Court Systems Ltd on 4 May.", "Built by Court Systems limited on the fourth of may."},
           {"Acme Widgets Ltd. is shut.", "Acme Widgets limited is shut."},
           {"Globex Corp and Warner Bros merged.", "Globex corporation and Warner brothers merged."}}) {
    tally.check("company", written, spoken);
  }
}

// A plus glued after a measure's unit is said after the unit, before any mark or word; zeros that
// grade a thing are counted.
TEST(EnglishShapes, MeasureAndMore) {
  testing::ExactTally tally("en", en::normalize);
  testing::CasePicker pick{293};
  const std::vector<std::pair<std::string, std::string>> units = {
      {"lb", "pounds"}, {"kg", "kilograms"}, {"km", "kilometers"}, {"hrs", "hours"}, {"mm", "millimeters"}};
  const std::vector<std::pair<std::string, std::string>> ends = {
      {".", "."}, {" ship free.", " ship free."}, {", then", ", then"}};
  for (int i = 0; i < 15; ++i) {
    const auto& [unit, said] = units[static_cast<size_t>(i) % units.size()];
    const auto& [end, endSaid] = ends[static_cast<size_t>(i) % ends.size()];
    const int n = pick(2, 999);
    tally.check("plus", "On orders of " + std::to_string(n) + " " + unit + "+" + end,
                "On orders of " + withAnd(n) + " " + said + " plus" + endSaid);
  }
  tally.check("plus", "It weighs 1 lb+.", "It weighs one pound plus.");
  // A grade of zeros before a word likewise says how many.
  for (const auto& [written, spoken] : std::vector<std::pair<std::string, std::string>>{
           {"You need 400g 00 flour.", "You need four hundred grams double zero flour."},
           {"Use a 000 brush for eyes", "Use a triple zero brush for eyes"},
           {"A 00 gauge layout.", "A double zero gauge layout."},
           {"It ended 00.", "It ended zero zero."},
           {"Room 00 is shut.", "Room zero zero is shut."}}) {
    tally.check("zeros", written, spoken);
  }
  tally.check("number", "Kids 12+ only.", "Kids twelve plus only.");
}

// Numbers listed each with its inch mark are sizes, "inch" before a noun and "inches" elsewhere; after
// a device's name the mark is its screen's. A quotation that closes after a number stays.
TEST(EnglishShapes, InchMarksInAListAndAfterADevice) {
  testing::ExactTally tally("en", en::normalize);
  testing::CasePicker pick{283};
  const std::vector<std::pair<std::string, std::string>> joins = {
      {", ", ", "}, {" and ", " and "}, {" or ", " or "}, {", and ", ", and "}, {" to ", " to "}};
  const std::vector<std::string> nouns = {"tiers", "pans", "boards", "wheels", "speakers", "Dobsonians"};
  const std::vector<std::string> devices = {"MacBook Air", "iPad Pro", "iMac", "monitor", "Galaxy Tab", "TV", "laptop"};
  for (int i = 0; i < 30; ++i) {
    const int a = pick(2, 99), b = pick(2, 99), c = pick(2, 99), t = pick(1, 9);
    const auto& [join, joinSaid] = joins[static_cast<size_t>(i) % joins.size()];
    const std::string& noun = nouns[static_cast<size_t>(i) % nouns.size()];
    const std::string ab = std::to_string(a) + "\"" + join + std::to_string(b) + "\"";
    tally.check("list", "A cake with " + ab + " " + noun + ".",
                "A cake with " + withAnd(a) + " inch" + joinSaid + withAnd(b) + " inch " + noun + ".");
    tally.check(
        "list", "Use " + std::to_string(c) + "\", " + ab + " " + noun + " today",
        "Use " + withAnd(c) + " inch, " + withAnd(a) + " inch" + joinSaid + withAnd(b) + " inch " + noun + " today");
    tally.check("list", "Sizes " + ab + " are in stock.",
                "Sizes " + withAnd(a) + " inches" + joinSaid + withAnd(b) + " inches are in stock.");
    const std::string& device = devices[static_cast<size_t>(i) % devices.size()];
    tally.check("device", "A new " + device + " " + std::to_string(a) + "\" (2020) costs more.",
                "A new " + device + " " + withAnd(a) + " inch (twenty twenty) costs more.");
    tally.check("device", "Fix my " + device + " " + std::to_string(a) + "." + std::to_string(t) + "\".",
                "Fix my " + device + " " + withAnd(a) + " point " + words(t) + " inch.");
    // Quotations around numbers keep their marks.
    tally.check("quote", "Say \"" + std::to_string(a) + "\", \"" + std::to_string(b) + "\" and stop.",
                "Say \"" + withAnd(a) + "\", \"" + withAnd(b) + "\" and stop.");
    tally.check("quote", "Watch \"Apollo " + std::to_string(a) + "\" (1995) tonight.",
                "Watch \"Apollo " + withAnd(a) + "\" (nineteen ninety five) tonight.");
  }
  tally.check("list", "Cut 1\" and 2\" pipes.", "Cut one inch and two inch pipes.");
}

// The inch mark after a number that stands alone: a double prime anywhere, a straight quote after a
// word that goes before a size; a straight quote that may close a quotation keeps the number bare.
TEST(EnglishShapes, InchMarksAfterABareNumber) {
  testing::ExactTally tally("en", en::normalize);
  testing::CasePicker pick{113};
  const std::vector<std::string> cues = {"is", "was", "are", "measures", "about", "only", "than", "of", "Is", "the", "this", "both"};
  for (int i = 0; i < 40; ++i) {
    const int n = pick(2, 999), tenth = pick(1, 9);
    const std::string& cue = cues[static_cast<size_t>(i) % cues.size()];
    const std::string v = std::to_string(n);
    tally.check("straight", "The pizza " + cue + " " + v + "\" and serves 3.", "The pizza " + cue + " " + withAnd(n) + " inches and serves three.");
    tally.check("straight", "The screen " + cue + " " + v + "\".", "The screen " + cue + " " + withAnd(n) + " inches.");
    tally.check("straight", "The pipe " + cue + " " + v + "." + std::to_string(tenth) + "\", then.",
                "The pipe " + cue + " " + withAnd(n) + " point " + words(tenth) + " inches, then.");
    tally.check("prime", "A screen of " + v + "\u2033 today.", "A screen of " + withAnd(n) + " inches today.");
    tally.check("prime", "Mine " + cue + " " + v + "\u2033.", "Mine " + cue + " " + withAnd(n) + " inches.");
    // A quotation around the number, or one that opened before it, keeps the quote.
    tally.check("quote", "He said \"" + v + "\" twice.", "He said \"" + withAnd(n) + "\" twice.");
    tally.check("quote", "He said \"I am " + v + "\" and left.", "He said \"I am " + withAnd(n) + "\" and left.");
    tally.check("quote", "The \"Top " + v + "\" list.", "The \"Top " + withAnd(n) + "\" list.");
    tally.check("quote", "He said \"rock and " + v + "\" then.", "He said \"rock and " + withAnd(n) + "\" then.");
    // Feet and inches, and a bolt's size before its noun, as before.
    const int feet = pick(4, 7), inch = pick(1, 11);
    tally.check("kept", "He is " + std::to_string(feet) + "'" + std::to_string(inch) + "\" tall.",
                "He is " + words(feet) + " feet " + words(inch) + (inch == 1 ? " inch" : " inches") + " tall.");
    tally.check("kept", "Buy a " + v + "\" monitor.", "Buy a " + withAnd(n) + " inch monitor.");
    // After a counting word or a quantifier as after an article.
    const std::string many = std::vector<std::string>{"All", "Two", "both", "some", "twelve"}[static_cast<size_t>(i) % 5];
    tally.check("kept", "We sold " + many + " " + v + "\" screens.", "We sold " + many + " " + withAnd(n) + " inch screens.");
  }
  tally.check("straight", "The gap is 1\" now.", "The gap is one inch now.");
  tally.check("prime", "The gap is 1\u2033 now.", "The gap is one inch now.");
  // After a measured part of a body or a thing, each in a list; after "get" as what a cut leaves.
  const std::vector<std::string> parts = {"Chest", "waist",  "hips",   "bust",  "inseam",
                                          "neck",  "sleeve", "length", "width", "height"};
  for (size_t i = 0; i < parts.size(); ++i) {
    const int a = pick(2, 60), b = pick(2, 60), c = pick(2, 60);
    const std::string& next = parts[(i + 3) % parts.size()];
    tally.check("part",
                parts[i] + " " + std::to_string(a) + "\", " + next + " " + std::to_string(b) + "\", seam " +
                    std::to_string(c) + "\".",
                parts[i] + " " + words(a) + " inches, " + next + " " + words(b) + " inches, seam " + words(c) + "\".");
    tally.check("part", "Throw at " + std::to_string(a) + " 1/2\" to get " + std::to_string(b) + "\".",
                "Throw at " + words(a) + " and a half inches to get " + words(b) + " inches.");
  }
  // The foot's mark likewise: after a word before a size, before a word of size or a noun after a
  // determiner; a decade keeps its apostrophe.
  for (int i = 0; i < 12; ++i) {
    const int n = pick(2, 99);
    const std::string v = std::to_string(n);
    tally.check("foot", "The boat is " + v + "'.", "The boat is " + words(n) + " feet.");
    tally.check("foot", "The boat is " + v + "\u2032 today.", "The boat is " + words(n) + " feet today.");
    tally.check("foot", "A mast " + v + "' long.", "A mast " + words(n) + " feet long.");
    tally.check("foot", "so a " + v + "' boat pays more", "so a " + words(n) + " foot boat pays more");
    tally.check("foot", "Our " + v + "\u2032 trailer is here.", "Our " + words(n) + " foot trailer is here.");
  }
  tally.check("foot", "The rope is 1' long.", "The rope is one foot long.");
  tally.check("foot stays", "Songs of the '90s and the 1980s.", "Songs of the nineties and the nineteen eighties.");
}

// Weekdays written short after a word that says when, beside another or after a time zone (even
// those that may be words), a street type after an ordinal, units of torque, images and screens,
// and per hour after a counted thing; and the words, saints and units each must leave alone.
TEST(EnglishShapes, WeekdaysStreetTypesAndScreenUnits) {
  testing::ExactTally tally("en", en::normalize);
  testing::CasePicker pick{211};
  const std::vector<std::pair<std::string, std::string>> days = {
      {"Mon", "Monday"},     {"Tue", "Tuesday"}, {"Tues", "Tuesday"}, {"Wed", "Wednesday"}, {"Thu", "Thursday"},
      {"Thurs", "Thursday"}, {"Fri", "Friday"},  {"Sat", "Saturday"}, {"Sun", "Sunday"},    {"Weds", "Wednesday"}};
  const std::vector<std::string> whens = {"on", "every", "each", "next", "last", "from", "until", "before", "after", "UTC"};
  for (size_t i = 0; i < days.size(); ++i) {
    const auto& [day, said] = days[i];
    const auto& [other, otherSaid] = days[(i + 4) % days.size()];
    const std::string& when = whens[static_cast<size_t>(pick(0, static_cast<int>(whens.size()) - 1))];
    tally.check("weekday", "We close " + when + " " + day + " for stock.", "We close " + when + " " + said + " for stock.");
    tally.check("weekday", "We close every " + day + ".", "We close every " + said + ".");
    tally.check("weekday", "Every " + day + ". we meet.", "Every " + said + " we meet.");
    tally.check("weekday", "Open " + day + " & " + other + " only.", "Open " + said + " and " + otherSaid + " only.");
    tally.check("weekday", "Open " + day + " to " + other + ".", "Open " + said + " to " + otherSaid + ".");
    // From one to another, each with its dot or without: the last dot is the weekday's before a
    // word in lower case, a number or a comma; before a capital and at the end it closes the
    // sentence.
    for (const char* dash : {"-", "\u2013"}) {
      const std::string span = day + (i % 2 ? "." : "") + dash + other;
      const std::string spanSaid = said + " to " + otherSaid;
      tally.check("weekday span", "Classes meet " + span + ". at 6 pm.", "Classes meet " + spanSaid + " at six PM.");
      tally.check("weekday span", "Open " + span + ". 9-5 daily.", "Open " + spanSaid + " nine to five daily.");
      tally.check("weekday span", "Open " + span + "., 9 to 5.", "Open " + spanSaid + ", nine to five.");
      tally.check("weekday span", "Open " + span + " only.", "Open " + spanSaid + " only.");
      tally.check("weekday span", "Open " + span + ".", "Open " + spanSaid + ".");
      tally.check("weekday span", "Open " + span + ". We close in May.", "Open " + spanSaid + ". We close in May.");
    }
    tally.check("weekday", "We close every " + day + ". We reopen soon.", "We close every " + said + ". We reopen soon.");
    // After any word its dot is the weekday's before no capital.
    tally.check("weekday", "Pickup " + day + ". after 3 pm.", "Pickup " + said + " after three PM.");
    tally.check("weekday", "Ready " + day + ". 9 am sharp.", "Ready " + said + " nine AM sharp.");
    // Before a date the dotted weekday is read with it (those that are words, which no rule reads
    // alone).
    if (day == "Mon" || day == "Wed" || day == "Sat" || day == "Sun") {
      tally.check("weekday", "Due " + day + ". 2/12 by noon.", "Due " + said + " february twelfth by noon.");
    }
    // Whole weekdays from one to another, or a short one to a whole one.
    const std::string whole = said, otherWhole = days[(i + 3) % days.size()].second;
    for (const char* dash : {"-", "\u2013"}) {
      tally.check("weekday span", "Tours run " + whole + dash + otherWhole + " at 11 a.m.",
                  "Tours run " + whole + " to " + otherWhole + " at eleven AM.");
      tally.check("weekday span", "Open " + day + dash + otherWhole + ".", "Open " + said + " to " + otherWhole + ".");
      tally.check("weekday span", "Open " + whole + dash + other + ", 9 to 5.",
                  "Open " + whole + " to " + otherSaid + ", nine to five.");
    }
  }
  // A weekday joined to a word by a hyphen stays a compound.
  tally.check("weekday stays", "The Friday-night game.", "The Friday-night game.");
  tally.check("weekday stays", "A Sunday-best suit.", "A Sunday-best suit.");
  tally.check("weekday", "The contest runs 1200 UTC Sat to 1200 UTC Sun.",
              "The contest runs twelve hundred UTC Saturday to twelve hundred UTC Sunday.");
  // A time of four digits stamped with its zone, as a watch keeps it; no time of day stays a number.
  const auto two = [](int v) { return v < 10 ? "oh " + words(v) : words(v); };
  for (int i = 0; i < 16; ++i) {
    const int h = pick(0, 23), m = i % 4 == 0 ? 0 : pick(1, 59);
    const std::string written = (h < 10 ? "0" : "") + std::to_string(h) + (m < 10 ? "0" : "") + std::to_string(m);
    const std::string said = two(h) + (m == 0 ? " hundred" : " " + two(m));
    const std::string zone = std::vector<std::string>{"UTC", "GMT", "UT"}[static_cast<size_t>(i) % 3];
    tally.check("zone time", "The net opens at " + written + " " + zone + " daily.", "The net opens at " + said + " " + zone + " daily.");
    tally.check("zone time", "Depart " + written + "Z today.", "Depart " + said + " Zulu today.");
  }
  tally.check("zone time", "Meet at 2400 UTC.", "Meet at two thousand four hundred UTC.");
  // Words that are or begin like a weekday, and a weekday word after no cue, stay.
  for (const std::string word : {"Sun", "Sat", "Wed", "Mon", "Sunday", "Satellite", "Wedding", "Monsoon", "Sunny"}) {
    tally.check("weekday stays", "The Earth, Moon and " + word + " line up.", "The Earth, Moon and " + word + " line up.");
    tally.check("weekday stays", "We saw " + word + " today.", "We saw " + word + " today.");
  }
  tally.check("weekday stays", "He sat on the bench until sun set.", "He sat on the bench until sun set.");

  const std::vector<std::pair<std::string, std::string>> types = {
      {"St", "Street"}, {"Ave", "Avenue"}, {"Rd", "Road"}, {"Blvd", "Boulevard"}, {"Ln", "Lane"}, {"Pl", "Place"}};
  const auto suffix = [](int n) {
    const int tens = n % 100;
    if (tens >= 11 && tens <= 13) return std::string("th");
    return std::string(n % 10 == 1 ? "st" : n % 10 == 2 ? "nd" : n % 10 == 3 ? "rd" : "th");
  };
  for (int i = 0; i < 18; ++i) {
    const int n = pick(1, 199);
    const auto& [type, said] = types[static_cast<size_t>(i) % types.size()];
    const std::string nth = testing::spacedWords(testing::spelledByIcu("en", n, "%spellout-ordinal"));
    const std::string written = std::to_string(n) + suffix(n);
    std::string upper = type;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    tally.check("street", "We're parked at " + written + " " + type + " & Main.", "We're parked at " + nth + " " + said + " and Main.");
    tally.check("street", "Meet me on " + written + " " + upper + ".", "Meet me on " + nth + " " + said + ".");
    tally.check("street", "Meet me on " + written + " " + type + ". and wait.", "Meet me on " + nth + " " + said + " and wait.");
  }
  // A saint, and words that begin like a street type after an ordinal, stay.
  tally.check("street stays", "St Paul's is near 1st Ave.", "saint Paul's is near first Avenue.");
  for (const std::string word : {"Stage", "Standard", "Avenger", "Road", "Place", "Lnk", "Rdx"}) {
    tally.check("street stays", "The 3rd " + word + " begins.", "The third " + word + " begins.");
  }

  for (int i = 0; i < 10; ++i) {
    const int n = pick(2, 999);
    tally.check("screen", "Torque it to " + std::to_string(n) + " Nm now.", "Torque it to " + withAnd(n) + " newton meters now.");
    tally.check("screen", "It has " + std::to_string(n) + " MP in all.", "It has " + withAnd(n) + " megapixels in all.");
    tally.check("screen", "It is " + std::to_string(n) + " px wide.", "It is " + withAnd(n) + " pixels wide.");
    tally.check("screen", "Mix it with " + std::to_string(n % 40 + 2) + " vol developer.",
                "Mix it with " + words(n % 40 + 2) + " volume developer.");
    tally.check("per hour", "Rated at " + std::to_string(n) + " BTU/h today.", "Rated at " + withAnd(n) + " BTU per hour today.");
    tally.check("per hour", "We saw " + std::to_string(n) + " cells/h today.", "We saw " + withAnd(n) + " cells per hour today.");
    // A pump's or a fan's flow.
    tally.check("flow", "The filter moves " + std::to_string(n) + " gph.",
                "The filter moves " + withAnd(n) + " gallons per hour.");
    tally.check("flow", "A pump of " + std::to_string(n) + " GPM here.",
                "A pump of " + withAnd(n) + " gallons per minute here.");
    tally.check("flow", "The hood pulls " + std::to_string(n) + " CFM now.",
                "The hood pulls " + withAnd(n) + " cubic feet per minute now.");
    tally.check("flow", "a " + std::to_string(n) + " gph pump", "a " + withAnd(n) + " gallon per hour pump");
  }
  tally.check("flow", "It moves 1 gpm.", "It moves one gallon per minute.");
  tally.check("screen", "The lens resolves 1 MP.", "The lens resolves one megapixel.");
  // Units and words beginning with the same letters stay what they were.
  for (const auto& [written, spoken] : std::vector<std::pair<std::string, std::string>>{
           {"It is 5 nm wide.", "It is five nanometers wide."},
           {"It is 5 MPa now.", "It is five megapascals now."},
           {"It was 5 MPH now.", "It was five miles per hour now."},
           {"We met 5 MPs today.", "We met five MPs today."},
           {"Run Nmap on 5 hosts.", "Run Nmap on five hosts."},
           {"Turn the vol up, see vol. 5.", "Turn the vol up, see volume five."},
           {"Use TCP/IP here.", "Use TCP slash IP here."},
           {"Watch AC/DC live.", "Watch AC slash DC live."},
           {"Drive at 50 km/h here.", "Drive at fifty kilometers per hour here."},
       }) {
    tally.check("screen stays", written, spoken);
  }
}

// Sides each written with the same unit of length, or decimal sides before one, are "by"; a
// standard's number after its body; a light's kelvin glued to four or five digits; "inc." before
// what a price includes. The bare
// numbers around an x, a screen's "4K", thousands and a company's "Inc." stay as they were.
TEST(EnglishShapes, SidesStandardsKelvinAndIncluding) {
  testing::ExactTally tally("en", en::normalize);
  testing::CasePicker pick{223};
  const std::vector<std::pair<std::string, std::string>> lengths = {
      {"m", "meters"}, {"cm", "centimeters"}, {"mm", "millimeters"}, {"ft", "feet"}};
  for (int i = 0; i < 16; ++i) {
    const auto& [unit, said] = lengths[static_cast<size_t>(i) % lengths.size()];
    const int a = pick(2, 400), b = pick(2, 400), tenths = pick(1, 9);
    tally.check("sides", "It measures " + std::to_string(a) + " " + unit + " x " + std::to_string(b) + " " + unit + " in all.",
                "It measures " + withAnd(a) + " " + said + " by " + withAnd(b) + " " + said + " in all.");
    tally.check("sides", "It measures " + std::to_string(a) + "." + std::to_string(tenths) + " x " + std::to_string(b) + " " + unit + ".",
                "It measures " + withAnd(a) + " point " + words(tenths) + " by " + withAnd(b) + " " + said + ".");
    const int k = pick(1000, 20000);
    tally.check("kelvin", "Set it to " + std::to_string(k) + "K for daylight.", "Set it to " + withAnd(k) + " kelvin for daylight.");
  }
  tally.check("sides", "A panel of 1 m x 2 m.", "A panel of one meter by two meters.");
  // An x glued between the sides before the unit is "by" too, and the sides before a noun say it
  // in the singular; glued sides of no unit are "by" as well.
  for (int i = 0; i < 16; ++i) {
    const auto& [unit, said] = lengths[static_cast<size_t>(i) % lengths.size()];
    const int a = pick(2, 400), b = pick(2, 400), c = pick(2, 40), tenths = pick(1, 9);
    const std::string x = i % 3 ? "x" : "X";
    const std::string one = said == "feet" ? "foot" : said.substr(0, said.size() - 1);
    tally.check("glued sides", "Units from " + std::to_string(a) + x + std::to_string(b) + " " + unit + " are free.",
                "Units from " + withAnd(a) + " by " + withAnd(b) + " " + said + " are free.");
    tally.check("glued sides", "A box of " + std::to_string(a) + x + std::to_string(b) + x + std::to_string(c) + " " + unit + ".",
                "A box of " + withAnd(a) + " by " + withAnd(b) + " by " + words(c) + " " + said + ".");
    tally.check("glued sides", "A " + std::to_string(c) + "." + std::to_string(tenths) + x + std::to_string(b) + " " + unit + " tent",
                "A " + words(c) + " point " + words(tenths) + " by " + withAnd(b) + " " + one + " tent");
    tally.check("glued no unit", "Buy a " + std::to_string(c) + "x" + std::to_string(tenths) + " grid.",
                "Buy a " + words(c) + " by " + words(tenths) + " grid.");
  }
  // Inches and yards too, their units dotted or not: the second side's dot is the sentence's at
  // its end, the unit's before more of it.
  const std::vector<std::pair<std::string, std::string>> dottable = {
      {"in", "inches"}, {"in.", "inches"}, {"ft.", "feet"}, {"yd", "yards"}, {"yd.", "yards"}};
  for (int i = 0; i < 10; ++i) {
    const auto& [unit, said] = dottable[static_cast<size_t>(i) % dottable.size()];
    const int a = pick(2, 400), b = pick(2, 400);
    const std::string sides = std::to_string(a) + " " + unit + " x " + std::to_string(b) + " " + unit;
    const std::string sidesSaid = withAnd(a) + " " + said + " by " + withAnd(b) + " " + said;
    const bool dotted = unit.back() == '.';
    tally.check("sides", "Oak table, " + sides + ", with leaves.", "Oak table, " + sidesSaid + ", with leaves.");
    tally.check("sides", "It is " + sides + (dotted ? "" : "."), "It is " + sidesSaid + ".");
    tally.check("sides", "A " + sides + " table", "A " + sidesSaid + " table");
  }
  // A standard's number after its body: the parts one after another, its year as a year.
  const auto plain = [](int v) {
    std::string w = withAnd(v);
    const size_t at = w.find(" and ");
    return at == std::string::npos ? w : w.erase(at, 4);
  };
  for (int i = 0; i < 12; ++i) {
    const std::string body = std::vector<std::string>{"EN", "ISO", "IEC", "BS", "DIN", "ASTM"}[static_cast<size_t>(i) % 6];
    const int n = pick(10, 99999), p1 = pick(1, 99), p2 = pick(1, 99), y = pick(1990, 2029);
    tally.check("standard", "Built to " + body + " " + std::to_string(n) + "-" + std::to_string(p1) + " today.",
                "Built to " + body + " " + withAnd(n) + " " + plain(p1) + " today.");
    tally.check("standard", "Built to " + body + " " + std::to_string(n) + "-" + std::to_string(p1) + "-" + std::to_string(p2) + ":" +
                    std::to_string(y) + ".",
                "Built to " + body + " " + withAnd(n) + " " + plain(p1) + " " + plain(p2) + " " + year(y) + ".");
  }
  tally.check("standard", "Shot at ISO 400 today.", "Shot at ISO four hundred today.");
  // A part is smaller than the number: a camera's rising range stays a range.
  tally.check("standard", "Shoot at ISO 100-400.", "Shoot at ISO one hundred - four hundred.");
  tally.check("including", "Bed bug treatment: £240 inc. VAT.", "Bed bug treatment: two hundred and forty pounds including VAT.");
  tally.check("including", "Only £95 inc VAT today.", "Only ninety five pounds including VAT today.");
  for (const auto& [written, spoken] : std::vector<std::pair<std::string, std::string>>{
           {"Buy a 2 x 4 board.", "Buy a two by four board."},
           {"A 4K screen for 50K users.", "A four K screen for fifty thousand users."},
           {"Acme Inc. is big.", "Acme incorporated is big."},
           {"Order 3 x 250 ml today.", "Order three times two hundred and fifty milliliters today."},
       }) {
    tally.check("stays", written, spoken);
  }
}

// A street type after a capitalized name is the street's, wherever the name stands; before a
// capital it stays a saint's title, and words that start with a type's letters are words.
TEST(EnglishShapes, StreetTypesAfterANameFeetSidesAndMarkedCodes) {
  testing::ExactTally tally("en", en::normalize);
  testing::CasePicker pick{307};
  const std::vector<std::pair<std::string, std::string>> types = {
      {"St", "Street"}, {"Ave", "Avenue"}, {"Rd", "Road"}, {"Blvd", "Boulevard"}, {"Ln", "Lane"}, {"Hwy", "Highway"}};
  for (int i = 0; i < 36; ++i) {
    std::string name(1, static_cast<char>('A' + pick(0, 25)));
    for (int k = pick(2, 7); k > 0; --k) name += static_cast<char>('a' + pick(0, 25));
    const auto& [type, said] = types[static_cast<size_t>(i) % types.size()];
    tally.check("street", "Meet at " + name + " " + type + " at noon.", "Meet at " + name + " " + said + " at noon.");
    tally.check("street", "Meet at " + name + " " + type + ", then walk.", "Meet at " + name + " " + said + ", then walk.");
    tally.check("street", "The " + name + " " + type + ". shops open late.", "The " + name + " " + said + " shops open late.");
    // At the end the dot is the abbreviation's and the sentence's, as an address's is.
    tally.check("street", "We live on " + name + " " + type + ".", "We live on " + name + " " + said);
    // Words that begin with the type's letters, in both cases.
    const std::string longer = type + "one", upper = [&] {
      std::string u = type;
      for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      return u + "ONE";
    }();
    tally.check("word stays", "Meet at " + name + " " + longer + " at noon.", "Meet at " + name + " " + longer + " at noon.");
    tally.check("word stays", "Meet at " + name + " " + upper + " at noon.", "Meet at " + name + " " + upper + " at noon.");
    // Before a capital, "St" is a saint's: "Mount St Helens".
    tally.check("saint", name + " St " + name + " is far.", name + " saint " + name + " is far.");
  }
  tally.check("saint", "St Paul's is near 1st Ave.", "saint Paul's is near first Avenue.");
  tally.check("saint", "Visit St. Mary's today.", "Visit saint Mary's today.");
  tally.check("saint", "We went to St Ives.", "We went to saint Ives.");

  // "4' x 8'": the foot mark between sides.
  for (int i = 0; i < 30; ++i) {
    const int a = pick(1, 99), b = pick(2, 99);
    const auto feet = [](int n) { return words(n) + (n == 1 ? " foot" : " feet"); };
    const std::string mark = i % 2 ? "'" : "\u2032";
    const std::string times = std::vector<std::string>{" x ", " X ", " \u00d7 "}[static_cast<size_t>(i) % 3];
    tally.check("feet", "Cut it to " + std::to_string(a) + mark + times + std::to_string(b) + mark + ".",
                "Cut it to " + feet(a) + " by " + feet(b) + ".");
  }
  tally.check("feet stays", "He said 'go' twice.", "He said 'go' twice.");
  tally.check("feet stays", "He is 5'10\" tall.", "He is five feet ten inches tall.");

  // "#1A73E8": a colour's digits one by one, letters as capitals.
  const std::string hexDigits = "0123456789abcdefABCDEF";
  for (int i = 0; i < 30; ++i) {
    std::string code, said;
    const int length = i % 2 ? 6 : 3;
    for (int k = 0; k < length; ++k) {
      // A digit and a letter at least: digits alone are a number ("#42").
      const char c = k == 1   ? static_cast<char>('0' + pick(0, 9))
                     : k == 2 ? hexDigits[static_cast<size_t>(pick(10, 21))]
                              : hexDigits[static_cast<size_t>(pick(0, 21))];
      code += c;
      said += " " + (std::isdigit(static_cast<unsigned char>(c)) ? words(c - '0')
                                                                 : std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(c)))));
    }
    tally.check("colour", "Use #" + code + " for links.", "Use hash" + said + " for links.");
  }
  tally.check("colour stays", "see #42", "see number forty two");

  // "6b+": a climbing grade's plus.
  for (int n = 4; n <= 9; ++n) {
    for (const char* letter : {"a", "b", "c"}) {
      tally.check("grade", "The route is graded " + std::to_string(n) + letter + "+.", "The route is graded " + words(n) + " " + letter + " plus.");
    }
  }

  // "ext. 2345": an extension, its digits one by one; words that begin with "ext" stay.
  for (int i = 0; i < 20; ++i) {
    const std::string digits = testing::randomDigits(pick.x, 2, 5);
    const std::string ext = std::vector<std::string>{"ext.", "Ext.", "ext", "Ext", "EXT"}[static_cast<size_t>(i) % 5];
    tally.check("extension", "Call " + ext + " " + digits + " now.", "Call extension " + oneByOne(digits) + " now.");
  }
  tally.check("extension stays", "The extra 5 came.", "The extra five came.");
  tally.check("extension stays", "Add text 12 here.", "Add text twelve here.");

  // "047°": a bearing with its leading zero, digit by digit; without it, a number.
  for (int n = 1; n <= 99; n += 7) {
    const std::string written = (n < 10 ? "00" : "0") + std::to_string(n);
    tally.check("bearing", "Steer " + written + "\u00b0 now.", "Steer " + oneByOne(written) + " degrees now.");
    tally.check("bearing", "Turn " + std::to_string(n + 100) + "\u00b0 now.", "Turn " + withAnd(n + 100) + " degrees now.");
  }

  // "0.75 in on all sides", "2 in of rain": "in" before a word that goes on with a measure is the
  // unit; before an article, a number or a noun it is the word.
  for (int i = 0; i < 12; ++i) {
    const int n = pick(2, 40);
    const std::string decimal = std::to_string(pick(0, 9)) + "." + std::to_string(pick(1, 9)) + "5";
    const std::string follower = std::vector<std::string>{"of", "on", "from", "wide", "long", "thick"}[static_cast<size_t>(i) % 6];
    tally.check("inches", "It is " + std::to_string(n) + " in " + follower + " here.", "It is " + words(n) + " inches " + follower + " here.");
    tally.check("inches", "Add " + decimal + " in " + follower + " it.",
                "Add " + words(decimal[0] - '0') + " point " + oneByOne(decimal.substr(2)) + " inches " + follower + " it.");
    tally.check("in stays", "Put " + std::to_string(n) + " in the box.", "Put " + words(n) + " in the box.");
    tally.check("in stays", "It rose " + std::to_string(n) + " in 2023.", "It rose " + words(n) + " in twenty twenty three.");
  }

  // A type's size in points beside a word of type; "pt" elsewhere stays as written (a pint?).
  for (int n : {6, 9, 11, 12, 14, 24, 72}) {
    const std::string pt = std::to_string(n) + " pt";
    tally.check("type size", "Body text is set in " + pt + " here.", "Body text is set in " + words(n) + " point here.");
    tally.check("type size", "Use a " + pt + " font.", "Use a " + words(n) + " point font.");
    tally.check("type size", "Use " + pt + " leading.", "Use " + words(n) + " point leading.");
    tally.check("type size", "Font size " + pt + ".", "Font size " + words(n) + " point.");
    tally.check("pt stays", "Add " + pt + " of milk.", "Add " + words(n) + " pt of milk.");
  }

  // "U18": an age group; other capitals before a number stay codes.
  for (int n = 10; n <= 23; ++n) {
    tally.check("age group", "U" + std::to_string(n) + " players pay less.", "under " + words(n) + " players pay less.");
  }

  // "a 12V battery": a volt's or a watt's capital glued to the number before a noun, or before a
  // code's reading and its noun ("a 3V CR2032 battery").
  for (int n : {3, 12, 24, 60, 100}) {
    tally.check("glued unit", "Fit a " + std::to_string(n) + "V battery.", "Fit a " + words(n) + " volt battery.");
    tally.check("glued unit", "Fit a " + std::to_string(n) + "W bulb.", "Fit a " + words(n) + " watt bulb.");
    tally.check("glued unit", "Fit a " + std::to_string(n) + "V CR2032 battery.",
                "Fit a " + words(n) + " volt CR two zero three two battery.");
  }

  // A capitalized name after a measure or an amount with a determiner is its noun.
  for (int n : {2, 8, 18, 55}) {
    tally.check("before a name", "Our " + std::to_string(n) + "\" Dobsonian is big.", "Our " + words(n) + " inch Dobsonian is big.");
    tally.check("before a name", "The $" + std::to_string(n) + " Amazon card.", "The " + words(n) + " dollar Amazon card.");
    tally.check("before a name", "Get the " + std::to_string(n) + " kg The end.", "Get the " + words(n) + (n == 1 ? " kilogram" : " kilograms") + " The end.");
  }

  // "from 6 to 9 June": days of one month joined by "to", as by a dash.
  const char* const months[] = {"January", "February", "March", "April", "May", "June", "July", "August", "September", "October", "November", "December"};
  const auto nth = [](int n) { return testing::spacedWords(testing::spelledByIcu("en", n, "%spellout-ordinal")); };
  for (int i = 0; i < 16; ++i) {
    const int first = pick(1, 14), last = first + pick(1, 14), month = pick(0, 11);
    std::string lower = months[month];
    lower[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(lower[0])));
    tally.check("days", "Closed from " + std::to_string(first) + " to " + std::to_string(last) + " " + months[month] + ".",
                "Closed from the " + nth(first) + " to " + nth(last) + " of " + lower + ".");
  }

  // "1.2 W/m\u00b2K": a U-value, per square meter and kelvin.
  for (int i = 1; i <= 9; i += 2) {
    tally.check("u-value", "A U-value of 1." + std::to_string(i) + " W/m\u00b2K.",
                "A U-value of one point " + words(i) + " watts per square meter kelvin.");
  }
}

// A stone's weight in carats after a number with a point; gold's fineness before the word of the
// metal, in every mark a jeweller writes; a blood group beside a word of blood. A street type is one only after a street's name: right
// after a bare number it is a unit, a count or a word.
TEST(EnglishShapes, CaratsAndStreetTypesAfterABareNumber) {
  testing::ExactTally tally("en", en::normalize);
  testing::CasePicker pick{1931};
  for (int i = 0; i < 12; ++i) {
    const int whole = pick(0, 9), part = pick(1, 99);
    const std::string written = std::to_string(whole) + "." + std::to_string(part);
    const std::string said = (whole ? words(whole) : std::string("zero")) + " point " + oneByOne(std::to_string(part));
    tally.check("carat", "Diamond, " + written + " ct, VS clarity.", "Diamond, " + said + " carats, VS clarity.");
    tally.check("carat", "A " + written + "ct stone.", "A " + said + " carats stone.");
  }
  const std::vector<std::string> marks = {"ct", "kt", "K", "k", "KT", " ct", " carat"};
  const std::vector<std::string> metals = {"gold", "white gold", "Rose gold", "yellow gold", "gold."};
  int at = 0;
  for (int n : {9, 10, 14, 18, 22, 24}) {
    for (size_t m = 0; m < marks.size(); ++m) {
      const std::string& metal = metals[static_cast<size_t>(at++) % metals.size()];
      tally.check("fineness", "An " + std::to_string(n) + marks[m] + " " + metal, "An " + words(n) + " carat " + metal);
    }
  }
  // A blood group beside a word of blood, before or after it; a grade stays.
  for (const auto& [group, groupSaid] : std::vector<std::pair<std::string, std::string>>{
           {"A", "A"}, {"B", "B"}, {"AB", "AB"}, {"O", "O"}}) {
    for (const auto& [sign, signSaid] : std::vector<std::pair<std::string, std::string>>{
             {"+", "positive"}, {"-", "negative"}, {"-ve", "negative"}, {"\u2212", "negative"}}) {
      const std::string written = group + sign, said = groupSaid + " " + signSaid;
      tally.check("blood", "We need " + written + " blood today.", "We need " + said + " blood today.");
      tally.check("blood", "Blood type: " + written + ".", "Blood type: " + said + ".");
      tally.check("blood", "Call all " + written + " donors.", "Call all " + said + " donors.");
    }
    tally.check("stays", "She got a " + group + "+ in maths.", "She got a " + groupSaid + " plus in maths.");
  }
  // What stays: a count, a screen, a whole number of carats alone.
  tally.check("stays", "A 100 ct bottle of pills.", "A one hundred ct bottle of pills.");
  tally.check("stays", "A 4K screen.", "A four K screen.");
  tally.check("stays", "It sold 18K copies.", "It sold eighteen thousand copies.");
  for (const auto& [type, street] : std::vector<std::pair<std::string, std::string>>{
           {"ct", "Court"}, {"way", "Way"}, {"dr", "Drive"}, {"pl", "Place"}, {"loop", "Loop"}, {"ctr", "Center"}, {"cir", "Circle"}}) {
    const int n = pick(2, 99);
    tally.check("no street", "A " + std::to_string(n) + " " + type + " set.", "A " + words(n) + " " + type + " set.");
    tally.check("street", "Meet at " + std::to_string(n) + " Oak " + type + " today.", "Meet at " + words(n) + " Oak " + street + " today.");
  }
}

// A litre's capital glued to a decimal (an engine's or a bottle's size), singular before the noun it
// describes; a small count, a spaced x and a name in capitals (so many of that thing, the x
// unsaid); a month led by a zero and a day past twelve after "on" or a weekday (a day, not a
// card's month and year); the sides of a picture in pixels.
TEST(EnglishShapes, GluedLitresCountsOfANamedThingZeroLedDaysAndPixelSides) {
  testing::ExactTally tally("en", en::normalize);
  testing::CasePicker pick{523};
  for (int i = 0; i < 24; ++i) {
    const int whole = pick(0, 8), tenth = pick(0, 9);
    const std::string written = std::to_string(whole) + "." + std::to_string(tenth) + "L";
    const std::string said = words(whole) + " point " + words(tenth);
    tally.check("litres", "The " + written + " turbo makes 252 hp.", "The " + said + " liter turbo makes two hundred and fifty two horsepower.");
    tally.check("litres", "A " + written + " engine and a tow bar.", "A " + said + " liter engine and a tow bar.");
    tally.check("litres", "The tank holds " + written + ".", "The tank holds " + said + " liters.");
    tally.check("litres", "It holds " + written + " of water.", "It holds " + said + " liters of water.");
    const int n = pick(2, 20);
    tally.check("litres", "Buy a " + std::to_string(n) + "L bottle.", "Buy a " + words(n) + " liter bottle.");
  }
  // Glued to a whole number with no article before it, or starting a word, the capital is no litre.
  tally.check("litres stay", "Row 5L is free.", "Row five L is free.");
  tally.check("litres stay", "Take 2 Large boxes.", "Take two Large boxes.");
  tally.check("litres stay", "Take 2.5 Large boxes.", "Take two point five Large boxes.");
  tally.check("litres stay", "Add 2.5 L of water.", "Add two point five liters of water.");

  const std::vector<std::string> named = {"AA", "AAA", "D", "C", "HDMI", "USB", "SATA", "XLR"};
  for (int i = 0; i < 24; ++i) {
    const int n = pick(1, 12);
    const std::string& thing = named[static_cast<size_t>(i) % named.size()];
    const std::string x = std::vector<std::string>{"x", "X", "\u00d7"}[static_cast<size_t>(i) % 3];
    tally.check("count of a thing", "Requires " + std::to_string(n) + " " + x + " " + thing + " batteries (not included).",
                "Requires " + words(n) + " " + thing + " batteries (not included).");
    tally.check("count of a thing", "Ports: " + std::to_string(n) + " " + x + " " + thing + ", 1 x VGA.",
                "Ports: " + words(n) + " " + thing + ", one VGA.");
  }
  // Before a measure it is so many times; between sides, "by".
  tally.check("count stays", "The amplifier delivers 2 x 100 W into 8 \u03a9.", "The amplifier delivers two times one hundred watts into eight ohms.");
  tally.check("count stays", "Each run is 4 x 10 ft with a heated floor.", "Each run is four by ten feet with a heated floor.");

  const std::vector<std::string> months = {"january", "february", "march", "april", "may", "june", "july", "august",
                                           "september"};
  const std::vector<std::string> cues = {"on", "On", "Friday", "Mon", "Thu", "saturday"};
  const std::vector<std::string> cuesSaid = {"on", "On", "Friday", "Monday", "Thursday", "saturday"};
  for (int i = 0; i < 24; ++i) {
    const int month = pick(1, 9), day = pick(13, 31);
    const std::string written = "0" + std::to_string(month) + "/" + std::to_string(day);
    const size_t c = static_cast<size_t>(i) % cues.size();
    tally.check("zero-led day", "Your next session is " + cues[c] + " " + written + " at 4:45 pm.",
                "Your next session is " + cuesSaid[c] + " " + months[static_cast<size_t>(month - 1)] + " " + ordinal(day) +
                    " at four forty five PM.");
    // Alone or after another word it is a card's month and year.
    tally.check("month and year stays", "Card expires " + written + ".",
                "Card expires " + months[static_cast<size_t>(month - 1)] + " " + words(day) + ".");
  }
  for (int i = 0; i < 12; ++i) {
    const int w = pick(320, 3840), h = pick(240, 2160);
    tally.check("pixel sides", "The banner is " + std::to_string(w) + " x " + std::to_string(h) + " px.",
                "The banner is " + withAnd(w) + " by " + withAnd(h) + " pixels.");
  }
}

// A cricket side's runs for its wickets beside a word of the score or its overs; a ratio of three
// parts or more joined by colons; a pace's minutes and seconds per the unit after its minutes; a
// unit per a span of time written out; paper's weight in gsm; a measure before a noun in capitals
// or of two sides is said in the singular.
TEST(EnglishShapes, CricketScoresRatiosPacesAndPerSpans) {
  testing::ExactTally tally("en", en::normalize);
  testing::CasePicker pick{617};
  for (int i = 0; i < 24; ++i) {
    const int runs = pick(41, 480), wickets = pick(0, 10), overs = pick(5, 50);
    const std::string score = std::to_string(runs) + "/" + std::to_string(wickets);
    const std::string said = withAnd(runs) + " for " + words(wickets);
    const std::string cue = std::vector<std::string>{"were", "Score:", "total", "posted", "was"}[static_cast<size_t>(i) % 5];
    tally.check("cricket score", "India " + cue + " " + score + " at lunch.", "India " + cue + " " + said + " at lunch.");
    tally.check("cricket score", "England " + score + " (" + std::to_string(overs) + " overs) lost.",
                "England " + said + " (" + words(overs) + " overs) lost.");
    tally.check("cricket score", "They made it " + score + " after " + std::to_string(overs) + " overs.",
                "They made it " + said + " after " + words(overs) + " overs.");
  }
  // A batter's runs not out: the star said before the balls faced or after a word of batting.
  for (int i = 0; i < 16; ++i) {
    const int runs = pick(0, 199), faced = pick(runs / 2 + 1, 250);
    const std::string ran = runs == 0 ? "zero" : withAnd(runs);
    tally.check("not out", "He finished on " + std::to_string(runs) + "* from " + std::to_string(faced) + " balls.",
                "He finished on " + ran + " not out from " + withAnd(faced) + " balls.");
    const std::string verb = std::vector<std::string>{"scored", "made", "Unbeaten on"}[static_cast<size_t>(i) % 3];
    if (verb == "Unbeaten on") continue;
    tally.check("not out", "Root " + verb + " " + std::to_string(runs) + "* in the chase.", "Root " + verb + " " + ran + " not out in the chase.");
  }
  tally.check("not out stays", "Prices from $50* apply.", "Prices from fifty dollars* apply.");
  // A bowler's wickets for the runs given: before its overs, after "figures of" or "bowling", and
  // after "took" with a word of the match after them.
  for (int i = 0; i < 24; ++i) {
    const int wickets = pick(0, 10), runs = pick(10, 160), overs = pick(2, 10);
    const std::string figures = std::to_string(wickets) + "/" + std::to_string(runs);
    const std::string said = (wickets == 0 ? "zero" : words(wickets)) + " for " + withAnd(runs);
    const std::string took = std::vector<std::string>{"took", "Took", "taking", "takes"}[static_cast<size_t>(i) % 4];
    tally.check("bowling", "He " + took + " " + figures + " in " + std::to_string(overs) + " overs.",
                "He " + took + " " + said + " in " + words(overs) + " overs.");
    tally.check("bowling", "Starc " + figures + " off " + std::to_string(overs) + " overs.",
                "Starc " + said + " off " + words(overs) + " overs.");
    tally.check("bowling", "Starc " + figures + " (" + std::to_string(overs) + " ov) shone.",
                "Starc " + said + " (" + words(overs) + " ov) shone.");
    const std::string cue = std::vector<std::string>{"figures of", "Figures of", "bowling", "Best bowling"}[static_cast<size_t>(i) % 4];
    tally.check("bowling", "With " + cue + " " + figures + " he won.", "With " + cue + " " + said + " he won.");
    const std::string next = std::vector<std::string>{"against", "on", "at", "and", "from"}[static_cast<size_t>(i) % 5];
    tally.check("bowling", "Anderson " + took + " " + figures + " " + next + " Lord's.",
                "Anderson " + took + " " + said + " " + next + " Lord's.");
  }
  // Fractions after "took" or near the words without the match after them, an inch's fraction and
  // words that begin the same stay.
  for (const auto& [written, spoken] : std::vector<std::pair<std::string, std::string>>{
           {"He took 1/2 of the cake.", "He took one half of the cake."},
           {"The cut took 5/32 in. off the edge.", "The cut took five thirty seconds of an inch off the edge."},
           {"Use a 5/32 in. bit.", "Use a five thirty seconds of an inch bit."},
           {"The figure of 1/2 holds.", "The figure of one half holds."},
           {"Taken 1/2 daily.", "Taken one half daily."},
           {"Bowlingual 3/4 cup.", "Bowlingual three quarters cup."},
           {"Due on 5/12.", "Due on may twelfth."}}) {
    tally.check("bowling stays", written, spoken);
  }
  // Fractions, odds and dates with no word of cricket stay.
  for (const auto& [written, spoken] : std::vector<std::pair<std::string, std::string>>{
           {"The chance was 1/2 today.", "The chance was one half today."},
           {"The odds were 11/4 on him.", "The odds were eleven to four on him."},
           {"Add 3/4 cup of flour.", "Add three quarters cup of flour."},
           {"Due on 12/25.", "Due on december twenty fifth."}}) {
    tally.check("cricket stays", written, spoken);
  }
  for (int i = 0; i < 16; ++i) {
    const int a = pick(1, 12), b = pick(0, 9), c = pick(1, 9);
    const std::string cue = std::vector<std::string>{"Mix in a ", "Use ", "Keep the "}[static_cast<size_t>(i) % 3];
    const std::string zero = b == 0 ? "zero" : words(b);
    tally.check("ratio", cue + std::to_string(a) + ":" + std::to_string(b) + ":" + std::to_string(c) + " ratio.",
                cue + words(a) + " to " + zero + " to " + words(c) + " ratio.");
    tally.check("ratio", "Blend " + std::to_string(a) + ":" + std::to_string(c) + ":" + std::to_string(c) + ":" + std::to_string(c) + " here",
                "Blend " + words(a) + " to " + words(c) + " to " + words(c) + " to " + words(c) + " here");
  }
  // Minutes and seconds of two digits are a clock's or a span's.
  tally.check("ratio stays", "We met at 1:05:30.", "We met at one hour five minutes and thirty seconds.");
  tally.check("ratio stays", "Mix 1:10 with water.", "Mix one to ten with water.");
  for (int i = 0; i < 16; ++i) {
    const int m = pick(3, 12), sec = pick(10, 59);
    const std::string unit = i % 2 ? "km" : "mi";
    const std::string unitSaid = i % 2 ? "kilometer" : "mile";
    tally.check("pace", "Keep a pace of " + std::to_string(m) + ":" + std::to_string(sec) + " min/" + unit + " today.",
                "Keep a pace of " + words(m) + " minutes " + words(sec) + " seconds per " + unitSaid + " today.");
  }
  const std::vector<std::pair<std::string, std::string>> units = {{"mg", "milligrams"}, {"g", "grams"}, {"ml", "milliliters"},
                                                                  {"kcal", "kilocalories"}, {"IU", "IU"}};
  for (int i = 0; i < 20; ++i) {
    const int n = pick(2, 900);
    const std::string span = std::vector<std::string>{"day", "week", "month", "year", "night"}[static_cast<size_t>(i) % 5];
    const auto& [unit, said] = units[static_cast<size_t>(i) % units.size()];
    if (unit == "IU") continue;
    tally.check("per span", "Do not exceed " + std::to_string(n) + " " + unit + "/" + span + ".",
                "Do not exceed " + withAnd(n) + " " + said + " per " + span + ".");
    tally.check("per span", "Take " + std::to_string(n) + " " + unit + "/kg/" + span + " now.",
                "Take " + withAnd(n) + " " + said + " per kilogram per " + span + " now.");
    tally.check("per span", "Take " + std::to_string(n % 9 + 2) + " tablets/" + span + " now.",
                "Take " + words(n % 9 + 2) + " tablets per " + span + " now.");
    tally.check("gsm", "We print on " + std::to_string(n) + " gsm paper.", "We print on " + withAnd(n) + " GSM paper.");
    const auto [ec, ecSaid] = std::vector<std::pair<std::string, std::string>>{
        {"mS/cm", "millisiemens per centimeter"}, {"\u00b5S/cm", "microsiemens per centimeter"}, {"dS/m", "decisiemens per meter"}}[static_cast<size_t>(i) % 3];
    tally.check("conductivity", "Raise EC to " + std::to_string(n) + " " + ec + " today.", "Raise EC to " + withAnd(n) + " " + ecSaid + " today.");
  }
  for (int i = 0; i < 12; ++i) {
    const int n = pick(2, 900);
    const auto [unit, said] = std::vector<std::pair<std::string, std::string>>{
        {"W", "watt"}, {"V", "volt"}, {"mm", "millimeter"}, {"km", "kilometer"}}[static_cast<size_t>(i) % 4];
    const std::string caps = std::vector<std::string>{"LED", "DC", "USB", "TT"}[static_cast<size_t>(i) % 4];
    tally.check("before capitals", "The " + std::to_string(n) + " " + unit + " " + caps + " light is new.",
                "The " + withAnd(n) + " " + said + " " + caps + " light is new.");
    const int a = pick(1, 9), t = pick(1, 9);
    tally.check("sides before a noun", "It covers a " + std::to_string(a) + "." + std::to_string(t) + " x " + std::to_string(a) + "." +
                                           std::to_string(t) + " m tent.",
                "It covers a " + words(a) + " point " + words(t) + " by " + words(a) + " point " + words(t) + " meter tent.");
  }
}

// A month written short with its dot after a word of time or joined to "mid-", "early-", "late-"
// is said whole, its dot the abbreviation's inside the sentence and the sentence's at its end;
// gold's fineness with its mark glued and no word of the metal after it.
TEST(EnglishShapes, ShortMonthsAloneAndGluedFineness) {
  testing::ExactTally tally("en", en::normalize);
  const std::vector<std::pair<std::string, std::string>> months = {
      {"Feb", "february"}, {"Mar", "march"}, {"Apr", "april"}, {"Jun", "june"}, {"Jul", "july"}, {"Aug", "august"},
      {"Sep", "september"}, {"Sept", "september"}, {"Oct", "october"}, {"Nov", "november"}, {"Dec", "december"}};
  const std::vector<std::string> cues = {"in", "from", "until", "since", "late", "early", "by", "through"};
  for (size_t i = 0; i < months.size(); ++i) {
    const auto& [written, said] = months[i];
    const auto& [other, otherSaid] = months[(i + 3) % months.size()];
    const std::string& cue = cues[i % cues.size()];
    tally.check("short month", "Harvest runs " + cue + " " + written + ". to mid-" + other + "., weather permitting.",
                "Harvest runs " + cue + " " + said + " to mid-" + otherSaid + ", weather permitting.");
    tally.check("short month", "We close " + cue + " " + written + ".", "We close " + cue + " " + said + ".");
    tally.check("short month", "We close " + cue + " " + written + ". Then we rest.", "We close " + cue + " " + said + ". Then we rest.");
    tally.check("short month", "Early-" + written + ". is cold; late-" + other + ". is wet.",
                "Early-" + said + " is cold; late-" + otherSaid + " is wet.");
    // Before a day it is a date, as before.
    tally.check("short month", "See you on " + written + ". 5 then.", "See you on " + said + " fifth then.");
  }
  tally.check("short month", "Since Jan. prices rose.", "Since january prices rose.");
  // A name, a word that begins like a month, an abbreviation after no word of time stay.
  for (const char* kept : {"I met Jan. She was nice.", "I wrote to Jan. Then I left.", "We flew to Augusta.", "We drove to Decatur.",
                           "The Oct. issue is out.", "An Octopus swam by.", "Add Dec to the list.", "A gift from Jun arrived.",
                           "In Dec we rest.", "We flew to Marseille."}) {
    tally.check("short month stays", kept, kept);
  }
  for (int n : {9, 10, 14, 18, 21, 22, 24}) {
    for (const char* mark : {"ct", "kt", "KT"}) {
      tally.check("fineness", "Gold from " + std::to_string(n) + mark + " up.", "Gold from " + words(n) + " carat up.");
    }
  }
  // Another number or a capital K glued is no fineness.
  tally.check("fineness stays", "Buy a 100ct bottle.", "Buy a one hundred ct bottle.");
  tally.check("fineness stays", "Walk 10K steps.", "Walk ten thousand steps.");
}

// One half of a unit is "half a" unit, written "1/2" or "\u00bd"; between a determiner and a noun a
// half, a quarter or three quarters of a unit is the noun's adjective ("a half inch bit"), as a
// whole number is. Other fractions, and fractions of no unit, keep their readings.
TEST(EnglishShapes, HalvesAndQuartersOfAUnit) {
  testing::ExactTally tally("en", en::normalize);
  const std::vector<std::tuple<std::string, std::string, std::string>> units = {
      {"tsp", "a teaspoon", "teaspoon"}, {"tbsp", "a tablespoon", "tablespoon"}, {"oz", "an ounce", "ounce"},
      {"lb", "a pound", "pound"},       {"kg", "a kilogram", "kilogram"},     {"mi", "a mile", "mile"},
      {"in.", "an inch", "inch"},       {"\"", "an inch", "inch"},            {"ml", "a milliliter", "milliliter"}};
  const std::vector<std::pair<std::string, std::string>> parts = {
      {"1/2", "half"}, {"\u00bd", "half"}, {"1/4", "quarter"}, {"\u00bc", "quarter"}, {"3/4", "three quarter"}, {"\u00be", "three quarter"}};
  for (const auto& [unit, alone, adjective] : units) {
    const std::string gap = unit == "\"" ? "" : " ";
    for (const char* half : {"1/2", "\u00bd"}) {
      tally.check("half", "Add " + std::string(half) + gap + unit + " of it, then stir.", "Add half " + alone + " of it, then stir.");
    }
    for (const auto& [part, said] : parts) {
      for (const char* det : {"a", "the", "each"}) {
        tally.check("before a noun", "Fit " + std::string(det) + " " + part + gap + unit + " bracket here.",
                    "Fit " + std::string(det) + " " + said + " " + adjective + " bracket here.");
      }
    }
  }
  for (const auto& [written, spoken] : std::vector<std::pair<std::string, std::string>>{
           {"Add 1/4 tsp of salt.", "Add one quarter of a teaspoon of salt."},
           {"Add 3/8 in. of trim.", "Add three eighths of an inch of trim."},
           {"Use 1/2 of it.", "Use one half of it."},
           {"Add 1 1/2 cups.", "Add one and a half cups."},
           {"There is a 1 in 3 chance.", "There is a one in three chance."},
           {"It rose 5 in. overnight.", "It rose five inches overnight."}}) {
    tally.check("kept", written, spoken);
  }
}

// Beside an article a half is "half": "a 1/2 sheet cake", "about 1/2 a bottle". A half with no
// article beside it, and other fractions, keep their readings.
TEST(EnglishShapes, HalfBesideAnArticle) {
  testing::ExactTally tally("en", en::normalize);
  const std::vector<std::pair<std::string, std::string>> nouns = {
      {"sheet cake", "a"}, {"bottle", "a"}, {"hour", "an"}, {"day", "a"}, {"pound of beef", "a"}, {"inning", "an"}};
  for (const char* half : {"1/2", "\u00bd"}) {
    for (const auto& [noun, article] : nouns) {
      for (const auto& [before, after] : std::vector<std::pair<std::string, std::string>>{
               {"Bake ", "."}, {"", " will do"}, {"We need about ", ", then rest."}}) {
        tally.check("before", before + "a " + half + " " + noun + after, before + "a half " + noun + after);
        tally.check("after", before + half + " " + article + " " + noun + after,
                    before + "half " + article + " " + noun + after);
      }
    }
  }
  for (const auto& [written, spoken] :
       std::vector<std::pair<std::string, std::string>>{{"A \u00bd pound of beef.", "A half pound of beef."},
                                                        {"Add 1/2 cup sugar.", "Add one half cup sugar."},
                                                        {"It was 1/2 and 1/4.", "It was one half and one quarter."},
                                                        {"Add 1 1/2 cups.", "Add one and a half cups."}}) {
    tally.check("kept", written, spoken);
  }
}

// A count glued to an x before a word of how often is "times" ("once" for one); before anything
// else, and between two numbers, the x keeps its readings.
TEST(EnglishShapes, CountTimesHowOften) {
  testing::ExactTally tally("en", en::normalize);
  for (const int n : {1, 2, 3, 4, 7, 10, 12, 20, 100}) {
    const std::string said = n == 1 ? "once" : words(n) + " times";
    for (const char* x : {"x", "X"}) {
      for (const char* often :
           {"a day", "an hour", "per week", "each side", "every morning", "daily", "weekly.", "monthly, and"}) {
        const std::string written = std::to_string(n) + x;
        tally.check("often", "Wash it " + written + " " + often, "Wash it " + said + " " + often);
        tally.check("often", written + " " + often + " is enough", said + " " + often + " is enough");
      }
    }
  }
  for (const auto& [written, spoken] :
       std::vector<std::pair<std::string, std::string>>{{"It has a 2x zoom.", "It has a two x zoom."},
                                                        {"Use a 2x8 board.", "Use a two by eight board."},
                                                        {"A 10x10 tent.", "A ten by ten tent."},
                                                        {"It has 2x.", "It has two x."}}) {
    tally.check("kept", written, spoken);
  }
}

// A fraction hyphened to a unit is the noun's adjective, said as a part ("half-inch",
// "three-eighths-inch"), a whole number before it joined with "and"; a whole number and a half or a
// quarter before an inch mark likewise. Dates, fractions alone and whole numbers hyphened stay.
TEST(EnglishShapes, FractionHyphenedToAUnit) {
  testing::ExactTally tally("en", en::normalize);
  const auto ordinal = [](int n) { return testing::spelledByIcu("en", n, "%spellout-ordinal"); };
  // As a part alone, and after a whole number and "and".
  const auto part = [&](int num, int den, bool afterWhole) -> std::string {
    if (num == 1 && den == 2) return afterWhole ? "a half" : "half";
    if (num == 1 && den == 4) return afterWhole ? "a quarter" : "quarter";
    if (num == 3 && den == 4) return "three-quarter";
    return words(num) + "-" + ordinal(den) + (num > 1 ? "s" : "");
  };
  const std::vector<std::pair<std::string, std::string>> units = {
      {"inch", "inch"}, {"in", "inch"},     {"mile", "mile"},   {"hour", "hour"},     {"minute", "minute"},
      {"cup", "cup"},   {"pound", "pound"}, {"lb", "pound"},    {"gallon", "gallon"}, {"foot", "foot"},
      {"ft", "foot"},   {"day", "day"},     {"metre", "metre"}, {"oz", "ounce"}};
  const std::vector<std::pair<std::string, std::string>> frames = {
      {"It hangs from a ", " chain."}, {"", " pipe is fine."}, {"Use ", " plywood, not pine."}, {"We need a ", "."}};
  testing::CasePicker pick{229};
  for (int i = 0; i < 48; ++i) {
    const int den = std::vector<int>{2, 3, 4, 5, 8, 16, 32, 64}[static_cast<size_t>(pick(0, 7))];
    int num = pick(1, den - 1);
    while (std::gcd(num, den) != 1) --num;
    const auto& [unit, unitSaid] = units[static_cast<size_t>(i) % units.size()];
    const auto& [before, after] = frames[static_cast<size_t>(i) % frames.size()];
    const std::string written = std::to_string(num) + "/" + std::to_string(den) + "-" + unit;
    tally.check("fraction", before + written + after, before + part(num, den, false) + "-" + unitSaid + after);
    const int whole = pick(1, 12);
    const std::string join = i % 2 ? " " : "-";
    tally.check("mixed", before + std::to_string(whole) + join + written + after,
                before + words(whole) + " and " + part(num, den, true) + " " + unitSaid + after);
  }
  for (const auto& [written, spoken] : std::vector<std::pair<std::string, std::string>>{
           {"Use a \u00bd-inch bit.", "Use a half-inch bit."},
           {"Use a 1\u00be-inch screw.", "Use a one and three-quarter inch screw."},
           {"A 3/4-inch-thick slab.", "A three-quarter-inch-thick slab."},
           {"Sold as a 1/2-price ticket.", "Sold as a half-price ticket."},
           {"A 5-1/2\" board and a 5 1/4\" one.", "A five and a half inch board and a five and a quarter inch one."}}) {
    tally.check("written", written, spoken);
  }
  for (const auto& [written, spoken] : std::vector<std::pair<std::string, std::string>>{
           {"He won on 1/2.", "He won on january second."},
           {"The score was 1/2 at the break.", "The score was one half at the break."},
           {"Take 1/2 cup of flour.", "Take one half cup of flour."},
           {"Add 1 1/2 cups.", "Add one and a half cups."},
           {"A 10-inch chain and a 5-kg bag.", "A ten-inch chain and a five-kilogram bag."},
           {"It is 3/4 inch wide.", "It is three quarters of an inch wide."},
           {"A 5-10\" board.", "A five to ten inch board."}}) {
    tally.check("kept", written, spoken);
  }
}

// "in" after a number before a word of distance or size is inches; before anything else it stays.
TEST(EnglishShapes, InchesBeforeDistanceOrSize) {
  testing::ExactTally tally("en", en::normalize);
  for (const int n : {1, 2, 3, 6, 10, 12, 18, 24, 36}) {
    const std::string said = n == 1 ? "one inch" : words(n) + " inches";
    for (const char* size : {"away", "apart", "long", "wide", "deep", "tall", "high", "thick", "across"}) {
      tally.check("inches", "Keep it " + std::to_string(n) + " in " + size + " from the trunk.",
                  "Keep it " + said + " " + size + " from the trunk.");
      tally.check("inches", "It is " + std::to_string(n) + " in " + size + ".", "It is " + said + " " + size + ".");
    }
  }
  for (const auto& [written, spoken] : std::vector<std::pair<std::string, std::string>>{
           {"Meet at 6 in the morning.", "Meet at six in the morning."},
           {"He won 3 in a row.", "He won three in a row."},
           {"Add 2-3 in of mulch.", "Add two to three inches of mulch."}}) {
    tally.check("kept", written, spoken);
  }
}

// An "s" glued to a decimal is seconds, in the singular before a noun after a determiner; glued
// to a whole number it stays a plural or a decade.
TEST(EnglishShapes, SecondsGluedToADecimal) {
  testing::ExactTally tally("en", en::normalize);
  testing::CasePicker pick{131};
  for (int i = 0; i < 24; ++i) {
    const int whole = i % 3 ? pick(1, 99) : 0, tenths = pick(1, 9), hundredths = pick(0, 9);
    const std::string written = std::to_string(whole) + "." + std::to_string(tenths) + (i % 2 ? std::to_string(hundredths) : "");
    const std::string said = (whole ? withAnd(whole) : std::string("zero")) + " point " + words(tenths) +
                             (i % 2 ? " " + words(hundredths) : "");
    tally.check("seconds", "She ran it in " + written + "s flat.", "She ran it in " + said + " seconds flat.");
    tally.check("seconds", "Time: " + written + "s", "Time: " + said + " seconds");
    tally.check("seconds", "Add a " + written + "s pause here.", "Add a " + said + " second pause here.");
  }
  for (const auto& [written, spoken] : std::vector<std::pair<std::string, std::string>>{
           {"The 1990s music.", "The nineteen nineties music."},
           {"In their 30s.", "In their thirties."},
           {"Under 3s free.", "Under threes free."}}) {
    tally.check("kept", written, spoken);
  }
}

// A decimal on either side of a slash before a unit is the one value or the other; fractions of a
// unit, dates and ratings stay. Feet and inches between an article and a noun are its adjective.
TEST(EnglishShapes, DecimalPairsOfAUnitAndLengthsBeforeANoun) {
  testing::ExactTally tally("en", en::normalize);
  testing::CasePicker pick{245};
  const std::vector<std::pair<std::string, std::string>> units = {
      {"GHz", "gigahertz"}, {"mm", "millimeters"}, {"kg", "kilograms"}, {"km", "kilometers"}};
  for (int i = 0; i < 32; ++i) {
    const auto& [unit, said] = units[static_cast<size_t>(i) % units.size()];
    const int a = pick(1, 99), t = pick(1, 9), b = pick(2, 99), u = pick(1, 9);
    const std::string dec = std::to_string(a) + "." + std::to_string(t), decSaid = words(a) + " point " + words(t);
    const std::string dec2 = std::to_string(b) + "." + std::to_string(u), dec2Said = words(b) + " point " + words(u);
    tally.check("decimal pair", "the " + dec + "/" + std::to_string(b) + " " + unit + " band",
                "the " + decSaid + " or " + words(b) + " " + said + " band");
    tally.check("decimal pair", "Use " + std::to_string(b) + "/" + dec + unit + ".", "Use " + words(b) + " or " + decSaid + " " + said + ".");
    tally.check("decimal pair", dec + "/" + dec2 + " " + unit, decSaid + " or " + dec2Said + " " + said);
    const int f = pick(1, 9), in = pick(1, 11), num = pick(1, 7);
    const std::string feet = std::to_string(f) + "'" + std::to_string(in) + "\"";
    for (const char* noun : {"longboard", "ladder", "guard"}) {
      tally.check("before a noun", "A " + feet + " " + noun + " stood there.",
                  "A " + words(f) + " foot " + words(in) + " inch " + noun + " stood there.");
    }
    tally.check("before a noun", "a " + std::to_string(f) + "'0\" fence", "a " + words(f) + " foot fence");
    // Two sides each with its mark, as the noun's adjective; alone they keep the plural.
    const int g = pick(2, 12);
    tally.check("before a noun", "so a " + std::to_string(f) + "' x " + std::to_string(g) + "' banner costs more",
                "so a " + words(f) + " foot by " + words(g) + " foot banner costs more");
    tally.check("before a noun",
                "Cut the " + std::to_string(in) + "\u2033 \u00d7 " + std::to_string(g) + "\u2033 board.",
                "Cut the " + words(in) + " inch by " + words(g) + " inch board.");
    tally.check("before a noun", "The rug is " + std::to_string(g) + "' x " + std::to_string(g + 2) + "'.",
                "The rug is " + words(g) + " feet by " + words(g + 2) + " feet.");
    tally.check("height", "The board is " + feet + ".",
                "The board is " + words(f) + (f == 1 ? " foot " : " feet ") + words(in) + (in == 1 ? " inch." : " inches."));
    tally.check("height", "He is " + feet + " and fast.",
                "He is " + words(f) + (f == 1 ? " foot " : " feet ") + words(in) + (in == 1 ? " inch" : " inches") + " and fast.");
    tally.check("stays", "Use " + std::to_string(num) + "/8 in. bolts",
                "Use " + words(num) + (num == 1 ? " eighth of an inch" : " eighths of an inch") + " bolts");
    tally.check("stays", "rated " + std::to_string(t) + ".5/10 today", "rated " + words(t) + " point five out of ten today");
  }
}

// A ruler's fraction before "in" and a noun is of an inch, not a date ("a 5/16 in drill"); pounds
// and ounces between a determiner and a noun are both in the singular ("a 9lb 4oz baby").
TEST(EnglishShapes, InchFractionsAndPoundsAndOuncesBeforeANoun) {
  testing::ExactTally tally("en", en::normalize);
  testing::CasePicker pick{733};
  const std::vector<std::string> nouns = {"drill", "bolts", "socket", "plywood", "hole", "spanner", "pipe", "shank"};
  const std::vector<int> dens = {8, 16, 32, 64};
  for (int i = 0; i < 24; ++i) {
    const int den = dens[static_cast<size_t>(i) % dens.size()], num = pick(1, den / 2 - 1) * 2 + 1;
    const std::string part =
        words(num) + " " + testing::spacedWords(testing::spelledByIcu("en", den, "%spellout-ordinal")) + "s";
    const std::string& noun = nouns[static_cast<size_t>(i) % nouns.size()];
    const std::string frac = std::to_string(num) + "/" + std::to_string(den);
    tally.check("inch", "Use a " + frac + " in " + noun + ".", "Use a " + part + " of an inch " + noun + ".");
    tally.check("inch", "Grab " + frac + " in " + noun + " first", "Grab " + part + " of an inch " + noun + " first");
    const int lb = pick(1, 60), oz = pick(1, 15);
    const std::string gap = i % 2 ? "" : " ";
    tally.check("pounds and ounces",
                "He landed a " + std::to_string(lb) + gap + "lb " + std::to_string(oz) + gap + "oz common carp.",
                "He landed a " + words(lb) + " pound " + words(oz) + " ounce common carp.");
    tally.check(
        "stays", "She weighed " + std::to_string(lb + 1) + " lb " + std::to_string(oz) + " oz at birth.",
        "She weighed " + words(lb + 1) + " pounds " + words(oz) + (oz == 1 ? " ounce" : " ounces") + " at birth.");
  }
  for (const auto& [part, said] : std::vector<std::pair<std::string, std::string>>{
           {"1/2", "half"}, {"1/4", "quarter"}, {"3/4", "three quarter"}}) {
    for (const std::string noun : {"hole", "socket", "pipe"}) {
      tally.check("half or quarter", "Drill a " + part + " in " + noun + ".",
                  "Drill a " + said + " inch " + noun + ".");
      tally.check("half or quarter", "Fit the " + part + " in " + noun + " first.",
                  "Fit the " + said + " inch " + noun + " first.");
    }
  }
  tally.check("stays", "Due 5/16 in the morning.", "Due may sixteenth in the morning.");
  tally.check("stays", "The gap is 5/16 in.", "The gap is five sixteenths of an inch.");
}

// A slash between two pressures is both values ("29/33 psi" front and rear), between two ratings of
// a supply from five on the one or the other ("110/240 V"); a fraction of an inch or of a watt stays.
TEST(EnglishShapes, SlashPairsOfPressuresAndRatings) {
  testing::ExactTally tally("en", en::normalize);
  testing::CasePicker pick{271};
  const std::vector<std::pair<std::string, std::string>> pressures = {
      {"psi", "p s i"}, {"PSI", "p s i"}, {"bar", "bar"}, {"kPa", "kilopascals"}, {"mbar", "millibars"}};
  const std::vector<std::pair<std::string, std::string>> ratings = {
      {"V", "volts"}, {"Hz", "hertz"}, {"W", "watts"}, {"kW", "kilowatts"}};
  const std::vector<std::pair<std::string, std::string>> frames = {{"Run the tyres at ", " front and rear."},
                                                                   {"Pressures: ", "."},
                                                                   {"", " when loaded"},
                                                                   {"I set ", " on the motorway."}};
  for (int i = 0; i < 24; ++i) {
    const auto& [unit, said] = pressures[static_cast<size_t>(i) % pressures.size()];
    const auto& [before, after] = frames[static_cast<size_t>(i) % frames.size()];
    const int a = pick(5, 250), b = pick(5, 250), t = pick(0, 9);
    const std::string gap = i % 3 == 0 && unit.size() > 1 ? "" : " ";
    tally.check("pressures", before + std::to_string(a) + "/" + std::to_string(b) + gap + unit + after,
                before + withAnd(a) + " and " + withAnd(b) + " " + said + after);
    tally.check("pressures",
                before + std::to_string(a) + "." + std::to_string(t) + "/" + std::to_string(b) + gap + unit + after,
                before + withAnd(a) + " point " + words(t) + " and " + withAnd(b) + " " + said + after);
    const auto& [rUnit, rSaid] = ratings[static_cast<size_t>(i) % ratings.size()];
    const int c = pick(5, 400), d = pick(5, 400);
    tally.check("ratings", "It takes " + std::to_string(c) + "/" + std::to_string(d) + " " + rUnit + " and more.",
                "It takes " + withAnd(c) + " or " + withAnd(d) + " " + rSaid + " and more.");
    tally.check("pressures", "It was filled to " + std::to_string(a) + " " + unit + ".",
                "It was filled to " + withAnd(a) + " " + said + ".");
    // Before a noun the ratings are its adjective.
    tally.check("ratings",
                "A " + std::to_string(c) + "/" + std::to_string(d) + (i % 2 ? " " : "") + rUnit + " supply works.",
                "A " + withAnd(c) + " or " + withAnd(d) + " " +
                    rSaid.substr(0, rSaid.size() - (rSaid.back() == 's' ? 1 : 0)) + " supply works.");
    // Fractions of a unit that is split stay fractions.
    const int num = pick(1, 31) | 1;
    tally.check("stays", "The bolt is " + std::to_string(num) + "/32 in long.",
                "The bolt is " + words(num) + (num == 1 ? " thirty second of an inch" : " thirty seconds of an inch") +
                    " long.");
  }
  for (const auto& [written, spoken] : std::vector<std::pair<std::string, std::string>>{
           {"Use a 1/4 W resistor.", "Use a quarter watt resistor."},
           {"Blood pressure was 120/80 mmHg at rest.",
            "Blood pressure was one twenty over eighty millimeters of mercury at rest."},
           {"Add 1/2 tsp salt.", "Add half a teaspoon salt."}}) {
    tally.check("stays", written, spoken);
  }
}

// So many times a weight or a volume before what holds it: the measure is still the noun's
// adjective ("3 x 500g packs"); without such a noun it keeps its plural.
TEST(EnglishShapes, CountsTimesAMeasureBeforeAPluralNoun) {
  testing::ExactTally tally("en", en::normalize);
  testing::CasePicker pick{881};
  const std::vector<std::tuple<std::string, std::string, std::string>> units = {{"g", "gram", "grams"},
                                                                                {" kg", "kilogram", "kilograms"},
                                                                                {" ml", "milliliter", "milliliters"},
                                                                                {" L", "liter", "liters"}};
  const std::vector<std::string> nouns = {"packs", "bags", "cans", "bottles", "tubs", "jars"};
  for (int i = 0; i < 24; ++i) {
    const auto& [unit, one, many] = units[static_cast<size_t>(i) % units.size()];
    const std::string& noun = nouns[static_cast<size_t>(i) % nouns.size()];
    const int count = pick(2, 12), amount = pick(2, 750);
    const std::string x = i % 3 ? " x " : " \u00d7 ";
    tally.check("held", "Buy " + std::to_string(count) + x + std::to_string(amount) + unit + " " + noun + " today.",
                "Buy " + words(count) + " times " + withAnd(amount) + " " + one + " " + noun + " today.");
    if (unit[0] == ' ') {
      tally.check("stays", "Take " + std::to_string(count) + x + std::to_string(amount) + unit + " daily.",
                  "Take " + words(count) + " times " + withAnd(amount) + " " + many + " daily.");
    }
  }
}

// With no determiner before it, a measure before a plural noun is the noun's adjective, its unit in
// the singular ("by 4 m swells"); a weight or a volume only before what holds or is weighed so.
// Before a verb, an adverb in "-s", what was bought or the end, it keeps its plural.
TEST(EnglishShapes, MeasuresBeforeAPluralNoun) {
  testing::ExactTally tally("en", en::normalize);
  testing::CasePicker pick{389};
  const std::vector<std::tuple<std::string, std::string, std::string>> units = {{"m", "meter", "meters"},
                                                                                {"ft", "foot", "feet"},
                                                                                {"cm", "centimeter", "centimeters"},
                                                                                {"hr", "hour", "hours"},
                                                                                {"min", "minute", "minutes"},
                                                                                {"TB", "terabyte", "terabytes"},
                                                                                {"km", "kilometer", "kilometers"},
                                                                                {"mm", "millimeter", "millimeters"},
                                                                                {"V", "volt", "volts"}};
  const std::vector<std::string> nouns = {"swells", "shifts", "panels", "drives", "sessions", "boards", "ceilings"};
  const std::vector<std::tuple<std::string, std::string, std::string>> held = {
      {"kg", "kilogram", "kilograms"}, {"lb", "pound", "pounds"}, {"ml", "milliliter", "milliliters"},
      {"oz", "ounce", "ounces"},       {"L", "liter", "liters"},  {"gal", "gallon", "gallons"}};
  const std::vector<std::string> vessels = {"bags", "jars", "bottles", "tins", "dumbbells", "cans"};
  const std::vector<std::pair<std::string, std::string>> frames = {
      {"We had ", " today."}, {"", " are here."}, {"Ask for ", ", please."}, {"Sold in ", "."}};
  for (int i = 0; i < 36; ++i) {
    const auto& [before, after] = frames[static_cast<size_t>(i) % frames.size()];
    const bool first = before.empty();
    const int n = pick(2, 99), m = n + pick(1, 20), d = pick(1, 9);
    const bool range = i % 3 == 0, decimal = i % 3 == 1;
    const std::string written = range     ? std::to_string(n) + "\u2013" + std::to_string(m)
                                : decimal ? std::to_string(n) + "." + std::to_string(d)
                                          : std::to_string(n);
    const std::string said = range     ? withAnd(n) + " to " + withAnd(m)
                             : decimal ? withAnd(n) + " point " + words(d)
                                       : withAnd(n);
    const auto& [unit, one, many] = units[static_cast<size_t>(i) % units.size()];
    const std::string& noun = nouns[static_cast<size_t>(i) % nouns.size()];
    tally.check("before a plural", before + written + " " + unit + " " + noun + after,
                before + said + " " + one + " " + noun + after);
    const auto& [hunit, hone, hmany] = held[static_cast<size_t>(i) % held.size()];
    const std::string& vessel = vessels[static_cast<size_t>(i) % vessels.size()];
    tally.check("before a vessel", before + written + " " + hunit + " " + vessel + after,
                before + said + " " + hone + " " + vessel + after);
    if (first || unit == "V") continue;
    // What was bought, a verb, an adverb or the end: the measure alone.
    tally.check("stays", before + written + " " + hunit + " apples" + after,
                before + said + " " + hmany + " apples" + after);
    tally.check("stays", "Here " + written + " " + unit + " takes a day.",
                "Here " + said + " " + many + " takes a day.");
    tally.check("stays", "It took " + written + " " + unit + " tops.", "It took " + said + " " + many + " tops.");
    tally.check("stays", "It is " + written + " " + unit + after, "It is " + said + " " + many + after);
  }
}

// A measure before two nouns, the second the head, is the compound's adjective ("3mm grout joints",
// "40 kg sand bags"); a weight or a volume before one vessel too ("(12 kg batch)"). What was
// bought, a quantifier, a count or a preposition after the measure leaves its plural.
TEST(EnglishShapes, MeasuresBeforeACompoundNoun) {
  testing::ExactTally tally("en", en::normalize);
  testing::CasePicker pick{907};
  const std::vector<std::tuple<std::string, std::string, std::string>> lengths = {{"mm", "millimeter", "millimeters"},
                                                                                  {" cm", "centimeter", "centimeters"},
                                                                                  {" m", "meter", "meters"},
                                                                                  {" ft", "foot", "feet"},
                                                                                  {" V", "volt", "volts"},
                                                                                  {" hr", "hour", "hours"}};
  const std::vector<std::pair<std::string, std::string>> compounds = {{"grout", "joints"},  {"extension", "leads"},
                                                                      {"car", "batteries"}, {"oak", "boards"},
                                                                      {"wide", "strips"},   {"engineered", "planks"}};
  const std::vector<std::tuple<std::string, std::string, std::string>> held = {{"kg", "kilogram", "kilograms"},
                                                                               {" ml", "milliliter", "milliliters"},
                                                                               {" L", "liter", "liters"},
                                                                               {" lb", "pound", "pounds"}};
  const std::vector<std::string> vessels = {"batch", "sack", "water bottles", "sand bags", "flour bag", "tub"};
  const std::vector<std::pair<std::string, std::string>> frames = {
      {"We use ", " here."}, {"(", ")"}, {"Order ", ", please."}, {"", " arrive today."}};
  for (int i = 0; i < 24; ++i) {
    const auto& [before, after] = frames[static_cast<size_t>(i) % frames.size()];
    const int n = pick(2, 250);
    const auto& [unit, one, many] = lengths[static_cast<size_t>(i) % lengths.size()];
    const auto& [first, head] = compounds[static_cast<size_t>(i) % compounds.size()];
    tally.check("compound", before + std::to_string(n) + unit + " " + first + " " + head + after,
                before + withAnd(n) + " " + one + " " + first + " " + head + after);
    const auto& [hunit, hone, hmany] = held[static_cast<size_t>(i) % held.size()];
    const std::string& vessel = vessels[static_cast<size_t>(i) % vessels.size()];
    tally.check("vessel", before + std::to_string(n) + hunit + " " + vessel + after,
                before + withAnd(n) + " " + hone + " " + vessel + after);
    // What was bought, a quantifier, a count or a preposition: the measure alone.
    const std::string kept =
        std::vector<std::string>{"cement powder", "chicken thighs", "more potatoes"}[static_cast<size_t>(i) % 3];
    tally.check("stays", "Mix " + std::to_string(n) + hunit + " " + kept + " in.",
                "Mix " + withAnd(n) + " " + hmany + " " + kept + " in.");
    const std::string after2 = std::vector<std::string>{"most days", "past fields", "three times",
                                                        "following signs"}[static_cast<size_t>(i) % 4];
    tally.check("stays", "She ran " + std::to_string(n) + " km " + after2 + ".",
                "She ran " + withAnd(n) + " kilometers " + after2 + ".");
    // The inch and foot marks before a plural noun; a weight a glove or a bat is made to.
    const int m = pick(2, 16);
    const std::string noun = std::vector<std::string>{"screws", "boards", "nails", "pipes"}[static_cast<size_t>(i) % 4];
    tally.check("marks", "A box of " + std::to_string(m) + (i % 2 ? "\"" : "'") + " " + noun + ".",
                "A box of " + words(m) + (i % 2 ? " inch " : " foot ") + noun + ".");
    tally.check("held", "Bring " + std::to_string(m) + " oz " + (i % 2 ? "gloves" : "bats") + ".",
                "Bring " + words(m) + " ounce " + (i % 2 ? "gloves" : "bats") + ".");
  }
}

// Two numbers joined by an x, glued or spaced, are a size's sides, "by" between them, before more
// of the sentence; "in" after both is their unit unless a determiner follows. The sides alone, a
// product, a multiplier and a screen's pixels stay.
TEST(EnglishShapes, SidesJoinedByAnX) {
  testing::ExactTally tally("en", en::normalize);
  testing::CasePicker pick{421};
  const std::vector<std::pair<std::string, std::string>> frames = {
      {"A ", " unit is free."}, {"Print ", " posters today."}, {"Sizes: ", ", then more."}, {"", " is double that."}};
  for (int i = 0; i < 32; ++i) {
    const auto& [before, after] = frames[static_cast<size_t>(i) % frames.size()];
    const int a = pick(1, 99), b = pick(1, 199);
    const std::string x = std::vector<std::string>{"x", " x ", "X", " \u00d7 "}[static_cast<size_t>(i / 4) % 4];
    const std::string written = std::to_string(a) + x + std::to_string(b), said = withAnd(a) + " by " + withAnd(b);
    tally.check("sides", before + written + after, before + said + after);
    tally.check("inches", "It is roughly " + std::to_string(a) + " x " + std::to_string(b) + " in and will do.",
                "It is roughly " + said + " inches and will do.");
    tally.check("stays", std::to_string(a) + "x" + std::to_string(b), withAnd(a) + " x " + withAnd(b));
    tally.check("stays", "Get a " + std::to_string(a % 9 + 2) + "x zoom.", "Get a " + words(a % 9 + 2) + " x zoom.");
  }
  for (const auto& [written, spoken] : std::vector<std::pair<std::string, std::string>>{
           {"2 x 3 = 6", "two x three equals six"},
           {"It is 6 x 9 in the box.", "It is six by nine in the box."},
           {"Buy 4 x AA batteries.", "Buy four AA batteries."},
           {"Write 0x1F here.", "Write zero x one F here."},
           {"The plot is 12 m x 24 m.", "The plot is twelve meters by twenty four meters."}}) {
    tally.check("kept", written, spoken);
  }
}

// "pt" before a word of paper or type is a printer's point, the noun's adjective; elsewhere it
// stays as written (it may be a pint), and "pts" are points of a score.
TEST(EnglishShapes, PrintersPointsBeforePaperAndType) {
  testing::ExactTally tally("en", en::normalize);
  testing::CasePicker pick{433};
  const std::vector<std::string> nouns = {"stock", "paper", "card", "font", "type", "line", "border"};
  const std::vector<std::pair<std::string, std::string>> frames = {
      {"Cards on ", " are cheap."}, {"Set it in ", ", please."}, {"Use a ", "."}, {"", " works best."}};
  for (int i = 0; i < 28; ++i) {
    const auto& [before, after] = frames[static_cast<size_t>(i) % frames.size()];
    const int n = pick(1, 120), d = pick(1, 9);
    const bool decimal = i % 3 == 0;
    const std::string written = decimal ? std::to_string(n % 20) + "." + std::to_string(d) : std::to_string(n);
    const std::string said =
        decimal ? (n % 20 ? withAnd(n % 20) : std::string("zero")) + " point " + words(d) : withAnd(n);
    const std::string& noun = nouns[static_cast<size_t>(i) % nouns.size()];
    tally.check("point", before + written + " pt " + noun + after, before + said + " point " + noun + after);
  }
  tally.check("kept", "Add 2 pt milk.", "Add two pt milk.");
  tally.check("kept", "He won by 3 pts.", "He won by three points.");
}

// A part of an inch led by its zero ("0.125\"") is inches after any word, an adjective ("inch")
// before a word that is no function word; a quoted number with a zero before its point stays quoted
// where a quotation opened before it.
TEST(EnglishShapes, PartsOfAnInchLedByZero) {
  testing::ExactTally tally("en", en::normalize);
  testing::CasePicker pick{449};
  const std::vector<std::string> before = {"Send it with", "Use", "Trim", "Leave a", "Add"};
  for (int i = 0; i < 24; ++i) {
    const std::string digits = testing::randomDigits(pick.x, 1, 3);
    std::string said;
    for (char c : digits) said += " " + words(c - '0');
    const std::string& head = before[static_cast<size_t>(i) % before.size()];
    tally.check("part", head + " 0." + digits + "\" bleed today.", head + " zero point" + said + " inch bleed today.");
    tally.check("part", head + " 0." + digits + "\".", head + " zero point" + said + " inches.");
    tally.check("part", head + " 0." + digits + "\" and stop.", head + " zero point" + said + " inches and stop.");
  }
  tally.check("quote", "He said \"I am 60\" and left.", "He said \"I am sixty\" and left.");
}

// A length before a singular noun of a thing made to a size ("on 16.5 mm track", "2 in pipe") is
// the noun's adjective, its unit in the singular, the noun followed by a mark or not; a length
// alone, before "of" or "away" keeps its plural.
TEST(EnglishShapes, LengthsBeforeAThingMadeToSize) {
  testing::ExactTally tally("en", en::normalize);
  testing::CasePicker pick{443};
  const std::vector<std::tuple<std::string, std::string, std::string>> units = {{" mm", "millimeter", "millimeters"},
                                                                                {"mm", "millimeter", "millimeters"},
                                                                                {" cm", "centimeter", "centimeters"},
                                                                                {" m", "meter", "meters"},
                                                                                {" in", "inch", "inches"},
                                                                                {" ft", "foot", "feet"}};
  const std::vector<std::string> things = {"track", "film",    "pipe",  "hose", "cable",
                                           "rope",  "plywood", "glass", "wire", "tubing"};
  const std::vector<std::pair<std::string, std::string>> frames = {
      {"It runs on ", "; the rest is new."}, {"Use ", " for the base."}, {"We need ", "."}, {"Buy ", ", then cut it."}};
  for (int i = 0; i < 36; ++i) {
    const auto& [key, one, many] = units[static_cast<size_t>(i) % units.size()];
    const std::string& thing = things[static_cast<size_t>(i) % things.size()];
    const auto& [before, after] = frames[static_cast<size_t>(i) % frames.size()];
    const int n = pick(2, 99), d = pick(1, 9);
    const bool decimal = i % 3 == 0;
    const std::string written = std::to_string(n) + (decimal ? "." + std::to_string(d) : "");
    const std::string said = words(n) + (decimal ? " point " + words(d) : "");
    tally.check("adjective", before + written + key + " " + thing + after,
                before + said + " " + one + " " + thing + after);
    tally.check("kept", "The " + thing + " is " + written + key + ".",
                "The " + thing + " is " + said + " " + many + ".");
  }
  tally.check("kept", "We got 18 in of fresh snow.", "We got eighteen inches of fresh snow.");
  tally.check("kept", "Keep it 6 in away from the trunk.", "Keep it six inches away from the trunk.");
  tally.check("kept", "I ran 5 km today.", "I ran five kilometers today.");
  // An electrical rating before what is made to it ("fed with 50 \u03a9 coax"); before other words
  // or a mark it keeps its plural.
  const std::vector<std::tuple<std::string, std::string, std::string>> ratings = {
      {" \u03a9", "ohm", "ohms"}, {" ohm", "ohm", "ohms"}, {" k\u03a9", "kilohm", "kilohms"},
      {" V", "volt", "volts"},    {" W", "watt", "watts"}, {" kW", "kilowatt", "kilowatts"},
      {" A", "amp", "amps"}};
  const std::vector<std::string> rated = {"coax",    "load", "resistor", "speakers", "supply",
                                          "battery", "bulb", "fuse",     "motor"};
  for (int i = 0; i < 28; ++i) {
    const auto& [key, one, many] = ratings[static_cast<size_t>(i) % ratings.size()];
    const std::string& thing = rated[static_cast<size_t>(i) % rated.size()];
    const auto& [before, after] = frames[static_cast<size_t>(i) % frames.size()];
    const int n = pick(2, 999);
    tally.check("rating", before + std::to_string(n) + key + " " + thing + after,
                before + withAnd(n) + " " + one + " " + thing + after);
    tally.check("rating kept", "Fed with " + std::to_string(n) + key + ".",
                "Fed with " + withAnd(n) + " " + many + ".");
  }
  tally.check("rating kept", "Running 100 W into the antenna.", "Running one hundred watts into the antenna.");
  // A line's breaking strain before the line.
  const std::vector<std::pair<std::string, std::string>> strains = {
      {" lb", "pound"}, {"lb", "pound"}, {" kg", "kilogram"}};
  const std::vector<std::string> lines = {"line", "braid", "fluorocarbon", "mono", "test", "leader"};
  for (int i = 0; i < 12; ++i) {
    const auto& [key, one] = strains[static_cast<size_t>(i) % strains.size()];
    const std::string& line = lines[static_cast<size_t>(i) % lines.size()];
    const auto& [before, after] = frames[static_cast<size_t>(i) % frames.size()];
    const int n = pick(2, 40);
    tally.check("strain", before + std::to_string(n) + key + " " + line + after,
                before + words(n) + " " + one + " " + line + after);
  }
  tally.check("strain kept", "Carp up to 25 lb were landed.", "Carp up to twenty five pounds were landed.");
}

// A meter's, a gram's, a liter's and an hour's letter glued to its number is the unit: whole,
// grouped and decimal numbers, before the end, a mark or a word, and in the singular between an
// article and a noun. Beside them: millions before a plural noun, a network's generation, a row's
// capital, hours and minutes together.
TEST(EnglishShapes, GluedLettersOfMetersGramsLitersAndHours) {
  testing::ExactTally tally("en", en::normalize);
  testing::CasePicker pick{2500};
  const std::vector<std::tuple<std::string, std::string, std::string, std::string>> units = {
      {"m", "meter", "meters", "pool"},
      {"g", "gram", "grams", "pack"},
      {"l", "liter", "liters", "jug"},
      {"h", "hour", "hours", "drive"}};
  const std::vector<std::pair<std::string, std::string>> frames = {
      {"The total was ", "."}, {"We planned ", " for it."}, {"", ", more or less."}, {"About ", " of it went."}};
  for (int i = 0; i < 40; ++i) {
    const auto& [letter, one, many, noun] = units[static_cast<size_t>(i) % units.size()];
    const auto& [before, after] = frames[static_cast<size_t>(i / 4) % frames.size()];
    const int n = pick(7, 999), thousands = pick(1, 9), rest = pick(100, 999), d = pick(1, 9);
    std::string written = std::to_string(n), said = withAnd(n);
    if (i % 3 == 1) {
      written = std::to_string(thousands) + "," + std::to_string(rest);
      said = withAnd(thousands * 1000 + rest);
    } else if (i % 3 == 2) {
      written += "." + std::to_string(d);
      said = withAnd(n) + " point " + words(d);
    }
    tally.check("glued", before + written + letter + after, before + said + " " + many + after);
    tally.check("glued", "The " + written + letter + " " + noun + " is enough.",
                "The " + said + " " + one + " " + noun + " is enough.");
  }
  tally.check("glued", "Add 5g of salt.", "Add five grams of salt.");
  tally.check("glued", "It is 1m long.", "It is one meter long.");
  tally.check("glued", "The room is 4m x 3m.", "The room is four meters by three meters.");
  for (int i = 0; i < 6; ++i) {
    const int a = pick(2, 9), b = pick(1, 9), c = pick(2, 9), d = pick(1, 9);
    tally.check("glued",
                "The lounge measures " + std::to_string(a) + "." + std::to_string(b) + " x " + std::to_string(c) + "." +
                    std::to_string(d) + "m.",
                "The lounge measures " + words(a) + " point " + words(b) + " by " + words(c) + " point " + words(d) +
                    " meters.");
  }
  tally.check("glued", "Swim 50m freestyle, then 50m back.", "Swim fifty meters freestyle, then fifty meters back.");
  for (const auto& [written, said] : std::vector<std::pair<std::string, std::string>>{
           {"It has 1.5m users.", "It has one point five million users."},
           {"It has 2m subscribers.", "It has two million subscribers."},
           {"A 5g network.", "A five g network."},
           {"The 4G network.", "The four G network."},
           {"Row 5L is free.", "Row five L is free."},
           {"The meeting lasted 1h 45m.", "The meeting lasted one hour forty five minutes."},
           {"It took 4m 32s.", "It took four minutes thirty two seconds."},
           {"The 1990s were loud.", "The nineteen nineties were loud."}}) {
    tally.check("stays", written, said);
  }
}

// An auction's estimate before its amount or span ("est. \u00a3400-600", the sign once or on both
// sides), an amount per person ("\u20ac55 pp", "\u00a335pppn") and a rower's strokes per minute.
// Beside them a founding year after "Est." and pages after a count stay.
TEST(EnglishShapes, EstimatesAmountsPerPersonAndStrokeRates) {
  testing::ExactTally tally("en", en::normalize);
  testing::CasePicker pick{4006};
  const std::vector<std::pair<std::string, std::string>> signs = {
      {"$", "dollars"}, {"\u00a3", "pounds"}, {"\u20ac", "euros"}};
  const std::vector<std::string> dashes = {"-", "\u2013", " - "};
  for (int i = 0; i < 18; ++i) {
    const auto& [sign, name] = signs[static_cast<size_t>(i) % signs.size()];
    const std::string& dash = dashes[static_cast<size_t>(i) % dashes.size()];
    const int low = pick(2, 800), high = pick(low + 1, 999), n = pick(2, 99);
    tally.check(
        "estimate",
        "Lot " + std::to_string(n) + ": a chair, est. " + sign + std::to_string(low) + dash + std::to_string(high) +
            ".",
        "Lot " + withAnd(n) + ": a chair, estimate " + withAnd(low) + " to " + withAnd(high) + " " + name + ".");
    tally.check("estimate",
                "Est. " + sign + std::to_string(low) + dash + sign + std::to_string(high) + " for the pair.",
                "Estimate " + withAnd(low) + " " + name + " to " + withAnd(high) + " " + name + " for the pair.");
    tally.check("per person", "Half board is " + sign + std::to_string(n) + (i % 2 ? " pp" : "pp") + " a night.",
                "Half board is " + withAnd(n) + " " + name + " per person a night.");
    tally.check("per person", "Beds from " + sign + std::to_string(n) + "pppn.",
                "Beds from " + withAnd(n) + " " + name + " per person per night.");
    tally.check("each", "Ridge tiles " + sign + std::to_string(n) + " ea, hip irons extra.",
                "Ridge tiles " + withAnd(n) + " " + name + " each, hip irons extra.");
    tally.check("strokes", "Rate was " + std::to_string(n) + " spm off the start.",
                "Rate was " + withAnd(n) + " strokes per minute off the start.");
  }
  tally.check("stays", "Est. 1985 in Leeds.", "Est. nineteen eighty five in Leeds.");
  tally.check("stays", "It runs to 312 pp.", "It runs to three hundred and twelve pages.");
}

// A volt's capital glued to its number after a word in lower case is volts ("runs on 24V"), a
// watt's after a word of drawing or rating ("draws 40W"); a road's or a room's letter stays.
TEST(EnglishShapes, ElectricalCapitalsGluedToTheirNumber) {
  testing::ExactTally tally("en", en::normalize);
  testing::CasePicker pick{613};
  const std::vector<std::pair<std::string, std::string>> frames = {{"The thermostat runs on ", " and saves money."},
                                                                   {"It needs ", "."},
                                                                   {"charged at ", " overnight"},
                                                                   {"set it to ", ", then"}};
  for (int i = 0; i < 24; ++i) {
    const auto& [before, after] = frames[static_cast<size_t>(i) % frames.size()];
    const int v = pick(2, 480), t = pick(1, 9);
    tally.check("volts", before + std::to_string(v) + "V" + after, before + withAnd(v) + " volts" + after);
    tally.check("volts", before + std::to_string(v) + "." + std::to_string(t) + "V" + after,
                before + withAnd(v) + " point " + words(t) + " volts" + after);
    const int w = pick(2, 2000);
    tally.check("watts", "The fan draws " + std::to_string(w) + "W at full speed.",
                "The fan draws " + withAnd(w) + " watts at full speed.");
  }
  // An amp's capital glued only after a word of current; a megohm's and a milliohm's sign anywhere.
  const std::vector<std::string> ampCues = {"tripped at", "rated", "Rated at", "up to",       "draws",
                                            "fused at",   "over",  "max",      "charging at", "peaked at"};
  for (int i = 0; i < 20; ++i) {
    const std::string& cue = ampCues[static_cast<size_t>(i) % ampCues.size()];
    const int a = pick(2, 125), o = pick(2, 999), seat = pick(2, 99);
    tally.check("amps", "The breaker " + cue + " " + std::to_string(a) + "A; then",
                "The breaker " + cue + " " + withAnd(a) + " amps; then");
    tally.check("amps", "It is " + cue + " " + std::to_string(a) + "A.", "It is " + cue + " " + withAnd(a) + " amps.");
    tally.check("ohms", "It read over " + std::to_string(o) + " M\u03a9 on every circuit.",
                "It read over " + withAnd(o) + " megohms on every circuit.");
    tally.check("ohms", "Joints under " + std::to_string(o) + "m\u2126 pass.",
                "Joints under " + withAnd(o) + " milliohms pass.");
    tally.check("stays", "Meet at " + std::to_string(seat) + "A by the lift.",
                "Meet at " + words(seat) + " A by the lift.");
    tally.check("stays", "Your seat is " + std::to_string(seat) + "A, by the door.",
                "Your seat is " + words(seat) + " A, by the door.");
  }
  // Glued before a fitting it rates, with a determiner or none, the capital is an amp too.
  const std::vector<std::string> fittings = {"socket", "breaker", "fuse",   "plug", "circuit",  "MCB",
                                             "RCBO",   "sockets", "outlet", "spur", "isolator", "supply"};
  const std::vector<std::string> leads = {"Fit a ", "needs a 600mm gap and a ", "Use the ", "", "two "};
  const std::vector<std::string> marks = {"", ".", ",", ")"};
  for (int i = 0; i < 24; ++i) {
    const std::string& fitting = fittings[static_cast<size_t>(i) % fittings.size()];
    const std::string& lead = leads[static_cast<size_t>(i) % leads.size()];
    const std::string& mark = marks[static_cast<size_t>(i) % marks.size()];
    const std::string leadSaid =
        lead == "needs a 600mm gap and a " ? "needs a six hundred millimeter gap and a " : lead;
    const int a = pick(2, 63);
    tally.check("amps before a fitting", lead + std::to_string(a) + "A " + fitting + mark + " now",
                leadSaid + withAnd(a) + " amp " + fitting + mark + " now");
    for (const char* place : {"Room ", "seat ", "flat "}) {
      tally.check("stays", place + std::to_string(a) + "A" + mark + " now", place + words(a) + " A" + mark + " now");
    }
  }
  for (const auto& [written, spoken] :
       std::vector<std::pair<std::string, std::string>>{{"It runs on 1V.", "It runs on one volt."},
                                                        {"Take exit 9W north.", "Take exit nine W north."},
                                                        {"Room 5A is free.", "Room five A is free."},
                                                        {"Go to 12A now.", "Go to twelve A now."}}) {
    tally.check("stays", written, spoken);
  }
}

// An amount before a slash and a word in lower case is per that word, any word ("$89/visit"); the
// words written short keep their whole readings and "ea" is each.
TEST(EnglishShapes, AmountsPerAWordAfterASlash) {
  testing::ExactTally tally("en", en::normalize);
  testing::CasePicker pick{439};
  const std::vector<std::pair<std::string, std::string>> currencies = {
      {"$", "dollars"}, {"\u00a3", "pounds"}, {"\u20ac", "euros"}};
  const std::vector<std::string> nouns = {"visit", "lesson", "car",  "cut",   "order",  "student", "acre",   "class",
                                          "guest", "load",   "ride", "round", "window", "tree",    "couple", "bag"};
  const std::vector<std::pair<std::string, std::string>> frames = {{"Quarterly contract: ", ", 4 visits a year."},
                                                                   {"It runs ", " in summer."},
                                                                   {"", " is the rate."},
                                                                   {"We charge ", "."}};
  for (int i = 0; i < 32; ++i) {
    const auto& [sign, name] = currencies[static_cast<size_t>(i) % currencies.size()];
    const auto& [before, after] = frames[static_cast<size_t>(i) % frames.size()];
    const std::string& noun = nouns[static_cast<size_t>(i) % nouns.size()];
    const int n = pick(2, 999);
    const std::string spokenAfter = after == ", 4 visits a year." ? ", four visits a year." : after;
    tally.check("per word", before + sign + std::to_string(n) + "/" + noun + after,
                before + withAnd(n) + " " + name + " per " + noun + spokenAfter);
  }
  for (const auto& [written, spoken] : std::vector<std::pair<std::string, std::string>>{
           {"Plans are $49/mo.", "Plans are forty nine dollars per month."},
           {"Apples at $5/kg today.", "Apples at five dollars per kilogram today."},
           {"Bring $5/ea for snacks.", "Bring five dollars each for snacks."},
           {"Add 4 visits/year.", "Add four visits per year."}}) {
    tally.check("kept", written, spoken);
  }
}

// Two amounts over a slash are either one ("$20/$25"); an amount over a measure is so much per it
// ("$20/30 min"); one sign before a span whose second side has a scale word is the span's
// ("$1.5-2 billion"). Horses' hands, and "min." or "max." before a number.
TEST(EnglishShapes, AmountsOverASlashAndScaledSpans) {
  testing::ExactTally tally("en", en::normalize);
  testing::CasePicker pick{2025};
  const std::vector<std::pair<std::string, std::string>> currencies = {
      {"$", "dollars"}, {"\u00a3", "pounds"}, {"\u20ac", "euros"}};
  const std::vector<std::tuple<std::string, std::string, std::string>> measures = {{"min", "minute", "minutes"},
                                                                                   {"hrs", "hour", "hours"},
                                                                                   {"kg", "kilogram", "kilograms"},
                                                                                   {"m", "meter", "meters"}};
  const std::vector<std::pair<std::string, std::string>> scales = {
      {" million", "million"}, {" billion", "billion"}, {"bn", "billion"}, {"m", "million"}};
  for (int i = 0; i < 24; ++i) {
    const auto& [sign, many] = currencies[static_cast<size_t>(i) % currencies.size()];
    const int a = pick(2, 99), b = pick(2, 99);
    tally.check("either", "Tickets are " + sign + std::to_string(a) + "/" + sign + std::to_string(b) + " each.",
                "Tickets are " + withAnd(a) + " " + many + " or " + withAnd(b) + " " + many + " each.");
    const auto& [key, one, plural] = measures[static_cast<size_t>(i) % measures.size()];
    tally.check("per", "It costs " + sign + std::to_string(a) + "/" + std::to_string(b) + " " + key + ".",
                "It costs " + withAnd(a) + " " + many + " per " + withAnd(b) + " " + plural + ".");
    const auto& [scale, scaleSaid] = scales[static_cast<size_t>(i) % scales.size()];
    const int d = pick(1, 9), c = pick(a / 10 + 1, 20);
    tally.check("scaled",
                "It raised " + sign + std::to_string(a / 10 + 1) + "." + std::to_string(d) + "\u2013" +
                    std::to_string(c) + scale + " last year.",
                "It raised " + words(a / 10 + 1) + " point " + words(d) + " to " + words(c) + " " + scaleSaid + " " +
                    many + " last year.");
    tally.check("scaled", "It raised " + sign + std::to_string(d) + "-" + std::to_string(d + 10) + scale + ".",
                "It raised " + words(d) + " to " + words(d + 10) + " " + scaleSaid + " " + many + ".");
    const int hands = pick(12, 18), inches = pick(1, 3);
    tally.check("hands", "The mare is " + std::to_string(hands) + "." + std::to_string(inches) + " hh tall.",
                "The mare is " + words(hands) + " " + words(inches) + " hands tall.");
    tally.check("least", "Stay min. " + std::to_string(b) + " nights.", "Stay minimum " + withAnd(b) + " nights.");
    tally.check("least", "Max. " + std::to_string(b) + " guests.", "Maximum " + withAnd(b) + " guests.");
  }
  // Cents on the first side with no scale stay an amount of their own.
  tally.check("cents", "Tickets $5.50-7.50.", "Tickets five dollars fifty cents to seven dollars fifty cents.");
  tally.check("minutes", "Boil for 10 min.", "Boil for ten minutes.");
}

// A unit's symbol after "per" with no number before it is said whole, in the singular, before any
// word or mark; "per cent" and words after "per" stay.
TEST(EnglishShapes, UnitSymbolAfterPerAlone) {
  testing::ExactTally tally("en", en::normalize);
  const std::vector<std::pair<std::string, std::string>> symbols = {
      {"mm", "millimeter"}, {"kg", "kilogram"},       {"m\u00b2", "square meter"}, {"km", "kilometer"},
      {"hr", "hour"},       {"sq ft", "square foot"}, {"ml", "milliliter"},        {"g", "gram"},
      {"m", "meter"},       {"lb", "pound"},          {"MB", "megabyte"},          {"kWh", "kilowatt hour"}};
  const std::vector<std::pair<std::string, std::string>> frames = {{"leave the screed 1 day per ", " up to 40mm"},
                                                                   {"Charges are set per ", "."},
                                                                   {"Per ", ", it costs more"},
                                                                   {"(priced per ", ")"}};
  for (size_t i = 0; i < symbols.size(); ++i) {
    const auto& [symbol, one] = symbols[i];
    for (const auto& [before, after] : frames) {
      const std::string beforeSaid = before == "leave the screed 1 day per " ? "leave the screed one day per " : before;
      const std::string afterSaid = after == " up to 40mm" ? " up to forty millimeters" : after;
      tally.check("per symbol", before + symbol + after, beforeSaid + one + afterSaid);
    }
  }
  for (const auto& [written, spoken] : std::vector<std::pair<std::string, std::string>>{
           {"Up 12 per cent on the year.", "Up twelve per cent on the year."},
           {"Per cent of the vote", "Per cent of the vote"},
           {"Two per day, per mile and per person.", "Two per day, per mile and per person."},
           {"\u00a33 per kg, or \u00a32 per m\u00b2.", "three pounds per kilogram, or two pounds per square meter."}}) {
    tally.check("stays", written, spoken);
  }
}

}  // namespace english_shapes_test
}  // namespace
}  // namespace normwright::grammar
