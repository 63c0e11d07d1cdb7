#pragma once

// Pieces shared by the language grammars: character classes, the tagged-token format written by
// the classifiers and read back by the verbalizers, and number readings built from group maps.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "normwright/grammar/core/builder.h"
#include "normwright/text/unicode_text.h"

namespace normwright::grammar::compiler {

using builder::Rule;
using text::ascii_lower;
using text::ascii_upper;
// Written and said forms, in the order a string map takes them.
using Pairs = std::vector<std::pair<std::string, std::string>>;

// --- characters --------------------------------------------------------------------------
Rule digit();
Rule nonZeroDigit();
Rule raisedDigit();      // "²" -> "2": the ten digits written small and high
Rule whitespaceChar();  // any Unicode White_Space character
Rule wordChar();        // any other well-formed UTF-8 character
Rule asciiPunctuation();
// Quotes, dashes and the ellipsis of running text ("„", "»", "–", "…"); the driver respaces them
// as it does the ASCII marks.
Rule typographicPunctuation();
Rule anyByte();         // 1..255
Rule letter();          // an ASCII letter
// White space inside a token: one space written, any white space read.
Rule space();
Rule optionalSpace();   // any white space, erased
// Digits without a leading zero.
const Rule& noLeadingZero();
// Thirteen digits or more without a separator are an identifier's (a microchip, an IMEI, a
// barcode, a card), said digit by digit, never an amount; but a run ending in six zeros is a round
// amount written plain ("1000000000000").
const Rule& identifierRun();
// The digits of an amount written plain: no leading zero, no identifier's run.
const Rule& amountDigits();
// A hyphen-minus or a minus sign, erased; then the same said as `word`.
Rule minusMark();
Rule minusWord(std::string_view word);
// Appends rather than prepends: g++ 12 warns falsely about `"literal" + std::string`.
std::string after(std::string_view prefix, const std::string& text);

// --- classifier side -----------------------------------------------------------------------
// name: "value"
Rule field(std::string_view name, const Rule& value);
// tokens { cls { body [preserve_order: true] } }
Rule classToken(std::string_view cls, const Rule& body, bool preserveOrder);
// tokens { name: "value" }
Rule nameToken(const Rule& value);
// The single-character fractions ("½") to their numerator and denominator fields.
struct VulgarFraction {
  const char* written;
  const char* numerator;
  const char* denominator;
};
Rule vulgarFractions(const std::vector<VulgarFraction>& fractions);
// A fraction alone ("1/2", "½") or after a whole number ("2 1/2", "2½"): `whole` writes the
// integer_part field, `gap` is read between it and `simple`, `vulgarGap` between it and `vulgar`.
Rule mixedFraction(const Rule& simple, const Rule& vulgar, const Rule& whole, const Rule& gap,
                   const Rule& vulgarGap);
// A decimal's fields: integer_part, then fractional_part with any quantity after it, or the
// quantity alone ("1,5 millionen", "2 millionen").
Rule decimalFields(const Rule& integer, const Rule& fraction, const Rule& quantity);

// The costs the languages' sentence shapes give their pass-through tokens.
struct TokenWeights {
  float word = 100;     // a run of non-space characters passed through
  float punct = 2.1f;   // one ASCII punctuation mark
  float adjacent = 1;   // two tokens with no space between them
  float anyWord = 1000; // any run of non-space characters, where words are narrower than that
};

// Reads `marks` glued to the words on both sides or with white space on both sides ("5-10",
// "5 - 10"), writing nothing: a token of them is glued to its neighbours either way.
Rule gluedOrSpaced(const Rule& marks);

// "Hotel 4*", "A2P **.", "hotel ****,": a rating in stars, one to five glued to their count (the
// white space after it its own, so that "4*3" stays a product), a run of two or more only where a
// mark follows it (never a word's emphasis, "**bold**"). `said`: one to five stars in words.
Rule starRating(const std::array<const char*, 5>& said);

// Pass-through tokens at those costs: a run of non-space characters, a run of ASCII marks.
Rule wordToken();
Rule punctToken();

// What a language's sentence is made of. Every language has classes that may stand anywhere and
// classes read only first or after white space (signed numbers, which a hyphen before them would
// otherwise split); the rest says where it departs from the plain shape.
struct SentenceShape {
  Rule classes;
  Rule classesAfterSpace;
  Rule word = wordToken();
  Rule punct = punctToken();
  // Read and written between two tokens with no white space between them, at the adjacent cost.
  Rule abut = builder::insert(" ");
  // The classes after white space kept out of the other tokens: each class stands in the rule
  // twice rather than three times, for a smaller rule.
  bool separateAfterSpace = false;
  // A token (the German ordinal "4.") that must be followed by white space and another token,
  // unless it is the whole text (not with separateAfterSpace).
  std::optional<Rule> leading = std::nullopt;
  // A token read only where the text begins, and then followed by white space and a word or a
  // mark ("01:03:10 – Fragen": a place in a recording).
  std::optional<Rule> first = std::nullopt;
};

// A whole text: tokens with white space (written as one space) or nothing between them, any white
// space around them erased. Languages compose their own checks on the marks they write after it.
Rule sentence(SentenceShape shape);

// The same mapping, but whatever `r` writes before reading its first byte is written right after
// that byte: a class's tags then cost nothing at the places where the class cannot start.
Rule outputAfterFirstByte(Rule r);

// --- verbalizer side -----------------------------------------------------------------------
Rule skipSpaces();
// Reads `name {` (with any spacing around) and the matching `}` around `body`.
Rule verbalizeBlock(std::string_view name, const Rule& body);
// Reads `name: "value"` and writes the value through `value`.
Rule verbalizeField(std::string_view name, const Rule& value);
Rule verbalizeOrderMarker();
Rule fieldValue();  // any text without a quote, copied
// The verbalizer: " tokens { <one of classes or a name> } ".
Rule verbalizer(Rule classes);

// Every text field's value in order, `separator` between them, then the order marker.
Rule joinedFields(std::string_view separator);

// The verbalizer classes every language shares: "cardinal" and "ordinal" (field "integer"),
// "decimal" (integer_part, the point word, fractional_part) and "measure" and "money" (their
// fields' values in order, preserve_order). `separator` goes between words ("" for Chinese).
Rule commonVerbalizerClasses(std::string_view pointWord, std::string_view separator);

// Blocks several languages say alike, their fields a space apart:
// "decimal": integer_part, `pointWord`, fractional_part and any quantity; or integer_part, quantity.
Rule decimalVerbalizer(std::string_view pointWord);
// "fraction": any negative, any integer_part and `andWord`, numerator, `overWord`, denominator.
Rule fractionVerbalizer(std::string_view andWord, std::string_view overWord);
// "electronic": any protocol, any username and `atWord`, domain.
Rule electronicVerbalizer(std::string_view atWord);
// A date's fields in the order day, month, year (the year optional), or month and year.
Rule dayMonthYear();

// --- numbers -------------------------------------------------------------------------------
// Readings of numbers written as groups of digits, lowest group first in `groupDigits`.
struct NumberSystem {
  std::vector<int> groupDigits;
  // The most significant group at `level` (value without leading zeros, never 0).
  std::function<std::string(uint64_t value, int level)> top;
  // A lower group at `level` (value 0 up), including its own separator; "" when it says nothing.
  std::function<std::string(uint64_t value, int level)> lower;
  // Said before the next group that says something when whole groups of zeros come between
  // (Chinese 零: 一千亿零一千); "" for none. Not repeated when that group's reading begins with it.
  std::string gapWord;
};

// The words of n > 0 from its digit groups: each group's reading (`group(value, level)`, level 0
// the lowest) from the highest down, a space between, groups of zeros left out. `groupDigits`
// gives the groups' sizes, lowest first; the last size repeats.
std::string groupWords(uint64_t n, const std::vector<int>& groupDigits,
                       const std::function<std::string(uint64_t value, int level)>& group);

// The system whose readings are groupWords': each group said by `group`, a space between groups,
// groups of zeros silent.
NumberSystem spacedGroups(std::vector<int> groupDigits,
                          const std::function<std::string(uint64_t value, int level)>& group);

// Digit strings without leading zeros (1 up to the system's digit count) to their readings.
Rule groupedNumber(const NumberSystem& system);
// 0..9 to words, one word per digit, separated by `separator`.
Rule spellDigits(const std::vector<std::string>& words, std::string_view separator);
// A string map over the numbers 0..count-1 written in `width` digits (0 = no leading zeros).
Rule numberMap(uint64_t from, uint64_t to, int width,
               const std::function<std::string(uint64_t)>& reading);
// Digits written with a thousands separator every three digits (the separator erased).
Rule groupedDigits(std::string_view separator);
// Three or more groups of digits joined by hyphens ("978-3-16-148410-0", "12-345-678"), or two
// whose second begins with a zero ("2024-0312"): a code or a number in parts, never a range.
// Each group said by `digitsSaid`, a space between groups.
Rule dashedDigitGroups(const Rule& digitsSaid);
// Two numbers of four digits at most that a hyphen may join as a range, `join` between them: the
// second longer than the first, or as long and (with `leadDigit`) led by a digit no smaller
// ("5-10", "102-554", "45-52"). "1234-5", "554-102" are no range.
Rule risingNumberPair(const Rule& join, bool leadDigit = true);
// A day and a month written with a slash, with or without a zero before them ("2/11", "05/03"),
// but for the halves, thirds and quarters ("1/2", "3/4"), which stay fractions: what a date after
// an article may be.
Rule slashedDayMonth();
// The same with the year that may be written after them ("27/09/2025").
Rule slashedDayMonthYear();
// "del 3/4 al 15/4", "entre le 1/2 et le 15/2": two days and months with a slash after one of
// `starts` and joined by one of `joins` are a span of dates, the halves and quarters too. `date`
// reads a day and a month ("3/4") into a date token, `lastDate` the same with a year after it
// ("du 01/02 au 15/02/2025"), the last of the span.
Rule slashedDateSpan(const std::vector<const char*>& starts, const std::vector<const char*>& joins, const Rule& date,
                     const Rule& lastDate);
// "COVID-19", "JIRA-1234": a name of one to eight capitals and a number of up to six digits
// joined by a hyphen; the name kept, the hyphen dropped, the number a cardinal said by `number`;
// a model's "MT-07" with a zero in front, its digits said one by one (`digitsSaid`).
Rule capitalsAndNumber(const Rule& number, const Rule& digitsSaid);
// "Boeing 737-800", "ATR 72-600": after an aircraft's maker its model's number and its series
// joined by a hyphen, each a number said by `number`, never a range; capitals after the series
// ("777-300ER") kept.
Rule aircraftSeries(const Rule& number);
// "AF1234", "A4", "MP3": one to three capitals with a number of up to four digits glued to them.
Rule capitalsGluedToNumber(const Rule& number);
// A designation of capitals glued to a number: "A321XLR", "T2E" with capitals after it, said
// letter by letter ("A trescientos veintiuno X L R"); "A350-900" with a second number after a
// hyphen, which is not said, or a sequence with its zero in front said digit by digit ("F2025-0342"); "P0171" with
// digits that begin with a zero, a code whose digits are said one by one (`digitsSaid`); a call sign of two capitals,
// one digit and capitals ("EA4ABC") spelled on both sides; a word of four capitals or more with a number glued to it
// ("SURF10") or a group of digits and capitals after a hyphen ("CUISINE-7Q4"), spelled. `before` is what may stand
// glued before it ("l'").
Rule capitalsAroundNumber(const Rule& number, const Rule& digitsSaid, const Rule& before);

// The offset after a time zone's letters ("UTC+1", "GMT -4:30", "utc + 5:45"): the sign said
// `plus` or `minus`, the hours (0..14) and any minutes by `words`; spaces around the sign dropped.
Rule zoneOffset(std::string_view plus, std::string_view minus, const std::function<std::string(uint64_t)>& words);

// The digits of a country calling code after "+": 1 or 7 alone, or two or three digits from 2
// up ("+49", "+351"). No country's code is "5" or "12": "+5 837 121" is a signed number.
Rule countryCallingCode();
// "1 866 356-2233", "(514) 555-1234", "1-800-363-4567", "514.555.1234": a North American number,
// its area code and exchange never beginning with 0 or 1, a mark before its last four digits;
// every digit said by `digitsSaid`, the marks and brackets not said.
Rule northAmericanNumber(const Rule& digitsSaid);
// What may follow a country code: anything but one or two groups of three digits ("+5 837 121",
// "+62.303.423"), which are a signed number grouped by thousands.
Rule afterCallingCode();

// "48:30", "48:30 min": the minutes and seconds of a span, counted by `minutes` and `seconds`
// (":00" says the minutes alone, `andWord` goes before the seconds). Without a unit after it only
// from 25 minutes up, since "24:50" is a time; with one of `units` after `unitGap`, from 1 up;
// up to 199 minutes, which keeps the rule small.
Rule minutesAndSecondsSpan(const std::function<std::string(uint64_t)>& minutes,
                           const std::function<std::string(uint64_t)>& seconds, std::string_view andWord,
                           const Rule& unitGap, const std::vector<std::string>& units);

// "2024/25", "2024/2025": a year and the next, whole or its last two digits (a season, a school or
// business year), the years said by `year` and the two digits by `two` (0..99; "05" as the
// language says a leading zero).
Rule yearAndNext(const std::function<std::string(uint64_t)>& year, const std::function<std::string(uint64_t)>& two);

// "2010-11", "2001-02": four digits of a year, a hyphen and the next year's last two digits, a
// season that a year-and-month reading must leave alone (they look like months 01 to 12).
Rule yearHyphenNext();

// The unit keys that are (`capital`) or are not one capital letter alone: such a key ("K", "A")
// is a unit only after a space, as "1K" is more often a code.
Pairs loneCapitals(const Pairs& keys, bool capital);

// Latin-script words in lower or title case: "Jan" and "jan" and "JAN"; an accented letter too
// ("échelle", "Échelle", "ÉCHELLE").
std::vector<std::string> caseVariants(std::string_view lower);
// "Viento del NE", "versants N à E": the points of the compass by their letters after one of
// `cues` (in any case, one of `articles` between or not), or those of two and three letters after
// one of `articles` alone; one point, or two joined by one of `joins` (`articleJoins` after an
// article alone). Elsewhere a capital letter may be anything.
struct CompassWords {
  Pairs single, compound;
  std::vector<const char*> cues, articles, joins, articleJoins;
};
Rule compassPointsAfterWords(const CompassWords& words);
// "dilución 1:50", "diluer au 1:20": after one of `words` (in any case; up to two of the small
// `links` between) two numbers with a colon are a ratio, said with `to` between them, also where
// they look like a clock time.
Rule ratioAfterWords(const std::vector<const char*>& words, const std::vector<const char*>& links, const Rule& number,
                     const char* to);
// "Code de retrait pour la consigne : 482913", "el código del locker es 482913": after one of
// `cues` (in any case) four to eight digits are a code's, said one by one by `digitsSaid`: right
// after it or after up to two of the small `links`, or after up to five words of any kind and one
// of the `finals` (a colon, "est", "es"). No year ("code du travail 2024"), and not after a word of
// `barred` ("code postal 75011"); none with a zero in front, read as a code's digits already. Digits
// with capitals glued after them are read by `gluedToCapitals`, as where they stand alone.
struct CodeDigitWords {
  std::vector<const char*> cues, links, finals, barred;
};
Rule codeDigitsAfterWords(const CodeDigitWords& words, const Rule& digitsSaid, const Rule& gluedToCapitals);
// "planche mousse de 8'", "tabla de espuma de 9'6\"": after one of `words` (in any case; up to three
// of the small `links` between) a number with a prime is so many feet, with inches after it.
Rule feetAfterWords(const std::vector<const char*>& words, const std::vector<const char*>& links, const Rule& feet,
                    const Rule& inches, const std::string& feetWord, const std::string& inchesWord);
// The same with the whole ratio's reading given (its sides, and the marks between them).
Rule ratioAfterWords(const std::vector<const char*>& words, const std::vector<const char*>& links, const Rule& pair);
// "señal 5/9", "reçu 5/7", "RST 5/9/9": a radio signal report after one of `strongWords` (links as
// above), its readability (1-5), strength (1-9) and any tone (1-9) joined by slashes or hyphens,
// each digit said by `digitSaid`, never a fraction or a range. After one of `weakWords` (a verb of
// receiving, before which a fraction may stand too) only the reports a station gives: readability
// 3-5, strength 5-9. After one of `runWords` ("RST 599", "RS 57") the digits may be run together.
struct SignalReportWords {
  std::vector<const char*> strongWords, weakWords, links, runWords = {};
};
Rule signalReport(const SignalReportWords& words, const Rule& digitSaid);
// "A", "B2", "12", each with a colon or none: the name of a side, track or lap between its word and
// its span, a capital A-H (a digit after it said too) or a number of 1-99, said by `upTo99`.
Rule sideOrTrackName(const Rule& upTo99);
// "pantalla de 55\"", "les maxis de 12\"": a number with a straight quote glued to it, read by
// `size`, is so many `inches` after "de" or after one of `words` (`links` between as above); a quote
// opening before the number is a quotation.
Rule inchesAfterWords(const std::vector<const char*>& words, const std::vector<const char*>& links, const Rule& size,
                      const std::string& inches);
// "2x12\"", "4 x 10″": a count of speakers or wheels by their size, the quote glued after the size
// so many `inches` with no word before; `count` and `size` read the numbers, `by` the "x".
Rule countBySizeInInches(const Rule& count, const Rule& size, std::string_view by, const std::string& inches);
// Roman numerals, upper case as written ("XIV"; past 3999 the thousands repeat, "MMMM").
std::string romanLetters(uint64_t n);

// "Op. 28", "op. 9", "l'op. 28": a work's number after the abbreviation of "opus" (the written
// forms and what each is said as), the number said by `number`. Where the abbreviation is another
// word's too ("the op. 2 days ago", "nach der Op. 3 Tage"), a form of `numbered` stands only before
// a work's number with its own number after, `numberWord` ("Op. 28 Nr. 4", "op. 27 no. 2", read
// with it); the forms of `alone` stand before any number.
Rule opusNumber(const Pairs& alone, const Pairs& numbered, const Rule& numberWord, const Rule& number);
// The shapes of a code, its characters said by `said` (a capital or a digit), its groups of digits
// by `digits`: capitals and five digits or more glued together ("PK43X7719002"; not a number with
// its unit's letters after it, "10000K"), `glued` saying each character; groups joined by hyphens
// with capitals only at the ends ("HX-4471-209"; "8-I-1937" is a date); an account number, a
// country's letters, two digits and groups of four ("FR76 3000 6000 ..."); a file's or a booking's
// prefix of capitals before a hyphen and a part of five digits or more, or of capitals glued to
// three digits or more ("MAD-IB48213", "PAR-48213"; "JIRA-1234" keeps its number), the capitals kept;
// a booking's locator of five to ten capitals and digits alternating in four runs or more, ending
// in a capital or beginning with a digit ("XK4T9P", "4BX92K"; "H2SO4" is a formula), each run of
// capitals kept and each digit said.
struct CodeShapes {
  Rule glued, gluedShape, hyphened, account, prefixed, alternating;
};
CodeShapes codeShapes(const Rule& said, const Rule& digits);
// "A++", "A+++", "B+": an appliance's energy class, each plus said by `plus` ("A plus plus");
// "C++" is a language's name and stays.
Rule energyClass(const std::string& plus);
// "2025-FT-0193", "4471-AB-209", "2025-0193-AB": a reference of groups of digits with a group of
// capitals between them, or at the end after a year; the hyphens not said, never a range. A first
// group that is a year (1900 to 2099) is said by `number`, other groups of digits by `digits`, the
// capitals kept ("dos mil veinticinco FT cero uno nueve tres"); a first group of one or two digits
// is a day ("15-II-1974").
Rule capitalsAmidDigitGroups(const Rule& number, const Rule& digits);
// "116610LN", "4471AB", "90210XYZ": a reference's or a model's digits with capitals glued after
// them; up to four digits (no zero in front) or a thousands' round number said by `number` ("12000BTU"),
// more digits by `digits` one by one, each capital spelled. One capital stands after four digits
// or more but for thousands ("10000K", its unit's letter); after fewer it is a seat's ("23C").
Rule digitsThenCapitals(const Rule& number, const Rule& digits);
// "SUN2000-6KTL-M1", "F-35A", "A320-200": a model's name of two or three parts of capitals and
// digits joined by hyphens, beginning with a capital, one part mixing both; each run of capitals
// kept, each run of up to four digits said by `number` (no leading zero), the hyphens not said.
Rule modelChain(const Rule& number);
// "2024/0173": a year, a slash (said `slash`) and a sequence of three digits or more beginning with
// zero is a file's number ("2005/06" is a school year); `sequence` says the sequence's digits.
Rule yearAndSequence(const Rule& number, const char* slash, const Rule& sequence);
// Numbers in the shape of a thing's size or grade, each read by its shape, never as a range, a
// fraction or a date. `upTo99` reads 0..99 ("0" too), `number` a number without a leading zero.
// "5W-40", "0W-16", "10W30": an oil's grade, the numbers apart and the "W" kept.
Rule oilGrade(const Rule& upTo99);
// "195/65 R15", "205/55R16 91V", "225/45 ZR17": a tyre's width, its height ratio and its rim, then
// any load index and speed letter; the letters kept, a space between the parts.
// `gap` what may stand between the ratio and the rim.
Rule tyreSize(const Rule& number, const Rule& gap = builder::optional(builder::accept(" ")));
// "700x28c", "650 x 47b", "700×25C": a bicycle tyre's diameter and width, its rim's letter glued
// after them; `by` between the numbers, the letter said as a small one.
Rule bicycleTyreSize(const Rule& number, std::string_view by);
// "4527#", "*123#", "*#06#": keys pressed on a telephone, a number sign closing them (or a star
// opening them), each digit said by `digitsSaid`, the star and the number sign by `starWord` and
// `hashWord`, `join` between the keys (none where a language writes no spaces).
Rule keypadKeys(const Rule& digitsSaid, std::string_view starWord, std::string_view hashWord,
                std::string_view join = " ");
// "f/1.8", "f/2,8", "f/8": an aperture, "f" and its number, `point` between a decimal's digits.
Rule aperture(const Rule& upTo99, const Rule& digitSaid, std::string_view point);
// "15-15-15", "12-32-16": a fertiliser's grade, each number apart; three groups of one or two digits
// where no date fits (a day, a month, two digits of a year), and after one of `words` ("NPK 10-10-10")
// three or four groups of any such numbers.
Rule fertilizerGrade(const std::vector<const char*>& words, const Rule& upTo99);
// "HCl 1 M", "NaOH 0,1 M", "1 M NaCl": a number and an "M" beside a chemical formula (elements'
// symbols, one of them at least with a small letter or a count: "IVA 1 M" is no formula) is a molar
// concentration, the M said `molar`; elsewhere "M" after a number stays a million's. `amount` reads
// the number as written (with its decimals).
Rule molarBesideFormula(const Rule& amount, std::string_view molar);
// A runway's heading in tens of degrees, "01" to "36", its two digits said by `said`.
Rule runwayNumber(const Rule& said);
// "Piste 26R", "RWY 09L": a runway's heading after one of `words`, a leading zero said `zero`, the
// number by `number`, and its side by `sides` ("L", "R", "C").
Rule runwayWithSide(const std::vector<std::string>& words, std::string_view zero, const Rule& number, const Pairs& sides);
// "#E30613", "#0055a4", "#f0c": a colour's code, the sign said `sign` and each character apart
// (digits by `digitWords`, letters as capitals); a letter among them ("#123" is a number), and a
// digit among three.
Rule colourCode(std::string_view sign, const Rule& digitWords);
// "10+5", "90+30": two numbers glued by a plus (a game's time control, a sum), `plusWord` between.
Rule gluedPlus(const Rule& number, std::string_view plusWord);
// "EN 81-20", "ISO 8601-1", "IEC 60601-1-2", "ISO 9001:2015": after a standards body's name as
// written (`bodies`, capitals only: "en" is a word), a standard's number of two to five digits
// and its parts of one or two, each a number (`digits` one by one where it begins with zero), the
// hyphens and the colon before its year not said. A part is smaller than the number (fewer
// digits, or a lower first digit): "ISO 100-3200", a camera's range, stays a range.
// `year` reads the four digits after the colon where a language says them as a year, not a number.
Rule standardNumber(const std::vector<const char*>& bodies, const Rule& number, const Rule& digits,
                    const std::optional<Rule>& year = std::nullopt);
// "signatura 860-3", "cote 843.914": after one of `words` (up to two `links` or names in capitals
// between), groups of digits joined by hyphens or points, each a number (`digits` one by one where it
// begins with zero), the marks said `hyphen` and `point`: a call number, an article's number.
Rule partsAfterWords(const std::vector<const char*>& words, const std::vector<const char*>& links, const Rule& number,
                     const Rule& digits, std::string_view hyphen, std::string_view point);
// "05/2026", "12/2025": a month in two digits and a year of four from 1900 up (an expiry, a
// period), the month said by its name in `months`, `join` before the year said by `year`; never a
// fraction (French; Spanish reads it among its dates).
Rule monthAndYear(const std::vector<std::string>& months, std::string_view join, const Rule& year);
// "3/4", "7/16", "1/72", "15/100": the slash pairs a writer means as a fraction, an acceptor: the
// numerator below the denominator (or one digit over itself, "4/4"), and a numerator of one digit
// or a usual denominator (up to 12, 16, 32, 64, 100, 1000). "32/34", "39/40", "15/21", "17/3" are a
// size's, a pipe's or a record's numbers, no fraction.
Rule fractionShape();
// "15/16", "63/64", "99/100", "375/1000": a numerator of two digits or more below a usual
// denominator (11, 12, 16, 32, 64, 100, 1000), an acceptor: the fractions of that size a writer means.
Rule usualFraction();
// "32/34", "15/21": two numbers joined by a slash where no fraction, date or score fits, each read
// by `side`, `joiner` between them: nothing the listener would take for a quantity.
Rule slashPair(const Rule& side, std::string_view joiner);
// Groups of digits that are a code's, never a range, said digit by digit (`digits`), the mark not
// said: "458120-3" (a second group of fewer digits than a first of five or more), "8812-3" (four
// digits no year before fewer), "0034-12" (a first group beginning with zero); and "0805.10",
// "0101.21" (a dotted pair whose first group of three to six digits begins with zero), `point`
// between its groups.
Rule hyphenedCode(const Rule& digits);
Rule dottedCode(const Rule& digits, std::string_view point);
// "05/26", "09/31": a month written with its zero and two digits that can be no month (13..99),
// an expiry's month and year: the month by its name in `months`, `join`, the two digits by `upTo99`.
Rule monthAndShortYear(const std::vector<std::string>& months, std::string_view join, const Rule& upTo99);
// "42,6314° N", "6.8694° E": a decimal number of degrees, the decimals said digit by digit
// (`digitSaid`, `point` before them), then `degrees` and any direction by its word in `directions`.
Rule decimalDegrees(const Rule& upTo180, const Rule& digitSaid, std::string_view point, std::string_view degrees,
                    const Pairs& directions);
// The characters of an ASCII word a space apart: "UTC" to "U T C".
std::string spacedLetters(std::string_view word);

// --- electronic addresses ------------------------------------------------------------------
// How a language spells the parts of an e-mail address or a URL.
struct AddressWords {
  Pairs known;    // labels said whole ("gmail": "g mail")
  Pairs chars;    // each letter and digit of a spelled label
  Pairs marks;    // the name of each mark
  Pairs domains;  // the top-level domains a host without a protocol or "www." must end in
  // The host after "@" must end in a known top-level domain too, not just have a dot.
  bool mailNeedsKnownDomain = false;
  // Known words win over spelling by a small weight instead of being cut out of the spelled
  // labels: a far smaller rule when the known words are many.
  bool knownByWeight = false;
  // The labels shaped like the language's words ("imkerei", "gutschein"), an acceptor: said as
  // written, any digits before or after them spelled ("schmidt92", "druckwerk3d"); other labels
  // are spelled.
  std::optional<Rule> wordShape = std::nullopt;
  // A path ends before a final ".", ",", ";", ":", "!" or "?": that mark ends the sentence.
  bool pathStopsBeforeMark = false;
  // The marks a path may hold, each said by its name in `marks`; brackets only in pairs, so that
  // a bracket closing around an address is not read as its own.
  std::string pathMarks = "/-_.?=&%#~+|";
};

// The letters of a language's words, for the labels of an address shaped like one.
struct WordLetters {
  Rule vowel, consonant;
  // The consonants a word may open with, one or a cluster.
  Rule onset;
  // The consonants a word may hold between its vowels or close with.
  Rule cluster;
  // Each capital and its small letter: a word may open with a capital, as names are written.
  Pairs capitals;
};
// Labels shaped like words ("imkerei", "collines"): four letters or more in syllables, the first
// opening as a word opens, an acceptor. Abbreviations ("gmx", "hdmi", "sncf") have no such shape.
Rule wordShapedLabel(const WordLetters& letters);

// Every ASCII letter as written, lower case first, then each digit as its word.
Pairs lettersAndDigits(const std::vector<std::string>& digitWords);
// A run of letters and digits: spelled, but for the known words said whole.
Rule labelReading(const AddressWords& words);
// A run of the marks among `chars`, each said by name.
Rule markReadings(const AddressWords& words, std::string_view chars);
// Labels with runs of the given marks between them.
Rule labelsJoinedBy(const AddressWords& words, std::string_view marks);
// E-mail addresses and URLs ("info@example.com", "https://a.b/c-d", "www.x.de", "x.com/a"): the
// protocol spelled, the marks named. `other`, when given, is one more reading of the class.
Rule electronicClass(const AddressWords& words, const std::optional<Rule>& other = std::nullopt);

// --- versions ------------------------------------------------------------------------------
// The name of a program, a language or a device, after which a number with points is its
// version ("Python 3.12", "PHP 8.2"): the well-known names, and short words shaped like such
// names: capitals ("TLS") or a capital after a short lower-case start ("macOS").
Rule productName();

struct Archive {
  std::string name;  // e.g. "en_classify.fst"
  Transducer transducer;
};

std::vector<Archive> buildEnglish();
std::vector<Archive> buildChinese();
std::vector<Archive> buildJapanese();
std::vector<Archive> buildFrench();
std::vector<Archive> buildSpanish();
std::vector<Archive> buildGerman();
std::vector<Archive> buildHindi();

}  // namespace normwright::grammar::compiler
