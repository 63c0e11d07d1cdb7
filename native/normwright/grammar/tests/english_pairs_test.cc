#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "normwright/grammar/grammar_set.h"
#include "normwright/grammar/tests/pair_shapes.h"
#include "normwright/grammar/tests/said_numbers.h"
#include "normwright/grammar/tests/spelled_numbers.h"
#include "normwright/grammar/tests/variant_tally.h"

namespace normwright::grammar {
namespace {
namespace english_pairs_test {

using testing::english::withAnd;
using testing::english::words;
using testing::english::year;

std::string oneByOne(const std::string& digits) {
  std::string out;
  for (char c : digits) out += (out.empty() ? "" : " ") + words(c - '0');
  return out;
}
// A number standing alone: five digits or more one by one.
std::string alone(int64_t n) { return n >= 10000 ? oneByOne(std::to_string(n)) : withAnd(n); }

const std::vector<std::string> kMonths = {"january", "february", "march",     "april",   "may",      "june",
                                          "july",    "august",   "september", "october", "november", "december"};

// Where a pair stands: first, after an unrelated word, after a word that names what it is, before
// a mark, a word or the end.
const std::vector<std::pair<std::string, std::string>> kFrames = {
    {"", " is what we have."},          {"The label says ", "."},        {"Size ", " fits well."},
    {"They are ", ", so take them."},   {"Row ", " is lost."},         {"We need the ", " pipe here."},
    {"Note: ", ""},                     {"Your PD is ", " today."},       {"Box ", " left the yard."}};

// Two numbers joined by a slash that no writer means as a fraction are said as two numbers, one
// after the other (before "of" or a unit the slash is kept: "7/3 of it" may be a fraction); a month and its year are a month and a year; a hyphen that joins a falling pair or
// two groups of four is no range; a zero-led group before a point is a code's.
TEST(EnglishPairs, NumbersNoFractionRangeOrDateFits) {
  testing::ExactTally tally("en", en::normalize);
  testing::CasePicker pick{2113};
  int at = 0;
  const auto frame = [&]() -> const std::pair<std::string, std::string>& { return kFrames[static_cast<size_t>(at++) % kFrames.size()]; };
  for (const auto& p : testing::unmeantSlashPairs(pick, 72)) {
    const auto& [before, after] = frame();
    tally.check("slash pair", before + p.written + after, before + words(p.first) + " " + words(p.second) + after);
    tally.check("slash pair kept", "Take " + p.written + " of it.", "Take " + words(p.first) + "/" + words(p.second) + " of it.");
  }
  for (const auto& [written, said] : std::vector<std::pair<std::string, std::string>>{
           {"Sewing machine needles size 90/14, pack of 5.", "Sewing machine needles size ninety fourteen, pack of five."},
           {"Run the lights 18/6 during growth.", "Run the lights eighteen six during growth."},
           {"He has 20/20 vision.", "He has twenty twenty vision."},
           {"Use 14/2 wire here.", "Use fourteen two wire here."}}) {
    tally.check("slash pair", written, said);
  }
  for (const auto& p : testing::monthsAndYears(pick, 36)) {
    const std::string said = kMonths[static_cast<size_t>(p.first - 1)] + " " + (p.second >= 1000 ? year(static_cast<int>(p.second)) : words(p.second));
    for (const auto& [before, after] : std::vector<std::pair<std::string, std::string>>{
             {"The milk expires ", ", so use it."}, {"Valid thru ", "."}, {"", " is the expiry date."}}) {
      tally.check("month year", before + p.written + after, before + said + after);
    }
  }
  for (const auto& p : testing::fallingHyphenPairs(pick, 48)) {
    const auto& [before, after] = frame();
    tally.check("hyphen pair", before + p.written + after, before + alone(p.first) + " - " + alone(p.second) + after);
  }
  // Two single digits before a word are a score, a vote or odds, falling or not; alone they keep the dash.
  for (int i = 0; i < 24; ++i) {
    const int a = pick(1, 9), b = pick(1, 9);
    const std::string pair = std::to_string(a) + "-" + std::to_string(b);
    tally.check("digit pair", "She backed the " + pair + " shot.", "She backed the " + words(a) + " to " + words(b) + " shot.");
    tally.check("digit pair", "The vote went " + pair + ".", "The vote went " + words(a) + " - " + words(b) + ".");
  }
  for (const auto& p : testing::fourAndFour(pick, 24)) {
    const auto& [before, after] = frame();
    tally.check("four and four", before + p.written + after,
                before + oneByOne(std::to_string(p.first)) + " " + oneByOne(std::to_string(p.second)) + after);
  }
  for (int i = 0; i < 24; ++i) {
    const std::string head = "0" + std::to_string(pick(100, 999)), tail = std::to_string(pick(10, 99));
    const auto& [before, after] = frame();
    tally.check("zero-led code", before + head + "." + tail + after, before + oneByOne(head) + " point " + oneByOne(tail) + after);
  }
  // Sides and sets by reps, so many times, a sign between sides.
  for (int i = 0; i < 24; ++i) {
    const int a = pick(1, 40), b = pick(1, 40);
    const std::string space = i % 2 ? " " : "";
    tally.check("times", "Do " + std::to_string(a) + space + "\u00d7" + space + std::to_string(b) + " at the gym.",
                "Do " + words(a) + " by " + words(b) + " at the gym.");
    tally.check("times", "Pay " + std::to_string(a) + ".5\u00d7 the rate.", "Pay " + words(a) + " point five times the rate.");
    tally.check("times", "The room is " + std::to_string(a) + " ft \u00d7 " + std::to_string(b) + " ft wide.",
                "The room is " + words(a) + (a == 1 ? " foot" : " feet") + " by " + words(b) + (b == 1 ? " foot" : " feet") + " wide.");
  }
  // A list of dates in two shapes: each date whole.
  for (int i = 0; i < 24; ++i) {
    const int y1 = pick(1990, 2030), y2 = pick(1990, 2030), m1 = pick(1, 12), m2 = pick(1, 12), d1 = pick(1, 28),
              d2 = pick(13, 28);
    const auto two = [](int n) { return (n < 10 ? "0" : "") + std::to_string(n); };
    tally.check("date list", "on " + std::to_string(y1) + "-" + two(m1) + "-" + two(d1) + " or " + two(d2) + "-" + two(m2) + "-" + std::to_string(y2),
                "on " + kMonths[static_cast<size_t>(m1 - 1)] + " " + testing::spacedWords(testing::spelledByIcu("en", d1, "%spellout-ordinal")) +
                    " " + year(y1) + " or the " + testing::spacedWords(testing::spelledByIcu("en", d2, "%spellout-ordinal")) + " of " +
                    kMonths[static_cast<size_t>(m2 - 1)] + " " + year(y2));
  }
  // A map's scale: thousands after the colon, grouped or not, which no clock's minutes are.
  const auto grouped = [](int64_t n) {
    std::string s = std::to_string(n);
    for (int p = static_cast<int>(s.size()) - 3; p > 0; p -= 3) s.insert(static_cast<size_t>(p), ",");
    return s;
  };
  for (int i = 0; i < 16; ++i) {
    const int first = i % 4 ? 1 : pick(2, 250);
    const int64_t scale = int64_t{pick(10, 9999)} * (i % 3 ? 1000 : pick(1, 999));
    const std::string written = i % 2 && scale < 10000000 ? std::to_string(scale) : grouped(scale);
    // "and" only in the last group: "five hundred eighty thousand four hundred and two".
    const std::string said = scale % 1000 == 0 ? words(scale) : words(scale - scale % 1000) + " " + withAnd(scale % 1000);
    tally.check("scale", "Use a " + std::to_string(first) + ":" + written + " map.",
                "Use a " + withAnd(first) + " to " + said + " map.");
  }
  // What stays: fractions a writer means, ranges, dates, scores, ratios, telephone numbers,
  // versions and clock times beside them.
  for (int i = 0; i < 16; ++i) {
    const int n = pick(1, 8), d = pick(n + 1, 9), big = pick(13, 99);
    const std::string part = d == 2 ? "half" : d == 4 ? "quarter" : testing::spacedWords(testing::spelledByIcu("en", d, "%spellout-ordinal"));
    tally.check("stays", std::to_string(n) + "/" + std::to_string(d) + " of the cake is left.",
                words(n) + " " + (n == 1 ? part : d == 2 ? "halves" : part + "s") + " of the cake is left.");
    tally.check("stays", "It takes " + std::to_string(n) + "-" + std::to_string(big) + " minutes.",
                "It takes " + words(n) + " to " + words(big) + " minutes.");
    const int y = pick(1900, 2090);
    tally.check("stays", "from " + std::to_string(y) + "-" + std::to_string(y + n) + " we grew", "from " + year(y) + " to " + year(y + n) + " we grew");
    tally.check("stays", "We won " + std::to_string(d) + "-" + std::to_string(n) + " today.", "We won " + words(d) + " to " + words(n) + " today.");
  }
  for (const auto& [written, spoken] : std::vector<std::pair<std::string, std::string>>{
           {"Add 3/4 cup.", "Add three quarters cup."},
           {"A 1/72 kit.", "A one seventy second kit."},
           {"a 7/16\" bolt", "a seven sixteenths of an inch bolt"},
           {"The bolt is 9/16 in.", "The bolt is nine sixteenths of an inch."},
           {"55/100 voted", "fifty five one hundredths voted"},
           {"12/03/2025", "december third twenty twenty five"},
           {"from 1990\u20131995", "from nineteen ninety to nineteen ninety five"},
           {"The vote was 12\u20133.", "The vote was twelve to three."},
           {"pages 102-554", "pages one hundred and two to five hundred and fifty four"},
           {"a 1:50 dilution", "a one to fifty dilution"},
           {"Call 555-123-4567 today.", "Call five five five, one two three, four five six seven today."},
           {"Python 3.12 is out.", "Python three point twelve is out."},
           {"We launch 7/16.", "We launch july sixteenth."},
           {"Meet at 7:30.", "Meet at seven thirty."},
           {"It costs 10.25 now.", "It costs ten point two five now."},
           {"It weighs 007.5 kg.", "It weighs seven point five kilograms."}}) {
    tally.check("stays", written, spoken);
  }
}

// Two numbers rising over a hyphen alone in round brackets after what they count ("kids (3-12)") are
// a span; without such a word, or falling, the dash stays.
TEST(EnglishPairs, SpansInBracketsAfterWhatTheyCount) {
  testing::ExactTally tally("en", en::normalize);
  testing::CasePicker pick{53};
  const std::vector<std::string> counted = {"children", "Kids", "teens", "ages", "Sizes", "toddlers", "people"};
  const std::vector<std::pair<std::string, std::string>> after = {
      {" are half price.", " are half price."}, {": free.", ": free."}, {", then", ", then"}, {".", "."}};
  for (int i = 0; i < 28; ++i) {
    const int low = pick(1, 20), high = pick(low + 1, 99);
    const std::string& noun = counted[static_cast<size_t>(i) % counted.size()];
    const auto& [tail, said] = after[static_cast<size_t>(i) % after.size()];
    tally.check("span", "Tickets for " + noun + " (" + std::to_string(low) + "-" + std::to_string(high) + ")" + tail,
                "Tickets for " + noun + " (" + words(low) + " to " + words(high) + ")" + said);
    tally.check("stays", "Tickets for " + noun + " (" + std::to_string(high) + "-" + std::to_string(low) + ")" + tail,
                "Tickets for " + noun + " (" + words(high) + " - " + words(low) + ")" + said);
  }
  tally.check("stays", "Arsenal (2-3) lost.", "Arsenal (two - three) lost.");
}

// A mark of three digits or more over a round most (ending in 00 or 50) is so many out of it, with
// or without a word before; a share of a hundred and small fractions stay.
TEST(EnglishPairs, MarksOverARoundMost) {
  testing::ExactTally tally("en", en::normalize);
  testing::CasePicker pick{577};
  const std::vector<std::pair<std::string, std::string>> frames = {{"I shot ", " at 18 m indoors."},
                                                                   {"Our team made ", " overall."},
                                                                   {"", " was enough."},
                                                                   {"A total of ", ", a record"}};
  const std::vector<std::string> spokenAfter = {" at eighteen meters indoors.", " overall.", " was enough.",
                                                ", a record"};
  for (int i = 0; i < 32; ++i) {
    const int most = pick(2, 199) * 50, mark = pick(100, most);
    const auto& [before, after] = frames[static_cast<size_t>(i) % frames.size()];
    tally.check("marks", before + std::to_string(mark) + "/" + std::to_string(most) + after,
                before + words(mark) + " out of " + words(most) + spokenAfter[static_cast<size_t>(i) % frames.size()]);
  }
  for (const auto& [written, spoken] : std::vector<std::pair<std::string, std::string>>{
           {"55/100 voted", "fifty five one hundredths voted"},
           {"Pour in 3/4 of the milk.", "Pour in three quarters of the milk."},
           {"A 1/250 shutter.", "A one two hundred fiftieth shutter."}}) {
    tally.check("stays", written, spoken);
  }
}

// "Max." and "min." before a noun are the most and the least; before a number they are too, and
// after a number "min." is minutes.
TEST(EnglishPairs, MostAndLeastWrittenShortBeforeANoun) {
  testing::ExactTally tally("en", en::normalize);
  const std::vector<std::string> nouns = {"weight", "load", "age", "order", "height", "stay", "width", "temperature"};
  for (const auto& noun : nouns) {
    tally.check("before a noun", "Max. " + noun + " is 40.", "Maximum " + noun + " is forty.");
    tally.check("before a noun", "The min. " + noun + " is 40.", "The minimum " + noun + " is forty.");
  }
  for (const auto& [written, spoken] : std::vector<std::pair<std::string, std::string>>{
           {"Min. 2 nights in July.", "Minimum two nights in July."},
           {"Push it to the max. Then stop.", "Push it to the max. Then stop."},
           {"It takes 5 min. then rest.", "It takes five minutes then rest."}}) {
    tally.check("stays", written, spoken);
  }
}

// Abbreviations and signs read with the number beside them: pages after a count, circa before a
// year, decimal degrees and their side of the world, stone and pounds, a time signature after a
// word of music, a councillor's title.
TEST(EnglishPairs, WordsAndSignsBesideNumbers) {
  testing::ExactTally tally("en", en::normalize);
  testing::CasePicker pick{4099};
  const std::vector<std::pair<std::string, std::string>> sides = {{"N", "north"}, {"S", "south"}, {"E", "east"}, {"W", "west"}};
  for (int i = 0; i < 24; ++i) {
    const int n = pick(2, 999);
    int y = pick(1100, 1999);
    if (y % 100 == 0) ++y;  // a round hundred alone is a number ("one thousand five hundred")
    tally.check("pages", "The book has " + std::to_string(n) + " pp. and a map.", "The book has " + withAnd(n) + " pages and a map.");
    tally.check("pages", "It runs to " + std::to_string(n) + " pp.", "It runs to " + withAnd(n) + " pages.");
    const int first = n % 500 + 1, last = pick(first + 1, 999);
    tally.check("pages", "See pp. " + std::to_string(first) + "-" + std::to_string(last) + " for more.",
                "See pages " + withAnd(first) + " to " + withAnd(last) + " for more.");
    tally.check("circa", "It was built c. " + std::to_string(y) + " by monks.", "It was built circa " + year(y) + " by monks.");
    tally.check("circa", "A bureau (c." + std::to_string(y) + "), oak.", "A bureau (circa " + year(y) + "), oak.");
    const int deg = pick(0, 89);
    const std::string frac = std::to_string(pick(1000, 9999));
    const auto& [letter, side] = sides[static_cast<size_t>(i) % sides.size()];
    tally.check("degrees", "Seen at " + std::to_string(deg) + "." + frac + "\u00b0 " + letter + " today.",
                "Seen at " + words(deg) + " point " + oneByOne(frac) + " degrees " + side + " today.");
    const int st = pick(6, 25), lb = pick(0, 13);
    tally.check("stone", "He weighs " + std::to_string(st) + "st " + std::to_string(lb) + "lb now.",
                "He weighs " + words(st) + " stone " + words(lb) + (lb == 1 ? " pound" : " pounds") + " now.");
  }
  // Marks over one scale falling are scores: a span of dates never runs backwards.
  for (int i = 0; i < 16; ++i) {
    const int most = pick(4, 20), a = pick(2, most), b = pick(0, a - 1);
    const auto mark = [&](int n) { return std::to_string(n) + "/" + std::to_string(most); };
    const auto said = [&](int n) { return words(n) + " out of " + words(most); };
    tally.check("falling scores", "The pain dropped from " + mark(a) + " to " + mark(b) + " overnight.",
                "The pain dropped from " + said(a) + " to " + said(b) + " overnight.");
  }
  for (const char* cue : {"finale", "coda", "overture", "prelude", "scherzo", "minuet", "rondo", "refrain", "sonata", "hymn"}) {
    const int beats = pick(2, 12), unit = std::vector<int>{2, 4, 8}[static_cast<size_t>(pick(0, 2))];
    tally.check("signature", std::string("The ") + cue + " switches to " + std::to_string(beats) + "/" + std::to_string(unit) + ".",
                std::string("The ") + cue + " switches to " + words(beats) + " " + words(unit) + ".");
  }
  for (const auto& [written, spoken] : std::vector<std::pair<std::string, std::string>>{
           {"Cllr. Ahmed spoke.", "Councillor Ahmed spoke."},
           {"The 1st lap.", "The first lap."},
           {"See pp. 45-52.", "See pages forty five to fifty two."},
           {"Hammer £1,200 + 25% = £1,500.",
            "Hammer one thousand two hundred pounds plus twenty five percent equals one thousand five hundred pounds."},
           {"Total = 12 boxes.", "Total equals twelve boxes."},
           {"Next check-up due w/c 5 May.", "Next check-up due week commencing the fifth of may."},
           {"Rota for W/C 12/05 is up.", "Rota for week commencing the twelfth of may is up."},
           {"The w/c is upstairs.", "The w slash c is upstairs."},
           {"It is 5 ppm.", "It is five parts per million."},
           {"Add 3/8 of the water.", "Add three eighths of the water."},
           {"The sprint runs from 3/10 to 3/21.", "The sprint runs from march tenth to march twenty first."}}) {
    tally.check("stays", written, spoken);
  }
}

// A colon pair after a word of scale or mixing is a ratio, a colon or comma after the word or not;
// two digits from 60 up after a colon are no minutes, a ratio anywhere. Clock times beside them
// stay clock times.
TEST(EnglishPairs, ColonRatiosBesideTheirWordsAndPastAnHour) {
  testing::ExactTally tally("en", en::normalize);
  testing::CasePicker pick{180};
  const std::vector<std::string> cues = {"Scale", "scale", "Mix", "ratio", "Dilution", "mixed"};
  const std::vector<std::string> marks = {"", ":", ","};
  for (int i = 0; i < 48; ++i) {
    const int a = pick(1, 12), b = pick(10, 59), big = pick(60, 99), h = pick(1, 12), m = pick(10, 59);
    const std::string& cue = cues[static_cast<size_t>(i) % cues.size()];
    const std::string& mark = marks[static_cast<size_t>(i) % marks.size()];
    tally.check("after its word", cue + mark + " " + std::to_string(a) + ":" + std::to_string(b),
                cue + mark + " " + words(a) + " to " + words(b));
    tally.check("past an hour", "Fall the floor at " + std::to_string(a) + ":" + std::to_string(big) + " towards the drain",
                "Fall the floor at " + words(a) + " to " + words(big) + " towards the drain");
    tally.check("past an hour", "a " + std::to_string(a) + ":" + std::to_string(big) + " slope.",
                "a " + words(a) + " to " + words(big) + " slope.");
    tally.check("clock", "Meet at " + std::to_string(h) + ":" + std::to_string(m) + " pm.",
                "Meet at " + words(h) + " " + words(m) + " PM.");
    tally.check("clock", "The " + cue + " team meets at " + std::to_string(h) + ":" + std::to_string(m) + ".",
                "The " + cue + " team meets at " + words(h) + " " + words(m) + ".");
  }
}

// A pair after "no." or "#" numbers a print out of its edition ("number twelve of thirty"), never
// a date; the same pair after other words keeps its reading.
TEST(EnglishPairs, NumberedPrintsOutOfTheirEdition) {
  testing::ExactTally tally("en", en::normalize);
  testing::CasePicker pick{613};
  const std::vector<std::pair<std::string, std::string>> frames = {
      {"This is ", ", signed."}, {"", " is framed."}, {"Buy ", " today."}, {"Ours was ", "."}};
  for (int i = 0; i < 24; ++i) {
    const auto& [before, after] = frames[static_cast<size_t>(i) % frames.size()];
    const int of = pick(2, 500), n = pick(1, of);
    const std::string sign = std::vector<std::string>{"no. ", "No. ", "#", "No."}[static_cast<size_t>(i) % 4];
    const std::string text = before + sign + std::to_string(n) + "/" + std::to_string(of) + after;
    tally.check("edition", before.empty() && sign[0] == 'n' ? "N" + text.substr(1) : text,
                before + "number " + withAnd(n) + " of " + withAnd(of) + after);
  }
  tally.check("stays", "Due on 12/30, signed.", "Due on december thirtieth, signed.");
}

// Minutes and seconds over a distance are a pace: "eight forty five per mile", whole minutes
// "seven minutes per mile"; a rower's split over its meters too. A time alone stays a time.
TEST(EnglishPairs, PacesPerDistance) {
  testing::ExactTally tally("en", en::normalize);
  testing::CasePicker pick{617};
  const std::vector<std::pair<std::string, std::string>> distances = {{"/mile", "per mile"},
                                                                      {"/mi", "per mile"},
                                                                      {"/km", "per kilometer"},
                                                                      {" /km", "per kilometer"},
                                                                      {"/500m", "per five hundred meters"},
                                                                      {"/100 m", "per one hundred meters"}};
  const std::vector<std::pair<std::string, std::string>> frames = {
      {"Easy runs at ", " are fine."}, {"Target pace ", "."}, {"Hold ", " for the piece."}, {"", " felt easy."}};
  for (int i = 0; i < 24; ++i) {
    const auto& [before, after] = frames[static_cast<size_t>(i) % frames.size()];
    const auto& [written, said] = distances[static_cast<size_t>(i) % distances.size()];
    const int m = pick(1, 12), s = i % 5 == 0 ? 0 : pick(1, 59);
    const std::string secs = s == 0 ? "minutes" : s < 10 ? "oh " + words(s) : words(s);
    const std::string text = std::to_string(m) + ":" + (s < 10 ? "0" : "") + std::to_string(s) + written;
    tally.check("pace", before + text + after, before + words(m) + " " + secs + " " + said + after);
  }
  tally.check("stays", "Meet at 7:30 sharp.", "Meet at seven thirty sharp.");
}

// A set of strings by its lightest and heaviest gauge is said one number after the other; a count
// of strings from one number to another stays a range.
TEST(EnglishPairs, StringSetsByTheirGauges) {
  testing::ExactTally tally("en", en::normalize);
  testing::CasePicker pick{631};
  const std::vector<std::string> nouns = {"strings", "gauge", "set", "strings,"};
  for (int i = 0; i < 16; ++i) {
    const int light = pick(8, 13), heavy = pick(38, 80), few = pick(2, 5);
    const std::string& noun = nouns[static_cast<size_t>(i) % nouns.size()];
    tally.check("gauges", "Fit " + std::to_string(light) + "-" + std::to_string(heavy) + " " + noun + " today.",
                "Fit " + words(light) + " " + words(heavy) + " " + noun + " today.");
    tally.check("stays", "Fit " + std::to_string(few) + "-" + std::to_string(few + 2) + " strings today.",
                "Fit " + words(few) + " to " + words(few + 2) + " strings today.");
  }
}

// A kilometer's symbol before a number marks a place on a course; "tel." before a number is a
// telephone; a weekday written short after "by" or "due" is the day, before a mark too.
TEST(EnglishPairs, MarkersTelephonesAndWeekdaysDue) {
  testing::ExactTally tally("en", en::normalize);
  testing::CasePicker pick{619};
  const std::vector<std::pair<std::string, std::string>> days = {{"Mon", "Monday"},    {"Tue", "Tuesday"},
                                                                 {"Wed", "Wednesday"}, {"Thu", "Thursday"},
                                                                 {"Fri", "Friday"},    {"Sat", "Saturday"}};
  for (int i = 0; i < 12; ++i) {
    const int a = pick(1, 42), b = pick(1, 42);
    const std::string km = std::vector<std::string>{"km", "KM", "Km"}[static_cast<size_t>(i) % 3];
    tally.check("marker", "Gels at " + km + " " + std::to_string(a) + " and km " + std::to_string(b) + ".",
                "Gels at kilometer " + words(a) + " and kilometer " + words(b) + ".");
    tally.check("stays", "We ran " + std::to_string(a) + " km " + std::to_string(b) + " times.",
                "We ran " + words(a) + " kilometers " + words(b) + " times.");
    const std::string digits = "0" + std::to_string(pick(1000, 9999)) + std::to_string(pick(100000, 999999));
    tally.check("telephone", std::string(i % 2 ? "Tel." : "tel.") + " " + digits + " please.",
                "telephone " + oneByOne(digits) + " please.");
    const auto& [day, whole] = days[static_cast<size_t>(i) % days.size()];
    const std::string mark = std::vector<std::string>{":", ",", ";", ""}[static_cast<size_t>(i) % 4];
    const std::string word = i % 2 ? "by" : "due";
    tally.check("weekday", "Numbers " + word + " " + day + mark + " then more.",
                "Numbers " + word + " " + whole + mark + " then more.");
    // Its dot before a comma and a date is its own.
    const int day2 = pick(1, 28);
    tally.check("weekday", "Pay " + word + " " + day + "., Jan " + std::to_string(day2) + ", 2026.",
                "Pay " + word + " " + whole + ", january " +
                    testing::spacedWords(testing::spelledByIcu("en", day2, "%spellout-ordinal")) +
                    ", twenty twenty six.");
  }
}

// A score after the side beaten is a score ("beat them six to four", "won the final three to one");
// a range after other words stays a range.
TEST(EnglishPairs, ScoresAfterTheSideBeaten) {
  testing::ExactTally tally("en", en::normalize);
  testing::CasePicker pick{641};
  const std::vector<std::string> verbs = {"beat", "won", "lost", "defeated"};
  const std::vector<std::pair<std::string, std::string>> sides = {{"them", "them"},
                                                                  {"the Lions", "the Lions"},
                                                                  {"their rivals", "their rivals"},
                                                                  {"the home side", "the home side"}};
  for (int i = 0; i < 16; ++i) {
    const int a = pick(0, 9), b = pick(0, 9);
    const std::string& verb = verbs[static_cast<size_t>(i) % verbs.size()];
    const auto& [side, said] = sides[static_cast<size_t>(i / 4) % sides.size()];
    tally.check("score", "We " + verb + " " + side + " " + std::to_string(a) + "-" + std::to_string(b) + " today.",
                "We " + verb + " " + said + " " + words(a) + " to " + words(b) + " today.");
  }
  tally.check("stays", "The match begins 6-8 June.", "The match begins the sixth to eighth of june.");
}

}  // namespace english_pairs_test
}  // namespace
}  // namespace normwright::grammar
