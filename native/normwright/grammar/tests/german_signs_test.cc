#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "normwright/grammar/grammar_set.h"
#include "normwright/grammar/tests/spelled_numbers.h"
#include "normwright/grammar/tests/variant_tally.h"

namespace normwright::grammar {
namespace {
namespace german_signs_test {

const std::vector<std::string> kDigits = {"null", "eins", "zwei", "drei", "vier", "fünf", "sechs", "sieben", "acht", "neun"};
const std::vector<std::string> kMonths = {"januar", "februar", "märz",     "april",   "mai",      "juni",
                                          "juli",   "august",  "september", "oktober", "november", "dezember"};

std::string number(int64_t v) { return testing::squashed(testing::spelledByIcu("de", v, "%spellout-numbering")); }
std::string ordinal(int64_t v, const char* rule) { return testing::squashed(testing::spelledByIcu("de", v, rule)); }
std::string digits(const std::string& written) { return testing::digitsSaid(written, kDigits); }
// A year as it is said: "achtzehn hundert dreißig", "zwei tausend neunzehn".
std::string yearSaid(int y) {
  return y >= 1100 && y < 2000 ? number(y / 100) + "hundert" + (y % 100 ? number(y % 100) : "") : number(y);
}
// "drittel", "sechzehntel": the denominator of a fraction.
std::string denominator(int v) {
  std::string stem = ordinal(v, "%spellout-ordinal");
  stem.pop_back();
  return stem + "el";
}
std::string twoDigits(int v) { return (v < 10 ? "0" : "") + std::to_string(v); }

// Compares as VariantTally does, and also fails where one of `unread` (signs the comparison of
// letters cannot see) is left in the reading.
struct SignTally {
  testing::VariantTally tally{"de"};
  void check(const char* cls, const std::string& written, const std::string& want, const std::string& unread = "") {
    const std::string got = de::normalize(written);
    tally.check(cls, written, got, want);
    // Each character of `unread` (a UTF-8 sequence whole) must be gone.
    for (size_t at = 0; at < unread.size();) {
      size_t end = at + 1;
      while (end < unread.size() && (static_cast<unsigned char>(unread[end]) & 0xC0) == 0x80) ++end;
      const std::string sign = unread.substr(at, end - at);
      EXPECT_EQ(got.find(sign), std::string::npos) << cls << ": '" << sign << "' left in " << got;
      at = end;
    }
  }
};

// Signs between a share and an amount, and the share as an adjective: "30 % = 1.350 €" is
// "gleich", "10 %–20 %" a range, "5%ige" "prozentige"; the other signs of numbers stay as they were.
TEST(GermanGrammars, SignsAfterAShare) {
  SignTally t;
  testing::CasePicker pick{301};
  for (int i = 0; i < 16; ++i) {
    const int share = pick(1, 99), amount = pick(2, 9999), high = share + pick(1, 50);
    t.check("equals", "Anzahlung " + std::to_string(share) + " % = " + std::to_string(amount) + " €.",
            "Anzahlung " + number(share) + " prozent gleich " + number(amount) + " euro.", "=");
    t.check("equals", "Es sind " + std::to_string(share) + "% = " + std::to_string(amount) + " Stück.",
            "Es sind " + number(share) + " prozent gleich " + number(amount) + " Stück.", "=");
    t.check("range", "Rabatt " + std::to_string(share) + " %–" + std::to_string(high) + " % heute.",
            "Rabatt " + number(share) + " prozent bis " + number(high) + " prozent heute.", "–");
    t.check("plus", "Es sind " + std::to_string(share) + " % + " + std::to_string(high) + " % mehr.",
            "Es sind " + number(share) + " prozent plus " + number(high) + " prozent mehr.", "+");
  }
  for (const std::string ending : {"", "e", "en", "er", "es", "em"}) {
    const int share = pick(2, 40);
    t.check("adjective", "Eine " + std::to_string(share) + "%ig" + ending + " Lösung.",
            "Eine " + number(share) + " prozentig" + ending + " Lösung.", "%");
  }
  for (int i = 0; i < 8; ++i) {
    const int a = pick(2, 999), b = pick(2, 99), tenths = pick(1, 9);
    t.check("tolerance", "Es sind " + std::to_string(a) + " ± 0," + std::to_string(tenths) + " mm heute.",
            "Es sind " + number(a) + " plus minus null komma " + number(tenths) + " millimeter heute.", "±");
    t.check("tolerance", "Der Wert lag bei ± " + std::to_string(b) + " %.",
            "Der Wert lag bei plus minus " + number(b) + " prozent.", "±");
    t.check("division", "Es gilt " + std::to_string(a) + " ÷ " + std::to_string(b) + " heute.",
            "Es gilt " + number(a) + " geteilt durch " + number(b) + " heute.", "÷");
  }
  t.check("share", "Die Quote liegt bei 5 %.", "Die Quote liegt bei fünf prozent.");
  t.check("share", "Der 5%-Hürde knapp entgangen.", "Der fünf prozent Hürde knapp entgangen.");
}

// A month and its year with a slash ("04/2026") after capitals or a version's word as after any
// other word; dates with points after a version's word stay versions.
TEST(GermanGrammars, MonthsOfAYearAfterCapitals) {
  SignTally t;
  testing::CasePicker pick{302};
  for (const std::string before : {"Nächste HU:", "HU", "Die HU ist", "AB", "TÜV", "Release", "Update", "Gültig bis"}) {
    for (int i = 0; i < 4; ++i) {
      const int month = pick(1, 12), year = pick(2000, 2039);
      t.check("month", before + " " + twoDigits(month) + "/" + std::to_string(year) + " fällig.",
              before + " " + kMonths[static_cast<size_t>(month - 1)] + " " + number(year) + " fällig.", "/");
    }
  }
  t.check("version", "Version 3.10 ist da.", "Version drei punkt zehn ist da.");
  t.check("version", "HU 3.10 ist da.", "HU drei punkt zehn ist da.");
  t.check("parts", "Es steht 17/3 fest.", "Es steht siebzehn strich drei fest.");
  t.check("fraction", "Eine 3/4 Stunde.", "Eine drei viertel Stunde.");
  t.check("always", "Notdienst 24/7 erreichbar.", "Notdienst vier und zwanzig sieben erreichbar.", "/");
}

// Aviation's numbers after their words: a flight level digit by digit, a wind's force, a
// runway's heading digit by digit and its side. Words that begin with the same letters, a bare
// ski run and a flight's number keep their readings.
TEST(GermanGrammars, FlightLevelsWindForcesAndRunways) {
  SignTally t;
  testing::CasePicker pick{303};
  const std::vector<std::pair<std::string, std::string>> sides = {{"L", "links"}, {"R", "rechts"}, {"C", "mitte"}};
  for (int i = 0; i < 16; ++i) {
    const std::string level = (i % 4 == 0 ? "0" : "") + std::to_string(i % 4 == 0 ? pick(10, 99) : pick(100, 450));
    t.check("level", "Steigen Sie auf FL " + level + ".", "Steigen Sie auf flugfläche " + digits(level) + ".");
    t.check("level", "Reiseflug auf FL" + level + " heute.", "Reiseflug auf flugfläche " + digits(level) + " heute.");
    const int force = pick(0, 12);
    t.check("force", "Wegen Sturm (Bft " + std::to_string(force) + ") fällt es aus.",
            "Wegen Sturm (beaufort " + number(force) + ") fällt es aus.");
    const std::string heading = twoDigits(pick(1, 36));
    const auto& [side, said] = sides[static_cast<size_t>(i) % sides.size()];
    for (const std::string word : {"Landebahn", "Piste", "Bahn", "Runway"}) {
      t.check("runway", "Die " + word + " " + heading + side + " ist frei.",
              "Die " + word + " " + digits(heading) + " " + said + " ist frei.");
    }
    t.check("runway", "Die Landebahn " + heading + " ist frei.", "Die Landebahn " + digits(heading) + " ist frei.");
    const int n = pick(2, 99);
    t.check("word", "Die Piste " + std::to_string(n) + " ist gesperrt.", "Die Piste " + number(n) + " ist gesperrt.");
    for (const std::string word : {"Flug", "FLUX", "fl", "Fl", "Bftx", "BFTX", "bftx", "Pistenx", "Bahnhof"}) {
      t.check("word", "Es ist " + word + " " + std::to_string(n) + " heute.", "Es ist " + word + " " + number(n) + " heute.");
    }
  }
}

// Speeds in knots, the kilotonne of what an explosion or an emission weighs; the U-value's unit,
// a speaker's sensitivity per watt per metre; units of capitals inside a compound.
TEST(GermanGrammars, KnotsAndCompoundUnits) {
  SignTally t;
  testing::CasePicker pick{304};
  for (int i = 0; i < 12; ++i) {
    const int speed = pick(2, 99), weight = pick(2, 900);
    t.check("knots", "Wind mit " + std::to_string(speed) + " kt aus West.", "Wind mit " + number(speed) + " knoten aus West.");
    t.check("knots", "Die Bombe hatte " + std::to_string(weight) + " kt TNT.",
            "Die Bombe hatte " + number(weight) + " kilotonnen TNT.");
    t.check("knots", "Es sind " + std::to_string(weight) + " kt CO₂ im Jahr.",
            "Es sind " + number(weight) + " kilotonnen CO zwei im Jahr.");
    const int tenths = pick(1, 29);
    for (const std::string unit : {"W/(m²K)", "W/m²K", "W/(m2K)"}) {
      t.check("u-value", "Das Glas hat " + std::to_string(tenths / 10) + "," + std::to_string(tenths % 10) + " " + unit + ".",
              "Das Glas hat " + number(tenths / 10) + " komma " + number(tenths % 10) + " watt pro quadrat meter kelvin.",
              "/(");
    }
    t.check("per", "Es sind " + std::to_string(speed) + " dB/W/m.", "Es sind " + number(speed) + " dezibel pro watt pro meter.",
            "/");
    const int count = pick(2, 400);
    t.check("compound", "Es hat " + std::to_string(count) + "-GbE-Uplinks.",
            "Es hat " + number(count) + " gigabit ethernet Uplinks.");
    t.check("compound", "Ein " + std::to_string(count) + "-V-Akku und ein " + std::to_string(count) + "-PS-Motor.",
            "Ein " + number(count) + " volt Akku und ein " + number(count) + " pferdestärken Motor.");
  }
  // Signs of units inside a compound, as letters are.
  const std::vector<std::pair<std::string, std::string>> signs = {
      {"Ω", "ohm"}, {"kΩ", "kiloohm"}, {"µm", "mikrometer"}};
  for (size_t i = 0; i < 9; ++i) {
    const int count = pick(2, 400);
    const auto& [sign, said] = signs[i % signs.size()];
    for (const std::string noun : {"Koax", "Widerstand", "Filter"}) {
      t.check("compound", "Mit " + std::to_string(count) + "-" + sign + "-" + noun + " gespeist.",
              "Mit " + number(count) + " " + said + " " + noun + " gespeist.");
    }
  }
  // A resistance after its number, from ohm to megaohm (both signs of omega).
  for (const auto& [sign, said] : std::vector<std::pair<std::string, std::string>>{
           {"Ω", "ohm"}, {"kΩ", "kiloohm"}, {"MΩ", "megaohm"}, {"M\xCE\xA9", "megaohm"}}) {
    const int count = pick(2, 999);
    t.check("measure", "Isolationswiderstand " + std::to_string(count) + " " + sign + " gemessen.",
            "Isolationswiderstand " + number(count) + " " + said + " gemessen.");
  }
  t.check("compound", "Ein 3-D-Drucker.", "Ein drei D Drucker.");
  t.check("knots", "Die Summe ktx 5.", "Die Summe ktx fünf.");
}

// A recipe's spoons, packets and pinches, an index's points, a picture's pixels; "TL" after a
// number of two digits and more is Turkish lira and stays.
TEST(GermanGrammars, SpoonsPointsAndPixels) {
  SignTally t;
  testing::CasePicker pick{309};
  for (int i = 0; i < 8; ++i) {
    const int spoons = pick(2, 9), pixels = pick(2, 4000), lira = pick(10, 900), points = pick(2, 999);
    t.check("spoon", "Dazu 1 EL Zucker und " + std::to_string(spoons) + " TL Salz geben.",
            "Dazu ein esslöffel Zucker und " + number(spoons) + " teelöffel Salz geben.");
    t.check("spoon", "Dazu 1 TL Zimt, 1 Pck. Vanillezucker und 1 Msp. Muskat.",
            "Dazu ein teelöffel Zimt, ein päckchen Vanillezucker und eine messerspitze Muskat.");
    t.check("lira", "Der Eintritt kostet " + std::to_string(lira) + " TL.",
            "Der Eintritt kostet " + number(lira) + " TL.");
    t.check("points", "Der Index stieg um " + std::to_string(points) + " Pkt. heute.",
            "Der Index stieg um " + number(points) + " punkte heute.");
    t.check("pixels", "Das Bild hat " + std::to_string(pixels) + " px Breite.", "Das Bild hat " + number(pixels) + " pixel Breite.");
  }
  t.check("abbreviation", "Zweimal tgl. 500 mg p. o. einnehmen.", "Zweimal täglich fünf hundert milligramm per os einnehmen.");
  t.check("abbreviation", "Das Spiel endete 2:1 n. V. gestern.", "Das Spiel endete zwei zu eins nach verlängerung gestern.");
}

// A game's moves: a piece named before its square, a move's number said as a number; a date's
// or a list's ordinal before a word stays one.
TEST(GermanGrammars, ChessMovesAndScreenDiagonals) {
  SignTally t;
  testing::CasePicker pick{310};
  const std::vector<std::pair<char, std::string>> pieces = {{'K', "könig"}, {'D', "dame"}, {'T', "turm"}, {'L', "läufer"},
                                                            {'S', "springer"}};
  for (int i = 0; i < 20; ++i) {
    const auto& [piece, name] = pieces[static_cast<size_t>(i) % pieces.size()];
    const char file = static_cast<char>('a' + pick(0, 7)), pawn = static_cast<char>('a' + pick(0, 7));
    const int rank = pick(1, 8), pawnRank = pick(1, 8), move = pick(1, 60);
    const std::string square = std::string(1, file) + std::to_string(rank);
    const std::string squareSaid = std::string(1, file) + " " + kDigits[static_cast<size_t>(rank)];
    const std::string pawnSaid = std::string(1, pawn) + " " + kDigits[static_cast<size_t>(pawnRank)];
    t.check("move", "Nach " + std::to_string(move) + ". " + std::string(1, pawn) + std::to_string(pawnRank) + " " + piece + square +
                        " folgt es.",
            "Nach " + number(move) + " " + pawnSaid + " " + name + " " + squareSaid + " folgt es.");
    t.check("move", "Dann " + std::to_string(move) + ". " + piece + "x" + square + "+ Kh8 und Schluss.",
            "Dann " + number(move) + " " + name + " schlägt " + squareSaid + " schach könig h acht und Schluss.");
    const int inches = pick(5, 85), tenth = pick(1, 9);
    t.check("inches", "Das Display misst " + std::to_string(inches) + "," + std::to_string(tenth) + "″ und mehr.",
            "Das Display misst " + number(inches) + " komma " + number(tenth) + " zoll und mehr.", "″");
    // A straight quote after a decimal may close a quotation.
    t.check("quote", "Er sagte \"es sind " + std::to_string(inches) + "," + std::to_string(tenth) + "\" und ging.",
            "Er sagte \"es sind " + number(inches) + " komma " + number(tenth) + "\" und ging.");
  }
  t.check("ordinal", "Am 3. Mai kommt er.", "Am dritten mai kommt er.");
  t.check("ordinal", "Der 2. Satz endete.", "Der zweite Satz endete.");
  t.check("ordinal", "Schritt 2. b2b-Geschäft prüfen.", "Schritt zweiter b zwei b-Geschäft prüfen.");
  t.check("ordinal", "Am 1. a4 Blätter kaufen.", "Am ersten a vier Blätter kaufen.");
}

// Codes written with signs: a colour's hexadecimal code without its "#", two codes of a capital
// and a number joined by a slash, a symbol with its index before "=". A number after "#", tags
// and a lone code keep their readings.
TEST(GermanGrammars, ColourCodesCodePairsAndIndexedSymbols) {
  SignTally t;
  testing::CasePicker pick{305};
  const std::string hex = "0123456789ABCDEF";
  for (int i = 0; i < 20; ++i) {
    std::string code, said;
    const size_t length = i % 4 == 0 ? 3 : 6;
    while (code.size() < length) code += hex[static_cast<size_t>(pick(0, 15))];
    // A letter and a digit among them.
    code[static_cast<size_t>(pick(0, static_cast<int>(length) - 1))] = hex[static_cast<size_t>(pick(10, 15))];
    if (code.find_first_of("0123456789") == std::string::npos) code[0] = '0';
    const bool lower = i % 3 == 1;
    for (const char c : code) {
      const char shown = lower && c >= 'A' ? static_cast<char>(c - 'A' + 'a') : c;
      said += (c <= '9' ? digits(std::string(1, c)) : std::string(1, shown)) + " ";
    }
    std::string written = code;
    if (lower) {
      for (char& c : written) c = c >= 'A' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    t.check("colour", "Die Farbe #" + written + " passt.", "Die Farbe " + said + "passt.", "#");
    const char a = static_cast<char>('A' + pick(0, 25)), b = static_cast<char>('A' + pick(0, 25));
    const int x = pick(1, 99), y = pick(1, 99);
    t.check("pair", "Der Nachweis " + std::string(1, a) + std::to_string(x) + "/" + std::string(1, b) + std::to_string(y) + " gilt.",
            "Der Nachweis " + std::string(1, a) + " " + number(x) + " " + std::string(1, b) + " " + number(y) + " gilt.", "/");
    const char index = static_cast<char>('a' + pick(0, 25));
    const int tenths = pick(1, 99);
    t.check("symbol", "Mit U" + std::string(1, index) + " = " + std::to_string(tenths / 10) + "," + std::to_string(tenths % 10) + ".",
            "Mit U " + std::string(1, index) + " gleich " + number(tenths / 10) + " komma " + number(tenths % 10) + ".", "=");
  }
  t.check("number", "Ticket #4521 ist zu.", "Ticket nummer vier tausend fünf hundert ein und zwanzig ist zu.", "#");
  t.check("tag", "Hashtag #cafe und #bad.", "Hashtag #cafe und #bad.");
  t.check("pair", "Format A4 bitte.", "Format A vier bitte.");
  t.check("symbol", "Er = Sie.", "Er = Sie.");
  t.check("symbol", "Mit n = 5.", "Mit n gleich fünf.");
}

// "lfd." agrees with its place: after a preposition or an oblique article "laufenden", before a
// masculine measure "laufender", else "laufende".
TEST(GermanGrammars, RunningAbbreviationAgrees) {
  SignTally t;
  testing::CasePicker pick{306};
  for (const std::string word : {"pro", "je", "Pro", "im", "am", "den", "dem", "des", "einem"}) {
    const int price = pick(2, 99);
    t.check("oblique", "Es kostet " + std::to_string(price) + " € " + word + " lfd. Meter.",
            "Es kostet " + number(price) + " euro " + word + " laufenden Meter.");
  }
  t.check("masculine", "Ein lfd. Meter kostet 5 €.", "Ein laufender Meter kostet fünf euro.");
  t.check("other", "Siehe lfd. Nr. 5.", "Siehe laufende nummer fünf.");
}

// A range of dates with no word before it is in the nominative, both ends; after a word of the
// accusative or the dative each end agrees with its own.
TEST(GermanGrammars, RangesOfDatesAgreeAtBothEnds) {
  SignTally t;
  testing::CasePicker pick{307};
  for (int i = 0; i < 16; ++i) {
    const int d1 = pick(1, 28), m1 = pick(1, 12), d2 = pick(1, 31), m2 = pick(1, 12);
    const std::string month1 = kMonths[static_cast<size_t>(m1 - 1)], month2 = kMonths[static_cast<size_t>(m2 - 1)];
    const std::string from = std::to_string(d1) + ". " + std::string(1, static_cast<char>(month1[0] - 'a' + 'A')) + month1.substr(1);
    const std::string to = std::to_string(d2) + "." + std::to_string(m2) + ".";
    t.check("nominative", "Saison: " + from + " bis " + to + " jedes Jahr.",
            "Saison: " + ordinal(d1, "%spellout-ordinal-r") + " " + month1 + " bis " + ordinal(d2, "%spellout-ordinal-r") + " " + month2 + " jedes Jahr.");
    t.check("oblique", "Geöffnet vom " + from + " bis " + to + " jedes Jahr.",
            "Geöffnet vom " + ordinal(d1, "%spellout-ordinal-n") + " " + month1 + " bis " + ordinal(d2, "%spellout-ordinal-n") + " " + month2 + " jedes Jahr.");
  }
}

// Abbreviations of many registers said whole in every place of a sentence (inside, first, last,
// spaced as often as not); the words that begin with the same letters stay as written.
TEST(GermanGrammars, EverydayAbbreviationsInEveryPlace) {
  SignTally t;
  const std::vector<std::pair<std::string, std::string>> said = {
      {"o. Ä.", "oder ähnliches"}, {"o.Ä.", "oder ähnliches"}, {"u. Ä.", "und ähnliches"}, {"Abt.", "abteilung"},
      {"Bsp.", "beispiel"},        {"zw.", "zwischen"},         {"Pos.", "position"},       {"ugs.", "umgangssprachlich"},
      {"wg.", "wegen"},            {"Anh.", "anhang"},          {"Verf.", "verfasser"},     {"i. O.", "in ordnung"},
      {"i.O.", "in ordnung"},      {"gegr.", "gegründet"},      {"verh.", "verheiratet"},   {"Inh.", "inhaber"},
      {"Gebr.", "gebrüder"},       {"Kto.", "konto"},           {"Mwst.", "mehrwertsteuer"}, {"Vereinb.", "vereinbarung"},
      {"versch.", "verschiedene"}, {"unbegr.", "unbegrenzt"},   {"begr.", "begrenzt"},      {"Tel.-Nr.", "telefonnummer"},
      {"Hausnr.", "hausnummer"},   {"Rechnungsnr.", "rechnungsnummer"}, {"Kundennr.", "kundennummer"},
      {"jew.", "jeweils"},         {"Geschw.", "geschwindigkeit"}, {"i. Tr.", "in der Trockenmasse"}};
  for (const auto& [written, spoken] : said) {
    t.check("inside", "Wir haben " + written + " heute.", "Wir haben " + spoken + " heute.");
    t.check("last", "Das ist " + written + ", sagt er.", "Das ist " + spoken + ", sagt er.");
  }
  for (const std::string word : {"Abteilung", "Position", "Zwerg", "Inhaber", "Konto", "Gebrüder", "Verfasser", "B&B", "M&A"}) {
    t.check("word", "Wir haben " + word + " heute.", "Wir haben " + word + " heute.");
  }
  t.check("count", "Es sind 12 Stck. im Karton.", "Es sind zwölf stück im Karton.");
  for (const std::string name : {"Müller", "GmbH", "Forschung", "Öl", "Bau"}) {
    t.check("and", "Die " + name + " & Söhne liefern.", "Die " + name + " und Söhne liefern.", "&");
  }
  t.check("and", "Das ist schnell & gut.", "Das ist schnell & gut.");
  // Initials and names joined by it, also inside quotes and brackets.
  testing::CasePicker pick{318};
  for (int i = 0; i < 12; ++i) {
    const std::string a(1, static_cast<char>('A' + pick(0, 25))), b(1, static_cast<char>('A' + pick(0, 25)));
    const char* frames[][2] = {{"Gravur „", "“ innen."}, {"Kanzlei (", ") berät."}, {"Initialen ", " eingraviert."}};
    const auto& [open, close] = frames[i % 3];
    t.check("initials", open + a + " & " + b + close, open + a + " und " + b + close, "&");
    const char* names[] = {"Müller", "Schmidt", "Weber", "Öztürk"};
    t.check("and", open + std::string(names[i % 4]) + " & " + b + close,
            open + std::string(names[i % 4]) + " und " + b + close, "&");
  }
}

// A law's sentence after its paragraph ("Abs. 2 S. 1" satz), pages elsewhere; a match's minute
// after an ordinal agrees as the noun would.
TEST(GermanGrammars, SentencesOfALawAndMinutesOfAMatch) {
  SignTally t;
  testing::CasePicker pick{311};
  for (int i = 0; i < 10; ++i) {
    const int article = pick(1, 150), part = pick(1, 9), sentence = pick(1, 9), page = pick(2, 400), minute = pick(1, 90);
    t.check("law", "Gem. Art. " + std::to_string(article) + " Abs. " + std::to_string(part) + " S. " + std::to_string(sentence) + " GG.",
            "gemäß artikel " + number(article) + " absatz " + number(part) + " satz " + number(sentence) + " GG.");
    t.check("law", "Nach Absatz " + std::to_string(part) + " S. " + std::to_string(sentence) + " gilt das.",
            "Nach Absatz " + number(part) + " satz " + number(sentence) + " gilt das.");
    t.check("pages", "Das Buch hat " + std::to_string(page) + " S. und mehr.", "Das Buch hat " + number(page) + " seiten und mehr.");
    t.check("pages", "Siehe S. " + std::to_string(page) + " oben.", "Siehe seite " + number(page) + " oben.");
    t.check("minute", "Das Tor fiel in der " + std::to_string(minute) + ". Min. heute.",
            "Das Tor fiel in der " + ordinal(minute, "%spellout-ordinal-n") + " minute heute.");
  }
  t.check("monthly", "Die Rate beträgt 299 € mtl. ab heute.", "Die Rate beträgt zwei hundert neun und neunzig euro monatlich ab heute.");
}

// A capital M between a number and a chemical formula is molar, "mM" millimolar; before a word
// or alone it is left as it was.
TEST(GermanGrammars, MolarBeforeAFormula) {
  SignTally t;
  testing::CasePicker pick{308};
  const std::vector<std::pair<std::string, std::string>> formulas = {
      {"NaOH", "NaOH"}, {"HCl", "HCl"},           {"H₂SO₄", "H zwei SO vier"}, {"KCl", "KCl"},
      {"KOH", "KOH"},   {"Tris-HCl", "Tris-HCl"}, {"EDTA", "EDTA"},            {"MgCl₂", "MgCl zwei"}};
  for (const auto& [formula, read] : formulas) {
    const int whole = pick(2, 12), tenths = pick(1, 9);
    t.check("molar", "Mit 1 M " + formula + " einstellen.", "Mit ein molar " + read + " einstellen.");
    t.check("molar", "Mit " + std::to_string(whole) + " M " + formula + " einstellen.",
            "Mit " + number(whole) + " molar " + read + " einstellen.");
    t.check("molar", "Mit 0," + std::to_string(tenths) + " M " + formula + ".",
            "Mit null komma " + number(tenths) + " molar " + read + ".");
    t.check("millimolar", "Mit " + std::to_string(whole * 10) + " mM " + formula + " puffern.",
            "Mit " + number(whole * 10) + " millimolar " + read + " puffern.");
  }
  t.check("word", "Er hat 5 M Euro.", "Er hat fünf M Euro.");
  t.check("word", "Er hat 5 M EUR.", "Er hat fünf M EUR.");
  t.check("word", "Die Reihe 3 M Nord.", "Die Reihe drei M Nord.");
}

// A type's points, a sound level weighted by the ear, a height above the sea by its datum, and an
// equals sign before a number whatever stands before it; words that begin with the same letters
// stay as written.
TEST(GermanGrammars, PointsWeightedDecibelsHeightsAndEquals) {
  SignTally t;
  testing::CasePicker pick{312};
  const std::vector<std::pair<std::string, std::string>> datums = {
      {"m ü. NN", "meter über Normalnull"}, {"m ü. NHN", "meter über Normalhöhennull"}, {"m ü. M.", "meter über Meer"},
      {"m ü. A.", "meter über Adria"},      {"m ü. d. M.", "meter über dem Meeresspiegel"}};
  for (int i = 0; i < 10; ++i) {
    const int size = pick(6, 72), level = pick(20, 140), height = pick(2, 4800), cents = pick(1, 99), value = pick(2, 999);
    t.check("points", "Text in " + std::to_string(size) + " pt und Titel " + std::to_string(size + 2) + "pt.",
            "Text in " + number(size) + " punkt und Titel " + number(size + 2) + " punkt.");
    for (const std::string unit : {"dB(A)", "dB (A)", "dBA"}) {
      t.check("weighted", "Es erreicht " + std::to_string(level) + " " + unit + " laut.",
              "Es erreicht " + number(level) + " dezibel A laut.", "(");
    }
    t.check("weighted", "Es sind " + std::to_string(level) + " dB(C).", "Es sind " + number(level) + " dezibel C.", "(");
    const auto& [datum, said] = datums[static_cast<size_t>(i) % datums.size()];
    t.check("height", "Der Ort liegt auf " + std::to_string(height) + " " + datum + " im Tal.",
            "Der Ort liegt auf " + number(height) + " " + said + " im Tal.");
    t.check("height", "Der Punkt liegt bei " + std::to_string(height) + "," + twoDigits(cents) + " " + datum + " heute.",
            "Der Punkt liegt bei " + number(height) + " komma " + digits(twoDigits(cents)) + " " + said + " heute.");
    t.check("equals", "Der Ton a¹ = " + std::to_string(value) + " Hz klingt.", "Der Ton a eins gleich " + number(value) + " hertz klingt.",
            "=¹");
    t.check("equals", "Preis = " + std::to_string(value) + " € heute.", "Preis gleich " + number(value) + " euro heute.", "=");
  }
  t.check("word", "Ptolemäus und ptx 5 sind dBase.", "Ptolemäus und ptx fünf sind dBase.");
  t.check("word", "Er ging 5 m über Stock und Stein.", "Er ging fünf meter über Stock und Stein.");
  t.check("word", "Das m ü. NN steht hier.", "Das m ü. NN steht hier.");
}

// An en dash glued before a number that stands apart is its minus, in a temperature, an amount, a
// share or a bare number; after a number it stays a dash, and a spaced one stays a dash too.
TEST(GermanGrammars, DashBeforeANumberIsItsMinus) {
  SignTally t;
  testing::CasePicker pick{313};
  for (int i = 0; i < 12; ++i) {
    const int whole = pick(1, 40), tenth = pick(1, 9), amount = pick(2, 9999), other = pick(2, 99);
    t.check("temperature", "Frost ab –" + std::to_string(whole) + "," + std::to_string(tenth) + " °C heute.",
            "Frost ab minus " + number(whole) + " komma " + number(tenth) + " grad celsius heute.", "–");
    t.check("temperature", "Nachts –" + std::to_string(whole) + " °C, tags " + std::to_string(other) + " °C.",
            "Nachts minus " + number(whole) + " grad celsius, tags " + number(other) + " grad celsius.", "–");
    t.check("money", "Saldo: –" + std::to_string(amount) + " € im Mai.", "Saldo: minus " + number(amount) + " euro im Mai.", "–");
    t.check("share", "Der Kurs fiel um –" + std::to_string(whole) + " % gestern.",
            "Der Kurs fiel um minus " + number(whole) + " prozent gestern.", "–");
    t.check("number", "Der Wert ist –" + std::to_string(other) + " heute.", "Der Wert ist minus " + number(other) + " heute.", "–");
    t.check("range", "Es sind " + std::to_string(whole) + "–" + std::to_string(whole + other) + " °C.",
            "Es sind " + number(whole) + " bis " + number(whole + other) + " grad celsius.", "–");
    t.check("after number", "Seiten " + std::to_string(whole) + " –" + std::to_string(whole + other) + " lesen.",
            "Seiten " + number(whole) + " –" + number(whole + other) + " lesen.");
    t.check("spaced", "Das Ergebnis – " + std::to_string(other) + " Punkte – war gut.",
            "Das Ergebnis – " + number(other) + " Punkte – war gut.");
    // After an opening bracket or quote too.
    const std::pair<const char*, const char*> marks[] = {{"(", ")"}, {"„", "“"}, {"[", "]"}};
    const auto& [open, close] = marks[i % 3];
    t.check("bracketed", "Der Umsatz sank " + std::string(open) + "–" + std::to_string(whole) + " %" + close + ".",
            "Der Umsatz sank " + std::string(open) + "minus " + number(whole) + " prozent" + close + ".", "–");
    t.check("bracketed", "Nachts " + std::string(open) + "–" + std::to_string(whole) + " °C" + close + " kalt.",
            "Nachts " + std::string(open) + "minus " + number(whole) + " grad celsius" + close + " kalt.", "–");
    t.check("bracketed range", "Seiten (" + std::to_string(whole) + "–" + std::to_string(whole + other) + ") lesen.",
            "Seiten (" + number(whole) + " bis " + number(whole + other) + ") lesen.", "–");
  }
}

// A blood pressure after its word, its values "zu" each other; a radio's call sign, numbers joined
// by a slash and a hyphen, each said; a range of fractions and other pairs keep their readings.
TEST(GermanGrammars, BloodPressuresAndCallSigns) {
  SignTally t;
  testing::CasePicker pick{314};
  const std::vector<std::string> cues = {"RR", "RR:", "Blutdruck", "Blutdruck:", "Ruheblutdruck", "Blutdruckwerte von",
                                         "Der Blutdruck lag bei", "BD"};
  for (int i = 0; i < 16; ++i) {
    const int high = pick(85, 220), low = pick(40, 130);
    const std::string& cue = cues[static_cast<size_t>(i) % cues.size()];
    t.check("pressure", cue + " " + std::to_string(high) + "/" + std::to_string(low) + ", Puls 80.",
            cue + " " + number(high) + " zu " + number(low) + ", Puls achtzig.", "/");
    const int area = pick(1, 99), unit = pick(10, 999), index = pick(1, 9);
    const std::string sign = std::to_string(area) + "/" + std::to_string(unit) + "-" + std::to_string(index);
    t.check("call sign", "RTW " + sign + " alarmiert.", "RTW " + number(area) + " " + number(unit) + " " + number(index) + " alarmiert.",
            "/");
    t.check("call sign", "Florian Köln " + sign + " kommen.",
            "Florian Köln " + number(area) + " " + number(unit) + " " + number(index) + " kommen.", "/");
  }
  t.check("fractions", "Man nehme 1/2-1 Tasse Mehl.", "Man nehme ein halb bis eine Tasse Mehl.");
  t.check("fractions", "Man nehme 3/4 Tasse Mehl.", "Man nehme drei viertel Tasse Mehl.");
  t.check("pair", "Farbe 12/1 auftragen.", "Farbe zwölf strich eins auftragen.");
}

// What is counted per a span of the calendar or per a head after a number; pairs of nouns and
// such a noun without a number stay as written.
TEST(GermanGrammars, CountsPerSpanOrHead) {
  SignTally t;
  testing::CasePicker pick{315};
  const std::vector<std::string> counted = {"Eier", "Zigaretten", "Mahlzeiten", "Besucher", "Tage", "Liter", "Äpfel", "Übungen"};
  const std::vector<std::string> per = {"Tag", "Woche", "Monat", "Jahr", "Stunde", "Nacht", "Person", "Kopf"};
  for (int i = 0; i < 16; ++i) {
    const int count = pick(2, 9999);
    const std::string& noun = counted[static_cast<size_t>(i) % counted.size()];
    const std::string& span = per[static_cast<size_t>(pick(0, 7))];
    t.check("per", "Es sind " + std::to_string(count) + " " + noun + "/" + span + " heute.",
            "Es sind " + number(count) + " " + noun + " pro " + span + " heute.", "/");
  }
  t.check("pair", "Wir haben Tag/Nacht-Betrieb.", "Wir haben Tag/Nacht-Betrieb.");
  t.check("pair", "Die Eier/Jahr sind viele.", "Die Eier/Jahr sind viele.");
  t.check("pair", "Im Sommer/Herbst 2024 kommt es.", "Im Sommer/Herbst zwei tausend vier und zwanzig kommt es.");
}

// A note in its octave says its superscript as a number; another letter's superscript stays.
TEST(GermanGrammars, NotesInTheirOctaves) {
  SignTally t;
  const std::vector<std::pair<std::string, std::string>> octaves = {{"¹", "eins"}, {"²", "zwei"}, {"³", "drei"}, {"⁴", "vier"}};
  for (const std::string note : {"a", "c", "d", "e", "f", "g", "h", "fis", "cis", "es", "as", "b"}) {
    for (const auto& [written, said] : octaves) {
      t.check("note", "Der Ton " + note + written + " klingt.", "Der Ton " + note + " " + said + " klingt.", written);
    }
  }
  t.check("other", "Die Fläche x² und 5 m² bleiben.", "Die Fläche x² und fünf quadrat meter bleiben.");
}

// A grain's two sieve sizes before "mm" ("Schotter 16/32 mm") are said one after the other; only
// where a fraction of a millimetre is plausible ("1/2 mm", "3/4 mm") is it still a fraction.
TEST(GermanGrammars, GrainSizesOfAggregates) {
  SignTally t;
  // The numerator's and denominator's words of the fractions that stay ("1/3" ein drittel).
  const auto fraction = [](int a, int b) -> std::string {
    const std::vector<std::string> over = {"", "", "halb", "drittel", "viertel"};
    return (a == 1 ? "ein" : number(a)) + " " + over[static_cast<size_t>(b)];
  };
  const auto staysFraction = [](int a, int b) { return a >= 1 && b <= 4 && a < b; };
  const auto check = [&](int a, int b, const std::string& gap, const std::string& before, const std::string& after) {
    const std::string written = std::to_string(a) + "/" + std::to_string(b) + gap + "mm";
    if (staysFraction(a, b)) {
      t.check("fraction", before + written + after, before + fraction(a, b) + " millimeter" + after, "/");
    } else {
      t.check("grain", before + written + after, before + number(a) + " " + number(b) + " millimeter" + after, "/");
    }
  };
  const std::vector<std::pair<std::string, std::string>> around = {
      {"Schotter ", " liefern."}, {"Kies ", "."}, {"Splitt ", ", gewaschen."}, {"", " Edelsplitt"}, {"Sand ", ""}};
  const std::vector<std::pair<int, int>> common = {
      {0, 2},   {0, 4},   {2, 8},  {4, 8},   {8, 16},  {16, 32}, {32, 63},  {0, 32},   {0, 45},
      {2, 5},   {5, 8},   {8, 11}, {11, 16}, {16, 22}, {22, 32}, {12, 20},  {6, 10},   {4, 6},
      {10, 14}, {20, 40}, {0, 16}, {0, 8},   {45, 56}, {56, 90}, {63, 125}, {100, 200}};
  for (const auto& [a, b] : common) {
    for (const std::string gap : {" ", ""}) {
      for (const auto& [before, after] : around) check(a, b, gap, before, after);
    }
  }
  // Every pair of small sizes, on both sides of the line between a grain and a fraction.
  for (int a = 0; a <= 12; ++a) {
    for (int b = 1; b <= 12; ++b) check(a, b, a % 2 ? "" : " ", "Körnung ", " bestellen.");
  }
  testing::CasePicker pick{318};
  for (int i = 0; i < 40; ++i) {
    const int a = pick(0, 3) == 0 ? 0 : pick(1, 250), b = pick(1, 999);
    check(a, b, i % 3 ? " " : "", "Lieferung ", " heute.");
  }
  t.check("grain", "Kies 2/8 mm und Sand 0/2mm.", "Kies zwei acht millimeter und Sand null zwei millimeter.", "/");

  // Neighbours: other units, inches, a speed in mm/s, dates, words and a ratio keep their readings.
  const std::vector<std::pair<std::string, std::string>> neighbours = {
      {"Es sind 16/32 cm.", "Es sind sechzehn zwei und dreißigstel zentimeter."},
      {"Es sind 3/4 l Milch.", "Es sind drei viertel liter Milch."},
      {"Ein Rohr von 3/4\" Durchmesser.", "Ein Rohr von drei viertel zoll Durchmesser."},
      {"Ein Rohr von 1/2 Zoll Durchmesser.", "Ein Rohr von einem halben Zoll Durchmesser."},
      {"Der Vorschub ist 2/8 mm/s.", "Der Vorschub ist zwei achtel millimeter pro sekunde."},
      {"Der Vorschub ist 5 mm/s.", "Der Vorschub ist fünf millimeter pro sekunde."},
      {"Mit 30 km/h fahren.", "Mit dreißig kilometer pro stunde fahren."},
      {"Am 16/05/2024 kam er.", "Am sechzehnten mai zwei tausend vier und zwanzig kam er."},
      {"Sand/Kies liefern.", "Sand/Kies liefern."},
      {"Im Verhältnis 1:3 mischen.", "Im Verhältnis eins zu drei mischen."},
      {"Maße 128/82 mmHg", "Maße ein hundert acht und zwanzig zu zwei und achtzig millimeter quecksilbersäule"},
  };
  for (const auto& [written, want] : neighbours) EXPECT_EQ(de::normalize(written), want) << written;
}

// "um 1830", "gegen 1900", "ca. 1750": a year told roughly is said as a year, alone, before a
// comma or a verb; before a noun, a unit or a currency the same number counts.
TEST(GermanGrammars, YearsToldRoughly) {
  SignTally t;
  testing::CasePicker pick{311};
  const std::vector<std::pair<std::string, std::string>> cues = {
      {"um", "um"}, {"Um", "Um"}, {"gegen", "gegen"}, {"Gegen", "Gegen"}, {"ca.", "circa"}, {"circa", "circa"}};
  for (int i = 0; i < 24; ++i) {
    const int y = pick(1100, 1999);
    const auto& [cue, said] = cues[i % cues.size()];
    t.check("year", "Kommode, " + cue + " " + std::to_string(y) + ", Eiche.", "Kommode, " + said + " " + yearSaid(y) + ", Eiche.");
    t.check("year", cue + " " + std::to_string(y) + " entstand der Bau.", said + " " + yearSaid(y) + " entstand der Bau.");
    t.check("year", "Der Schrank stammt von " + cue + " " + std::to_string(y) + ".",
            "Der Schrank stammt von " + said + " " + yearSaid(y) + ".");
    t.check("count", "Es kamen " + cue + " " + std::to_string(y) + " Besucher.", "Es kamen " + said + " " + number(y) + " Besucher.");
    t.check("money", "Es kostet " + cue + " " + std::to_string(y) + " €.", "Es kostet " + said + " " + number(y) + " euro.");
    t.check("measure", "Der Gipfel liegt " + cue + " " + std::to_string(y) + " m hoch.",
            "Der Gipfel liegt " + said + " " + number(y) + " meter hoch.");
  }
  t.check("time", "Wir kommen um 18:30 Uhr.", "Wir kommen um achtzehn uhr dreißig.");
  t.check("count", "Der Kurs stieg um 1200 Punkte.", "Der Kurs stieg um eintausendzweihundert Punkte.");
}

// A span of years is said as years where it closes in this century or at "heute", after "von",
// "seit" or no word at all; a word that cues a year keeps it after an opening bracket, with a
// colon, and as the end of a compound ("Modelljahr"); "ist von 1887" is a thing's year. Counts
// and amounts of the same digits, and a span or a year before a noun or a sign, stay numbers.
TEST(GermanGrammars, SpansOfYearsAndCuesAfterABracket) {
  SignTally t;
  testing::CasePicker pick{317};
  for (int i = 0; i < 24; ++i) {
    const int from = pick(1100, 1999), to = pick(from + 1, 2099);
    const std::string f = std::to_string(from), u = std::to_string(to), fs = yearSaid(from), us = yearSaid(to);
    t.check("span", "Von " + f + " bis " + u + " lebte er dort.", "Von " + fs + " bis " + us + " lebte er dort.");
    t.check("span", "Er war von " + f + " bis " + u + ", dann nicht mehr.",
            "Er war von " + fs + " bis " + us + ", dann nicht mehr.");
    t.check("span", "Er lebte " + f + " bis " + u + " in Rom.", "Er lebte " + fs + " bis " + us + " in Rom.");
    t.check("span", "Sie wohnt seit " + f + " bis heute dort.", "Sie wohnt seit " + fs + " bis heute dort.");
    t.check("cue", "Der Flügel (Baujahr " + f + ", Eiche) klingt.", "Der Flügel (Baujahr " + fs + ", Eiche) klingt.");
    t.check("cue", "Der Verein (seit " + f + ") feiert.", "Der Verein (seit " + fs + ") feiert.");
    const char* events[] = {"Modell", "Erscheinungs", "Gründungs", "Herstellungs", "Kalender", "Bau"};
    const std::string yearWord = std::string(events[i % 6]) + "jahr" + (i % 2 ? ":" : "");
    t.check("cue", yearWord + " " + f + ", wenig gefahren.", yearWord + " " + fs + ", wenig gefahren.");
    t.check("cue", "Erstzulassung " + f + ", TÜV neu.", "Erstzulassung " + fs + ", TÜV neu.");
    t.check("thing", "Die Orgel ist von " + f + ".", "Die Orgel ist von " + fs + ".");
    t.check("thing", "Das Bild stammt aus " + f + ", sagt man.", "Das Bild stammt aus " + fs + ", sagt man.");
    t.check("count", "Das Paket ist von " + f + " Firmen.", "Das Paket ist von " + number(from) + " Firmen.");
    t.check("count", "Sie ist von " + f + " auf " + u + " gestiegen.",
            "Sie ist von " + number(from) + " auf " + number(to) + " gestiegen.");
    t.check("count", "Es kamen von " + f + " bis " + u + " Besucher.",
            "Es kamen von " + number(from) + " bis " + number(to) + " Besucher.");
    t.check("money", "Es kostet von " + f + " bis " + u + " €.",
            "Es kostet von " + number(from) + " bis " + number(to) + " euro.");
    t.check("money", "Er bot von " + f + " Euro an.", "Er bot von " + number(from) + " euro an.");
    t.check("count", "Wir liefern bis " + f + " Stück.", "Wir liefern bis " + number(from) + " Stück.");
  }
}

// The numbers one calls for help or a service are said digit by digit: after "Notruf" and its
// compounds any number, after the services and the verbs of calling the country's own (110, 112,
// 115, 116 and three digits, 19222), and the European 116 numbers alone. Before a noun they count.
TEST(GermanGrammars, NumbersToCall) {
  SignTally t;
  testing::CasePicker pick{312};
  for (int i = 0; i < 16; ++i) {
    const std::string eu = "116" + std::to_string(pick(100, 999));
    t.check("service", "Ärztlicher Bereitschaftsdienst " + eu + ".", "Ärztlicher Bereitschaftsdienst " + digits(eu) + ".");
    t.check("service", "Hilfetelefon " + eu.substr(0, 3) + " " + eu.substr(3) + ", rund um die Uhr.",
            "Hilfetelefon " + digits(eu) + ", rund um die Uhr.");
    t.check("service", "Die " + eu + " hilft.", "Die " + digits(eu) + " hilft.");
    const std::string any = std::to_string(pick(10, 99999));
    const char* calls[] = {"Notruf", "Notruf:", "Notrufnummer", "Rufnummer", "Servicenummer", "Hotline"};
    const std::string call = calls[i % 6];
    t.check("call", call + " " + any + ".", call + " " + digits(any) + ".");
    // In groups, as a telephone's number is written.
    const std::string first = "0800", second = std::to_string(pick(100, 999)), third = std::to_string(pick(1000, 9999));
    t.check("call", "Die " + call + " " + first + " " + second + " " + third + " ist kostenlos.",
            "Die " + call + " " + digits(first + second + third) + " ist kostenlos.");
    const int count = pick(2, 999);
    t.check("count", call + " " + std::to_string(count) + " Einsätze.", call + " " + number(count) + " Einsätze.");
    const int many = pick(100000, 999999);
    t.check("count", "Die Stadt hat " + std::to_string(many) + " Einwohner.", "Die Stadt hat " + number(many) + " Einwohner.");
  }
  for (const std::string n : {"110", "112", "115", "19222"}) {
    for (const std::string helper : {"Polizei", "Feuerwehr:", "Rettungsdienst"}) {
      t.check("help", helper + " " + n + ".", helper + " " + digits(n) + ".");
    }
    t.check("help", "Wählen Sie " + n + ".", "Wählen Sie " + digits(n) + ".");
    t.check("help", "Bitte ruft die " + n + " an.", "Bitte ruft die " + digits(n) + " an.");
    t.check("help", "Bitte sofort die " + n + " wählen!", "Bitte sofort die " + digits(n) + " wählen!");
    t.check("count", "Die " + n + " Teilnehmer kamen.", "Die " + number(std::stoi(n)) + " Teilnehmer kamen.");
    t.check("count", "Polizei " + n + " Beamte.", "Polizei " + number(std::stoi(n)) + " Beamte.");
  }
  t.check("kept", "Wählen Sie 3 Farben.", "Wählen Sie drei Farben.");
  t.check("kept", "Tel. 0228 770-217", "telefon null zwei zwei acht sieben sieben null zwei eins sieben");
}

// After an amount, one small letter after "pro" or "je" is a unit too ("180 € pro t"); anywhere
// else, or starting a word, it stays as written.
TEST(GermanGrammars, OneLetterUnitsAfterPer) {
  SignTally t;
  testing::CasePicker pick{313};
  const std::vector<std::pair<std::string, std::string>> letters = {
      {"t", "tonne"}, {"m", "meter"}, {"l", "liter"}, {"g", "gramm"}, {"h", "stunde"}, {"s", "sekunde"}};
  for (int i = 0; i < 18; ++i) {
    const auto& [unit, said] = letters[i % letters.size()];
    const int amount = pick(2, 999);
    const std::string per = i % 2 ? "pro" : "je";
    t.check("price", "Wir zahlen " + std::to_string(amount) + " € " + per + " " + unit + ".",
            "Wir zahlen " + number(amount) + " euro " + per + " " + said + ".");
    t.check("price", "Es kostet " + std::to_string(amount) + ",50 € " + per + " " + unit + ", netto.",
            "Es kostet " + number(amount) + " euro fünfzig cent " + per + " " + said + ", netto.");
    t.check("kept", "Das sind " + std::to_string(amount) + " Leute " + per + " " + unit + ".",
            "Das sind " + number(amount) + " Leute " + per + " " + unit + ".");
    t.check("kept", "Es kostet " + std::to_string(amount) + " € " + per + " " + unit + "-Stück.",
            "Es kostet " + number(amount) + " euro " + per + " " + unit + "-Stück.");
    t.check("kept", "Es kostet " + std::to_string(amount) + " € " + per + " " + unit + "eil.",
            "Es kostet " + number(amount) + " euro " + per + " " + unit + "eil.");
  }
  t.check("kept", "Ich bin pro t und m.", "Ich bin pro t und m.");
  t.check("price", "Preis: 90 €/t.", "Preis: neunzig euro pro tonne.");
  // A watch's beats, half oscillations an hour.
  for (int i = 0; i < 4; ++i) {
    const int beats = pick(9, 18) * 2400;
    t.check("beats", "Das Werk schwingt mit " + std::to_string(beats) + " A/h.",
            "Das Werk schwingt mit " + number(beats) + " halbschwingungen pro stunde.", "/");
  }
}

// A number of three digits with "er" is a noun or an invariable adjective: "585er Gold"
// (fünf hundert fünf und achtziger), like "90er" and "3er" before it.
TEST(GermanGrammars, NumbersOfThreeDigitsWithEr) {
  SignTally t;
  testing::CasePicker pick{314};
  for (int i = 0; i < 24; ++i) {
    const int v = pick(100, 999);
    const std::string said = number(v) + "er";
    t.check("noun", "Ring aus " + std::to_string(v) + "er Gold.", "Ring aus " + said + " Gold.");
    t.check("noun", "Ein " + std::to_string(v) + "er-Pack.", "Ein " + said + "-Pack.");
    t.check("kept", "Es sind " + std::to_string(v) + " Eier.", "Es sind " + number(v) + " Eier.");
  }
  t.check("decade", "Die 80er Jahre.", "Die achtziger Jahre.");
  t.check("decade", "In den 1990er Jahren.", "In den neunzehnhundertneunziger Jahren.");
}

// A year with "er" is a vintage or a model's year, said as the year with the ending ("2021er"
// zwei tausend ein und zwanziger, "1989er" neunzehn hundert neun und achtziger); decades and the
// counts of the same digits keep their readings.
TEST(GermanGrammars, VintagesWithEr) {
  SignTally t;
  testing::CasePicker pick{318};
  for (int i = 0; i < 24; ++i) {
    const int y = pick(110, 209) * 10 + pick(1, 9);
    const std::string year = yearSaid(y);
    const std::string said = year.ends_with("eins") ? year.substr(0, year.size() - 4) + "einer" : year + "er";
    t.check("vintage", "Der " + std::to_string(y) + "er Riesling ist reif.", "Der " + said + " Riesling ist reif.");
    t.check("vintage", "Ein " + std::to_string(y) + "er-Jahrgang, bitte.", "Ein " + said + "-Jahrgang, bitte.");
    t.check("kept", "Es sind " + std::to_string(y) + " Flaschen.", "Es sind " + number(y) + " Flaschen.");
  }
  t.check("decade", "In den 1980er Jahren.", "In den neunzehnhundertachtziger Jahren.");
  t.check("decade", "Die 2000er sind vorbei.", "Die zweitausender sind vorbei.");
}

// "Golf 1.5 TSI": a number with a point before an engine's code of capitals is its size, never a
// date; before a unit it is a measure, before a noun a date. "EZ 03/2019": the first registration.
TEST(GermanGrammars, EngineSizesAndFirstRegistrations) {
  SignTally t;
  testing::CasePicker pick{315};
  const char* codes[] = {"TSI", "TDI", "TFSI", "HDi", "CDI", "GTI", "TDCi", "MPI"};
  for (int i = 0; i < 16; ++i) {
    const int whole = pick(1, 6), tenth = pick(0, 9);
    const std::string size = std::to_string(whole) + "." + std::to_string(tenth);
    const std::string code = codes[i % 8];
    t.check("engine", "VW Golf " + size + " " + code + ", sehr gepflegt.",
            "VW Golf " + number(whole) + " punkt " + number(tenth) + " " + code + ", sehr gepflegt.");
    const int month = pick(1, 12), year = pick(1990, 2025);
    const std::string mm = (month < 10 ? "0" : "") + std::to_string(month);
    t.check("registration", "Kombi, EZ " + mm + "/" + std::to_string(year) + ", scheckheftgepflegt.",
            "Kombi, erstzulassung " + kMonths[month - 1] + " " + yearSaid(year) + ", scheckheftgepflegt.");
  }
  t.check("measure", "Er hat 1.5 GB.", "Er hat eins komma fünf gigabyte.");
  t.check("measure", "Motor mit 1.5 PS.", "Motor mit eins komma fünf pferdestärken.");
  t.check("date", "Ab 1.5 Urlaub.", "Ab ersten mai Urlaub.");
  t.check("date", "Der Termin ist am 1.5. um 9 Uhr.", "Der Termin ist am ersten mai um neun uhr.");
  t.check("registration", "Erstzulassung EZ: 2016.", "Erstzulassung erstzulassung: zweitausendsechzehn.");
  t.check("kept", "EZ 89 €, DZ 120 €.", "EZ neun und achtzig euro, DZ ein hundert zwanzig euro.");
}

// "seit" before a date without an article asks for the dative's "erstem"; "ab" keeps the pinned
// "ersten", and after "seit dem" the weak ending stays.
TEST(GermanGrammars, DatesAfterSeit) {
  SignTally t;
  testing::CasePicker pick{331};
  for (int i = 0; i < 16; ++i) {
    const int d = pick(1, 28), m = pick(1, 12), y = pick(1990, 2030);
    const std::string month = kMonths[static_cast<size_t>(m - 1)];
    const std::string written = twoDigits(d) + "." + twoDigits(m) + "." + std::to_string(y);
    const std::string seit = i % 2 ? "Seit" : "seit";
    t.check("seit", seit + " " + written + " gilt das.",
            seit + " " + ordinal(d, "%spellout-ordinal-m") + " " + month + " " + yearSaid(y) + " gilt das.");
    t.check("seit", "Geschlossen seit " + std::to_string(d) + "." + std::to_string(m) + ".",
            "Geschlossen seit " + ordinal(d, "%spellout-ordinal-m") + " " + month + ".");
    t.check("seit dem", "Geschlossen seit dem " + std::to_string(d) + "." + std::to_string(m) + ". wegen Umbau.",
            "Geschlossen seit dem " + ordinal(d, "%spellout-ordinal-n") + " " + month + " wegen Umbau.");
    t.check("ab", "Geöffnet ab " + written + " wieder.",
            "Geöffnet ab " + ordinal(d, "%spellout-ordinal-n") + " " + month + " " + yearSaid(y) + " wieder.");
  }
}

// A grade with its sign after a word of grades says the sign ("eins minus", "zwei plus"); a range
// of grades, a count before a dash and the grade alone keep their readings.
TEST(GermanGrammars, GradesWithTheirSigns) {
  SignTally t;
  for (const char* word : {"Note", "Zustand", "Gesamtnote", "Abschlussnote", "Zensur", "Note:"}) {
    for (int g = 1; g <= 6; ++g) {
      const std::string w(word), digit = std::to_string(g);
      t.check("minus", "Er hat " + w + " " + digit + "- bekommen.",
              "Er hat " + w + " " + kDigits[g] + " minus bekommen.", "-");
      t.check("plus", "Er hat " + w + " " + digit + "+, gut.", "Er hat " + w + " " + kDigits[g] + " plus, gut.", "+");
      t.check("end", "Im Zeugnis: " + w + " " + digit + "-.", "Im Zeugnis: " + w + " " + kDigits[g] + " minus.", "-");
    }
  }
  t.check("kept", "Note 2-3 erwartet.", "Note zwei bis drei erwartet.");
  t.check("kept", "Note 2 erwartet.", "Note zwei erwartet.");
  t.check("kept", "Es dauert 1- bis 2-mal.", de::normalize("Es dauert 1- bis 2-mal."));
}

// Sizes in letters joined by a dash, the smaller first, are a range ("XS bis XL"), glued or spaced,
// with "3XL" said as written; a word after a size's letter and a dash stays as written.
TEST(GermanGrammars, RangesOfSizesInLetters) {
  SignTally t;
  const std::vector<std::pair<std::string, std::string>> sizes = {{"XXS", "XXS"}, {"XS", "XS"},      {"S", "S"},
                                                                  {"M", "M"},     {"L", "L"},        {"XL", "XL"},
                                                                  {"XXL", "XXL"}, {"3XL", "drei XL"}};
  testing::CasePicker pick{332};
  for (int i = 0; i < 20; ++i) {
    const size_t from = static_cast<size_t>(pick(0, 5)),
                 to = from + static_cast<size_t>(pick(1, 7 - static_cast<int>(from)));
    const std::string dash = std::vector<std::string>{"–", "-", " – ", " - "}[static_cast<size_t>(i % 4)];
    const std::string range = sizes[from].first + dash + sizes[to].first;
    const std::string said = sizes[from].second + " bis " + sizes[to].second;
    t.check("range", "Helme in den Größen " + range + " vorhanden.", "Helme in den Größen " + said + " vorhanden.",
            "–");
    t.check("range", "T-Shirts " + range + ", je 15 €.", "T-Shirts " + said + ", je fünfzehn euro.", "–");
  }
  t.check("kept", "Mit der S-Bahn zum XL-Format.", "Mit der S-Bahn zum XL-Format.");
  t.check("kept", "Größe M", "Größe M");
}

// An abbreviated span after an article or an adjective of one span is one span ("jede weitere
// angefangene Std." stunde), also where its period ends the sentence; after a number it stays a
// measure in the plural.
TEST(GermanGrammars, OneSpanAbbreviatedAfterAWord) {
  SignTally t;
  testing::CasePicker pick{333};
  const std::vector<std::pair<std::string, std::string>> spans = {
      {"Std.", "stunde"}, {"Min.", "minute"}, {"Sek.", "sekunde"}};
  for (const char* word :
       {"jede weitere angefangene", "die erste", "nach einer", "jeder", "die letzte", "eine volle"}) {
    for (const auto& [span, said] : spans) {
      const int euros = pick(2, 9);
      const std::string w(word);
      t.check("amount", "Parken: " + w + " " + span + " " + std::to_string(euros) + " €.",
              "Parken: " + w + " " + said + " " + number(euros) + " euro.");
      t.check("end", "Das kostet " + w + " " + span, "Das kostet " + w + " " + said + ".");
    }
  }
  t.check("kept", "Es dauert 3 Std. länger.", "Es dauert drei stunden länger.");
  t.check("kept", "Die ersten 2 Std. sind frei.", "Die ersten zwei stunden sind frei.");
}

// A rim's width with its flange's letter times its diameter ("7,5J x 17"), glued or spaced: the
// "x" is "mal"; a product of plain numbers keeps its reading.
TEST(GermanGrammars, RimSizes) {
  SignTally t;
  testing::CasePicker pick{334};
  for (int i = 0; i < 16; ++i) {
    const int whole = pick(5, 11), diameter = pick(14, 22), offset = pick(20, 55);
    const bool half = i % 2;
    const std::string width = std::to_string(whole) + (half ? (i % 4 == 1 ? ",5" : ".5") : "");
    const std::string widthSaid = number(whole) + (half ? " komma fünf" : "");
    const std::string join = std::vector<std::string>{"J x ", " J x ", "Jx", "J x "}[static_cast<size_t>(i % 4)];
    t.check("rim",
            "Die Felgen " + width + join + std::to_string(diameter) + " ET " + std::to_string(offset) + " passen.",
            "Die Felgen " + widthSaid + " J mal " + number(diameter) + " ET " + number(offset) + " passen.", "x");
  }
}

// "Brillant 0,25 ct", "1 ct Diamanten", "18 kt Gold": beside a gem's or a gold's word (its
// inflections and the compounds it begins) "ct" and "kt" are carats; elsewhere cents and knots.
TEST(GermanGrammars, CaratsBesideAGem) {
  SignTally t;
  testing::CasePicker pick{316};
  const char* gems[] = {"Brillant", "Diamant", "Brillanten", "Rubin", "Saphir", "Smaragd", "Solitärring", "Diamantring"};
  for (int i = 0; i < 16; ++i) {
    const std::string gem = gems[i % 8];
    const int whole = pick(0, 5), hundredths = pick(1, 99);
    const std::string written = std::to_string(whole) + "," + twoDigits(hundredths);
    const std::string said = number(whole) + " komma " + digits(twoDigits(hundredths));
    t.check("carat", "Ring mit " + gem + " " + written + " ct, Weißgold.", "Ring mit " + gem + " " + said + " karat, Weißgold.");
    t.check("carat", "Ring mit " + written + " ct " + gem + ".", "Ring mit " + said + " karat " + gem + ".");
    const int carats = pick(2, 9);
    t.check("carat", gem + " " + std::to_string(carats) + " ct.", gem + " " + number(carats) + " karat.");
    t.check("cent", "Die Umlage beträgt " + written + " ct/kWh.", "Die Umlage beträgt " + said + " cent pro kilowattstunde.");
    t.check("cent", "Es kostet " + written + " ct pro Stück.", "Es kostet " + said + " cent pro Stück.");
    const int cents = pick(2, 99);
    t.check("cent", "Preis " + std::to_string(cents) + " ct.", "Preis " + number(cents) + " cent.");
    const char* golds[] = {"Gold", "Gelbgold", "Weißgold", "Rotgold"};
    const int karat = pick(8, 24);
    t.check("karat", std::string("Ehering aus ") + golds[i % 4] + ", " + std::to_string(karat) + " kt, 4 g.",
            std::string("Ehering aus ") + golds[i % 4] + ", " + number(karat) + " karat, vier gramm.");
    t.check("karat", "Ring, " + std::to_string(karat) + " kt " + golds[i % 4] + ".",
            "Ring, " + number(karat) + " karat " + golds[i % 4] + ".");
    t.check("knots", "Wind aus West mit " + std::to_string(karat) + " kt.", "Wind aus West mit " + number(karat) + " knoten.");
    // Two karats joined, a small word between the gold and them; the same beside wind are knots.
    const int more = karat + pick(1, 8);
    const char* joins[] = {"bis", "und", "oder"};
    const char* before[] = {"von", "in", "aus", "mit"};
    const std::string join = joins[i % 3], gap = i % 2 ? " kt " : " ";
    t.check("karat", std::string(golds[i % 4]) + " " + before[i % 4] + " " + std::to_string(karat) + gap + join + " " +
                         std::to_string(more) + " Kt. gibt es.",
            std::string(golds[i % 4]) + " " + before[i % 4] + " " + number(karat) + (i % 2 ? " karat " : " ") + join + " " +
                number(more) + " karat gibt es.");
    t.check("karat", "Ringe in " + std::to_string(karat) + " " + join + " " + std::to_string(more) + " kt " + golds[i % 4] + ".",
            "Ringe in " + number(karat) + " " + join + " " + number(more) + " karat " + golds[i % 4] + ".");
    t.check("knots", "Wind von " + std::to_string(karat) + " " + join + " " + std::to_string(more) + " kt.",
            "Wind von " + number(karat) + " " + join + " " + number(more) + " knoten.");
  }
  // A word or two between the gem and its weight ("einem Brillanten von 0,5 ct"); the same words
  // before cents without a gem stay cents.
  const char* stones[] = {"Brillanten", "Diamant", "Saphir", "Rubin", "Aquamarin", "Edelstein", "Smaragd", "Topas"};
  const char* weighing[] = {"von", "mit", "zu", "von je", "mit zusammen", "hat", "wiegt etwa", "mit insgesamt"};
  for (int i = 0; i < 16; ++i) {
    const int whole = pick(0, 3), tenths = pick(1, 9), more = tenths + pick(0, 9 - tenths);
    const std::string written = std::to_string(whole) + "," + std::to_string(tenths);
    const std::string said = number(whole) + " komma " + number(tenths);
    const std::string gem = stones[i % 8], words = weighing[(i + i / 8) % 8];
    t.check("carat", "Ein Ring mit einem " + gem + " " + words + " " + written + " ct kostet 900 €.",
            "Ein Ring mit einem " + gem + " " + words + " " + said + " karat kostet neun hundert euro.");
    t.check("carat", gem + " " + words + " 0," + std::to_string(tenths) + " ct bis 1," + std::to_string(more) + " ct.",
            gem + " " + words + " null komma " + number(tenths) + " karat bis eins komma " + number(more) + " karat.");
    t.check("cent", "Der Preis sinkt " + std::string(i % 2 ? "um " : "von ") + written + " ct.",
            "Der Preis sinkt " + std::string(i % 2 ? "um " : "von ") + said + " cent.");
    t.check("cent", "Ein Ring mit einem " + gem + ", Porto " + written + " ct.",
            "Ein Ring mit einem " + gem + ", Porto " + said + " cent.");
  }
}

// A road's kilometre and a size before their number ("bei km 12,5", "Gr. 38"); after a number "km"
// is its unit, and "Gr." before a word stays. Machines' hours of work ("6.500 Bh").
TEST(GermanGrammars, WordsBeforeTheirNumberAndHoursOfWork) {
  SignTally t;
  testing::CasePicker pick{317};
  for (int i = 0; i < 12; ++i) {
    const int km = pick(1, 400), tenth = pick(0, 9), size = pick(18, 60), hours = pick(2, 20000);
    t.check("road", "Baustelle bei km " + std::to_string(km) + "," + std::to_string(tenth) + ", Tempo 60.",
            "Baustelle bei kilometer " + number(km) + " komma " + number(tenth) + ", Tempo sechzig.", "");
    t.check("road", "Unfall zwischen km " + std::to_string(km) + " und km " + std::to_string(km + 2) + ".",
            "Unfall zwischen kilometer " + number(km) + " und kilometer " + number(km + 2) + ".");
    t.check("measure", "Es sind " + std::to_string(km) + " km bis dort.", "Es sind " + number(km) + " kilometer bis dort.");
    t.check("size", "Schuhe in Gr. " + std::to_string(size) + " vorrätig.", "Schuhe in größe " + number(size) + " vorrätig.");
    t.check("size", "Schlittschuhe Gr. " + std::to_string(size) + "–" + std::to_string(size + 8) + " zum Verleih.",
            "Schlittschuhe größe " + number(size) + " bis " + number(size + 8) + " zum Verleih.");
    t.check("hours", "Traktor, Bj. 1998, " + std::to_string(hours) + " Bh, gepflegt.",
            "Traktor, baujahr neunzehnhundertachtundneunzig, " + number(hours) + " betriebsstunden, gepflegt.");
  }
  t.check("kept", "Die km-Pauschale gilt.", "Die km-Pauschale gilt.");
  t.check("kept", "Gr. Garten", "Gr. Garten");
  // A size in letters after "Gr.", with marks glued on either side; many X's counted.
  const std::vector<std::pair<std::string, std::string>> sizes = {
      {"S", "S"},   {"M", "M"},         {"L", "L"},     {"XL", "XL"},     {"XXL", "XXL"},
      {"XS", "XS"}, {"3XL", "drei XL"}, {"S/M", "S/M"}, {"L/XL", "L/XL"}, {"XXXL", "XXXL"}};
  for (const auto& [size, said] : sizes) {
    t.check("letters", "Der Anzug (Gr. " + size + ") ist neu.", "Der Anzug (größe " + said + ") ist neu.");
    t.check("letters", "Shirt Gr. " + size + ", blau.", "Shirt größe " + said + ", blau.");
    t.check("letters", "Kleid in Gr. " + size + ".", "Kleid in größe " + said + ".");
  }
  t.check("kept", "Gr. Lamm", "Gr. Lamm");
  t.check("kept", "Bh ist gut.", "Bh ist gut.");
}

// "5 St., 6,90 €": after a number "St." is pieces before a small word, a mark, a number or the end;
// before a capital it stays a saint's name ("9000 St. Gallen"). "Kinder < 6 J.": the sign before
// years is their preposition, also where their period ends the text.
TEST(GermanGrammars, PiecesAndYearsAfterASign) {
  SignTally t;
  testing::CasePicker pick{318};
  for (int i = 0; i < 12; ++i) {
    const int count = pick(2, 60), euros = pick(1, 30), cents = pick(10, 99), age = pick(2, 18);
    t.check("pieces", "Bratwurst, " + std::to_string(count) + " St., " + std::to_string(euros) + "," + std::to_string(cents) + " €.",
            "Bratwurst, " + number(count) + " stück, " + number(euros) + " euro " + number(cents) + " cent.");
    t.check("pieces", "Matjes " + std::to_string(count) + " St. " + std::to_string(euros) + " €.",
            "Matjes " + number(count) + " stück " + number(euros) + " euro.");
    t.check("pieces", "Bratwurst " + std::to_string(count) + " St.", "Bratwurst " + number(count) + " stück.");
    t.check("years", "Eintritt frei für Kinder < " + std::to_string(age) + " J.",
            "Eintritt frei für Kinder unter " + number(age) + " jahren.");
    const int code = pick(1000, 9999);
    t.check("saint", "Wir wohnen in " + std::to_string(code) + " St. Gallen.", "Wir wohnen in " + number(code) + " sankt Gallen.");
  }
  t.check("pieces", "1 St. kostet 2 €.", "ein stück kostet zwei euro.");
}

// Two values of one unit with a slash ("230/400 V", "50/60 Hz") are said one after the other;
// fractions stay: one digit above, or a denominator of inches or of hundredths.
TEST(GermanGrammars, TwoValuesOfAUnit) {
  SignTally t;
  testing::CasePicker pick{319};
  const std::vector<std::pair<std::string, std::string>> units = {
      {"V", "volt"}, {"Hz", "hertz"}, {"U/min", "umdrehungen pro minute"}, {"W", "watt"}, {"bar", "bar"}, {"kg", "kilogramm"}};
  for (int i = 0; i < 18; ++i) {
    const auto& [unit, said] = units[i % units.size()];
    const int a = pick(10, 2000), b = a + pick(1, 2000);
    t.check("pair", "Anschluss " + std::to_string(a) + "/" + std::to_string(b) + " " + unit + " heute.",
            "Anschluss " + number(a) + " " + number(b) + " " + said + " heute.", "/");
    const int over = pick(2, 9), under = over + pick(1, 9);
    t.check("fraction", "Nimm " + std::to_string(over) + "/" + std::to_string(under) + " l mehr.",
            "Nimm " + number(over) + " " + denominator(under) + " liter mehr.");
  }
  // Of a span the one or the other: "24/48 h" ("3/4 h" stays a fraction).
  const std::vector<std::pair<std::string, std::string>> spans = {
      {"h", "stunden"}, {"Std.", "stunden"}, {"min", "minuten"}};
  for (int i = 0; i < 10; ++i) {
    const auto& [unit, said] = spans[i % spans.size()];
    const int a = pick(10, 72), b = a + pick(1, 48);
    t.check("pair", "Lieferung in " + std::to_string(a) + "/" + std::to_string(b) + " " + unit + " heute.",
            "Lieferung in " + number(a) + " oder " + number(b) + " " + said + " heute.", "/");
  }
  t.check("fraction", "Das sind 3/4 h.", "Das sind drei viertel stunde.");
  t.check("fraction", "Belichtung 1/125 s.", "Belichtung ein einhundertfünfundzwanzigstel sekunde.");
  t.check("fraction", "Ein 15/16 Zoll Schlüssel.", "Ein fünfzehn sechzehntel Zoll Schlüssel.");
  t.check("sieve", "Schotter 16/32 mm.", "Schotter sechzehn zweiunddreißig millimeter.");
}

// A number with a plus after it is "or more" ("350+ Aussteller", "ab 6+"); a plus between
// numbers or before a country's code stays what it was.
TEST(GermanGrammars, NumberWithAPlusAfterIt) {
  SignTally t;
  testing::CasePicker pick{77};
  for (int i = 0; i < 24; ++i) {
    const int v = i % 3 == 0 ? pick(1, 20) : i % 3 == 1 ? pick(21, 999) : pick(1000, 999999);
    t.check("plus", "Es kommen " + std::to_string(v) + "+ Aussteller.", "Es kommen " + number(v) + " plus Aussteller.", "+");
    t.check("plus", "Geeignet für " + std::to_string(v) + "+", "Geeignet für " + number(v) + " plus", "+");
    // (Two and more: "+1 Stück" is "plus ein Stück".)
    const int w = pick(2, 99);
    t.check("sum", "Es sind " + std::to_string(v) + "+" + std::to_string(w) + " Stück.",
            "Es sind " + number(v) + " plus " + number(w) + " Stück.");
  }
}

// The inch's mark glued to a number before a noun ("29\" Laufräder", "27″-Monitor"); a straight
// quote only after a small word or an opening article, as after a noun it closes a quotation. A
// rating in stars after its count; "4*3" and emphasis stay.
TEST(GermanGrammars, InchesBeforeANounAndStars) {
  SignTally t;
  testing::CasePicker pick{318};
  const char* nouns[] = {"Laufräder", "Monitor", "Fernseher", "Display", "Alu-Felgen", "Rohr"};
  const char* before[] = {"hat", "ein", "mit", "Der", "Ein", "für"};
  for (int i = 0; i < 18; ++i) {
    const int inches = pick(1, 99), tenth = pick(2, 9);
    const std::string noun = nouns[i % 6], word = before[i % 6];
    const std::string many = inches == 1 ? "ein" : number(inches);
    t.check("inches", "Es gibt " + std::to_string(inches) + "″ " + noun + ".", "Es gibt " + many + " zoll " + noun + ".", "″");
    t.check("inches", word + " " + std::to_string(inches) + "\" " + noun + " ist da.", word + " " + many + " zoll " + noun + " ist da.",
            "\"");
    t.check("inches", word + " " + std::to_string(inches) + "," + std::to_string(tenth) + "\"-" + noun + " ist da.",
            word + " " + number(inches) + " komma " + number(tenth) + " zoll " + noun + " ist da.", "\"");
    // After a noun the quote closes a quotation; before a small word it may too.
    t.check("quote", "Die Serie \"Staffel " + std::to_string(inches) + "\" " + noun + ".",
            "Die Serie \"Staffel " + number(inches) + "\" " + noun + ".");
    t.check("quote", "Er sagte \"Top " + std::to_string(inches) + "\" und ging.", "Er sagte \"Top " + number(inches) + "\" und ging.");
    const int stars = pick(1, 5);
    const std::string starsSaid = stars == 1 ? "ein stern" : number(stars) + " sterne";
    t.check("stars", "Hotel " + std::to_string(stars) + "* am See.", "Hotel " + starsSaid + " am See.", "*");
    t.check("product", "Es sind " + std::to_string(stars) + "*" + std::to_string(tenth) + " Teile.",
            "Es sind " + number(stars) + "*" + number(tenth) + " Teile.");
  }
  t.check("emphasis", "Das ist **fett** gedruckt.", "Das ist **fett** gedruckt.");
}

// A base price's slash spaced as well as glued ("178,00 € / 100 ml" pro ein hundert milliliter);
// a slash between amounts stays. A course's lessons ("20 UE"), a cheese's fat in its dry mass
// ("i. Tr."), a tyre's date code ("DOT 2324") digit by digit.
TEST(GermanGrammars, BasePricesLessonsAndTyreCodes) {
  SignTally t;
  testing::CasePicker pick{319};
  const std::vector<std::pair<std::string, std::string>> per = {
      {"kg", "kilogramm"}, {"m²", "quadrat meter"}, {"Stück", "stück"}, {"Person", "person"}, {"Monat", "monat"}, {"l", "liter"}};
  const std::vector<std::pair<std::string, std::string>> counted = {{"100 ml", "ein hundert milliliter"}, {"100 g", "ein hundert gramm"},
                                                                    {"10 m", "zehn meter"}};
  for (int i = 0; i < 18; ++i) {
    const int euros = pick(2, 999), cents = pick(10, 99);
    const std::string price = std::to_string(euros) + "," + std::to_string(cents) + " €";
    const std::string priceSaid = number(euros) + " euro " + number(cents) + " cent";
    const auto& [unit, unitSaid] = per[static_cast<size_t>(i) % per.size()];
    const auto& [count, countSaid] = counted[static_cast<size_t>(i) % counted.size()];
    const char* gaps[] = {" / ", "/ ", " /"};
    const std::string gap = gaps[i % 3];
    t.check("base price", "Grundpreis: " + price + gap + unit + ", inkl. MwSt.",
            "Grundpreis: " + priceSaid + " pro " + unitSaid + ", inklusive mehrwertsteuer.", "/");
    t.check("base price", "Grundpreis " + price + gap + count, "Grundpreis " + priceSaid + " pro " + countSaid, "/");
    t.check("amounts", "Preise " + std::to_string(euros) + " € / " + std::to_string(cents) + " € je Stück.",
            "Preise " + number(euros) + " euro / " + number(cents) + " euro je Stück.");
    const int lessons = pick(2, 120), fat = pick(10, 60);
    t.check("lessons", "Der Kurs umfasst " + std::to_string(lessons) + " UE pro Woche.",
            "Der Kurs umfasst " + number(lessons) + " unterrichtseinheiten pro Woche.");
    t.check("dry mass", "Käse, " + std::to_string(fat) + " % Fett i. Tr., mild.",
            "Käse, " + number(fat) + " prozent Fett in der Trockenmasse, mild.");
    t.check("dry mass", "Fettgehalt " + std::to_string(fat) + " % i.Tr.", "Fettgehalt " + number(fat) + " prozent in der Trockenmasse.");
    const std::string code = twoDigits(pick(1, 52)) + twoDigits(pick(10, 29));
    t.check("tyre code", "Die DOT-Nummer " + code + " steht am Reifen.", "Die DOT-Nummer " + digits(code) + " steht am Reifen.");
    t.check("tyre code", "Reifen DOT " + code + ", neu.", "Reifen DOT " + digits(code) + ", neu.");
  }
  t.check("kept", "Wir spielen 20 UEFA-Spiele.", "Wir spielen zwanzig UEFA-Spiele.");
  t.check("kept", "Er hat 3 UEs.", "Er hat drei UEs.");
  t.check("lesson", "Der Kurs hat 1 UE.", "Der Kurs hat eine unterrichtseinheit.");
}

// A rent's extra costs abbreviated before their amount or after "zzgl."/"inkl." ("NK 120 €"), the
// capitals elsewhere as written; an extension after the word of its line ("Fax -99") digit by
// digit, never a minus; days of a term ("14 Tg.") and the relative humidity.
TEST(GermanGrammars, ExtraCostsExtensionsAndTerms) {
  SignTally t;
  testing::CasePicker pick{320};
  const std::vector<std::pair<std::string, std::string>> costs = {{"NK", "nebenkosten"}, {"BK", "betriebskosten"}, {"HK", "heizkosten"}};
  for (int i = 0; i < 12; ++i) {
    const auto& [written, said] = costs[static_cast<size_t>(i) % costs.size()];
    const int rent = pick(200, 1500), extra = pick(20, 400), days = pick(2, 60), humidity = pick(20, 90);
    t.check("costs", "Miete " + std::to_string(rent) + " € kalt, " + written + (i % 2 ? ": " : " ") + std::to_string(extra) + " €.",
            "Miete " + number(rent) + " euro kalt, " + said + (i % 2 ? ": " : " ") + number(extra) + " euro.");
    t.check("costs", "Miete " + std::to_string(rent) + " € zzgl. " + written + " und Kaution.",
            "Miete " + number(rent) + " euro zuzüglich " + said + " und Kaution.");
    t.check("kept", "Der " + written + "-Verein hat " + std::to_string(extra) + " Mitglieder.",
            "Der " + written + "-Verein hat " + number(extra) + " Mitglieder.");
    t.check("kept", "Das ist " + written + ".", "Das ist " + written + ".");
    const std::string extension = std::to_string(pick(0, 999));
    const char* lines[] = {"Fax", "Tel.", "Durchwahl", "DW"};
    const std::string line = lines[i % 4];
    t.check("extension", "Zentrale 030 123456-0, " + line + " -" + extension + ".",
            "Zentrale null drei null eins zwei drei vier fünf sechs null, " + std::string(i % 4 == 1 ? "telefon" : line) + " " +
                digits(extension) + ".",
            "-");
    t.check("term", "Zahlung innerhalb " + std::to_string(days) + " Tg. netto.", "Zahlung innerhalb " + number(days) + " tage netto.");
    t.check("humidity", "Bei 20 °C und " + std::to_string(humidity) + " % rel. Luftfeuchte.",
            "Bei zwanzig grad celsius und " + number(humidity) + " prozent relative Luftfeuchte.");
  }
}

// A lodging's board abbreviated after a word of including, after "mit" after a noun of lodging,
// after an amount and joined to another board; the same capitals as a maker, horsepower or a
// compound's first part stay as written.
TEST(GermanGrammars, BoardOfALodging) {
  SignTally t;
  testing::CasePicker pick{326};
  const std::vector<std::pair<std::string, std::string>> boards = {
      {"HP", "halbpension"}, {"VP", "vollpension"}, {"ÜF", "übernachtungmitfrühstück"}};
  const std::vector<std::pair<std::string, std::string>> including = {
      {"inkl.", "inklusive"}, {"zzgl.", "zuzüglich"}, {"ohne", "ohne"}, {"exkl.", "exklusive"}};
  const std::vector<std::string> lodgings = {"Zimmer",     "Doppelzimmer", "DZ",
                                             "Lagerplatz", "Übernachtung", "Zwei Nächte"};
  for (int i = 0; i < 12; ++i) {
    const auto& [board, said] = boards[static_cast<size_t>(i) % boards.size()];
    const auto& [other, otherSaid] = boards[static_cast<size_t>(i + 1) % boards.size()];
    const auto& [with, withSaid] = including[static_cast<size_t>(i) % including.size()];
    const std::string& lodging = lodgings[static_cast<size_t>(i) % lodgings.size()];
    const int price = pick(20, 400);
    t.check("including", "Preis " + std::to_string(price) + " € " + with + " " + board + ".",
            "Preis " + number(price) + " euro " + withSaid + " " + said + ".");
    t.check("lodging", lodging + " mit " + board + " ab " + std::to_string(price) + " €.",
            lodging + " mit " + said + " ab " + number(price) + " euro.");
    t.check("amount", "Das Zimmer kostet " + std::to_string(price) + " € " + board + ", Kinder frei.",
            "Das Zimmer kostet " + number(price) + " euro " + said + ", Kinder frei.");
    t.check("joined", lodging + " mit " + board + " oder " + other + " buchbar.",
            lodging + " mit " + said + " oder " + otherSaid + " buchbar.");
    t.check("joined", lodging + " mit " + board + "/" + other + " buchbar.",
            lodging + " mit " + said + " oder " + otherSaid + " buchbar.", "/");
  }
  t.check("kept", "Der Drucker von HP ist kaputt.", "Der Drucker von HP ist kaputt.");
  t.check("kept", "Canon und HP liefern.", "Canon und HP liefern.");
  t.check("kept", "Wir sprechen mit HP über Preise.", "Wir sprechen mit HP über Preise.");
  t.check("kept", "Das Auto hat 150 HP.", "Das Auto hat einhundertfünfzig HP.");
  t.check("kept", "Zimmer mit HP-Druckern.", "Zimmer mit HP-Druckern.");
  t.check("kept", "Zimmer inkl. VP-Team.", "Zimmer inklusive VP-Team.");
}

// A whole number and a half before a unit's abbreviation ("2 ½ Std." zweieinhalb stunden), "min."
// before a number the least (after one minutes), a battery's ampere hours, square feet; a span
// abbreviated with its period inside a compound ("15-Min.-Takt").
TEST(GermanGrammars, HalvesBeforeUnitsAndTheLeast) {
  SignTally t;
  testing::CasePicker pick{321};
  const std::vector<std::pair<std::string, std::string>> units = {
      {"Std.", "stunden"}, {"h", "stunden"}, {"kg", "kilogramm"}, {"l", "liter"}, {"km", "kilometer"}, {"Min.", "minuten"}};
  for (int i = 0; i < 12; ++i) {
    const auto& [unit, said] = units[static_cast<size_t>(i) % units.size()];
    const int whole = pick(1, 30), age = pick(2, 21), amps = pick(2, 200), feet = pick(2, 400);
    const std::string joined = whole == 1 ? "eineinhalb" : number(whole) + "einhalb";
    t.check("half", "Es sind ca. " + std::to_string(whole) + (i % 2 ? " ½ " : "½ ") + unit + " bis dahin.",
            "Es sind circa " + joined + " " + said + " bis dahin.", "½");
    t.check("least", "Alter min. " + std::to_string(age) + " Jahre.", "Alter mindestens " + number(age) + " Jahre.");
    t.check("minutes", "Nach " + std::to_string(age) + " min. ist Pause.", "Nach " + number(age) + " minuten ist Pause.");
    t.check("ampere hours", "Akku mit " + std::to_string(amps) + " Ah.", "Akku mit " + number(amps) + " amperestunden.");
    t.check("square feet", "Schirm mit " + std::to_string(feet) + " sqft.", "Schirm mit " + number(feet) + " quadrat fuß.");
    const char* spans[] = {"Min.", "Std.", "Sek."};
    const char* spansSaid[] = {"minuten", "stunden", "sekunden"};
    t.check("compound", "Der Bus fährt im " + std::to_string(age) + "-" + spans[i % 3] + "-Takt.",
            "Der Bus fährt im " + number(age) + " " + spansSaid[i % 3] + " Takt.");
  }
  t.check("kept", "Er hat 5 Ahnen.", "Er hat fünf Ahnen.");
  t.check("kept", "Es dauert 1 ½ Stunden.", "Es dauert eineinhalb Stunden.");
}

// A whole number and a half or a quarter before an abbreviated unit, one word as written in full
// ("dreieinviertel stunden"); the unit's period also ends the sentence, at the text's end and before
// the next sentence, and a half alone keeps it too.
TEST(GermanGrammars, MixedFractionsBeforeAnAbbreviatedUnitEndingASentence) {
  SignTally t;
  testing::CasePicker pick{323};
  const std::vector<std::pair<std::string, std::string>> units = {
      {"Std.", "stunden"}, {"Min.", "minuten"}, {"Sek.", "sekunden"}, {"Wo.", "wochen"}};
  const std::vector<std::pair<std::string, std::string>> parts = {
      {"½", "einhalb"}, {"¼", "einviertel"}, {"¾", "dreiviertel"}};
  for (int i = 0; i < 24; ++i) {
    const auto& [unit, said] = units[static_cast<size_t>(i) % units.size()];
    const auto& [part, partSaid] = parts[static_cast<size_t>(i) % parts.size()];
    const int whole = pick(1, 12);
    const std::string joined = (whole == 1 ? std::string("ein") : number(whole)) + partSaid;
    const std::string written = std::to_string(whole) + (i % 4 == 3 ? " " : "") + part + " " + unit;
    t.check("end", "Bis es innen 54 °C hat – ca. " + written,
            "Bis es innen vier und fünfzig grad celsius hat – circa " + joined + " " + said + ".", part);
    t.check("next", "Garen etwa " + written + " Danach servieren.",
            "Garen etwa " + joined + " " + said + ". Danach servieren.", part);
    t.check("inside", "Es sind " + written + ", dann fertig.", "Es sind " + joined + " " + said + ", dann fertig.",
            part);
  }
  t.check("half", "Backen ca. ½ Std.", "Backen circa eine halbe stunde.", "½");
  t.check("noun", "Dazu 3 ¼ Tassen Mehl.", "Dazu dreieinviertel Tassen Mehl.", "¼");
}

// A flat by its rooms with the abbreviations said ("3-Zi.-Whg." drei zimmer wohnung; written in full
// it stays a compound), a course's participants ("12 TN"), thousands of euros ("450 T€"), a dotted
// time after "um" with the hour's sign after it.
TEST(GermanGrammars, FlatsParticipantsAndDottedTimes) {
  SignTally t;
  testing::CasePicker pick{322};
  for (int i = 0; i < 12; ++i) {
    const int rooms = pick(1, 6), people = pick(2, 40), hour = pick(0, 23), minute = pick(1, 59);
    const std::string count = rooms == 1 ? "ein" : number(rooms);
    t.check("flat", "Schöne " + std::to_string(rooms) + "-Zi.-Whg. frei.", "Schöne " + count + " zimmer wohnung frei.");
    t.check("flat", "Eine " + std::to_string(rooms) + "-Zimmer-Whg. im EG.", "Eine " + count + " zimmer wohnung im erdgeschoss.");
    t.check("compound", "Die " + std::to_string(rooms + 1) + "-Zimmer-Wohnung.", "Die " + number(rooms + 1) + "-Zimmer-Wohnung.");
    t.check("participants", "Gruppen bis max. " + std::to_string(people) + " TN.", "Gruppen bis maximal " + number(people) + " teilnehmer.");
    t.check("thousands", "Umsatz " + std::to_string(people * 37) + " T€, Ziel " + std::to_string(people * 41) + (i % 2 ? " TEUR." : " k€."),
            "Umsatz " + number(people * 37) + " tausend euro, Ziel " + number(people * 41) + " tausend euro.", "€");
    const std::string said = (hour == 1 ? std::string("ein") : number(hour)) + " uhr " + number(minute);
    t.check("time", "Treffen um " + std::to_string(hour) + "." + twoDigits(minute) + " h am Tor.", "Treffen um " + said + " am Tor.");
  }
  t.check("kept", "Das TEURE Auto.", "Das TEURE Auto.");
}

// A whole hour with the hour's sign after "um", "ab", "bis" is a time of day; a fraction after a
// whole number asks for the unit's plural; a running metre after "pro" is in the accusative; two
// values or a fraction of a unit inside a compound are said there.
TEST(GermanGrammars, WholeHoursMixedNumbersAndUnitsInCompounds) {
  SignTally t;
  testing::CasePicker pick{323};
  const char* words[] = {"um", "Um", "gegen", "ab", "Ab", "bis", "Bis", "von"};
  for (int i = 0; i < 16; ++i) {
    const std::string word = words[i % 8];
    const int hour = pick(6, 24), span = pick(2, 5), whole = pick(2, 40), denom = pick(2, 9), big = pick(5, 9);
    t.check("time", "Es geht " + word + " " + std::to_string(hour) + (i % 2 ? " h" : "\u00a0h") + " los.",
            "Es geht " + word + " " + number(hour) + " uhr los.");
    // Spans: before six, after "bis zu", "in", "nach", or with no word before.
    t.check("span", "Es wurde um " + std::to_string(span) + " h verschoben.", "Es wurde um " + number(span) + " stunden verschoben.");
    t.check("span", "Es hält bis zu " + std::to_string(hour) + " h.", "Es hält bis zu " + number(hour) + " stunden.");
    t.check("span", "Es dauert " + std::to_string(hour) + " h.", "Es dauert " + number(hour) + " stunden.");
    t.check("span", "Parken ab " + std::to_string(span) + " h kostet.", "Parken ab " + number(span) + " stunden kostet.");
    // Mixed numbers before a unit with a plural of its own; a fraction alone keeps the singular.
    const std::string frac = "ein " + denominator(denom);
    const char* units[][3] = {{"Std.", "stunde", "stunden"}, {"t", "tonne", "tonnen"}, {"U/min", "umdrehung pro minute", "umdrehungen pro minute"}};
    const auto& u = units[i % 3];
    t.check("mixed", "Mit " + std::to_string(whole) + " 1/" + std::to_string(denom) + " " + u[0] + " mehr.",
            "Mit " + number(whole) + " " + frac + " " + u[2] + " mehr.");
    t.check("fraction", "Mit 1/" + std::to_string(denom) + " " + u[0] + " mehr.", "Mit " + frac + " " + u[1] + " mehr.");
    // Two values in a compound, the larger first; a fraction meant keeps its reading.
    const int small = pick(2, big - 1);
    const char* compounds[][2] = {{"mm", "millimeter"}, {"V", "volt"}, {"cm", "zentimeter"}, {"Hz", "hertz"}};
    const auto& c = compounds[i % 4];
    t.check("compound", "Ein " + std::to_string(big) + "/" + std::to_string(small) + "-" + c[0] + "-Anzug.",
            "Ein " + number(big) + " " + number(small) + "-" + c[1] + "-Anzug.");
    t.check("compound", "Ein 1/" + std::to_string(denom) + "-" + c[0] + "-Anzug.",
            "Ein " + frac + "-" + c[1] + "-Anzug.");
    // Thousands written with their point.
    const int thousands = (i * 37) % 999 + 1, rest = (i * 131 + 7) % 1000;
    const std::string grouped = std::to_string(thousands) + "." + std::to_string(1000 + rest).substr(1);
    t.check("compound", "Der " + grouped + "-" + c[0] + "-Lauf.",
            "Der " + number(thousands * 1000 + rest) + "-" + c[1] + "-Lauf.");
    const int euros = pick(2, 99);
    const char* per[] = {"pro lfm", "je lfm", "/lfm"};
    t.check("running metre", "Zaun " + std::to_string(euros) + " €" + (i % 3 == 2 ? "" : " ") + per[i % 3] + " netto.",
            "Zaun " + number(euros) + " euro " + (i % 3 == 1 ? "je" : "pro") + " laufenden meter netto.");
  }
  for (const auto& [written, said] : std::vector<std::pair<std::string, std::string>>{
           {"Es sind 12 lfm Zaun.", "Es sind zwölf laufende meter Zaun."},
           {"Es ist 1 lfm.", "Es ist ein laufender meter."},
           {"Der Druck liegt um 17 hPa höher.", "Der Druck liegt um siebzehn hektopascal höher."},
           {"Um 17 Hunde.", "Um siebzehn Hunde."},
           {"Ein 230/400-V-Anschluss.", "Ein zwei hundert dreißig vier hundert-volt-Anschluss."},
           {"Ein 70–200-mm-Objektiv.", "Ein siebzig bis zwei hundert-millimeter-Objektiv."},
           {"Ein 3/4-l-Krug.", "Ein drei viertel-liter-Krug."},
           {"Am 4/3-Zimmer-Tag.", "Am vier drittel-Zimmer-Tag."}}) {
    t.check("kept", written, said);
  }
}

// Two values of a unit with a decimal on either side are the one or the other; "J." after a noun
// of a span is years also at the sentence's end; a rent's abbreviations after the amount; "p. N."
// per night.
TEST(GermanGrammars, DecimalPairsSpansInYearsAndRents) {
  SignTally t;
  testing::CasePicker pick{324};
  const char* units[][2] = {{"GHz", "gigahertz"}, {"V", "volt"}, {"mm", "millimeter"}, {"l", "liter"}, {"h", "stunden"}};
  const char* nouns[] = {"Laufzeit", "Vertragslaufzeit:", "Garantie", "Zinsbindung", "Die Bauzeit beträgt", "Mindestalter"};
  const char* rents[][2] = {{"KM", "kaltmiete"}, {"WM", "warmmiete"}, {"NK", "nebenkosten"}};
  for (int i = 0; i < 15; ++i) {
    const auto& u = units[i % 5];
    const int a = pick(1, 99), b = pick(1, 9), c = pick(2, 99), d = pick(1, 9);
    const std::string aSaid = number(a) + " komma " + number(b);
    t.check("pair", "Es gibt " + std::to_string(a) + "," + std::to_string(b) + "/" + std::to_string(c) + " " + u[0] + " hier.",
            "Es gibt " + aSaid + " oder " + number(c) + " " + u[1] + " hier.", "/");
    t.check("pair", "Es gibt " + std::to_string(c) + "/" + std::to_string(a) + "," + std::to_string(b) + u[0] + " hier.",
            "Es gibt " + number(c) + " oder " + aSaid + " " + u[1] + " hier.", "/");
    t.check("pair", "Es gibt " + std::to_string(a) + "," + std::to_string(b) + "/" + std::to_string(c) + "," +
                        std::to_string(d) + " " + u[0] + ".",
            "Es gibt " + aSaid + " oder " + number(c) + " komma " + number(d) + " " + u[1] + ".", "/");
    const std::string noun = nouns[i % 6];
    const int years = pick(2, 30);
    t.check("years", noun + " " + std::to_string(years) + " J.", noun + " " + number(years) + " jahre.");
    t.check("years", noun + " " + std::to_string(years) + " J. und mehr.", noun + " " + number(years) + " jahre und mehr.");
    const auto& r = rents[i % 3];
    const int euros = pick(200, 2000);
    t.check("rent", "Miete " + std::to_string(euros) + " € " + r[0] + ", sofort frei.",
            "Miete " + number(euros) + " euro " + r[1] + ", sofort frei.");
    t.check("rent", "Miete " + std::to_string(euros) + " € " + r[0] + ".", "Miete " + number(euros) + " euro " + r[1] + ".");
    t.check("per night", "Das DZ kostet " + std::to_string(euros / 10) + " € p. N.", "Das DZ kostet " + number(euros / 10) + " euro pro nacht.");
    t.check("per night", "Das DZ kostet " + std::to_string(euros / 10) + " € p. N. inkl. Frühstück.",
            "Das DZ kostet " + number(euros / 10) + " euro pro nacht inklusive Frühstück.");
  }
  for (const auto& [written, said] : std::vector<std::pair<std::string, std::string>>{
           {"Netzteil 12/24 V.", "Netzteil zwölf vier und zwanzig volt."},
           {"Bewertung: 4,5/5.", "Bewertung: vier komma fünf von fünf."},
           {"Energie 10 J.", "Energie zehn joule."},
           {"Der Impuls hat 10 J.", "Der Impuls hat zehn joule."},
           {"KM: 500 €, WM: 650 €.", "kaltmiete: fünf hundert euro, warmmiete: sechs hundert fünfzig euro."},
           {"Bei KM 12 ist ein Stau.", "Bei KM zwölf ist ein Stau."},
           {"Es kostet 950 € KMU-Beitrag.", "Es kostet neun hundert fünfzig euro KMU-Beitrag."},
           {"Es kostet 950 € WMF-Besteck.", "Es kostet neun hundert fünfzig euro WMF-Besteck."},
           {"Das NK-Team hat 12 NKs.", "Das NK-Team hat zwölf NKs."}}) {
    t.check("kept", written, said);
  }
}

// After a room's word a floor, a point and three digits name the room ("Raum 2.014"); elsewhere
// the point groups thousands.
TEST(GermanGrammars, RoomNumbersWithThreeDigits) {
  SignTally t;
  testing::CasePicker pick{325};
  const char* rooms[] = {"Raum", "Hörsaal", "Seminarraum", "Büro", "Zimmer", "R."};
  for (int i = 0; i < 18; ++i) {
    const std::string room = rooms[i % 6];
    const int floor = pick(0, 12), number = pick(1, 999);
    const std::string written = std::to_string(number);
    const std::string three = number >= 100 ? german_signs_test::number(number)
                              : number >= 10 ? "null " + german_signs_test::number(number)
                                             : "null null " + kDigits[static_cast<size_t>(number)];
    const std::string padded = std::string(3 - written.size(), '0') + written;
    t.check("room", "Wir sind in " + room + " " + std::to_string(floor) + "." + padded + " am Ende.",
            "Wir sind in " + (room == "R." ? std::string("R.") : room) + " " + german_signs_test::number(floor) + " punkt " + three +
                " am Ende.");
    const int thousands = pick(1, 99) * 1000 + number;
    t.check("thousands", "Es kamen " + std::to_string(thousands / 1000) + "." + padded + " Gäste.",
            "Es kamen " + german_signs_test::number(thousands) + " Gäste.");
  }
  for (const auto& [written, said] : std::vector<std::pair<std::string, std::string>>{
           {"Die Nummer 1.234 bitte.", "Die Nummer ein tausend zwei hundert vier und dreißig bitte."},
           {"Abfahrt ab Bf. Koblenz.", "Abfahrt ab bahnhof Koblenz."},
           {"Im 2. Hj. 2025 stieg er.", "Im zweiten halbjahr zwei tausend fünf und zwanzig stieg er."}}) {
    t.check("kept", written, said);
  }
}

// A word that bounds or hedges an amount between the preposition or verb and a one leaves its
// case: "mit nur einem Hinweis", "für knapp einen euro", "nach ca. einer Stunde"; a count above
// one and a one without a preposition stay as they were.
TEST(GermanGrammars, OneAgreesAcrossAHedgingWord) {
  SignTally t;
  const std::vector<std::pair<std::string, std::string>> hedges = {
      {"nur", "nur"},     {"etwa", "etwa"}, {"ca.", "circa"},         {"rund", "rund"},          {"knapp", "knapp"},
      {"fast", "fast"},   {"rd.", "rund"},  {"mind.", "mindestens"},  {"max.", "maximal"},       {"über", "über"},
      {"genau", "genau"}, {"bloß", "bloß"}, {"ungefähr", "ungefähr"}, {"höchstens", "höchstens"}};
  struct Thing {
    const char* written;
    const char* said;
    const char* dative;
    const char* accusative;
    const char* many;  // twelve of them, as written and said
    const char* manySaid;
  };
  const std::vector<Thing> things = {{"Monitor", "Monitor", "einem", "einen", "Monitoren", "Monitoren"},
                                     {"Woche", "Woche", "einer", "eine", "Wochen", "Wochen"},
                                     {"Jahr", "Jahr", "einem", "ein", "Jahren", "Jahren"},
                                     {"€", "euro", "einem", "einen", "€", "euro"},
                                     {"kg", "kilogramm", "einem", "ein", "kg", "kilogramm"},
                                     {"h", "stunde", "einer", "eine", "h", "stunden"},
                                     {"Termin", "Termin", "einem", "einen", "Terminen", "Terminen"},
                                     {"km", "kilometer", "einem", "einen", "km", "kilometer"}};
  const char* dative[] = {"mit", "nach", "seit", "bei", "von"};
  const char* accusative[] = {"für", "ohne", "gegen"};
  for (size_t i = 0; i < hedges.size(); ++i) {
    const auto& [hedge, said] = hedges[i];
    const Thing& a = things[i % things.size()];
    const Thing& b = things[(i * 3 + 1) % things.size()];
    const std::string p = dative[i % 5], q = accusative[i % 3];
    t.check("dative", "Es ging " + p + " " + hedge + " 1 " + a.written + " los.",
            "Es ging " + p + " " + said + " " + a.dative + " " + a.said + " los.");
    t.check("accusative", "Das gibt es " + q + " " + hedge + " 1 " + b.written + " mehr.",
            "Das gibt es " + q + " " + said + " " + b.accusative + " " + b.said + " mehr.");
    t.check("kept", "Es ging " + p + " " + hedge + " 12 " + a.many + " los.",
            "Es ging " + p + " " + said + " zwölf " + a.manySaid + " los.");
  }
  t.check("dative", "Rekord: 47 Min. mit nur 1 Hinweis.", "Rekord: sieben und vierzig minuten mit nur einem Hinweis.");
  t.check("accusative", "Das Ticket kostet nur 1 €.", "Das Ticket kostet nur einen euro.");
  t.check("kept", "Nur 1 Hinweis fehlt.", "Nur ein Hinweis fehlt.");
  t.check("kept", "Mit nur 1,5 kg geht es.", "Mit nur eins komma fünf kilogramm geht es.");
  t.check("kept", "Es kam nur 1 Hinweis.", "Es kam nur ein Hinweis.");
}

// A seller's terms of a price: "420 € VB" verhandlungsbasis, "VHB" the same, "FP" festpreis after
// the amount, "NP 599 €" neupreis before it, "Preis: VB" alone after the price's word; elsewhere the
// capitals stay.
TEST(GermanGrammars, PriceTermsOfASeller) {
  SignTally t;
  testing::CasePicker pick{326};
  const std::vector<std::pair<std::string, std::string>> terms = {
      {"VB", "verhandlungsbasis"}, {"VHB", "verhandlungsbasis"}, {"FP", "festpreis"}};
  const char* things[] = {"Sofa", "Fahrrad", "Kinderwagen", "Teleskop", "Gitarre", "Rasenmäher"};
  for (int i = 0; i < 12; ++i) {
    const auto& [written, said] = terms[static_cast<size_t>(i) % terms.size()];
    const std::string thing = things[i % 6];
    const int price = pick(5, 4999), before = price + pick(10, 900);
    const char* ends[] = {".", ", Abholung in Köln.", "!"};
    const std::string end = ends[i % 3];
    const std::string currency = i % 4 == 3 ? " Euro " : " € ";
    t.check("after", "Verkaufe " + thing + " für " + std::to_string(price) + currency + written + end,
            "Verkaufe " + thing + " für " + number(price) + " euro " + said + end);
    t.check("new",
            thing + ", NP " + std::to_string(before) + " €, jetzt " + std::to_string(price) + " € " + written + ".",
            thing + ", neupreis " + number(before) + " euro, jetzt " + number(price) + " euro " + said + ".");
    t.check("alone", thing + " abzugeben, Preis: " + written + ".", thing + " abzugeben, Preis: " + said + ".");
    t.check("kept", "Die " + written + " hat " + std::to_string(price) + " Mitglieder.",
            "Die " + written + " hat " + number(price) + " Mitglieder.");
  }
}

// After the noun of a round thing (a compound's end, a plural, a small word or a bracket between)
// or a lens's base curve the sign before a bare number is its diameter; elsewhere it stays the
// average ("Note Ø 2,3").
TEST(GermanGrammars, DiameterAfterARoundThing) {
  SignTally t;
  testing::CasePicker pick{327};
  const char* things[] = {"Das Abflussrohr", "Die Kontaktlinsen", "Die Trennscheibe", "Die Bohrung",
                          "Die Springform",  "Das Hinterrad",     "Der Schlauch",     "Die Räder",
                          "Das Objektiv",    "Die Münzen",        "Der Flansch",      "Die Kugel"};
  const char* averages[] = {"Die Note", "Die Bewertung", "Der Kurs", "Das Alter", "Die Wartezeit", "Der Verbrauch"};
  for (int i = 0; i < 12; ++i) {
    const int whole = pick(2, 400), tenth = pick(1, 9);
    const std::string value = i % 2 ? std::to_string(whole) : std::to_string(whole) + "," + std::to_string(tenth);
    const std::string said = i % 2 ? number(whole) : number(whole) + "komma" + number(tenth);
    const std::string thing = things[i];
    t.check("diameter", thing + " hat \u00d8 " + value + ".", thing + " hat durchmesser " + said + ".", "\u00d8");
    t.check("diameter", "Neu: " + thing + " (\u00d8 " + value + ") bestellen.",
            "Neu: " + thing + " (durchmesser " + said + ") bestellen.", "\u00d8");
    t.check("diameter", "Die Linsen haben BC 8," + std::to_string(tenth) + " und \u00d8 " + value + ".",
            "Die Linsen haben BC acht komma " + number(tenth) + " und durchmesser " + said + ".", "\u00d8");
    const std::string average = averages[i % 6];
    t.check("average", average + " liegt bei \u00d8 " + value + ".", average + " liegt bei durchschnitt " + said + ".",
            "\u00d8");
    t.check("average", thing + " ist neu, " + average + " liegt bei \u00d8 " + value + ".",
            thing + " ist neu, " + average + " liegt bei durchschnitt " + said + ".", "\u00d8");
  }
  t.check("length", "Bei 10 Grad ist \u00d8 8 mm gut.", "Bei zehn Grad ist durchmesser acht millimeter gut.", "\u00d8");
}

// Before a list or a range of numbers that a length closes the sign is the diameter ("Ø 15, 20
// und 25 cm", "Ø 16/20/24 cm", "Ø 8 bis 10 mm"); before a list closed by anything else it is the
// average.
TEST(GermanGrammars, DiameterBeforeAListOfLengths) {
  SignTally t;
  testing::CasePicker pick{329};
  const std::vector<std::pair<std::string, std::string>> lengths = {
      {"mm", "millimeter"}, {"cm", "zentimeter"}, {"m", "meter"}};
  const std::vector<std::pair<std::string, std::string>> joints = {
      {", ", ","}, {" und ", "und"}, {" oder ", "oder"}, {"/", ","}, {" bis ", "bis"}, {"–", "bis"}, {" - ", "bis"}};
  const char* frames[][2] = {{"Die Torte (", ") reicht."}, {"Töpfe in ", " erhältlich."}, {"", "."}};
  for (int i = 0; i < 21; ++i) {
    const auto& [unit, name] = lengths[static_cast<size_t>(i) % lengths.size()];
    const int a = pick(2, 60), b = a + pick(1, 40), c = b + pick(1, 40);
    const auto& [join, said] = joints[static_cast<size_t>(i) % joints.size()];
    const auto& [open, close] = std::pair{std::string(frames[i % 3][0]), std::string(frames[i % 3][1])};
    // Three values for a list, two for a range.
    const bool range = said == "bis";
    // Sizes with slashes have slashes throughout.
    const bool slashes = join == "/";
    const std::string last = slashes ? "/" : i % 2 ? ", " : " und ";
    const std::string values = range ? std::to_string(a) + join + std::to_string(b)
                                     : std::to_string(a) + join + std::to_string(b) + last + std::to_string(c);
    const std::string valuesSaid = range ? number(a) + said + number(b)
                                         : number(a) + said + number(b) + (slashes || i % 2 ? "" : "und") + number(c);
    t.check("diameter", open + "\u00d8 " + values + " " + unit + close,
            open + "durchmesser " + valuesSaid + name + close, "\u00d8/");
  }
  t.check("average", "Die Noten liegen bei \u00d8 2,3 und 2,7.",
          "Die Noten liegen bei durchschnitt zwei komma drei und zwei komma sieben.", "\u00d8");
  t.check("average", "Wir fahren \u00d8 45 und 50 km/h.",
          "Wir fahren durchschnitt fünf und vierzig und fünfzig kilometer pro stunde.", "\u00d8");
}

// An ordinal that agrees with the word before it keeps its period where another mark is glued
// after it: "am Freitag, den dreizehnten, ab elf uhr"; a number without such a word stays counted.
TEST(GermanGrammars, OrdinalBeforeAGluedMark) {
  SignTally t;
  testing::CasePicker pick{328};
  const std::vector<std::pair<std::string, std::string>> words = {
      {"am", "en"}, {"den", "en"}, {"dem", "en"}, {"zum", "en"}, {"vom", "en"}, {"der", "e"}, {"die", "e"}};
  const char* marks[] = {",", ";", ")", "!", ":"};
  for (int i = 0; i < 14; ++i) {
    const auto& [word, ending] = words[static_cast<size_t>(i) % words.size()];
    const int day = pick(1, 31);
    const std::string mark = marks[i % 5];
    const std::string said = ordinal(day, ending == "en" ? "%spellout-ordinal-n" : "%spellout-ordinal");
    t.check("ordinal", "(Freitag, " + word + " " + std::to_string(day) + "." + mark + " ab 11 Uhr",
            "(Freitag, " + word + " " + said + mark + " ab elf uhr");
  }
  t.check("kept", "Seiten 13, 14 und 15 fehlen.", "Seiten dreizehn, vierzehn und fünfzehn fehlen.");
  t.check("kept", "Am Freitag, den 13. Mai, ab 11 Uhr.", "Am Freitag, den dreizehnten mai, ab elf uhr.");
}

// A number and its "x" glued before a hyphened noun are how many fold ("2x-Barlowlinse"
// zweifach-Barlowlinse); apart from such a noun the "x" stays "mal" ("3 x täglich", "Linse 2x").
TEST(GermanGrammars, FoldBeforeAHyphenedNoun) {
  SignTally t;
  testing::CasePicker pick{329};
  const char* nouns[] = {"Barlowlinse", "Zoom", "Lupe", "Vergrößerung", "Okular", "Teleobjektiv", "Spiegel"};
  const char* signs[] = {"x", "X", "\u00d7"};
  for (int i = 0; i < 14; ++i) {
    const int fold = i % 2 ? pick(2, 20) : pick(21, 999);
    const std::string noun = nouns[i % 7];
    t.check("fold", "Die " + std::to_string(fold) + signs[i % 3] + "-" + noun + " kostet 59 €.",
            "Die " + number(fold) + "fach-" + noun + " kostet neun und fünfzig euro.", "\u00d7");
    t.check("times", "Die " + noun + " " + std::to_string(fold) + "x, bitte.",
            "Die " + noun + " " + number(fold) + " mal, bitte.");
  }
  t.check("times", "Nimm es 3 x täglich.", "Nimm es drei mal täglich.");
  t.check("times", "Das kam 2x vor.", "Das kam zwei mal vor.");
  // Before a number the sign is a product's: one is "eins" there, "ein mal" stays before a word.
  const std::vector<std::pair<std::string, std::string>> sizes = {{" m", " meter"}, {" cm", " zentimeter"}, {"", ""}};
  for (int i = 0; i < 12; ++i) {
    const int other = pick(1, 250);
    const auto& [unit, said] = sizes[static_cast<size_t>(i) % sizes.size()];
    const std::string sign = i % 2 ? " x " : " \u00d7 ";
    t.check("product", "Das Banner misst 1" + sign + std::to_string(other) + unit + ", sagt er.",
            "Das Banner misst eins mal " + number(other) + said + ", sagt er.", "\u00d7");
    t.check("times", "Wir kommen 1" + sign + "im Monat.", "Wir kommen ein mal im Monat.", "\u00d7");
  }
}

// A record's grade as sellers write it after the word of what it grades ("Vinyl VG+" very good
// plus, "Cover: NM" near mint, "LP M-/VG"), a grade with its sign anywhere; other capitals stay.
TEST(GermanGrammars, GradesOfRecords) {
  SignTally t;
  const std::vector<std::pair<std::string, std::string>> grades = {
      {"M", "mint"}, {"NM", "near mint"}, {"EX", "excellent"}, {"VG", "very good"}, {"G", "good"}};
  const std::vector<std::pair<std::string, std::string>> signs = {
      {"", ""}, {"+", " plus"}, {"-", " minus"}, {"++", " plus plus"}};
  const char* things[] = {"Vinyl", "Cover", "Platte", "LP", "Zustand:", "Hülle", "Single", "Media:"};
  for (size_t i = 0; i < 16; ++i) {
    const auto& [grade, said] = grades[i % grades.size()];
    const auto& [sign, signSaid] = signs[i % signs.size()];
    const std::string thing = things[i % 8];
    const auto& [other, otherSaid] = grades[(i + 2) % grades.size()];
    t.check("grade", "Verkaufe Beatles-LP, " + thing + " " + grade + sign + ", 25 €.",
            "Verkaufe Beatles-LP, " + thing + " " + said + signSaid + ", fünf und zwanzig euro.");
    t.check("pair", thing + " " + grade + sign + "/" + other + ", wie neu.",
            thing + " " + said + signSaid + " " + otherSaid + ", wie neu.");
  }
  for (const auto& [written, said] : std::vector<std::pair<std::string, std::string>>{
           {"Alles VG+, sonst EX-.", "Alles very good plus, sonst excellent minus."}}) {
    t.check("signed", written, said);
  }
  for (const std::string kept :
       {"Die VG Wort zahlt.", "Das ist ein M-Modell.", "Er fährt die M-Klasse.", "Sie kam aus EX."}) {
    t.check("kept", kept, kept);
  }
}

// After "zwischen" the dash of a range is "und" ("zwischen acht und zwölf uhr", "zwischen zehn und
// fünfzehn euro"); elsewhere it stays "bis", and "zwischen 8 und 12 Uhr" as it was.
TEST(GermanGrammars, RangeAfterBetween) {
  SignTally t;
  testing::CasePicker pick{331};
  const std::vector<std::pair<std::string, std::string>> units = {
      {" Uhr", " uhr"}, {" €", " euro"}, {" Tagen", " Tagen"}, {" kg", " kilogramm"}, {" %", " prozent"}, {"", ""}};
  const char* dashes[] = {"\u2013", "-", " \u2013 ", " - "};
  for (int i = 0; i < 12; ++i) {
    const int low = pick(1, 11), high = low + pick(1, 12);
    const auto& [unit, said] = units[static_cast<size_t>(i) % units.size()];
    const std::string dash = dashes[i % 4];
    const std::string range = std::to_string(low) + dash + std::to_string(high) + unit;
    t.check("between", "Wir kommen zwischen " + range + " vorbei.",
            "Wir kommen zwischen " + number(low) + " und " + number(high) + said + " vorbei.", "\u2013");
    t.check("between", "Zwischen " + range + ", je nach Lage.",
            "Zwischen " + number(low) + " und " + number(high) + said + ", je nach Lage.", "\u2013");
    t.check("range", "Wir kommen von " + range + " vorbei.",
            "Wir kommen von " + number(low) + " bis " + number(high) + said + " vorbei.", "\u2013");
  }
  // Times: a full hour said as its number, one with minutes as a time.
  for (int i = 0; i < 12; ++i) {
    const int low = pick(0, 20), high = low + pick(1, 3), minutes = pick(1, 59);
    const std::string dash = dashes[i % 4];
    const std::string lowWritten = (i % 3 == 0 && low < 10 ? "0" : "") + std::to_string(low);
    const std::string end = i % 2 ? " Uhr" : "";
    t.check("between",
            "Lieferung zwischen " + lowWritten + ":00" + dash + std::to_string(high) + ":00" + end + " möglich.",
            "Lieferung zwischen " + number(low) + " und " + number(high) + " uhr möglich.", "\u2013");
    const std::string minutesWritten = (minutes < 10 ? "0" : "") + std::to_string(minutes);
    t.check("between",
            "Zwischen " + lowWritten + ":" + minutesWritten + dash + std::to_string(high) + ":00 Uhr, bitte.",
            "Zwischen " + (low == 1 ? std::string("ein") : number(low)) + " uhr " + number(minutes) + " und " +
                number(high) + " uhr, bitte.",
            "\u2013");
    t.check("range", "Geöffnet von " + lowWritten + ":00" + dash + std::to_string(high) + ":00 Uhr.",
            "Geöffnet von " + (low == 1 ? std::string("ein") : number(low)) + " uhr bis " + number(high) + " uhr.",
            "\u2013");
  }
  t.check("between", "Es wiegt zwischen 1,5–2 kg.", "Es wiegt zwischen eins komma fünf und zwei kilogramm.");
  t.check("kept", "Zwischen 8 und 12 Uhr geöffnet.", "Zwischen acht und zwölf uhr geöffnet.");
  // A range of years keeps its years' reading.
  EXPECT_NE(de::normalize("Zwischen 1990–2000 stieg er.").find("neunzehn hundert neunzig"), std::string::npos);
}

// One after a verb of amounting, getting or measuring is its object in the accusative too:
// "beträgt einen euro", "macht einen euro", "misst einen meter"; a neuter unit keeps "ein".
TEST(GermanGrammars, OneAfterAVerbOfAmounting) {
  SignTally t;
  const char* verbs[] = {"beträgt", "betrug", "macht", "bekommt", "erhält", "verdient", "kassiert", "gibt"};
  const std::vector<std::pair<std::string, std::string>> amounts = {{"1 €", "einen euro"},
                                                                    {"1,50 €", "einen euro fünfzig cent"},
                                                                    {"1 Euro", "einen euro"},
                                                                    {"€ 1,20", "einen euro zwanzig cent"}};
  for (size_t i = 0; i < 8; ++i) {
    const auto& [amount, said] = amounts[i % amounts.size()];
    t.check("money", std::string("Die Gebühr ") + verbs[i] + " " + amount + " pro Tag.",
            std::string("Die Gebühr ") + verbs[i] + " " + said + " pro Tag.");
    t.check("money", std::string("Die Gebühr ") + verbs[i] + " nur " + amount + ".",
            std::string("Die Gebühr ") + verbs[i] + " nur " + said + ".");
    t.check("kept", std::string("Die Gebühr ") + verbs[i] + " 2 €.",
            std::string("Die Gebühr ") + verbs[i] + " zwei euro.");
  }
  // A cent alone agrees as a euro does.
  for (const std::string cent : {"1 Cent", "1 ct", "1 cent"}) {
    t.check("cent", "Das ging mit nur " + cent + " los.", "Das ging mit nur einem cent los.");
    t.check("cent", "Für " + cent + " gibt es nichts.", "Für einen cent gibt es nichts.");
    t.check("cent", "Der Aufpreis beträgt " + cent + ".", "Der Aufpreis beträgt einen cent.");
    t.check("kept", "Es sind " + cent + ".", "Es sind ein cent.");
  }
  t.check("kept", "Mit 1,01 € geht es.", "Mit einem euro ein cent geht es.");
  // One of a feminine scale takes the dative's "einer", the accusative keeps "eine".
  for (const auto& [scale, said] : std::vector<std::pair<std::string, std::string>>{
           {"1 Mio. €", "million euro"}, {"1 Mrd. €", "milliarde euro"}, {"1 Million Euro", "million euro"}}) {
    t.check("scale", "Ein Umsatz von über " + scale + " wurde erzielt.",
            "Ein Umsatz von über einer " + said + " wurde erzielt.");
    t.check("scale", "Das kostet " + scale + ".", "Das kostet eine " + said + ".");
  }
  t.check("measure", "Das Brett misst 1 m.", "Das Brett misst einen meter.");
  t.check("measure", "Das Paket wiegt 1 kg.", "Das Paket wiegt ein kilogramm.");
  t.check("measure", "Der Tank misst 1 l.", "Der Tank misst einen liter.");
}

// A fraction before a scale is read as a part of one ("1/2 Mio. €" eine halbe million euro, "1/2
// Tsd. €" ein halbes tausend euro); a range of one scale with one currency sign, before or after
// it, reads both sides as numbers ("€ 1,5–2 Mio." eins komma fünf bis zwei millionen euro); an
// amount per a noun says "pro", the noun as written.
TEST(GermanGrammars, FractionsAndRangesOfAScale) {
  SignTally t;
  testing::CasePicker pick{2512};
  const std::vector<std::pair<std::string, std::string>> scales = {
      {"Mio.", "million"}, {"Mrd.", "milliarde"}, {"Million", "million"}, {"Milliarde", "milliarde"}};
  const std::vector<std::pair<std::string, std::string>> fractions = {{"1/2", "eine halbe"},
                                                                      {"3/4", "drei viertel"},
                                                                      {"1/4", "eine viertel"},
                                                                      {"2/3", "zwei drittel"},
                                                                      {"1/3", "eine drittel"}};
  for (const auto& [scale, said] : scales) {
    for (const auto& [fraction, part] : fractions) {
      t.check("fraction", "Rund " + fraction + " " + scale + " € fließen.",
              "Rund " + part + " " + said + " euro fließen.", "/€");
      t.check("fraction", "Es fehlen " + fraction + " " + scale + " Euro.", "Es fehlen " + part + " " + said + " Euro.",
              "/");
    }
  }
  // After a preposition of the dative one part of a scale is "einer" ("einem" for a thousand);
  // more parts keep their words, and "für" keeps the accusative's "eine".
  for (const char* preposition : {"Mit", "Von", "Bei", "Nach", "Aus", "Seit"}) {
    const auto& [scale, said] = scales[pick(0, int(scales.size()) - 1)];
    const std::string unit = pick(0, 1) ? " €" : " Euro";
    const std::string noun = pick(0, 1) ? " Besuchern" : " Fahrgästen";
    t.check("dative", std::string(preposition) + " 1/2 " + scale + unit + " geht es.",
            std::string(preposition) + " einer halben " + said + " euro geht es.", "/€");
    t.check("dative", std::string(preposition) + " 1/4 " + scale + noun + ".",
            std::string(preposition) + " einer viertel " + said + noun + ".", "/");
    t.check("dative", std::string(preposition) + " 1 " + scale + noun + ".",
            std::string(preposition) + " einer " + said + noun + ".", "/");
    t.check("dative", std::string(preposition) + " 3/4 " + scale + noun + ".",
            std::string(preposition) + " drei viertel " + said + noun + ".", "/");
    t.check("dative", std::string(preposition) + " 1/2 Tsd." + unit + " geht es.",
            std::string(preposition) + " einem halben tausend euro geht es.", "/€");
  }
  t.check("accusative", "Für 1/2 Mio. € kauft man viel.", "Für eine halbe million euro kauft man viel.", "/€");
  // A thousand is neuter: its half is "ein halbes".
  for (const char* scale : {"Tsd.", "Tausend"}) {
    for (const auto& [fraction, part] : fractions) {
      const std::string said = fraction == "1/2"            ? "ein halbes"
                               : fraction.starts_with("1/") ? "ein" + part.substr(4)
                                                            : part;
      t.check("thousand", "Rund " + fraction + " " + scale + " € fließen.", "Rund " + said + " tausend euro fließen.",
              "/€");
    }
  }
  const auto side = [&](bool decimal) {
    const int whole = pick(1, 99);
    return decimal ? std::make_pair(std::to_string(whole) + ",5", number(whole) + "kommafünf")
                   : std::make_pair(std::to_string(whole), number(whole));
  };
  for (int i = 0; i < 12; ++i) {
    const auto [from, fromSaid] = side(i % 3 == 0);
    const auto [to, toSaid] = side(false);
    const std::string& scale = i % 2 ? "Mio." : "Mrd.";
    const std::string many = i % 2 ? "millionen" : "milliarden";
    const std::string dash = i % 4 < 2 ? "–" : " - ";
    t.check("range", "Kosten: € " + from + dash + to + " " + scale + " bis Ende.",
            "Kosten: " + fromSaid + " bis " + toSaid + " " + many + " euro bis Ende.", "€–");
    t.check("range", "Kosten: " + from + dash + to + " " + scale + " € bis Ende.",
            "Kosten: " + fromSaid + " bis " + toSaid + " " + many + " euro bis Ende.", "€–");
  }
  // A noun written out keeps its capital, the spans of the calendar too.
  for (const char* noun : {"Besuch", "Kurs", "Termin", "Behandlung", "Teilnehmer", "Einheit", "Stunde", "Nacht",
                           "Monat", "Jahr", "Tag", "Woche", "Minute", "Person", "Stück"}) {
    const int amount = pick(2, 999);
    t.check("per", "Es kostet " + std::to_string(amount) + " €/" + noun + ".",
            "Es kostet " + number(amount) + " euro pro " + noun + ".", "/€");
  }
  // A plain amount and a sign before the cents keep their readings.
  t.check("money", "€ 1,50 bitte.", "ein euro fünfzig cent bitte.");
  t.check("money", "2 Mio. € fehlen.", "zwei millionen euro fehlen.");
}

// A plus standing apart before an amount or a number is said "plus", as is one glued between two
// single capitals ("P+R"); grades, "C++" and a plus glued into a word keep theirs.
TEST(GermanGrammars, PlusBeforeANumberAndBetweenCapitals) {
  SignTally t;
  testing::CasePicker pick{347};
  const std::vector<std::pair<std::string, std::string>> heads = {
      {"Video und Fotos", "Video und Fotos"}, {"Grundpreis", "Grundpreis"}, {"Eintritt frei", "Eintritt frei"}};
  const std::vector<std::pair<std::string, std::string>> units = {
      {" €", " euro"}, {" %", " prozent"}, {" Getränke", " Getränke"}, {" kg", " kilogramm"}};
  for (int i = 0; i < 16; ++i) {
    const auto& [head, headSaid] = heads[static_cast<size_t>(i) % heads.size()];
    const auto& [unit, unitSaid] = units[static_cast<size_t>(i) % units.size()];
    const int v = pick(2, 999);
    const std::string end = i % 2 ? "" : " gratis.";
    t.check("plus", head + " + " + std::to_string(v) + unit + end, headSaid + " plus " + number(v) + unitSaid + end,
            "+");
    const char a = static_cast<char>('A' + pick(0, 25)), b = static_cast<char>('A' + pick(0, 25));
    const std::string pair = std::string(1, a) + "+" + std::string(1, b);
    const std::string pairSaid = std::string(1, a) + " plus " + std::string(1, b);
    t.check("capitals", "Parken am " + pair + " am Flughafen.", "Parken am " + pairSaid + " am Flughafen.", "+");
    t.check("capitals", "Zum " + pair + "-Parkplatz geht es hier.", "Zum " + pairSaid + "-Parkplatz geht es hier.",
            "+");
  }
  for (const auto& [written, said] : std::vector<std::pair<std::string, std::string>>{
           {"Er hat die Note 3+ bekommen.", "Er hat die Note drei plus bekommen."},
           {"Wir programmieren in C++ und Java.", "Wir programmieren in C++ und Java."},
           {"Das P+Rad ist neu.", "Das P+Rad ist neu."},
           {"Alter 18+ erforderlich.", "Alter achtzehn plus erforderlich."}}) {
    t.check("kept", written, said);
  }
}

// A currency's sign inside a hyphened compound is its name ("hundert-euro-Gutschein"), and an amount
// before a slash glued to a word in small letters is read with its currency, the slash and the word
// kept; rates after the slash stay "pro".
TEST(GermanGrammars, CurrencySignsInCompoundsAndBeforeASlash) {
  SignTally t;
  testing::CasePicker pick{353};
  const std::vector<std::pair<std::string, std::string>> signs = {{"€", "euro"}, {"$", "dollar"}, {"£", "pfund"}};
  const std::vector<std::string> nouns = {"Gutschein", "Schein", "Note", "Prämie", "Ticket"};
  const std::vector<std::string> words = {"ermäßigt", "erm.", "mit", "abends"};
  for (int i = 0; i < 18; ++i) {
    const auto& [sign, said] = signs[static_cast<size_t>(i) % signs.size()];
    const std::string& noun = nouns[static_cast<size_t>(i) % nouns.size()];
    const int v = pick(2, 999), low = pick(2, 99), high = pick(100, 999);
    t.check("compound", "Der " + std::to_string(v) + "-" + sign + "-" + noun + " gilt.",
            "Der " + number(v) + "-" + said + "-" + noun + " gilt.", sign);
    t.check("compound", "Ein " + std::to_string(low) + "–" + std::to_string(high) + "-" + sign + "-" + noun + ".",
            "Ein " + number(low) + " bis " + number(high) + "-" + said + "-" + noun + ".", sign);
    const std::string& word = words[static_cast<size_t>(i) % words.size()];
    t.check("slash", "Karten " + std::to_string(high) + " €/" + word + " " + std::to_string(low) + " €",
            "Karten " + number(high) + " euro/" + word + " " + number(low) + " euro", "€");
    t.check("rate", "Miete " + std::to_string(high) + " €/Monat.", "Miete " + number(high) + " euro pro Monat.", "€/");
  }
  t.check("compound", "Ein 1-€-Artikel.", "Ein ein-euro-Artikel.", "€");
}

// A place as the predicate of a plural subject takes the plural's ending ("sind jetzt zweite in der
// Liga", "Wir wurden zweite."); "Er wurde 2." zweiter; dates, "am 2." and a count after "sind" at
// the sentence's end keep their readings.
TEST(GermanGrammars, PlacesAsPredicatesOfPluralSubjects) {
  SignTally t;
  testing::CasePicker pick{359};
  const std::vector<std::string> subjects = {"Unsere Damen", "Wir", "Die Jungs", "Beide Teams", "Sie"};
  const std::vector<std::string> being = {"sind", "waren", "bleiben"};
  const std::vector<std::string> adverbs = {"", "jetzt ", "aktuell ", "erneut ", "zurzeit "};
  const std::vector<std::string> becoming = {"wurden", "werden"};
  for (int i = 0; i < 20; ++i) {
    const std::string& subject = subjects[static_cast<size_t>(i) % subjects.size()];
    const std::string& adverb = adverbs[static_cast<size_t>(i) % adverbs.size()];
    const int place = pick(1, 20);
    const std::string p = std::to_string(place), plural = ordinal(place, "%spellout-ordinal");
    t.check(
        "plural",
        subject + " " + being[static_cast<size_t>(i) % being.size()] + " " + adverb + p + ". in der Bezirksliga.",
        subject + " " + being[static_cast<size_t>(i) % being.size()] + " " + adverb + plural + " in der Bezirksliga.");
    const std::string& verb = becoming[static_cast<size_t>(i) % becoming.size()];
    t.check("plural", "Am Ende " + verb + " wir " + adverb + p + ".",
            "Am Ende " + verb + " wir " + adverb + plural + ".");
    t.check("plural", subject + " " + verb + " " + p + "., dann kam Regen.",
            subject + " " + verb + " " + plural + ", dann kam Regen.");
    t.check("singular", "Er wurde " + adverb + p + ".", "Er wurde " + adverb + plural + "r.");
    t.check("kept", subject + " " + verb + " am " + p + ". Mai geehrt.",
            subject + " " + verb + " am " + ordinal(place, "%spellout-ordinal") + "n mai geehrt.");
  }
  for (const auto& [written, said] : std::vector<std::pair<std::string, std::string>>{
           {"Am Ende sind wir 4.", "Am Ende sind wir vier."},
           {"Er ist 2. in der Liga.", "Er ist zweiter in der Liga."},
           {"Die Kinder sind am 2. dran.", "Die Kinder sind am zweiten dran."}}) {
    t.check("kept", written, said);
  }
}

// A file's number in groups joined by points after its word is said digit by digit, the points
// silent; amounts, dates and versions elsewhere keep their readings.
TEST(GermanGrammars, FileNumbersInDottedGroups) {
  SignTally t;
  testing::CasePicker pick{367};
  const std::vector<std::pair<std::string, std::string>> words = {
      {"Az.", "aktenzeichen"}, {"Aktenzeichen", "Aktenzeichen"}, {"Geschäftszeichen", "Geschäftszeichen"}};
  for (int i = 0; i < 18; ++i) {
    const auto& [word, said] = words[static_cast<size_t>(i) % words.size()];
    std::string written, spoken;
    for (int g = pick(2, 5); g > 0; --g) {
      const int size = pick(1, 4);
      written += written.empty() ? "" : ".";
      for (int k = 0; k < size; ++k) {
        const int d = pick(0, 9);
        written += static_cast<char>('0' + d);
        spoken += (spoken.empty() ? "" : " ") + kDigits[static_cast<size_t>(d)];
      }
    }
    t.check("file", "Bitte das " + word + " " + written + " angeben.",
            "Bitte das " + said + " " + spoken + " angeben.");
    t.check("file", word + " " + written, said + " " + spoken);
  }
  for (const auto& [written, said] : std::vector<std::pair<std::string, std::string>>{
           {"Kosten 1.500 Euro.", "Kosten ein tausend fünf hundert euro."},
           {"Version 2.3.1 ist da.", "Version zwei punkt drei punkt eins ist da."},
           {"Am 12.03.2024 war es.", "Am zwölften märz zwei tausend vier und zwanzig war es."}}) {
    t.check("kept", written, said);
  }
}

}  // namespace german_signs_test
}  // namespace
}  // namespace normwright::grammar
