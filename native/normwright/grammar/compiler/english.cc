// English grammars: the classifier reads numbers, money, times, dates, measures, ranges,
// fractions, telephone numbers, electronic addresses, serial codes, street addresses, roman
// numerals, math and whitelisted words the way the hand-written English classes say them; the
// verbalizer lays the tagged fields out as words.

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <tuple>

#include "normwright/grammar/compiler/grammar_kit.h"
#include "normwright/tn/en/date.h"
#include "normwright/tn/en/number_words.h"
#include "normwright/tn/en/ordinal.h"

namespace normwright::grammar::compiler {
namespace {

using namespace builder;

// Control bytes of the sentence shape (see englishSentence). Most tag the tagged text, are checked
// there and dropped: the edges of a run of marks, two tokens side by side without white space, the
// edges of a reading, and what a run of marks glued to a reading claims.
const std::string markEdge = "\x01";
const std::string glue = "\x02";
const std::string readingOpen = "\x04";
const std::string readingClose = "\x05";
const std::string afterReading = "\x06";        // the run of marks comes glued after a reading
const std::string notAfterReading = "\x0F";     // it does not
const std::string spacedFromNext = "\x07";      // after a reading, it keeps a space before what follows
const std::string spacedFromReading = "\x08";   // it keeps a space before the reading that follows
const std::string dotTaken = "\x10";          // a reading took the dot after it (see address)
const std::string pointOpen = "\x11";         // opens a reading that starts with its decimal point
const std::string wordUnit = "\x12";          // a unit written as a common word, "in" (see measure)
const std::string signedOpen = "\x13";        // opens a reading with its sign
const std::string beforeWord = "\x14";        // a reading only before a word that is no function word
const std::string notBeforeCount = "\x15";    // a reading never before a plural noun (a year, see date)
const std::string unitDot = "\x16";           // a unit took the dot after it: only before more of the sentence
const std::string halfDot = "\x17";           // "p.m." took its last dot: only before a zone or more of the sentence
const std::string beforePlural = "\x18";      // a reading only before a plural noun ("250k users")
const std::string notFirst = "\x1A";          // a reading never first in the text
const std::string beforeNoun = "\x19";        // a reading only before a noun: no function word, no "-ed" nor "-ing"
const std::string beforeReading = "\x1C";     // a reading only before another reading ("pp. 45")
const std::string notBeforeReading = "\x1D";  // a reading never right before another ("Tue 4/2" is read whole)
const std::string notBeforePart = "\x1B";     // a reading never before "of" or a measure ("3/4 of them", "1/2 hour")
const std::string notBeforeCapital = "\x1E";  // a reading never before a word with a capital ("Oak St Paul")
const std::string beforeCounted = "\x1F";     // a reading only before a plural noun that is no verb ("4 m swells")
const std::string beforeHeld = "\x0B";        // a reading only before what holds or weighs ("5 kg bags")
const std::string beforeMore = "\x0C";        // a reading only before more of the sentence, no determiner ("11x17 is")
// A time written with a dot ("at 8.00"): never before a word of a price or a rate ("at 2.50
// each"), nor before "of" or a measure.
const std::string notBeforePrice = notBeforePart + notBeforePart;
const std::string standsApart = "\x7F";  // a reading glued to nothing but closing marks ("code 4471," not "4471-79")
const std::string sentenceTags = markEdge + glue + readingOpen + readingClose + afterReading + notAfterReading +
                                 spacedFromNext + spacedFromReading + dotTaken + pointOpen + wordUnit + signedOpen +
                                 beforeWord + notBeforeCount + unitDot + halfDot + beforePlural + beforeNoun +
                                 notFirst + notBeforePart + beforeReading + notBeforeReading + notBeforeCapital +
                                 beforeCounted + beforeHeld + standsApart;
// Two reach the post-processor: a space kept where the input has none (written as a second space,
// of which the respacing against the input takes one), and a piece joined to the word before it.
const std::string keepSpace = "\x03";
const std::string joinLeft = "\x0E";

// White space inside a reading: a space, or a no-break or narrow no-break space ("9:30\u00a0a.m.",
// "5\u202fkg").
Rule blank() { return accept(" ") | accept("\xC2\xA0") | accept("\xE2\x80\xAF"); }

// The words come from the hand-written English readers, so both roads say numbers alike.
using tn::en::chunk_to_words;
using tn::en::number_to_words;

std::string words(uint64_t n) { return number_to_words(static_cast<int64_t>(n)); }

// "zero" ... "nineteen".
const std::vector<std::string>& unitWords() {
  static const std::vector<std::string> units = [] {
    std::vector<std::string> out;
    for (int64_t n = 0; n < 20; ++n) out.push_back(number_to_words(n));
    return out;
  }();
  return units;
}

// "thousand" ... "quintillion": the scale word of each group above the first.
const std::vector<std::string>& scaleWords() {
  static const std::vector<std::string> scales = [] {
    std::vector<std::string> out = {""};
    int64_t scale = 1;
    for (int level = 1; level <= 6; ++level) {
      scale *= 1000;
      const std::string reading = number_to_words(scale);  // "one thousand"
      out.push_back(reading.substr(reading.rfind(' ') + 1));
    }
    return out;
  }();
  return scales;
}

// Upper-case ASCII letters to lower case, everything else read as written.
Rule caseFold() {
  static const Rule rule = [] {
    std::vector<Rule> letters;
    for (char c = 'A'; c <= 'Z'; ++c) {
      letters.push_back(cross(std::string(1, c), std::string(1, static_cast<char>(c - 'A' + 'a'))));
    }
    return optimize(star(unionOf(letters) | difference(anyByte(), byteRange('A', 'Z'))));
  }();
  return rule;
}

Rule toUpper() {
  std::vector<Rule> letters;
  for (char c = 'a'; c <= 'z'; ++c) {
    letters.push_back(cross(std::string(1, c), std::string(1, static_cast<char>(c - 'a' + 'A'))));
  }
  return optimize(star(unionOf(letters)));
}

std::string chunk(uint64_t n) { return chunk_to_words(static_cast<uint32_t>(n)); }

// Below a thousand with "and" after "hundred".
std::string chunkAnd(uint64_t n) { return n == 0 ? std::string() : tn::en::number_to_words_and(n); }

std::string yearWords(uint64_t y) { return tn::en::date::verbalize_year(static_cast<uint32_t>(y)); }

enum class LastGroup { Plain, And, Money };

NumberSystem system(LastGroup mode) {
  NumberSystem s;
  s.groupDigits.assign(7, 3);  // below 10^21, as the hand-written readers
  s.top = [mode](uint64_t v, int level) {
    if (level > 0) return chunk(v) + " " + scaleWords()[level];
    return mode == LastGroup::Plain ? chunk(v) : chunkAnd(v);
  };
  s.lower = [mode](uint64_t v, int level) -> std::string {
    if (v == 0) return "";
    if (level > 0) return after(" ", chunk(v)) + " " + scaleWords()[level];
    if (mode == LastGroup::Plain) return after(" ", chunk(v));
    if (mode == LastGroup::Money && v < 100) return after(" and ", chunk(v));
    return after(" ", chunkAnd(v));
  };
  return s;
}

// The last word of a cardinal reading turned ordinal ("twenty one" to "twenty first").
Rule ordinalize() {
  std::vector<std::string> cardinals = unitWords();
  for (int64_t t = 20; t < 100; t += 10) cardinals.push_back(number_to_words(t));
  cardinals.push_back("hundred");
  cardinals.insert(cardinals.end(), scaleWords().begin() + 1, scaleWords().end());
  std::vector<std::pair<std::string, std::string>> last;
  for (const std::string& w : cardinals) last.emplace_back(w, tn::en::cardinal_to_ordinal(w));
  return optimize(optional(star(anyByte()) + accept(" ")) + stringMap(last));
}

Rule anyOfWords(const std::vector<std::string>& words) {
  std::vector<Rule> rules;
  for (const auto& w : words) rules.push_back(accept(w));
  return unionOf(rules);
}

// Each of the words in lower, title and upper case.
Rule anyCaseOfWords(std::initializer_list<const char*> list) {
  std::vector<std::string> out;
  for (const char* w : list) {
    for (const auto& v : caseVariants(w)) out.push_back(v);
  }
  return anyOfWords(out);
}

struct Readings {
  Rule plain;     // digits without leading zeros, no "and"
  Rule withAnd;   // "and" after "hundred" in the last group
  Rule money;     // British "and" before a last group below one hundred
  Rule zero = cross("0", "zero");
  Rule digits = spellDigits({unitWords().begin(), unitWords().begin() + 10}, " ");
};


Rule cardinal(const Readings& r) {
  const Rule shortNumber = compose(nonZeroDigit() + repeat(digit(), 0, 3), r.withAnd) | r.zero;
  const Rule spelled = compose((nonZeroDigit() + repeat(digit(), 4, 4) + star(digit())) |
                                   (accept("0") + plus(digit())),
                               r.digits);
  const Rule grouped = compose(groupedDigits(","), r.withAnd);
  return classToken("cardinal", field("integer", shortNumber | spelled | grouped), false);
}

// A number of five digits or more is said digit by digit as a code, but as a number before a noun
// it counts ("35000 people", "3500000 dollars"). Thirteen digits or more with no commas are an
// identifier before any word (an IMEI, a microchip, a barcode), never a count.
Rule countedNumber(const Readings& r) {
  const Rule digits = compose(nonZeroDigit() + repeat(digit(), 4, 11), r.withAnd);
  return weighted(classToken("cardinal", field("integer", digits), false) + insert(beforeWord), -0.01f);
}

// "250k users", "1.5M downloads": a count with a letter for its scale, before a plural noun ("a
// 10k run" keeps its letter).
Rule scaledCount(const Readings& r) {
  const Rule whole = compose(nonZeroDigit() + repeat(digit(), 0, 2), r.plain);
  const Rule amount = whole + optional(cross(".", " point ") + r.digits);
  const Rule scale = stringMap({{"k", " thousand"},
                                {"K", " thousand"},
                                {"m", " million"},
                                {"M", " million"},
                                {"B", " billion"},
                                {"bn", " billion"}});
  return classToken("cardinal", field("integer", amount + scale), false) + insert(beforePlural);
}

// "4K displays", "an 8K TV": a resolution before a word of screens is a number and its letter,
// not thousands.
Rule resolution(const Readings& r) {
  std::vector<std::string> screens;
  for (const char* w : {"display", "displays", "screen", "screens", "monitor", "monitors", "tv", "tvs", "television",
                        "televisions", "video", "videos", "resolution", "footage", "content", "stream", "streams",
                        "streaming", "camera", "cameras", "panel", "panels", "projector", "projectors", "movie", "movies",
                        "films", "gaming", "playback", "recording", "output", "support", "uhd", "hdr", "oled", "laptops"}) {
    for (const auto& v : caseVariants(w)) screens.push_back(v);
  }
  const Rule count = compose(anyOfWords({"1", "2", "4", "5", "6", "8", "10", "12", "16"}), r.plain);
  return classToken("cardinal", field("integer", count + cross("K", " K")), false) + erase(plus(blank())) + insert(" ") +
         nameToken(anyOfWords(screens) + star(anyOf(",.;:!?)")));
}

// "NW1 6XE", "SW1A 1AA": a British postcode, its letters one by one and its numbers as numbers.
Rule postcode(const Readings& r) {
  const Rule letterSaid = byteRange('A', 'Z') + insert(" ");
  const Rule number = compose((nonZeroDigit() + optional(digit())) | accept("0"), r.plain | r.zero) + insert(" ");
  const Rule outward = letterSaid + optional(letterSaid) + number + optional(letterSaid);
  const Rule inward = compose(digit(), r.plain | r.zero) + insert(" ") + letterSaid + byteRange('A', 'Z');
  return nameToken(outward + erase(plus(blank())) + inward);
}

// "48\u00b051\u2032 N", "2\u00b021'30\" E": a latitude or longitude in degrees and minutes (and seconds),
// its side of the world said whole.
Rule coordinate() {
  const auto counted = [](const char* unit) {
    return [unit](uint64_t v) { return words(v) + " " + unit + (v == 1 ? "" : "s"); };
  };
  const Rule minutePrime = accept("'") | accept("\xE2\x80\xB2");
  const Rule secondPrime = accept("\"") | accept("''") | accept("\xE2\x80\xB3");
  // Longitudes are often written in three digits: "001\u00b018'W".
  const Rule degrees = (numberMap(0, 180, 0, counted("degree")) | numberMap(0, 99, 3, counted("degree"))) + erase("\xC2\xB0");
  const Rule minutes = (numberMap(0, 59, 0, counted("minute")) | numberMap(0, 9, 2, counted("minute"))) + erase(minutePrime);
  const Rule seconds = (numberMap(0, 59, 0, counted("second")) | numberMap(0, 9, 2, counted("second"))) + erase(secondPrime);
  const Rule side = stringMap({{"N", "North"}, {"S", "South"}, {"E", "East"}, {"W", "West"}});
  // "47.0672\u00b0 N": decimal degrees and their side of the world.
  const Rule decimalDegrees = numberMap(0, 180, 0, words) + cross(".", " point ") +
                              spellDigits({unitWords().begin(), unitWords().begin() + 10}, " ") + cross("\xC2\xB0", " degrees");
  const Rule lowerSide = stringMap({{"N", "north"}, {"S", "south"}, {"E", "east"}, {"W", "west"}});
  return classToken("measure",
                    field("quantity", (degrees + insert(" ") + minutes + optional(insert(" ") + seconds) +
                                       optional(erase(star(blank())) + insert(" ") + side)) |
                                          (decimalDegrees + erase(star(blank())) + insert(" ") + lowerSide)),
                    true);
}

// "#4521", "issue #12": a number sign before a number or a code is "number".
Rule numberSign(const Readings& r) {
  const Rule shortNumber = compose(nonZeroDigit() + repeat(digit(), 0, 3), r.withAnd);
  const Rule spelled = compose((nonZeroDigit() + repeat(digit(), 4, 4) + star(digit())) | (accept("0") + plus(digit())),
                               r.digits);
  // "#A-10023", "#PO4417", "#INV-2024-0173": an order or ticket of capitals and digits, the digits
  // one by one, group after group.
  const auto group = [&](int least) { return compose(repeat(digit(), least, 12), r.digits); };
  // "#FD25-00817", "#QX7-20931": a small number glued to the capitals before a group of digits.
  const Rule small = compose(nonZeroDigit() + optional(digit()), r.plain);
  const Rule code = plus(byteRange('A', 'Z')) + insert(" ") +
                    ((erase("-") + group(2)) | group(3) | (small + erase("-") + insert(" ") + group(3))) +
                    star(erase("-") + insert(" ") + group(1));
  return classToken("cardinal", field("integer", cross("#", "number ") + (shortNumber | spelled | code)), false);
}

// A sign before a number after white space: "-5", "\u22125", "+2.3", "\u00b1 0.05" plus or minus.
Rule signWord() {
  return (erase(accept("-") | accept("\xE2\x88\x92")) + insert("minus ")) | (erase("+") + insert("plus ")) |
         (erase("\xC2\xB1") + erase(star(blank())) + insert("plus or minus "));
}

Rule negativeCardinal(const Readings& r) {
  const Rule magnitude = compose(noLeadingZero(), r.withAnd) | compose(groupedDigits(","), r.withAnd) | r.zero;
  return classToken("cardinal", field("integer", signWord() + magnitude), false);
}

Rule decimalBody(const Readings& r, const Rule& sign) {
  // Zeros that pad a number go unsaid ("007.5"); one zero before three digits or more is a code's
  // ("0805.10" zero eight zero five point one zero).
  const Rule codeLed = accept("0") + nonZeroDigit() + plus(digit());
  const Rule integer = compose(difference(star(accept("0")) + nonZeroDigit() + repeat(digit(), 0, 17), codeLed),
                               compose(star(erase("0")) + nonZeroDigit() + repeat(digit(), 0, 17), r.plain)) |
                       compose(codeLed, r.digits) |
                       compose(groupedDigits(","), r.plain) | compose(plus(accept("0")), r.zero);
  const Rule fraction = field("fractional_part", erase(".") + r.digits);
  return (field("integer_part", sign + integer) + insert(" ") + fraction);
}

Rule decimal(const Readings& r) {
  return classToken("decimal", decimalBody(r, epsilon()) | (erase(".") + field("fractional_part", r.digits)), false);
}

Rule negativeDecimal(const Readings& r) {
  return classToken("decimal",
                    decimalBody(r, signWord()) |
                        (field("integer_part", erase("-") + insert("minus")) + insert(" ") +
                         field("fractional_part", erase(".") + r.digits)),
                    false);
}

// "21st" to "twenty first"; "12nd" to "twelve nd".
Rule ordinalWords(const Readings& r) {
  const Rule digits = star(digit());
  const Rule notOne = anyOf("023456789");
  const auto endsIn = [&](const char* d) { return accept(d) | (digits + notOne + accept(d)); };
  const Rule agreeing = (endsIn("1") + accept("st")) | (endsIn("2") + accept("nd")) |
                        (endsIn("3") + accept("rd")) |
                        (((digits + anyOf("0456789")) | (digits + accept("1") + anyOf("123"))) + accept("th"));
  const Rule suffix = anyOfWords({"st", "nd", "rd", "th"});
  const Rule value = compose(star(erase("0")) + noLeadingZero(), r.plain) | compose(plus(accept("0")), r.zero);
  const Rule said = compose(value, ordinalize()) + erase(suffix);
  // A suffix that does not agree is said after the number: "12nd" is "twelve nd".
  const Rule below100 = compose(star(accept("0")) + repeat(digit(), 1, 2), value);
  const Rule mismatched = (below100 | compose(difference(plus(digit()), inputSide(below100)), r.digits)) +
                          insert(" ") + suffix;
  const Rule reading = compose(optimize(agreeing), said) |
                       compose(difference(plus(digit()) + suffix, agreeing), mismatched);
  // Thousands separators are dropped first: "1,000th".
  const Rule number = optimize(plus(digit()) | groupedDigits(","));
  return optimize(compose(number + suffix, reading));
}

Rule ordinal(const Readings& r) { return classToken("ordinal", field("integer", ordinalWords(r)), false); }

struct Unit {
  std::vector<std::string> keys;
  const char* one;
  const char* many;
};

// Every unit the measure class reads: each key as written (case matters: "mm" and "Mm" differ),
// its singular and its plural. Keys of everyday units come with their plural and capitalized
// abbreviations ("kgs", "KG", "Hrs").
const std::vector<Unit>& measureUnits() {
  static const std::vector<Unit> units = [] {
    const std::string deg = "\xC2\xB0", ord = "\xC2\xBA", sq = "\xC2\xB2", cube = "\xC2\xB3";
    std::vector<Unit> out = {
        // length
        {{"mm", "mms", "MM"}, "millimeter", "millimeters"},
        {{"cm", "cms", "CM", "Cm"}, "centimeter", "centimeters"},
        {{"dm"}, "decimeter", "decimeters"},
        {{"m", "mtr", "mtrs"}, "meter", "meters"},
        {{"km", "kms", "KM", "Km"}, "kilometer", "kilometers"},
        {{"\xC2\xB5m", "\xCE\xBCm", "um"}, "micrometer", "micrometers"},
        {{"nm"}, "nanometer", "nanometers"},
        {{"in", "inches"}, "inch", "inches"},
        {{"inch"}, "inch", "inch"},  // written singular, said so: "a 12 inch ruler"
        {{"ft", "FT", "Ft"}, "foot", "feet"},
        {{"yd", "yds"}, "yard", "yards"},
        {{"mi"}, "mile", "miles"},
        // mass
        {{"mg", "mgs", "MG"}, "milligram", "milligrams"},
        {{"ng"}, "nanogram", "nanograms"},
        {{"pg"}, "picogram", "picograms"},
        {{"\xC2\xB5g", "\xCE\xBCg", "mcg"}, "microgram", "micrograms"},
        {{"g", "gm", "gms", "gr"}, "gram", "grams"},
        // A vitamin's dose: "1000 IU".
        {{"IU"}, "international unit", "international units"},
        // A laboratory's activities and salts per a volume.
        {{"U/L"}, "unit per liter", "units per liter"},
        {{"U/mL"}, "unit per milliliter", "units per milliliter"},
        {{"IU/L"}, "international unit per liter", "international units per liter"},
        {{"IU/mL"}, "international unit per milliliter", "international units per milliliter"},
        {{"mIU/mL"}, "milli-international unit per milliliter", "milli-international units per milliliter"},
        {{"mEq/L"}, "milliequivalent per liter", "milliequivalents per liter"},
        {{"kg", "kgs", "KG", "Kg", "KGS", "Kgs"}, "kilogram", "kilograms"},
        {{"lb", "lbs", "LB", "LBS", "Lb", "Lbs"}, "pound", "pounds"},
        {{"oz", "ozs", "OZ", "Oz"}, "ounce", "ounces"},
        {{"t"}, "ton", "tons"},
        // volume
        {{"ml", "mL", "mls", "ML"}, "milliliter", "milliliters"},
        {{"cl", "cL"}, "centiliter", "centiliters"},
        {{"\xC2\xB5l", "\xC2\xB5L", "\xCE\xBCl", "\xCE\xBCL", "uL"}, "microliter", "microliters"},
        {{"dl", "dL"}, "deciliter", "deciliters"},
        {{"l", "L", "ltr", "ltrs", "lt"}, "liter", "liters"},
        {{"gal", "gals", "GAL", "Gal"}, "gallon", "gallons"},
        {{"qt", "qts"}, "quart", "quarts"},
        {{"fl oz", "fl. oz."}, "fluid ounce", "fluid ounces"},
        {{"tbsp", "tbsps", "Tbsp", "tbs"}, "tablespoon", "tablespoons"},
        {{"tsp", "tsps"}, "teaspoon", "teaspoons"},
        {{"cc"}, "cubic centimeter", "cubic centimeters"},
        // area and volume
        {{"sq ft", "sq. ft", "sq. ft.", "sqft", "sq.ft", "sq.ft.", "ft" + sq}, "square foot", "square feet"},
        {{"sq m", "sq. m", "sqm", "m" + sq}, "square meter", "square meters"},
        {{"sq km", "sq. km", "km" + sq}, "square kilometer", "square kilometers"},
        {{"sq mi", "sq. mi", "mi" + sq}, "square mile", "square miles"},
        {{"sq in", "sq. in", "in" + sq}, "square inch", "square inches"},
        {{"sq yd", "sq. yd", "yd" + sq}, "square yard", "square yards"},
        {{"cm" + sq}, "square centimeter", "square centimeters"},
        {{"mm" + sq}, "square millimeter", "square millimeters"},
        {{"ha"}, "hectare", "hectares"},
        {{"mm" + cube}, "cubic millimeter", "cubic millimeters"},
        {{"cm" + cube}, "cubic centimeter", "cubic centimeters"},
        {{"m" + cube}, "cubic meter", "cubic meters"},
        {{"km" + cube}, "cubic kilometer", "cubic kilometers"},
        {{"cu ft", "cu. ft", "ft" + cube}, "cubic foot", "cubic feet"},
        {{"cu in", "cu. in", "in" + cube}, "cubic inch", "cubic inches"},
        {{"cu m", "cu. m"}, "cubic meter", "cubic meters"},
        {{"cu yd", "cu. yd", "yd" + cube}, "cubic yard", "cubic yards"},
        // time
        {{"s", "sec", "secs", "SEC", "SECS", "Sec", "Secs"}, "second", "seconds"},
        {{"min", "mins", "MIN", "MINS", "Min", "Mins"}, "minute", "minutes"},
        {{"h", "hr", "hrs", "HR", "HRS", "Hr", "Hrs"}, "hour", "hours"},
        {{"ms", "msec"}, "millisecond", "milliseconds"},
        {{"\xC2\xB5s", "\xCE\xBCs", "us"}, "microsecond", "microseconds"},
        {{"ns"}, "nanosecond", "nanoseconds"},
        {{"yr", "yrs", "YR", "YRS", "Yr", "Yrs"}, "year", "years"},
        {{"mo", "mos"}, "month", "months"},
        {{"wk", "wks"}, "week", "weeks"},
        // Knitting counts its stitches: "cast on 96 sts".
        {{"sts"}, "stitch", "stitches"},
        // "\u00b13 pts": points of a score or a poll ("pt" alone may be a pint).
        {{"pts"}, "point", "points"},
        // speed and rates
        {{"km/h", "kmh", "kph", "kmph", "km/hr", "KPH", "KMH", "Kmph"}, "kilometer per hour", "kilometers per hour"},
        {{"mph", "MPH", "Mph"}, "mile per hour", "miles per hour"},
        // A knot is written "kn" or "kts" ("kN" is a kilonewton, "kt" a carat).
        {{"kn", "kts"}, "knot", "knots"},
        {{"m/s"}, "meter per second", "meters per second"},
        {{"m/s" + sq, "m/s2"}, "meter per second squared", "meters per second squared"},
        {{"kbps", "Kbps", "kb/s", "Kb/s", "kbit/s"}, "kilobit per second", "kilobits per second"},
        {{"mbps", "Mbps", "MBPS", "Mb/s", "Mbit/s"}, "megabit per second", "megabits per second"},
        {{"gbps", "Gbps", "GBPS", "Gb/s", "Gbit/s"}, "gigabit per second", "gigabits per second"},
        {{"rpm", "RPM"}, "revolution per minute", "revolutions per minute"},
        // A rower's stroke rate: "36 spm".
        {{"spm", "SPM"}, "stroke per minute", "strokes per minute"},
        {{"bpm", "BPM"}, "beat per minute", "beats per minute"},
        {{"mpg", "MPG"}, "mile per gallon", "miles per gallon"},
        // A pump's or a fan's flow: "350 gph", "12 GPM", "400 CFM".
        {{"gph", "GPH"}, "gallon per hour", "gallons per hour"},
        {{"gpm", "GPM"}, "gallon per minute", "gallons per minute"},
        {{"cfm", "CFM"}, "cubic foot per minute", "cubic feet per minute"},
        {{"fps", "FPS"}, "frame per second", "frames per second"},
        // A developer's strength or a wine's share by volume: "20 vol", "13% vol" (said as written).
        {{"vol"}, "volume", "volume"},
        // images and screens
        {{"MP"}, "megapixel", "megapixels"},
        {{"px"}, "pixel", "pixels"},
        // Paper's and cloth's weight: "80 gsm", said by its letters.
        {{"gsm", "GSM"}, "GSM", "GSM"},
        {{"dpi", "DPI"}, "dot per inch", "dots per inch"},
        {{"pp"}, "page", "pages"},
        {{"ppm"}, "part per million", "parts per million"},
        {{"ppb"}, "part per billion", "parts per billion"},
        // temperature
        {{deg + "C", ord + "C", deg + " C", "C"}, "degree Celsius", "degrees Celsius"},
        {{deg + "F", ord + "F", deg + " F", "F"}, "degree Fahrenheit", "degrees Fahrenheit"},
        {{deg + "K", "K"}, "kelvin", "kelvin"},
        // a must's or a juice's sugar
        {{deg + "Oe", deg + "Oechsle"}, "degree Oechsle", "degrees Oechsle"},
        {{deg + "Bx", deg + "Brix"}, "degree Brix", "degrees Brix"},
        {{deg, ord, "deg", "degs"}, "degree", "degrees"},
        // data
        {{"KB", "kB", "kb"}, "kilobyte", "kilobytes"},
        {{"MB", "mb"}, "megabyte", "megabytes"},
        {{"GB", "gb"}, "gigabyte", "gigabytes"},
        {{"TB", "tb"}, "terabyte", "terabytes"},
        {{"PB"}, "petabyte", "petabytes"},
        {{"Kb"}, "kilobit", "kilobits"},
        {{"Mb"}, "megabit", "megabits"},
        {{"Gb"}, "gigabit", "gigabits"},
        // frequency
        {{"Hz", "hz"}, "hertz", "hertz"},
        {{"kHz", "khz", "KHz"}, "kilohertz", "kilohertz"},
        {{"MHz", "mhz", "Mhz"}, "megahertz", "megahertz"},
        {{"GHz", "ghz", "Ghz"}, "gigahertz", "gigahertz"},
        {{"THz"}, "terahertz", "terahertz"},
        // electricity, energy, power, pressure, sound
        {{"\xC2\xB5"
          "F",
          "\xCE\xBC"
          "F",
          "uF"},
         "microfarad",
         "microfarads"},
        {{"nF"}, "nanofarad", "nanofarads"},
        {{"\xC2\xB5"
          "H",
          "\xCE\xBC"
          "H",
          "uH"},
         "microhenry",
         "microhenries"},
        {{"mH"}, "millihenry", "millihenries"},
        {{"pF"}, "picofarad", "picofarads"},
        {{"V"}, "volt", "volts"},
        {{"mV"}, "millivolt", "millivolts"},
        {{"kV"}, "kilovolt", "kilovolts"},
        {{"W"}, "watt", "watts"},
        {{"mW"}, "milliwatt", "milliwatts"},
        {{"kW", "kw"}, "kilowatt", "kilowatts"},
        {{"MW"}, "megawatt", "megawatts"},
        {{"GW"}, "gigawatt", "gigawatts"},
        {{"Wh"}, "watt hour", "watt hours"},
        {{"kWh", "kwh"}, "kilowatt hour", "kilowatt hours"},
        {{"Wp"}, "watt peak", "watts peak"},
        {{"kWp"}, "kilowatt peak", "kilowatts peak"},
        {{"MWp"}, "megawatt peak", "megawatts peak"},
        {{"MWh"}, "megawatt hour", "megawatt hours"},
        {{"GWh"}, "gigawatt hour", "gigawatt hours"},
        {{"TWh"}, "terawatt hour", "terawatt hours"},
        {{"mA"}, "milliampere", "milliamperes"},
        {{"Ah"}, "ampere hour", "ampere hours"},
        {{"mAh"}, "milliampere hour", "milliampere hours"},
        {{"J"}, "joule", "joules"},
        {{"kN"}, "kilonewton", "kilonewtons"},
        // Conductivity of water and nutrient solutions (EC).
        {{"mS/cm"}, "millisiemens per centimeter", "millisiemens per centimeter"},
        {{"\xC2\xB5S/cm", "\xCE\xBCS/cm", "uS/cm"}, "microsiemens per centimeter", "microsiemens per centimeter"},
        {{"dS/m"}, "decisiemens per meter", "decisiemens per meter"},
        {{"Nm"}, "newton meter", "newton meters"},
        {{"kJ"}, "kilojoule", "kilojoules"},
        {{"MJ"}, "megajoule", "megajoules"},
        {{"cal"}, "calorie", "calories"},
        {{"kcal", "Kcal", "KCAL"}, "kilocalorie", "kilocalories"},
        {{"hp", "HP"}, "horsepower", "horsepower"},
        {{"Pa"}, "pascal", "pascals"},
        {{"kPa"}, "kilopascal", "kilopascals"},
        {{"MPa"}, "megapascal", "megapascals"},
        {{"hPa"}, "hectopascal", "hectopascals"},
        {{"bar"}, "bar", "bar"},  // "200 bar": pressure is said so
        {{"mbar"}, "millibar", "millibars"},
        {{"psi", "PSI"}, "p s i", "p s i"},
        {{"atm"}, "atmosphere", "atmospheres"},
        {{"mmHg"}, "millimeter of mercury", "millimeters of mercury"},
        {{"dB"}, "decibel", "decibels"},
        {{"\xE2\x84\xA6", "\xCE\xA9", "ohm", "ohms"}, "ohm", "ohms"},
        {{"k\xE2\x84\xA6", "k\xCE\xA9"}, "kilohm", "kilohms"},
        {{"M\xE2\x84\xA6", "M\xCE\xA9"}, "megohm", "megohms"},
        {{"m\xE2\x84\xA6", "m\xCE\xA9"}, "milliohm", "milliohms"},
        {{"mol"}, "mole", "moles"},
        {{"mmol"}, "millimole", "millimoles"},
        {{"%", "pct"}, "percent", "percent"},
        {{"\xE2\x80\xB0"}, "per mille", "per mille"},
    };
    return out;
  }();
  return units;
}

// Unit keys that are also everyday words: a unit only where the text marks a measure (see
// englishSentence).
bool isWordUnit(const std::string& key) {
  static const std::vector<std::string> keys = {"in", "ha", "Pa", "bar", "cal", "us", "um", "gr", "lt",
                                                "V", "W", "J", "K", "F", "C"};
  return std::find(keys.begin(), keys.end(), key) != keys.end();
}

// Units a slash never splits into a fraction of one: two tyre pressures, front and rear ("29/33
// psi"), are both said; a supply's or the mains' rating ("110/240 V", "50/60 Hz") is the one or the
// other ("a 1/4 W resistor" is a fraction of a watt: only amounts from five on).
enum class SlashPair { none, both, either };
SlashPair slashPair(const std::string& one) {
  static const std::vector<std::string> pressures = {"pascal", "kilopascal", "megapascal", "hectopascal",
                                                     "bar",    "millibar",   "p s i",      "atmosphere"};
  static const std::vector<std::string> ratings = {"volt",      "millivolt", "kilovolt",  "watt",
                                                   "milliwatt", "kilowatt",  "megawatt",  "hertz",
                                                   "kilohertz", "megahertz", "gigahertz", "milliampere"};
  if (std::find(pressures.begin(), pressures.end(), one) != pressures.end()) return SlashPair::both;
  if (std::find(ratings.begin(), ratings.end(), one) != ratings.end()) return SlashPair::either;
  return SlashPair::none;
}

// Every currency the money class reads: the signs and codes written before the amount, those
// written after it, and its words. The classifier writes the currency first, by its singular
// name; the verbalizer says it after the amount, in the number the amount asks for.
struct Currency {
  std::vector<std::string> before;
  std::vector<std::string> behind;
  const char* majorOne;
  const char* majorMany;
  const char* minorOne;
  const char* minorMany;
};

const std::vector<Currency>& currencies() {
  static const std::vector<Currency> all = {
      {{"$"}, {}, "dollar", "dollars", "cent", "cents"},
      {{"US$", "USD", "USD "}, {"USD"}, "us dollar", "us dollars", "cent", "cents"},
      {{"\xE2\x82\xAC", "EUR"}, {"\xE2\x82\xAC", "EUR"}, "euro", "euros", "cent", "cents"},
      {{"\xC2\xA3", "GBP"}, {"GBP"}, "pound", "pounds", "penny", "pence"},
      {{"\xC2\xA5", "JPY"}, {"JPY"}, "yen", "yen", "sen", "sen"},
      {{"\xE2\x82\xA9", "KRW"}, {"KRW"}, "won", "won", "jeon", "jeon"},
      {{"\xE2\x82\xB9", "INR", "Rs.", "Rs", "Rs "}, {"INR"}, "rupee", "rupees", "paisa", "paise"},
      {{"CNY", "RMB"}, {"CNY", "RMB"}, "yuan", "yuan", "fen", "fen"},
      {{"\xE2\x82\xBD", "RUB"}, {"\xE2\x82\xBD", "RUB"}, "ruble", "rubles", "kopek", "kopeks"},
      {{"\xE2\x82\xBA", "TRY"}, {"TRY"}, "lira", "lira", "kurus", "kurus"},
      {{"\xE2\x82\xAA", "ILS"}, {"ILS"}, "shekel", "shekels", "agora", "agorot"},
      {{"\xE2\x82\xA6", "NGN"}, {"NGN"}, "naira", "naira", "kobo", "kobo"},
      {{"\xE0\xB8\xBF", "THB"}, {"THB"}, "baht", "baht", "satang", "satang"},
      {{"\xE2\x82\xB1"}, {}, "peso", "pesos", "centavo", "centavos"},
      {{"\xE2\x82\xBF", "BTC"}, {"BTC"}, "bitcoin", "bitcoins", "satoshi", "satoshis"},
      {{"C$", "CA$", "CAD"}, {"CAD"}, "canadian dollar", "canadian dollars", "cent", "cents"},
      {{"A$", "AU$", "AUD"}, {"AUD"}, "australian dollar", "australian dollars", "cent", "cents"},
      {{"NZ$", "NZD"}, {"NZD"}, "new zealand dollar", "new zealand dollars", "cent", "cents"},
      {{"HK$", "HKD"}, {"HKD"}, "hong kong dollar", "hong kong dollars", "cent", "cents"},
      {{"S$", "SGD"}, {"SGD"}, "singapore dollar", "singapore dollars", "cent", "cents"},
      {{"MX$", "MXN"}, {"MXN"}, "mexican peso", "mexican pesos", "centavo", "centavos"},
      {{"R$", "BRL"}, {"BRL"}, "real", "reais", "centavo", "centavos"},
      {{"CHF"}, {"CHF"}, "swiss franc", "swiss francs", "centime", "centimes"},
      {{"SEK"}, {"SEK"}, "swedish krona", "swedish kronor", "ore", "ore"},
      {{"NOK"}, {"NOK"}, "norwegian krone", "norwegian kroner", "ore", "ore"},
      {{"DKK"}, {"DKK"}, "danish krone", "danish kroner", "ore", "ore"},
      {{"ZAR"}, {"ZAR"}, "south african rand", "south african rand", "cent", "cents"},
  };
  return all;
}

// `negative`: "-$5" minus five dollars (read only after a space or at the start).
Rule money(const Readings& r, bool negative = false) {
  const Rule wholeIn = optimize((nonZeroDigit() + repeat(digit(), 0, 17)) | groupedDigits(",") | accept("0"));
  const Rule amount = compose(wholeIn, r.money | r.zero);
  const Rule many = compose(difference(inputSide(wholeIn), accept("1") | accept("0")), amount);
  const Rule plainAmount = compose(wholeIn, r.plain | r.zero);
  // Cents: one or two significant digits after the point ("5" and "50" are fifty), then zeros.
  std::vector<std::pair<std::string, std::string>> centKeys;
  for (uint64_t v = 1; v <= 99; ++v) {
    std::string key = after(v < 10 ? "0" : "", std::to_string(v));
    if (key.back() == '0') key.pop_back();
    centKeys.emplace_back(key, chunk(v));
  }
  const Rule zeros = star(erase("0"));
  const Rule centsIn = stringMap(centKeys) + zeros;
  // "$2.00"; in "$2." the dot is a full stop.
  const Rule noCents = optional(erase(".") + plus(erase("0")));
  // Three significant digits or more: a decimal amount of the major unit.
  const Rule longFraction = compose(difference(plus(digit()), inputSide(centsIn) | star(accept("0"))), r.digits);
  const Rule space = erase(star(blank()));
  std::vector<std::pair<std::string, std::string>> scaleWordsIn = {
      {"trillion", "trillion"}, {"billion", "billion"}, {"million", "million"}, {"thousand", "thousand"}};
  for (const auto& [letter, word] : std::vector<std::pair<std::string, std::string>>{
           {"t", "trillion"}, {"b", "billion"}, {"m", "million"}, {"k", "thousand"},
           {"tn", "trillion"}, {"bn", "billion"}, {"mn", "million"}}) {
    scaleWordsIn.emplace_back(letter, word);
    scaleWordsIn.emplace_back(ascii_upper(letter), word);
  }
  const Rule scale = stringMap(scaleWordsIn);
  Pairs rates = {{"d", "per day"},    {"mo", "per month"},     {"yr", "per year"},     {"wk", "per week"},
                 {"hr", "per hour"},  {"sec", "per second"},   {"min", "per minute"},  {"day", "per day"},
                 {"week", "per week"}, {"month", "per month"}, {"year", "per year"},   {"h", "per hour"},
                 {"hour", "per hour"}, {"minute", "per minute"}, {"second", "per second"}, {"night", "per night"},
                 {"person", "per person"}, {"head", "per head"}, {"share", "per share"}, {"user", "per user"},
                 {"unit", "per unit"}, {"item", "per item"}, {"page", "per page"}, {"seat", "per seat"},
                 {"mile", "per mile"}};
  // "$5/kg": per one unit of measure.
  for (const auto& u : measureUnits()) {
    for (const auto& k : u.keys) {
      if (std::none_of(rates.begin(), rates.end(), [&](const auto& p) { return p.first == k; })) {
        rates.emplace_back(k, after("per ", u.one));
      }
    }
  }
  // "$55 per sq ft": the word too, before a unit's symbol.
  const Rule perUnit = ((space + erase("/") + space) | (erase(plus(blank())) + erase("per") + erase(plus(blank())))) + stringMap(rates);
  // "$89/visit", "\u00a38/student": after a slash any word in lower case is what the amount is per
  // (the words written short above read whole); "$5/ea" is five dollars each.
  std::vector<std::string> rateKeys = {"each", "ea"};
  for (const auto& [key, said] : rates) rateKeys.push_back(key);
  const Rule perWord =
      erase("/") + ((insert("per ") + difference(repeat(byteRange('a', 'z'), 2, 20), anyOfWords(rateKeys))) |
                    stringMap({{"each", "each"}, {"ea", "each"}}));
  const Rule minor = field("fractional_part", erase(".") + compose(centsIn, difference(star(anyByte()), accept("one"))));
  const Rule minorOne = field("fractional_part", erase(".") + compose(centsIn, accept("one")));
  const Rule cents = minor | minorOne;
  const Rule major = field("integer_part", cross("1", "one")) | field("integer_part", many);
  const Rule decimalMajor =
      field("integer_part", ((amount + insert(" ")) | epsilon()) + erase(".") + insert("point ") + longFraction);
  const Rule scaled =
      field("integer_part", plainAmount + optional(cross(".", " point ") + r.digits) + space + insert(" ") + scale);
  const Rule sp = insert(" ");
  const Rule body = optimize((major + noCents) | (major + sp + cents) | (optional(erase("0")) + cents) |
                             (field("integer_part", cross("0", "zero")) + noCents) | decimalMajor | scaled);
  // "\u20ac55 pp", "\u00a335pppn": per person (per night), glued or spaced; "\u00a38 ea" each.
  const Rule perPerson = space + stringMap({{"pp", "per person"}, {"pppn", "per person per night"}, {"ea", "each"}});
  const Rule rate = optional(sp + field("units", perUnit | perWord | perPerson));
  std::vector<Rule> before, behind;
  for (const Currency& c : currencies()) {
    const Rule name = field("currency_maj", insert(c.majorOne));
    for (const auto& b : c.before) before.push_back(erase(b) + name);
    for (const auto& b : c.behind) behind.push_back(erase(b) + name);
  }
  const Rule sign = negative ? (erase(accept("-") | accept("\xE2\x88\x92")) + insert("negative: \"minus\" ")) |
                                   (erase("+") + insert("negative: \"plus\" "))
                             : epsilon();
  // "$5": the currency is the first field; "5 EUR", "5€": it is the last, and the driver's field
  // orders bring it to the front.
  const Rule written = classToken("money", sign + unionOf(before) + space + sp + body + rate, true);
  const Rule writtenAfter = classToken("money", sign + body + space + sp + unionOf(behind) + rate, false);
  // "50¢": cents alone.
  const Rule centsSign = classToken("money", sign + field("currency_maj", insert("dollar")) + sp +
                                                 field("fractional_part", compose(numberMap(1, 99, 0, words), accept("one")) |
                                                                              compose(numberMap(1, 99, 0, words), difference(star(anyByte()), accept("one")))) +
                                                 space + erase("\xC2\xA2"),
                                    true);
  return optimize(written | writtenAfter | centsSign);
}

// Says a money token's amount, then its currency and minor unit in the number the amount asks for:
// "currency_maj: "dollar" integer_part: "one"" is one dollar.
Rule moneyVerbalizer() {
  const Rule v = fieldValue();
  const Rule sp = insert(" ");
  const Rule one = accept("one");
  const Rule notOne = difference(v, one);
  std::vector<Rule> alternatives;
  for (const Currency& c : currencies()) {
    const Rule integer = verbalizeField("integer_part", (one + insert(after(" ", c.majorOne))) |
                                                            (notOne + insert(after(" ", c.majorMany))));
    const Rule fraction = verbalizeField("fractional_part", (one + insert(after(" ", c.minorOne))) |
                                                                (notOne + insert(after(" ", c.minorMany))));
    alternatives.push_back(verbalizeField("currency_maj", erase(c.majorOne)) +
                           ((integer + optional(sp + fraction)) | fraction));
  }
  return verbalizeBlock("money", optional(verbalizeField("negative", v) + sp) + unionOf(alternatives) +
                                     optional(sp + verbalizeField("units", v)) + optional(verbalizeOrderMarker()));
}

// `lastDotTaken`: "p.m." takes its last dot as written (a time alone); otherwise only with a tag
// the sentence checks, where it goes on after the time.
Rule timeOfDay(bool lastDotTaken = false) {
  // 24:00 ends a day, and a schedule or a count of hours goes on past it ("24:10").
  const Rule hour = numberMap(0, 24, 0, words) | numberMap(0, 9, 2, words);
  const auto unit = [](const char* one) {
    return [one](uint64_t n) { return words(n) + " " + one + (n == 1 ? "" : "s"); };
  };
  const Rule minute = numberMap(0, 59, 2, words) | numberMap(0, 9, 0, words);
  const Rule minuteSaid = numberMap(1, 59, 2, [](uint64_t m) { return m < 10 ? after("oh ", words(m)) : words(m); }) |
                          numberMap(1, 9, 0, [](uint64_t m) { return after("oh ", words(m)); });
  const Rule zeroMinutes = accept("00") | accept("0");
  std::vector<std::pair<std::string, std::string>> halfForms;
  for (const char* h : {"a", "p"}) {
    const std::string spoken = ascii_upper(h) + "M";
    for (const std::string& form : {std::string(h) + "m", std::string(h) + ".m"}) {
      halfForms.emplace_back(form, spoken);
    }
  }
  // "3 p.m.": the last dot is the abbreviation's where the sentence goes on, else it ends it.
  const Rule abbreviated = compose(caseFold(), stringMap({{"a.m", "AM"}, {"p.m", "PM"}}));
  const Rule half = compose(caseFold(), stringMap(halfForms));
  const Rule halfWithDot = abbreviated + erase(".");
  std::vector<std::pair<std::string, std::string>> zoneForms;
  for (const char* z : {"est", "pst", "cst", "mst", "gmt", "utc"}) {
    zoneForms.emplace_back(z, ascii_upper(z));
    zoneForms.emplace_back(std::string{z[0], '.', z[1], '.', z[2]}, ascii_upper(z));
  }
  for (const char* z : {"et", "pt", "ct", "mt", "edt", "pdt", "cdt", "mdt", "akst", "hst", "ist", "bst", "cet", "cest",
                        "eet", "wet", "jst", "kst", "sgt", "hkt", "aest", "aedt", "nzst"}) {
    zoneForms.emplace_back(z, ascii_upper(z));
  }
  const Rule zone = compose(caseFold(), stringMap(zoneForms));
  const Rule space = erase(star(blank()));
  const Rule sp = insert(" ");
  const Rule suffix = space + sp + field("suffix", half);
  const Rule zoneField = space + sp + field("zone", zone);
  const Rule h = field("hours", hour);
  const Rule colon = erase(":");
  // Hours and minutes: "o'clock" for a full hour without a day half. One digit on each side is a
  // ratio or a score ("3:1"), and so is one digit after hours past noon ("16:9"), not a time.
  const Rule anyHm = h + colon + sp + field("minutes", minuteSaid);
  const Rule pastNoon = (accept("1") + byteRange('3', '9')) | (accept("2") + digit());
  const Rule hm = compose(difference(inputSide(anyHm), (digit() | pastNoon) + accept(":") + digit()), anyHm);
  const Rule oclock = h + colon + erase(zeroMinutes) + insert(" minutes: \"o'clock\"");
  const Rule fullHour = h + colon + erase(zeroMinutes);
  // Hours, minutes and seconds, each with its unit.
  const Rule hms = field("hours", compose(inputSide(hour), numberMap(0, 24, 0, unit("hour")) | numberMap(0, 9, 2, unit("hour")))) +
                   colon + sp + field("minutes", compose(inputSide(minute), numberMap(0, 59, 2, unit("minute")) | numberMap(0, 9, 0, unit("minute")))) +
                   colon + sp + insert("seconds: \"and ") + compose(inputSide(minute), numberMap(0, 59, 2, unit("second")) | numberMap(0, 9, 0, unit("second"))) + insert("\"");
  // "3.30 pm": a dot between hours and minutes only with a day half.
  const Rule dotted = h + erase(".") + ((sp + field("minutes", minuteSaid)) | erase(zeroMinutes));
  // With its last dot, "p.m." before a zone takes it; without one, the tag asks the sentence.
  const Rule suffixWithDot = space + sp + field("suffix", halfWithDot);
  const Rule times = hm | fullHour | hms | dotted | h;
  const Rule withHalf = (times + suffix + optional(zoneField)) | (times + suffixWithDot + zoneField) |
                        (times + suffixWithDot + (lastDotTaken ? epsilon() : weighted(insert(halfDot), -0.01f)));
  // Without a day half a zone stands apart: "11:30EST" is no time.
  const Rule withoutHalf = (hm | oclock | hms) + optional(erase(plus(blank())) + sp + field("zone", zone));
  return classToken("time", optimize(withHalf | withoutHalf), true);
}

// --- durations -----------------------------------------------------------------------------

// A span on a stopwatch, a player or a timesheet, each part with its unit: "34:12" thirty four
// minutes twelve seconds, "1:42.6" one minute forty two point six seconds, "0:45" forty five
// seconds; with hours, parts that are zero go unsaid ("00:12:45" twelve minutes and forty five
// seconds). A pace is said as runners say it ("5:30/km" five thirty per kilometer).
struct DurationForms {
  Rule any;           // every form
  Rule unambiguous;   // forms no clock shows: 25 minutes or more, a fraction of a second
  Rule hoursMinutes;  // "7:30" seven hours thirty minutes, before "h"
  Rule hms;           // hours, minutes and seconds
  Rule paced;         // "5:30" five thirty
  Rule timecode;      // "00:12:34:10" zero zero twelve thirty four ten: hours, minutes, seconds, frames
  Rule zeroHours;     // "0:30" thirty minutes: a clock writes no single zero for its hour
  Rule ms;            // minutes and seconds alone
};

DurationForms durationForms(const Readings& r) {
  const Rule colon = erase(":");
  const auto counted = [](const char* unit) {
    return [unit](uint64_t v) { return words(v) + " " + unit + (v == 1 ? "" : "s") + " "; };
  };
  // Each part ends in a space, taken off the whole at the end.
  const auto lead = [](uint64_t from, uint64_t to, std::function<std::string(uint64_t)> said) {
    Rule out = numberMap(from, to, 0, said);
    if (from <= 9) out = out | numberMap(from, 9, 2, said);
    return out;
  };
  const Rule zero = erase(accept("0") | accept("00"));
  const Rule point = cross(".", " point ") + compose(repeat(digit(), 1, 3), r.digits);
  const Rule trim = plus(anyByte()) + erase(" ");
  const auto finish = [&](const Rule& rule) { return optimize(compose(rule, trim)); };
  const Rule seconds = numberMap(1, 59, 2, counted("second"));
  const Rule pointSeconds = numberMap(0, 59, 2, words) + point + insert(" seconds ");
  const Rule minutes = numberMap(1, 59, 2, counted("minute"));
  const Rule leadMinutes = lead(1, 99, counted("minute"));
  const Rule manyMinutes = lead(25, 99, counted("minute"));
  const Rule hours = lead(1, 99, counted("hour"));
  const Rule manyHours = lead(25, 99, counted("hour"));
  const Rule secs = seconds | pointSeconds;
  const Rule andSecs = insert("and ") + secs;
  const Rule ms = ((leadMinutes | zero) + colon + secs) | (leadMinutes + colon + erase("00"));
  const Rule hms = (hours + colon + (minutes | erase("00")) + colon + (andSecs | erase("00"))) |
                   (zero + colon + minutes + colon + (andSecs | erase("00"))) | (zero + colon + erase("00") + colon + secs);
  const Rule withPoint = star(anyByte()) + accept(".") + star(anyByte());
  DurationForms out;
  out.any = finish(ms | hms);
  out.hms = finish(hms);
  out.unambiguous = finish((manyMinutes + colon + (secs | erase("00"))) | compose(withPoint, ms | hms) |
                           (manyHours + colon + (minutes | erase("00")) + colon + (andSecs | erase("00"))));
  out.hoursMinutes = finish(hours + colon + (minutes | erase("00")));
  out.zeroHours = finish(erase("0") + colon + minutes);
  const Rule oh = numberMap(1, 59, 2, [](uint64_t v) { return v < 10 ? after("oh ", words(v)) : words(v); });
  out.paced = optimize(lead(1, 99, words) + colon + insert(" ") + oh + optional(point));
  out.ms = finish(ms);
  const Rule pair = numberMap(10, 99, 2, words) | cross("00", "zero zero") |
                    numberMap(1, 9, 2, [](uint64_t v) { return after("zero ", words(v)); });
  const Rule sp = cross(":", " ");
  out.timecode = optimize(pair + sp + pair + sp + pair + sp + pair);
  return out;
}

// Durations where no clock time is meant: forms no clock shows; a span after a word of sport or
// media ("lap 1:42", "split: 52:14", "skip to 47:30"), five words or numbers before it at most;
// before its unit ("1:50 min", "7:30 h") or a pace ("5:30/km"); at a mark ("the 1:30 mark"); in
// square brackets as a timestamp ("[00:12:45]"); before a dash as a timestamp; in primes
// ("5'30\""). The words are passed through, which the weights count.
// `clock`: the time-of-day class, built once for the classifier, ranges and durations.
Rule duration(const Readings& r, const Rule& clock) {
  const DurationForms d = durationForms(r);
  const auto token = [](const Rule& spoken) { return classToken("time", field("hours", spoken), true); };
  const float word = TokenWeights{}.word;
  const Rule gap = erase(plus(blank())) + insert(" ");
  const Rule marks = star(anyOf(",:"));
  const Rule cue = anyCaseOfWords({"lap", "laps", "split", "splits", "pace", "runtime", "duration", "timer", "stopwatch",
                            "timestamp", "skip", "jump", "rewind", "clocked", "PB", "PR", "record", "finished"}) + marks;
  // Words of a lasting: a track, a video, a timer ("the call lasted 00:04:12", "the first track runs
  // 3:45"), a few words or numbers before the span, as after a word of sport. Not "call" nor "time":
  // "Next call: 3:45", "Start time 9:30" are times of day.
  const Rule lastingCue =
      anyCaseOfWords({"lasted", "lasts", "lasting", "took", "takes", "runs", "ran", "length", "elapsed", "track", "song", "album", "episode", "video", "clip", "film", "movie", "podcast", "plank", "interval",
               "workout", "microwave", "countdown", "wait", "hold", "brew", "brewing", "steep", "steeping", "infusion",
               "extraction", "cook", "cooking", "prep"}) +
      marks;
  // Words of hours worked or owed, of outages, charging, slow cooking and travel: "I worked 7:30",
  // "overtime came to 2:15", "a full charge takes 0:45" are hours and minutes. They outweigh a verb
  // of lasting between them and the span.
  const Rule hoursCue = anyCaseOfWords({"worked", "overtime", "flexitime", "flextime", "balance", "logged", "billed", "outage",
                                 "downtime", "charge", "charging", "bake", "roast", "simmer", "block", "drive", "journey", "cycle", "cycles"}) +
                        marks;
  // Words or small numbers between the cue and the span ("Lap 3 was my fastest at 1:42"), each at
  // the cost it has read apart.
  const Rule between =
      (weighted(nameToken(plus(letter() | anyOf("'-")) + marks), word) |
       weighted(classToken("cardinal", field("integer", compose(nonZeroDigit() + repeat(digit(), 0, 2), r.plain)), false), 1.1f)) +
      gap;
  // A word that sets a time of day keeps the clock after it, even after a word of a lasting ("the
  // call ended at 3:45", "the outage lasted until 4:10"); not after a word of sport ("my fastest
  // at 1:42"), which outweighs it.
  // (Verbs in -s are left out: read with the time they would hide from the year before them that
  // they are no plural noun.)
  const Rule clockWord = anyCaseOfWords({"at", "until", "till", "by", "before", "after", "around", "from", "past", "since",
                                  "between", "started", "began", "ended", "today", "tomorrow", "tonight", "noon"});
  const Rule clockAfterWord = weighted(nameToken(clockWord) + gap + clock, word - 0.5f);
  // A verb of a timetable before "at" or "from" sets one even after a word of sport or a track:
  // "Lap 4 opens at 10:55", "Track 2 starts from 9:40".
  const Rule timetableVerb =
      anyCaseOfWords({"opens", "opened", "closes", "closed", "starts", "start", "started", "begins", "begin", "began",
                      "resumes", "resumed", "reopens", "departs", "leaves", "arrives", "scheduled", "due"});
  const Rule clockAfterTimetable = weighted(
      nameToken(timetableVerb) + gap + nameToken(anyCaseOfWords({"at", "from"})) + gap + clock, 2 * word - 4.5f);
  // One copy of the span between its words: the span alone costs more than any other reading and
  // a word on either side (or square brackets around it) takes that back.
  const Rule none = epsilon();
  const float alone = 1000;
  // "won in 1:52", "finished the bout in 2:37": "in" right before a span is the time it took.
  const Rule cueBefore =
      ((weighted(nameToken(cue), word - 0.8f - alone) | weighted(nameToken(lastingCue), word - 0.3f - alone)) + gap + repeat(between, 0, 5)) |
      (weighted(nameToken(anyCaseOfWords({"in"})), word - 0.3f - alone) + gap) | none;
  const Rule hoursCueBefore = weighted(nameToken(hoursCue) + gap + repeat(between, 0, 4), word - 0.4f);
  const Rule space = erase(star(blank()));
  const Rule minuteUnit = space + erase(anyCaseOfWords({"min", "mins", "minutes", "minute"}));
  const Rule hourUnit = space + erase(anyCaseOfWords({"h", "hr", "hrs", "hours"}));
  Pairs pace;
  for (const auto& u : measureUnits()) {
    for (const auto& k : u.keys) pace.emplace_back("/" + k, std::string(" per ") + u.one);
  }
  const Rule perUnit = stringMap(pace);
  const Rule mark = anyCaseOfWords({"mark"});
  const Rule minutePrime = accept("'") | accept("\xE2\x80\xB2");
  const Rule secondPrime = accept("\"") | accept("''") | accept("\xE2\x80\xB3");
  // 5'11" is a height: primes are a span from 12 seconds on, or with a leading zero ("5'07").
  const Rule anyPrimes = plus(digit()) + minutePrime + byteRange('0', '5') + digit() + optional(accept(".") + plus(digit())) +
                         optional(secondPrime);
  const Rule height = star(anyByte()) + minutePrime + (accept("10") | accept("11")) + star(anyByte());
  const Rule primesAsColon = star(difference(anyByte(), minutePrime | secondPrime) | cross("'", ":") | cross("\xE2\x80\xB2", ":") |
                                  weighted(erase(secondPrime), -0.1f));
  const Rule primeForms = compose(difference(anyPrimes, height), primesAsColon);
  // "a 0:45 break": minutes alone before a noun are said in the singular ("a 3:00 meeting" is a
  // clock's).
  const Rule oneUnit = erase("0:") + numberMap(1, 59, 2, [](uint64_t v) { return words(v) + " minute"; });
  const Rule attributive = nameToken(anyOfWords({"a", "an", "A", "An"})) + gap + token(oneUnit) + insert(beforeWord);
  // "3:30 total time", "2:45 brew time", "a song 3:30 long", "1:05 per lap": words after the span
  // that name what it lasted ("at 3:30", "3:30 meeting" stay a clock's).
  const Rule lastedWord = anyCaseOfWords({"long", "flat", "elapsed", "remaining", "total", "steep", "steeping"});
  const Rule timeOwner = anyCaseOfWords({"total", "brew", "brewing", "run", "running", "lap", "cook", "cooking", "prep",
                                         "steep", "steeping", "bake", "split", "play", "playing"});
  // A pace per mile or kilometer is said as runners say it ("5:30/km" five thirty).
  const Rule lapWord = anyCaseOfWords({"lap", "round", "rep", "set", "side", "length"});
  // Its closing marks go with the word, as a word passed through takes them ("3:30 long.").
  const Rule closing = star(anyOf(".,!?;:)"));
  const Rule lastedPair = (nameToken(timeOwner) + gap + nameToken(anyCaseOfWords({"time", "times"}) + closing)) |
                          (nameToken(anyCaseOfWords({"per"})) + gap + nameToken(lapWord + closing));
  const Rule cueAfter = weighted(gap + nameToken(mark), word - 0.3f - alone) |
                        weighted(gap + nameToken(lastedWord + closing), word - 0.3f - alone) |
                        weighted(gap + lastedPair, 2 * word - 0.3f - alone) | none;
  // After a word of a span, in round brackets too, and a height's ten or eleven seconds ("ran 5'10\"").
  const Rule open = weighted(accept("["), -alone / 2) | accept("(");
  const Rule close = weighted(accept("]"), -alone / 2) | accept(")");
  const Rule bracketed = optional(open) + (d.any | compose(compose(compose(anyPrimes, height), primesAsColon), d.ms)) + optional(close);
  // "+2:15", "\u22123:40": a signed span is hours and minutes on a time account, never a clock's;
  // unsigned only after a word of hours (one copy: the sign takes back what no word costs).
  const Rule signedSpan = (erase("+") + insert("plus ")) | (erase(accept("-") | accept("\xE2\x88\x92")) + insert("minus "));
  // Its square brackets weigh as a timestamp's do, which a word of hours outweighs and no word
  // does not.
  const Rule hours = (hoursCueBefore | weighted(none, alone + 0.05f)) +
                     token(optional(open) + optional(weighted(signedSpan, 1.0f - alone)) + (d.hoursMinutes | d.zeroHours | d.hms) +
                           optional(close));
  // "Side A: 21:34", "track 3: 4:12", "lap 12 1:05": a side, track or lap named by a letter (and a
  // digit) or a number right before its span; a minute's sign after the span goes unsaid.
  const Rule sideWord = anyCaseOfWords({"side", "track", "lap"});
  const Rule sideName = sideOrTrackName(numberMap(1, 99, 0, words));
  const Rule named = weighted(nameToken(sideWord) + gap + nameToken(sideName) + gap, word - 5) +
                     token(d.any + optional(minuteUnit));
  return weighted(token(d.unambiguous | d.timecode), -0.2f) | weighted(token(d.zeroHours), -0.1f) | named |
         (cueBefore + weighted(token(bracketed), alone) + cueAfter) | weighted(attributive, word - 0.3f) | hours |
         clockAfterWord | clockAfterTimetable | weighted(token(d.any + minuteUnit), -0.2f) |
         weighted(token((d.hoursMinutes | d.zeroHours) + hourUnit), -0.2f) | weighted(token(d.paced + perUnit), -0.2f) |
         // "6:30 min/km": minutes and seconds of a pace, per the unit after its minutes.
         weighted(token(d.any + minuteUnit + perUnit), -0.3f) |
         weighted(token(d.hms) + gap + nameToken(anyOfWords({"-", "\xE2\x80\x93", "\xE2\x80\x94"})),
                  TokenWeights{}.punct - 0.3f) |
         weighted(token(compose(primeForms, d.ms)), -0.2f);
}

// "UTC-05:00", "GMT+5:30": a zone's offset, its hours and minutes said as a clock says them.
Rule zoneOffset() {
  const Rule hour = numberMap(0, 14, 0, words) | numberMap(0, 9, 2, words);
  const Rule minutes = erase(":") + ((erase("00")) | (insert(" ") + stringMap({{"30", "thirty"}, {"45", "forty five"}})));
  const Rule sign = stringMap({{"+", " plus "}, {"-", " minus "}, {"\xE2\x88\x92", " minus "}});
  return classToken("time", field("zone", (accept("UTC") | accept("GMT")) + sign + hour + optional(minutes)), true);
}

// "1990s", "'90s": a decade, as a date token.
Rule decadeToken() {
  const Rule decades = numberMap(100, 999, 0, [](uint64_t d) {
    std::string reading = yearWords(d * 10);
    const size_t cut = reading.rfind(' ');
    const auto plural = tn::en::date::pluralize_decade_word(reading.substr(cut + 1));
    if (!plural) return std::string();  // not a decade reading: filtered out below
    return reading.substr(0, cut + 1) + *plural;
  });
  const Rule decadeReadings = compose(decades, plus(anyByte()));  // drops empty readings
  const Rule shortDecades = numberMap(1, 9, 0, [](uint64_t t) {
    return *tn::en::date::pluralize_decade_word(words(t * 10));  // "tens" ... "nineties"
  });
  return classToken("date", field("year", (decadeReadings + erase("0") + erase(optional(accept(" "))) + erase("s")) |
                                                       (erase(optional(accept("'") | accept("\xE2\x80\x99") | accept("\xE2\x80\x98"))) + shortDecades + erase("0s"))),
                             false);
}

// Arrows written between two things: "\u2192" and the long one.
Rule arrows() { return accept("\xE2\x86\x92") | accept("\xE2\x9F\xB6"); }

// "Mon", "Thurs": a weekday written short, said whole.
Rule shortWeekday() {
  return stringMap({{"Mon", "Monday"},
                    {"Tue", "Tuesday"},
                    {"Tues", "Tuesday"},
                    {"Wed", "Wednesday"},
                    {"Thu", "Thursday"},
                    {"Thur", "Thursday"},
                    {"Thurs", "Thursday"},
                    {"Fri", "Friday"},
                    {"Weds", "Wednesday"},
                    {"Sat", "Saturday"},
                    {"Sun", "Sunday"}});
}

// `alone`, when given, gets the date that is the whole text with a month written short last: it
// takes its dot ("25 sept.").
Rule date(const Readings& r, Rule* alone = nullptr) {
  const std::vector<std::string> fullNames = {"january", "february", "march",     "april",   "may",      "june",
                                              "july",    "august",   "september", "october", "november", "december"};
  std::vector<std::pair<std::string, std::string>> monthForms;
  for (const auto& full : fullNames) monthForms.emplace_back(full, full);
  for (const auto& [shortName, n] : std::vector<std::pair<std::string, int>>{
           {"jan", 1}, {"feb", 2}, {"mar", 3}, {"apr", 4}, {"jun", 6}, {"jul", 7}, {"aug", 8},
           {"sep", 9}, {"sept", 9}, {"oct", 10}, {"nov", 11}, {"dec", 12}}) {
    monthForms.emplace_back(shortName, fullNames[static_cast<size_t>(n - 1)]);
    monthForms.emplace_back(shortName + ".", fullNames[static_cast<size_t>(n - 1)]);
  }
  const Rule monthName = compose(caseFold(), stringMap(monthForms));
  const Rule month = field("month", monthName);
  const auto dayWord = [](uint64_t d) { return tn::en::date::ordinal_word(static_cast<uint32_t>(d)); };
  const Rule dayNumber = numberMap(1, 31, 0, dayWord) | numberMap(1, 9, 2, dayWord);
  const Rule dayWithSuffix = dayNumber + optional(erase(anyOfWords({"st", "nd", "rd", "th"})));
  // "Jan 12-14", "12–14 March": days of one month, said as a range of days.
  const Rule dayRange = dayWithSuffix + (erase("-") | erase("\xE2\x80\x93") | (erase(plus(blank())) + erase("to") + erase(plus(blank())))) +
                        insert(" to ") + dayWithSuffix;
  const Rule space = erase(plus(blank())) + insert(" ");
  // "25 and 26 December", "3, 4 and 5 May", "Dec 24 & 31": days of one month listed.
  const Rule lastOfList = erase(optional(accept(","))) + space + (accept("and") | accept("or") | cross("&", "and")) + space;
  const Rule dayList = dayWithSuffix + star(accept(",") + space + dayWithSuffix) + lastOfList + dayWithSuffix;
  const Rule day = field("day", dayWithSuffix | dayRange | dayList);
  const Rule year = field("year", numberMap(1000, 2999, 0, yearWords));
  const Rule monthDay = month + space + day;
  const Rule dayMonth = day + space + month;

  // "14 Nov.": a month written short that ends the date takes its dot only where the sentence goes
  // on (the tag is checked there); at the end the dot is the full stop.
  const Rule endsInDot = star(anyByte()) + accept(".");
  const Rule dayMonthDot = day + space + field("month", compose(endsInDot, monthName)) + weighted(insert(unitDot), -0.01f);
  const Rule dayMonthEnd = (compose(difference(star(anyByte()), endsInDot), dayMonth)) | dayMonthDot;
  if (alone != nullptr) {
    *alone = classToken("date", optional(erase("the") + erase(plus(blank()))) + day + space +
                                    field("month", compose(endsInDot, monthName)),
                        true);
  }

  std::vector<Rule> forms;
  forms.push_back(classToken("date", monthDay + optional(space + year), true));
  forms.push_back(classToken("date", optional(erase("the") + erase(plus(blank()))) + ((dayMonth + space + year) | dayMonthEnd), true));
  // "Mon, Sept 8", "Sat. Jan 4th", "Sun 12 Jan": a weekday written short before a date is said whole;
  // "Tuesday 3rd June,", "Sunday 30th November 2025": one written whole is read with the date, so
  // that the day alone ("Tuesday the third") never leaves the month bare.
  const Rule fullDay = anyOfWords({"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"});
  const Rule weekdayDate =
      nameToken((shortWeekday() + optional(erase("."))) | fullDay) + optional(insert(" ") + nameToken(accept(","))) +
      space + classToken("date", (monthDay + optional(space + year)) | (dayMonth + space + year) | dayMonthEnd, true);
  forms.push_back(weekdayDate);
  // "Sat 14 & Sun 15 June": a weekday and its day before another with the month share the month.
  const Rule weekday = nameToken((shortWeekday() + optional(erase("."))) | fullDay);
  forms.push_back(weekday + space + nameToken(insert("the ") + dayWithSuffix) + space +
                  nameToken(accept("and") | cross("&", "and")) + space + weekdayDate);
  // "04-Mar-2025", "4/March/2025": a month's name between a day and a year.
  for (const char* sep : {"-", "/"}) {
    forms.push_back(classToken("date", field("day", dayNumber) + erase(sep) + insert(" ") + month + erase(sep) +
                                           insert(" ") + year,
                               true));
  }
  // "Nov 1 \u2013 Mar 31", "1 March - 31 May": a span from one month's day to another's is "to".
  const Rule spanDash = erase(star(blank())) + erase(accept("-") | accept("\xE2\x80\x93")) + erase(star(blank())) +
                        insert(" ") + nameToken(insert("to")) + insert(" ");
  const Rule commaYear =
      insert(" ") + nameToken(accept(",")) + erase(" ") + insert(" ") + classToken("date", year, false);
  forms.push_back(classToken("date", monthDay, true) + spanDash +
                  ((classToken("date", monthDay + optional(space + year), true)) |
                   (classToken("date", monthDay, true) + commaYear)));
  forms.push_back(classToken("date", dayMonth, true) + spanDash +
                  classToken("date", (dayMonth + space + year) | dayMonthEnd, true));
  // "Jan. 5th, 2024": the comma stays between the date and its year.
  forms.push_back(classToken("date", monthDay | dayMonth, true) + insert(" ") + nameToken(accept(",")) +
                  erase(" ") + insert(" ") + classToken("date", year, false));

  // Numeric dates: one separator twice. A two-digit year as a number ("07" digit by digit).
  const auto monthOf = [&fullNames](uint64_t m) { return fullNames[static_cast<size_t>(m - 1)]; };
  const Rule monthNumber = numberMap(1, 12, 0, monthOf) | numberMap(1, 9, 2, monthOf);
  const Rule shortYear = numberMap(10, 99, 0, words) | compose(accept("0") + digit(), r.digits);
  const Rule yearField = field("year", numberMap(1000, 9999, 0, yearWords) | shortYear);
  const Rule longYear = field("year", numberMap(1000, 9999, 0, yearWords));
  const Rule twoDigits = repeat(digit(), 2, 2);
  for (const char* sep : {"/", "-", "."}) {
    const Rule s = erase(sep) + insert(" ");
    const Rule bigDay = field("day", numberMap(13, 31, 0, dayWord));
    const auto numeric = [&](const Rule& y) {
      return (field("month", monthNumber) + s + field("day", dayNumber) + s + y) |
             (bigDay + s + field("month", monthNumber) + s + y);
    };
    // Dots join the numbers of versions too ("dpkg 1.14.15"): a dotted date has a year of four
    // digits, or two digits in every part ("01.10.10").
    const Rule numbers = std::string_view(sep) != "."
                             ? numeric(yearField)
                             : numeric(longYear) |
                                   compose(twoDigits + accept(".") + twoDigits + accept(".") + twoDigits,
                                           numeric(yearField));
    // One day between separators: a list of days belongs to a month written out ("2024-01-15 or
    // 15-01-2020" is two dates).
    const Rule oneDay = field("day", dayWithSuffix);
    forms.push_back(classToken("date", (month + s + oneDay + s + yearField) | numbers, true));
    // Year first: the driver tries the fields in other orders until the verbalizer takes one.
    forms.push_back(classToken("date", field("year", numberMap(1000, 9999, 0, yearWords)) + s +
                                           field("month", monthNumber) + s + field("day", dayNumber),
                               false));
  }
  // "09/2026", "12/2024", "05/26": a month of two digits and a year (an expiry, a card's date) is
  // the month said whole and its year; a year of two digits only after a zero-led month, and past
  // twelve ("05/09" is a day and a month).
  forms.push_back(nameToken(numberMap(1, 12, 2, monthOf)) + erase("/") + insert(" ") +
                  classToken("date", field("year", numberMap(1000, 2099, 0, yearWords)), false));
  forms.push_back(nameToken(numberMap(1, 9, 2, monthOf)) + erase("/") + insert(" ") +
                  classToken("date", field("year", numberMap(13, 99, 0, words)), false));
  // "FY2024", "FY 2024", "FY24": a fiscal year is said as a year, its letters kept.
  const Rule fiscalYear = (erase(optional(accept(" "))) + numberMap(1000, 2999, 0, yearWords)) | numberMap(10, 99, 0, yearWords);
  forms.push_back(classToken("date", field("year", accept("FY") + insert(" ") + fiscalYear), false));
  // "3Q2024": a quarter of a year.
  const Rule quarterYear = numberMap(0, 99, 2, yearWords) | numberMap(0, 9999, 4, yearWords);
  forms.push_back(classToken("date", field("year", numberMap(1, 4, 0, [&dayWord](uint64_t q) {
                                                   return "the " + dayWord(q) + " quarter of ";
                                                 }) + erase(anyOf("Qq")) + erase(star(blank())) + quarterYear),
                             false));
  // "Q3 2024", "Q3-2024", "Q3'24": the quarter written first.
  forms.push_back(classToken("date", field("year", erase("Q") + numberMap(1, 4, 0, [&dayWord](uint64_t q) {
                                                   return "the " + dayWord(q) + " quarter of ";
                                                 }) + erase(accept(" ") | accept("-") | accept("'")) + quarterYear),
                             false));
  // "500 b.c.": a year of an era.
  std::vector<std::pair<std::string, std::string>> eras;
  for (const char* e : {"ad", "bc"}) {
    for (const std::string& form : {std::string(e), std::string{e[0], '.', e[1]}, std::string{e[0], '.', e[1], '.'}}) {
      eras.emplace_back(form, ascii_upper(e));
    }
  }
  forms.push_back(classToken("date", field("year", numberMap(1, 9999, 0, yearWords)) + space +
                                         field("era", compose(caseFold(), stringMap(eras))),
                             true));
  // "May 2020": a month and a year, the month as written.
  forms.push_back(nameToken(inputSide(monthName)) + erase(plus(blank())) + insert(" ") +
                  classToken("date", year, false));
  forms.push_back(decadeToken());
  Rule out = optimize(unionOf(forms));
  // A bare year is read as a year, as the hand-written classes do before trying cardinals.
  const Rule bareYear = compose(
      difference(inputSide(numberMap(1000, 2099, 0, yearWords)), star(digit()) + accept("00")),
      numberMap(1000, 2099, 0, yearWords));
  // "1999 customers" is a count, but "In 2020 sales fell": after a word that introduces a year it
  // is one before a plural noun too (the word is passed through, which the weight counts).
  const Rule yearAlone = classToken("date", field("year", bareYear), false);
  std::vector<std::string> cues;
  for (const char* w : {"in", "since", "by", "from", "until", "till", "to", "of", "during", "before", "after", "around",
                        "circa", "about", "early", "late", "mid", "fiscal", "year", "fy", "spring", "summer", "autumn",
                        "fall", "winter", "the", "for", "through", "between", "and", "or"}) {
    for (const auto& v : caseVariants(w)) cues.push_back(v);
  }
  const Rule cued = nameToken(anyOfWords(cues)) + erase(plus(blank())) + insert(" ") + yearAlone;
  return out | weighted(yearAlone + insert(notBeforeCount), -0.1f) |
         weighted(cued, TokenWeights{}.word - 0.1f);
}


// Fraction fields: "3/4" and "1 1/2" (defined with the fraction class below).
struct FractionReadings {
  Rule simple;
  Rule mixed;
};
FractionReadings fractionReadings(const Readings& r, bool negative);
const std::vector<std::string>& rulerParts();

// `negative`: only with a minus before (read only after a space or at the start).
Rule measure(const Readings& r, bool negative = false) {
  const Rule wholeIn = optimize(plus(digit()) | groupedDigits(","));
  const Rule whole = compose(wholeIn, compose(star(erase("0")) + (noLeadingZero() | accept("0")), r.withAnd | r.zero));
  const Rule one = compose(star(accept("0")) + accept("1"), whole);
  const Rule many = compose(difference(inputSide(wholeIn), star(accept("0")) + accept("1")), whole);
  const Rule point = cross(".", " point ") + r.digits;
  const Rule decimalQuantity = (whole | insert("zero")) + point;
  // "+85 °C", "± 0.05 mm": a sign said before the amount.
  const Rule sign = negative ? (erase(accept("-") | accept("\xE2\x88\x92")) + insert("minus ")) | (erase("+") + insert("plus ")) |
                                   (erase("\xC2\xB1") + erase(star(blank())) + insert("plus or minus "))
                             : epsilon();
  const Rule space = erase(star(blank()));
  std::vector<std::pair<std::string, std::string>> scaleIn;
  for (const char* w : {"thousand", "million", "billion", "trillion"}) {
    for (const auto& v : caseVariants(w)) scaleIn.emplace_back(v, w);
  }
  const Rule scaled = (whole | decimalQuantity) + erase(plus(blank())) + insert(" ") + stringMap(scaleIn);
  std::vector<Rule> alternatives;
  std::vector<Rule> oneUnit, manyUnits, seconds, afterFraction, afterMixed, dottedOne, dottedMany, dottedFraction,
      adjectives, lengths, oneOther, manyOther, afterHalf, bothValues, eitherValue;
  std::vector<std::pair<std::string, std::string>> perUnit;
  for (const auto& u : measureUnits()) {
    for (const auto& k : u.keys) {
      perUnit.emplace_back(k, u.one);
      const bool letter = k.size() == 1 && std::isalpha(static_cast<unsigned char>(k[0]));
      // One letter only after a space: "5m" is more often a code.
      const Rule gap = letter ? erase(plus(blank())) : space;
      // "42 ha in size": after a number "ha" is hectares before a word too.
      const Rule key = gap + erase(k) + (isWordUnit(k) && k != "ha" ? insert(wordUnit) : epsilon());
      const Rule units = key + insert(" ") + field("units", insert(u.many));
      oneUnit.push_back(key + insert(" ") + field("units", insert(u.one)));
      (k == "s" ? seconds : manyUnits).push_back(units);
      if (u.one == std::string("millimeter") || u.one == std::string("centimeter") || u.one == std::string("meter") ||
          u.one == std::string("inch") || u.one == std::string("foot") || u.one == std::string("pixel")) {
        lengths.push_back(units);
        // "5.2 x 3.8m": after sides the glued letter as well.
        if (k == "m") lengths.push_back(erase(k) + insert(" ") + field("units", insert(u.many)));
      } else {
        oneOther.push_back(key + insert(" ") + field("units", insert(u.one)));
        if (k != "s") manyOther.push_back(units);
      }
      // "6 ft. 2 in.": an abbreviation's dot is the unit's where the sentence goes on after it
      // (the tag last in the reading, where the sentence's check finds it at little cost).
      const bool abbreviation = k.size() >= 2 && std::all_of(k.begin(), k.end(), [](char c) {
                                  return std::islower(static_cast<unsigned char>(c));
                                });
      if (abbreviation) {
        // Before a comma the dot is the unit's, not a mark of the run ("5 min., then").
        const Rule dot = erase(".") + weighted(insert(unitDot), -0.01f);
        dottedOne.push_back(key + insert(" ") + field("units", insert(u.one)) + dot);
        dottedMany.push_back(units + dot);
      }
      // "1/2 tsp" one half of a teaspoon, "1 1/2 cups" one and a half cups.
      const std::string singular = u.one;
      const bool vowel = std::string_view("aeiou").find(singular[0]) != std::string_view::npos ||
                         singular.rfind("hour", 0) == 0;
      const Rule ofOne = key + insert(" ") + field("units", insert(std::string(vowel ? "of an " : "of a ") + singular));
      const SlashPair pair = slashPair(singular);
      // After two amounts "V", "W" and "bar" are no words ("110/240 V and", "2/2.2 bar when").
      const Rule pairUnits = gap + erase(k) + insert(" ") + field("units", insert(u.many));
      if (pair == SlashPair::both) bothValues.push_back(pairUnits);
      if (pair == SlashPair::either) eitherValue.push_back(pairUnits);
      if (pair != SlashPair::both) {
        afterFraction.push_back(ofOne);
        if (abbreviation) dottedFraction.push_back(ofOne + erase(".") + weighted(insert(unitDot), -0.01f));
      }
      // "1/2 tsp" is said "half a teaspoon".
      const Rule halfOf = key + insert(" ") + field("units", insert(std::string(vowel ? "an " : "a ") + singular));
      afterHalf.push_back(halfOf);
      if (abbreviation) afterHalf.push_back(halfOf + erase(".") + weighted(insert(unitDot), -0.01f));
      afterMixed.push_back(units);
      // "a 5-kg bag": a unit joined to its number by a hyphen is an adjective, said in the
      // singular and kept joined, as "a 5-kilogram bag" is written.
      if (k.size() >= 2 && !isWordUnit(k)) adjectives.push_back(erase("-" + k) + insert(std::string("-") + u.one));
    }
  }
  // "30 × 20 × 15 cm": two or three sides of one unit.
  const Rule side = compose(plus(digit()), whole);
  const Rule times = space + cross("\xC3\x97", " by ") + space;
  const Rule sides = side + times + side + optional(times + side);
  const Rule quantity = sign + (many | decimalQuantity | scaled | sides);
  // "2400 x 800 x 75 mm": a spaced letter x between sides of a length is "by" too ("2 x 500 mg" is
  // so many times).
  const Rule letterTimes = erase(plus(blank())) + erase(accept("x") | accept("X")) + insert(" by ") + erase(plus(blank()));
  const Rule sideOrDecimal = side | decimalQuantity;
  alternatives.push_back(field("quantity", sideOrDecimal + letterTimes + sideOrDecimal + optional(letterTimes + sideOrDecimal)) +
                         optimize(unionOf(lengths)));
  // "5x5 ft", "1.2x1.2 m": glued too, before a unit of length ("2x8" alone keeps its letter).
  const Rule gluedTimes = erase(accept("x") | accept("X")) + insert(" by ");
  alternatives.push_back(field("quantity", sideOrDecimal + gluedTimes + sideOrDecimal + optional(gluedTimes + sideOrDecimal)) +
                         optimize(unionOf(lengths)));
  alternatives.push_back(field("quantity", sign + one) + optimize(unionOf(oneUnit)));
  const Rule plural = optimize(unionOf(manyUnits));
  // "2 x 100 W", "4 x 25 kg": a small count, a spaced x, a measure of a unit that is no length
  // (those are sides) is so many times the measure.
  if (!negative) {
    const Rule count = compose(nonZeroDigit() + optional(digit()), whole);
    const Rule countTimes = count + erase(plus(blank())) + erase(accept("x") | accept("X") | accept("\xC3\x97")) + insert(" times ") +
                            erase(plus(blank()));
    // Above the sides the sign also reads ("2 \u00d7 1 L" is no side).
    alternatives.push_back(weighted(field("quantity", countTimes + one) + optimize(unionOf(oneOther)), -0.01f));
    alternatives.push_back(weighted(field("quantity", countTimes + (many | decimalQuantity)) + optimize(unionOf(manyOther)), -0.01f));
  }
  alternatives.push_back(field("quantity", quantity) + plural);
  // "25m long", "1,150m", "500g of flour", "2l", "3h": a meter's, a gram's, a liter's and an hour's
  // letter glued to its number is the unit. A glued "m" is dearer than millions before a plural noun
  // ("1.5m users"); "2g" to "6g" may be a network's generation, a unit only where a word unit is.
  for (const auto& [k, oneWord, manyWord, extra] :
       std::vector<std::tuple<const char*, const char*, const char*, float>>{{"m", "meter", "meters", 0.2f},
                                                                             {"g", "gram", "grams", 0.0f},
                                                                             {"l", "liter", "liters", 0.0f},
                                                                             {"h", "hour", "hours", 0.0f}}) {
    const Rule unitOne = erase(k) + insert(" ") + field("units", insert(oneWord));
    const Rule unitMany = erase(k) + insert(" ") + field("units", insert(manyWord));
    const bool gram = std::string_view(k) == "g";
    const Rule generation = anyOf("23456");
    const Rule manyIn = gram ? difference(inputSide(quantity), generation) : inputSide(quantity);
    alternatives.push_back(weighted(
        (field("quantity", sign + one) + unitOne) | (field("quantity", compose(manyIn, quantity)) + unitMany), extra));
    if (gram)
      alternatives.push_back(field("quantity", sign + compose(generation, whole)) + unitMany + insert(wordUnit));
  }
  // "2.4/5 GHz", "1.5/2.0 mm": a decimal on either side of the slash, the one or the other ("point
  // four five" would sound like one number).
  if (!negative) {
    const Rule small = compose(nonZeroDigit() + repeat(digit(), 0, 2), r.withAnd);
    const Rule smallDecimal = (small | cross("0", "zero")) + cross(".", " point ") + compose(repeat(digit(), 1, 2), r.digits);
    const Rule orPair =
        optimize((smallDecimal + cross("/", " or ") + (smallDecimal | small)) | (small + cross("/", " or ") + smallDecimal));
    alternatives.push_back(field("quantity", orPair) + plural);
    const Rule pairSlash = space + erase("/") + space;
    const Rule value = whole | decimalQuantity;
    alternatives.push_back(weighted(
        field("quantity", value + pairSlash + insert(" and ") + value) + optimize(unionOf(bothValues)), -0.01f));
    const Rule fromFive = compose(anyOf("56789") | (nonZeroDigit() + plus(digit())), whole);
    alternatives.push_back(weighted(
        field("quantity", fromFive + pairSlash + insert(" or ") + fromFive) + optimize(unionOf(eitherValue)), -0.02f));
  }
  // "2.0L", "1.6L": a litre's capital glued to a decimal is an engine's or a bottle's size (glued
  // to a whole number it may be a code: "Row 5L").
  alternatives.push_back(field("quantity", sign + decimalQuantity) + erase("L") + insert(" ") + field("units", insert("liters")));
  // "9.8s", "0-60 in 4.2s": an "s" glued to a decimal is seconds (glued to a whole number it may
  // be a plural: "under 3s", "the 1990s").
  if (!negative) alternatives.push_back(field("quantity", decimalQuantity) + erase("s") + insert(" ") + field("units", insert("seconds")));
  // Decades are no seconds: "1990 s" is left to dates.
  alternatives.push_back(
      field("quantity", compose(difference(star(anyByte()), repeat(digit(), 3, 3) + accept("0") + star(accept(" "))),
                                quantity)) +
      unionOf(seconds));
  // "7/16\"", "1 1/2\u2033": an inch mark glued after a fraction.
  const Rule inchMark = erase(accept("\"") | accept("\xE2\x80\xB3")) + insert(" ");
  afterFraction.push_back(inchMark + field("units", insert("of an inch")));
  afterMixed.push_back(inchMark + field("units", insert("inches")));
  const FractionReadings f = fractionReadings(r, negative);
  alternatives.push_back(f.simple + optimize(unionOf(afterFraction)));
  afterHalf.push_back(inchMark + field("units", insert("an inch")));
  if (!negative) {
    alternatives.push_back(weighted(field("quantity", erase(accept("1/2") | accept("\xC2\xBD")) + insert("half")) +
                                        optimize(unionOf(afterHalf)),
                                    -0.02f));
  }
  alternatives.push_back(f.mixed + optimize(unionOf(afterMixed)));
  // "1h 45min", "2h30m": hours and minutes of a duration, the hours' "h" glued to its number.
  if (!negative) {
    const Rule hours = (one + cross("h", " hour")) | (many + cross("h", " hours"));
    const Rule minuteMark = erase(accept("min") | accept("mins") | accept("m"));
    const auto minutes = [&](const Rule& digits, const char* unit) {
      return field("quantity", hours + space + insert(" ") + compose(digits, whole)) + insert(" ") +
             field("units", minuteMark + insert(unit));
    };
    alternatives.push_back(minutes(accept("1"), "minute") |
                           minutes(difference(nonZeroDigit() + repeat(digit(), 0, 1), accept("1")), "minutes"));
    // "4m 32s", "12m05s": minutes and seconds of a duration ("4m" alone is meters).
    const Rule minutesMark = (one + cross("m", " minute")) | (many + cross("m", " minutes"));
    const auto seconds = [&](const Rule& digits, const char* unit) {
      return field("quantity", minutesMark + space + insert(" ") + compose(optional(erase("0")) + digits, whole)) + insert(" ") +
             field("units", erase("s") + insert(unit));
    };
    alternatives.push_back(seconds(accept("1"), "second") |
                           seconds(difference(nonZeroDigit() + repeat(digit(), 0, 1), accept("1")), "seconds"));
  }
  // "2.5-inch", "1.5x": a decimal before a word.
  const Rule letters = plus(letter());
  alternatives.push_back(field("quantity", compose(plus(digit()) | groupedDigits(","), r.withAnd | r.zero) + point) +
                         insert(" ") + field("units", (erase("-") + letters) | cross("x", "x") | cross("X", "x")));
  // "100x50 ft2": sides and a square or cubic unit.
  // "24.5p", "53.35p/kWh": pence glued to an amount below a hundred ("1080p" is a resolution).
  const Rule small = compose(nonZeroDigit() + optional(digit()), r.plain);
  alternatives.push_back((field("quantity", cross("1", "one")) + erase("p") + insert(" ") + field("units", insert("penny"))) |
                         (field("quantity", compose(difference(inputSide(small), accept("1")), small) |
                                                ((small | cross("0", "zero")) + point)) +
                          erase("p") + insert(" ") + field("units", insert("pence"))));
  alternatives.push_back(field("quantity", side + (cross("x", " by ") | cross("X", " by ")) + side) +
                         erase(" ") + insert(" ") +
                         field("units", stringMap({{"m2", "square meters"}, {"m\xC2\xB2", "square meters"},
                                                   {"m3", "cubic meters"}, {"m\xC2\xB3", "cubic meters"},
                                                   {"km2", "square kilometers"}, {"km\xC2\xB2", "square kilometers"},
                                                   {"cm2", "square centimeters"}, {"cm\xC2\xB2", "square centimeters"},
                                                   {"mm2", "square millimeters"}, {"mm\xC2\xB2", "square millimeters"},
                                                   {"ft2", "square feet"}, {"km3", "cubic kilometers"},
                                                   {"km\xC2\xB3", "cubic kilometers"}})));
  // "9st 7lb": a weight in stone and pounds.
  if (!negative) {
    const Rule stones = numberMap(1, 99, 0, [](uint64_t v) { return words(v) + " stone"; });
    const Rule pounds = numberMap(0, 13, 0, [](uint64_t v) { return words(v) + (v == 1 ? " pound" : " pounds"); });
    alternatives.push_back(field("quantity", stones + erase("st") + erase(plus(blank())) + insert(" ") + pounds +
                                                 erase(accept("lb") | accept("lbs"))));
  }
  // "6'2\"", "5\u20326\u2033": a height in feet and inches.
  const Rule feet = numberMap(1, 9, 0, [](uint64_t n) { return words(n) + (n == 1 ? " foot" : " feet"); });
  const Rule inches = numberMap(0, 11, 0, [](uint64_t n) { return words(n) + (n == 1 ? " inch" : " inches"); });
  alternatives.push_back(field("quantity", feet + erase(accept("'") | accept("\xE2\x80\xB2")) + insert(" ") + inches +
                                               erase(accept("\"") | accept("''") | accept("\xE2\x80\xB3"))));
  // "10 kg/m", "5/hr": a measure or a number, per one unit.
  // "l/100 km": per hundred of a unit.
  Pairs perHundred;
  for (const auto& u : measureUnits()) {
    for (const auto& k : u.keys) perHundred.emplace_back(k, u.many);
  }
  const Rule perWord = (space + erase("/") + space + insert("per ")) | (erase(plus(blank())) + accept("per") + erase(plus(blank())) + insert(" "));
  // "W/m\u00b2K": heat passed per square meter and kelvin.
  for (const char* k : {"m\xC2\xB2K", "m2K"}) perUnit.emplace_back(k, "square meter kelvin");
  // "400 mg/day", "5 mg/kg/day", "2 tablets/week": per a span of time written out, after another
  // per too.
  Pairs perSpan;
  for (const char* k : {"day", "week", "month", "year", "night", "dose", "serving"}) perSpan.emplace_back(k, k);
  // "2 mg/d": a dose's day by its letter, only after the slash.
  perSpan.emplace_back("d", "day");
  const Rule perOne = perWord + ((stringMap(perUnit) + optional(insert(" ") + perWord + stringMap(perSpan))) | stringMap(perSpan));
  // Only after a unit: "87/100 in the mock" is a mark out of a hundred.
  const Rule perHundredOf = perWord + erase("100") + space + insert("hundred ") + stringMap(perHundred);
  const Rule measured = unionOf(alternatives);
  // "18\" long", "2.5\u2033 thick": the inch mark after a whole or decimal number, read with the word
  // of size after it (a straight quote after a number may close a quotation: "He said \"I am 60\"
  // then"), and between sides ("60\" x 72\"" sixty inches by seventy two inches); never per another
  // unit ("4'13\" per km" is a pace).
  const Rule inchQuote = erase(accept("\"") | accept("\xE2\x80\xB3"));
  std::vector<std::string> sizes;
  for (const char* w : {"long", "wide", "thick", "deep", "high", "tall", "across", "diameter", "apart", "square", "longer",
                        "wider", "thicker", "deeper", "higher", "taller", "shorter", "narrower", "thinner"}) {
    for (const auto& v : caseVariants(w)) sizes.push_back(v);
  }
  const Rule sizeWord = erase(plus(blank())) + insert(" ") + anyOfWords(sizes);
  // The word read with it costs as the word passed through would.
  alternatives.push_back(weighted((field("quantity", sign + one) + inchQuote + insert(" ") + field("units", insert("inch") + sizeWord)) |
                                      (field("quantity", sign + (many | decimalQuantity)) + inchQuote + insert(" ") +
                                       field("units", insert("inches") + sizeWord)),
                                  TokenWeights{}.word));
  const Rule inchSide = (one + inchQuote + insert(" inch")) | ((many | decimalQuantity) + inchQuote + insert(" inches"));
  const Rule anyTimes = times | (erase(plus(blank())) + erase(accept("x") | accept("X")) + insert(" by ") + erase(plus(blank())));
  alternatives.push_back(field("quantity", inchSide + anyTimes + inchSide + optional(anyTimes + inchSide)));
  // "4' x 8'", "8′ × 4′": the foot mark between sides, as the inch mark is.
  const Rule footMark = erase(accept("'") | accept("\xE2\x80\xB2"));
  const Rule footSide = (one + footMark + insert(" foot")) | ((many | decimalQuantity) + footMark + insert(" feet"));
  alternatives.push_back(field("quantity", footSide + anyTimes + footSide + optional(anyTimes + footSide)));
  // "32' long": the foot mark with the word of size after it, as the inch mark is read.
  alternatives.push_back(
      weighted((field("quantity", sign + one) + footMark + insert(" ") + field("units", insert("foot") + sizeWord)) |
                   (field("quantity", sign + (many | decimalQuantity)) + footMark + insert(" ") +
                    field("units", insert("feet") + sizeWord)),
               TokenWeights{}.word));
  alternatives.push_back(measured + insert(" ") + field("units", perOne | perHundredOf));
  alternatives.push_back(field("quantity", sign + compose(wholeIn, whole)) + insert(" ") + field("units", perOne));
  alternatives.push_back(field("quantity", compose(wholeIn, whole) + optimize(unionOf(adjectives))));
  alternatives.push_back(field("quantity", sign + one) + optimize(unionOf(dottedOne)));
  alternatives.push_back(field("quantity", quantity) + optimize(unionOf(dottedMany)));
  // "4\u00bd in. from", "3/4 in. pipe": the same dot after a mixed number or a fraction.
  alternatives.push_back(f.mixed + optimize(unionOf(dottedMany)));
  alternatives.push_back(f.simple + optimize(unionOf(dottedFraction)));
  return classToken("measure", optimize(unionOf(alternatives)), true);
}

// "f/2.8", "f/11": a lens's aperture, the number after the letter.
Rule aperture(const Readings& r) {
  const Rule stop = compose(repeat(digit(), 1, 2), r.plain) + optional(cross(".", " point ") + compose(digit(), r.digits));
  return nameToken(accept("f") | cross("F", "f")) + erase("/") + insert(" ") + classToken("cardinal", field("integer", stop), false);
}

// "a 5 MB limit", "an 8 hr day", "the 10 km run", "each 2.5-3 kg bag": a measure between a
// determiner and a noun says its unit in the singular, as the noun's adjective ("a five megabyte
// limit"); the tag asks the sentence for the noun. After "the", "this", "our" and the like the
// measure may be what was counted ("the 5 kg lost"): only before a noun.
// "12 m x 24 m", "2.5 cm x 10 cm": two sides, each with the same unit of length, one measure.
Rule sidesWithUnits(const Readings& r) {
  const Rule side = compose(nonZeroDigit() + repeat(digit(), 0, 3), r.withAnd);
  const Rule sideOrDecimal = side + optional(cross(".", " point ") + compose(repeat(digit(), 1, 2), r.digits));
  const Rule notOne = compose(difference(star(anyByte()), accept("1")), sideOrDecimal);
  const Rule times = erase(plus(blank())) + erase(accept("x") | accept("X")) + insert(" by ") + erase(plus(blank()));
  std::vector<Rule> bothSides;
  for (const auto& u : measureUnits()) {
    const std::string one = u.one;
    if (one != "millimeter" && one != "centimeter" && one != "meter" && one != "foot" && one != "inch" && one != "yard") continue;
    for (const auto& k : u.keys) {
      if (!std::isalpha(static_cast<unsigned char>(k.back()))) continue;
      // "72 in. x 40 in.": a dot after the first side's unit is the unit's; after the second, the
      // sentence decides.
      const Rule key = (k.size() == 1 && k != "m" ? erase(plus(blank())) : erase(star(blank()))) + erase(k);
      const Rule firstKey = key + optional(erase("."));
      const Rule first = (notOne + firstKey + insert(std::string(" ") + u.many)) |
                         (cross("1", "one") + firstKey + insert(std::string(" ") + u.one));
      bothSides.push_back(field("quantity", first + times + notOne) + key + insert(" ") + field("units", insert(u.many)) +
                          optional(erase(".") + weighted(insert(unitDot), -0.01f)));
    }
  }
  return classToken("measure", optimize(unionOf(bothSides)), true);
}

// "a 10x10 unit", "11x17 is double", "roughly 6 x 9 in and": two numbers joined by an x are a
// size's sides, "by" between them, and "in" after both is their unit. The sides alone ("2x8") and
// a product ("2 x 3 = 6") stay as written.
Rule sidesAlone(const Readings& r) {
  // Four digits a side are a screen's pixels, said otherwise ("1920x1080").
  const Rule side = compose(nonZeroDigit() + repeat(digit(), 0, 2), r.withAnd) +
                    optional(cross(".", " point ") + compose(repeat(digit(), 1, 2), r.digits));
  const Rule x = accept("x") | accept("X") | accept("\xC3\x97");
  const Rule by = (erase(x) | erase(plus(blank()) + x + plus(blank()))) + insert(" by ");
  const Rule inches = erase(plus(blank()) + accept("in")) + insert(" ") + field("units", insert("inches"));
  return (classToken("cardinal", field("integer", side + by + side), false) |
          classToken("measure", field("quantity", side + by + side) + inches, true)) +
         insert(beforeMore);
}

Rule measureBeforeNoun(const Readings& r) {
  const Rule grouped = compose(nonZeroDigit() + repeat(digit(), 0, 2) + accept(",") + repeat(digit(), 3, 3), groupedDigits(","));
  const Rule fraction = cross(".", " point ") + compose(repeat(digit(), 1, 3), r.digits);
  // "a 0.5 mm tip", "the 0.7L engine": below one too.
  // "a 1/2 in. bit", "the \u00be\" pipe": a half, a quarter, three quarters, as "a half inch bit" is said.
  const Rule part = stringMap({{"1/2", "half"}, {"\xC2\xBD", "half"}, {"1/4", "quarter"}, {"\xC2\xBC", "quarter"},
                               {"3/4", "three quarter"}, {"\xC2\xBE", "three quarter"}});
  // "a 5 1/2\" board", "a 5-1/2\" board", "a 2\u00bd in. pipe": a whole number and a part, "and" between.
  const Rule mixedPart =
      ((erase(" ") | erase("-")) + stringMap({{"1/2", "a half"}, {"1/4", "a quarter"}, {"3/4", "three quarter"}})) |
      (erase(optional(accept(" "))) +
       stringMap({{"\xC2\xBD", "a half"}, {"\xC2\xBC", "a quarter"}, {"\xC2\xBE", "three quarter"}}));
  const Rule mixed = compose(nonZeroDigit() + repeat(digit(), 0, 2), r.withAnd) + insert(" and ") + mixedPart;
  const Rule amount = ((compose(nonZeroDigit() + repeat(digit(), 0, 5), r.withAnd) | compose(grouped, r.withAnd)) +
                       optional(fraction)) |
                      (cross("0", "zero") + fraction) | part | weighted(mixed, -0.05f);
  const Rule dash = erase(star(accept(" ")) + (accept("-") | accept("\xE2\x80\x93")) + star(accept(" ")));
  // "a 1.2 x 1.2 m tent": two sides of one unit, "by" between them.
  const Rule by = erase((plus(blank()) + (accept("x") | accept("X") | accept("\xC3\x97")) + plus(blank())) | accept("x") | accept("X")) +
                 insert(" by ");
  const Rule quantity = amount + optional(((dash + insert(" to ")) | accept(" to ") | by) + amount);
  std::vector<Rule> units, ratings;
  for (const auto& u : measureUnits()) {
    for (const auto& k : u.keys) {
      if (isWordUnit(k)) continue;
      // "a 50m pool", "the 2h drive": glued letters as in measure.
      const bool letter =
          k.size() == 1 && std::isalpha(static_cast<unsigned char>(k[0])) && k != "m" && k != "l" && k != "h";
      units.push_back((letter ? erase(plus(blank())) : erase(star(blank()))) + erase(k) + insert(" ") +
                      field("units", insert(u.one)));
      if (slashPair(u.one) == SlashPair::either) {
        ratings.push_back(erase(star(blank())) + erase(k) + insert(" ") + field("units", insert(u.one)));
      }
    }
  }
  // "a 1/4 in hole", "the 3/4 in pipe": a half or a quarter before "in" is of an inch here too (the
  // noun after it is checked).
  const Rule halfInch =
      field("quantity", part) + erase(plus(blank()) + accept("in")) + insert(" ") + field("units", insert("inch"));
  // "a 500g pack" ("a 5g network" is a generation).
  const Rule grams = field("quantity", compose(difference(inputSide(quantity), anyOf("23456")), quantity)) +
                     erase("g") + insert(" ") + field("units", insert("gram"));
  // "a 55\" screen", "a 32 A supply", "a 12 V battery": an inch mark, and the capitals of
  // electrical units, which stand alone for a label elsewhere ("Grade 5 A").
  units.push_back(erase(accept("\"") | accept("\xE2\x80\xB3")) + insert(" ") + field("units", insert("inch")));
  // "a 32' boat", "a 6\u2032 fence": the foot mark as well.
  units.push_back(erase(accept("'") | accept("\xE2\x80\xB2")) + insert(" ") + field("units", insert("foot")));
  // "in" is a word; with its dot it is the inch ("a 2 in. pipe").
  units.push_back(erase(plus(blank())) + erase("in.") + insert(" ") + field("units", insert("inch")));
  for (const auto& [k, one] : Pairs{{"V", "volt"}, {"W", "watt"}}) {
    ratings.push_back(erase(star(blank())) + erase(k) + insert(" ") + field("units", insert(one)));
  }
  for (const auto& [k, one] : Pairs{{"V", "volt"}, {"A", "amp"}, {"W", "watt"}}) {
    units.push_back(erase(plus(blank())) + erase(k) + insert(" ") + field("units", insert(one)));
  }
  // Glued: "a 3V CR2032 battery", "a 60W bulb" ("5A" may be a room's number).
  // "a 2L bottle", "the 2.0L turbo" too.
  for (const auto& [k, one] : Pairs{{"V", "volt"}, {"W", "watt"}, {"L", "liter"}}) {
    units.push_back(erase(k) + insert(" ") + field("units", insert(one)));
  }
  const Rule article = nameToken(anyOfWords({"a", "an", "A", "An"}));
  std::vector<std::string> determiners;
  // Counting words and quantifiers determine too: "One 2.5 L tin", "two 5 kg bags", "All 12\" singles".
  for (const char* w :
       {"the", "this", "that", "these", "those", "each", "every", "our", "its", "my", "your", "his", "her", "their",
        "any", "another", "all", "both", "some", "no", "which", "what", "whose", "either", "neither", "one", "two",
        "three", "four", "five", "six", "seven", "eight", "nine", "ten", "twelve",
        // A price's measure: "\u00a318 per 20kg bag".
        "per",
        // An offer's adjective: "New 15 lb reactive ball", "used 40 gal tank".
        "new", "used", "spare"}) {
    for (const auto& v : caseVariants(w)) determiners.push_back(v);
  }
  // "a 0.5s delay": seconds glued to a decimal ("the 1990s" is a decade).
  const Rule gluedSeconds = field("quantity", (compose(nonZeroDigit() + repeat(digit(), 0, 3), r.withAnd) | cross("0", "zero")) + fraction) +
                            erase("s") + insert(" ") + field("units", insert("second"));
  // "a 9'2\" longboard": feet and inches before a noun, as an adjective ("nine foot two inch"; "a
  // 6'0\" fence" six foot).
  const Rule feetAndInches =
      field("quantity", numberMap(1, 9, 0, [](uint64_t n) { return words(n) + " foot"; }) + erase(accept("'") | accept("\xE2\x80\xB2")) +
                            ((insert(" ") + numberMap(1, 11, 0, [](uint64_t n) { return words(n) + " inch"; })) | erase("0")) +
                            erase(accept("\"") | accept("''") | accept("\xE2\x80\xB3")));
  // "a 3' x 8' banner", "a 2\" x 4\" board": sides each with its mark, "by" between them.
  const auto side = [&](const char* one) {
    return (amount +
            erase(accept(one[0] == 'f' ? "'" : "\"") | accept(one[0] == 'f' ? "\xE2\x80\xB2" : "\xE2\x80\xB3")) +
            insert(std::string(" ") + one));
  };
  // "a 12/24V system", "a 110/240 V charger": one rating or the other, as alone.
  const Rule fromFive = compose(anyOf("56789") | (nonZeroDigit() + plus(digit())), r.withAnd);
  const Rule eitherRating =
      field("quantity", fromFive + erase("/") + insert(" or ") + fromFive) + optimize(unionOf(ratings));
  const Rule markedSides = field("quantity", (side("foot") + by + side("foot")) | (side("inch") + by + side("inch")));
  // "a 31lb 8oz carp", "a 7 lb 3 oz baby": pounds and ounces, both in the singular.
  const Rule poundsAndOunces = field("quantity", amount + erase(star(blank()) + (accept("lb") | accept("lbs"))) +
                                                     insert(" pound") + erase(plus(blank())) + insert(" ") +
                                                     compose(nonZeroDigit() + optional(digit()), r.withAnd)) +
                               erase(star(blank()) + accept("oz")) + insert(" ") + field("units", insert("ounce"));
  const Rule measured = erase(plus(blank())) + insert(" ") +
                        classToken("measure",
                                   (field("quantity", quantity) + optimize(unionOf(units))) | halfInch | grams |
                                       gluedSeconds | feetAndInches | markedSides | poundsAndOunces | eitherRating,
                                   true);
  // "a 50 mm f/1.8 lens": a lens's aperture after its length, the noun after both.
  const Rule lens = optional(erase(plus(blank())) + insert(" ") + aperture(r));
  // Before a code's reading too: "a 3V CR2032 battery".
  // "the 600 W LED light", "a 12 V DC motor": before capitals too, read with them here (a check of
  // the word after costs the whole sentence's automaton more).
  const Rule capitals = weighted(erase(plus(blank())) + insert(" ") + nameToken(repeat(byteRange('A', 'Z'), 2, 5)), TokenWeights{}.word);
  return (article + measured + lens + insert(beforeWord)) | (article + measured + insert(beforeReading)) |
         ((article | nameToken(anyOfWords(determiners))) + measured + capitals) |
         (nameToken(anyOfWords(determiners)) + measured + insert(beforeNoun));
}

// "by 4 m swells", "work 12 hr shifts", "in 2.5 lb jars": with no determiner before it, a measure
// before a plural noun is the noun's adjective too, its unit in the singular. A weight or a
// volume may be what was bought ("5 kg apples"): only before what holds or is weighed so.
Rule measureBeforePlural(const Readings& r) {
  const Rule fraction = cross(".", " point ") + compose(repeat(digit(), 1, 3), r.digits);
  const Rule amount = (compose(nonZeroDigit() + repeat(digit(), 0, 4), r.withAnd) + optional(fraction)) |
                      (cross("0", "zero") + fraction);
  const Rule dash = erase(star(accept(" ")) + (accept("-") | accept("\xE2\x80\x93")) + star(accept(" ")));
  // "3 x 500g packs", "6 \u00d7 330 ml cans": so many times the measure, the noun's adjective still.
  const Rule times = compose(nonZeroDigit() + optional(digit()), r.withAnd) +
                     erase(plus(blank()) + (accept("x") | accept("X") | accept("\xC3\x97")) + plus(blank())) +
                     insert(" times ");
  const Rule quantity =
      field("quantity", optional(times) + amount + optional(((dash + insert(" to ")) | accept(" to ")) + amount));
  const std::vector<std::string> held = {"milligram", "gram",       "kilogram",   "pound",     "ounce",
                                         "ton",       "milliliter", "centiliter", "deciliter", "liter",
                                         "gallon",    "quart",      "fluid ounce"};
  // Said alike either way, or no adjective: a share, a temperature, a count of points.
  const std::vector<std::string> skipped = {"percent", "per mille", "volume",    "GSM",        "p s i",
                                            "point",   "stitch",    "page",      "tablespoon", "teaspoon",
                                            "kelvin",  "hertz",     "horsepower"};
  std::vector<Rule> counted, heldUnits;
  for (const auto& u : measureUnits()) {
    const std::string one = u.one;
    if (std::find(skipped.begin(), skipped.end(), one) != skipped.end() || one.find("degree") != std::string::npos ||
        one.find("per liter") != std::string::npos || one.find("per milliliter") != std::string::npos) {
      continue;
    }
    const bool isHeld = std::find(held.begin(), held.end(), one) != held.end();
    for (const auto& k : u.keys) {
      if (isWordUnit(k)) continue;
      // A glued "m" before a plural is millions ("1.5m users").
      const bool letter = k.size() == 1 && std::isalpha(static_cast<unsigned char>(k[0])) && k != "l" && k != "h";
      (isHeld ? heldUnits : counted)
          .push_back((letter ? erase(plus(blank())) : erase(star(blank()))) + erase(k) + insert(" ") +
                     field("units", insert(one)));
    }
  }
  // "9 V batteries", "60W bulbs", "2L bottles": the capitals of volts and watts, and a liter's.
  for (const auto& [k, one] : Pairs{{"V", "volt"}, {"W", "watt"}}) {
    counted.push_back(erase(star(blank())) + erase(k) + insert(" ") + field("units", insert(one)));
  }
  heldUnits.push_back(erase("L") + insert(" ") + field("units", insert("liter")));
  // "3\" screws", "8' boards": the inch and foot marks.
  counted.push_back(erase(accept("\"") | accept("\xE2\x80\xB3")) + insert(" ") + field("units", insert("inch")));
  counted.push_back(erase(accept("'") | accept("\xE2\x80\xB2")) + insert(" ") + field("units", insert("foot")));
  // "500g bags" ("5g phones" is a generation).
  const Rule grams = compose(difference(inputSide(quantity), anyOf("23456")), quantity) + erase("g") + insert(" ") +
                     field("units", insert("gram"));
  return (classToken("measure", quantity + optimize(unionOf(counted)), true) + insert(beforeCounted)) |
         (classToken("measure", (quantity + optimize(unionOf(heldUnits))) | grams, true) + insert(beforeHeld));
}

// "1 day per mm", "fees per kg": a unit's symbol after "per" with no number before it is said
// whole, one of it ("per cent" and words stay).
Rule perSymbol() {
  Pairs symbols;
  for (const auto& u : measureUnits()) {
    for (const auto& k : u.keys) {
      const bool letter = k.size() == 1 && k != "m" && k != "g" && k != "h" && k != "l" && k != "L";
      if (isWordUnit(k) || letter || k == u.one) continue;
      symbols.emplace_back(k, u.one);
    }
  }
  const Rule gap = erase(plus(blank())) + insert(" ");
  return nameToken(anyCaseOfWords({"per"})) + gap + nameToken(stringMap(symbols) + star(anyOf(",.;:!?)")));
}

// "a 5/16 in drill", "3/8 in bolts": a ruler's fraction before "in" and a noun is of an inch, as
// with its mark ("5/16 in the bowl" stays a date and the word).
Rule inchFractionBeforeNoun(const Readings& r) {
  const Rule part = compose(anyOfWords(rulerParts()), fractionReadings(r, false).simple);
  return classToken("measure",
                    part + erase(plus(blank()) + accept("in")) + insert(" ") + field("units", insert("of an inch")),
                    true) +
         insert(beforeNoun);
}

// "a 1/2-inch chain", "a 3/4-in pipe", "the 1/4-mile track", "a 1 1/2-hour drive": a fraction
// hyphened to a unit is the noun's adjective, said as a part ("half-inch", "three-quarter-inch",
// "three-eighths-inch"), a whole number before it joined with "and".
Rule fractionHyphenUnit(const Readings& r) {
  std::vector<std::pair<int, int>> parts;
  for (int den : {2, 3, 4, 5, 6, 8, 10, 12, 16, 32, 64}) {
    for (int num = 1; num < den; ++num) {
      if (std::gcd(num, den) == 1) parts.emplace_back(num, den);
    }
  }
  const auto said = [](int num, int den, bool afterWhole) {
    if (num == 1 && den == 2) return std::string(afterWhole ? "a half" : "half");
    if (num == 1 && den == 4) return std::string(afterWhole ? "a quarter" : "quarter");
    if (num == 3 && den == 4) return std::string("three-quarter");
    // One compound: "five-thirty-seconds-inch".
    std::string part = tn::en::number_to_ordinal_words(den) + (num > 1 ? "s" : "");
    std::replace(part.begin(), part.end(), ' ', '-');
    return words(static_cast<uint64_t>(num)) + "-" + part;
  };
  const std::vector<std::tuple<std::string, int, int>> vulgar = {
      {"\xC2\xBD", 1, 2},     {"\xC2\xBC", 1, 4},     {"\xC2\xBE", 3, 4},
      {"\xE2\x85\x93", 1, 3}, {"\xE2\x85\x94", 2, 3}, {"\xE2\x85\x9B", 1, 8},
      {"\xE2\x85\x9C", 3, 8}, {"\xE2\x85\x9D", 5, 8}, {"\xE2\x85\x9E", 7, 8}};
  Pairs alone, afterWhole, vulgarAlone, vulgarAfterWhole;
  for (const auto& [num, den] : parts) {
    const std::string written = std::to_string(num) + "/" + std::to_string(den);
    alone.emplace_back(written, said(num, den, false));
    afterWhole.emplace_back(written, said(num, den, true));
  }
  for (const auto& [sign, num, den] : vulgar) {
    vulgarAlone.emplace_back(sign, said(num, den, false));
    vulgarAfterWhole.emplace_back(sign, said(num, den, true));
  }
  // Units written whole, kept as written; and written short, said whole.
  std::vector<std::string> written;
  for (const char* w :
       {"inch",       "foot",       "yard",      "mile",      "meter",    "metre",      "centimeter", "centimetre",
        "millimeter", "millimetre", "kilometer", "kilometre", "second",   "minute",     "hour",       "day",
        "week",       "month",      "year",      "cup",       "teaspoon", "tablespoon", "pint",       "quart",
        "gallon",     "liter",      "litre",     "ounce",     "pound",    "ton",        "tonne",      "acre",
        "dozen",      "point",      "size",      "length",    "price",    "turn"}) {
    for (const auto& v : caseVariants(w)) written.push_back(v);
  }
  const Rule unit = anyOfWords(written) | stringMap({{"in", "inch"},
                                                     {"ft", "foot"},
                                                     {"yd", "yard"},
                                                     {"mi", "mile"},
                                                     {"mm", "millimeter"},
                                                     {"cm", "centimeter"},
                                                     {"km", "kilometer"},
                                                     {"sec", "second"},
                                                     {"min", "minute"},
                                                     {"hr", "hour"},
                                                     {"tsp", "teaspoon"},
                                                     {"tbsp", "tablespoon"},
                                                     {"qt", "quart"},
                                                     {"gal", "gallon"},
                                                     {"oz", "ounce"},
                                                     {"lb", "pound"},
                                                     {"kg", "kilogram"}});
  const Rule whole = compose(nonZeroDigit() + repeat(digit(), 0, 2), r.withAnd) + insert(" and ");
  const Rule simple = (stringMap(alone) | stringMap(vulgarAlone)) + accept("-");
  const Rule mixed = whole +
                     (((erase(" ") | erase("-")) + stringMap(afterWhole)) |
                      (erase(optional(accept(" "))) + stringMap(vulgarAfterWhole))) +
                     cross("-", " ");
  // "a 3/4-inch-thick slab": the words hyphened after it go with it, as written.
  const Rule more = star(accept("-") + plus(byteRange('a', 'z')));
  return classToken("measure", field("quantity", (simple | mixed) + unit + more), true);
}

// "at 8.00", "until 5.30", "from 9.15 to 10.45": after a word of time, hours to 23, a dot and
// minutes are a time of day, read as one with a colon is; a price's or a rate's words after it
// keep the decimal (see englishSentence).
Rule dottedTimeAfterCue(const Rule& clock) {
  const Rule dotted = (optional(accept("0") | accept("1")) + digit()) | (accept("2") + anyOf("0123"));
  const Rule time = compose(dotted + cross(".", ":") + anyOf("012345") + digit(), clock);
  const Rule gap = erase(plus(blank())) + insert(" ");
  const Rule cue = nameToken(
      anyCaseOfWords({"at", "from", "until", "till", "by", "before", "after", "opens", "open", "opening", "starts",
                      "start", "starting", "closes", "close", "closing", "begins", "ends", "finishes"}));
  const Rule to = (gap + nameToken(anyOfWords({"to", "till", "until", "and"})) + gap) |
                  (erase(optional(accept(" ")) + (accept("-") | accept("\xE2\x80\x93")) + optional(accept(" "))) +
                   insert(" ") + nameToken(insert("to")) + insert(" "));
  return cue + gap + time + optional(to + time) + insert(notBeforePrice);
}

// "on 16 pt stock", "in 12pt type": before a word of paper or type "pt" is a printer's point,
// the noun's adjective ("pt" alone may be a pint).
Rule printersPoints(const Readings& r) {
  const Rule fraction = cross(".", " point ") + compose(digit(), r.digits);
  const Rule amount = (compose(nonZeroDigit() + repeat(digit(), 0, 2), r.withAnd) + optional(fraction)) |
                      (cross("0", "zero") + fraction);
  std::vector<std::string> printed;
  for (const char* w :
       {"stock",   "paper",     "card",  "cardstock", "board", "font", "fonts",  "type",   "typeface", "text",
        "letters", "lettering", "print", "line",      "lines", "rule", "border", "stroke", "cover",    "covers"}) {
    for (const auto& v : caseVariants(w)) printed.push_back(v);
  }
  return classToken("measure",
                    field("quantity", amount) + erase(star(blank()) + accept("pt")) + insert(" ") +
                        field("units", insert("point")),
                    true) +
         erase(plus(blank())) + insert(" ") + nameToken(anyOfWords(printed));
}

// "on 16.5 mm track", "35mm film", "with 2 in pipe": a length before a singular noun of a thing made
// to a size is the noun's adjective, its unit in the singular (a plural noun is measureBeforePlural's).
Rule lengthBeforeAThing(const Readings& r) {
  const Rule fraction = cross(".", " point ") + compose(repeat(digit(), 1, 2), r.digits);
  const Rule amount = (compose(nonZeroDigit() + repeat(digit(), 0, 3), r.withAnd) + optional(fraction)) |
                      (cross("0", "zero") + fraction);
  std::vector<Rule> units;
  for (const auto& u : measureUnits()) {
    const std::string one = u.one;
    if (one != "millimeter" && one != "centimeter" && one != "meter" && one != "inch" && one != "foot") continue;
    for (const auto& k : u.keys) {
      const bool spaced = isWordUnit(k) || (k.size() == 1 && k != "m");
      units.push_back((spaced ? erase(plus(blank())) : erase(star(blank()))) + erase(k) + insert(" ") +
                      field("units", insert(one)));
    }
  }
  const Rule things =
      anyOfWords({"track",   "film",  "pipe",    "pipework", "tubing",     "tube", "hose",  "cable",   "wire",
                  "rope",    "cord",  "thread",  "yarn",     "ribbon",     "tape", "strap", "webbing", "chain",
                  "plywood", "board", "drywall", "glass",    "tile",       "bolt", "screw", "nail",    "dowel",
                  "rod",     "rail",  "plate",   "mesh",     "insulation", "foam", "lens",  "barrel",  "gauge"});
  // "fed with 50 \u03a9 coax", "a pair of 8 ohm speakers", "12 V supply": an electrical rating
  // before what is made to it.
  std::vector<Rule> ratings;
  for (const auto& u : measureUnits()) {
    const std::string one = u.one;
    if (one != "ohm" && one != "kilohm" && one != "volt" && one != "millivolt" && one != "kilovolt" && one != "watt" &&
        one != "kilowatt" && one != "milliampere")
      continue;
    for (const auto& k : u.keys) {
      const bool spaced = isWordUnit(k) || k.size() == 1 || k == "ohm" || k == "ohms";
      ratings.push_back((spaced ? erase(plus(blank())) : erase(star(blank()))) + erase(k) + insert(" ") +
                        field("units", insert(one)));
    }
  }
  ratings.push_back(erase(plus(blank())) + erase("A") + insert(" ") + field("units", insert("amp")));
  // "on 12 lb line", "6 lb fluorocarbon", "4 lb test": a line's breaking strain.
  std::vector<Rule> strains;
  for (const auto& [k, one] : Pairs{{"lb", "pound"}, {"lbs", "pound"}, {"kg", "kilogram"}}) {
    strains.push_back(erase(star(blank())) + erase(k) + insert(" ") + field("units", insert(one)));
  }
  const Rule lines = anyOfWords(
      {"line", "braid", "mono", "monofilament", "fluorocarbon", "leader", "tippet", "test", "hooklength", "mainline"});
  const Rule rated =
      anyOfWords({"coax",    "feedline",    "feeder", "line",    "load",        "dummy",      "resistor",  "resistors",
                  "speaker", "speakers",    "driver", "drivers", "supply",      "supplies",   "battery",   "batteries",
                  "bulb",    "bulbs",       "lamp",   "lamps",   "motor",       "motors",     "amplifier", "heater",
                  "charger", "adapter",     "panel",  "panels",  "transformer", "fuse",       "fuses",     "circuit",
                  "system",  "outlet",      "socket", "cable",   "wire",        "headphones", "element",   "inverter",
                  "rig",     "transmitter", "radio"});
  // "a 13A socket", "6A MCB": an amp's capital glued to its number before a fitting it rates
  // ("Room 5A", "seat 32A" keep the letter).
  const Rule fittings = anyOfWords({"socket",   "sockets", "plug",     "plugs",   "fuse",     "fuses",  "breaker",
                                    "breakers", "circuit", "circuits", "MCB",     "MCBs",     "RCBO",   "RCBOs",
                                    "RCD",      "outlet",  "outlets",  "spur",    "isolator", "switch", "supply",
                                    "radial",   "cable",   "charger",  "adapter", "adaptor",  "rating", "lead"});
  const Rule gluedAmps =
      classToken("measure", field("quantity", amount) + erase("A") + insert(" ") + field("units", insert("amp")), true);
  return (classToken("measure", field("quantity", amount) + optimize(unionOf(units)), true) + erase(plus(blank())) +
          insert(" ") + nameToken(things + star(anyOf(",.;:!?)")))) |
         (gluedAmps + erase(plus(blank())) + insert(" ") + nameToken(fittings + star(anyOf(",.;:!?)")))) |
         (classToken("measure", field("quantity", amount) + optimize(unionOf(ratings)), true) + erase(plus(blank())) +
          insert(" ") + nameToken(rated + star(anyOf(",.;:!?)")))) |
         (classToken("measure", field("quantity", amount) + optimize(unionOf(strains)), true) + erase(plus(blank())) +
          insert(" ") + nameToken(lines + star(anyOf(",.;:!?)"))));
}

// "at 22 V and 180 A", "rated 13 A": a volt's or an amp's capital after a number is the unit where
// the word before the number measures (a preposition, a conjunction, a rating); elsewhere the
// capital may be a label ("Grade 5 A", "Room 12 A").
Rule electricalAfterCue(const Readings& r) {
  const Rule grouped = compose(nonZeroDigit() + repeat(digit(), 0, 2) + accept(",") + repeat(digit(), 3, 3), groupedDigits(","));
  const Rule whole = compose(nonZeroDigit() + repeat(digit(), 0, 5), r.withAnd) | compose(grouped, r.withAnd);
  const Rule fraction = cross(".", " point ") + compose(repeat(digit(), 1, 3), r.digits);
  const Rule one = cross("1", "one");
  const Rule many = compose(difference(nonZeroDigit() + repeat(digit(), 0, 5), accept("1")), r.withAnd) |
                    compose(grouped, r.withAnd) | ((whole | cross("0", "zero")) + fraction);
  std::vector<std::string> cues;
  for (const char* w : {"at", "of", "to", "and", "or", "from", "than", "about", "around", "over", "under", "below", "above",
                        "with", "rated", "max", "maximum", "min", "minimum", "nominal", "approximately", "approx", "only",
                        "just", "between", "is", "are", "was", "were", "be", "draws", "draw", "drawing", "delivers",
                        "supplies", "takes", "needs", "uses"}) {
    for (const auto& v : caseVariants(w)) cues.push_back(v);
  }
  // Watts after words that never lead to a street's number ("at 100 W Main St" is an address).
  std::vector<std::string> wattCues = {"x", "X", "\xC3\x97"};
  for (const char* w : {"of", "than", "about", "over", "under", "below", "above", "with", "rated", "max", "maximum",
                        "nominal", "approximately", "only", "just", "is", "are", "was", "were", "be", "draws", "draw",
                        "delivers", "delivering", "uses", "needs"}) {
    for (const auto& v : caseVariants(w)) wattCues.push_back(v);
  }
  const auto said = [&](const std::vector<std::tuple<std::string, std::string, std::string>>& table,
                        bool glued = false) {
    std::vector<Rule> units;
    for (const auto& [k, oneSaid, manySaid] : table) {
      const Rule key = (glued ? erase(star(blank())) : erase(plus(blank()))) + erase(k) + insert(" ");
      units.push_back(field("quantity", one) + key + field("units", insert(oneSaid)));
      units.push_back(field("quantity", many) + key + field("units", insert(manySaid)));
    }
    return classToken("measure", unionOf(units), true);
  };
  std::vector<std::string> gluedAmpCues, ampVerbs;
  for (const char* w : {"rated", "draws", "draw", "drawing", "delivers", "supplies", "max", "maximum", "nominal",
                        "than", "over", "under", "below", "above", "approximately", "approx"}) {
    for (const auto& v : caseVariants(w)) gluedAmpCues.push_back(v);
  }
  for (const char* w : {"trip", "trips", "tripped", "tripping", "rated", "fused", "limited", "capped", "set", "charge",
                        "charges", "charging", "charged", "runs", "running", "peaks", "peaked", "blew", "blows"}) {
    for (const auto& v : caseVariants(w)) ampVerbs.push_back(v);
  }
  const Rule gap = erase(plus(blank())) + insert(" ");
  // "2 x 100 W", "4 \u00d7 12 V": so many times the measure.
  const Rule count = classToken("cardinal", field("integer", compose(nonZeroDigit() + optional(digit()), r.withAnd)), false);
  const Rule times = nameToken(cross("x", "times") | cross("X", "times") | cross("\xC3\x97", "times"));
  const Rule all = said({{"V", "volt", "volts"}, {"A", "amp", "amps"}, {"W", "watt", "watts"}});
  // "panels at 400 W each", "fans on 12 V only": after any word in lower case, a volt's or a watt's
  // capital before no capital is the unit ("at 100 W Main St" is an address; "Grade 5 A" a label).
  // "Running 100 W into": a verb may open the sentence ("Route 9 W" is a road's way).
  const Rule lower = nameToken(plus(byteRange('a', 'z')) |
                               (byteRange('A', 'Z') + plus(byteRange('a', 'z')) + (accept("ing") | accept("ed"))));
  // After a determiner a measure is a noun's adjective ("a 3V cell"), read before nouns.
  const Rule notDeterminer = nameToken(difference(
      plus(byteRange('a', 'z')),
      anyOfWords({"a",   "an",   "the",  "this", "that", "these", "those", "each", "every", "any", "another",
                  "all", "both", "some", "no",   "our",  "my",    "your",  "his",  "her",   "its", "their"})));
  return (nameToken(anyOfWords(cues)) + gap + said({{"V", "volt", "volts"}, {"A", "amp", "amps"}})) |
         (nameToken(anyOfWords(wattCues)) + gap + said({{"W", "watt", "watts"}}, true)) |
         (count + gap + times + gap + all) |
         (lower + gap + said({{"V", "volt", "volts"}, {"W", "watt", "watts"}}) + insert(notBeforeCapital)) |
         // "runs on 24V", "a 12V": a volt's capital glued to its number too ("exit 9W" may be a road).
         (notDeterminer + gap + said({{"V", "volt", "volts"}}, true) + insert(notBeforeCapital)) |
         // "tripped at 32A", "rated 13A", "up to 16A": an amp's capital glued to its number only after
         // a word of current ("meet at 12A", "seat 32A" are a gate's and a seat's).
         (((nameToken(anyOfWords(gluedAmpCues)) + gap) |
           (nameToken(anyOfWords(ampVerbs)) + gap + nameToken(accept("at")) + gap) |
           (nameToken(anyCaseOfWords({"up"})) + gap + nameToken(accept("to")) + gap)) +
          said({{"A", "amp", "amps"}}, true) + insert(notBeforeCapital));
}

// "a $14.2 million budget", "a $5 fee", "an \u20ac80 ticket": an amount between an article and a
// noun says its currency in the singular, as the noun's adjective; the tag asks the sentence for
// the noun.
Rule moneyBeforeNoun(const Readings& r) {
  const Rule grouped = compose(nonZeroDigit() + repeat(digit(), 0, 2) + accept(",") + repeat(digit(), 3, 3), groupedDigits(","));
  const Rule whole = compose(nonZeroDigit() + repeat(digit(), 0, 5), r.money) | compose(grouped, r.money);
  Pairs scales;
  for (const char* w : {"thousand", "million", "billion", "trillion"}) scales.emplace_back(w, w);
  for (const auto& [letter, w] : Pairs{{"k", "thousand"}, {"K", "thousand"}, {"m", "million"}, {"M", "million"},
                                       {"mn", "million"}, {"b", "billion"}, {"B", "billion"}, {"bn", "billion"}}) {
    scales.emplace_back(letter, w);
  }
  const Rule scaled = compose(nonZeroDigit() + repeat(digit(), 0, 2), r.plain) +
                      optional(cross(".", " point ") + compose(repeat(digit(), 1, 2), r.digits)) +
                      erase(star(blank())) + insert(" ") + stringMap(scales);
  std::vector<Rule> amounts;
  for (const Currency& c : currencies()) {
    for (const auto& b : c.before) {
      amounts.push_back(erase(b) + field("quantity", whole | scaled) + insert(" ") + field("units", insert(c.majorOne)));
    }
  }
  const Rule amount = classToken("measure", optimize(unionOf(amounts)), true);
  const Rule gap = erase(plus(blank())) + insert(" ");
  // After "the" the amount may be what was counted ("the $5 raised"): only before a noun.
  return (nameToken(anyOfWords({"a", "an", "A", "An"})) + gap + amount + insert(beforeWord)) |
         (nameToken(anyOfWords({"the", "The"})) + gap + amount + insert(beforeNoun));
}

// --- electronic addresses -------------------------------------------------------------------

const std::vector<std::string> kProtocolWords = {"http", "https", "www", "ftp"};
const std::vector<std::string> kGenericDomains = {"com", "org", "net", "edu", "gov",
                                                  "mil", "int", "info", "biz", "io"};
const std::vector<std::string> kCountryDomains = {
    "de", "fr", "it", "sm", "uk", "us", "ca", "au", "jp", "cn", "ru", "es", "nl", "se", "no", "fi", "dk", "pl",
    "br", "in", "mx", "kr", "ch", "at", "be", "pt", "gr", "ie", "cz", "hu", "ro", "tr", "za", "nz", "sg", "hk"};
const std::vector<std::string> kBrands = {"nvidia", "cuda", "dgx", "rtx", "basepod"};
const std::vector<std::string> kFileTypesUpper = {"html", "htm", "xml", "css", "json", "php", "asp", "sql"};
// Words found run together in addresses ("earlyaccess").
const std::vector<std::string> kAddressWords = {"drive",   "sim",  "early",      "access",   "program", "rtx",
                                                "developer", "basepod", "cuda", "cv", "enterprise", "services",
                                                "nvidia",  "dgx",  "pro",        "help"};

bool contains(const std::vector<std::string>& list, const std::string& word) {
  return std::find(list.begin(), list.end(), word) != list.end();
}

// One run of letters of an address label, any case in. `address`: an e-mail or a web address
// (brands in capitals, run-together words split); `top`: the last label of a host name.
Rule addressLetters(bool address, bool top) {
  std::vector<std::pair<std::string, std::string>> special = {{"jpg", "jpeg"}};
  const auto add = [&special](const std::string& w, const std::string& reading) {
    for (const auto& [k, v] : special) {
      if (k == w) return;
    }
    special.emplace_back(w, reading);
  };
  for (const auto& w : kProtocolWords) add(w, ascii_upper(w));
  if (address) {
    for (const auto& w : kBrands) add(w, ascii_upper(w));
  }
  for (const auto& w : kCountryDomains) add(w, address || top ? ascii_upper(w) : w);
  if (top) {
    for (const auto& w : kGenericDomains) add(w, w);
  }
  Rule specials = stringMap(special);
  if (address && !top) {
    std::vector<std::pair<std::string, std::string>> parts;
    for (const auto& w : kAddressWords) parts.emplace_back(w, contains(kBrands, w) ? ascii_upper(w) : w);
    const Rule part = stringMap(parts);
    specials = specials | (part + plus(insert(" ") + part));
  }
  const Rule lowerRun = plus(byteRange('a', 'z'));
  const Rule others = difference(lowerRun, inputSide(specials));
  const Rule plain = top && address ? compose(others, toUpper()) : others;
  return optimize(compose(caseFold(), specials | plain));
}

Rule addressSymbol() {
  return stringMap({{"&", "ampersand"}, {"+", "plus"}, {"-", "dash"}, {"_", "underscore"}, {"~", "tilde"}});
}

Rule digitWord() { return spellDigits({unitWords().begin(), unitWords().begin() + 10}, " "); }

// A label: runs of letters, digits said one by one and a few symbols, a space between pieces.
Rule addressLabel(bool address, bool top) {
  const Rule letters = addressLetters(address, top);
  const Rule other = digit() | anyOf("&+-_~");
  // Other marks in a web address ("?q=x") are not said.
  const Rule one = compose(other, digitWord() | addressSymbol()) | erase(anyOf("?=#%!,;()[]'*$|^{}<>"));
  const Rule sp = insert(" ");
  const Rule tail = star(sp + one + optional(sp + letters));
  Rule label = (letters + tail) | (one + optional(sp + letters) + tail);
  if (top) label = letters | compose(difference(inputSide(label), plus(letter())), addressLabel(address, false));
  return optimize(label);
}

// After a host: ".", "/" and ":" said as words between labels; a file type in capitals at the end.
Rule addressPath(bool address) {
  const Rule mark = stringMap({{".", "dot"}, {"/", "slash"}, {":", "colon"}});
  const Rule label = addressLabel(address, false);
  const Rule sp = insert(" ");
  // Every sequence of marks and labels without two labels side by side.
  const Rule afterMark = mark + optional(sp + label);
  const Rule path = optimize((label | afterMark) + star(sp + afterMark));
  std::vector<Rule> types;
  for (const auto& t : kFileTypesUpper) types.push_back(accept(t));
  const Rule typeLower = unionOf(types);
  const Rule endsInType = star(anyByte()) + accept(" dot ") + typeLower;
  const Rule typeUpper = compose(caseFold(), compose(typeLower, toUpper()));
  return optimize(compose(path, difference(star(anyByte()), endsInType)) |
                  (optional(path + sp) + cross(".", "dot") + sp + typeUpper));
}

Rule addressHost(bool address) {
  const Rule label = addressLabel(address, false);
  return optimize(star(label + cross(".", " dot ")) + addressLabel(address, true));
}

// "@oakridge-choir", "@jo.smith": a handle's marks between its letters are said, so that a
// listener can type it; a dot after its last letter is the sentence's.
Rule handle(const Readings& r) {
  const Rule run = plus(letter()) | compose(plus(digit()), r.digits);
  const Rule part = run + star(insert(" ") + run);
  const Rule mark = cross("-", " dash ") | cross(".", " dot ") | cross("_", " underscore ");
  return nameToken(cross("@", "at ") + part + plus(mark + part));
}

Rule electronic() {
  const Rule alnum = letter() | digit();
  const Rule labelChars = plus(alnum | anyOf("&+-_~"));
  // E-mail: the local part's labels, "at", the host.
  const Rule local = compose(labelChars + star(accept(".") + labelChars),
                             addressLabel(true, false) + star(cross(".", " dot ") + addressLabel(true, false)));
  // The host has a dot: "me@home" is more often a handle than an address.
  const Rule dotted = star(anyByte()) + accept(".") + star(anyByte());
  const Rule email = field("username", local) + erase("@") + insert(" ") +
                     field("domain", compose(dotted, addressHost(true)) +
                                         optional(cross("/", " slash ") + addressPath(true)));
  // Web addresses with a protocol or "www.".
  std::vector<Rule> protocols;
  for (const auto& [written, spoken] : std::vector<std::pair<std::string, std::string>>{
           {"https", "HTTPS"}, {"http", "HTTP"}, {"ftp", "FTP"}, {"file", "file"}}) {
    protocols.push_back(compose(caseFold(), cross(written, spoken)));
  }
  const Rule url = field("protocol", unionOf(protocols)) + insert(" ") +
                   field("domain", compose(accept(":") + star(anyByte()), addressPath(true)));
  const Rule www = field("domain", compose(compose(caseFold(), accept("www.")) + star(anyByte()), addressPath(true)));
  // A host written alone: some letter ahead of the final dot, and a final label of 2-4 letters.
  const Rule lastLabel = repeat(letter(), 2, 4);
  const Rule hostIn = plus(labelChars + accept(".")) + lastLabel;
  const Rule withLetter = star(anyByte()) + letter() + star(anyByte()) + accept(".") + lastLabel;
  const Rule notWww = difference(star(anyByte()), inputSide(compose(caseFold(), accept("www.") + star(anyByte()))));
  const Rule bare = field("domain", compose(compose(compose(hostIn, withLetter), notWww), addressHost(false)) +
                                        optional(cross("/", " slash ") + optional(addressPath(false))));
  // IPv4: four groups of up to three digits, said digit by digit.
  const Rule group = compose(repeat(digit(), 1, 3), digitWord());
  // "10.0.12.0/24": a network, its prefix's length said as a number.
  const Rule ip = field("domain", group + repeat(cross(".", " dot ") + group, 3, 3) +
                                      optional(cross("/", " slash ") + numberMap(0, 32, 0, words)));
  // Ends as it starts: a letter or digit (or a final slash).
  const Rule edges = alnum + star(anyByte()) + (alnum | accept("/"));
  const Rule body = compose(edges, email | url | www | bare) | ip;
  return classToken("electronic", optimize(body), true);
}

// "he/she": words joined by slashes, said in lower case; a word all in capitals is an
// abbreviation and keeps them, so it is still spelled out ("TCP/IP").
Rule slashWords() {
  const Rule capitals = byteRange('A', 'Z') + plus(byteRange('A', 'Z'));
  const Rule word = capitals | compose(difference(plus(letter()), capitals), caseFold());
  const Rule tight = word + plus(cross("/", " slash ") + word);
  const Rule spaced = word + plus(cross(" / ", " slash ") + word);
  const Rule body = difference(inputSide(tight), inputSide(compose(caseFold(), accept("and/or"))));
  return classToken("electronic", field("domain", compose(body, tight) | spaced), true);
}

// --- serial codes ----------------------------------------------------------------------------

// Between two readings of one name token: the token ends and the next begins, which the joiner
// says as the same single space. A run of codes and signs without white space is then many short
// tokens, taken in as they come, rather than one as long as the run.
Rule tokenBreak() { return insert("\" } tokens { name: \""); }

// Codes of letters, digits and a few symbols, in segments split by "-" and "/" (kept as written):
// letters as written, digit runs as numbers when short, else digit by digit. `alone`: instead,
// symbols said as words standing alone ("&", "$").
Rule serial(const Readings& r, bool alone = false) {
  const Rule letters = plus(letter());
  // Symbols said as words even alone ("here & there"), and those said only beside letters or
  // digits: alone they are marks ("* item"). "=" only in a code with digits ("a=b" stays).
  const Pairs wordSymbols = {{"#", "hash"},           {"$", "dollar"},          {"%", "percent"},
                             {"&", "and"},            {"+", "plus"},            {"@", "at"},
                             {"\xC2\xA3", "pound"},   {"\xC2\xA5", "yen"},      {"\xE2\x82\xA9", "won"},
                             {"\xE2\x82\xAC", "euro"}, {"\xC2\xA7", "section"},  {"\xC2\xA9", "copyright"},
                             {"\xC2\xAE", "registered trademark"},           {"\xE2\x84\xA2", "trademark"}};
  const Pairs markSymbols = {{"*", "asterisk"}, {"^", "circumflex"}, {"_", "underscore"},
                             {"|", "vertical bar"}, {"~", "tilde"}};
  Pairs allSymbols = wordSymbols;
  allSymbols.insert(allSymbols.end(), markSymbols.begin(), markSymbols.end());
  allSymbols.emplace_back("=", "equals");
  const Rule symbol = stringMap(allSymbols);
  const Rule spelled = compose(plus(digit()), r.digits);
  const Rule number = compose(noLeadingZero(), r.plain);
  // Beside letters a run is a number up to two digits or a round number; alone up to four digits.
  const Rule besideLetters = compose(repeat(nonZeroDigit(), 1, 1) + (repeat(digit(), 0, 1) | star(accept("0"))), number);
  const Rule nearNumber = compose(difference(star(digit()), inputSide(besideLetters)), spelled);
  const Rule aloneNumber = compose(nonZeroDigit() + repeat(digit(), 0, 3), number);
  const Rule aloneSpelled = compose(difference(star(digit()), inputSide(aloneNumber)), spelled);
  const Rule sp = tokenBreak();
  const auto segment = [&](const Rule& digits, bool withLetters) {
    // Runs of letters and of digits alternate; symbols stand between them.
    const Rule chainFromLetters = letters + star(sp + digits + sp + letters) + optional(sp + digits);
    const Rule chainFromDigits = digits + star(sp + letters + sp + digits) + optional(sp + letters);
    const Rule chain = withLetters ? (chainFromLetters | chainFromDigits) : digits;
    const Rule afterSymbol = symbol + optional(sp + chain);
    return optimize((chain | afterSymbol) + star(sp + afterSymbol));
  };
  const Rule hasLetter = star(anyByte()) + letter() + star(anyByte());
  // A version glued to letters: "TLSv1.3" is "TLSv one point three".
  const Rule versionPart = number | cross("0", "zero");
  const Rule version = versionPart + plus(cross(".", " point ") + versionPart);
  const Rule lettered = compose(hasLetter, segment(besideLetters | nearNumber | version, true));
  // "a 1,500-minute allowance": a number with its thousands marked stays one number.
  const Rule plainSegment = segment(aloneNumber | aloneSpelled | compose(groupedDigits(","), r.plain), false);
  // An ordinal is one segment: "2nd-year" is "second-year".
  const Rule ordinalSegment = ordinalWords(r);
  const Rule seg = ordinalSegment | compose(difference(star(anyByte()), inputSide(ordinalSegment)),
                                            lettered | compose(difference(star(anyByte()), hasLetter), plainSegment));
  // "DS-160", "I-95", "AK-47": capitals, a hyphen and digits alone are one name, read as the
  // capitals glued to the digits are ("DS one six zero", "I ninety five"), the hyphen unsaid; a
  // year after them stays a year ("FY-2024"), and a longer serial keeps its hyphens.
  const Rule year = (accept("19") | accept("20")) + digit() + digit();
  const Rule capitalsHyphen = repeat(byteRange('A', 'Z'), 1, 4) + erase("-") + sp +
                              compose(difference(plus(digit()), year), besideLetters | nearNumber);
  // A slash at the end is said: "14/" is "fourteen slash".
  const Rule code = (seg + star(anyOf("-/") + seg) + optional(cross("/", " slash"))) | weighted(capitalsHyphen, -0.1f);
  // "F1", "CO2" are names ("Q1" and "Q2" quarters, read as "Q3" is); a code has a digit or a
  // symbol said as a word.
  // "A1" to "C2" are levels, paper sizes and vitamins, said "B two" as "A4" is "A four".
  // Four capitals or more are a rating's or a standard's letters ("SEER2", "HSPF2", "HDMI2"), said
  // with their number.
  const Rule capitalsAndLowDigit = difference(repeat(byteRange('A', 'Z'), 1, 3) + anyOf("012"),
                                              accept("Q1") | accept("Q2") | (anyOf("ABC") + anyOf("12")));
  const Rule any = star(anyByte());
  const Rule hasDigit = any + digit() + any;
  const auto written = [](const Pairs& pairs) {
    std::vector<Rule> rules;
    for (const auto& [w, spoken] : pairs) rules.push_back(accept(w));
    return unionOf(rules);
  };
  const Rule alnum = letter() | digit();
  const Rule markSymbol = written(markSymbols);
  // Marks such as "*" and "_" are said between letters or digits ("x^2", "snake_case"), not at
  // the edges of a word ("*bold*").
  const Rule inside = any + alnum + markSymbol + alnum + any;
  const Rule beside = compose(any + alnum + any, (any + written(wordSymbols) + any) | inside);
  const Rule markAtEdge = (markSymbol + any) | (any + markSymbol);
  if (alone) return nameToken(optimize(compose(plus(written(wordSymbols)), code)));
  const Rule accepted = difference(optimize(hasDigit | beside), optimize(capitalsAndLowDigit | markAtEdge));
  return nameToken(optimize(compose(accepted, code)));
}

// --- ranges ----------------------------------------------------------------------------------

// Two amounts, times, decades or years joined by a dash or an en dash: "to" between them; two plain
// numbers joined by a hyphen keep a spaced dash, unless a noun follows ("5-10 minutes").
// `measures`, `clock`: the measure and time-of-day classes, built once for all.
Rule range(const Readings& r, const Rule& measures, const Rule& clock) {
  const Rule enDash = accept("\xE2\x80\x93");
  const Rule dash = erase(optional(accept(" ")) + (accept("-") | enDash) + optional(accept(" ")));
  const Rule hyphen = erase(optional(accept(" ")) + accept("-") + optional(accept(" ")));
  const auto word = [](const char* w) { return insert(" ") + nameToken(insert(w)) + insert(" "); };
  const Rule to = dash + word("to");
  const Rule number = cardinal(r);
  // Years a writer spans: "1990-1995", "1999–2000"; "1234-5678" is a code.
  const Rule yearNumber = numberMap(1000, 2099, 0, yearWords);
  const Rule year = classToken("date", field("year", yearNumber), false);
  const Rule amount = money(r);
  const Rule decimalNumber = classToken("decimal", decimalBody(r, epsilon()), false);
  // "20 Hz\u201320 kHz", "5 mm-2 cm": a measure to another of another unit.
  std::vector<Rule> startUnits;
  for (const auto& u : measureUnits()) {
    for (const auto& k : u.keys) {
      if (isWordUnit(k) || k.size() < 2 || !std::isalpha(static_cast<unsigned char>(k.back()))) continue;
      startUnits.push_back(erase(k) + insert(" ") + field("units", insert(u.many)));
    }
  }
  const Rule startQuantity = compose(difference(noLeadingZero(), accept("1")), r.withAnd) |
                             ((compose(noLeadingZero(), r.withAnd) | cross("0", "zero")) + cross(".", " point ") +
                              compose(plus(digit()), r.digits));
  const Rule startMeasure = classToken("measure", field("quantity", startQuantity) + erase(plus(accept(" "))) + insert(" ") +
                                                      optimize(unionOf(startUnits)),
                                       true);
  // "$5-10", "\u00a3800\u20131,200": a sign before the first amount only is the second's too, said
  // once after it ("five to ten dollars").
  std::vector<Rule> signedOnce;
  for (const Currency& c : currencies()) {
    for (const auto& b : c.before) {
      const Rule second = compose(insert(b) + star(anyByte()), amount);
      signedOnce.push_back(erase(b) + number + to + second);
      // With cents the first is an amount of its own ("$5.50-7.50"); before a scale word it is a
      // decimal of the scale ("$1.5-2 billion").
      signedOnce.push_back(compose(accept(b) + plus(digit()) + accept(".") + plus(digit()), amount) + to + second);
      // Up to three digits a side: the scale says the rest (and the copies stay small).
      const Rule scaledSecond = compose(
          insert(b) + nonZeroDigit() + repeat(digit(), 0, 2) + optional(accept(".") + repeat(digit(), 1, 2)) +
              star(accept(" ")) +
              anyOfWords({"thousand", "million", "billion", "trillion", "k", "m", "bn", "mn", "tn", "K", "M", "B"}),
          amount);
      signedOnce.push_back(weighted(
          erase(b) +
              compose(nonZeroDigit() + repeat(digit(), 0, 2) + accept(".") + repeat(digit(), 1, 2), decimalNumber) +
              to + scaledSecond,
          -0.01f));
    }
  }
  std::vector<Rule> forms = {
      // "$20/$25": two amounts over a slash are either.
      amount + (to | (erase("/") + word("or"))) + amount,
      optimize(unionOf(signedOnce)),
      startMeasure + to + measures,
      clock + to + clock,
      // "9 pm-midnight", "noon-3 pm": a time to the middle of the night or day, in words.
      (clock + to + nameToken(anyOfWords({"midnight", "noon"}))) |
          (nameToken(anyOfWords({"midnight", "noon", "Noon"})) + to + clock),
      // "9-10 am": the first hour takes the second one's day half.
      compose(noLeadingZero(), cardinal(r)) + to + clock,
      // "7.30-8.45am", "9.15-10am": a first time written with a dot takes the second one's day half.
      classToken("cardinal",
                 field("integer", compose(nonZeroDigit() | (accept("1") + anyOf("012")), r.plain) +
                                      ((erase(".00")) | (cross(".0", " oh ") + compose(nonZeroDigit(), r.plain)) |
                                       (cross(".", " ") + compose(byteRange('1', '5') + digit(), r.plain)))),
                 false) +
          to + clock,
      // "5-10 kg", "2.5-3 kg"; "3x4 m": sides, the unit read (one copy of the measures for all).
      // "$20/30 min": so much per a measure.
      (((number | decimalNumber) + to) |
       (number + erase(optional(accept(" ")) + anyOf("xX") + optional(accept(" "))) + word("x")) |
       (amount + erase("/") + word("per"))) +
          measures,
      decadeToken() + to + decadeToken(),
      year + to + (year | compose(repeat(digit(), 1, 2), number)),
      // "1234-5678" (an ISSN, groups of a card): two groups of four digits that span no years are a
      // code, said digit by digit.
      classToken("cardinal",
                 field("integer", compose(difference(repeat(digit(), 4, 4) + accept("-") + repeat(digit(), 4, 4),
                                                     inputSide(yearNumber) + accept("-") + inputSide(yearNumber)),
                                          r.digits + cross("-", " ") + r.digits)),
                 false),
      // A number with a leading zero after a hyphen is part of a code or a line ("555-0142").
      weighted(number + hyphen + word("-") + compose(difference(star(anyByte()), accept("0") + plus(digit())), number),
               0.05f),
      // Two single digits before a word are a score, a vote or odds whichever way they fall ("a 9-2 shot").
      weighted(compose(risingNumberPair(star(accept(" ")) + accept("-") + star(accept(" "))) |
                           (nonZeroDigit() + star(accept(" ")) + accept("-") + star(accept(" ")) + nonZeroDigit()) |
                           (star(anyByte()) + accept(",") + star(anyByte())),
                       number + hyphen + word("to") + compose(noLeadingZero(), number)) +
                   insert(beforeWord),
               0.04f),
      // "1.5-2 hours", "4.2-4.5 points": a decimal on either side, before a word, as above.
      weighted(((decimalNumber + hyphen + word("to") + (decimalNumber | compose(noLeadingZero(), number))) |
                (compose(noLeadingZero(), number) + hyphen + word("to") + decimalNumber)) +
                   insert(beforeWord),
               0.04f),
      // An en dash stays a span or a score either way ("12\u20133 with two abstentions").
      // "pH 5.8–6.2", "EC 1.2–2": with a decimal on either side too.
      weighted(decimalNumber + hyphen + word("to") + decimalNumber, 0.04f),
      weighted(((number | decimalNumber) + erase(optional(accept(" ")) + enDash + optional(accept(" "))) + word("to") +
                (number | decimalNumber)),
               0.04f),
      number + erase("+") + word("plus") + number,
      // "a 3:1 ratio", "won 4:2", "a 1:100 scale": one digit before a colon, and one or more than
      // a minute's two after it; "16:9": one digit after a number no clock reads with it.
      compose(digit(), number) + erase(":") + word("to") +
          compose(digit() | (nonZeroDigit() + repeat(digit(), 2, 3)), number),
      compose((accept("1") + byteRange('3', '9')) | (byteRange('2', '9') + digit()), number) + erase(":") + word("to") +
          compose(digit(), number),
      // "a fall of 1:80": two digits from 60 up after the colon are no clock's minutes.
      compose(nonZeroDigit() + repeat(digit(), 0, 2), number) + erase(":") + word("to") +
          compose(byteRange('6', '9') + digit(), number),
      // "1:25,000", "a 1:50000 map": a scale's thousands after the colon, grouped or not, which no
      // clock's minutes are.
      compose(nonZeroDigit() + repeat(digit(), 0, 2), number) + erase(":") + word("to") +
          classToken(
              "cardinal",
              field("integer", compose(groupedDigits(",") | (nonZeroDigit() + repeat(digit(), 4, 6)), r.withAnd)),
              false),
      // "1:1.5", "2.5:1": a decimal on either side, one digit before the point after the colon
      // ("1:38.45" is a lap's seconds).
      (compose(digit(), number) + erase(":") + word("to") +
       compose(digit() + accept(".") + plus(digit()), decimalNumber)) |
          (decimalNumber + erase(":") + word("to") +
           (compose(nonZeroDigit() + repeat(digit(), 0, 2), number) | decimalNumber)),
      number + erase("x") + word("x") + number,
      // "5×5", "3 × 12": sides or sets by reps; "1.5× the rate", "3× a day": so many times.
      number + erase(star(accept(" ")) + accept("\xC3\x97") + star(accept(" "))) + word("by") + number,
      (number | decimalNumber) + erase("\xC3\x97") + word("times"),
      // "4.8/5": a score with a point over the most it can be.
      decimalNumber + erase("/") + word("out of") + compose(nonZeroDigit() + optional(digit()), number),
      nameToken(cross("mid-", "mid")) + insert(" ") + (decadeToken() | year),
  };
  return optimize(unionOf(forms));
}

// --- telephone numbers and fractions ------------------------------------------------------------

// Groups of digits said digit by digit, a comma between groups. Seven digits at least, and a
// sign of a telephone number: a leading "+", a dash or parenthesis, or three groups split by dots
// (numbers split by spaces alone are left to the number classes).
Rule telephone(const Readings& r) {
  const Rule group = compose(plus(digit()), r.digits);
  // A spaced hyphen is no joint between groups but a pause after the number.
  const Rule joint = difference(plus(anyOf(" ()-.")), star(anyByte()) + accept(" -") + star(anyByte()));
  const Rule body = optional(erase("(")) + group + star(erase(joint) + insert(", ") + group);
  const Rule number = optional(cross("+", "plus ") + erase(star(accept(" ")))) + body;
  const Rule any = star(anyByte());
  const Rule nonDigit = difference(anyByte(), digit());
  const Rule sevenDigits = repeat(star(nonDigit) + digit(), 7, 7) + any;
  const Rule dotted = plus(digit()) + accept(".") + plus(digit()) + plus(accept(".") + plus(digit()));
  // Groups split by spaces alone are a number only where it begins with its zero and has ten
  // digits or more ("020 7946 0958").
  // Nine will do after a short area code and groups of three and four ("01 555 0134").
  const Rule shortArea = accept("0") + repeat(digit(), 1, 3) + repeat(accept(" ") + repeat(digit(), 3, 4), 2, 2);
  const Rule spacedFromZero = compose(accept("0") + plus(digit()) + plus(accept(" ") + plus(digit())),
                                      repeat(star(nonDigit) + digit(), 10, 10) + any) |
                              compose(shortArea, repeat(star(nonDigit) + digit(), 9, 9) + any);
  const Rule sign = (accept("+") + any) | (any + anyOf("-(") + any) | dotted | spacedFromZero;
  // The shape is checked on a small acceptor first: composed with the reading it stays small.
  // A bracket is read only with its mate: "(2004-12-03)" keeps both.
  const Rule noBracket = difference(anyByte(), anyOf("()"));
  const Rule paired = star(noBracket | (accept("(") + star(noBracket) + accept(")")));
  const Rule shape = optimize(compose(compose(compose(sevenDigits, sign), paired), inputSide(number)));
  // "020 7492 2600 \u2013 20% off": a spaced dash after a number is a pause, kept as written;
  // the number's last group never starts a range.
  const Rule pause = accept(" ") + (accept("-") | accept("\xE2\x80\x93") | accept("\xE2\x80\x94"));
  const Rule phone = field("number_part", compose(shape, number) + optional(weighted(pause, -1.0f)));
  // "1-800-FLOWERS": numbers and capital words between dashes.
  const Rule value = compose(star(erase("0")) + noLeadingZero(), r.plain) | compose(plus(accept("0")), r.zero);
  const Rule capitals = plus(byteRange('A', 'Z'));
  const Rule part = (value + erase("-") + insert(", ")) | (capitals + erase("-") + insert(" "));
  const Rule both = (any + byteRange('A', 'Z') + any + digit() + any) | (any + digit() + any + byteRange('A', 'Z') + any);
  // A number first ("1-800-..."): "SKU-12345-XL" is a code.
  const Rule vanityReading = (value + erase("-") + insert(", ")) + plus(part) + (value | capitals);
  const Rule vanity = field("number_part", compose(optimize(compose(both, inputSide(vanityReading))), vanityReading));
  return classToken("telephone", optimize(phone | vanity), true);
}

// The proper fractions in lowest terms that rulers and drawings write: halves to sixty-fourths,
// and thirds.
const std::vector<std::string>& rulerParts() {
  static const std::vector<std::string> parts = [] {
    std::vector<std::string> out = {"1/3", "2/3"};
    for (int den = 2; den <= 64; den *= 2) {
      for (int num = 1; num < den; num += 2) out.push_back(std::to_string(num) + "/" + std::to_string(den));
    }
    return out;
  }();
  return parts;
}

// "3/4" three quarters, "1 1/2" one and a half. `negative`: with a minus before.
FractionReadings fractionReadings(const Readings& r, bool negative) {
  const Rule whole = compose(star(erase("0")) + noLeadingZero(), r.plain) | compose(plus(accept("0")), r.zero);
  const Rule one = compose(star(accept("0")) + accept("1"), whole);
  const Rule many = compose(difference(plus(digit()), star(accept("0")) + accept("1")), whole);
  const Rule slash = erase(optional(accept(" ")) + accept("/") + optional(accept(" ")));
  const Rule ordinalSuffix = optional(erase(compose(caseFold(), anyOfWords({"st", "nd", "rd", "th"}))));
  const auto denominator = [&](bool singular) {
    const Rule special = stringMap(singular ? std::vector<std::pair<std::string, std::string>>{
                                                  {"1", "over one"}, {"2", "half"}, {"3", "third"}, {"4", "quarter"}}
                                            : std::vector<std::pair<std::string, std::string>>{
                                                  {"1", "over one"}, {"2", "halves"}, {"3", "thirds"}, {"4", "quarters"}});
    const Rule general = compose(difference(plus(digit()), star(accept("0")) + anyOf("1234")),
                                 compose(whole, ordinalize()) + (singular ? epsilon() : insert("s")));
    return ((star(erase("0")) + special) | general) + ordinalSuffix;
  };
  const Rule simple = (field("numerator", one) + slash + insert(" ") + field("denominator", denominator(true))) |
                      (field("numerator", many) + slash + insert(" ") + field("denominator", denominator(false)));
  // In a mixed number one half is "a half".
  const Rule mixedHalf = field("numerator", compose(one, cross("one", "a"))) + slash + insert(" ") +
                         field("denominator", compose(star(accept("0")) + accept("2"), cross("2", "half")) + ordinalSuffix);
  const Rule mixedPart = weighted(mixedHalf, -0.01f) | simple;
  const Rule minus = erase("-") + insert("minus ");
  // "\u00bd", "1\u00bd", "1 \u00be": a fraction of one character, alone or after a whole number
  // (glued or spaced), one half being "a half" after it.
  std::vector<Rule> vulgar, vulgarMixed;
  for (const auto& [sign, num, den] : std::vector<std::tuple<std::string, std::string, std::string>>{
           {"\xC2\xBD", "one", "half"},           {"\xE2\x85\x93", "one", "third"},   {"\xE2\x85\x94", "two", "thirds"},
           {"\xC2\xBC", "one", "quarter"},        {"\xC2\xBE", "three", "quarters"},   {"\xE2\x85\x95", "one", "fifth"},
           {"\xE2\x85\x9B", "one", "eighth"},    {"\xE2\x85\x9C", "three", "eighths"}, {"\xE2\x85\x9D", "five", "eighths"},
           {"\xE2\x85\x9E", "seven", "eighths"}}) {
    const Rule fields = field("numerator", erase(sign) + insert(num)) + insert(" ") + field("denominator", insert(den));
    vulgar.push_back(fields);
    vulgarMixed.push_back(num == "one" && den == "half" ? field("numerator", erase(sign) + insert("a")) + insert(" ") +
                                                              field("denominator", insert(den))
                                                        : fields);
  }
  // "5-1/2\"", "1-3/16 in": a whole number, a hyphen and a proper fraction in lowest terms, as
  // rulers and drawings write them, is one amount, not a span from five to a half.
  const Rule hyphenPart = compose(anyOfWords(rulerParts()), mixedPart);
  const Rule mixed = field("integer_part", (negative ? minus : epsilon()) + whole + insert(" and")) +
                     ((erase(plus(blank())) + insert(" ") + mixedPart) | (erase("-") + insert(" ") + hyphenPart) |
                      (erase(star(blank())) + insert(" ") + unionOf(vulgarMixed)));
  if (negative) {
    const Rule minusSimple = field("numerator", minus + (one | many)) + slash + insert(" ") +
                             field("denominator", denominator(false));
    return {optimize(minusSimple), optimize(mixed)};
  }
  return {optimize(simple | unionOf(vulgar)), optimize(mixed)};
}

// A slash pair a writer means as a fraction: a numerator smaller than its denominator, and a
// numerator of one digit ("5/21", "1/72") or a denominator fractions are counted in: 10, 11, 12,
// 16, 100, 1000 ("10/12", "15/16", "55/100"); over 32 and 64 a numerator of two digits only
// with its unit (see measure). "32/34", "39/40", "17/3", "15/15", "0/3" are two numbers.
Rule writtenFraction() {
  const Rule slash = optional(accept(" ")) + accept("/") + optional(accept(" "));
  const Rule d = digit();
  std::vector<Rule> forms = {nonZeroDigit() + slash + nonZeroDigit() + plus(d),
                             accept("10") + slash + anyOfWords({"11", "12", "16"}),
                             accept("11") + slash + anyOfWords({"12", "16"}),
                             accept("1") + byteRange('2', '5') + slash + accept("16"),
                             nonZeroDigit() + d + slash + (accept("100") | accept("1000")),
                             nonZeroDigit() + d + d + slash + accept("1000")};
  for (char n = '1'; n <= '8'; ++n) forms.push_back(accept(std::string(1, n)) + slash + byteRange(n + 1, '9'));
  const Rule suffix = optional(inputSide(compose(caseFold(), anyOfWords({"st", "nd", "rd", "th"}))));
  return optimize(unionOf(forms) + suffix);
}

Rule fraction(const Readings& r, bool negative = false) {
  const FractionReadings f = fractionReadings(r, negative);
  if (negative) return classToken("fraction", optimize(f.simple | f.mixed), true);
  const Rule any = star(anyByte());
  const Rule meant = optimize(difference(any, any + accept("/") + any) | writtenFraction());
  return classToken("fraction", optimize(compose(meant, f.simple) | f.mixed), true);
}

// "a 60/40 split", "24/7": shares of a hundred and round the clock are two numbers, not a fraction
// ("sixty fortieths" is a number nobody meant).
// "dropped from 8/10 to 3/10": two marks over one scale joined by "to", the second below the
// first, are scores; no span of dates runs backwards.
Rule fallingScores() {
  std::vector<std::pair<std::string, std::string>> pairs;
  for (int most = 2; most <= 20; ++most) {
    for (int a = 1; a <= most; ++a) {
      for (int b = 0; b < a; ++b) {
        const std::string scale = "/" + std::to_string(most);
        const auto said = [&](int n) { return words(static_cast<uint64_t>(n)) + " out of " + words(static_cast<uint64_t>(most)); };
        pairs.emplace_back(std::to_string(a) + scale + " to " + std::to_string(b) + scale, said(a) + " to " + said(b));
      }
    }
  }
  return classToken("cardinal", field("integer", stringMap(pairs)), false);
}

// "rose from 3/10 to 8/10": after a word of change and "from", two marks over one scale either way
// (a span of dates would rise too); one small branch for each scale.
Rule marksOverOneScale() {
  std::vector<Rule> scales;
  for (uint64_t most = 2; most <= 20; ++most) {
    const std::string over = "/" + std::to_string(most);
    const Rule mark = numberMap(0, most, 0, words) + erase(over) + insert(" out of " + words(most));
    scales.push_back(mark + cross(" to ", " to ") + mark);
  }
  return classToken("cardinal", field("integer", optimize(unionOf(scales))), false);
}

// "shot 542/600", "made 1150/1200": a mark of three digits or more over a round most is a score
// out of it, whatever the word before ("55/100 voted" stays a share).
Rule marksOverARoundMost(const Readings& r) {
  const Rule mark = compose(nonZeroDigit() + repeat(digit(), 2, 3), r.plain);
  const Rule most = compose(nonZeroDigit() + optional(digit()) + (accept("00") | accept("50")), r.plain);
  return classToken("cardinal", field("integer", mark + cross("/", " out of ") + most), false);
}

Rule sharesOfAHundred() {
  std::vector<std::pair<std::string, std::string>> pairs = {{"24/7", "twenty four seven"}};
  for (int n = 10; n <= 90; ++n) {
    const auto a = static_cast<uint64_t>(n), b = static_cast<uint64_t>(100 - n);
    pairs.emplace_back(std::to_string(a) + "/" + std::to_string(b), words(a) + " " + words(b));
  }
  return classToken("cardinal", field("integer", stringMap(pairs)), false);
}

// --- whitelist, math, roman numerals, addresses -----------------------------------------------


Rule whitelist() {
  const std::vector<std::pair<std::string, std::string>> entries = {
      {"Dr.", "doctor"},        {"Dr", "doctor"},          {"Mrs.", "misses"},
      {"Mrs", "misses"},        {"Mr.", "mister"},         {"Mr", "mister"},
      {"Ms.", "miss"},          {"Ms", "miss"},            {"St.", "saint"},
      {"St", "saint"},          {"Prof.", "professor"},    {"Jr.", "junior"},
      {"Sr.", "senior"},        {"Gen.", "general"},       {"Gov.", "governor"},
      {"Sgt.", "sergeant"},     {"Capt.", "captain"},      {"Lt.", "lieutenant"},
      {"Rev.", "reverend"},     {"e.g.", "for example"},   {"i.e.", "that is"},
      {"etc.", "et cetera"},    {"vs.", "versus"},         {"vs", "versus"},
      {"ft.", "feet"},          {"oz.", "ounces"},
      {"lb.", "pounds"},        {"lbs.", "pounds"},        {"Ave.", "avenue"},
      {"Blvd.", "boulevard"},   {"Dept.", "department"},   {"Inc.", "incorporated"},
      {"Corp.", "corporation"}, {"Ltd.", "limited"},       {"Co.", "company"},
      {"No.", "number"},        {"approx.", "approximately"}, {"tv", "TV"},
      {"incl.", "including"},   {"excl.", "excluding"},   {"incl", "including"},
      {"inc.", "including"},    {"inc", "including"},
      {"excl", "excluding"},

      {"ssn", "SSN"},           {"401(k)", "four oh one k"},  {"403(b)", "four oh three b"},
      {"457(b)", "four fifty seven b"}, {"Cllr.", "Councillor"}, {"Cllr", "Councillor"},
  };
  // A word with a final dot: before a space the dot is the word's ("Dr. Evil"); elsewhere it
  // may close the sentence and stays ("..., etc.").
  std::vector<std::pair<std::string, std::string>> plain;
  std::vector<std::pair<std::string, std::string>> dotted;
  // A company's suffix written short, with its dot or without: "Court Systems Ltd", "Warner Bros".
  const Pairs companies = {{"Ltd", "limited"}, {"Corp", "corporation"}, {"Bros.", "brothers"}, {"Bros", "brothers"}};
  // "tel. 07700 900482": a telephone's before its number.
  const Pairs contacts = {{"tel.", "telephone"}, {"Tel.", "telephone"}};
  Pairs all = entries;
  all.insert(all.end(), companies.begin(), companies.end());
  all.insert(all.end(), contacts.begin(), contacts.end());
  for (const auto& [written, spoken] : all) {
    if (written.back() == '.') {
      dotted.emplace_back(written.substr(0, written.size() - 1), spoken);
    } else {
      plain.emplace_back(written, spoken);
    }
  }
  const Rule space = erase(plus(whitespaceChar()));
  const Rule dottedWords = stringMap(dotted);
  // The space is taken with the word: what follows is joined as after a mark.
  const Rule beforeSpace = nameToken(dottedWords + erase(".")) + insert(markEdge) + space;
  const Rule keepingDot = nameToken(dottedWords) + insert(" ") + nameToken(accept("."));
  // Before a comma or another mark that goes on with the sentence the dot is the word's too: "e.g., 5".
  const Rule beforeMark = nameToken(dottedWords + erase(".")) + insert(" ") + nameToken(anyOf(",;:)]"));
  // "U.S. economy": single capitals between dots, said as one word, before a space only.
  const Rule capital = byteRange('A', 'Z');
  // Spaced the same: "C. S. Lewis" is "CS Lewis".
  const Rule letters = (capital + plus(erase(".") + capital)) | (capital + plus(erase(".") + erase(plus(accept(" "))) + capital));
  const Rule initials = letters + erase(".");
  // Before a comma ("Washington, D.C., is") the last dot is the initials'; at the end it is theirs
  // and the sentence's at once ("in the U.S."), unless more marks follow it ("U.S.A..").
  return optimize(nameToken(stringMap(plain)) | beforeSpace | beforeMark | weighted(keepingDot, 1.5f) |
                  (nameToken(initials) + insert(markEdge) + space) |
                  (nameToken(initials) + insert(" ") + nameToken(anyOf(",;:)]"))) |
                  weighted(nameToken(letters) + insert(" ") + nameToken(accept(".")) + insert(dotTaken), 1.5f));
}

// An expression with "=": numbers, letters and operators, one space between readings.
Rule math(const Readings& r) {
  const Rule op = stringMap({{"*", "times"}, {"\xE2\x88\x97", "times"}, {"\xC3\x97", "times"}, {"+", "plus"},
                             {"-", "minus"}, {"/", "divided by"}, {"\xC3\xB7", "divided by"}, {"=", "equals"},
                             {"\xE2\x89\xA7", "greater than or equal to"}, {"\xE2\x89\xA5", "greater than or equal to"},
                             {"\xE2\x89\xA6", "less than or equal to"}, {"\xE2\x89\xA4", "less than or equal to"},
                             {"\xE2\x89\xA0", "not equal to"}, {"<", "less than"}, {">", "greater than"},
                             {"\xE2\x88\x92", "minus"}, {"\xC2\xB1", "plus minus"},
                             {"\xE2\x89\x88", "approximately equal to"}, {"\xE2\x89\xA1", "equivalent to"},
                             {"\xE2\x8A\x82", "subset of"}, {"\xE2\x8A\x83", "superset of"},
                             {"\xE2\x8A\x86", "subset of or equal to"}, {"\xE2\x8A\x87", "superset of or equal to"},
                             {"\xE2\x88\x88", "element of"}, {"\xE2\x88\x89", "not element of"},
                             {"\xE2\x88\xAA", "union"}, {"\xE2\x88\xA9", "intersection"},
                             {"\xE2\x8B\x88", "natural join"}, {"\xE2\x8B\x85", "times"},
                             {"\xC2\xB7", "times"}, {"\xE2\x88\x95", "divided by"},
                             {"\xE2\x8A\x84", "not subset of"}, {"\xE2\x8A\x85", "not superset of"},
                             {"\xE2\x89\xAA", "much less than"}, {"\xE2\x89\xAB", "much greater than"},
                             {"\xE2\x88\x9D", "proportional to"}, {"\xE2\x89\x85", "congruent to"},
                             {"\xE2\x88\x93", "minus plus"}, {"\xE2\x88\x9A", "square root of"}});
  const Rule whole = compose(star(erase("0")) + noLeadingZero(), r.plain) | compose(plus(accept("0")), r.zero) |
                     compose(groupedDigits(","), r.plain);
  const Rule number = whole + optional(cross(".", " point ") + r.digits);
  // "x²", "x^2", "2^10": powers.
  const Rule exponent = compose(noLeadingZero(), r.plain) | plus(letter());
  const Rule power = stringMap({{"\xC2\xB2", "squared"}, {"\xC2\xB3", "cubed"}, {"^2", "squared"}, {"^3", "cubed"}}) |
                     weighted(erase("^") + insert("to the power of ") + exponent, 0.1f);
  const Rule pi = cross("\xCF\x80", "pi");
  // "2πr": a number and letters beside pi.
  const Rule piTerm = optional(number + insert(" ")) + pi + optional(insert(" ") + plus(letter()));
  const Rule gap = erase(star(accept(" "))) + tokenBreak();
  const Rule realGap = erase(plus(accept(" "))) + tokenBreak();
  // "f = 440 Hz", "m = 5 kg": a unit after a number is said as a measure says it; a letter alone
  // stays a variable ("x = 5 y"), and so does "in".
  Pairs ones, manys;
  for (const auto& u : measureUnits()) {
    for (const auto& key : u.keys) {
      if (key.size() < 2 || key == "in") continue;
      ones.emplace_back(key, u.one);
      manys.emplace_back(key, u.many);
    }
  }
  // A little cheaper than the number and the letters as two operands.
  const Rule measured = weighted(
      (compose(accept("1"), number) + realGap + insert(" ") + stringMap(ones)) |
          (compose(difference(inputSide(number), accept("1")), number) + realGap + insert(" ") + stringMap(manys)),
      -0.1f);
  const Rule operand = (number | plus(letter()) | piTerm | measured) + optional(insert(" ") + power);
  // Two operands side by side need a space between them.
  const Rule operands = operand + star(realGap + operand);
  const Rule afterOp = op + optional(gap + operands);
  const Rule expression = (operands | afterOp) + star(gap + afterOp);
  // With a number: "a=b" alone is left as written. An equation, or a relation written with its
  // own sign ("4 ≤ 5", "x ≠ 0").
  const Rule relation = accept("=") | difference(inputSide(op), anyOf("*+-/<>") | accept("\xE2\x88\x92") | accept("\xC2\xB1") |
                                                                     accept("\xC3\x97") | accept("\xC3\xB7") |
                                                                     accept("\xE2\x88\x9A") | accept("\xC2\xB7"));
  const Rule hasEquals = star(anyByte()) + relation + star(anyByte());
  // "5 > 3", "2<7": a comparison of two numbers alone; "<" and ">" elsewhere may be a tag's.
  const Rule spaces = erase(star(accept(" ")));
  const Rule comparison = number + spaces + insert(" ") + stringMap({{"<", "less than"}, {">", "greater than"}}) +
                          spaces + insert(" ") + number;
  const Rule hasDigit = star(anyByte()) + digit() + star(anyByte());
  // Letters alone only with an operator that is no word mark: "x + y = z", not "a=b" or "e-mail=x".
  const Rule operatorSign = anyOf("+*") | difference(inputSide(op), anyOf("-/=<>")) | inputSide(power);
  const Rule hasOperator = star(anyByte()) + operatorSign + star(anyByte());
  // The shape and the expression are each made small before they meet: composed raw, the product
  // is far larger to make small.
  const Rule shape = optimize(compose(hasEquals, hasDigit | hasOperator));
  return nameToken(optimize(compose(shape, optimize(expression)) | comparison));
}

int romanLetterValue(char c) {
  switch (c) {
    case 'I': return 1;
    case 'V': return 5;
    case 'X': return 10;
    case 'L': return 50;
    case 'C': return 100;
    case 'D': return 500;
    case 'M': return 1000;
    default: return 0;
  }
}

// Right to left: a letter at least as large as the largest so far adds, a smaller one subtracts.
int64_t romanValue(const std::string& numeral) {
  int64_t total = 0;
  int largest = 0;
  for (auto it = numeral.rbegin(); it != numeral.rend(); ++it) {
    const int value = romanLetterValue(*it);
    if (value >= largest) {
      largest = value;
      total += value;
    } else {
      total -= value;
    }
  }
  return total;
}

// "Chapter IV" chapter four; "Henry VIII" Henry eighth (numerals of I, V and X after a name).
Rule roman() {
  std::vector<std::string> small = {""};
  for (int length = 1; length <= 6; ++length) {
    std::vector<std::string> next;
    for (const auto& w : small) {
      if (static_cast<int>(w.size()) == length - 1) {
        for (const char* c : {"I", "V", "X"}) next.push_back(w + c);
      }
    }
    small.insert(small.end(), next.begin(), next.end());
  }
  small.erase(small.begin());
  std::vector<std::string> all = small;
  // A lone L, C, D or M after a section word is a label ("Class C", "Part D"), not 50 to 1000 (a
  // lone I, V or X is in `small`).
  for (int n = 1; n <= 4999; ++n) {
    if (std::string numeral = romanLetters(static_cast<uint64_t>(n)); numeral.size() > 1) all.push_back(numeral);
  }
  std::sort(all.begin(), all.end());
  all.erase(std::unique(all.begin(), all.end()), all.end());
  const auto readings = [](const std::vector<std::string>& numerals, bool ordinal, size_t minLength) {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& numeral : numerals) {
      if (numeral.size() < minLength) continue;
      const int64_t value = romanValue(numeral);
      const std::string reading = ordinal ? tn::en::number_to_ordinal_words(value) : number_to_words(value);
      out.emplace_back(numeral, reading);
      out.emplace_back(ascii_lower(numeral), reading);
    }
    return stringMap(out);
  };
  std::vector<Rule> sectionWords;
  for (const char* w : {"part", "class", "paragraph", "chapter", "article", "section"}) {
    sectionWords.push_back(inputSide(compose(caseFold(), accept(w))));
  }
  // A kind, a stage or a series: "Type II", "Phase III", "Artemis II" are said as numbers, of I, V
  // and X only ("Type C", "Schedule D" are letters).
  std::vector<Rule> seriesWords;
  for (const char* w : {"type", "mark", "phase", "stage", "category", "level", "grade", "tier", "title", "schedule",
                        "book", "volume", "act", "series", "division", "apollo", "artemis", "gemini", "voyager",
                        "pioneer", "soyuz", "saturn", "war"}) {
    seriesWords.push_back(inputSide(compose(caseFold(), accept(w))));
  }
  const Rule space = erase(plus(blank())) + insert(" ");
  // "Vol. XII", "Ch. IV": the abbreviation said whole before its numeral.
  const Rule abbreviated = stringMap({{"Vol.", "volume"}, {"vol.", "volume"}, {"Ch.", "chapter"}, {"ch.", "chapter"},
                                      {"Pt.", "part"}, {"pt.", "part"}, {"Bk.", "book"}, {"bk.", "book"}});
  const Rule section = ((unionOf(sectionWords) | abbreviated) + space + readings(all, false, 1)) |
                       (unionOf(seriesWords) + space + readings(small, false, 1));
  const Rule name = difference(byteRange('A', 'Z') + plus(byteRange('a', 'z')), unionOf(sectionWords) | unionOf(seriesWords));
  const Rule king = name + space + readings(small, true, 2);
  // "GM II", "EF III": after a product line in capitals a numeral of two letters or more is its
  // version, said as a number.
  const Rule line = repeat(byteRange('A', 'Z'), 2, 5) + space + readings(small, false, 2);
  return nameToken(optimize(section | king | line));
}

// The states of the United States by their postal abbreviations.
const Pairs& stateNames() {
  static const Pairs names = {
      {"AL", "Alabama"}, {"AK", "Alaska"}, {"AZ", "Arizona"}, {"AR", "Arkansas"}, {"CA", "California"},
      {"CO", "Colorado"}, {"CT", "Connecticut"}, {"DE", "Delaware"}, {"FL", "Florida"}, {"GA", "Georgia"},
      {"HI", "Hawaii"}, {"ID", "Idaho"}, {"IL", "Illinois"}, {"IN", "Indiana"}, {"IA", "Iowa"},
      {"KS", "Kansas"}, {"KY", "Kentucky"}, {"LA", "Louisiana"}, {"ME", "Maine"}, {"MD", "Maryland"},
      {"MA", "Massachusetts"}, {"MI", "Michigan"}, {"MN", "Minnesota"}, {"MS", "Mississippi"},
      {"MO", "Missouri"}, {"MT", "Montana"}, {"NE", "Nebraska"}, {"NV", "Nevada"}, {"NH", "New Hampshire"},
      {"NJ", "New Jersey"}, {"NM", "New Mexico"}, {"NY", "New York"}, {"NC", "North Carolina"},
      {"ND", "North Dakota"}, {"OH", "Ohio"}, {"OK", "Oklahoma"}, {"OR", "Oregon"}, {"PA", "Pennsylvania"},
      {"RI", "Rhode Island"}, {"SC", "South Carolina"}, {"SD", "South Dakota"}, {"TN", "Tennessee"},
      {"TX", "Texas"}, {"UT", "Utah"}, {"VT", "Vermont"}, {"VA", "Virginia"}, {"WA", "Washington"},
      {"WV", "West Virginia"}, {"WI", "Wisconsin"}, {"WY", "Wyoming"}};
  return names;
}

// "Austin, TX", "moved to Denver, CO 80202": a state written short after a city and a comma is
// said whole, as in an address, with its ZIP code digit by digit. Abbreviations that are also words
// or titles after a name ("OK", "IN", "OR", "ME", "HI", "OH", "ID"; "MD", "MS", "PA" and "DE"
// for Germany) only in an address.
Rule cityAndState(const Readings& r) {
  Pairs states;
  for (const auto& [code, name] : stateNames()) {
    if (!contains({"OK", "IN", "OR", "ME", "HI", "OH", "ID", "MD", "MS", "PA", "DE"}, code)) states.emplace_back(code, name);
  }
  const Rule gap = erase(plus(blank())) + insert(" ");
  const Rule city = byteRange('A', 'Z') + plus(byteRange('a', 'z'));
  const Rule zip = classToken("cardinal",
                              field("integer", compose(repeat(digit(), 5, 5), r.digits) +
                                                   optional(cross("-", " ") + compose(repeat(digit(), 4, 4), r.digits))),
                              false);
  return nameToken(city) + insert(" ") + nameToken(accept(",")) + gap + nameToken(stringMap(states)) +
         optional(gap + zip);
}

// "708 N 1st St, San City, NY 10001": the house number like a year (with "zero" for "oh"), a
// direction, up to three words, a street type, then places, states and a zip code.
Rule address(const Readings& r) {
  const Rule house = numberMap(1, 9999, 0, [](uint64_t n) {
    std::string reading = yearWords(n);
    std::string out;
    size_t start = 0;
    while (start <= reading.size()) {
      size_t end = reading.find(' ', start);
      if (end == std::string::npos) end = reading.size();
      const std::string word = reading.substr(start, end - start);
      if (!out.empty()) out += " ";
      out += word == "oh" ? "zero" : word;
      start = end + 1;
    }
    return out;
  });
  // Five digits the same way: the first three as a number, then the last two ("12345": one hundred
  // twenty three forty five), hundreds and thousands whole ("10000": ten thousand).
  const Rule three = compose(nonZeroDigit() + digit() + digit(), r.plain);
  const Rule lastTwo = numberMap(10, 99, 2, words) | numberMap(1, 9, 2, [](uint64_t n) { return "zero " + words(n); });
  const Rule house5 = (three + insert(" ") + lastTwo) |
                      (compose(nonZeroDigit() + digit() + nonZeroDigit(), r.plain) + cross("00", " hundred")) |
                      (compose(nonZeroDigit() + digit(), r.plain) + cross("000", " thousand"));
  const Rule direction = stringMap({{"N", "North"}, {"S", "South"}, {"E", "East"}, {"W", "West"},
                                    {"NE", "Northeast"}, {"NW", "Northwest"}, {"SE", "Southeast"}, {"SW", "Southwest"}});
  std::vector<std::pair<std::string, std::string>> suffixes;
  for (const auto& [k, v] : std::vector<std::pair<std::string, std::string>>{
           {"st", "Street"}, {"ave", "Avenue"}, {"blvd", "Boulevard"}, {"rd", "Road"}, {"dr", "Drive"},
           {"ln", "Lane"}, {"hwy", "Highway"}, {"sq", "Square"}, {"ct", "Court"}, {"pl", "Place"},
           {"ter", "Terrace"}, {"cir", "Circle"}, {"way", "Way"}, {"pkwy", "Parkway"}, {"expy", "Expressway"},
           {"trl", "Trail"}, {"plz", "Plaza"}, {"ctr", "Center"}, {"fwy", "Freeway"}, {"rte", "Route"},
           {"hts", "Heights"}, {"loop", "Loop"}}) {
    suffixes.emplace_back(k, v);
  }

  const Rule abbreviatedType = compose(caseFold(), stringMap(suffixes));
  // No quote: it would end the tagged value early.
  const Rule plainWord =
      difference(plus(difference(wordChar(), anyOf(",\""))), inputSide(abbreviatedType) | inputSide(direction));
  const Rule suffix = abbreviatedType;
  // Street names are capitalized ("742 Elm St"); "66 before st..." is no address.
  const Rule capitalized = byteRange('A', 'Z') + star(anyByte());
  const Rule streetWord = ordinalWords(r) | compose(compose(capitalized, plainWord), plainWord);
  const Rule space = erase(plus(blank())) + insert(" ");
  const Rule states = stringMap(stateNames());
  // A place's dots are inside it ("St.Louis"); a dot at its end is the sentence's ("..., PA.").
  const Rule placeWord = star(letter() | accept("'") | accept(".")) + (letter() | accept("'"));
  // "98101-1234": a ZIP code with its four more digits, all said one by one.
  const Rule zip = compose(repeat(digit(), 5, 5), r.digits) +
                   optional(cross("-", " ") + compose(repeat(digit(), 4, 4), r.digits));
  const Rule place = states | compose(difference(placeWord, inputSide(states)), placeWord) | zip;
  // After the street: ", Place, ST 12345" (a comma before each part, words within a part).
  // Within a part a word may end in its own dot ("St. Louis").
  const Rule dotted = plus(letter() | accept("'") | accept("."));
  const Rule part = star(compose(difference(dotted, inputSide(states) | placeWord), dotted) + space) + place +
                    star(space + place);
  const Rule places = star(accept(",") + space + part);
  // "221B": a letter after the house number.
  const Rule houseNumber = (house | house5) + optional(insert(" ") + byteRange('A', 'Z'));
  // "Apt 4B", "Suite 200", "#12": a unit after the street.
  const Rule unitWord = stringMap({{"Apt", "apartment"}, {"Apt.", "apartment"}, {"Suite", "suite"},
                                   {"Ste", "suite"}, {"Ste.", "suite"}, {"Unit", "unit"}, {"#", "number"}});
  const Rule unitNumber = compose(star(erase("0")) + noLeadingZero(), r.plain) +
                          optional(insert(" ") + byteRange('A', 'Z'));
  const Rule unit = optional(accept(",")) + space + unitWord + (space | insert(" ")) + unitNumber;
  // A name at least between the number and the type: "a 2 ct ring", "a 3 way switch" are none.
  const Rule street = houseNumber + optional(space + direction) + repeat(space + streetWord, 1, 3) + space + suffix +
                      optional(space + direction);
  // "1428 Elm St. 4 doors down": the dot is the abbreviation's, unless a capital follows (checked
  // by the sentence); before a comma and the places it is the abbreviation's too ("Main St., Austin").
  const Rule placesAfter = plus(accept(",") + space + part);
  // One copy of the street for the three endings.
  const Rule close = insert("\" }");
  // After a unit's number the dot is the sentence's ("Unit 2.").
  const Rule endings = (optional(unit) + places + close) | (erase(".") + ((unit + places) | placesAfter) + close) |
                       (close + erase(".") + insert(dotTaken));
  return optimize(insert("tokens { name: \"") + street + endings);
}

// Numbers joined by dots, three or more ("3.0.1"): "three point zero point one".
Rule dottedNumbers(const Readings& r) {
  const Rule group = compose(noLeadingZero(), r.plain) | compose(accept("0") + star(digit()), r.digits);
  return nameToken(optimize(group + cross(".", " point ") + group + plus(cross(".", " point ") + group)));
}

// "Python 3.12", "version 3.11", "iOS 17.4": a number with one point after a version word or a
// name is a version, each part said as a number ("three point twelve"). The name is passed through
// as a word, which the weight of the whole counts.
Rule namedVersion(const Readings& r) {
  const Rule major = compose(noLeadingZero(), r.plain) | cross("0", "zero");
  const Rule minor = compose(noLeadingZero(), r.plain) | compose(accept("0") + star(digit()), r.digits);
  const Rule number = compose(repeat(digit(), 1, 3) + accept(".") + repeat(digit(), 1, 4),
                              major + cross(".", " point ") + minor);
  std::vector<Rule> words;
  for (const char* w : {"version", "ver", "ver.", "v", "release", "build", "update", "upgrade", "patch"}) {
    for (const auto& v : caseVariants(w)) words.push_back(accept(v));
  }
  // A name: a capital among its first two letters ("Python", "iOS"), no month.
  const Rule lower = byteRange('a', 'z'), upper = byteRange('A', 'Z');
  const Rule name = ((upper + star(letter())) | (lower + upper + star(letter()))) + repeat(letter(), 1, 1) + star(letter());
  std::vector<Rule> months;
  for (const char* m : {"jan", "feb", "mar", "apr", "may", "jun", "jul", "aug", "sep", "sept", "oct", "nov", "dec",
                        "january", "february", "march", "april", "june", "july", "august", "september",
                        "october", "november", "december"}) {
    for (const auto& v : caseVariants(m)) months.push_back(accept(v));
  }
  const Rule named = difference(name, unionOf(months)) | unionOf(words);
  return nameToken(optimize(named)) + erase(plus(blank())) + insert(" ") + nameToken(number);
}

// "Thursday, 4/18", "by 4/18", "on 11/14": a month and a day written with a slash after a weekday
// or a word that sets a date are a date, not a fraction. The word is passed through, which the
// weight of the whole counts.
Rule slashDate(Rule* pastTwelveDate = nullptr, Rule* dottedWeekdayDate = nullptr) {
  const std::vector<std::string> months = {"january", "february", "march",     "april",   "may",      "june",
                                           "july",    "august",   "september", "october", "november", "december"};
  const Rule month = numberMap(1, 12, 0, [&](uint64_t m) { return months[static_cast<size_t>(m - 1)]; });
  const Rule day = numberMap(1, 31, 0, [](uint64_t d) { return tn::en::date::ordinal_word(static_cast<uint32_t>(d)); });
  const auto cueWords = [](std::initializer_list<const char*> words) {
    std::vector<std::string> out;
    for (const char* w : words) {
      for (const auto& v : caseVariants(w)) out.push_back(v);
    }
    return anyOfWords(out);
  };
  const Rule sure = cueWords({"monday", "tuesday", "wednesday", "thursday", "friday", "saturday", "sunday", "due",
                              "until", "till"});
  // After a word that sets a time any month and day is a date ("on 5/6", "before 3/4"), unless
  // what follows makes it a part ("on 3/4 of the days", "after 1/2 an hour").
  // "Class starts 3/9", "the offer ends 4/30": after a verb of a start or an end too.
  const Rule likely = cueWords({"on", "from", "since", "before", "after", "through", "starts", "starting", "begins",
                                "beginning", "ends", "ending", "opens", "closes", "expires", "commencing"});
  const Rule date = classToken("date", field("month", month) + erase("/") + insert(" ") + field("day", day), true);
  // "by" also says how much a change was ("fell by 1/3", "divide by 3/4"): after such a word only
  // where no common fraction reads the same, a day past 12 or not above the month ("by 10/20").
  const Rule changeWords = cueWords({"fell",      "fall",     "falls",     "fallen",    "rose",      "rise",
                                     "rises",     "risen",    "grew",      "grow",      "grows",     "grown",
                                     "cut",       "cuts",     "dropped",   "drop",      "drops",     "climbed",
                                     "increased", "increase", "increases", "decreased", "decrease",  "decreases",
                                     "reduced",   "reduce",   "reduces",   "declined",  "shrank",    "shrunk",
                                     "jumped",    "gained",   "lost",      "slipped",   "up",        "down",
                                     "off",       "multiply", "multiplied", "divide",   "divided",   "improved",
                                     "expanded",  "raised",   "lowered",   "boosted",   "slashed",   "trimmed",
                                     "surged",    "soared",   "plunged",   "scaled",    "more",      "less",
                                     "higher",    "lower",    "ahead",     "behind",    "outnumbered", "beat",
                                     "won",       "lead",     "led",       "times",     "shifted",   "moved"});
  const Rule anyWord = plus(byteRange('a', 'z') | byteRange('A', 'Z') | accept("'"));
  const Rule timeBy = (nameToken(difference(anyWord, changeWords)) + erase(plus(blank())) + insert(" ") +
                       nameToken(accept("by"))) |
                      nameToken(accept("By"));
  Rule unlikeFraction = Rule();
  for (int m = 1; m <= 12; ++m) {
    for (int d = 1; d <= 31; ++d) {
      if (d > 12 || d <= m) unlikeFraction = unlikeFraction | accept(std::to_string(m) + "/" + std::to_string(d));
    }
  }
  const Rule gap = erase(plus(blank())) + insert(" ");
  // "from 3/10 to 3/21": two of them joined as a span are both dates where either is unlike a
  // fraction.
  const Rule unlike = compose(optimize(unlikeFraction), date);
  const Rule join = gap + (nameToken(cueWords({"to", "through", "until", "till", "and"})) | nameToken(erase(arrows()) + insert("to"))) + gap;
  const Rule span = (unlike + join + date) | (date + join + unlike);
  // A weekday written short is said whole: "Mon 12/8".
  const Rule weekday = nameToken(sure) | nameToken(shortWeekday() + optional(erase(".")));
  // "we launch 9/15", "Deadline: 10/24": after any token, a day past 12 makes it a date
  // (fifteenths and twenty-fourths are not what a sentence means); first or alone ("5/21") it
  // stays a fraction, and a unit after it ("9/16 in") makes it a measure.
  Rule pastTwelve = Rule();
  for (int m = 1; m <= 12; ++m) {
    for (int d = 13; d <= 31; ++d) pastTwelve = pastTwelve | accept(std::to_string(m) + "/" + std::to_string(d));
  }
  // Read as a class of its own, tagged: the sentence keeps it from being the first reading.
  if (pastTwelveDate != nullptr) *pastTwelveDate = compose(optimize(pastTwelve), date) + insert(notFirst);
  // With its year it is a whole date ("by 12/15/2024"): the year is read with it.
  const Rule withYear = classToken("date", field("month", month) + erase("/") + insert(" ") + field("day", day) + erase("/") +
                                               insert(" ") +
                                               field("year", numberMap(1000, 9999, 0, yearWords) | numberMap(10, 99, 0, words)),
                                   true);
  const Rule risingScores = nameToken(changeWords) + gap + nameToken(cueWords({"from"})) + gap + marksOverOneScale();
  // "on 03/14", "Friday 09/21": a month led by a zero and a day past twelve after a weekday or "on"
  // is a day of that month (alone "03/25" is a card's month and year).
  const Rule zeroLedMonth = numberMap(1, 9, 2, [&](uint64_t m) { return months[static_cast<size_t>(m - 1)]; });
  const Rule dayPastTwelve = (accept("1") + byteRange('3', '9')) | (accept("2") + digit()) | (accept("3") + anyOf("01"));
  const Rule zeroLed = classToken("date", field("month", zeroLedMonth) + erase("/") + insert(" ") +
                                              field("day", compose(dayPastTwelve, day)), true);
  const Rule dayCue = nameToken(cueWords({"on", "monday", "tuesday", "wednesday", "thursday", "friday", "saturday", "sunday"})) |
                      nameToken(shortWeekday() + optional(erase(".")));
  // "Fri. 2/12", "Thurs. 10/23": a weekday written short with its dot, and the date, read as a class
  // of their own (no word is passed through): cheaper than the weekday, a full stop and a fraction.
  if (dottedWeekdayDate != nullptr)
    *dottedWeekdayDate = nameToken(shortWeekday() + erase(".")) + gap + (date | zeroLed);
  return weighted(risingScores, -1.5f) | (weekday + optional(insert(" ") + nameToken(accept(","))) + gap + date) |
         (dayCue + optional(insert(" ") + nameToken(accept(","))) + gap + zeroLed) |
         ((nameToken(likely) | timeBy) + gap + ((date + insert(notBeforePart)) | withYear | span)) |
         (nameToken(cueWords({"by"})) + gap + (compose(optimize(unlikeFraction), date) | span)) |
         (nameToken(cueWords({"between"})) + gap + span);
}

// "6.022 × 10²³", "1.6 x 10⁻¹⁹": a number times a power of ten written with raised digits.
Rule scientific(const Readings& r) {
  const Rule raised = raisedDigit();
  const Rule power = numberMap(1, 99, 0, [](uint64_t n) {
    std::string w = words(n);
    const size_t cut = w.rfind(' ') == std::string::npos ? 0 : w.rfind(' ') + 1;
    const std::string last = w.substr(cut);
    static const std::vector<std::pair<std::string, std::string>> own = {
        {"one", "first"}, {"two", "second"}, {"three", "third"}, {"five", "fifth"}, {"eight", "eighth"},
        {"nine", "ninth"}, {"twelve", "twelfth"}};
    for (const auto& [c, o] : own) {
      if (last == c) return w.substr(0, cut) + o;
    }
    if (last.back() == 'y') return w.substr(0, cut) + last.substr(0, last.size() - 1) + "ieth";
    return w + "th";
  });
  const Rule exponent = optional(cross("\xE2\x81\xBB", "minus ")) + compose(raised + optional(raised), power);
  const Rule mantissa = (compose(noLeadingZero(), r.plain) | r.zero) +
                        optional(cross(".", " point ") + compose(plus(digit()), r.digits));
  const Rule times = erase(star(accept(" ")) + (accept("\xC3\x97") | accept("x")) + star(accept(" ")));
  // A unit after it is said too ("3 x 10⁸ m/s").
  std::vector<std::pair<std::string, std::string>> unitWords;
  for (const auto& u : measureUnits()) {
    for (const auto& k : u.keys) {
      if (!isWordUnit(k)) unitWords.emplace_back(k, u.many);
    }
  }
  return nameToken(optimize(mantissa + times + insert(" times ten to the ") + erase("10") + exponent +
                            optional(erase(" ") + insert(" ") + stringMap(unitWords))));
}

// "card ending in 8876", "PIN 0426", "extension 2045": the digits that name a card, a code or a
// line are said one by one, however few. The words are passed through, which the weight counts.
Rule digitsAfterCue(const Readings& r) {
  const auto words = [](std::initializer_list<const char*> list) {
    std::vector<std::string> out;
    for (const char* w : list) {
      for (const auto& v : caseVariants(w)) out.push_back(v);
    }
    return anyOfWords(out);
  };
  const Rule gap = erase(plus(blank())) + insert(" ");
  const Rule digits = classToken("cardinal", field("integer", compose(repeat(digit(), 2, 4), r.digits)), false);
  // "the year ending in 2024" keeps its year.
  const Rule year = (accept("19") | accept("20")) + digit() + digit();
  const Rule notYear =
      classToken("cardinal", field("integer", compose(difference(repeat(digit(), 2, 4), year), r.digits)), false);
  const Rule ending = nameToken(words({"ending", "ends", "end"})) + gap + nameToken(words({"in", "with"}));
  const Rule named = nameToken(words({"pin", "ext", "ext.", "extension", "passcode", "squawk", "squawking", "transponder"}));
  // "Meeting ID: 845 2291 0034": an id's digits one by one, in its groups, with or without a colon.
  const Rule group = compose(repeat(digit(), 2, 12), r.digits);
  // A dial-in's "#" after the digits is said with them ("PIN 4471 9902#").
  const Rule idDigits = classToken(
      "cardinal", field("integer", group + star(erase(" ") + insert(" ") + group) + optional(cross("#", " hash"))), false);
  const Rule id = nameToken(words({"id", "ID"})) + optional(insert(" ") + nameToken(accept(":")));
  // "Her blood pressure was 128/82": a pressure reading is one number over another, each said as
  // a year is ("one twenty eight over eighty two").
  const Rule upper = numberMap(50, 299, 0, yearWords), lower = numberMap(20, 199, 0, yearWords);
  const Rule mercury = optional(erase(star(blank())) + cross("mmHg", " millimeters of mercury"));
  const Rule pressure =
      nameToken(words({"pressure", "bp"})) +
      optional(gap + nameToken(words({"was", "is", "of", "at", "reads", "read", "around", "about", "reading"}))) +
      optional(insert(" ") + nameToken(accept(":"))) + gap +
      classToken("cardinal", field("integer", upper + cross("/", " over ") + lower + mercury), false);
  // "ISBN 978-81-267-0871-5": a book number's digits one by one, its hyphens unsaid.
  const Rule isbnGroup = compose(repeat(digit(), 1, 13), r.digits);
  const Rule isbn = nameToken(words({"isbn"})) + optional(insert(" ") + nameToken(accept(":"))) + gap +
                    classToken("cardinal", field("integer", isbnGroup + star(cross("-", " ") + isbnGroup) +
                                                                optional(cross("-X", " X") | cross("X", " X"))),
                               false);
  // "call 555-1234", "phone: 555-0199": a local number of three and four digits after a call is
  // a telephone number, not a range.
  const Rule local = classToken("telephone",
                                field("number_part", compose(repeat(digit(), 3, 3), r.digits) + erase("-") + insert(", ") +
                                                         compose(repeat(digit(), 4, 4), r.digits)),
                                true);
  const Rule call = nameToken(words({"call", "phone", "tel", "tel.", "fax", "dial", "text"})) +
                    optional(insert(" ") + nameToken(accept(":"))) + optional(gap + nameToken(words({"me", "us"}))) +
                    optional(gap + nameToken(accept("at")));
  // "won 3-1", "the game ended 2-2", "a 3-1 win": a score is said with "to", never a dash.
  const Rule goals = compose(nonZeroDigit() + optional(digit()), r.plain) | r.zero;
  // "won 6-4, 3-6, 7-5": the sets after it are scores too, whichever way they fall.
  const Rule pair = goals + erase("-") + insert(" to ") + goals;
  const Rule score = classToken("cardinal", field("integer", pair + star(accept(", ") + pair)), false);
  const Rule beforeScore = nameToken(words({"won", "lost", "beat", "tied", "drew", "game", "match", "score", "scored",
                                            "ended", "finished", "final"}));
  const Rule afterScore = nameToken(words({"win", "victory", "loss", "defeat", "lead", "draw", "tie"}));
  // "beat them 6-4", "Harris/Okafor beat Lee/Patel 6-4", "won the final 3-1": the side beaten
  // between the verb and the score, passed through as written (which the weight counts).
  const Rule beaten =
      nameToken(words({"won", "lost", "beat", "beats", "defeated", "edged", "drew", "tied", "led"})) +
      repeat(gap + weighted(nameToken(plus(letter()) + optional(accept("/") + plus(letter()))), TokenWeights{}.word), 1,
             3);
  // Below "in" before a year, which reads any other year-like number as one.
  // "call 911", "dial 999": a service number after a call is said digit by digit.
  const Rule service = classToken(
      "telephone",
      field("number_part", compose(anyOfWords({"911", "999", "112", "000", "111", "110", "119", "311", "411", "988"}),
                                   r.digits)),
      true);
  // "scored 10/20", "rated 4/5": marks over the most they can be, not a date nor a fraction.
  const Rule marks = compose(noLeadingZero(), r.plain) | r.zero;
  const Rule outOf = classToken("cardinal", field("integer", compose(repeat(digit(), 1, 3), marks) + cross("/", " out of ") +
                                                                 compose(repeat(digit(), 1, 3), marks)),
                                false);
  // "passed her exam with 128/150", "finished the test with 45/50": "with" after a word of a test
  // passed, the words between passed through (which the weight counts).
  const Rule passed = nameToken(words({"passed", "passes", "pass", "exam", "test", "quiz", "paper", "finished"}));
  const Rule rated = nameToken(words({"scored", "scores", "scoring", "score", "rated", "rating", "rate", "graded",
                                      "grade", "marks", "got", "gets", "earned", "gave"})) |
                     (passed + gap + repeat(weighted(nameToken(plus(letter())), TokenWeights{}.word) + gap, 0, 3) +
                      nameToken(words({"with"}))) |
                     // "rated it 4/5", "gave the food 9/10": what was rated between (passed through).
                     (nameToken(words({"rated", "rate", "rates", "gave", "give", "gives", "giving"})) +
                      repeat(gap + weighted(nameToken(plus(letter())), TokenWeights{}.word), 1, 2)) |
                     // "seeing 3/5, transparency 4/5", "Overall 9/10": a rating's own word.
                     nameToken(words({"seeing", "transparency", "overall", "verdict", "difficulty"}));
  // "scored 87/100 in chemistry and 42/50 in history": the marks that follow with "and" are marks
  // too (the words between passed through, which the weight counts).
  const Rule between = weighted(nameToken(plus(byteRange('a', 'z'))), TokenWeights{}.word) + gap;
  const Rule moreMarks = gap + repeat(between, 0, 3) + weighted(nameToken(accept("and")), TokenWeights{}.word) + gap + outOf;
  // "HS code 8471.30": a tariff's or a standard's code with a point, its digits one by one.
  const Rule dottedCode = classToken("cardinal", field("integer", compose(repeat(digit(), 4, 8), r.digits) + cross(".", " point ") +
                                                                      compose(repeat(digit(), 1, 4), r.digits)),
                                     false);
  // "HS code 1806 32 10": a customs tariff's heading and its subheadings in pairs, digit by digit.
  const Rule subheading = erase(plus(blank())) + insert(" ") + compose(repeat(digit(), 2, 2), r.digits);
  const Rule tariffCode = classToken("cardinal", field("integer", compose(repeat(digit(), 4, 4), r.digits) + repeat(subheading, 2, 3)),
                                     false);
  // "the gate code is 4471", "door code: 2580#": a code's digits after its word, one by one; not
  // a number that goes on glued ("Code: 7741-79", "code 4471/2").
  // "use code 483 920", "code 12 34 56": groups spaced as they are shown, the digits one by one too.
  const Rule spacedGroups = compose(repeat(digit(), 2, 4), r.digits) +
                            repeat(erase(plus(blank())) + insert(" ") + compose(repeat(digit(), 2, 4), r.digits), 1, 3);
  const Rule codeDigits = classToken("cardinal",
                                     field("integer", (compose(repeat(digit(), 3, 8), r.digits) | spacedGroups) +
                                                          optional(cross("#", " hash"))),
                                     false) +
                          insert(standsApart);
  // The verb between is passed through: "is now", "will be", "was changed to".
  const auto phrase = [&](std::initializer_list<std::initializer_list<const char*>> list) {
    Rule out = nameToken(words(*list.begin()));
    for (auto w = list.begin() + 1; w != list.end(); ++w) out = out + gap + nameToken(words(*w));
    return out;
  };
  const Rule verb =
      phrase({{"is", "was", "reads", "becomes"}}) | phrase({{"is", "was"}, {"now", "still"}}) |
      phrase({{"will"}, {"be"}}) | phrase({{"has"}, {"been"}}) |
      (optional(phrase({{"is", "was", "has", "been"}}) + gap) + phrase({{"changed", "set", "reset"}, {"to"}}));
  const Rule code = nameToken(words({"code"})) + optional(insert(" ") + nameToken(accept(":"))) +
                    optional(gap + verb + optional(insert(" ") + nameToken(accept(":"))));
  return weighted(ending + gap + notYear, TokenWeights{}.word - 0.5f) | (named + gap + (digits | idDigits)) |
         (nameToken(words({"code"})) + gap + (dottedCode | tariffCode)) | (code + gap + codeDigits) |
         (id + gap + idDigits) | isbn | pressure | (call + gap + (local | service)) | (beforeScore + gap + score) |
         (beaten + gap + classToken("cardinal", field("integer", pair), false)) | (score + gap + afterScore) |
         weighted(rated + optional(insert(" ") + nameToken(accept(":"))) + gap + outOf + optional(moreMarks) +
                      insert(notBeforePart),
                  -0.1f);
}

// "the bridge switches from 4/4 to 6/8", "a waltz in 3/4", "in 7/8 time": a time signature after a
// word of music, or before "time", is two numbers ("four four"), never a date nor a fraction. The
// words are passed through, which the weight counts.
Rule timeSignature(const Readings& r) {
  const float word = TokenWeights{}.word;
  const Rule gap = erase(plus(blank())) + insert(" ");
  const Rule beats = compose(byteRange('2', '9') | (accept("1") + byteRange('0', '5')), r.plain);
  const Rule sig = classToken("cardinal", field("integer", beats + cross("/", " ") + compose(anyOfWords({"2", "4", "8", "16"}), r.plain)), false);
  const Rule cue = anyCaseOfWords({"bridge", "verse", "chorus", "song", "tune", "piece", "waltz", "march", "groove", "beat", "rhythm",
                            "meter", "metre", "signature", "bar", "bars", "tempo", "bpm", "drummer", "drums", "riff", "intro",
                            "outro", "movement", "jig", "reel", "ballad", "swing", "shuffle", "finale", "coda",
                            "overture", "prelude", "scherzo", "minuet", "rondo", "refrain", "sonata", "hymn"});
  const Rule between = weighted(nameToken(plus(letter() | anyOf("'-")) + star(anyOf(",:"))), word) + gap;
  const Rule join = gap + nameToken(anyCaseOfWords({"to", "and", "or", "then"})) + gap;
  const Rule after = gap + nameToken(anyCaseOfWords({"time", "feel", "meter", "metre", "signature"}));
  return weighted(nameToken(cue) + gap + repeat(between, 0, 3) + sig + optional(join + sig), word - 0.5f) |
         weighted(sig + after, word - 3.5f);
}

// "dilute the stock 1:10", "a 1:50 dilution": beside a word of mixing a ratio is "to", also where a
// clock could show it.
Rule ratioBesideCue(const Readings& r) {
  const float word = TokenWeights{}.word;
  std::vector<std::string> cues;
  for (const char* w : {"dilute", "dilutes", "diluted", "diluting", "dilution", "dilutions", "ratio", "ratios", "mix", "mixes",
                        "mixed", "mixing", "scale", "scales", "scaled", "proportion", "proportions", "odds"}) {
    for (const auto& v : caseVariants(w)) cues.push_back(v);
  }
  const Rule gap = erase(plus(blank())) + insert(" ");
  const Rule ratio = classToken("cardinal", field("integer", compose(nonZeroDigit() + repeat(digit(), 0, 2), r.plain) + cross(":", " to ") +
                                                                 compose(nonZeroDigit() + repeat(digit(), 0, 3), r.plain)),
                                false);
  const Rule between = weighted(nameToken(plus(letter())), word) + gap;
  return weighted(nameToken(anyOfWords(cues) + optional(anyOf(",:"))) + gap + repeat(between, 0, 2) + ratio, word - 0.5f) |
         weighted(ratio + gap + nameToken(anyOfWords(cues) + star(anyOf(",:;.!?"))), word - 0.5f);
}

// "signal report 5/9", "RST 5-9-9", "RST 599", "I copied him 5/7": a radio signal report, "five nine"; after
// a verb of receiving only a station's usual report, so "received 1/2 of the estate" is a fraction.
Rule signalReportBesideCue() {
  return signalReport({.strongWords = {"report", "reports", "signal", "signals", "rst", "rs"},
                       .weakWords = {"received", "receiving", "copied", "copy", "copying", "you're",
                                     "you\xE2\x80\x99re", "youre", "heard", "hearing"},
                       .links = {"a", "an", "of", "is", "was", "at", "you", "him", "her", "me", "them", "us", "here",
                                 "with", "strength", ":"},
                       .runWords = {"rst", "rs"}},
                      digitWord());
}

// "drifting from 7/4", "the 11/10 favourite", "a 9/2 shot": a slash pair above one beside a word
// of betting is odds, "seven to four", not a date nor a fraction.
Rule oddsBesideCue() {
  const float word = TokenWeights{}.word;
  std::vector<std::pair<std::string, std::string>> pairs = {{"100/30", "one hundred to thirty"}};
  for (uint64_t d = 1; d <= 10; ++d) {
    for (uint64_t n = d + 1; n <= 40; ++n) pairs.emplace_back(std::to_string(n) + "/" + std::to_string(d), words(n) + " to " + words(d));
  }
  const Rule odds = classToken("cardinal", field("integer", stringMap(pairs)), false);
  std::vector<std::string> before, after;
  for (const char* w : {"odds", "backed", "drift", "drifts", "drifted", "drifting", "shortened", "shortening", "eased", "easing",
                        "price", "priced", "SP", "bet", "betting"}) {
    for (const auto& v : caseVariants(w)) before.push_back(v);
  }
  for (const char* w : {"favourite", "favourites", "favorite", "favorites", "shot", "shots", "chance", "outsider", "outsiders",
                        "joint"}) {
    for (const auto& v : caseVariants(w)) after.push_back(v);
  }
  const Rule gap = erase(plus(blank())) + insert(" ");
  const Rule between = weighted(nameToken(plus(letter())), word) + gap;
  const Rule toOdds = optional(gap + nameToken(anyOfWords({"to", "and", "or"})) + gap + odds);
  return weighted(nameToken(anyOfWords(before)) + gap + repeat(between, 0, 2) + odds + toOdds, word - 0.5f) |
         // Above a time signature after a beat ("They beat the 9/2 favourite").
         weighted(odds + gap + nameToken(anyOfWords(after) + star(anyOf(",:;.!?"))), word - 0.6f);
}

// "on 28/02", "by 15/03", "28/12": a day past twelve before a month written with two digits is a
// date in that order, not a fraction; so is any day before a month led by a zero ("12/03").
Rule daySlashMonth() {
  const std::vector<std::string> months = {"january", "february", "march",     "april",   "may",      "june",
                                           "july",    "august",   "september", "october", "november", "december"};
  const Rule day = numberMap(1, 31, 0, [](uint64_t d) { return tn::en::date::ordinal_word(static_cast<uint32_t>(d)); }) |
                   numberMap(1, 9, 2, [](uint64_t d) { return tn::en::date::ordinal_word(static_cast<uint32_t>(d)); });
  const Rule month = numberMap(1, 12, 0, [&](uint64_t m) { return months[static_cast<size_t>(m - 1)]; }) |
                     numberMap(1, 9, 2, [&](uint64_t m) { return months[static_cast<size_t>(m - 1)]; });
  const Rule pastTwelve = (accept("1") + byteRange('3', '9')) | (accept("2") + digit()) | (accept("3") + anyOf("01"));
  // A month written with a leading zero is no denominator: "on 12/03", "3/04" are day first too.
  const Rule anyDay = nonZeroDigit() | (accept("0") + nonZeroDigit()) | (accept("1") + digit()) | (accept("2") + digit()) |
                      (accept("3") + anyOf("01"));
  const Rule shape = (pastTwelve + accept("/") + ((accept("0") + nonZeroDigit()) | (accept("1") + anyOf("012")))) |
                     (anyDay + accept("/") + accept("0") + nonZeroDigit());
  return classToken("date", compose(shape, field("day", day) + erase("/") + insert(" ") + field("month", month)), true);
}

// "under-16s", "over-65s": an age group, its number said in the plural.
Rule ageGroup() {
  const auto plural = [](uint64_t v) {
    std::string w = words(v);
    if (w.back() == 'y') return w.substr(0, w.size() - 1) + "ies";
    return w + (w.back() == 'x' ? "es" : "s");
  };
  // Spaced, and with an apostrophe before the plural's "s": "under 5s", "Under 5's".
  const Rule said = numberMap(2, 99, 0, plural) + erase(accept("s") | accept("'s") | accept("\xE2\x80\x99s"));
  const Rule which = anyOfWords({"under", "over", "Under", "Over"});
  return nameToken(which + accept("-") + said) |
         (nameToken(which) + erase(plus(blank())) + insert(" ") + nameToken(said));
}

// "O+ blood", "blood type: AB-", "B+ donors": a blood group beside a word of blood is "positive" or
// "negative" ("a B+ in maths" is a grade).
Rule bloodGroup() {
  const float word = TokenWeights{}.word;
  const Rule gap = erase(plus(blank())) + insert(" ");
  const Rule sign = cross("+", " positive") | cross("+ve", " positive") | cross("-", " negative") | cross("-ve", " negative") |
                    cross("\xE2\x88\x92", " negative");
  const Rule group = (accept("A") | accept("B") | accept("AB") | accept("O")) + sign;
  std::vector<std::string> before, after;
  for (const char* w : {"blood", "type", "group", "groups", "types"}) {
    for (const auto& v : caseVariants(w)) before.push_back(v);
  }
  for (const char* w : {"blood", "donor", "donors", "patient", "patients", "type", "group", "units", "unit", "plasma"}) {
    for (const auto& v : caseVariants(w)) after.push_back(v);
  }
  const Rule marks = star(anyOf(",:;.!?"));
  return weighted(nameToken(anyOfWords(before) + optional(accept(":"))) + gap + nameToken(group + marks), word - 0.5f) |
         weighted(nameToken(group) + gap + nameToken(anyOfWords(after) + marks), word - 0.5f);
}

// "0.75 ct", "1.5 cts": a stone's weight in carats, after a number with a point ("100 ct" may be a
// count). "18ct gold", "22K white gold": gold's fineness, "carat" before the word of the metal.
Rule carats(const Readings& r) {
  const float word = TokenWeights{}.word;
  const Rule point = (compose(noLeadingZero(), r.withAnd) | cross("0", "zero")) + cross(".", " point ") +
                     compose(plus(digit()), r.digits);
  const Rule weight = classToken("measure", field("quantity", point) + erase(star(accept(" "))) + insert(" ") +
                                                field("units", erase(accept("ct") | accept("cts")) + insert("carats")),
                                 true);
  Pairs fineness;
  for (int n : {9, 10, 14, 18, 21, 22, 24}) fineness.emplace_back(std::to_string(n), words(n) + " carat");
  const Rule mark = anyOfWords({"ct", "kt", "K", "k", "Kt", "KT", "carat"});
  std::vector<std::string> metal;
  for (const char* w : {"gold", "white", "yellow", "rose", "solid", "hallmarked"}) {
    for (const auto& v : caseVariants(w)) metal.push_back(v);
  }
  const Rule gold = classToken("cardinal", field("integer", stringMap(fineness) + erase(optional(accept(" ")) + mark)), false) +
                    erase(plus(blank())) + insert(" ") + nameToken(anyOfWords(metal) + star(anyOf(",:;.!?")));
  // "from 9ct to 22ct": a fineness with its mark glued to it needs no word of the metal ("10K" may be
  // ten thousand, "100ct" a count).
  const Rule glued = classToken("cardinal", field("integer", stringMap(fineness) + erase(anyOfWords({"ct", "kt", "Kt", "KT"}))), false);
  return weighted(weight, 1.0f) | weighted(gold, word - 0.5f) | weighted(glued, 1.0f);
}

// "from late Aug. to mid-Oct.", "in Sept. and": a month written short with its dot, after a word of
// time or joined to "mid-", "early-" or "late-", is said whole (without its dot it may be a name:
// "from Jun"). Its dot is the abbreviation's before a word in lower case or a mark; elsewhere it
// ends the sentence too.
Rule shortMonthAlone() {
  const float word = TokenWeights{}.word;
  const Rule gap = erase(plus(blank())) + insert(" ");
  const Pairs names = {{"Feb", "february"}, {"Mar", "march"}, {"Apr", "april"}, {"Jun", "june"}, {"Jul", "july"},
                       {"Aug", "august"},   {"Sep", "september"}, {"Sept", "september"}, {"Oct", "october"},
                       {"Nov", "november"}, {"Dec", "december"}};
  // "Jan." may be a name after "to", "from" or "with".
  const Rule january = cross("Jan", "january");
  std::vector<std::string> cues, januaryCues;
  for (const char* w : {"in", "since", "until", "till", "late", "early", "mid", "of", "during", "before", "after", "through"}) {
    for (const auto& v : caseVariants(w)) januaryCues.push_back(v);
  }
  cues = januaryCues;
  for (const char* w : {"from", "to", "by", "and", "or"}) {
    for (const auto& v : caseVariants(w)) cues.push_back(v);
  }
  std::vector<std::string> prefixes;
  for (const char* w : {"mid-", "early-", "late-"}) {
    for (const auto& v : caseVariants(w)) prefixes.push_back(v);
  }
  const Rule prefix = anyOfWords(prefixes);
  const Rule next = gap + nameToken(plus(byteRange('a', 'z')) + star(anyOf(",;:.!?)")));
  // The three ends of one month: its dot before a mark, before a word in lower case, or left as the
  // mark it is at the end.
  const auto ends = [&](const Rule& month, float tokens) {
    // Each below the words passed through; the dot taken below the dot kept, which ends a sentence.
    return weighted(nameToken(month + erase(".") + plus(anyOf(",;:)"))), tokens * word - 1.5f) |
           weighted(nameToken(month + erase(".")) + next, (tokens + 1) * word - 1.5f) |
           weighted(nameToken(month + accept(".")), tokens * word - 1.0f);
  };
  const Rule month = stringMap(names) | january;
  return optimize((nameToken(anyOfWords(cues)) + gap + ends(stringMap(names), 2)) |
                  (nameToken(anyOfWords(januaryCues)) + gap + ends(january, 2)) | ends(prefix + month, 1) |
                  (nameToken(anyOfWords(cues)) + gap + ends(prefix + month, 2)));
}

// "children aged 4-5", "pages 7-10", "sizes 8-12.", "2-3 times a day": two numbers rising over a
// hyphen are a span where the word before says what is counted (an age, a plural noun) or "times"
// follows. A score comes after its team or its verb and mostly falls ("won 3-1"); the words of
// games stay out. "Sat 8-12", "Mon-Fri 9-5": hours after a weekday, either way round; "Sat
// 9-10 am", "Sat 8:30-12:00": from an hour or a time to a time, as without the weekday.
Rule cuedRange(const Readings& r, const Rule& clock) {
  const float word = TokenWeights{}.word;
  const Rule gap = erase(plus(blank())) + insert(" ");
  // Up to three digits a side: two groups of four are a code ("5576-8821").
  const Rule number = classToken("cardinal", field("integer", compose(nonZeroDigit() + repeat(digit(), 0, 2), r.withAnd)), false);
  const Rule to = erase(accept("-")) + insert(" ") + nameToken(insert("to")) + insert(" ");
  const Rule span = compose(risingNumberPair(accept("-")), number + to + number);
  const Rule lower = byteRange('a', 'z');
  std::vector<std::string> notPlural;
  for (const char* w : {"is", "was", "has", "does", "its", "his", "this", "these", "those", "yes", "plus", "minus", "times",
                        "thus", "us", "always", "perhaps", "besides", "unless", "whereas", "as", "less", "sets", "games",
                        "goals", "points", "runs", "matches", "frames", "legs", "rounds", "innings", "wins", "losses", "leads",
                        "trails", "beats", "draws", "ties", "votes", "odds", "scores"}) {
    for (const auto& v : caseVariants(w)) notPlural.push_back(v);
  }
  const Rule plural = difference((lower | byteRange('A', 'Z')) + plus(lower) + accept("s"),
                                 anyOfWords(notPlural) | (star(anyByte()) + (accept("ss") | accept("us") | accept("is"))));
  std::vector<std::string> ages;  // and plurals of no "s"
  // "size 10-14": sizes, as "sizes 10-14" is read.
  for (const char* w : {"age", "ages", "aged", "size"}) {
    for (const auto& v : caseVariants(w)) ages.push_back(v);
  }
  for (const char* w : {"children", "people", "men", "women"}) {
    for (const auto& v : caseVariants(w)) ages.push_back(v);
  }
  const Rule before = nameToken(plural | anyOfWords(ages)) + gap;
  // "kids (3-12)", "Teens (13-17):": the span alone in round brackets after what it counts.
  const Rule plain = compose(nonZeroDigit() + repeat(digit(), 0, 2), r.withAnd);
  const Rule bracketed = classToken(
      "cardinal",
      field("integer",
            accept("(") + compose(risingNumberPair(accept("-")), plain + cross("-", " to ") + plain) + accept(")")),
      false);
  // "pp. 212-240": pages written short, read as the abbreviation alone is.
  const Rule pages = nameToken(cross("pp.", "pages")) + gap + span;
  const Rule after = gap + nameToken(accept("times") + star(anyOf(",:;.!?")));
  // Hours of a day, 1 to 12, from one to another.
  const Rule hour = compose(nonZeroDigit() | (accept("1") + anyOf("012")), number);
  const Rule hours = hour + erase(accept("-") | accept("\xE2\x80\x93")) + insert(" ") + nameToken(insert("to")) + insert(" ") + hour;
  const Rule fullDay = anyOfWords({"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"});
  const Rule dash = erase(accept("-") | accept("\xE2\x80\x93")) + insert(" to ");
  const Rule day = shortWeekday() | fullDay;
  const Rule days = nameToken((day + optional(erase(".")) + optional(dash + day + optional(erase(".")))) | (fullDay + accept("s"))) + gap;
  // "between 8-12", "Between 3\u20135 people", "between 8-10 am": after "between" a span's dash is
  // "and", whichever way it runs.
  const Rule spaced = optional(erase(" "));
  const Rule andWord = spaced + erase(accept("-") | accept("\xE2\x80\x93")) + spaced + insert(" ") +
                       nameToken(insert("and")) + insert(" ");
  const Rule side = number | classToken("decimal", decimalBody(r, epsilon()), false);
  // "between $10-$20": two amounts, each with its sign before it.
  const Rule signs = accept("$") | accept("\xC2\xA3") | accept("\xE2\x82\xAC");
  const Rule amount =
      compose(signs + (plus(digit()) | groupedDigits(",")) + optional(accept(".") + repeat(digit(), 2, 2)), money(r));
  // "between 2-3 kg", "between 18-20 \u00b0C", "between $10-15": a measure's unit or an amount's sign
  // written once is both sides'. The upper side's measure is a number and a unit only (the whole
  // measure class would be copied here).
  std::vector<Rule> upperUnits;
  for (const auto& u : measureUnits()) {
    for (const auto& k : u.keys) {
      if (!isWordUnit(k))
        upperUnits.push_back(erase(star(blank())) + erase(k) + insert(" ") + field("units", insert(u.many)));
    }
  }
  const Rule upperWhole = compose(noLeadingZero() + repeat(digit(), 0, 2), r.withAnd);
  const Rule upperMeasure =
      classToken("measure",
                 field("quantity", upperWhole + optional(cross(".", " point ") + compose(plus(digit()), r.digits))) +
                     optimize(unionOf(upperUnits)),
                 true);
  std::vector<Rule> signedOnce;
  for (const char* sign : {"$", "\xC2\xA3", "\xE2\x82\xAC"}) {
    signedOnce.push_back(erase(sign) + number + andWord + compose(insert(sign) + star(anyByte()), money(r)));
  }
  // "est. \u00a3400-600", "Est. $150": an auction's estimate before its amount or span ("Est. 1985" is
  // a founding year).
  const Rule spanTo = spaced + erase(accept("-") | accept("\xE2\x80\x93")) + spaced + insert(" ") +
                      nameToken(insert("to")) + insert(" ");
  std::vector<Rule> estimated;
  for (const char* sign : {"$", "\xC2\xA3", "\xE2\x82\xAC"}) {
    estimated.push_back(erase(sign) + number + spanTo + compose(insert(sign) + star(anyByte()), money(r)));
  }
  const Rule estimate = nameToken(stringMap({{"est.", "estimate"}, {"Est.", "Estimate"}})) + gap +
                        (amount | (amount + spanTo + amount) | optimize(unionOf(estimated)));
  const Rule between = nameToken(anyCaseOfWords({"between"})) + gap +
                       ((side + andWord + side) | ((hour | clock) + andWord + clock) | (amount + andWord + amount) |
                        weighted(side + andWord + upperMeasure, -1.0f) | optimize(unionOf(signedOnce)));
  // "open 10-4", "hours: 9-5", "8-6 daily": hours of opening, whichever way the span runs.
  const Rule openingCue =
      nameToken(anyCaseOfWords({"open", "opens", "opening", "closed", "closes", "closing", "hours", "hrs", "daily"}) +
                optional(accept(":"))) +
      gap;
  const Rule openingAfter = gap + nameToken(anyCaseOfWords({"daily"}) + star(anyOf(",:;.!?")));
  // Below a weekday written short and a range after it, each read on its own.
  return weighted(
             (before + (span | bracketed)) | (span + after) | between | (openingCue + hours) | (hours + openingAfter),
             word - 0.5f) |
         weighted(pages | estimate, 1.5f) |
         weighted(days + ((hours) | ((hour | clock) + erase(accept("-") | accept("\xE2\x80\x93")) + insert(" ") +
                                     nameToken(insert("to")) + insert(" ") + clock)),
                  1.0f);
}

// Numbers whose shape names what they are, read by it rather than as a fraction, a range or an
// amount:
// - "2025/26", "2024/2025": a tax or season year, two years;
// - "205/55 R16", "195/65R15": a tyre's width (said as a year is), its profile and its rim;
// - "1909-S": a coin's year and its mint;
// - "FL350": a flight level, its digits one by one.
Rule readByShape(const Readings& r) {
  const auto two = [](uint64_t n) { return n == 0 ? std::string("oh oh") : n < 10 ? "oh " + words(n) : words(n); };
  const Rule seasons = yearAndNext(yearWords, two);
  // The width: "two oh five", "one ninety five", "two fifteen".
  const Rule width = compose(byteRange('1', '3') + digit() + accept("5"),
                             numberMap(100, 399, 0, [&](uint64_t w) { return words(w / 100) + " " + two(w % 100); }));
  // A motorcycle's: "120/70 ZR17", "110/70-17", "90/90-21" (a width of tens, "one ten", its rim after a
  // hyphen).
  const Rule tens = compose((accept("1") + digit() + accept("0")) | accept("200"),
                            numberMap(100, 200, 0, [&](uint64_t w) { return words(w / 100) + " " + two(w % 100); }));
  const Rule rim = compose((accept("1") + digit()) | (accept("2") + anyOf("0123")), r.plain);
  const Rule tyre = ((width | tens) + cross("/", " ") + compose(byteRange('2', '9') + digit(), r.plain) +
                     (erase(" ") | epsilon()) + insert(" ") + optional(accept("Z")) + accept("R") + insert(" ") + rim) |
                    ((tens | compose(byteRange('6', '9') + accept("0"), r.plain)) + cross("/", " ") +
                     compose(byteRange('5', '9') + accept("0"), r.plain) + cross("-", " ") + rim);
  // "1909-S", "1881-CC": a coin's year and its mint's mark.
  const Rule minted = numberMap(1700, 2099, 0, yearWords) + cross("-", " ") + (anyOf("DSOPW") | cross("CC", "C C"));
  const Rule level = cross("FL", "flight level ") + optional(erase(" ")) + compose(repeat(digit(), 2, 3), r.digits);
  return classToken("cardinal", field("integer", optimize(seasons | tyre | minted | level)), false) | aperture(r);
}

// "Cage 3B", "bay 12C", "gate 4K": a place's number glued to a capital is its label, the number
// and the letter, never thousands or billions. The word is passed through, which the weight counts.
Rule placeLabel(const Readings& r) {
  const Rule place = anyCaseOfWords({"cage", "bay", "seat", "gate", "row", "pen", "stall", "bed", "ward", "room", "block",
                                     "unit", "flat", "apartment", "apt", "suite", "cabin", "berth", "dock", "pier", "stand",
                                     "terminal", "platform", "locker", "level", "floor", "deck", "section", "aisle", "shelf",
                                     "hall", "court", "studio", "lab", "zone", "wing", "bin", "rack", "slot", "door", "box",
                                     "table", "building", "lane", "hangar", "tank", "kennel", "cell", "bunk", "pitch"});
  const Rule label = classToken("cardinal", field("integer", compose(nonZeroDigit() + repeat(digit(), 0, 2), r.plain) +
                                                                 insert(" ") + byteRange('A', 'Z')),
                                false);
  return nameToken(place) + erase(plus(blank())) + insert(" ") + label;
}

// "The ship logged 142 nm", "142 nm at 6 knots": beside a word of ships and the sea, up to three
// words away, "nm" is nautical miles, not nanometers. The words are passed through (the marks
// glued after the last with it), which the weight counts.
Rule nauticalMiles(const Readings& r) {
  const float word = TokenWeights{}.word;
  const Rule gap = erase(plus(blank())) + insert(" ");
  const Rule amount = compose(difference(nonZeroDigit() + repeat(digit(), 0, 4), accept("1")), r.withAnd) +
                      optional(cross(".", " point ") + compose(repeat(digit(), 1, 2), r.digits));
  const Rule unit = erase(star(blank())) + erase("nm") + insert(" ");
  const Rule miles = classToken("measure", (field("quantity", amount) + unit + field("units", insert("nautical miles"))) |
                                               (field("quantity", cross("1", "one")) + unit + field("units", insert("nautical mile"))),
                                true);
  const Rule sea = anyCaseOfWords({"ship", "ships", "boat", "boats", "vessel", "vessels", "yacht", "yachts", "ferry",
                                   "sailed", "sailing", "sail", "crew", "voyage", "cruise", "cruised", "steamed",
                                   "nautical", "offshore", "fleet", "tanker", "freighter", "sloop", "schooner", "catamaran",
                                   "regatta", "knots", "kn", "kts", "sea", "coast", "harbor", "harbour", "navy"});
  const Rule between = weighted(nameToken(plus(letter() | anyOf("'-"))), word) + gap;
  return weighted(nameToken(sea) + gap + repeat(between, 0, 3) + miles, word - 0.5f) |
         weighted(miles + gap + repeat(between, 0, 3) + nameToken(sea + star(anyOf(".,;:!?"))), word - 0.5f);
}

// ".22 caliber", "a .357 Magnum revolver", ".45 cal": a cartridge's bore in hundredths or thousandths
// of an inch, before a word of guns, is said as its number ("twenty two", "three fifty seven",
// "three oh eight"), not as a decimal.
Rule calibre() {
  const float word = TokenWeights{}.word;
  const Rule gap = erase(plus(blank())) + insert(" ");
  const Rule bore = erase(".") + (numberMap(10, 99, 0, words) | numberMap(100, 999, 0, [](uint64_t v) {
                                   if (v % 100 == 0) return words(v);
                                   return words(v / 100) + " " + (v % 100 < 10 ? "oh " + words(v % 100) : words(v % 100));
                                 }));
  std::vector<std::string> guns;
  for (const char* w : {"caliber", "calibre", "magnum", "special", "rifle", "rifles", "pistol", "pistols", "revolver",
                        "revolvers", "rimfire", "round", "rounds", "bullet", "bullets", "ammo", "ammunition", "cartridge",
                        "cartridges", "bore", "handgun", "handguns", "shotgun", "shotguns", "gun", "guns"}) {
    for (const auto& v : caseVariants(w)) guns.push_back(v);
  }
  guns.push_back("ACP");
  const Rule marks = star(anyOf(".,;:!?"));
  const Rule cue = (anyOfWords(guns) | cross("cal", "caliber")) + marks;
  return weighted(classToken("cardinal", field("integer", bore), false) + gap + nameToken(cue), word - 0.5f);
}

// "Wind SW 15 kn", "on N and NE aspects", "a S-facing slope": compass points written in capitals
// after a word of wind or heading or before a word of facing (one or a list joined by "and", "or", "to") are
// said whole; elsewhere "SW" or "NE" may be a code or a state. The words are passed through, which
// the weight counts.
Rule compassPoints() {
  const float word = TokenWeights{}.word;
  const Rule gap = erase(plus(blank())) + insert(" ");
  const std::vector<std::pair<std::string, std::string>> names = {
      {"N", "north"}, {"E", "east"}, {"S", "south"}, {"W", "west"}};
  std::vector<std::pair<std::string, std::string>> points(names.begin(), names.end());
  for (const auto& [ns, nsSaid] : {names[0], names[2]}) {
    for (const auto& [ew, ewSaid] : {names[1], names[3]}) {
      points.emplace_back(ns + ew, nsSaid + ewSaid);
      // "NNE" north northeast, "ENE" east northeast.
      points.emplace_back(ns + ns + ew, nsSaid + " " + nsSaid + ewSaid);
      points.emplace_back(ew + ns + ew, ewSaid + " " + nsSaid + ewSaid);
    }
  }
  const Rule point = stringMap(points);
  const Rule one = nameToken(point);
  const Rule list = one + star(gap + nameToken(anyOfWords({"and", "or", "to", "through"})) + gap + one);
  const Rule wind = anyCaseOfWords({"wind", "winds", "breeze", "breezes", "gale", "gales", "gusts", "swell", "swells",
                                    "blowing", "veering", "veered", "backing", "backed", "direction"});
  const Rule facing = anyOfWords({"aspect", "aspects", "facing", "face", "faces", "slope", "slopes", "side", "sides",
                                  "wind", "winds", "breeze", "swell", "coast", "wall", "walls", "bearing", "heading"});
  const Rule marks = star(anyOf(".,;:!?"));
  const Rule towards = anyCaseOfWords({"facing", "faces", "face", "heading", "headed", "bearing", "towards", "toward"});
  // "from the WSW", "to the NE of town": two or three capitals after "the" and a word of where
  // from or to ("the N" may be a train's line).
  const Rule twoOrThree = nameToken(compose(repeat(anyOf("NESW"), 2, 3), point));
  const Rule whence = nameToken(anyCaseOfWords({"from", "to", "towards", "toward", "into"})) + gap +
                      nameToken(anyOfWords({"the"})) + gap;
  // "SW 15-20 kn", "NE 12 knots": two or three capitals before a wind's speed are where it blows
  // from, said whole with the speed.
  const Rule speed = numberMap(1, 99, 0, words);
  const Rule many = numberMap(2, 99, 0, words);
  const Rule dash = erase(accept("-") | accept("\xE2\x80\x93")) + insert(" to ");
  const Rule speedUnit = erase(star(blank())) + insert(" ") +
                         stringMap({{"kn", "knots"},
                                    {"kts", "knots"},
                                    {"knots", "knots"},
                                    {"mph", "miles per hour"},
                                    {"km/h", "kilometers per hour"},
                                    {"kph", "kilometers per hour"},
                                    {"m/s", "meters per second"}});
  const Rule windSpeed = nameToken((many | (speed + dash + speed)) + speedUnit);
  return weighted(whence + twoOrThree, 2 * word - 0.5f) | weighted(twoOrThree + gap + windSpeed, word - 0.5f) |
         weighted(nameToken((wind + optional(accept(":"))) | towards) + gap + list, word - 0.5f) |
         weighted(list + gap + nameToken(facing + marks), word - 0.5f) |
         weighted(nameToken(point + accept("-facing")), 0.5f);
}

// "Policy number HX-4471-209", "case no. 2024/0173", "Tracking number 1Z 999 AA1 01 2345 6784": a
// number that names a thing is read as a code, never as an amount, a range, a fraction or a date:
// digits one by one (a group of one or two as a number), capitals glued to digits spelled, a run of
// capitals standing alone as written, hyphens unsaid and a slash said. The words before it are passed through, which the weight
// counts. Without them the shape alone tells a code: capitals joined by hyphens to groups of
// digits ("INV-2024-0173"), a year and a zero-led number after a slash ("2024/0173").
Rule identifier(const Readings& r) {
  const float word = TokenWeights{}.word;
  const Rule gap = erase(plus(blank())) + insert(" ");
  const Rule any = star(anyByte());
  const Rule capital = byteRange('A', 'Z');
  const Rule digitsSaid = compose(plus(digit()), r.digits);
  const Rule capitalsSpelled = capital + star(insert(" ") + capital);
  // Digits and capitals run together, with a digit: "1Z", "AA1", "EZ123456789IN"; beside capitals a
  // run of one or two digits is a number ("19K0452871" nineteen K zero four ...).
  const Rule shortRun = compose(nonZeroDigit() + optional(digit()), r.plain);
  const Rule run = shortRun | compose(difference(plus(digit()), inputSide(shortRun)), r.digits);
  const Rule sp = insert(" ");
  const Rule chain = optional(capitalsSpelled + sp) + run + star(sp + capitalsSpelled + sp + run) + optional(sp + capitalsSpelled);
  const Rule glued = run | compose(any + capital + any, chain);
  const Rule capitals = capital + plus(capital);
  const Rule segment = optimize(glued | capitals);
  const Rule join = cross("-", " ") | cross("/", " slash ");
  // Segments with a digit in one of them; groups after a space go on while each holds a digit and
  // more than one sign ("1Z 999 AA1 01").
  const Rule longGroup = compose(anyByte() + plus(anyByte()), glued);
  const Rule code = optimize((star(capitals + join) + glued + star(join + segment)) + star(gap + longGroup));
  // A year after capitals ("CVE-2024-0727", "HL-2024-08817") is left to the serial codes, which
  // say it as a number.
  const Rule year = (accept("19") | accept("20")) + digit() + digit();
  const Rule notYearAfterCapitals = difference(any, any + capital + accept("-") + year + optional(anyOf("-/") + any));
  // After a numbered thing and its number word any code but a short number ("room number 12").
  const Rule anyCode = compose(optimize(difference(notYearAfterCapitals, repeat(digit(), 1, 3))), code);
  // After one of the two alone a code with a capital, two marks, or a slash before two digits or
  // more: "order 5-10" and "unit 3/4" keep their range and fraction.
  const Rule mark = anyOf("-/");
  // "item 7730-22", "SKU 4410-087": one hyphen beside a group of three digits or more, where a
  // range of items would not be written, unless it joins two years ("2019-2021", "2019-21") or is
  // a local telephone number's shape ("number 555-1234").
  const Rule longGroup3 = repeat(digit(), 3, 8);
  const Rule yearSpan = year + accept("-") + (year | repeat(digit(), 2, 2));
  const Rule longHyphened = difference((longGroup3 + accept("-") + repeat(digit(), 1, 8)) |
                                           (repeat(digit(), 1, 8) + accept("-") + longGroup3),
                                       yearSpan | (repeat(digit(), 3, 3) + accept("-") + repeat(digit(), 4, 4)));
  const Rule marked = compose(optimize(compose(notYearAfterCapitals, (any + capital + any) | (any + mark + any + mark + any) |
                                                                          (any + accept("/") + digit() + plus(digit()) + any) |
                                                                          longHyphened)),
                              code);
  const auto token = [](const Rule& body) { return classToken("cardinal", field("integer", body), false); };
  const Rule thing = nameToken(anyCaseOfWords({"case", "file", "policy", "contract", "claim", "order", "invoice", "ticket", "tracking",
                                         "reference", "account", "document", "docket", "loan", "meter", "patent", "application",
                                         "registration", "serial", "customer", "member", "booking", "confirmation", "parcel",
                                         "shipment", "consignment", "transaction", "incident", "request", "licence", "license",
                                         "passport", "permit", "certificate", "article", "chip", "receipt", "reg", "item",
                                         "sku", "part", "model", "product", "catalog", "catalogue", "style", "lot",
                                         "batch", "stock", "shelfmark", "npk", "fertilizer",
                                         "fertiliser", "feed", "pass", "card", "record",
                                         "membership"}));
  const Rule numberWord = nameToken(anyCaseOfWords({"number", "nr.", "num.", "ref.", "id"}));
  const Rule colon = optional(insert(" ") + nameToken(accept(":")));
  const Rule no = nameToken(cross("no.", "number") | cross("No.", "number") | cross("nos.", "numbers"));
  // A year and a zero-led number, capitals before two groups of digits or more.
  const Rule yearSlash = compose(year + accept("/") + accept("0") + digit() + plus(digit()), code);
  const Rule capitalsFirst = compose(compose(notYearAfterCapitals, repeat(capital, 2, 4) + accept("-") + repeat(digit(), 3, 8) +
                                                                      plus(accept("-") + repeat(digit(), 2, 8))),
                                     code);
  // Each costs less than its words and the cheapest other reading of the code (1.0): "no." after
  // a numbered thing is read with it for word + 2.0 elsewhere.
  // "NPK 12-32-16", "15-15-15", "12-334-5": three groups of digits or more with no date's or
  // telephone number's shape are a code or a grade, each group said as the code says it.
  // A group that starts with a zero leaves the whole to the readings of digits ("20-00-00").
  const Rule part = nonZeroDigit() + repeat(digit(), 0, 5);
  const Rule groups = part + accept("-") + part + plus(accept("-") + part);
  return (thing + gap + (weighted(numberWord, 2 * word + 0.5f) | weighted(no, word + 2.5f)) + colon + gap + token(anyCode)) |
         weighted(token(compose(groups, code)), 1.25f) |
         weighted(((thing | numberWord) + colon + gap + token(marked)), word + 0.5f) |
         weighted(token(optimize(yearSlash | capitalsFirst)), 0.8f);
}

// "8:45/mile", "5:10 /km", "1:52/500m": a pace, minutes and seconds per distance, said as runners
// and rowers say it ("eight forty five per mile"; whole minutes "eight minutes per mile").
Rule pace(const Readings& r) {
  const Rule minutes = compose(nonZeroDigit() + optional(digit()), r.plain);
  const Rule seconds =
      cross(":", " ") + numberMap(1, 59, 2, [](uint64_t v) { return v < 10 ? "oh " + words(v) : words(v); });
  const Rule whole = erase(":00") + insert(" minutes");
  const Rule space = erase(star(blank()));
  const Rule distance =
      stringMap({{"mi", "mile"}, {"mile", "mile"}, {"km", "kilometer"}, {"k", "kilometer"}}) |
      (compose(stringMap({{"100", "100"}, {"200", "200"}, {"400", "400"}, {"500", "500"}}), r.withAnd) + space +
       erase("m") + insert(" meters"));
  return classToken("measure",
                    field("quantity", minutes + (seconds | whole)) + space + erase("/") + space + insert(" ") +
                        field("units", insert("per ") + distance),
                    true);
}

// "no. 12/30", "No. 3/50", "#7/100": a numbered print out of its edition, "number twelve of thirty"
// (after the sign the pair is no date).
// The print's number is no more than the edition's size ("invoice no. 450/11" is a code).
Rule numberInEdition(const Readings& r) {
  // "n/m" with n <= m, up to three digits each: a shorter n, or digits alike up to a smaller one.
  std::vector<Rule> pairs;
  const Rule d = digit();
  for (int k = 1; k <= 2; ++k) {
    pairs.push_back(nonZeroDigit() + repeat(d, k - 1, k - 1) + accept("/") + nonZeroDigit() + repeat(d, k, 3 - 1));
  }
  for (int a = 1; a <= 9; ++a) {
    for (int b = a; b <= 9; ++b) {
      const std::string x = std::to_string(a), y = std::to_string(b);
      pairs.push_back(accept(x + "/" + y));
      if (a < b) {
        pairs.push_back(accept(x) + d + accept("/" + y) + d);
        pairs.push_back(accept(x) + d + d + accept("/" + y) + d + d);
      }
    }
  }
  for (int p = 10; p <= 99; ++p) {
    for (int q = p; q <= 99; ++q) {
      const std::string x = std::to_string(p), y = std::to_string(q);
      if (x[0] != y[0]) continue;  // a smaller first digit is above
      if (p < q) {
        pairs.push_back(accept(x + "/" + y));
        pairs.push_back(accept(x) + d + accept("/" + y) + d);
      } else {
        pairs.push_back(accept(x + "/" + y));
        for (int u = 0; u <= 9; ++u) {
          pairs.push_back(accept(x + std::to_string(u) + "/" + y) + anyOf(std::string("0123456789").substr(u)));
        }
      }
    }
  }
  const Rule n = compose(nonZeroDigit() + repeat(digit(), 0, 2), r.withAnd);
  const Rule pair = compose(optimize(unionOf(pairs)), n + cross("/", " of ") + n);
  const Rule no =
      (cross("no.", "number") | cross("No.", "number") | cross("NO.", "number")) + erase(star(blank())) + insert(" ");
  return classToken("cardinal", field("integer", (no | cross("#", "number ")) + pair), false);
}

// Backquote pairs are quotes: "``b``" is "\"b\"".
Rule backquotesAsQuotes() {
  const Rule other = difference(asciiPunctuation() | typographicPunctuation(), accept("`"));
  return optimize(star(weighted(cross("``", "\""), -0.1f) | other | (accept("`") + other)) + optional(accept("`")));
}

// A run of marks written as a token: `keepBefore` and `keepAfter` add the spaces it keeps.
Rule markToken(const Rule& marks, bool keepBefore, bool keepAfter) {
  const Rule said = compose(marks, backquotesAsQuotes());
  return insert(markEdge) +
         nameToken((keepBefore ? insert(keepSpace) : epsilon()) + said + (keepAfter ? insert(keepSpace) : epsilon())) +
         insert(markEdge);
}

// A run of marks between readings and words without white space. The respacing against the input
// takes out the spaces the input does not have; the spaces a run keeps come back as a second space:
// - after a reading, a run that opens ("'", "(", "<") keeps a space before it: "20'" "twenty '";
// - after a reading, a run that closes (",", "!", ")", "'") keeps one after it, before a word or
//   reading glued there: "1!hello" "one! hello", "12,again" "twelve, again";
// - before a reading, the same runs and a dash after a word keep one after them: "?17" "? seventeen",
//   "covid-19.5" "covid- nineteen point five"; an opening "(" or "\"" does not: "(one)".
Rule markRun() {
  const Rule mark = asciiPunctuation() | typographicPunctuation();
  const Rule any = plus(mark);
  const Rule opening = anyOf("'<([{") + star(mark);
  const Rule closing = star(mark) + anyOf(",.!?;:)]}'`>");
  const Rule dash = star(mark) + accept("-");
  const float w = TokenWeights{}.punct;
  const float claim = -0.01f;  // a kept space wherever one is allowed
  return unionOf({
      weighted(markToken(any, false, false), w),
      weighted(insert(afterReading) + markToken(opening, true, false), w + claim),
      weighted(insert(afterReading) + markToken(closing, false, true) + insert(spacedFromNext), w + claim),
      weighted(insert(afterReading) + markToken(compose(opening, closing), true, true) + insert(spacedFromNext),
               w + 2 * claim),
      weighted(markToken(closing, false, true) + insert(spacedFromReading), w + claim),
      weighted(insert(notAfterReading) + markToken(dash, false, true) + insert(spacedFromReading), w + claim),
      // "Q3\u2192Q4": an arrow glued between two tokens is "to", with a space on each side.
      weighted(insert(markEdge) + nameToken(insert(keepSpace) + erase(arrows()) + insert("to") +
                                           insert(keepSpace)) +
                   insert(markEdge),
               w + 2 * claim),
      // "~5 min", "<200ms": a sign glued before a reading, and after none, is said.
      weighted(insert(notAfterReading) + insert(markEdge) +
                   nameToken(stringMap({{"~", "about"}, {"\xE2\x89\x88", "about"}, {"<", "less than"}}) +
                             insert(keepSpace)) +
                   insert(markEdge) + insert(spacedFromReading),
               w + 2 * claim),
  });
}

// A word passed through: any run of characters but control bytes and backquote pairs. Each digit
// costs more than another word, and each mark inside it a little: a word with digits or marks is
// cut at its marks where the pieces read ("Hi,no,yes,34!", "<b>5</b>", "<i>3 kg</i>"; but
// "there-").
Rule englishWord() {
  const Rule chars = plus(difference(wordChar(), byteRange(0x01, 0x1F)));
  const Rule in = difference(chars, star(anyByte()) + accept("``") + star(anyByte()));
  const Rule cost = star(difference(anyByte(), digit() | asciiPunctuation()) | weighted(digit(), 150) |
                         weighted(asciiPunctuation(), 5)) +
                    star(asciiPunctuation());
  // An arrow inside it costs as a digit does: "draft\u2192review" is read around the arrow.
  const Rule withArrow = star(anyByte()) + arrows() + star(anyByte());
  const Rule arrowCost = difference(star(anyByte()), withArrow) | weighted(withArrow, 150);
  return nameToken(weighted(compose(compose(in, cost), arrowCost), TokenWeights{}.word));
}

// "12's", "April 29th\u2019s": the possessive joined to the reading before it.
Rule possessive() {
  return insert(" ") + nameToken(insert(joinLeft) + (accept("'s") | accept("\xE2\x80\x99s")));
}

// Readings, words and runs of marks, with white space or nothing between them. Two tokens side by
// side without white space need a run of marks on one side: a reading never ends or starts inside
// a run of letters or digits ("5 Main Street" is not "5 Main St" and "reet"). The tags say what
// each token is and what a run of marks claims; they are checked on the tagged text and dropped.
// `whole`: readings of a text that is nothing else.
Rule englishSentence(const Rule& classes, const Rule& signedClasses, const Rule& pointFirst, const Rule& whole) {
  const Rule reading = (insert(readingOpen) + classes + optional(possessive()) + insert(readingClose)) |
                       (insert(pointOpen) + pointFirst + insert(readingClose));
  const Rule signedReading = insert(signedOpen) + signedClasses + optional(possessive()) + insert(readingClose);
  const Rule token = removeEpsilons(reading | englishWord() | markRun());
  const Rule gap = erase(plus(whitespaceChar())) + insert(" ");
  const Rule abut = weighted(insert(glue + " "), TokenWeights{}.adjacent);
  const Rule body = removeEpsilons(token | signedReading) + star((gap | abut) + (token | signedReading));
  const Rule spaces = erase(star(whitespaceChar()));
  const Rule tagged = removeEpsilons(spaces + (optional(body) | (insert(readingOpen) + whole + insert(readingClose))) + spaces);

  const Rule any = star(anyByte());
  const Rule plainByte = difference(anyByte(), anyOf(sentenceTags));
  const Rule gl = accept(glue + " ");
  const Rule opens = anyOf(readingOpen + pointOpen + signedOpen);
  const Rule markFlag = optional(anyOf(afterReading + notAfterReading));
  const Rule markEnd = optional(anyOf(spacedFromNext + spacedFromReading));
  // A run of marks as tagged, by what it holds.
  const Rule mark = asciiPunctuation() | typographicPunctuation();
  const Rule notDot = difference(mark, accept("."));
  const Rule notDash = difference(mark, accept("-"));
  const auto run = [](const Rule& marks) {
    return accept(markEdge) + accept("tokens { name: \"") + optional(accept(keepSpace)) + marks +
           optional(accept(keepSpace)) + accept("\" }") + accept(markEdge);
  };
  const Rule endsInDot = run(star(mark) + accept("."));
  const Rule endsInOneDot = run(optional(star(mark) + notDot) + accept("."));  // not an ellipsis
  const Rule longEndsInOneDot = run(star(mark) + notDot + accept("."));
  const Rule endsInDash = run(star(mark) + accept("-"));
  const Rule endsInSign = run(star(mark) + notDash + accept("-"));
  const Rule hasEquals = accept(markEdge) + star(plainByte) + accept("=") + star(plainByte) + accept(markEdge);
  const Rule dimensionWord = accept("tokens { name: \"") + anyOfWords({"x", "X", "by", "\xC3\x97"}) + accept("\" }");
  const Rule measureFollower = anyOfWords({"of", "on", "from", "wide", "long", "thick", "deep", "high", "tall", "apart",
                                           "across", "thicker", "wider", "longer", "deeper", "higher", "taller"});
  // The word after a reading, as a token of its own after white space, marks after it aside.
  const auto nextWord = [&](const Rule& word) {
    return accept(readingClose + " tokens { name: \"") + word + star(mark) + accept("\" }") + any;
  };
  const Rule lowerWord = plus(byteRange('a', 'z'));
  const Rule functionWord = anyOfWords(
      {"a", "an", "the", "and", "or", "but", "nor", "so", "to", "of", "in", "on", "at", "by", "for", "from", "with",
       "as", "is", "are", "was", "were", "be", "been", "being", "am", "has", "have", "had", "do", "does", "did",
       "will", "would", "can", "could", "shall", "should", "may", "might", "must", "not", "if", "then", "than",
       "that", "this", "these", "those", "which", "who", "whom", "whose", "what", "when", "where", "while", "it",
       "its", "he", "she", "we", "they", "you", "i", "his", "her", "our", "their", "your", "my", "me", "us", "him",
       "them", "there", "here", "also", "too", "plus", "minus", "times", "into", "onto", "over", "under", "until",
       "since", "after", "before", "about", "per", "via", "vs", "yes", "no", "up", "down", "out", "off", "just",
       "only", "even", "again", "always", "never", "now", "thus", "besides", "unless", "whereas", "perhaps"});
  const Rule contentWord = difference(lowerWord, functionWord);
  const Rule capitalFunctionWord = anyOfWords({"The", "An", "And", "Or", "But", "In", "On", "At", "To", "Of", "For", "From",
                                               "With", "By", "Is", "It", "If", "As", "So", "This", "That", "Then", "We", "He",
                                               "She", "They", "You", "My", "Our", "Its", "His", "Her", "Their", "Your"});
  // A plural noun: "customers", "days"; not "status", "analysis", "class".
  const Rule endsInS = compose(contentWord, star(anyByte()) + accept("s"));
  const Rule pluralNoun = difference(endsInS, star(anyByte()) + anyOfWords({"ss", "us", "is"})) |
                          anyOfWords({"people", "men", "women", "children", "feet", "teeth", "mice", "geese",
                                      "staff", "police", "cattle"});
  // After a measure, words in "-s" that are no noun it sizes ("100 g contains", "20 min tops",
  // "2 km towards").
  const Rule notCounted = anyOfWords(
      {"costs",      "takes",      "makes",     "gets",     "gives",    "means",    "seems",     "looks",    "feels",
       "goes",       "comes",      "holds",     "lasts",    "remains",  "equals",   "weighs",    "contains", "covers",
       "serves",     "yields",     "needs",     "uses",     "sits",     "stays",    "adds",      "helps",    "keeps",
       "leaves",     "brings",     "puts",      "pays",     "buys",     "saves",    "fits",      "requires", "includes",
       "provides",   "allows",     "is",        "was",      "thanks",   "tops",     "sometimes", "towards",  "upwards",
       "downwards",  "afterwards", "backwards", "forwards", "nowadays", "overseas", "indoors",   "outdoors", "upstairs",
       "downstairs", "anyways",    "always",    "plus",     "minus",    "less",     "apiece",    "each"});
  // What a weight or a volume sizes: a vessel, a pack, a weight, a share of it.
  const Rule heldNoun = anyOfWords(
      {"bags",    "sacks",   "jars",       "tins",      "cans",        "bottles",    "boxes",      "tubs",
       "packs",   "packets", "pouches",    "cartons",   "buckets",     "pails",      "drums",      "kegs",
       "barrels", "jugs",    "tanks",      "cylinders", "canisters",   "containers", "cups",       "mugs",
       "glasses", "pots",    "pitchers",   "flasks",    "vials",       "tubes",      "cartridges", "refills",
       "blocks",  "bars",    "bales",      "rolls",     "spools",      "reels",      "wheels",     "loaves",
       "bricks",  "weights", "plates",     "dumbbells", "kettlebells", "balls",      "servings",   "portions",
       "batches", "doses",   "increments", "packages",  "parcels",     "trucks",     "trailers",   "lorries",
       "sizes",   "steaks",  "burgers",    "patties",   "fillets",     "gloves",     "bats",       "hammers",
       "lures",   "sinkers"});
  // One of them, what a weight or a volume before it sizes alike ("a 12 kg batch", "25 kg sack").
  const Rule heldOne = anyOfWords(
      {"bag",      "sack",     "jar",       "tin",    "bottle",    "box",     "tub",    "pack",      "packet",
       "pouch",    "carton",   "bucket",    "pail",   "drum",      "keg",     "barrel", "jug",       "tank",
       "cylinder", "canister", "container", "mug",    "flask",     "vial",    "tube",   "cartridge", "refill",
       "block",    "bale",     "roll",      "spool",  "reel",      "loaf",    "brick",  "dumbbell",  "kettlebell",
       "serving",  "portion",  "batch",     "dose",   "increment", "package", "parcel", "trailer",   "lorry",
       "steak",    "burger",   "patty",     "fillet", "glove",     "bat",     "hammer", "lure",      "sinker"});
  // The first of two nouns, the second the head ("3mm grout joints", "40 kg sand bags"): no adverb,
  // no participle in "-ing", no count nor quantifier ("10 km most days", "5 kg more potatoes").
  const Rule firstNoun = difference(
      contentWord,
      (star(anyByte()) + (accept("ly") | accept("ing"))) |
          anyOfWords({"more",    "less",   "fewer",  "most",   "many",    "several", "some",    "all",     "both",
                      "few",     "other",  "such",   "last",   "next",    "each",    "every",   "any",     "own",
                      "same",    "first",  "half",   "whole",  "total",   "extra",   "free",    "worth",   "one",
                      "two",     "three",  "four",   "five",   "six",     "seven",   "eight",   "nine",    "ten",
                      "eleven",  "twelve", "twenty", "thirty", "forty",   "fifty",   "hundred", "past",    "through",
                      "across",  "along",  "around", "round",  "behind",  "beyond",  "inside",  "outside", "within",
                      "without", "near",   "below",  "above",  "beneath", "between", "against", "among",   "beside",
                      "away",    "apart",  "ahead",  "ago",    "during",  "toward",  "like"}));
  // The two words after a reading, each a token of its own after white space.
  const auto nextTwo = [&](const Rule& first, const Rule& second) {
    return accept(readingClose + " tokens { name: \"") + first + accept("\" } tokens { name: \"") + second +
           star(mark) + accept("\" }") + any;
  };
  const Rule determiner = anyCaseOfWords(
      {"a", "an", "the", "this", "that", "these", "those", "my", "your", "his", "her", "our", "their", "its"});
  const Rule digitsAfter = opens | (accept("tokens { name: \"") + digit());
  // What follows a fraction rather than a date: "3/4 of them", "1/2 an hour", "1/2 cup".
  const Rule partWord = anyOfWords({"of", "an", "hour", "hours", "day", "days", "week", "weeks", "mile", "miles", "inch",
                                    "inches", "cup", "cups", "pound", "pounds", "point", "points", "percent", "share",
                                    "shares", "teaspoon", "tablespoon", "liter", "liters", "gallon", "gallons"});
  const Rule priceAfter =
      anyOfWords({"each",  "a",     "an",     "per",   "apiece", "percent", "pence", "p",     "pounds", "dollars",
                  "euros", "cents", "points", "stars", "times",  "off",     "plus",  "extra", "more",   "less"});
  const std::vector<Rule> bad = {
      // Glue with no run of marks beside it.
      difference(any, any + (anyOf(markEdge + spacedFromNext + spacedFromReading) | accept(markEdge + readingClose))) +
          gl + difference(anyByte(), anyOf(afterReading + notAfterReading + markEdge)) + any,
      // A run that says it comes after a reading, or does not, where that is not so.
      difference(any, any + accept(readingClose) + gl) + accept(afterReading) + any,
      any + accept(readingClose) + gl + accept(notAfterReading) + any,
      // A space kept after a run needs a token glued after it; one kept before a reading, a reading.
      any + accept(spacedFromNext) + difference(any, gl + any),
      any + accept(spacedFromReading) + difference(any, gl + opens + any),
      // A dot glued before digits is a decimal point ("v3.1", "41,459.00"), unless it stands alone
      // after white space ("test .b@x.com") or ends an ellipsis ("wait...5").
      any + ((gl + markFlag + endsInOneDot) | (markFlag + longEndsInOneDot)) + markEnd + gl + digitsAfter + any,
      // Nor is a reading glued to "=" outside an equation ("<pitch=-.3>").
      any + accept(readingClose) + gl + markFlag + hasEquals + any,
      any + hasEquals + markEnd + gl + opens + any,
      // ".5" glued after a dash or a dot: the dash is its sign, the dot its first digit's.
      any + (endsInDash | endsInDot) + markEnd + gl + accept(pointOpen) + any,
      // A dash after another mark is a sign ("?-34": "?" and minus thirty four); "--" is a dash.
      any + endsInDash + markEnd + gl + accept(signedOpen) + any,
      any + endsInSign + markEnd + gl + accept(readingOpen) + any,
      // A unit that is also a common word ("in") ends a measure only before the end, a mark or
      // another side ("2 in x 4 in"): before a word or a number it is the word ("3 in the box",
      // "$45 in 2023").
      // Before a word that goes on with a measure it is the unit too ("0.75 in on all sides",
      // "2 in of rain", "6 in wide").
      any + accept(wordUnit) + star(plainByte) + accept(readingClose) +
          difference(any, epsilon() | ((gl | accept(" ")) + markFlag + accept(markEdge) + any) |
                              (accept(" ") + dimensionWord + any) |
                              (accept(" tokens { name: \"") + measureFollower + star(mark) + accept("\" }") + any)),
      // A reading that holds only before a noun ("35000 people", "5-10 minutes"), and a year that
      // is none before a plural noun ("1999 customers").
      any + accept(beforeWord) + difference(any, nextWord(contentWord)),
      // A name is a noun there too: "our 8\" Dobsonian", "the $25 Amazon card".
      any + accept(beforeNoun) +
          difference(any, nextWord(difference(contentWord | difference(byteRange('A', 'Z') + plus(byteRange('a', 'z')),
                                                                       capitalFunctionWord),
                                              star(anyByte()) + (accept("ed") | accept("ing"))))),
      opens + star(difference(anyByte(), accept(readingClose))) + accept(notFirst) + any,
      // A unit or "p.m." that took its last dot goes on with a word in lower case, a reading or a
      // mark inside the sentence ("p.m., then", "2 p.m. (max 12)"); at the end or before a capital
      // the dot ends the sentence (a time alone is read on its own).
      any + anyOf(unitDot + halfDot) + accept(" preserve_order: true } }" + readingClose) +
          difference(
              any, (accept(" ") + (opens | (accept("tokens { name: \"") + (byteRange('a', 'z') | digit()))) + any) |
                       (accept(" ") + markFlag + accept(markEdge + "tokens { name: \"") + optional(accept(keepSpace)) +
                        accept("(") + any) |
                       (gl + markFlag + accept(markEdge + "tokens { name: \"") + optional(accept(keepSpace)) +
                        anyOf(",;:)") + any)),
      any + accept(notBeforeCount) + nextWord(pluralNoun),
      any + accept(notBeforePart) + nextWord(partWord),
      any + accept(notBeforePrice) + nextWord(priceAfter),
      any + accept(beforeReading) + difference(any, accept(readingClose + " ") + opens + any),
      any + accept(notBeforeReading) + accept(readingClose + " ") + opens + any,
      any + accept(beforePlural) + difference(any, nextWord(pluralNoun)),
      any + accept(beforeCounted) +
          difference(any, nextWord(difference(pluralNoun, notCounted)) |
                              nextTwo(firstNoun, difference(pluralNoun, notCounted))),
      any + accept(beforeHeld) + difference(any, nextWord(heldNoun | heldOne) | nextTwo(firstNoun, heldNoun | heldOne)),
      any + accept(standsApart + readingClose) + gl +
          difference(any, markFlag + run(plus(anyOf(",.!?;:)]'\"")) | accept("\xE2\x80\x99") | accept("\xE2\x80\x9D")) +
                              markEnd + optional(accept(" ") + any)),
      any + accept(beforeMore) +
          difference(any, nextWord(difference(plus(difference(anyByte(), accept("\""))), determiner)) |
                              (accept(readingClose) + gl + markFlag + accept(markEdge + "tokens { name: \"") +
                               optional(accept(keepSpace)) + anyOf(",;:).") + any)),
      // A street type that took the dot after it comes last or before a word in lower case or a
      // reading ("Elm St. 4 doors"); before a capital the dot ends the sentence.
      any + accept(dotTaken) +
          difference(any, accept(readingClose) |
                              (accept(readingClose + " ") +
                               (opens | (accept("tokens { name: \"") + (byteRange('a', 'z') | digit()))) + any)),
      // A street type after a name is no saint's title before a capital ("Mount St Helens"); a dot
      // glued after it ends the text.
      // A weekday's dot taken before white space it took too ("Mon.-Fri. we"): no capital after it.
      any + accept(notBeforeCapital) + optional(accept(markEdge)) + accept(readingClose) + optional(accept(glue)) +
          optional(accept(" ")) + accept("tokens { name: \"") + byteRange('A', 'Z') + any,
      any + accept(notBeforeCapital + readingClose) + gl + markFlag + endsInDot + markEnd + plus(anyByte()),
  };
  // Each pattern alone, then their intersection: one automaton for all of them at once would be
  // determinized over every combination of partial matches.
  Rule check = any;
  for (const Rule& b : bad) check = optimize(compose(check, optimize(difference(any, b))));
  const Rule drop = optimize(star(plainByte | erase(anyOf(sentenceTags))));
  return compose(compose(tagged, check), drop);
}

Rule classifier() {
  const Readings r{groupedNumber(system(LastGroup::Plain)), groupedNumber(system(LastGroup::And)),
                   groupedNumber(system(LastGroup::Money))};
  const float w = 1.1f;
  if (std::getenv("NORMWRIGHT_GRAMMAR_SIZES")) {  // where the states go, when a change bloats it
    for (const auto& [name, rule] : std::vector<std::pair<const char*, Rule>>{
             {"plain", r.plain}, {"and", r.withAnd}, {"money#", r.money}, {"cardinal", cardinal(r)},
             {"decimal", decimal(r)}, {"ordinal", ordinal(r)}, {"money", money(r)},
             {"time", timeOfDay()}, {"date", date(r)}, {"measure", measure(r)}, {"electronic", electronic()},
             {"range", range(r, measure(r), timeOfDay())}, {"fraction", fraction(r)}, {"telephone", telephone(r)}, {"serial", serial(r)},
             {"whitelist", whitelist()}, {"math", math(r)}, {"roman", roman()}, {"address", address(r)},
             {"duration", duration(r, timeOfDay())}, {"identifier", identifier(r)}, {"time signature", timeSignature(r)}}) {
      std::fprintf(stderr, "%s %zu\n", name, rule.numStates());
    }
  }
  // Readings that start with their decimal point (".5", ".5 l") are kept apart: a dash or "="
  // glued before one is its sign, not a mark ("<pitch=-.3>").
  const Rule dotFirst = accept(".") + star(anyByte());
  const Rule otherFirst = difference(anyByte(), accept(".")) + star(anyByte());
  const Rule decimals = decimal(r);
  const Rule measures = measure(r);
  const Rule clock = timeOfDay();
  std::vector<Rule> classes;
  Rule dateAlone;
  const Rule dates = date(r, &dateAlone);
  for (const Rule& c : {cardinal(r), compose(otherFirst, decimals), ordinal(r), clock | zoneOffset(), dates, electronic(),
                        slashWords(), range(r, measures, clock), fraction(r), math(r), roman(), address(r)}) {
    classes.push_back(weighted(optimize(c), w));
  }
  // An amount or measure before a run of marks ("2.3%.") is cheaper than its number alone.
  classes.push_back(weighted(optimize(compose(otherFirst, money(r) | measures)), 1.0f));
  // Below a word and a decimal; above a word and a measure.
  classes.push_back(weighted(namedVersion(r), TokenWeights{}.word + 1.05f));
  Rule pastTwelveDate;
  Rule dottedWeekdayDate;
  classes.push_back(weighted(slashDate(&pastTwelveDate, &dottedWeekdayDate), TokenWeights{}.word + 1.0f));
  classes.push_back(weighted(optimize(dottedWeekdayDate), 3.5f));
  classes.push_back(weighted(pastTwelveDate, 1.0f));
  classes.push_back(weighted(digitsAfterCue(r), TokenWeights{}.word + 1.0f));
  classes.push_back(weighted(duration(r, clock), w));
  // Time signatures, age groups, ratios beside their words and day-first dates (below a
  // fraction), one branch.
  // "The pizza is 14\" and", "a screen of 27\u2033": the inch mark after a whole or decimal number. A
  // straight quote may close a quotation ("he said \"I am 60\" then", "\"14\""): it is the inch's only
  // after white space and a word that goes before a size, a determiner too ("the 65\" and the 55\"
  // ones").
  {
    const Rule shape = nonZeroDigit() + repeat(digit(), 0, 3) + optional(accept(".") + repeat(digit(), 1, 3));
    const Rule whole = compose(nonZeroDigit() + repeat(digit(), 0, 3), r.withAnd) +
                       optional(cross(".", " point ") + compose(repeat(digit(), 1, 3), r.digits));
    const auto inches = [&](const Rule& mark, const char* one = "inch", const char* many = "inches") {
      const Rule said = erase(mark) + insert(" ");
      return classToken(
          "measure",
          (field("quantity", cross("1", "one")) + said + field("units", insert(one))) |
              (field("quantity", compose(difference(shape, accept("1")), whole)) + said + field("units", insert(many))),
          true);
    };
    const Rule sizeCue = anyCaseOfWords(
        {"is", "was", "are", "were", "measures", "measuring", "measured", "about", "around", "approximately", "roughly",
         "nearly", "almost", "only", "just", "than", "from", "to", "of", "at", "over", "under", "the", "a", "an",
         "this", "that", "these", "those", "each", "every", "our", "my", "your", "their", "both", "all",
         // A measured part of a body or a thing, and what a cut leaves
         // ("waist 36\"", "inseam 32\"", "to get 4\"").
         "waist", "chest", "hip", "hips", "bust", "inseam", "neck", "collar", "sleeve", "length", "width", "height",
         "depth", "diameter", "get", "gets"});
    // The foot's prime and straight quote likewise ("the boat is 32'").
    const Rule straight = weighted(nameToken(sizeCue), TokenWeights{}.word) + erase(plus(blank())) + insert(" ") +
                          (inches(accept("\"")) | inches(accept("'"), "foot", "feet"));
    // "with 0.125\" bleed": a part of an inch, led by its zero, is no quotation's number after any
    // word; before a noun it is the noun's adjective.
    const auto partOf = [&](const char* unit) {
      return classToken("measure",
                        field("quantity", cross("0.", "zero point ") + compose(repeat(digit(), 1, 3), r.digits)) +
                            erase("\"") + insert(" ") + field("units", insert(unit)),
                        true);
    };
    const Rule part = partOf("inches") | weighted(partOf("inch") + insert(beforeWord), -0.01f);
    // "10\", 8\" and 6\" tiers", "sizes 10\", 12\" or 14\"": numbers in a list, each with the mark
    // after it, are sizes (a quotation's marks would open before each number too); before a noun
    // each is its adjective, "inch".
    const Rule mark = erase(accept("\"") | accept("\xE2\x80\xB3"));
    const Rule separator =
        accept(", ") | accept(" and ") | accept(" or ") | accept(", and ") | accept(", or ") | accept(" to ");
    const auto listed = [&](const Rule& number, const char* unit) {
      const Rule item = compose(number, whole) + mark + insert(std::string(" ") + unit);
      return classToken("measure",
                        field("quantity", plus(item + separator) + compose(number, whole)) + mark + insert(" ") +
                            field("units", insert(unit)),
                        true);
    };
    const Rule inchList =
        weighted(listed(shape, "inch") + insert(beforeNoun), -0.01f) | listed(difference(shape, accept("1")), "inches");
    // "a MacBook Air 13\"", "the iPad Pro 12.9\"", "a monitor 27\"": after a device's name the
    // mark is its screen's inches, said as the name's adjective.
    const Rule device = anyCaseOfWords(
        {"MacBook",    "iMac",     "iPad",    "Air",      "Pro",      "Max",    "Mini",      "Ultra",   "Plus",
         "Chromebook", "ThinkPad", "IdeaPad", "Zenbook",  "Vivobook", "Galaxy", "Tab",       "Surface", "monitor",
         "screen",     "display",  "laptop",  "notebook", "tablet",   "TV",     "television"});
    const Rule deviceSize = weighted(nameToken(device), TokenWeights{}.word) + erase(plus(blank())) + insert(" ") +
                            inches(accept("\"") | accept("\xE2\x80\xB3"), "inch", "inch");
    // As dear as a measure, cheaper than the number and the marks after it ("14\".").
    classes.push_back(weighted(inches(accept("\xE2\x80\xB3")) | inches(accept("\xE2\x80\xB2"), "foot", "feet") |
                                   straight | part | inchList | deviceSize,
                               1.0f));
  }
  classes.push_back(optimize(weighted(timeSignature(r), 0.0f) | weighted(ageGroup(), 2.0f) | ratioBesideCue(r) |
                             oddsBesideCue() | weighted(signalReportBesideCue(), 0.0f) | cuedRange(r, clock) |
                             carats(r) | bloodGroup() | weighted(daySlashMonth(), 1.0f) | shortMonthAlone()));
  // Below a word and any reading of the code after it.
  // Codes and numbers read by their shape, one branch of the union: each branch is searched at
  // every token.
  classes.push_back(optimize(identifier(r) | weighted(readByShape(r), 1.0f) |
                             weighted(placeLabel(r), TokenWeights{}.word + 1.0f) | nauticalMiles(r) | compassPoints() |
                             calibre() | weighted(handle(r), 1.0f)));
  classes.push_back(optimize(weighted(resolution(r), TokenWeights{}.word + 0.8f) | weighted(postcode(r), 1.0f) |
                             weighted(coordinate(), 1.0f) | weighted(scientific(r), 1.0f)));
  // "pp. 45\u201367", "vol. 576", "no. 20147": a citation's abbreviation before its number.
  classes.push_back(weighted(nameToken(stringMap({{"pp.", "pages"},
                                                  {"p.", "page"},
                                                  {"vol.", "volume"},
                                                  {"Vol.", "volume"},
                                                  {"Art.", "Article"},
                                                  {"art.", "article"},
                                                  {"Arts.", "Articles"},
                                                  {"ch.", "chapter"},
                                                  {"Ch.", "chapter"},
                                                  {"fig.", "figure"},
                                                  {"Fig.", "figure"},
                                                  {"eq.", "equation"},
                                                  {"Eq.", "equation"},
                                                  {"para.", "paragraph"},
                                                  {"c.", "circa"},
                                                  {"ca.", "circa"},
                                                  // "Omega cal. 8500": a watch's movement.
                                                  {"cal.", "caliber"},
                                                  {"Cal.", "caliber"},
                                                  // "s. 21(3) of the Act", "ss. 4 and 5": an act's sections.
                                                  {"s.", "section"},
                                                  {"ss.", "sections"},
                                                  // "min. 2 nights": a least before its number
                                                  // (minutes come after one).
                                                  {"min.", "minimum"},
                                                  {"Min.", "Minimum"},
                                                  {"max.", "maximum"},
                                                  {"Max.", "Maximum"}})) +
                                 insert(beforeReading),
                             2.0f));
  // "Max. weight", "min. order": before a word in lower case too (before a capital the dot ends
  // the sentence).
  classes.push_back(weighted(
      nameToken(stringMap({{"min.", "minimum"}, {"Min.", "Minimum"}, {"max.", "maximum"}, {"Max.", "Maximum"}})) +
          insert(beforeWord),
      2.0f));
  // "w/c 5 May": the week commencing on a date (alone "w/c" is a slash between letters).
  classes.push_back(weighted(
      nameToken(stringMap({{"w/c", "week commencing"}, {"W/C", "week commencing"}})) + insert(beforeReading), 0.5f));
  // "15.2 hh": a horse's height in hands and inches, "fifteen two hands".
  classes.push_back(weighted(nameToken(compose(nonZeroDigit() + optional(digit()), r.plain) +
                                       optional(cross(".", " ") + compose(byteRange('1', '3'), digitWord())) +
                                       erase(plus(blank())) + cross("hh", " hands")),
                             1.0f));
  // "c. 1500": a round hundred after "circa" is a year, "fifteen hundred".
  const Rule roundHundred = classToken("date", field("year", numberMap(10, 20, 0, [](uint64_t c) { return words(c) + " hundred"; }) +
                                                             erase("00")),
                                       false);
  classes.push_back(weighted(nameToken(stringMap({{"c.", "circa"}, {"ca.", "circa"}, {"circa", "circa"}, {"Circa", "Circa"}})) +
                                 erase(plus(blank())) + insert(" ") + roundHundred,
                             2.0f));
  // "(c.1450)", "ca.1800": glued to its year, a round hundred as above.
  const Rule gluedYear = numberMap(
      1000, 2099, 0, [](uint64_t y) { return y % 100 == 0 && y < 2000 ? words(y / 100) + " hundred" : yearWords(y); });
  classes.push_back(weighted(nameToken(stringMap({{"c.", "circa "}, {"ca.", "circa "}}) + gluedYear), 2.0f));
  // "\u00a31,200 + 25% = \u00a31,500": an equals sign standing alone between words and readings.
  classes.push_back(weighted(nameToken(cross("=", "equals")), 2.0f));
  // "Invoice no. 20147", "Set no. 10294": "no." before a number is one after a word of what is
  // numbered; after a word that "no" answers it is the answer ending a sentence ("He said no. 5
  // came").
  std::vector<std::string> answered;
  for (const char* w : {"say", "says", "said", "saying", "answer", "answers", "answered", "reply", "replies", "replied",
                        "vote", "votes", "voted", "is", "was", "were", "are", "be", "been", "yes", "or", "and", "but",
                        "definitely", "certainly", "probably", "simply", "just", "means", "meant", "mean", "nod",
                        "nodded", "shook", "shakes", "no", "not", "with"}) {
    for (const auto& v : caseVariants(w)) answered.push_back(v);
  }
  classes.push_back(weighted(nameToken(difference(plus(letter()), anyOfWords(answered))) + erase(plus(blank())) + insert(" ") +
                                 nameToken(cross("no.", "number") | cross("nos.", "numbers")) + insert(beforeReading),
                             TokenWeights{}.word + 2.0f));
  // "gels at km 21", "KM 5 marker": a kilometer's symbol before a number names a marker on a course.
  classes.push_back(weighted(
      nameToken(stringMap({{"km", "kilometer"}, {"Km", "kilometer"}, {"KM", "kilometer"}})) + insert(beforeReading),
      TokenWeights{}.word - 0.5f));
  classes.push_back(weighted(cityAndState(r), TokenWeights{}.word + 1.0f));
  // "Mon\u2013Fri", "Tue-Thu", "Mon.\u2013Thu.", "Thursday\u2013Sunday": weekdays, short or whole,
  // from one to another. The last one's dot is its own before a space and no capital, or before a
  // comma; elsewhere it may close the sentence.
  {
    const Rule fullDay = anyOfWords({"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"});
    const Rule dash = erase(accept("-") | accept("\xE2\x80\x93")) + insert(" to ");
    const Rule days = shortWeekday() + optional(erase(".")) + dash + shortWeekday();
    const Rule wholeDays =
        ((fullDay | (shortWeekday() + optional(erase(".")))) + dash + fullDay) | (fullDay + dash + shortWeekday());
    // "Mon/Wed/Fri", "Tue./Thu.", "SAT/SUN", "Mon/Wed-Fri": two or more of them over slashes, the
    // slashes kept as written; "Sun" is a weekday only beside another ("sun/moon" stays).
    Pairs capitals;
    for (const char* d : {"MON", "TUE", "TUES", "WED", "THU", "THUR", "THURS", "FRI", "SAT", "SUN"}) {
      std::string name = std::string(1, d[0]);
      for (const char* c = d + 1; *c != '\0'; ++c) name += static_cast<char>(*c - 'A' + 'a');
      capitals.emplace_back(d, name);
    }
    const Rule shortDay = shortWeekday() | compose(stringMap(capitals), shortWeekday());
    const Rule item = shortDay + optional(dash + shortDay);
    const Rule slash = accept("/") | accept(" / ");
    const Rule chain = item + plus(optional(erase(".")) + slash + item);
    const Rule spacedDash = erase(" ") + dash + erase(" ");
    const auto withDot = [](const Rule& d) {
      return nameToken(d) |
             (nameToken(d + erase(".")) + insert(notBeforeCapital + markEdge) + erase(plus(whitespaceChar()))) |
             (nameToken(d + erase(".")) + insert(" ") + nameToken(anyOf(",;")));
    };
    classes.push_back(weighted(withDot(days) | nameToken(wholeDays) |
                                   nameToken(shortWeekday() + optional(erase(".")) + spacedDash + shortWeekday()),
                               2.0f));
    // Cheaper than the same words over slashes said as words.
    classes.push_back(weighted(withDot(chain), 1.0f));
    // "June\u2013August", "Jan-Mar", "Sept\u2013Oct": months, short or whole, from one to another.
    Pairs months;
    for (const char* m : {"January", "February", "March", "April", "May", "June", "July", "August", "September",
                          "October", "November", "December"}) {
      months.emplace_back(m, m);
      if (std::string_view(m).size() > 4) months.emplace_back(std::string(m, 3), m);
    }
    months.emplace_back("Sept", "September");
    const Rule month = stringMap(months);
    classes.push_back(weighted(nameToken(month + dash + month), 2.0f));
  }
  // "6-4, 3-6, 7-5", "6\u20130, 7\u20136": a match's sets in a row, each a six or a seven against another
  // count of games, are said as players say them, "six four", "six love" ("pages 3-5, 8-9" stay
  // spans).
  {
    Pairs sets;
    const auto games = [](int n) { return n == 0 ? std::string("love") : words(static_cast<uint64_t>(n)); };
    for (int a = 0; a <= 7; ++a) {
      for (int b = 0; b <= 7; ++b) {
        if (a == b || (a < 6 && b < 6)) continue;
        for (const char* dash : {"-", "\xE2\x80\x93"}) {
          sets.emplace_back(std::to_string(a) + dash + std::to_string(b), games(a) + " " + games(b));
        }
      }
    }
    const Rule set = stringMap(sets);
    classes.push_back(weighted(classToken("cardinal", field("integer", set + plus(accept(", ") + set)), false), w));
  }
  // "Tue 8:15 am", "Fri. 9 pm": a weekday written short before a time is said whole too ("Sun"
  // and "Sat" alone may be words).
  classes.push_back(weighted(nameToken(shortWeekday() + optional(erase("."))) + erase(plus(blank())) + insert(" ") + clock, w));
  // "Fri 13th", "on Saturday 3rd", "Tues. 2nd": a weekday before a day of the month with no month
  // after it is "Friday the thirteenth".
  {
    Pairs days;
    for (uint32_t d = 1; d <= 31; ++d) {
      const uint32_t last = d >= 11 && d <= 13 ? 0 : d % 10;
      days.emplace_back(std::to_string(d) + (last == 1   ? "st"
                                             : last == 2 ? "nd"
                                             : last == 3 ? "rd"
                                                         : "th"),
                        "the " + tn::en::date::ordinal_word(d));
    }
    const Rule fullDay = anyOfWords({"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"});
    // Dearer than a date after the weekday ("Friday 30th March").
    classes.push_back(weighted(nameToken((shortWeekday() + optional(erase("."))) | fullDay) + erase(plus(blank())) +
                                   insert(" ") + nameToken(stringMap(days)),
                               w + 1.0f));
  }
  // "from 23:30 Sat to 05:00 Mon": after its time too; "10:30am\u20134:30pm Sun", "9\u201311am Sat":
  // after a span of times, which then stays a span.
  {
    const Rule to = erase(optional(accept(" ")) + (accept("-") | accept("\xE2\x80\x93")) + optional(accept(" "))) +
                    insert(" ") + nameToken(insert("to")) + insert(" ");
    const Rule hour = classToken(
        "cardinal", field("integer", compose(nonZeroDigit() | (accept("1") + anyOf("012")), r.plain)), false);
    classes.push_back(weighted(
        optional((clock | hour) + to) + clock + erase(plus(blank())) + insert(" ") + nameToken(shortWeekday()), w));
  }
  // "every other Thu;": alone, those that are no words ("Sun", "Sat", "Wed" and "Mon" may be);
  // before a reading the weekday is read with it ("Tue 4/2").
  classes.push_back(weighted(nameToken(stringMap({{"Tue", "Tuesday"},
                                                  {"Tues", "Tuesday"},
                                                  {"Thu", "Thursday"},
                                                  {"Thur", "Thursday"},
                                                  {"Thurs", "Thursday"},
                                                  {"Fri", "Friday"}})) +
                                 insert(notBeforeReading),
                             3.5f));
  // "pickup Fri. after 3 pm": any of them with its dot before a word in lower case, whose dot is
  // the abbreviation's (before a reading it is read with it: "Wed. 2/12"). The word is passed
  // through, which the weight counts.
  classes.push_back(weighted(nameToken(shortWeekday() + erase(".")) + erase(plus(blank())) + insert(" ") +
                                 nameToken(byteRange('a', 'z') + star(byteRange('a', 'z'))),
                             TokenWeights{}.word + 3.5f));
  // "every Wed.", "Sat and Sun", "1200 UTC Sun": after a word that says when, another weekday or a
  // time zone, a weekday written short is one even where it may be a word.
  {
    // Its dot is its own only before a space and no capital; elsewhere it may close the sentence.
    const Rule weekday = nameToken(shortWeekday());
    const Rule dottedWeekday = nameToken(shortWeekday() + erase(".")) + insert(notBeforeCapital + markEdge) + erase(plus(whitespaceChar()));
    const Rule when = nameToken(anyCaseOfWords({"on", "every", "each", "next", "last", "this", "from", "until", "till",
                                                "before", "after", "by", "due"}) |
                                anyOfWords({"UTC", "GMT", "local"}));
    // Before a reading the weekday is read with it ("on Mon 12/8"); its dot before a comma is its
    // own ("by Fri., Jan 9").
    const Rule dotBeforeComma = nameToken(shortWeekday() + erase(".") + accept(","));
    classes.push_back(weighted(when + erase(plus(blank())) + insert(" ") +
                                   ((weekday + insert(notBeforeReading)) | dottedWeekday | dotBeforeComma),
                               TokenWeights{}.word + 1.0f));
    // "on Fri. 2/12": with its dot before a date it is read with the date.
    classes.push_back(
        weighted(when + erase(plus(blank())) + insert(" ") + dottedWeekdayDate, TokenWeights{}.word + 0.5f));
    const Rule between = nameToken(anyOfWords({"and", "or", "to", "through", "thru"}) | cross("&", "and"));
    classes.push_back(weighted(weekday + erase(plus(blank())) + insert(" ") + between + erase(plus(blank())) + insert(" ") + weekday,
                               2.0f));
  }
  // "5th Ave & 42nd St", "on 3rd St.": a street type after an ordinal names the street ("St"
  // alone is a saint).
  {
    Pairs types;
    for (const auto& [k, v] : std::vector<std::pair<std::string, std::string>>{
             {"St", "Street"}, {"Ave", "Avenue"}, {"Rd", "Road"}, {"Blvd", "Boulevard"}, {"Ln", "Lane"},
             {"Pl", "Place"}, {"Ct", "Court"}, {"Ter", "Terrace"}, {"Pkwy", "Parkway"}, {"Hwy", "Highway"}}) {
      types.emplace_back(k, v);
      std::string upper = k;
      for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      types.emplace_back(upper, v);
    }
    // Streets are numbered below a thousand; the ordinal is read whole before its words are
    // written, so that the branch keeps one way alive through the digits of any number.
    Pairs ordinals;
    for (int64_t n = 1; n <= 999; ++n) {
      const int64_t last = n % 100 >= 11 && n % 100 <= 13 ? 0 : n % 10;
      ordinals.emplace_back(std::to_string(n) + (last == 1 ? "st" : last == 2 ? "nd" : last == 3 ? "rd" : "th"),
                            tn::en::number_to_ordinal_words(n));
    }
    const Rule ordinal = optimize(stringMap(ordinals));
    const Rule street = nameToken(ordinal + erase(plus(blank())) + insert(" ") + stringMap(types));
    const Rule dottedStreet = nameToken(ordinal + erase(plus(blank())) + insert(" ") + stringMap(types) + erase(".")) +
                              insert(markEdge) + erase(plus(whitespaceChar()));
    classes.push_back(weighted(street | dottedStreet, 2.0f));
    // "on Oak St.", "Maple Ave, Boston": after a capitalized name the type is the street's, unless a
    // capital follows ("Mount St Helens", "Port St Lucie"); "St" first or after a word in lower
    // case stays a saint. The name costs what it costs passed through.
    const Rule capitalized = byteRange('A', 'Z') + plus(byteRange('a', 'z'));
    const Rule named = nameToken(capitalized + erase(plus(blank())) + insert(" ") + stringMap(types));
    // Its dot is its own before a word in lower case or a reading ("Main St. shops") and at the end,
    // as an address's is ("on Oak St.").
    classes.push_back(weighted((named + insert(notBeforeCapital)) | (named + erase(".") + insert(dotTaken)), TokenWeights{}.word - 0.5f));
  }
  // Below the article and the measure read apart.
  classes.push_back(weighted(measureBeforeNoun(r) | moneyBeforeNoun(r), TokenWeights{}.word + 0.9f));
  classes.push_back(weighted(electricalAfterCue(r), TokenWeights{}.word + 0.9f));
  classes.push_back(weighted(printersPoints(r) | lengthBeforeAThing(r), TokenWeights{}.word + 0.5f));
  // Below a measure alone.
  classes.push_back(weighted(measureBeforePlural(r), 0.5f));
  // Above the article and its measure ("a 1/4 in hole" is a quarter inch one).
  classes.push_back(weighted(inchFractionBeforeNoun(r), 1.0f));
  classes.push_back(weighted(fractionHyphenUnit(r), 1.0f));
  classes.push_back(weighted(dottedTimeAfterCue(clock), TokenWeights{}.word + 0.5f));
  // Below "per" and a word written short ("lb." pounds) read apart.
  classes.push_back(weighted(perSymbol(), TokenWeights{}.word + 2.0f));
  // "Smith v. Jones", "R v Smith": a lone "v" between two names is "versus", as cases are cited.
  const Rule name = byteRange('A', 'Z') + star(letter() | accept("'") | accept("-"));
  classes.push_back(weighted(nameToken(name) + erase(plus(blank())) + insert(" ") +
                                 nameToken(cross("v.", "versus") | cross("v", "versus")) + erase(plus(blank())) + insert(" ") +
                                 nameToken(name),
                             3.0f));
  // "4 x AA batteries", "2 x HDMI": a small count, a spaced x and a name in capitals are so many of
  // that thing, the x unsaid ("2 x 100 W" is so many times a measure).
  classes.push_back(weighted(classToken("cardinal", field("integer", compose(nonZeroDigit() + optional(digit()), r.plain)), false) +
                                 erase(plus(blank()) + (accept("x") | accept("X") | accept("\xC3\x97")) + plus(blank())) +
                                 insert(" ") + nameToken(repeat(byteRange('A', 'Z'), 1, 6)),
                             3.0f));
  // "India were 325/6 after 50 overs", "Score: 187/4 (20 overs)": a cricket side's runs for its
  // wickets (ten at most) after a word of the score or before its overs, said "for".
  {
    const float word = TokenWeights{}.word;
    const Rule gap = erase(plus(blank())) + insert(" ");
    const Rule wickets = compose(digit() | accept("10"), r.plain | r.zero);
    const auto score = [&](const Rule& runs) { return compose(runs, r.withAnd) + cross("/", " for ") + wickets; };
    // After a word, runs past the odds a bookmaker gives ("was 11/4").
    const Rule many = (byteRange('4', '9') + digit()) | (nonZeroDigit() + digit() + digit());
    std::vector<std::string> cues;
    for (const char* c : {"score", "scores", "scored", "total", "totals", "were", "was", "reached", "reaching", "posted", "made"}) {
      for (const auto& v : caseVariants(c)) cues.push_back(v);
    }
    const Rule overCount = compose(nonZeroDigit() + optional(digit()), r.plain) + optional(cross(".", " point ") + compose(digit(), r.plain));
    const Rule overs = accept(" overs") | accept(" over") | accept(" ov");
    const Rule bracketed = cross(" (", " (") + overCount + overs + accept(")");
    const Rule after = gap + nameToken(anyOfWords({"after", "in", "off", "from"})) + gap +
                       classToken("cardinal", field("integer", overCount), false) + gap + nameToken(anyOfWords({"overs", "over", "ov"}));
    classes.push_back(weighted(nameToken(anyOfWords(cues) + optional(accept(":"))) + gap +
                                   classToken("cardinal", field("integer", score(many)), false),
                               word - 0.5f));
    const Rule anyRuns = nonZeroDigit() + repeat(digit(), 0, 2);
    // "finished on 112* from 98 balls", "made 45* off 30": a batter's runs not out, before the balls
    // faced.
    const Rule notOut = classToken("cardinal", field("integer", compose(anyRuns | accept("0"), r.withAnd | r.zero) + cross("*", " not out")), false);
    const Rule balls = gap + nameToken(anyOfWords({"from", "off", "in"})) + gap +
                       classToken("cardinal", field("integer", compose(anyRuns, r.withAnd)), false) +
                       optional(gap + nameToken(anyOfWords({"balls", "deliveries"}) + star(anyOf(",;:.!?)"))));
    classes.push_back(weighted(notOut + balls, 2 * word - 0.5f));
    std::vector<std::string> batted;
    for (const char* c : {"unbeaten", "scored", "scoring", "made", "making", "hit"}) {
      for (const auto& v : caseVariants(c)) batted.push_back(v);
    }
    classes.push_back(weighted(nameToken(anyOfWords(batted)) + gap + notOut, word - 0.5f));
    // "took 5/32", "figures of 4/45", "5/32 in 10 overs": a bowler's wickets for the runs given,
    // said "for" as the side's score is.
    const Rule bowled = wickets + cross("/", " for ") + compose(anyRuns | accept("0"), r.withAnd | r.zero);
    const Rule either = score(anyRuns) | bowled;
    classes.push_back(weighted(classToken("cardinal", field("integer", either + bracketed), false), 0.5f));
    classes.push_back(weighted(classToken("cardinal", field("integer", score(anyRuns)), false) + after, 2 * word - 0.5f));
    // Cheaper than the side's score: "5/32 in" would else be a fraction of an inch ("5/32 in 10 overs").
    classes.push_back(weighted(classToken("cardinal", field("integer", bowled), false) + after, word - 0.5f));
    std::vector<std::string> bowling;
    for (const char* c : {"bowling", "figures"}) {
      for (const auto& v : caseVariants(c)) bowling.push_back(v);
    }
    const Rule figures = classToken("cardinal", field("integer", bowled), false);
    classes.push_back(weighted(nameToken(anyOfWords(bowling)) + gap + nameToken(accept("of")) + gap + figures, 2 * word - 0.5f));
    const Rule tens = compose(nonZeroDigit() + repeat(digit(), 1, 2), r.withAnd);
    const Rule tensGiven = classToken("cardinal", field("integer", wickets + cross("/", " for ") + tens), false);
    // "Bowling 3/4 cup": runs of two digits or more after the word alone.
    classes.push_back(weighted(nameToken(anyOfWords(caseVariants("bowling"))) + gap + tensGiven, word - 0.5f));
    // After "took" a fraction is as likely ("took 1/2 of it", "took 5/32 in. off"): runs of two digits
    // or more, and a word of the match after them.
    std::vector<std::string> took;
    for (const char* c : {"took", "taking", "takes", "take"}) {
      for (const auto& v : caseVariants(c)) took.push_back(v);
    }
    classes.push_back(weighted(nameToken(anyOfWords(took)) + gap + tensGiven + gap +
                                   nameToken(anyOfWords({"against", "on", "at", "as", "and", "with", "off", "from", "versus", "vs",
                                                         "today", "yesterday", "before", "after", "while", "but"})),
                               2 * word - 0.5f));
  }
  // "a 2:1:1 ratio", "4:2:1": three numbers or more joined by colons, those after the first of one
  // digit, are a ratio ("to" between them); no clock has minutes of one digit.
  {
    const Rule part = compose(nonZeroDigit() + repeat(digit(), 0, 2), r.plain);
    const Rule one = compose(digit(), r.plain | r.zero);
    classes.push_back(weighted(classToken("cardinal", field("integer", part + cross(":", " to ") + one + plus(cross(":", " to ") + one)), false),
                               0.5f));
  }
  // "10-10-10 NPK", "NPK 19:19:19", "a 5-10-5 fertiliser": a fertiliser's grade, its three shares
  // one after another (no date, no time of day).
  const Rule share = compose((nonZeroDigit() + optional(digit())) | accept("0"), r.plain | r.zero);
  const Rule grade = nameToken(share + (cross("-", " ") | cross(":", " ")) + share + (cross("-", " ") | cross(":", " ")) + share);
  std::vector<std::string> fertiliser = {"NPK", "N-P-K", "npk"};
  for (const char* w : {"fertiliser", "fertilisers", "fertilizer", "fertilizers"}) {
    for (const auto& v : caseVariants(w)) fertiliser.push_back(v);
  }
  const Rule npk = nameToken(anyOfWords({"NPK", "N-P-K", "npk"}));
  classes.push_back(weighted((grade + erase(plus(blank())) + insert(" ") + nameToken(anyOfWords(fertiliser))) |
                                 (npk + erase(plus(blank())) + insert(" ") + grade),
                             TokenWeights{}.word + 0.5f));
  // "cells/ml", "beats/min": a word per a unit ("and/or" stays with the words).
  {
    Pairs perUnit;
    std::vector<std::string> keys;
    for (const auto& u : measureUnits()) {
      for (const auto& k : u.keys) {
        keys.push_back(k);
        if (k.size() >= 2 && !isWordUnit(k)) perUnit.emplace_back(k, u.one);
      }
    }
    // An hour is written "h" too ("BTU/h"); a counted thing in capitals is a unit of its own.
    perUnit.emplace_back("h", "hour");
    // "3 tablets/day", "meals/week": per a span of time written out.
    for (const char* k : {"day", "week", "month", "year", "night"}) perUnit.emplace_back(k, k);
    const Rule counted = difference((byteRange('a', 'z') + byteRange('a', 'z') + plus(byteRange('a', 'z'))) |
                                        (byteRange('A', 'Z') + plus(byteRange('A', 'Z'))),
                                    anyOfWords(keys));
    classes.push_back(weighted(nameToken(counted + cross("/", " per ") + stringMap(perUnit)), 1.0f));
  }
  // "Runway 09L", "RWY 27R": a runway's two digits one by one, its side said.
  {
    std::vector<std::string> runway = {"RWY", "Rwy"};
    for (const char* w : {"runway", "runways"}) {
      for (const auto& v : caseVariants(w)) runway.push_back(v);
    }
    const Rule heading = compose(repeat(digit(), 2, 2), r.digits) +
                         optional(insert(" ") + stringMap({{"L", "left"}, {"R", "right"}, {"C", "center"}}));
    classes.push_back(weighted(nameToken(anyOfWords(runway)) + erase(plus(blank())) + insert(" ") + nameToken(heading),
                               TokenWeights{}.word + 0.5f));
  }
  // "a 0.1 M solution", "2 M NaOH": M after a number is molar before a solution or a formula.
  {
    const Rule formula = byteRange('A', 'Z') + star(letter() | digit());
    std::vector<std::string> solution;
    for (const char* w : {"solution", "solutions", "stock", "buffer"}) solution.push_back(w);
    const Rule solute = compose(difference(formula, plus(byteRange('A', 'Z'))), formula) | anyOfWords(solution);
    const Rule amount = compose(nonZeroDigit() + repeat(digit(), 0, 2), r.withAnd) |
                        ((compose(nonZeroDigit() + repeat(digit(), 0, 2), r.withAnd) | cross("0", "zero")) + cross(".", " point ") +
                         compose(repeat(digit(), 1, 3), r.digits));
    classes.push_back(weighted(classToken("measure", field("quantity", amount) + erase(plus(blank())) + insert(" ") +
                                                         field("units", cross("M", "molar")),
                                          true) +
                                   erase(plus(blank())) + insert(" ") + nameToken(solute),
                               TokenWeights{}.word + 0.5f));
  }
  classes.push_back(weighted(sidesWithUnits(r), 1.0f));
  classes.push_back(weighted(sidesAlone(r), 1.0f));
  // "1200 UTC", "0930 GMT", "1845Z": a time of four digits stamped with its zone, said as a
  // watch keeps it ("twelve hundred", "oh nine thirty").
  {
    const auto two = [](uint64_t v) { return v < 10 ? "oh " + words(v) : words(v); };
    const Rule hour = numberMap(0, 23, 2, two);
    const Rule minutes = cross("00", " hundred") | (insert(" ") + numberMap(1, 59, 2, two));
    const Rule zone = anyOfWords({"UTC", "GMT", "UT"});
    // A weekday written short after the zone is one ("1200 UTC Sat").
    const Rule day = erase(plus(blank())) + insert(" ") + nameToken(shortWeekday()) + insert(notBeforeReading);
    classes.push_back(weighted(nameToken(hour + minutes) +
                                   ((erase(plus(blank())) + insert(" ") + nameToken(zone)) | (insert(" ") + nameToken(cross("Z", "Zulu")))) +
                                   optional(day),
                               1.0f));
  }
  // "EN 81-20", "ISO 9001:2015", "IEC 60364-4-41": a standard's number after the body that issued it,
  // its parts said one after another and its year as a year; a camera's "ISO 100-3200" stays a range.
  classes.push_back(weighted(standardNumber({"EN", "ISO", "IEC", "BS", "DIN", "ASTM", "IEEE", "ANSI", "NFPA"}, r.withAnd, r.digits,
                                            numberMap(1900, 2099, 0, yearWords)),
                             1.5f));
  // "16 A and 3680 W", "230 V, 50 W": electrical amounts in a list, where a capital alone after a
  // number is the unit (alone it may be a label: "Grade 5 A").
  {
    const Rule many = compose(difference(nonZeroDigit() + repeat(digit(), 0, 5), accept("1")), r.withAnd);
    Rule amount;
    for (const auto& [k, one, plural] : std::vector<std::tuple<const char*, const char*, const char*>>{
             {"A", "amp", "amps"}, {"V", "volt", "volts"}, {"W", "watt", "watts"}}) {
      const Rule unit = erase(plus(blank())) + erase(k) + insert(" ");
      amount = amount | classToken("measure", (field("quantity", cross("1", "one")) + unit + field("units", insert(one))) |
                                                  (field("quantity", many) + unit + field("units", insert(plural))),
                                   true);
    }
    const Rule gap = erase(plus(blank())) + insert(" ");
    const Rule join = (gap + nameToken(anyOfWords({"and", "or", "to"})) + gap) | (insert(" ") + nameToken(accept(",")) + gap);
    classes.push_back(weighted(amount + plus(join + amount), 1.0f));
  }
  // "RAL 9010", "Pantone 19-4052": a colour of a chart, a code whose digits are said one by one
  // (the hyphen unsaid), never an amount or a range.
  {
    const Rule said = [&] {
      const Rule gap = erase(plus(blank())) + insert(" ");
      const auto code = [&](int count) { return compose(repeat(digit(), count, count), r.digits); };
      return (nameToken(accept("RAL")) + gap + classToken("cardinal", field("integer", code(4)), false)) |
             (nameToken(anyOfWords({"Pantone", "PANTONE"})) + gap +
              classToken("cardinal", field("integer", code(2) + cross("-", " ") + code(4)), false));
    }();
    classes.push_back(weighted(said, 1.5f));
  }
  // "5600K", "10000K": a colour temperature, a light's kelvin glued to four or five digits ("4K"
  // is a screen's, "50K" thousands).
  classes.push_back(weighted(classToken("measure", field("quantity", compose(nonZeroDigit() + repeat(digit(), 3, 4), r.withAnd)) +
                                                       erase("K") + insert(" ") + field("units", insert("kelvin")),
                                        true),
                             1.0f));
  // "00 flour", "a 000 brush": a grade of zeros before a word is said as its makers say it.
  classes.push_back(weighted(
      classToken("cardinal", field("integer", cross("00", "double zero") | cross("000", "triple zero")), false) +
          insert(beforeWord),
      1.05f));  // above the digits after a word that names a code ("PIN 00 works")
  // "aged 10+", "1,000+ users": a number and more.
  classes.push_back(weighted(classToken("cardinal",
                                        field("integer", (compose(nonZeroDigit() + repeat(digit(), 0, 3), r.withAnd) |
                                                          compose(groupedDigits(","), r.withAnd)) +
                                                             cross("+", " plus")),
                                        false),
                             0.5f));
  // "orders of 20 lb+", "loads of 5 kg+", "runs of 10 km+": a measure and more, the plus after its
  // unit.
  {
    Pairs one, many;
    for (const auto& u : measureUnits()) {
      for (const auto& k : u.keys) {
        if (isWordUnit(k) || !std::isalpha(static_cast<unsigned char>(k.back()))) continue;
        one.emplace_back(k + "+", std::string(u.one) + " plus");
        many.emplace_back(k + "+", std::string(u.many) + " plus");
      }
    }
    const Rule gap = erase(star(blank())) + insert(" ");
    classes.push_back(weighted(
        classToken("measure",
                   (field("quantity", cross("1", "one")) + gap + field("units", stringMap(one))) |
                       (field("quantity",
                              compose(difference(nonZeroDigit() + repeat(digit(), 0, 3), accept("1")), r.withAnd)) +
                        gap + field("units", stringMap(many))),
                   true),
        0.5f));
  }
  // "#1A73E8", "#fff": a colour's hexadecimal digits one by one, letters as capitals; three or six
  // of them with a digit among them, or six capitals.
  {
    Pairs hex;
    for (char c = '0'; c <= '9'; ++c) hex.emplace_back(std::string(1, c), words(static_cast<uint64_t>(c - '0')));
    for (char c = 'a'; c <= 'f'; ++c) {
      hex.emplace_back(std::string(1, c), std::string(1, static_cast<char>(c - 'a' + 'A')));
      hex.emplace_back(std::string(1, static_cast<char>(c - 'a' + 'A')), std::string(1, static_cast<char>(c - 'a' + 'A')));
    }
    const Rule hexChar = digit() | byteRange('a', 'f') | byteRange('A', 'F');
    const Rule shape = compose(repeat(hexChar, 3, 3) | repeat(hexChar, 6, 6),
                               (star(hexChar) + digit() + star(hexChar)) | repeat(byteRange('A', 'F'), 6, 6));
    const Rule colour = cross("#", "hash ") + compose(shape, stringMap(hex) + star(insert(" ") + stringMap(hex)));
    classes.push_back(weighted(nameToken(optimize(colour)), 2.0f));
  }
  // "6b+", "7a+": a climbing grade's plus is said.
  classes.push_back(weighted(nameToken(compose(nonZeroDigit() + optional(digit()), r.plain) + insert(" ") + byteRange('a', 'c') +
                                       cross("+", " plus")),
                             2.0f));
  // "set in 11 pt", "a 14 pt leading", "font size 9 pt": a type's size in points ("pt" alone
  // may be a pint), where a word of type follows it or "set in", "size" or "font" comes before it.
  {
    const Rule size = compose(nonZeroDigit() + optional(digit()), r.plain) + optional(cross(".5", " point five"));
    const Rule points = classToken("measure", field("quantity", size) + (erase(plus(blank())) | epsilon()) + erase("pt") + insert(" ") +
                                                  field("units", insert("point")),
                                   true);
    const Rule typeWord = nameToken(anyOfWords({"font", "fonts", "type", "typeface", "text", "leading", "lettering", "headline",
                                                "headlines", "heading", "headings", "serif", "sans", "bold", "italic", "body",
                                                "caption", "captions", "size"}));
    const Rule gap = erase(plus(blank())) + insert(" ");
    const Rule cue = (nameToken(anyOfWords({"set", "Set"})) + gap + nameToken(accept("in"))) |
                     nameToken(anyOfWords({"size", "font", "Font"}));
    classes.push_back(weighted((points + gap + typeWord) | (cue + gap + points), TokenWeights{}.word));
  }
  // "24/48 h", "48/72 hours": a delivery's time, one or the other; two digits on both sides ("1/2 h"
  // is half an hour).
  {
    const Rule two = compose(nonZeroDigit() + digit(), r.plain);
    const Rule hours = anyOfWords({"h", "hr", "hrs", "hours"});
    classes.push_back(weighted(classToken("measure", field("quantity", two + cross("/", " or ") + two) + erase(plus(blank())) +
                                                         insert(" ") + field("units", erase(hours) + insert("hours")),
                                          true),
                               0.5f));
  }
  // "700x28c", "650x25b": a bicycle tyre's rim and width, "by" between them.
  classes.push_back(weighted(nameToken(compose(anyOfWords({"650", "700"}), r.plain) + cross("x", " by ") +
                                       compose(nonZeroDigit() + digit(), r.plain) + optional(insert(" ") + anyOf("abcABC"))),
                             0.5f));
  // "a 1/2 sheet cake" a half sheet cake, "about 1/2 a bottle" half a bottle: beside an article a
  // half is "half", never "one half".
  {
    const Rule gap = erase(plus(blank())) + insert(" ");
    const Rule half = nameToken(erase(accept("1/2") | accept("\xC2\xBD")) + insert("half"));
    const Rule article = nameToken(anyOfWords({"a", "an", "A", "An"}));
    classes.push_back(weighted((article + gap + half) | (half + gap + nameToken(anyOfWords({"a", "an"}))),
                               TokenWeights{}.word - 0.5f));
  }
  // "wash 2x a day", "3x daily": a count glued to an x before a word of how often is "times"
  // ("2x zoom", "2x8", "10x10" stay).
  {
    const Rule gap = erase(plus(blank())) + insert(" ");
    const Rule count =
        ((cross("1", "once") |
          (compose(difference(nonZeroDigit() + repeat(digit(), 0, 2), accept("1")), r.plain) + insert(" times"))) +
         erase(anyOf("xX")));
    const Rule often = anyCaseOfWords(
        {"a", "an", "per", "each", "every", "daily", "weekly", "monthly", "yearly", "annually", "nightly", "hourly"});
    classes.push_back(
        weighted(nameToken(count) + gap + nameToken(often + star(anyOf(",:;.!?)"))), TokenWeights{}.word - 0.5f));
  }
  // "6 in away", "2 in long": "in" after a number before a word of distance or size is inches
  // ("at 6 in the morning" stays).
  {
    const Rule gap = erase(plus(blank())) + insert(" ");
    const Rule amount = (cross("1", "one") + gap + erase("in") + insert("inch")) |
                        (compose(difference(nonZeroDigit() + repeat(digit(), 0, 2), accept("1")), r.plain) + gap +
                         erase("in") + insert("inches"));
    const Rule size = anyCaseOfWords({"away", "apart", "long", "wide", "deep", "tall", "high", "thick", "across",
                                      "below", "above", "deeper", "higher", "taller", "longer", "wider", "shorter"});
    classes.push_back(
        weighted(nameToken(amount) + gap + nameToken(size + star(anyOf(",:;.!?)"))), TokenWeights{}.word - 0.5f));
  }
  // "A0", "B0": a paper size of zero, as "A4" is "A four".
  classes.push_back(weighted(nameToken(anyOf("AB") + cross("0", " zero")), 2.0f));
  // "U18", "U21": an age group, "under eighteen".
  classes.push_back(weighted(nameToken(cross("U", "under ") + compose((accept("1") + digit()) | (accept("2") + anyOf("0123")), r.plain)),
                             2.0f));
  // "ext. 2345", "Ext 12": a telephone's extension, its digits one by one.
  classes.push_back(weighted(nameToken(compose(caseFold(), cross("ext", "extension")) + optional(erase(".")) +
                                       erase(plus(blank())) + insert(" ") + compose(repeat(digit(), 1, 6), r.digits)),
                             TokenWeights{}.word));
  // "047°", "090°": a bearing written with its leading zero, digit by digit.
  classes.push_back(weighted(classToken("measure", field("quantity", compose(accept("0") + digit() + digit(), r.digits)) +
                                                       cross("\xC2\xB0", " ") + field("units", insert("degrees")),
                                        true),
                             0.9f));
  // "draft \u2192 review": an arrow between words is "to".
  classes.push_back(weighted(nameToken(erase(arrows()) + insert("to")), 2.0f));
  // "4 ft \u00d7 2 ft": a multiplication sign standing alone is "by" between sides, "times" before
  // anything else ("3,000 \u00d7 g").
  classes.push_back(weighted(nameToken(cross("\xC3\x97", "by")) + insert(beforeReading), 1.9f) |
                    weighted(nameToken(cross("\xC3\x97", "times")), 2.0f));
  // Below a fraction.
  classes.push_back(weighted(sharesOfAHundred() | fallingScores() | marksOverARoundMost(r), 1.0f));
  // "size 90/14", "lights 18/6", "20/20 vision": two numbers joined by a slash that are no
  // fraction, date or score name a thing by both, said one after the other (before "of" or a
  // measure they stay a code).
  {
    const Rule part = compose(nonZeroDigit() + repeat(digit(), 0, 2), r.plain) | r.zero;
    classes.push_back(weighted(classToken("cardinal", field("integer", part + cross("/", " ") + part), false) + insert(notBeforePart),
                               2.4f));
  }
  // "10-46 strings", "a 9-42 set": a set of guitar strings by its lightest and heaviest gauge,
  // said one after the other ("ten forty six"); "3-4 strings" stays a count.
  classes.push_back(weighted(
      classToken("cardinal",
                 field("integer", numberMap(8, 13, 0, [](uint64_t v) { return words(v); }) + cross("-", " ") +
                                      numberMap(38, 80, 0, [](uint64_t v) { return words(v); })),
                 false) +
          erase(plus(blank())) + insert(" ") +
          nameToken(anyCaseOfWords({"strings", "string", "gauge", "gauges", "set", "sets"}) + star(anyOf(",.;:!?)"))),
      TokenWeights{}.word + 0.3f));
  // "Op. 28", "op. 27 no. 2" ("the op. 2 days ago" is an operation).
  const Rule opus = opusNumber({{"Op.", "opus"}}, {{"op.", "opus"}}, cross("no.", "number") | cross("No.", "number"),
                               compose(nonZeroDigit() + repeat(digit(), 0, 3), r.withAnd));
  classes.push_back(
      weighted(optimize(countedNumber(r) | numberSign(r) | scaledCount(r) | opus | numberInEdition(r) | pace(r)), w));
  const Rule pointFirst = weighted(optimize(compose(dotFirst, decimals | measures)), w);
  // Above a number and a mark: "5.5 lbs." is a measure and a full stop.
  classes.push_back(weighted(whitelist(), 3.5f));
  classes.push_back(weighted(serial(r), 2.5f));
  // Below a run of marks: "here & there".
  classes.push_back(weighted(serial(r, true), 1.5f));
  // Brand names.
  classes.push_back(weighted(nameToken(compose(caseFold(), cross("7-eleven", "seven eleven"))), 2.0f));
  // Below dates, telephone numbers and IP addresses.
  classes.push_back(weighted(dottedNumbers(r), 1.3f));
  // Below dates and ranges: "12.31.2024", "123-4567".
  classes.push_back(weighted(telephone(r), 1.2f));
  const Rule signedClasses = weighted(optimize(negativeCardinal(r) | negativeDecimal(r) | measure(r, true) | fraction(r, true) |
                                               money(r, true)), w);
  // "1 a.m.", "25 sept.": a time alone takes the last dot of its day half, a date its month's.
  const Rule wholeTime = weighted(timeOfDay(true) | dateAlone, w);
  for (Rule& c : classes) c = optimize(std::move(c));
  return englishSentence(unionOf(classes), signedClasses, pointFirst, wholeTime);
}

Rule verbalizerClasses() {
  const Rule v = fieldValue();
  const Rule marker = optional(verbalizeOrderMarker());
  const Rule year = optional(insert(" ") + verbalizeField("year", v));
  const Rule dateBody = (verbalizeField("month", v) + insert(" ") + verbalizeField("day", v) + year + marker) |
                        (insert("the ") + verbalizeField("day", v) + insert(" of ") +
                         verbalizeField("month", v) + year + marker) |
                        (verbalizeField("year", v) + optional(insert(" ") + verbalizeField("era", v)) + marker);
  const Rule plain = verbalizeField("integer", v) + marker;
  return verbalizeBlock("cardinal", plain) | verbalizeBlock("ordinal", plain) |
         verbalizeBlock("decimal", optional(verbalizeField("integer_part", v) + insert(" ")) + insert("point ") +
                                       verbalizeField("fractional_part", v) + marker) |
         verbalizeBlock("measure", joinedFields(" ")) | moneyVerbalizer() | verbalizeBlock("time", joinedFields(" ")) |
         electronicVerbalizer(" at ") | verbalizeBlock("telephone", joinedFields(" ")) |
         verbalizeBlock("fraction", joinedFields(" ")) |
         verbalizeBlock("date", dateBody);
}

// A spaced dash keeps its spaces when the respacing against the input comes after: "from 2-10"
// is "from two - ten". Doubled here, one of each pair is taken and one stays. The same for the
// spaces the classifier kept with a control byte, and a piece joined to the word before it loses
// the space between.
Rule postProcessor() {
  return star(cross(" - ", "  -  ") | cross(keepSpace, " ") | erase(" " + joinLeft) | erase(joinLeft) |
              weighted(anyByte(), 0.01f));
}

}  // namespace

std::vector<Archive> buildEnglish() {
  return {{"en_classify.fst", builder::finish(classifier())},
          {"en_verbalize.fst", builder::finish(verbalizer(verbalizerClasses()))},
          {"en_postprocess.fst", builder::finish(optimize(postProcessor()))}};
}

}  // namespace normwright::grammar::compiler
