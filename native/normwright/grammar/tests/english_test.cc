#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <tuple>

#include "normwright/grammar/grammar_set.h"
#include "normwright/grammar/tests/spelled_numbers.h"
#include "normwright/grammar/tests/variant_cases.h"
#include "normwright/grammar/tests/variant_tally.h"

namespace normwright::grammar {
namespace {
namespace english_test {

TEST(EnglishGrammars, Readings) {
  struct Case {
    const char* written;
    const char* spoken;
  };
  const std::vector<Case> cases = {
      {"23", "twenty three"},
      {"-7", "minus seven"},
      {"1,234", "one thousand two hundred and thirty four"},
      {"105", "one hundred and five"},
      {"12345", "one two three four five"},
      {"007", "zero zero seven"},
      {"3.14", "three point one four"},
      {"-2.05", "minus two point zero five"},
      {".5", "point five"},
      {"007.5", "seven point five"},
      {"21st", "twenty first"},
      {"112th", "one hundred twelfth"},
      {"$5.50", "five dollars fifty cents"},
      {"$1", "one dollar"},
      {"$1,005", "one thousand and five dollars"},
      {"$0.99", "ninety nine cents"},
      {"£2.50", "two pounds fifty pence"},
      {"€3", "three euros"},
      {"7:05", "seven oh five"},
      {"7:05 pm", "seven oh five PM"},
      {"3:00", "three o'clock"},
      {"5pm", "five PM"},
      {"Jan. 5th, 2024", "january fifth, twenty twenty four"},
      {"5 January 2024", "the fifth of january twenty twenty four"},
      {"January 5", "january fifth"},
      {"1990s", "nineteen nineties"},
      {"2024", "twenty twenty four"},
      {"5 kg", "five kilograms"},
      {"1 kg", "one kilogram"},
      {"2.5 km", "two point five kilometers"},
      {"50%", "fifty percent"},
      {"I paid $5.50 at 7:05 pm, right?", "I paid five dollars fifty cents at seven oh five PM, right?"},
      {"We met on Jan. 5th, 2024 (at 3:00).", "We met on january fifth, twenty twenty four (at three o'clock)."},
      {"pages 5-7", "pages five to seven"},
      {"It costs $12 - cheap!", "It costs twelve dollars - cheap!"},
      {"single quote. '4", "single quote. ' four"},
      {"rock 'n' roll, '90s", "rock 'n' roll, nineties"},
      {"5'11\"", "five feet eleven inches"},
      {"version 3.0.1", "version three point zero point one"},
  };
  for (const auto& c : cases) EXPECT_EQ(en::normalize(c.written), c.spoken) << c.written;
}

struct Reading {
  const char* written;
  const char* spoken;
};

void expectReadings(const std::vector<Reading>& cases) {
  for (const auto& c : cases) EXPECT_EQ(en::normalize(c.written), c.spoken) << c.written;
}

TEST(EnglishGrammars, ElectronicAddresses) {
  expectReadings({
      {"https://developer.nvidia.com/cv-cuda/early-access",
       "HTTPS colon slash slash developer dot NVIDIA dot com slash cv dash CUDA slash early dash access"},
      {"abs@nvidia.com", "abs at NVIDIA dot com"},
      {"a@hotmail.fr", "a at hotmail dot FR"},
      {"John.Doe@Example.xyz.", "john dot doe at example dot XYZ."},
      {"earlyaccess@nvidia.com", "early access at NVIDIA dot com"},
      {"www.example.com/index.html", "WWW dot example dot com slash index dot HTML"},
      {"http://example.com/photo.jpg", "HTTP colon slash slash example dot com slash photo dot jpeg"},
      {"see https://nvidia.com/ now", "see HTTPS colon slash slash NVIDIA dot com slash now"},
      {"ftp.example.com", "FTP dot example dot com"},
      {"nvidia.com", "nvidia dot com"},
      {"192.168.0.10", "one nine two dot one six eight dot zero dot one zero"},
      {"he/she", "he slash she"},
      {"and/or", "and/or"},
      {"3.14", "three point one four"},
  });
  // Words joined by slashes: a word in capitals is an abbreviation and keeps them, any other
  // word is said in lower case, whatever the shape of the other words.
  const std::vector<std::pair<std::string, std::string>> words = {
      {"TCP", "TCP"}, {"IP", "IP"}, {"Input", "input"}, {"output", "output"}, {"iOS", "ios"}, {"QA", "QA"}};
  for (const auto& [a, saidA] : words) {
    for (const auto& [b, saidB] : words) {
      if (a == b) continue;
      EXPECT_EQ(en::normalize("Use " + a + "/" + b + " here."), "Use " + saidA + " slash " + saidB + " here.");
    }
  }
}

TEST(EnglishGrammars, SerialCodes) {
  expectReadings({
      {"B2A23C", "B two A twenty three C"},
      {"MIG-25/235212-asdg", "MIG-twenty five/two three five two one two-asdg"},
      {"31/31/100", "thirty one/thirty one/one hundred"},
      {"A007", "A zero zero seven"},
      {"A100", "A one hundred"},
      {"ABC123", "ABC one two three"},
      {"#1", "number one"},
      {"a#1", "a hash one"},
      {"12nd", "twelve nd"},
      {"101th", "one zero one th"},
      {"MP3", "MP three"},
      {"F1 and CO2", "F1 and CO2"},
  });
}

TEST(EnglishGrammars, Money) {
  expectReadings({
      {"$18124", "eighteen thousand one hundred and twenty four dollars"},
      {"$45 billion", "forty five billion dollars"},
      {"$1.5 million", "one point five million dollars"},
      {"$2.25B", "two point two five billion dollars"},
      {"$10k", "ten thousand dollars"},
      {"$1.00", "one dollar"},
      {"$1.500", "one dollar fifty cents"},
      {"$0.01", "one cent"},
      {"$.125", "point one two five dollars"},
      {"$12.345", "twelve point three four five dollars"},
      {"$0", "zero dollars"},
      {"-$5", "minus five dollars"},
      {"US$5", "five us dollars"},
      {"\u00a5500", "five hundred yen"},
      {"$ 5", "five dollars"},
      {"$15/hr", "fifteen dollars per hour"},
      {"$5.50 / hr", "five dollars fifty cents per hour"},
  });
}

TEST(EnglishGrammars, Ranges) {
  expectReadings({
      {"$250-$300", "two hundred and fifty dollars to three hundred dollars"},
      {"9am-5pm", "nine AM to five PM"},
      {"5-10 kg", "five to ten kilograms"},
      {"1980s-1990s", "nineteen eighties to nineteen nineties"},
      {"1990-2000", "nineteen ninety to two thousand"},
      {"1990-95", "nineteen ninety to ninety five"},
      {"2020-2,021", "two thousand twenty - two thousand twenty one"},
      {"978-0", "nine hundred and seventy eight - zero"},
      {"from 2-10", "from two - ten"},
      {"from 2 - 10", "from two - ten"},
      {"3x4", "three x four"},
      {"mid-1990s", "mid nineteen nineties"},
      {"well-known", "well-known"},
  });
}

TEST(EnglishGrammars, Measures) {
  expectReadings({
      {"1 mbps", "one megabit per second"},
      {"3 mbps", "three megabits per second"},
      {"1\u00b0C.", "one degree Celsius."},
      {"25 C", "twenty five degrees Celsius"},
      {"-5 kg", "minus five kilograms"},
      {".5 l", "zero point five liters"},
      {"2 Thousand kg", "two thousand kilograms"},
      {"1.5 million km", "one point five million kilometers"},
      {"10 sq ft", "ten square feet"},
      {"100X50 ft2", "one hundred by fifty square feet"},
      {"2.5-inch", "two point five inch"},
      {"10 kg/m", "ten kilograms per meter"},
      {"1,000 / s", "one thousand per second"},
      {"24/h", "twenty four per hour"},
      {"1995 s", "one thousand nine hundred and ninety five seconds"},
      {"1990 s", "nineteen nineties"},
      {"3.5 kWh", "three point five kilowatt hours"},
      {"45\u00b0", "forty five degrees"},
      {"100 Mbps", "one hundred megabits per second"},
      {"1 yr", "one year"},
      {"Grade 5 A", "Grade five A"},
      {"1/2 tsp", "half a teaspoon"},
      {"1 1/2 cups of 3/4 in. pipe", "one and a half cups of three quarters of an inch pipe"},
      {"2 1/2 hrs", "two and a half hours"},
  });
}

TEST(EnglishGrammars, Dates) {
  expectReadings({
      {"2006-08-05", "august fifth two thousand six"},
      {"JAN. 15 2020", "january fifteenth twenty twenty"},
      {"1980 s", "nineteen eighties"},
      {"'90s", "nineties"},
      {"13/6/2024", "the thirteenth of june twenty twenty four"},
      {"05/06/07", "may sixth zero seven"},
      {"12.31.2024", "december thirty first twenty twenty four"},
      {"Jan/5th/2024", "january fifth twenty twenty four"},
      {"the 5th January", "the fifth of january"},
      {"5 January, 2024", "the fifth of january, twenty twenty four"},
      {"sept 21st", "september twenty first"},
      {"3Q2024", "the third quarter of twenty twenty four"},
      {"500 b.c.", "five hundred BC"},
      {"1066 A.D.", "ten sixty six AD"},
      {"2000", "two thousand"},
      {"May 2020", "May twenty twenty"},
  });
}

TEST(EnglishGrammars, Times) {
  expectReadings({
      {"01:59 p.m.", "one fifty nine PM"},
      {"1:59 p.m. e.s.t", "one fifty nine PM EST"},
      {"1 a.m.", "one AM"},
      {"14:00", "fourteen o'clock"},
      {"3:00 pm", "three PM"},
      {"12:5", "twelve oh five"},
      {"3.30 pm", "three thirty PM"},
      {"12:30 utc", "twelve thirty UTC"},
      // Without a day half a zone stands apart: this is no time.
      {"12:30utc", "twelve: thirty utc"},
      {"7:30:15 pm", "seven hours thirty minutes and fifteen seconds PM"},
      {"0:01:01", "zero hours one minute and one second"},
  });
}

// After a word of time, hours to 23, a dot and two digits of minutes are a time of day, read as
// with a colon, alone or as a span; a price's or a rate's words after it keep the decimal.
TEST(EnglishGrammars, DottedTimesAfterAWordOfTime) {
  testing::ExactTally tally("en", en::normalize);
  const auto words = [](int64_t n) {
    return testing::spacedWords(testing::spelledByIcu("en", n, "%spellout-numbering"));
  };
  const auto said = [&](int h, int m) {
    return words(h) + (m == 0 ? std::string(" o'clock") : m < 10 ? " oh " + words(m) : " " + words(m));
  };
  const auto written = [](int h, int m, bool padded) {
    return (padded && h < 10 ? "0" : "") + std::to_string(h) + "." + (m < 10 ? "0" : "") + std::to_string(m);
  };
  const std::vector<std::pair<std::string, std::string>> frames = {{
                                                                       "Earliest start is Mon 20th at ",
                                                                       ".",
                                                                   },
                                                                   {"We are open until ", ", then closed."},
                                                                   {"Be there by ", " sharp."},
                                                                   {"The shop closes at ", " on Fridays."},
                                                                   {"At ", " we ate."},
                                                                   {"Last entry before ", "."},
                                                                   {"It opens ", " daily"},
                                                                   {"We leave after ", " and walk."}};
  testing::CasePicker pick{311};
  for (int i = 0; i < 48; ++i) {
    const int h = pick(0, 23), m = i % 4 == 0 ? 0 : pick(0, 59);
    const auto& [before, after] = frames[static_cast<size_t>(i) % frames.size()];
    const std::string beforeSaid =
        before == "Earliest start is Mon 20th at " ? "Earliest start is Monday the twentieth at " : before;
    tally.check("dotted time", before + written(h, m, i % 3 == 0) + after, beforeSaid + said(h, m) + after);
    const int h2 = pick(0, 23), m2 = pick(0, 59);
    const std::string dash = i % 2 ? "\u2013" : " to ";
    tally.check("dotted span", "Open from " + written(h, m, false) + dash + written(h2, m2, false) + " daily.",
                "Open from " + said(h, m) + " to " + said(h2, m2) + " daily.");
  }
  for (const auto& [text, spoken] : std::vector<std::pair<std::string, std::string>>{
           {"Tickets at 8.5 percent.", "Tickets at eight point five percent."},
           {"They sell at 2.50 each.", "They sell at two point five zero each."},
           {"It costs 8.00 now.", "It costs eight point zero zero now."},
           {"It costs \u00a38.00 now.", "It costs eight pounds now."},
           {"He is at 1.75 m tall.", "He is at one point seven five meters tall."},
           {"Install version 8.00 today.", "Install version eight point zero zero today."},
           {"Rated at 4.5 stars.", "Rated at four point five stars."},
           {"Priced at 7.30 per kilo.", "Priced at seven point three zero per kilo."},
           {"Beer at 2.50 a pint.", "Beer at two point five zero a pint."},
           {"Be there at 8.75 sharp.", "Be there at eight point seven five sharp."},
           {"We close at 24.00 tonight.", "We close at twenty four point zero zero tonight."}}) {
    tally.check("kept", text, spoken);
  }
}

TEST(EnglishGrammars, Ordinals) {
  expectReadings({
      {"1st", "first"},
      {"12th", "twelfth"},
      {"12nd", "twelve nd"},
      {"101th", "one zero one th"},
      {"1,000th", "one thousandth"},
      {"1,001st", "one thousand first"},
      {"111th", "one hundred eleventh"},
      {"the 21st century", "the twenty first century"},
  });
}

TEST(EnglishGrammars, TelephoneNumbers) {
  expectReadings({
      {"+1 (555) 123-4567", "plus one, five five five, one two three, four five six seven"},
      {"555-123-4567", "five five five, one two three, four five six seven"},
      {"555.123.4567", "five five five, one two three, four five six seven"},
      {"+44 20 7946 0958", "plus four four, two zero, seven nine four six, zero nine five eight"},
      {"1-800-FLOW-ERS", "one, eight hundred, FLOW ERS"},
      {"3.14159265", "three point one four one five nine two six five"},
      {"555 1234", "five hundred and fifty five twelve thirty four"},
      {"https://www.google.com/search?q=test", "HTTPS colon slash slash WWW dot google dot com slash search q test"},
      {"123-4567", "one hundred and twenty three - four thousand five hundred and sixty seven"},
      {"call 555-123-4567.", "call five five five, one two three, four five six seven."},
  });
}

TEST(EnglishGrammars, Fractions) {
  expectReadings({
      {"1/2", "one half"},
      {"3/4", "three quarters"},
      {"2/3", "two thirds"},
      {"5/21", "five twenty firsts"},
      {"7/1", "seven one"},
      {"1/4TH", "one quarter"},
      {"3 /4", "three quarters"},
      {"1 1/2", "one and a half"},
      {"2 3/4", "two and three quarters"},
      {"-1 1/2", "minus one and a half"},
      {"5/6/2024", "may sixth twenty twenty four"},
  });
}

TEST(EnglishGrammars, WhitelistMathRomanNumeralsAndAddresses) {
  expectReadings({
      {"tv", "TV"},
      {"Dr. Evil", "doctor Evil"},
      {"e.g. this", "for example this"},
      {"apples, pears, etc.", "apples, pears, et cetera."},
      {"The U.S. economy grew", "The US economy grew"},
      {"J. R. R. Tolkien", "JRR Tolkien"},
      {"Our company offers a 401(k) retirement savings plan",
       "Our company offers a four oh one k retirement savings plan"},
      {"y=x +1", "y equals x plus one"},
      {"1\u2267 2=3", "one greater than or equal to two equals three"},
      {"1\u22172=3", "one times two equals three"},
      {"-5=x", "minus five equals x"},
      {"a=b", "a=b"},
      {"Chapter IV", "Chapter four"},
      {"part ii", "part two"},
      {"Henry VIII", "Henry eighth"},
      {"Washington DC", "Washington DC"},
      {"708 N 1st St, San City", "seven zero eight North first Street, San City"},
      {"123 Smth St, City, NY", "one twenty three Smth Street, City, New York"},
      {"12 S 1st st", "twelve South first Street"},
      {"Route 66 before stopping", "Route sixty six before stopping"},
      {"Section II", "Section two"},
      {"742 Elm St, Springfield, IL 62701", "seven forty two Elm Street, Springfield, Illinois six two seven zero one"},
  });
}

// After a section word a lone L, C, D or M names a class or a part ("Class C" was "Class one
// hundred"); numerals of two letters or more, and a lone I, V or X, keep their value.
TEST(EnglishGrammars, ALoneLetterOfFiftyOrMoreAfterASectionWordIsALabel) {
  for (const char* word : {"Part", "class", "Paragraph", "chapter", "Article", "Section"}) {
    for (const char* letter : {"L", "C", "D", "M", "l", "c", "d", "m"}) {
      const std::string label = std::string("The ") + word + " " + letter + " rules apply.";
      EXPECT_EQ(en::normalize(label), label);
    }
    const std::pair<const char*, const char*> numerals[] = {
        {"XL", "forty"}, {"LX", "sixty"}, {"CC", "two hundred"}, {"MCM", "one thousand nine hundred"}, {"V", "five"}, {"X", "ten"}};
    for (const auto& [numeral, value] : numerals) {
      EXPECT_EQ(en::normalize(std::string(word) + " " + numeral + " rules."), std::string(word) + " " + value + " rules.");
    }
  }
}

TEST(EnglishGrammars, ReadingsNeverStartOrEndInsideAWord) {
  expectReadings({
      {"I live at 5 Main Street now", "I live at five Main Street now"},
      {"3 Oak Drive", "three Oak Drive"},
      {"Henry VIIIth", "Henry VIIIth"},
      {"May 2020", "May twenty twenty"},
      {"(3:00).", "(three o'clock)."},
      {"1/2 tsp", "half a teaspoon"},
  });
}

// A reading never drops or glues a digit or a mark it does not read.
TEST(EnglishGrammars, DigitsAndMarksAroundReadings) {
  expectReadings({
      {"41,459.00 km\u00b3", "forty one thousand four hundred and fifty nine point zero zero cubic kilometers"},
      {"covid-19.5", "covid- nineteen point five"},
      {"1,234.56", "one thousand two hundred thirty four point five six"},
      {"2,500.05 kg", "two thousand five hundred point zero five kilograms"},
      // A dot glued between a word and digits is no full stop: left as written.
      {"abc.5", "abc.5"},
      {"<pitch=-.3>", "<pitch=-.3>"},
      {"v-.5", "v-.5"},
      // Runs of marks glued to readings: the respacing against the input takes the spaces the
      // input lacks, except those a closing mark keeps before what follows and an opening one
      // keeps after a reading.
      {"2)Hello", "two) Hello"},
      {"7,again,8", "seven, again, eight"},
      {"yes,8!", "yes, eight!"},
      {"why?-5.", "why? minus five."},
      {"go:9", "go: nine"},
      {"(7)", "(seven)"},
      {"12' then", "twelve ' then"},
      // Before a word of size the mark is the foot's.
      {"12' tall", "twelve feet tall"},
      {"'7 and ``7", "' seven and \" seven"},
      {"rev-2.5", "rev- two point five"},
      {"2nd-year", "second-year"},
      {"see 7/ here", "see seven slash here"},
      // Possessives stay joined.
      {"4's and May 3rd\u2019s", "four's and may third\u2019s"},
      {"3'x", "three ' x"},
  });
}

TEST(EnglishGrammars, QuotesSymbolsUnitsAndStreets) {
  expectReadings({
      // Backquote pairs are quotes.
      {"a: ``b``, ``c``", "a: \"b\", \"c\""},
      {"``test``.", "\"test\"."},
      {"a `b` c", "a `b` c"},
      // Symbols said as words beside letters or digits, some alone; marks at a word's edge stay.
      {"AT&T", "AT and T"},
      {"x^2", "x circumflex two"},
      {"snake_case", "snake underscore case"},
      {"a+b=c", "a plus b equals c"},
      {"Q&A: rock & roll", "Q and A: rock and roll"},
      {"50 % off", "fifty percent off"},
      {"*bold* __init__", "*bold* __init__"},
      {"7-Eleven", "seven eleven"},
      {"3 wks and 1 mo", "three weeks and one month"},
      {"5 mins", "five minutes"},
      {"1\u22822=3", "one subset of two equals three"},
      {"3\u22c54=12", "three times four equals twelve"},
      // A street type's dot is the abbreviation's unless a capital follows.
      {"at 12 Oak Ave. 3 blocks away", "at twelve Oak Avenue three blocks away"},
      {"I live at 5 Main St.", "I live at five Main Street"},
      {"5 Main St. Then", "five Main Street. Then"},
  });
}

TEST(EnglishGrammars, TextWithoutNumbersComesBackAsWritten) {
  for (const char* text : {"Hello, world!", "Don't stop (really) -- \"quoted\" eg. this; that: done.",
                           "naïve café — ok…", "a=b [x] {y} <z> *bold* _it_ no?", "«guillemets» ¿qué? ¡sí!", ""}) {
    EXPECT_EQ(en::normalize(text), text) << text;
  }
  // Read text is joined token by token: white space between and around tokens is normalized.
  EXPECT_EQ(en::normalize("  tab\tand\nnewline  "), "tab and newline");
}

// Change logs and manuals: version numbers are no dates, "in" before a word or a number is the
// preposition, a bracket around a date stays.
TEST(EnglishGrammars, RealText) {
  expectReadings({
      {"Upgraded dpkg to 1.14.15.", "Upgraded dpkg to one point fourteen point fifteen."},
      {"Linux 1.1.22 was released", "Linux one point one point twenty two was released"},
      {"Requires TLSv1.3 or later.", "Requires TLSv one point three or later."},
      {"Python 3.10.4 fixes it", "Python three point ten point four fixes it"},
      {"Released on 01.10.2010", "Released on january tenth twenty ten"},
      {"such as the 04 in 10.04", "such as the zero four in ten point zero four"},
      {"We raised $45 in 2023.", "We raised forty five dollars in twenty twenty three."},
      {"There are 3 in the box.", "There are three in the box."},
      {"Use 2 in a row", "Use two in a row"},
      {"a 2 in x 4 in", "a two inches by four inches"},
      {"He is 6 ft 2 in.", "He is six feet two inches."},
      {"Released (2004-12-03) with fixes", "Released (december third two thousand four) with fixes"},
      {"Call (555) 123-4567 now", "Call five five five, one two three, four five six seven now"},
      // Typographic quotes, dashes and the ellipsis are marks: readings glued to them are read
      // and keep the text's spacing.
      {"He said \u201c20 kg\u201d and left.", "He said \u201ctwenty kilograms\u201d and left."},
      {"pages 5\u201310 (see \u201cNotes\u201d)", "pages five to ten (see \u201cNotes\u201d)"},
      {"It ends at 10:30\u2014late\u2026", "It ends at ten thirty\u2014late\u2026"},
      {"the \u201990s", "the nineties"},
      {"Set the heap to 512 MB, e.g., 2 GB for servers.",
       "Set the heap to five hundred and twelve megabytes, for example, two gigabytes for servers."},
  });
}

// Versions and dotted dates of every shape: a dotted date has a year of four digits or two digits
// in every part; other runs of three dotted numbers are read number by number.
TEST(EnglishGrammars, DottedNumbers) {
  for (const auto& [a, b, c] : std::vector<std::tuple<int, int, int>>{
           {1, 14, 15}, {2, 1, 12}, {1, 1, 22}, {3, 10, 4}, {10, 4, 1}, {1, 2, 3}, {4, 19, 0}, {12, 5, 7}}) {
    const std::string text = "v " + std::to_string(a) + "." + std::to_string(b) + "." + std::to_string(c);
    const std::string read = "v " + testing::spelledByIcu("en", a, "%spellout-numbering") + " point " +
                             testing::spelledByIcu("en", b, "%spellout-numbering") + " point " +
                             testing::spelledByIcu("en", c, "%spellout-numbering");
    EXPECT_EQ(testing::squashed(en::normalize(text)), testing::squashed(read)) << text;
  }
  expectReadings({
      {"15.01.2020", "the fifteenth of january twenty twenty"},
      {"12.31.2024", "december thirty first twenty twenty four"},
      {"05.06.07", "may sixth zero seven"},
      {"7.4.1990", "july fourth nineteen ninety"},
  });
}

// Units of every kind, abbreviated, plural and capitalized, after whole and decimal numbers, with
// and without a space: one is singular, every other amount plural; the number words agree with
// ICU's.
TEST(EnglishGrammars, MeasuresOfEveryUnit) {
  struct Unit {
    const char* key;
    const char* one;
    const char* many;
  };
  const std::vector<Unit> units = {
      {"mm", "millimeter", "millimeters"},
      {"cm", "centimeter", "centimeters"},
      {"km", "kilometer", "kilometers"},
      {"kms", "kilometer", "kilometers"},
      {"KM", "kilometer", "kilometers"},
      {"ft", "foot", "feet"},
      {"yd", "yard", "yards"},
      {"mi", "mile", "miles"},
      {"mg", "milligram", "milligrams"},
      {"kg", "kilogram", "kilograms"},
      {"kgs", "kilogram", "kilograms"},
      {"Kg", "kilogram", "kilograms"},
      {"lb", "pound", "pounds"},
      {"lbs", "pound", "pounds"},
      {"oz", "ounce", "ounces"},
      {"ml", "milliliter", "milliliters"},
      {"gal", "gallon", "gallons"},
      {"tbsp", "tablespoon", "tablespoons"},
      {"sq ft", "square foot", "square feet"},
      {"sq. ft", "square foot", "square feet"},
      {"m\u00b2", "square meter", "square meters"},
      {"cu ft", "cubic foot", "cubic feet"},
      {"cc", "cubic centimeter", "cubic centimeters"},
      {"sec", "second", "seconds"},
      {"secs", "second", "seconds"},
      {"min", "minute", "minutes"},
      {"mins", "minute", "minutes"},
      {"hr", "hour", "hours"},
      {"hrs", "hour", "hours"},
      {"ms", "millisecond", "milliseconds"},
      {"\u00b5s", "microsecond", "microseconds"},
      {"yrs", "year", "years"},
      {"wk", "week", "weeks"},
      {"mph", "mile per hour", "miles per hour"},
      {"km/h", "kilometer per hour", "kilometers per hour"},
      {"kmph", "kilometer per hour", "kilometers per hour"},
      {"m/s\u00b2", "meter per second squared", "meters per second squared"},
      {"\u00b0C", "degree Celsius", "degrees Celsius"},
      {"\u00b0F", "degree Fahrenheit", "degrees Fahrenheit"},
      {"KB", "kilobyte", "kilobytes"},
      {"gb", "gigabyte", "gigabytes"},
      {"Mbps", "megabit per second", "megabits per second"},
      {"GHz", "gigahertz", "gigahertz"},
      {"kW", "kilowatt", "kilowatts"},
      {"kWh", "kilowatt hour", "kilowatt hours"},
      {"Wp", "watt peak", "watts peak"},
      {"kWp", "kilowatt peak", "kilowatts peak"},
      {"MWp", "megawatt peak", "megawatts peak"},
      {"mAh", "milliampere hour", "milliampere hours"},
      {"hp", "horsepower", "horsepower"},
      {"psi", "p s i", "p s i"},
      {"kPa", "kilopascal", "kilopascals"},
      {"dB", "decibel", "decibels"},
      {"rpm", "revolution per minute", "revolutions per minute"},
      {"%", "percent", "percent"},
  };
  for (const Unit& u : units) {
    for (const int64_t n : {1, 2, 21, 105, 999, 2024}) {
      const std::string number = testing::spelledByIcu("en", n, "%spellout-numbering");
      for (const char* gap : {" ", ""}) {
        const std::string text = std::to_string(n) + gap + u.key;
        const std::string got = en::normalize(text);
        const std::string word = n == 1 ? u.one : u.many;
        ASSERT_GE(got.size(), word.size()) << text;
        EXPECT_EQ(got.substr(got.size() - word.size()), word) << text << ": " << got;
        EXPECT_EQ(testing::squashed(got.substr(0, got.size() - word.size()), true), testing::squashed(number))
            << text << ": " << got;
      }
      // Joined by a hyphen before a noun the unit is an adjective: "a 5-kg bag", a five-kilogram bag.
      const std::string key = u.key;
      if (std::all_of(key.begin(), key.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)); })) {
        const std::string text = "a " + std::to_string(n) + "-" + key + " bag";
        const std::string got = en::normalize(text);
        const std::string tail = std::string("-") + u.one + " bag";
        ASSERT_GE(got.size(), tail.size() + 2) << text;
        EXPECT_EQ(got.substr(got.size() - tail.size()), tail) << text << ": " << got;
        EXPECT_EQ(testing::squashed(got.substr(2, got.size() - tail.size() - 2), true), testing::squashed(number))
            << text << ": " << got;
      }
    }
    const std::string decimal = std::string("2.5 ") + u.key;
    EXPECT_EQ(en::normalize(decimal), std::string("two point five ") + u.many) << decimal;
  }
}

// Every currency, written before or after the amount: the currency after the amount, in its
// number, the cents with their own word.
TEST(EnglishGrammars, MoneyOfEveryCurrency) {
  struct Currency {
    const char* before;
    const char* behind;
    const char* one;
    const char* many;
    const char* cents;
  };
  const std::vector<Currency> currencies = {
      {"$", nullptr, "dollar", "dollars", "cents"},         {"USD ", " USD", "us dollar", "us dollars", "cents"},
      {"\u20ac", "\u20ac", "euro", "euros", "cents"},       {"EUR ", " EUR", "euro", "euros", "cents"},
      {"\u00a3", " GBP", "pound", "pounds", "pence"},       {"\u00a5", " JPY", "yen", "yen", "sen"},
      {"\u20b9", " INR", "rupee", "rupees", "paise"},       {"Rs. ", nullptr, "rupee", "rupees", "paise"},
      {"C$", " CAD", "canadian dollar", "canadian dollars", "cents"},
      {"A$", " AUD", "australian dollar", "australian dollars", "cents"},
      {"CHF ", " CHF", "swiss franc", "swiss francs", "centimes"}, {"\u20bd", " RUB", "ruble", "rubles", "kopeks"},
      {"R$", " BRL", "real", "reais", "centavos"},
  };
  for (const Currency& c : currencies) {
    for (const int64_t n : {1, 7, 45, 250, 1999}) {
      const std::string amount = std::to_string(n);
      const std::string said = testing::spelledByIcu("en", n, "%spellout-numbering");
      std::vector<std::string> written = {c.before + amount, c.before + amount + ".25"};
      if (c.behind) written.push_back(amount + c.behind);
      for (const auto& text : written) {
        const std::string got = en::normalize(text);
        const std::string word = std::string(" ") + (n == 1 ? c.one : c.many);
        const std::string end = text.find(".25") != std::string::npos ? word + " twenty five " + c.cents : word;
        ASSERT_GE(got.size(), end.size()) << text;
        EXPECT_EQ(got.substr(got.size() - end.size()), end) << text << ": " << got;
        EXPECT_EQ(testing::squashed(got.substr(0, got.size() - end.size()), true), testing::squashed(said))
            << text << ": " << got;
      }
    }
  }
  expectReadings({
      {"50\u00a2", "fifty cents"},
      {"$5/kg", "five dollars per kilogram"},
      {"-5 EUR", "minus five euros"},
  });
}

// Street types of every abbreviation, a unit after a comma, the abbreviation's dot before the
// places; powers, grouped numbers and relations in math; a unit's dot where the sentence goes on.
TEST(EnglishGrammars, AddressesMathAndUnitsOfEveryShape) {
  for (const auto& [written, said] : std::vector<std::pair<std::string, std::string>>{
           {"St", "Street"}, {"St.", "Street"}, {"Ave", "Avenue"}, {"Blvd", "Boulevard"}, {"Rd", "Road"},
           {"Dr", "Drive"}, {"Ln", "Lane"}, {"Hwy", "Highway"}, {"Ct", "Court"}, {"Pl", "Place"}, {"Pkwy", "Parkway"},
           {"Loop", "Loop"}, {"Way", "Way"}, {"Plz", "Plaza"}, {"Ctr", "Center"}}) {
    EXPECT_EQ(en::normalize("742 N Oak " + written + ", Austin, TX 78701"),
              "seven forty two North Oak " + said + ", Austin, Texas seven eight seven zero one")
        << written;
    EXPECT_EQ(en::normalize("12 Oak " + written + ", Apt 4B, Boston, MA"),
              "twelve Oak " + said + ", apartment four B, Boston, Massachusetts")
        << written;
  }
  expectReadings({
      {"a^2+b^2=c^2", "a squared plus b squared equals c squared"},
      {"2^10=1024", "two to the power of ten equals one thousand twenty four"},
      {"1,000+1=1,001", "one thousand plus one equals one thousand one"},
      {"4 \u2264 5", "four less than or equal to five"},
      {"x \u2260 0", "x not equal to zero"},
      {"E=mc\u00b2", "E equals mc squared"},
      {"a=b", "a=b"},
      {"6 ft. 2 in.", "six feet two inches."},
      {"5 min. later", "five minutes later"},
      {"It is 10 in.", "It is ten inches."},
      {"2.5-3 kg", "two point five to three kilograms"},
      {"3x4 m", "three by four meters"},
  });
}

// The full stop after an address ends the sentence: the state or place before it is still read,
// and a dot inside a place ("St. Louis") stays the place's.
TEST(EnglishGrammars, AddressesEndingASentence) {
  for (const auto& [state, name] : std::vector<std::pair<std::string, std::string>>{
           {"PA", "Pennsylvania"}, {"NY", "New York"}, {"WV", "West Virginia"}, {"ID", "Idaho"}}) {
    for (const auto& [place, placeSaid] : std::vector<std::pair<std::string, std::string>>{
             {"", ""}, {" Springfield,", " Springfield,"}, {" St. Louis,", " St. Louis,"}}) {
      const std::string street = "We met at 1905 Elm Rd," + place + " " + state;
      const std::string said = "We met at nineteen zero five Elm Road," + placeSaid + " " + name;
      EXPECT_EQ(en::normalize(street + "."), said + ".") << street;
      EXPECT_EQ(en::normalize(street + " 62701. Then we left."), said + " six two seven zero one. Then we left.") << street;
      EXPECT_EQ(en::normalize(street + " today."), said + " today.") << street;
    }
  }
  // A place written with its dots keeps them.
  EXPECT_EQ(en::normalize("We met at 12 Main St, Washington, D.C. on Monday."),
            "We met at twelve Main Street, Washington, D.C. on Monday.");
}

// Numbers in running text read by what is around them: a long number (up to twelve digits) before a noun counts and
// alone (or before a verb) is a code; a four-digit number before a plural noun counts unless a
// word that introduces a year comes before it; "#" before a number is "number"; a range joined
// by an en dash, or by a hyphen before a noun, is "to"; a number with one point after a name or
// a version word is a version.
TEST(EnglishGrammars, NumbersByWhatIsAroundThem) {
  const auto icu = [](int64_t n) { return testing::squashed(testing::spelledByIcu("en", n, "%spellout-numbering")); };
  const auto year = [](int64_t n) { return testing::squashed(testing::spelledByIcu("en", n, "%spellout-numbering-year")); };
  const auto said = [](const std::string& text) { return testing::squashed(en::normalize(text), true); };
  const auto digits = [](const std::string& n) {
    std::string out;
    for (const char d : n) out += testing::squashed(testing::spelledByIcu("en", d - '0', "%spellout-numbering"));
    return out;
  };
  int64_t scale = 1;
  for (const int64_t raw : testing::sampleNumbers(0, 44, 999'999'999'999'999, 7)) {
    // Five to fifteen digits, a few of each.
    scale = scale >= 100'000'000'000 ? 1 : scale * 10;
    const int64_t n = 10000 + raw / scale;
    const std::string written = std::to_string(n);
    // Thirteen digits or more are an identifier before a noun too (see EnglishIdentifiers).
    for (const char* noun : {"people", "dollars", "users", "square"}) {
      if (written.size() > 12) break;
      EXPECT_EQ(said("we had " + written + " " + noun), "wehad" + icu(n) + noun) << written << " " << noun;
    }
    EXPECT_EQ(said("code " + written), "code" + digits(written)) << written;
    EXPECT_EQ(said("code " + written + " is"), "code" + digits(written) + "is") << written;
  }
  for (const int64_t n : testing::sampleNumbers(0, 40, 1100, 3)) {
    const int64_t y = 1000 + n;
    if (y % 100 == 0) continue;
    const std::string written = std::to_string(y);
    EXPECT_EQ(said("we had " + written + " customers"), "wehad" + icu(y) + "customers") << written;
    EXPECT_EQ(said("in " + written + " sales fell"), "in" + year(y) + "salesfell") << written;
    EXPECT_EQ(said("in " + written + " we grew"), "in" + year(y) + "wegrew") << written;
    EXPECT_EQ(said(written + " was good"), year(y) + "wasgood") << written;
  }
  for (const int64_t n : {1, 9, 42, 999, 4521}) {
    EXPECT_EQ(said("see #" + std::to_string(n)), "seenumber" + icu(n)) << n;
  }
  // The digits that name a card or a line are said one by one, however few; a year stays a year.
  for (const int64_t n : testing::sampleNumbers(0, 30, 9999, 5)) {
    const std::string written = (n < 10 ? "0" : "") + std::to_string(n);
    const bool isYear = n >= 1900 && n <= 2099;
    EXPECT_EQ(said("your card ending in " + written + " works"),
              "yourcardendingin" + (isYear ? year(n) : digits(written)) + "works") << written;
    for (const char* cue : {"PIN", "extension", "Ext.", "passcode"}) {
      EXPECT_EQ(said(std::string("the ") + cue + " " + written + " works"),
                "the" + (std::string(cue) == "Ext." ? std::string("extension") : testing::squashed(cue)) + digits(written) + "works")
          << cue << " " << written;
    }
  }
  // A range with a decimal on either side before a word is read with "to", as a range of whole numbers.
  for (const auto& [a, b] : std::vector<std::pair<std::string, std::string>>{
           {"1.5", "2"}, {"4.2", "4.5"}, {"2", "2.5"}, {"0.5", "1"}, {"10.25", "12.75"}}) {
    EXPECT_EQ(en::normalize("about " + a + "-" + b + " hours"),
              "about " + en::normalize(a) + " to " + en::normalize(b) + " hours") << a << "-" << b;
  }
  // Shares of a hundred are two numbers, and so is any pair no writer means as a fraction.
  for (int n = 10; n <= 90; n += 7) {
    EXPECT_EQ(said("a " + std::to_string(n) + "/" + std::to_string(100 - n) + " split"),
              "a" + icu(n) + icu(100 - n) + "split") << n;
    EXPECT_EQ(said(std::to_string(n) + "/" + std::to_string(101 - n)), icu(n) + icu(101 - n)) << n;
  }
  // A duration's hours glued to their "h", then minutes.
  for (int h = 1; h <= 12; h += 3) {
    for (int m = 1; m <= 59; m += 11) {
      EXPECT_EQ(said("it took " + std::to_string(h) + "h " + std::to_string(m) + "min"),
                "ittook" + icu(h) + (h == 1 ? "hour" : "hours") + icu(m) + (m == 1 ? "minute" : "minutes")) << h << " " << m;
    }
  }
  // Hours run to 24 with any minute.
  for (int minute = 0; minute < 60; minute += 7) {
    const std::string mm = (minute < 10 ? "0" : "") + std::to_string(minute);
    EXPECT_EQ(said("at 24:" + mm + " we stop"),
              "at" + icu(24) + (minute == 0 ? "oclock" : (minute < 10 ? "oh" : "") + icu(minute)) + "westop") << mm;
  }
  for (const auto& [a, b] : std::vector<std::pair<int, int>>{{5, 10}, {9, 17}, {1, 2}, {20, 30}, {100, 250}}) {
    const std::string from = std::to_string(a), to = std::to_string(b);
    EXPECT_EQ(en::normalize(from + "-" + to + " minutes"), en::normalize(from) + " to " + en::normalize(to) + " minutes");
    EXPECT_EQ(en::normalize("pages " + from + "\u2013" + to), "pages " + en::normalize(from) + " to " + en::normalize(to));
    EXPECT_EQ(en::normalize("from " + from + "-" + to), "from " + en::normalize(from) + " - " + en::normalize(to));
  }
  for (const auto& [major, minor] : std::vector<std::pair<int, int>>{{3, 12}, {3, 11}, {17, 4}, {1, 10}, {0, 25}}) {
    const std::string v = std::to_string(major) + "." + std::to_string(minor);
    for (const char* name : {"Python", "iOS", "version", "Version", "v"}) {
      EXPECT_EQ(said(std::string(name) + " " + v + "."), testing::squashed(name) + icu(major) + "point" + icu(minor))
          << name << " " << v;
    }
  }
  expectReadings({
      {"In 1999 we had 1999 customers.", "In nineteen ninety nine we had one thousand nine hundred and ninety nine customers."},
      {"The fund holds 3500000 dollars.", "The fund holds three million five hundred thousand dollars."},
      {"Version 3.05 is out", "Version three point zero five is out"},
      {"It is 3.12 kg", "It is three point one two kilograms"},
      {"Python 3.12%", "Python three point one two percent"},
      {"next one is 9-10 am", "next one is nine to ten AM"},
      {"or 555-0142.", "or five five five, zero one four two."},
      {"Dial 020 7946 0958 now", "Dial zero two zero, seven nine four six, zero nine five eight now"},
      {"the draft by Thursday, 4/18.", "the draft by Thursday, april eighteenth."},
      {"due 12/31", "due december thirty first"},
      {"Add 3/4 cup.", "Add three quarters cup."},
      {"The keynote is on 11/14 in Hall B", "The keynote is on november fourteenth in Hall B"},
      {"on 3/4 of the days", "on three quarters of the days"},
      // The last dot of "p.m." ends a sentence that goes no further, but for a time alone.
      {"the demo is at 3 p.m.", "the demo is at three PM."},
      {"at 3 p.m. The next", "at three PM. The next"},
      {"at 3 p.m. on Friday", "at three PM on Friday"},
      {"1:59 p.m.", "one fifty nine PM"},
      {"We need 2-3 more reviewers.", "We need two to three more reviewers."},
  });
}


// Sentences of the kind a meeting-notes application speaks, in the forms writers use (prices,
// dates, times, ranges, versions, telephone numbers, measures, ordinals, large numbers, addresses,
// percentages, fractions, money with cents, amounts per unit): each read whole and right.
TEST(EnglishGrammars, MeetingNotesSentences) {
  const std::vector<std::pair<const char*, const char*>> sentences = {
      {"The budget is $12,500.75 for Q3.",
       "The budget is twelve thousand five hundred dollars seventy five cents for Q three."},
      {"Revenue grew 4.5% to $3.2 million last quarter.",
       "Revenue grew four point five percent to three point two million dollars last quarter."},
      {"We'll meet on Tuesday, March 4, 2025 at 10:30 a.m.",
       "We'll meet on Tuesday, march fourth, twenty twenty five at ten thirty AM."},
      {"The call starts at 9am PST and ends at 11:15am.",
       "The call starts at nine AM PST and ends at eleven fifteen AM."},
      {"Please send it by 12/15/2024.",
       "Please send it by december fifteenth twenty twenty four."},
      {"Tickets cost £45 each, or €120 for three.",
       "Tickets cost forty five pounds each, or one hundred and twenty euros for three."},
      {"Our office is at 1600 Amphitheatre Pkwy, Mountain View, CA 94043.",
       "Our office is at sixteen hundred Amphitheatre Parkway, Mountain View, California nine four zero four three."},
      {"Upload speed was 150 Mbps on average.",
       "Upload speed was one hundred and fifty megabits per second on average."},
      {"Room 4B is booked from 2-4 pm.",
       "Room four B is booked from two to four PM."},
      {"The deadline moved from June 3rd to June 17th.",
       "The deadline moved from june third to june seventeenth."},
      {"About 1,250 people signed up, roughly 3/4 of the target.",
       "About one thousand two hundred and fifty people signed up, roughly three quarters of the target."},
      {"We need 2.5 kg of coffee per week.",
       "We need two point five kilograms of coffee per week."},
      {"The release is version 3.14.2, not 3.14.1.",
       "The release is version three point fourteen point two, not three point fourteen point one."},
      {"Write to support@acme.io or visit https://acme.io/help.",
       "Write to support at acme dot io or visit HTTPS colon slash slash acme dot io slash help."},
      {"The temperature dropped to -5°C overnight.",
       "The temperature dropped to minus five degrees Celsius overnight."},
      {"She ran 10 km in 48 minutes.",
       "She ran ten kilometers in forty eight minutes."},
      {"It costs $9.99/month or $99 per year.",
       "It costs nine dollars ninety nine cents per month or ninety nine dollars per year."},
      {"The 2nd and 3rd floors are closed until the 21st.",
       "The second and third floors are closed until the twenty first."},
      {"Sales were up 12 percent in FY2024.",
       "Sales were up twelve percent in FY twenty twenty four."},
      {"The contract runs 2023-2026.",
       "The contract runs twenty twenty three to twenty twenty six."},
      {"We shipped 15,000 units in 2023.",
       "We shipped fifteen thousand units in twenty twenty three."},
      {"Dial +1 212 555 0199 for the New York office.",
       "Dial plus one, two one two, five five five, zero one nine nine for the New York office."},
      {"The meeting lasted 1h 45m.",
       "The meeting lasted one hour forty five minutes."},
      {"Our goal is 99.9% uptime.",
       "Our goal is ninety nine point nine percent uptime."},
      {"The file is 3.5 MB, down from 12 MB.",
       "The file is three point five megabytes, down from twelve megabytes."},
      {"Flight UA 857 departs at 13:45.",
       "Flight UA eight hundred and fifty seven departs at thirteen forty five."},
      {"Order #A-10023 was delivered on 5/2.",
       "Order number A one zero zero two three was delivered on may second."},
      {"Interest is 6.25% a year.",
       "Interest is six point two five percent a year."},
      {"The new price is $1.2B, up from $950M.",
       "The new price is one point two billion dollars, up from nine hundred fifty million dollars."},
      {"The lot is 120 ft by 80 ft.",
       "The lot is one hundred and twenty feet by eighty feet."},
      {"Mix 2 1/2 cups of flour with 1/3 cup of sugar.",
       "Mix two and a half cups of flour with one third cup of sugar."},
      {"The CEO said revenue hit $4,000,000 in the first half.",
       "The CEO said revenue hit four million dollars in the first half."},
      {"Latency fell from 250 ms to 80 ms.",
       "Latency fell from two hundred and fifty milliseconds to eighty milliseconds."},
      {"The bus leaves at 7:05 and arrives at 8:50.",
       "The bus leaves at seven oh five and arrives at eight fifty."},
      {"Dr. Smith will join at 3 p.m.",
       "doctor Smith will join at three PM."},
      {"The car does 35 mpg on the highway.",
       "The car does thirty five miles per gallon on the highway."},
      {"It weighs about 150 lbs.",
       "It weighs about one hundred and fifty pounds."},
      {"Attendance was 87 out of 120.",
       "Attendance was eighty seven out of one hundred and twenty."},
      {"Unit 12, 45 Baker St., London.",
       "Unit twelve, forty five Baker Street, London."},
      {"The invoice total was $1,045.50 including tax.",
       "The invoice total was one thousand and forty five dollars fifty cents including tax."},
      {"Sprint 14 ends on Friday the 13th.",
       "Sprint fourteen ends on Friday the thirteenth."},
      {"Between 2019 and 2021, costs rose 30%.",
       "Between twenty nineteen and twenty twenty one, costs rose thirty percent."},
      {"Reach her at jane.doe@example.com.",
       "Reach her at jane dot doe at example dot com."},
      {"We are 3 hours ahead of New York.",
       "We are three hours ahead of New York."},
      {"Version 2.0 ships in Q1 2026.",
       "Version two point zero ships in the first quarter of twenty twenty six."},
      {"Profit margin is around 18.5%.",
       "Profit margin is around eighteen point five percent."},
      {"The 747 can carry 416 passengers.",
       "The seven hundred and forty seven can carry four hundred and sixteen passengers."},
      {"Speed limit is 65 mph.",
       "Speed limit is sixty five miles per hour."},
      {"Add 5 ml of the solution every 6 hours.",
       "Add five milliliters of the solution every six hours."},
      {"Our team grew from 8 to 23 people.",
       "Our team grew from eight to twenty three people."},
      {"The warehouse covers 50,000 sq ft.",
       "The warehouse covers fifty thousand square feet."},
      {"Meet me at Gate 22 at 6:40 tomorrow.",
       "Meet me at Gate twenty two at six forty tomorrow."},
      {"We got 4.8 stars from 2,300 reviews.",
       "We got four point eight stars from two thousand three hundred reviews."},
      {"She was born on 14 July 1990.",
       "She was born on the fourteenth of july nineteen ninety."},
      {"Plan B costs $20 more per user.",
       "Plan B costs twenty dollars more per user."},
  };
  for (const auto& [written, spoken] : sentences) EXPECT_EQ(en::normalize(written), spoken) << written;
}


// A number sign before capitals and digits names an order or a ticket: "number", the capitals,
// the digits one by one, with or without a hyphen between them.
TEST(EnglishGrammars, NumberSignBeforeACode) {
  const std::vector<std::string> kDigitWords = {"zero", "one", "two", "three", "four",
                                                "five", "six", "seven", "eight", "nine"};
  uint64_t x = 41;
  for (const char* name : {"A", "PO", "INV", "TKT", "B"}) {
    for (const char* hyphen : {"", "-"}) {
      const std::string digits = testing::randomDigits(x, 3, 8);
      std::string said;
      for (const char d : digits) said += " " + kDigitWords[static_cast<size_t>(d - '0')];
      EXPECT_EQ(en::normalize(std::string("Order #") + name + hyphen + digits + " shipped."),
                std::string("Order number ") + name + said + " shipped.")
          << name << hyphen << digits;
    }
  }
}

// A fiscal year is said as a year, glued to "FY" or a space after it, in four digits or two.
TEST(EnglishGrammars, FiscalYearsAreYears) {
  for (int year = 1990; year <= 2040; year += 3) {
    const std::string y = std::to_string(year);
    const std::string said = en::normalize("in " + y).substr(3);
    EXPECT_EQ(en::normalize("Sales in FY" + y + " rose."), "Sales in FY " + said + " rose.") << y;
    EXPECT_EQ(en::normalize("the FY " + y + " plan"), "the FY " + said + " plan") << y;
    EXPECT_EQ(en::normalize("FY" + y.substr(2) + " plan"), "FY " + en::normalize(y.substr(2)) + " plan") << y;
  }
}

// Variants of the cases of the address, math, measure, punctuation and serial classes: other
// numbers of each shape, other street types, states, units and operators, other layouts, at the
// end of a sentence and inside one.
// ICU's English words with "and" after a hundred followed by more, as amounts and measures say it.
std::string spelledWithAnd(int64_t n) {
  std::string w = testing::spacedWords(testing::spelledByIcu("en", n, "%spellout-numbering"));
  for (size_t at = 0; (at = w.find("hundred ", at)) != std::string::npos; at += 8) {
    const std::string rest = w.substr(at + 8);
    if (rest.rfind("thousand", 0) != 0 && rest.rfind("million", 0) != 0) w.insert(at + 8, "and ");
  }
  return w;
}

TEST(EnglishGrammars, VariantsOfTheClassCases) {
  const auto words = [](int64_t n) { return testing::spacedWords(testing::spelledByIcu("en", n, "%spellout-numbering")); };
  const auto withAnd = spelledWithAnd;
  const std::vector<std::string> digit = {"zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine"};
  const auto oneByOne = [&](const std::string& digits) {
    std::string out;
    for (const char d : digits) out += (out.empty() ? "" : " ") + digit[static_cast<size_t>(d - '0')];
    return out;
  };
  // A house number: in pairs from four digits, the hundreds and a pair from three, digit by digit
  // with a zero inside.
  const auto house = [&](int n) -> std::string {
    if (n < 100) return words(n);
    if (n < 1000) {
      if (n % 100 == 0) return words(n);
      if (n % 100 < 10) return oneByOne(std::to_string(n));
      return words(n / 100) + " " + words(n % 100);
    }
    if (n % 100 == 0) return words(n / 100) + " hundred";
    if (n % 100 < 10) return words(n / 100) + " " + oneByOne(std::to_string(n % 100 + 100).substr(1));
    return words(n / 100) + " " + words(n % 100);
  };
  std::vector<testing::Variant> v;
  uint64_t x = 7;
  const auto pick = [&](size_t count) {
    x = x * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<size_t>((x >> 33) % count);
  };
  const std::vector<std::pair<std::string, std::string>> types = {
      {"St", "Street"}, {"Ave", "Avenue"}, {"Rd", "Road"}, {"Blvd", "Boulevard"}, {"Dr", "Drive"},
      {"Ln", "Lane"},   {"Ct", "Court"},   {"Pl", "Place"}, {"Hwy", "Highway"},   {"Expy", "Expressway"}};
  const std::vector<std::pair<std::string, std::string>> states = {
      {"CA", "California"}, {"NY", "New York"}, {"FL", "Florida"}, {"TX", "Texas"},     {"WA", "Washington"},
      {"IL", "Illinois"},   {"MA", "Massachusetts"}, {"OH", "Ohio"}, {"GA", "Georgia"}, {"AZ", "Arizona"}};
  const std::vector<std::pair<std::string, std::string>> sides = {
      {"", ""}, {"N ", "North "}, {"S ", "South "}, {"E ", "East "}, {"W ", "West "}};
  for (const int n : {3, 17, 48, 100, 123, 219, 305, 480, 708, 999, 1428, 1600, 2025, 2788, 3007, 4510, 9876}) {
    const auto& [type, typeSaid] = types[pick(types.size())];
    const auto& [state, stateSaid] = states[pick(states.size())];
    const auto& [side, sideSaid] = sides[pick(sides.size())];
    const std::string zip = std::to_string(10000 + pick(89999));
    const std::string street = std::to_string(n) + " " + side + "Maple " + type;
    const std::string said = house(n) + " " + sideSaid + "Maple " + typeSaid;
    v.push_back({"address", street + ", Springfield, " + state + " " + zip,
                 said + ", Springfield, " + stateSaid + " " + oneByOne(zip)});
    const std::string plusFour = std::to_string(1000 + pick(8999));
    v.push_back({"address", street + ", Springfield, " + state + " " + zip + "-" + plusFour,
                 said + ", Springfield, " + stateSaid + " " + oneByOne(zip) + " " + oneByOne(plusFour)});
    v.push_back({"address", "The office is at " + street + ", Springfield, " + state + ".",
                 "The office is at " + said + ", Springfield, " + stateSaid + "."});
    const int th = 1 + static_cast<int>(pick(40));
    const std::string ordinal = testing::spacedWords(testing::spelledByIcu("en", th, "%spellout-ordinal"));
    const std::string suffix = th % 10 == 1 && th != 11 ? "st" : th % 10 == 2 && th != 12 ? "nd" : th % 10 == 3 && th != 13 ? "rd" : "th";
    v.push_back({"address", std::to_string(n) + " " + side + std::to_string(th) + suffix + " " + type,
                 house(n) + " " + sideSaid + ordinal + " " + typeSaid});
  }
  const std::vector<std::pair<std::string, std::string>> ops = {
      {"+", "plus"}, {"-", "minus"}, {"*", "times"}, {"\u00d7", "times"}, {"\u00f7", "divided by"},
      {"\u2260", "not equal to"}, {"\u2264", "less than or equal to"}, {"\u2265", "greater than or equal to"}};
  for (size_t i = 0; i < 24; ++i) {
    const auto& [op, opSaid] = ops[i % ops.size()];
    const int a = static_cast<int>(pick(1000)), b = static_cast<int>(pick(100)), c = static_cast<int>(pick(2000));
    const std::string gap = i % 3 == 0 ? " " : "";
    v.push_back({"math", std::to_string(a) + gap + op + gap + std::to_string(b) + gap + "=" + gap + std::to_string(c),
                 words(a) + " " + opSaid + " " + words(b) + " equals " + words(c)});
    const std::string letter(1, static_cast<char>('a' + pick(26)));
    v.push_back({"math", letter + "=" + std::to_string(b) + gap + op + gap + "x",
                 letter + " equals " + words(b) + " " + opSaid + " x"});
    v.push_back({"math", std::to_string(a) + gap + (i % 2 ? ">" : "<") + gap + std::to_string(b),
                 words(a) + (i % 2 ? " greater than " : " less than ") + words(b)});
  }
  const std::vector<std::tuple<std::string, std::string, std::string>> units = {
      {"kg", "kilogram", "kilograms"},  {"km", "kilometer", "kilometers"}, {"mbps", "megabit per second", "megabits per second"},
      {"\u00b0C", "degree Celsius", "degrees Celsius"}, {"lbs", "pound", "pounds"}, {"hrs", "hour", "hours"},
      {"mos", "month", "months"},       {"wk", "week", "weeks"},           {"yr", "year", "years"},
      {"km\u00b3", "cubic kilometer", "cubic kilometers"}, {"mi", "mile", "miles"}, {"GB", "gigabyte", "gigabytes"}};
  for (const auto& [key, one, many] : units) {
    const int n = 2 + static_cast<int>(pick(5000));
    const int m = n + 1 + static_cast<int>(pick(300));
    v.push_back({"measure", std::to_string(n) + " " + key, withAnd(n) + " " + many});
    v.push_back({"measure", "1" + key, "one " + one});
    v.push_back({"measure", "It weighs " + std::to_string(n) + key + ".", "It weighs " + withAnd(n) + " " + many + "."});
    v.push_back({"measure", std::to_string(n) + "-" + std::to_string(m) + key, withAnd(n) + " to " + withAnd(m) + " " + many});
    v.push_back({"measure", std::to_string(n % 10) + ".5 " + key, words(n % 10) + " point five " + many});
    v.push_back({"measure", "3 1/2 " + key, "three and a half " + many});
    v.push_back({"measure", std::to_string(n % 90 + 2) + " million " + key, words(n % 90 + 2) + " million " + many});
  }
  for (int i = 0; i < 12; ++i) {
    const int n = 2 + static_cast<int>(pick(98));
    const std::string w = words(n);
    v.push_back({"punctuation", std::to_string(n) + "!", w + "!"});
    v.push_back({"punctuation", "(" + std::to_string(n) + ")Hello", "(" + w + ") Hello"});
    v.push_back({"punctuation", std::to_string(n) + "kg.", withAnd(n) + " kilograms."});
    v.push_back({"punctuation", "This (" + std::to_string(n) + " items) and...", "This (" + w + " items) and..."});
    v.push_back({"punctuation", "``text " + std::to_string(n) + "`` text", "\"text " + w + "\" text"});
    v.push_back({"punctuation", "I'm " + std::to_string(n) + ", she's " + std::to_string(n + 1) + "!",
                 "I'm " + w + ", she's " + words(n + 1) + "!"});
    v.push_back({"punctuation", "he said " + std::to_string(n) + "? ok", "he said " + w + "? ok"});
  }
  for (int i = 0; i < 12; ++i) {
    const char letter = static_cast<char>('A' + pick(26));
    const int two = 10 + static_cast<int>(pick(90));
    const std::string code = testing::randomDigits(x, 5, 7);
    const int alone = 100 + static_cast<int>(pick(900));
    v.push_back({"serial", std::string(1, letter) + std::to_string(two), std::string(1, letter) + " " + words(two)});
    v.push_back({"serial", std::string("ab") + std::to_string(two) + "c", "ab " + words(two) + " c"});
    v.push_back({"serial", "XJ-" + std::to_string(two) + "/" + code + "-zz",
                 "XJ-" + words(two) + "/" + oneByOne(code) + "-zz"});
    v.push_back({"serial", std::to_string(alone) + "-car", words(alone) + "-car"});
    v.push_back({"serial", "@" + std::to_string(two), "at " + words(two)});
    v.push_back({"serial", "my pnr is q" + std::to_string((two % 9 + 1) * 1000), "my pnr is q " + words((two % 9 + 1) * 1000)});
  }
  testing::expectVariants("en", v, en::normalize);
}

// One digit on each side of a colon is a ratio or a score, never a time; a height in feet and
// inches; a ticket's digit groups after a number sign said one by one, group after group.
TEST(EnglishGrammars, RatiosHeightsAndTicketGroups) {
  const auto words = [](int64_t n) { return testing::spacedWords(testing::spelledByIcu("en", n, "%spellout-numbering")); };
  for (int a = 1; a <= 9; ++a) {
    const int b = (a * 7) % 10;
    EXPECT_EQ(en::normalize("a ratio of " + std::to_string(a) + ":" + std::to_string(b) + " overall"),
              "a ratio of " + words(a) + " to " + words(b) + " overall") << a << b;
    // A sign glued before a number is said; a "<" after a reading or before a word stays a mark.
    const int n = a * 11;
    EXPECT_EQ(en::normalize("it takes ~" + std::to_string(n) + " min."), "it takes about " + words(n) + " minutes.") << n;
    EXPECT_EQ(en::normalize("latency <" + std::to_string(n) + "ms today"), "latency less than " + words(n) + " milliseconds today")
        << n;
    for (int inches = 0; inches <= 11; inches += 5) {
      const std::string height = std::to_string(a) + "'" + std::to_string(inches) + "\"";
      EXPECT_EQ(en::normalize("He is " + height + " tall."),
                "He is " + words(a) + (a == 1 ? " foot " : " feet ") + words(inches) + (inches == 1 ? " inch" : " inches") +
                    " tall.") << height;
    }
  }
  expectReadings({
      {"<b>5</b>", "<b> five </b>"},
      {"a 1:100 scale", "a one to one hundred scale"},
      {"2\u03c0=6.28", "two pi equals six point two eight"},
      {"A=\u03c0r\u00b2", "A equals pi r squared"},
      {"C = 2\u03c0r", "C equals two pi r"},
      {"1:500", "one to five hundred"},
      {"at 3:15", "at three fifteen"},
      {"12:5", "twelve oh five"},
      {"She's 5\u20326\u2033 now.", "She's five feet six inches now."},
      {"I've 20' and 14/ they're", "I've twenty ' and fourteen slash they're"},
      {"Invoice #INV-2024-0173 is overdue.", "Invoice number INV two zero two four zero one seven three is overdue."},
      {"#PO-88-12", "number PO eight eight one two"},
  });
}

// A count with a letter for its scale reads the scale before a plural noun, and keeps the letter
// before anything else ("a 10k run"); an id's digit groups are said one by one.
TEST(EnglishGrammars, ScaledCountsAndIds) {
  const auto words = [](int64_t n) { return testing::spacedWords(testing::spelledByIcu("en", n, "%spellout-numbering")); };
  const std::vector<std::pair<std::string, std::string>> scales = {
      {"k", "thousand"}, {"K", "thousand"}, {"M", "million"}, {"B", "billion"}};
  uint64_t x = 3;
  for (const auto& [letter, scale] : scales) {
    for (int i = 0; i < 4; ++i) {
      const std::string digits = std::to_string(1 + static_cast<int>((x = x * 6364136223846793005ull + 1) >> 40) % 999);
      EXPECT_EQ(en::normalize("We have " + digits + letter + " users."), "We have " + words(std::stoi(digits)) + " " + scale + " users.")
          << digits << letter;
      EXPECT_EQ(en::normalize("about " + digits + ".5" + letter + " downloads"),
                "about " + words(std::stoi(digits)) + " point five " + scale + " downloads") << digits << letter;
    }
  }
  const std::vector<std::string> digit = {"zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine"};
  for (const char* cue : {"Meeting ID: ", "ID ", "my id "}) {
    const std::string a = testing::randomDigits(x, 3, 3), b = testing::randomDigits(x, 4, 4), c = testing::randomDigits(x, 4, 4);
    std::string said;
    for (const char d : a + b + c) said += (said.empty() ? "" : " ") + digit[static_cast<size_t>(d - '0')];
    EXPECT_EQ(en::normalize(std::string(cue) + a + " " + b + " " + c + " today"), std::string(cue) + said + " today") << cue;
  }
  // A local number after a call is a telephone number; the same digits alone before a noun a range.
  for (const char* cue : {"Call me at ", "phone: ", "Text ", "dial "}) {
    const std::string a = std::to_string(200 + (x = x * 6364136223846793005ull + 1) % 800), b = testing::randomDigits(x, 4, 4);
    std::string said;
    for (const char d : a) said += (said.empty() ? "" : " ") + digit[static_cast<size_t>(d - '0')];
    said += ",";
    for (const char d : b) said += " " + digit[static_cast<size_t>(d - '0')];
    EXPECT_EQ(en::normalize(std::string(cue) + a + "-" + b + " today."), std::string(cue) + said + " today.") << cue << a << b;
  }
  expectReadings({
      {"We had 100-1000 users.", "We had one hundred to one thousand users."},
      {"He ran a 10k run.", "He ran a ten k run."},
      {"The 3M company", "The three M company"},
      {"$250k.", "two hundred fifty thousand dollars."},
  });
}


// Variants of the cases of the cardinal, date, electronic, money, ordinal, range, time, whitelist
// and word classes: other numbers of every magnitude and grouping, other months, layouts and
// years, other names, domains and currencies, each alone and inside a sentence or ending one.
TEST(EnglishGrammars, VariantsOfTheOtherClasses) {
  const auto words = [](int64_t n) { return testing::spacedWords(testing::spelledByIcu("en", n, "%spellout-numbering")); };
  const auto ordinal = [](int64_t n) { return testing::spacedWords(testing::spelledByIcu("en", n, "%spellout-ordinal")); };
  const auto year = [](int64_t n) { return testing::spacedWords(testing::spelledByIcu("en", n, "%spellout-numbering-year")); };
  const auto grouped = [](int64_t n) { return testing::groupedThousands(n); };
  const std::vector<std::string> digit = {"zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine"};
  const auto oneByOne = [&](const std::string& digits) {
    std::string out;
    for (const char d : digits) {
      if (d >= '0' && d <= '9') out += (out.empty() ? "" : " ") + digit[static_cast<size_t>(d - '0')];
    }
    return out;
  };
  const auto suffix = [](int64_t n) -> std::string {
    if (n % 100 >= 11 && n % 100 <= 13) return "th";
    return n % 10 == 1 ? "st" : n % 10 == 2 ? "nd" : n % 10 == 3 ? "rd" : "th";
  };
  uint64_t x = 11;
  const auto pick = [&](size_t count) {
    x = x * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<size_t>((x >> 33) % count);
  };
  // A number's "and" after "hundred" or "thousand" is the only liberty: ICU never says it, the
  // conventions say it in the last group.
  testing::ExactTally tally("en", en::normalize, [](std::string text) {
    for (const std::string from : {"hundred and ", "thousand and "}) {
      for (size_t at; (at = text.find(from)) != std::string::npos;) text.erase(at + from.size() - 4, 4);
    }
    return text;
  });

  // Cardinals: every magnitude, grouped and not (four digits only grouped: alone they are years),
  // signed, with leading zeros, alone, in a sentence and ending one.
  int64_t scale = 1;
  for (const int64_t raw : testing::sampleNumbers(0, 60, 999'999'999'999'999'999, 5)) {
    scale = scale >= 100'000'000'000'000'000 ? 1 : scale * 10;
    const int64_t n = raw / scale;
    const std::string said = words(n);
    tally.check("cardinal", grouped(n), said);
    tally.check("cardinal", "-" + grouped(n), "minus " + said);
    tally.check("cardinal", "We counted " + grouped(n) + " of them.", "We counted " + said + " of them.");
    tally.check("cardinal", "The total was " + grouped(n) + ".", "The total was " + said + ".");
    // Five digits or more alone are a code, said digit by digit.
    if (n < 1000) tally.check("cardinal", std::to_string(n), said);
  }
  for (const int length : {2, 3, 5}) {
    const std::string code = "0" + testing::randomDigits(x, length, length);
    tally.check("cardinal", code, oneByOne(code));
  }

  // Dates: a day, a month written each way and a year, in the orders writers use.
  const std::vector<std::string> months = {"january", "february", "march",     "april",   "may",      "june",
                                           "july",    "august",   "september", "october", "november", "december"};
  for (int i = 0; i < 36; ++i) {
    const int m = static_cast<int>(pick(12)), d = 1 + static_cast<int>(pick(28));
    const int y = i % 3 == 0 ? 2000 + static_cast<int>(pick(40)) : 1100 + static_cast<int>(pick(999));
    const std::string& month = months[static_cast<size_t>(m)];
    std::string cap = month;
    cap[0] = static_cast<char>(std::toupper(cap[0]));
    std::string upper = month.substr(0, 3);
    for (char& c : upper) c = static_cast<char>(std::toupper(c));
    const std::string abbr = month.substr(0, 3) + (month.size() > 3 ? "." : "");
    const std::string ys = std::to_string(y), ds = std::to_string(d);
    const std::string mm = (m < 9 ? "0" : "") + std::to_string(m + 1), dd = (d < 10 ? "0" : "") + ds;
    tally.check("date", ds + " " + month + " " + ys, "the " + ordinal(d) + " of " + month + " " + year(y));
    tally.check("date", ds + suffix(d) + " " + cap + " " + ys, "the " + ordinal(d) + " of " + month + " " + year(y));
    tally.check("date", ds + " " + month.substr(0, 3) + " " + ys, "the " + ordinal(d) + " of " + month + " " + year(y));
    tally.check("date", cap + " " + ds + " " + ys, month + " " + ordinal(d) + " " + year(y));
    tally.check("date", upper + (i % 2 ? ". " : " ") + ds + " " + ys, month + " " + ordinal(d) + " " + year(y));
    tally.check("date", abbr + " " + ds, month + " " + ordinal(d));
    tally.check("date", ds + " " + month, "the " + ordinal(d) + " of " + month);
    tally.check("date", month + " " + ys, month + " " + year(y));
    tally.check("date", ys + "-" + mm + "-" + dd, month + " " + ordinal(d) + " " + year(y));
    tally.check("date", ys + "/" + mm + "/" + dd, month + " " + ordinal(d) + " " + year(y));
    if (d > 12) {
      tally.check("date", dd + "-" + mm + "-" + ys, "the " + ordinal(d) + " of " + month + " " + year(y));
      tally.check("date", dd + "." + mm + "." + ys, "the " + ordinal(d) + " of " + month + " " + year(y));
    } else {
      tally.check("date", mm + "." + dd + "." + ys, month + " " + ordinal(d) + " " + year(y));
    }
    if (ys[2] != '0') tally.check("date", mm + "/" + dd + "/" + ys.substr(2), month + " " + ordinal(d) + " " + words(std::stoi(ys.substr(2))));
    tally.check("date", "It was signed on " + cap + " " + ds + ", " + ys + ".",
                "It was signed on " + month + " " + ordinal(d) + ", " + year(y) + ".");
  }
  for (int decade = 1110; decade < 2100; decade += 70) {
    std::string said = year(decade);
    const std::string last = said.substr(said.rfind(' ') + 1);
    said = said.substr(0, said.size() - last.size()) +
           (last.back() == 'y' ? last.substr(0, last.size() - 1) + "ies" : last + "s");
    tally.check("date", std::to_string(decade) + "s", said);
    tally.check("date", std::to_string(decade) + " s", said);
  }
  for (int q = 1; q <= 4; ++q) {
    const int yy = 10 + static_cast<int>(pick(30));
    tally.check("date", "Growth in " + std::to_string(q) + "Q" + std::to_string(yy) + " was flat",
                "Growth in the " + ordinal(q) + " quarter of " + words(yy) + " was flat");
  }

  // Electronic addresses: other names, hosts and endings; a country's ending in capitals.
  const std::vector<std::string> users = {"anna", "team", "sales", "jo", "info"};
  const std::vector<std::string> hosts = {"gmail", "hotmail", "example", "outlook", "mydomain"};
  for (const std::string top : {"com", "org", "net", "edu", "gov"}) {
    const std::string& user = users[pick(users.size())];
    const std::string& host = hosts[pick(hosts.size())];
    const int n = 1 + static_cast<int>(pick(99));
    tally.check("electronic", user + "@" + host + "." + top, user + " at " + host + " dot " + top);
    tally.check("electronic", user + std::to_string(n) + "@" + host + "." + top,
                user + " " + oneByOne(std::to_string(n)) + " at " + host + " dot " + top);
    tally.check("electronic", "write to " + user + "@" + host + "." + top + ".", "write to " + user + " at " + host + " dot " + top + ".");
    tally.check("electronic", host + "." + top, host + " dot " + top);
    tally.check("electronic", "see www." + host + "." + top + " now", "see WWW dot " + host + " dot " + top + " now");
    tally.check("electronic", "https://" + host + "." + top + "/my-page",
                "HTTPS colon slash slash " + host + " dot " + top + " slash my dash page");
    tally.check("electronic", "http://www." + host + "." + top, "HTTP colon slash slash WWW dot " + host + " dot " + top);
    tally.check("electronic", user + "_" + host + "@" + host + "." + top, user + " underscore " + host + " at " + host + " dot " + top);
  }
  for (const std::string top : {"de", "fr", "it", "es", "nl", "jp"}) {
    std::string upper = top;
    for (char& c : upper) c = static_cast<char>(std::toupper(c));
    const std::string& user = users[pick(users.size())];
    const std::string& host = hosts[pick(hosts.size())];
    tally.check("electronic", user + "@" + host + "." + top, user + " at " + host + " dot " + upper);
    tally.check("electronic", user + "@" + host + ".com." + top, user + " at " + host + " dot com dot " + upper);
    tally.check("electronic", "https://www." + host + ".com." + top, "HTTPS colon slash slash WWW dot " + host + " dot com dot " + upper);
  }
  for (int i = 0; i < 4; ++i) {
    const std::string card = testing::randomDigits(x, 4, 4);
    tally.check("electronic", "the card ending in " + card + " works", "the card ending in " + oneByOne(card) + " works");
  }

  // Money: other amounts of each shape, cents, scales and currencies.
  const std::vector<std::tuple<std::string, std::string, std::string, std::string, std::string>> currencies = {
      {"$", "dollar", "dollars", "cent", "cents"}, {"\u00a3", "pound", "pounds", "penny", "pence"},
      {"\u20ac", "euro", "euros", "cent", "cents"}};
  for (const int64_t raw : testing::sampleNumbers(3, 40, 99'999'999, 17)) {
    const auto& [sign, one, many, minorOne, minorMany] = currencies[pick(currencies.size())];
    const int64_t n = raw % 7 == 0 ? raw % 1000 : raw;
    const std::string unit = n == 1 ? one : many;
    const int cents = 1 + static_cast<int>(pick(99));
    const std::string cc = (cents < 10 ? "0" : "") + std::to_string(cents);
    const std::string minor = words(cents) + " " + (cents == 1 ? minorOne : minorMany);
    tally.check("money", sign + grouped(n), words(n) + " " + unit);
    if (n >= 10000) tally.check("money", sign + std::to_string(n), words(n) + " " + unit);
    tally.check("money", sign + grouped(n) + ".00", words(n) + " " + unit);
    tally.check("money", sign + grouped(n) + "." + cc, n == 0 ? minor : words(n) + " " + unit + " " + minor);
    tally.check("money", "It costs " + sign + grouped(n) + "." + cc + ".",
                "It costs " + (n == 0 ? minor : words(n) + " " + unit + " " + minor) + ".");
    tally.check("money", sign + grouped(n) + "." + cc + "7", words(n) + " point " + oneByOne(cc + "7") + " " + many);
  }
  for (const auto& [letter, scaleWord] : std::vector<std::pair<std::string, std::string>>{
           {" billion", "billion"}, {" million", "million"}, {"b", "billion"}, {"M", "million"}, {" trillion", "trillion"}}) {
    const int n = 2 + static_cast<int>(pick(900));
    const int tenth = 1 + static_cast<int>(pick(9));
    tally.check("money", "$" + std::to_string(n) + letter, words(n) + " " + scaleWord + " dollars");
    tally.check("money", "$" + std::to_string(n) + "." + std::to_string(tenth) + letter,
                words(n) + " point " + words(tenth) + " " + scaleWord + " dollars");
    tally.check("money", "\u00a5" + std::to_string(n) + letter, words(n) + " " + scaleWord + " yen");
  }
  // An amount per a unit, with the word "per" as with a slash: the sign is never left unread.
  for (const auto& [unit, said] : std::vector<std::pair<std::string, std::string>>{
           {"sq ft", "square foot"}, {"kg", "kilogram"}, {"km", "kilometer"}, {"hr", "hour"}, {"person", "person"}}) {
    const int n = 2 + static_cast<int>(pick(900));
    tally.check("money", "from $" + std::to_string(n) + " per " + unit + ", installed",
                "from " + words(n) + " dollars per " + said + ", installed");
    tally.check("money", "\u20ac" + std::to_string(n) + "/" + unit, words(n) + " euros per " + said);
  }

  // Ordinals: the right suffix makes an ordinal; another is said after the number.
  for (const int64_t n : testing::sampleNumbers(40, 40, 100000, 23)) {
    if (n == 0) continue;
    tally.check("ordinal", std::to_string(n) + suffix(n), ordinal(n));
    if (n >= 1000) tally.check("ordinal", grouped(n) + suffix(n), ordinal(n));
    tally.check("ordinal", "the " + std::to_string(n) + suffix(n) + " time", "the " + ordinal(n) + " time");
    const std::string wrong = suffix(n) == "th" ? (n % 10 == 2 ? "st" : "nd") : "th";
    // Past two digits the number before a suffix that does not agree is a code, digit by digit.
    tally.check("ordinal", std::to_string(n) + wrong, (n < 100 ? words(n) : oneByOne(std::to_string(n))) + " " + wrong);
  }

  // Ranges: numbers before a noun or with an en dash, amounts, times, decades, signs.
  for (int i = 0; i < 16; ++i) {
    const int a = 1 + static_cast<int>(pick(500)), b = a + 1 + static_cast<int>(pick(500));
    tally.check("range", std::to_string(a) + "-" + std::to_string(b) + " days", words(a) + " to " + words(b) + " days");
    tally.check("range", std::to_string(a) + "\u2013" + std::to_string(b), words(a) + " to " + words(b));
    // A decimal on either side of an en dash: "pH 5.8\u20136.2".
    const int t = static_cast<int>(pick(10)), u = static_cast<int>(pick(10));
    tally.check("range", "pH " + std::to_string(a) + "." + std::to_string(t) + "\u2013" + std::to_string(b) + "." + std::to_string(u),
                "pH " + words(a) + " point " + words(t) + " to " + words(b) + " point " + words(u));
    tally.check("range", "pH " + std::to_string(a) + "." + std::to_string(t) + "-" + std::to_string(b) + "." + std::to_string(u) + ".",
                "pH " + words(a) + " point " + words(t) + " to " + words(b) + " point " + words(u) + ".");
    tally.check("range", "EC " + std::to_string(a) + "\u2013" + std::to_string(b) + "." + std::to_string(u) + " here",
                "EC " + words(a) + " to " + words(b) + " point " + words(u) + " here");
    tally.check("range", "$" + std::to_string(a) + "-$" + std::to_string(b), words(a) + " dollars to " + words(b) + " dollars");
    // The sign written once, before the first amount: said once, after the second.
    const std::vector<std::pair<std::string, std::string>> signs = {{"$", "dollars"}, {"\u00a3", "pounds"}, {"\u20ac", "euros"}};
    const auto& [sign, currency] = signs[static_cast<size_t>(i) % signs.size()];
    tally.check("range", "$" + std::to_string(a) + "-" + std::to_string(b) + " each",
                words(a) + " to " + words(b) + " dollars each");
    tally.check("range", sign + std::to_string(a) + "\u2013" + grouped(b * 10), words(a) + " to " + words(b * 10) + " " + currency);
    const int c = static_cast<int>(pick(100)), e = static_cast<int>(pick(100));
    const std::string ccs = (c < 10 ? "0" : "") + std::to_string(c), ecs = (e < 10 ? "0" : "") + std::to_string(e);
    tally.check("range", "$" + std::to_string(a) + "." + ccs + "-" + std::to_string(b) + "." + ecs,
                words(a) + " dollars" + (c ? " " + words(c) + (c == 1 ? " cent" : " cents") : "") + " to " + words(b) + " dollars" +
                    (e ? " " + words(e) + (e == 1 ? " cent" : " cents") : ""));
    tally.check("range", "$" + std::to_string(a) + "." + ccs + "-$" + std::to_string(b) + "." + ecs,
                words(a) + " dollars" + (c ? " " + words(c) + (c == 1 ? " cent" : " cents") : "") + " to " + words(b) + " dollars" +
                    (e ? " " + words(e) + (e == 1 ? " cent" : " cents") : ""));
    const int h1 = 1 + static_cast<int>(pick(11)), h2 = h1 + 1;
    tally.check("range", std::to_string(h1) + "am-" + std::to_string(h2) + "pm", words(h1) + " AM to " + words(h2) + " PM");
    tally.check("range", std::to_string(h1) + "pm-" + std::to_string(h2) + "pm", words(h1) + " PM to " + words(h2) + " PM");
    const int d1 = 1800 + 10 * static_cast<int>(pick(20)), d2 = d1 + 20;
    const auto decade = [&](int y) {
      std::string said = year(y);
      const std::string last = said.substr(said.rfind(' ') + 1);
      return said.substr(0, said.size() - last.size()) + (last.back() == 'y' ? last.substr(0, last.size() - 1) + "ies" : last + "s");
    };
    tally.check("range", std::to_string(d1) + "s-" + std::to_string(d2) + "s", decade(d1) + " to " + decade(d2));
    tally.check("range", std::to_string(a) + "+" + std::to_string(b), words(a) + " plus " + words(b));
    tally.check("range", std::to_string(h1) + "x" + std::to_string(h2), words(h1) + " x " + words(h2));
  }

  // Times: hours and minutes with each way of writing the half of the day, seconds, zones.
  const std::vector<std::pair<std::string, std::string>> halves = {
      {" am", " AM"}, {" a.m.", " AM"}, {"am", " AM"}, {" PM", " PM"}, {" p.m.", " PM"}, {"pm", " PM"}, {" P.M.", " PM"}};
  for (int i = 0; i < 40; ++i) {
    const int h = 1 + static_cast<int>(pick(12)), m = static_cast<int>(pick(60));
    const std::string mm = (m < 10 ? "0" : "") + std::to_string(m);
    const std::string minutes = m == 0 ? "" : m < 10 ? " oh " + words(m) : " " + words(m);
    const auto& [half, halfSaid] = halves[pick(halves.size())];
    tally.check("time", std::to_string(h) + ":" + mm + half, words(h) + minutes + halfSaid);
    tally.check("time", "We start at " + std::to_string(h) + ":" + mm + half + " sharp", "We start at " + words(h) + minutes + halfSaid + " sharp");
    tally.check("time", std::to_string(h) + half, words(h) + halfSaid);
    const int h24 = 13 + static_cast<int>(pick(11));
    tally.check("time", std::to_string(h24) + ":" + mm, words(h24) + (m == 0 ? " o'clock" : minutes));
    const int s = static_cast<int>(pick(60));
    const std::string ss = (s < 10 ? "0" : "") + std::to_string(s);
    tally.check("time", std::to_string(h24) + ":" + mm + ":" + ss,
                words(h24) + " hours " + words(m) + (m == 1 ? " minute" : " minutes") + " and " + words(s) + (s == 1 ? " second" : " seconds"));
    const std::string zone = i % 3 == 0 ? "EST" : i % 3 == 1 ? "PST" : "GMT";
    tally.check("time", std::to_string(h) + ":" + mm + half + " " + zone, words(h) + minutes + halfSaid + " " + zone);
  }

  // Whitelisted words: titles and initials before other names, "tv" anywhere.
  for (const std::string name : {"Evil", "Watson", "Jones", "Strange"}) {
    tally.check("whitelist", "Dr. " + name, "doctor " + name);
    tally.check("whitelist", "We asked Dr. " + name + " today.", "We asked doctor " + name + " today.");
    tally.check("whitelist", "Mr. " + name + " called", "mister " + name + " called");
  }
  for (const std::string initials : {"J. R.", "T. S.", "E. B."}) {
    tally.check("whitelist", initials + " Smith", std::string{initials[0], initials[3]} + " Smith");
  }
  tally.check("whitelist", "I watch tv daily", "I watch TV daily");
  tally.check("whitelist", "a 403(b) plan", "a four oh three b plan");

  // Words come back as written, marks kept; a lone sign is said.
  for (const std::string word : {"aalto", "zebra's", "Hello there!", "Why not?", "yes, we may.", "mar", "may"}) {
    tally.check("word", word, word);
  }
  for (int i = 0; i < 6; ++i) {
    const int n = 2 + static_cast<int>(pick(97));
    tally.check("word", "$ and " + std::to_string(n) + "% or %", "dollar and " + words(n) + " percent or percent");
    tally.check("word", "!" + std::to_string(n), "! " + words(n));
  }
}


// More sentences of meeting notes, written apart from the grammars' cases: each read whole and
// right.
TEST(EnglishGrammars, MoreMeetingNotesSentences) {
  expectReadings({
      {"The license costs $349 per seat per year.",
       "The license costs three hundred and forty nine dollars per seat per year."},
      {"Our Q2 revenue was $2.75 million, up 8% from Q1.",
       "Our Q two revenue was two point seven five million dollars, up eight percent from Q one."},
      {"The offsite is on Thursday, October 9, 2025.",
       "The offsite is on Thursday, october ninth, twenty twenty five."},
      {"Standup moved to 9:15 a.m. starting next week.",
       "Standup moved to nine fifteen AM starting next week."},
      {"The review window is 3-5 business days.",
       "The review window is three to five business days."},
      {"We're upgrading to Node 20.11 next sprint.",
       "We're upgrading to Node twenty point eleven next sprint."},
      {"Call the help desk at (415) 555-0178.",
       "Call the help desk at four one five, five five five, zero one seven eight."},
      {"Ship it to 221 Elm St, Apt 4, Boston, MA 02118.",
       "Ship it to two twenty one Elm Street, apartment four, Boston, Massachusetts zero two one one eight."},
      {"The rack draws 4.2 kW at peak.",
       "The rack draws four point two kilowatts at peak."},
      {"She finished 3rd out of 57 runners.",
       "She finished third out of fifty seven runners."},
      {"The database holds 48,500,000 rows.",
       "The database holds forty eight million five hundred thousand rows."},
      {"Ask Mr. Patel about the NDA.",
       "Ask mister Patel about the NDA."},
      {"The docs live at https://docs.example.org/setup.",
       "The docs live at HTTPS colon slash slash docs dot example dot org slash setup."},
      {"Send the slides to mark.lee@contoso.com by noon.",
       "Send the slides to mark dot lee at contoso dot com by noon."},
      {"Churn fell to 2.3% in November.",
       "Churn fell to two point three percent in November."},
      {"We won the game 3-1 on Saturday.",
       "We won the game three to one on Saturday."},
      {"The workshop runs 90 minutes with a 15-minute break.",
       "The workshop runs ninety minutes with a fifteen-minute break."},
      {"Tickets are €35 for students and €50 otherwise.",
       "Tickets are thirty five euros for students and fifty euros otherwise."},
      {"The 4th of July falls on a Friday this year.",
       "The fourth of July falls on a Friday this year."},
      {"The meeting is on 2025-11-03 at 14:00.",
       "The meeting is on november third twenty twenty five at fourteen o'clock."},
      {"The warranty covers 24 months or 36,000 miles.",
       "The warranty covers twenty four months or thirty six thousand miles."},
      {"We hired 12 engineers in 2024 and plan 20 more in 2025.",
       "We hired twelve engineers in twenty twenty four and plan twenty more in twenty twenty five."},
      {"The server is at 10.0.0.12 on port 8080.",
       "The server is at one zero dot zero dot zero dot one two on port eight thousand eighty."},
      {"The train leaves at 6:45 pm and arrives at 10:20 pm.",
       "The train leaves at six forty five PM and arrives at ten twenty PM."},
      {"Please budget between $5,000 and $7,500.",
       "Please budget between five thousand dollars and seven thousand five hundred dollars."},
      {"The new model is 30% faster and 2x cheaper.",
       "The new model is thirty percent faster and two x cheaper."},
      {"We need about 1.5 TB of storage.",
       "We need about one point five terabytes of storage."},
      {"Her flight lands at 11:05 p.m. on Sunday.",
       "Her flight lands at eleven oh five PM on Sunday."},
      {"Version 1.4.7 fixed the login bug.",
       "Version one point four point seven fixed the login bug."},
      {"The conference runs Jan 12-14, 2026.",
       "The conference runs january twelfth to fourteenth, twenty twenty six."},
      {"He lives at 77 Sunset Blvd, Los Angeles, CA 90028.",
       "He lives at seventy seven Sunset Boulevard, Los Angeles, California nine zero zero two eight."},
      {"The office is 25 km from the airport.",
       "The office is twenty five kilometers from the airport."},
      {"We spent £1,200 on catering.",
       "We spent one thousand two hundred pounds on catering."},
      {"Our NPS went from 42 to 57.",
       "Our NPS went from forty two to fifty seven."},
      {"The keynote is 45 min long.",
       "The keynote is forty five minutes long."},
      {"Fill in the form by Friday, Dec. 5.",
       "Fill in the form by Friday, december fifth."},
      {"The population is about 8.3 million.",
       "The population is about eight point three million."},
      {"The kickoff is on the 1st of March.",
       "The kickoff is on the first of March."},
      {"Prices start at $19.99 a month.",
       "Prices start at nineteen dollars ninety nine cents a month."},
      {"The loan is 250,000 dollars at 4.75%.",
       "The loan is two hundred fifty thousand dollars at four point seven five percent."},
      {"We're at 85% of the Q4 target.",
       "We're at eighty five percent of the Q four target."},
      {"Temperatures will drop to 32°F tonight.",
       "Temperatures will drop to thirty two degrees Fahrenheit tonight."},
      {"The 2025 roadmap has 14 items.",
       "The twenty twenty five roadmap has fourteen items."},
      {"The ETA is 20 minutes.",
       "The ETA is twenty minutes."},
      {"Our score was 98 out of 100.",
       "Our score was ninety eight out of one hundred."},
      {"The call lasted 1 hour and 20 minutes.",
       "The call lasted one hour and twenty minutes."},
      {"Mrs. Chen approved a budget of $1.5M.",
       "misses Chen approved a budget of one point five million dollars."},
      {"The sprint runs from 3/10 to 3/21.",
       "The sprint runs from march tenth to march twenty first."},
      {"We shipped v2.3.1 on 9/30.",
       "We shipped v two point three point one on september thirtieth."},
      {"Revenue was $3.4bn in FY25.",
       "Revenue was three point four billion dollars in FY twenty five."},
      {"The room fits 12-15 people.",
       "The room fits twelve to fifteen people."},
      {"It's a 3-hour drive from here.",
       "It's a three-hour drive from here."},
      {"Call 1-800-555-0199 for support.",
       "Call one, eight zero zero, five five five, zero one nine nine for support."},
      {"The fee is 1.5% of $20,000.",
       "The fee is one point five percent of twenty thousand dollars."},
  });
}

// Scores said with "to" after a word of a game or before a word of its outcome; days of one month
// as a range of days; two slashed dates joined as a span; a scale written short after an amount.
TEST(EnglishGrammars, ScoresDayRangesAndShortScales) {
  const auto words = [](int64_t n) { return testing::spacedWords(testing::spelledByIcu("en", n, "%spellout-numbering")); };
  const auto ordinal = [](int64_t n) { return testing::spacedWords(testing::spelledByIcu("en", n, "%spellout-ordinal")); };
  for (int a = 0; a <= 12; a += 3) {
    const int b = (a * 5 + 2) % 11;
    const std::string score = std::to_string(a) + "-" + std::to_string(b), said = words(a) + " to " + words(b);
    for (const char* cue : {"won", "lost", "the game", "it ended"}) {
      EXPECT_EQ(en::normalize(std::string("We ") + cue + " " + score + " today."), std::string("We ") + cue + " " + said + " today.")
          << cue << " " << score;
    }
    EXPECT_EQ(en::normalize("a " + score + " win"), "a " + said + " win") << score;
    // The sets after the first are scores too, whichever way they fall.
    const std::string sets = score + ", " + std::to_string(b) + "-" + std::to_string(a) + ", " + std::to_string(b + 1) + "-" +
                             std::to_string(a);
    const std::string setsSaid = said + ", " + words(b) + " to " + words(a) + ", " + words(b + 1) + " to " + words(a);
    EXPECT_EQ(en::normalize("She won " + sets + "."), "She won " + setsSaid + ".") << sets;
  }
  const std::vector<std::string> months = {"january", "february", "march", "april", "may", "june",
                                           "july", "august", "september", "october", "november", "december"};
  for (int m = 1; m <= 12; ++m) {
    const int first = 1 + m * 7 % 20, last = first + 1 + m % 8;
    const std::string& month = months[static_cast<size_t>(m - 1)];
    std::string cap = month.substr(0, 3);
    cap[0] = static_cast<char>(std::toupper(cap[0]));
    const std::string days = std::to_string(first) + (m % 2 ? "-" : "\u2013") + std::to_string(last);
    EXPECT_EQ(en::normalize("It runs " + cap + " " + days + ", 2026."),
              "It runs " + month + " " + ordinal(first) + " to " + ordinal(last) + ", twenty twenty six.") << days;
    EXPECT_EQ(en::normalize("It runs " + days + " " + month + "."),
              "It runs the " + ordinal(first) + " to " + ordinal(last) + " of " + month + ".") << days;
    const std::string from = std::to_string(m) + "/" + std::to_string(first % 12 + 1);
    const std::string to = std::to_string(m) + "/" + std::to_string(13 + m);
    EXPECT_EQ(en::normalize("from " + from + " to " + to),
              "from " + month + " " + ordinal(first % 12 + 1) + " to " + month + " " + ordinal(13 + m)) << from;
  }
  for (const auto& [letters, scale] : std::vector<std::pair<std::string, std::string>>{
           {"bn", "billion"}, {"mn", "million"}, {"tn", "trillion"}}) {
    EXPECT_EQ(en::normalize("$3.4" + letters + " in sales"), "three point four " + scale + " dollars in sales") << letters;
    EXPECT_EQ(en::normalize("\u00a312" + letters), "twelve " + scale + " pounds") << letters;
  }
  // "F1" stays a name; the quarters are read. A weekday written short before a date is said whole.
  expectReadings({{"Q1 and Q2 results", "Q one and Q two results"},
                  {"The F1 race", "The F1 race"},
                  {"The budget review is Mon, Sept 8 at 2:30pm EST.",
                   "The budget review is Monday, september eighth at two thirty PM EST."},
                  {"Due Fri., Jan 9, 2026.", "Due Friday, january ninth, twenty twenty six."},
                  {"Sat, 3 May", "Saturday, the third of may"}});
}

// The shapes next to the ones each class was built from: every state, street type, direction and
// unit of an address; every day half, zone and layout of a time; weekdays, ordinal days and
// layouts of a date; units and currencies of the table, spaced or glued, one or many; user names,
// hosts, ports and paths of an address. Each generated with the reading its class gives it.
TEST(EnglishGrammars, NeighbouringShapesOfEachClass) {
  const auto words = [](int64_t n) { return testing::spacedWords(testing::spelledByIcu("en", n, "%spellout-numbering")); };
  const auto nth = [](int64_t n) { return testing::spacedWords(testing::spelledByIcu("en", n, "%spellout-ordinal")); };
  const std::vector<std::string> digit = {"zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine"};
  const auto oneByOne = [&](const std::string& digits) {
    std::string out;
    for (const char d : digits) out += (out.empty() ? "" : " ") + digit[static_cast<size_t>(d - '0')];
    return out;
  };
  uint64_t x = 11;
  const auto pick = [&](size_t count) {
    x = x * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<size_t>((x >> 33) % count);
  };
  const auto withAnd = spelledWithAnd;
  // "21st", "112th": an ordinal as written.
  const auto written = [](int n) {
    const char* suffix = n % 10 == 1 && n % 100 != 11   ? "st"
                         : n % 10 == 2 && n % 100 != 12 ? "nd"
                         : n % 10 == 3 && n % 100 != 13 ? "rd"
                                                        : "th";
    return std::to_string(n) + suffix;
  };
  testing::ExactTally tally("en", en::normalize);

  // Addresses: two-digit house numbers keep the class's reading whatever is around them.
  const std::vector<std::pair<std::string, std::string>> states = {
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
  const std::vector<std::pair<std::string, std::string>> types = {
      {"St", "Street"}, {"Ave", "Avenue"}, {"Blvd", "Boulevard"}, {"Rd", "Road"}, {"Dr", "Drive"}, {"Ln", "Lane"},
      {"Hwy", "Highway"}, {"Sq", "Square"}, {"Ct", "Court"}, {"Pl", "Place"}, {"Ter", "Terrace"}, {"Cir", "Circle"},
      {"Way", "Way"}, {"Pkwy", "Parkway"}, {"Expy", "Expressway"}, {"Trl", "Trail"}, {"Plz", "Plaza"},
      {"Ctr", "Center"}, {"Fwy", "Freeway"}, {"Rte", "Route"}, {"Hts", "Heights"}, {"Loop", "Loop"}};
  const std::vector<std::pair<std::string, std::string>> sides = {
      {"N", "North"}, {"S", "South"}, {"E", "East"}, {"W", "West"},
      {"NE", "Northeast"}, {"NW", "Northwest"}, {"SE", "Southeast"}, {"SW", "Southwest"}};
  const std::vector<std::pair<std::string, std::string>> units = {
      {"Apt", "apartment"}, {"Apt.", "apartment"}, {"Suite", "suite"}, {"Ste", "suite"}, {"Unit", "unit"}, {"#", "number"}};
  for (size_t i = 0; i < states.size(); ++i) {
    const auto& [state, stateSaid] = states[i];
    const auto& [type, typeSaid] = types[i % types.size()];
    const auto& [side, sideSaid] = sides[i % sides.size()];
    const auto& [unit, unitSaid] = units[i % units.size()];
    const int house = 10 + static_cast<int>(pick(90));
    const int unitNumber = 1 + static_cast<int>(pick(30));
    const std::string zip = std::to_string(10000 + pick(89999));
    const std::string plusFour = std::to_string(1000 + pick(8999));
    const std::string place = ", Fairview, " + state;
    const std::string placeSaid = ", Fairview, " + stateSaid;
    tally.check("address", std::to_string(house) + " " + side + " Oak " + type + place + " " + zip,
                words(house) + " " + sideSaid + " Oak " + typeSaid + placeSaid + " " + oneByOne(zip));
    tally.check("address", std::to_string(house) + " Oak " + type + " " + side + place + " " + zip + "-" + plusFour,
                words(house) + " Oak " + typeSaid + " " + sideSaid + placeSaid + " " + oneByOne(zip) + " " + oneByOne(plusFour));
    tally.check("address", std::to_string(house) + " Oak " + type + ", " + unit + " " + std::to_string(unitNumber) + place,
                words(house) + " Oak " + typeSaid + ", " + unitSaid + " " + words(unitNumber) + placeSaid);
    // The dot after a unit's number ends the sentence.
    tally.check(
        "address",
        "We're at " + std::to_string(house) + " Oak " + type + ", " + unit + " " + std::to_string(unitNumber) + ".",
        "We're at " + words(house) + " Oak " + typeSaid + ", " + unitSaid + " " + words(unitNumber) + ".");
    const int th = 1 + static_cast<int>(pick(99));
    tally.check("address", "Mail it to " + std::to_string(house) + " " + written(th) + " " + type + place + ".",
                "Mail it to " + words(house) + " " + nth(th) + " " + typeSaid + placeSaid + ".");
  }

  // Times: every day half as written, with and without minutes and seconds, and a zone.
  const std::vector<std::pair<std::string, std::string>> halves = {
      {"am", "AM"}, {"AM", "AM"}, {"a.m.", "AM"}, {"A.M.", "AM"}, {"pm", "PM"}, {"PM", "PM"}, {"p.m.", "PM"}, {"P.M.", "PM"}};
  const std::vector<std::string> zones = {"EST", "PST", "CST", "MST", "GMT", "UTC", "ET", "PT", "CT", "MT", "EDT",
                                          "PDT", "CDT", "MDT", "IST", "BST", "CET", "CEST", "JST", "AEST"};
  for (size_t i = 0; i < zones.size() * 2; ++i) {
    const auto& [half, halfSaid] = halves[i % halves.size()];
    const std::string& zone = zones[i % zones.size()];
    const int h = 1 + static_cast<int>(pick(12));
    const int m = 10 + static_cast<int>(pick(50));
    const int sec = 10 + static_cast<int>(pick(50));
    const std::string hm = std::to_string(h) + ":" + std::to_string(m);
    tally.check("time", "The call is at " + hm + " " + half + " " + zone + " today.",
                "The call is at " + words(h) + " " + words(m) + " " + halfSaid + " " + zone + " today.");
    tally.check("time", "Call at " + hm + " " + half + " " + zone + ".",
                "Call at " + words(h) + " " + words(m) + " " + halfSaid + " " + zone + ".");
    tally.check("time", "at " + std::to_string(h) + half + ",", "at " + words(h) + " " + halfSaid + ",");
    // A bracket opened after a day half with its dots goes on with the sentence.
    tally.check("time", "Tours at " + std::to_string(h) + " " + half + " (max " + std::to_string(m) + " guests).",
                "Tours at " + words(h) + " " + halfSaid + " (max " + words(m) + " guests).");
    // No-break spaces inside a time, as word processors put them.
    tally.check("time", "at " + hm + "\u00a0" + half + " today", "at " + words(h) + " " + words(m) + " " + halfSaid + " today");
    tally.check("time", hm + ":" + std::to_string(sec) + " " + half,
                words(h) + (h == 1 ? " hour " : " hours ") + words(m) + " minutes and " + words(sec) + " seconds " + halfSaid);
    const int h24 = 13 + static_cast<int>(pick(11));
    tally.check("time", "Meet at " + std::to_string(h24) + ":" + std::to_string(m) + " " + zone + ".",
                "Meet at " + words(h24) + " " + words(m) + " " + zone + ".");
    const int offset = 1 + static_cast<int>(pick(11));
    const bool east = pick(2) == 0;
    tally.check("time", std::string("(UTC") + (east ? "+" : "-") + (offset < 10 ? "0" : "") + std::to_string(offset) + ":00)",
                std::string("(UTC ") + (east ? "plus " : "minus ") + words(offset) + ")");
  }

  // Dates: weekdays short and whole, ordinal days, names and numbers of months, hyphens and slashes.
  const std::vector<std::string> months = {"january", "february", "march", "april", "may", "june",
                                           "july", "august", "september", "october", "november", "december"};
  const std::vector<std::string> shortMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const std::vector<std::pair<std::string, std::string>> weekdays = {
      {"Mon", "Monday"}, {"Tue", "Tuesday"}, {"Wed", "Wednesday"}, {"Thu", "Thursday"},
      {"Fri", "Friday"}, {"Sat", "Saturday"}, {"Sun", "Sunday"}};
  const auto yearSaid = [&](int y) { return y < 2010 ? words(y / 100) + " " + (y % 100 < 10 ? "oh " + words(y % 100) : words(y % 100)) : words(y / 100) + " " + words(y % 100); };
  for (int i = 0; i < 36; ++i) {
    const size_t m = static_cast<size_t>(i % 12);
    const int d = 1 + static_cast<int>(pick(28));
    const int y = 2011 + static_cast<int>(pick(20));
    const auto& [wd, wdSaid] = weekdays[static_cast<size_t>(i) % weekdays.size()];
    const std::string dd = (d < 10 ? "0" : "") + std::to_string(d);
    tally.check("date", wd + ", " + shortMonths[m] + " " + std::to_string(d) + ", " + std::to_string(y),
                wdSaid + ", " + months[m] + " " + nth(d) + ", " + yearSaid(y));
    tally.check("date", "We meet " + wd + ". " + shortMonths[m] + " " + std::to_string(d) + ".",
                "We meet " + wdSaid + " " + months[m] + " " + nth(d) + ".");
    tally.check("date", wd + " " + std::to_string(d) + " " + shortMonths[m] + " " + std::to_string(y),
                wdSaid + " the " + nth(d) + " of " + months[m] + " " + yearSaid(y));
    tally.check("date", "Due " + dd + "-" + shortMonths[m] + "-" + std::to_string(y) + ".",
                "Due the " + nth(d) + " of " + months[m] + " " + yearSaid(y) + ".");
    tally.check("date", "on " + wd + " " + std::to_string(m + 1) + "/" + std::to_string(d),
                "on " + wdSaid + " " + months[m] + " " + nth(d));
    tally.check("date", "the " + written(d) + " of " + months[m],
                "the " + nth(d) + " of " + months[m]);
  }
  for (const auto& [decade, said] : std::vector<std::pair<int, std::string>>{
           {1920, "nineteen twenties"}, {1950, "nineteen fifties"}, {1880, "eighteen eighties"}, {1970, "nineteen seventies"}}) {
    tally.check("date", "in the " + std::to_string(decade) + "s", "in the " + said);
    tally.check("date", "the '" + std::to_string(decade % 100) + "s", "the " + said.substr(said.find(' ') + 1));
  }

  // Measures: units of the table, spaced and glued, one and many.
  const std::vector<std::tuple<std::string, std::string, std::string>> measureUnits = {
      {"mg", "milligram", "milligrams"},  {"g", "gram", "grams"},        {"kg", "kilogram", "kilograms"},
      {"lb", "pound", "pounds"},          {"oz", "ounce", "ounces"},     {"mm", "millimeter", "millimeters"},
      {"cm", "centimeter", "centimeters"}, {"km", "kilometer", "kilometers"}, {"ft", "foot", "feet"},
      {"mi", "mile", "miles"},            {"mL", "milliliter", "milliliters"}, {"L", "liter", "liters"},
      {"gal", "gallon", "gallons"},       {"tbsp", "tablespoon", "tablespoons"}, {"ms", "millisecond", "milliseconds"},
      {"min", "minute", "minutes"},       {"hrs", "hour", "hours"},      {"Hz", "hertz", "hertz"},
      {"GHz", "gigahertz", "gigahertz"},  {"kW", "kilowatt", "kilowatts"}, {"V", "volt", "volts"},
      {"MB", "megabyte", "megabytes"},    {"GB", "gigabyte", "gigabytes"}, {"TB", "terabyte", "terabytes"},
      {"km/h", "kilometer per hour", "kilometers per hour"}, {"mph", "mile per hour", "miles per hour"},
      {"m/s", "meter per second", "meters per second"}, {"m\u00b2", "square meter", "square meters"},
      {"ft\u00b2", "square foot", "square feet"}, {"\u00b0C", "degree Celsius", "degrees Celsius"},
      {"\u00b0F", "degree Fahrenheit", "degrees Fahrenheit"}};
  for (const auto& [key, one, many] : measureUnits) {
    const int n = 2 + static_cast<int>(pick(98));
    // A unit that is also a word or a letter is one only before a mark or the end.
    const std::string after = key == "V" || key == "L" || key == "g" ? "." : " today.";
    tally.check("measure", "It was " + std::to_string(n) + " " + key + after, "It was " + words(n) + " " + many + after);
    tally.check("measure", "about 1 " + key + ",", "about one " + one + ",");
    if (key != "V" && key != "L" && key != "g")
      tally.check("measure", "(" + std::to_string(n) + key + ")", "(" + words(n) + " " + many + ")");
    tally.check("measure", std::to_string(n % 10) + ".5 " + key, words(n % 10) + " point five " + many);
    tally.check("measure", "It was " + std::to_string(n) + "\u202f" + key + ".", "It was " + words(n) + " " + many + ".");
  }

  // Money: signs and codes before the amount, codes after, with cents and with scales.
  const std::vector<std::tuple<std::string, std::string, std::string, std::string, std::string>> currencies = {
      // written before, written after, major singular, major plural, minor plural
      {"$", "USD", "us dollar", "us dollars", "cents"}, {"\u20ac", "EUR", "euro", "euros", "cents"},
      {"\u00a3", "GBP", "pound", "pounds", "pence"},    {"\u20b9", "INR", "rupee", "rupees", "paise"},
      {"C$", "CAD", "canadian dollar", "canadian dollars", "cents"},
      {"A$", "AUD", "australian dollar", "australian dollars", "cents"}};
  for (const auto& [sign, code, one, many, cents] : currencies) {
    const int n = 2 + static_cast<int>(pick(998));
    const int c = 11 + static_cast<int>(pick(88));
    const std::string signMany = sign == "$" ? "dollars" : many;
    tally.check("money", "It costs " + sign + std::to_string(n) + "." + std::to_string(c) + ".",
                "It costs " + withAnd(n) + " " + signMany + " " + words(c) + " " + cents + ".");
    tally.check("money", "It costs " + std::to_string(n) + " " + code + ".", "It costs " + withAnd(n) + " " + many + ".");
    tally.check("money", code + " " + std::to_string(n), withAnd(n) + " " + many);
    tally.check("money", sign + std::to_string(n % 9 + 2) + ".5 million", words(n % 9 + 2) + " point five million " + signMany);
    tally.check("money", sign + std::to_string(n % 9 + 2) + "bn", words(n % 9 + 2) + " billion " + signMany);
    tally.check("money", sign + "1", std::string("one ") + (sign == "$" ? "dollar" : one));
  }

  // Electronic addresses: user names with dots, underscores, hyphens and digits; hosts under
  // generic and country domains; ports and paths.
  const std::vector<std::pair<std::string, std::string>> tops = {
      {"com", "com"}, {"org", "org"}, {"net", "net"}, {"edu", "edu"}, {"gov", "gov"},
      {"uk", "UK"}, {"de", "DE"}, {"fr", "FR"}, {"in", "IN"}, {"ca", "CA"}};
  const std::vector<std::pair<std::string, std::string>> seps = {{".", "dot"}, {"_", "underscore"}, {"-", "dash"}};
  for (size_t i = 0; i < tops.size() * 3; ++i) {
    const auto& [top, topSaid] = tops[i % tops.size()];
    const auto& [sep, sepSaid] = seps[i % seps.size()];
    const int n = static_cast<int>(pick(100));
    const std::string digits = std::to_string(n);
    tally.check("electronic", "Write to ann" + sep + "lee" + digits + "@mail.example." + top + " today.",
                "Write to ann " + sepSaid + " lee " + oneByOne(digits) + " at mail dot example dot " + topSaid + " today.");
    const int port = 1000 + static_cast<int>(pick(9000));
    tally.check("electronic", "http://host.example." + top + ":" + std::to_string(port) + "/docs/page",
                "HTTP colon slash slash host dot example dot " + topSaid + " colon " + oneByOne(std::to_string(port)) +
                    " slash docs slash page");
  }
}

// Generated sentences of words, marks, signs, units and one grouped number each (with a decimal
// part now and then): the number is read, once (its words appear exactly once), and no digit is
// left unread.
TEST(EnglishGrammars, MixturesReadEachNumberOnce) {
  const testing::Mixture mixture{
      {"we", "paid", "about", "the", "total", "was", "and", "so", "that", "is", "right"},
      {",", ";", ":", "\u2014", "\u2013", "\u2026", "\u201c", "\u201d", "(", ")", "\u2022"},
      {" ", "\u00a0", "  "},
      {{"", ""}, {"$", ""}, {"\u20ac", ""}, {"\u00a3", ""}, {"(", ")"}, {"\u201c", "\u201d"}, {"", " kg"},
       {"", " km"}, {"", "%"}, {"", " people"}, {"", "."}, {"", ","}, {"", "\u2026"}, {"~", ""}, {"-", ""}}};
  uint64_t x = 23;
  const auto pick = [&](size_t count) {
    x = x * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<size_t>((x >> 33) % count);
  };
  const auto grouped = [](int64_t n) { return testing::groupedThousands(n); };
  int wrong = 0;
  for (int i = 0; i < 400; ++i) {
    const int64_t n = testing::mixtureNumber(pick);
    // Cents or a decimal part now and then.
    const std::string part = pick(3) == 0 ? "." + std::to_string(10 + pick(90)) : "";
    const std::string text = testing::mixtureSentence(mixture, grouped(n) + part, pick);
    const std::string got = en::normalize(text);
    const std::string said = testing::squashed(testing::spelledByIcu("en", n, "%spellout-numbering"));
    const std::string all = testing::squashed(got, true);
    size_t count = 0;
    for (size_t at = 0; (at = all.find(said, at)) != std::string::npos; at += said.size()) ++count;
    const bool digitLeft = std::any_of(got.begin(), got.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (count != 1 || digitLeft) {
      ++wrong;
      ADD_FAILURE() << text << "\n  got: " << got;
    }
  }
  EXPECT_EQ(wrong, 0);
}

// Fresh text of other registers: e-mails, chat, minutes with bullets and headings, invitations,
// transcripts with speaker labels, with the typographic marks and spaces real writers use.
TEST(EnglishGrammars, TextOfOtherRegisters) {
  expectReadings({
      {"Hi team, the Q3 review moves to Thu, Oct 9 at 2:30 p.m. ET.",
       "Hi team, the Q three review moves to Thursday, october ninth at two thirty PM ET."},
      {"Subject: Re: invoice #88214 \u2013 due 11/30",
       "Subject: Re: invoice number eight eight two one four \u2013 due november thirtieth"},
      {"Please send the deck by 5 pm (Friday) \u2014 thanks!",
       "Please send the deck by five PM (Friday) \u2014 thanks!"},
      {"\u201cWe shipped 1,204 orders last week,\u201d said Maria.",
       "\u201cWe shipped one thousand two hundred and four orders last week,\u201d said Maria."},
      {"\u2022 Hire 3 engineers by Q1 2026",
       "\u2022 Hire three engineers by the first quarter of twenty twenty six"},
      {"\u2022 Cut latency from 250 ms to 120 ms",
       "\u2022 Cut latency from two hundred and fifty milliseconds to one hundred and twenty milliseconds"},
      {"\u2022 Raise NPS to 45+",
       "\u2022 Raise NPS to forty five plus"},
      {"Action items:",
       "Action items:"},
      {"1. Dana \u2013 draft the RFP by 12/5.",
       "one. Dana \u2013 draft the RFP by december fifth."},
      {"2) Lee to book room 4B for 10\u201311 a.m.",
       "two) Lee to book room four B for ten to eleven AM."},
      {"Minutes of the meeting held on 14 November 2025",
       "Minutes of the meeting held on the fourteenth of november twenty twenty five"},
      {"Attendees: 7 (2 remote)",
       "Attendees: seven (two remote)"},
      {"Agenda item 2: the 2026 budget (v3.1)",
       "Agenda item two: the twenty twenty six budget (v three point one)"},
      {"Speaker 1: We need about 40 GB more storage.",
       "Speaker one: We need about forty gigabytes more storage."},
      {"Speaker 2: Okay\u2026 so maybe 50 GB, to be safe?",
       "Speaker two: Okay\u2026 so maybe fifty gigabytes, to be safe?"},
      {"JOHN: I'll call them at +1 212-555-0147.",
       "JOHN: I'll call them at plus one, two one two, five five five, zero one four seven."},
      {"MARY: Their office is at 500 W Madison St, Ste 1200, Chicago, IL 60661.",
       "MARY: Their office is at five hundred West Madison Street, suite one thousand two hundred, Chicago, Illinois six zero six six one."},
      {"Dial-in: 1-800-555-0199, PIN 4471 9902#",
       "Dial-in: one, eight zero zero, five five five, zero one nine nine, PIN four four seven one nine nine zero two hash"},
      {"When: Tuesday, December 2, 2025 9:00 AM\u20139:30 AM (UTC-05:00)",
       "When: Tuesday, december second, twenty twenty five nine AM to nine thirty AM (UTC minus five)"},
      {"Where: Zoom (https://zoom.us/j/98765432100)",
       "Where: Zoom (HTTPS colon slash slash zoom dot US slash j slash nine eight seven six five four three two one zero zero)"},
      {"Join at 8:55 so we start on time.",
       "Join at eight fifty five so we start on time."},
      {"lol that's like 3x the price",
       "lol that's like three x the price"},
      {"brb 5 min",
       "brb five minutes"},
      {"ok see u at 7:15?",
       "ok see u at seven fifteen?"},
      {"running ~10 mins late sorry",
       "running about ten minutes late sorry"},
      {"it's 72\u00b0F and sunny here",
       "it's seventy two degrees Fahrenheit and sunny here"},
      {"Revenue grew 18.5% YoY to $4.2B.",
       "Revenue grew eighteen point five percent YoY to four point two billion dollars."},
      {"Costs fell by 1/3 in the second half.",
       "Costs fell by one third in the second half."},
      {"Our headcount went from 1,850 to 2,100.",
       "Our headcount went from one thousand eight hundred and fifty to two thousand one hundred."},
      {"The vote was 7\u20132 in favor.",
       "The vote was seven to two in favor."},
      {"We're targeting a 99.9% uptime SLA.",
       "We're targeting a ninety nine point nine percent uptime SLA."},
      {"Ship v2.0.1 before the 15th.",
       "Ship v two point zero point one before the fifteenth."},
      {"The deadline is March 31st, 2026.",
       "The deadline is march thirty first, twenty twenty six."},
      {"Ticket ABC-1234 is blocked on PR #567.",
       "Ticket ABC one two three four is blocked on PR number five hundred and sixty seven."},
      {"The server at 10.0.4.17 went down at 03:12 UTC.",
       "The server at one zero dot zero dot four dot one seven went down at three twelve UTC."},
      {"Email me at j.smith@example.com or call ext. 304.",
       "Email me at j dot smith at example dot com or call extension three zero four."},
      {"The warehouse is 45,000 sq ft.",
       "The warehouse is forty five thousand square feet."},
      {"Temperatures ranged from -5\u00b0C to 12\u00b0C.",
       "Temperatures ranged from minus five degrees Celsius to twelve degrees Celsius."},
      {"Fuel costs about $3.89/gal right now.",
       "Fuel costs about three dollars eighty nine cents per gallon right now."},
      {"The drive is 1.5 hrs each way.",
       "The drive is one point five hours each way."},
      {"We sold 3.2M units in 2024.",
       "We sold three point two million units in twenty twenty four."},
      {"The new office opens on 1 Feb 2026.",
       "The new office opens on the first of february twenty twenty six."},
      {"We'll meet again on Mon 12/8.",
       "We'll meet again on Monday december eighth."},
      {"About 60% of users are on iOS 17.",
       "About sixty percent of users are on iOS seventeen."},
      {"The price is \u20ac49.99/mo or \u20ac499/yr.",
       "The price is forty nine euros ninety nine cents per month or four hundred and ninety nine euros per year."},
      {"Call 911 only in an emergency.",
       "Call nine one one only in an emergency."},
      {"The 2nd floor kitchen closes at 6.",
       "The second floor kitchen closes at six."},
      {"Pick up 2 lbs of coffee and 1 gal of milk.",
       "Pick up two pounds of coffee and one gallon of milk."},
      {"The loan is at 6.75% APR for 30 yrs.",
       "The loan is at six point seven five percent APR for thirty years."},
      {"The team is 12 people across 4 time zones.",
       "The team is twelve people across four time zones."},
      {"Net margin: 8.2% (vs. 7.9% last year).",
       "Net margin: eight point two percent (versus seven point nine percent last year)."},
      {"Please RSVP by Fri., Nov. 21.",
       "Please RSVP by Friday, november twenty first."},
      {"The package weighs 3 lb 4 oz.",
       "The package weighs three pounds four ounces."},
      {"Flight UA 1187 departs 6:05 a.m. from Gate B12.",
       "Flight UA one thousand one hundred and eighty seven departs six oh five AM from Gate B twelve."},
      {"It's a 16:9 screen, 27 inches.",
       "It's a sixteen to nine screen, twenty seven inches."},
      {"The CPU hit 95 \u00b0C under load.",
       "The CPU hit ninety five degrees Celsius under load."},
      {"Rent is $2,450 a month, plus $150 for parking.",
       "Rent is two thousand four hundred and fifty dollars a month, plus one hundred and fifty dollars for parking."},
      {"We got 4.8/5 stars on 1,320 reviews.",
       "We got four point eight out of five stars on one thousand three hundred and twenty reviews."},
      {"The meeting's at 10 \u2014 don't be late.",
       "The meeting's at ten \u2014 don't be late."},
      {"Section 4(b) applies here.",
       "Section four (b) applies here."},
      {"The bill was \u00a53,200 for two.",
       "The bill was three thousand two hundred yen for two."},
      {"Total: 1,234.56 USD",
       "Total: one thousand two hundred and thirty four us dollars fifty six cents"},
      {"Meet at 9:30\u00a0a.m. tomorrow.", "Meet at nine thirty AM tomorrow."},
      {"It weighs 5\u202fkg.", "It weighs five kilograms."},
      {"The fee is $1,200\u00a0per month.", "The fee is one thousand two hundred dollars per month."},
      {"We sold 2,500\u00a0units [up 4%].", "We sold two thousand five hundred units [up four percent]."},
      {"at 1:30 p.m., then 4 p.m.; fine", "at one thirty PM, then four PM; fine"},
      {"It took 5 min., then 2 hrs.", "It took five minutes, then two hours."},
  });
}

TEST(EnglishGrammars, ArrowsMeasuresBeforeNounsStatesSlashDatesAndShortMonths) {
  const auto nth = [](int64_t n) { return testing::spacedWords(testing::spelledByIcu("en", n, "%spellout-ordinal")); };
  const std::vector<std::string> months = {"january", "february", "march",     "april",   "may",      "june",
                                           "july",    "august",   "september", "october", "november", "december"};
  testing::ExactTally tally("en", en::normalize);

  // An arrow between words, numbers or amounts is "to", at any place in the sentence.
  for (const char* arrow : {"\u2192", "\u27f6"}) {
    for (const auto& [from, fromSaid, to, toSaid] : std::vector<std::tuple<std::string, std::string, std::string, std::string>>{
             {"draft", "draft", "review", "review"}, {"$5", "five dollars", "$8", "eight dollars"},
             {"Q3", "Q three", "Q4", "Q four"}, {"12", "twelve", "15", "fifteen"}}) {
      const std::string a = std::string(" ") + arrow + " ";
      tally.check("arrow", from + a + to, fromSaid + " to " + toSaid);
      tally.check("arrow", "Status: " + from + a + to + ".", "Status: " + fromSaid + " to " + toSaid + ".");
      tally.check("arrow", "Plan: " + from + arrow + to + " now", "Plan: " + fromSaid + " to " + toSaid + " now");
    }
  }

  // A measure between an article and a noun says its unit in the singular; elsewhere it counts.
  const std::vector<std::tuple<std::string, std::string, std::string>> units = {
      {"MB", "megabyte", "megabytes"}, {"GB", "gigabyte", "gigabytes"}, {"km", "kilometer", "kilometers"},
      {"kg", "kilogram", "kilograms"}, {"min", "minute", "minutes"}, {"hr", "hour", "hours"},
      {"mi", "mile", "miles"},         {"lb", "pound", "pounds"},       {"ms", "millisecond", "milliseconds"},
      {"TB", "terabyte", "terabytes"}, {"m", "meter", "meters"},       {"\u00b0F", "degree Fahrenheit", "degrees Fahrenheit"}};
  const std::vector<std::pair<std::string, std::string>> amounts = {
      {"5", "five"}, {"12", "twelve"}, {"30", "thirty"}, {"2.5", "two point five"}, {"1,500", "one thousand five hundred"}};
  for (const auto& [key, one, many] : units) {
    for (const auto& [n, said] : amounts) {
      const std::string article = said.rfind("eight", 0) == 0 ? "an" : "a";
      for (const char* noun : {"limit", "run", "window", "cap"}) {
        tally.check("measure before a noun", "We hit " + article + " " + n + " " + key + " " + noun + ".",
                    "We hit " + article + " " + said + " " + one + " " + noun + ".");
      }
      tally.check("measure before a noun", "It is " + n + " " + key + ".", "It is " + said + " " + many + ".");
      tally.check("measure before a noun", "We need " + n + " " + key + " more.", "We need " + said + " " + many + " more.");
      tally.check("measure before a noun", "It took a " + n + " " + key + ".", "It took a " + said + " " + many + ".");
    }
  }

  // A state written short after a city and a comma is said whole, outside an address too; the
  // ones that are also words or titles are left as written there.
  const std::vector<std::pair<std::string, std::string>> states = {
      {"AL", "Alabama"}, {"AK", "Alaska"}, {"AZ", "Arizona"}, {"CA", "California"}, {"CO", "Colorado"},
      {"FL", "Florida"}, {"GA", "Georgia"}, {"IL", "Illinois"}, {"MA", "Massachusetts"}, {"MI", "Michigan"},
      {"NY", "New York"}, {"NC", "North Carolina"}, {"TN", "Tennessee"}, {"TX", "Texas"}, {"UT", "Utah"},
      {"VA", "Virginia"}, {"WA", "Washington"}, {"WI", "Wisconsin"}, {"NJ", "New Jersey"}, {"NV", "Nevada"}};
  for (const auto& [code, name] : states) {
    for (const char* city : {"Austin", "Springfield", "Portland"}) {
      const std::string c = city;
      tally.check("state", "She moved to " + c + ", " + code + " last year.", "She moved to " + c + ", " + name + " last year.");
      tally.check("state", "Offices in " + c + ", " + code + ".", "Offices in " + c + ", " + name + ".");
      tally.check("state", "Ship it to " + c + ", " + code + " 78701 today.",
                  "Ship it to " + c + ", " + name + " seven eight seven zero one today.");
    }
  }
  for (const char* kept : {"Thanks, OK.", "Jane Doe, MD, will lead.", "Fine, OR not.", "Ask Sam, ME too."}) {
    tally.check("state", kept, kept);
  }

  // A month and a day past 12 written with a slash after a word are a date; alone the slash is a
  // fraction's, and before a unit a measure's.
  for (int m = 1; m <= 12; ++m) {
    for (int d = 13; d <= 31; d += 3) {
      const std::string md = std::to_string(m) + "/" + std::to_string(d);
      const std::string said = months[static_cast<size_t>(m - 1)] + " " + nth(d);
      tally.check("slash date", "We launch " + md + ".", "We launch " + said + ".");
      tally.check("slash date", "It shipped " + md + " at noon", "It shipped " + said + " at noon");
    }
  }
  // After a label and its colon, and as a span with an arrow.
  for (const char* label : {"Deadline", "Go-live", "Due", "Launch"}) {
    const std::string l = label;
    tally.check("slash date", l + ": 9/15", l + ": september fifteenth");
    tally.check("slash date", l + ": 10/24.", l + ": october twenty fourth.");
    tally.check("slash date", l + " 11/30 confirmed", l + " november thirtieth confirmed");
  }
  // After a verb of a start or an end any month and day is a date, a day below 13 too.
  for (const char* verb : {"starts", "begins", "ends", "opens", "closes", "expires"}) {
    for (int m = 1; m <= 12; m += 5) {
      const int d = m + 2;
      const std::string md = std::to_string(m) + "/" + std::to_string(d);
      tally.check(
          "slash date", std::string("The course ") + verb + " " + md + ", at noon.",
          std::string("The course ") + verb + " " + months[static_cast<size_t>(m - 1)] + " " + nth(d) + ", at noon.");
    }
  }
  tally.check("slash date", "It ends 3/4 of the way up.", "It ends three quarters of the way up.");
  tally.check("slash date", "Moved 9/15 \u2192 9/22.", "Moved september fifteenth to september twenty second.");
  tally.check("slash date", "5/21", "five twenty firsts");
  tally.check("slash date", "The bolt is 9/16 in.", "The bolt is nine sixteenths of an inch.");
  // Inches written out after a fraction past twelve make a measure too, and an inch written
  // singular before a noun stays singular.
  const std::vector<std::string> odd = {"one", "three", "five", "seven", "nine", "eleven"};
  for (size_t i = 0; i < odd.size(); ++i) {
    for (const auto& [over, said] : std::vector<std::pair<int, std::string>>{{16, "sixteenths"}, {32, "thirty seconds"}}) {
      const std::string f = std::to_string(2 * i + 1) + "/" + std::to_string(over);
      const std::string inch = odd[i] + " " + (i == 0 ? said.substr(0, said.size() - 1) : said) + " of an inch";
      tally.check("slash date", "Use a " + f + " inch drill bit.", "Use a " + inch + " drill bit.");
      tally.check("slash date", "Rain: " + f + " inches today.", "Rain: " + inch + " today.");
    }
  }
  tally.check("slash date", "The 12 inch ruler.", "The twelve inch ruler.");
  tally.check("slash date", "It is 3 inches long.", "It is three inches long.");

  // A month written short with its dot, last in a date: at the end of a sentence the dot is the
  // full stop; where the sentence goes on it is the abbreviation's; alone the date takes it.
  const std::vector<std::pair<std::string, int>> shortMonths = {
      {"Jan", 1}, {"Feb", 2}, {"Mar", 3}, {"Apr", 4}, {"Jun", 6}, {"Jul", 7}, {"Aug", 8},
      {"Sep", 9}, {"Sept", 9}, {"Oct", 10}, {"Nov", 11}, {"Dec", 12}};
  for (const auto& [abbr, m] : shortMonths) {
    for (int d : {1, 9, 14, 22, 31}) {
      const std::string said = "the " + nth(d) + " of " + months[static_cast<size_t>(m - 1)];
      const std::string date = std::to_string(d) + " " + abbr + ".";
      tally.check("short month", "The offsite is Fri " + date, "The offsite is Friday " + said + ".");
      tally.check("short month", "Due " + date, "Due " + said + ".");
      tally.check("short month", "Due " + date + " See you.", "Due " + said + ". See you.");
      tally.check("short month", "Due " + date + " at noon.", "Due " + said + " at noon.");
      tally.check("short month", "Due " + date + ", then review.", "Due " + said + ", then review.");
      tally.check("short month", date, said);
    }
  }
}

TEST(EnglishGrammars, AmountsBeforeANounAndDaysListed) {
  const auto nth = [](int64_t n) { return testing::spacedWords(testing::spelledByIcu("en", n, "%spellout-ordinal")); };
  const std::vector<std::string> months = {"january", "february", "march",     "april",   "may",      "june",
                                           "july",    "august",   "september", "october", "november", "december"};
  testing::ExactTally tally("en", en::normalize);

  // An amount between an article and a noun says its currency in the singular; elsewhere the
  // amount counts its currency.
  const std::vector<std::tuple<std::string, std::string, std::string>> currencies = {
      {"$", "dollar", "dollars"}, {"\u20ac", "euro", "euros"}, {"\u00a3", "pound", "pounds"},
      {"\u20b9", "rupee", "rupees"}, {"C$", "canadian dollar", "canadian dollars"}};
  const std::vector<std::pair<std::string, std::string>> amounts = {
      {"14.2 million", "fourteen point two million"}, {"5", "five"}, {"250", "two hundred and fifty"},
      {"1,200", "one thousand two hundred"}, {"3bn", "three billion"}, {"40k", "forty thousand"},
      {"2.5M", "two point five million"}, {"80", "eighty"}};
  for (const auto& [sign, one, many] : currencies) {
    for (const auto& [amount, said] : amounts) {
      const std::string article = said.rfind("eight", 0) == 0 ? "an" : "a";
      for (const char* noun : {"budget", "fee", "deal", "gift card"}) {
        tally.check("amount before a noun", "The council approved " + article + " " + sign + amount + " " + noun + ".",
                    "The council approved " + article + " " + said + " " + one + " " + noun + ".");
      }
      tally.check("amount before a noun", "It costs " + sign + amount + ".", "It costs " + said + " " + many + ".");
      tally.check("amount before a noun", "We paid " + sign + amount + " for it.", "We paid " + said + " " + many + " for it.");
    }
  }

  // After "the" only before a noun: what was counted ("raised", "we paid") keeps the plural.
  for (const auto& [sign, one, many] : currencies) {
    tally.check("amount before a noun", "The city approved the " + sign + "14.2 million budget.",
                "The city approved the fourteen point two million " + one + " budget.");
    tally.check("amount before a noun", "They returned the " + sign + "5 raised.", "They returned the five " + many + " raised.");
    tally.check("amount before a noun", "We kept the " + sign + "80 we found.", "We kept the eighty " + many + " we found.");
  }

  // Days of one month listed, with "and", "or" or "&", a comma between the others, day first or
  // month first.
  for (int m = 1; m <= 12; ++m) {
    const std::string month = months[static_cast<size_t>(m - 1)];
    const std::string name = std::string(1, static_cast<char>(month[0] - 'a' + 'A')) + month.substr(1);
    for (const auto& [a, b] : std::vector<std::pair<int, int>>{{25, 26}, {1, 3}, {12, 19}}) {
      const std::string da = std::to_string(a), db = std::to_string(b);
      tally.check("day list", "The museum is closed on " + da + " and " + db + " " + name + ".",
                  "The museum is closed on the " + nth(a) + " and " + nth(b) + " of " + month + ".");
      tally.check("day list", "Closed " + da + " & " + db + " " + name + " 2026",
                  "Closed the " + nth(a) + " and " + nth(b) + " of " + month + " twenty twenty six");
      tally.check("day list", "Pick " + name + " " + da + " or " + db + ", please.",
                  "Pick " + month + " " + nth(a) + " or " + nth(b) + ", please.");
      tally.check("day list", "Sessions run " + da + ", " + db + " and " + std::to_string(b + 1) + " " + name + ".",
                  "Sessions run the " + nth(a) + ", " + nth(b) + " and " + nth(b + 1) + " of " + month + ".");
    }
  }
  tally.check("day list", "We hired 3 and 4 people.", "We hired three and four people.");

  // Weekdays written short, from one to another, with a hyphen or an en dash.
  const std::vector<std::pair<std::string, std::string>> weekdays = {
      {"Mon", "Monday"}, {"Tue", "Tuesday"}, {"Wed", "Wednesday"}, {"Thu", "Thursday"},
      {"Fri", "Friday"}, {"Sat", "Saturday"}, {"Sun", "Sunday"}};
  for (const auto& [a, aSaid] : weekdays) {
    for (const auto& [b, bSaid] : weekdays) {
      if (a == b) continue;
      for (const char* dash : {"-", "\u2013"}) {
        tally.check("weekday range", "Open 9am\u20135pm, " + a + dash + b + ".",
                    "Open nine AM to five PM, " + aSaid + " to " + bSaid + ".");
      }
    }
  }

  // A fraction of one character, alone, after a whole number glued or spaced, and before a unit.
  for (const auto& [sign, alone, mixed, unitAlone] : std::vector<std::tuple<std::string, std::string, std::string, std::string>>{
           {"\u00bd", "one half", "a half", "half a teaspoon"}, {"\u00bc", "one quarter", "one quarter", "one quarter of a teaspoon"},
           {"\u00be", "three quarters", "three quarters", "three quarters of a teaspoon"},
           {"\u2153", "one third", "one third", "one third of a teaspoon"}, {"\u2154", "two thirds", "two thirds", "two thirds of a teaspoon"},
           {"\u215b", "one eighth", "one eighth", "one eighth of a teaspoon"}}) {
    tally.check("one-character fraction", "Use " + sign + " of it.", "Use " + alone + " of it.");
    tally.check("one-character fraction", "Add " + sign + " tsp of salt.", "Add " + unitAlone + " of salt.");
    for (const auto& [n, said] : std::vector<std::pair<std::string, std::string>>{{"1", "one"}, {"2", "two"}, {"12", "twelve"}}) {
      tally.check("one-character fraction", "Add " + n + " " + sign + " cups of flour.",
                  "Add " + said + " and " + mixed + " cups of flour.");
      tally.check("one-character fraction", "It took " + n + sign + " hours.", "It took " + said + " and " + mixed + " hours.");
    }
  }
}

TEST(EnglishGrammars, DeterminersInitialsAndSlashDatesByTheWordsAround) {
  const auto nth = [](int64_t n) { return testing::spacedWords(testing::spelledByIcu("en", n, "%spellout-ordinal")); };
  const std::vector<std::string> months = {"january", "february", "march",     "april",   "may",      "june",
                                           "july",    "august",   "september", "october", "november", "december"};
  testing::ExactTally tally("en", en::normalize);

  // A measure after any determiner and before a noun says its unit in the singular, a range and a
  // decimal too; where it was counted ("the 5 kg lost") or ends the sentence it keeps the plural.
  const std::vector<std::tuple<std::string, std::string, std::string>> units = {
      {"MB", "megabyte", "megabytes"}, {"GB", "gigabyte", "gigabytes"}, {"km", "kilometer", "kilometers"},
      {"kg", "kilogram", "kilograms"}, {"hr", "hour", "hours"},         {"ft", "foot", "feet"},
      {"mm", "millimeter", "millimeters"}, {"TB", "terabyte", "terabytes"}, {"m", "meter", "meters"}};
  const std::vector<std::pair<std::string, std::string>> amounts = {
      {"5", "five"}, {"10", "ten"}, {"2.5", "two point five"}, {"1,500", "one thousand five hundred"},
      {"5-10", "five to ten"}, {"2.5-3", "two point five to three"}, {"5 to 10", "five to ten"}};
  for (const char* det : {"the", "The", "this", "that", "these", "each",  "every", "our", "its",    "my",  "their",
                          "any", "all", "All",  "both", "some",  "which", "One",   "two", "twelve", "New", "used"}) {
    for (const auto& [key, one, many] : units) {
      for (const auto& [n, said] : amounts) {
        const std::string d = det;
        tally.check("measure after a determiner", "We kept " + d + " " + n + " " + key + " limit.",
                    "We kept " + d + " " + said + " " + one + " limit.");
        tally.check("measure after a determiner", d + " " + n + " " + key + " plan is gone", d + " " + said + " " + one + " plan is gone");
      }
      tally.check("measure after a determiner", "I lost " + std::string(det) + " 5 " + key + ".",
                  "I lost " + std::string(det) + " five " + many + ".");
      tally.check("measure after a determiner", std::string(det) + " 5 " + key + " we lost", std::string(det) + " five " + many + " we lost");
      tally.check("measure after a determiner", std::string(det) + " 5 " + key + " added", std::string(det) + " five " + many + " added");
    }
  }

  // Initials with dots are said as one word before a noun, a comma or at the end, where the last
  // dot ends the sentence too; written without dots they stay.
  for (const auto& [written, said] : std::vector<std::pair<std::string, std::string>>{
           {"U.S.", "US"}, {"U.K.", "UK"}, {"D.C.", "DC"}, {"U.S.A.", "USA"}, {"E.U.", "EU"}, {"N.Y.", "NY"}}) {
    tally.check("initials", "The " + written + " team won.", "The " + said + " team won.");
    tally.check("initials", "We met in " + written + ", then left.", "We met in " + said + ", then left.");
    tally.check("initials", "She lives in the " + written, "She lives in the " + said + ".");
    tally.check("initials", "Offices in Washington, " + written + "; more soon", "Offices in Washington, " + said + "; more soon");
  }
  for (const char* kept : {"He lives in Washington, DC.", "Washington DC is big", "the DC office"}) tally.check("initials", kept, kept);

  // After a word that sets a time a month and a day are a date, however small the day; before
  // "of" or a measure they are a part, and after a change "by" says how much.
  for (int m = 1; m <= 12; ++m) {
    for (int d = 1; d <= 12; d += 2) {
      const std::string md = std::to_string(m) + "/" + std::to_string(d);
      const std::string said = months[static_cast<size_t>(m - 1)] + " " + nth(d);
      for (const char* cue : {"on", "before", "after", "since", "through"}) {
        tally.check("slash date by its word", std::string("Ship it ") + cue + " " + md + ".", std::string("Ship it ") + cue + " " + said + ".");
      }
      tally.check("slash date by its word", "Send the draft by " + md + " please", "Send the draft by " + said + " please");
      tally.check("slash date by its word", "By " + md + " we ship.", "By " + said + " we ship.");
      tally.check("slash date by its word", "It is due by " + md + ".", "It is due by " + said + ".");
    }
  }
  const std::vector<std::pair<std::string, std::string>> parts = {
      {"1/3", "one third"}, {"3/4", "three quarters"}, {"2/3", "two thirds"}, {"1/2", "one half"}, {"5/8", "five eighths"}};
  for (const auto& [f, said] : parts) {
    for (const char* cue : {"on", "after", "since"}) {
      tally.check("slash date by its word", std::string("We spent ") + cue + " " + f + " of the days.",
                  std::string("We spent ") + cue + " " + said + " of the days.");
    }
    for (const char* change : {"fell", "grew", "rose", "increased", "reduced", "cut", "divide", "multiplied", "up"}) {
      tally.check("slash date by its word", std::string("Costs ") + change + " by " + f + ".",
                  std::string("Costs ") + change + " by " + said + ".");
    }
    tally.check("slash date by its word", "Use " + f + " alone", "Use " + said + " alone");
  }
  // A house number of five digits is said as one of four is: the first three as a number, then
  // the last two; whole hundreds and thousands whole.
  for (const auto& [number, said] : std::vector<std::pair<std::string, std::string>>{
           {"10000", "ten thousand"}, {"12345", "one hundred twenty three forty five"},
           {"12305", "one hundred twenty three zero five"}, {"20500", "two hundred five hundred"},
           {"47000", "forty seven thousand"}, {"99999", "nine hundred ninety nine ninety nine"}}) {
    for (const auto& [street, streetSaid] : std::vector<std::pair<std::string, std::string>>{
             {"Lake Rd", "Lake Road"}, {"N Main St", "North Main Street"}, {"W 3rd Ave", "West third Avenue"},
             {"Oak blvd", "Oak Boulevard"}}) {
      tally.check("five digit house", number + " " + street, said + " " + streetSaid);
      tally.check("five digit house", number + " " + street + ", Dallas, TX 75201",
                  said + " " + streetSaid + ", Dallas, Texas seven five two zero one");
    }
  }
  tally.check("five digit house", "We sold 12345 units", "We sold twelve thousand three hundred and forty five units");

  // Marks over the most they can be after a score: "out of".
  for (const auto& [marks, said] : std::vector<std::pair<std::string, std::string>>{
           {"10/20", "ten out of twenty"}, {"4/5", "four out of five"}, {"87/100", "eighty seven out of one hundred"},
           {"9/10", "nine out of ten"}, {"0/3", "zero out of three"}}) {
    for (const char* cue : {"scored", "rated", "got"}) {
      tally.check("score out of", std::string("She ") + cue + " " + marks + " on it.", std::string("She ") + cue + " " + said + " on it.");
    }
    tally.check("score out of", "Score: " + marks, "Score: " + said);
  }
}

TEST(EnglishGrammars, PowersOfTenPressuresBookNumbersAndCitations) {
  testing::ExactTally tally("en", en::normalize);
  const auto nth = [](int64_t n) { return testing::spacedWords(testing::spelledByIcu("en", n, "%spellout-ordinal")); };
  const auto said = [](int64_t n) { return testing::spacedWords(testing::spelledByIcu("en", n, "%spellout-numbering")); };

  // A number times a power of ten with raised digits: "times ten to the" and the power's ordinal.
  const std::vector<std::string> raised = {"\u2070", "\u00b9", "\u00b2", "\u00b3", "\u2074",
                                           "\u2075", "\u2076", "\u2077", "\u2078", "\u2079"};
  for (int power : {1, 3, 8, 12, 19, 23, 31}) {
    std::string written;
    for (char c : std::to_string(power)) written += raised[static_cast<size_t>(c - '0')];
    for (const auto& [mantissa, mantissaSaid] : std::vector<std::pair<std::string, std::string>>{
             {"6.022", "six point zero two two"}, {"3", "three"}, {"1.6", "one point six"}}) {
      for (const char* times : {" \u00d7 ", "\u00d7", " x "}) {
        tally.check("power of ten", "It is about " + mantissa + times + "10" + written + ".",
                    "It is about " + mantissaSaid + " times ten to the " + nth(power) + ".");
      }
      tally.check("power of ten", "A speed of " + mantissa + " \u00d7 10\u207b" + written + " m/s here",
                  "A speed of " + mantissaSaid + " times ten to the minus " + nth(power) + " meters per second here");
    }
  }

  // A pressure reading: one number over another, each said as a year is.
  for (const auto& [reading, readingSaid] : std::vector<std::pair<std::string, std::string>>{
           {"128/82", "one twenty eight over eighty two"}, {"105/70", "one oh five over seventy"},
           {"140/90", "one forty over ninety"}, {"90/60", "ninety over sixty"}, {"210/115", "two ten over one fifteen"}}) {
    tally.check("pressure", "Her blood pressure was " + reading + " at the follow-up.",
                "Her blood pressure was " + readingSaid + " at the follow-up.");
    tally.check("pressure", "BP: " + reading + " mmHg", "BP: " + readingSaid + " millimeters of mercury");
  }

  // A book number's digits one by one, without its hyphens.
  for (const std::string isbn : {"978-81-267-0871-5", "0-306-40615-2", "9780306406157", "3-16-148410-X"}) {
    std::string digits;
    for (char c : isbn) {
      if (c == '-') continue;
      digits += (digits.empty() ? "" : " ") + (c == 'X' ? std::string("X") : said(c - '0'));
    }
    tally.check("book number", "ISBN " + isbn, "ISBN " + digits);
    tally.check("book number", "See ISBN: " + isbn + ".", "See ISBN: " + digits + ".");
  }

  // A citation's abbreviation before its number is said whole; "no." only after what is numbered.
  for (const auto& [abbreviation, word] : std::vector<std::pair<std::string, std::string>>{{"p.", "page"},
                                                                                           {"vol.", "volume"},
                                                                                           {"fig.", "figure"},
                                                                                           {"ch.", "chapter"},
                                                                                           {"eq.", "equation"},
                                                                                           {"cal.", "caliber"}}) {
    tally.check("citation", "(Lee, 2021, " + abbreviation + " 8) agrees.", "(Lee, twenty twenty one, " + word + " eight) agrees.");
    tally.check("citation", "See " + abbreviation + " 12 for it", "See " + word + " twelve for it");
  }
  tally.check("citation", "See pp. 45\u201367.", "See pages forty five to sixty seven.");
  // A watch's movement; after its number "cal." stays the calorie.
  tally.check("citation", "The Omega Cal. 8500 is serviced.",
              "The Omega caliber eight thousand five hundred is serviced.");
  tally.check("citation", "It has 90 cal. per bar.", "It has ninety calories per bar.");
  tally.check("citation", "(Brown, 2003, pp. 12\u201314)", "(Brown, two thousand three, pages twelve to fourteen)");
  for (const char* numbered : {"Invoice", "order", "Ticket", "account", "Set", "bus", "Catalogue", "track", "Kit", "route"}) {
    tally.check("citation", std::string(numbered) + " no. 55 is open.", std::string(numbered) + " number fifty five is open.");
  }
  // After a word that "no" answers, the answer ends its sentence.
  for (const char* kept : {"Say no. 5 people came.", "The answer is no.", "I said no. Then I left.", "He said no. 5 came.",
                           "Was it yes or no. 3 votes", "They voted no. 12 abstained.", "She just replied no. 4 of us left."}) {
    const std::string got = en::normalize(kept);
    tally.check("citation", kept, got.find("number") == std::string::npos ? got : std::string(kept));
  }
}

}  // namespace english_test
}  // namespace
}  // namespace normwright::grammar
