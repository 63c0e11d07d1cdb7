#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "normwright/grammar/grammar_set.h"
#include "normwright/grammar/tests/said_numbers.h"
#include "normwright/grammar/tests/spelled_numbers.h"
#include "normwright/grammar/tests/variant_tally.h"

namespace normwright::grammar {
namespace {
namespace hindi_shapes_test {

using testing::hindi::words;

const char* const kDigit[] = {"शून्य", "एक", "दो", "तीन", "चार", "पाँच", "छह", "सात", "आठ", "नौ"};
const char* const kLetter[] = {"ए", "बी", "सी", "डी", "ई", "एफ", "जी", "एच", "आई", "जे", "के", "एल", "एम",
                               "एन", "ओ", "पी", "क्यू", "आर", "एस", "टी", "यू", "वी", "डब्ल्यू", "एक्स", "वाई", "ज़ेड"};

std::string oneByOne(const std::string& text) {
  std::string out;
  for (char c : text) out += (out.empty() ? "" : " ") + std::string(kDigit[c - '0']);
  return out;
}

// A year: in hundreds where its hundreds digit is not zero ("उन्नीस सौ नब्बे"), else as a number.
std::string yearWords(int y) {
  if (y / 100 % 10 == 0) return words(y);
  return words(y / 100) + " सौ" + (y % 100 ? " " + words(y % 100) : "");
}

// Numbers in a slash or hyphen shape that no fraction or range fits are read by what the shape
// names: grades in three groups, an article's number, codes with slashes, tax years, tyre sizes,
// shutter times, nautical miles beside the sea.
TEST(HindiShapes, NumbersReadByTheirShape) {
  testing::ExactTally tally("hi", hi::normalize);
  testing::CasePicker pick{89};
  for (int i = 0; i < 24; ++i) {
    const int a = pick(1, 40), b = pick(1, 40), c = pick(1, 40);
    tally.check("grade", "बुआई से पहले NPK " + std::to_string(a) + "-" + std::to_string(b) + "-" + std::to_string(c) + " डालें।",
                "बुआई से पहले एन पी के " + words(a) + " " + words(b) + " " + words(c) + " डालें।");
    const std::string item = std::vector<std::string>{"आइटम", "SKU", "मॉडल", "बैच"}[static_cast<size_t>(i) % 4];
    const std::string big = std::to_string(pick(3000, 9999)), small = std::to_string(pick(1, 99));
    const std::string itemSaid = item == "SKU" ? testing::hindi::capitals(item) : item;
    tally.check("item", item + " " + big + "-" + small + " गोदाम में है।", itemSaid + " " + oneByOne(big) + " " + oneByOne(small) + " गोदाम में है।");
    // Capitals (each by its name), a hyphen or a slash, and digit groups joined by slashes.
    const int letter = pick(0, 25), second = pick(0, 25);
    const std::string year = std::to_string(pick(2000, 2030)), seq = std::to_string(pick(1, 9)) + testing::randomDigits(pick.x, 2, 5);
    const bool two = i % 2;
    const std::string caps = std::string(1, static_cast<char>('A' + letter)) + (two ? std::string(1, static_cast<char>('A' + second)) : "");
    const std::string capsSaid = std::string(kLetter[letter]) + (two ? " " + std::string(kLetter[second]) : "");
    tally.check("slash code", "आवेदन संख्या " + caps + (two ? "/" : "-") + year + "/" + seq + " पर काम चल रहा है।",
                "आवेदन संख्या " + capsSaid + (two ? " स्लैश " : " ") + oneByOne(year) + " स्लैश " + oneByOne(seq) + " पर काम चल रहा है।");
  }
  for (int i = 0; i < 16; ++i) {
    int y = pick(1900, 2097);
    if ((y + 1) % 100 == 0) ++y;
    const std::string next2 = (((y + 1) % 100) < 10 ? "0" : "") + std::to_string((y + 1) % 100);
    tally.check("season", "कर वर्ष " + std::to_string(y) + "/" + next2 + " में", "कर वर्ष " + yearWords(y) + " " + words((y + 1) % 100) + " में");
    tally.check("season", "सत्र " + std::to_string(y) + "/" + std::to_string(y + 1) + " में", "सत्र " + yearWords(y) + " " + yearWords(y + 1) + " में");
    const int width = pick(13, 33) * 10 + 5, profile = pick(6, 16) * 5, rim = pick(13, 22), load = pick(75, 110);
    const std::string r = i % 2 ? " R" : "R";
    tally.check("tyre", "टायर " + std::to_string(width) + "/" + std::to_string(profile) + r + std::to_string(rim) + " " + std::to_string(load) + "V हैं।",
                "टायर " + words(width) + " बटा " + words(profile) + " आर " + words(rim) + " " + words(load) + " वी हैं।");
    const int shutter = pick(2, 4000);
    tally.check("shutter", "शटर 1/" + std::to_string(shutter) + " s पर रखें।", "शटर एक बटा " + words(shutter) + " सेकंड पर रखें।");
    const int miles = pick(2, 999);
    tally.check("nautical", "जहाज़ ने " + std::to_string(miles) + " nm की दूरी तय की।", "जहाज़ ने " + words(miles) + " समुद्री मील की दूरी तय की।");
  }
  // What stays: ranges, fractions, dates, scores, spans of years, nanometers away from the sea,
  // dates in three groups, a ticket's capitals.
  for (int i = 0; i < 12; ++i) {
    const int a = pick(1, 9), b = pick(10, 30), n = pick(2, 999), y = pick(2001, 2030);
    tally.check("stays", std::to_string(a) + "-" + std::to_string(b) + " मिनट", words(a) + " से " + words(b) + " मिनट");
    tally.check("stays", "लेज़र " + std::to_string(n) + " nm का है।", "लेज़र " + words(n) + " नैनोमीटर का है।");
    tally.check("stays", std::to_string(a) + "/" + std::to_string(b) + " हिस्सा", words(a) + " बटा " + words(b) + " हिस्सा");
    tally.check("stays", std::to_string(y) + "-" + std::to_string((y + 1) % 100 + 10) + " में",
                words(y) + " से " + words((y + 1) % 100 + 10) + " में");
  }
  for (const auto& [written, spoken] : std::vector<std::pair<std::string, std::string>>{
           {"12/03/2025 को", "बारह मार्च दो हज़ार पच्चीस को"},
           {"3-1 से जीता", "तीन-एक से जीता"},
           {"आपकी पॉलिसी संख्या HX-4471-209 है।", "आपकी पॉलिसी संख्या एच एक्स चार चार सात एक दो शून्य नौ है।"},
           {"इसपे कॉल करो 0168911-4573", "इसपे कॉल करो शून्य एक छह आठ नौ एक एक चार पाँच सात तीन"},
           {"इंजन में 10W-30 तेल डलवाएँ।", "इंजन में दस डब्ल्यू तीस तेल डलवाएँ।"}}) {
    tally.check("stays", written, spoken);
  }
}

// A long digit run after a code's capitals, a part's number with a letter, farads.
TEST(HindiShapes, CodesAfterCapitalsAndFarads) {
  testing::ExactTally tally("hi", hi::normalize);
  testing::CasePicker pick{113};
  const std::vector<std::string> names = {"PNR", "MSKU", "UAN", "TCKU", "CRN"};
  for (int i = 0; i < 20; ++i) {
    const std::string digits = std::to_string(pick(1, 9)) + testing::randomDigits(pick.x, 5, 10);
    const std::string& name = names[static_cast<size_t>(i) % names.size()];
    tally.check("after capitals", "आपका " + name + " " + digits + " है।", "आपका " + testing::hindi::capitals(name) + " " + oneByOne(digits) + " है।");
    const std::string part = std::to_string(pick(100, 9999));
    const std::string letter(1, static_cast<char>('A' + pick(0, 25)));
    tally.check("lettered", "इंजन का पार्ट नंबर " + part + "-" + letter + " है।", "इंजन का पार्ट नंबर " + oneByOne(part) + " " + letter + " है।");
    const int n = pick(2, 4700);
    const auto [unit, said] = std::vector<std::pair<std::string, std::string>>{
        {"\u00b5F", "माइक्रोफ़ैरड"}, {"nF", "नैनोफ़ैरड"}, {"pF", "पिकोफ़ैरड"}}[static_cast<size_t>(i) % 3];
    tally.check("farad", "यह " + std::to_string(n) + " " + unit + " का कैपेसिटर है।", "यह " + words(n) + " " + said + " का कैपेसिटर है।");
  }
  // A currency's code keeps its amount.
  tally.check("stays", "कुल INR 250000 है।", "कुल " + words(250000) + " रुपए है।");
}

// After a number, a unit or a currency written as a word, a slash and a word of what it is counted
// per: प्रति between them; two other words joined by a slash stay as written.
TEST(HindiShapes, UnitWordsPerUnitWords) {
  testing::ExactTally tally("hi", hi::normalize);
  testing::CasePicker pick{157};
  const std::vector<std::string> counted = {"लीटर", "मीटर", "किलोमीटर", "किलोग्राम", "ग्राम", "मिलीलीटर", "रुपये", "रुपए",
                                            "पैसे", "यूनिट"};
  const std::vector<std::string> per = {"मिनट", "घंटा", "घंटे", "सेकंड", "दिन", "माह", "महीना", "साल", "किलो", "लीटर",
                                        "मीटर", "व्यक्ति", "पीस"};
  for (size_t i = 0; i < counted.size(); ++i) {
    for (size_t j = i % 3; j < per.size(); j += 3) {
      if (counted[i] == per[j]) continue;
      const int n = pick(2, 999);
      tally.check("per", "फ़्लो " + std::to_string(n) + " " + counted[i] + "/" + per[j] + " रखें।",
                  "फ़्लो " + words(n) + " " + counted[i] + " प्रति " + per[j] + " रखें।");
    }
    const std::string decimal = std::to_string(pick(1, 99)) + ".5";
    tally.check("per", "दर " + decimal + " " + counted[i] + "/" + per[i] + " है।",
                "दर " + words(std::stoi(decimal)) + " दशमलव पाँच " + counted[i] + " प्रति " + per[i] + " है।");
  }
  for (const auto& [written, spoken] : std::vector<std::pair<std::string, std::string>>{
           {"वह दिन/रात काम करता है।", "वह दिन/रात काम करता है।"},
           {"हाँ और/या ना कहें।", "हाँ और/या ना कहें।"},
           {"रफ़्तार 60 किमी/घंटा है।", "रफ़्तार साठ किलोमीटर प्रति घंटा है।"}}) {
    tally.check("stays", written, spoken);
  }
}

// Trade text: a fertiliser's grade beside NPK, a number hyphened after a name, a sample's bits,
// amps after a word of current or with decimals, a molar solution, the number of a train or a
// batch digit by digit, a sign standing alone between readings; and what each must leave as it was.
TEST(HindiShapes, GradesNamesBitsAmpsAndLoneSigns) {
  testing::ExactTally tally("hi", hi::normalize);
  testing::CasePicker pick{191};
  for (int i = 0; i < 10; ++i) {
    const int a = pick(0, 60), b = pick(0, 60), c = pick(0, 60);
    const std::string said = words(a) + " " + words(b) + " " + words(c);
    const std::string colon = std::to_string(a) + ":" + std::to_string(b) + ":" + std::to_string(c);
    const std::string dash = std::to_string(a) + "-" + std::to_string(b) + "-" + std::to_string(c);
    tally.check("npk", "NPK " + colon + " खाद डालें।", "एन पी के " + said + " खाद डालें।");
    tally.check("npk", dash + " NPK खाद डालें।", said + " एन पी के खाद डालें।");
    const int n = pick(1, 999);
    const std::string name = std::vector<std::string>{"चंद्रयान", "मिग", "सेक्टर", "गगनयान", "अग्नि"}[static_cast<size_t>(i) % 5];
    tally.check("hyphened", name + "-" + std::to_string(n) + " की बात है।", name + "-" + words(n) + " की बात है।");
    const int bits = std::vector<int>{8, 16, 24, 32, 64}[static_cast<size_t>(i) % 5];
    tally.check("bits", "DAC " + std::to_string(bits) + "-bit/" + std::to_string(n) + "kHz तक है।",
                "डी ए सी " + words(bits) + " बिट " + words(n) + " किलोहर्ट्ज़ तक है।");
    const std::string cue = std::vector<std::string>{"करंट", "करेंट", "फ़्यूज़", "MCB"}[static_cast<size_t>(i) % 4];
    tally.check("amps", "वेल्डिंग " + cue + " " + std::to_string(n) + " A और वोल्टेज 24 V रखें।",
                "वेल्डिंग " + (cue == "MCB" ? testing::hindi::capitals(cue) : cue) + " " + words(n) + " एम्पियर और वोल्टेज चौबीस वोल्ट रखें।");
    tally.check("amps", "कुल " + std::to_string(n) + ".5 A है।", "कुल " + words(n) + " दशमलव पाँच एम्पियर है।");
    // A section's letter, and a Latin word after the number, stay.
    tally.check("amps stay", "कमरा " + std::to_string(n) + " A में जाएँ।", "कमरा " + words(n) + " A में जाएँ।");
    tally.check("amps stay", "करंट " + std::to_string(n) + " Amps है।", "करंट " + words(n) + " Amps है।");
    const std::string formula = std::vector<std::string>{"HCl", "NaOH", "H2SO4", "NaCl", "KMnO4"}[static_cast<size_t>(i) % 5];
    tally.check("molar", "0." + std::to_string(i % 9 + 1) + " M " + formula + " डालें।",
                "शून्य दशमलव " + words(i % 9 + 1) + " मोलर " + (formula == "H2SO4" ? "एच दो एस ओ चार" : formula) + " डालें।");
    const std::string digits = std::to_string(pick(1000, 99999));
    const std::string thing = std::vector<std::string>{"ट्रेन संख्या", "बैच नं.", "फ़्लाइट नंबर", "गाड़ी संख्या"}[static_cast<size_t>(i) % 4];
    const std::string thingSaid = std::vector<std::string>{"ट्रेन संख्या", "बैच नंबर", "फ़्लाइट नंबर", "गाड़ी संख्या"}[static_cast<size_t>(i) % 4];
    tally.check("numbered", thing + " " + digits + " देखें।", thingSaid + " " + oneByOne(digits) + " देखें।");
    tally.check("lone sign", "₹" + std::to_string(n) + " + 18% GST लगेगा।", words(n) + " रुपए प्लस अठारह प्रतिशत जी एस टी लगेगा।");
    // A lone "×" after a length is a size's बाई, after anything else a product's गुणा.
    tally.check("lone sign", "टॉप " + std::to_string(a + 2) + " फ़ीट × " + std::to_string(b + 2) + " फ़ीट है।",
                "टॉप " + words(a + 2) + " फ़ीट बाई " + words(b + 2) + " फ़ीट है।");
    for (const auto& [unit, said] : std::vector<std::pair<std::string, std::string>>{
             {"m", "मीटर"}, {"cm", "सेंटीमीटर"}, {"mm", "मिलीमीटर"}, {"इंच", "इंच"}, {"फ़ुट", "फ़ुट"}}) {
      tally.check("lone sign",
                  std::to_string(a) + " " + unit + " × " + std::to_string(b) + " " + unit + " × 2 mm की शीट",
                  words(a) + " " + said + " बाई " + words(b) + " " + said + " बाई दो मिलीमीटर की शीट");
    }
    tally.check("lone sign", std::to_string(a) + " किलो × " + std::to_string(b), words(a) + " किलो गुणा " + words(b));
    tally.check("lone sign", "₹" + std::to_string(a) + " × " + std::to_string(b) + " दिन",
                words(a) + " रुपए गुणा " + words(b) + " दिन");
  }
  for (const auto& [written, spoken] : std::vector<std::pair<std::string, std::string>>{
           {"NPK खाद 19:19:19 पर नहीं।", "एन पी के खाद उन्नीस बजकर उन्नीस मिनट उन्नीस सेकंड पर नहीं।"},
           {"5 M USD मिले।", "पाँच M यू एस डी मिले।"},
           {"यह 24-bitrate है।", "यह 24-bitrate है।"},
           {"A + B बराबर है।", "A + B बराबर है।"},
           {"× का चिह्न", "× का चिह्न"},
           // A count is no number of a thing.
           {"छात्रों की संख्या 12951 है।", "छात्रों की संख्या बारह हज़ार नौ सौ इक्यावन है।"}}) {
    tally.check("stays", written, spoken);
  }
}

// A type's points after a word of type or size, and megapixels; a point elsewhere stays a pint, and
// words that begin with the same letters stay as written.
TEST(HindiShapes, TypePointsAndMegapixels) {
  testing::ExactTally tally("hi", hi::normalize);
  testing::CasePicker pick{307};
  const std::vector<std::string> cues = {"फ़ॉन्ट", "फॉन्ट", "साइज़", "साइज", "font", "size"};
  for (int i = 0; i < 12; ++i) {
    const int n = pick(6, 144);
    const std::string& cue = cues[static_cast<size_t>(i) % cues.size()];
    tally.check("type", "हेडलाइन का " + cue + " " + std::to_string(n) + " pt रखें।", "हेडलाइन का " + cue + " " + words(n) + " पॉइंट रखें।");
    tally.check("type", "बॉडी " + cue + " " + std::to_string(n) + ".5 pt है।", "बॉडी " + cue + " " + words(n) + " दशमलव पाँच पॉइंट है।");
    tally.check("pint", "दूध " + std::to_string(n) + " pt लें।", "दूध " + words(n) + " पिंट लें।");
    const int m = pick(2, 200);
    tally.check("megapixel", "कैमरा " + std::to_string(m) + " MP का है।", "कैमरा " + words(m) + " मेगापिक्सेल का है।");
    tally.check("megapixel", "कैमरा " + std::to_string(m) + "MP का है।", "कैमरा " + words(m) + " मेगापिक्सेल का है।");
  }
  for (const auto& [written, spoken] : std::vector<std::pair<std::string, std::string>>{
           {"दबाव 5 MPa है।", "दबाव पाँच मेगापास्कल है।"},
           {"फ़ॉन्ट 12 pts नहीं।", "फ़ॉन्ट बारह pts नहीं।"},
           {"5 MPs आए।", "पाँच MPs आए।"},
       }) {
    tally.check("stays", written, spoken);
  }
}

// A letter x standing alone between sizes is बाई, a dash between two measures से, and a unit after
// a number of a scale's word is read; an x in a word or before a word, and a scale's word before
// no unit, stay as they were.
TEST(HindiShapes, SizesRangesAndScalesOfMeasures) {
  testing::ExactTally tally("hi", hi::normalize);
  testing::CasePicker pick{331};
  for (int i = 0; i < 12; ++i) {
    const int a = pick(2, 99), b = pick(2, 99), c = pick(100, 999);
    const std::string x = i % 2 == 0 ? "x" : "X";
    tally.check("size", "बोर्ड " + std::to_string(a) + " इंच " + x + " " + std::to_string(b) + " इंच का है।",
                "बोर्ड " + words(a) + " इंच बाई " + words(b) + " इंच का है।");
    tally.check("size", "कमरा " + std::to_string(a) + " फ़ीट " + x + " " + std::to_string(b) + " फ़ीट है।",
                "कमरा " + words(a) + " फ़ीट बाई " + words(b) + " फ़ीट है।");
    tally.check("range", "रेंज " + std::to_string(a) + "Hz\u2013" + std::to_string(b) + "kHz है।",
                "रेंज " + words(a) + " हर्ट्ज़ से " + words(b) + " किलोहर्ट्ज़ है।");
    tally.check("range", "वज़न " + std::to_string(a) + " kg-" + std::to_string(c) + " kg है।",
                "वज़न " + words(a) + " किलोग्राम से " + words(c) + " किलोग्राम है।");
    const std::vector<std::string> scales = {"हज़ार", "लाख", "करोड़"};
    const std::string& scale = scales[static_cast<size_t>(i) % scales.size()];
    tally.check("scale", "दूरी लगभग " + std::to_string(a) + " " + scale + " किमी है।", "दूरी लगभग " + words(a) + " " + scale + " किलोमीटर है।");
    tally.check("scale", "उत्पादन " + std::to_string(a) + " " + scale + " kg रहा।", "उत्पादन " + words(a) + " " + scale + " किलोग्राम रहा।");
    tally.check("scale stays", std::to_string(a) + " " + scale + " लोग आए।", words(a) + " " + scale + " लोग आए।");
  }
  // Sums of two or more numbers with प्लस, with a unit after the last; a map's scale with its
  // second number grouped.
  for (int i = 0; i < 12; ++i) {
    const int a = pick(1, 99), b = pick(1, 99), c = pick(1, 99), d = pick(2, 9);
    tally.check("sum", "यूनिट " + std::to_string(a) + "+" + std::to_string(b) + "+" + std::to_string(c) + " mm की है।",
                "यूनिट " + words(a) + " प्लस " + words(b) + " प्लस " + words(c) + " मिलीमीटर की है।");
    tally.check("sum", "जोड़ " + std::to_string(a) + "+" + std::to_string(b) + "+" + std::to_string(c) + " है।",
                "जोड़ " + words(a) + " प्लस " + words(b) + " प्लस " + words(c) + " है।");
    // Three numbers or more hyphened before a unit are layers, each said; two are a range.
    const std::vector<std::pair<std::string, std::string>> units = {
        {"mm", "मिलीमीटर"}, {"cm", "सेंटीमीटर"}, {"ft", "फीट"}, {"kg", "किलोग्राम"}};
    const auto& [unit, unitSaid] = units[static_cast<size_t>(i) % units.size()];
    const std::string glue = i % 2 == 0 ? " " : "";
    tally.check(
        "layers",
        "यूनिट " + std::to_string(a) + "-" + std::to_string(b) + "-" + std::to_string(c) + glue + unit + " वाली चाहिए।",
        "यूनिट " + words(a) + " " + words(b) + " " + words(c) + " " + unitSaid + " वाली चाहिए।");
    tally.check("layers",
                "परतें " + std::to_string(d) + "-" + std::to_string(a) + "-" + std::to_string(b) + "-" +
                    std::to_string(c) + " " + unit + "।",
                "परतें " + words(d) + " " + words(a) + " " + words(b) + " " + words(c) + " " + unitSaid + "।");
    tally.check("range stays", "मोटाई " + std::to_string(d) + "-" + std::to_string(d + a) + " " + unit + " है।",
                "मोटाई " + words(d) + " से " + words(d + a) + " " + unitSaid + " है।");
    const int scale = d * (i % 2 == 0 ? 10000 : 1000);
    tally.check("scale ratio", "नक्शे का पैमाना 1:" + testing::groupedThousands(scale) + " है।",
                "नक्शे का पैमाना एक अनुपात " + words(scale) + " है।");
  }
  for (const auto& [written, spoken] : std::vector<std::pair<std::string, std::string>>{
           {"समय 1:50, फिर चलें।", "समय एक बजकर पचास मिनट, फिर चलें।"},
           {"Xbox और xyz नए हैं।", "Xbox और xyz नए हैं।"},
           {"मान x और y हैं।", "मान x और y हैं।"},
       }) {
    tally.check("x stays", written, spoken);
  }
}

// A "×" between bare numbers is a product, गुणा, spaced or glued, before an equals sign, a
// postposition or a mark; before a unit in letters or a length in Hindi the numbers are a size's
// sides, बाई, and a letter x between bare numbers stays a size.
TEST(HindiShapes, TimesSignBetweenBareNumbers) {
  testing::ExactTally tally("hi", hi::normalize);
  testing::CasePicker pick{733};
  const std::vector<std::pair<std::string, std::string>> lengths = {
      {"फ़ीट", "फ़ीट"}, {"इंच", "इंच"}, {"मीटर", "मीटर"}, {"cm", "सेंटीमीटर"}, {"ft", "फीट"}, {"mm", "मिलीमीटर"}};
  for (int i = 0; i < 12; ++i) {
    const int a = pick(2, 99), b = pick(2, 99);
    const std::string sign = i % 2 == 0 ? " × " : "×";
    const std::string product = std::to_string(a) + sign + std::to_string(b);
    const std::string said = words(a) + " गुणा " + words(b);
    tally.check("product", product + " = " + std::to_string(a * b) + " होता है।",
                said + " बराबर " + words(a * b) + " होता है।");
    tally.check("product", "सवाल: " + product + " का उत्तर क्या है?", "सवाल: " + said + " का उत्तर क्या है?");
    tally.check("product", "अब हल करें " + product + "।", "अब हल करें " + said + "।");
    tally.check("product", std::to_string(a) + ".5 × " + std::to_string(b) + " = ?",
                words(a) + " दशमलव पाँच गुणा " + words(b) + " = ?");
    const auto& [unit, unitSaid] = lengths[static_cast<size_t>(i) % lengths.size()];
    tally.check("size", "कमरा " + product + " " + unit + " का है।",
                "कमरा " + words(a) + " बाई " + words(b) + " " + unitSaid + " का है।");
    tally.check("letter x", "टाइल " + std::to_string(a) + "x" + std::to_string(b) + " की है।",
                "टाइल " + words(a) + " बाई " + words(b) + " की है।");
  }
}

// An abbreviation in Latin capitals is said by its letters' names wherever it stands as a word;
// words in lower or mixed case, capitals glued to lower-case letters and units after a number keep
// their readings. A code of capitals and digits says its digits one by one, a number hyphened
// after capitals is said whole.
TEST(HindiShapes, LatinCapitalsSaidByTheirLetters) {
  testing::ExactTally tally("hi", hi::normalize);
  testing::CasePicker pick{211};
  const std::vector<std::string> shopWords = {"SALE", "FREE", "NEW", "OFF", "SAVE", "BEST", "HOT", "TOP", "BIG", "BUY",
                                              "GET", "NOW", "ONLY", "STOP", "EXIT", "PUSH", "PULL", "OPEN", "NOTE", "YES",
                                              "NO", "THE", "AND", "FOR", "HOME", "SHOP", "MENU", "MAX", "PRO", "PLUS", "MINI",
                                              "MEGA", "HERE", "LIVE", "WITH", "COMBO", "ENTER", "CLICK", "LOGIN", "OFFER",
                                              "SUPER", "EXTRA", "DANGER"};
  const std::vector<std::pair<std::string, std::string>> frames = {
      {"", " से भुगतान करें।"}, {"इस ", " की जाँच हुई।"}, {"नया (", ") लगा।"}, {"यह ", ", वह नहीं।"}, {"सेवा ", "।"}};
  for (int i = 0; i < 60; ++i) {
    std::string caps;
    const int length = pick(2, 6);
    for (int k = 0; k < length; ++k) caps += static_cast<char>('A' + pick(0, 25));
    if (std::find(shopWords.begin(), shopWords.end(), caps) != shopWords.end()) continue;
    const auto& [before, after] = frames[static_cast<size_t>(i) % frames.size()];
    tally.check("capitals", before + caps + after, before + testing::hindi::capitals(caps) + after);
    // Glued to lower-case letters it is a word as written, at its start or its end.
    std::string lower = caps;
    for (char& c : lower) c = static_cast<char>(c - 'A' + 'a');
    tally.check("mixed stays", before + caps + lower + after, before + caps + lower + after);
    tally.check("mixed stays", before + lower + caps + after, before + lower + caps + after);
    tally.check("mixed stays", before + lower + after, before + lower + after);
    // A number of one or two digits hyphened after the capitals is said whole, without the hyphen
    // (three digits or more are a ticket's, one by one).
    const int n = pick(1, 99);
    tally.check("hyphened number", "दुर्घटना " + caps + "-" + std::to_string(n) + " पर हुई।",
                "दुर्घटना " + testing::hindi::capitals(caps) + " " + words(n) + " पर हुई।");
    // Glued before a number, they are said as they are alone: "FEAST50" a coupon's code.
    const int glued = pick(1, 9999);
    tally.check("glued number", "कूपन कोड " + caps + std::to_string(glued) + " लगाएँ।",
                "कूपन कोड " + testing::hindi::capitals(caps) + " " + words(glued) + " लगाएँ।");
    if (caps.size() >= 3) tally.check("mixed stays", "कूपन कोड " + caps.substr(0, 1) + lower.substr(1) + std::to_string(glued) + " लगाएँ।",
                "कूपन कोड " + caps.substr(0, 1) + lower.substr(1) + " " + words(glued) + " लगाएँ।");
    // A call sign: capitals, a digit, capitals.
    const int d = pick(0, 9);
    tally.check("code", "कॉल साइन " + caps.substr(0, 2) + std::to_string(d) + caps + " है।",
                "कॉल साइन " + testing::hindi::capitals(caps.substr(0, 2)) + " " + kDigit[d] + " " + testing::hindi::capitals(caps) +
                    " है।");
  }
  for (const auto& w : shopWords) {
    tally.check("shop word", "आज " + w + " है।", "आज " + w + " है।");
    if (w.size() >= 3) tally.check("shop word", "आज " + w + "50 है।", "आज " + w + " पचास है।");
  }
  // Abbreviations said as words, in every frame.
  for (const auto& [caps, said] : std::vector<std::pair<std::string, std::string>>{
           {"ISRO", "इसरो"}, {"NASA", "नासा"}, {"FIDE", "फ़िडे"}, {"UNESCO", "यूनेस्को"}, {"AIIMS", "एम्स"}, {"SEBI", "सेबी"}}) {
    for (const auto& [before, after] : frames) tally.check("said as a word", before + caps + after, before + said + after);
  }
  // Units after a number keep their readings; long words stay as written; a lone capital between
  // words and "pH" are said by their names.
  for (const auto& [written, spoken] : std::vector<std::pair<std::string, std::string>>{
           {"सर्वर में 64 GB रैम है।", "सर्वर में चौंसठ गीगाबाइट रैम है।"},
           {"कैमरा 4 MP का है।", "कैमरा चार मेगापिक्सेल का है।"},
           {"दूरी 12 KM है।", "दूरी बारह किलोमीटर है।"},
           {"लिफ़्ट G से चलती है।", "लिफ़्ट जी से चलती है।"},
           {"यह iPhone और pH है।", "यह iPhone और पी एच है।"},
           {"WARNING लिखा है।", "WARNING लिखा है।"},
           {"PS5 की कीमत", "पी एस पाँच की कीमत"}}) {
    tally.check("neighbours", written, spoken);
  }
  // A lone capital after a word and before a mark, or before a word with a mark glued, is a label
  // too; after a number or beside a mark of its own ("C++") it stays.
  const std::vector<std::string> labels = {"ब्लॉक", "ग्रेड", "विटामिन", "प्लान", "गेट", "सेक्शन", "ग्रुप", "विंग"};
  const std::vector<std::string> marks = {",", "।", "?", "!", ":", ";"};
  for (int i = 0; i < 24; ++i) {
    const int letter = pick(0, 25);
    const std::string cap(1, static_cast<char>('A' + letter)), said = testing::hindi::capitals(cap);
    const std::string& label = labels[static_cast<size_t>(i) % labels.size()];
    const std::string& mark = marks[static_cast<size_t>(i) % marks.size()];
    tally.check("label, mark", "हमारा " + label + " " + cap + mark + " फिर आगे",
                "हमारा " + label + " " + said + mark + " फिर आगे");
    tally.check("label, mark", "उसे " + label + " " + cap + " मिला" + mark, "उसे " + label + " " + said + " मिला" + mark);
    // Capitals that no unit writes alone.
    const int room = pick(100, 999);
    const std::string other(1, "BDEQUXYZ"[i % 8]);
    tally.check("neighbours", "कमरा " + std::to_string(room) + " " + other + mark + " ऊपर",
                "कमरा " + words(room) + " " + other + mark + " ऊपर");
  }
  tally.check("neighbours", "वह C++ सीखता है।", "वह C++ सीखता है।");
}

// "31-12 तक।": a day and a month in two digits each before a postposition are a date, a danda or
// a comma glued to the postposition or not; a range before a noun stays a range.
TEST(HindiShapes, DayAndMonthBeforeAPostpositionWithItsMark) {
  testing::ExactTally tally("hi", hi::normalize);
  const char* const months[] = {"जनवरी", "फ़रवरी", "मार्च", "अप्रैल", "मई", "जून", "जुलाई", "अगस्त", "सितंबर", "अक्टूबर", "नवंबर", "दिसंबर"};
  testing::CasePicker pick{223};
  for (int i = 0; i < 40; ++i) {
    const int day = pick(13, 31), month = pick(1, 12);
    const std::string mm = (month < 10 ? "0" : "") + std::to_string(month);
    const std::string post = std::vector<std::string>{"तक", "को", "से"}[static_cast<size_t>(i) % 3];
    const std::string mark = std::vector<std::string>{"।", "", ","}[static_cast<size_t>(i / 3) % 3];
    tally.check("date", "छूट " + std::to_string(day) + "-" + mm + " " + post + mark,
                "छूट " + words(day) + " " + months[month - 1] + " " + post + mark);
    const int low = pick(2, 20), high = low + pick(1, 10);
    tally.check("range", "लगभग " + std::to_string(low) + "-" + std::to_string(high) + " लोग" + mark,
                "लगभग " + words(low) + " से " + words(high) + " लोग" + mark);
  }
}

// "#FF5733": a colour's hexadecimal characters one by one; "12V 7Ah": a volt's or a watt's capital
// glued to its number is the unit before anything; "300 dpi", "60 fps" by their letters.
TEST(HindiShapes, ColoursGluedVoltsAndLetteredUnits) {
  testing::ExactTally tally("hi", hi::normalize);
  testing::CasePicker pick{229};
  const std::string hexDigits = "0123456789abcdefABCDEF";
  for (int i = 0; i < 30; ++i) {
    std::string code, said;
    const int length = i % 2 ? 6 : 3;
    for (int k = 0; k < length; ++k) {
      // A digit and a letter at least: digits alone are a number ("#123").
      const char c = k == 1 ? static_cast<char>('0' + pick(0, 9)) : k == 2 ? hexDigits[static_cast<size_t>(pick(10, 21))]
                                                                          : hexDigits[static_cast<size_t>(pick(0, 21))];
      code += c;
      const bool isDigit = c >= '0' && c <= '9';
      said += std::string(said.empty() ? "" : " ") + (isDigit ? kDigit[c - '0'] : kLetter[(c | 0x20) - 'a']);
    }
    tally.check("colour", "रंग कोड #" + code + " इस्तेमाल करें।", "रंग कोड हैश " + said + " इस्तेमाल करें।");
  }
  tally.check("colour stays", "#भारत देखें।", "हैशटैग भारत देखें।");
  for (int n : {3, 12, 24, 48, 230}) {
    const int ah = pick(2, 150);
    tally.check("glued", "बैकअप " + std::to_string(n) + "V " + std::to_string(ah) + "Ah है।",
                "बैकअप " + words(n) + " वोल्ट " + words(ah) + " एम्पियर घंटा है।");
    tally.check("glued", "बल्ब " + std::to_string(n) + "W " + std::to_string(ah) + " रुपए का है।",
                "बल्ब " + words(n) + " वाट " + words(ah) + " रुपए का है।");
  }
  // "6a+": a climbing grade's plus.
  for (int g = 4; g <= 9; ++g) {
    for (const auto& [letter, said] : std::vector<std::pair<std::string, std::string>>{{"a", "ए"}, {"b", "बी"}, {"c", "सी"}}) {
      tally.check("grade", "इस रूट की ग्रेड " + std::to_string(g) + letter + "+ है।", "इस रूट की ग्रेड " + words(g) + " " + said + " प्लस है।");
    }
  }
  for (const auto& [unit, said] : std::vector<std::pair<std::string, std::string>>{
           {"dpi", "डी पी आई"}, {"ppi", "पी पी आई"}, {"fps", "एफ पी एस"}, {"bhp", "बी एच पी"}, {"ct", "कैरेट"}}) {
    for (int n : {24, 60, 300}) tally.check("lettered unit", "यह " + std::to_string(n) + " " + unit + " पर है।", "यह " + words(n) + " " + said + " पर है।");
  }
  tally.check("lettered unit", "हीरे का वज़न 0.75 ct है।", "हीरे का वज़न शून्य दशमलव सात पाँच कैरेट है।");
  // Gold's fineness beside a word of gold or jewellery, before or after it; thousands and a
  // screen's "4K" stay letters.
  for (int n : {9, 14, 18, 22, 24}) {
    for (const char* mark : {"K", "k", "KT", "kt"}) {
      const std::string written = std::to_string(n) + mark, said = words(n) + " कैरेट";
      tally.check("fineness", written + " हॉलमार्क वाली चेन।", said + " हॉलमार्क वाली चेन।");
      tally.check("fineness", "यह " + written + " सोना है।", "यह " + said + " सोना है।");
      tally.check("fineness", "सोना " + written + " का भाव", "सोना " + said + " का भाव");
      tally.check("fineness stays", "उसके " + written + " फ़ॉलोअर्स हैं।",
                  "उसके " + words(n) + (mark[1] ? " के टी" : " के") + " फ़ॉलोअर्स हैं।");
    }
  }
  tally.check("fineness stays", "गेम 4K में चलता है।", "गेम चार के में चलता है।");
  // A blood group beside a word of blood, before or after it; a grade stays.
  for (const auto& [group, groupSaid] : std::vector<std::pair<std::string, std::string>>{
           {"A", "ए"}, {"B", "बी"}, {"AB", "ए बी"}, {"O", "ओ"}}) {
    for (const auto& [sign, signSaid] : std::vector<std::pair<std::string, std::string>>{
             {"+", "पॉज़िटिव"}, {"-", "नेगेटिव"}, {"+ve", "पॉज़िटिव"}, {"\u2212", "नेगेटिव"}}) {
      const std::string written = group + sign, said = groupSaid + " " + signSaid;
      tally.check("blood", written + " रक्त समूह के 3 यूनिट चाहिए।", said + " रक्त समूह के तीन यूनिट चाहिए।");
      tally.check("blood", "उसका ब्लड ग्रुप " + written + " है।", "उसका ब्लड ग्रुप " + said + " है।");
      tally.check("blood", "रक्त समूह: " + written + "।", "रक्त समूह: " + said + "।");
    }
  }
  // A vehicle's registration in any of its spacings: the letters by their names, the district as a
  // number (zero-led one by one, a letter after it), the last four digits one by one.
  for (int i = 0; i < 24; ++i) {
    std::string state, series, stateSaid, seriesSaid;
    for (int k = 0; k < 2; ++k) {
      const int c = pick(0, 25);
      state += static_cast<char>('A' + c);
      stateSaid += std::string(k ? " " : "") + kLetter[c];
    }
    for (int k = 0, n = pick(1, 3); k < n; ++k) {
      const int c = pick(0, 25);
      series += static_cast<char>('A' + c);
      seriesSaid += std::string(" ") + kLetter[c];
    }
    const int district = pick(1, 99);
    const bool zeroLed = district < 10 && i % 2;
    std::string districtWritten = (zeroLed ? "0" : "") + std::to_string(district);
    std::string districtSaid = zeroLed ? std::string("शून्य ") + kDigit[district] : words(district);
    if (i % 5 == 0) {
      districtWritten += "C";
      districtSaid += " सी";
    }
    const std::string number = std::to_string(pick(0, 9)) + std::to_string(pick(1000, 9999)).substr(1);
    const std::string sep = std::vector<std::string>{" ", "-", ""}[static_cast<size_t>(i) % 3];
    tally.check("plate", "गाड़ी का नंबर " + state + sep + districtWritten + sep + series + sep + number + " है।",
                "गाड़ी का नंबर " + stateSaid + " " + districtSaid + seriesSaid + " " + oneByOne(number) + " है।");
  }
  // A number and a capital glued to it after a word of what is numbered: its designation, every
  // capital by its name ("A" too, no ampere); after a word of current the capital stays the unit.
  for (int i = 0; i < 26; ++i) {
    const int n = i % 3 ? pick(1, 99) : pick(100, 999);
    const std::string thing = std::vector<std::string>{"फ़ॉर्म", "प्लेटफ़ॉर्म", "सेक्टर", "धारा", "सीट", "फ़्लैट", "गेट", "कमरा"}[static_cast<size_t>(i) % 8];
    const std::string end = std::vector<std::string>{" भरें।", "।", " पर है।", ", फिर आगे।"}[static_cast<size_t>(i) % 4];
    tally.check("designation", thing + " " + std::to_string(n) + static_cast<char>('A' + i) + end,
                thing + " " + words(n) + " " + kLetter[i] + end);
  }
  for (int n : {2, 10, 16}) {
    tally.check("designation stays", "यह चार्जर " + std::to_string(n) + "A करंट देता है।", "यह चार्जर " + words(n) + " एम्पियर करंट देता है।");
    tally.check("designation stays", std::to_string(n) + "A का फ़्यूज़ लगाएँ।", words(n) + " एम्पियर का फ़्यूज़ लगाएँ।");
  }
}

// "₹32 प्रति kg": a unit after प्रति without a number is said by its name; "km 112", a road's
// kilometre stone.
TEST(HindiShapes, UnitAfterPratiAndKilometreStones) {
  testing::ExactTally tally("hi", hi::normalize);
  for (const auto& [unit, said] : std::vector<std::pair<std::string, std::string>>{
           {"kg", "किलोग्राम"}, {"km", "किलोमीटर"}, {"ml", "मिलीलीटर"}, {"lb", "पाउंड"}, {"sq ft", "वर्ग फुट"},
           {"ft", "फुट"}, {"KG", "किलोग्राम"}, {"hr", "घंटा"}, {"kWh", "किलोवाट घंटा"}, {"gm", "ग्राम"}}) {
    for (int n : {7, 32, 450}) {
      tally.check("per unit", "कबाड़ ₹" + std::to_string(n) + " प्रति " + unit + " बिकता है।",
                  "कबाड़ " + words(n) + " रुपए प्रति " + said + " बिकता है।");
    }
  }
  // A unit that is a common word stays as written.
  tally.check("per unit", "दाम प्रति in है।", "दाम प्रति in है।");
  testing::CasePicker pick{227};
  for (int i = 0; i < 12; ++i) {
    const int n = pick(1, 2999);
    const std::string km = std::vector<std::string>{"km", "KM", "Km"}[static_cast<size_t>(i) % 3];
    tally.check("stone", "हादसा " + km + " " + std::to_string(n) + " के पास हुआ।", "हादसा किलोमीटर " + words(n) + " के पास हुआ।");
  }
  // The Hindi abbreviations before a number are a stone too; after one they stay the unit.
  for (int i = 0; i < 12; ++i) {
    // The second below a thousand: four digits after से may be a year.
    const int a = pick(1, 2999), b = pick(1, 999);
    const std::string km = i % 2 ? "किमी" : "कि.मी.";
    tally.check("stone", "NH-48 पर " + km + " " + std::to_string(a) + " से " + std::to_string(b) + " तक काम है।",
                "एन एच अड़तालीस पर किलोमीटर " + words(a) + " से " + words(b) + " तक काम है।");
    tally.check("stone", "वह " + std::to_string(a) + " " + km + " दूर है।", "वह " + words(a) + " किलोमीटर दूर है।");
  }
}

// "लाइसेंस नं. 10019022003456": the abbreviation is नंबर whatever the length of the number or code
// after it and however its digits are read.
TEST(HindiShapes, NumberAbbreviationBeforeAnyNumber) {
  testing::ExactTally tally("hi", hi::normalize);
  uint64_t x = 419;
  for (const char* thing : {"लाइसेंस", "खाता", "ऑर्डर", "मकान", "ट्रेन", "पॉलिसी", "रोल"}) {
    for (int length = 1; length <= 16; ++length) {
      std::string digits = testing::randomDigits(x, length, length);
      if (digits[0] == '0') digits[0] = '7';
      std::vector<std::string> codes = {digits};
      // A train's hyphened number is read one by one after नं. and not after नंबर.
      if (std::string(thing) != "ट्रेन") codes.push_back(digits + "-" + testing::randomDigits(x, 2, 4));
      for (const std::string& code : codes) {
        const std::string tail = " दर्ज है।";
        tally.check("number sign", std::string(thing) + " नं. " + code + tail,
                    hi::normalize(std::string(thing) + " नंबर " + code + tail));
      }
    }
  }
}

// "3+ वर्ष", "18+": a count or an age and more, its plus said; sums and codes keep their readings.
TEST(HindiShapes, PlusAfterACount) {
  testing::ExactTally tally("hi", hi::normalize);
  testing::CasePicker pick{331};
  for (int i = 0; i < 24; ++i) {
    const int n = pick(1, i < 12 ? 99 : 999999);
    const std::string end = std::vector<std::string>{" वर्ष का अनुभव।", "", "।", " भाषाओं में, और", "!", ".", ", सब"}[static_cast<size_t>(i) % 7];
    tally.check("at least", std::to_string(n) + "+" + end, words(n) + " प्लस" + end);
    tally.check("at least", "फ़िल्म " + std::to_string(n) + "+" + end, "फ़िल्म " + words(n) + " प्लस" + end);
  }
  tally.check("at least", "1,000+ लोग", "एक हज़ार प्लस लोग");
  tally.check("at least", "10,00,000+ डाउनलोड", "दस लाख प्लस डाउनलोड");
  for (int i = 0; i < 8; ++i) {
    const int a = pick(1, 99), b = pick(1, 99);
    tally.check("sum stays", std::to_string(a) + "+" + std::to_string(b), words(a) + " प्लस " + words(b));
  }
  tally.check("code stays", "5+12A+5", "पाँच+बारह एम्पियर+पाँच");
  tally.check("grade stays", "6a+ चढ़ाई", "छह ए प्लस चढ़ाई");
}

// A Latin capital standing alone between two words in Devanagari is a label said by its name ("G
// से", "विटामिन D की"); after a number or beside a mark it keeps its other readings. "pH" is said by
// its letters' names wherever it stands apart; three capitals glued after a number ("2BHK") are
// said as a number and the letters' names.
TEST(HindiShapes, LoneCapitalsPhAndRoomsOfAFlat) {
  testing::ExactTally tally("hi", hi::normalize);
  testing::CasePicker pick{419};
  const std::vector<std::pair<std::string, std::string>> around = {
      {"लिफ़्ट ", " से ऊपर जाती है।"}, {"ब्लॉक ", " में मिलें।"}, {"विटामिन ", " की कमी है।"}, {"टाइप ", " चार्जर दें।"}, {"प्लान ", " तैयार रखें।"}};
  for (int c = 0; c < 26; ++c) {
    const std::string capital(1, static_cast<char>('A' + c));
    const auto& [before, after] = around[static_cast<size_t>(c) % around.size()];
    tally.check("lone capital", before + capital + after, before + kLetter[c] + after);
    // In lower case, glued to more letters or beside a mark it stays as it was (after a number it is
    // a unit or a room's letter, as before).
    const std::string lower(1, static_cast<char>('a' + c));
    tally.check("lone capital stays", before + lower + after, before + lower + after);
    tally.check("lone capital stays", before + capital + "ero" + after, before + capital + "ero" + after);
    tally.check("lone capital stays", capital + " + " + capital + " बराबर है।", capital + " + " + capital + " बराबर है।");
  }
  for (const auto& [before, after] : around) {
    tally.check("pH", before + "pH" + after, before + "पी एच" + after);
    const int value = pick(4, 9);
    tally.check("pH", "pH " + std::to_string(value) + " है।", "पी एच " + words(value) + " है।");
  }
  for (const char* kept : {"यह phone है।", "यह pHone है।", "यह ph है।"}) tally.check("pH stays", kept, kept);
  // Units after a number keep their readings.
  for (const auto& [written, spoken] : std::vector<std::pair<std::string, std::string>>{
           {"12 V की बैटरी", "बारह वोल्ट की बैटरी"}, {"100 W का बल्ब", "एक सौ वाट का बल्ब"}, {"5 L पानी", "पाँच लीटर पानी"},
           {"करंट 16 A है।", "करंट सोलह एम्पियर है।"}}) {
    tally.check("units stay", written, spoken);
  }
  for (int i = 0; i < 12; ++i) {
    const int n = pick(1, 5);
    std::string caps;
    for (int k = 0; k < 3; ++k) caps += static_cast<char>('A' + pick(0, 25));
    tally.check("rooms", std::to_string(n) + caps + " फ़्लैट किराए पर।", words(n) + " " + testing::hindi::capitals(caps) + " फ़्लैट किराए पर।");
  }
  // A small count, a spaced x and a name in capitals: so many of that thing; a unit before capitals.
  const std::vector<std::string> named = {"AA", "AAA", "D", "USB", "HDMI"};
  for (int i = 0; i < 15; ++i) {
    const int n = pick(1, 12);
    const std::string& thing = named[static_cast<size_t>(i) % named.size()];
    const std::string x = std::vector<std::string>{"x", "X", "\u00d7"}[static_cast<size_t>(i) % 3];
    tally.check("count of a thing", "इसमें " + std::to_string(n) + " " + x + " " + thing + " बैटरी लगती हैं।",
                "इसमें " + words(n) + " " + testing::hindi::capitals(thing) + " बैटरी लगती हैं।");
    const int watts = pick(5, 900);
    const auto [unit, said] = std::vector<std::pair<std::string, std::string>>{{"W", "वाट"}, {"V", "वोल्ट"}}[static_cast<size_t>(i) % 2];
    const std::string caps = std::vector<std::string>{"LED", "DC", "AC", "RMS"}[static_cast<size_t>(i) % 4];
    tally.check("unit before capitals", std::to_string(watts) + " " + unit + " " + caps + " लाइट लगाएँ।",
                words(watts) + " " + said + " " + testing::hindi::capitals(caps) + " लाइट लगाएँ।");
  }
  tally.check("count stays", "2 x 36W की लाइट", "दो बाई छत्तीस वाट की लाइट");
  tally.check("count stays", "5 in 1 चार्जर", "पाँच in एक चार्जर");
  tally.check("rooms", "2BHK फ़्लैट की डीप क्लीनिंग ₹3,499 में।", "दो बी एच के फ़्लैट की डीप क्लीनिंग तीन हज़ार चार सौ निन्यानबे रुपए में।");
}

// A cricket side's runs for its wickets after स्कोर or before its overs in brackets, said with पर; a
// ratio of three parts, those after the first of one digit; a pace's minutes and seconds per the
// unit written after them.
TEST(HindiShapes, CricketScoresRatiosAndPaces) {
  testing::ExactTally tally("hi", hi::normalize);
  testing::CasePicker pick{733};
  for (int i = 0; i < 20; ++i) {
    const int runs = pick(20, 480), wickets = pick(0, 10), overs = pick(5, 50);
    const std::string score = std::to_string(runs) + "/" + std::to_string(wickets);
    const std::string said = words(runs) + " पर " + words(wickets);
    tally.check("cricket score", "स्कोर: " + score + " (" + std::to_string(overs) + " ओवर)",
                "स्कोर: " + said + " (" + words(overs) + " ओवर)");
    tally.check("cricket score", "भारत " + score + " (" + std::to_string(overs) + " ओवर) पर सिमटा।",
                "भारत " + said + " (" + words(overs) + " ओवर) पर सिमटा।");
    tally.check("cricket score", "स्कोर " + score + " रहा।", "स्कोर " + said + " रहा।");
  }
  tally.check("cricket stays", "आधा यानी 1/2 हिस्सा।", "आधा यानी एक बटा दो हिस्सा।");
  for (int i = 0; i < 16; ++i) {
    const int a = pick(1, 12), b = pick(1, 9), c = pick(1, 9);
    tally.check("ratio", "BCAA " + std::to_string(a) + ":" + std::to_string(b) + ":" + std::to_string(c) + " के अनुपात में।",
                "बी सी ए ए " + words(a) + " अनुपात " + words(b) + " अनुपात " + words(c) + " के अनुपात में।");
  }
  tally.check("ratio stays", "वह 1:05:30 में पूरा हुआ।", "वह एक घंटा पाँच मिनट तीस सेकंड में पूरा हुआ।");
  for (const auto& [ec, said] : std::vector<std::pair<std::string, std::string>>{
           {"mS/cm", "मिलीसीमेंस प्रति सेंटीमीटर"}, {"\u00b5S/cm", "माइक्रोसीमेंस प्रति सेंटीमीटर"}, {"dS/m", "डेसीसीमेंस प्रति मीटर"}}) {
    const int n = pick(2, 900);
    tally.check("conductivity", "EC को " + std::to_string(n) + " " + ec + " तक बढ़ाएँ।", "ई सी को " + words(n) + " " + said + " तक बढ़ाएँ।");
    tally.check("conductivity", "EC को 1.8 " + ec + " तक बढ़ाएँ।", "ई सी को एक दशमलव आठ " + said + " तक बढ़ाएँ।");
  }
  for (int i = 0; i < 16; ++i) {
    const int m = pick(3, 12), sec = pick(10, 59);
    const std::string written = std::to_string(m) + ":" + std::to_string(sec);
    const std::string said = words(m) + " मिनट " + words(sec) + " सेकंड प्रति किलोमीटर";
    tally.check("pace", "गति " + written + " मिनट/km रखें।", "गति " + said + " रखें।");
    tally.check("pace", "गति " + written + " /km रखें।", "गति " + said + " रखें।");
    tally.check("pace", "गति " + written + "/km रखें।", "गति " + said + " रखें।");
  }
}

// A range from zero before a noun is read as one from any other number, with either dash; a score
// and a pair before a postposition keep the hyphen.
TEST(HindiShapes, RangesFromZeroBeforeANoun) {
  testing::ExactTally tally("hi", hi::normalize);
  testing::CasePicker pick{433};
  const std::vector<std::string> nouns = {"महीने", "साल", "वर्ष", "घंटे", "दिन", "मिनट", "सप्ताह", "बच्चे"};
  const std::vector<std::string> dashes = {"-", "\u2013", " - ", " \u2013 "};
  const std::vector<std::pair<std::string, std::string>> ends = {{"", ""}, {" के बच्चों के लिए।", " के बच्चों के लिए।"}, {"।", "।"}, {",", ","}};
  for (int i = 0; i < 32; ++i) {
    const int b = pick(1, 999), a = pick(1, b);
    const std::string& noun = nouns[static_cast<size_t>(i) % nouns.size()];
    const std::string& dash = dashes[static_cast<size_t>(i) % dashes.size()];
    const auto& [end, endSaid] = ends[static_cast<size_t>(i / 4) % ends.size()];
    tally.check("from zero", "आयु 0" + dash + std::to_string(b) + " " + noun + end, "आयु शून्य से " + words(b) + " " + noun + endSaid);
    tally.check("from a number", "आयु " + std::to_string(a) + dash + std::to_string(b) + " " + noun + end,
                "आयु " + words(a) + " से " + words(b) + " " + noun + endSaid);
  }
  for (const auto& [written, spoken] : std::vector<std::pair<std::string, std::string>>{
           {"स्कोर 0-3 था।", "स्कोर शून्य-तीन था।"},
           {"0-3 से हारा।", "शून्य-तीन से हारा।"},
           {"0-3 की बढ़त", "शून्य-तीन की बढ़त"},
           {"मैच 0-0 ड्रॉ रहा", "मैच शून्य-शून्य ड्रॉ रहा"},
           {"0-3", "शून्य-तीन"},
           {"0-12 को", "शून्य-बारह को"}}) {
    tally.check("stays", written, spoken);
  }
}

// Days of the week joined by a dash, in short (with a point or without) or full, are said from the
// first to the last; a short
// name alone, a pair running backwards and other words joined to a day stay as written.
TEST(HindiShapes, WeekdayRanges) {
  testing::ExactTally tally("hi", hi::normalize);
  const std::vector<std::pair<std::string, std::string>> days = {
      {"सोम", "सोमवार"}, {"मंगल", "मंगलवार"}, {"बुध", "बुधवार"}, {"गुरु", "गुरुवार"}, {"शुक्र", "शुक्रवार"}, {"शनि", "शनिवार"}, {"रवि", "रविवार"}};
  const std::vector<std::string> dashes = {"\u2013", "-", " - ", " \u2013 "};
  int k = 0;
  for (size_t a = 0; a < days.size(); ++a) {
    for (size_t b = a + 1; b < days.size(); ++b, ++k) {
      const std::string& dash = dashes[static_cast<size_t>(k) % dashes.size()];
      // Two short names are days only from Monday; past it one of them is written whole.
      const int form = a == 0 ? k % 3 : 1 + k % 2;
      const std::string from = form == 1 ? days[a].second : days[a].first;
      const std::string to = form == 2 ? days[b].second : days[b].first;
      const std::string said = days[a].second + " से " + days[b].second;
      tally.check("range", "दुकान " + from + dash + to + " खुली है।", "दुकान " + said + " खुली है।");
      tally.check("range", "समय: " + from + dash + to + ", सुबह 10 बजे", "समय: " + said + ", सुबह दस बजे");
      tally.check("range", from + dash + to + "।", said + "।");
      tally.check("backwards stays", days[b].first + "-" + days[a].first, days[b].first + "-" + days[a].first);
      if (a > 0) {
        const std::string planets = days[a].first + dash + days[b].first + " की युति";
        tally.check("planets stay", planets, planets);
      }
      // Short names with their points are days from any day on.
      const std::string dotted = days[a].first + "." + dash + days[b].first + ".";
      tally.check("range", "कक्षाएँ " + dotted + " शाम 6 बजे।", "कक्षाएँ " + said + " शाम छह बजे।");
      tally.check("range", "समय: " + dotted + ", सुबह 10 बजे", "समय: " + said + ", सुबह दस बजे");
      tally.check("range", "दुकान " + days[a].first + "." + dash + days[b].second + " खुली है।", "दुकान " + said + " खुली है।");
    }
    tally.check("alone stays", "हर " + days[a].first + " को", "हर " + days[a].first + " को");
  }
  for (const char* written : {"शनि-राहु", "सोमनाथ-शुक्रवार", "मंगलमय-शुक्र", "सोम-सोम", "रवि-सोम"}) {
    tally.check("stays", written, written);
  }
}

// Months joined by a dash, in either spelling, are a stretch of the year said with से, a season over
// the new year too; a day's range in a month, a date and a month alone stay as they are read.
TEST(HindiShapes, MonthRanges) {
  testing::ExactTally tally("hi", hi::normalize);
  const std::vector<std::vector<std::string>> months = {{"जनवरी"},
                                                        {"फ़रवरी", "फरवरी"},
                                                        {"मार्च"},
                                                        {"अप्रैल", "अप्रेल"},
                                                        {"मई"},
                                                        {"जून"},
                                                        {"जुलाई"},
                                                        {"अगस्त"},
                                                        {"सितंबर", "सितम्बर"},
                                                        {"अक्टूबर", "अक्तूबर"},
                                                        {"नवंबर", "नवम्बर"},
                                                        {"दिसंबर", "दिसम्बर"}};
  const std::vector<std::string> dashes = {"\u2013", "-", " - ", " \u2013 "};
  int k = 0;
  for (size_t a = 0; a < months.size(); ++a) {
    for (size_t b = 0; b < months.size(); ++b) {
      if (a == b) continue;
      ++k;
      const std::string& dash = dashes[static_cast<size_t>(k) % dashes.size()];
      const std::string from = months[a][static_cast<size_t>(k) % months[a].size()];
      const std::string to = months[b][static_cast<size_t>(k / 2) % months[b].size()];
      const std::string said = months[a][0] + " से " + months[b][0];
      tally.check("range", "(" + from + dash + to + ")", "(" + said + ")");
      tally.check("range", "बारिश " + from + dash + to + " तक होती है।", "बारिश " + said + " तक होती है।");
      tally.check("range", from + dash + to + ", 2025 में", said + ", दो हज़ार पच्चीस में");
      tally.check("range", "तिमाही: " + from + dash + to + "।", "तिमाही: " + said + "।");
    }
  }
  for (const auto& [written, spoken] :
       std::vector<std::pair<std::string, std::string>>{{"12-15 सितंबर को", "बारह से पंद्रह सितंबर को"},
                                                        {"मेला 3–5 जून 2025 तक", "मेला तीन से पाँच जून दो हज़ार पच्चीस तक"},
                                                        {"15 अगस्त को", "पंद्रह अगस्त को"},
                                                        {"जून-जून", "जून-जून"},
                                                        {"मई में गर्मी", "मई में गर्मी"}}) {
    tally.check("stays", written, spoken);
  }
}

// An equals sign standing alone between a value and a number is बराबर; one glued to its values, a
// doubled one and one before no number keep the mark.
TEST(HindiShapes, EqualsBetweenValues) {
  testing::ExactTally tally("hi", hi::normalize);
  testing::CasePicker pick{509};
  const std::vector<std::pair<std::string, std::string>> units = {
      {"", ""}, {" cm", " सेंटीमीटर"}, {" Hz", " हर्ट्ज़"}, {" ग्राम", " ग्राम"}, {" kg", " किलोग्राम"}};
  for (int i = 0; i < 20; ++i) {
    const int a = pick(1, 999), b = pick(1, 99999);
    const auto& [unit, unitSaid] = units[static_cast<size_t>(i) % units.size()];
    tally.check("equals", std::to_string(a) + " इंच = " + std::to_string(b) + unit, words(a) + " इंच बराबर " + words(b) + unitSaid);
    tally.check("equals", "A4 = " + std::to_string(b) + unit + " है।", "ए चार बराबर " + words(b) + unitSaid + " है।");
    tally.check("equals", std::to_string(a) + " + " + std::to_string(b) + " = " + std::to_string(a + b),
                words(a) + " प्लस " + words(b) + " बराबर " + words(a + b));
  }
  tally.check("equals", "1 इंच = 2.54 सेमी", "एक इंच बराबर दो दशमलव पाँच चार सेंटीमीटर");
  tally.check("equals", "₹1 = 100 पैसे", "एक रुपए बराबर एक सौ पैसे");
  for (const char* written : {"a == b", "x=5", "= का चिह्न", "A = B"}) tally.check("stays", written, written);
  tally.check("stays", "if (a == 5)", "if (a == पाँच)");
  tally.check("stays", "https://x.com/?a=1", "एच टी टी पी एस कोलन फॉरवर्ड स्लैश फॉरवर्ड स्लैश एक्स डॉट कॉम फॉरवर्ड स्लैश प्रश्नचिह्न ए बराबर एक");
}

// A plus standing alone between an amount or a word and a word in Devanagari or an abbreviation
// in capitals is said प्लस; before a conjunction it names the mark, and between capitals it stays.
TEST(HindiShapes, LonePlusBeforeAWord) {
  testing::ExactTally tally("hi", hi::normalize);
  testing::CasePicker pick{4999};
  const std::vector<std::pair<std::string, std::string>> before = {
      {"दो रात", "दो रात"}, {"चाय", "चाय"}, {"कमरा", "कमरा"}, {"", ""}};
  const std::vector<std::pair<std::string, std::string>> after = {
      {"खाना शामिल।", "खाना शामिल।"}, {"GST", "जी एस टी"}, {"नाश्ता मुफ़्त है", "नाश्ता मुफ़्त है"}, {"डिलीवरी।", "डिलीवरी।"}};
  for (int i = 0; i < 24; ++i) {
    const int n = pick(2, 99999);
    const auto& [next, nextSaid] = after[static_cast<size_t>(i) % after.size()];
    tally.check("plus", "क़ीमत ₹" + std::to_string(n) + " + " + next, "क़ीमत " + words(n) + " रुपए प्लस " + nextSaid);
    const auto& [word, wordSaid] = before[static_cast<size_t>(i / 4) % before.size()];
    if (!word.empty()) tally.check("plus", word + " + " + next, wordSaid + " प्लस " + nextSaid);
  }
  for (const char* written : {"+ और - के निशान", "कीमत + या - लगाएँ", "A + B बराबर है।", "चाय + - के निशान"}) {
    tally.check("stays", written, written);
  }
}

// Two counts of hours of two digits joined by a slash are either of them; a fraction's small
// numbers and other nouns keep the slash's बटा.
TEST(HindiShapes, CountsOfHoursWithASlash) {
  testing::ExactTally tally("hi", hi::normalize);
  testing::CasePicker pick{557};
  const std::vector<std::pair<std::string, std::string>> ends = {{"", ""}, {" में जवाब दें।", " में जवाब दें।"}, {"।", "।"}};
  for (int i = 0; i < 24; ++i) {
    const int a = pick(10, 99), b = pick(10, 99);
    const std::string hours = i % 2 ? "घंटों" : "घंटे";
    const auto& [end, endSaid] = ends[static_cast<size_t>(i) % ends.size()];
    const std::string pair = std::to_string(a) + "/" + std::to_string(b);
    tally.check("either", "रिपोर्ट " + pair + " " + hours + end, "रिपोर्ट " + words(a) + " या " + words(b) + " " + hours + endSaid);
    // Shares of a hundred are a split of their own.
    if (a + b != 100) tally.check("other noun stays", pair + " दिन", words(a) + " बटा " + words(b) + " दिन");
    const int small = pick(1, 9);
    tally.check("fraction stays", std::to_string(small) + "/" + std::to_string(a) + " घंटे", words(small) + " बटा " + words(a) + " घंटे");
  }
  for (const auto& [written, spoken] : std::vector<std::pair<std::string, std::string>>{
           {"1/2 घंटे", "एक बटा दो घंटे"}, {"3/4 घंटे", "तीन बटा चार घंटे"}, {"24/7 घंटे", "चौबीस बटा सात घंटे"}}) {
    tally.check("stays", written, spoken);
  }
}

// Doses and video lines written as other languages write them.
TEST(HindiShapes, DosesAndVideoLines) {
  testing::ExactTally tally("hi", hi::normalize);
  testing::CasePicker pick{563};
  for (int i = 0; i < 12; ++i) {
    const int n = pick(1, 99999);
    tally.check("dose", "विटामिन " + std::to_string(n) + " IU रोज़", "विटामिन " + words(n) + " अंतर्राष्ट्रीय यूनिट रोज़");
    tally.check("dose", "B12 " + std::to_string(n) + " mcg", "बी बारह " + words(n) + " माइक्रोग्राम");
  }
  for (int lines : {240, 360, 480, 720, 1080, 1440, 2160}) {
    tally.check("video", std::to_string(lines) + "p वीडियो", words(lines) + " पी वीडियो");
  }
}

// A language's level on the European scale is said with the English number beside a language's
// name or a word of the course; other letters and numbers beside those words, and the levels
// elsewhere ("A1 सड़क", "विटामिन B1"), keep the capital's name and the Hindi number.
TEST(HindiShapes, LanguageLevelsSaidWithTheEnglishNumber) {
  testing::ExactTally tally("hi", hi::normalize);
  const std::vector<std::string> languages = {"जर्मन", "अंग्रेज़ी", "अंग्रेजी", "फ़्रेंच", "फ्रेंच", "स्पेनिश", "जापानी", "चीनी", "रूसी", "German"};
  const std::vector<std::string> courseWords = {"लेवल", "स्तर", "कोर्स", "परीक्षा"};
  const auto code = [](char letter, int n) { return std::string(1, letter) + std::to_string(n); };
  const auto hindiCode = [](char letter, int n) { return std::string(kLetter[letter - 'A']) + " " + words(n); };
  for (const char letter : std::string("ABC")) {
    for (const int n : {1, 2}) {
      const std::string level = code(letter, n), said = std::string(kLetter[letter - 'A']) + (n == 1 ? " वन" : " टू");
      for (const auto& language : languages) {
        tally.check("after a language", language + " " + level + " कोर्स 5 जनवरी से है।", language + " " + said + " कोर्स पाँच जनवरी से है।");
        tally.check("after a language", "मैंने " + language + " " + level + " पास किया।", "मैंने " + language + " " + said + " पास किया।");
      }
      for (const auto& word : courseWords) {
        tally.check("after the word", word + " " + level + " तक", word + " " + said + " तक");
        tally.check("after the word", word + ": " + level + "।", word + ": " + said + "।");
        tally.check("before the word", "मैंने " + level + " " + word + " दी।", "मैंने " + said + " " + word + " दी।");
        tally.check("before the word", level + " " + word + ", फिर आगे", said + " " + word + ", फिर आगे");
      }
      // Elsewhere a level's letters are a size, a vitamin or a road.
      tally.check("elsewhere", level + " सड़क पर", hindiCode(letter, n) + " सड़क पर");
      tally.check("elsewhere", "विटामिन " + level + " की कमी", "विटामिन " + hindiCode(letter, n) + " की कमी");
      tally.check("elsewhere", "यह " + level + " साइज़ है।", "यह " + hindiCode(letter, n) + " साइज़ है।");
    }
  }
  // Beside those words, other capitals and numbers are no level.
  for (const char letter : std::string("ABCDEFHKZ")) {
    for (const int n : {0, 1, 2, 3, 4, 9, 10, 12}) {
      if (letter <= 'C' && (n == 1 || n == 2)) continue;
      tally.check("no level", "जर्मन " + code(letter, n) + " कोर्स", "जर्मन " + hindiCode(letter, n) + " कोर्स");
      tally.check("no level", "स्तर " + code(letter, n) + " तक", "स्तर " + hindiCode(letter, n) + " तक");
    }
  }
  for (const auto& [written, spoken] : std::vector<std::pair<std::string, std::string>>{
           {"a1 कोर्स", "ए एक कोर्स"},
           {"स्तर 4A पर", "स्तर चार ए पर"},
           {"स्तर 2 पर", "स्तर दो पर"},
           {"जर्मन 2 कोर्स", "जर्मन दो कोर्स"},
           {"जर्मन AB1 कोर्स", "जर्मन ए बी एक कोर्स"},
           {"कूपन FEAST50 लगाएँ", "कूपन एफ ई ए एस टी पचास लगाएँ"}}) {
    tally.check("no level", written, spoken);
  }
}

// A colour named by a standard's number and a tyre's date code are codes: their digits one by one,
// a hue's letters by their names and its share of the second hue a number; the same digits
// elsewhere are numbers.
TEST(HindiShapes, ColourAndTyreCodesDigitByDigit) {
  testing::ExactTally tally("hi", hi::normalize);
  testing::CasePicker pick{9010};
  uint64_t x = 9010;
  const std::vector<std::string> hues = {"Y", "R", "B", "G"};
  const auto hue = [](const std::string& h) { return std::string(kLetter[h[0] - 'A']); };
  for (int i = 0; i < 30; ++i) {
    const std::string four = testing::randomDigits(x, 4, 4), two = testing::randomDigits(x, 2, 2), more = testing::randomDigits(x, 4, 4);
    tally.check("RAL", "दीवार का रंग RAL " + four + " है।", "दीवार का रंग आर ए एल " + oneByOne(four) + " है।");
    tally.check("RAL", "RAL " + four + ", सफ़ेद", "आर ए एल " + oneByOne(four) + ", सफ़ेद");
    tally.check("Pantone", "रंग Pantone " + two + "-" + more + " है।", "रंग Pantone " + oneByOne(two + more) + " है।");
    const std::string& a = hues[static_cast<size_t>(pick(0, 3))];
    const std::string& b = hues[static_cast<size_t>(pick(0, 3))];
    const int share = pick(1, 9) * 10;
    const std::string nuance = testing::randomDigits(x, 4, 4);
    const std::string full = a + std::to_string(share) + b, fullSaid = hue(a) + " " + words(share) + " " + hue(b);
    tally.check("NCS", "रंग NCS S " + nuance + "-" + full + " है।", "रंग एन सी एस एस " + oneByOne(nuance) + " " + fullSaid + " है।");
    tally.check("NCS", "रंग S " + nuance + "-" + a + " है।", "रंग एस " + oneByOne(nuance) + " " + hue(a) + " है।");
    tally.check("NCS", "रंग S" + nuance + "-N है।", "रंग एस " + oneByOne(nuance) + " एन है।");
    tally.check("DOT", "टायर पर DOT " + four + " लिखा है।", "टायर पर डी ओ टी " + oneByOne(four) + " लिखा है।");
    tally.check("DOT", "DOT: " + more + "।", "डी ओ टी: " + oneByOne(more) + "।");
    // Without the standard's name they are numbers and ranges.
    const int number = pick(1001, 9999), from = pick(10, 40), to = from + pick(1, 40);
    tally.check("stays", "कीमत " + std::to_string(number) + " रुपये है।", "कीमत " + words(number) + " रुपये है।");
    tally.check("stays", std::to_string(from) + "-" + std::to_string(to) + " किलो", words(from) + " से " + words(to) + " किलो");
    tally.check("stays", "RAL " + std::to_string(from) + " है।", "आर ए एल " + words(from) + " है।");
    tally.check("stays", "DOT " + std::to_string(number) + "0 है।", "डी ओ टी " + words(number * 10) + " है।");
  }
}

// A price's slash before the unit it is counted per is प्रति, spaced or not; between two prices the
// slash stays.
TEST(HindiShapes, BasePriceOverASpacedSlash) {
  testing::ExactTally tally("hi", hi::normalize);
  testing::CasePicker pick{499};
  const std::vector<std::pair<std::string, std::string>> pers = {
      {"किग्रा", "किलोग्राम"}, {"kg", "किलोग्राम"}, {"माह", "माह"}, {"लीटर", "लीटर"}, {"दिन", "दिन"}, {"km", "किलोमीटर"}};
  for (int i = 0; i < 30; ++i) {
    const int price = pick(1, 9999), other = price + pick(1, 500);
    const auto& [written, spoken] = pers[static_cast<size_t>(i) % pers.size()];
    const std::string slash = std::vector<std::string>{"/", " / ", " /", "/ "}[static_cast<size_t>(pick(0, 3))];
    tally.check("per", "दाम ₹" + std::to_string(price) + slash + written + " है।", "दाम " + words(price) + " रुपए प्रति " + spoken + " है।");
    tally.check("stays", "₹" + std::to_string(price) + " / ₹" + std::to_string(other) + " में",
                words(price) + " रुपए / " + words(other) + " रुपए में");
  }
}

// A drink's alcohol by volume: "% vol" after a number, spaced or glued, is प्रतिशत वॉल्यूम; a longer
// Latin word after the percent sign stays as written.
TEST(HindiShapes, AlcoholByVolume) {
  testing::ExactTally tally("hi", hi::normalize);
  testing::CasePicker pick{40};
  for (int i = 0; i < 24; ++i) {
    const int whole = pick(1, 96), tenth = pick(1, 9);
    const bool decimal = pick(0, 1) == 1;
    const std::string number = std::to_string(whole) + (decimal ? "." + std::to_string(tenth) : "");
    const std::string said = words(whole) + (decimal ? std::string(" दशमलव ") + kDigit[tenth] : "");
    const std::string vol = std::vector<std::string>{" % vol", "% vol", "%vol", "% Vol"}[static_cast<size_t>(pick(0, 3))];
    tally.check("vol", "इसमें " + number + vol + " अल्कोहल है।", "इसमें " + said + " प्रतिशत वॉल्यूम अल्कोहल है।");
    tally.check("vol", "मात्रा: " + number + vol + "।", "मात्रा: " + said + " प्रतिशत वॉल्यूम।");
    tally.check("stays", "इसमें " + number + "% volume है।", "इसमें " + said + " प्रतिशत volume है।");
    tally.check("stays", number + "% की छूट", said + " प्रतिशत की छूट");
  }
}

// A fraction before a unit is said as the fraction alone is (बटा, और before a proper fraction, आधा
// for ½), with the unit's name; never a slash left between two numbers.
TEST(HindiShapes, FractionsOfAUnit) {
  testing::ExactTally tally("hi", hi::normalize);
  testing::CasePicker pick{67};
  const std::vector<std::pair<std::string, std::string>> units = {
      {"kg", "किलोग्राम"}, {"km", "किलोमीटर"}, {"inch", "इंच"}, {"tsp", "टीस्पून"}, {"ml", "मिलीलीटर"}, {"cm", "सेंटीमीटर"}};
  for (int i = 0; i < 36; ++i) {
    const auto& [unit, said] = units[static_cast<size_t>(i) % units.size()];
    const int den = pick(2, 16), num = pick(1, den - 1), whole = pick(1, 12);
    const std::string fraction = std::to_string(num) + "/" + std::to_string(den);
    const std::string fractionSaid = words(num) + " बटा " + words(den);
    tally.check("fraction", fraction + " " + unit + " डालें।", fractionSaid + " " + said + " डालें।");
    tally.check("fraction", "कुल " + std::to_string(whole) + " " + fraction + " " + unit + " है।",
                "कुल " + words(whole) + " और " + fractionSaid + " " + said + " है।");
  }
  for (const auto& [sign, said] : std::vector<std::pair<std::string, std::string>>{{"½", "आधा"}, {"¼", "एक चौथाई"}, {"¾", "तीन चौथाई"}}) {
    tally.check("fraction", sign + " kg चीनी।", said + " किलोग्राम चीनी।");
  }
  // A date and a fraction of no unit stay.
  tally.check("kept", "दिनांक 1/2/2024 को।", "दिनांक एक फ़रवरी दो हज़ार चौबीस को।");
  tally.check("kept", "3/4 कप दूध।", "तीन बटा चार कप दूध।");
}

// Sides joined by an x, glued or spaced, whole or decimal, before a unit that is also a word ("m")
// are one measure with बाई between them (they read "तीन एक्स चार", "दो.पाँच एक्स तीन").
TEST(HindiShapes, SidesBeforeAUnitThatIsAWord) {
  testing::ExactTally tally("hi", hi::normalize);
  testing::CasePicker pick{73};
  const auto side = [&](bool decimal, std::string& said) {
    const int whole = pick(1, 60), tenth = pick(1, 9);
    said = words(whole) + (decimal ? " दशमलव " + words(tenth) : "");
    return std::to_string(whole) + (decimal ? "." + std::to_string(tenth) : "");
  };
  for (int i = 0; i < 24; ++i) {
    std::string aSaid, bSaid;
    const std::string a = side(i % 2 == 1, aSaid), b = side(i % 4 >= 2, bSaid);
    const std::string x = i % 3 == 0 ? " x " : "x";
    tally.check("sides", "टेंट " + a + x + b + " m का है।", "टेंट " + aSaid + " बाई " + bSaid + " मीटर का है।");
  }
}

// An "s" glued to a decimal is seconds; glued to a whole number it is left alone.
TEST(HindiShapes, SecondsGluedToADecimal) {
  testing::ExactTally tally("hi", hi::normalize);
  testing::CasePicker pick{71};
  for (int i = 0; i < 20; ++i) {
    const int whole = pick(0, 99), tenth = pick(1, 9);
    const std::string written = std::to_string(whole) + "." + std::to_string(tenth) + "s";
    const std::string said = words(whole) + " दशमलव " + words(tenth) + " सेकंड";
    tally.check("seconds", "दौड़ " + written + " में पूरी हुई।", "दौड़ " + said + " में पूरी हुई।");
  }
  const std::string decade = hi::normalize("1990s का दशक।");
  EXPECT_EQ(decade.find("सेकंड"), std::string::npos) << decade;
}

// A cartridge's bore written with a point before a word of guns is said as its number, in Hindi
// digits too; a point-led number elsewhere stays a decimal.
TEST(HindiShapes, CartridgeBoresBeforeAWordOfGuns) {
  testing::ExactTally tally("hi", hi::normalize);
  testing::CasePicker pick{61};
  const std::vector<std::string> guns = {"कैलिबर की राइफ़ल", "बोर की पिस्तौल", "रिवॉल्वर", "कारतूस", "बंदूक"};
  const auto devanagari = [](const std::string& ascii) {
    std::string out;
    for (char c : ascii) out += std::string("\xE0\xA5") + static_cast<char>(0xA6 + (c - '0'));
    return out;
  };
  for (int i = 0; i < 30; ++i) {
    const int v = i % 2 ? pick(10, 99) : pick(100, 999);
    const std::string& gun = guns[static_cast<size_t>(i) % guns.size()];
    const std::string n = std::to_string(v);
    tally.check("bore", "." + n + " " + gun + " के लिए लाइसेंस ज़रूरी है।", words(v) + " " + gun + " के लिए लाइसेंस ज़रूरी है।");
    tally.check("bore", "उसके पास ." + devanagari(n) + " " + gun + " है।", "उसके पास " + words(v) + " " + gun + " है।");
  }
  tally.check("kept", "दर .22 है।", "दर दशमलव दो दो है।");
  tally.check("kept", "0.22 कैलिबर", "शून्य दशमलव दो दो कैलिबर");
}

// Units left in Latin letters: a paper's grams per square metre by its letters' names, a pressure
// in bar, a dose per day, a laboratory's units per a volume; a bar before a Latin word stays.
TEST(HindiShapes, UnitsLeftInLatinLetters) {
  testing::ExactTally tally("hi", hi::normalize);
  testing::CasePicker pick{373};
  for (int i = 0; i < 16; ++i) {
    const int paper = pick(60, 400), whole = pick(1, 9), tenth = pick(1, 9), dose = pick(1, 999);
    tally.check("paper", std::to_string(paper) + " gsm कागज़ पर", words(paper) + " जी एस एम कागज़ पर");
    tally.check("pressure", "टायर में " + std::to_string(whole) + "." + std::to_string(tenth) + " bar दबाव",
                "टायर में " + words(whole) + " दशमलव " + kDigit[tenth] + " बार दबाव");
    tally.check("per day", "खुराक " + std::to_string(dose) + " mg/d है।",
                "खुराक " + words(dose) + " मिलीग्राम प्रति दिन है।");
  }
  for (const auto& [written, spoken] :
       std::vector<std::pair<std::string, std::string>>{{"U/L", "यूनिट प्रति लीटर"},
                                                        {"U/mL", "यूनिट प्रति मिलीलीटर"},
                                                        {"mIU/mL", "मिली अंतर्राष्ट्रीय यूनिट प्रति मिलीलीटर"},
                                                        {"mEq/L", "मिलीइक्विवेलेंट प्रति लीटर"},
                                                        {"pg/mL", "पिकोग्राम प्रति मिलीलीटर"},
                                                        {"\xC2\xB5mol/L", "माइक्रोमोल प्रति लीटर"}}) {
    const int value = pick(3, 999);
    tally.check("lab", "स्तर " + std::to_string(value) + " " + written + " है।",
                "स्तर " + words(value) + " " + spoken + " है।");
  }
  tally.check("stays", "5 bar chocolate", "पाँच bar chocolate");
}

// A straight quote glued to a size of up to three digits is inches, after feet a height; a number
// between two quotes stays quoted.
TEST(HindiShapes, InchMarkAfterASize) {
  testing::ExactTally tally("hi", hi::normalize);
  testing::CasePicker pick{27};
  for (int i = 0; i < 16; ++i) {
    const int size = pick(1, 999), whole = pick(1, 9), tenth = pick(1, 9);
    tally.check("inches", std::to_string(size) + "\" मॉनिटर", words(size) + " इंच मॉनिटर");
    tally.check("inches", "स्क्रीन " + std::to_string(whole) + "." + std::to_string(tenth) + "\" की है।",
                "स्क्रीन " + words(whole) + " दशमलव " + kDigit[tenth] + " इंच की है।");
    tally.check("stays", "नारा \"" + std::to_string(size) + "\" था।", "नारा \"" + words(size) + "\" था।");
    const int feet = pick(2, 7), inches = pick(1, 11);
    tally.check("height", "कद " + std::to_string(feet) + "'" + std::to_string(inches) + "\" है।",
                "कद " + words(feet) + " फीट " + words(inches) + " इंच है।");
  }
  tally.check("height", "कद 1'4\" है।", "कद एक फुट चार इंच है।");
}

// A price per a Hindi unit word, of one word or two, is so much प्रति the unit; words joined by a
// slash stay as written.
TEST(HindiShapes, PricePerAHindiUnitWord) {
  testing::ExactTally tally("hi", hi::normalize);
  testing::CasePicker pick{311};
  const std::vector<std::string> units = {"वर्ग फ़ुट", "वर्ग फुट", "वर्ग मीटर", "वर्ग गज़", "किलो", "लीटर", "मीटर", "घंटा",
                                          "दिन",    "महीना",  "दर्जन",     "क्विंटल",  "रात",  "थाली", "फ़ुट",   "एकड़"};
  for (const auto& unit : units) {
    const int price = pick(2, 9999);
    tally.check("per", "मार्बल पॉलिश ₹" + std::to_string(price) + "/" + unit,
                "मार्बल पॉलिश " + words(price) + " रुपए प्रति " + unit);
    tally.check("per", "दर ₹" + std::to_string(price) + "/" + unit + " है।",
                "दर " + words(price) + " रुपए प्रति " + unit + " है।");
  }
  tally.check("stays", "वह दिन/रात काम करता है।", "वह दिन/रात काम करता है।");
  tally.check("stays", "₹750/kg", "सात सौ पचास रुपए प्रति किलोग्राम");
}

// A year of the past names the edition, batch, season or event after it ("का 1936 संस्करण"); a
// number before other nouns stays a count.
TEST(HindiShapes, YearBeforeAnEditionOrAnEvent) {
  testing::ExactTally tally("hi", hi::normalize);
  testing::CasePicker pick{1936};
  const std::vector<std::string> nouns = {"संस्करण", "बैच", "मॉडल", "सीज़न", "सत्र", "चुनाव", "ओलंपिक", "अकाल"};
  for (const auto& noun : nouns) {
    const int year = pick(1100, 1999);
    const std::string y = std::to_string(year);
    tally.check("year", "'गोदान' का " + y + " " + noun + " पढ़ा।",
                "'गोदान' का " + yearWords(year) + " " + noun + " पढ़ा।");
    tally.check("year", y + " " + noun + " की बात", yearWords(year) + " " + noun + " की बात");
    tally.check("count", "कुल " + y + " सैनिक थे।", "कुल " + words(year) + " सैनिक थे।");
  }
  tally.check("count", "उसने 1500 रुपये दिए।", "उसने " + words(1500) + " रुपये दिए।");
  // A mark glued after the noun or the postposition leaves the year a year; after other nouns
  // the number stays a count.
  const std::vector<std::string> marks = {",", "।", "?", "!", ":", ";"};
  const std::vector<std::string> postpositions = {"में", "की", "के", "का", "से", "तक", "को"};
  for (size_t i = 0; i < 14; ++i) {
    const int year = pick(1100, 1999);
    const std::string y = std::to_string(year), mark = marks[i % marks.size()];
    const std::string& noun = nouns[i % nouns.size()];
    const std::string& post = postpositions[i % postpositions.size()];
    tally.check("year, mark", "का " + y + " " + noun + mark, "का " + yearWords(year) + " " + noun + mark);
    tally.check("year, mark", y + " " + post + mark + " वे लौटे", yearWords(year) + " " + post + mark + " वे लौटे");
    tally.check("year, mark", "यह " + y + " " + post + mark, "यह " + yearWords(year) + " " + post + mark);
    tally.check("count, mark", "कुल " + y + " सैनिक" + mark, "कुल " + words(year) + " सैनिक" + mark);
  }
}

// "2.5 sq mm", "1200 sq.ft.", "3 cu m": a square or a cube written with "sq" or "cu" before every
// length, spaced, glued or with a point, says वर्ग or घन; the signs and the words read as before.
TEST(HindiShapes, SquareAndCubicUnitsWrittenInLetters) {
  testing::ExactTally tally("hi", hi::normalize);
  testing::CasePicker pick{2558};
  const std::vector<std::pair<std::string, std::string>> lengths = {
      {"mm", "मिलीमीटर"}, {"cm", "सेंटीमीटर"}, {"m", "मीटर"}, {"km", "किलोमीटर"},
      {"ft", "फीट"},      {"in", "इंच"},      {"yd", "यार्ड"}};
  const std::vector<std::string> squares = {"sq ", "sq. ", "sq", "sq."};
  const std::vector<std::pair<std::string, std::string>> frames = {
      {"", " की 3 कॉइल लाओ।"}, {"कुल ", "।"}, {"लगभग ", " जगह है"}, {"", ", बस।"}};
  for (int i = 0; i < 56; ++i) {
    const auto& [unit, said] = lengths[static_cast<size_t>(i) % lengths.size()];
    const int n = pick(2, 2500);
    const bool decimal = pick(0, 2) == 0;
    const std::string amount = decimal ? std::to_string(n % 9 + 1) + ".4" : std::to_string(n);
    const std::string amountSaid = decimal ? words(n % 9 + 1) + " दशमलव चार" : words(n);
    const auto& [before, after] = frames[static_cast<size_t>(i) % frames.size()];
    const std::string afterSaid = after == " की 3 कॉइल लाओ।" ? " की तीन कॉइल लाओ।" : after;
    tally.check("square", before + amount + " " + squares[static_cast<size_t>(i / 7) % squares.size()] + unit + after,
                before + amountSaid + " वर्ग " + said + afterSaid);
    if (unit == "in" || unit == "km") continue;
    tally.check("cube", before + amount + " cu " + unit + after, before + amountSaid + " घन " + said + afterSaid);
  }
  for (const auto& [written, spoken] :
       std::vector<std::pair<std::string, std::string>>{{"1200 sqft का फ़्लैट।", "एक हज़ार दो सौ वर्ग फीट का फ़्लैट।"},
                                                        {"1200 sq.ft. का फ़्लैट।", "एक हज़ार दो सौ वर्ग फीट का फ़्लैट।"},
                                                        {"10 cu. ft. का फ्रिज।", "दस घन फीट का फ्रिज।"},
                                                        {"20 m² का कमरा।", "बीस वर्ग मीटर का कमरा।"},
                                                        {"900 वर्ग फ़ुट का घर।", "नौ सौ वर्ग फ़ुट का घर।"},
                                                        {"1200 sq ft का फ़्लैट।", "एक हज़ार दो सौ वर्ग फीट का फ़्लैट।"},
                                                        {"3 m³ रेत।", "तीन घन मीटर रेत।"}}) {
    tally.check("as before", written, spoken);
  }
}

}  // namespace hindi_shapes_test
}  // namespace
}  // namespace normwright::grammar
