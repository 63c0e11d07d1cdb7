#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "normwright/grammar/grammar_set.h"
#include "normwright/grammar/tests/spelled_numbers.h"
#include "normwright/grammar/tests/variant_tally.h"

namespace normwright::grammar {
namespace {
namespace german_abbreviations_test {

const std::vector<std::string> kDigits = {"null", "eins", "zwei", "drei", "vier", "fünf", "sechs", "sieben", "acht", "neun"};

std::string number(int64_t v) { return testing::squashed(testing::spelledByIcu("de", v, "%spellout-numbering")); }
std::string digits(const std::string& written) { return testing::digitsSaid(written, kDigits); }
std::string drawn(testing::CasePicker& pick, int least, int most, bool zeroFirst = false) {
  std::string out = zeroFirst ? "0" : std::to_string(pick(1, 9));
  const int count = pick(least, most);
  while (static_cast<int>(out.size()) < count) out += static_cast<char>('0' + pick(0, 9));
  return out;
}

// Codes and numbers whose marks are no range and no thousands group: a switchboard's number with
// its extension after a hyphen, a build's code with points. Beside them the ranges and amounts
// of the same marks.
TEST(GermanGrammars, ExtensionsAndDottedCodes) {
  testing::VariantTally tally("de");
  testing::CasePicker pick{151};
  const auto check = [&](const char* cls, const std::string& written, const std::string& want) {
    tally.check(cls, written, de::normalize(written), want);
  };
  for (int i = 0; i < 24; ++i) {
    const std::string area = drawn(pick, 3, 6, true), line = drawn(pick, 2, 6), extension = i % 3 ? "0" : drawn(pick, 1, 4);
    check("extension", "Rufen Sie " + area + " " + line + "-" + extension + " an.",
          "Rufen Sie " + digits(area) + " " + digits(line) + " " + digits(extension) + " an.");
    // Without an area code a number and a hyphen stay a range.
    const int from = pick(2, 40), to = from + pick(1, 40);
    check("range", "Es kamen " + std::to_string(from) + "-" + std::to_string(to) + " Leute.",
          "Es kamen " + number(from) + " bis " + number(to) + " Leute.");
  }
  const std::vector<std::string> prefixes = {"UP1A", "TQ3A", "SP2A", "AP1A", "QKQ1", "RKQ1"};
  for (int i = 0; i < 18; ++i) {
    const std::string& prefix = prefixes[static_cast<size_t>(i) % prefixes.size()];
    const std::string date = drawn(pick, 6, 6), serial = drawn(pick, 3, 3, i % 2 == 0);
    std::string said;
    for (const char c : prefix) said += (c >= '0' && c <= '9' ? digits(std::string(1, c)) : std::string(1, c)) + " ";
    check("build", "Build " + prefix + "." + date + "." + serial + " ist da.",
          "Build " + said + "punkt " + digits(date) + " punkt " + digits(serial) + " ist da.");
    // Groups of three after a currency's letters are thousands.
    const int thousands = pick(2, 999);
    check("amount", "Es kostet CHF" + std::to_string(thousands) + ".000 im Jahr.",
          "Es kostet " + number(thousands * 1000) + " franken im Jahr.");
  }
}

// An account's number (two capitals, two check digits, groups of four) is said character by
// character, wherever it stands.
TEST(GermanGrammars, AccountNumbersCharacterByCharacter) {
  testing::VariantTally tally("de");
  testing::CasePicker pick{202};
  const char* countries[] = {"DE", "AT", "CH", "NL", "FR", "LU"};
  for (int i = 0; i < 18; ++i) {
    std::string written = std::string(countries[i % 6]) + drawn(pick, 2, 2, i % 2 == 0), said;
    const int groups = pick(3, 5);
    for (int g = 0; g < groups; ++g) written += " " + drawn(pick, 4, 4, g % 2 == 1);
    if (i % 3 == 0) written += " " + drawn(pick, 2, 2);
    for (const char c : written) {
      if (c == ' ') continue;
      said += (said.empty() ? "" : " ") + (c >= 'A' && c <= 'Z' ? std::string(1, c) : digits(std::string(1, c)));
    }
    const std::string text = (i % 2 ? "IBAN: " : "Bitte auf ") + written + " überweisen.";
    tally.check("account", text, de::normalize(text), (i % 2 ? "IBAN: " : "Bitte auf ") + said + " überweisen.");
  }
}

// Abbreviations with a period after a number are counts and spans ("15 J.", "220 Pers.", "3 Wo."),
// never a unit's symbol; timber's and percentage points' units; a rate per any unit.
TEST(GermanGrammars, CountsAndUnitsAbbreviated) {
  testing::VariantTally tally("de");
  testing::CasePicker pick{152};
  const auto check = [&](const char* cls, const std::string& written, const std::string& want) {
    tally.check(cls, written, de::normalize(written), want);
  };
  const std::vector<std::string> after = {"zahlen", "frei", "haben", "gilt", "erhalten"};
  for (int i = 0; i < 20; ++i) {
    const int age = pick(2, 99);
    const std::string& verb = after[static_cast<size_t>(i) % after.size()];
    check("years", "Kinder bis " + std::to_string(age) + " J. " + verb + " weniger.",
          "Kinder bis " + number(age) + " jahre " + verb + " weniger.");
    // After a preposition of ages in the dative, also where the period ends the sentence.
    check("years", "Kinder unter " + std::to_string(age) + " J., Erwachsene nicht.",
          "Kinder unter " + number(age) + " jahren, Erwachsene nicht.");
    check("years", "Eintritt ab " + std::to_string(age) + " J.", "Eintritt ab " + number(age) + " jahren.");
    // Joule's symbol without a period, or where the period ends the sentence.
    check("joule", "Es sind " + std::to_string(age) + " J und mehr.", "Es sind " + number(age) + " joule und mehr.");
    check("joule", "Die Energie beträgt " + std::to_string(age) + " J.", "Die Energie beträgt " + number(age) + " joule.");
  }
  // International units written with points, also where the last ends the sentence.
  for (int i = 0; i < 12; ++i) {
    const int amount = i % 4 == 0 ? 1 : pick(2, 5000);
    const std::string said = amount == 1 ? "eine internationale einheit" : number(amount) + " internationale einheiten";
    check("unit", "Täglich " + std::to_string(amount) + " I.E. Vitamin D.", "Täglich " + said + " Vitamin D.");
    check("unit", "Die Dosis beträgt " + std::to_string(amount) + " I.E.", "Die Dosis beträgt " + said + ".");
  }
  // Black and white in either case; other letters around a slash stay as written.
  for (const auto& [written, said] : std::vector<std::pair<std::string, std::string>>{
           {"Ein Foto in s/w.", "Ein Foto in schwarz weiß."},
           {"Der Film ist S/W gedreht.", "Der Film ist schwarz weiß gedreht."},
           {"Größen s/m/l.", "Größen s/m/l."}}) {
    check("abbreviation", written, said);
  }
  const std::vector<std::tuple<std::string, std::string, std::string>> units = {
      {"Pers.", "person", "personen"}, {"Stk.", "stück", "stück"},   {"Wo.", "woche", "wochen"},
      {"Mon.", "monat", "monate"},     {"Pp.", "prozentpunkt", "prozentpunkte"},
      {"lfm", "laufender meter", "laufende meter"}, {"Fm", "festmeter", "festmeter"}, {"Rm", "raummeter", "raummeter"},
      {"Bft", "beaufort", "beaufort"}, {"Hm", "höhenmeter", "höhenmeter"}, {"dt", "dezitonne", "dezitonnen"},
      {"%-Punkte", "prozentpunkt", "prozentpunkte"}, {"MA", "mitarbeiter", "mitarbeiter"}};
  for (int i = 0; i < 32; ++i) {
    const auto& [unit, one, many] = units[static_cast<size_t>(i) % units.size()];
    const int count = pick(2, 999);
    check("unit", "Geplant sind " + std::to_string(count) + " " + unit + " im Ganzen.",
          "Geplant sind " + number(count) + " " + many + " im Ganzen.");
    check("unit", "Geplant ist " + std::to_string(count) + "," + std::to_string(i % 9 + 1) + " " + unit + " im Ganzen.",
          "Geplant ist " + number(count) + " komma " + number(i % 9 + 1) + " " + many + " im Ganzen.");
    const int euros = pick(2, 999);
    // (No rate per a percentage.)
    if (unit.find('%') == std::string::npos) {
      // (After "pro" the running metre's adjective is in the accusative.)
      const std::string per = unit == "lfm" ? "laufenden meter" : one;
      check("rate", "Es bringt " + std::to_string(euros) + " €/" + unit + " netto.",
            "Es bringt " + number(euros) + " euro pro " + per + " netto.");
    }
  }
  for (const auto& [written, said] : std::vector<std::pair<std::string, std::string>>{
           {"Für 1 Pers. reicht es.", "Für eine person reicht es."},
           {"Kinder unter 1 J. frei.", "Kinder unter einem jahr frei."},
           {"Pacht 450 €/ha.", "Pacht vier hundert fünfzig euro pro hektar."},
           {"Es kostet 8 € pro Pers.", "Es kostet acht euro pro person."},
           {"Beitrag 5 €/Mt. für alle.", "Beitrag fünf euro pro monat für alle."},
           {"Leasing ab 199 €/mtl. für alle.", "Leasing ab ein hundert neun und neunzig euro monatlich für alle."},
           {"Beitrag 5 € pro Mt. für alle.", "Beitrag fünf euro pro monat für alle."},
           // A rate's abbreviation may end the sentence with its period.
           {"Der Beitrag ist 5 €/Mt.", "Der Beitrag ist fünf euro pro monat."},
           {"Neue Bremsbeläge, ca. 2 Std. Arbeit à 78 €/Std.",
            "Neue Bremsbeläge, circa zwei stunden Arbeit à acht und siebzig euro pro stunde."},
           {"Die Stunde kostet 25 €/Std. Danach wird es billiger.",
            "Die Stunde kostet fünf und zwanzig euro pro stunde. Danach wird es billiger."},
           {"Es kostet 8 €/Pers.", "Es kostet acht euro pro person."},
           {"Gebucht für 4 Pers.", "Gebucht für vier personen."},
           // A unit's letters that begin a longer name stay letters.
           {"Er hat 24 MP3-Dateien.", "Er hat vier und zwanzig MP drei-Dateien."},
           {"Es gab 24 MPs im Saal.", "Es gab vier und zwanzig MPs im Saal."},
           {"Es gab 12 daNs.", "Es gab zwölf daNs."},
           {"Er hat 3 MA-Kurse und 2 MAs.", "Er hat drei MA-Kurse und zwei MAs."},
           {"Es liefert 500 mA.", "Es liefert fünf hundert milliampere."}}) {
    check("kept", written, said);
  }
}

// Signs and letters that stand for words by their place: an abbreviated weekday before its hours,
// points of the compass in a range or after "aus", a position in degrees and minutes, a formula's
// subscripts, the diameter's sign before a length, abbreviations of several words spaced.
TEST(GermanGrammars, SignsAndLettersByTheirPlace) {
  testing::VariantTally tally("de");
  testing::CasePicker pick{153};
  const auto check = [&](const char* cls, const std::string& written, const std::string& want) {
    tally.check(cls, written, de::normalize(written), want);
  };
  const std::vector<std::pair<std::string, std::string>> days = {
      {"Mo", "montag"}, {"Di", "dienstag"}, {"Mi", "mittwoch"}, {"Do", "donnerstag"},
      {"Fr", "freitag"}, {"Sa", "samstag"}, {"So", "sonntag"}};
  for (int i = 0; i < 28; ++i) {
    const auto& [day, said] = days[static_cast<size_t>(i) % days.size()];
    // ("Fr." before a number is as often the Swiss franc's sign.)
    const std::string dot = i % 4 == 1 && day != "Fr" ? "." : "";
    const int open = pick(6, 11), close = pick(12, 22);
    check("weekday", "Geöffnet " + day + dot + " " + std::to_string(open) + "–" + std::to_string(close) + " Uhr.",
          "Geöffnet " + said + " " + number(open) + " bis " + number(close) + " uhr.");
    check("weekday", "Geöffnet " + day + dot + " bis " + std::to_string(close) + " Uhr.",
          "Geöffnet " + said + " bis " + number(close) + " uhr.");
  }
  // "So" and "Do" before a word stay words.
  for (const std::string text : {"So war das nicht.", "Do it yourself.", "Sa ist kein Wort.", "So geht es weiter."}) {
    check("weekday", text, text);
  }
  const std::vector<std::pair<std::string, std::string>> points = {
      {"N", "nord"}, {"NO", "nordost"}, {"O", "ost"}, {"SO", "südost"}, {"S", "süd"},
      {"SW", "südwest"}, {"W", "west"}, {"NW", "nordwest"}, {"NNO", "nordnordost"}, {"WSW", "westsüdwest"}};
  for (int i = 0; i < 20; ++i) {
    const auto& [from, fromSaid] = points[static_cast<size_t>(i) % points.size()];
    const auto& [to, toSaid] = points[static_cast<size_t>(i * 3 + 1) % points.size()];
    check("compass", "Hänge der Expositionen " + from + " bis " + to + " sind gefährlich.",
          "Hänge der Expositionen " + fromSaid + " bis " + toSaid + " sind gefährlich.");
    check("compass", "Der Wind kommt aus " + from + ", später mehr.", "Der Wind kommt aus " + fromSaid + ", später mehr.");
    const int degrees = pick(0, 179), minutes = pick(0, 59), tenth = pick(1, 9);
    const std::string written = (i % 2 ? std::string(degrees < 10 ? "00" : degrees < 100 ? "0" : "") : "") + std::to_string(degrees);
    const char* side[][2] = {{"N", "nord"}, {"S", "süd"}, {"E", "ost"}, {"W", "west"}, {"O", "ost"}};
    check("position", "Position " + written + "°" + std::to_string(minutes) + "," + std::to_string(tenth) + (i % 3 ? "' " : "′") +
                          side[i % 5][0] + " erreicht.",
          "Position " + number(degrees) + " grad " + number(minutes) + " komma " + number(tenth) + " minuten " + side[i % 5][1] +
              " erreicht.");
  }
  // A letter alone is no point of the compass, nor are the letters that begin a word.
  check("compass", "Das N steht für Nord.", "Das N steht für Nord.");
  for (const auto& [point, said] : points) {
    for (const std::string rest : {"iche", "uropa", "orden", "TEIN"}) {
      check("compass", "Der Tisch aus " + point + rest + " bleibt.", "Der Tisch aus " + point + rest + " bleibt.");
      check("compass", "Hänge von " + point + " bis " + point + rest + ".", "Hänge von " + point + " bis " + point + rest + ".");
    }
  }
  // Nor is an element's symbol or a formula the start of a longer word.
  check("element", "Mit 82 % Argon und 18 % Cr.", "Mit zwei und achtzig prozent Argon und achtzehn prozent chrom.");
  check("formula", "Das CO₂e bleibt.", "Das CO₂e bleibt.");
  for (int i = 0; i < 12; ++i) {
    const int count = pick(2, 12);
    const char* sub[] = {"₀", "₁", "₂", "₃", "₄", "₅", "₆", "₇", "₈", "₉"};
    std::string written;
    for (const char c : std::to_string(count)) written += sub[c - '0'];
    check("formula", "Der Anteil an CO" + written + " steigt.", "Der Anteil an CO " + number(count) + " steigt.");
    check("formula", "Etwas C" + written + "H" + written + "O ist drin.",
          "Etwas C " + number(count) + " H " + number(count) + " O ist drin.");
    // A formula that begins a compound keeps the compound's words and hyphens.
    const char* heads[] = {"Emissionen", "neutral", "Bilanz", "Gehalt-Messung"};
    check("formula", "Die CO" + written + "-" + heads[i % 4] + " sinkt.", "Die CO " + number(count) + "-" + heads[i % 4] + " sinkt.");
    const int size = pick(2, 400);
    const char* lengths[][2] = {{"mm", "millimeter"}, {"cm", "zentimeter"}, {"m", "meter"}};
    check("diameter", "Rohre mit Ø " + std::to_string(size) + " " + lengths[i % 3][0] + " passen.",
          "Rohre mit durchmesser " + number(size) + " " + lengths[i % 3][1] + " passen.");
  }
  for (const auto& [written, said] : std::vector<std::pair<std::string, std::string>>{
           {"Das gilt v. a. hier.", "Das gilt vor allem hier."},
           {"Das gilt i. d. R. auch u. U. hier.", "Das gilt in der regel auch unter umständen hier."},
           {"Es sind rd. 40 Leute.", "Es sind rund vierzig Leute."},
           {"Im Ø kamen viele.", "Im durchschnitt kamen viele."},
           {"Preise: Erw. 12 €, erm. 6 €.", "Preise: erwachsene zwölf euro, ermäßigt sechs euro."},
           {"Führungen tgl. um 11 Uhr.", "Führungen täglich um elf uhr."},
           {"Die Whg. hat 3 Zi. und ein Bad.", "Die wohnung hat drei zimmer und ein Bad."},
           {"Bücher, Spiele u. v. m.", "Bücher, Spiele und vieles mehr."},
           {"Zweimal tägl. füttern.", "Zweimal täglich füttern."},
           {"Siehe Rn. 12 i. V. m. dem Urt. hier.", "Siehe randnummer zwölf in verbindung mit dem urteil hier."},
           {"Maria Schmidt, geb. Müller, kam.", "Maria Schmidt, geborene Müller, kam."}}) {
    check("abbreviation", written, said);
  }
  // A gas's or an alloy's share names its element; a symbol alone stays as written.
  const std::vector<std::pair<std::string, std::string>> elements = {
      {"Ar", "argon"}, {"He", "helium"}, {"Cr", "chrom"}, {"Ni", "nickel"}, {"Mo", "molybdän"}, {"Si", "silizium"}};
  for (int i = 0; i < 12; ++i) {
    const auto& [symbol, said] = elements[static_cast<size_t>(i) % elements.size()];
    const int share = pick(2, 99);
    check("element", "Es enthält " + std::to_string(share) + " % " + symbol + ", sonst nichts.",
          "Es enthält " + number(share) + " prozent " + said + ", sonst nichts.");
  }
  check("element", "Am Mo ist zu.", "Am Mo ist zu.");
  check("element", "Es sind 20 % C-Teile.", "Es sind zwanzig prozent C-Teile.");
}

// Abbreviated weekdays in opening hours: "Fr." before hours is Friday, before an amount the franc;
// lists of days; the days alone where the word or the title they also spell cannot stand.
TEST(GermanGrammars, WeekdaysOfOpeningHours) {
  testing::VariantTally tally("de");
  testing::CasePicker pick{167};
  const auto check = [&](const char* cls, const std::string& written, const std::string& want) {
    tally.check(cls, written, de::normalize(written), want);
  };
  const std::vector<std::pair<std::string, std::string>> days = {
      {"Mo", "montag"}, {"Di", "dienstag"}, {"Mi", "mittwoch"}, {"Do", "donnerstag"},
      {"Fr", "freitag"}, {"Sa", "samstag"}, {"So", "sonntag"}};
  const auto two = [](int v) { return (v < 10 ? "0" : "") + std::to_string(v); };
  for (int i = 0; i < 56; ++i) {
    const auto& [day, said] = days[static_cast<size_t>(i) % days.size()];
    const auto& [other, otherSaid] = days[static_cast<size_t>(i * 3 + 2) % days.size()];
    const std::string dot = i % 2 ? "." : "";
    const int open = pick(6, 11), close = pick(12, 22), minutes = pick(1, 11) * 5;
    const std::string range = number(open) + " bis " + number(close) + " uhr";
    // Every shape of the hours after the day, the day with its period or without.
    const std::vector<std::pair<std::string, std::string>> hours = {
        {std::to_string(open) + "–" + std::to_string(close) + " Uhr", range},
        {std::to_string(open) + " - " + std::to_string(close) + " Uhr", range},
        {std::to_string(open) + " bis " + std::to_string(close) + " Uhr", range},
        {std::to_string(close) + " Uhr", number(close) + " uhr"},
        {std::to_string(open) + ":" + two(minutes) + "–" + std::to_string(close) + ":00",
         number(open) + " uhr " + number(minutes) + " bis " + number(close) + " uhr"},
        {std::to_string(open) + "." + two(minutes) + "–" + std::to_string(close) + " Uhr",
         number(open) + " uhr " + number(minutes) + " bis " + number(close) + " uhr"},
    };
    const auto& [written, hoursSaid] = hours[static_cast<size_t>(i / 7) % hours.size()];
    check("weekday", "Geöffnet " + day + dot + " " + written + ", sonst zu.", "Geöffnet " + said + " " + hoursSaid + ", sonst zu.");
    // A word that begins with the day's letters stays a word.
    const std::string word = day + (i % 3 == 0 ? "nte" : i % 3 == 1 ? "lon" : "mmer");
    check("weekday", "Geöffnet " + word + " " + written + ", sonst zu.", "Geöffnet " + word + " " + hoursSaid + ", sonst zu.");
    check("weekday", "Wir sehen " + word + ". Geschlossen.", "Wir sehen " + word + ". Geschlossen.");
    if (day != other) {
      const char* joins[][2] = {{" und ", " und "}, {" u. ", " und "}, {", ", ", "}, {" oder ", " oder "}};
      const auto& join = joins[i % 4];
      check("weekday", "Sprechzeit " + other + dot + join[0] + day + dot + " " + written + ".",
            "Sprechzeit " + otherSaid + join[1] + said + " " + hoursSaid + ".");
      check("weekday", "Am " + other + "./" + day + ". geschlossen.", "Am " + otherSaid + " und " + said + " geschlossen.");
      check("weekday", other + "." + join[0] + day + ". geschlossen.", otherSaid + join[1] + said + " geschlossen.");
    }
    // After a range of days and a comma, and before a word in small letters, any day alone.
    check("weekday", "Mo.–Fr. " + std::to_string(open) + "–" + std::to_string(close) + " Uhr, " + day + ". geschlossen.",
          "montag bis freitag " + range + ", " + said + " geschlossen.");
    // (Before a capital "Fr." stays the title: "Mo.–Do. offen, Fr. Weber kommt".)
    if (day != "Fr") {
      check("weekday", "Mo.–Do. 8–16 Uhr; " + day + ". Ruhetag.", "montag bis donnerstag acht bis sechzehn uhr; " + said + " Ruhetag.");
    }
    check("weekday", "Wir treffen uns am " + day + ".", "Wir treffen uns am " + said + ".");
    // The franc stays an amount without hours after it; "Fr." before a name stays the title.
    const int francs = pick(2, 400), rappen = pick(1, 19) * 5;
    check("money", "Es kostet Fr. " + std::to_string(francs) + "." + two(rappen) + " am Tag.",
          "Es kostet " + number(francs) + " franken " + number(rappen) + " rappen am Tag.");
    check("money", "Es kostet Fr. " + std::to_string(francs) + ".– am Tag.", "Es kostet " + number(francs) + " franken am Tag.");
    check("money", "Es kostet " + std::to_string(francs) + " Fr. am Tag.", "Es kostet " + number(francs) + " franken am Tag.");
    check("money", "Zwischen Fr. " + std::to_string(open) + "–" + std::to_string(close) + " kostet es.",
          "Zwischen " + number(open) + " franken bis " + number(close) + " kostet es.");
  }
  for (const auto& [name, said] : std::vector<std::pair<std::string, std::string>>{
           {"Fr. Müller", "frau Müller"}, {"Fr. von Arnim", "frau von Arnim"}, {"Fr. und Hr. Weber", "frau und herr Weber"},
           {"Fr. Dr. Lang", "frau doktor Lang"}}) {
    check("title", "Heute kommt " + name + " vorbei.", "Heute kommt " + said + " vorbei.");
    check("title", "Mo.–Do. offen, " + name + " kommt.", "montag bis donnerstag offen, " + said + " kommt.");
  }
  // "so" and "do" at a sentence's end and before a capital stay words; "pro Mo." is per month.
  for (const std::string text : {"Das ist so. Dann gehen wir.", "So. Jetzt geht es los.", "So war das nicht."}) {
    check("weekday", text, text);
  }
  check("weekday", "Die Miete ist 500 € pro Mo. warm.", "Die Miete ist fünf hundert euro pro monat warm.");
  // After "um" or "gegen" a dotted hour and minutes are a time, also without "Uhr"; before a
  // currency the amount, after "am" the date.
  for (int i = 0; i < 16; ++i) {
    const int hour = pick(0, 23), minutes = pick(1, 59);
    const std::string written = std::to_string(hour) + "." + two(minutes);
    const std::string said = (hour == 1 ? std::string("ein") : number(hour)) + " uhr " + number(minutes);
    const std::string word = i % 2 ? "gegen" : "um";
    check("time", "Wir kommen " + word + " " + written + " ins Büro.", "Wir kommen " + word + " " + said + " ins Büro.");
    check("time", "Wir kommen " + word + " " + written + ".", "Wir kommen " + word + " " + said + ".");
    check("time", "Wir kommen " + word + " " + written + " Uhr.", "Wir kommen " + word + " " + said + ".");
  }
  check("money", "Der Preis stieg um 2.50 Euro.", "Der Preis stieg um zwei euro fünfzig cent.");
  check("date", "Wir kommen am 8.05. ins Büro.", "Wir kommen am achten mai ins Büro.");
  // The days read keep the spaces after them (the periods they drop are no longer there to pair).
  EXPECT_EQ(de::normalize("Mo.–Sa. 8–18 Uhr, So. und Fr. geschlossen."),
            "montag bis samstag acht bis achtzehn uhr, sonntag und freitag geschlossen.");
  EXPECT_EQ(de::normalize("Mo.–Fr. offen, Do. geschlossen."), "montag bis freitag offen, donnerstag geschlossen.");
}

// Signs and slashes by what stands beside them: a sign comparing the number after it, a plus
// between measures, a measure per a noun and a noun per a unit, a network's address with its
// prefix; and an abbreviation whose period ends the text keeps it as the sentence's.
TEST(GermanGrammars, ComparisonsRatesAndNetworks) {
  testing::VariantTally tally("de");
  testing::CasePicker pick{181};
  const auto check = [&](const char* cls, const std::string& written, const std::string& want) {
    tally.check(cls, written, de::normalize(written), want);
  };
  const char* signs[][2] = {{"<", "kleiner"}, {">", "größer"}, {"≤", "kleiner gleich"}, {"≥", "größer gleich"}, {"≈", "ungefähr"}};
  const char* units[][2] = {{"%", "prozent"}, {"mg/l", "milligramm pro liter"}, {"°C", "grad celsius"}, {"mm", "millimeter"}};
  const char* spans[][3] = {{"Min.", "minuten", "Sek."}, {"Std.", "stunden", "Min."}, {"h", "stunden", "min"}};
  const char* spansSaid[] = {"sekunden", "minuten", "minuten"};
  const char* nouns[] = {"Zug", "Person", "Runde", "Spieler", "Gast"};
  const char* per[][2] = {{"ha", "hektar"}, {"km", "kilometer"}, {"kg", "kilogramm"}, {"h", "stunde"}, {"m²", "quadratmeter"}};
  for (int i = 0; i < 20; ++i) {
    const auto& sign = signs[i % 5];
    const auto& unit = units[i % 4];
    const int whole = pick(2, 99), tenth = pick(1, 9);
    const std::string value = std::to_string(whole) + "," + std::to_string(tenth);
    const std::string said = number(whole) + " komma " + number(tenth);
    check("comparison", "Der Wert ist " + std::string(sign[0]) + " " + value + " " + unit[0] + " geblieben.",
          "Der Wert ist " + std::string(sign[1]) + " " + said + " " + unit[1] + " geblieben.");
    check("comparison", "Der Wert ist " + std::string(sign[0]) + value + " " + unit[0] + " geblieben.",
          "Der Wert ist " + std::string(sign[1]) + " " + said + " " + unit[1] + " geblieben.");
    const auto& span = spans[i % 3];
    const int a = pick(2, 90), b = pick(2, 59);
    const std::string noun = nouns[i % 5];
    check("rate", "Bedenkzeit: " + std::to_string(a) + " " + span[0] + " + " + std::to_string(b) + " " + span[2] + "/" + noun + ", dann Schluss.",
          "Bedenkzeit: " + number(a) + " " + span[1] + " plus " + number(b) + " " + spansSaid[i % 3] + " pro " + noun + ", dann Schluss.");
    const auto& [unitWritten, unitSaid] = per[i % 5];
    const int count = pick(20, 9000);
    check("rate", "Es sind " + std::to_string(count) + " Pflanzen/" + unitWritten + " gesetzt.",
          "Es sind " + number(count) + " Pflanzen pro " + unitSaid + " gesetzt.");
    // A point before one digit and a unit is a decimal's; before three, thousands; before two and
    // "h", minutes.
    const int pointWhole = pick(1, 99), pointTenth = pick(0, 9), hour = pick(10, 23), minute = pick(10, 59);
    check("decimal", "Es sind " + std::to_string(pointWhole) + "." + std::to_string(pointTenth) + " " + unit[0] + " mehr.",
          "Es sind " + (pointWhole == 1 ? std::string("eins") : number(pointWhole)) + " komma " + number(pointTenth) + " " +
              unit[1] + " mehr.");
    check("decimal", "Es sind " + std::to_string(pointWhole) + ".500 kg mehr.",
          "Es sind " + number(pointWhole * 1000 + 500) + " kilogramm mehr.");
    check("decimal", "Beginn " + std::to_string(hour) + "." + std::to_string(minute) + " h im Saal.",
          "Beginn " + number(hour) + " uhr " + number(minute) + " im Saal.");
    const int o1 = pick(1, 255), o2 = pick(0, 255), o3 = pick(0, 255), prefix = pick(8, 32);
    check("network", "Das Netz 10." + std::to_string(o1) + "." + std::to_string(o2) + "." + std::to_string(o3) + "/" +
                         std::to_string(prefix) + " ist intern.",
          "Das Netz zehn punkt " + number(o1) + " punkt " + number(o2) + " punkt " + number(o3) + " slash " + number(prefix) +
              " ist intern.");
  }
  // Words with a slash that are no rate, and a sign between letters.
  check("rate", "Die Lehrer/innen und jede Lehrer/in kommen.", "Die Lehrer/innen und jede Lehrer/in kommen.");
  // Nor is a unit's start the start of a longer word, in either case.
  for (const std::string rest : {"habe", "Hafen", "kmal", "Kamm", "hin"}) {
    check("rate", "Die Pflanzen/" + rest + " bleiben.", "Die Pflanzen/" + rest + " bleiben.");
  }
  check("comparison", "Es gilt a < b hier.", "Es gilt a kleiner b hier.");
  for (const auto& [written, said] : std::vector<std::pair<std::string, std::string>>{
           {"Die Handschrift stammt aus dem 14. Jh.", "Die Handschrift stammt aus dem vierzehnten jahrhundert."},
           {"Er wohnt in der Hauptstr.", "Er wohnt in der hauptstraße."},
           {"Das Haus hat 3 Zi.", "Das Haus hat drei zimmer."},
           {"Geschlossen ist Sa. und So.", "Geschlossen ist samstag und sonntag."},
           {"Das ist Dr. Lang.", "Das ist doktor Lang."}}) {
    check("period", written, said);
  }
}

// "KW" before a number is the calendar week (after one the kilowatt); a number plate after its word
// is spelled out, the same shape elsewhere is left to the other readings; a floor's letters after
// "im", never the start of a longer word.
TEST(GermanGrammars, CalendarWeeksPlatesAndFloors) {
  testing::VariantTally tally("de");
  testing::CasePicker pick{191};
  const auto check = [&](const char* cls, const std::string& written, const std::string& want) {
    tally.check(cls, written, de::normalize(written), want);
  };
  const std::string letters = "ABCDEFGHKLMNPRSTUVWXYZ";
  for (int i = 0; i < 24; ++i) {
    const int week = pick(1, 53), year = pick(2000, 2039), power = pick(2, 400);
    const std::string w = (i % 3 == 2 && week < 10 ? "0" : "") + std::to_string(week);
    check("week", "Lieferung in KW " + w + ", sonst später.", "Lieferung in kalenderwoche " + number(week) + ", sonst später.");
    check("week", "Lieferung ab KW" + w + "/" + std::to_string(year) + " geplant.",
          "Lieferung ab kalenderwoche " + number(week) + " " + number(year) + " geplant.");
    check("week", "Der Motor hat " + std::to_string(power) + " KW Leistung.",
          "Der Motor hat " + number(power) + " kilowatt Leistung.");
    std::string town, rest, townSaid, restSaid;
    for (int k = 0; k < 1 + i % 3; ++k) {
      town += letters[static_cast<size_t>(pick(0, static_cast<int>(letters.size()) - 1))];
      townSaid += std::string(townSaid.empty() ? "" : " ") + town.back();
    }
    for (int k = 0; k < 1 + i % 2; ++k) {
      rest += letters[static_cast<size_t>(pick(0, static_cast<int>(letters.size()) - 1))];
      restSaid += std::string(" ") + rest.back();
    }
    const std::string digitsWritten = drawn(pick, 1, 4);
    const std::string suffix = i % 5 == 0 ? "E" : "";
    check("plate", "Das Kennzeichen " + town + "-" + rest + " " + digitsWritten + suffix + " ist gemeldet.",
          "Das Kennzeichen " + townSaid + restSaid + " " + digits(digitsWritten) + (suffix.empty() ? "" : " E") + " ist gemeldet.");
  }
  check("week", "Im KW-Bereich und bei 5 KWh bleibt es.", "Im KW-Bereich und bei fünf kilowattstunden bleibt es.");
  check("plate", "Ein CD-R 80 Rohling.", "Ein CD-R achtzig Rohling.");
  const char* floors[][2] = {{"OG", "obergeschoss"}, {"EG", "erdgeschoss"}, {"UG", "untergeschoss"}, {"DG", "dachgeschoss"}};
  for (const auto& [floor, said] : floors) {
    for (const std::string cue : {"im", "Im", "ins", "vom", "zum"}) {
      check("floor", "Wir sind " + cue + " " + floor + " heute.", "Wir sind " + cue + " " + said + " heute.");
      check("floor", "Wir sind " + cue + " " + floor + ".", "Wir sind " + cue + " " + said + ".");
      for (const std::string rest : {"MR", "on", "B", "s", "2"}) {
        check("floor", "Wir sind " + cue + " " + floor + rest + " heute.",
              "Wir sind " + cue + " " + floor + (rest == "2" ? " zwei" : rest) + " heute.");
      }
    }
    check("floor", "Die " + std::string(floor) + " tagt.", "Die " + std::string(floor) + " tagt.");
  }
}

// A storey's capitals after its ordinal are the storey, the ordinal agreeing as before a neuter
// noun: "en" after a dative, "e" after "das" or "ins", "es" alone or after "ein"; "OG" that is no
// storey and ordinals before other capitals are left as they were.
TEST(GermanGrammars, FloorsAfterTheirOrdinal) {
  testing::VariantTally tally("de");
  testing::CasePicker pick{193};
  const auto check = [&](const char* cls, const std::string& written, const std::string& want) {
    tally.check(cls, written, de::normalize(written), want);
  };
  const auto ordinal = [](int v, const char* ruleSet) { return testing::squashed(testing::spelledByIcu("de", v, ruleSet)); };
  const char* floors[][2] = {{"OG", "obergeschoss"}, {"UG", "untergeschoss"}, {"DG", "dachgeschoss"}, {"KG", "kellergeschoss"}};
  for (int i = 0; i < 32; ++i) {
    const auto& [floor, said] = floors[i % 4];
    const int level = pick(1, 40);
    const std::string n = std::to_string(level) + ". " + floor;
    for (const std::string cue : {"im", "Im", "vom", "zum", "dem"}) {
      check("oblique", "Büros " + cue + " " + n + ".", "Büros " + cue + " " + ordinal(level, "%spellout-ordinal-n") + " " + said + ".");
    }
    for (const std::string cue : {"das", "Das", "ins", "Ins"}) {
      check("weak", cue + " " + n + " ist frei.", cue + " " + ordinal(level, "%spellout-ordinal") + " " + said + " ist frei.");
    }
    check("alone", "Wohnung " + n + " links.", "Wohnung " + ordinal(level, "%spellout-ordinal-s") + " " + said + " links.");
    check("alone", "Ein " + n + " fehlt.", "Ein " + ordinal(level, "%spellout-ordinal-s") + " " + said + " fehlt.");
    const int to = level + pick(1, 5);
    check("range", "Büros im " + std::to_string(level) + ".-" + std::to_string(to) + ". " + floor + ".",
          "Büros im " + ordinal(level, "%spellout-ordinal-n") + " bis " + ordinal(to, "%spellout-ordinal-n") + " " + said + ".");
    // Other capitals after the ordinal stay; the storey's letters glued to more stay a word.
    check("other", "Im " + std::to_string(level) + ". OGs sind wir.", "Im " + ordinal(level, "%spellout-ordinal-n") + " OGs sind wir.");
  }
  check("other", "Rapper OG Keemo singt.", "Rapper OG Keemo singt.");
  check("other", "Die OGs sind frei.", "Die OGs sind frei.");
  check("other", "Im 3. Stock.", "Im dritten Stock.");
  check("other", "Ins 3. Jahr.", "Ins dritte Jahr.");
}

// "Expl." after a count is copies, "ein exemplar" for one; a plus standing apart before a word is
// "plus", one glued to a word or a number keeps its reading.
TEST(GermanGrammars, CopiesAndAPlusBeforeAWord) {
  testing::VariantTally tally("de");
  testing::CasePicker pick{197};
  const auto check = [&](const char* cls, const std::string& written, const std::string& want) {
    tally.check(cls, written, de::normalize(written), want);
  };
  for (int i = 0; i < 24; ++i) {
    const int copies = i == 0 ? 1 : pick(2, 50000);
    const std::string said = copies == 1 ? "ein exemplar" : number(copies) + " exemplare";
    check("copies", "Auflage " + std::to_string(copies) + " Expl.", "Auflage " + said + ".");
    check("copies", "Auflage " + std::to_string(copies) + " Expl. und mehr.", "Auflage " + said + " und mehr.");
  }
  check("copies", "Das Expl. fehlt.", "Das Expl. fehlt.");
  for (const std::string a : {"Flug", "Bahn", "Äpfel", "Schüler"}) {
    for (const std::string b : {"Hotel", "Bus", "Öl", "mehr"}) {
      check("plus", a + " + " + b + " buchen.", a + " plus " + b + " buchen.");
      check("plus", a + " + " + b + " + " + a + ".", a + " plus " + b + " plus " + a + ".");
    }
  }
  for (const auto& [written, said] : std::vector<std::pair<std::string, std::string>>{
           {"C++ lernen.", "C++ lernen."}, {"Note B+ erhalten.", "Note B+ erhalten."}, {"Flug+Hotel buchen.", "Flug+Hotel buchen."},
           {"Ruf +49 30 1234567 an.", "Ruf plus neun und vierzig drei null eins zwei drei vier fünf sechs sieben an."},
           {"3 + 4 = 7.", "drei plus vier gleich sieben."}}) {
    check("kept", written, said);
  }
}

// Abbreviations read by their neighbours: "sog." agrees with the article before it, "f." after a
// page is the next one, "Jg." and "Bj." take a year.
TEST(GermanGrammars, AbbreviationsByTheirNeighbours) {
  testing::VariantTally tally("de");
  testing::CasePicker pick{197};
  const auto check = [&](const char* cls, const std::string& written, const std::string& want) {
    tally.check(cls, written, de::normalize(written), want);
  };
  for (const std::string article : {"dem", "den", "des", "einem", "einen", "eines", "einer", "im", "vom", "zum", "zur", "beim"}) {
    check("sog", "Wir sprechen von " + article + " sog. Modell heute.", "Wir sprechen von " + article + " sogenannten Modell heute.");
  }
  for (const std::string article : {"Das", "Die", "Der", "Ein"}) {
    check("sog", article + " sog. Modell ist neu.", article + " sogenannte Modell ist neu.");
  }
  for (int i = 0; i < 12; ++i) {
    const int page = pick(2, 480), year = pick(1920, 2024);
    check("page", "Siehe S. " + std::to_string(page) + " f. dazu.", "Siehe seite " + number(page) + " folgende dazu.");
    check("page", "Siehe S. " + std::to_string(page) + " f.", "Siehe seite " + number(page) + " folgende.");
    const std::string yearSaid = year < 2000 ? number(year / 100) + "hundert" + (year % 100 ? number(year % 100) : "") : number(year);
    check("year", "Er ist Jg. " + std::to_string(year) + ", sie auch.", "Er ist jahrgang " + yearSaid + ", sie auch.");
    check("year", "Das Auto, Bj. " + std::to_string(year) + ", läuft.", "Das Auto, baujahr " + yearSaid + ", läuft.");
  }
  check("page", "Das f. ist ein Buchstabe.", "Das f. ist ein Buchstabe.");
  check("address", "Bitte z. Hd. Frau Weber senden.", "Bitte zu händen Frau Weber senden.");
}

// One before a masculine noun after a verb of an amount or a span is "einen"; a date after "bis
// spätestens" agrees with the accusative.
TEST(GermanGrammars, OneAndDatesInTheAccusative) {
  testing::VariantTally tally("de");
  testing::CasePicker pick{154};
  const auto check = [&](const char* cls, const std::string& written, const std::string& want) {
    tally.check(cls, written, de::normalize(written), want);
  };
  for (const std::string verb : {"beträgt", "dauert", "kostet", "umfasst", "betrug", "dauerte"}) {
    for (const std::string noun : {"Monat", "Tag", "Termin"}) {
      check("one", "Es " + verb + " 1 " + noun + " mehr.", "Es " + verb + " einen " + noun + " mehr.");
    }
    check("one", "Es " + verb + " 1 Woche mehr.", "Es " + verb + " eine Woche mehr.");
  }
  // An amount of one after a verb of paying is its object; the noun "Kosten" and a dative keep theirs.
  for (const std::string verb : {"kostet", "kosten", "kostete", "zahlt", "bezahlt", "spart", "verlangt"}) {
    for (const auto& [amount, said] :
         std::vector<std::pair<std::string, std::string>>{{"1 €", "einen euro"},
                                                          {"1 Euro", "einen euro"},
                                                          {"1,50 €", "einen euro fünfzig cent"},
                                                          {"1 $", "einen dollar"}}) {
      check("paying", "Der Trockner " + verb + " " + amount + " mehr.", "Der Trockner " + verb + " " + said + " mehr.");
    }
  }
  check("kept", "Die Kosten 1 € je Tag.", "Die Kosten ein euro je Tag.");
  check("kept", "Er kam mit 1 € aus.", "Er kam mit einem euro aus.");
  // Born and died: the year after "geb.", "gest." or the cross.
  for (int i = 0; i < 12; ++i) {
    const int born = pick(1100, 1900), died = born + pick(20, 90);
    const auto year = [](int y) {
      return number(y / 100) + "hundert" + (y % 100 ? number(y % 100) : "");
    };
    check("life", "Ein Maler (geb. " + std::to_string(born) + ", gest. " + std::to_string(died) + ") malte.",
          "Ein Maler (geboren " + year(born) + ", gestorben " + year(died) + ") malte.");
    check("life", "Sie starb († " + std::to_string(died) + ") früh.", "Sie starb (gestorben " + year(died) + ") früh.");
  }
  const char* months[] = {"januar", "februar", "märz", "april", "mai", "juni", "juli", "august", "september", "oktober", "november", "dezember"};
  for (int i = 0; i < 12; ++i) {
    const int day = pick(1, 28), month = i + 1;
    check("date", "Das Urteil v. " + std::to_string(day) + "." + std::to_string(month) + ". gilt.",
          "Das Urteil vom " + testing::squashed(testing::spelledByIcu("de", day, "%spellout-ordinal-n")) + " " + months[i] +
              " gilt.");
    for (const std::string adverb : {"spätestens", "frühestens"}) {
      check("date", "Bitte bis " + adverb + " " + std::to_string(day) + "." + std::to_string(month) + ". melden.",
            "Bitte bis " + adverb + " " + testing::squashed(testing::spelledByIcu("de", day, "%spellout-ordinal-n")) + " " +
                months[i] + " melden.");
    }
  }
}

// "J." after a number is years also before another number and after "als" or "bis" (their
// nominative and accusative), where its period may end the sentence; a life's "geb." and "gest."
// before a date or a place, "geb." before a maiden name; everyday abbreviations of many registers.
TEST(GermanGrammars, YearsLivesAndEverydayAbbreviations) {
  testing::VariantTally tally("de");
  testing::CasePicker pick{198};
  const auto check = [&](const char* cls, const std::string& written, const std::string& want) {
    tally.check(cls, written, de::normalize(written), want);
  };
  const char* months[] = {"januar", "februar", "märz", "april", "mai", "juni", "juli", "august", "september", "oktober", "november", "dezember"};
  for (int i = 0; i < 12; ++i) {
    const int age = pick(2, 99), price = pick(2, 99), day = pick(1, 28), month = i + 1;
    check("years", "Kinder ab " + std::to_string(age) + " J. " + std::to_string(price) + " €, sonst mehr.",
          "Kinder ab " + number(age) + " jahren " + number(price) + " euro, sonst mehr.");
    check("years", "Er ist älter als " + std::to_string(age) + " J.", "Er ist älter als " + number(age) + " jahre.");
    check("years", "Kinder bis " + std::to_string(age) + " J. zahlen nichts.", "Kinder bis " + number(age) + " jahre zahlen nichts.");
    const std::string dayAfterAm = testing::squashed(testing::spelledByIcu("de", day, "%spellout-ordinal-n"));
    check("life", "Sie ist geb. am " + std::to_string(day) + "." + std::to_string(month) + ". in Bonn.",
          "Sie ist geboren am " + dayAfterAm + " " + months[i] + " in Bonn.");
    check("life", "Er ist gest. am " + std::to_string(day) + ". " + months[i] + " gewesen.",
          "Er ist gestorben am " + dayAfterAm + " " + months[i] + " gewesen.");
  }
  for (const std::string name : {"Müller", "Schmidt", "Özdemir", "Weber", "Ärmel-Ross"}) {
    check("maiden", "Anna Klein, geb. " + name + ", kam.", "Anna Klein, geborene " + name + ", kam.");
  }
  for (const auto& [written, said] : std::vector<std::pair<std::string, std::string>>{
           {"Treffpunkt am Bhf. heute.", "Treffpunkt am bahnhof heute."},
           {"Das gilt insb. für Kinder.", "Das gilt insbesondere für Kinder."},
           {"Das ist bes. wichtig.", "Das ist besonders wichtig."},
           {"Das kostet zus. 40 €.", "Das kostet zusammen vierzig euro."},
           {"Es hat 85 m² Wfl. und mehr.", "Es hat fünf und achtzig quadrat meter wohnfläche und mehr."},
           {"Er ist verst. in Bonn.", "Er ist verstorben in Bonn."},
           {"Die Energie beträgt 15 J. Danach nichts.", "Die Energie beträgt fünfzehn joule. Danach nichts."}}) {
    check("abbreviation", written, said);
  }
}

// A number named by an abbreviated word joined to "Nr." (by a hyphen or a point alone) is one
// compound, before a number as alone (a code from four digits); the abbreviated words alone keep their own readings.
TEST(GermanGrammars, NumbersNamedByAbbreviatedWords) {
  testing::VariantTally tally("de");
  testing::CasePicker pick{200};
  const auto check = [&](const char* cls, const std::string& written, const std::string& want) {
    tally.check(cls, written, de::normalize(written), want);
  };
  const std::vector<std::pair<std::string, std::string>> words = {
      {"Art.", "artikel"}, {"Best.", "bestell"}, {"Kd.", "kunden"},       {"Tel.", "telefon"},    {"Rg.", "rechnungs"},
      {"Mitgl.", "mitglieds"}, {"St.", "steuer"}, {"Auftr.", "auftrags"}, {"Vers.", "versicherungs"}, {"Ref.", "referenz"}};
  for (size_t i = 0; i < words.size() * 2; ++i) {
    const auto& [word, said] = words[i % words.size()];
    const std::string written = word + (i < words.size() ? "-Nr." : "Nr.");
    const std::string value = drawn(pick, 2, 5);
    // From four digits the number is a code, said digit by digit.
    check("number", "Bitte unter " + written + " " + value + " bestellen.",
          "Bitte unter " + said + "nummer " + (value.size() >= 4 ? digits(value) : number(std::stoll(value))) +
              " bestellen.");
    check("alone", "Die " + written + " steht oben.", "Die " + said + "nummer steht oben.");
  }
  for (const auto& [written, said] : std::vector<std::pair<std::string, std::string>>{
           {"Die Kirche St. Martin steht.", "Die Kirche sankt Martin steht."},
           {"Die Art der Nr. 5 ist gut.", "Die Art der nummer fünf ist gut."},
           {"Tel. 0301234", "telefon null drei null eins zwei drei vier"}}) {
    check("neighbour", written, said);
  }
  // "Ø" before a hyphened noun is its average.
  for (const std::string noun : {"Verbrauch", "Preis", "Temperatur", "Miete", "Note", "Lade-Leistung"}) {
    check("average", "Der Ø-" + noun + " liegt bei 6,5.", "Der durchschnitts-" + noun + " liegt bei sechs komma fünf.");
    check("average", "Ø-" + noun + ": 12", "durchschnitts-" + noun + ": zwölf");
  }
  // "Az." is the file's number, whatever shape the number after it has.
  for (int i = 0; i < 6; ++i) {
    const int year = pick(1990, 2030), sequence = pick(100, 9999), count = pick(2, 99999);
    check("file", "Az. " + std::to_string(year) + "/" + std::to_string(sequence),
          "aktenzeichen " + number(year) + " strich " + number(sequence));
    check("file", "Unter dem Az. " + std::to_string(count) + " geführt.",
          "Unter dem aktenzeichen " + number(count) + " geführt.");
  }
}

// A street named by hyphened words and shortened to "Str." is said whole, as one with its name
// run together ("Bahnhofstr."); "S/W" before a compound is black and white, "Kal." a watch's
// movement. The bare abbreviations keep their readings.
TEST(GermanGrammars, StreetsOfHyphenedNamesAndCompoundAbbreviations) {
  testing::VariantTally tally("de");
  testing::CasePicker pick{202};
  const auto check = [&](const char* cls, const std::string& written, const std::string& want) {
    tally.check(cls, written, de::normalize(written), want);
  };
  const char* first[] = {"Karl", "Rosa", "Otto", "Käthe", "Heinrich", "Bertha"};
  const char* last[] = {"Liebknecht", "Luxemburg", "Hahn", "Kollwitz", "Böll", "von-Suttner"};
  for (int i = 0; i < 12; ++i) {
    const std::string name = std::string(first[i % 6]) + "-" + last[(i + i / 6) % 6];
    const int house = pick(1, 240);
    check("street", "Wir wohnen in der " + name + "-Str. " + std::to_string(house) + ", oben.",
          "Wir wohnen in der " + name + "-Straße " + number(house) + ", oben.");
    check("street", "Adresse: " + name + "-Str. " + std::to_string(house),
          "Adresse: " + name + "-Straße " + number(house));
    check("street", "Die Bahnhofstr. " + std::to_string(house) + " ist hier.",
          "Die Bahnhofstraße " + number(house) + " ist hier.");
    const int movement = pick(100, 9999);
    check("movement", "Die Uhr mit Kal. " + std::to_string(movement) + " läuft.",
          "Die Uhr mit kaliber " + number(movement) + " läuft.");
  }
  for (const auto& [written, said] : std::vector<std::pair<std::string, std::string>>{
           {"S/W-Kopien kosten wenig.", "schwarz-weiß-Kopien kosten wenig."},
           {"Alte s/w-Fotos und Dias.", "Alte schwarz-weiß-Fotos und Dias."},
           {"Der Druck ist S/W.", "Der Druck ist schwarz weiß."},
           {"In der Str. wohnen sie.", "In der straße wohnen sie."}}) {
    check("kept", written, said);
  }
}

// A station shortened to "Hbf", "Bhf" or "Bf." is said whole, after a town, before a mark and
// where it ends the sentence (its period then ends it too); a square shortened to "pl." likewise.
TEST(GermanGrammars, StationsAndSquaresAbbreviated) {
  testing::VariantTally tally("de");
  const std::vector<std::pair<const char*, const char*>> stations = {
      {"Hbf", "hauptbahnhof"}, {"Hbf.", "hauptbahnhof"}, {"Bhf", "bahnhof"}, {"Bhf.", "bahnhof"}, {"Bf.", "bahnhof"}};
  const char* towns[] = {"Köln", "München", "Frankfurt (Main)", "Halle"};
  for (size_t i = 0; i < stations.size(); ++i) {
    const auto& [written, said] = stations[i];
    const std::string town = towns[i % std::size(towns)];
    tally.check("station", "Treffpunkt " + town + " " + written + ", Gleis 4.",
                de::normalize("Treffpunkt " + town + " " + written + ", Gleis 4."),
                "Treffpunkt " + town + " " + said + ", Gleis vier.");
    tally.check("station", std::string("Der Bus wartet am ") + written + " auf uns.",
                de::normalize(std::string("Der Bus wartet am ") + written + " auf uns."),
                std::string("Der Bus wartet am ") + said + " auf uns.");
    if (std::string_view(written).back() != '.') continue;
    tally.check("station", std::string("Wir treffen uns am ") + written + " Dann fahren wir.",
                de::normalize(std::string("Wir treffen uns am ") + written + " Dann fahren wir."),
                std::string("Wir treffen uns am ") + said + ". Dann fahren wir.");
  }
  for (const auto& [written, said] :
       std::vector<std::pair<std::string, std::string>>{{"Halt am Marktpl. 3.", "Halt am Marktplatz drei."},
                                                        {"Am Rathaus-Pl. ist Markt.", "Am Rathaus-Platz ist Markt."},
                                                        {"Das Beispiel hilft.", "Das Beispiel hilft."},
                                                        {"Das Expl. fehlt.", "Das Expl. fehlt."}}) {
    tally.check("square", written, de::normalize(written), said);
  }
}

// "u." joining two words or numbers is "und", never at the text's end nor before a word that
// begins a sentence; a job's genders are said by their words.
TEST(GermanGrammars, JoiningAbbreviations) {
  testing::VariantTally tally("de");
  testing::CasePicker pick{201};
  const auto check = [&](const char* cls, const std::string& written, const std::string& want) {
    tally.check(cls, written, de::normalize(written), want);
  };
  const char* words[] = {"Größe", "Gewicht", "Söhne", "Jugendliche", "ist", "hat", "weitere", "Über-Größen", "älter"};
  for (int i = 0; i < 18; ++i) {
    const std::string word = words[i % 9];
    check("und", "Kinder u. " + word + " kommen.", "Kinder und " + word + " kommen.");
    const int a = pick(1, 99), b = pick(1, 99);
    check("und", "Seiten " + std::to_string(a) + " u. " + std::to_string(b) + " fehlen.",
          "Seiten " + number(a) + " und " + number(b) + " fehlen.");
    const int bottles = pick(2, 24);
    check("zu", "Kiste mit " + std::to_string(bottles) + " Fl. à " + std::to_string(a) + " €.",
          "Kiste mit " + number(bottles) + " flaschen à " + number(a) + " euro.");
  }
  for (const auto& [written, said] : std::vector<std::pair<std::string, std::string>>{
           {"Das Wort endet auf u.", "Das Wort endet auf u."},
           {"Kinder u. 6 Jahren frei.", "Kinder u. sechs Jahren frei."},
           {"Es endet auf u. Dann kommt nichts.", "Es endet auf u. Dann kommt nichts."},
           {"Schrauben u. a. mehr.", "Schrauben unter anderem mehr."},
           {"Menü à la carte.", "Menü à la carte."},
           {"Koch (m/w/d) gesucht.", "Koch (männlich weiblich divers) gesucht."},
           {"Koch (w/m/d) gesucht.", "Koch (weiblich männlich divers) gesucht."},
           {"Das Verhältnis m/w ist gut.", "Das Verhältnis m/w ist gut."}}) {
    check("kept", written, said);
  }
}

// A month abbreviated with its period outside a date is its name, before a year, in a range and
// before the next sentence; inside a date the date reads it.
TEST(GermanGrammars, MonthsAbbreviatedAlone) {
  testing::VariantTally tally("de");
  testing::CasePicker pick{199};
  const auto check = [&](const char* cls, const std::string& written, const std::string& want) {
    tally.check(cls, written, de::normalize(written), want);
  };
  const std::vector<std::pair<std::string, std::string>> months = {
      {"Jan.", "januar"}, {"Feb.", "februar"}, {"Febr.", "februar"},   {"Mrz.", "märz"},     {"Apr.", "april"},
      {"Jun.", "juni"},   {"Jul.", "juli"},    {"Aug.", "august"},     {"Sept.", "september"}, {"Sep.", "september"},
      {"Okt.", "oktober"}, {"Nov.", "november"}, {"Dez.", "dezember"}};
  for (size_t i = 0; i < months.size(); ++i) {
    const auto& [written, said] = months[i];
    const auto& [until, untilSaid] = months[(i + 3) % months.size()];
    const int year = pick(1990, 2030);
    check("alone", "Die Ernte beginnt Ende " + written + " Danach kommt Frost.", "Die Ernte beginnt Ende " + said + ". Danach kommt Frost.");
    check("year", "Seit " + written + " " + std::to_string(year) + " kam es.",
          "Seit " + said + " " + (year < 2000 ? number(year / 100) + "hundert" + number(year % 100) : number(year)) + " kam es.");
    check("range", "Die Saison läuft " + written + "–" + until + " jedes Jahr.",
          "Die Saison läuft " + said + " bis " + untilSaid + " jedes Jahr.");
  }
  // At the text's end the period is the sentence's too, after a word of the calendar as after any word.
  const char* cues[] = {"Ende", "Anfang", "Mitte", "seit", "bis", "ab", "im"};
  for (size_t i = 0; i < months.size(); ++i) {
    const auto& [written, said] = months[i];
    check("end", "Die Ernte beginnt " + std::string(cues[i % 7]) + " " + written,
          "Die Ernte beginnt " + std::string(cues[i % 7]) + " " + said + ".");
  }
  // "Jan." and "Jun." are names too: months only after such a word, before a year or in a range.
  for (const std::string name : {"Jan", "Jun"}) {
    const std::string said = name == "Jan" ? "januar" : "juni";
    check("name", "Ich heiße " + name + ".", "Ich heiße " + name + ".");
    check("name", "Das sagte " + name + ". Dann ging er.", "Das sagte " + name + ". Dann ging er.");
    check("alone", "Geöffnet ab " + name + ". Dann nicht.", "Geöffnet ab " + said + ". Dann nicht.");
    check("alone", "Es war im " + name + ".", "Es war im " + said + ".");
    check("list", name + ". und Feb. sind zu.", said + " und februar sind zu.");
    check("list", "Erscheint " + name + "., Apr. und Okt.", "Erscheint " + said + ", april und oktober.");
    check("name", name + ". und Tom kommen.", name + ". und Tom kommen.");
  }
  check("date", "Am 3. Sept. 2024 war es.", "Am dritten september zweitausendvierundzwanzig war es.");
  check("word", "Das Septett und die Dezimalzahl.", "Das Septett und die Dezimalzahl.");
}

// "Max. Körpergewicht", "min. Leistung": the abbreviated bound before a noun at the start of the
// text or after a mark agrees with the noun without an article; before a number, after an article
// and before a noun that may be plural it stays "maximal".
TEST(GermanGrammars, BoundsBeforeANounAgree) {
  testing::VariantTally tally("de");
  testing::CasePicker pick{152};
  const auto check = [&](const char* cls, const std::string& written, const std::string& want) {
    tally.check(cls, written, de::normalize(written), want);
  };
  const std::vector<std::pair<std::string, std::string>> nouns = {
      {"Körpergewicht", "es"}, {"Füllvolumen", "es"}, {"Drehmoment", "es"},     {"Gesamtgewicht", "es"},
      {"Leistung", "e"},       {"Zuladung", "e"},     {"Geschwindigkeit", "e"}, {"Temperatur", "e"},
      {"Höhe", "e"},           {"Druck", "er"},       {"Stromverbrauch", "er"}, {"Ladestrom", "er"},
      {"Abstand", "er"},       {"Luftdruck", "er"}};
  const std::vector<std::pair<std::string, std::string>> bounds = {{"max.", "maximal"}, {"min.", "minimal"}};
  for (size_t i = 0; i < nouns.size() * 2; ++i) {
    const auto& [noun, ending] = nouns[i % nouns.size()];
    const auto& [bound, said] = bounds[i / nouns.size()];
    const int value = pick(2, 900);
    std::string capital = bound, capitalSaid = said;
    capital[0] = 'M';
    capitalSaid[0] = 'M';
    check("first", capital + " " + noun + ": " + std::to_string(value) + " Stück.",
          capitalSaid + ending + " " + noun + ": " + number(value) + " Stück.");
    const char* before[] = {"Daten: ", "Gerät neu, ", "Preis 20 €; "};
    const std::string opening = before[i % 3];
    const std::string openingSaid = i % 3 == 2 ? "Preis zwanzig euro; " : opening;
    check("after mark", opening + bound + " " + noun + " " + std::to_string(value) + " Stück.",
          openingSaid + said + ending + " " + noun + " " + number(value) + " Stück.");
  }
  for (const auto& [noun, ending] : nouns) {
    const int value = pick(2, 900);
    check("kept", "Das max. " + noun + " ist hoch.", "Das maximal " + noun + " ist hoch.");
    check("kept", "Max. " + std::to_string(value) + " " + noun + ".", "maximal " + number(value) + " " + noun + ".");
    check("kept", "Min. " + std::to_string(value) + " " + noun + ".", "mindestens " + number(value) + " " + noun + ".");
  }
  check("kept", "Max. Teilnehmer: 20", "maximal Teilnehmer: zwanzig");
  check("kept", "Max Mustermann kommt.", "Max Mustermann kommt.");
}

}  // namespace german_abbreviations_test
}  // namespace
}  // namespace normwright::grammar
