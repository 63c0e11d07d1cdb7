#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <tuple>

#include "normwright/grammar/grammar_set.h"
#include "normwright/grammar/tests/mixture_property.h"
#include "normwright/grammar/tests/spelled_numbers.h"
#include "normwright/grammar/tests/variant_tally.h"

namespace normwright::grammar {
namespace {
namespace german_test {

struct Case {
  const char* written;
  const char* spoken;
};

void expectReadings(const std::vector<Case>& cases) {
  for (const auto& c : cases) EXPECT_EQ(de::normalize(c.written), c.spoken) << c.written;
}

TEST(GermanGrammars, Cardinal) {
  expectReadings({
      {"10", "zehn"},
      {"0", "null"},
      {"1", "eins"},
      {"21", "ein und zwanzig"},
      {"101", "ein hundert eins"},
      {"2003", "zwei tausend drei"},
      {"1000000", "eine million"},
      {"2000000", "zwei millionen"},
      {"1.234.567", "eine million zwei hundert vier und dreißig tausend fünf hundert sieben und sechzig"},
      {"10010000010100010", "zehn billiarden zehn billionen zehn millionen ein hundert tausend zehn"},
      {"97808264772792005",
       "sieben und neunzig billiarden acht hundert acht billionen zwei hundert vier und sechzig milliarden "
       "sieben hundert zwei und siebzig millionen sieben hundert zwei und neunzig tausend fünf"},
      {"-7", "minus sieben"},
      {"007", "null null sieben"},
      {"Ich habe 3 Katzen und 21 Bücher.", "Ich habe drei Katzen und ein und zwanzig Bücher."},
      {"3-D-Drucker", "drei-D-Drucker"},
      {"1 000 000", "eine million"},
      // Before a plural scale a closing 1 stays "eins".
      {"1264301000000000", "eine billiarde zwei hundert vier und sechzig billionen drei hundert eins milliarden"},
      {"21000000", "ein und zwanzig millionen"},
      // A dash between two numbers is a range.
      {"2003-2005", "zwei tausend drei bis zwei tausend fünf"},
  });
}

TEST(GermanGrammars, Ordinal) {
  expectReadings({
      {"4.", "vierter"},
      {"2.", "zweiter"},
      {"13.", "dreizehnter"},
      {"1.", "erster"},
      {"3.", "dritter"},
      {"7.", "siebter"},
      {"20.", "zwanzigster"},
      {"101.", "ein hundert erster"},
      {"der 4. Platz", "der vierte Platz"},
      // A number that ends a sentence keeps its period.
      {"Er ist 30.", "Er ist dreißig."},
      {"der 4te", "der vierte"},
      {"am 20sten", "am zwanzigsten"},
  });
}

TEST(GermanGrammars, Decimal) {
  expectReadings({
      {"3,5", "drei komma fünf"},
      {"0,25", "null komma zwei fünf"},
      {"-2,05", "minus zwei komma null fünf"},
      {"1.000,5", "ein tausend komma fünf"},
      {"18 milliarden", "achtzehn milliarden"},
      {"1,5 Mio.", "eins komma fünf millionen"},
      {"1,2,3,4", "eins komma zwei, drei komma vier"},
      {"Version 2.0", "Version zwei punkt null"},
      {"Version 1.2.3", "Version eins punkt zwei punkt drei"},
  });
}

TEST(GermanGrammars, Fraction) {
  expectReadings({
      {"1/100", "ein ein hundertstel"},
      {"1/60", "ein sechzigstel"},
      {"1/17", "ein siebzehntel"},
      {"3/4", "drei viertel"},
      {"1/2", "ein halb"},
      // A whole number before a fraction is said as before a noun, without "und".
      {"2 3/4", "zwei drei viertel"},
      {"1 1/2", "ein ein halb"},
      {"0/5", "null fünftel"},
      {"½", "ein halb"},
      {"-1/3", "minus ein drittel"},
  });
}

TEST(GermanGrammars, Date) {
  expectReadings({
      {"2.3.2003", "zweiter märz zwei tausend drei"},
      {"02.03.2003", "zweiter märz zwei tausend drei"},
      {"2. mär. 2003", "zweiter märz zwei tausend drei"},
      {"30. juni", "dreißigster juni"},
      {"1. Januar 1994", "erster januar neunzehn hundert vier und neunzig"},
      {"März 2010", "märz zwei tausend zehn"},
      {"2003-03-02", "zweiter märz zwei tausend drei"},
      {"am 24.12. um 18 Uhr", "am vier und zwanzigsten dezember um achtzehn uhr"},
      {"im Jahr 1989", "im Jahr neunzehn hundert neun und achtzig"},
      {"1989", "ein tausend neun hundert neun und achtzig"},
      {"90er", "neunziger"},
      {"3er-Pack", "dreier-Pack"},
      {"die 1990er-Jahre", "die neunzehn hundert neunziger-Jahre"},
      {"2.3", "zweiter märz"},
      {"2003-03", "märz zwei tausend drei"},
      {"2003-3-2", "zweiter märz zwei tausend drei"},
      // Weekdays before a date, written out or abbreviated ("Fr." alone stays "frau").
      {"Mo., 2.3.2003", "montag, zweiter märz zwei tausend drei"},
      {"Sonntag 30. Juni", "sonntag dreißigster juni"},
      {"Fr. Müller", "frau Müller"},
      {"Mo.-Fr. 9 Uhr", "montag bis freitag neun uhr"},
  });
}

TEST(GermanGrammars, Time) {
  expectReadings({
      {"11:30 Uhr", "elf uhr dreißig"},
      {"23:30 Uhr", "drei und zwanzig uhr dreißig"},
      {"00:00 Uhr", "null uhr"},
      {"1:05 Uhr", "ein uhr fünf"},
      {"8 Uhr", "acht uhr"},
      {"14:15", "vierzehn uhr fünfzehn"},
      {"9.45 Uhr", "neun uhr fünf und vierzig"},
      {"12:30:15 Uhr", "zwölf uhr dreißig minuten fünfzehn sekunden"},
      {"12:30:00", "zwölf uhr dreißig minuten null sekunden"},
      {"00:00:00 Uhr", "null uhr null minuten null sekunden"},
      // Scores: one digit after the colon, or more than 24 before it.
      {"3:1", "drei zu eins"},
      {"Das Spiel endete 2:0.", "Das Spiel endete zwei zu null."},
      {"98:87", "acht und neunzig zu sieben und achtzig"},
      {"14:30h", "vierzehn uhr dreißig"},
      {"20:00 Uhr MEZ", "zwanzig uhr m e z"},
  });
}

TEST(GermanGrammars, Money) {
  expectReadings({
      {"$2,20", "zwei dollar zwanzig cent"},
      {"€0,02", "zwei cent"},
      {"€1 million", "eins million euro"},
      {"€1", "ein euro"},
      {"5 €", "fünf euro"},
      {"2,50 €", "zwei euro fünfzig cent"},
      {"1.000 €", "ein tausend euro"},
      {"£3", "drei pfund"},
      {"¥100", "ein hundert yen"},
      {"CHF 20", "zwanzig franken"},
      {"10,-€", "zehn euro"},
      {"€ 5", "fünf euro"},
      {"-5 €", "minus fünf euro"},
      {"-0,50 €", "minus fünfzig cent"},
      {"50 ct", "fünfzig cent"},
      {"-€5", "minus fünf euro"},
      {"€1,50", "ein euro fünfzig cent"},
      {"0,50 €", "fünfzig cent"},
      {"£1,01", "ein pfund ein penny"},
      {"1,50 CHF", "ein franken fünfzig rappen"},
      {"¥1,50", "eins komma fünf null yen"},
      {"5 000 €", "fünf tausend euro"},
      // Zeros after the cents say nothing; other digits make the amount a decimal.
      {"$2,000", "zwei dollar"},
      {"$2,20000", "zwei dollar zwanzig cent"},
      {"$2,0001", "zwei komma null null null eins dollar"},
      {"Es kostet 12 €, nicht mehr.", "Es kostet zwölf euro, nicht mehr."},
  });
}

TEST(GermanGrammars, Measure) {
  expectReadings({
      {"90 g", "neunzig gramm"},
      {"300 μm", "drei hundert mikrometer"},
      {"1 mv", "ein millivolt"},
      {"1 h", "eine stunde"},
      {"2 h", "zwei stunden"},
      {"100 km/h", "ein hundert kilometer pro stunde"},
      {"-5 °C", "minus fünf grad celsius"},
      {"1,5 l", "eins komma fünf liter"},
      {"50%", "fünfzig prozent"},
      {"3 kW", "drei kilowatt"},
      {"10km", "zehn kilometer"},
      {"die 5%-Hürde", "die fünf prozent-Hürde"},
      {"65000 km²", "fünf und sechzig tausend quadrat kilometer"},
      {"1,000028 cm³", "eins komma null null null null zwei acht kubik zentimeter"},
      {"42259/m²", "zwei und vierzig tausend zwei hundert neun und fünfzig pro quadrat meter"},
      {"5 /h", "fünf pro stunde"},
      {"2,5 kg/m³", "zwei komma fünf kilogramm pro kubik meter"},
      {"90,4 millionen g", "neunzig komma vier millionen gramm"},
      {"1/2 ft", "ein halb fuß"},
      {"1 1/2 ft", "ein ein halb fuß"},
      {"9,81 m/s²", "neun komma acht eins meter pro quadrat sekunde"},
  });
  // Per a span of the calendar: the unit agrees with the number, the span is said once, as written.
  for (const auto& [unit, one, many] : std::vector<std::tuple<std::string, std::string, std::string>>{
           {"kWh", "eine kilowattstunde", "kilowattstunden"}, {"km", "ein kilometer", "kilometer"},
           {"l", "ein liter", "liter"}, {"t", "eine tonne", "tonnen"}, {"GB", "ein gigabyte", "gigabyte"}}) {
    for (const auto& [span, said] : std::vector<std::pair<std::string, std::string>>{
             {"Tag", "Tag"}, {"Woche", "Woche"}, {"Monat", "Monat"}, {"Jahr", "Jahr"}, {"d", "tag"}}) {
      EXPECT_EQ(de::normalize("1 " + unit + "/" + span), one + " pro " + said) << unit << span;
      EXPECT_EQ(de::normalize("Es sind 3 " + unit + "/" + span + "."), "Es sind drei " + many + " pro " + said + ".")
          << unit << span;
    }
  }
}

TEST(GermanGrammars, Telephone) {
  expectReadings({
      {"+49 12341234", "plus neun und vierzig eins zwei drei vier eins zwei drei vier"},
      {"(0411) 0234-1234", "null vier eins eins null zwei drei vier eins zwei drei vier"},
      {"+49 1234-1234", "plus neun und vierzig eins zwei drei vier eins zwei drei vier"},
      {"030/1234567", "null drei null eins zwei drei vier fünf sechs sieben"},
  });
}

TEST(GermanGrammars, Electronic) {
  expectReadings({
      {"abc@gmail.abc", "a b c at g mail punkt a b c"},
      {"https://www.abc.com", "h t t p s doppelpunkt slash slash w w w punkt a b c punkt com"},
      {"max.muster@web.de", "m a x punkt muster at w e b punkt de"},
      {"www.abc.de/kontakt", "w w w punkt a b c punkt de slash kontakt"},
      {"https://www.abc.com/ab?=3",
       "h t t p s doppelpunkt slash slash w w w punkt a b c punkt com slash a b "
       "fragezeichen gleichheitszeichen drei"},
      {"@wezyr1986", "at w e z y r eins neun acht sechs"},
      {"@jensen.me", "at j e n s e n punkt m e"},
      // A bare host name keeps its labels as words.
      {"brettspielversand.de.", "brettspielversand punkt de."},
      {"Bestellung über weingut-kessler.de, ab 120 €.",
       "Bestellung über weingut bindestrich kessler punkt de, ab ein hundert zwanzig euro."},
      {"Infos auf stadt-bonn-info.com", "Infos auf stadt bindestrich bonn bindestrich info punkt com"},
      {"abc.fr", "abc punkt fr"},
      // Ports digit by digit; a path may begin with marks.
      {"http://abc.de:8080", "h t t p doppelpunkt slash slash a b c punkt de doppelpunkt acht null acht null"},
      {"https://www.abc.com/?q=1",
       "h t t p s doppelpunkt slash slash w w w punkt a b c punkt com slash fragezeichen q "
       "gleichheitszeichen eins"},
  });
}

TEST(GermanGrammars, Whitelist) {
  expectReadings({
      {"Dr. dao", "doktor dao"},
      {"ich mag essen z.B. eis", "ich mag essen zum beispiel eis"},
      {"Mr. dao", "mister dao"},
      {"usw.", "und so weiter"},
      {"3,75 % p.a. Zinsen", "drei komma sieben fünf prozent pro jahr Zinsen"},
  });
}

TEST(GermanGrammars, SentencesKeepTheirPunctuation) {
  expectReadings({
      {"Am 1. Mai 2020 um 10:15 Uhr kostete es 3,50 €.",
       "Am ersten mai zwei tausend zwanzig um zehn uhr fünfzehn kostete es drei euro fünfzig cent."},
      {"E-Mail: info@firma.de!", "E-Mail: info at firma punkt de!"},
      {"(siehe Kap. 3)", "(siehe kapitel drei)"},
      {"Mein Handy: +49 170 1234567.",
       "Mein Handy: plus neun und vierzig eins sieben null eins zwei drei vier fünf sechs sieben."},
  });
}

TEST(GermanGrammars, TextWithoutNumbersComesBackAsWritten) {
  for (const char* text :
       {"aachen's", "Hallo, Welt!", "Straße (groß) — „Zitat“ ok…", "Er sagte: \"nein\"; dann ging er.", ""}) {
    EXPECT_EQ(de::normalize(text), text) << text;
  }
}

// Every fraction: the numerator as before a noun, the denominator the ordinal's stem with "el"
// (ICU's ordinals), halves apart. Numerators of one digit go over any denominator, larger ones
// over the usual ones.
// The "ein" of a scale alone as a denominator ("ein hundertstel") stays after a numerator of one
// only ("ein ein hundertstel", "drei hundertstel", "neun hundert fünf und zwanzig tausendstel"); a
// part is neuter ("ein millionstel"); longer denominators keep theirs ("drei ein hundert erstel").
TEST(GermanGrammars, FractionsOfEveryDenominator) {
  for (const int64_t numerator : {1, 3, 7, 12, 25, 99, 925}) {
    for (const int64_t denominator : {3, 4, 7, 8, 10, 13, 16, 19, 20, 21, 33, 100, 101, 150, 1000, 1000000}) {
      if (numerator > 9 && denominator != 16 && denominator != 100 && denominator != 1000) continue;
      if (numerator >= denominator || (numerator > 99 && denominator != 1000)) continue;
      const std::string text = std::to_string(numerator) + "/" + std::to_string(denominator);
      std::string ordinal = testing::spelledByIcu("de", denominator, "%spellout-ordinal");
      ordinal.pop_back();  // "dritte" to "dritt"
      // A scale alone: "einemillionst" to "einmillionst", without it after more than one.
      if (denominator == 100 || denominator == 1000 || denominator == 1000000) {
        if (ordinal.starts_with("eine")) ordinal.erase(3, 1);
        if (numerator > 1) ordinal.erase(0, 3);
      }
      const std::string said =
          (numerator == 1 ? std::string("ein") : testing::spelledByIcu("de", numerator, "%spellout-numbering")) +
          ordinal + "el";
      EXPECT_EQ(testing::squashed(de::normalize(text)), testing::squashed(said)) << text;
    }
  }
  expectReadings({
      {"925/1000", "neun hundert fünf und zwanzig tausendstel"},
      {"Es fehlen 3/100.", "Es fehlen drei hundertstel."},
      {"2 3/100", "zwei drei hundertstel"},
      {"-3/100", "minus drei hundertstel"},
      {"3/100 l", "drei hundertstel liter"},
      {"1/1000 s", "ein ein tausendstel sekunde"},
      {"3/21", "drei ein und zwanzigstel"},
  });
}

// A number before a full stop and a word that begins a sentence is a number; before a noun it is
// an ordinal, after "der" in its weak form.
TEST(GermanGrammars, PeriodAfterANumber) {
  for (const int64_t n : {1, 2, 3, 7, 20, 21, 100, 1000}) {
    const std::string number = std::to_string(n);
    const std::string cardinal = testing::spelledByIcu("de", n, "%spellout-numbering");
    const std::string ordinal = testing::spelledByIcu("de", n, "%spellout-ordinal");
    for (const char* next : {"Das", "Wir", "Im", "Aber", "Danach"}) {
      const std::string text = "Es waren " + number + ". " + next + " ging.";
      const std::string got = de::normalize(text);
      EXPECT_EQ(testing::squashed(got), testing::squashed("Es waren " + cardinal + next + " ging")) << text;
      EXPECT_NE(got.find(std::string(". ") + next), std::string::npos) << text << ": " << got;
    }
    const std::string place = "der " + number + ". Platz";
    EXPECT_EQ(testing::squashed(de::normalize(place)), testing::squashed("der " + ordinal + " Platz")) << place;
  }
}

// A lone 1 before a noun: "eine" before the feminine nouns of the unit and time tables, "ein"
// before any other noun; counting and glued codes keep "eins".
TEST(GermanGrammars, OneBeforeANoun) {
  for (const char* noun : {"Stunde", "Minute", "Sekunde", "Woche", "Nacht", "Tonne", "Meile", "Person", "Seite"}) {
    EXPECT_EQ(de::normalize(std::string("1 ") + noun), std::string("eine ") + noun) << noun;
  }
  for (const char* noun : {"Tag", "Monat", "Jahr", "Liter", "Meter", "Kilogramm", "Mal", "Buch"}) {
    EXPECT_EQ(de::normalize(std::string("1 ") + noun), std::string("ein ") + noun) << noun;
  }
  expectReadings({
      {"Es dauert 1 Stunde.", "Es dauert eine Stunde."},
      {"1 Woche, 1 Tag", "eine Woche, ein Tag"},
      {"21 Stunden", "ein und zwanzig Stunden"},
      {"Seite 1 Die Antwort", "Seite eins Die Antwort"},
      {"Platz 1", "Platz eins"},
  });
}

// After "inklusive" and "zuzüglich", written whole or shortened, one and a half agree in the
// dative; after "für" the accusative stays.
TEST(GermanGrammars, OneAfterInclusive) {
  for (const auto& [word, said] : std::vector<std::pair<std::string, std::string>>{
           {"inkl.", "inklusive"}, {"zzgl.", "zuzüglich"}, {"inklusive", "inklusive"}, {"zuzüglich", "zuzüglich"}}) {
    for (const char* noun : {"Übernachtung", "Stunde", "Flasche", "Nacht"}) {
      EXPECT_EQ(de::normalize("Preis " + word + " 1 " + noun + "."), "Preis " + said + " einer " + noun + ".") << noun;
      EXPECT_EQ(de::normalize("Preis " + word + " ½ " + noun + "."), "Preis " + said + " einer halben " + noun + ".")
          << noun;
    }
    for (const char* noun : {"Frühstück", "Tag", "Monat", "Jahr"}) {
      EXPECT_EQ(de::normalize("Preis " + word + " 1 " + noun + "."), "Preis " + said + " einem " + noun + ".") << noun;
    }
  }
  expectReadings({
      {"Pause für ½ Stunde.", "Pause für eine halbe Stunde."},
      {"Preis für 1 Tag.", "Preis für einen Tag."},
      {"1 Übernachtung inkl.", "eine Übernachtung inklusive."},
  });
}

// A compound noun agrees as its last part ("1 Haustür" eine Haustür, "1 Bürogebäude" ein
// Bürogebäude); words that merely end in a short noun ("Start", "Motor") and nouns of no known
// part keep their reading.
TEST(GermanGrammars, OneBeforeACompound) {
  for (const char* first : {"Haus", "Garten", "Kinder", "Monats", "Ersatz", "Büro", "Wohnungs"}) {
    for (const char* last : {"tür", "bank", "karte", "batterie", "liste", "seite", "straße", "frage", "-Tür"}) {
      const std::string noun = std::string(first) + last;
      EXPECT_EQ(de::normalize("Es gibt 1 " + noun + "."), "Es gibt eine " + noun + ".") << noun;
    }
    for (const char* last : {"gebäude", "finale", "buch", "projekt", "fenster", "name", "tag", "käse"}) {
      const std::string noun = std::string(first) + last;
      EXPECT_EQ(de::normalize("1 " + noun), "ein " + noun) << noun;
    }
  }
  for (const char* noun : {"Start", "Motor", "Bart", "Monitor", "Faktor", "Passwort", "Schrank"}) {
    EXPECT_EQ(de::normalize(std::string("1 ") + noun), std::string("ein ") + noun) << noun;
  }
  for (const char* noun : {"Legende", "Urkunde", "Spende", "Antwort", "Bank"}) {
    EXPECT_EQ(de::normalize(std::string("1 ") + noun), std::string("eine ") + noun) << noun;
  }
  expectReadings({
      {"für 11 Fenster und 1 Haustür", "für elf Fenster und eine Haustür"},
      {"das 3. Pokalfinale", "das dritte Pokalfinale"},
  });
}

// Feminine nouns that no ending marks (the kitchen's, the household's, everyday ones) take "eine",
// after a preposition of the dative "einer", in compounds too; masculine and neuter nouns of the
// same endings keep "ein".
TEST(GermanGrammars, OneBeforeFeminineNounsOfNoEnding) {
  for (const char* noun : {"Zwiebel", "Kartoffel", "Nuss", "Paprika", "Avocado", "Handvoll", "Gabel", "Schüssel",
                           "Tafel", "Hand", "Fahrt", "Firma", "Kamera", "Gemüsezwiebel", "Bratwurst"}) {
    const std::string n(noun);
    EXPECT_EQ(de::normalize("Dazu 1 " + n + "."), "Dazu eine " + n + ".") << noun;
    EXPECT_EQ(de::normalize("Mit 1 " + n + " fertig."), "Mit einer " + n + " fertig.") << noun;
  }
  for (const char* noun : {"Löffel", "Schlüssel", "Mittel", "Becher", "Aufwand", "Zitat", "Kompost"}) {
    EXPECT_EQ(de::normalize(std::string("1 ") + noun), std::string("ein ") + noun) << noun;
  }
  expectReadings({
      {"Für 4 Portionen: 320 g Reis, 1 Zwiebel.", "Für vier Portionen: drei hundert zwanzig gramm Reis, eine Zwiebel."},
      {"12 Zwiebeln", "zwölf Zwiebeln"},
  });
}

// Units and currencies need a boundary on both sides: a unit glued to more letters is part of a
// word or a code.
TEST(GermanGrammars, UnitsNeedABoundary) {
  for (const char* key : {"t", "m", "g", "h", "s", "l", "kg", "km", "min", "ms"}) {
    for (const char* rest : {"cp", "xq", "zz"}) {
      const std::string text = std::string("80/") + key + rest;
      EXPECT_EQ(de::normalize(text), std::string("achtzig/") + key + rest) << text;
    }
  }
  expectReadings({
      {"5 kg", "fünf kilogramm"},
      {"5kg,", "fünf kilogramm,"},
      {"300 K", "drei hundert kelvin"},
      {"10K Dateien", "zehn K Dateien"},
      {"5 €/Monat", "fünf euro pro Monat"},
  });
}

// Change logs and manuals.
TEST(GermanGrammars, RealText) {
  expectReadings({
      {"Der Preis beträgt 20. Das ist viel.", "Der Preis beträgt zwanzig. Das ist viel."},
      {"Unterstützt werden TLSv1.3 und TLSv1.2.", "Unterstützt werden TLSv eins punkt drei und TLSv eins punkt zwei."},
      {"Port 80/tcp ist offen.", "Port achtzig/tcp ist offen."},
      {"Nutzen Sie --block-size=1K für kleine Blöcke.", "Nutzen Sie --block-size=eins K für kleine Blöcke."},
      {"Das Update auf dpkg 1.14.15 behebt Fehler.", "Das Update auf dpkg eins punkt vierzehn punkt fünfzehn behebt Fehler."},
      {"Linux 1.1.22 erschien 1994.", "Linux eins punkt eins punkt zwei und zwanzig erschien ein tausend neun hundert vier und neunzig."},
      {"Wir treffen uns am 20. Juni.", "Wir treffen uns am zwanzigsten juni."},
      {"Der Vorgang dauert 1 Stunde.", "Der Vorgang dauert eine Stunde."},
      {"Abfahrt 14h30", "Abfahrt vierzehn uhr dreißig"},
      {"Er sagte: \u201eDas kostet 5 \u20ac.\u201c", "Er sagte: \u201eDas kostet fünf euro.\u201c"},
      {"Seiten 5\u201310 (\u00bb20 kg\u00ab)", "Seiten fünf bis zehn (\u00bbzwanzig kilogramm\u00ab)"},
  });
}

// Digits grouped by thousands with `separator`: 1234567 as "1.234.567".
std::string grouped(int64_t n, const std::string& separator) {
  std::string digits = std::to_string(n), out;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += separator;
    out += digits[i];
  }
  return out;
}

// ICU's cardinal as the conventions say it: a group ending in one before a plural scale is
// "eins" ("drei hundert eins millionen"), where ICU says "eine".
std::string cardinal(int64_t n) {
  std::string words = testing::squashed(testing::spelledByIcu("de", n, "%spellout-numbering"));
  for (const char* scale : {"millionen", "milliarden", "billionen", "billiarden"}) {
    const std::string icu = std::string("eine") + scale;
    for (size_t at; (at = words.find(icu)) != std::string::npos;) words.replace(at, icu.size(), std::string("eins") + scale);
  }
  return words;
}

// Every amount, grouped or not, with the currency before or after it or named, reads its whole
// value: "3.200 Euro" is three thousand two hundred, never three euros twenty.
TEST(GermanGrammars, AmountsOfEveryGrouping) {
  for (const int64_t n : testing::sampleNumbers(12, 40, 1'000'000'000, 17)) {
    if (n < 2) continue;
    for (const std::string& number : {std::to_string(n), grouped(n, "."), grouped(n, " "), grouped(n, "\u00a0")}) {
      for (const auto& [written, currency] : std::vector<std::pair<std::string, std::string>>{
               {number + " \u20ac", "euro"}, {"\u20ac" + number, "euro"}, {number + " Euro", "euro"},
               {"$" + number, "dollar"}, {number + " CHF", "franken"}}) {
        EXPECT_EQ(testing::squashed(de::normalize(written)), testing::squashed(cardinal(n) + currency)) << written;
      }
      const std::string cents = number + ",50 \u20ac";
      EXPECT_EQ(testing::squashed(de::normalize(cents)), testing::squashed(cardinal(n) + "eurofünfzigcent")) << cents;
      const std::string measure = number + " km";
      EXPECT_EQ(testing::squashed(de::normalize(measure)), testing::squashed(cardinal(n) + "kilometer")) << measure;
      const std::string noun = "Wir haben " + number + " Nutzer.";
      EXPECT_EQ(testing::squashed(de::normalize(noun)), testing::squashed("wirhaben" + cardinal(n) + "nutzer")) << noun;
    }
  }
  expectReadings({
      {"Wir haben 3.200 Euro ausgegeben.", "Wir haben drei tausend zwei hundert euro ausgegeben."},
      {"ca. 1.500 \u20ac", "circa ein tausend fünf hundert euro"},
      {"$1.50", "ein dollar fünfzig cent"},
      {"\u20ac1,5 mio.", "eins komma fünf millionen euro"},
  });
}

// An ordinal takes its ending from the article or preposition before it, and without one from
// the gender of the noun after it (ICU's ordinals with the same endings); a day of a date too.
TEST(GermanGrammars, OrdinalsAgreeWithTheirWords) {
  struct Context {
    const char* before;
    const char* after;
    const char* ruleSet;
  };
  const std::vector<Context> contexts = {
      {"am ", " Tag", "%spellout-ordinal-n"},     {"zum ", " Mal", "%spellout-ordinal-n"},
      {"den ", " Platz", "%spellout-ordinal-n"},  {"in der ", " Runde", "%spellout-ordinal-n"},
      {"seinem ", " Buch", "%spellout-ordinal-n"}, {"Die ", " Auflage", "%spellout-ordinal"},
      {"der ", " Platz", "%spellout-ordinal"},    {"das ", " Kapitel", "%spellout-ordinal"},
      {"ein ", " Kapitel", "%spellout-ordinal-s"}, {"", " Kapitel", "%spellout-ordinal-s"},
      {"", " Auflage", "%spellout-ordinal"},      {"", " Sitzung", "%spellout-ordinal"},
      {"", " Platz", "%spellout-ordinal-r"},      {"am ", " März", "%spellout-ordinal-n"},
      {"vom ", " Mai 2024", "%spellout-ordinal-n"}, {"bis ", " Juni", "%spellout-ordinal-n"},
      {"der ", " Oktober", "%spellout-ordinal"},  {"", " Januar", "%spellout-ordinal-r"},
  };
  for (const auto& c : contexts) {
    const bool date = std::string(c.after).find_first_of("JMO") == 1;
    for (const int64_t n : {1, 2, 3, 7, 8, 11, 19, 20, 21, 30, 31, 100, 1000}) {
      if (date && n > 31) continue;
      const std::string text = c.before + std::to_string(n) + "." + c.after;
      std::string after = c.after;
      if (std::string(c.after) == " Mai 2024") after = "mai zweitausendvierundzwanzig";
      const std::string said = std::string(c.before) + testing::spelledByIcu("de", n, c.ruleSet) + after;
      EXPECT_EQ(testing::squashed(de::normalize(text)), testing::squashed(said)) << text;
    }
  }
  expectReadings({
      {"am 5. März", "am fünften märz"},
      {"Die 2. Auflage erscheint bald.", "Die zweite Auflage erscheint bald."},
      {"Heute ist der 3.4.", "Heute ist der dritte april."},
      {"Wir treffen uns am 5.", "Wir treffen uns am fünften."},
      {"vom 3.-5. März", "vom dritten bis fünften märz"},
      {"Berlin, den 5. März 2024", "Berlin, den fünften märz zwei tausend vier und zwanzig"},
      {"am Dienstag, 21.05.", "am dienstag, ein und zwanzigsten mai."},
      // A number that ends a sentence is still a number, also after an article; a date alone keeps
      // the nominative.
      {"Er ist 30.", "Er ist dreißig."},
      {"Ich kaufe die 3. Dann gehe ich.", "Ich kaufe die drei. Dann gehe ich."},
      {"Wir treffen uns am 5. Das Essen folgt.", "Wir treffen uns am fünften. Das Essen folgt."},
      {"2. März 2003", "zweiter märz zwei tausend drei"},
  });
}

// After a possessive or "ein"/"kein" an ordinal takes the gender of the noun's last part
// ("unser drittes Brauereifest", "unser dritter Festzug"), and "-en" after the dative's "-em".
TEST(GermanGrammars, OrdinalsAfterAPossessiveAgreeWithACompound) {
  struct Noun {
    const char* word;
    char gender;  // 'n', 'm' or 'f'
  };
  const std::vector<Noun> nouns = {{"Brauereifest", 'n'},     {"Heimspiel", 'n'},      {"Trainingslager", 'n'},
                                   {"Abschlusszeugnis", 'n'}, {"Firmenjubiläum", 'n'}, {"Kraftwerk", 'n'},
                                   {"Festzug", 'm'},          {"Geburtstag", 'm'},     {"Meisterschaft", 'f'}};
  const std::vector<std::string> stems = {"mein", "dein", "sein", "ihr", "unser", "euer", "ein", "kein"};
  int i = 0;
  for (const auto& stem : stems) {
    for (const auto& noun : nouns) {
      const int64_t n = std::array<int64_t, 6>{2, 3, 7, 10, 21, 100}[static_cast<size_t>(i++) % 6];
      const char* said = noun.gender == 'n'   ? "%spellout-ordinal-s"
                         : noun.gender == 'm' ? "%spellout-ordinal-r"
                                              : "%spellout-ordinal";
      // ("euer" loses its "e" before an ending.)
      const std::string inflected = stem == "euer" ? "eur" : stem;
      const std::string word = noun.gender == 'f' ? inflected + "e" : stem;
      std::string title = word;
      title[0] = static_cast<char>(title[0] - 'a' + 'A');
      const std::string ordinal = testing::spelledByIcu("de", n, said);
      const std::string dative = testing::spelledByIcu("de", n, "%spellout-ordinal-n");
      const std::string count = std::to_string(n) + ". ";
      for (const auto& [text, want] : std::vector<std::pair<std::string, std::string>>{
               {title + " " + count + noun.word + " ist im Juni.",
                title + " " + ordinal + " " + noun.word + " ist im Juni."},
               {"Das wird " + word + " " + count + noun.word + ".",
                "Das wird " + word + " " + ordinal + " " + noun.word + "."},
               {"Zu " + inflected + "em " + count + noun.word + " kommen alle.",
                "Zu " + inflected + "em " + dative + " " + noun.word + " kommen alle."}}) {
        EXPECT_EQ(testing::squashed(de::normalize(text)), testing::squashed(want)) << text;
      }
    }
  }
}

// A hyphen or an en dash between two numbers (bare, times, amounts, measures), glued to both or
// apart from both, is a range; a minus after a space and telephone numbers are not.
TEST(GermanGrammars, RangesOfNumbers) {
  for (const auto& [a, b] : std::vector<std::pair<int64_t, int64_t>>{{2, 5}, {5, 10}, {12, 15}, {20, 30}, {1990, 2000}}) {
    for (const char* dash : {"-", "\u2013", " - ", " \u2013 "}) {
      for (const auto& [written, said] : std::vector<std::pair<std::string, std::string>>{
               {"", ""}, {" Leute", "leute"}, {" kg", "kilogramm"}, {" \u20ac", "euro"}, {"%", "prozent"}}) {
        const std::string text = std::to_string(a) + dash + std::to_string(b) + written;
        // Two years alone are a range of years.
        const bool years = a >= 1100 && written.empty();
        const std::string first = years ? testing::squashed(testing::spelledByIcu("de", a, "%spellout-numbering-year"))
                                        : cardinal(a);
        EXPECT_EQ(testing::squashed(de::normalize(text)), testing::squashed(first + "bis" + cardinal(b) + said)) << text;
      }
    }
  }
  expectReadings({
      {"5-10 Uhr", "fünf bis zehn uhr"},
      {"von 14:00-15:30 Uhr", "von vierzehn uhr bis fünfzehn uhr dreißig"},
      {"12 cm x 4 cm", "zwölf zentimeter mal vier zentimeter"},
      {"2x pro Woche", "zwei mal pro Woche"},
      {"1x jährlich", "ein mal jährlich"},
      {"5 -10", "fünf minus zehn"},
      {"(0411) 1234-1234", "null vier eins eins eins zwei drei vier eins zwei drei vier"},
      {"3-D-Drucker", "drei-D-Drucker"},
  });
}

// Two years joined by a dash say both as years, also with the second in two digits; before a
// noun they are counts.
TEST(GermanGrammars, RangesOfYears) {
  const auto year = [](int64_t y) { return testing::squashed(testing::spelledByIcu("de", y, "%spellout-numbering-year")); };
  for (const int64_t offset : testing::sampleNumbers(0, 40, 900, 7)) {
    const int64_t from = 1100 + offset, to = std::min<int64_t>(from + 1 + offset % 40, 2099);
    for (const char* dash : {"-", "\u2013", " \u2013 "}) {
      const std::string text = "Von " + std::to_string(from) + dash + std::to_string(to) + " lebte er hier.";
      EXPECT_EQ(testing::squashed(de::normalize(text)), "von" + year(from) + "bis" + year(to) + "lebteerhier") << text;
    }
    if (to % 100 > 12 && to / 100 == from / 100) {
      const std::string shortYear = std::to_string(from) + "-" + std::to_string(to % 100);
      EXPECT_EQ(testing::squashed(de::normalize(shortYear)), year(from) + "bis" + cardinal(to % 100)) << shortYear;
    }
    const std::string counted = std::to_string(from) + "-" + std::to_string(to) + " Teilnehmer";
    EXPECT_EQ(testing::squashed(de::normalize(counted)), cardinal(from) + "bis" + cardinal(to) + "teilnehmer") << counted;
  }
}

// A number of a year's size alone in brackets after a title or a name is a year, the brackets
// around it as written; a count with its noun inside them, and years of this century, are numbers.
TEST(GermanGrammars, YearsAloneInBrackets) {
  const auto year = [](int64_t y) {
    return testing::squashed(testing::spelledByIcu("de", y, "%spellout-numbering-year"));
  };
  const std::vector<std::pair<std::string, std::string>> places = {
      {"Der Film Metropolis (%) lief lange.", "derfilmmetropolis%lieflange"},
      {"Thomas Mann (%), Schriftsteller", "thomasmann%schriftsteller"},
      {"Sie las Die Pest (%).", "sielasdiepest%"},
      {"(%) Erste Ausgabe", "%ersteausgabe"}};
  const auto placed = [](std::string place, const std::string& x) { return place.replace(place.find('%'), 1, x); };
  int i = 0;
  for (const int64_t offset : testing::sampleNumbers(0, 24, 1000, 11)) {
    const int64_t y = 1100 + offset;
    const auto& [place, squashedPlace] = places[static_cast<size_t>(i++) % places.size()];
    const std::string text = placed(place, std::to_string(y));
    const std::string got = de::normalize(text);
    EXPECT_EQ(testing::squashed(got), placed(squashedPlace, y < 2000 ? year(y) : cardinal(y))) << text;
    const size_t open = got.find('('), close = got.find(')');
    ASSERT_TRUE(open != std::string::npos && close != std::string::npos) << got;
    EXPECT_NE(got[open + 1], ' ') << got;
    EXPECT_NE(got[close - 1], ' ') << got;
    const std::string counted = "Es gab (" + std::to_string(y) + " Stück) davon.";
    EXPECT_EQ(testing::squashed(de::normalize(counted)), "esgab" + cardinal(y) + "stückdavon") << counted;
  }
}

// Three or more groups of digits joined by hyphens are a code, read digit by digit, never a
// chain of ranges; a date or a telephone number of such groups keeps its reading.
TEST(GermanGrammars, DashedChainsAreCodes) {
  const std::vector<std::string> digitWords = {"null", "eins", "zwei", "drei", "vier", "fünf", "sechs", "sieben", "acht", "neun"};
  for (const std::string& chain : testing::dashedChains(60, 3)) {
    const std::string text = "Die Nummer ist " + chain + ".";
    EXPECT_EQ(testing::squashed(de::normalize(text)), "dienummerist" + testing::digitsSaid(chain, digitWords)) << text;
  }
  expectReadings({
      {"ISBN 978-3-16-148410-0", "ISBN neun sieben acht drei eins sechs eins vier acht vier eins null null"},
      {"2003-03-02", "zweiter märz zwei tausend drei"},
      {"030-1234-5678", "null drei null eins zwei drei vier fünf sechs sieben acht"},
      {"von 5-10 und 12-14 Uhr", "von fünf bis zehn und zwölf bis vierzehn uhr"},
      {"3x4x5 cm", "drei mal vier mal fünf zentimeter"},
  });
}

// A number with points after a version word, a product's name or a part of a text is a version
// or a section, never a date, and the period after it ends the sentence.
TEST(GermanGrammars, Versions) {
  for (const char* name : {"Python", "Version", "macOS", "PHP", "Firmware", "Kapitel", "Abschnitt"}) {
    for (const auto& [written, said] : std::vector<std::pair<const char*, const char*>>{
             {"3.12", "drei punkt zwölf"}, {"1.2", "eins punkt zwei"}, {"10.4.1", "zehn punkt vier punkt eins"},
             {"2.0", "zwei punkt null"}}) {
      const std::string text = std::string("Wir nutzen ") + name + " " + written + ".";
      EXPECT_EQ(de::normalize(text), std::string("Wir nutzen ") + name + " " + said + ".") << text;
    }
  }
  expectReadings({
      {"Update auf 1.2 heute", "Update auf eins punkt zwei heute"},
      {"Update von 3.11 auf 3.12.", "Update von drei punkt elf auf drei punkt zwölf."},
      {"v2.0", "v zwei punkt null"},
      {"Siehe https://docs.beispiel.de/v2.",
       "Siehe h t t p s doppelpunkt slash slash docs punkt beispiel punkt de slash v zwei."},
      // Dates stay dates.
      {"am 3.12.", "am dritten dezember."},
      {"Stand 3.12.", "Stand dritter dezember."},
  });
}

// Telephone numbers of German and international layouts are read digit by digit, every digit
// once, the country code as a number.
TEST(GermanGrammars, TelephoneLayouts) {
  const std::vector<std::string> digitWords = {"null", "eins", "zwei", "drei", "vier", "fünf", "sechs", "sieben", "acht", "neun"};
  const auto spelled = [&](const std::string& digits) {
    std::string out;
    for (const char d : digits) out += digitWords[static_cast<size_t>(d - '0')];
    return out;
  };
  const std::vector<std::pair<std::string, std::string>> layouts = {
      {"+49 89 12345678", "89 12345678"},     {"+49 (0)89 1234-5678", "89 1234 5678"},
      {"+49 171 1234567", "171 1234567"},     {"+49-30-123456-0", "30 123456 0"},
      {"+44 20 7946 0958", "20 7946 0958"},   {"+1 212 555 1234", "212 555 1234"},
      {"089 12345678", "089 12345678"},       {"0171-1234567", "0171 1234567"},
      {"030 12 34 56 78", "030 12 34 56 78"}, {"(0411) 0234-1234", "0411 0234 1234"},
      {"089/12345678", "089 12345678"},       {"0800 123 456", "0800 123 456"},
  };
  for (const auto& [written, groups] : layouts) {
    std::string digits;
    for (const char c : groups) {
      if (c != ' ') digits += c;
    }
    std::string country;
    if (written[0] == '+') {
      const std::string code = written.substr(1, written.find_first_of(" -") - 1);
      country = "plus" + cardinal(std::stoll(code));
    }
    const std::string text = "Ruf an: " + written + ".";
    EXPECT_EQ(testing::squashed(de::normalize(text)), testing::squashed("rufan" + country + spelled(digits))) << text;
  }
}

// Every currency's major and minor unit agree with the amount: one and more, with and without
// cents; one of a scale agrees with the scale ("eine million", "zwei millionen").
TEST(GermanGrammars, MoneyAgreesWithItsAmount) {
  struct Currency {
    const char* sign;
    const char* major;
    const char* minorOne;  // with its "ein" or "eine"
    const char* minorMany;
  };
  const std::vector<Currency> currencies = {
      {"\u20ac", "euro", "ein cent", "cent"},       {"$", "dollar", "ein cent", "cent"},
      {"\u00a3", "pfund", "ein penny", "pence"},     {"CHF", "franken", "ein rappen", "rappen"},
      {"\u20bd", "rubel", "eine kopeke", "kopeken"},
  };
  for (const auto& c : currencies) {
    for (const bool signFirst : {true, false}) {
      const auto money = [&](const std::string& amount) {
        return signFirst ? std::string(c.sign) + amount : amount + " " + c.sign;
      };
      const std::string major(c.major);
      EXPECT_EQ(de::normalize(money("0,01")), c.minorOne) << money("0,01");
      EXPECT_EQ(de::normalize(money("0,02")), std::string("zwei ") + c.minorMany) << money("0,02");
      EXPECT_EQ(de::normalize(money("1")), "ein " + major) << money("1");
      EXPECT_EQ(de::normalize(money("1,01")), "ein " + major + " " + c.minorOne) << money("1,01");
      EXPECT_EQ(de::normalize(money("2,21")), "zwei " + major + " ein und zwanzig " + c.minorMany) << money("2,21");
      EXPECT_EQ(de::normalize(money("21")), "ein und zwanzig " + major) << money("21");
      EXPECT_EQ(de::normalize(money("1.000")), "ein tausend " + major) << money("1.000");
    }
  }
  for (const auto& [scale, scales, one, many] : std::vector<std::tuple<std::string, std::string, std::string, std::string>>{
           {"Mio.", "Mio.", "eine million", "millionen"}, {"Mrd.", "Mrd.", "eine milliarde", "milliarden"},
           {"Million", "Millionen", "eine million", "millionen"}, {"Tsd.", "Tsd.", "ein tausend", "tausend"}}) {
    EXPECT_EQ(de::normalize("1 " + scale + " Euro"), one + " euro") << scale;
    EXPECT_EQ(de::normalize("1 " + scale), one) << scale;
    for (const int64_t n : {2, 3, 12, 250}) {
      const std::string text = std::to_string(n) + " " + scales + " \u20ac";
      EXPECT_EQ(testing::squashed(de::normalize(text)), cardinal(n) + many + "euro") << text;
    }
  }
}

// Signs and marks that used to be left as written.
TEST(GermanGrammars, SignsAreRead) {
  expectReadings({
      {"+5 %", "plus fünf prozent"},
      {"12,5 %", "zwölf komma fünf prozent"},
      {"12,5\u00a0%", "zwölf komma fünf prozent"},
      {"01:01:01 Uhr", "ein uhr eine minute eine sekunde"},
      {"20.15h", "zwanzig uhr fünfzehn"},
      {"5 l/100 km", "fünf liter pro ein hundert kilometer"},
      {"nvidia.com/1|2", "n v i d i a punkt com slash eins senkrechter strich zwei"},
  });
}

// Sentences of meeting notes: every number, sign and mark read, nothing heard wrongly.
TEST(GermanGrammars, MeetingNotes) {
  expectReadings({
      {"Bitte ruft Frau Meier unter 089 / 123 456 78 zurück.",
       "Bitte ruft Frau Meier unter null acht neun eins zwei drei vier fünf sechs sieben acht zurück."},
      {"Die Gewinnspanne liegt bei 8,75 %.", "Die Gewinnspanne liegt bei acht komma sieben fünf prozent."},
      {"Das Ticket #4521 ist noch offen.", "Das Ticket nummer vier tausend fünf hundert ein und zwanzig ist noch offen."},
      {"Wir haben 3 neue Kollegen und 1 Praktikantin.", "Wir haben drei neue Kollegen und eine Praktikantin."},
      {"Die Raumnummer ist 4.12.", "Die Raumnummer ist vier punkt zwölf."},
      {"Die App läuft ab Android 12 und iOS 16.4.", "Die App läuft ab Android zwölf und iOS sechzehn punkt vier."},
      {"Die 3. Version des Berichts kommt am 2. Juni.", "Die dritte Version des Berichts kommt am zweiten juni."},
      {"Das Meeting ist am 14.03.2024 um 9:30 Uhr.",
       "Das Meeting ist am vierzehnten märz zwei tausend vier und zwanzig um neun uhr dreißig."},
      {"Von 9-17 Uhr ist das Büro besetzt.", "Von neun bis siebzehn uhr ist das Büro besetzt."},
      {"Der Umsatz betrug 3,4 Mrd. Euro.", "Der Umsatz betrug drei komma vier milliarden euro."},
      // A code of a capital and digits is no product's name.
      {"Das Budget für Q3 beträgt 250.000 Euro.", "Das Budget für Q drei beträgt zwei hundert fünfzig tausend euro."},
  });
}

// A postal code between an address's comma and its town is said digit by digit, also after a
// house number's letter and a street shortened to "str."; five digits before a noun count.
TEST(GermanGrammars, PostalCodesAndStreets) {
  const std::vector<std::string> digitWords = {"null", "eins", "zwei", "drei", "vier", "fünf", "sechs", "sieben", "acht", "neun"};
  const std::vector<std::pair<std::string, std::string>> streets = {
      {"Hauptstraße 12", "hauptstraßezwölf"}, {"Bahnhofstr. 5a", "bahnhofstraßefünfa"}, {"Am Markt 3", "ammarktdrei"}};
  const std::vector<std::string> towns = {"München", "Köln", "Halle-Neustadt", "Frankfurt"};
  size_t i = 0;
  for (const int64_t n : testing::sampleNumbers(0, 30, 99000, 23)) {
    const std::string code = std::to_string(101000 + n).substr(1);
    const auto& [street, streetSaid] = streets[i % streets.size()];
    const std::string& town = towns[i++ % towns.size()];
    const std::string text = "Das Büro ist in der " + street + ", " + code + " " + town + ".";
    EXPECT_EQ(testing::squashed(de::normalize(text)),
              "dasbüroistinder" + streetSaid + testing::digitsSaid(code, digitWords) + testing::squashed(town))
        << text;
  }
  expectReadings({
      {"Es kamen 50000 Besucher.", "Es kamen fünfzig tausend Besucher."},
      {"in der Gartenstr. 7", "in der Gartenstraße sieben"},
  });
}

// After "aus" or "in" five digits that no count rounds, before a town, are its postal code; a
// round count after them ("in 10000 Jahren", "aus 12500 Bewerbungen") and a code after other
// words stay numbers.
TEST(GermanGrammars, PostalCodesAfterAusAndIn) {
  const std::vector<std::string> digitWords = {"null", "eins",  "zwei",   "drei", "vier",
                                               "fünf", "sechs", "sieben", "acht", "neun"};
  const std::vector<std::string> towns = {"Neumarkt", "München", "Bad-Tölz", "Essen", "Köln"};
  size_t i = 0;
  for (const int64_t n : testing::sampleNumbers(0, 30, 99000, 41)) {
    std::string code = std::to_string(101000 + n).substr(1);
    if (code.ends_with("00")) code[4] = '7';
    const std::string& town = towns[i % towns.size()];
    const std::string text =
        std::string(i++ % 2 ? "Anfahrt aus " : "Die Filiale in ") + code + " " + town + " hat offen.";
    EXPECT_EQ(testing::squashed(de::normalize(text)), testing::squashed(text.substr(0, text.find(code))) +
                                                          testing::digitsSaid(code, digitWords) +
                                                          testing::squashed(town + " hat offen."))
        << text;
  }
  // A noun in the dative plural after them makes them a count, round or not.
  const char* counted[] = {"Fällen",          "Haushalten",   "Bestellungen", "Besuchern",
                           "Einzelfällen",    "Arbeitstagen", "Gemeinden",    "Mitgliedschaften",
                           "Teilnehmerinnen", "Regionen",     "Lebensjahren", "Kindern"};
  i = 0;
  for (const int64_t n : testing::sampleNumbers(0, 24, 89999, 43)) {
    const int64_t count = 10000 + n;
    const std::string noun = counted[i % std::size(counted)];
    const std::string text =
        std::string(i++ % 2 ? "Das kam aus " : "Das gab es in ") + std::to_string(count) + " " + noun + ".";
    EXPECT_EQ(
        testing::squashed(de::normalize(text)),
        testing::squashed(text.substr(0, text.find(std::to_string(count)))) + cardinal(count) + testing::squashed(noun))
        << text;
  }
  expectReadings({
      {"Wir wohnen in 45721 Haltern.", "Wir wohnen in vier fünf sieben zwei eins Haltern."},
      {"Das war in 10000 Jahren.", "Das war in zehn tausend Jahren."},
      {"aus 12500 Bewerbungen", "aus zwölf tausend fünf hundert Bewerbungen"},
      {"Es kamen 92318 Besucher.", "Es kamen zwei und neunzig tausend drei hundert achtzehn Besucher."},
  });
}

// The same after the other prepositions of a route ("von", "nach", "bis", "ab"), after "PLZ" and
// at the start of an address's line; a count before a noun of what is counted stays a count.
TEST(GermanGrammars, PostalCodesOfRoutesAndAddressLines) {
  const std::vector<std::string> digitWords = {"null", "eins",  "zwei",   "drei", "vier",
                                               "fünf", "sechs", "sieben", "acht", "neun"};
  const char* before[] = {"Kurier von ", "Umzug nach ", "Lieferung bis ", "Abfahrt ab ",
                          "Von ",        "PLZ ",        "Postleitzahl: "};
  const char* towns[] = {"Berlin", "München", "Halle-Neustadt", "Leipzig", "Freiburg", "Hannover"};
  size_t i = 0;
  for (const int64_t n : testing::sampleNumbers(0, 28, 99000, 47)) {
    std::string code = std::to_string(101000 + n).substr(1);
    if (code.ends_with("00")) code[3] = '1';
    const std::string lead = before[i % std::size(before)];
    const std::string town = towns[i++ % std::size(towns)];
    const std::string text = lead + code + " " + town + " am Sonntag.";
    EXPECT_EQ(testing::squashed(de::normalize(text)), testing::squashed(lead) + testing::digitsSaid(code, digitWords) +
                                                          testing::squashed(town + " am Sonntag."))
        << text;
    const std::string first = code + " " + town + ", Gartenstraße 5";
    EXPECT_EQ(testing::squashed(de::normalize(first)),
              testing::digitsSaid(code, digitWords) + testing::squashed(town) + "gartenstraßefünf")
        << first;
  }
  const char* counted[] = {"Stück", "Euro", "Besucher", "Kilometern", "Meter", "Exemplare", "Einwohner", "Punkte"};
  i = 0;
  for (const int64_t n : testing::sampleNumbers(0, 24, 89999, 53)) {
    const int64_t count = 10000 + n;
    const std::string lead = before[i % 4];
    const std::string noun = counted[i++ % std::size(counted)];
    const std::string text = lead + std::to_string(count) + " " + noun + " geht es.";
    EXPECT_EQ(testing::squashed(de::normalize(text)),
              testing::squashed(lead) + cardinal(count) + testing::squashed(noun + " geht es."))
        << text;
  }
  expectReadings({
      {"Expresskurier von 10115 Berlin nach 80331 München: 89 €.",
       "Expresskurier von eins null eins eins fünf Berlin nach acht null drei drei eins München: neun und achtzig "
       "euro."},
      {"Nach 20000 Kilometern war der Reifen hin.", "Nach zwanzig tausend Kilometern war der Reifen hin."},
      {"12345 Besucher kamen gestern.", "zwölf tausend drei hundert fünf und vierzig Besucher kamen gestern."},
  });
}

// Signs, abbreviations and words around numbers that were left unread or misread.
TEST(GermanGrammars, TolerancesAbbreviationsAndSentenceEnds) {
  for (const int64_t n : testing::sampleNumbers(3, 12, 10'000, 29)) {
    const std::string text = "Toleranz \u00b1" + std::to_string(n) + ",5 mm";
    EXPECT_EQ(testing::squashed(de::normalize(text)), "toleranzplusminus" + cardinal(n) + "kommafünfmillimeter") << text;
  }
  expectReadings({
      // The period of a list's "usw." ends the sentence before the next one, not at the text's end.
      {"Äpfel, Birnen usw. Danach gehen wir.", "Äpfel, Birnen und so weiter. Danach gehen wir."},
      {"Das Meeting dauert 90 Min.", "Das Meeting dauert neunzig minuten."},
      {"95 \u20ac zzgl. MwSt. und 1.249 \u20ac p. P.",
       "fünf und neunzig euro zuzüglich mehrwertsteuer und ein tausend zwei hundert neun und vierzig euro pro person."},
      {"Es fehlen noch 1 Monitor und 1 Drucker.", "Es fehlen noch ein Monitor und ein Drucker."},
      {"Die Version 2.0 ersetzt 1.9.", "Die Version zwei punkt null ersetzt eins punkt neun."},
      {"Die Rechnung Nr. 2024-0312 ist offen.", "Die Rechnung nummer zwei null zwei vier null drei eins zwei ist offen."},
      {"Siehe S. 12 in Frankfurt a. M. heute", "Siehe seite zwölf in Frankfurt am main heute"},
  });
}

// A year's number that begins the text before a verb is the year; before a noun, or later, a count.
TEST(GermanGrammars, YearBeginningTheText) {
  for (int64_t y = 1100; y <= 1999; y += 37) {
    const std::string year = std::to_string(y);
    EXPECT_EQ(testing::squashed(de::normalize(year + " hatten wir " + year + " Kunden.")),
              testing::squashed(testing::spelledByIcu("de", y, "%spellout-numbering-year")) + "hattenwir" + cardinal(y) + "kunden")
        << y;
  }
}

// A zone's offset is said with its sign, after a time and apart from one ("(UTC+1)").
TEST(GermanGrammars, ZoneOffsets) {
  for (const char* zone : {"UTC", "GMT", "MEZ"}) {
    for (int64_t h = 0; h <= 14; ++h) {
      for (const auto& [sign, said] : std::vector<std::pair<std::string, std::string>>{{"+", "plus"}, {"-", "minus"}}) {
        const std::string offset = zone + sign + std::to_string(h);
        const std::string zoneSaid = testing::squashed(zone) + said + cardinal(h);
        const std::string afterTime = "Beginn 9:15 Uhr " + offset + " heute";
        EXPECT_EQ(testing::squashed(de::normalize(afterTime)), "beginnneunuhrfünfzehn" + zoneSaid + "heute") << afterTime;
        const std::string apart = "Beginn um 10 Uhr (" + offset + ") heute";
        EXPECT_EQ(testing::squashed(de::normalize(apart)), "beginnumzehnuhr" + zoneSaid + "heute") << apart;
      }
    }
  }
  expectReadings({
      {"Das Meeting um 10 Uhr (UTC+1) fällt aus.", "Das Meeting um zehn uhr (u t c plus eins) fällt aus."},
      {"ab 14:00 Uhr UTC+5:30", "ab vierzehn uhr u t c plus fünf dreißig"},
  });
}

// "5 €/100 g": an amount per a number of a unit says the number; "Nr. 12-34" is one number in
// parts, "S. 12-18" pages in the plural; "3 x täglich" so many times.
TEST(GermanGrammars, RatesPartsPagesAndTimes) {
  const std::vector<std::pair<std::string, std::string>> units = {{"g", "gramm"}, {"kg", "kilogramm"}, {"ml", "milliliter"}, {"km", "kilometer"}};
  size_t i = 0;
  for (const int64_t n : testing::sampleNumbers(0, 40, 9999, 31)) {
    const int64_t count = n + 2 > 9999 ? 9999 : n + 2;
    const auto& [unit, said] = units[i++ % units.size()];
    const std::string rate = "Es kostet 5 \u20ac/" + std::to_string(count) + " " + unit + ".";
    EXPECT_EQ(testing::squashed(de::normalize(rate)), "eskostetfünfeuropro" + cardinal(count) + said) << rate;
    const int64_t other = (n * 7) % 900 + 1;
    const std::string part = "Siehe Nr. " + std::to_string(count) + "-" + std::to_string(other) + " heute";
    EXPECT_EQ(testing::squashed(de::normalize(part)), "siehenummer" + cardinal(count) + "strich" + cardinal(other) + "heute")
        << part;
    const std::string pages = "Siehe S. " + std::to_string(other) + "-" + std::to_string(count) + " heute";
    EXPECT_EQ(testing::squashed(de::normalize(pages)), "sieheseiten" + cardinal(other) + "bis" + cardinal(count) + "heute")
        << pages;
  }
  for (int64_t n = 1; n <= 20; ++n) {
    const std::string text = "Bitte " + std::to_string(n) + " x täglich nehmen";
    // (Once is "ein mal", as "einmal" is written.)
    EXPECT_EQ(testing::squashed(de::normalize(text)), "bitte" + (n == 1 ? std::string("ein") : cardinal(n)) + "maltäglichnehmen") << text;
  }
  expectReadings({
      {"Die Größe ist 3 x 4 m.", "Die Größe ist drei mal vier meter."},
      {"Die Rechnung Nr. 2024-0312 ist offen.", "Die Rechnung nummer zwei null zwei vier null drei eins zwei ist offen."},
      {"Der Preis ist 5 € zzgl. MwSt. Danach zahlen wir.", "Der Preis ist fünf euro zuzüglich mehrwertsteuer. Danach zahlen wir."},
  });
}

// A second date joined by "und" or "oder" agrees as the first: "am 24.12. und 31.12.".
TEST(GermanGrammars, JoinedDatesAgree) {
  const std::vector<std::string> months = {"januar", "februar", "märz", "april", "mai", "juni", "juli", "august",
                                           "september", "oktober", "november", "dezember"};
  for (const int64_t n : testing::sampleNumbers(0, 60, 28 * 12 * 28 * 12, 37)) {
    const int64_t d1 = n % 28 + 1, m1 = n / 28 % 12 + 1, d2 = n / 336 % 28 + 1, m2 = n / 9408 % 12 + 1;
    const char* link = n % 2 ? "und" : "oder";
    const std::string text = "Am " + std::to_string(d1) + "." + std::to_string(m1) + ". " + link + " " + std::to_string(d2) +
                             "." + std::to_string(m2) + ". bleibt es zu.";
    const std::string said = "am" + testing::squashed(testing::spelledByIcu("de", d1, "%spellout-ordinal-n")) + months[m1 - 1] +
                             link + testing::squashed(testing::spelledByIcu("de", d2, "%spellout-ordinal-n")) +
                             months[m2 - 1] + "bleibteszu";
    EXPECT_EQ(testing::squashed(de::normalize(text)), said) << text;
  }
}

// "1 € = 1,08 $": an equals sign between amounts is said; one before a noun agrees with a
// preposition or a verb before it ("mit einem", "für einen Monitor"); weekdays' abbreviations
// before a comma or after "bis" are weekdays; decades keep the dative's "n"; a year after
// "Jahrgang" is a year.
TEST(GermanGrammars, EqualsAgreementWeekdaysAndYears) {
  for (const int64_t n : testing::sampleNumbers(0, 30, 99'999, 53)) {
    const int64_t a = n + 2, b = (n * 13) % 999 + 2;
    const std::string text = "Kurs: " + std::to_string(a) + " \u20ac = " + std::to_string(b) + " $ heute";
    EXPECT_EQ(testing::squashed(de::normalize(text)), "kurs" + cardinal(a) + "eurogleich" + cardinal(b) + "dollarheute") << text;
  }
  struct Noun {
    const char* word;
    const char* dative;
    const char* accusative;
  };
  const std::vector<Noun> nouns = {{"Monitor", "einem", "einen"}, {"Drucker", "einem", "einen"}, {"Termin", "einem", "einen"},
                                   {"Woche", "einer", "eine"},    {"Lizenz", "einer", "eine"},    {"Stunde", "einer", "eine"},
                                   {"Projekt", "einem", "ein"},   {"Ticket", "einem", "ein"},     {"Dokument", "einem", "ein"}};
  for (const auto& noun : nouns) {
    for (const char* word : {"mit", "nach", "von", "seit", "bei"}) {
      const std::string text = std::string("Es geht ") + word + " 1 " + noun.word + " los.";
      EXPECT_EQ(de::normalize(text), std::string("Es geht ") + word + " " + noun.dative + " " + noun.word + " los.") << text;
    }
    for (const char* word : {"für", "ohne", "haben", "braucht", "gibt", "bestellt"}) {
      const std::string text = std::string("Wir ") + word + " 1 " + noun.word + " heute.";
      EXPECT_EQ(de::normalize(text), std::string("Wir ") + word + " " + noun.accusative + " " + noun.word + " heute.") << text;
    }
    // Before a verb it is the subject.
    EXPECT_EQ(de::normalize(std::string("1 ") + noun.word + " fehlt."),
              std::string(noun.dative == std::string("einer") ? "eine " : "ein ") + noun.word + " fehlt.");
  }
  const std::vector<std::pair<std::string, std::string>> days = {{"Mo.", "montag"},  {"Di.", "dienstag"}, {"Mi.", "mittwoch"},
                                                                 {"Do.", "donnerstag"}, {"Fr.", "freitag"}, {"Sa.", "samstag"},
                                                                 {"So.", "sonntag"}};
  for (const auto& [written, said] : days) {
    EXPECT_EQ(de::normalize("Bitte bis " + written + ", 14 Uhr melden."), "Bitte bis " + said + ", vierzehn uhr melden.");
    // The abbreviation's period ends the sentence too.
    EXPECT_EQ(de::normalize("Wir sehen uns am " + written), "Wir sehen uns am " + said + ".");
  }
  for (int64_t d = 2; d <= 9; ++d) {
    const std::string text = "In den " + std::to_string(d * 10) + "ern war das so.";
    EXPECT_EQ(testing::squashed(de::normalize(text)), "inden" + cardinal(d * 10) + "ernwardasso") << text;
  }
  for (int64_t y = 1100; y <= 1999; y += 41) {
    const std::string text = "Er ist Jahrgang " + std::to_string(y) + ".";
    EXPECT_EQ(testing::squashed(de::normalize(text)),
              "eristjahrgang" + testing::squashed(testing::spelledByIcu("de", y, "%spellout-numbering-year")))
        << text;
  }
  expectReadings({
      {"Frau Meier kommt mit Fr. Schulz.", "Frau Meier kommt mit frau Schulz."},
      {"Das Treffen ist am Di., 12.11.2024.", "Das Treffen ist am dienstag, zwölften november zwei tausend vier und zwanzig."},
  });
}

// Address labels shaped like words are said whole, umlauts and ß too ("www.köln.de": w w w punkt
// köln punkt de), a capital first too, digits around them spelled ("schmidt92"), and short words
// ("haus-am-see"); labels of no word's shape (an abbreviation's, in capitals) and handles are
// spelled, those letters as written.
TEST(GermanGrammars, AddressLabelsShapedLikeWords) {
  // Compared whole: spelled and whole labels differ only in their spaces.
  const auto check = [](const char* cls, const std::string& written, const std::string& want) {
    EXPECT_EQ(de::normalize(written), want) << cls << ": " << written;
  };
  const std::vector<std::string> words = {
      "imkerei", "sonnenhang", "gutschein", "strike", "center", "bochum", "exit",        "zone",        "köln",
      "müller",  "bücher",     "straße",    "größe",  "äpfel",  "ebay",   "schwarzwald", "deutschland", "kontakt"};
  const std::vector<std::string> abbreviations = {"gmx", "hdmi", "dhl", "zdf", "tüv", "xyz", "mdr", "bmw", "nvidia"};
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string& w = words[i];
    const std::string& a = abbreviations[i % abbreviations.size()];
    check("www", "www." + w + "-" + a + ".de",
          "w w w punkt " + w + " bindestrich " + testing::spelledLetters(a) + " punkt de");
    check("mail", "Schreib an info@" + a + "." + w + ".de.",
          "Schreib an info at " + testing::spelledLetters(a) + " punkt " + w + " punkt de.");
    check("path", "https://" + a + ".de/" + w + "/" + w + "24",
          "h t t p s doppelpunkt slash slash " + testing::spelledLetters(a) + " punkt de slash " + w + " slash " + w +
              " zwei vier");
    // Digits glued before or after the word are spelled, the word said whole; a bare host too.
    check("digits", "Upload über " + w + "3d.de/upload", "Upload über " + w + " drei d punkt de slash upload");
    check("digits", "Upload über 24" + w + ".de/upload", "Upload über zwei vier " + w + " punkt de slash upload");
    check("digits", "Siehe " + w + "24.de.", "Siehe " + w + " zwei vier punkt de.");
    check("digits", "Upload über " + a + "24.de/upload",
          "Upload über " + testing::spelledLetters(a) + " zwei vier punkt de slash upload");
    if (std::all_of(w.begin(), w.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
      check("handle", "@" + w, "at " + testing::spelledLetters(w));
      // A capital first, as names and nouns are written.
      const std::string title = static_cast<char>(w[0] - 'a' + 'A') + w.substr(1);
      check("capital", "Mail an " + title + ".Weber@" + a + ".de",
            "Mail an " + title + " punkt Weber at " + testing::spelledLetters(a) + " punkt de");
    }
  }
  // Short words that names of hosts are made of are said whole, in an address and in a handle's
  // spelling not; abbreviations of as many letters stay spelled.
  const std::vector<std::string> shortWords = {"am", "zur", "zum", "und", "der", "see",
                                               "im", "vom", "bei", "tal", "hof"};
  for (size_t i = 0; i < shortWords.size(); ++i) {
    const std::string& s = shortWords[i];
    const std::string& w = words[i % words.size()];
    const std::string& a = abbreviations[i % abbreviations.size()];
    check("short", "www." + w + "-" + s + "-" + a + ".de",
          "w w w punkt " + w + " bindestrich " + s + " bindestrich " + testing::spelledLetters(a) + " punkt de");
    check("short", "Mail an info@" + s + "-" + w + ".de.", "Mail an info at " + s + " bindestrich " + w + " punkt de.");
    check("short", "@" + s + "_" + a,
          "at " + testing::spelledLetters(s) + " unterstrich " + testing::spelledLetters(a));
  }
  // The country's own ending is a syllable wherever it stands; the neighbours' endings are spelled.
  check("country", "Siehe https://de.wikipedia.org/wiki",
        "Siehe h t t p s doppelpunkt slash slash de punkt wikipedia punkt org slash wiki");
  check("country", "www.orf.at und info@sbb.ch", "w w w punkt o r f punkt a t und info at s b b punkt c h");
  check("country", "www.zdf.de/de/", "w w w punkt z d f punkt de slash de slash");
  // Capitals throughout are an abbreviation's.
  check("capitals", "www.DHL.de", "w w w punkt D H L punkt de");
  check("capitals", "Info@GMX.net", "Info at G M X punkt net");
  expectReadings({{"Er heißt Jürgen.", "Er heißt Jürgen."}});
}

// "2024/25": a year and the next one's last two digits, no fraction; "½" before a noun agrees
// with it and with a preposition before it.
TEST(GermanGrammars, YearAndNextAndHalves) {
  for (int64_t y = 1900; y <= 2098; y += 7) {
    const int64_t next = (y + 1) % 100;
    const std::string text = "Im Jahr " + std::to_string(y) + "/" + (next < 10 ? "0" : "") + std::to_string(next) + " war es so.";
    EXPECT_EQ(testing::squashed(de::normalize(text)),
              "imjahr" + testing::squashed(testing::spelledByIcu("de", y, "%spellout-numbering-year")) +
                  (next < 10 ? "null" : "") + cardinal(next) + "waresso")
        << text;
  }
  expectReadings({
      {"Bitte ½ Stunde früher kommen.", "Bitte eine halbe Stunde früher kommen."},
      {"Das dauert ½ Jahr.", "Das dauert ein halbes Jahr."},
      {"Es fehlt ½ Tag.", "Es fehlt ein halber Tag."},
      {"Nach ½ Tag war es fertig.", "Nach einem halben Tag war es fertig."},
      {"Mit ½ Stunde Verspätung.", "Mit einer halben Stunde Verspätung."},
      {"Wir planen für ½ Tag.", "Wir planen für einen halben Tag."},
      {"Sie wohnt in der Müllerstr. 12a, 3. OG.", "Sie wohnt in der Müllerstraße zwölf a, drittes obergeschoss."},
  });
}

// A half before a noun, "½" or "1/2", agrees with the article written before it or says one of its
// own; never "ein ein halb" (heard as eineinhalb). A whole number before it keeps "ein ein halb".
TEST(GermanGrammars, HalvesAfterAnArticle) {
  struct Noun {
    const char* word;
    const char* alone;     // no article written
    const char* afterEin;  // none for a feminine noun
  };
  const std::vector<Noun> nouns = {{"Stunde", "eine halbe", nullptr},    {"Flasche", "eine halbe", nullptr},
                                   {"Tasse", "eine halbe", nullptr},     {"Blech", "ein halbes", "ein halbes"},
                                   {"Glas", "ein halbes", "ein halbes"}, {"Jahr", "ein halbes", "ein halbes"},
                                   {"Tag", "ein halber", "ein halber"},  {"Löffel", "ein halber", "ein halber"}};
  for (const char* half : {"1/2", "½"}) {
    for (const auto& n : nouns) {
      const std::string noun = n.word;
      for (const auto& [before, after] : std::vector<std::pair<std::string, std::string>>{
               {"Bitte ", " Kuchen."}, {"", " reicht."}, {"Es fehlt noch ", ", sagt sie."}}) {
        const auto check = [&](const std::string& written, const std::string& said) {
          EXPECT_EQ(de::normalize(before + written + after), before + said + after) << written;
        };
        check(std::string(half) + " " + noun, std::string(n.alone) + " " + noun);
        if (n.afterEin) check("ein " + std::string(half) + " " + noun, std::string(n.afterEin) + " " + noun);
        check("eine " + std::string(half) + " " + noun, "eine halbe " + noun);
        for (const char* article : {"einen", "einem", "einer"}) {
          check(std::string(article) + " " + half + " " + noun, std::string(article) + " halben " + noun);
        }
      }
    }
  }
  expectReadings({
      {"Bitte noch ein 1/2 Blech Bienenstich.", "Bitte noch ein halbes Blech Bienenstich."},
      {"Dazu ca. 1/2 Flasche Conditioner.", "Dazu circa eine halbe Flasche Conditioner."},
      {"Ein 1/2 Blech reicht.", "Ein halbes Blech reicht."},
      {"Nach 1/2 Stunde war es fertig.", "Nach einer halben Stunde war es fertig."},
      // The neighbours: a whole number before, a range, a fraction alone.
      {"Es dauert 1 1/2 Stunden.", "Es dauert ein ein halb Stunden."},
      {"Man nehme 1/2-1 Tasse Mehl.", "Man nehme ein halb bis eine Tasse Mehl."},
      {"Er gab 1/2.", "Er gab ein halb."},
      {"Nimm 1/2 ft mehr.", "Nimm ein halb fuß mehr."},
  });
}

// A half before a unit's sign agrees with the unit's name as before a noun, also after a
// preposition of the dative or the accusative; after a whole number it is the number's half.
TEST(GermanGrammars, HalvesOfAUnit) {
  struct Unit {
    const char* sign;
    const char* one;     // "liter"
    const char* many;    // "stunden"
    const char* alone;   // "ein halber"
    const char* dative;  // "einem halben"
  };
  const std::vector<Unit> units = {{"l", "liter", "liter", "ein halber", "einem halben"},
                                   {"ml", "milliliter", "milliliter", "ein halber", "einem halben"},
                                   {"m", "meter", "meter", "ein halber", "einem halben"},
                                   {"km", "kilometer", "kilometer", "ein halber", "einem halben"},
                                   {"TL", "teelöffel", "teelöffel", "ein halber", "einem halben"},
                                   {"kg", "kilogramm", "kilogramm", "ein halbes", "einem halben"},
                                   {"g", "gramm", "gramm", "ein halbes", "einem halben"},
                                   {"h", "stunde", "stunden", "eine halbe", "einer halben"},
                                   {"Std.", "stunde", "stunden", "eine halbe", "einer halben"},
                                   {"t", "tonne", "tonnen", "eine halbe", "einer halben"},
                                   {"%", "prozent", "prozent", "ein halbes", "einem halben"}};
  for (const std::string half : {"1/2", "½"}) {
    for (const auto& u : units) {
      const std::string sign = u.sign, one = u.one, alone = u.alone;
      for (const auto& [before, after] : std::vector<std::pair<std::string, std::string>>{
               {"Bitte ", " dazu."}, {"", " reicht"}, {"Es fehlt noch ", ", sagt sie."}}) {
        EXPECT_EQ(de::normalize(before + half + " " + sign + after), before + alone + " " + one + after) << sign;
      }
      EXPECT_EQ(de::normalize("Nach " + half + " " + sign + " kam sie."),
                "Nach " + std::string(u.dative) + " " + one + " kam sie.");
      const std::string accusative = alone == "ein halber" ? "einen halben" : alone;
      EXPECT_EQ(de::normalize("Wir zahlen für " + half + " " + sign + " mehr."),
                "Wir zahlen für " + accusative + " " + one + " mehr.");
      EXPECT_EQ(de::normalize("Es sind 3 ½ " + sign + " mehr."),
                "Es sind dreieinhalb " + std::string(u.many) + " mehr.");
    }
  }
}

// "9.00–17.00 Uhr": a dotted time before a range's dash is a time too; "3./4. Mai": two days of
// one month, agreeing with the word before them.
TEST(GermanGrammars, DottedTimeRangesAndTwoDays) {
  for (int64_t h = 0; h <= 22; ++h) {
    for (const int64_t m : {0, 5, 30, 45}) {
      const std::string mm = m < 10 ? "0" + std::to_string(m) : std::to_string(m);
      const std::string text = "Offen von " + std::to_string(h) + "." + mm + "\u2013" + std::to_string(h + 1) + ".00 Uhr heute";
      const std::string hour = h == 1 ? "ein" : cardinal(h);
      EXPECT_EQ(testing::squashed(de::normalize(text)),
                "offenvon" + hour + "uhr" + (m ? cardinal(m) : "") + "bis" + (h + 1 == 1 ? "ein" : cardinal(h + 1)) + "uhrheute")
          << text;
    }
  }
  const std::vector<std::string> months = {"januar", "februar", "märz", "april", "mai", "juni", "juli", "august",
                                           "september", "oktober", "november", "dezember"};
  for (int64_t d = 1; d <= 27; d += 2) {
    const std::string month = months[static_cast<size_t>(d % 12)];
    std::string written = month;
    written[0] = static_cast<char>(written[0] - 'a' + 'A');
    if (month == "märz") written = "März";
    const std::string days = std::to_string(d) + "./" + std::to_string(d + 1) + ". " + written;
    const auto said = [&](const char* ruleSet) {
      return testing::squashed(testing::spelledByIcu("de", d, ruleSet)) + "und" +
             testing::squashed(testing::spelledByIcu("de", d + 1, ruleSet)) + month;
    };
    EXPECT_EQ(testing::squashed(de::normalize("Wir kommen am " + days + " an.")), "wirkommenam" + said("%spellout-ordinal-n") + "an")
        << days;
    EXPECT_EQ(testing::squashed(de::normalize("Der " + days + " ist frei.")), "der" + said("%spellout-ordinal") + "istfrei") << days;
  }
}

// Sentences of meeting notes written apart from every other case, in the forms writers use: no
// digit lost or doubled, no sign left unread, nothing a listener would take wrongly.
TEST(GermanGrammars, WrittenMeetingNotes) {
  expectReadings({
      {"Wir rechnen mit ca. 12.500 Euro pro Quartal.",
       "Wir rechnen mit circa zwölf tausend fünf hundert euro pro Quartal."},
      {"Das Abo kostet 9,90 EUR/Monat.",
       "Das Abo kostet neun euro neunzig cent pro Monat."},
      {"Die Lizenz liegt bei 49 € pro Nutzer und Jahr.",
       "Die Lizenz liegt bei neun und vierzig euro pro Nutzer und Jahr."},
      {"Bitte bis zum 15.01.2025 einreichen.",
       "Bitte bis zum fünfzehnten januar zwei tausend fünf und zwanzig einreichen."},
      {"Der Termin wurde auf den 3. April verschoben.",
       "Der Termin wurde auf den dritten april verschoben."},
      {"Am 1. Mai ist das Büro geschlossen.",
       "Am ersten mai ist das Büro geschlossen."},
      {"Wir treffen uns Montag, den 7.10., um 14 Uhr.",
       "Wir treffen uns Montag, den siebten oktober, um vierzehn uhr."},
      {"Die Deadline ist der 30.06.",
       "Die Deadline ist der dreißigste juni."},
      {"Das Release ist für KW 23 geplant.",
       "Das Release ist für kalenderwoche drei und zwanzig geplant."},
      {"Der Call beginnt um 9:15 Uhr MEZ.",
       "Der Call beginnt um neun uhr fünfzehn m e z."},
      {"Die Sprechstunde ist von 13:00 bis 14:30 Uhr.",
       "Die Sprechstunde ist von dreizehn uhr bis vierzehn uhr dreißig."},
      {"Wir starten um 8.30 Uhr.",
       "Wir starten um acht uhr dreißig."},
      {"Das Webinar läuft 16:00–17:30 Uhr.",
       "Das Webinar läuft sechzehn uhr bis siebzehn uhr dreißig."},
      {"Das Meeting um 10 Uhr (UTC+1) fällt aus.",
       "Das Meeting um zehn uhr (u t c plus eins) fällt aus."},
      {"Wir brauchen 3–5 Tage für die Migration.",
       "Wir brauchen drei bis fünf Tage für die Migration."},
      {"Die Tabelle hat 20–25 Spalten.",
       "Die Tabelle hat zwanzig bis fünf und zwanzig Spalten."},
      {"Der Server läuft auf Ubuntu 22.04.",
       "Der Server läuft auf Ubuntu zwei und zwanzig punkt null vier."},
      {"Bitte auf Version 2.4.1 aktualisieren.",
       "Bitte auf Version zwei punkt vier punkt eins aktualisieren."},
      {"Wir testen gerade Node 20.",
       "Wir testen gerade Node zwanzig."},
      {"Ruf mich an unter 0176 12345678.",
       "Ruf mich an unter null eins sieben sechs eins zwei drei vier fünf sechs sieben acht."},
      {"Die Hotline erreicht ihr unter +49 (0)30 1234567.",
       "Die Hotline erreicht ihr unter plus neun und vierzig drei null eins zwei drei vier fünf sechs sieben."},
      {"Fax: 030/987654-21",
       "Fax: null drei null neun acht sieben sechs fünf vier zwei eins"},
      {"Die Adresse ist Lindenallee 42, 10115 Berlin.",
       "Die Adresse ist Lindenallee zwei und vierzig, eins null eins eins fünf Berlin."},
      {"Wir sitzen im 4. OG, Raum 4.17.",
       "Wir sitzen im vierten obergeschoss, Raum vier punkt siebzehn."},
      {"Das Paket wiegt 2,5 kg.",
       "Das Paket wiegt zwei komma fünf kilogramm."},
      {"Der Raum hat 35 m² und ist 3 m hoch.",
       "Der Raum hat fünf und dreißig quadrat meter und ist drei meter hoch."},
      {"Die Strecke ist 12,3 km lang.",
       "Die Strecke ist zwölf komma drei kilometer lang."},
      {"Der Akku hält ca. 8 Std.",
       "Der Akku hält circa acht stunden."},
      {"Die Datei ist 250 MB groß.",
       "Die Datei ist zwei hundert fünfzig megabyte groß."},
      {"Die Temperatur im Serverraum lag bei 27 °C.",
       "Die Temperatur im Serverraum lag bei sieben und zwanzig grad celsius."},
      {"Wir verbrauchen 120 kWh pro Monat.",
       "Wir verbrauchen ein hundert zwanzig kilowattstunden pro Monat."},
      {"Er wurde 2. im Wettbewerb.",
       "Er wurde zweiter im Wettbewerb."},
      {"Das ist bereits der 5. Versuch.",
       "Das ist bereits der fünfte Versuch."},
      {"Zum 10. Jubiläum gibt es eine Feier.",
       "Zum zehnten Jubiläum gibt es eine Feier."},
      {"Im 3. Quartal lief es besser.",
       "Im dritten Quartal lief es besser."},
      {"Wir haben jetzt 1.250.000 Downloads.",
       "Wir haben jetzt eine million zwei hundert fünfzig tausend Downloads."},
      {"Der Umsatz stieg auf 4,2 Mio. €.",
       "Der Umsatz stieg auf vier komma zwei millionen euro."},
      {"Das Budget beträgt 2 Mrd. Euro.",
       "Das Budget beträgt zwei milliarden euro."},
      {"Insgesamt waren es 18.340 Teilnehmer.",
       "Insgesamt waren es achtzehn tausend drei hundert vierzig Teilnehmer."},
      {"Details stehen unter https://intranet.firma.de/projekte/alpha.",
       "Details stehen unter h t t p s doppelpunkt slash slash intranet punkt firma punkt de slash projekte slash alpha."},
      {"Schreib an max.mustermann@firma.de.",
       "Schreib an m a x punkt mustermann at firma punkt de."},
      {"Die Doku liegt auf www.beispiel.org/hilfe.",
       "Die Doku liegt auf w w w punkt beispiel punkt org slash hilfe."},
      {"Die Quote liegt bei 12,5 %.",
       "Die Quote liegt bei zwölf komma fünf prozent."},
      {"Das sind 0,5 % weniger als im Vorjahr.",
       "Das sind null komma fünf prozent weniger als im Vorjahr."},
      {"Etwa 3/4 der Befragten waren zufrieden.",
       "Etwa drei viertel der Befragten waren zufrieden."},
      {"Nur 1/3 des Budgets ist verbraucht.",
       "Nur ein drittel des Budgets ist verbraucht."},
      {"Die Pizza kostete 12,50 € und das Getränk 3,20 €.",
       "Die Pizza kostete zwölf euro fünfzig cent und das Getränk drei euro zwanzig cent."},
      {"Er bekommt 2.750,00 € brutto.",
       "Er bekommt zwei tausend sieben hundert fünfzig euro brutto."},
      {"Kaffee kostet 4 €/kg mehr als letztes Jahr.",
       "Kaffee kostet vier euro pro kilogramm mehr als letztes Jahr."},
      {"Der Zug fährt um 7:42 Uhr ab Gleis 5.",
       "Der Zug fährt um sieben uhr zwei und vierzig ab Gleis fünf."},
      {"Vom 12. bis 16. August bin ich im Urlaub.",
       "Vom zwölften bis sechzehnten august bin ich im Urlaub."},
      {"Vom 12.–16. August bin ich im Urlaub.",
       "Vom zwölften bis sechzehnten august bin ich im Urlaub."},
      {"Die Präsentation hat 24 Folien.",
       "Die Präsentation hat vier und zwanzig Folien."},
      {"1999 hatten wir noch keinen Server.",
       "neunzehn hundert neun und neunzig hatten wir noch keinen Server."},
      {"Am 24.12. und 31.12. bleibt das Büro zu.",
       "Am vier und zwanzigsten dezember und ein und dreißigsten dezember bleibt das Büro zu."},
      {"Bitte 3 x täglich einnehmen.",
       "Bitte drei mal täglich einnehmen."},
      {"Das betrifft Nr. 12-34 der Liste.",
       "Das betrifft nummer zwölf strich vier und dreißig der Liste."},
      {"Wir brauchen einen Monitor und 1 Tastatur.",
       "Wir brauchen einen Monitor und eine Tastatur."},
      {"Die Miete beträgt 850 € warm.",
       "Die Miete beträgt acht hundert fünfzig euro warm."},
      {"Es sind noch 2 Stunden und 15 Minuten.",
       "Es sind noch zwei Stunden und fünfzehn Minuten."},
      {"Der Kunde zahlt 15 % Rabatt auf 2.000 €.",
       "Der Kunde zahlt fünfzehn prozent Rabatt auf zwei tausend euro."},
      {"Die Besprechung am 5.3. beginnt um 10.",
       "Die Besprechung am fünften märz beginnt um zehn."},
      {"Unser Ziel: 100 Kunden bis Ende Q4.",
       "Unser Ziel: ein hundert Kunden bis Ende Q vier."},
      {"Das Treffen ist am Di., 12.11.2024.",
       "Das Treffen ist am dienstag, zwölften november zwei tausend vier und zwanzig."},
      {"Gebäude B, 2. Stock, Zimmer 214.",
       "Gebäude B, zweiter Stock, Zimmer zwei hundert vierzehn."},
      {"Der Kurs liegt bei 1 € = 1,08 $.",
       "Der Kurs liegt bei einem euro gleich ein dollar acht cent."},
      {"Wir haben 1 Monitor bestellt.",
       "Wir haben einen Monitor bestellt."},
      {"Er hat für 1 Monitor bezahlt.",
       "Er hat für einen Monitor bezahlt."},
      {"Mit 1 Monitor reicht es nicht.",
       "Mit einem Monitor reicht es nicht."},
      {"Das Team besteht aus 12 Personen.",
       "Das Team besteht aus zwölf Personen."},
      {"Der Umsatz im Q4 lag bei 1,2 Mio. €.",
       "Der Umsatz im Q vier lag bei eins komma zwei millionen euro."},
      {"Die Umfrage lief vom 01.02. bis 15.02.2025.",
       "Die Umfrage lief vom ersten februar bis fünfzehnten februar zwei tausend fünf und zwanzig."},
      {"Das Angebot gilt bis 31.3.",
       "Das Angebot gilt bis ein und dreißigsten märz."},
      {"Bitte meldet euch bis Fr., 14 Uhr.",
       "Bitte meldet euch bis freitag, vierzehn uhr."},
      {"Das Gerät braucht 230 V und 16 A.",
       "Das Gerät braucht zwei hundert dreißig volt und sechzehn ampere."},
      {"Die Leitung hat 100 Mbit/s.",
       "Die Leitung hat ein hundert megabit pro sekunde."},
      {"Wir sind von 9–12 und 13–17 Uhr erreichbar.",
       "Wir sind von neun bis zwölf und dreizehn bis siebzehn uhr erreichbar."},
      {"Version 3.0.1 behebt 14 Fehler.",
       "Version drei punkt null punkt eins behebt vierzehn Fehler."},
      {"Der Rabatt beträgt 10 % ab 500 € Bestellwert.",
       "Der Rabatt beträgt zehn prozent ab fünf hundert euro Bestellwert."},
      {"Die Halle ist 40 m x 25 m groß.",
       "Die Halle ist vierzig meter mal fünf und zwanzig meter groß."},
      {"Er ist Jahrgang 1985.",
       "Er ist Jahrgang neunzehn hundert fünf und achtzig."},
      {"Das war in den 90ern.",
       "Das war in den neunzigern."},
      {"Im Jahr 2030 wollen wir klimaneutral sein.",
       "Im Jahr zwei tausend dreißig wollen wir klimaneutral sein."},
      {"Es gibt 2 Optionen: A oder B.",
       "Es gibt zwei Optionen: A oder B."},
      {"Die Strecke Köln–Berlin dauert 4,5 Std.",
       "Die Strecke Köln–Berlin dauert vier komma fünf stunden."},
      {"Die Sitzung dauert von 10:30–12:00 Uhr.",
       "Die Sitzung dauert von zehn uhr dreißig bis zwölf uhr."},
      {"Die Kosten liegen zwischen 5.000 und 7.500 €.",
       "Die Kosten liegen zwischen fünf tausend und sieben tausend fünf hundert euro."},
      {"Wir sind die Nr. 1 im Markt.",
       "Wir sind die nummer eins im Markt."},
      {"Die Temperatur fiel auf -5 °C.",
       "Die Temperatur fiel auf minus fünf grad celsius."},
      {"Der Preis stieg um 3,5 Prozentpunkte.",
       "Der Preis stieg um drei komma fünf Prozentpunkte."},
      {"Die Antwort kam nach 2 Wochen.",
       "Die Antwort kam nach zwei Wochen."},
      {"Bitte Punkt 3.2 der Agenda beachten.",
       "Bitte Punkt drei punkt zwei der Agenda beachten."},
      {"Das Protokoll vom 3.9. liegt vor.",
       "Das Protokoll vom dritten september liegt vor."},
      {"Es kostet 19,99 $ im Monat.",
       "Es kostet neunzehn dollar neun und neunzig cent im Monat."},
      {"Meine Nummer: 0171-2345678",
       "Meine Nummer: null eins sieben eins zwei drei vier fünf sechs sieben acht"},
      {"Der Server hat die IP 192.168.0.12.",
       "Der Server hat die IP ein hundert zwei und neunzig punkt ein hundert acht und sechzig punkt null punkt zwölf."},
      {"Er wohnt in der Goethestraße 7b.",
       "Er wohnt in der Goethestraße sieben b."},
      {"Die Lieferung kommt in 3-4 Werktagen.",
       "Die Lieferung kommt in drei bis vier Werktagen."},
      {"Die Tickets kosten 10–20 €.",
       "Die Tickets kosten zehn bis zwanzig euro."},
      {"Wir arbeiten von 9.00–17.00 Uhr.",
       "Wir arbeiten von neun uhr bis siebzehn uhr."},
      {"Der Kurs findet am 3./4. Mai statt.",
       "Der Kurs findet am dritten und vierten mai statt."},
      {"Urlaub vom 1.–3. Juli.",
       "Urlaub vom ersten bis dritten juli."},
      {"Der Umsatz stieg um +5 %.",
       "Der Umsatz stieg um plus fünf prozent."},
      {"Die Kosten sanken um −3 %.",
       "Die Kosten sanken um minus drei prozent."},
      {"Wir suchen eine 3-Zimmer-Wohnung.",
       "Wir suchen eine drei-Zimmer-Wohnung."},
      {"Wir sind unter den Top 3.",
       "Wir sind unter den Top drei."},
      {"Das Wintersemester 2024/25 beginnt bald.",
       "Das Wintersemester zwei tausend vier und zwanzig fünf und zwanzig beginnt bald."},
      {"Im H1 2025 planen wir den Launch.",
       "Im H eins zwei tausend fünf und zwanzig planen wir den Launch."},
      {"Tel.: +49 30 12345-0",
       "telefon: plus neun und vierzig drei null eins zwei drei vier fünf null"},
      {"Die Besprechung dauert ca. 20 Min.",
       "Die Besprechung dauert circa zwanzig minuten."},
      {"Es waren rund 20–30 % weniger.",
       "Es waren rund zwanzig bis dreißig prozent weniger."},
      {"Der Akku ist zu 80 % geladen.",
       "Der Akku ist zu achtzig prozent geladen."},
      {"Bitte ½ Stunde früher kommen.",
       "Bitte eine halbe Stunde früher kommen."},
      {"Wir liegen auf Platz 1.",
       "Wir liegen auf Platz eins."},
      {"Die Rechnung über 1.234,50 € ist bezahlt.",
       "Die Rechnung über ein tausend zwei hundert vier und dreißig euro fünfzig cent ist bezahlt."},
      {"Bis 2026 wollen wir 50 % mehr Umsatz.",
       "Bis zwei tausend sechs und zwanzig wollen wir fünfzig prozent mehr Umsatz."},
      {"Der Vertrag läuft vom 01.01.2025 bis 31.12.2026.",
       "Der Vertrag läuft vom ersten januar zwei tausend fünf und zwanzig bis ein und dreißigsten dezember zwei tausend sechs und zwanzig."},
      {"Die Antwort kam am 2. um 14 Uhr.",
       "Die Antwort kam am zweiten um vierzehn uhr."},
      {"Er ist 1,85 m groß und wiegt 80 kg.",
       "Er ist eins komma acht fünf meter groß und wiegt achtzig kilogramm."},
      {"Das Büro ist Mo.–Fr. von 8 bis 18 Uhr offen.",
       "Das Büro ist montag bis freitag von acht bis achtzehn uhr offen."},
      {"Sie wohnt in der Müllerstr. 12a, 3. OG.",
       "Sie wohnt in der Müllerstraße zwölf a, drittes obergeschoss."},
      {"Die Präsentation ist 15 MB groß.",
       "Die Präsentation ist fünfzehn megabyte groß."},
      {"Der Flug LH 456 landet um 22:10.",
       "Der Flug LH vier hundert sechs und fünfzig landet um zwei und zwanzig uhr zehn."},
  });
}

// Variants of the classes' written forms beyond the cases they were built from: other numbers,
// units, currencies, layouts and places in a sentence, each read by the class's convention.
TEST(GermanGrammars, VariantsOfEachClass) {
  testing::VariantTally tally("de");
  const auto say = [](const std::string& text) { return de::normalize(text); };
  // Whole numbers of every size, and ICU's ordinal with the nominative masculine ending.
  // Random numbers cut to one to seven digits in turn, so that every magnitude comes up.
  std::vector<int64_t> numbers = testing::sampleNumbers(3, 24, 2'000'000, 41);
  for (size_t i = 4; i < numbers.size(); ++i) {
    int64_t limit = 10;
    for (size_t k = 0; k < i % 7; ++k) limit *= 10;
    numbers[i] %= limit;
  }
  const auto one = [](bool feminine) { return std::string(feminine ? "eine" : "ein"); };
  const std::vector<std::string> places = {"%", "Es sind %.", "Wir haben % gemessen."};
  const auto placed = [](const std::string& place, const std::string& x) {
    const auto at = place.find('%');
    return place.substr(0, at) + x + place.substr(at + 1);
  };

  struct Unit {
    std::vector<std::string> written;
    const char* one;
    const char* many;
    bool feminine;
  };
  const std::vector<Unit> units = {
      {{"m"}, "meter", "meter", false},                  {{"km"}, "kilometer", "kilometer", false},
      {{"cm"}, "zentimeter", "zentimeter", false},        {{"mm"}, "millimeter", "millimeter", false},
      {{"\u03bcm", "\u00b5m"}, "mikrometer", "mikrometer", false},
      {{"kg"}, "kilogramm", "kilogramm", false},          {{"g"}, "gramm", "gramm", false},
      {{"mg"}, "milligramm", "milligramm", false},        {{"t"}, "tonne", "tonnen", true},
      {{"l"}, "liter", "liter", false},                   {{"ml"}, "milliliter", "milliliter", false},
      {{"h"}, "stunde", "stunden", true},                 {{"min"}, "minute", "minuten", true},
      {{"s"}, "sekunde", "sekunden", true},               {{"ms"}, "millisekunde", "millisekunden", true},
      {{"km/h", "kmh"}, "kilometer pro stunde", "kilometer pro stunde", false},
      {{"m/s"}, "meter pro sekunde", "meter pro sekunde", false},
      {{"mph"}, "meile pro stunde", "meilen pro stunde", true},
      {{"m\u00b2", "qm"}, "quadrat meter", "quadrat meter", false},
      {{"km\u00b2"}, "quadrat kilometer", "quadrat kilometer", false},
      {{"cm\u00b3", "ccm", "cc"}, "kubik zentimeter", "kubik zentimeter", false},
      {{"m\u00b3"}, "kubik meter", "kubik meter", false},
      {{"mV", "mv"}, "millivolt", "millivolt", false},     {{"V"}, "volt", "volt", false},
      {{"kV", "kv"}, "kilovolt", "kilovolt", false},       {{"W"}, "watt", "watt", false},
      {{"mW", "mw"}, "milliwatt", "milliwatt", false},     {{"kW", "kw"}, "kilowatt", "kilowatt", false},
      {{"kWh"}, "kilowattstunde", "kilowattstunden", true},
      {{"\u00b0C", "\u00b0 C", "\u00b0c", "\u00b0 c"}, "grad celsius", "grad celsius", false},
      {{"\u00b0F", "\u00b0f"}, "grad fahrenheit", "grad fahrenheit", false},
      {{"%"}, "prozent", "prozent", false},               {{"MB", "mb"}, "megabyte", "megabyte", false},
      {{"GB", "gb"}, "gigabyte", "gigabyte", false},      {{"Hz"}, "hertz", "hertz", false},
      {{"GHz", "ghz"}, "gigahertz", "gigahertz", false},  {{"ft"}, "fuß", "fuß", false},
      {{"PS", "ps"}, "pferdestärke", "pferdestärken", true},
      {{"hPa"}, "hektopascal", "hektopascal", false},     {{"kPa", "kpa"}, "kilopascal", "kilopascal", false},
      {{"bar"}, "bar", "bar", false},                     {{"dB"}, "dezibel", "dezibel", false},
      {{"ha"}, "hektar", "hektar", false},                {{"mi"}, "meile", "meilen", true},
      {{"lb", "lbs"}, "pfund", "pfund", false},           {{"oz"}, "unze", "unzen", true},
      {{"kcal"}, "kilokalorie", "kilokalorien", true},    {{"kn"}, "knoten", "knoten", false},
      {{"mol"}, "mol", "mol", false},                     {{"lm"}, "lumen", "lumen", false},
      {{"lx"}, "lux", "lux", false},
  };
  for (size_t u = 0; u < units.size(); ++u) {
    const auto& unit = units[u];
    for (size_t w = 0; w < unit.written.size(); ++w) {
      const std::string& written = unit.written[w];
      const int64_t n = numbers[4 + (u * 3 + w) % (numbers.size() - 4)] + 2;
      const std::string many = cardinal(n) + " " + unit.many;
      for (const std::string gap : {" ", "\u00a0", ""}) {
        if (gap.empty() && (written.size() == 1 || written[0] == '%')) continue;  // "5m" alone may be a code
        for (const auto& place : places) tally.check("measure", placed(place, std::to_string(n) + gap + written),
                                                     say(placed(place, std::to_string(n) + gap + written)), placed(place, many));
      }
      const std::string single = "1 " + written;
      tally.check("measure", single, say(single), one(unit.feminine) + " " + unit.one);
      const std::string decimal = std::to_string(n) + ",5 " + written;
      tally.check("measure", decimal, say(decimal), cardinal(n) + " komma fünf " + unit.many);
      const std::string negative = "-" + std::to_string(n) + " " + written;
      tally.check("measure", negative, say(negative), "minus " + many);
      const std::string scaled = "2,5 millionen " + written;
      tally.check("measure", scaled, say(scaled), "zwei komma fünf millionen " + std::string(unit.many));
      if (!unit.feminine && written.find('/') == std::string::npos && written != "%") {
        const std::string fraction = std::to_string(n) + " 3/4 " + written;
        tally.check("measure", fraction, say(fraction), cardinal(n) + " drei viertel " + unit.many);
      }
      if (std::string_view(unit.many).find("pro") == std::string_view::npos && written != "%" && written.find('\xb0') == std::string::npos) {
        const std::string per = std::to_string(n) + "/" + written;
        tally.check("measure", per, say(per), cardinal(n) + " pro " + unit.one);
      }
    }
  }

  struct Currency {
    std::vector<std::string> before, after;
    const char* major;
    const char* minorOne;  // nullptr: no cents
    const char* minorMany;
  };
  const std::vector<Currency> currencies = {
      {{"\u20ac", "EUR", "eur"}, {"\u20ac", "EUR", "Euro", "eur"}, "euro", "ein cent", "cent"},
      {{"$", "USD", "usd"}, {"$", "USD", "Dollar", "usd"}, "dollar", "ein cent", "cent"},
      {{"\u00a3", "GBP", "gbp"}, {"\u00a3", "GBP", "gbp"}, "pfund", "ein penny", "pence"},
      {{"CHF", "chf"}, {"CHF", "Franken", "chf"}, "franken", "ein rappen", "rappen"},
      {{"\u00a5", "JPY", "jpy"}, {"\u00a5", "JPY", "Yen", "jpy"}, "yen", nullptr, nullptr},
  };
  for (size_t c = 0; c < currencies.size(); ++c) {
    const auto& cur = currencies[c];
    const std::string major(cur.major);
    for (int side = 0; side < 2; ++side) {
      const auto& signs = side == 0 ? cur.before : cur.after;
      for (size_t s = 0; s < signs.size(); ++s) {
        const std::string& sign = signs[s];
        const bool letters = sign.size() > 1 && sign[0] >= 'A';
        const auto money = [&](const std::string& amount) {
          if (side == 1) return amount + " " + sign;
          return sign + (letters ? " " : "") + amount;
        };
        const int64_t n = numbers[4 + (c * 7 + s * 3 + side) % (numbers.size() - 4)] + 2;
        for (const std::string& amount : {std::to_string(n), grouped(n, ".")}) {
          for (const auto& place : places)
            tally.check("money", placed(place, money(amount)), say(placed(place, money(amount))),
                        placed(place, cardinal(n) + " " + major));
        }
        tally.check("money", money("1"), say(money("1")), "ein " + major);
        for (const auto& [mark, word] : std::vector<std::pair<std::string, std::string>>{
                 {"-", "minus "}, {"+", "plus "}, {"\u00b1", "plus minus "}}) {
          const std::string text = "Die Abweichung ist " + mark + money(std::to_string(n)) + ".";
          tally.check("money", text, say(text), "Die Abweichung ist " + word + cardinal(n) + " " + major + ".");
        }
        for (const char* noCents : {",-", ",\u2013", ",00"})
          tally.check("money", money(std::to_string(n) + noCents), say(money(std::to_string(n) + noCents)), cardinal(n) + " " + major);
        tally.check("money", money("3 Mio."), say(money("3 Mio.")), "drei millionen " + major);
        tally.check("money", money("4,5 millionen"), say(money("4,5 millionen")), "vier komma fünf millionen " + major);
        if (cur.minorOne == nullptr) continue;
        const int64_t cents = 2 + n % 97;
        const std::string centDigits = (cents < 10 ? "0" : "") + std::to_string(cents);
        tally.check("money", money(std::to_string(n) + "," + centDigits), say(money(std::to_string(n) + "," + centDigits)),
                    cardinal(n) + " " + major + " " + cardinal(cents) + " " + cur.minorMany);
        tally.check("money", money("0," + centDigits), say(money("0," + centDigits)), cardinal(cents) + " " + cur.minorMany);
        tally.check("money", money("0,01"), say(money("0,01")), cur.minorOne);
        tally.check("money", money("1,01"), say(money("1,01")), "ein " + major + " " + cur.minorOne);
      }
    }
  }
  // Thousands grouped with commas after a currency sign, as English amounts are written.
  for (const int64_t n : {1'000'000, 2'500'000, 12'345'678}) {
    const std::string text = "$" + grouped(n, ",");
    tally.check("money", text, say(text), cardinal(n) + " dollar");
  }

  for (const int64_t n : numbers) {
    if (n == 0) continue;
    const std::string ordinal = testing::spelledByIcu("de", n, "%spellout-ordinal-r");
    for (const std::string& written : {std::to_string(n) + ".", grouped(n, ".") + "."})
      tally.check("ordinal", written, say(written), ordinal);
  }

  // A year and its month, but a year and the next year's two digits is a season.
  for (int month = 1; month <= 12; ++month) {
    const int year = 1990 + month * 3;
    const std::string text = std::to_string(year) + "-" + (month < 10 ? "0" : "") + std::to_string(month);
    const std::string said = std::string(std::array<const char*, 12>{"januar", "februar", "märz", "april", "mai", "juni", "juli",
                                                                     "august", "september", "oktober", "november", "dezember"}[month - 1]) +
                             " " + testing::spelledByIcu("de", year, "%spellout-numbering-year");
    tally.check("date", text, say(text), said);
  }
  for (const char* season : {"2009-10", "2010-11", "2011-12", "2001-02"})
    EXPECT_EQ(say(std::string("die Saison ") + season).find("ber"), std::string::npos) << season;

  // Ranges of ordinals agree as one ordinal does.
  for (size_t i = 4; i + 1 < numbers.size(); i += 3) {
    const int64_t a = numbers[i] % 50 + 1, b = a + 1 + numbers[i + 1] % 20;
    for (const char* dash : {"-", "\u2013"}) {
      const std::string range = std::to_string(a) + "." + dash + std::to_string(b) + ".";
      for (const auto& [before, after, ruleSet] : std::vector<std::tuple<std::string, std::string, const char*>>{
               {"", " Platz", "%spellout-ordinal-r"}, {"der ", " Platz", "%spellout-ordinal"}, {"am ", " Tag", "%spellout-ordinal-n"}}) {
        const std::string text = before + range + after;
        tally.check("ordinal", text, say(text),
                    before + testing::spelledByIcu("de", a, ruleSet) + " bis " + testing::spelledByIcu("de", b, ruleSet) + after);
      }
    }
  }

  for (int h = 0; h <= 24; ++h) {
    const int m = (h * 17 + 7) % 60, sec = (h * 23 + 11) % 60;
    const std::string hh = (h < 10 ? "0" : "") + std::to_string(h), mm = (m < 10 ? "0" : "") + std::to_string(m);
    const std::string ss = (sec < 10 ? "0" : "") + std::to_string(sec);
    const std::string hour = h == 1 ? "ein" : cardinal(h);
    const std::string minutes = m == 0 ? "" : " " + cardinal(m);
    for (const std::string& written : {hh + ":" + mm + " Uhr", std::to_string(h) + ":" + mm + " Uhr",
                                       std::to_string(h) + "." + mm + " Uhr", hh + ":" + mm + "Uhr", hh + ":" + mm + " h",
                                       hh + ":" + mm}) {
      for (const std::string& place : {std::string("%"), std::string("Wir beginnen um %."), std::string("Ab % ist offen.")})
        tally.check("time", placed(place, written), say(placed(place, written)), placed(place, hour + " uhr" + minutes));
    }
    tally.check("time", hh + " Uhr", say(hh + " Uhr"), hour + " uhr");
    const std::string full = hh + ":" + mm + ":" + ss + " Uhr";
    tally.check("time", full, say(full),
                hour + " uhr " + (m == 1 ? "eine minute" : cardinal(m) + " minuten") + " " +
                    (sec == 1 ? "eine sekunde" : cardinal(sec) + " sekunden"));
  }

  // Addresses spelled but for the words said whole; the marks named; digits said one by one.
  const std::vector<std::string> digitWords = {"null", "eins", "zwei", "drei", "vier", "fünf", "sechs", "sieben", "acht", "neun"};
  const auto spell = [&](const std::string& label) {
    std::string out;
    for (const char ch : label) {
      if (!out.empty()) out += ' ';
      out += ch >= '0' && ch <= '9' ? digitWords[static_cast<size_t>(ch - '0')] : std::string(1, ch);
    }
    return out;
  };
  const std::vector<std::pair<std::string, std::string>> hosts = {
      {"gmail", "g mail"}, {"xyz", "x y z"}, {"qwb", "q w b"}, {"hotmail", "hotmail"}, {"kbd", "k b d"}};
  const std::vector<std::pair<std::string, std::string>> domains = {
      {"com", "com"}, {"de", "d e"}, {"org", "org"}, {"net", "net"}, {"at", "a t"}, {"ch", "c h"}};
  const std::vector<std::string> users = {"abc", "jkl", "xy7", "qrs12", "mk"};
  const auto checkUrl = [&](const std::string& url, const std::string& urlSaid) {
    for (const auto& place : places) tally.check("electronic", placed(place, url), say(placed(place, url)), placed(place, urlSaid));
  };
  for (size_t i = 0; i < users.size(); ++i) {
    const auto& [host, hostSaid] = hosts[i % hosts.size()];
    for (size_t d = 0; d < domains.size(); ++d) {
      const auto& [domain, domainSaid] = domains[(d + i) % domains.size()];
      const std::string mail = users[i] + "@" + host + "." + domain;
      const std::string mailSaid = spell(users[i]) + " at " + hostSaid + " punkt " + domainSaid;
      for (const auto& place : places) tally.check("electronic", placed(place, mail), say(placed(place, mail)), placed(place, mailSaid));
      const std::string dotted = users[i] + "." + users[(i + 1) % users.size()] + "@" + host + "." + domain;
      tally.check("electronic", dotted, say(dotted),
                  spell(users[i]) + " punkt " + spell(users[(i + 1) % users.size()]) + " at " + hostSaid + " punkt " + domainSaid);
      const std::string site = "www." + users[i] + "." + domain;
      const std::string siteSaid = "w w w punkt " + spell(users[i]) + " punkt " + domainSaid;
      for (const auto& place : places) tally.check("electronic", placed(place, site), say(placed(place, site)), placed(place, siteSaid));
      for (const char* protocol : {"http", "https"}) {
        const std::string url = std::string(protocol) + "://" + site + "/" + users[(i + d) % users.size()];
        const std::string urlSaid = spell(protocol) + " doppelpunkt slash slash " + siteSaid + " slash " + spell(users[(i + d) % users.size()]);
        for (const auto& place : places) tally.check("electronic", placed(place, url), say(placed(place, url)), placed(place, urlSaid));
      }
    }
    for (const std::string& handle : {"@" + users[i] + "x", "@" + users[i] + "_" + users[(i + 2) % users.size()],
                                      "@" + users[i] + "." + users[(i + 3) % users.size()]}) {
      std::string handleSaid = "at";
      for (const char ch : handle.substr(1)) {
        handleSaid += " ";
        handleSaid += ch == '_' ? "unterstrich" : ch == '.' ? "punkt" : spell(std::string(1, ch));
      }
      tally.check("electronic", handle, say(handle), handleSaid);
    }
  }
  // Marks inside a path are named, brackets in pairs; a bracket around the address stays the text's.
  for (const auto& [mark, said] : std::vector<std::pair<std::string, std::string>>{
           {"@", "at"}, {"!", "ausrufezeichen"}, {"*", "stern"}, {",", "komma"}, {";", "semikolon"}, {"$", "dollar"}}) {
    for (size_t i = 0; i < users.size(); ++i) {
      const std::string url = "https://www." + users[i] + ".de/" + users[(i + 1) % users.size()] + mark + users[(i + 2) % users.size()];
      checkUrl(url, "h t t p s doppelpunkt slash slash w w w punkt " + spell(users[i]) + " punkt de slash " +
                        spell(users[(i + 1) % users.size()]) + " " + said + " " + spell(users[(i + 2) % users.size()]));
    }
  }
  for (size_t i = 0; i < users.size(); ++i) {
    const std::string path = "wiki/" + users[i] + "_(" + users[(i + 1) % users.size()] + ")";
    const std::string pathSaid = "wiki slash " + spell(users[i]) + " unterstrich klammer auf " +
                                 spell(users[(i + 1) % users.size()]) + " klammer zu";
    checkUrl("https://de.wikipedia.org/" + path, "h t t p s doppelpunkt slash slash d e punkt wikipedia punkt org slash " + pathSaid);
    const std::string bracketed = "(siehe https://www." + users[i] + ".de/" + users[(i + 3) % users.size()] + ")";
    tally.check("electronic", bracketed, say(bracketed),
                "(siehe h t t p s doppelpunkt slash slash w w w punkt " + spell(users[i]) + " punkt de slash " +
                    spell(users[(i + 3) % users.size()]) + ")");
  }
  // An extension after a hyphen is no negative number.
  uint64_t x = 5;
  for (int i = 0; i < 8; ++i) {
    const std::string extension = testing::randomDigits(x, 1, 5);
    const std::string text = "Tel. 089 1234-0, Durchwahl -" + extension + ".";
    tally.check("telephone", text, say(text),
                "telefon null acht neun eins zwei drei vier null, Durchwahl " + spell(extension) + ".");
  }
  for (int64_t n = 1; n <= 9; ++n) {
    for (const char* noun : {"Drucker", "Film", "Modell"}) {
      const std::string text = std::to_string(n) + "-D-" + noun;
      tally.check("electronic", text, say(text), cardinal(n) + "d" + noun);
    }
  }
}


// Variants of the classes whose public cases already read right: numbers of every size and
// grouping, dates in each layout writers use, decimals, fractions, telephone numbers, the
// abbreviations and plain words, each alone and inside a sentence.
TEST(GermanGrammars, VariantsOfTheOtherClasses) {
  testing::VariantTally tally("de");
  const auto say = [](const std::string& text) { return de::normalize(text); };
  const auto placed = [](const std::string& place, const std::string& x) {
    const auto at = place.find('%');
    return place.substr(0, at) + x + place.substr(at + 1);
  };
  std::vector<int64_t> numbers = testing::sampleNumbers(12, 60, 1'000'000'000'000'000, 61);
  for (size_t i = 13; i < numbers.size(); ++i) {
    int64_t limit = 100;
    for (size_t k = 0; k < i % 14; ++k) limit *= 10;
    numbers[i] %= limit;
  }

  const std::vector<std::string> places = {"%", "Die Zahl ist %.", "Es waren % und nicht mehr."};
  for (const int64_t n : numbers) {
    std::vector<std::string> forms = {std::to_string(n)};
    if (n >= 1000) forms.push_back(grouped(n, "."));
    if (n >= 10000) forms.push_back(grouped(n, "\u202f"));
    for (const auto& form : forms) {
      for (const auto& place : places) tally.check("cardinal", placed(place, form), say(placed(place, form)), placed(place, cardinal(n)));
    }
    if (n == 0) continue;
    for (const char* minus : {"-", "\u2212"}) {
      const std::string text = std::string("Der Saldo ist ") + minus + std::to_string(n) + ".";
      tally.check("cardinal", text, say(text), "Der Saldo ist minus " + cardinal(n) + ".");
    }
  }

  static const std::array<const char*, 12> kMonths = {"januar", "februar", "märz", "april", "mai", "juni", "juli",
                                                      "august", "september", "oktober", "november", "dezember"};
  static const std::array<const char*, 12> kShort = {"Jan.", "Feb.", "Mär.", "Apr.", "Mai", "Jun.", "Jul.", "Aug.", "Sep.", "Okt.", "Nov.", "Dez."};
  static const std::array<const char*, 7> kWeekdays = {"Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag", "Samstag", "Sonntag"};
  const auto two = [](int n) { return (n < 10 ? "0" : "") + std::to_string(n); };
  for (int i = 0; i < 48; ++i) {
    const int month = 1 + (i * 5) % 12, year = i % 3 == 0 ? 1950 + i : 1990 + (i * 3) % 40;
    const int day = 1 + (i * 7 + 3) % (month == 2 ? 28 : month == 4 || month == 6 || month == 9 || month == 11 ? 30 : 31);
    const std::string monthName = kMonths[static_cast<size_t>(month - 1)];
    std::string capital = monthName;
    capital[0] = static_cast<char>(capital[0] - 'a' + 'A');
    const std::string yearSaid = testing::spelledByIcu("de", year, "%spellout-numbering-year");
    const std::string nominative = testing::spelledByIcu("de", day, "%spellout-ordinal-r") + " " + monthName;
    const std::string dative = testing::spelledByIcu("de", day, "%spellout-ordinal-n") + " " + monthName;
    const std::string d = std::to_string(day), m = std::to_string(month), y = std::to_string(year);
    for (const std::string& written : {d + "." + m + "." + y, two(day) + "." + two(month) + "." + y, d + ". " + capital + " " + y,
                                       d + ". " + kShort[static_cast<size_t>(month - 1)] + " " + y, d + ". " + monthName + " " + y,
                                       y + "-" + two(month) + "-" + two(day)}) {
      tally.check("date", written, say(written), nominative + " " + yearSaid);
      tally.check("date", "Das Treffen ist am " + written + ".", say("Das Treffen ist am " + written + "."),
                  "Das Treffen ist am " + dative + " " + yearSaid + ".");
    }
    for (const std::string& written : {d + ". " + capital, two(day) + "." + two(month) + "."}) {
      tally.check("date", "Bis zum " + written + " fertig.", say("Bis zum " + written + " fertig."), "Bis zum " + dative + " fertig.");
      tally.check("date", "Heute ist der " + written + " und alles gut.", say("Heute ist der " + written + " und alles gut."),
                  "Heute ist der " + testing::spelledByIcu("de", day, "%spellout-ordinal") + " " + monthName + " und alles gut.");
    }
    // Every day of a list agrees with the word before it, "und" written out or abbreviated.
    const int next = day % 28 + 1;
    const std::string und = i % 2 ? ". u. " : ". und ";
    for (const auto& [article, ruleSet] : std::vector<std::pair<std::string, const char*>>{{"am", "%spellout-ordinal-n"}, {"der", "%spellout-ordinal"}}) {
      const std::string text = "Offen ist " + article + " " + d + und + std::to_string(next) + ". " + capital + ".";
      tally.check("date", text, say(text),
                  "Offen ist " + article + " " + testing::spelledByIcu("de", day, ruleSet) + " und " +
                      testing::spelledByIcu("de", next, ruleSet) + " " + monthName + ".");
    }
    const std::string weekday = kWeekdays[static_cast<size_t>(i % 7)];
    const std::string withDay = weekday + ", " + d + ". " + capital + " " + y;
    tally.check("date", withDay, say(withDay), testing::squashed(weekday) + ", " + nominative + " " + yearSaid);
    tally.check("date", capital + " " + y, say(capital + " " + y), monthName + " " + yearSaid);
  }

  const std::vector<std::string> digitWords = {"null", "eins", "zwei", "drei", "vier", "fünf", "sechs", "sieben", "acht", "neun"};
  for (size_t i = 4; i < numbers.size(); ++i) {
    const int64_t whole = numbers[i] % 1'000'000;
    const std::string fraction = std::to_string(numbers[(i * 7) % numbers.size()] % 1000 + 1);
    std::string fractionSaid;
    for (const char c : fraction) fractionSaid += " " + digitWords[static_cast<size_t>(c - '0')];
    const std::string said = cardinal(whole) + " komma" + fractionSaid;
    std::vector<std::string> forms = {std::to_string(whole) + "," + fraction};
    if (whole >= 1000) forms.push_back(grouped(whole, ".") + "," + fraction);
    for (const auto& form : forms) {
      for (const auto& place : places) tally.check("decimal", placed(place, form), say(placed(place, form)), placed(place, said));
      tally.check("decimal", "-" + form, say("-" + form), "minus " + said);
    }
    const int64_t small = whole % 1000;
    const std::string digit = std::to_string(i % 10);
    for (const auto& [scale, scaleSaid] : std::vector<std::pair<std::string, std::string>>{
             {"Millionen", "millionen"}, {"Milliarden", "milliarden"}, {"Mio.", "millionen"}, {"Mrd.", "milliarden"}, {"Billionen", "billionen"}}) {
      const std::string text = "Es kostet " + std::to_string(small + 2) + "," + digit + " " + scale + " insgesamt.";
      tally.check("decimal", text, say(text), "Es kostet " + cardinal(small + 2) + " komma " + digitWords[i % 10] + " " + scaleSaid + " insgesamt.");
      const std::string whole2 = std::to_string(small + 2) + " " + scale;
      tally.check("decimal", whole2, say(whole2), cardinal(small + 2) + " " + scaleSaid);
    }
  }

  // Fractions: the numerator as before a noun, the denominator the ordinal's stem with "el".
  const auto denominatorSaid = [](int64_t denominator, bool plural) {
    if (denominator == 2) return std::string(plural ? "halbe" : "halb");
    std::string ordinal = testing::spelledByIcu("de", denominator, "%spellout-ordinal");
    ordinal.pop_back();
    return ordinal + "el";
  };
  const auto numeratorSaid = [](int64_t n) { return n == 1 ? std::string("ein") : cardinal(n); };
  // A numerator of one digit, or one below a usual denominator, makes a fraction; other pairs are
  // numbers in parts ("17/3", "15/21"), but for a signed one, which is arithmetic.
  const auto meant = [](int64_t numerator, int64_t denominator) {
    const bool usual = denominator == 11 || denominator == 12 || denominator == 16 || denominator == 32 ||
                       denominator == 64 || denominator == 100 || denominator == 1000;
    return numerator < 10 || (numerator < denominator && usual);
  };
  for (size_t i = 0; i + 1 < numbers.size(); ++i) {
    const int64_t numerator = 1 + numbers[i] % 30, denominator = 2 + numbers[i + 1] % (i % 3 == 0 ? 998 : 40);
    const std::string text = std::to_string(numerator) + "/" + std::to_string(denominator);
    const std::string fraction = numeratorSaid(numerator) + " " + denominatorSaid(denominator, numerator > 1);
    const std::string said = meant(numerator, denominator) ? fraction : cardinal(numerator) + " strich " + cardinal(denominator);
    tally.check("fraction", text, say(text), said);
    tally.check("fraction", "Etwa " + text + " der Leute.", say("Etwa " + text + " der Leute."), "Etwa " + said + " der Leute.");
    tally.check("fraction", "-" + text, say("-" + text), "minus " + fraction);
    const int64_t whole = 1 + numbers[i] % 12;
    const std::string mixed = std::to_string(whole) + " " + text;
    tally.check("fraction", mixed, say(mixed),
                (meant(numerator, denominator) ? numeratorSaid(whole) : cardinal(whole)) + " " + said);
  }
  for (const auto& [glyph, said] : std::vector<std::pair<std::string, std::string>>{
           {"\u00bd", "ein halb"}, {"\u2153", "ein drittel"}, {"\u2154", "zwei drittel"}, {"\u00bc", "ein viertel"}, {"\u00be", "drei viertel"},
           {"\u2155", "ein fünftel"}, {"\u2159", "ein sechstel"}, {"\u215b", "ein achtel"}, {"\u215c", "drei achtel"}, {"\u215e", "sieben achtel"}}) {
    tally.check("fraction", glyph, say(glyph), said);
    tally.check("fraction", "Noch " + glyph + " fehlt.", say("Noch " + glyph + " fehlt."), "Noch " + said + " fehlt.");
    tally.check("fraction", "3" + glyph, say("3" + glyph), "drei " + said);
  }

  // Telephone numbers of German, Austrian and Swiss layouts: digits one by one after the country.
  uint64_t x = 11;
  const auto spelled = [&](const std::string& digits) {
    std::string out;
    for (const char c : digits) {
      if (c >= '0' && c <= '9') out += (out.empty() ? "" : " ") + digitWords[static_cast<size_t>(c - '0')];
    }
    return out;
  };
  for (int i = 0; i < 40; ++i) {
    const std::string area = testing::randomDigits(x, 1, 3), local = testing::randomDigits(x, 5, 8), tail = testing::randomDigits(x, 2, 4);
    const std::string country = std::array<const char*, 3>{"49", "43", "41"}[static_cast<size_t>(i % 3)];
    const std::string countrySaid = "plus " + cardinal(std::stoll(country)) + " ";
    const std::string area0 = "0" + std::string(1, static_cast<char>('1' + i % 9)) + area;
    for (const auto& [written, said] : std::vector<std::pair<std::string, std::string>>{
             {area0 + " " + local, spelled(area0 + local)},
             {area0 + "/" + local, spelled(area0 + local)},
             {area0 + "-" + local, spelled(area0 + local)},
             {"(" + area0 + ") " + local + "-" + tail, spelled(area0 + local + tail)},
             {"+" + country + " " + area0.substr(1) + " " + local, countrySaid + spelled(area0.substr(1) + local)},
             {"+" + country + " (0)" + area0.substr(1) + " " + local, countrySaid + spelled(area0.substr(1) + local)}}) {
      for (const std::string& place : {std::string("Tel.: %"), std::string("Ruf mich unter % an."), std::string("Telefon % (Büro)")}) {
        std::string want = placed(place, said);
        if (want.rfind("Tel.", 0) == 0) want = "telefon" + want.substr(4);
        tally.check("telephone", placed(place, written), say(placed(place, written)), want);
      }
    }
  }

  // Abbreviations in the middle of a sentence, before a name or a number, and capitalised at its start.
  const std::vector<std::pair<std::string, std::string>> abbreviations = {
      {"Dr.", "doktor"}, {"Prof.", "professor"}, {"Hr.", "herr"}, {"Fr.", "frau"}, {"Nr.", "nummer"}, {"St.", "sankt"}};
  const std::vector<std::string> names = {"Weber", "Schmidt", "Özdemir", "Lange", "Kühn", "Ahrens"};
  for (size_t a = 0; a < abbreviations.size(); ++a) {
    for (size_t k = 0; k < names.size(); ++k) {
      const auto& [written, said] = abbreviations[a];
      const std::string& name = names[(a + k) % names.size()];
      tally.check("whitelist", written + " " + name, say(written + " " + name), said + " " + name);
      const std::string text = "Morgen kommt " + written + " " + name + " vorbei.";
      tally.check("whitelist", text, say(text), "Morgen kommt " + said + " " + name + " vorbei.");
    }
  }
  const std::vector<std::pair<std::string, std::string>> phrases = {
      {"z.B.", "zum beispiel"}, {"z. B.", "zum beispiel"}, {"bzw.", "beziehungsweise"}, {"u.a.", "unter anderem"}, {"d.h.", "das heißt"},
      {"ca.", "circa"}, {"evtl.", "eventuell"}, {"ggf.", "gegebenenfalls"}, {"inkl.", "inklusive"}, {"vgl.", "vergleiche"},
      {"bspw.", "beispielsweise"}, {"u.U.", "unter umständen"}, {"i.d.R.", "in der regel"}, {"v.a.", "vor allem"}, {"sog.", "sogenannte"}};
  for (size_t i = 0; i < phrases.size(); ++i) {
    const auto& [written, said] = phrases[i];
    for (const auto& [before, after] : std::vector<std::pair<std::string, std::string>>{
             {"Wir brauchen ", " neue Stühle."}, {"Das betrifft ", " die Planung."}, {"Es geht ", " um Geld."}}) {
      tally.check("whitelist", before + written + after, say(before + written + after), before + said + after);
    }
    std::string title = written;
    title[0] = static_cast<char>(title[0] - 'a' + 'A');
    tally.check("whitelist", title + " morgen.", say(title + " morgen."), said + " morgen.");
  }

  // Words without digits come back as written, whatever their letters, marks and apostrophes.
  const std::vector<std::string> syllables = {"ka", "lü", "ber", "sch", "ön", "tra", "mi", "ße", "ne", "qua", "rix", "dolf", "äu", "pe"};
  for (int i = 0; i < 60; ++i) {
    std::string word;
    for (int s = 0; s < 2 + i % 3; ++s) word += syllables[static_cast<size_t>((i * 5 + s * 3) % syllables.size())];
    if (i % 4 == 1) word[0] = static_cast<char>(word[0] - 'a' + 'A');
    if (i % 5 == 2) word += "'s";
    if (i % 7 == 3) word += "-" + syllables[static_cast<size_t>(i % syllables.size())];
    for (const std::string& place : {std::string("%"), std::string("Das ist %."), std::string("%!"), std::string("Wer kennt %?")})
      tally.check("word", placed(place, word), say(placed(place, word)), placed(place, word));
  }
}


// Sentences of meeting notes written for this test, read once before any rule was mended: prices,
// dates, times, ranges, versions, telephone numbers, addresses, measures, ordinals, large
// numbers, abbreviations, web addresses, percentages, scores and durations.
TEST(GermanGrammars, SentencesOfMeetingNotes) {
  expectReadings({
      {"Das Budget für Q3 liegt bei 48.500 €.", "Das Budget für Q drei liegt bei acht und vierzig tausend fünf hundert euro."},
      {"Der Workshop kostet 1.299,00 € pro Person.",
       "Der Workshop kostet ein tausend zwei hundert neun und neunzig euro pro Person."},
      {"Wir treffen uns am 14. Oktober um 9:30 Uhr.", "Wir treffen uns am vierzehnten oktober um neun uhr dreißig."},
      {"Die Deadline ist der 3. November 2025.", "Die Deadline ist der dritte november zwei tausend fünf und zwanzig."},
      {"Bitte bis Freitag, 21.11., Rückmeldung geben.", "Bitte bis freitag, ein und zwanzigsten november, Rückmeldung geben."},
      {"Die Sprechstunde ist von 14 bis 16 Uhr.", "Die Sprechstunde ist von vierzehn bis sechzehn uhr."},
      {"Geöffnet Mo.-Fr. 8-17 Uhr.", "Geöffnet montag bis freitag acht bis siebzehn uhr."},
      {"Wir migrieren auf Version 2.4.1 nächste Woche.", "Wir migrieren auf Version zwei punkt vier punkt eins nächste Woche."},
      {"Das Update auf iOS 17 kam am 18.09.2023.",
       "Das Update auf iOS siebzehn kam am achtzehnten september zwei tausend drei und zwanzig."},
      {"Ruft mich an unter 0176 23456789.",
       "Ruft mich an unter null eins sieben sechs zwei drei vier fünf sechs sieben acht neun."},
      {"Die Zentrale erreicht ihr unter +49 (0)30 2345 6789.",
       "Die Zentrale erreicht ihr unter plus neun und vierzig drei null zwei drei vier fünf sechs sieben acht neun."},
      {"Unser Büro ist in der Hauptstr. 12, 10115 Berlin.",
       "Unser Büro ist in der Hauptstraße zwölf, eins null eins eins fünf Berlin."},
      {"Die Halle ist 45 m lang und 18,5 m breit.",
       "Die Halle ist fünf und vierzig meter lang und achtzehn komma fünf meter breit."},
      {"Der Server braucht 16 GB RAM und 2 TB Speicher.", "Der Server braucht sechzehn gigabyte RAM und zwei terabyte Speicher."},
      {"Sie wurde 3. im Wettbewerb.", "Sie wurde dritter im Wettbewerb."},
      {"Das ist unser 25. Jubiläum.", "Das ist unser fünf und zwanzigstes Jubiläum."},
      {"Wir haben über 2,3 Mio. Nutzer.", "Wir haben über zwei komma drei millionen Nutzer."},
      {"Der Umsatz stieg um 12,5 % auf 4,2 Mrd. Euro.",
       "Der Umsatz stieg um zwölf komma fünf prozent auf vier komma zwei milliarden euro."},
      {"Die Doku liegt unter https://wiki.firma.de/projekte/alpha.",
       "Die Doku liegt unter h t t p s doppelpunkt slash slash wiki punkt firma punkt de slash projekte slash alpha."},
      {"Schreibt an team-alpha@firma.de bei Fragen.",
       "Schreibt an team bindestrich alpha at firma punkt de bei Fragen."},
      {"Das Spiel endete 2:1 für Bayern.", "Das Spiel endete zwei zu eins für Bayern."},
      {"Die Besprechung dauerte 1,5 Stunden.", "Die Besprechung dauerte eins komma fünf Stunden."},
      {"Die Lieferzeit beträgt 3-5 Werktage.", "Die Lieferzeit beträgt drei bis fünf Werktage."},
      {"Etwa 2/3 der Befragten stimmten zu.", "Etwa zwei drittel der Befragten stimmten zu."},
      {"Zum 1. Januar steigt der Preis um 5 %.", "Zum ersten januar steigt der Preis um fünf prozent."},
      {"Die Temperatur lag bei -3 °C.", "Die Temperatur lag bei minus drei grad celsius."},
      {"Im Jahr 2024 hatten wir 1.250 Bestellungen.",
       "Im Jahr zwei tausend vier und zwanzig hatten wir ein tausend zwei hundert fünfzig Bestellungen."},
      {"Der Zug fährt um 7.45 Uhr ab Gleis 4.", "Der Zug fährt um sieben uhr fünf und vierzig ab Gleis vier."},
      {"Bitte lest Kap. 3 bis S. 45.", "Bitte lest kapitel drei bis seite fünf und vierzig."},
      {"Die Rechnung Nr. 2024-0815 ist offen.", "Die Rechnung nummer zwei null zwei vier null acht eins fünf ist offen."},
      {"Wir brauchen ca. 20 Stühle für Raum 1.02.", "Wir brauchen circa zwanzig Stühle für Raum eins punkt null zwei."},
      {"Der Vertrag läuft vom 01.04.2025 bis 31.03.2026.",
       "Der Vertrag läuft vom ersten april zwei tausend fünf und zwanzig bis ein und dreißigsten märz zwei tausend sechs und zwanzig."},
      {"Das Paket wiegt 2,75 kg.", "Das Paket wiegt zwei komma sieben fünf kilogramm."},
      {"Die Miete beträgt 850 € zzgl. Nebenkosten.", "Die Miete beträgt acht hundert fünfzig euro zuzüglich Nebenkosten."},
      {"Der Kurs ist um 0,8 Prozentpunkte gefallen.", "Der Kurs ist um null komma acht Prozentpunkte gefallen."},
      {"Wir planen 3 Sprints à 2 Wochen.", "Wir planen drei Sprints à zwei Wochen."},
      {"Prof. Dr. Wagner hält den Vortrag um 11 Uhr.", "professor doktor Wagner hält den Vortrag um elf uhr."},
      {"Die Konferenz findet vom 12.-14. Mai statt.", "Die Konferenz findet vom zwölften bis vierzehnten mai statt."},
      {"Am 2. und 3. Juni ist das Büro zu.", "Am zweiten und dritten juni ist das Büro zu."},
      {"Die Strecke ist 21,1 km lang.", "Die Strecke ist ein und zwanzig komma eins kilometer lang."},
      {"Der Raum hat 35 m² und kostet 15 €/m².",
       "Der Raum hat fünf und dreißig quadrat meter und kostet fünfzehn euro pro quadrat meter."},
      {"Das Meeting ist am Di., 5.3., um 10 Uhr.", "Das Meeting ist am dienstag, fünften märz, um zehn uhr."},
      {"Wir haben 10.000 Downloads in 24 Stunden.", "Wir haben zehn tausend Downloads in vier und zwanzig Stunden."},
      {"Die Auflösung beträgt 1920x1080 Pixel.",
       "Die Auflösung beträgt ein tausend neun hundert zwanzig mal ein tausend achtzig Pixel."},
      {"Die Preise liegen zwischen 20 und 30 €.", "Die Preise liegen zwischen zwanzig und dreißig euro."},
      {"Das kostet 15–20 € pro Stunde.", "Das kostet fünfzehn bis zwanzig euro pro Stunde."},
      {"Die Quote fiel von 8 % auf 6,5 %.", "Die Quote fiel von acht prozent auf sechs komma fünf prozent."},
      {"Wir sind im 21. Jahrhundert.", "Wir sind im ein und zwanzigsten Jahrhundert."},
      {"Das Release v3.2 kommt im Mai.", "Das Release v drei punkt zwei kommt im Mai."},
      {"Ruft die Hotline unter 0800 123 4567 an, Durchwahl 22.",
       "Ruft die Hotline unter null acht null null eins zwei drei vier fünf sechs sieben an, Durchwahl zwei und zwanzig."},
      {"Die API läuft auf http://localhost:8080/api/v1.",
       "Die API läuft auf h t t p doppelpunkt slash slash localhost doppelpunkt acht null acht null slash a p i slash v eins."},
      {"Meine Adresse ist anna.schmidt92@gmx.de.", "Meine Adresse ist anna punkt schmidt neun zwei at g m x punkt de."},
      {"Das Spiel stand 3:3 nach 90 Minuten.", "Das Spiel stand drei zu drei nach neunzig Minuten."},
      {"Die Sitzung ist von 9:00–10:30 Uhr.", "Die Sitzung ist von neun uhr bis zehn uhr dreißig."},
      {"Um 23:59 Uhr endet die Frist.", "Um drei und zwanzig uhr neun und fünfzig endet die Frist."},
      {"Der Kredit beläuft sich auf 1,2 Mrd. €.", "Der Kredit beläuft sich auf eins komma zwei milliarden euro."},
  });
}

// A range of ordinals at the end of a sentence reads as one before a noun does; its last period
// ends the sentence.
TEST(GermanGrammars, OrdinalRangesEndSentences) {
  for (const auto& [a, b] : std::vector<std::pair<int64_t, int64_t>>{{1, 3}, {2, 5}, {4, 10}, {11, 20}, {21, 33}}) {
    for (const char* dash : {"-", "\u2013"}) {
      const std::string range = std::to_string(a) + "." + dash + std::to_string(b) + ".";
      const std::string said = testing::spelledByIcu("de", a, "%spellout-ordinal-r") + " bis " + testing::spelledByIcu("de", b, "%spellout-ordinal-r");
      for (const auto& [text, want] : std::vector<std::pair<std::string, std::string>>{
               {"Die Plätze " + range, "Die Plätze " + said + "."},
               {"Die Plätze " + range + " Danach kommt nichts.", "Die Plätze " + said + ". Danach kommt nichts."}}) {
        const std::string got = de::normalize(text);
        EXPECT_EQ(testing::squashed(got), testing::squashed(want)) << text;
        EXPECT_EQ(got.substr(got.size() - 1), ".") << text;
      }
    }
  }
}

// A place in a contest after "wurde" with the contest's word beside it is an ordinal also where its
// period ends the sentence, "dritte" after "sie" and "wurden"; an age after the same verb stays a
// number, and the period the sentence's.
TEST(GermanGrammars, PlacesInAContestEndSentences) {
  const std::vector<std::string> contests = {"im B-Turnier",    "beim Stadtlauf", "in der Gesamtwertung",
                                             "bei der Regatta", "im Finale",      "beim Pokal"};
  for (const int64_t n : {1, 2, 3, 7, 12, 24, 59}) {
    const std::string& contest = contests[static_cast<size_t>(n) % contests.size()];
    const std::string masculine = testing::spelledByIcu("de", n, "%spellout-ordinal-r");
    const std::string feminine = testing::spelledByIcu("de", n, "%spellout-ordinal");
    const std::string place = std::to_string(n) + ".";
    for (const auto& [text, want] : std::vector<std::pair<std::string, std::string>>{
             {"Das Boot wurde " + contest + " " + place, "Das Boot wurde " + contest + " " + masculine + "."},
             {"Er wurde " + contest + " " + place + " Danach feierte er.",
              "Er wurde " + contest + " " + masculine + ". Danach feierte er."},
             {"Sie wurde " + contest + " " + place, "Sie wurde " + contest + " " + feminine + "."},
             {"Wir wurden " + contest + " " + place + ", dann kam der Regen.",
              "Wir wurden " + contest + " " + feminine + ", dann kam der Regen."},
             {"Mein Opa wurde im Mai " + place, "Mein Opa wurde im Mai " + cardinal(n) + "."}}) {
      const std::string got = de::normalize(text);
      EXPECT_EQ(testing::squashed(got), testing::squashed(want)) << text;
      EXPECT_EQ(got.find(".,"), std::string::npos) << text;
      EXPECT_EQ(got.substr(got.size() - 1), ".") << text;
    }
  }
  expectReadings({{"Beim Stadtlauf wurde er 12.", "Beim Stadtlauf wurde er zwölfter."},
                  {"Im Finale wurde sie 5.", "Im Finale wurde sie fünfte."}});
}

// Shapes next to the ones the other tests vary: every unit and currency the grammar knows with
// each space writers put before it, scale words and telephone groups with no-break spaces,
// numeric dates written spaced, weekdays before dates, signs and abbreviations right after an
// opening bracket or quote, and a unit after "pro".
TEST(GermanGrammars, NeighbouringShapes) {
  testing::VariantTally tally("de");
  const auto say = [](const std::string& text) { return de::normalize(text); };
  const std::vector<std::string> gaps = {" ", "\u00a0", "\u202f"};
  struct Unit {
    const char* written;
    const char* one;
    const char* many;
    bool feminine;
  };
  const std::vector<Unit> units = {
      {"mm", "millimeter", "millimeter", false},
      {"cm", "zentimeter", "zentimeter", false},
      {"dm", "dezimeter", "dezimeter", false},
      {"m", "meter", "meter", false},
      {"km", "kilometer", "kilometer", false},
      {"\u00b5m", "mikrometer", "mikrometer", false},
      {"nm", "nanometer", "nanometer", false},
      {"mg", "milligramm", "milligramm", false},
      {"\u00b5g", "mikrogramm", "mikrogramm", false},
      {"g", "gramm", "gramm", false},
      {"kg", "kilogramm", "kilogramm", false},
      {"t", "tonne", "tonnen", true},
      {"ml", "milliliter", "milliliter", false},
      {"cl", "zentiliter", "zentiliter", false},
      {"dl", "deziliter", "deziliter", false},
      {"l", "liter", "liter", false},
      {"hl", "hektoliter", "hektoliter", false},
      {"m\u00b2", "quadrat meter", "quadrat meter", false},
      {"km\u00b2", "quadrat kilometer", "quadrat kilometer", false},
      {"cm\u00b2", "quadrat zentimeter", "quadrat zentimeter", false},
      {"m\u00b3", "kubik meter", "kubik meter", false},
      {"ha", "hektar", "hektar", false},
      {"h", "stunde", "stunden", true},
      {"Std.", "stunde", "stunden", true},
      {"min", "minute", "minuten", true},
      {"Min.", "minute", "minuten", true},
      {"s", "sekunde", "sekunden", true},
      {"Sek.", "sekunde", "sekunden", true},
      {"ms", "millisekunde", "millisekunden", true},
      {"\u00b5s", "mikrosekunde", "mikrosekunden", true},
      {"ns", "nanosekunde", "nanosekunden", true},
      {"km/h", "kilometer pro stunde", "kilometer pro stunde", false},
      {"m/s", "meter pro sekunde", "meter pro sekunde", false},
      {"\u00b0C", "grad celsius", "grad celsius", false},
      {"\u00b0F", "grad fahrenheit", "grad fahrenheit", false},
      {"K", "kelvin", "kelvin", false},
      {"%", "prozent", "prozent", false},
      {"\u2030", "promille", "promille", false},
      {"V", "volt", "volt", false},
      {"kV", "kilovolt", "kilovolt", false},
      {"W", "watt", "watt", false},
      {"kW", "kilowatt", "kilowatt", false},
      {"MW", "megawatt", "megawatt", false},
      {"GW", "gigawatt", "gigawatt", false},
      {"Wh", "wattstunde", "wattstunden", true},
      {"kWh", "kilowattstunde", "kilowattstunden", true},
      {"MWh", "megawattstunde", "megawattstunden", true},
      {"Wp", "watt peak", "watt peak", false},
      {"kWp", "kilowatt peak", "kilowatt peak", false},
      {"MWp", "megawatt peak", "megawatt peak", false},
      {"A", "ampere", "ampere", false},
      {"mA", "milliampere", "milliampere", false},
      {"mAh", "milliamperestunde", "milliamperestunden", true},
      {"Hz", "hertz", "hertz", false},
      {"kHz", "kilohertz", "kilohertz", false},
      {"MHz", "megahertz", "megahertz", false},
      {"GHz", "gigahertz", "gigahertz", false},
      {"kB", "kilobyte", "kilobyte", false},
      {"MB", "megabyte", "megabyte", false},
      {"GB", "gigabyte", "gigabyte", false},
      {"TB", "terabyte", "terabyte", false},
      {"Mbit/s", "megabit pro sekunde", "megabit pro sekunde", false},
      {"kcal", "kilokalorie", "kilokalorien", true},
      {"PS", "pferdestärke", "pferdestärken", true},
      {"bar", "bar", "bar", false},
      {"mbar", "millibar", "millibar", false},
      {"hPa", "hektopascal", "hektopascal", false},
      {"Pa", "pascal", "pascal", false},
      {"dB", "dezibel", "dezibel", false},
      {"J", "joule", "joule", false},
      {"kJ", "kilojoule", "kilojoule", false},
      {"N", "newton", "newton", false},
      {"Nm", "newtonmeter", "newtonmeter", false},
      {"\u2126", "ohm", "ohm", false},
      {"kN", "kilonewton", "kilonewton", false},
      {"daN", "dekanewton", "dekanewton", false},
      {"dag", "dekagramm", "dekagramm", false},
      {"MP", "megapixel", "megapixel", false},
      {"bpm", "schlag pro minute", "schläge pro minute", false},
      {"Tbl.", "tablette", "tabletten", true},
      {"Kps.", "kapsel", "kapseln", true},
      {"Btl.", "beutel", "beutel", false},
      {"Amp.", "ampulle", "ampullen", true},
      {"U/min", "umdrehung pro minute", "umdrehungen pro minute", true},
      {"ft", "fuß", "fuß", false},
      {"yd", "yard", "yard", false},
      {"mi", "meile", "meilen", true},
      {"lb", "pfund", "pfund", false},
      {"oz", "unze", "unzen", true},
      {"gal", "gallone", "gallonen", true},
  };
  for (size_t u = 0; u < units.size(); ++u) {
    const Unit& unit = units[u];
    const int64_t n = 2 + static_cast<int64_t>(u * 37 % 998);
    for (const auto& gap : gaps) {
      const std::string number = std::to_string(n) + gap + unit.written;
      tally.check("measure", "Es sind " + number + " heute.", say("Es sind " + number + " heute."),
                  "Es sind " + cardinal(n) + " " + unit.many + " heute.");
      tally.check("measure", "(" + number + ")", say("(" + number + ")"), cardinal(n) + " " + unit.many);
    }
    const std::string single = std::string("1\u00a0") + unit.written;
    // An abbreviation's period that ends the text is the sentence's too.
    const bool period = single.back() == '.';
    tally.check("measure", single, say(single), std::string(unit.feminine ? "eine " : "ein ") + unit.one + (period ? "." : ""));
    const std::string_view written(unit.written);
    if (written.size() > 1 && written != "%" && written.find('/') == std::string_view::npos) {
      const std::string per = "Wir zahlen 3 € pro " + std::string(written) + ".";
      tally.check("measure", per, say(per), std::string("Wir zahlen drei euro pro ") + unit.one + ".");
    }
  }

  struct Currency {
    std::vector<std::string> before, after;
    const char* major;
  };
  const std::vector<Currency> currencies = {
      {{"\u20ac", "EUR"}, {"\u20ac", "EUR", "Euro"}, "euro"},
      {{"$", "US$", "USD"}, {"$", "USD", "US$", "Dollar"}, "dollar"},
      {{"\u00a3", "GBP"}, {"\u00a3", "GBP"}, "pfund"},
      {{"\u00a5", "JPY"}, {"\u00a5", "JPY", "Yen"}, "yen"},
      {{"CHF", "Fr."}, {"CHF", "Franken"}, "franken"},
      {{"\u20bd", "RUB"}, {"\u20bd", "RUB", "Rubel"}, "rubel"},
      {{"\u20a9", "KRW"}, {"\u20a9", "KRW", "Won"}, "won"},
      {{"CNY", "RMB"}, {"CNY", "RMB", "Yuan"}, "yuan"},
  };
  const std::vector<std::pair<std::string, std::string>> scales = {
      {"Tsd.", "tausend"}, {"Mio.", "millionen"}, {"Mrd.", "milliarden"}, {"Millionen", "millionen"}};
  for (size_t c = 0; c < currencies.size(); ++c) {
    const Currency& cur = currencies[c];
    for (size_t s = 0; s < cur.after.size(); ++s) {
      const std::string& sign = cur.after[s];
      const int64_t n = 1200 + static_cast<int64_t>((c * 7 + s) * 4111 % 900000);
      for (const auto& gap : gaps) {
        for (const std::string& amount : {grouped(n, "."), grouped(n, gap)}) {
          const std::string text = "Das kostet " + amount + gap + sign + ".";
          tally.check("money", text, say(text), "Das kostet " + cardinal(n) + " " + cur.major + ".");
        }
        const auto& [scale, scaleSaid] = scales[(c + s) % scales.size()];
        const std::string large = "Umsatz: 3,4" + gap + scale + gap + sign;
        tally.check("money", large, say(large), "umsatz drei komma vier " + scaleSaid + " " + cur.major);
      }
    }
    for (const auto& sign : cur.before) {
      const int64_t n = 2 + static_cast<int64_t>(c * 131 % 900);
      const bool letters = sign.back() >= 'A' && sign.back() <= 'Z';
      const std::string text = "Preis " + sign + (letters ? " " : "") + std::to_string(n) + " netto";
      tally.check("money", text, say(text), "Preis " + cardinal(n) + " " + cur.major + " netto");
    }
  }
  // Signs right after an opening bracket or quote.
  for (const auto& [open, close] : std::vector<std::pair<std::string, std::string>>{
           {"(", ")"}, {"[", "]"}, {"\u201e", "\u201c"}, {"\u00bb", "\u00ab"}, {"\"", "\""}}) {
    for (const auto& [sign, said] : std::vector<std::pair<std::string, std::string>>{
             {"+", "plus"}, {"-", "minus"}, {"\u2212", "minus"}, {"\u00b1", "plus minus"}}) {
      const int64_t n = 3 + static_cast<int64_t>(open.size() * 17 + sign.size() * 5);
      for (const auto& [unit, unitSaid] : std::vector<std::pair<std::string, std::string>>{
               {" %", "prozent"}, {" \u20ac", "euro"}, {" \u00b0C", "grad celsius"}, {"", ""}}) {
        const std::string text = "Plan " + open + sign + std::to_string(n) + unit + close + " gilt";
        tally.check("sign", text, say(text), "Plan " + said + " " + cardinal(n) + " " + unitSaid + " gilt");
      }
    }
    for (const auto& [word, said] : std::vector<std::pair<std::string, std::string>>{
             {"ca. 20", "circa zwanzig"}, {"z.B. 5", "zum beispiel fünf"}, {"Tel.: 030 1234567", "telefon null drei null eins zwei drei vier fünf sechs sieben"},
             {"inkl. MwSt.", "inklusive mehrwertsteuer"}}) {
      const std::string text = "Wir " + open + word + close + " gehen";
      tally.check("abbreviation", text, say(text), "Wir " + said + " gehen");
    }
  }

  // Telephone numbers with every space in their groups, alone, after "Tel.:" and in brackets.
  const std::vector<std::string> digitWords = {"null", "eins", "zwei", "drei", "vier", "fünf", "sechs", "sieben", "acht", "neun"};
  uint64_t x = 11;
  for (int i = 0; i < 24; ++i) {
    const std::string area = "0" + std::to_string(1 + i % 9) + testing::randomDigits(x, 1, 3);
    const std::string subscriber = std::to_string(2 + i % 7) + testing::randomDigits(x, 4, 7);
    const std::string& gap = gaps[static_cast<size_t>(i) % gaps.size()];
    const std::string digits = testing::digitsSaid(area + subscriber, digitWords);
    const std::string international = "plus neun und vierzig " + testing::digitsSaid(area.substr(1) + subscriber, digitWords);
    for (const auto& [written, spoken] : std::vector<std::pair<std::string, std::string>>{
             {area + gap + subscriber, digits},
             {area + "/" + subscriber, digits},
             {"(" + area + ")" + gap + subscriber, digits},
             {"+49" + gap + area.substr(1) + gap + subscriber, international},
             {"+49" + gap + "(0)" + area.substr(1) + gap + subscriber, international}}) {
      tally.check("telephone", "Ruf an unter " + written + ".", say("Ruf an unter " + written + "."), "Ruf an unter " + spoken + ".");
      tally.check("telephone", "Jan (Tel.: " + written + ")", say("Jan (Tel.: " + written + ")"), "Jan telefon " + spoken);
    }
  }
  const std::string service = "0800 123 456";
  for (const auto& gap : gaps) {
    std::string written = service;
    for (size_t at; (at = written.find(' ')) != std::string::npos;) written.replace(at, 1, gap == " " ? "\x01" : gap);
    for (char& ch : written) if (ch == '\x01') ch = ' ';
    tally.check("telephone", "Hotline (" + written + ")", say("Hotline (" + written + ")"),
                "Hotline null acht null null eins zwei drei vier fünf sechs");
  }

  // Numeric dates written with a space after the day's period, and weekdays before a date.
  const std::array<const char*, 12> months = {"januar", "februar", "märz", "april", "mai", "juni",
                                              "juli", "august", "september", "oktober", "november", "dezember"};
  const std::array<const char*, 7> weekdays = {"montag", "dienstag", "mittwoch", "donnerstag", "freitag", "samstag", "sonntag"};
  for (int d = 1; d <= 28; d += 3) {
    for (int m = 1; m <= 12; m += 1 + d % 3) {
      const std::string day = std::to_string(d), month = std::to_string(m);
      const std::string& gap = gaps[static_cast<size_t>(d + m) % gaps.size()];
      const std::string dative = testing::squashed(testing::spelledByIcu("de", d, "%spellout-ordinal-n"));
      tally.check("date", "Wir kommen am " + day + "." + gap + month + ". an.", say("Wir kommen am " + day + "." + gap + month + ". an."),
                  "Wir kommen am " + dative + " " + months[m - 1] + " an.");
      const int year = 2000 + (d * 7 + m) % 31;
      tally.check("date", "Wir kommen am " + day + ". " + month + ". " + std::to_string(year) + " an.",
                  say("Wir kommen am " + day + ". " + month + ". " + std::to_string(year) + " an."),
                  "Wir kommen am " + dative + " " + months[m - 1] + " " + cardinal(year) + " an.");
      const std::string nominative = testing::squashed(testing::spelledByIcu("de", d, "%spellout-ordinal-r"));
      const std::string weekday = weekdays[static_cast<size_t>(d + m) % 7];
      for (const std::string& abbreviation : {std::string(1, static_cast<char>(weekday[0] - 32)) + weekday[1] + ".", std::string(1, static_cast<char>(weekday[0] - 32)) + weekday[1]}) {
        const std::string text = "Termin: " + abbreviation + ", " + day + "." + month + "." + std::to_string(year);
        tally.check("date", text, say(text), "Termin: " + weekday + ", " + nominative + " " + months[m - 1] + " " + cardinal(year));
      }
    }
  }
}

// Mixtures of the language's tokens in sentences: every digit read, the words between them kept
// in order, no reading said twice.
TEST(GermanGrammars, MixturesOfTokens) {
  testing::checkMixtures(
      "de", &de::normalize,
      {.signs = {"", "", "-", "+", "\u2212", "\u00b1"},
       .groupings = {".", " ", "\u00a0", "\u202f"},
       .decimalMark = ",",
       .units = {"km", "%", "\u20ac", "kg", "\u00b0C", "Mio. \u20ac", "MB", "h", "EUR", "m\u00b2", "km/h"},
       .before = {"\u20ac", "$", "\u00a3", "CHF "},
       .wrappers = {{"(", ")"}, {"[", "]"}, {"\u201e", "\u201c"}, {"\u00bb", "\u00ab"}, {"\"", "\""}},
       .marks = {",", ".", ";", ":", " \u2013", "\u2026", "!"}},
      600);
}

// Text of other registers, written apart from every other case: e-mails, chat messages, minutes
// with bullets and speakers, calendar invitations, with the typography real writers use (curly
// quotes and guillemets, dashes, no-break and narrow no-break spaces, ellipses, brackets, line
// breaks).
TEST(GermanGrammars, OtherRegisters) {
  expectReadings({
      {"Betreff: Termin am Di., 14.\u00a0Mai, 10:30–11:15\u00a0Uhr",
       "Betreff: Termin am dienstag, vierzehnten mai, zehn uhr dreißig bis elf uhr fünfzehn"},
      {"Liebe Grüße, Jan (Tel.: 0171\u00a02345678)",
       "Liebe Grüße, Jan (telefon: null eins sieben eins zwei drei vier fünf sechs sieben acht)"},
      {"Wir sehen uns „gegen 9“ – oder doch erst um 9:30?",
       "Wir sehen uns „gegen neun“ – oder doch erst um neun uhr dreißig?"},
      {"Kurze Info: Der Server ist seit 03:12\u00a0Uhr wieder erreichbar …",
       "Kurze Info: Der Server ist seit drei uhr zwölf wieder erreichbar …"},
      {"• Budget 2025: 48.000\u00a0€ (+12\u00a0%)",
       "• Budget zwei tausend fünf und zwanzig: acht und vierzig tausend euro (plus zwölf prozent)"},
      {"– Umsatz Q3: 3,4\u00a0Mio.\u00a0€", "– Umsatz Q drei: drei komma vier millionen euro"},
      {"Protokoll vom 07.03.2025\nAnwesend: 8 von 11 Mitgliedern",
       "Protokoll vom siebten märz zwei tausend fünf und zwanzig Anwesend: acht von elf Mitgliedern"},
      {"TOP\u00a03: Raum 2.14 ist ab 1.\u00a0April belegt.",
       "TOP drei: Raum zwei punkt vierzehn ist ab ersten april belegt."},
      {"Anna: Können wir das auf den 3.\u00a0Juni schieben?", "Anna: Können wir das auf den dritten juni schieben?"},
      {"Max: Ja, aber erst ab 14\u00a0Uhr – vorher bin ich in Raum 4.",
       "Max: Ja, aber erst ab vierzehn uhr – vorher bin ich in Raum vier."},
      {"Moderator: Willkommen zur 5.\u00a0Sitzung des Ausschusses.",
       "Moderator: Willkommen zur fünften Sitzung des Ausschusses."},
      {"Die Miete steigt um 4,5\u00a0% auf 1\u00a0180\u00a0€ im Monat.",
       "Die Miete steigt um vier komma fünf prozent auf ein tausend ein hundert achtzig euro im Monat."},
      {"Ich hab's dir ja gesagt: 2–3 Tage dauert das mindestens!!",
       "Ich hab's dir ja gesagt: zwei bis drei Tage dauert das mindestens!!"},
      {"ok, bin in 10\u00a0min da", "ok, bin in zehn minuten da"},
      {"Treffen wir uns um halb 8 oder um 20:15?", "Treffen wir uns um halb acht oder um zwanzig uhr fünfzehn?"},
      {"Der Flug LH\u00a02034 landet um 17:45 in München.",
       "Der Flug LH zwei tausend vier und dreißig landet um siebzehn uhr fünf und vierzig in München."},
      {"Das Paket wiegt 2,3\u00a0kg und kostet 6,99\u00a0€ Porto.",
       "Das Paket wiegt zwei komma drei kilogramm und kostet sechs euro neun und neunzig cent Porto."},
      {"Laut Zeile (4) fehlen noch 250\u00a0Stück.", "Laut Zeile (vier) fehlen noch zwei hundert fünfzig Stück."},
      {"Wir haben [ca. 120] Anmeldungen – Stand: heute, 8\u00a0Uhr.",
       "Wir haben [circa ein hundert zwanzig] Anmeldungen – Stand: heute, acht uhr."},
      {"Der Zug hatte 25\u00a0Minuten Verspätung (statt 5).",
       "Der Zug hatte fünf und zwanzig Minuten Verspätung (statt fünf)."},
      {"Nächste Sitzung: Do, 06.11.2025 um 18\u00a0Uhr.",
       "Nächste Sitzung: donnerstag, sechster november zwei tausend fünf und zwanzig um achtzehn uhr."},
      {"„Das kostet 3\u00a0Euro“, sagte sie.", "„Das kostet drei euro“, sagte sie."},
      {"Sie schrieb: ‚Ich komme um 7.‘", "Sie schrieb: ‚Ich komme um sieben.‘"},
      {"Die Temperatur lag bei −3\u00a0°C.", "Die Temperatur lag bei minus drei grad celsius."},
      {"Der Umsatz wuchs von 1,2 auf 1,5\u00a0Mrd.\u00a0Euro.",
       "Der Umsatz wuchs von eins komma zwei auf eins komma fünf milliarden euro."},
      {"Ruf mich unter +49\u00a0(0)30\u00a01234567 an.",
       "Ruf mich unter plus neun und vierzig drei null eins zwei drei vier fünf sechs sieben an."},
      {"Die Hotline (0800\u00a0123\u00a0456) ist rund um die Uhr erreichbar.",
       "Die Hotline (null acht null null eins zwei drei vier fünf sechs) ist rund um die Uhr erreichbar."},
      {"Zoom-Link: https://zoom.us/j/91234567890 – Kenncode 4711.",
       "Zoom-Link: h t t p s doppelpunkt slash slash zoom punkt u s slash j slash neun eins zwei drei vier fünf sechs "
       "sieben acht neun null – Kenncode vier sieben eins eins."},
      {"Schick die Datei an team@firma-beispiel.de, bitte.",
       "Schick die Datei an team at firma bindestrich beispiel punkt de, bitte."},
      {"Ich bin vom 2.–6.\u00a0September im Urlaub.", "Ich bin vom zweiten bis sechsten september im Urlaub."},
      {"Die Abstimmung endete 7:4 für den Antrag.", "Die Abstimmung endete sieben zu vier für den Antrag."},
      {"Frage von Lisa (09:41): Gilt das auch für 2024?",
       "Frage von Lisa (neun uhr ein und vierzig): Gilt das auch für zwei tausend vier und zwanzig?"},
      {"— Ende des Protokolls —", "— Ende des Protokolls —"},
      {"Wir brauchen 3 × 4\u00a0m Stoff.", "Wir brauchen drei mal vier meter Stoff."},
      {"Die Datei ist 12\u00a0MB groß … zu groß für die Mail.",
       "Die Datei ist zwölf megabyte groß … zu groß für die Mail."},
      {"Zwischen 8 und 10\u00a0% der Nutzer klicken drauf.",
       "Zwischen acht und zehn prozent der Nutzer klicken drauf."},
      {"Preis: 19,–\u00a0€ statt 24,–\u00a0€.", "Preis: neunzehn euro statt vier und zwanzig euro."},
      {"Um 12:00\u00a0Uhr ist Mittagspause (ca. 45\u00a0Min.).",
       "Um zwölf uhr ist Mittagspause (circa fünf und vierzig minuten)."},
      {"Am Fr., den 4.\u00a0Juli, ist das Büro zu.", "Am freitag, den vierten juli, ist das Büro zu."},
      {"Das Update 2.4.1 kommt nächste Woche.", "Das Update zwei punkt vier punkt eins kommt nächste Woche."},
      {"Wir haben 1\u00a0200 Bestellungen bekommen.", "Wir haben ein tausend zwei hundert Bestellungen bekommen."},
      {"Der 1.\u00a0FC hat 2:1 gewonnen.", "Der erste FC hat zwei zu eins gewonnen."},
      {"Die 3.\u00a0Klasse fährt am 12.\u00a05. ins Museum.", "Die dritte Klasse fährt am zwölften mai ins Museum."},
      {"Antwort bitte bis Montag, 17\u00a0Uhr.", "Antwort bitte bis Montag, siebzehn uhr."},
      {"Kosten pro Kopf: ca. 35\u00a0€ (inkl. Getränke).",
       "Kosten pro Kopf: circa fünf und dreißig euro (inklusive Getränke)."},
      {"Ich habe 2\u00a0h 15\u00a0min gebraucht.", "Ich habe zwei stunden fünfzehn minuten gebraucht."},
      {"Seite 12–15 lesen, bitte!", "Seite zwölf bis fünfzehn lesen, bitte!"},
      {"Die Präsentation hat 24 Folien.", "Die Präsentation hat vier und zwanzig Folien."},
      {"Heute: 18\u00a0°C, morgen 22\u00a0°C.", "Heute: achtzehn grad celsius, morgen zwei und zwanzig grad celsius."},
      {"Kundennummer: 4711-0815-23", "Kundennummer: vier sieben eins eins null acht eins fünf zwei drei"},
      {"Das Meeting ist von 14:00 bis 15:30\u00a0Uhr.", "Das Meeting ist von vierzehn uhr bis fünfzehn uhr dreißig."},
      {"Um 9\u00a0Uhr geht’s los – bitte pünktlich!", "Um neun uhr geht’s los – bitte pünktlich!"},
      {"Die Strecke ist 3,5\u00a0km lang, der Anstieg 12\u00a0%.",
       "Die Strecke ist drei komma fünf kilometer lang, der Anstieg zwölf prozent."},
      {"Im Jahr 2030 wollen wir klimaneutral sein.", "Im Jahr zwei tausend dreißig wollen wir klimaneutral sein."},
      {"Die 90er-Jahre waren anders.", "Die neunziger-Jahre waren anders."},
      {"Wir zahlen 0,30\u00a0€ pro km.", "Wir zahlen dreißig cent pro kilometer."},
      {"Die Kiste misst 40\u00a0×\u00a030\u00a0×\u00a020\u00a0cm.",
       "Die Kiste misst vierzig mal dreißig mal zwanzig zentimeter."},
      {"Ticket #4521 ist erledigt.", "Ticket nummer vier tausend fünf hundert ein und zwanzig ist erledigt."},
      {"Ich komme ca. 5–10\u00a0Minuten später.", "Ich komme circa fünf bis zehn Minuten später."},
      {"Kontostand: −250,00\u00a0€", "Kontostand: minus zwei hundert fünfzig euro"},
      {"Bitte 2\u00a0Exemplare drucken (A4).", "Bitte zwei Exemplare drucken (A vier)."},
  });
}

// "pro Minute" begins with "Min": a unit after "pro" or "je" is read only where its word ends, so
// no word is cut into a unit and a leftover ("pro minute ute").
TEST(GermanGrammars, AUnitAfterProIsReadOnlyAsAWholeWord) {
  for (const std::string per : {"pro", "je"}) {
    for (const std::string word : {"Minute", "Minuten", "Sekunde", "Sekunden", "Stunde", "Monat", "Kilo", "Meter",
                                   "Liter", "Gramm", "Tag", "Person"}) {
      for (const std::string end : {".", ",", " und Tag.", ""}) {
        EXPECT_EQ(de::normalize("Es kostet 5 € " + per + " " + word + end), "Es kostet fünf euro " + per + " " + word + end)
            << per << " " << word << end;
      }
    }
    for (const auto& [unit, said] : std::vector<std::pair<std::string, std::string>>{
             {"Min. und mehr", "minute und mehr"}, {"km.", "kilometer."}, {"Std. und mehr", "stunde und mehr"}, {"kg,", "kilogramm,"}}) {
      EXPECT_EQ(de::normalize("Es kostet 5 € " + per + " " + unit), "Es kostet fünf euro " + per + " " + said) << unit;
    }
  }
  // After a measure as after an amount, one small letter after "pro" or "je" is a unit, never the
  // start of a word.
  testing::VariantTally tally("de");
  const std::vector<std::pair<std::string, std::string>> measures = {
      {"km", "kilometer"}, {"l", "liter"}, {"m", "meter"}, {"kg", "kilogramm"}, {"m³", "kubik meter"}, {"kWh", "kilowattstunden"}};
  const std::vector<std::pair<std::string, std::string>> letters = {
      {"h", "stunde"}, {"s", "sekunde"}, {"t", "tonne"}, {"m", "meter"}, {"l", "liter"}, {"g", "gramm"}};
  for (size_t i = 0; i < measures.size() * letters.size(); ++i) {
    const auto& [unit, unitSaid] = measures[i % measures.size()];
    const auto& [letter, letterSaid] = letters[i / measures.size()];
    const int64_t value = 2 + static_cast<int64_t>(i * 53 % 900);
    const std::string per = i % 2 ? "pro" : "je";
    const std::string rate = "Es sind " + std::to_string(value) + " " + unit + " " + per + " " + letter;
    tally.check("rate", rate + " und mehr.", de::normalize(rate + " und mehr."),
                "Es sind " + cardinal(value) + " " + unitSaid + " " + per + " " + letterSaid + " und mehr.");
    tally.check("word", rate + "-Wert da.", de::normalize(rate + "-Wert da."),
                "Es sind " + cardinal(value) + " " + unitSaid + " " + per + " " + letter + "-Wert da.");
  }
  EXPECT_EQ(de::normalize("Der Bereich liegt bei 140–155 Schlägen pro Minute."),
            "Der Bereich liegt bei ein hundert vierzig bis ein hundert fünf und fünfzig Schlägen pro Minute.");
}

// Conventions no generated test covered: a list of digits written with commas reads them in
// pairs joined by "komma" (an odd first one alone, the digits after a comma one by one), and a
// number glued by hyphens to a capital and a noun is said in its place.
TEST(GermanGrammars, ConventionsOfListsAndCompounds) {
  testing::VariantTally tally("de");
  const std::vector<std::string> digitWords = {"null", "eins", "zwei", "drei", "vier", "fünf", "sechs", "sieben", "acht", "neun"};
  uint64_t x = 21;
  for (int i = 0; i < 60; ++i) {
    const size_t count = 3 + static_cast<size_t>(i % 4);
    std::vector<std::string> parts;
    // Items of one digit, as the convention shows them (longer ones may be one decimal).
    for (size_t p = 0; p < count; ++p) parts.push_back(std::to_string(1 + std::stoi(testing::randomDigits(x, 1, 1)) % 9));
    std::string written, spoken;
    for (size_t p = 0; p < count; ++p) written += (p ? "," : "") + parts[p];
    size_t p = 0;
    if (count % 2 == 1) spoken = " " + cardinal(std::stoi(parts[p++])) + ",";
    for (; p < count; p += 2) {
      spoken += " " + cardinal(std::stoi(parts[p])) + " komma " + testing::digitsSaid(parts[p + 1], digitWords) + (p + 2 < count ? "," : "");
    }
    tally.check("decimal", "Die Werte " + written + " gelten", de::normalize("Die Werte " + written + " gelten"),
                "Die Werte" + spoken + " gelten");
  }
  for (int n = 1; n <= 24; ++n) {
    const std::string letter(1, "DKGAB"[n % 5]);
    const char* noun = std::array<const char*, 4>{"Drucker", "Monitor", "Grafik", "Netz"}[static_cast<size_t>(n % 4)];
    const std::string written = std::to_string(n) + "-" + letter + "-" + noun;
    tally.check("electronic", written, de::normalize(written), cardinal(n) + "-" + letter + "-" + noun);
  }
}

// A span written with a colon and its unit after it ("48:30 Minuten") says the unit after its
// first part ("acht und vierzig Minuten dreißig"), or names every part with seconds; a room's number keeps its
// reading with a wing's letter before it and after the room's use; a version compared by a
// comparative is no date; days listed before one month without an article are ordinals.
TEST(GermanGrammars, SpansRoomsComparedVersionsAndListedDays) {
  testing::VariantTally tally("de");
  const auto counted = [](int64_t v, const char* one, const char* many) {
    return v == 1 ? std::string("eine ") + one : cardinal(v) + " " + many;
  };
  uint64_t x = 5;
  const std::vector<std::string> minuteUnits = {" Minuten", " Min.", " min", "\u00a0Min.", " Minute"};
  for (int i = 0; i < 60; ++i) {
    const int64_t m = i < 10 ? i + 1 : std::stoll(testing::randomDigits(x, 1, 3)) % 199 + 1;
    const int64_t sec = i % 7 == 0 ? 0 : std::stoll(testing::randomDigits(x, 2, 2)) % 60;
    const std::string ss = (sec < 10 ? "0" : "") + std::to_string(sec);
    const std::string unit = minuteUnits[static_cast<size_t>(i) % minuteUnits.size()];
    const std::string said = counted(m, "minute", "minuten") + (sec ? " " + cardinal(sec) : "");
    for (const auto& [before, after] : std::vector<std::pair<std::string, std::string>>{
             {"Er lief in ", " ins Ziel."}, {"Die Laufzeit: ", "."}, {"(", ")"}}) {
      const std::string text = before + std::to_string(m) + ":" + ss + unit + after;
      tally.check("measure", text, de::normalize(text), before + said + after);
    }
    const int64_t h = 1 + i % 12;
    for (const char* hourUnit : {" Std.", " h", " Stunden"}) {
      const std::string text = "Die Fahrt dauerte " + std::to_string(h) + ":" + (m % 60 < 10 ? "0" : "") +
                               std::to_string(m % 60) + ":" + ss + hourUnit + " laut Plan.";
      const std::string want = "Die Fahrt dauerte " + counted(h, "stunde", "stunden") +
                               (m % 60 ? " " + counted(m % 60, "minute", "minuten") : "") +
                               (sec ? " und " + counted(sec, "sekunde", "sekunden") : "") + " laut Plan.";
      tally.check("measure", text, de::normalize(text), want);
    }
  }
  // Times of day and scores stay what they were.
  expectReadings({{"Um 12:30 Uhr", "Um zwölf uhr dreißig"},
                  {"Es stand 98:87.", "Es stand acht und neunzig zu sieben und achtzig."},
                  {"Der Film dauert 1:45 Std.", "Der Film dauert eine Stunde fünf und vierzig."},
                  {"Sie lief die 42,195 km in 2:18 Stunden.",
                   "Sie lief die zwei und vierzig komma eins neun fünf kilometer in zwei Stunden achtzehn."}});

  const auto hasMonth = [](const std::string& said) {
    for (const char* month : {"januar", "februar", "märz", "april", "mai", "juni", "juli", "august", "september",
                              "oktober", "november", "dezember"}) {
      if (said.find(month) != std::string::npos) return true;
    }
    return false;
  };
  for (const char* room : {"Raum", "Zimmer", "Saal", "Hörsaal", "Büro", "Labor", "Seminarraum", "Besprechungsraum",
                           "Konferenzraum", "Sitzungssaal", "Besprechungszimmer"}) {
    for (const char* number : {"3.07", "1.12", "2.05", "4.1", "12.10"}) {
      const std::string alone = de::normalize(std::string("Treffen in Raum ") + number + " heute.");
      for (const char* wing : {"", "B ", "C "}) {
        const std::string text = std::string("Treffen in ") + room + " " + wing + number + " heute.";
        std::string want = alone;
        want.replace(want.find("Raum "), 5, std::string(room) + " " + wing);
        tally.check("date", text, de::normalize(text), want);
        EXPECT_FALSE(hasMonth(de::normalize(text))) << text;
      }
    }
  }
  for (const char* comparative : {"neuer", "älter", "höher", "niedriger", "größer", "kleiner", "aktueller"}) {
    for (const char* version : {"3.1", "2.4", "10.12", "1.05"}) {
      for (const char* end : {".", " sein.", ", sonst nicht."}) {
        const std::string text = std::string("Die App muss ") + comparative + " als " + version + end;
        const std::string said = de::normalize(text);
        EXPECT_FALSE(hasMonth(said)) << text << " -> " << said;
        EXPECT_NE(said.find(" punkt "), std::string::npos) << text << " -> " << said;
      }
    }
  }
  // One or two groups of three digits after a plus are a signed number; a telephone number's
  // groups are of other sizes.
  expectReadings({{"Die Besucherzahl stieg um +5\u00a0837\u00a0121.",
                   "Die Besucherzahl stieg um plus fünf millionen acht hundert sieben und dreißig tausend ein hundert ein und zwanzig."},
                  {"Ruf +352 26 12 34 an.", "Ruf plus drei hundert zwei und fünfzig zwei sechs eins zwei drei vier an."}});
  // Compared in time, it is a date.
  EXPECT_EQ(de::normalize("Nicht später als 3.1. abgeben."), "Nicht später als dritter januar abgeben.");

  const std::vector<const char*> months = {"Januar", "Februar", "März", "April", "Mai", "Juni",
                                           "Juli", "August", "September", "Oktober", "November", "Dezember"};
  for (int i = 0; i < 48; ++i) {
    const size_t count = 2 + static_cast<size_t>(i % 3);
    std::vector<int64_t> days;
    for (size_t d = 0; d < count; ++d) days.push_back(1 + (i * 7 + static_cast<int>(d) * 11) % 31);
    const std::string month = months[static_cast<size_t>(i) % months.size()];
    const char* join = std::array<const char*, 4>{" und ", " oder ", ", ", " sowie "}[static_cast<size_t>(i) % 4];
    std::string written, said, slashed, slashedSaid;
    for (size_t d = 0; d < count; ++d) {
      const std::string gap = d == 0 ? "" : d + 1 == count ? join : ", ";
      written += gap + std::to_string(days[d]) + ".";
      said += gap + testing::spelledByIcu("de", days[d], "%spellout-ordinal-r");
      slashed += (d == 0 ? "" : "/") + std::to_string(days[d]) + ".";
      slashedSaid += (d == 0 ? "" : d + 1 == count ? " und " : ", ") + testing::spelledByIcu("de", days[d], "%spellout-ordinal-r");
    }
    {
      std::string monthSaid = month;
      monthSaid[0] = static_cast<char>(monthSaid[0] - 'A' + 'a');
      const std::string text = "Termine: " + slashed + " " + month + ".";
      tally.check("date", text, de::normalize(text), "Termine: " + slashedSaid + " " + monthSaid + ".");
    }
    for (const auto& [before, after] : std::vector<std::pair<std::string, std::string>>{
             {"Termine: ", ""}, {"Termine: ", "."}, {"Kurse finden ", " statt."}}) {
      const std::string text = before + written + " " + month + after;
      std::string monthSaid = month;
      monthSaid[0] = static_cast<char>(monthSaid[0] - 'A' + 'a');
      tally.check("date", text, de::normalize(text), before + said + " " + monthSaid + after);
    }
  }
}

// The parts of a law or a contract before their number, a number and a half before a noun as one
// word, a measure before an adjective of size in the accusative, and a number and a unit inside a
// hyphenated compound.
TEST(GermanGrammars, LegalPartsHalvesAndMeasuresBeforeWords) {
  testing::VariantTally tally("de");
  for (const int64_t n : {1, 2, 4, 12, 21, 99, 130, 1001}) {
    for (const auto& [written, said] : std::vector<std::pair<std::string, std::string>>{
             {"§ ", "paragraph "}, {"§§ ", "paragraphen "}, {"Art. ", "artikel "}, {"Ziff. ", "ziffer "}, {"Anl. ", "anlage "}}) {
      for (const auto& [before, after] : std::vector<std::pair<std::string, std::string>>{
               {"Gemäß ", " des Vertrages gilt das."}, {"Siehe ", "."}, {"(", ")"}}) {
        const std::string text = before + written + std::to_string(n) + after;
        tally.check("whitelist", text, de::normalize(text), before + said + cardinal(n) + after);
      }
    }
  }
  expectReadings({{"Eine neue Art.", "Eine neue Art."}, {"Gemäß § 4 Abs. 2 gilt das.", "Gemäß paragraph vier absatz zwei gilt das."}});

  for (int64_t n = 1; n <= 30; ++n) {
    const std::string word = n == 1 ? "ein" : cardinal(n);
    for (const char* gap : {" ", "", "\u00a0"}) {
      for (const char* noun : {"Stunden", "Tassen", "Jahre", "Liter"}) {
        const std::string text = "Etwa " + std::to_string(n) + gap + "½ " + noun + " warten.";
        tally.check("fraction", text, de::normalize(text), "Etwa " + word + "einhalb " + noun + " warten.");
      }
    }
  }

  const std::vector<std::pair<const char*, const char*>> masculine = {{"mm", "millimeter"}, {"cm", "zentimeter"},
                                                                      {"m", "meter"}, {"km", "kilometer"}, {"l", "liter"}};
  for (const auto& [unit, name] : masculine) {
    for (const char* size : {"groß", "große", "lang", "langen", "breit", "hoch", "hohe", "tief", "dick", "weit", "entfernt"}) {
      const std::string text = std::string("Das Stück ist 1 ") + unit + " " + size + ".";
      tally.check("measure", text, de::normalize(text), std::string("Das Stück ist einen ") + name + " " + size + ".");
    }
  }
  EXPECT_EQ(de::normalize("Er wiegt 1 kg."), "Er wiegt ein kilogramm.");
  EXPECT_EQ(de::normalize("Die Strecke ist 21,1 km lang."), "Die Strecke ist ein und zwanzig komma eins kilometer lang.");
  for (const auto& [unit, one, many] : std::vector<std::tuple<const char*, const char*, const char*>>{
           {"l", "liter", "liter"}, {"m", "meter", "meter"}, {"km", "kilometer", "kilometer"}, {"kg", "kilogramm", "kilogramm"},
           {"t", "tonne", "tonnen"}, {"cm", "zentimeter", "zentimeter"}}) {
    for (const int64_t n : {1, 3, 20, 100, 400}) {
      for (const char* noun : {"Rucksack", "Lauf", "Packung", "LKW"}) {
        const std::string text = "Ein " + std::to_string(n) + "-" + unit + "-" + noun + " reicht.";
        const std::string said = (n == 1 ? std::string("ein") : cardinal(n)) + "-" + (n == 1 ? one : many) + "-" + noun;
        tally.check("measure", text, de::normalize(text), "Ein " + said + " reicht.");
      }
    }
  }
}

// One of an amount or a measure after a preposition takes the preposition's case and the gender of
// the currency or unit: "bei einem euro", "nach einer stunde", "für einen kilometer", "für ein
// pfund"; other amounts, and one without a preposition, stay as they were.
TEST(GermanGrammars, OneAgreesWithAPreposition) {
  testing::VariantTally tally("de");
  struct Form {
    const char* written;
    const char* rest;  // the reading after the one
    char gender;       // 'm', 'f' or 'n'
    const char* cls;
  };
  const std::vector<Form> forms = {
      {"1 €", "euro", 'm', "money"},
      {"1,27 €", "euro sieben und zwanzig cent", 'm', "money"},
      {"€1", "euro", 'm', "money"},
      {"€ 1,50", "euro fünfzig cent", 'm', "money"},
      {"1 Euro", "euro", 'm', "money"},
      {"1,- €", "euro", 'm', "money"},
      {"1 EUR", "euro", 'm', "money"},
      {"$1", "dollar", 'm', "money"},
      {"1,05 $", "dollar fünf cent", 'm', "money"},
      {"1 CHF", "franken", 'm', "money"},
      {"1 £", "pfund", 'n', "money"},
      {"1 kg", "kilogramm", 'n', "measure"},
      {"1 km", "kilometer", 'm', "measure"},
      {"1 m²", "quadrat meter", 'm', "measure"},
      {"1 l", "liter", 'm', "measure"},
      {"1 h", "stunde", 'f', "measure"},
      {"1 Min.", "minute", 'f', "measure"},
      {"1 t", "tonne", 'f', "measure"},
      {"1 kWh", "kilowattstunde", 'f', "measure"},
      {"1 %", "prozent", 'n', "measure"},
      {"1 °C", "grad celsius", 'm', "measure"},
  };
  const std::vector<const char*> dative = {"mit", "von", "bei", "nach", "aus", "zu", "seit", "ab", "in", "vor"};
  const std::vector<const char*> accusative = {"für", "durch", "gegen", "ohne", "um"};
  const auto capital = [](std::string w) {
    w[0] = static_cast<char>(w[0] - 'a' + 'A');
    return w;
  };
  for (const auto& f : forms) {
    const std::string inDative = f.gender == 'f' ? "einer " : "einem ";
    const std::string inAccusative = f.gender == 'f' ? "eine " : f.gender == 'm' ? "einen " : "ein ";
    for (size_t i = 0; i < dative.size(); ++i) {
      const std::string p = dative[i];
      const std::string text = "Das geht " + p + " " + f.written + " schon.";
      tally.check(f.cls, text, de::normalize(text), "Das geht " + p + " " + inDative + f.rest + " schon.");
      if (i % 3 == 0) {
        const std::string first = capital(p) + " " + f.written + " geht es.";
        tally.check(f.cls, first, de::normalize(first), capital(p) + " " + inDative + f.rest + " geht es.");
      }
    }
    for (const char* p : accusative) {
      const std::string text = std::string("Das ist ") + p + " " + f.written + ".";
      tally.check(f.cls, text, de::normalize(text), std::string("Das ist ") + p + " " + inAccusative + f.rest + ".");
    }
    // Without a preposition, and after a word that is none, the one stays.
    const std::string alone = std::string("Es sind ") + f.written + ".";
    tally.check(f.cls, alone, de::normalize(alone),
                std::string("Es sind ") + (f.gender == 'f' ? "eine " : "ein ") + f.rest + ".");
  }
  // Other amounts after a preposition are counted as before.
  for (const auto& [written, said] : std::vector<std::pair<const char*, const char*>>{
           {"bei 2 €", "bei zwei euro"}, {"mit 1,5 kg", "mit eins komma fünf kilogramm"},
           {"mit 1.000 €", "mit ein tausend euro"}, {"bei 11 €", "bei elf euro"}, {"für 21 km", "für ein und zwanzig kilometer"},
           {"nach 1:30 Uhr", "nach ein uhr dreißig"}}) {
    tally.check("money", written, de::normalize(written), said);
  }
}

// A masculine one after a pronoun is the object ("planen wir einen Tag ein", "gib mir einen
// Tag"), and so is a span or a length before a word of its extent ("einen Tag später", "einen
// Meter hoch"); a span after "in", "vor", "binnen" is the dative. Feminine and neuter nouns, a
// pronoun in the dative before a verb and a one without a cue keep their forms.
TEST(GermanGrammars, OneAfterAPronounOrBeforeItsExtent) {
  testing::VariantTally tally("de");
  const auto check = [&](const char* cls, const std::string& written, const std::string& want) {
    tally.check(cls, written, de::normalize(written), want);
  };
  const std::vector<std::pair<std::string, std::string>> lead = {
      {"Dafür planen wir", "ein."},   {"Morgen brauchen Sie", "."}, {"Hier findet man", "."},
      {"Leider hat er", "verpasst."}, {"Bitte gib mir", "Zeit."},   {"Heute habe ich", "bekommen."},
      {"Dann bekommt ihr", "dazu."},  {"Gibt es", "extra?"},        {"Schickt uns", "mehr."}};
  const std::vector<std::pair<std::string, std::string>> nouns = {
      {"Tag", "einen"},  {"Termin", "einen"}, {"Schlüssel", "einen"}, {"Monitor", "einen"},
      {"Woche", "eine"}, {"Stunde", "eine"},  {"Kind", "ein"},        {"Foto", "ein"}};
  for (size_t i = 0; i < lead.size(); ++i) {
    for (size_t j = 0; j < nouns.size(); j += 1 + i % 2) {
      const auto& [before, after] = lead[i];
      const auto& [noun, one] = nouns[(i + j) % nouns.size()];
      check("pronoun", before + " 1 " + noun + " " + after, before + " " + one + " " + noun + " " + after);
    }
  }
  // The amount's one after a pronoun as well.
  check("pronoun", "Zahlen wir 1 € mehr?", "Zahlen wir einen euro mehr?");

  const std::vector<std::pair<std::vector<std::string>, std::vector<std::string>>> extents = {
      {{"Tag", "Monat", "Moment", "Abend", "Arbeitstag"},
       {"später", "früher", "vorher", "zuvor", "lang", "alt", "her", "vor Abreise", "nach Eingang"}},
      {{"Meter", "Kilometer", "Zentimeter", "Millimeter"},
       {"hoch", "breit", "entfernt", "zurück", "weiter", "tiefer"}}};
  for (const auto& [spans, words] : extents) {
    for (size_t i = 0; i < words.size(); ++i) {
      const std::string& noun = spans[i % spans.size()];
      check("extent", "Das war 1 " + noun + " " + words[i] + ".", "Das war einen " + noun + " " + words[i] + ".");
    }
  }
  // Feminine and neuter spans before such a word keep their one.
  check("extent", "Das war 1 Woche später.", "Das war eine Woche später.");
  check("extent", "Das Kind ist 1 Jahr alt.", "Das Kind ist ein Jahr alt.");

  const std::vector<std::tuple<std::string, std::string>> dated = {
      {"Stunde", "einer"}, {"Minute", "einer"}, {"Woche", "einer"}, {"Nacht", "einer"},
      {"Tag", "einem"},    {"Monat", "einem"},  {"Jahr", "einem"},  {"Quartal", "einem"}};
  const char* prepositions[] = {"in", "vor", "binnen"};
  for (size_t i = 0; i < dated.size(); ++i) {
    const auto& [noun, one] = dated[i];
    const std::string p = prepositions[i % 3];
    check("span", "Das kam " + p + " 1 " + noun + ".", "Das kam " + p + " " + one + " " + noun + ".");
  }
  check("span", "In 1 Monat geht es los.", "In einem Monat geht es los.");

  for (const auto& [written, said] : std::vector<std::pair<std::string, std::string>>{
           {"Uns fehlt 1 Tag.", "Uns fehlt ein Tag."},
           {"Es fehlt 1 Tag.", "Es fehlt ein Tag."},
           {"Noch 1 Tag!", "Noch ein Tag!"},
           {"Es bleibt noch 1 Tag.", "Es bleibt noch ein Tag."},
           {"Wir haben 2 Tage später Zeit.", "Wir haben zwei Tage später Zeit."},
           {"Der Tag ist lang.", "Der Tag ist lang."}}) {
    check("kept", written, said);
  }
}

// The one that opens a range before a plural noun is "ein": "ein bis zwei Tabletten"; alone or
// before a unit's abbreviation it is counted as before.
TEST(GermanGrammars, OneOpeningARangeBeforeANoun) {
  testing::VariantTally tally("de");
  const std::vector<const char*> nouns = {"Tabletten", "Tage", "Wochen", "Personen", "Kinder", "Jahre", "Eier",
                                          "Teelöffel", "Seiten", "Monate", "Mal", "Stunden", "Minuten"};
  const std::vector<std::pair<const char*, const char*>> links = {
      {"-", " bis "}, {"\u2013", " bis "}, {" - ", " bis "}, {" \u2013 ", " bis "}, {" bis ", " bis "}, {" oder ", " oder "}};
  size_t k = 0;
  for (const int64_t last : {2, 3, 4, 5, 6, 8, 10, 12, 15, 20, 30, 100}) {
    for (const auto& [written, said] : links) {
      const char* noun = nouns[k++ % nouns.size()];
      for (const auto& [before, after] : std::vector<std::pair<std::string, std::string>>{
               {"Nehmen Sie ", " täglich."}, {"", "."}, {"Es dauert ", ", nicht mehr."}, {"(", ")"}}) {
        const std::string text = before + "1" + written + std::to_string(last) + " " + noun + after;
        tally.check("cardinal", text, de::normalize(text), before + "ein" + said + cardinal(last) + " " + noun + after);
      }
    }
  }
  for (const auto& [written, said] : std::vector<std::pair<const char*, const char*>>{
           {"1-2", "eins bis zwei"}, {"Seite 1-2", "Seite eins bis zwei"}, {"1-2 Mio. Euro", "eins bis zwei millionen euro"},
           {"2-3 Tabletten", "zwei bis drei Tabletten"}}) {
    tally.check("cardinal", written, de::normalize(written), said);
  }
}

// A number of a year's size before the participle of an event, or after a word of time, is the
// year; before a noun it is counted.
TEST(GermanGrammars, YearsByTheirWords) {
  testing::VariantTally tally("de");
  const auto year = [](int64_t y) { return testing::spelledByIcu("de", y, "%spellout-numbering-year"); };
  uint64_t x = 11;
  const std::vector<const char*> participles = {"gebaut", "gegründet", "geboren", "eröffnet", "erbaut", "errichtet",
                                                "gestorben", "veröffentlicht", "eingeführt", "erfunden", "zerstört",
                                                "renoviert", "eingeweiht", "abgerissen"};
  const std::vector<const char*> times = {"seit", "bis", "ab", "nach", "vor", "Anfang", "Mitte", "Ende", "Sommer"};
  for (int i = 0; i < 28; ++i) {
    const int64_t y = 1100 + std::stoll(testing::randomDigits(x, 3, 3)) % 900;
    const char* participle = participles[static_cast<size_t>(i) % participles.size()];
    const std::string built = "Das Haus wurde " + std::to_string(y) + " " + participle + ".";
    tally.check("date", built, de::normalize(built), "Das Haus wurde " + year(y) + " " + participle + ".");
    const std::string born = "Sie ist " + std::to_string(y) + " " + participle + ", sagt man.";
    tally.check("date", born, de::normalize(born), "Sie ist " + year(y) + " " + participle + ", sagt man.");
    const std::string time = times[static_cast<size_t>(i) % times.size()];
    for (const char* after : {".", " war das so.", ", dann nicht mehr."}) {
      const std::string text = "Das galt " + time + " " + std::to_string(y) + after;
      tally.check("date", text, de::normalize(text), "Das galt " + time + " " + year(y) + after);
    }
    const std::string between = "Das war zwischen " + std::to_string(y) + " und " + std::to_string(y + 5) + ".";
    tally.check("date", between, de::normalize(between), "Das war zwischen " + year(y) + " und " + year(y + 5) + ".");
    // Before a noun a number of that size counts.
    const std::string counted = "Das galt " + time + " " + std::to_string(y) + " Teilnehmer.";
    tally.check("date", counted, de::normalize(counted), "Das galt " + time + " " + cardinal(y) + " Teilnehmer.");
    const std::string stuck = std::to_string(y) + " Stück wurden gebaut.";
    tally.check("date", stuck, de::normalize(stuck), cardinal(y) + " Stück wurden gebaut.");
  }
  tally.check("money", "bis 1500 Euro", de::normalize("bis 1500 Euro"), "bis ein tausend fünf hundert euro");
  tally.check("measure", "nach 1200 km", de::normalize("nach 1200 km"), "nach ein tausend zwei hundert kilometer");
}

// A number with points after a product's or a program's word, a room's abbreviation or a wing's
// letter joined by a hyphen, or compared by any comparative but those of time, is a version or a
// room, never a date; compared in time it stays a date.
TEST(GermanGrammars, VersionsAfterProductsRoomsAndComparatives) {
  const auto hasMonth = [](const std::string& said) {
    for (const char* month : {"januar", "februar", "märz", "april", "mai", "juni", "juli", "august", "september",
                              "oktober", "november", "dezember"}) {
      if (said.find(month) != std::string::npos) return true;
    }
    return false;
  };
  std::vector<std::string> texts;
  for (const char* product : {"VPN-Client", "iOS-App", "Android-App", "Webclient", "Softwareupdate", "Firmware-Update",
                              "Druckertreiber", "Browser", "Plugin", "SDK", "Python-SDK", "Server", "App", "Framework",
                              "Grafiktreiber", "Mail-Client"}) {
    for (const char* number : {"5.2", "3.1", "12.10", "1.05", "2.4"}) {
      texts.push_back(std::string("Der ") + product + " " + number + " ist neu.");
      texts.push_back(std::string("Wir nutzen ") + product + " " + number + ".");
    }
  }
  for (const char* room : {"Raum", "Zimmer", "Saal", "Büro", "Seminarraum"}) {
    for (const char* wing : {"A-", "B-", "C-", "B - "}) {
      for (const char* number : {"3.07", "1.12", "2.05", "4.1", "12.10"}) {
        texts.push_back(std::string("Treffen in ") + room + " " + wing + number + " heute.");
      }
    }
  }
  for (const char* number : {"3.07", "1.12", "2.05", "0.11"}) {
    texts.push_back(std::string("Treffen in R. ") + number + " heute.");
    texts.push_back(std::string("Treffen in Rm. ") + number + ".");
  }
  for (const char* comparative : {"besser", "schneller", "stabiler", "schlechter", "langsamer", "sicherer", "neuer",
                                  "teurer", "Besser"}) {
    for (const char* version : {"3.1", "2.4", "10.12", "1.05"}) {
      for (const char* end : {".", " sein.", ", sonst nicht."}) {
        texts.push_back(std::string("Die App muss ") + comparative + " als " + version + end);
      }
    }
  }
  for (const auto& text : texts) {
    const std::string said = de::normalize(text);
    EXPECT_FALSE(hasMonth(said)) << text << " -> " << said;
    EXPECT_NE(said.find(" punkt "), std::string::npos) << text << " -> " << said;
  }
  // The product a verb of support or use names, at the sentence's end where the number looks like
  // a day and month; the same verbs before "am", "ab" or "bis" keep the date.
  int day = 1;
  for (const char* verb : {"unterstützt", "unterstützen", "nutzt", "verwendet", "benötigt", "erfordert", "basiert auf",
                           "setzt auf", "integriert"}) {
    for (const char* product : {"Matter", "HDMI", "iOS", "Wi-Fi", "Bluetooth", "Thread"}) {
      day = day % 28 + 1;
      const std::string number = std::to_string(day) + "." + std::to_string(day % 12 + 1);
      const std::string text = std::string("Das Gerät ") + verb + " " + product + " " + number + ".";
      const std::string said = de::normalize(text);
      EXPECT_FALSE(hasMonth(said)) << text << " -> " << said;
      EXPECT_NE(said.find(" punkt "), std::string::npos) << text << " -> " << said;
      EXPECT_EQ(said.back(), '.') << text << " -> " << said;
    }
    for (const char* clue : {"am", "ab", "bis"}) {
      const std::string text = std::string("Das Gerät ") + verb + " " + clue + " " + std::to_string(day) + ".3.";
      const std::string said = de::normalize(text);
      EXPECT_NE(said.find("märz"), std::string::npos) << text << " -> " << said;
    }
  }
  expectReadings({{"Das Gerät unterstützt Matter 1.2.", "Das Gerät unterstützt Matter eins punkt zwei."},
                  {"Die App nutzt iOS 17.2.", "Die App nutzt iOS siebzehn punkt zwei."}});
  // Compared in time, or after a word that only looks like a product's, it is a date.
  expectReadings({{"Nicht früher als 3.1. abgeben.", "Nicht früher als dritter januar abgeben."},
                  {"Nicht später als 5.2. abgeben.", "Nicht später als fünfter februar abgeben."},
                  {"Knapp 3.1. war es.", "Knapp dritter januar war es."}});
}

// A range of days written with "bis" and a range of whole dates ("3.1.-5.1.") are read as dates,
// both days agreeing with the word before them.
TEST(GermanGrammars, RangesOfDaysAndDates) {
  testing::VariantTally tally("de");
  const std::vector<const char*> months = {"januar", "februar", "märz", "april", "mai", "juni",
                                           "juli", "august", "september", "oktober", "november", "dezember"};
  const auto nominative = [](int64_t d) { return testing::spelledByIcu("de", d, "%spellout-ordinal-r"); };
  const auto oblique = [](int64_t d) { return testing::spelledByIcu("de", d, "%spellout-ordinal-n"); };
  for (int i = 0; i < 36; ++i) {
    const int64_t from = 1 + (i * 5) % 27, to = from + 1 + i % 4;
    const size_t m = static_cast<size_t>(i) % 12;
    std::string name = months[m];
    name[0] = static_cast<char>(name[0] - 'a' + 'A');
    if (m == 2) name = "März";
    const std::string days = std::to_string(from) + ". bis " + std::to_string(to) + ". " + name;
    tally.check("date", "Urlaub " + days + ".", de::normalize("Urlaub " + days + "."),
                "Urlaub " + nominative(from) + " bis " + nominative(to) + " " + months[m] + ".");
    for (const char* word : {"vom ", "Vom "}) {
      const std::string text = std::string(word) + days + " geschlossen.";
      tally.check("date", text, de::normalize(text),
                  std::string(word) + oblique(from) + " bis " + oblique(to) + " " + months[m] + " geschlossen.");
    }
    const int64_t m2 = static_cast<int64_t>(m) + 1, next = m2 % 12 + 1;
    const std::string dm1 = std::to_string(from) + "." + std::to_string(m2) + ".";
    const std::string dm2 = std::to_string(to) + "." + std::to_string(next) + ".";
    const std::string said1 = nominative(from) + " " + months[m], said2 = nominative(to) + " " + months[next - 1];
    const std::string year = i % 3 == 0 ? "" : "2025";
    const std::string yearSaid = year.empty() ? "" : " zwei tausend fünf und zwanzig";
    for (const char* dash : {"-", "\u2013", " - ", " \u2013 "}) {
      const std::string text = "Zeitraum " + dm1 + dash + dm2 + year + " bitte.";
      tally.check("date", text, de::normalize(text), "Zeitraum " + said1 + " bis " + said2 + yearSaid + " bitte.");
    }
    const std::string agreed = "Geschlossen vom " + dm1 + "-" + dm2 + year + ".";
    tally.check("date", agreed, de::normalize(agreed),
                "Geschlossen vom " + oblique(from) + " " + months[m] + " bis " + oblique(to) + " " + months[next - 1] +
                    yearSaid + ".");
  }
  expectReadings({{"Die Umfrage lief vom 01.02. bis 15.02.2025.",
                   "Die Umfrage lief vom ersten februar bis fünfzehnten februar zwei tausend fünf und zwanzig."},
                  {"3.-5. März", "dritter bis fünfter märz"}});
}

// Readings of the texts of citations, medicine, sport and history: blood pressures and units of
// the laboratory, a ruler's number, an interval after "alle", every digit group after a
// telephone word, a span of years after "von", and the abbreviations of a citation.
TEST(GermanGrammars, CitationsMedicineSportAndHistory) {
  testing::VariantTally tally("de");
  const auto year = [](int64_t y) { return testing::spelledByIcu("de", y, "%spellout-numbering-year"); };
  for (const auto& [high, low] : std::vector<std::pair<int64_t, int64_t>>{{128, 82}, {120, 80}, {95, 60}, {145, 91}, {110, 70}}) {
    for (const char* gap : {" ", "", "\u00a0"}) {
      const std::string text = "Der Blutdruck betrug " + std::to_string(high) + "/" + std::to_string(low) + gap + "mmHg.";
      tally.check("measure", text, de::normalize(text),
                  "Der Blutdruck betrug " + cardinal(high) + " zu " + cardinal(low) + " millimeter quecksilbersäule.");
    }
  }
  for (const auto& [written, said] : std::vector<std::pair<const char*, const char*>>{
           {"4,8 mmol/l", "vier komma acht millimol pro liter"}, {"12 ng/ml", "zwölf nanogramm pro milliliter"},
           {"90 mmHg", "neunzig millimeter quecksilbersäule"}}) {
    const std::string text = std::string("Der Wert lag bei ") + written + ".";
    tally.check("measure", text, de::normalize(text), std::string("Der Wert lag bei ") + said + ".");
  }
  const std::vector<std::pair<const char*, int64_t>> rulers = {{"Friedrich", 2}, {"Ludwig", 14}, {"Karl", 5}, {"Heinrich", 8},
                                                               {"Wilhelm", 1}, {"Benedikt", 16}, {"Pius", 12}, {"Otto", 3}};
  const std::vector<const char*> romans = {"", "I", "II", "III", "IV", "V", "VI", "VII", "VIII", "IX", "X",
                                           "XI", "XII", "XIII", "XIV", "XV", "XVI"};
  for (const auto& [name, number] : rulers) {
    const std::string said = std::string(name) + " der " + testing::spelledByIcu("de", number, "%spellout-ordinal");
    for (const char* after : {". regierte lange.", " regierte lange."}) {
      const std::string text = std::string(name) + " " + romans[static_cast<size_t>(number)] + after;
      tally.check("ordinal", text, de::normalize(text), said + " regierte lange.");
    }
  }
  tally.check("ordinal", "Königin Elisabeth II. sprach.", de::normalize("Königin Elisabeth II. sprach."),
              "Königin Elisabeth die zweite sprach.");
  tally.check("ordinal", "Teil II.", de::normalize("Teil II."), "Teil zwei.");
  for (int64_t m = 1; m <= 4; ++m) {
    for (const int64_t sec : {0, 5, 30, 50}) {
      const std::string ss = (sec < 10 ? "0" : "") + std::to_string(sec);
      const std::string text = "Abgang alle " + std::to_string(m) + ":" + ss + ".";
      tally.check("time", text, de::normalize(text),
                  "Abgang alle " + cardinal(m) + " " + (sec < 10 ? "null " : "") + cardinal(sec) + ".");
    }
  }
  const std::vector<std::string> digitNames = {"null", "eins", "zwei", "drei", "vier", "fünf", "sechs", "sieben", "acht", "neun"};
  uint64_t x = 23;
  for (int i = 0; i < 12; ++i) {
    const std::string area = "0" + testing::randomDigits(x, 2, 4), rest = testing::randomDigits(x, 2, 5);
    std::string said;
    for (const char d : area + rest) said += (said.empty() ? "" : " ") + digitNames[static_cast<size_t>(d - '0')];
    const char* word = std::array<const char*, 3>{"Tel.", "Fax", "Telefon"}[static_cast<size_t>(i) % 3];
    const std::string wordSaid = std::string(word) == "Tel." ? "telefon" : word;
    const std::string text = std::string("Am Markt 1, ") + word + " " + area + " " + rest;
    tally.check("telephone", text, de::normalize(text), "Am Markt eins, " + wordSaid + " " + said);
  }
  for (const int64_t from : {1740, 1618, 1871, 1933, 1206}) {
    const std::string text = "Er regierte von " + std::to_string(from) + " bis " + std::to_string(from + 46) + ".";
    tally.check("date", text, de::normalize(text), "Er regierte von " + year(from) + " bis " + year(from + 46) + ".");
  }
  tally.check("date", "von 1500 bis 2000 Teilnehmer", de::normalize("von 1500 bis 2000 Teilnehmer"),
              "von ein tausend fünf hundert bis zwei tausend Teilnehmer");
  for (const int64_t edition : {2, 3, 5, 11}) {
    const std::string text = "Hrsg. von K. Weber, " + std::to_string(edition) + ". Aufl., Jg. 48, H. " +
                             std::to_string(edition) + ".";
    tally.check("whitelist", text, de::normalize(text),
                "herausgegeben von K. Weber, " + testing::spelledByIcu("de", edition, "%spellout-ordinal") +
                    " auflage, jahrgang acht und vierzig, heft " + cardinal(edition) + ".");
  }
}

}  // namespace german_test
}  // namespace
}  // namespace normwright::grammar
