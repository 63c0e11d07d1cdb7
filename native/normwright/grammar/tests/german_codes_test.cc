#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "normwright/grammar/grammar_set.h"
#include "normwright/grammar/tests/shape_forms.h"
#include "normwright/grammar/tests/spelled_numbers.h"
#include "normwright/grammar/tests/variant_tally.h"

namespace normwright::grammar {
namespace {
namespace german_codes_test {

const std::vector<std::string> kDigits = {"null", "eins", "zwei", "drei", "vier", "fünf", "sechs", "sieben", "acht", "neun"};

std::string number(int64_t v) { return testing::squashed(testing::spelledByIcu("de", v, "%spellout-numbering")); }
std::string digits(const std::string& written) { return testing::digitsSaid(written, kDigits); }
// A part of a number in parts: said whole, or digit by digit when it begins with zero.
std::string part(const std::string& written) { return written[0] == '0' ? digits(written) : number(std::stoll(written)); }
std::string drawn(testing::CasePicker& pick, int least, int most, bool zeroFirst = false) {
  std::string out = zeroFirst ? "0" : std::to_string(pick(1, 9));
  const int count = pick(zeroFirst ? std::max(least, 2) : least, most);
  while (static_cast<int>(out.size()) < count) out += static_cast<char>('0' + pick(0, 9));
  return out;
}
std::string ordinal(int v, const char* ruleSet = "%spellout-ordinal") {
  return testing::squashed(testing::spelledByIcu("de", v, ruleSet));
}
// "sechzigstel", "drittel": the denominator of a fraction.
std::string denominator(int v) {
  std::string stem = ordinal(v);
  stem.pop_back();  // "dritte" to "dritt"
  return stem + "el";
}

// Numbers in a hyphen or slash shape that names a thing are read by that shape or by the word
// before them, never as a range, a fraction or a date: item and file numbers in parts, fertilizer
// grades, ribs, seasons, codes of a series and a year, oil grades, apertures, headings. Beside them
// the ranges, fractions, times and codes that keep their readings.
TEST(GermanGrammars, NumbersReadByTheirShape) {
  testing::VariantTally tally("de");
  testing::CasePicker pick{29};
  const auto check = [&](const char* cls, const std::string& written, const std::string& want) {
    tally.check(cls, written, de::normalize(written), want);
  };
  // After a word of items or numbers two parts are one number, "strich" between them.
  const std::vector<std::pair<std::string, std::string>> items = {
      {"Artikelnummer", "Artikelnummer"}, {"Art.-Nr.", "artikelnummer"}, {"Nr.", "nummer"},
      {"Signatur", "Signatur"},           {"SKU", "SKU"},                {"Bestellnummer:", "Bestellnummer:"},
      {"Best.-Nr.", "bestellnummer"},     {"Die Teilenummer lautet", "Die Teilenummer lautet"},
      {"Kd.-Nr.", "kundennummer"},        {"Rg.Nr.", "rechnungsnummer"}};
  for (int i = 0; i < 48; ++i) {
    const auto& [word, said] = items[static_cast<size_t>(i) % items.size()];
    const std::string first = drawn(pick, 1, 6, i % 11 == 3), second = drawn(pick, 1, 4, i % 5 == 2);
    const std::string text = "Bitte " + word + " " + first + "-" + second + " prüfen.";
    // (A second part beginning with zero makes the whole a code, digit by digit.)
    const std::string parts = second[0] == '0' ? digits(first + second) : part(first) + " strich " + part(second);
    check("item", text, "Bitte " + said + " " + parts + " prüfen.");
    // "Artikel" only before a number of four digits or more: "Artikel 3-5" are a law's.
    const std::string article = drawn(pick, 4, 6);
    check("item", "Artikel " + article + "-" + second + " ist da.",
          "Artikel " + (second[0] == '0' ? digits(article + second) : number(std::stoll(article)) + " strich " + part(second)) +
              " ist da.");
  }
  // Fertilizer grades: every number said.
  const std::vector<std::string> fertilizers = {"NPK", "Dünger", "NPK-Dünger", "Rasendünger", "Volldünger"};
  for (int i = 0; i < 20; ++i) {
    std::string written, said;
    for (int g = 0, groups = 3 + i % 2; g < groups; ++g) {
      const int v = pick(0, 40);
      written += (g ? "-" : "") + std::to_string(v);
      said += " " + number(v);
    }
    const std::string& cue = fertilizers[static_cast<size_t>(i) % fertilizers.size()];
    check("grade", "Wir streuen " + cue + " " + written + ", rund 30 g/m².",
          "Wir streuen " + cue + said + ", rund dreißig gramm pro quadrat meter.");
  }
  // Ribs: the stitches of each side.
  for (const char* word : {"Rippen", "Rippenmuster", "Bündchen"}) {
    for (int a = 1; a <= 4; ++a) {
      const int b = pick(1, 4);
      check("rib", std::string("Im ") + word + " " + std::to_string(a) + "/" + std::to_string(b) + " stricken.",
            std::string("Im ") + word + " " + number(a) + " " + number(b) + " stricken.");
    }
  }
  // Sizes: both numbers said ("Gr." as its word).
  for (const auto& [word, said] : std::vector<std::pair<std::string, std::string>>{
           {"Größe", "Größe"}, {"Gr.", "größe"}, {"Konfektionsgröße", "Konfektionsgröße"}}) {
    for (int i = 0; i < 4; ++i) {
      const int a = pick(1, 60), b = a + 1 + pick(0, 1);
      check("size", "Zwei Hemden in " + word + " " + std::to_string(a) + "/" + std::to_string(b) + ".",
            "Zwei Hemden in " + said + " " + number(a) + " " + number(b) + ".");
    }
  }
  // A number and its check digit; a heating's flow and return.
  for (int i = 0; i < 8; ++i) {
    const std::string owner = std::string(1, static_cast<char>('A' + pick(0, 25))) + "SCU";
    const std::string serial = drawn(pick, 6, 6) + "-" + std::to_string(pick(0, 9));
    check("check digit", "Der Container " + owner + " " + serial + " ist voll.",
          "Der Container " + owner + " " + digits(serial) + " ist voll.");
    const int flow = pick(35, 90), back = pick(25, flow - 5);
    check("flow", "Ausgelegt für " + std::to_string(flow) + "/" + std::to_string(back) + " °C.",
          "Ausgelegt für " + number(flow) + " zu " + number(back) + " grad celsius.");
  }
  // Seasons and tax years: both years said, never a fraction.
  for (int i = 0; i < 16; ++i) {
    const int y = pick(1950, 2090);
    const std::string next = i % 2 ? std::to_string(y + 1) : std::to_string(y + 1).substr(2);
    const auto yearSaid = [](int v) {
      return v < 2000 ? number(v / 100) + "hundert" + (v % 100 ? number(v % 100) : "") : number(v);
    };
    const std::string nextSaid = i % 2 ? yearSaid(y + 1) : ((y + 1) % 100 < 10 ? "null" : "") + number((y + 1) % 100);
    check("season", "Die Saison " + std::to_string(y) + "/" + next + " beginnt.",
          "Die Saison " + yearSaid(y) + " " + nextSaid + " beginnt.");
  }
  // A series' letters, a year and a sequence; a year and a long sequence alone.
  for (int i = 0; i < 24; ++i) {
    const std::string letters = std::string(1, static_cast<char>('A' + pick(0, 25))) + (i % 3 ? "" : "K");
    const int y = pick(2000, 2030);
    const std::string sequence = drawn(pick, 3, 6, i % 4 == 1);
    check("code", "Der Antrag " + letters + "-" + std::to_string(y) + "/" + sequence + " ist da.",
          "Der Antrag " + letters + " " + number(y) + " schrägstrich " + digits(sequence) + " ist da.");
    const std::string longSequence = drawn(pick, 5, 7);
    check("code", "Vorgang " + std::to_string(y) + "/" + longSequence + " erledigt.",
          "Vorgang " + number(y) + " schrägstrich " + digits(longSequence) + " erledigt.");
  }
  // Oil grades, apertures, headings, time controls, ratios.
  for (int i = 0; i < 16; ++i) {
    const int winter = std::vector<int>{0, 5, 10, 15, 20}[static_cast<size_t>(i) % 5], summer = pick(8, 60);
    check("oil", "Motoröl " + std::to_string(winter) + "W-" + std::to_string(summer) + " nachfüllen.",
          "Motoröl " + number(winter) + " W " + number(summer) + " nachfüllen.");
    const int f = pick(1, 22), tenth = pick(1, 9);
    const bool withTenth = i % 3 != 0;
    check("aperture", "Bei f/" + std::to_string(f) + (withTenth ? (i % 2 ? "." : ",") + std::to_string(tenth) : "") + " scharf.",
          "Bei f " + number(f) + (withTenth ? " komma " + number(tenth) : "") + " scharf.");
    const int heading = pick(1, 99);
    const std::string written = (heading < 10 ? "00" : "0") + std::to_string(heading);
    check("heading", "Kurs " + written + "° halten.", "Kurs " + digits(written) + " grad halten.");
    const int minutes = pick(1, 90), seconds = pick(0, 30);
    check("plus", "Wir spielen " + std::to_string(minutes) + "+" + std::to_string(seconds) + ".",
          "Wir spielen " + number(minutes) + " plus " + number(seconds) + ".");
    const int ratio = i % 2 ? pick(100, 50000) : pick(60, 99);
    check("ratio", "Dann 1:" + std::to_string(ratio) + " ansetzen.", "Dann eins zu " + number(ratio) + " ansetzen.");
    const int scale = pick(2, 59);
    check("ratio", "Im Maßstab 1:" + std::to_string(scale) + " gebaut.", "Im Maßstab eins zu " + number(scale) + " gebaut.");
    const int shutter = std::vector<int>{30, 60, 125, 250, 500, 1000, 4000, 8}[static_cast<size_t>(i) % 8];
    check("shutter", "Mit 1/" + std::to_string(shutter) + " s belichtet.",
          "Mit ein " + denominator(shutter) + " sekunde belichtet.");
  }
  // After a word of numbers, groups of digits are a code.
  for (int i = 0; i < 8; ++i) {
    std::string chip;
    for (int g = 0; g < 3 + i % 3; ++g) chip += (g ? " " : "") + drawn(pick, 3, 3, g == 1);
    check("chip", "Die Chipnummer lautet " + chip + ".", "Die Chipnummer lautet " + digits(chip) + ".");
  }
  // Tyre sizes and ratings with a decimal.
  for (int i = 0; i < 12; ++i) {
    const int width = pick(125, 335), height = pick(25, 85), rim = pick(13, 22);
    check("tyre", "Reifen " + std::to_string(width) + "/" + std::to_string(height) + " R" + std::to_string(rim) + " montiert.",
          "Reifen " + number(width) + " " + number(height) + " R " + number(rim) + " montiert.");
    const int scale = std::vector<int>{5, 6, 10, 20, 100}[static_cast<size_t>(i) % 5], whole = pick(0, scale - 1);
    const int tenth = pick(1, 9);
    check("rating", "Das Hotel hat " + std::to_string(whole) + "," + std::to_string(tenth) + "/" + std::to_string(scale) + " Punkte.",
          "Das Hotel hat " + number(whole) + " komma " + number(tenth) + " von " + number(scale) + " Punkte.");
  }
  // What keeps its reading.
  for (const auto& [written, said] : std::vector<std::pair<std::string, std::string>>{
           {"Siehe Artikel 3-5 GG.", "Siehe Artikel drei bis fünf GG."},
           {"Siehe S. 12-18.", "Siehe seiten zwölf bis achtzehn."},
           {"Die Nummer ist 12-345-678.", "Die Nummer ist eins zwei drei vier fünf sechs sieben acht."},
           {"Die Seriennummer 4711-0815-22 steht drauf.", "Die Seriennummer vier sieben eins eins null acht eins fünf zwei zwei steht drauf."},
           {"Von 5-10 Uhr.", "Von fünf bis zehn uhr."},
           {"Von 1990–1995.", "Von neunzehn hundert neunzig bis neunzehn hundert fünf und neunzig."},
           {"Nimm 3/4 Tasse und 2/3 Tasse.", "Nimm drei viertel Tasse und zwei drittel Tasse."},
           {"Im 4/4 Takt.", "Im vier viertel Takt."},
           {"Wintersemester 2024/25", "Wintersemester zwei tausend vier und zwanzig fünf und zwanzig"},
           {"Der Bescheid 2024/0173 liegt vor.", "Der Bescheid zwei tausend vier und zwanzig schrägstrich null eins sieben drei liegt vor."},
           {"Das Spiel endete 3:1.", "Das Spiel endete drei zu eins."},
           {"Das Meeting ist um 14:05.", "Das Meeting ist um vierzehn uhr fünf."},
           {"Wir starten um 1:50.", "Wir starten um ein uhr fünfzig."},
           {"Der Blutdruck war 120/80 mmHg.", "Der Blutdruck war ein hundert zwanzig zu achtzig millimeter quecksilbersäule."},
           {"Kurs 210° halten.", "Kurs zwei hundert zehn grad halten."},
           {"Die Lampe hat 5 W.", "Die Lampe hat fünf watt."},
           {"Ruf 030 1234567 an.", "Ruf null drei null eins zwei drei vier fünf sechs sieben an."},
           {"Es waren 400 nm.", "Es waren vier hundert nanometer."},
           {"Die Kundennummer lautet AB12345.", "Die Kundennummer lautet A B eins zwei drei vier fünf."},
           {"Die Rechnung 3 + 4 stimmt.", "Die Rechnung drei plus vier stimmt."}}) {
    check("kept", written, said);
  }
}

// A year as said: 1100-1999 in hundreds, others as numbers.
std::string yearSaid(int v) { return v >= 1100 && v < 2000 ? number(v / 100) + "hundert" + (v % 100 ? number(v % 100) : "") : number(v); }

// Two numbers joined by a slash or a hyphen are read by their shape alone, whatever word stands
// before them: a fraction a writer means (a numerator of one digit, or one below a usual
// denominator), a month and its year, a day, a month and a year, a range; every other pair number
// by number, "strich" between them, a part beginning with zero digit by digit.
TEST(GermanGrammars, JoinedNumbersByTheirShape) {
  testing::VariantTally tally("de");
  testing::CasePicker pick{43};
  const std::vector<std::string> months = {"januar", "februar", "märz",      "april",   "mai",      "juni",
                                           "juli",   "august",  "september", "oktober", "november", "dezember"};
  const auto neutral = [](const std::string& a, const std::string& b) { return part(a) + " strich " + part(b); };
  const auto meant = [](int numerator, int denominator) {
    for (const int usual : {11, 12, 16, 32, 64, 100, 1000}) {
      if (denominator == usual && numerator < denominator) return true;
    }
    return numerator < 10;
  };
  // Before no word, an unrelated one and words of numbers; at the start, inside and at the end.
  const std::vector<std::pair<std::string, std::string>> places = {
      {"%", "%"},
      {"% steht auf dem Etikett.", "% steht auf dem Etikett."},
      {"Das Teil trägt % und passt.", "Das Teil trägt % und passt."},
      {"Gemeint ist Ablage %.", "Gemeint ist Ablage %."},
      {"Es ist die Nummer %.", "Es ist die Nummer %."},
      {"Code: %", "Code: %"}};
  const auto check = [&](const char* cls, size_t i, const std::string& written, const std::string& said) {
    const auto& [place, placeSaid] = places[i % places.size()];
    const std::string text = place.substr(0, place.find('%')) + written + place.substr(place.find('%') + 1);
    const std::string want = placeSaid.substr(0, placeSaid.find('%')) + said + placeSaid.substr(placeSaid.find('%') + 1);
    tally.check(cls, text, de::normalize(text), want);
  };
  for (size_t i = 0; i < 96; ++i) {
    // Slashes: parts of one to four digits, some beginning with zero.
    const std::string a = drawn(pick, 1, 4, i % 7 == 3), b = drawn(pick, 1, 4, i % 9 == 5);
    const int x = std::stoi(a), y = std::stoi(b);
    const bool year = b.size() == 4 && y >= 1000 && y < 3000;
    if (a.size() == 4 && (b.size() == 2 || year || b[0] == '0') && x >= 1000 && x < 3000) continue;  // a year before: its own rules
    std::string said;
    if (a[0] == '0' && a.size() == 2 && x >= 1 && (b.size() == 2 || year)) {
      said = months[static_cast<size_t>(x - 1)] + " " + (year ? yearSaid(y) : part(b));
    } else if (a[0] != '0' && x <= 12 && b.size() == 4 && (y / 100 == 19 || y / 100 == 20) && y % 100 != 0) {
      said = months[static_cast<size_t>(x - 1)] + " " + yearSaid(y);
    } else if (a[0] == '0' && a.size() >= 3 && b.size() >= 4) {
      said = digits(a + b);  // an area code and a telephone number
    } else if (a[0] != '0' && b[0] != '0' && meant(x, y)) {
      said = (x == 1 ? std::string("ein") : number(x)) + " " + (y == 2 ? (x == 1 ? "halb" : "halbe") : denominator(y));
    } else {
      said = neutral(a, b);
    }
    check("slash", i, a + "/" + b, said);
  }
  for (size_t i = 0; i < 96; ++i) {
    // Hyphens: a range where the second number may follow the first, any other pair in parts.
    const std::string a = drawn(pick, 1, 4, i % 6 == 1);
    const std::string b = drawn(pick, 1, a[0] == '0' ? 3 : 4);
    const int x = std::stoi(a), y = std::stoi(b);
    if (x >= 1100 && x < 2000 && ((y >= 1100 && y < 2100) || (b.size() == 2 && y >= 13))) continue;  // years: their own rules
    const bool smaller = b.size() < a.size() ? !(a.size() == 4 && b.size() == 2) : b.size() == a.size() && a.size() <= 2 && b[0] < a[0];
    const bool issn = a.size() == 4 && b.size() == 4 && y >= 2100 && y % 10 != 0;
    // (After a word of numbers any two parts are one number in parts.)
    const bool numbered = places[i % places.size()].first.find("Nummer") != std::string::npos;
    const std::string said = a[0] == '0' || smaller || issn || numbered ? neutral(a, b) : number(x) + " bis " + number(y);
    check("hyphen", i, a + "-" + b, said);
  }
  // Dates with their year and the same shapes' neighbours that keep their readings.
  for (size_t i = 0; i < 24; ++i) {
    const int day = pick(1, 31), month = pick(1, 12), year = pick(1950, 2049);
    const std::string d = (i % 2 ? "0" : "") + std::to_string(day), m = (i % 3 ? "0" : "") + std::to_string(month);
    const std::string dd = day < 10 || i % 2 == 0 ? d : std::to_string(day), mm = month < 10 || i % 3 == 0 ? m : std::to_string(month);
    // (After a word of numbers they are a number in parts.)
    check("date", i % 4, dd + "/" + mm + "/" + std::to_string(year), ordinal(day) + "r " + months[static_cast<size_t>(month - 1)] + " " + yearSaid(year));
  }
  for (const auto& [written, said] : std::vector<std::pair<std::string, std::string>>{
           {"Am 12/03/2025 beginnt es.", "Am zwölften märz zweitausendfünfundzwanzig beginnt es."},
           {"Nimm 1/2 Tasse.", "Nimm eine halbe Tasse."},
           {"Etwa 2/3 Tasse Mehl.", "Etwa zwei drittel Tasse Mehl."},
           {"Ein 7/16\" Schlüssel.", "Ein sieben sechzehntel zoll Schlüssel."},
           {"Im Maßstab 1/72 gebaut.", "Im Maßstab ein zweiundsiebzigstel gebaut."},
           {"Von 5-10 Uhr.", "Von fünf bis zehn uhr."},
           {"Von 1990–1995.", "Von neunzehnhundertneunzig bis neunzehnhundertfünfundneunzig."},
           {"Von 12–15 Uhr.", "Von zwölf bis fünfzehn uhr."},
           {"Die Saison 2009-10 lief gut.", "Die Saison zweitausendneun bis zehn lief gut."},
           {"Das Spiel endete 3:1.", "Das Spiel endete drei zu eins."},
           {"Ruf 0171-2345678 an.", "Ruf null eins sieben eins zwei drei vier fünf sechs sieben acht an."},
           {"Die Nummer ist 12-345-678.", "Die Nummer ist eins zwei drei vier fünf sechs sieben acht."},
           {"Der Container CMAU 458120-3 ist voll.", "Der Container CMAU vier fünf acht eins zwei null drei ist voll."},
           {"Die Hose in Größe 32/34.", "Die Hose in Größe zweiunddreißig vierunddreißig."},
           {"Im 4/4 Takt.", "Im vier viertel Takt."},
           {"Ab Version 3.11 geht es.", "Ab Version drei punkt elf geht es."},
           {"Um 14:30 Uhr.", "Um vierzehn uhr dreißig."}}) {
    tally.check("kept", written, de::normalize(written), said);
  }
}

// A year after "von" or "aus" before a verb, units of brewing, water and electronics, inches after
// a fraction, and spans written like times that no time of day has (hours of one digit with
// seconds, no hours before "Stunden").
TEST(GermanGrammars, YearsUnitsAndSpansByTheirShape) {
  testing::VariantTally tally("de");
  testing::CasePicker pick{47};
  const auto check = [&](const char* cls, const std::string& written, const std::string& want) {
    tally.check(cls, written, de::normalize(written), want);
  };
  const std::vector<std::string> verbs = {"hat", "ist", "trägt", "stammt", "zeigt", "lebten", "gilt"};
  for (int i = 0; i < 14; ++i) {
    const int year = pick(1100, 1999), count = pick(1100, 1999);
    const std::string& verb = verbs[static_cast<size_t>(i) % verbs.size()];
    const char* link = i % 2 ? "von" : "aus";
    check("year", std::string("Die Münze ") + link + " " + std::to_string(year) + " " + verb + " Wert.",
          std::string("Die Münze ") + link + " " + yearSaid(year) + " " + verb + " Wert.");
    // Before a noun or a second number it counts.
    check("year", "Eine Auflage von " + std::to_string(count) + " Stück.", "Eine Auflage von " + number(count) + " Stück.");
    check("year", "Von " + std::to_string(count) + " auf " + std::to_string(year) + " erhöht.",
          "Von " + number(count) + " auf " + number(year) + " erhöht.");
  }
  const std::vector<std::pair<std::string, std::string>> units = {
      {"µF", "mikrofarad"}, {"nF", "nanofarad"}, {"pF", "pikofarad"}, {"µl", "mikroliter"}, {"% vol.", "prozent volumen"},
      {"°P", "grad plato"}, {"°dGH", "grad deutscher härte"}, {"°dH", "grad deutscher härte"}, {"kWp", "kilowatt peak"}};
  for (int i = 0; i < 27; ++i) {
    const auto& [unit, said] = units[static_cast<size_t>(i) % units.size()];
    const int whole = pick(2, 999), tenth = pick(1, 9);
    check("unit", "Es sind " + std::to_string(whole) + " " + unit + " drin.", "Es sind " + number(whole) + " " + said + " drin.");
    check("unit", "Es sind " + std::to_string(whole) + "," + std::to_string(tenth) + " " + unit + " drin.",
          "Es sind " + number(whole) + " komma " + number(tenth) + " " + said + " drin.");
  }
  const std::vector<std::pair<std::string, std::string>> compounds = {{"mm", "millimeter"}, {"l", "liter"}, {"kg", "kilogramm"}};
  for (int i = 0; i < 9; ++i) {
    const auto& [unit, said] = compounds[static_cast<size_t>(i) % compounds.size()];
    const int whole = pick(0, 99), tenth = pick(1, 99);
    check("compound", "Eine " + std::to_string(whole) + "," + std::to_string(tenth) + "-" + unit + "-Düse.",
          "Eine " + number(whole) + " komma " + digits(std::to_string(tenth)) + "-" + said + "-Düse.");
  }
  for (const auto& [written, said] : std::vector<std::pair<std::string, std::string>>{
           {"Es wurden 2 IE Insulin s. c. gespritzt.", "Es wurden zwei internationale einheiten Insulin subkutan gespritzt."},
           {"Es wurden 2\u00a0IE Insulin s.\u00a0c. gespritzt.", "Es wurden zwei internationale einheiten Insulin subkutan gespritzt."},
           {"Das ist z.\u202fB. so.", "Das ist zum beispiel so."},
           {"Dann 1 IE i. v. geben.", "Dann eine internationale einheit intravenös geben."},
           {"Ihre Abo-Nr. lautet so.", "Ihre Abo-Nummer lautet so."},
           {"Siehe fol. 12.", "Siehe folio zwölf."}}) {
    check("abbreviation", written, said);
  }
  for (int i = 0; i < 8; ++i) {
    const int share = pick(3, 16);
    const std::string mark = i % 2 ? "\"" : "\u2033";
    check("inch", "Ein 1/" + std::to_string(share) + mark + " Rohr.", "Ein ein " + denominator(share) + " zoll Rohr.");
  }
  for (const auto& [written, said] : std::vector<std::pair<std::string, std::string>>{
           {"Im Bad reicht ½″.", "Im Bad reicht ein halb zoll."},
           {"Ein 1½\" Rohr.", "Ein ein ein halb zoll Rohr."},
           {"Er sagte \"Kapitel 2\".", "Er sagte \"Kapitel zwei\"."}}) {
    check("inch", written, said);
  }
  const auto counted = [](int v, const char* one, const char* many) {
    return v == 1 ? std::string("eine ") + one : number(v) + " " + many;
  };
  for (int i = 0; i < 16; ++i) {
    const int h = pick(1, 9), m = pick(1, 59), sec = pick(1, 59);
    const std::string two = (m < 10 ? "0" : "") + std::to_string(m), secs = (sec < 10 ? "0" : "") + std::to_string(sec);
    check("span", "Sie kam nach " + std::to_string(h) + ":" + two + ":" + secs + " ins Ziel.",
          "Sie kam nach " + counted(h, "stunde", "stunden") + " " + counted(m, "minute", "minuten") + " " +
              counted(sec, "sekunde", "sekunden") + " ins Ziel.");
    check("span", "Es dauert 0:" + two + " Stunden.", "Es dauert " + counted(m, "minute", "minuten") + ".");
    // A race's time with the minute's unit: both parts named, never one figure of minutes.
    const int tenths = pick(1, 99);
    check("span", "Sie lief " + std::to_string(m + 1) + ":" + secs + "," + std::to_string(tenths) + (i % 2 ? " Minuten." : " min."),
          "Sie lief " + counted(m + 1, "minute", "minuten") + " " + number(sec) + " komma " + digits(std::to_string(tenths)) +
              " sekunden.");
    // A time of day with "Uhr" after it, or with hours of two digits, stays one.
    check("span", "Um " + std::to_string(h) + ":" + two + ":" + secs + " Uhr.",
          "Um " + std::string(h == 1 ? "ein" : number(h)) + " uhr " + counted(m, "minute", "minuten") + " " +
              counted(sec, "sekunde", "sekunden") + ".");
  }
}

// Units and words read by the domain of the text around them: nautical miles, roman numerals
// after a word of classes and parts or a compound ending in one, pages counted before "S.", an
// ordinal after "der" before a feminine noun, a unit after a fraction in the singular.
TEST(GermanGrammars, WordsOfTheirDomain) {
  testing::VariantTally tally("de");
  testing::CasePicker pick{31};
  const auto check = [&](const char* cls, const std::string& written, const std::string& want) {
    tally.check(cls, written, de::normalize(written), want);
  };
  for (int i = 0; i < 12; ++i) {
    const int miles = pick(2, 400);
    check("sea mile", "Das Etmal lag bei " + std::to_string(miles) + " sm.",
          "Das Etmal lag bei " + number(miles) + " seemeilen.");
    const int roman = pick(1, 12);
    const char* romans[] = {"I", "II", "III", "IV", "V", "VI", "VII", "VIII", "IX", "X", "XI", "XII"};
    const char* words[] = {"Steuerklasse", "Teil", "Band", "Schutzklasse", "Phase", "Typ"};
    check("roman", std::string("Es gilt ") + words[i % 6] + " " + romans[roman - 1] + " ab heute.",
          std::string("Es gilt ") + words[i % 6] + " " + number(roman) + " ab heute.");
    const char* prefixes[] = {"Widerstands", "Gefahren", "Brandschutz", "Sicherheits", "Schwierigkeits", "Laser"};
    const char* ends[] = {"grad", "klasse", "stufe", "gruppe", "kategorie", "phase"};
    const std::string compound = std::string(prefixes[i % 6]) + ends[(i / 2) % 6];
    check("roman", "Der Tresor (" + compound + " " + romans[roman - 1] + ") wiegt viel.",
          "Der Tresor (" + compound + " " + number(roman) + ") wiegt viel.");
    const int pages = pick(2, 1200);
    check("pages", "Das Buch hat " + std::to_string(pages) + " S.", "Das Buch hat " + number(pages) + " seiten.");
    const int edition = pick(2, 19);
    check("ordinal", "Siehe die Einleitung der " + std::to_string(edition) + ". Auflage.",
          "Siehe die Einleitung der " + ordinal(edition, "%spellout-ordinal-n") + " Auflage.");
    check("ordinal", "Die " + std::to_string(edition) + ". Auflage ist da.", "Die " + ordinal(edition) + " Auflage ist da.");
    const int died = pick(1500, 1999);
    check("year", "Er starb " + std::to_string(died) + " in Wien.",
          "Er starb " + number(died / 100) + "hundert" + (died % 100 ? number(died % 100) : "") + " in Wien.");
    const int dioptres = pick(2, 9);
    check("dioptre", "Die Linse hat " + std::to_string(dioptres) + " dpt.", "Die Linse hat " + number(dioptres) + " dioptrien.");
    const int count = pick(2, 5000);
    const char* statistics[][2] = {{"=", "gleich"}, {"<", "kleiner"}, {">", "größer"}, {"\u2264", "kleiner gleich"}};
    const auto& [sign, said] = statistics[i % 4];
    check("statistic", std::string("Befragt wurden n ") + sign + " " + std::to_string(count) + " Personen.",
          std::string("Befragt wurden n ") + said + " " + number(count) + " Personen.");
    const int force = pick(2, 20) * 500;
    check("unit", "Bei " + std::to_string(force) + (i % 2 ? " × g" : " x g") + " zentrifugieren.",
          "Bei " + number(force) + " mal g zentrifugieren.");
    const int shortest = pick(10, 90), longest = shortest + pick(10, 400);
    check("unit", "Das " + std::to_string(shortest) + "–" + std::to_string(longest) + "-mm-Objektiv wiegt viel.",
          "Das " + number(shortest) + " bis " + number(longest) + "-millimeter-Objektiv wiegt viel.");
    const int share = pick(3, 9);
    check("fraction unit", "Nach 1/" + std::to_string(share) + " h war es vorbei.",
          "Nach ein " + denominator(share) + " stunde war es vorbei.");
  }
  for (const auto& [written, said] : std::vector<std::pair<std::string, std::string>>{
           {"Es sind 34 sm bei 5 kn.", "Es sind vier und dreißig seemeilen bei fünf knoten."},
           {"Auf S. 45 steht es.", "Auf seite fünf und vierzig steht es."},
           {"Ludwig XIV. regierte.", "Ludwig der vierzehnte regierte."},
           {"Der 3. Platz ging an sie.", "Der dritte Platz ging an sie."},
           {"Nimm 1/2 ft mehr.", "Nimm ein halb fuß mehr."},
           {"Es dauert 2 h.", "Es dauert zwei stunden."},
           {"Der Verband II tagt.", "Der Verband II tagt."}}) {
    check("kept", written, said);
  }
}

// A colour of a chart is a code, its digits one by one ("RAL 7016", "Pantone 19-4052"); the same
// digits after a word that only looks like the chart's name stay a number.
TEST(GermanGrammars, ColourChartCodesDigitByDigit) {
  testing::VariantTally tally("de");
  testing::CasePicker pick{31};
  const auto check = [&](const char* cls, const std::string& written, const std::string& want) {
    tally.check(cls, written, de::normalize(written), want);
  };
  for (int i = 0; i < 30; ++i) {
    const std::string r = drawn(pick, 4, 4), first = std::to_string(pick(11, 19)), second = drawn(pick, 4, 4);
    check("chart", "Farbton RAL " + r + " anthrazitgrau.", "Farbton RAL " + digits(r) + " anthrazitgrau.");
    check("chart", "Rahmen in RAL " + r + ".", "Rahmen in RAL " + digits(r) + ".");
    check("chart", "Pantone " + first + "-" + second + " blau.", "Pantone " + digits(first) + " " + digits(second) + " blau.");
    for (const std::string other : {"Ral", "ral", "RALLY", "Rally", "KORAL"}) {
      check("kept", other + " " + r + " grau.", other + " " + number(std::stoll(r)) + " grau.");
    }
  }
}

// Keys pressed on a telephone: a number sign after digits, or a star before them, said with the
// digits one by one; a number sign before a number stays "nummer".
TEST(GermanGrammars, KeypadKeys) {
  testing::CasePicker pick{4527};
  const std::vector<std::pair<std::string, std::string>> places = {
      {"Wählen Sie ", " zum Bestätigen."}, {"Der Code ist ", ", bitte merken."}, {"(", ")"}, {"", ""}};
  for (const auto& [written, said] : testing::keypadCases(pick, 32, kDigits, "Stern", "Raute", places))
    EXPECT_EQ(de::normalize(written), said) << written;
  EXPECT_EQ(de::normalize("Raum #12 ist frei"), "Raum nummer zwölf ist frei");
}

// Digits after a word of codes are keyed in, said one by one; after a word of numbers only a run
// of six or more. A number that goes on after them, a decimal, two digits and a short number after
// "Nr." keep their readings.
TEST(GermanGrammars, CodesAfterTheirWord) {
  testing::VariantTally tally("de");
  testing::CasePicker pick{2580};
  const std::vector<std::pair<std::string, std::string>> codeWords = {
      {"Code", "Code"},
      {"Der Tor-Code lautet", "Der Tor-Code lautet"},
      {"PIN:", "PIN:"},
      {"Gutscheincode", "Gutscheincode"},
      {"Ihr Zugangscode ist", "Ihr Zugangscode ist"},
      {"Mit dem Rabattcode", "Mit dem Rabattcode"},
      {"Die TAN lautet", "Die TAN lautet"},
      {"PIN-Code:", "PIN-Code:"},
      {"Der Code für die Haustür lautet", "Der Code für die Haustür lautet"},
      {"Das WLAN-Passwort ist", "Das WLAN-Passwort ist"},
      {"Der Zahlencode für Ihren Spind ist", "Der Zahlencode für Ihren Spind ist"}};
  const std::vector<std::pair<std::string, std::string>> numberWords = {
      {"Leserausweis Nr.", "Leserausweis nummer"},
      {"Kundennummer", "Kundennummer"},
      {"Mitglieds-Nr.:", "Mitglieds-Nummer:"},
      {"Kd.-Nr.", "kundennummer"},
      {"Ihre Vertragsnummer lautet", "Ihre Vertragsnummer lautet"}};
  const std::vector<std::pair<std::string, std::string>> after = {
      {".", "."}, {", danke.", ", danke."}, {" gilt bis Mai.", " gilt bis Mai."}, {"", ""}};
  for (size_t i = 0; i < 40; ++i) {
    const auto& [end, endSaid] = after[i % after.size()];
    const auto& [word, said] = codeWords[i % codeWords.size()];
    const std::string code = drawn(pick, 3, 8, i % 5 == 1);
    tally.check("code", word + " " + code + end, de::normalize(word + " " + code + end),
                said + " " + digits(code) + endSaid);
    const auto& [numbered, numberedSaid] = numberWords[i % numberWords.size()];
    const std::string card = drawn(pick, 6, 10);
    tally.check("number", numbered + " " + card + end, de::normalize(numbered + " " + card + end),
                numberedSaid + " " + digits(card) + endSaid);
    // A short number after "Nr." and two digits after "Code" are counted.
    const int order = pick(1, 99999), two = pick(10, 99);
    tally.check("kept", "Die Bestellung Nr. " + std::to_string(order) + end,
                de::normalize("Die Bestellung Nr. " + std::to_string(order) + end),
                "Die Bestellung nummer " + number(order) + endSaid);
    tally.check("kept", "Code " + std::to_string(two) + end, de::normalize("Code " + std::to_string(two) + end),
                "Code " + number(two) + endSaid);
    // A decimal and a pair stay whole.
    const int whole = pick(100, 999), cents = pick(10, 99);
    tally.check("kept", "Code " + std::to_string(whole) + "," + std::to_string(cents) + end,
                de::normalize("Code " + std::to_string(whole) + "," + std::to_string(cents) + end),
                "Code " + number(whole) + " komma " + digits(std::to_string(cents)) + endSaid);
  }
  for (const auto& [written, said] : std::vector<std::pair<std::string, std::string>>{
           {"Code: 7741-79", "Code: sieben tausend sieben hundert ein und vierzig bis neun und siebzig"},
           {"Code: 3/4", "Code: drei viertel"},
           {"Der Quellcode ist 500 Zeilen lang.", "Der Quellcode ist fünf hundert Zeilen lang."},
           {"Der Code ist 100 % sicher.", "Der Code ist ein hundert prozent sicher."},
           {"Der Code ist 250 € wert.", "Der Code ist zwei hundert fünfzig euro wert."},
           {"Der Code 2580# öffnet", "Der Code zwei fünf acht null Raute öffnet"},
           {"Nr. 2024-0312", "nummer zwei null zwei vier null drei eins zwei"}}) {
    tally.check("kept", written, de::normalize(written), said);
  }
}

// An abbreviated compound of "Nr." names a code from four digits, and a code word a code keyed in
// spaced groups of three; a short number after such a word, a number after "Nummer" written with
// its point and a count after "Nr." keep their readings.
TEST(GermanGrammars, CodesAfterCompoundsAndInGroups) {
  testing::VariantTally tally("de");
  testing::CasePicker pick{4021};
  const std::vector<std::pair<std::string, std::string>> compounds = {{"Art.-Nr.", "artikelnummer"},
                                                                      {"Kd.-Nr.", "kundennummer"},
                                                                      {"Bestell-Nr.", "Bestell-Nummer"},
                                                                      {"Rechnungs-Nr.", "Rechnungs-Nummer"},
                                                                      {"Rechnungsnr.", "Rechnungsnummer"}};
  const char* codeWords[] = {"Abholcode", "Code", "PIN", "Der Türcode lautet"};
  for (size_t i = 0; i < 20; ++i) {
    const auto& [word, said] = compounds[i % compounds.size()];
    const std::string card = drawn(pick, 4, 5);
    tally.check("compound", "Bitte " + word + " " + card + " angeben.",
                de::normalize("Bitte " + word + " " + card + " angeben."),
                "Bitte " + said + " " + digits(card) + " angeben.");
    const std::string a = drawn(pick, 3, 3), b = drawn(pick, 3, 3);
    const std::string codeWord = codeWords[i % std::size(codeWords)];
    tally.check("groups", codeWord + " " + a + " " + b + ", bis morgen.",
                de::normalize(codeWord + " " + a + " " + b + ", bis morgen."),
                codeWord + " " + digits(a + b) + ", bis morgen.");
    const int small = pick(1, 999);
    tally.check("kept", "Die Art.-Nr. " + std::to_string(small) + " fehlt.",
                de::normalize("Die Art.-Nr. " + std::to_string(small) + " fehlt."),
                "Die artikelnummer " + number(small) + " fehlt.");
  }
  for (const auto& [written, said] : std::vector<std::pair<std::string, std::string>>{
           {"Die Nummer 1.234 ist vergeben.", "Die Nummer ein tausend zwei hundert vier und dreißig ist vergeben."},
           {"Bestellung Nr. 1187 ist da.", "Bestellung nummer ein tausend ein hundert sieben und achtzig ist da."}}) {
    tally.check("kept", written, de::normalize(written), said);
  }
}

// A record's word ("Auftrag", "Ticket") is followed by its number as a word of numbers is: six
// digits or more, or letters and digits, one by one; so after a compound's "-nr." ("Seriennr.").
// Before a noun the number counts, and so do short ones.
TEST(GermanGrammars, CodesAfterARecordsWord) {
  testing::VariantTally tally("de");
  testing::CasePicker pick{2581};
  const auto check = [&](const char* cls, const std::string& written, const std::string& want) {
    tally.check(cls, written, de::normalize(written), want);
  };
  const std::vector<std::pair<std::string, std::string>> words = {{"Auftrag", "Auftrag"},
                                                                  {"Ticket", "Ticket"},
                                                                  {"Ihre Bestellung", "Ihre Bestellung"},
                                                                  {"Vorgang", "Vorgang"},
                                                                  {"Die Sendung", "Die Sendung"},
                                                                  {"Seriennr.", "Seriennummer"},
                                                                  {"Geräte-Nr.", "Geräte-Nummer"},
                                                                  {"Reservierung", "Reservierung"},
                                                                  {"Rechnung", "Rechnung"}};
  const std::vector<std::pair<std::string, std::string>> after = {{", abgegeben am Montag.", ", abgegeben am Montag."},
                                                                  {": Drucker defekt.", ": Drucker defekt."},
                                                                  {" ist unterwegs.", " ist unterwegs."},
                                                                  {".", "."}};
  // Letters and digits mixed, as serials and bookings are written.
  const auto mixed = [&]() {
    std::string code, said;
    const int length = pick(5, 9);
    bool letter = false, digit = false;
    for (int k = 0; k < length; ++k) {
      const bool isLetter = k == length - 1 ? !letter : k == length - 2 && !digit ? false : pick(0, 1) == 1;
      const char c = isLetter ? static_cast<char>('A' + pick(0, 25)) : static_cast<char>('0' + pick(0, 9));
      (isLetter ? letter : digit) = true;
      code += c;
      said += (said.empty() ? "" : " ") + (isLetter ? std::string(1, c) : kDigits[static_cast<size_t>(c - '0')]);
    }
    return std::make_pair(code, said);
  };
  for (size_t i = 0; i < 36; ++i) {
    const auto& [word, said] = words[i % words.size()];
    const auto& [end, endSaid] = after[(i + i / words.size()) % after.size()];
    const std::string card = drawn(pick, 6, 10);
    check("digits", word + " " + card + end, said + " " + digits(card) + endSaid);
    const auto [code, codeSaid] = mixed();
    check("mixed", word + " " + code + end, said + " " + codeSaid + endSaid);
  }
  for (const char* word : {"Lieferung", "Bestellung", "Buchung"}) {
    const int count = pick(100000, 999999), year = pick(1990, 2030);
    check("counted", std::string("Die ") + word + " " + std::to_string(count) + " Stück kommt.",
          std::string("Die ") + word + " " + number(count) + " Stück kommt.");
    check("counted", std::string("Die ") + word + " " + std::to_string(year) + " kam.",
          std::string("Die ") + word + " " + number(year) + " kam.");
  }
  // After its number sign a record's number of five digits and more is said digit by digit; a
  // sign before a short number or after another word keeps "nummer" and the number.
  for (size_t i = 0; i < 18; ++i) {
    const auto& [word, said] = words[i % 5];
    const auto& [end, endSaid] = after[i % after.size()];
    const std::string card = drawn(pick, 5, 8);
    check("signed", word + " #" + card + end, said + " nummer " + digits(card) + endSaid);
  }
  check("kept", "Platz #4521 ist frei.", "Platz nummer vier tausend fünf hundert ein und zwanzig ist frei.");
}

// A record's number and its year after a word of numbers or files keep the slash said
// ("schrägstrich"), the number digit by digit where it begins with zero; thirteen digits and more
// unbroken after a noun are a code, digit by digit. A year of two digits, a number after a verb and
// one alone keep their readings.
TEST(GermanGrammars, RecordsOfAYearAndLongRuns) {
  testing::VariantTally tally("de");
  testing::CasePicker pick{2707};
  const auto check = [&](const char* cls, const std::string& written, const std::string& want) {
    tally.check(cls, written, de::normalize(written), want);
  };
  const std::vector<std::pair<std::string, std::string>> records = {
      {"WBK-Nr.", "WBK-Nummer"},           {"Kunden-Nr.", "Kunden-Nummer"},
      {"Steuer-Nr.", "Steuer-Nummer"},     {"Az.", "aktenzeichen"},
      {"Aktenzeichen", "Aktenzeichen"},    {"Nr.", "nummer"},
      {"Vorgangsnummer", "Vorgangsnummer"}};
  const std::vector<std::pair<std::string, std::string>> after = {
      {" bitte mitbringen.", " bitte mitbringen."}, {".", "."}, {", danke.", ", danke."}};
  for (size_t i = 0; i < 28; ++i) {
    const auto& [word, said] = records[i % records.size()];
    const auto& [end, endSaid] = after[i % after.size()];
    const std::string first = drawn(pick, 1, 5, i % 2 == 0);
    const int year = pick(1990, 2030);
    check("record", word + " " + first + "/" + std::to_string(year) + end,
          said + " " + part(first) + " schrägstrich " + number(year) + endSaid);
  }
  for (const char* word : {"IMEI", "EAN", "Chip", "Barcode", "GTIN:", "Transponder"}) {
    for (int k = 0; k < 3; ++k) {
      const std::string run = drawn(pick, 13, 17);
      check("long run", std::string("Die ") + word + " " + run + " steht auf dem Karton.",
            std::string("Die ") + word + " " + digits(run) + " steht auf dem Karton.");
      check("counted", std::string("Es waren ") + run + ".", "Es waren " + number(std::stoll(run)) + ".");
    }
  }
}

}  // namespace german_codes_test
}  // namespace
}  // namespace normwright::grammar
