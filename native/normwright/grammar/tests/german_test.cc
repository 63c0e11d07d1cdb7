#include <gtest/gtest.h>

#include "normwright/grammar/grammar_set.h"
#include "normwright/grammar/tests/spelled_numbers.h"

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
      // Digits never split into two tokens side by side.
      {"2003-2005", "zwei tausend drei-zwei tausend fünf"},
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
      {"der 4. Platz", "der vierter Platz"},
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
      {"am 24.12. um 18 Uhr", "am vier und zwanzigster dezember um achtzehn uhr"},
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
      {"£1,01", "ein pfund ein pence"},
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
  });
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
      {"max.muster@web.de", "m a x punkt m u s t e r at w e b punkt d e"},
      {"www.abc.de/kontakt", "w w w punkt a b c punkt d e slash k o n t a k t"},
      {"https://www.abc.com/ab?=3", "h t t p s doppelpunkt slash slash w w w punkt a b c punkt com slash a b "
                                    "fragezeichen gleichheitszeichen drei"},
      {"@wezyr1986", "at w e z y r eins neun acht sechs"},
      {"@jensen.me", "at j e n s e n punkt m e"},
      // A bare host name keeps its labels as words.
      {"brettspielversand.de.", "brettspielversand punkt de."},
      {"abc.fr", "abc punkt fr"},
      // Ports digit by digit; a path may begin with marks.
      {"http://abc.de:8080", "h t t p doppelpunkt slash slash a b c punkt d e doppelpunkt acht null acht null"},
      {"https://www.abc.com/?q=1", "h t t p s doppelpunkt slash slash w w w punkt a b c punkt com slash fragezeichen q "
                                   "gleichheitszeichen eins"},
  });
}

TEST(GermanGrammars, Whitelist) {
  expectReadings({
      {"Dr. dao", "doktor dao"},
      {"ich mag essen z.B. eis", "ich mag essen zum beispiel eis"},
      {"Mr. dao", "mister dao"},
      {"usw.", "und so weiter"},
  });
}

TEST(GermanGrammars, SentencesKeepTheirPunctuation) {
  expectReadings({
      {"Am 1. Mai 2020 um 10:15 Uhr kostete es 3,50 €.",
       "Am erster mai zwei tausend zwanzig um zehn uhr fünfzehn kostete es drei euro fünfzig cent."},
      {"E-Mail: info@firma.de!", "E-Mail: info at f i r m a punkt d e!"},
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
// (ICU's ordinals), halves apart.
TEST(GermanGrammars, FractionsOfEveryDenominator) {
  for (const int64_t numerator : {1, 3, 12}) {
    for (const int64_t denominator : {3, 4, 7, 8, 10, 13, 19, 20, 21, 33, 100, 101, 1000, 1000000}) {
      const std::string text = std::to_string(numerator) + "/" + std::to_string(denominator);
      std::string ordinal = testing::spelledByIcu("de", denominator, "%spellout-ordinal");
      ordinal.pop_back();  // "dritte" to "dritt"
      const std::string said =
          (numerator == 1 ? std::string("ein") : testing::spelledByIcu("de", numerator, "%spellout-numbering")) +
          ordinal + "el";
      EXPECT_EQ(testing::squashed(de::normalize(text)), testing::squashed(said)) << text;
    }
  }
}

// A number before a full stop and a word that begins a sentence is a number; before a noun it is
// an ordinal.
TEST(GermanGrammars, PeriodAfterANumber) {
  for (const int64_t n : {1, 2, 3, 7, 20, 21, 100, 1000}) {
    const std::string number = std::to_string(n);
    const std::string cardinal = testing::spelledByIcu("de", n, "%spellout-numbering");
    const std::string ordinal = testing::spelledByIcu("de", n, "%spellout-ordinal-r");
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
      {"5 €/Monat", "fünf euro pro monat"},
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
      {"Wir treffen uns am 20. Juni.", "Wir treffen uns am zwanzigster juni."},
      {"Der Vorgang dauert 1 Stunde.", "Der Vorgang dauert eine Stunde."},
      {"Abfahrt 14h30", "Abfahrt vierzehn uhr dreißig"},
      {"Er sagte: \u201eDas kostet 5 \u20ac.\u201c", "Er sagte: \u201eDas kostet fünf euro.\u201c"},
      {"Seiten 5\u201310 (\u00bb20 kg\u00ab)", "Seiten fünf\u2013zehn (\u00bbzwanzig kilogramm\u00ab)"},
  });
}

}  // namespace german_test
}  // namespace
}  // namespace normwright::grammar
