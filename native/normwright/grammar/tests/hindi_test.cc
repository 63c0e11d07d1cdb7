#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <tuple>

#include "normwright/grammar/grammar_set.h"
#include "normwright/grammar/tests/said_numbers.h"
#include "normwright/grammar/tests/spelled_numbers.h"
#include "normwright/grammar/tests/variant_cases.h"
#include "normwright/grammar/tests/variant_tally.h"

namespace normwright::grammar {
namespace {
namespace hindi_test {

struct Case {
  const char* written;
  const char* spoken;
};

void expectReadings(const std::vector<Case>& cases) {
  for (const auto& c : cases) EXPECT_EQ(hi::normalize(c.written), c.spoken) << c.written;
}

TEST(HindiGrammars, Cardinals) {
  expectReadings({
      {"६२", "बासठ"},
      {"७३८", "सात सौ अड़तीस"},
      {"0", "शून्य"},
      {"-15", "ऋण पंद्रह"},
      {"1,00,000", "एक लाख"},
      {"2,50,00,000", "दो करोड़ पचास लाख"},
      {"100,000", "एक लाख"},
      {"११२२३४५५६७", "एक अरब बारह करोड़ तेईस लाख पैंतालीस हज़ार पाँच सौ सड़सठ"},
      {"44", "चौवालीस"},
      {"1264301000000000000", "बारह शंख चौंसठ पद्म तीस नील दस खरब"},
      {"007", "शून्य शून्य सात"},
      {"मेरे पास 25 किताबें हैं।", "मेरे पास पच्चीस किताबें हैं।"},
      {"कुल 25।", "कुल पच्चीस।"},
      {"कुल 25 ।", "कुल पच्चीस ।"},
  });
}

TEST(HindiGrammars, Ordinals) {
  expectReadings({
      {"91वीं", "इक्यानबेवीं"},
      {"9वां", "नौवां"},
      {"२१वें", "इक्कीसवें"},
      {"100वाँ", "एक सौवाँ"},
      {"1ला", "पहला"},
      {"2री", "दूसरी"},
      {"6ठा", "छठा"},
      {"4th", "फ़ोर्थ"},
      {"1st", "फ़र्स्ट"},
      {"12th", "ट्वेल्फ़्थ"},
      {"5th", "फ़िफ्थ"},
      {"23rd", "ट्वेंटी थर्ड"},
      {"101st", "वन हंड्रेड फ़र्स्ट"},
  });
}

TEST(HindiGrammars, DecimalsAndFractions) {
  expectReadings({
      {"0.008", "शून्य दशमलव शून्य शून्य आठ"},
      {"८०.०", "अस्सी दशमलव शून्य"},
      {"1000000000000000.008", "एक पद्म दशमलव शून्य शून्य आठ"},
      {"-3.5", "ऋण तीन दशमलव पाँच"},
      {"केवल .5", "केवल दशमलव पाँच"},
      {"1,250.75", "एक हज़ार दो सौ पचास दशमलव सात पाँच"},
      {"1.5 लाख", "एक दशमलव पाँच लाख"},
      {"2.5 करोड", "दो दशमलव पाँच करोड़"},
      {"10000000000000/3", "एक नील बटा तीन"},
      {"०/८", "शून्य बटा आठ"},
      {"80/0", "अस्सी बटा शून्य"},
      {"-1/4", "ऋण एक बटा चार"},
      {"2 3/4", "दो और तीन बटा चार"},
      {"100000000000000000/412", "एक शंख बटा चार सौ बारह"},
  });
}

TEST(HindiGrammars, Dates) {
  expectReadings({
      {"३०-०५-२०७०", "तीस मई दो हज़ार सत्तर"},
      {"१२-०७", "बारह जुलाई"},
      // Ranges are not dates, and no number is cut in two to make one: they are said with से.
      {"5-6 दिन", "पाँच से छह दिन"},
      {"10-15 किलो", "दस से पंद्रह किलो"},
      {"2020-21", "दो हज़ार बीस से इक्कीस"},
      {"10-12 दिन", "दस से बारह दिन"},
      {"12\u201315", "बारह से पंद्रह"},
      {"1999-2000", "उन्नीस सौ निन्यानबे से दो हज़ार"},
      {"०९-१२-२१०१", "नौ दिसंबर इक्कीस सौ एक"},
      {"15/08/1947", "पंद्रह अगस्त उन्नीस सौ सैंतालीस"},
      {"1.1.2000", "एक जनवरी दो हज़ार"},
      {"2070-05-30", "तीस मई दो हज़ार सत्तर"},
      {"26 जनवरी 1950", "छब्बीस जनवरी उन्नीस सौ पचास"},
      {"5 फरवरी", "पाँच फ़रवरी"},
      {"मार्च 2024", "मार्च दो हज़ार चौबीस"},
      {"०३-२०१०", "मार्च दो हज़ार दस"},
      // A number is a year where a postposition follows it, सन precedes it or an era names it.
      {"1999 में", "उन्नीस सौ निन्यानबे में"},
      {"सन 1947 की बात", "सन उन्नीस सौ सैंतालीस की बात"},
      {"१९२०-२६ तक", "उन्नीस सौ बीस से छब्बीस तक"},
      {"297-272 ई. पू.", "दो सौ सत्तानबे से दो सौ बहत्तर ईसा पूर्व"},
      {"५०० ई.", "पाँच सौ ईसवी"},
      {"1999 मेंढक", "एक हज़ार नौ सौ निन्यानबे मेंढक"},
      {"5551 केले", "पाँच हज़ार पाँच सौ इक्यावन केले"},
  });
}

TEST(HindiGrammars, Times) {
  expectReadings({
      {"५:१२:०१", "पाँच बजकर बारह मिनट एक सेकंड"},
      {"दोपहर के 3:00", "दोपहर के तीन बजे"},
      {"दोपहर के 3:59:36", "दोपहर के तीन बजकर उनसठ मिनट छत्तीस सेकंड"},
      {"23:45", "तेईस बजकर पैंतालीस मिनट"},
      {"सुबह 07:05 बजे", "सुबह सात बजकर पाँच मिनट"},
      {"रात 10:00 बजे तक", "रात दस बजे तक"},
      {"00:00", "शून्य बजे"},
      {"10:30 pm", "दस बजकर तीस मिनट पी एम"},
      {"7:00 A.M.", "सात बजे ए एम"},
  });
}

TEST(HindiGrammars, Money) {
  expectReadings({
      {"₹५१३५", "पाँच हज़ार एक सौ पैंतीस रुपए"},
      {"$९", "नौ डॉलर"},
      {"$1000", "एक हज़ार डॉलर"},
      {"₹1,50,000", "एक लाख पचास हज़ार रुपए"},
      {"₹10.50", "दस रुपए पचास पैसे"},
      {"Rs. 250", "दो सौ पचास रुपए"},
      {"₹500/-", "पाँच सौ रुपए"},
      {"₹0.75", "पचहत्तर पैसे"},
      {"₹5 करोड़", "पाँच करोड़ रुपए"},
      {"$1.5 billion", "एक दशमलव पाँच बिलियन डॉलर"},
      {"€20", "बीस यूरो"},
      {"£3.99", "तीन पाउंड निन्यानबे पेंस"},
      {"¥500", "पाँच सौ येन"},
      {"500 INR", "पाँच सौ रुपए"},
      {"७५ रु.", "पचहत्तर रुपए"},
      {"$2.00", "दो डॉलर"},
      {"₹ 1,00,000.00", "एक लाख रुपए"},
      {"कीमत ₹99 है।", "कीमत निन्यानबे रुपए है।"},
      {"₹2044", "दो हज़ार चौवालीस रुपए"},
      {"₩१००.२५", "एक सौ वॉन पच्चीस जिओन"},
      {"₺80.36", "अस्सी लीरा छत्तीस कुरस"},
      {"¥100.48", "एक सौ येन अड़तालीस सेन"},
      {"₦१०.२७", "दस नाइरा सत्ताईस कोबो"},
  });
}

TEST(HindiGrammars, Measures) {
  expectReadings({
      {"5 gal", "पाँच गैलन"},
      {"19 m²", "उन्नीस वर्ग मीटर"},
      {"35 µm", "पैंतीस माइक्रोमीटर"},
      {"2.5 kg", "दो दशमलव पाँच किलोग्राम"},
      {"100km/h", "एक सौ किलोमीटर प्रति घंटा"},
      {"-5 °C", "ऋण पाँच डिग्री सेल्सियस"},
      {"50%", "पचास प्रतिशत"},
      {"10 कि.मी.", "दस किलोमीटर"},
      {"३ किमी", "तीन किलोमीटर"},
      // A letter glued to a year is no unit.
      {"1990s", "1990s"},
      {"5A", "पाँच एम्पियर"},
      {"कक्षा 5 A में", "कक्षा पाँच A में"},
      {"7 K", "सात केल्विन"},
      {"1st", "फ़र्स्ट"},
      {"३९.१८ yd", "उनतालीस दशमलव एक आठ यार्ड"},
      {"3 mi/hr", "तीन मील प्रति घंटा"},
      {"42 /m²", "बयालीस प्रति वर्ग मीटर"},
      // Units with a singular of their own after one.
      {"1 ft", "एक फुट"},
      {"४०.३ ft", "चालीस दशमलव तीन फीट"},
      {"1 hr", "एक घंटा"},
      {"3 hr", "तीन घंटे"},
      // Years: साल below a thousand, वर्ष above, the halves in words of their own.
      {"५ yr", "पाँच साल"},
      {"९९९९ yr", "नौ हज़ार नौ सौ निन्यानबे वर्ष"},
      {"२.५ yr", "ढाई साल"},
      {"1.5 yr", "डेढ़ साल"},
      {"3.5 yr", "साढ़े तीन साल"},
      {"५x५ का सोफ़ा", "पाँच बाई पाँच का सोफ़ा"},
      {"10 x 20 ft", "दस बाई बीस फीट"},
  });
}

TEST(HindiGrammars, Telephone) {
  expectReadings({
      {"+91 9876543210 123", "प्लस नौ एक नौ आठ सात छह पाँच चार तीन दो एक शून्य एक दो तीन"},
      {"+९१ ९८७६५४३२१० १२३", "प्लस नौ एक नौ आठ सात छह पाँच चार तीन दो एक शून्य एक दो तीन"},
      {"+1-623-451-7890", "प्लस एक छह दो तीन चार पाँच एक सात आठ नौ शून्य"},
      {"011-23456789", "शून्य एक एक दो तीन चार पाँच छह सात आठ नौ"},
      {"98765 43210", "नौ आठ सात छह पाँच चार तीन दो एक शून्य"},
      {"0168911-4573", "शून्य एक छह आठ नौ एक एक चार पाँच सात तीन"},
      {"1800-180-1551", "एक आठ शून्य शून्य एक आठ शून्य एक पाँच पाँच एक"},
      // A mobile number alone is said with the zero dialled before it at home.
      {"मेरा पुराना नंबर था 9157114007", "मेरा पुराना नंबर था शून्य नौ एक पाँच सात एक एक चार शून्य शून्य सात"},
      // Digits named as such are said one by one, only after the word that names them.
      {"मेरा पिन कोड ११००२३ है", "मेरा पिन कोड एक एक शून्य शून्य दो तीन है"},
      {"आखिरी अंक 1234 दर्ज करें", "आखिरी अंक एक दो तीन चार दर्ज करें"},
      {"कुल 1234 अंक", "कुल एक हज़ार दो सौ चौंतीस अंक"},
  });
}

TEST(HindiGrammars, Electronic) {
  expectReadings({
      {"gmail.com", "जीमेल डॉट कॉम"},
      {"https://www.abc.edu",
       "एच टी टी पी एस कोलन फॉरवर्ड स्लैश फॉरवर्ड स्लैश डब्ल्यू डब्ल्यू डब्ल्यू डॉट ए बी सी डॉट ई डी यू"},
      {"आईपी पता है 192.168.1.1", "आईपी पता है एक नौ दो डॉट एक छह आठ डॉट एक डॉट एक"},
      {"ram.k@yahoo.co.in", "आर ए एम डॉट के एट याहू डॉट सी ओ डॉट इन"},
      {"a@b", "a@b"},
      {"robin@live.com", "रॉबिन एट लाइव डॉट कॉम"},
      {"john20@yahoo.com", "जे ओ एच एन दो शून्य एट याहू डॉट कॉम"},
      {"osborne-gross.org", "ओ एस बी ओ आर एन ई हाइफ़न जी आर ओ एस एस डॉट ऑर्ग"},
      {"C:\\Users\\HP\\Documents\\Zoom",
       "सी कोलन बैकवर्ड स्लैश यूज़र्स बैकवर्ड स्लैश एच पी बैकवर्ड स्लैश डॉक्युमेंट्स बैकवर्ड स्लैश ज़ेड ओ ओ एम"},
      {"/var/www/", "फॉरवर्ड स्लैश वार फॉरवर्ड स्लैश डब्ल्यू डब्ल्यू डब्ल्यू फॉरवर्ड स्लैश"},
      {"report.pdf", "आर ई पी ओ आर टी डॉट पी डी एफ"},
      {"ip address 192.168.1.1", "आई पी एड्रेस एक नौ दो डॉट एक छह आठ डॉट एक डॉट एक"},
  });
}

TEST(HindiGrammars, Abbreviations) {
  expectReadings({
      {"मा. अंकित", "मास्टर अंकित"},
      {"कु. रिया", "कुमारी रिया"},
      {"डॉ. शर्मा", "डॉक्टर शर्मा"},
      {"डॉ शर्मा", "डॉक्टर शर्मा"},
      {"डॉक्टर शर्मा", "डॉक्टर शर्मा"},
      {"प्रो. वर्मा", "प्रोफेसर वर्मा"},
      {"इं. रेखा", "इंजीनियर रेखा"},
      {"ले. रोहित", "लेफ्टिनेंट रोहित"},
  });
}

// Whole numbers read as ICU's words, in the conventions' spelling of two of them, written in
// ASCII or Devanagari digits.
TEST(HindiGrammars, CardinalsReadAsIcuSpellsThem) {
  const auto conventional = [](std::string text) {
    for (const auto& [icu, said] : {std::pair<std::string, std::string>{"पन्द्रह", "पंद्रह"}, {"उनासी", "उन्यासी"}}) {
      for (size_t at; (at = text.find(icu)) != std::string::npos;) text.replace(at, icu.size(), said);
    }
    return text;
  };
  const auto devanagari = [](const std::string& digits) {
    std::string out;
    for (const char c : digits) out += std::string{'\xE0', '\xA5', static_cast<char>(0xA6 + (c - '0'))};
    return out;
  };
  // Up to 10^10: ten digits starting with 6 to 9 are mobile numbers.
  for (const int64_t n : testing::sampleNumbers(1200, 300, 1'000'000'000, 11)) {
    const std::string spoken = conventional(testing::spellOut("hi", "%spellout-numbering", n));
    EXPECT_EQ(hi::normalize(std::to_string(n)), spoken) << n;
    EXPECT_EQ(hi::normalize(devanagari(std::to_string(n))), spoken) << n;
  }
}

// The units of the table in their written forms, after amounts of each kind; a unit whose key is
// a common word only before a mark, a Devanagari word or the end.
TEST(HindiGrammars, UnitsOfTheTable) {
  const std::vector<std::pair<std::string, std::string>> units = {
      {"mm", "मिलीमीटर"},
      {"cm", "सेंटीमीटर"},
      {"m", "मीटर"},
      {"km", "किलोमीटर"},
      {"kms", "किलोमीटर"},
      {"Km", "किलोमीटर"},
      {"किमी", "किलोमीटर"},
      {"mg", "मिलीग्राम"},
      {"g", "ग्राम"},
      {"gm", "ग्राम"},
      {"kg", "किलोग्राम"},
      {"Kg", "किलोग्राम"},
      {"ml", "मिलीलीटर"},
      {"l", "लीटर"},
      {"litre", "लीटर"},
      {"t", "टन"},
      {"tons", "टन"},
      {"q", "क्विंटल"},
      {"in", "इंच"},
      {"inch", "इंच"},
      {"yd", "यार्ड"},
      {"mi", "मील"},
      {"ha", "हेक्टेयर"},
      {"ac", "एकड़"},
      {"acres", "एकड़"},
      {"min", "मिनट"},
      {"mins", "मिनट"},
      {"sec", "सेकंड"},
      {"km/h", "किलोमीटर प्रति घंटा"},
      {"kmph", "किलोमीटर प्रति घंटा"},
      {"mph", "मील प्रति घंटा"},
      {"°C", "डिग्री सेल्सियस"},
      {"°F", "डिग्री फ़ारेनहाइट"},
      {"kW", "किलोवाट"},
      {"V", "वोल्ट"},
      {"GB", "गीगाबाइट"},
      {"MB", "मेगाबाइट"},
      {"Mbps", "मेगाबिट प्रति सेकंड"},
      {"GHz", "गीगाहर्ट्ज़"},
      {"m²", "वर्ग मीटर"},
      {"sq ft", "वर्ग फीट"},
      {"sq. ft.", "वर्ग फीट"},
      {"m³", "घन मीटर"},
      {"mAh", "मिलीएम्पियर घंटा"},
      {"dB", "डेसिबल"},
      {"%", "प्रतिशत"},
      {"Wp", "वाट पीक"},
      {"kWp", "किलोवाट पीक"},
      {"MWp", "मेगावाट पीक"},
  };
  for (const auto& [key, word] : units) {
    for (const auto& [amount, said] : std::vector<std::pair<std::string, std::string>>{
             {"5", "पाँच"}, {"२०", "बीस"}, {"1,500", "एक हज़ार पाँच सौ"}, {"2.5", "दो दशमलव पाँच"}}) {
      EXPECT_EQ(hi::normalize(amount + " " + key), said + " " + word) << amount << " " << key;
      EXPECT_EQ(hi::normalize("यह " + amount + " " + key + " है।"), "यह " + said + " " + word + " है।") << key;
    }
  }
  expectReadings({
      {"5 in 1 चार्जर", "पाँच in एक चार्जर"},
      {"2 in one", "दो in one"},
      {"6 in की स्क्रीन", "छह इंच की स्क्रीन"},
      {"88 st", "अट्ठासी स्टोन"},
      {"1 st prize", "एक st prize"},
  });
}

// Dates in every layout: numbers with each mark, month names in Hindi and English, a comma before
// the year kept.
TEST(HindiGrammars, DatesInEveryLayout) {
  static const std::array<const char*, 12> kMonths = {"जनवरी", "फ़रवरी", "मार्च", "अप्रैल", "मई", "जून",
                                                      "जुलाई", "अगस्त", "सितंबर", "अक्टूबर", "नवंबर", "दिसंबर"};
  static const std::array<const char*, 12> kEnglish = {"January", "February", "March", "April", "May", "June",
                                                       "July", "August", "September", "October", "November", "December"};
  const auto two = [](int v) { return (v < 10 ? "0" : "") + std::to_string(v); };
  for (int month = 1; month <= 12; ++month) {
    for (const int day : {1, 9, 15, 28}) {
      for (const auto& [year, said] : std::vector<std::pair<int, std::string>>{
               {1947, "उन्नीस सौ सैंतालीस"}, {2000, "दो हज़ार"}, {2024, "दो हज़ार चौबीस"}, {1857, "अठारह सौ सत्तावन"}}) {
        const std::string d = std::to_string(day), m = std::to_string(month), y = std::to_string(year);
        const std::string dayWords = hi::normalize(d);
        const std::string spoken = dayWords + " " + kMonths[month - 1] + " " + said;
        for (const std::string& written : {two(day) + "-" + two(month) + "-" + y, d + "/" + m + "/" + y,
                                           two(day) + "." + two(month) + "." + y, y + "-" + two(month) + "-" + two(day),
                                           d + " " + kMonths[month - 1] + " " + y, d + " " + kEnglish[month - 1] + " " + y}) {
          EXPECT_EQ(hi::normalize(written), spoken) << written;
        }
        EXPECT_EQ(hi::normalize(d + " " + kMonths[month - 1] + ", " + y), dayWords + " " + kMonths[month - 1] + ", " + said);
      }
    }
  }
  expectReadings({
      {"०५/०६", "पाँच जून"},
      {"Jan 1, 2020", "एक जनवरी, दो हज़ार बीस"},
      {"(2004-12-03)", "(तीन दिसंबर दो हज़ार चार)"},
  });
}

// Telephone numbers in more layouts: a country code joined to the number, groups abroad, toll-free
// numbers with short groups, twelve digits in threes of four, a cue word before a colon.
TEST(HindiGrammars, TelephoneLayouts) {
  expectReadings({
      {"+919876543210", "प्लस नौ एक नौ आठ सात छह पाँच चार तीन दो एक शून्य"},
      {"+44 20 7946 0958", "प्लस चार चार दो शून्य सात नौ चार छह शून्य नौ पाँच आठ"},
      {"1800-11-2233", "एक आठ शून्य शून्य एक एक दो दो तीन तीन"},
      {"1234 5678 9012", "एक दो तीन चार पाँच छह सात आठ नौ शून्य एक दो"},
      {"पिनकोड: 110001", "पिनकोड: एक एक शून्य शून्य शून्य एक"},
      {"+1 (415) 555-0134", "प्लस एक चार एक पाँच पाँच पाँच पाँच शून्य एक तीन चार"},
      {"(022) 2345 6789", "शून्य दो दो दो तीन चार पाँच छह सात आठ नौ"},
      {"080-2345-6789", "शून्य आठ शून्य दो तीन चार पाँच छह सात आठ नौ"},
      {"कार्ड नंबर 1234 5678 9012 3456 है", "कार्ड नंबर एक दो तीन चार पाँच छह सात आठ नौ शून्य एक दो तीन चार पाँच छह है"},
      {"खाता संख्या 123456789012 है", "खाता संख्या एक दो तीन चार पाँच छह सात आठ नौ शून्य एक दो है"},
      {"नंबर 5 पर", "नंबर पाँच पर"},
      {"टिकट #8812 को", "टिकट नंबर आठ हज़ार आठ सौ बारह को"},
  });
}

// Every layout of an Indian number, alone and named ("मेरा नंबर ... है"), in either script of
// digits, is read digit by digit and whole: no group of it is read as a count.
TEST(HindiGrammars, TelephoneLayoutsAloneAndNamed) {
  const std::array<const char*, 10> words = {"शून्य", "एक", "दो", "तीन", "चार", "पाँच", "छह", "सात", "आठ", "नौ"};
  const auto digitWords = [&](const std::string& text) {
    std::string out;
    for (char c : text) {
      if (c < '0' || c > '9') continue;
      if (!out.empty()) out += " ";
      out += words[c - '0'];
    }
    return out;
  };
  const auto devanagari = [](const std::string& text) {
    std::string out;
    for (char c : text) out += c >= '0' && c <= '9' ? "\xE0\xA5" + std::string(1, static_cast<char>(0xA6 + (c - '0'))) : std::string(1, c);
    return out;
  };
  // Ten digits of a mobile number, and landlines with area codes of three to five digits.
  const std::vector<std::string> numbers = {"98765 43210", "72601-81590", "098765 43210", "072601-81590", "011-2345-6789",
                                            "022 2345 6789", "(080) 23456789", "0124-2345678", "01234 567890", "1800-180-1551",
                                            "+91 98765 43210", "+91-72601-81590"};
  for (const auto& number : numbers) {
    const std::string said = (number[0] == '+' ? "प्लस " : "") + digitWords(number);
    for (const std::string& written : {number, devanagari(number)}) {
      EXPECT_EQ(hi::normalize(written), said) << written;
      EXPECT_EQ(hi::normalize("मेरा नंबर " + written + " है"), "मेरा नंबर " + said + " है") << written;
      EXPECT_EQ(hi::normalize("कॉल करें " + written + " पर"), "कॉल करें " + said + " पर") << written;
    }
  }
}

// Ranges of numbers, of amounts with a unit and of years, said with से: an en dash always joins
// one, a hyphen where no date reads the same text or before a noun.
TEST(HindiGrammars, RangesWithSe) {
  const auto said = [](int n) { return hi::normalize(std::to_string(n)); };
  for (const auto& [a, b] : std::vector<std::pair<int, int>>{{1, 2}, {5, 10}, {10, 12}, {12, 15}, {20, 30}, {100, 250}, {999, 1000}}) {
    const std::string from = std::to_string(a), to = std::to_string(b);
    EXPECT_EQ(hi::normalize(from + "\u2013" + to), said(a) + " से " + said(b)) << from << "-" << to;
    EXPECT_EQ(hi::normalize(from + " \u2013 " + to + " दिन"), said(a) + " से " + said(b) + " दिन") << from << "-" << to;
    EXPECT_EQ(hi::normalize(from + "-" + to + " मिनट"), said(a) + " से " + said(b) + " मिनट") << from << "-" << to;
    EXPECT_EQ(hi::normalize(from + "-" + to + " km"), said(a) + " से " + said(b) + " किलोमीटर") << from << "-" << to;
  }
  // From zero before a unit, the degree-sign ones among them, with either dash.
  for (const auto& [unit, name] : std::vector<std::pair<std::string, std::string>>{
           {" °C", "डिग्री सेल्सियस"}, {"°C", "डिग्री सेल्सियस"}, {" °F", "डिग्री फ़ारेनहाइट"}, {"°", "डिग्री"},
           {" km", "किलोमीटर"}, {" mm", "मिलीमीटर"}, {" kg", "किलोग्राम"}}) {
    for (int b : {4, 8, 25, 100}) {
      for (const char* dash : {"-", "\u2013", " - "}) {
        const std::string written = std::string("0") + dash + std::to_string(b) + unit;
        EXPECT_EQ(hi::normalize("तापमान " + written + " पर रखें"), "तापमान शून्य से " + said(b) + " " + name + " पर रखें") << written;
      }
      EXPECT_EQ(hi::normalize("2" + std::string("\u2013") + std::to_string(b + 2) + unit),
                said(2) + " से " + said(b + 2) + " " + name) << unit;
    }
  }
  expectReadings({
      {"१२-०७", "बारह जुलाई"},
      {"10-12 को", "दस दिसंबर को"},
      // A year read with the word after it is no cheaper than a reading of the text before it.
      {"03-06-2024 को बंद", "तीन जून दो हज़ार चौबीस को बंद"},
      {"2019\u20132023 को", "दो हज़ार उन्नीस से दो हज़ार तेईस को"},
      {"1999 में", "उन्नीस सौ निन्यानबे में"},
      {"98765-43210", "नौ आठ सात छह पाँच चार तीन दो एक शून्य"},
  });
}

// Negative amounts of money; times with zero seconds.
TEST(HindiGrammars, NegativeMoneyAndZeroSeconds) {
  expectReadings({
      {"-₹5", "ऋण पाँच रुपए"},
      {"₹-5", "ऋण पाँच रुपए"},
      {"-5 USD", "ऋण पाँच डॉलर"},
      {"-₹5.50", "ऋण पाँच रुपए पचास पैसे"},
      {"100 रु", "एक सौ रुपए"},
      {"14:00:00", "चौदह बजे"},
      {"14:30:00", "चौदह बजकर तीस मिनट"},
  });
}

// Real text: versions, abbreviations written without their space or with the zero as their point.
TEST(HindiGrammars, RealText) {
  expectReadings({
      {"Python 3.10.2 जारी हुआ", "Python तीन डॉट दस डॉट दो जारी हुआ"},
      {"Linux 1.1.22 पर", "Linux एक डॉट एक डॉट बाईस पर"},
      {"डॉ.रमेश आए", "डॉक्टर रमेश आए"},
      {"डॉ० रमेश", "डॉक्टर रमेश"},
      {"प्रो०अरुण", "प्रोफेसर अरुण"},
      {"26 जनवरी, 1950 को", "छब्बीस जनवरी, उन्नीस सौ पचास को"},
      // A version after its word or a name, and readings inside curly quotes.
      {"हम Python 3.12 का उपयोग करते हैं", "हम Python तीन दशमलव बारह का उपयोग करते हैं"},
      {"संस्करण 3.11 में", "संस्करण तीन दशमलव ग्यारह में"},
      {"\u2018संस्करण 4.0\u2019 जारी हुआ।", "\u2018संस्करण चार दशमलव शून्य\u2019 जारी हुआ।"},
      {"\u201c25 किलो\u201d", "\u201cपच्चीस किलो\u201d"},
      {"http://localhost:8080",
       "एच टी टी पी कोलन फॉरवर्ड स्लैश फॉरवर्ड स्लैश एल ओ सी ए एल एच ओ एस टी कोलन आठ शून्य आठ शून्य"},
  });
}

TEST(HindiGrammars, TextWithoutNumbersComesBackAsWritten) {
  for (const char* text : {"याहू!", "गुब्बारा", "लोहे का!", "वह आया, और गया।", "क्या? (हाँ)"}) {
    EXPECT_EQ(hi::normalize(text), text) << text;
  }
}

// Latin letters and digits glued into a code: the letters by their names and the number as a
// number, in either order; a leading zero is said digit by digit. After a number, a unit's
// symbol ("5A", "10kg") stays a measure.
TEST(HindiGrammars, CodesOfLettersAndDigits) {
  const char* names[] = {"ए", "बी", "सी", "डी", "ई", "एफ", "जी", "एच", "आई", "जे", "के", "एल", "एम",
                         "एन", "ओ", "पी", "क्यू", "आर", "एस", "टी", "यू", "वी", "डब्ल्यू", "एक्स", "वाई", "ज़ेड"};
  uint64_t x = 3;
  for (int i = 0; i < 60; ++i) {
    x = x * 6364136223846793005ull + 1442695040888963407ull;
    const int c = static_cast<int>((x >> 33) % 26);
    const std::string letter(1, static_cast<char>((i % 2 == 0 ? 'A' : 'a') + c));
    const std::string number = std::to_string(1 + (x >> 13) % (i % 3 == 0 ? 9 : 999));
    const std::string said = hi::normalize(number);
    EXPECT_EQ(hi::normalize("रूम " + letter + number + " में"), "रूम " + std::string(names[c]) + " " + said + " में") << letter << number;
    const char after = "BDEGHIJMNOPQRSTUXYZ"[(x >> 45) % 19];
    EXPECT_EQ(hi::normalize("प्लान " + number + after + " देखें"), "प्लान " + said + " " + names[after - 'A'] + " देखें") << number << after;
  }
  EXPECT_EQ(hi::normalize("कोड B07"), "कोड बी शून्य सात");
  EXPECT_EQ(hi::normalize("SAVE20 कोड"), "SAVE बीस कोड");
  EXPECT_EQ(hi::normalize("एक्सटेंशन 2045"), "एक्सटेंशन दो शून्य चार पाँच");
  EXPECT_EQ(hi::normalize("यह 10kg है"), "यह दस किलोग्राम है");
  EXPECT_EQ(hi::normalize("यह 5A है"), "यह पाँच एम्पियर है");
  // "4K", "8K" name a resolution; kelvins are written after a space.
  for (const int n : {2, 4, 8, 16, 300}) {
    const std::string said = hi::normalize(std::to_string(n));
    EXPECT_EQ(hi::normalize("वीडियो " + std::to_string(n) + "K में"), "वीडियो " + said + " के में") << n;
    EXPECT_EQ(hi::normalize("तापमान " + std::to_string(n) + " K था"), "तापमान " + said + " केल्विन था") << n;
  }
}


// Sentences of the kind a meeting-notes application speaks, in the forms writers use (prices,
// dates, times, ranges, versions, telephone numbers, measures, ordinals, large numbers, addresses,
// percentages, fractions, money with cents, amounts per unit): each read whole and right.
TEST(HindiGrammars, MeetingNotesSentences) {
  const std::vector<std::pair<const char*, const char*>> sentences = {
      {"बजट ₹2,50,000 है।",
       "बजट दो लाख पचास हज़ार रुपए है।"},
      {"इस तिमाही में बिक्री 12.5% बढ़ी।",
       "इस तिमाही में बिक्री बारह दशमलव पाँच प्रतिशत बढ़ी।"},
      {"बैठक 15 मार्च 2025 को सुबह 10:30 बजे होगी।",
       "बैठक पंद्रह मार्च दो हज़ार पच्चीस को सुबह साढ़े दस बजे होगी।"},
      {"कृपया रिपोर्ट 20/12/2024 तक भेजें।",
       "कृपया रिपोर्ट बीस दिसंबर दो हज़ार चौबीस तक भेजें।"},
      {"मेरा मोबाइल नंबर 98765 43210 है।",
       "मेरा मोबाइल नंबर नौ आठ सात छह पाँच चार तीन दो एक शून्य है।"},
      {"ऑफिस का फ़ोन 011-2345 6789 है।",
       "ऑफिस का फ़ोन शून्य एक एक दो तीन चार पाँच छह सात आठ नौ है।"},
      {"हमें 5 किलो चीनी और 2 लीटर दूध चाहिए।",
       "हमें पाँच किलो चीनी और दो लीटर दूध चाहिए।"},
      {"टिकट की कीमत ₹1,499 है।",
       "टिकट की कीमत एक हज़ार चार सौ निन्यानबे रुपए है।"},
      {"कुल खर्च 3.2 करोड़ रुपये रहा।",
       "कुल खर्च तीन दशमलव दो करोड़ रुपये रहा।"},
      {"मीटिंग 2 घंटे 15 मिनट चली।",
       "मीटिंग दो घंटे पंद्रह मिनट चली।"},
      {"हमारी टीम में 25 लोग हैं।",
       "हमारी टीम में पच्चीस लोग हैं।"},
      {"सर्वर में 64 GB रैम है।",
       "सर्वर में चौंसठ गीगाबाइट रैम है।"},
      {"नया संस्करण 2.1 अगले हफ्ते आएगा।",
       "नया संस्करण दो दशमलव एक अगले हफ्ते आएगा।"},
      {"ईमेल करें: info@example.in",
       "ईमेल करें: इन्फो एट ई एक्स ए एम पी एल ई डॉट इन"},
      {"वेबसाइट https://www.example.in पर जाएँ।",
       "वेबसाइट एच टी टी पी एस कोलन फॉरवर्ड स्लैश फॉरवर्ड स्लैश डब्ल्यू डब्ल्यू डब्ल्यू डॉट ई एक्स ए एम पी एल ई डॉट इन पर जाएँ।"},
      {"तापमान 42°C तक पहुँच गया।",
       "तापमान बयालीस डिग्री सेल्सियस तक पहुँच गया।"},
      {"दूरी लगभग 150 km है।",
       "दूरी लगभग एक सौ पचास किलोमीटर है।"},
      {"यह काम 3-4 दिन में पूरा होगा।",
       "यह काम तीन से चार दिन में पूरा होगा।"},
      {"उन्होंने 1/4 हिस्सा लिया।",
       "उन्होंने एक बटा चार हिस्सा लिया।"},
      {"हमने 2023 में 10,000 यूनिट बेचीं।",
       "हमने दो हज़ार तेईस में दस हज़ार यूनिट बेचीं।"},
      {"कंपनी की स्थापना 1998 में हुई थी।",
       "कंपनी की स्थापना उन्नीस सौ अट्ठानबे में हुई थी।"},
      {"पहली तिमाही में लाभ 18% रहा।",
       "पहली तिमाही में लाभ अठारह प्रतिशत रहा।"},
      {"डॉ. शर्मा 4 बजे आएँगे।",
       "डॉक्टर शर्मा चार बजे आएँगे।"},
      {"ट्रेन 6:45 पर छूटेगी।",
       "ट्रेन छह बजकर पैंतालीस मिनट पर छूटेगी।"},
      {"कीमत $250 है।",
       "कीमत दो सौ पचास डॉलर है।"},
      {"वज़न 72.5 kg है।",
       "वज़न बहत्तर दशमलव पाँच किलोग्राम है।"},
      {"पिन कोड 110001 है।",
       "पिन कोड एक एक शून्य शून्य शून्य एक है।"},
      {"2रा सत्र दोपहर 2 बजे से है।",
       "दूसरा सत्र दोपहर दो बजे से है।"},
      {"हमें 1.5 लाख का ऑर्डर मिला।",
       "हमें एक दशमलव पाँच लाख का ऑर्डर मिला।"},
      {"कमरा नंबर 204 में मिलें।",
       "कमरा नंबर दो सौ चार में मिलें।"},
      {"गति 80 km/h थी।",
       "गति अस्सी किलोमीटर प्रति घंटा थी।"},
      {"उनका जन्म 5 अगस्त 1985 को हुआ।",
       "उनका जन्म पाँच अगस्त उन्नीस सौ पचासी को हुआ।"},
      {"यह 25वीं वर्षगांठ है।",
       "यह पच्चीसवीं वर्षगांठ है।"},
      {"सिर्फ़ 0.5% लोग असहमत थे।",
       "सिर्फ़ शून्य दशमलव पाँच प्रतिशत लोग असहमत थे।"},
      {"बैठक सोमवार, 3 जून को है।",
       "बैठक सोमवार, तीन जून को है।"},
      {"हर महीने ₹999 देने होंगे।",
       "हर महीने नौ सौ निन्यानबे रुपए देने होंगे।"},
      {"बिल ₹1,234.50 का है।",
       "बिल एक हज़ार दो सौ चौंतीस रुपए पचास पैसे का है।"},
      {"इंटरनेट की गति 100 Mbps है।",
       "इंटरनेट की गति एक सौ मेगाबिट प्रति सेकंड है।"},
      {"प्रोजेक्ट 2024-25 में पूरा होगा।",
       "प्रोजेक्ट दो हज़ार चौबीस से पच्चीस में पूरा होगा।"},
      {"हमारे पास 3 विकल्प हैं।",
       "हमारे पास तीन विकल्प हैं।"},
      {"सुबह 9 बजे से शाम 5 बजे तक।",
       "सुबह नौ बजे से शाम पाँच बजे तक।"},
      {"कुल 1,00,000 डाउनलोड हुए।",
       "कुल एक लाख डाउनलोड हुए।"},
      {"उनके 45 साल के अनुभव है।",
       "उनके पैंतालीस साल के अनुभव है।"},
      {"लक्ष्य 500 करोड़ रुपये का है।",
       "लक्ष्य पाँच सौ करोड़ रुपये का है।"},
      {"किराया ₹15,000 प्रति माह है।",
       "किराया पंद्रह हज़ार रुपए प्रति माह है।"},
      {"बैटरी 4000 mAh की है।",
       "बैटरी चार हज़ार मिलीएम्पियर घंटा की है।"},
      {"कॉल +91 22 2345 6789 पर करें।",
       "कॉल प्लस नौ एक दो दो दो तीन चार पाँच छह सात आठ नौ पर करें।"},
      {"भाग 3 में विवरण है।",
       "भाग तीन में विवरण है।"},
      {"सेल 20 से 25 दिसंबर तक चलेगी।",
       "सेल बीस से पच्चीस दिसंबर तक चलेगी।"},
      {"हमने 7.5 घंटे काम किया।",
       "हमने सात दशमलव पाँच घंटे काम किया।"},
      {"क़ीमत में 10% की छूट है।",
       "क़ीमत में दस प्रतिशत की छूट है।"},
      {"वीडियो 4K में है।",
       "वीडियो चार के में है।"},
      {"उसने 3 किताबें 450 रुपये में खरीदीं।",
       "उसने तीन किताबें चार सौ पचास रुपये में खरीदीं।"},
      {"यह फ़ाइल 2.3 MB की है।",
       "यह फ़ाइल दो दशमलव तीन मेगाबाइट की है।"},
      {"मीटिंग 11:00 से 12:30 तक है।",
       "मीटिंग ग्यारह बजे से बारह बजकर तीस मिनट तक है।"},
      {"दोपहर 1 बजे लंच है।",
       "दोपहर एक बजे लंच है।"},
      {"शेयर 3.75% गिरा।",
       "शेयर तीन दशमलव सात पाँच प्रतिशत गिरा।"},
      {"उन्होंने 12 में से 9 प्रश्न हल किए।",
       "उन्होंने बारह में से नौ प्रश्न हल किए।"},
      {"सत्र 2 का समय 14:00 है।",
       "सत्र दो का समय चौदह बजे है।"},
      {"लंबाई 6 फीट 2 इंच है।",
       "लंबाई छह फीट दो इंच है।"},
  };
  for (const auto& [written, spoken] : sentences) EXPECT_EQ(hi::normalize(written), spoken) << written;
}


// Devanagari digits read as the ASCII digits do in every class, glued to words or marks or not.
TEST(HindiGrammars, DevanagariDigitsReadAsAsciiDigits) {
  const std::vector<std::string> shapes = {"# रुपये", "₹#", "# किलो", "#%", "#.# लाख", "#वां", "#/#/#", "#:#",
                                           "# से # दिन", "नंबर #", "+91 # #", "#km", "कुल #।", "#-#"};
  const auto devanagari = [](const std::string& ascii) {
    std::string out;
    for (const char c : ascii) {
      if (c >= '0' && c <= '9') {
        out += {'\xE0', '\xA5', static_cast<char>(0xA6 + (c - '0'))};
      } else {
        out += c;
      }
    }
    return out;
  };
  uint64_t x = 17;
  for (int i = 0; i < 140; ++i) {
    std::string text;
    for (const char c : shapes[static_cast<size_t>(i) % shapes.size()]) {
      if (c != '#') {
        text += c;
        continue;
      }
      x = x * 6364136223846793005ull + 1442695040888963407ull;
      const int digits = 1 + static_cast<int>((x >> 40) % (i % 3 == 0 ? 10 : 4));
      // No zero first: "0156वां" is no ordinal, and stays as written, in its own digits.
      text += static_cast<char>('1' + (x >> 1) % 9);
      for (int d = 1; d < digits; ++d) text += static_cast<char>('0' + (x >> (3 * d + 1)) % 10);
    }
    EXPECT_EQ(hi::normalize(devanagari(text)), hi::normalize(text)) << text;
  }
}

// Shares of a hundred are a split, said as two numbers; other fractions stay fractions.
TEST(HindiGrammars, SharesOfAHundredAreASplit) {
  for (int a = 10; a <= 90; ++a) {
    const std::string left = std::to_string(a), right = std::to_string(100 - a);
    EXPECT_EQ(hi::normalize("लाभ " + left + "/" + right + " बँटा"),
              "लाभ " + hi::normalize(left) + " " + hi::normalize(right) + " बँटा") << a;
    const std::string other = std::to_string(100 - a + 1);
    EXPECT_EQ(hi::normalize(left + "/" + other), hi::normalize(left) + " बटा " + hi::normalize(other)) << a;
  }
  // With a colon, shares in fives are a ratio; a pair off the fives stays a span, and a clock time
  // (whose two parts never add up to a hundred) stays one.
  for (int a = 5; a <= 95; a += 5) {
    const std::string left = std::to_string(a), right = std::to_string(100 - a);
    EXPECT_EQ(hi::normalize("मिश्रण " + left + ":" + right + " है।"),
              "मिश्रण " + hi::normalize(left) + " अनुपात " + hi::normalize(right) + " है।") << a;
    const int off = 41 + (a / 5) % 18;
    const std::string offFives = std::to_string(off % 5 == 0 ? off + 1 : off);
    const std::string span = hi::normalize("दौड़ " + offFives + ":" + std::to_string(100 - std::stoi(offFives)) + " में");
    EXPECT_EQ(span.find("अनुपात"), std::string::npos) << span;
    const std::string clock = std::to_string(a % 24) + ":" + (a % 60 < 10 ? "0" : "") + std::to_string(a % 60);
    EXPECT_EQ(hi::normalize("सुबह " + clock + " बजे").find("अनुपात"), std::string::npos) << clock;
  }
}

// Variants of the cases of the date, electronic, measure, telephone and abbreviation classes:
// other days, months, years and eras, other names, domains and addresses, units and amounts,
// numbers in each layout a writer uses, in either script of digits, alone and in a sentence.
// ASCII digits written as Devanagari ones, everything else as it is.
std::string devanagariDigits(const std::string& text) {
  std::string out;
  for (const char c : text) {
    out += c >= '0' && c <= '9' ? "\xE0\xA5" + std::string(1, static_cast<char>(0xA6 + (c - '0'))) : std::string(1, c);
  }
  return out;
}

// ICU's Hindi words, in the spellings the conventions use.
std::string icuWords(int64_t n) {
  std::string text = testing::spellOut("hi", "%spellout-numbering", n);
  for (const auto& [icu, said] : {std::pair<std::string, std::string>{"पन्द्रह", "पंद्रह"}, {"उनासी", "उन्यासी"}}) {
    for (size_t at; (at = text.find(icu)) != std::string::npos;) text.replace(at, icu.size(), said);
  }
  return text;
}

const std::array<const char*, 10> kDigitWord = {"शून्य", "एक", "दो", "तीन", "चार", "पाँच", "छह", "सात", "आठ", "नौ"};

// The digits of a text said one by one, the rest left out.
std::string digitsOneByOne(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if (c >= '0' && c <= '9') out += (out.empty() ? "" : " ") + std::string(kDigitWord[static_cast<size_t>(c - '0')]);
  }
  return out;
}

TEST(HindiGrammars, VariantsOfTheClassCases) {
  const auto words = icuWords;
  // A year: in hundreds, but the years of the two thousands as a number.
  const auto year = [&](int y) {
    if (y >= 2000 && y < 2100) return words(y);
    return words(y / 100) + " सौ" + (y % 100 ? " " + words(y % 100) : "");
  };
  const auto& digitWord = kDigitWord;
  const auto oneByOne = digitsOneByOne;
  const auto devanagari = devanagariDigits;
  const auto two = [](int v) { return (v < 10 ? "0" : "") + std::to_string(v); };
  static const std::array<const char*, 12> kMonths = {"जनवरी", "फ़रवरी", "मार्च", "अप्रैल", "मई", "जून",
                                                      "जुलाई", "अगस्त", "सितंबर", "अक्टूबर", "नवंबर", "दिसंबर"};
  uint64_t x = 5;
  const auto pick = [&](int least, int most) {
    x = x * 6364136223846793005ull + 1442695040888963407ull;
    return least + static_cast<int>((x >> 33) % static_cast<uint64_t>(most - least + 1));
  };
  std::vector<testing::Variant> v;
  // Both scripts of digits for each written form.
  const auto add = [&](const char* kind, const std::string& written, const std::string& spoken) {
    v.push_back({kind, written, spoken});
    if (devanagari(written) != written) v.push_back({kind, devanagari(written), spoken});
  };
  for (int i = 0; i < 14; ++i) {
    const int month = 1 + i % 12, day = pick(1, 28), y = pick(1100, 2199);
    const std::string dayMonth = words(day) + " " + kMonths[static_cast<size_t>(month - 1)];
    add("date", two(day) + "-" + two(month), dayMonth);
    add("date", two(day) + "-" + two(month) + "-" + std::to_string(y), dayMonth + " " + year(y));
    add("date", two(month) + "-" + std::to_string(y), std::string(kMonths[static_cast<size_t>(month - 1)]) + " " + year(y));
    const int bc = pick(100, 999), after = bc - pick(10, 90);
    add("date", std::to_string(bc) + " ई. पू.", words(bc) + " ईसा पूर्व");
    add("date", std::to_string(bc) + "-" + std::to_string(after) + " ई. पू.", words(bc) + " से " + words(after) + " ईसा पूर्व");
    const int century = pick(5, 30);
    add("date", std::to_string(century) + "वीं सदी", words(century) + "वीं सदी");
    add("date", std::to_string(century) + "वीं शताब्दी", words(century) + "वीं शताब्दी");
    const int past = pick(1200, 1999);
    for (const char* after : {"में", "की", "के", "तक"}) add("date", std::to_string(past) + " " + after, year(past) + " " + after);
    add("date", "सन " + std::to_string(past), "सन " + year(past));
    const int first = pick(1900, 1990), last = first % 100 + pick(1, 9);
    add("date", std::to_string(first) + "-" + two(last) + " तक", year(first) + " से " + words(last) + " तक");
  }
  const std::vector<std::pair<std::string, std::string>> mailHosts = {
      {"gmail", "जीमेल"}, {"yahoo", "याहू"}, {"hotmail", "हॉटमेल"}, {"live", "लाइव"}, {"outlook", "आउटलुक"}};
  const std::vector<std::pair<std::string, std::string>> tlds = {
      {"com", "कॉम"}, {"in", "इन"}, {"org", "ऑर्ग"}, {"net", "नेट"}, {"edu", "ई डी यू"}, {"info", "इन्फो"}};
  static const std::array<const char*, 26> kLetters = {
      "ए", "बी", "सी", "डी", "ई", "एफ", "जी", "एच", "आई", "जे", "के", "एल", "एम",
      "एन", "ओ", "पी", "क्यू", "आर", "एस", "टी", "यू", "वी", "डब्ल्यू", "एक्स", "वाई", "ज़ेड"};
  const auto spelled = [&](const std::string& text) {
    std::string out;
    for (const char c : text) {
      out += out.empty() ? "" : " ";
      out += c >= '0' && c <= '9' ? digitWord[static_cast<size_t>(c - '0')] : kLetters[static_cast<size_t>(c - 'a')];
    }
    return out;
  };
  const std::string slash = " फॉरवर्ड स्लैश";
  for (int i = 0; i < 12; ++i) {
    // Names no site or word has: spelled letter by letter.
    std::string name;
    for (int k = pick(3, 6); k > 0; --k) name += static_cast<char>('a' + pick(0, 25));
    name.replace(0, 1, "q");
    const std::string withDigits = name + std::to_string(pick(1, 99));
    const auto& [host, hostSaid] = mailHosts[static_cast<size_t>(i) % mailHosts.size()];
    const auto& [tld, tldSaid] = tlds[static_cast<size_t>(i) % tlds.size()];
    add("electronic", withDigits + "@" + host + ".com", spelled(withDigits) + " एट " + hostSaid + " डॉट कॉम");
    add("electronic", name + "." + tld, spelled(name) + " डॉट " + tldSaid);
    add("electronic", "https://" + name + "." + tld + "/",
        "एच टी टी पी एस कोलन" + slash + slash + " " + spelled(name) + " डॉट " + tldSaid + slash);
    add("electronic", "http://www." + name + "." + tld,
        "एच टी टी पी कोलन" + slash + slash + " डब्ल्यू डब्ल्यू डब्ल्यू डॉट " + spelled(name) + " डॉट " + tldSaid);
    const std::string ip = std::to_string(pick(1, 255)) + "." + std::to_string(pick(0, 255)) + "." +
                           std::to_string(pick(0, 255)) + "." + std::to_string(pick(1, 254));
    std::string ipSaid;
    for (const char c : ip) {
      ipSaid += ipSaid.empty() ? "" : " ";
      ipSaid += c == '.' ? "डॉट" : digitWord[static_cast<size_t>(c - '0')];
    }
    v.push_back({"electronic", ip, ipSaid});
    v.push_back({"electronic", "आईपी पता है " + ip, "आईपी पता है " + ipSaid});
    v.push_back({"electronic", name + ".pdf", spelled(name) + " डॉट पी डी एफ"});
    // A UPI id: a name or a phone number at a bank's or an app's handle, which has no dot.
    const std::string handle =
        std::vector<std::string>{"okicici", "oksbi", "okaxis", "ybl", "paytm", "ibl"}[static_cast<size_t>(i) % 6];
    std::string phone = std::to_string(pick(6, 9));
    while (phone.size() < 10) phone += std::to_string(pick(0, 9));
    add("electronic", name + "@" + handle, spelled(name) + " एट " + spelled(handle));
    add("electronic", phone + "@" + handle, spelled(phone) + " एट " + spelled(handle));
    // A profile's handle in a site's path.
    add("electronic", "instagram.com/@" + name, "इंस्टाग्राम डॉट कॉम" + slash + " एट " + spelled(name));
  }
  v.push_back({"electronic", "मेल a@b पर", "मेल a@b पर"});
  const std::vector<std::pair<std::string, std::string>> units = {
      {"m²", "वर्ग मीटर"}, {"km²", "वर्ग किलोमीटर"}, {"ha", "हेक्टेयर"}, {"ac", "एकड़"}, {"m", "मीटर"},
      {"ft", "फीट"}, {"yd", "यार्ड"}, {"µm", "माइक्रोमीटर"}, {"mi/hr", "मील प्रति घंटा"}, {"°C", "डिग्री सेल्सियस"},
      {"K", "केल्विन"}, {"L", "लीटर"}, {"ml", "मिलीलीटर"}, {"qt", "क्वार्ट"}, {"gal", "गैलन"}, {"pt", "पिंट"},
      {"g", "ग्राम"}, {"kg", "किलोग्राम"}, {"mg", "मिलीग्राम"}, {"dg", "डेसीग्राम"}, {"cg", "सेंटीग्राम"},
      {"dag", "डेकाग्राम"}, {"hg", "हेक्टोग्राम"}, {"t", "टन"}, {"st", "स्टोन"}, {"oz", "आउन्स"}, {"q", "क्विंटल"},
      {"cm", "सेंटीमीटर"}, {"mm", "मिलीमीटर"}, {"km", "किलोमीटर"}, {"in", "इंच"}, {"mi", "मील"}, {"cm²", "वर्ग सेंटीमीटर"},
      {"ft²", "वर्ग फीट"}, {"mi²", "वर्ग मील"}, {"m³", "घन मीटर"}, {"km³", "घन किलोमीटर"}, {"cl", "सेंटीलीटर"},
      {"dl", "डेसीलीटर"}, {"kl", "किलोलीटर"}, {"hl", "हेक्टोलीटर"}, {"°F", "डिग्री फ़ारेनहाइट"}, {"lb", "पाउंड"},
      {"dm", "डेसीमीटर"}, {"nm", "नैनोमीटर"}, {"ms", "मिलीसेकंड"}, {"µs", "माइक्रोसेकंड"}, {"ns", "नैनोसेकंड"}};
  for (const auto& [key, said] : units) {
    const int n = pick(2, 99), whole = pick(1, 99), part = pick(1, 99);
    add("measure", std::to_string(n) + " " + key, words(n) + " " + said);
    add("measure", std::to_string(whole) + "." + std::to_string(part) + " " + key,
        words(whole) + " दशमलव " + oneByOne(std::to_string(part)) + " " + said);
    add("measure", "यह " + std::to_string(n) + " " + key + " है।", "यह " + words(n) + " " + said + " है।");
  }
  for (int i = 0; i < 6; ++i) {
    const int a = pick(2, 30), b = pick(2, 30);
    add("measure", std::to_string(a) + "x" + std::to_string(b) + " का कमरा", words(a) + " बाई " + words(b) + " का कमरा");
    const int y = pick(2, 99);
    add("measure", std::to_string(y) + " yr", words(y) + " साल");
  }
  for (int i = 0; i < 10; ++i) {
    std::string mobile = std::to_string(pick(6, 9));
    for (int k = 0; k < 9; ++k) mobile += static_cast<char>('0' + pick(0, 9));
    add("telephone", "मेरा पुराना नंबर था " + mobile, "मेरा पुराना नंबर था शून्य " + oneByOne(mobile));
    // A number of another kind after the same words is read one by one too, without the zero.
    std::string other = std::to_string(pick(1, 5));
    for (int k = 0; k < pick(6, 11); ++k) other += static_cast<char>('0' + pick(0, 9));
    add("telephone", "मेरा पुराना नंबर था " + other, "मेरा पुराना नंबर था " + oneByOne(other));
    add("telephone", "मेरा नंबर है " + other, "मेरा नंबर है " + oneByOne(other));
    const std::string head = std::to_string(pick(1000000, 5999999)), tail = std::to_string(pick(1000, 9999));
    add("telephone", "इसपे कॉल करो " + head + "-" + tail, "इसपे कॉल करो " + oneByOne(head + tail));
    const std::string country = std::to_string(pick(1, 99));
    add("telephone", "+" + country + " " + mobile + " मेरे इस नंबर पे कॉल करो",
        "प्लस " + oneByOne(country) + " " + oneByOne(mobile) + " मेरे इस नंबर पे कॉल करो");
    const std::string ext = std::to_string(pick(100, 999));
    add("telephone", "+" + country + " " + mobile + " " + ext, "प्लस " + oneByOne(country + mobile + ext));
    std::string landline = "0";
    for (int k = 0; k < 6; ++k) landline += static_cast<char>('0' + pick(0, 9));
    const std::string rest = std::to_string(pick(1000, 9999));
    add("telephone", "इसपे कॉल करो " + landline + "-" + rest, "इसपे कॉल करो " + oneByOne(landline + rest));
    const std::string card = std::to_string(pick(1000, 9999));
    add("telephone", "भुगतान के लिए कार्ड के आखिरी अंक " + card + " दर्ज करें",
        "भुगतान के लिए कार्ड के आखिरी अंक " + oneByOne(card) + " दर्ज करें");
    const std::string pin = std::to_string(pick(110001, 855999));
    add("telephone", "मेरा पिन कोड " + pin + " है", "मेरा पिन कोड " + oneByOne(pin) + " है");
    const std::string area = "0" + std::to_string(pick(1000, 9999)), local = std::to_string(pick(200000, 999999));
    add("telephone", "(" + area + ") " + local, oneByOne(area + local));
  }
  const std::vector<std::pair<std::string, std::string>> titles = {
      {"प्रो.", "प्रोफेसर"}, {"इं.", "इंजीनियर"}, {"ले.", "लेफ्टिनेंट"}, {"मा.", "मास्टर"}, {"कु.", "कुमारी"},
      {"डॉ.", "डॉक्टर"},    {"स्व.", "स्वर्गीय"}, {"कै.", "कैप्टन"},      {"पं.", "पंडित"}};
  const std::vector<std::string> names = {"सीमा", "राहुल", "अनीता", "विकास", "मोहन", "गीता"};
  for (size_t i = 0; i < titles.size(); ++i) {
    const auto& [title, said] = titles[i];
    const std::string& name = names[i % names.size()];
    v.push_back({"whitelist", title + " " + name, said + " " + name});
    v.push_back({"whitelist", title + name, said + " " + name});
    v.push_back({"whitelist", "कल " + title + " " + name + " आएंगे", "कल " + said + " " + name + " आएंगे"});
  }
  // From a time to a time, with a hyphen or an en dash: से between them.
  for (int i = 0; i < 6; ++i) {
    const int from = pick(1, 10), to = from + pick(1, 2);
    const int minutes = pick(10, 59);
    add("time", "हम " + std::to_string(from) + ":00" + (i % 2 ? "-" : "–") + std::to_string(to) + ":" +
                    std::to_string(minutes) + " तक व्यस्त हैं",
        "हम " + words(from) + " बजे से " + words(to) + " बजकर " + words(minutes) + " मिनट तक व्यस्त हैं");
  }
  // A ratio is said with अनुपात; a colon before two digits stays a time's.
  for (int i = 0; i < 6; ++i) {
    const int a = pick(1, 9), b = i % 2 ? pick(1, 9) : pick(100, 999);
    add("ratio", "यह " + std::to_string(a) + ":" + std::to_string(b) + " है", "यह " + words(a) + " अनुपात " + words(b) + " है");
  }
  testing::expectVariants("hi", v, hi::normalize);
}


// Variants of the cases of the cardinal, decimal, fraction, money, ordinal, time and word
// classes: numbers of every magnitude, in either script of digits and each grouping, other
// currencies and their minor units, other ordinal endings, times of the day with and without a
// part of the day, each alone and in a sentence.
TEST(HindiGrammars, VariantsOfTheOtherClasses) {
  const auto words = [](int64_t n) {
    std::string text = testing::spellOut("hi", "%spellout-numbering", n);
    for (const auto& [icu, said] : {std::pair<std::string, std::string>{"पन्द्रह", "पंद्रह"}, {"उनासी", "उन्यासी"}}) {
      for (size_t at; (at = text.find(icu)) != std::string::npos;) text.replace(at, icu.size(), said);
    }
    return text;
  };
  const auto& digitWord = kDigitWord;
  const auto oneByOne = digitsOneByOne;
  const auto devanagari = devanagariDigits;
  // Indian grouping: the last three digits, then twos ("1,23,45,678").
  const auto indian = [](int64_t n) {
    std::string digits = std::to_string(n);
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 2) digits.insert(static_cast<size_t>(at), ",");
    return digits;
  };
  const auto two = [](int v) { return (v < 10 ? "0" : "") + std::to_string(v); };
  uint64_t x = 29;
  const auto pick = [&](int least, int most) {
    x = x * 6364136223846793005ull + 1442695040888963407ull;
    return least + static_cast<int>((x >> 33) % static_cast<uint64_t>(most - least + 1));
  };
  testing::ExactTally tally("hi", hi::normalize);
  // Both scripts of digits for each written form.
  const auto check = [&](const std::string& cls, const std::string& written, const std::string& spoken) {
    tally.check(cls, written, spoken);
    if (devanagari(written) != written) tally.check(cls, devanagari(written), spoken);
  };

  // Ten digits from 6 to 9 are a mobile number, not a count.
  const auto mobileShaped = [](int64_t n) { return n >= 6'000'000'000 && n < 10'000'000'000; };
  int64_t scale = 1;
  for (const int64_t raw : testing::sampleNumbers(0, 50, 9'999'999'999'999, 31)) {
    scale = scale >= 1'000'000'000'000 ? 1 : scale * 10;
    const int64_t n = raw / scale;
    if (mobileShaped(n)) continue;
    const std::string said = words(n);
    check("cardinal", std::to_string(n), said);
    check("cardinal", indian(n), said);
    check("cardinal", "-" + std::to_string(n), "ऋण " + said);
    check("cardinal", "कुल " + std::to_string(n) + " लोग आए।", "कुल " + said + " लोग आए।");
    check("cardinal", "गिनती " + indian(n) + " रही।", "गिनती " + said + " रही।");
  }
  for (const int length : {1, 2, 4}) {
    const std::string code = "0" + testing::randomDigits(x, length, length);
    check("cardinal", code, oneByOne(code));
  }

  for (const int64_t raw : testing::sampleNumbers(12, 24, 99'999'999, 37)) {
    const int64_t n = raw % 3 == 0 ? raw % 1000 : raw;
    const std::string fraction = testing::randomDigits(x, 1, 4);
    check("decimal", std::to_string(n) + "." + fraction, words(n) + " दशमलव " + oneByOne(fraction));
    check("decimal", "-" + std::to_string(n) + "." + fraction, "ऋण " + words(n) + " दशमलव " + oneByOne(fraction));
    check("decimal", "दर " + indian(n) + "." + fraction + " रही।", "दर " + words(n) + " दशमलव " + oneByOne(fraction) + " रही।");
    // Shaped as a day and a month, or a month and a year, with a dot: still a decimal without a
    // zero before ("05.2024" is May).
    const int day = pick(10, 31), month = pick(10, 12), year = pick(1900, 2099);
    check("decimal", "दर " + two(day) + "." + two(month) + " प्रतिशत",
          "दर " + words(day) + " दशमलव " + oneByOne(two(month)) + " प्रतिशत");
    check("decimal", two(month) + "." + std::to_string(year), words(month) + " दशमलव " + oneByOne(std::to_string(year)));
  }

  for (int i = 0; i < 24; ++i) {
    const int a = pick(0, 5000), b = pick(32, 9999);
    check("fraction", std::to_string(a) + "/" + std::to_string(b), words(a) + " बटा " + words(b));
    const int whole = pick(1, 99), top = pick(1, 8), bottom = top + pick(1, 9);
    check("fraction", std::to_string(whole) + " " + std::to_string(top) + "/" + std::to_string(bottom),
          words(whole) + " और " + words(top) + " बटा " + words(bottom));
  }

  // Currencies: their sign, their name and their minor unit.
  const std::vector<std::tuple<std::string, std::string, std::string>> currencies = {
      {"₹", "रुपए", "पैसे"},   {"$", "डॉलर", "सेंट"},   {"£", "पाउंड", "पेंस"}, {"₩", "वॉन", "जिओन"},
      {"₺", "लीरा", "कुरस"}, {"¥", "येन", "सेन"},       {"₦", "नाइरा", "कोबो"}, {"৳", "टका", "पैसे"}};
  for (const int64_t raw : testing::sampleNumbers(3, 48, 99'99'99'999, 41)) {
    const auto& [sign, major, minor] = currencies[static_cast<size_t>(pick(0, static_cast<int>(currencies.size()) - 1))];
    const int64_t n = raw % 4 == 0 ? raw % 10000 : raw;
    if (n == 0) continue;
    const int cents = pick(1, 99);
    check("money", sign + std::to_string(n), words(n) + " " + major);
    check("money", sign + indian(n), words(n) + " " + major);
    check("money", sign + std::to_string(n) + "." + two(cents), words(n) + " " + major + " " + words(cents) + " " + minor);
    check("money", "कीमत " + sign + indian(n) + " है।", "कीमत " + words(n) + " " + major + " है।");
    for (const std::string scales : {"लाख करोड़", "हज़ार करोड़"}) {
      check("money", sign + std::to_string(n % 100) + "." + std::to_string(cents % 9 + 1) + " " + scales,
            words(n % 100) + " दशमलव " + digitWord[static_cast<size_t>(cents % 9 + 1)] + " " + scales + " " + major);
    }
  }

  // Ordinals: every ending, the five numbers with forms of their own.
  for (const int64_t n : testing::sampleNumbers(30, 30, 20000, 43)) {
    if (n == 0 || n == 1 || n == 2 || n == 3 || n == 4 || n == 6) continue;
    for (const char* ending : {"वां", "वीं", "वें", "वाँ"}) {
      check("ordinal", std::to_string(n) + ending, words(n) + ending);
    }
    check("ordinal", "यह " + std::to_string(n) + "वीं बार है", "यह " + words(n) + "वीं बार है");
  }
  for (const auto& [n, stem, endings] : std::vector<std::tuple<int, std::string, std::string>>{
           {1, "पह", "ला"}, {2, "दूस", "रा"}, {3, "तीस", "रा"}, {4, "चौ", "था"}, {6, "छ", "ठा"}}) {
    const std::string consonant = endings.substr(0, endings.size() - 3);  // the ending without its vowel sign
    for (const std::string vowel : {"ा", "ी", "े"}) {
      check("ordinal", std::to_string(n) + consonant + vowel, stem + consonant + vowel);
    }
  }

  // Times: a full hour, hours and minutes, seconds; a part of the day before.
  for (int i = 0; i < 30; ++i) {
    const int h = pick(0, 23), m = pick(1, 59), s = pick(1, 59);
    const std::string hh = i % 2 ? two(h) : std::to_string(h);
    check("time", hh + ":00", words(h) + " बजे");
    check("time", hh + ":" + two(m), words(h) + " बजकर " + words(m) + " मिनट");
    check("time", hh + ":" + two(m) + ":" + two(s), words(h) + " बजकर " + words(m) + " मिनट " + words(s) + " सेकंड");
    const int h12 = pick(1, 12);
    // Before "बजे" a quarter hour is said as the hour is.
    const std::string half = h12 == 1 ? "डेढ़" : h12 == 2 ? "ढाई" : "साढ़े " + words(h12);
    const std::string quarter = m == 15 ? "सवा " + words(h12) : m == 30 ? half : m == 45 ? "पौने " + words(h12 % 12 + 1) : "";
    for (const std::string part : {"सुबह", "दोपहर के", "शाम", "रात"}) {
      check("time", part + " " + std::to_string(h12) + ":" + two(m) + " बजे",
            part + " " + (quarter.empty() ? words(h12) + " बजकर " + words(m) + " मिनट" : quarter + " बजे"));
      check("time", part + " " + std::to_string(h12) + ":00 बजे तक", part + " " + words(h12) + " बजे तक");
    }
  }

  for (const std::string word : {"नमस्ते!", "क्या हाल है?", "ठीक है।", "आना-जाना", "बहुत अच्छा!", "किताब", "हाँ, ज़रूर।"}) {
    tally.check("word", word, word);
  }
}


// More sentences of meeting notes, written apart from the grammars' cases: each read whole and
// right.
TEST(HindiGrammars, MoreMeetingNotesSentences) {
  expectReadings({
      {"बैठक 15 मार्च 2025 को सुबह 10:30 बजे होगी।",
       "बैठक पंद्रह मार्च दो हज़ार पच्चीस को सुबह साढ़े दस बजे होगी।"},
      {"इस लाइसेंस की कीमत ₹4,999 प्रति वर्ष है।",
       "इस लाइसेंस की कीमत चार हज़ार नौ सौ निन्यानबे रुपए प्रति वर्ष है।"},
      {"हमारी बिक्री 12% बढ़ी।",
       "हमारी बिक्री बारह प्रतिशत बढ़ी।"},
      {"कृपया 98765 43210 पर कॉल करें।",
       "कृपया नौ आठ सात छह पाँच चार तीन दो एक शून्य पर कॉल करें।"},
      {"टीम में 25 लोग हैं।",
       "टीम में पच्चीस लोग हैं।"},
      {"रिपोर्ट 3-4 दिन में तैयार होगी।",
       "रिपोर्ट तीन से चार दिन में तैयार होगी।"},
      {"हमने 2,50,000 रुपये खर्च किए।",
       "हमने दो लाख पचास हज़ार रुपये खर्च किए।"},
      {"नया संस्करण अगले हफ़्ते आएगा।",
       "नया संस्करण अगले हफ़्ते आएगा।"},
      {"वह दौड़ में 2रा आया।",
       "वह दौड़ में दूसरा आया।"},
      {"कार्यालय 12 किमी दूर है।",
       "कार्यालय बारह किलोमीटर दूर है।"},
      {"ईमेल admin@example.com पर भेजें।",
       "ईमेल ए डी एम आई एन एट ई एक्स ए एम पी एल ई डॉट कॉम पर भेजें।"},
      {"वेबसाइट www.example.in देखें।",
       "वेबसाइट डब्ल्यू डब्ल्यू डब्ल्यू डॉट ई एक्स ए एम पी एल ई डॉट इन देखें।"},
      {"भारत ने 287 रन बनाए।",
       "भारत ने दो सौ सत्तासी रन बनाए।"},
      {"प्रस्तुति 45 मिनट की होगी।",
       "प्रस्तुति पैंतालीस मिनट की होगी।"},
      {"कंपनी का राजस्व ₹3.5 करोड़ रहा।",
       "कंपनी का राजस्व तीन दशमलव पाँच करोड़ रुपए रहा।"},
      {"तापमान 38 °C तक पहुँचा।",
       "तापमान अड़तीस डिग्री सेल्सियस तक पहुँचा।"},
      {"अगली बैठक 05/12/2025 को है।",
       "अगली बैठक पाँच दिसंबर दो हज़ार पच्चीस को है।"},
      {"कॉल शाम 6:00 बजे है।",
       "कॉल शाम छह बजे है।"},
      {"यह उसका 10वां साल है।",
       "यह उसका दसवां साल है।"},
      {"कुल 1,20,000 उपयोगकर्ता जुड़े।",
       "कुल एक लाख बीस हज़ार उपयोगकर्ता जुड़े।"},
      {"टिकट $25 का है।",
       "टिकट पच्चीस डॉलर का है।"},
      {"सत्र 2:15 से 3:45 तक चलेगा।",
       "सत्र दो बजकर पंद्रह मिनट से तीन बजकर पैंतालीस मिनट तक चलेगा।"},
      {"उत्पादन में 0.5% की गिरावट आई।",
       "उत्पादन में शून्य दशमलव पाँच प्रतिशत की गिरावट आई।"},
      {"डॉ. मेहता 11 बजे आएँगे।",
       "डॉक्टर मेहता ग्यारह बजे आएँगे।"},
      {"3/4 काम पूरा हो गया है।",
       "तीन बटा चार काम पूरा हो गया है।"},
      {"फ़ाइल का आकार 250 MB है।",
       "फ़ाइल का आकार दो सौ पचास मेगाबाइट है।"},
      {"हम 21वीं सदी में हैं।",
       "हम इक्कीसवीं सदी में हैं।"},
      {"परियोजना 2023-2026 तक चलेगी।",
       "परियोजना दो हज़ार तेईस से दो हज़ार छब्बीस तक चलेगी।"},
      {"पिछले साल 1.2 लाख ग्राहक जुड़े।",
       "पिछले साल एक दशमलव दो लाख ग्राहक जुड़े।"},
      {"आज का तापमान -2 डिग्री है।",
       "आज का तापमान ऋण दो डिग्री है।"},
      {"उनका जन्म 1985 में हुआ था।",
       "उनका जन्म उन्नीस सौ पचासी में हुआ था।"},
      {"दूरी 5.5 किलोमीटर है।",
       "दूरी पाँच दशमलव पाँच किलोमीटर है।"},
      {"किराया ₹12,500 महीना है।",
       "किराया बारह हज़ार पाँच सौ रुपए महीना है।"},
      {"मीटिंग 20 मिनट देर से शुरू हुई।",
       "मीटिंग बीस मिनट देर से शुरू हुई।"},
      {"बजट का 1/3 हिस्सा विपणन पर है।",
       "बजट का एक बटा तीन हिस्सा विपणन पर है।"},
      {"संपर्क नंबर +91 22 2345 6789 है।",
       "संपर्क नंबर प्लस नौ एक दो दो दो तीन चार पाँच छह सात आठ नौ है।"},
      {"हमें 500 GB स्टोरेज चाहिए।",
       "हमें पाँच सौ गीगाबाइट स्टोरेज चाहिए।"},
      {"यह उनकी 3री यात्रा थी।",
       "यह उनकी तीसरी यात्रा थी।"},
      {"सर्वर 99.9% समय चालू रहा।",
       "सर्वर निन्यानबे दशमलव नौ प्रतिशत समय चालू रहा।"},
      {"वेतन में 7.5% की वृद्धि हुई।",
       "वेतन में सात दशमलव पाँच प्रतिशत की वृद्धि हुई।"},
      {"£40 की किताब मिली।",
       "चालीस पाउंड की किताब मिली।"},
      {"रात 11:59 बजे तक जमा करें।",
       "रात ग्यारह बजकर उनसठ मिनट तक जमा करें।"},
      {"इस साल 365 दिन हैं।",
       "इस साल तीन सौ पैंसठ दिन हैं।"},
      {"बैठक 9:00-10:30 तक चलेगी।",
       "बैठक नौ बजे से दस बजकर तीस मिनट तक चलेगी।"},
      {"कुल खर्च $1,250.50 रहा।",
       "कुल खर्च एक हज़ार दो सौ पचास डॉलर पचास सेंट रहा।"},
      {"यह 1st प्रयास था।",
       "यह फ़र्स्ट प्रयास था।"},
      {"सोमवार, 3 मार्च को 4 बजे मिलेंगे।",
       "सोमवार, तीन मार्च को चार बजे मिलेंगे।"},
      {"दस्तावेज़ https://example.in/docs/v2 पर है।",
       "दस्तावेज़ एच टी टी पी एस कोलन फॉरवर्ड स्लैश फॉरवर्ड स्लैश ई एक्स ए एम पी एल ई डॉट इन फॉरवर्ड स्लैश डी ओ सी एस फॉरवर्ड स्लैश वी दो पर है।"},
      {"कुल 2 घंटे 30 मिनट लगे।",
       "कुल दो घंटे तीस मिनट लगे।"},
      {"बजट ₹1.25 लाख करोड़ का है।",
       "बजट एक दशमलव दो पाँच लाख करोड़ रुपए का है।"},
      {"उसका स्कोर 450/500 रहा।",
       "उसका स्कोर चार सौ पचास बटा पाँच सौ रहा।"},
      {"मेरा ईमेल priya.sharma@gmail.com है।",
       "मेरा ईमेल पी आर आई वाई ए डॉट एस एच ए आर एम ए एट जीमेल डॉट कॉम है।"},
      {"ऑर्डर 7 जुलाई, 2024 को भेजा गया।",
       "ऑर्डर सात जुलाई, दो हज़ार चौबीस को भेजा गया।"},
      {"वज़न 2.5 कि.ग्रा. है।",
       "वज़न दो दशमलव पाँच किलोग्राम है।"},
      {"क़ीमत 10-15% बढ़ सकती है।",
       "क़ीमत दस से पंद्रह प्रतिशत बढ़ सकती है।"},
      {"दिल्ली से आगरा 233 किमी है।",
       "दिल्ली से आगरा दो सौ तैंतीस किलोमीटर है।"},
      {"लक्ष्य का 60% पूरा हुआ।",
       "लक्ष्य का साठ प्रतिशत पूरा हुआ।"},
      {"भुगतान 31/03/2025 तक करें।",
       "भुगतान इकतीस मार्च दो हज़ार पच्चीस तक करें।"},
  });
}

// The shapes next to the ones each class was built from: month names written short, years in two
// digits, days of one month as a range, time zones, amounts and measures per a unit written in
// Hindi, scores with a point, titles, and telephone layouts of India and abroad.
TEST(HindiGrammars, NeighbouringShapesOfEachClass) {
  const auto words = icuWords;
  const auto& digitWord = kDigitWord;
  const auto oneByOne = digitsOneByOne;
  const auto year = [&](int y) { return y >= 2000 && y < 2100 ? words(y) : words(y / 100) + " सौ" + (y % 100 ? " " + words(y % 100) : ""); };
  const auto two = [](int v) { return (v < 10 ? "0" : "") + std::to_string(v); };
  static const std::array<const char*, 12> kMonths = {"जनवरी", "फ़रवरी", "मार्च", "अप्रैल", "मई", "जून",
                                                      "जुलाई", "अगस्त", "सितंबर", "अक्टूबर", "नवंबर", "दिसंबर"};
  // Each month written short, as Hindi writers abbreviate it (मार्च, मई and जून stay whole).
  static const std::array<std::vector<const char*>, 12> kShort = {{{"जन."}, {"फ़र.", "फर."}, {}, {"अप्रै."}, {}, {},
                                                                    {"जुला."}, {"अग."}, {"सितं.", "सित."},
                                                                    {"अक्टू.", "अक्तू."}, {"नवं.", "नव."}, {"दिसं.", "दिस."}}};
  uint64_t x = 17;
  const auto pick = [&](int least, int most) {
    x = x * 6364136223846793005ull + 1442695040888963407ull;
    return least + static_cast<int>((x >> 33) % static_cast<uint64_t>(most - least + 1));
  };
  testing::ExactTally tally("hi", hi::normalize);

  for (size_t m = 0; m < 12; ++m) {
    const std::string month = kMonths[m];
    for (const char* written : kShort[m]) {
      const int d = pick(1, 28), y = pick(1950, 2030);
      tally.check("date", std::to_string(d) + " " + written + " " + std::to_string(y), words(d) + " " + month + " " + year(y));
      tally.check("date", "बैठक " + std::to_string(d) + " " + written + " तक है।", "बैठक " + words(d) + " " + month + " तक है।");
    }
    const int d = pick(1, 28), yy = pick(0, 99);
    for (const char* mark : {"-", "/"}) {
      tally.check("date", two(d) + mark + two(static_cast<int>(m) + 1) + mark + two(yy),
                  words(d) + " " + month + " " + (yy == 0 ? std::string("शून्य") : words(yy)));
    }
    tally.check("date", two(d) + "." + two(static_cast<int>(m) + 1) + "." + two(yy),
                words(d) + " " + month + " " + (yy == 0 ? std::string("शून्य") : words(yy)));
    const int last = d + pick(1, 3);
    for (const char* dash : {"-", "\u2013"}) {
      tally.check("date", "शिविर " + std::to_string(d) + dash + std::to_string(last) + " " + month + " को है।",
                  "शिविर " + words(d) + " से " + words(last) + " " + month + " को है।");
    }
    for (const char* after : {"को", "तक", "से"}) {
      tally.check("date", "लॉन्च " + std::to_string(d) + "/" + std::to_string(m + 1) + " " + after,
                  "लॉन्च " + words(d) + " " + month + " " + after);
    }
  }

  // Times with a zone after them, with and without minutes and seconds.
  for (const auto& [zone, said] : std::vector<std::pair<std::string, std::string>>{
           {"IST", "आई एस टी"}, {"GMT", "जी एम टी"}, {"UTC", "यू टी सी"}, {"EST", "ई एस टी"}, {"PST", "पी एस टी"}}) {
    const int h = pick(1, 23), m = pick(1, 59), sec = pick(1, 59);
    tally.check("time", "कॉल " + std::to_string(h) + ":" + two(m) + " " + zone + " पर है",
                "कॉल " + words(h) + " बजकर " + words(m) + " मिनट " + said + " पर है");
    tally.check("time", std::to_string(h) + ":00 " + zone, words(h) + " बजे " + said);
    tally.check("time", std::to_string(h) + ":" + two(m) + ":" + two(sec) + " " + zone,
                words(h) + " बजकर " + words(m) + " मिनट " + words(sec) + " सेकंड " + said);
  }

  // Amounts and measures per a unit, written in Hindi or in Latin letters.
  const std::vector<std::pair<std::string, std::string>> per = {
      {"माह", "माह"}, {"महीना", "महीना"}, {"वर्ष", "वर्ष"}, {"साल", "साल"}, {"दिन", "दिन"}, {"घंटा", "घंटा"},
      {"व्यक्ति", "व्यक्ति"}, {"किलो", "किलो"}, {"लीटर", "लीटर"}, {"month", "माह"}, {"kg", "किलोग्राम"}};
  const std::vector<std::pair<std::string, std::string>> signs = {
      {"₹", "रुपए"}, {"Rs.", "रुपए"}, {"$", "डॉलर"}, {"€", "यूरो"}, {"£", "पाउंड"}};
  for (size_t i = 0; i < per.size(); ++i) {
    const auto& [unit, unitSaid] = per[i];
    const auto& [sign, signSaid] = signs[i % signs.size()];
    const int n = pick(2, 99999);
    tally.check("money", "शुल्क " + sign + std::to_string(n) + "/" + unit + " है",
                "शुल्क " + words(n) + " " + signSaid + " प्रति " + unitSaid + " है");
  }
  for (const auto& [key, said] : std::vector<std::pair<std::string, std::string>>{
           {"किमी", "किलोमीटर"}, {"km", "किलोमीटर"}, {"m", "मीटर"}, {"किग्रा", "किलोग्राम"}, {"kg", "किलोग्राम"}}) {
    for (const auto& [unit, unitSaid] : std::vector<std::pair<std::string, std::string>>{
             {"घंटा", "घंटा"}, {"सेकंड", "सेकंड"}, {"दिन", "दिन"}, {"माह", "माह"}}) {
      const int n = pick(2, 999);
      tally.check("measure", "गति " + std::to_string(n) + " " + key + "/" + unit + " थी",
                  "गति " + words(n) + " " + said + " प्रति " + unitSaid + " थी");
    }
  }
  // A share of marks with a point, and a percentage before a bracket or the danda.
  for (int i = 0; i < 8; ++i) {
    const int whole = pick(1, 9), tenth = pick(1, 9), of = pick(5, 10);
    const std::string score = std::to_string(whole) + "." + std::to_string(tenth);
    tally.check("fraction", "रेटिंग " + score + "/" + std::to_string(of) + " है",
                "रेटिंग " + words(whole) + " दशमलव " + digitWord[static_cast<size_t>(tenth)] + " बटा " + words(of) + " है");
    const int p = pick(2, 99);
    tally.check("measure", "(पिछले साल " + std::to_string(p) + "%)", "(पिछले साल " + words(p) + " प्रतिशत)");
    tally.check("measure", "वृद्धि " + score + "%।", "वृद्धि " + words(whole) + " दशमलव " + digitWord[static_cast<size_t>(tenth)] + " प्रतिशत।");
  }

  // Titles before a name.
  for (const auto& [title, said] : std::vector<std::pair<std::string, std::string>>{
           {"डॉ.", "डॉक्टर"}, {"प्रो.", "प्रोफेसर"}, {"इं.", "इंजीनियर"}, {"ले.", "लेफ्टिनेंट"}, {"मा.", "मास्टर"},
           {"कु.", "कुमारी"}, {"स्व.", "स्वर्गीय"}, {"पं.", "पंडित"}, {"कै.", "कैप्टन"}, {"सु.", "सुश्री"}}) {
    for (const char* name : {"अनीता", "विकास"}) {
      tally.check("whitelist", std::string("आज ") + title + " " + name + " आएँगे।", std::string("आज ") + said + " " + name + " आएँगे।");
    }
  }

  // Telephone numbers of India and abroad, in the layouts people write them.
  for (int i = 0; i < 10; ++i) {
    const std::string mobile = std::to_string(pick(6, 9)) + testing::randomDigits(x, 9, 9);
    const std::string city = "0" + std::to_string(pick(11, 99));
    const std::string line = testing::randomDigits(x, 8, 8);
    tally.check("telephone", "मेरा नंबर " + mobile.substr(0, 5) + " " + mobile.substr(5) + " है",
                "मेरा नंबर " + oneByOne(mobile) + " है");
    tally.check("telephone", "+91-" + mobile.substr(0, 5) + "-" + mobile.substr(5), "प्लस नौ एक " + oneByOne(mobile));
    tally.check("telephone", "कॉल करें " + city + "-" + line, "कॉल करें " + oneByOne(city + line));
    tally.check("telephone", "फ़ोन (" + city + ") " + line.substr(0, 4) + " " + line.substr(4),
                "फ़ोन " + oneByOne(city + line));
    const std::string abroad = "+44 20 " + line.substr(0, 4) + " " + line.substr(4);
    tally.check("telephone", abroad, "प्लस " + oneByOne("4420" + line));
    const std::string free = "1800-" + testing::randomDigits(x, 3, 3) + "-" + testing::randomDigits(x, 4, 4);
    tally.check("telephone", "टोल फ्री " + free, "टोल फ्री " + oneByOne(free));
  }
}

// Generated sentences of words, marks, signs, units and one number each in Indian grouping, in
// either script of digits: the number is read, once (its words appear exactly once as whole
// words), and no digit is left unread.
TEST(HindiGrammars, MixturesReadEachNumberOnce) {
  const testing::Mixture mixture{
      {"हमने", "कुल", "भुगतान", "किया", "और", "यह", "रिपोर्ट", "है", "बाकी"},
      {",", ";", ":", "\u2014", "\u2013", "\u2026", "\u201c", "\u201d", "(", ")", "\u2022", "।"},
      {" ", "\u00a0", "  "},
      {{"", ""}, {"₹", ""}, {"$", ""}, {"€", ""}, {"(", ")"}, {"\u201c", "\u201d"}, {"", " किलो"}, {"", " km"},
       {"", "%"}, {"", " लोग"}, {"", "।"}, {"", ","}, {"", "\u2026"}, {"", " रुपये"}}};
  uint64_t x = 29;
  const auto pick = [&](size_t count) {
    x = x * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<size_t>((x >> 33) % count);
  };
  // Indian grouping: the last three digits, then by two.
  const auto grouped = [](int64_t n) {
    std::string digits = std::to_string(n);
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 2) digits.insert(static_cast<size_t>(at), ",");
    return digits;
  };
  const auto devanagari = devanagariDigits;
  // Words alone, each between single spaces: marks and white space of any kind as a space.
  const auto wordsOf = [](const std::string& text) {
    std::string out = " ";
    for (size_t i = 0; i < text.size();) {
      const unsigned char c = static_cast<unsigned char>(text[i]);
      const size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
      const std::string ch = text.substr(i, len);
      const bool mark = (len == 1 && !std::isalnum(c)) || ch == "\u00a0" || ch == "।" || ch.rfind("\xE2\x80", 0) == 0;
      if (!mark) out += ch;
      else if (out.back() != ' ') out += ' ';
      i += len;
    }
    if (out.back() != ' ') out += ' ';
    return out;
  };
  int wrong = 0;
  for (int i = 0; i < 400; ++i) {
    const int64_t n = testing::mixtureNumber(pick);
    // Paise or a decimal part now and then.
    const std::string part = pick(3) == 0 ? "." + std::to_string(10 + pick(90)) : "";
    const std::string number = pick(3) == 0 ? devanagari(grouped(n) + part) : grouped(n) + part;
    const std::string text = testing::mixtureSentence(mixture, number, pick);
    const std::string got = hi::normalize(text);
    const std::string said = " " + icuWords(n) + " ";
    const std::string all = wordsOf(got);
    size_t count = 0;
    for (size_t at = 0; (at = all.find(said, at)) != std::string::npos; at += said.size() - 1) ++count;
    const bool digitLeft = std::any_of(got.begin(), got.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
                           [&] {
                             for (int d = 0; d < 10; ++d) {
                               if (got.find(devanagari(std::to_string(d))) != std::string::npos) return true;
                             }
                             return false;
                           }();
    if (count != 1 || digitLeft) {
      ++wrong;
      ADD_FAILURE() << text << "\n  got: " << got;
    }
  }
  EXPECT_EQ(wrong, 0);
}

// Fresh text of other registers: e-mails, chat, minutes with bullets and headings, invitations,
// transcripts with speaker labels, with the typographic marks and spaces real writers use.
TEST(HindiGrammars, TextOfOtherRegisters) {
  expectReadings({
      {"नमस्ते टीम, अगली बैठक गुरुवार, 9 अक्टूबर को दोपहर 2:30 बजे होगी।",
       "नमस्ते टीम, अगली बैठक गुरुवार, नौ अक्टूबर को दोपहर ढाई बजे होगी।"},
      {"विषय: चालान संख्या 88214 \u2013 भुगतान 30/11 तक",
       "विषय: चालान संख्या अट्ठासी हज़ार दो सौ चौदह \u2013 भुगतान तीस नवंबर तक"},
      {"कृपया शुक्रवार शाम 5 बजे तक प्रस्तुति भेज दें \u2014 धन्यवाद!",
       "कृपया शुक्रवार शाम पाँच बजे तक प्रस्तुति भेज दें \u2014 धन्यवाद!"},
      {"\u201cपिछले हफ़्ते हमने 1,204 ऑर्डर भेजे,\u201d मारिया ने कहा।",
       "\u201cपिछले हफ़्ते हमने एक हज़ार दो सौ चार ऑर्डर भेजे,\u201d मारिया ने कहा।"},
      {"\u2022 Q1 2026 तक 3 इंजीनियर रखें",
       "\u2022 क्यू एक दो हज़ार छब्बीस तक तीन इंजीनियर रखें"},
      {"\u2022 विलंब 250 ms से घटाकर 120 ms करें",
       "\u2022 विलंब दो सौ पचास मिलीसेकंड से घटाकर एक सौ बीस मिलीसेकंड करें"},
      {"कार्य बिंदु:",
       "कार्य बिंदु:"},
      {"1. दाना \u2013 5 दिसंबर तक मसौदा तैयार करें।",
       "एक. दाना \u2013 पाँच दिसंबर तक मसौदा तैयार करें।"},
      {"2) ली सुबह 10\u201311 बजे के लिए कमरा 4B बुक करें।",
       "दो) ली सुबह दस से ग्यारह बजे के लिए कमरा चार बी बुक करें।"},
      {"14 नवंबर 2025 को हुई बैठक का कार्यवृत्त",
       "चौदह नवंबर दो हज़ार पच्चीस को हुई बैठक का कार्यवृत्त"},
      {"उपस्थित: 7 (2 ऑनलाइन)",
       "उपस्थित: सात (दो ऑनलाइन)"},
      {"वक्ता 1: हमें लगभग 40 GB और स्टोरेज चाहिए।",
       "वक्ता एक: हमें लगभग चालीस गीगाबाइट और स्टोरेज चाहिए।"},
      {"वक्ता 2: ठीक है\u2026 तो शायद 50 GB, सुरक्षित रहने के लिए?",
       "वक्ता दो: ठीक है\u2026 तो शायद पचास गीगाबाइट, सुरक्षित रहने के लिए?"},
      {"राहुल: मैं उन्हें +91 98765 43210 पर कॉल करूँगा।",
       "राहुल: मैं उन्हें प्लस नौ एक नौ आठ सात छह पाँच चार तीन दो एक शून्य पर कॉल करूँगा।"},
      {"डायल-इन: 1800-123-4567, पिन 4471",
       "डायल-इन: एक आठ शून्य शून्य एक दो तीन चार पाँच छह सात, पिन चार चार सात एक"},
      {"कहाँ: https://meet.example.in/abc-defg-hij",
       "कहाँ: एच टी टी पी एस कोलन फॉरवर्ड स्लैश फॉरवर्ड स्लैश एम ई ई टी डॉट ई एक्स ए एम पी एल ई डॉट इन फॉरवर्ड स्लैश ए बी सी हाइफ़न डी ई एफ जी हाइफ़न एच आई जे"},
      {"8:55 तक जुड़ जाएँ।",
       "आठ बजकर पचपन मिनट तक जुड़ जाएँ।"},
      {"भाई 3 गुना दाम है ये तो",
       "भाई तीन गुना दाम है ये तो"},
      {"5 मिनट में आता हूँ",
       "पाँच मिनट में आता हूँ"},
      {"ठीक है 7:15 पर मिलते हैं?",
       "ठीक है सात बजकर पंद्रह मिनट पर मिलते हैं?"},
      {"यहाँ 38\u00b0C है और बहुत गर्मी है",
       "यहाँ अड़तीस डिग्री सेल्सियस है और बहुत गर्मी है"},
      {"फ़ाइल 2.4 MB की है, सीमा 5 MB है।",
       "फ़ाइल दो दशमलव चार मेगाबाइट की है, सीमा पाँच मेगाबाइट है।"},
      {"राजस्व 18.5% बढ़कर \u20b94.2 करोड़ हुआ।",
       "राजस्व अठारह दशमलव पाँच प्रतिशत बढ़कर चार दशमलव दो करोड़ रुपए हुआ।"},
      {"दूसरी छमाही में लागत 1/3 घटी।",
       "दूसरी छमाही में लागत एक बटा तीन घटी।"},
      {"कर्मचारी 1,850 से बढ़कर 2,100 हो गए।",
       "कर्मचारी एक हज़ार आठ सौ पचास से बढ़कर दो हज़ार एक सौ हो गए।"},
      {"हमारा लक्ष्य 99.9% अपटाइम है।",
       "हमारा लक्ष्य निन्यानबे दशमलव नौ प्रतिशत अपटाइम है।"},
      {"15 तारीख से पहले v2.0.1 जारी करें।",
       "पंद्रह तारीख से पहले वी दो डॉट शून्य डॉट एक जारी करें।"},
      {"अंतिम तिथि 31 मार्च 2026 है।",
       "अंतिम तिथि इकतीस मार्च दो हज़ार छब्बीस है।"},
      {"सर्वर 10.0.4.17 रात 3:12 बजे बंद हुआ।",
       "सर्वर एक शून्य डॉट शून्य डॉट चार डॉट एक सात रात तीन बजकर बारह मिनट पर बंद हुआ।"},
      {"मुझे j.sharma@example.com पर ईमेल करें।",
       "मुझे जे डॉट एस एच ए आर एम ए एट ई एक्स ए एम पी एल ई डॉट कॉम पर ईमेल करें।"},
      {"गोदाम 45,000 वर्ग फुट का है।",
       "गोदाम पैंतालीस हज़ार वर्ग फुट का है।"},
      {"तापमान -5\u00b0C से 12\u00b0C के बीच रहा।",
       "तापमान ऋण पाँच डिग्री सेल्सियस से बारह डिग्री सेल्सियस के बीच रहा।"},
      {"पेट्रोल \u20b9102.50 प्रति लीटर है।",
       "पेट्रोल एक सौ दो रुपए पचास पैसे प्रति लीटर है।"},
      {"सफ़र 1.5 घंटे का है।",
       "सफ़र एक दशमलव पाँच घंटे का है।"},
      {"2024 में हमने 32 लाख यूनिट बेचीं।",
       "दो हज़ार चौबीस में हमने बत्तीस लाख यूनिट बेचीं।"},
      {"नया दफ़्तर 1 फ़रवरी 2026 को खुलेगा।",
       "नया दफ़्तर एक फ़रवरी दो हज़ार छब्बीस को खुलेगा।"},
      {"पृष्ठ 14, अनुच्छेद 3 देखें।",
       "पृष्ठ चौदह, अनुच्छेद तीन देखें।"},
      {"लगभग 60% उपयोगकर्ता Android 14 पर हैं।",
       "लगभग साठ प्रतिशत उपयोगकर्ता Android चौदह पर हैं।"},
      {"कीमत \u20b9499/माह या \u20b94,999/वर्ष है।",
       "कीमत चार सौ निन्यानबे रुपए प्रति माह या चार हज़ार नौ सौ निन्यानबे रुपए प्रति वर्ष है।"},
      {"दूसरी मंज़िल की रसोई 6 बजे बंद होती है।",
       "दूसरी मंज़िल की रसोई छह बजे बंद होती है।"},
      {"2 किलो चावल और 1 लीटर दूध लाना।",
       "दो किलो चावल और एक लीटर दूध लाना।"},
      {"ऋण 8.75% ब्याज पर 20 साल के लिए है।",
       "ऋण आठ दशमलव सात पाँच प्रतिशत ब्याज पर बीस साल के लिए है।"},
      {"कार्यक्रम 3\u20135 जून को जयपुर में है।",
       "कार्यक्रम तीन से पाँच जून को जयपुर में है।"},
      {"टीम में 12 लोग हैं।",
       "टीम में बारह लोग हैं।"},
      {"शुद्ध मार्जिन: 8.2% (पिछले साल 7.9%)।",
       "शुद्ध मार्जिन: आठ दशमलव दो प्रतिशत (पिछले साल सात दशमलव नौ प्रतिशत)।"},
      {"पैकेट का वज़न 3.5 kg है।",
       "पैकेट का वज़न तीन दशमलव पाँच किलोग्राम है।"},
      {"उड़ान AI 101 सुबह 6:05 बजे गेट B12 से जाएगी।",
       "उड़ान ए आई एक सौ एक सुबह छह बजकर पाँच मिनट पर गेट बी बारह से जाएगी।"},
      {"किराया \u20b925,000 प्रति माह है, पार्किंग के \u20b91,500 अलग।",
       "किराया पच्चीस हज़ार रुपए प्रति माह है, पार्किंग के एक हज़ार पाँच सौ रुपए अलग।"},
      {"हमें 1,320 समीक्षाओं पर 4.8/5 रेटिंग मिली।",
       "हमें एक हज़ार तीन सौ बीस समीक्षाओं पर चार दशमलव आठ बटा पाँच रेटिंग मिली।"},
      {"बैठक 10 बजे है \u2014 देर मत करना।",
       "बैठक दस बजे है \u2014 देर मत करना।"},
      {"वह तीसरी मंज़िल पर कमरा 314 में है।",
       "वह तीसरी मंज़िल पर कमरा तीन सौ चौदह में है।"},
      {"कुल: \u20b91,234.56",
       "कुल: एक हज़ार दो सौ चौंतीस रुपए छप्पन पैसे"},
      {"1990 के दशक में यह कंपनी शुरू हुई थी।",
       "उन्नीस सौ नब्बे के दशक में यह कंपनी शुरू हुई थी।"},
      {"अध्याय 5 के पृष्ठ 20-25 पढ़ें।",
       "अध्याय पाँच के पृष्ठ बीस से पच्चीस पढ़ें।"},
      {"आपात स्थिति में 112 पर कॉल करें।", "आपात स्थिति में एक एक दो पर कॉल करें।"},
      {"~10 मिनट लेट हूँ", "लगभग दस मिनट लेट हूँ"},
      {"कृपया शुक्र., 21 नव. तक बताएँ।", "कृपया शुक्रवार, इक्कीस नवंबर तक बताएँ।"},
      {"बजट: ₹12,50,000 से बढ़कर ₹14,00,000 (+12%)।",
       "बजट: बारह लाख पचास हज़ार रुपए से बढ़कर चौदह लाख रुपए (प्लस बारह प्रतिशत)।"},
      {"कीमत ₹\u00a0500 है।", "कीमत पाँच सौ रुपए है।"},
      {"वज़न 5\u202fकिलो है।", "वज़न पाँच किलो है।"},
      {"समय 10:30\u00a0बजे है।", "समय साढ़े दस बजे है।"},
      {"बिक्री 2,50,000\u00a0यूनिट [4% ऊपर]।", "बिक्री दो लाख पचास हज़ार यूनिट [चार प्रतिशत ऊपर]।"},
      {"देखें पृ.\u00a012 – तीसरी तालिका…", "देखें पृष्ठ बारह – तीसरी तालिका…"},
  });
}

TEST(HindiGrammars, PinCodesZonesScoresCodesAmountRangesAndUnits) {
  const auto words = icuWords;
  const auto oneByOne = digitsOneByOne;
  testing::ExactTally tally("hi", hi::normalize);

  // Six digits after a city or a state are its PIN code, digit by digit, whatever stands between.
  for (const char* place : {"नई दिल्ली", "मुंबई", "जयपुर", "लखनऊ", "बेंगलुरु", "उत्तर प्रदेश", "Delhi"}) {
    for (const char* pin : {"110001", "400 001", "302017", "226010", "560 034"}) {
      for (const char* between : {" ", " - ", ", ", " \u2013 "}) {
        const std::string p = place;
        tally.check("pin", "पता: " + p + between + pin, "पता: " + p + between + oneByOne(pin));
        tally.check("pin", p + between + pin + "।", p + between + oneByOne(pin) + "।");
      }
    }
  }
  tally.check("pin", "कुल 110001 लोग", "कुल एक लाख दस हज़ार एक लोग");

  // A time zone alone or in brackets is said by the names of its letters, as after a time.
  for (const auto& [zone, said] : std::vector<std::pair<std::string, std::string>>{
           {"IST", "आई एस टी"}, {"GMT", "जी एम टी"}, {"UTC", "यू टी सी"}, {"EST", "ई एस टी"}, {"BST", "बी एस टी"},
           {"PKT", "पी के टी"}, {"CEST", "सी ई एस टी"}, {"SGT", "एस जी टी"}}) {
    tally.check("zone", "बैठक 3 बजे (" + zone + ") होगी।", "बैठक तीन बजे (" + said + ") होगी।");
    tally.check("zone", "समय 10:30 " + zone, "समय दस बजकर तीस मिनट " + said);
    tally.check("zone", "सभी समय " + zone + " में हैं", "सभी समय " + said + " में हैं");
  }

  // A score before से and a verb of winning or losing, or after स्कोर, joins its numbers with a
  // hyphen; a range before a noun keeps से.
  for (int a = 0; a <= 12; a += 3) {
    for (int b = 0; b <= 7; b += 2) {
      const std::string score = words(a) + "-" + words(b);
      for (const char* dash : {"-", "\u2013"}) {
        const std::string written = std::to_string(a) + dash + std::to_string(b);
        tally.check("score", "भारत ने मैच " + written + " से जीता।", "भारत ने मैच " + score + " से जीता।");
        tally.check("score", "टीम " + written + " से हार गई", "टीम " + score + " से हार गई");
        tally.check("score", "उन्हें " + written + " की बढ़त मिली", "उन्हें " + score + " की बढ़त मिली");
        tally.check("score", "स्कोर " + written + " था", "स्कोर " + score + " था");
      }
      // The sets after the first are scores too, whichever way they fall.
      const std::string sets = std::to_string(a) + "-" + std::to_string(b) + ", " + std::to_string(b) + "-" + std::to_string(a) +
                               ", " + std::to_string(b + 1) + "-" + std::to_string(a);
      const std::string setsSaid = score + ", " + words(b) + "-" + words(a) + ", " + words(b + 1) + "-" + words(a);
      tally.check("score", "फ़ाइनल में स्कोर " + sets + " रहा।", "फ़ाइनल में स्कोर " + setsSaid + " रहा।");
      tally.check("score", "उसने " + sets + " से जीता।", "उसने " + setsSaid + " से जीता।");
    }
  }
  tally.check("score", "5-10 मिनट लगेंगे", "पाँच से दस मिनट लगेंगे");

  // A ticket or an invoice of capitals and digits between hyphens: the capitals by their names, as
  // an abbreviation's are, and the digits one by one.
  for (const auto& [code, said] : std::vector<std::pair<std::string, std::string>>{
           {"ABC-1234", "ए बी सी एक दो तीन चार"}, {"INV-2024-0173", "आई एन वी दो शून्य दो चार शून्य एक सात तीन"},
           {"PR-567", "पी आर पाँच छह सात"}, {"TKT-88214", "टी के टी आठ आठ दो एक चार"},
           {"A-101", "ए एक शून्य एक"}, {"SR-2025-XY", "एस आर दो शून्य दो पाँच एक्स वाई"}}) {
    tally.check("code", "टिकट " + code + " खुला है।", "टिकट " + said + " खुला है।");
    tally.check("code", code, said);
  }

  // From an amount to an amount, each with its sign, with a hyphen or an en dash.
  for (const auto& [sign, name] : std::vector<std::pair<std::string, std::string>>{
           {"₹", "रुपए"}, {"Rs. ", "रुपए"}, {"$", "डॉलर"}, {"€", "यूरो"}, {"£", "पाउंड"}}) {
    for (const auto& [from, to] : std::vector<std::pair<int64_t, int64_t>>{{500, 800}, {600000, 800000}, {25, 40}, {1200, 1500}}) {
      for (const char* dash : {"-", "\u2013", " \u2013 "}) {
        const auto grouped = [](int64_t v) {
          std::string d = std::to_string(v);
          if (d.size() <= 3) return d;
          std::string head = d.substr(0, d.size() - 3), out;
          for (size_t i = 0; i < head.size(); ++i) {
            if (i > 0 && (head.size() - i) % 2 == 0) out += ",";
            out += head[i];
          }
          return out + "," + d.substr(d.size() - 3);
        };
        tally.check("amount range", "वेतन: " + sign + grouped(from) + dash + sign + grouped(to) + " प्रति वर्ष।",
                    "वेतन: " + words(from) + " " + name + " से " + words(to) + " " + name + " प्रति वर्ष।");
        tally.check("amount range", "किराया " + sign + grouped(from) + dash + grouped(to) + " प्रति माह",
                    "किराया " + words(from) + " से " + words(to) + " " + name + " प्रति माह");
      }
    }
  }

  // Units of pressure, energy, power and dose beside the ones the table had.
  for (const auto& [unit, said] : std::vector<std::pair<std::string, std::string>>{
           {"hPa", "हेक्टोपास्कल"}, {"MPa", "मेगापास्कल"}, {"mbar", "मिलीबार"}, {"atm", "वायुमंडल"}, {"mW", "मिलीवाट"},
           {"GW", "गीगावाट"}, {"Wh", "वाट घंटा"}, {"MWh", "मेगावाट घंटा"}, {"GWh", "गीगावाट घंटा"}, {"Ah", "एम्पियर घंटा"},
           {"kJ", "किलोजूल"}, {"MJ", "मेगाजूल"}, {"\u2126", "ओम"}, {"k\u2126", "किलोओम"}, {"mol", "मोल"},
           {"ppm", "पी पी एम"}, {"PB", "पेटाबाइट"}, {"IU", "अंतर्राष्ट्रीय यूनिट"}, {"dL", "डेसीलीटर"},
           {"km/hr", "किलोमीटर प्रति घंटा"}}) {
    for (int n : {1, 12, 1013, 250}) {
      tally.check("unit", "वायुदाब " + std::to_string(n) + " " + unit + "।", "वायुदाब " + words(n) + " " + said + "।");
    }
  }

  tally.check("bracket", "धारा 12(3)(क) के तहत", "धारा बारह(तीन)(क) के तहत");
  // A number glued to a bracket after it is read, the bracket kept as written.
  for (int n : {1, 4, 12, 370}) {
    for (const char* inside : {"ख", "क", "2", "b"}) {
      const std::string in = inside;
      const std::string saidInside = in == "2" ? "दो" : in;
      tally.check("bracket", "धारा " + std::to_string(n) + "(" + in + ") लागू होगी।",
                  "धारा " + words(n) + "(" + saidInside + ") लागू होगी।");
    }
  }
}

TEST(HindiGrammars, UnitsInAnyCaseAndTicketPrefixes) {
  const auto words = icuWords;
  const auto oneByOne = digitsOneByOne;
  testing::ExactTally tally("hi", hi::normalize);

  // A unit written in capitals, in lower case or with a capital first is the same unit; sizes in
  // lower case are bytes. Forms of two units ("mw") and common words ("in", "min") are not.
  for (const auto& [unit, said] : std::vector<std::pair<std::string, std::string>>{
           {"mb", "मेगाबाइट"}, {"gb", "गीगाबाइट"}, {"tb", "टेराबाइट"}, {"Mb", "मेगाबिट"}, {"KMS", "किलोमीटर"},
           {"Kms", "किलोमीटर"}, {"CM", "सेंटीमीटर"}, {"Cm", "सेंटीमीटर"}, {"ML", "मिलीलीटर"}, {"Ml", "मिलीलीटर"},
           {"Mins", "मिनट"}, {"MINS", "मिनट"}, {"Hrs", "घंटे"}, {"HRS", "घंटे"}, {"Ltr", "लीटर"}, {"LTR", "लीटर"},
           {"Gm", "ग्राम"}, {"GMS", "ग्राम"}, {"MG", "मिलीग्राम"}, {"KMPH", "किलोमीटर प्रति घंटा"}, {"Kmph", "किलोमीटर प्रति घंटा"},
           {"CC", "घन सेंटीमीटर"}, {"KWH", "किलोवाट घंटा"}, {"Kwh", "किलोवाट घंटा"}, {"MAH", "मिलीएम्पियर घंटा"},
           {"Secs", "सेकंड"}, {"LBS", "पाउंड"}, {"Mph", "मील प्रति घंटा"}, {"RPM", "आर पी एम"}}) {
    for (int64_t n : {2, 12, 250, 1012}) {
      tally.check("unit in any case", "फ़ाइल " + std::to_string(n) + " " + unit + " की है।", "फ़ाइल " + words(n) + " " + said + " की है।");
    }
    tally.check("unit in any case", "कुल 64" + unit + " बचा", "कुल चौंसठ " + said + " बचा");
  }
  // "Nm" is torque, a unit of its own, not nanometres in capitals.
  tally.check("unit in any case", "250 Nm टॉर्क", "दो सौ पचास न्यूटन मीटर टॉर्क");
  // Not units: "mw" is two units' key; "MS", "MM" are abbreviations said by their letters.
  tally.check("unit in any case", "10 mw", "दस mw");
  tally.check("unit in any case", "5 MS", "पाँच एम एस");
  tally.check("unit in any case", "3 MM", "तीन एम एम");

  // An ordinal's suffix spaced from its number is still the ordinal; "वे" alone is a word.
  for (int64_t n : {5, 18, 21, 101}) {
    const std::string said = words(n);
    for (const auto& [suffix, noun] : std::vector<std::pair<std::string, std::string>>{
             {"वीं", "सदी"}, {"वां", "स्थान"}, {"वें", "दिन"}, {"वाँ", "साल"}}) {
      const std::string joined = hi::normalize(std::to_string(n) + suffix + " " + noun);
      tally.check("spaced ordinal", std::to_string(n) + " " + suffix + " " + noun, joined);
    }
  }
  tally.check("spaced ordinal", "5 वे आए", "पाँच वे आए");

  // A number is never cut in two after a sign between numbers, and no marker of the cut is left:
  // a power of ten with raised digits is read as one, with the unit after it.
  for (int64_t big : {12345, 100000, 2024, 987654}) {
    const std::string got = hi::normalize("3 × " + std::to_string(big) + " है");
    tally.check("power of ten", "3 × " + std::to_string(big) + " है", got.find(words(big)) != std::string::npos &&
                                                                          got.find_first_of("") == std::string::npos
                                                                      ? got
                                                                      : "whole, without markers");
  }
  const std::vector<std::string> raised = {"⁰", "¹", "²", "³", "⁴",
                                           "⁵", "⁶", "⁷", "⁸", "⁹"};
  for (int64_t power : {2, 8, 12, 19, 23}) {
    std::string written;
    for (char c : std::to_string(power)) written += raised[static_cast<size_t>(c - '0')];
    tally.check("power of ten", "गति लगभग 3 × 10" + written + " m/s है।",
                "गति लगभग तीन गुणा दस की घात " + words(power) + " मीटर प्रति सेकंड है।");
    tally.check("power of ten", "आवेश 1.6 × 10⁻" + written + " है",
                "आवेश एक दशमलव छह गुणा दस की घात ऋण " + words(power) + " है");
  }

  // A vote is so many against so many, not a range.
  for (const auto& [a, b] : std::vector<std::pair<int64_t, int64_t>>{{12, 3}, {5, 4}, {250, 180}, {7, 0}}) {
    for (const char* dash : {"-", "\u2013"}) {
      for (const char* votes : {"मतों", "वोटों"}) {
        tally.check("vote", "प्रस्ताव " + std::to_string(a) + dash + std::to_string(b) + " " + votes + " से पारित हुआ।",
                    "प्रस्ताव " + words(a) + " के मुक़ाबले " + words(b) + " " + votes + " से पारित हुआ।");
      }
    }
  }
  tally.check("vote", "5-10 मिनट लगेंगे", "पाँच से दस मिनट लगेंगे");

  // A book number's digits one by one, without its hyphens.
  for (const std::string isbn : {"978-81-267-0871-5", "0-306-40615-2", "9780306406157"}) {
    std::string digits;
    for (char c : isbn) {
      if (c != '-') digits += c;
    }
    tally.check("book number", "ISBN " + isbn, "आई एस बी एन " + oneByOne(digits));
    tally.check("book number", "किताब ISBN: " + isbn + " देखें", "किताब आई एस बी एन: " + oneByOne(digits) + " देखें");
  }

  // A ticket's prefix of capitals, hyphened or glued to five digits or more, is said by its letters.
  for (const char* prefix : {"INC", "PR", "JIRA", "ORD", "TKT", "BUG"}) {
    for (const char* digits : {"20931", "482", "1234", "88214", "0173"}) {
      const std::string p = prefix, d = digits;
      tally.check("ticket", "टिकट " + p + "-" + d + " देखें।", "टिकट " + testing::hindi::capitals(p) + " " + oneByOne(d) + " देखें।");
      if (d.size() >= 5) tally.check("ticket", "टिकट " + p + d + " देखें।", "टिकट " + testing::hindi::capitals(p) + " " + oneByOne(d) + " देखें।");
    }
  }
}

}  // namespace hindi_test
}  // namespace
}  // namespace normwright::grammar
