#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "normwright/grammar/grammar_set.h"
#include "normwright/grammar/tests/pair_shapes.h"
#include "normwright/grammar/tests/said_numbers.h"
#include "normwright/grammar/tests/spelled_numbers.h"
#include "normwright/grammar/tests/variant_tally.h"

namespace normwright::grammar {
namespace {
namespace hindi_pairs_test {

using testing::hindi::words;

const char* const kDigit[] = {"शून्य", "एक", "दो", "तीन", "चार", "पाँच", "छह", "सात", "आठ", "नौ"};
const char* const kMonths[] = {"जनवरी", "फ़रवरी", "मार्च", "अप्रैल", "मई", "जून",
                               "जुलाई", "अगस्त", "सितंबर", "अक्टूबर", "नवंबर", "दिसंबर"};

std::string oneByOne(const std::string& text) {
  std::string out;
  for (char c : text) out += (out.empty() ? "" : " ") + std::string(kDigit[c - '0']);
  return out;
}
// A year: in hundreds where its hundreds digit is not zero ("उन्नीस सौ नब्बे"), else as a number.
std::string yearWords(int64_t y) {
  if (y / 100 % 10 == 0) return words(y);
  return words(y / 100) + " सौ" + (y % 100 ? " " + words(y % 100) : "");
}

// Where a pair stands: first, after an unrelated word, after a word that names what it is, before
// a postposition-free verb or the danda.
const std::vector<std::pair<std::string, std::string>> kFrames = {
    {"", " लिखा है।"}, {"पैंट का साइज़ ", " है।"}, {"डिब्बा ", " आया।"}, {"पाइप ", " का चाहिए।"}, {"लेबल पर ", " छपा है।"}};

// Two numbers joined by a slash are so many बटा so many, whatever they are; a hyphen before a
// shorter number is no range; two groups of four digits are a code; a zero-led month before a year
// is a month and a year; a zero-led group before a point is a code's.
TEST(HindiPairs, NumbersNoRangeOrDateFits) {
  testing::ExactTally tally("hi", hi::normalize);
  testing::CasePicker pick{977};
  int at = 0;
  const auto frame = [&]() -> const std::pair<std::string, std::string>& { return kFrames[static_cast<size_t>(at++) % kFrames.size()]; };
  for (const auto& p : testing::unmeantSlashPairs(pick, 40)) {
    const auto& [before, after] = frame();
    tally.check("slash pair", before + p.written + after, before + words(p.first) + " बटा " + words(p.second) + after);
  }
  for (const auto& p : testing::fallingHyphenPairs(pick, 40)) {
    // A number read whole, not in a range's shape; one as long may still join a range here.
    if (p.first >= 10000 || std::to_string(p.second).size() == std::to_string(p.first).size()) continue;
    const auto& [before, after] = frame();
    tally.check("hyphen pair", before + p.written + after, before + words(p.first) + "-" + words(p.second) + after);
  }
  for (const auto& p : testing::fourAndFour(pick, 24)) {
    const auto& [before, after] = frame();
    tally.check("four and four", before + p.written + after,
                before + oneByOne(std::to_string(p.first)) + " " + oneByOne(std::to_string(p.second)) + after);
  }
  for (const auto& p : testing::monthsAndYears(pick, 24)) {
    const std::string said = std::string(kMonths[p.first - 1]) + " " + (p.second >= 1000 ? yearWords(p.second) : words(p.second));
    tally.check("month year", "यह दवा " + p.written + " तक चलेगी।", "यह दवा " + said + " तक चलेगी।");
  }
  for (int i = 0; i < 16; ++i) {
    const std::string head = "0" + std::to_string(pick(100, 999)), tail = std::to_string(pick(10, 99));
    const auto& [before, after] = frame();
    tally.check("zero-led code", before + head + "." + tail + after, before + oneByOne(head) + " दशमलव " + oneByOne(tail) + after);
    const std::string code = std::to_string(pick(1000, 9999));
    tally.check("zero-led code", "इस माल का HS कोड " + code + "." + tail + " है।",
                "इस माल का एच एस कोड " + oneByOne(code) + " दशमलव " + oneByOne(tail) + " है।");
  }
  for (int i = 0; i < 16; ++i) {
    const int a = pick(1, 9), b = pick(10, 99);
    tally.check("ratio", "यह मॉडल " + std::to_string(a) + ":" + std::to_string(b) + " स्केल पर बना है।",
                "यह मॉडल " + words(a) + " अनुपात " + words(b) + " स्केल पर बना है।");
    tally.check("ratio", "पानी और कॉफ़ी का " + std::to_string(a) + ":" + std::to_string(b) + " का अनुपात रखें।",
                "पानी और कॉफ़ी का " + words(a) + " अनुपात " + words(b) + " का अनुपात रखें।");
    // After its word, at the start or end of a sentence and before a mark.
    for (const char* cue : {"रेशियो", "रेश्यो", "मिक्स", "मिश्रण", "अनुपात", "स्केल"}) {
      tally.check("ratio", std::string("कॉफ़ी का ") + cue + " " + std::to_string(a) + ":" + std::to_string(b) + "।",
                  std::string("कॉफ़ी का ") + cue + " " + words(a) + " अनुपात " + words(b) + "।");
      tally.check("ratio", std::string(cue) + ": " + std::to_string(a) + ":" + std::to_string(b) + ", फिर",
                  std::string(cue) + ": " + words(a) + " अनुपात " + words(b) + ", फिर");
    }
  }
  // What stays: ranges that rise, spans of years, dates, scores, clock times.
  for (int i = 0; i < 12; ++i) {
    const int a = pick(1, 9), b = pick(10, 59), y = pick(1950, 2090);
    tally.check("stays", std::to_string(a) + "-" + std::to_string(b) + " मिनट लगेंगे।", words(a) + " से " + words(b) + " मिनट लगेंगे।");
    tally.check("stays", "यह " + std::to_string(y) + "-" + std::to_string(y + a) + " में बना।",
                "यह " + yearWords(y) + " से " + yearWords(y + a) + " में बना।");
    // Before "बजे" and a verb, पर (a quarter of the dial is said as the hour is).
    const bool quarter = b == 15 || b == 30 || b == 45;
    tally.check("stays", "बैठक " + std::to_string(a) + ":" + std::to_string(b) + " बजे" + (quarter ? " से" : "") + " होगी।",
                "बैठक " + words(a) + " बजकर " + words(b) + " मिनट " + (quarter ? "से " : "पर ") + "होगी।");
  }
  for (const auto& [written, spoken] : std::vector<std::pair<std::string, std::string>>{
           {"3/4 कप चीनी डालें।", "तीन बटा चार कप चीनी डालें।"},
           {"12/03/2025 को", "बारह मार्च दो हज़ार पच्चीस को"},
           {"यह दवा 09/2026 तक चलेगी।", "यह दवा सितंबर दो हज़ार छब्बीस तक चलेगी।"},
           {"पेज 102-554 देखें।", "पेज एक सौ दो से पाँच सौ चौवन देखें।"},
           {"12–3 मतों से प्रस्ताव पास हुआ।", "बारह के मुक़ाबले तीन मतों से प्रस्ताव पास हुआ।"},
           {"पिन 1234 है।", "पिन एक दो तीन चार है।"}}) {
    tally.check("stays", written, spoken);
  }
}

// A slash pair above one beside a word of betting is odds, "बटा" between; a day and a month before
// "को" stay a date.
// A number hyphened to itself is so many each: said twice with the hyphen, before a noun, a unit
// or a postposition ("20-20 मिनट" बीस-बीस मिनट), where a range would say से; unequal pairs stay
// ranges.
TEST(HindiPairs, NumberHyphenedToItselfIsEach) {
  testing::ExactTally tally("hi", hi::normalize);
  testing::CasePicker pick{2020};
  const std::vector<std::string> after = {" मिनट की सैर",   " रुपये मिले।",    " खिलाड़ी", " किलो चावल दिए",
                                          " गोलियाँ दिन में", " से बराबर रहा", " लोग आए"};
  for (int i = 0; i < 28; ++i) {
    const int64_t v = i % 3 == 0 ? pick(1, 12) : pick(13, 999);
    const std::string w = std::to_string(v), rest = after[static_cast<size_t>(i) % after.size()];
    tally.check("each", "सबको " + w + "-" + w + rest, "सबको " + words(v) + "-" + words(v) + rest);
    if (i % 4 == 0) tally.check("each", w + "-" + w + rest, words(v) + "-" + words(v) + rest);
  }
  tally.check("range", "रोज़ 20-25 मिनट की सैर", "रोज़ बीस से पच्चीस मिनट की सैर");
  tally.check("range", "5-10 किलो चावल", "पाँच से दस किलो चावल");
}

TEST(HindiPairs, OddsBesideAWordOfBetting) {
  testing::ExactTally tally("hi", hi::normalize);
  testing::CasePicker pick{1416};
  const std::vector<std::pair<std::string, std::string>> frames = {
      {"‘सुल्तान’ पर ", " का भाव चल रहा है।"}, {"‘राजधानी’ ", " पर फ़ेवरेट थी।"}, {"ऑड्स ", " थे।"}, {"घोड़े का भाव ", " रहा।"}};
  const std::vector<std::string> months = {"जनवरी", "फ़रवरी", "मार्च", "अप्रैल", "मई", "जून", "जुलाई", "अगस्त", "सितंबर", "अक्टूबर"};
  for (int i = 0; i < 48; ++i) {
    const int d = pick(1, 10), n = pick(d + 1, 40);
    const auto& [before, after] = frames[static_cast<size_t>(i) % frames.size()];
    tally.check("odds", before + std::to_string(n) + "/" + std::to_string(d) + after, before + words(n) + " बटा " + words(d) + after);
    if (n <= 28) {
      tally.check("date", "वह " + std::to_string(n) + "/" + std::to_string(d) + " को आया।",
                  "वह " + words(n) + " " + months[static_cast<size_t>(d - 1)] + " को आया।");
    }
  }
}

// A decimal on either side of a slash before a unit is the one value or the other (या); a fraction
// of a unit stays a fraction.
TEST(HindiPairs, DecimalPairsOfAUnit) {
  testing::ExactTally tally("hi", hi::normalize);
  testing::CasePicker pick{246};
  const std::vector<std::pair<std::string, std::string>> units = {
      {"GHz", "गीगाहर्ट्ज़"}, {"mm", "मिलीमीटर"}, {"kg", "किलोग्राम"}, {"km", "किलोमीटर"}};
  for (int i = 0; i < 32; ++i) {
    const auto& [unit, said] = units[static_cast<size_t>(i) % units.size()];
    const int a = pick(1, 99), t = pick(1, 9), b = pick(2, 99), num = pick(1, 9), den = pick(2, 9);
    const std::string dec = std::to_string(a) + "." + std::to_string(t), decSaid = words(a) + " दशमलव " + words(t);
    tally.check("decimal pair", dec + "/" + std::to_string(b) + " " + unit + " बैंड", decSaid + " या " + words(b) + " " + said + " बैंड");
    tally.check("decimal pair", std::to_string(b) + "/" + dec + " " + unit, words(b) + " या " + decSaid + " " + said);
    tally.check("fraction", std::to_string(num) + "/" + std::to_string(den) + " " + unit,
                words(num) + " बटा " + words(den) + " " + said);
  }
}

// A decimal at either end of a range with a hyphen or an en dash before a unit, a noun or a word
// of scale is a range (से), its point said दशमलव; a pair falling below one is a score's.
TEST(HindiPairs, RangesWithADecimalEnd) {
  testing::ExactTally tally("hi", hi::normalize);
  testing::CasePicker pick{152};
  const std::vector<std::pair<std::string, std::string>> after = {{" फ़ुट बर्फ़ जमी है।", " फ़ुट बर्फ़ जमी है।"},
                                                                  {" kg आटा", " किलोग्राम आटा"},
                                                                  {" घंटे लगेंगे", " घंटे लगेंगे"},
                                                                  {" लाख रुपये", " लाख रुपये"},
                                                                  {" मीटर", " मीटर"},
                                                                  {" करोड़ का बजट", " करोड़ का बजट"}};
  const std::vector<std::string> dashes = {"-", "\u2013"};
  for (int i = 0; i < 36; ++i) {
    const int a = pick(0, 20), t = pick(1, 9), b = a + pick(1, 20), u = pick(1, 9);
    const std::string low = std::to_string(a) + "." + std::to_string(t), lowSaid = words(a) + " दशमलव " + words(t);
    const std::string high = std::to_string(b) + "." + std::to_string(u), highSaid = words(b) + " दशमलव " + words(u);
    const auto& [rest, restSaid] = after[static_cast<size_t>(i) % after.size()];
    const std::string& dash = dashes[static_cast<size_t>(i) % dashes.size()];
    tally.check("decimal range", "लगभग " + low + dash + std::to_string(b) + rest,
                "लगभग " + lowSaid + " से " + words(b) + restSaid);
    tally.check("decimal range", low + dash + high + rest, lowSaid + " से " + highSaid + restSaid);
    if (a > 0)
      tally.check("decimal range", std::to_string(a) + dash + high + rest, words(a) + " से " + highSaid + restSaid);
    // An amount's sign once before the two, a scale after them: the scale and the currency after
    // the second.
    const std::string scale = i % 2 ? "लाख" : "करोड़";
    const bool rupees = i % 3 != 0;
    const std::string sign = rupees ? "₹" : "$", currency = rupees ? "रुपए" : "डॉलर";
    if (a > 0) {
      tally.check("amount range", "बजट " + sign + std::to_string(a) + dash + std::to_string(b) + " " + scale + " है।",
                  "बजट " + words(a) + " से " + words(b) + " " + scale + " " + currency + " है।");
    }
    tally.check("amount range", "बजट " + sign + low + dash + high + " " + scale + " है।",
                "बजट " + lowSaid + " से " + highSaid + " " + scale + " " + currency + " है।");
  }
  tally.check("whole range", "2–3 लाख रुपये", "दो से तीन लाख रुपये");
  tally.check("whole range", "10-15 हज़ार लोग", "दस से पंद्रह हज़ार लोग");
  tally.check("stays", "स्कोर 1.5-0.5 रहा", "स्कोर एक दशमलव पाँच-शून्य दशमलव पाँच रहा");
}

// A range before a unit counted per another ("18-20 km/l", "80–120 mg/dl") or an amount's range for
// one unit ("₹40-50/kg", "₹500–800/दिन") is from the one to the other, said with से and प्रति; the
// same measure or amount alone and a range without the slash stay.
TEST(HindiPairs, RangesPerAUnit) {
  testing::ExactTally tally("hi", hi::normalize);
  testing::CasePicker pick{733};
  const std::vector<std::pair<std::string, std::string>> perUnits = {{"km/l", "किलोमीटर प्रति लीटर"},
                                                                     {"mg/dl", "मिलीग्राम प्रति डेसीलीटर"},
                                                                     {"L/min", "लीटर प्रति मिनट"},
                                                                     {"kg/m²", "किलोग्राम प्रति वर्ग मीटर"},
                                                                     {"ml/घंटा", "मिलीलीटर प्रति घंटा"}};
  const std::vector<std::pair<std::string, std::string>> prices = {
      {"kg", "किलोग्राम"}, {"किलो", "किलो"}, {"दिन", "दिन"}, {"माह", "माह"}, {"पीस", "पीस"}};
  const std::vector<std::string> dashes = {"-", "\u2013"};
  for (int i = 0; i < 30; ++i) {
    const int a = pick(1, 200), b = a + pick(1, 200);
    const std::string& dash = dashes[static_cast<size_t>(i) % dashes.size()];
    const auto& [unit, unitSaid] = perUnits[static_cast<size_t>(i) % perUnits.size()];
    const std::string gap = i % 3 ? " " : "";
    tally.check("measure", "औसत " + std::to_string(a) + dash + std::to_string(b) + gap + unit + " है।",
                "औसत " + words(a) + " से " + words(b) + " " + unitSaid + " है।");
    tally.check("measure alone", "औसत " + std::to_string(a) + gap + unit + " है।",
                "औसत " + words(a) + " " + unitSaid + " है।");
    const auto& [per, perSaid] = prices[static_cast<size_t>(i) % prices.size()];
    tally.check("amount", "दाम ₹" + std::to_string(a) + dash + std::to_string(b) + "/" + per + " है।",
                "दाम " + words(a) + " से " + words(b) + " रुपए प्रति " + perSaid + " है।");
    tally.check("amount alone", "दाम ₹" + std::to_string(a) + "/" + per + " है।",
                "दाम " + words(a) + " रुपए प्रति " + perSaid + " है।");
    tally.check("stays", "दाम ₹" + std::to_string(a) + dash + std::to_string(b) + " है।",
                "दाम " + words(a) + " से " + words(b) + " रुपए है।");
  }
}

// From a span to a span, each with its word ("6 माह–2 साल", "3 दिन - 2 हफ़्ते"), is a range said with
// से, either dash glued or spaced; a span alone stays.
TEST(HindiPairs, RangesFromASpanToASpan) {
  testing::ExactTally tally("hi", hi::normalize);
  testing::CasePicker pick{811};
  const std::vector<std::string> spanWords = {"दिन", "हफ़्ते", "सप्ताह", "माह", "महीने", "साल", "वर्ष", "घंटे", "मिनट"};
  const std::vector<std::string> dashes = {"\u2013", "-", " \u2013 ", " - "};
  const std::vector<std::pair<std::string, std::string>> frames = {
      {"बच्चे की उम्र ", " होनी चाहिए।"}, {"इलाज ", " चलेगा।"}, {"अवधि: ", "।"}, {"", ", फिर जाँच।"}};
  for (int i = 0; i < 32; ++i) {
    const int a = pick(1, 30), b = pick(1, 30);
    const std::string& w1 = spanWords[static_cast<size_t>(pick(0, 8))];
    const std::string& w2 = spanWords[static_cast<size_t>(pick(0, 8))];
    const auto& [before, after] = frames[static_cast<size_t>(i) % frames.size()];
    tally.check("spans",
                before + std::to_string(a) + " " + w1 + dashes[static_cast<size_t>(i) % dashes.size()] +
                    std::to_string(b) + " " + w2 + after,
                before + words(a) + " " + w1 + " से " + words(b) + " " + w2 + after);
    tally.check("span alone", before + std::to_string(a) + " " + w1 + after, before + words(a) + " " + w1 + after);
  }
}

// A blood pressure's two readings before their unit ("120/80 mmHg") are said with बटा, as they
// are without it.
TEST(HindiPairs, BloodPressureBeforeItsUnit) {
  testing::ExactTally tally("hi", hi::normalize);
  testing::CasePicker pick{823};
  for (int i = 0; i < 24; ++i) {
    const int high = pick(90, 200), low = pick(50, 130);
    const std::string pair = std::to_string(high) + "/" + std::to_string(low),
                      said = words(high) + " बटा " + words(low);
    tally.check("with unit", "ब्लड प्रेशर " + pair + (i % 2 ? " mmHg" : "mmHg") + " था।",
                "ब्लड प्रेशर " + said + " मिलीमीटर पारा था।");
    tally.check("without unit", "BP " + pair + " है।", "बी पी " + said + " है।");
  }
}

// "12 दिन/11 रात", "2 वयस्क/1 बच्चा": two counts with their nouns a slash apart, both numbers read;
// "दिन/रात" without numbers and a rate per a unit stay.
TEST(HindiPairs, CountsOfNounsASlashApart) {
  testing::ExactTally tally("hi", hi::normalize);
  testing::CasePicker pick{2561};
  const std::vector<std::pair<std::string, std::string>> nouns = {{"दिन", "रात"}, {"नाइट्स", "दिन"},  {"वयस्क", "बच्चे"},
                                                                  {"दिन", "रातें"}, {"पुरुष", "महिलाएँ"}, {"कमरे", "बेड"}};
  const std::vector<std::pair<std::string, std::string>> frames = {
      {"", " का पैकेज।"}, {"टूर: ", ", खाना शामिल।"}, {"बुकिंग ", " के लिए है"}, {"कुल ", "।"}};
  for (int i = 0; i < 36; ++i) {
    const auto& [first, second] = nouns[static_cast<size_t>(i) % nouns.size()];
    const auto& [before, after] = frames[static_cast<size_t>(i) % frames.size()];
    const int a = pick(1, 30), b = pick(1, 30);
    tally.check("counts", before + std::to_string(a) + " " + first + "/" + std::to_string(b) + " " + second + after,
                before + words(a) + " " + first + "/" + words(b) + " " + second + after);
  }
  tally.check("stays", "वह दिन/रात काम करता है।", "वह दिन/रात काम करता है।");
  tally.check("stays", "12 लीटर/मिनट बहता है।", "बारह लीटर प्रति मिनट बहता है।");
}

// A year or a span of years alone in brackets ("(1835)", "(1869–1948)") is said as a year, in
// hundreds; a year of the two thousands reads as the number it is, and a number beside other
// words in the brackets stays a number.
TEST(HindiPairs, YearsAloneInBrackets) {
  testing::ExactTally tally("hi", hi::normalize);
  testing::CasePicker pick{1835};
  const std::vector<std::pair<std::string, std::string>> frames = {
      {"पुराना सिक्का (", ") अब भी मिलता है।"}, {"महात्मा गांधी (", ") ने कहा"}, {"यह किताब (", ")।"}, {"(", ")"}};
  const std::vector<std::string> dashes = {"-", "\u2013"};
  for (int i = 0; i < 32; ++i) {
    const int64_t born = pick(1100, 1950), died = born + pick(20, 49);
    const auto& [before, after] = frames[static_cast<size_t>(i) % frames.size()];
    tally.check("year", before + std::to_string(born) + after, before + yearWords(born) + after);
    tally.check("years",
                before + std::to_string(born) + dashes[static_cast<size_t>(i) % 2] + std::to_string(died) + after,
                before + yearWords(born) + " से " + yearWords(died) + after);
  }
  tally.check("stays", "कुल (1500 लोग)", "कुल (एक हज़ार पाँच सौ लोग)");
}

// Two dates joined by a dash, each with its month ("1 जून–15 जून", "3 मार्च - 10 अप्रैल 2025", the
// month first too), are from the one to the other, said with से as a range of numbers is; a date alone, days of one
// month and a range of plain numbers stay as they were.
TEST(HindiPairs, DatesJoinedByADash) {
  testing::ExactTally tally("hi", hi::normalize);
  testing::CasePicker pick{615};
  const std::vector<std::tuple<std::string, std::string, std::string>> frames = {
      {"कैंप ", ", उम्र 8–14 साल", ", उम्र आठ से चौदह साल"},
      {"", " तक मेला चलेगा।", " तक मेला चलेगा।"},
      {"यात्रा ", " के बीच होगी", " के बीच होगी"},
      {"अवधि: ", "", ""}};
  const std::vector<std::string> dashes = {"\u2013", "-", " \u2013 ", " - "};
  for (int i = 0; i < 32; ++i) {
    const int d1 = pick(1, 28), d2 = pick(1, 31), m1 = pick(0, 11), m2 = pick(0, 11);
    const int64_t year = pick(1990, 2030);
    const bool withYear = i % 3 == 1, bothYears = i % 6 == 4;
    const std::string first =
                          std::to_string(d1) + " " + kMonths[m1] + (bothYears ? " " + std::to_string(year - 1) : ""),
                      firstSaid = words(d1) + " " + kMonths[m1] + (bothYears ? " " + yearWords(year - 1) : "");
    const std::string second = std::to_string(d2) + " " + kMonths[m2] +
                               (withYear || bothYears ? " " + std::to_string(year) : ""),
                      secondSaid = words(d2) + " " + kMonths[m2] + (withYear || bothYears ? " " + yearWords(year) : "");
    const auto& frame = frames[static_cast<size_t>(i) % frames.size()];
    tally.check(
        "dates",
        std::get<0>(frame) + first + dashes[static_cast<size_t>(i) % dashes.size()] + second + std::get<1>(frame),
        std::get<0>(frame) + firstSaid + " से " + secondSaid + std::get<2>(frame));
    // The same span in numbers ("01/06/2025–15/06/2025"), and of months with their years.
    const std::string mark = i % 3 == 0 ? "/" : i % 3 == 1 ? "-" : ".";
    const auto numeric = [&](int d, int m, int64_t y) {
      return (d < 10 ? "0" : "") + std::to_string(d) + mark + (m < 9 ? "0" : "") + std::to_string(m + 1) + mark +
             std::to_string(y);
    };
    const std::string dash = dashes[static_cast<size_t>(i) % 2 ? 2 : 0];
    tally.check("numeric dates",
                std::get<0>(frame) + numeric(d1, m1, year - 1) + dash + numeric(d2, m2, year) + std::get<1>(frame),
                std::get<0>(frame) + words(d1) + " " + kMonths[m1] + " " + yearWords(year - 1) + " से " + words(d2) +
                    " " + kMonths[m2] + " " + yearWords(year) + std::get<2>(frame));
    tally.check("months",
                std::get<0>(frame) + kMonths[m1] + " " + std::to_string(year - 1) + dash + kMonths[m2] + " " +
                    std::to_string(year) + std::get<1>(frame),
                std::get<0>(frame) + kMonths[m1] + " " + yearWords(year - 1) + " से " + kMonths[m2] + " " +
                    yearWords(year) + std::get<2>(frame));
    // The month written first ("जून 1 – जुलाई 15", "दिसंबर 24–31, 2025"): each date said day first,
    // as one alone is; days of one month after it as a range of days.
    const std::string yearAfter = withYear ? ", " + std::to_string(year) : "",
                      yearSaid = withYear ? ", " + yearWords(year) : "";
    tally.check("month first",
                std::get<0>(frame) + kMonths[m1] + " " + std::to_string(d1) +
                    dashes[static_cast<size_t>(i) % dashes.size()] + kMonths[m2] + " " + std::to_string(d2) +
                    yearAfter + std::get<1>(frame),
                std::get<0>(frame) + words(d1) + " " + kMonths[m1] + " से " + words(d2) + " " + kMonths[m2] + yearSaid +
                    std::get<2>(frame));
    const int last = d1 + pick(1, 31 - d1);
    tally.check(
        "month first",
        std::get<0>(frame) + kMonths[m1] + " " + std::to_string(d1) + (i % 2 ? "-" : "–") + std::to_string(last) +
            yearAfter + std::get<1>(frame),
        std::get<0>(frame) + words(d1) + " से " + words(last) + " " + kMonths[m1] + yearSaid + std::get<2>(frame));
  }
  tally.check("days of a month", "सत्र 1–15 जून तक है", "सत्र एक से पंद्रह जून तक है");
  tally.check("date alone", "1 जून को", "एक जून को");
  tally.check("date alone", "दिसंबर 25 को", "पच्चीस दिसंबर को");
  tally.check("years", "1990–1995 में", "उन्नीस सौ नब्बे से उन्नीस सौ पंचानबे में");
  tally.check("score", "स्कोर 3-3 था", "स्कोर तीन-तीन था");
}

}  // namespace hindi_pairs_test
}  // namespace
}  // namespace normwright::grammar
