#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "normwright/grammar/grammar_set.h"
#include "normwright/grammar/tests/said_numbers.h"
#include "normwright/grammar/tests/shape_forms.h"
#include "normwright/grammar/tests/spelled_numbers.h"
#include "normwright/grammar/tests/variant_tally.h"

namespace normwright::grammar {
namespace {
namespace hindi_codes_test {

using testing::hindi::words;

const char* const kDigit[] = {"शून्य", "एक", "दो", "तीन", "चार", "पाँच", "छह", "सात", "आठ", "नौ"};

// Digits one by one; other characters left out.
std::string oneByOne(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c >= '0' && c <= '9') out += (out.empty() ? "" : " ") + std::string(kDigit[c - '0']);
  }
  return out;
}

std::string two(int v) { return (v < 10 ? "0" : "") + std::to_string(v); }

// A year: in hundreds where its hundreds digit is not zero ("उन्नीस सौ नब्बे"), else as a number.
std::string yearWords(int y) {
  if (y / 100 % 10 == 0) return words(y);
  return words(y / 100) + " सौ" + (y % 100 ? " " + words(y % 100) : "");
}

const char* const kMonth[] = {"जनवरी", "फ़रवरी", "मार्च", "अप्रैल", "मई", "जून", "जुलाई", "अगस्त", "सितंबर", "अक्टूबर", "नवंबर", "दिसंबर"};

// A group as a number, or digit by digit where it starts with a zero.
std::string asNumber(const std::string& group) { return group[0] == '0' ? oneByOne(group) : words(std::stoll(group)); }

// A number that names a thing is read as a code: hyphened groups digit by digit, slashed groups as
// numbers with बटा, letters kept as written. Beside them, ranges, fractions, dates, telephone
// numbers, versions and counts stay what they are.
TEST(HindiCodes, NumbersThatNameAThing) {
  testing::ExactTally tally("hi", hi::normalize);
  uint64_t x = 71;
  testing::CasePicker pick{71};
  const std::vector<std::string> things = {"पॉलिसी", "टिकट", "ऑर्डर", "केस", "फ़ाइल", "वाद", "खाता", "मीटर",
                                           "अनुबंध", "ट्रैकिंग", "इनवॉइस", "शिकायत", "दावा", "चालान"};
  const std::vector<std::pair<std::string, std::string>> numberWords = {
      {" नंबर", " नंबर"}, {" संख्या", " संख्या"}, {" नं.", " नंबर"}, {" क्रमांक", " क्रमांक"}, {" संख्या:", " संख्या:"}};
  for (int i = 0; i < 40; ++i) {
    const std::string& thing = things[static_cast<size_t>(i) % things.size()];
    const auto& [written, spoken] = numberWords[static_cast<size_t>(pick(0, static_cast<int>(numberWords.size()) - 1))];
    const std::string head = "आपका " + thing + written + " ", said = "आपका " + thing + spoken + " ";
    // Two hyphened groups, and three or more.
    std::string a = testing::randomDigits(x, 3, 5), b = testing::randomDigits(x, 2, 5), c = testing::randomDigits(x, 2, 4);
    if (a[0] == '0') a[0] = '4';
    tally.check("hyphened", head + a + "-" + b + " है।", said + oneByOne(a + b) + " है।");
    tally.check("hyphened", head + a + "-" + b + "-" + c + " है।", said + oneByOne(a + b + c) + " है।");
    // Slashed: a year and a sequence with zeros before it, a number and a year.
    const std::string seq = "0" + testing::randomDigits(x, 2, 4);
    const int year = pick(1990, 2030), n = pick(100, 999);
    tally.check("slashed", head + std::to_string(year) + "/" + seq + " है।",
                said + words(year) + " बटा " + asNumber(seq) + " है।");
    tally.check("slashed", head + std::to_string(n) + "/" + std::to_string(year % 100 + 10) + " है।",
                said + words(n) + " बटा " + words(year % 100 + 10) + " है।");
    // Letters and digits: the capitals by their names, the digits one by one.
    const std::string d = testing::randomDigits(x, 5, 11);
    tally.check("letters", head + "EZ" + d + "IN है।", said + "ई ज़ेड " + oneByOne(d) + " आई एन है।");
    const std::string e = testing::randomDigits(x, 3, 5);
    tally.check("letters", head + "HX-" + a + "-" + e + " है।", said + "एच एक्स " + oneByOne(a + e) + " है।");
    // Spaced groups of capitals and digits, a parcel's number: each character said.
    const std::string ups = "1Z " + testing::randomDigits(x, 3, 3) + " AA" + testing::randomDigits(x, 1, 1) + " " +
                            testing::randomDigits(x, 2, 2) + " " + testing::randomDigits(x, 4, 4) + " " + testing::randomDigits(x, 4, 4);
    std::string upsSaid;
    for (char ch : ups) {
      if (ch == ' ') continue;
      const std::string one = ch == 'Z' ? "ज़ेड" : ch == 'A' ? "ए" : kDigit[ch - '0'];
      upsSaid += (upsSaid.empty() ? "" : " ") + one;
    }
    tally.check("letters", head + ups + " है।", said + upsSaid + " है।");
    // A lone capital: glued to five digits or more, each said; hyphened to one or two, a number.
    tally.check("letters", "पासपोर्ट संख्या Z" + d + " है।", "पासपोर्ट संख्या ज़ेड " + oneByOne(d) + " है।");
    const int shelf = pick(1, 99);
    tally.check("letters", "शेल्फ़ B-" + std::to_string(shelf) + " पर रखें।", "शेल्फ़ बी " + words(shelf) + " पर रखें।");
    // Alone: three hyphened groups, and a year slashed to a zero-led sequence.
    tally.check("alone", "संदर्भ के लिए " + a + "-" + b + "-" + c + " देखें।", "संदर्भ के लिए " + oneByOne(a + b + c) + " देखें।");
    tally.check("alone", "रिपोर्ट " + std::to_string(year) + "/" + seq + " देखें।",
                "रिपोर्ट " + words(year) + " बटा " + asNumber(seq) + " देखें।");
  }

  // What stays: ranges (also after a word of numbers that counts), fractions, dates, telephone
  // numbers, versions, counts and years.
  for (int i = 0; i < 20; ++i) {
    const int from = pick(1, 50), to = from + pick(1, 40), year = pick(1950, 2020);
    tally.check("range", std::to_string(from) + "-" + std::to_string(to) + " मिनट", words(from) + " से " + words(to) + " मिनट");
    tally.check("range", "छात्रों की संख्या " + std::to_string(from) + "-" + std::to_string(to) + " है",
                "छात्रों की संख्या " + words(from) + " से " + words(to) + " है");
    tally.check("range", "रोल नंबर " + std::to_string(from) + "-" + std::to_string(to) + " वाले छात्र",
                "रोल नंबर " + words(from) + " से " + words(to) + " वाले छात्र");
    tally.check("range", std::to_string(year) + "–" + std::to_string(year + 5) + " तक",
                yearWords(year) + " से " + yearWords(year + 5) + " तक");
    const int num = pick(1, 9), den = pick(2, 12);
    tally.check("fraction", std::to_string(num) + "/" + std::to_string(den) + " कप", words(num) + " बटा " + words(den) + " कप");
    const int day = pick(1, 28), month = pick(1, 12);
    tally.check("date", two(day) + "-" + two(month) + "-" + std::to_string(year),
                words(day) + " " + kMonth[month - 1] + " " + yearWords(year));
    // A date after the name of a numbered thing stays a date.
    tally.check("date", "दस्तावेज़ " + two(day) + "/" + two(month) + "/" + std::to_string(year) + " तक जमा करें",
                "दस्तावेज़ " + words(day) + " " + kMonth[month - 1] + " " + yearWords(year) + " तक जमा करें");
    tally.check("date", "फ़ाइल संख्या " + two(day) + "/" + two(month) + "/" + std::to_string(year) + " तक",
                "फ़ाइल संख्या " + words(day) + " " + kMonth[month - 1] + " " + yearWords(year) + " तक");
    // A number alone after a word of numbers is a number, as it is said.
    const int claim = 10000 + pick(0, 89999);
    tally.check("count", "दावा संख्या " + std::to_string(claim) + " का निपटारा", "दावा संख्या " + words(claim) + " का निपटारा");
  }
  // A sum, an aperture, a heading and a volume in microlitres.
  for (int i = 0; i < 10; ++i) {
    const int a = pick(1, 90), b = pick(0, 30), f = pick(10, 99);
    tally.check("sum", "रैपिड में " + std::to_string(a) + "+" + std::to_string(b) + " का टाइम कंट्रोल है।",
                "रैपिड में " + words(a) + " प्लस " + words(b) + " का टाइम कंट्रोल है।");
    tally.check("aperture", "f/" + std::to_string(f / 10) + "." + std::to_string(f % 10) + " लेंस",
                "एफ " + words(f / 10) + " दशमलव " + kDigit[f % 10] + " लेंस");
    tally.check("aperture", "लेंस 85mm F/" + std::to_string(f / 10) + "; प्रिंट",
                "लेंस पचासी मिलीमीटर एफ " + words(f / 10) + "; प्रिंट");
    const std::string heading = "0" + two(b + 10);
    tally.check("heading", "जहाज़ " + heading + "° की दिशा में है", "जहाज़ " + oneByOne(heading) + " डिग्री की दिशा में है");
    tally.check("unit", std::to_string(a) + " µl बफ़र", words(a) + " माइक्रोलीटर बफ़र");
  }
  for (const auto& [kept, said] :
       std::vector<std::pair<std::string, std::string>>{{"1800-180-1551", "एक आठ शून्य शून्य एक आठ शून्य एक पाँच पाँच एक"},
                                                        {"011-2345-6789", "शून्य एक एक दो तीन चार पाँच छह सात आठ नौ"},
                                                        {"2020-21 में", "दो हज़ार बीस से इक्कीस में"},
                                                        {"संस्करण 3.10.2", "संस्करण तीन डॉट दस डॉट दो"},
                                                        {"2024-05-30", "तीस मई दो हज़ार चौबीस"},
                                                        {"लेख संख्या 370", "लेख संख्या तीन सौ सत्तर"}}) {
    tally.check("stays", kept, said);
  }
}

// Every character of a serial: capitals and digits glued in three runs or more, one of three
// digits or more, the capitals by their names and the digits one by one, no unit or number read
// inside ("5CG1234XYZ"); so are
// capitals glued to digits after the number of an order, a ticket or a booking ("BK2391"). A
// coupon's code, a flat's rooms, a paper's size and a year after capitals stay as they were.
TEST(HindiCodes, SerialsOfGluedCapitalsAndDigits) {
  testing::ExactTally tally("hi", hi::normalize);
  testing::CasePicker pick{5123};
  const auto capitals = [&](int from, int to) {
    std::string out;
    for (int k = 0, n = pick(from, to); k < n; ++k) out += static_cast<char>('A' + pick(0, 25));
    return out;
  };
  const auto digits = [&](int from, int to) {
    std::string out = std::to_string(pick(1, 9));
    for (int k = 1, n = pick(from, to); k < n; ++k) out += static_cast<char>('0' + pick(0, 9));
    return out;
  };
  const auto said = [](const std::string& code) {
    std::string out;
    for (char c : code) {
      const std::string one = c >= 'A' && c <= 'Z' ? testing::hindi::capitals(std::string(1, c)) : kDigit[c - '0'];
      out += (out.empty() ? "" : " ") + one;
    }
    return out;
  };
  const std::vector<std::pair<std::string, std::string>> frames = {{"सीरियल नंबर ", " वारंटी पोर्टल पर डालें।"},
                                                                   {"", " डालकर देखें।"},
                                                                   {"बैच ", ", एक्सपायरी अगले साल।"},
                                                                   {"पार्ट ", " मँगवाएँ।"},
                                                                   {"मॉडल ", " अच्छा है।"},
                                                                   {"कोड ", "।"}};
  for (int i = 0; i < 30; ++i) {
    // Starting with digits, or with capitals and a last run too short for a registration.
    // One run of three digits or more.
    const std::string code = i % 2 ? digits(1, 4) + capitals(1, 3) + digits(3, 5) + (i % 3 ? capitals(1, 3) : "")
                                   : capitals(1, 3) + digits(3, 5) + capitals(1, 3) + (i % 3 ? digits(1, 2) : "");
    const auto& [before, after] = frames[static_cast<size_t>(i) % frames.size()];
    tally.check("serial", before + code + after, before + said(code) + after);
  }
  const std::vector<std::string> things = {"ऑर्डर नंबर", "टिकट नं.",    "पॉलिसी संख्या",
                                           "बुकिंग कोड", "ट्रैकिंग आईडी", "शिकायत क्रमांक"};
  for (int i = 0; i < 24; ++i) {
    const std::string code = capitals(1, 4) + digits(2, 8) + (i % 4 ? "" : capitals(1, 2));
    std::string thing = things[static_cast<size_t>(i) % things.size()], thingSaid = thing;
    if (thing == "टिकट नं.") thingSaid = "टिकट नंबर";
    tally.check("after a number's word", thing + " " + code + " है।", thingSaid + " " + said(code) + " है।");
  }
  for (const auto& [kept, spoken] : std::vector<std::pair<std::string, std::string>>{
           {"कूपन कोड FEAST2500 लगाएँ।", "कूपन कोड एफ ई ए एस टी दो हज़ार पाँच सौ लगाएँ।"},
           {"यह 2BHK फ्लैट है।", "यह दो बी एच के फ्लैट है।"},
           {"A4 साइज़ का कागज़।", "ए चार साइज़ का कागज़।"},
           {"विटामिन D3 लें।", "विटामिन डी तीन लें।"},
           {"FY2024 का बजट।", "एफ वाई दो हज़ार चौबीस का बजट।"},
           {"फ्लाइट AI302 लेट है।", "फ्लाइट ए आई तीन सौ दो लेट है।"},
           {"गाड़ी का नंबर KA01MJ4567 है।", "गाड़ी का नंबर के ए शून्य एक एम जे चार पाँच छह सात है।"},
           {"150Ah की बैटरी।", "एक सौ पचास एम्पियर घंटा की बैटरी।"},
           {"चार्जर 354V49A देता है।", "चार्जर तीन सौ चौवन वोल्ट उनचास एम्पियर देता है।"}}) {
    tally.check("stays", kept, spoken);
  }
}

// A coined name of dimensions or of a network's generation says its number in English, wherever
// it stands; a resolution, a flat's rooms, a room's letter and a grade keep the Hindi number.
TEST(HindiCodes, CoinedNamesSayTheEnglishNumber) {
  testing::ExactTally tally("hi", hi::normalize);
  const std::vector<std::pair<std::string, std::string>> coined = {{"2D", "टू डी"},   {"3D", "थ्री डी"}, {"4D", "फ़ोर डी"},
                                                                   {"2G", "टू जी"},   {"3G", "थ्री जी"}, {"4G", "फ़ोर जी"},
                                                                   {"5G", "फ़ाइव जी"}};
  const std::vector<std::pair<std::string, std::string>> frames = {{"", " प्रिंटर सस्ता हुआ।"},
                                                                   {"फ़िल्म ", " में देखी।"},
                                                                   {"गाँव में ", " नहीं आता।"},
                                                                   {"हमें ", ", वाई-फ़ाई और ब्लूटूथ चाहिए।"},
                                                                   {"यह ", "।"}};
  for (const auto& [term, said] : coined) {
    for (const auto& [before, after] : frames) tally.check("coined", before + term + after, before + said + after);
  }
  for (const auto& [kept, spoken] :
       std::vector<std::pair<std::string, std::string>>{{"कमरा 3D खाली है।", "कमरा तीन डी खाली है।"},
                                                        {"गेम 4K में चलता है।", "गेम चार के में चलता है।"},
                                                        {"यह 3BHK फ्लैट है।", "यह तीन बी एच के फ्लैट है।"},
                                                        {"नमक 5g डालें।", "नमक पाँच ग्राम डालें।"}}) {
    tally.check("stays", kept, spoken);
  }
}

// A helpline's number and a short service number with a call are dialled, digit by digit; the
// same numbers counted, priced or dated stay numbers.
TEST(HindiCodes, HelplinesAndServiceNumbersDialled) {
  testing::ExactTally tally("hi", hi::normalize);
  testing::CasePicker pick{1077};
  for (int i = 0; i < 30; ++i) {
    const int length = pick(2, 4);
    std::string code = "1";
    for (int k = 0; k < length; ++k) code += static_cast<char>('0' + pick(0, 9));
    const std::string said = oneByOne(code);
    const std::string word = std::vector<std::string>{"हेल्पलाइन", "चाइल्डलाइन", "टोल-फ़्री", "हेल्पलाइन नंबर", "हेल्पलाइन नं."}[static_cast<size_t>(i) % 5];
    const std::string wordSaid = word == "हेल्पलाइन नं." ? "हेल्पलाइन नंबर" : word;
    tally.check("helpline", word + " " + code + " पर संपर्क करें।", wordSaid + " " + said + " पर संपर्क करें।");
    tally.check("helpline", "महिला " + word + ": " + code, "महिला " + wordSaid + ": " + said);
    const std::string call = std::vector<std::string>{"कॉल", "फ़ोन", "डायल", "संपर्क"}[static_cast<size_t>(i) % 4];
    tally.check("call", "आपात स्थिति में " + code + " पर " + call + " करें।", "आपात स्थिति में " + said + " पर " + call + " करें।");
    tally.check("call", "कॉल करें " + code + " पर।", "कॉल करें " + said + " पर।");
    // A toll-free number in groups is dialled whole, its last group no service number of its own.
    const std::string mid = std::to_string(pick(100, 999)), last = std::to_string(pick(1000, 1999));
    tally.check("call", "सेवा के लिए 1800-" + mid + "-" + last + " पर " + call + " करें।",
                "सेवा के लिए " + oneByOne("1800" + mid + last) + " पर " + call + " करें।");
    // Counted, priced or dated, and a number that is no short code, it stays a number.
    const int n = std::stoi(code);
    tally.check("stays", "हेल्पलाइन पर " + code + " कॉल आईं।", "हेल्पलाइन पर " + words(n) + " कॉल आईं।");
    tally.check("stays", code + " रुपये पर संपर्क करें।", words(n) + " रुपये पर संपर्क करें।");
    const int other = pick(2, 9) * 100 + pick(0, 99);
    tally.check("stays", std::to_string(other) + " पर संपर्क करें।", words(other) + " पर संपर्क करें।");
    const int hours = pick(2, 48);
    tally.check("stays", "हेल्पलाइन " + std::to_string(hours) + " घंटे खुली है।", "हेल्पलाइन " + words(hours) + " घंटे खुली है।");
  }
  tally.check("helpline", "टोल-फ़्री नंबर: 1800 11 4000", "टोल-फ़्री नंबर: " + oneByOne("1800114000"));
  // A mobile number in its two groups of five before a call is dialled whole.
  for (int i = 0; i < 12; ++i) {
    const std::string first = std::to_string(pick(6, 9)) + std::to_string(pick(1000, 9999)),
                      second = std::to_string(pick(10000, 99999));
    const std::string call = std::vector<std::string>{"कॉल", "फ़ोन", "डायल", "संपर्क"}[static_cast<size_t>(i) % 4];
    const std::string sep = i % 2 ? " " : "-";
    tally.check("call", "ऑर्डर के लिए " + first + sep + second + " पर " + call + " करें।",
                "ऑर्डर के लिए " + oneByOne(first + second) + " पर " + call + " करें।");
  }
  // A toll-free number before a call keeps its first groups, whatever its last starts with.
  for (int i = 0; i < 12; ++i) {
    const std::string prefix = i % 2 ? "1800" : "1860", middle = std::to_string(pick(100, 999)),
                      last = std::to_string(pick(1000, 9999));
    const std::string call = std::vector<std::string>{"कॉल", "फ़ोन", "डायल", "संपर्क"}[static_cast<size_t>(i) % 4];
    const std::string named = i % 3 ? "हेल्पलाइन " : "टोल-फ़्री नंबर ";
    tally.check("toll-free call", named + prefix + "-" + middle + "-" + last + " पर " + call + " करें।",
                named + oneByOne(prefix + middle + last) + " पर " + call + " करें।");
  }
}

// The hyphen after an extension's word stands for the number before it: the extension's digits are
// dialled, glued or spaced, and no minus is said; a minus before a measure stays one.
TEST(HindiCodes, ExtensionAfterAHyphen) {
  testing::ExactTally tally("hi", hi::normalize);
  testing::CasePicker pick{245};
  uint64_t x = 245;
  for (int i = 0; i < 24; ++i) {
    const std::string extension = testing::randomDigits(x, 1, 5);
    const std::string word = std::vector<std::string>{"एक्सटेंशन", "Ext", "ext"}[static_cast<size_t>(i) % 3];
    const std::string gap = pick(0, 1) ? " " : "";
    tally.check("extension", "फ़ोन: 011-23456789, " + word + gap + "-" + extension + " पर",
                "फ़ोन: " + oneByOne("01123456789") + ", " + word + " " + oneByOne(extension) + " पर");
    const int cold = pick(1, 40);
    tally.check("minus", "तापमान -" + std::to_string(cold) + " डिग्री रहा", "तापमान ऋण " + words(cold) + " डिग्री रहा");
  }
}

// A Latin capital hyphened to a Devanagari word says its name, the hyphen kept; a capital before
// digits or a Latin word stays what it was.
TEST(HindiCodes, CapitalHyphenedToAWord) {
  testing::ExactTally tally("hi", hi::normalize);
  for (char c = 'A'; c <= 'Z'; ++c) {
    const std::string letter(1, c), name = testing::hindi::capitals(letter);
    for (const char* word : {"आकार", "टर्न", "शर्ट", "रे"}) {
      tally.check("letter", letter + "-" + word + " का किचन", name + "-" + word + " का किचन");
      tally.check("letter", "यह " + letter + "-" + word + "।", "यह " + name + "-" + word + "।");
    }
    tally.check("stays", letter + "-shaped", letter + "-shaped");
  }
  tally.check("stays", "T-20 मैच", "टी बीस मैच");
  tally.check("stays", "COVID-19 के मामले", "कोविड-उन्नीस के मामले");
}

// A model's capitals hyphened to a capital glued to digits: the capitals by their names, the
// digits one by one ("PSR-E373"); a name hyphened to a number alone stays.
TEST(HindiCodes, CapitalsHyphenedToALetteredNumber) {
  testing::ExactTally tally("hi", hi::normalize);
  testing::CasePicker pick{373};
  for (int i = 0; i < 24; ++i) {
    std::string name;
    for (int k = pick(1, 3); k > 0; --k) name += static_cast<char>('A' + pick(0, 25));
    const std::string letter(1, static_cast<char>('A' + pick(0, 25)));
    const std::string digits = std::to_string(pick(1, 9999));
    tally.check("model", "कीबोर्ड Yamaha " + name + "-" + letter + digits + " का दाम",
                "कीबोर्ड Yamaha " + testing::hindi::capitals(name) + " " + testing::hindi::capitals(letter) + " " +
                    oneByOne(digits) + " का दाम");
  }
  tally.check("stays", "COVID-19 के मामले", "कोविड-उन्नीस के मामले");
}

// "GX-25V", "RX-100M": a capital glued after a model's number is a letter of the code, whatever
// unit it could name; after a plain number it stays the unit.
TEST(HindiCodes, CapitalGluedAfterAModelsNumber) {
  testing::ExactTally tally("hi", hi::normalize);
  testing::CasePicker pick{2557};
  const std::vector<std::pair<std::string, std::string>> frames = {{"गीज़र का मॉडल नंबर ", " है।"},
                                                                   {"सीरियल नंबर ", " लिखें।"},
                                                                   {"", " कैमरा महँगा है।"},
                                                                   {"नया मॉडल ", ", बढ़िया है।"},
                                                                   {"यह ", "।"},
                                                                   {"पुराना ", " और नया"}};
  for (int i = 0; i < 36; ++i) {
    std::string name;
    for (int k = pick(1, 3); k > 0; --k) name += static_cast<char>('A' + pick(0, 25));
    // The letters that are also units first: volts, watts, amperes, metres, kelvins.
    const std::string letter(1, i % 2 ? "VWAMK"[pick(0, 4)] : static_cast<char>('A' + pick(0, 25)));
    const int number = pick(1, 999);
    const auto& [before, after] = frames[static_cast<size_t>(i) % frames.size()];
    tally.check(
        "model", before + name + "-" + std::to_string(number) + letter + after,
        before + testing::hindi::capitals(name) + " " + words(number) + " " + testing::hindi::capitals(letter) + after);
  }
  for (int n : {12, 230, 440}) {
    tally.check("unit stays", std::to_string(n) + "V की सप्लाई चाहिए।", words(n) + " वोल्ट की सप्लाई चाहिए।");
    tally.check("unit stays", "मोटर " + std::to_string(n) + "W की है।", "मोटर " + words(n) + " वाट की है।");
  }
  tally.check("stays", "T-20 मैच", "टी बीस मैच");
  tally.check("stays", "टिकट INC-20931 देखें", "टिकट आई एन सी दो शून्य नौ तीन एक देखें");
}

// After a word of types, grades, classes and stages a roman numeral of two letters or more is its
// number ("टाइप II" टाइप दो); a single letter is a plug's ("टाइप X"), and elsewhere, or glued to
// more letters, the capitals are spelled as before.
TEST(HindiCodes, RomanNumeralAfterAWordOfGrades) {
  const std::vector<std::pair<std::string, std::string>> numerals = {
      {"II", "2"}, {"III", "3"}, {"IV", "4"},   {"VI", "6"},   {"VII", "7"}, {"VIII", "8"},
      {"IX", "9"}, {"XI", "11"}, {"XIV", "14"}, {"XIX", "19"}, {"XX", "20"}};
  const std::vector<std::string> grades = {"टाइप", "ग्रेड", "क्लास", "फेज़", "स्टेज", "लेवल", "श्रेणी", "चरण"};
  for (size_t i = 0; i < numerals.size() * 2; ++i) {
    const auto& [roman, value] = numerals[i % numerals.size()];
    const std::string& grade = grades[i % grades.size()];
    EXPECT_EQ(hi::normalize(grade + " " + roman + " का काम"), grade + " " + hi::normalize(value) + " का काम")
        << grade << roman;
  }
  EXPECT_EQ(hi::normalize("World War II"), "World War आई आई");
  EXPECT_EQ(hi::normalize("टाइप X चार्जर"), "टाइप एक्स चार्जर");
  EXPECT_EQ(hi::normalize("टाइप IIx चार्जर").find("दो"), std::string::npos);
  EXPECT_EQ(hi::normalize("भाग II की कहानी"), "भाग दो की कहानी");
}

// After a name a roman numeral is a king's or a pope's ordinal: the Sanskrit ordinal up to ten
// ("चार्ल्स III" चार्ल्स तृतीय), beyond it the ordinal in -वें ("लुई XIV" लुई चौदहवें); a lone I or V
// too, but not after a label's word ("मॉडल V", "ब्लॉक I") nor after Latin.
TEST(HindiCodes, RomanNumeralAfterAName) {
  const char* const sanskrit[] = {"प्रथम", "द्वितीय", "तृतीय", "चतुर्थ", "पंचम", "षष्ठ", "सप्तम", "अष्टम", "नवम", "दशम"};
  const std::vector<std::pair<std::string, int>> numerals = {
      {"I", 1},  {"II", 2},  {"III", 3},  {"IV", 4},   {"V", 5},    {"VI", 6},     {"VII", 7},   {"VIII", 8},
      {"IX", 9}, {"XI", 11}, {"XII", 12}, {"XIV", 14}, {"XVI", 16}, {"XVIII", 18}, {"XXIII", 23}};
  const std::vector<std::string> names = {"चार्ल्स", "एलिज़ाबेथ", "लुई", "हेनरी", "जॉर्ज", "बेनेडिक्ट", "पॉल", "रामसेस"};
  const std::vector<std::pair<std::string, std::string>> around = {
      {"", ""}, {"राजा ", " का शासन"}, {"पोप ", " ने कहा।"}, {"", ", फिर"}, {"महारानी ", "।"}};
  testing::ExactTally tally("hi", hi::normalize);
  for (size_t i = 0; i < numerals.size() * 3; ++i) {
    const auto& [roman, value] = numerals[i % numerals.size()];
    const std::string& name = names[i % names.size()];
    const auto& [before, after] = around[i % around.size()];
    const std::string said = value <= 10 ? sanskrit[value - 1] : words(value) + "वें";
    tally.check("regnal", before + name + " " + roman + after, before + name + " " + said + after);
  }
  tally.check("label", "मॉडल V की कीमत", "मॉडल वी की कीमत");
  tally.check("label", "ब्लॉक I में", "ब्लॉक आई में");
  tally.check("label", "टाइप X चार्जर", "टाइप एक्स चार्जर");
  EXPECT_EQ(hi::normalize("तुम और I").find("प्रथम"), std::string::npos);
  tally.check("hyphen", "यह V-आकार।", "यह वी-आकार।");
  tally.check("grade", "कक्षा XII के छात्र", "कक्षा बारह के छात्र");
  tally.check("latin", "Charles III", "Charles आई आई आई");
  EXPECT_EQ(hi::normalize("चार्ल्स IIIx").find("तृतीय"), std::string::npos);
}

// A number of three dotted parts or more that is no date is a version, never a decimal: its points
// are said डॉट. A date in points, a decimal and a version of two parts after its word stay.
TEST(HindiGrammars, VersionsOfThreePartsSayDot) {
  testing::CasePicker pick{321};
  const std::vector<std::pair<std::string, std::string>> places = {
      {"(वर्ज़न ", ")"}, {"फ़र्मवेयर ", " पर अपडेट करें।"}, {"ऐप का संस्करण ", " है"}, {"नया रिलीज़ ", "।"}};
  for (int i = 0; i < 32; ++i) {
    std::string written = std::to_string(pick(1, 20)), said = words(std::stoll(written));
    // (A middle part past twelve: "11.11.38" is a date.)
    for (int p = 0; p < 2; ++p) {
      const int v = p == 0 ? pick(13, 40) : pick(0, 40);
      written += "." + std::to_string(v);
      said += " डॉट " + words(v);
    }
    const auto& [before, after] = places[static_cast<size_t>(i) % places.size()];
    EXPECT_EQ(hi::normalize(before + written + after), before + said + after) << written;
    const int a = pick(1, 20), b = pick(1, 9);
    EXPECT_EQ(hi::normalize("कीमत " + std::to_string(a) + "." + std::to_string(b) + " लाख"),
              "कीमत " + words(a) + " दशमलव " + words(b) + " लाख");
    EXPECT_EQ(hi::normalize("Python " + std::to_string(a) + "." + std::to_string(b) + " आया"),
              "Python " + words(a) + " दशमलव " + words(b) + " आया");
  }
}

// A train's five digits after its word alone ("ट्रेन 12017") are said one by one, as with संख्या;
// fewer digits after it count hours, minutes or kilometres and stay numbers.
TEST(HindiCodes, TrainNumberAfterItsWord) {
  testing::ExactTally tally("hi", hi::normalize);
  testing::CasePicker pick{12017};
  const std::vector<std::pair<std::string, std::string>> places = {{"हरिद्वार की ट्रेन ", " सुबह छूटती है।"},
                                                                   {"ट्रेन ", " राजधानी एक्सप्रेस है"},
                                                                   {"हमारी ट्रेन ", "।"},
                                                                   {"ट्रेन ", ", प्लेटफ़ॉर्म पर"}};
  for (int i = 0; i < 24; ++i) {
    const std::string number = std::to_string(pick(10000, 99999));
    const auto& [before, after] = places[static_cast<size_t>(i) % places.size()];
    tally.check("train", before + number + after, before + oneByOne(number) + after);
    const int hours = pick(2, 48), km = pick(100, 9999);
    tally.check("stays", "ट्रेन " + std::to_string(hours) + " घंटे लेट है।", "ट्रेन " + words(hours) + " घंटे लेट है।");
    tally.check("stays", "ट्रेन " + std::to_string(km) + " किलोमीटर चलती है।", "ट्रेन " + words(km) + " किलोमीटर चलती है।");
  }
}

// Keys pressed on a telephone ("4471#", "*123#", "*#06#") are said key by key, the star and the
// number sign by their names; a number after a number sign alone ("#12") stays a number.
TEST(HindiCodes, KeypadKeys) {
  testing::CasePicker pick{4471};
  const std::vector<std::string> digits(std::begin(kDigit), std::end(kDigit));
  const std::vector<std::pair<std::string, std::string>> places = {
      {"गेट कोड ", " है।"}, {"बैलेंस के लिए ", " डायल करें"}, {"(", ")"}, {"", ""}};
  for (const auto& [written, said] : testing::keypadCases(pick, 32, digits, "स्टार", "हैश", places))
    EXPECT_EQ(hi::normalize(written), said) << written;
  EXPECT_EQ(hi::normalize("ऑर्डर #8812 आया।"), "ऑर्डर नंबर आठ हज़ार आठ सौ बारह आया।");
}

}  // namespace hindi_codes_test
}  // namespace
}  // namespace normwright::grammar
