#include <gtest/gtest.h>

#include <tuple>

#include <algorithm>
#include <array>

#include "normwright/grammar/grammar_set.h"
#include "normwright/grammar/tests/mixture_property.h"
#include "normwright/grammar/tests/spelled_numbers.h"
#include "normwright/grammar/tests/variant_tally.h"

namespace normwright::grammar {
namespace {
namespace french_test {

struct Case {
  const char* written;
  const char* spoken;
};

void expectReadings(const std::vector<Case>& cases) {
  for (const auto& c : cases) EXPECT_EQ(fr::normalize(c.written), c.spoken) << c.written;
}

TEST(FrenchGrammars, Cardinals) {
  expectReadings({
      {"71", "soixante et onze"},
      {"80", "quatre-vingts"},
      {"81", "quatre-vingt-un"},
      {"200 000", "deux cent mille"},
      {"1 593 072 962", "un milliard cinq cent quatre-vingt-treize millions soixante-douze mille neuf cent soixante-deux"},
      {"200000000", "deux cents millions"},
      {"1.000.000", "un million"},
      {"1000000000000", "un billion"},
      {"+5", "plus cinq"},
      {"-2", "moins deux"},
      // A dash between numbers is not a sign: a range (or a score).
      {"3-2", "trois à deux"},
      {"007", "zéro zéro sept"},
      {"Il est né en 1987.", "Il est né en mille neuf cent quatre-vingt-sept."},
      // A decade keeps "quatre-vingt" and "cent" without their plural "s"...
      {"les années 80", "les années quatre-vingt"},
      // So does a year: "en 1980", but "en 200 mètres" counts metres.
      {"en 1980", "en mille neuf cent quatre-vingt"},
      {"en 200 mètres", "en deux cents mètres"},
      // A longer number is not cut after the year its first digits make; a sign after the year
      // makes it money.
      {"l'an 3000", "l'an trois mille"},
      {"en 19800", "en dix-neuf mille huit cents"},
      {"en 1980 €", "en mille neuf cent quatre-vingts euros"},
  });
}

TEST(FrenchGrammars, Ordinals) {
  expectReadings({
      {"3e", "troisième"},
      {"10°", "dixième"},
      {"1°", "premier"},
      {"1er", "premier"},
      {"1re", "première"},
      {"1ers", "premiers"},
      {"2nde", "seconde"},
      {"21e", "vingt et unième"},
      {"4èmes", "quatrièmes"},
      {"80e", "quatre-vingtième"},
      {"1000000e", "millionième"},
      {"2000000e", "deux millionième"},
      {"1000001e", "un million unième"},
      {"9ᵉ", "neuvième"},
      {"Le XXIe siècle", "Le vingt et unième siècle"},
      // Roman numerals need their suffix; "Le" is not the fiftieth.
      {"Le chat", "Le chat"},
  });
}

TEST(FrenchGrammars, RomanCardinals) {
  expectReadings({
      {"Louis XIV", "Louis quatorze"},
      {"Jean-Paul II est venu.", "Jean-Paul deux est venu."},
      {"le tome IV", "le tome quatre"},
      {"Louis XIVe", "Louis quatorzième"},
      // Neither a letter of a longer word nor a size.
      {"Taille XL", "Taille XL"},
      {"When I", "When I"},
  });
}

TEST(FrenchGrammars, ElisionBeforeUn) {
  expectReadings({
      {"plus de 1 million", "plus d'un million"},
      {"la taille de 1 m", "la taille d'un mètre"},
      {"de 1 h", "d'une heure"},
      {"de 1 €", "d'un euro"},
      {"De 1 à 5", "D'un à cinq"},
      {"(de 1)", "(d'un)"},
      // Only a number said "un": eleven, a thousand five hundred and a minus keep their "de".
      {"de 11 heures", "de onze heures"},
      {"de 1 500 €", "de mille cinq cents euros"},
      {"de -1", "de moins un"},
  });
}

// A number glued to an elided "de" ("d'1h") reads as after "de": "d'un", "d'une" where it is said so,
// "de" before any other number; units glued or spaced, both apostrophes, in any place of a sentence.
TEST(FrenchGrammars, NumbersGluedToAnElidedDe) {
  struct Unit {
    const char* written;  // empty for a noun, written as it is said
    const char* one;
    const char* many;
    bool feminine;
  };
  const std::vector<Unit> units = {{"h", "heure", "heures", true},
                                   {"kg", "kilogramme", "kilogrammes", false},
                                   {"m", "mètre", "mètres", false},
                                   {"min", "minute", "minutes", true},
                                   {" ml", "millilitre", "millilitres", false},
                                   {"€", "euro", "euros", false},
                                   {"", "an", "ans", false},
                                   {"", "semaine", "semaines", true},
                                   {"", "heure", "heures", true},
                                   {" cm", "centimètre", "centimètres", false}};
  const std::vector<std::pair<std::string, std::string>> places = {
      {"Une séance ", " en studio."}, {"(pause ", ")"}, {"", ", puis repos."}, {"Il faut compter ", "."}};
  testing::CasePicker pick{2906};
  for (size_t i = 0; i < units.size() * 2; ++i) {
    const Unit& u = units[i % units.size()];
    const auto& [before, after] = places[i % places.size()];
    const bool one = i < units.size();
    const int n = one ? 1 : pick(2, 99);
    const bool capital = before.empty();
    const std::string apostrophe = i % 3 == 0 ? "\xE2\x80\x99" : "'";
    // A noun is written as it is said, in the plural after more than one.
    const std::string unit = *u.written ? u.written : std::string(" ") + (one ? u.one : u.many);
    const std::string text = before + (capital ? "D" : "d") + apostrophe + std::to_string(n) + unit + after;
    const std::string number =
        testing::spelledByIcu("fr", n, u.feminine ? "%spellout-cardinal-feminine" : "%spellout-cardinal-masculine");
    const std::string de = capital ? (one ? "D'" : "De ") : (one ? "d'" : "de ");
    EXPECT_EQ(fr::normalize(text), before + de + number + " " + (one ? u.one : u.many) + after) << text;
  }
  // An apostrophe inside a word, or a "d" that ends one, is no elided "de".
  expectReadings({
      {"aujourd'hui 1 h", "aujourd'hui une heure"},
      {"Sud'1", "Sud'1"},
  });
}

TEST(FrenchGrammars, Decimals) {
  expectReadings({
      {"24,1313", "vingt-quatre virgule treize treize"},
      {"3,05", "trois virgule zéro cinq"},
      // Up to three digits after the comma are one number, more go two by two.
      {"818,303", "huit cent dix-huit virgule trois cent trois"},
      {"0,005", "zéro virgule zéro zéro cinq"},
      {"3,14159", "trois virgule quatorze quinze neuf"},
      {"0,2 million", "zéro virgule deux million"},
      {"10 billions", "dix billions"},
      {"-0,5", "moins zéro virgule cinq"},
      {"12 345,67", "douze mille trois cent quarante-cinq virgule soixante-sept"},
      {"2.5", "deux point cinq"},
      {"l'article 3.2.1", "l'article trois point deux point un"},
  });
}

TEST(FrenchGrammars, Fractions) {
  expectReadings({
      {"1/4", "un quart"},
      {"2/9", "deux neuvièmes"},
      {"1/2", "un demi"},
      {"2/3", "deux tiers"},
      {"3/4", "trois quarts"},
      {"1/100", "un centième"},
      {"2 1/2", "deux et un demi"},
      {"-1/8", "moins un huitième"},
  });
}

TEST(FrenchGrammars, Dates) {
  expectReadings({
      {"10 mars 2023", "dix mars deux mille vingt-trois"},
      {"le 02.03.2003", "le deux mars deux mille trois"},
      {"le 1er janvier", "le premier janvier"},
      {"01/05/1999", "premier mai mille neuf cent quatre-vingt-dix-neuf"},
      {"les 17-18-19 juin", "les dix-sept dix-huit dix-neuf juin"},
      {"2003-03-02", "deux mars deux mille trois"},
      // A year of two digits is said as its number, not as a fraction's parts.
      {"31/12/99", "trente et un décembre quatre-vingt-dix-neuf"},
      {"10.05.23", "dix mai vingt-trois"},
      {"31 déc. 1999", "trente et un décembre mille neuf cent quatre-vingt-dix-neuf"},
      {"févr. 2020", "février deux mille vingt"},
      {"14 juillet 1900", "quatorze juillet mille neuf cent"},
      // A day and a month of two digits each; "2.05" stays a number.
      {"17.06", "dix-sept juin"},
      {"le 05/11", "le cinq novembre"},
      {"25/12", "vingt-cinq décembre"},
      {"11/12", "onze douzièmes"},
      {"2.05", "deux point zéro cinq"},
      {"les 80s", "les eighties"},
      {"dans les 1990s", "dans les nineteen nineties"},
  });
}

// Two days and a month with a dash between the days are a range of days ("du 5-10 mai"), said
// with "au"; three or more with dashes stay a list, read without them.
TEST(FrenchGrammars, RangesOfDays) {
  const std::array<const char*, 12> months = {"janvier", "février", "mars",      "avril",   "mai",      "juin",
                                              "juillet", "août",    "septembre", "octobre", "novembre", "décembre"};
  auto day = [](int d) {
    if (d == 1) return std::string("premier");
    std::string out = testing::spelledByIcu("fr", d, "%spellout-cardinal-masculine");
    if (auto at = out.find("-et-"); at != std::string::npos) out.replace(at, 4, " et ");  // "vingt et un"
    return out;
  };
  testing::CasePicker pick{11};
  for (int i = 0; i < 60; ++i) {
    const int from = pick(1, 25), to = pick(from + 1, 28);
    const std::string month = months[static_cast<size_t>(pick(0, 11))];
    const std::string dash = i % 2 ? "\u2013" : "-";
    const std::string before = i % 3 == 0 ? "Fermé du " : i % 3 == 1 ? "Le salon a lieu les " : "";
    const std::string written = before + std::to_string(from) + dash + std::to_string(to) + " " + month + ".";
    EXPECT_EQ(fr::normalize(written), before + day(from) + " au " + day(to) + " " + month + ".") << written;
    const std::string list = before + std::to_string(from) + "-" + std::to_string(from + 1) + "-" + std::to_string(from + 2) + " " + month;
    EXPECT_EQ(fr::normalize(list), before + day(from) + " " + day(from + 1) + " " + day(from + 2) + " " + month) << list;
  }
}

TEST(FrenchGrammars, Times) {
  expectReadings({
      {"14h30", "quatorze heures trente"},
      {"14 h 30", "quatorze heures trente"},
      {"14:30", "quatorze heures trente"},
      {"8H05", "huit heures cinq"},
      {"14h00", "quatorze heures"},
      {"1h", "une heure"},
      {"21h01", "vingt et une heures une"},
      {"00:00", "zéro heure"},
      {"23:59:59", "vingt-trois heures cinquante-neuf minutes et cinquante-neuf secondes"},
      {"12:00 UTC", "douze heures U T C"},
      {"10 am", "dix heures du matin"},
      {"7:30 pm", "sept heures trente du soir"},
      {"3 p.m.", "trois heures de l'après-midi"},
  });
}

TEST(FrenchGrammars, Money) {
  expectReadings({
      {"5 €", "cinq euros"},
      {"1 €", "un euro"},
      {"5,50 €", "cinq euros cinquante centimes"},
      {"2€50", "deux euros cinquante centimes"},
      {"0,50 €", "cinquante centimes"},
      {"1,01 €", "un euro un centime"},
      {"€2,50", "deux euros cinquante centimes"},
      {"$5", "cinq dollars"},
      {"0,01 $", "un cent"},
      {"£1", "une livre"},
      {"21 £", "vingt et une livres"},
      {"3,50 £", "trois livres cinquante pence"},
      {"100 ¥", "cent yens"},
      {"CHF 10", "dix francs suisses"},
      {"1 000 000 €", "un million d'euros"},
      {"5 millions €", "cinq millions d'euros"},
      {"2,5 Md€", "deux virgule cinq milliards d'euros"},
      {"1 Md€", "un milliard d'euros"},
      {"40 k€", "quarante mille euros"},
      {"1 k$", "mille dollars"},
      {"5 millions d'euros", "cinq millions d'euros"},
      {"-5 €", "moins cinq euros"},
      {"Un livre à 9,99 $.", "Un livre à neuf dollars quatre-vingt-dix-neuf cents."},
      {"25 €/mois", "vingt-cinq euros par mois"},
  });
}

TEST(FrenchGrammars, Measures) {
  expectReadings({
      {"5 km", "cinq kilomètres"},
      {"1 km", "un kilomètre"},
      {"1,5 kg", "un virgule cinq kilogramme"},
      {"50 km/h", "cinquante kilomètres par heure"},
      {"21 t", "vingt et une tonnes"},
      {"1 h", "une heure"},
      {"33 cl", "trente-trois centilitres"},
      {"100 m²", "cent mètres carrés"},
      {"20°C", "vingt degrés Celsius"},
      {"-5 °C", "moins cinq degrés Celsius"},
      // The number's own hyphen is not spaced like the minus before it.
      {"L'écart est de -17 kg.", "L'écart est de moins dix-sept kilogrammes."},
      {"-22 °C", "moins vingt-deux degrés Celsius"},
      {"(-5 °C)", "(moins cinq degrés Celsius)"},
      {"20 °", "vingt degrés"},
      {"18%", "dix-huit pour cent"},
      {"-3,2 %", "moins trois virgule deux pour cent"},
      // A mark after the unit stays a mark of its own.
      {"soit +14 %.", "soit plus quatorze pour cent."},
      {"la batterie de 10,4 Ah.", "la batterie de dix virgule quatre ampères-heures."},
      {"1 Ah", "un ampère-heure"},
  });
}

// A unit over another: the first agrees with the number and sets the gender, the second is said
// once after "par".
TEST(FrenchGrammars, UnitOverUnit) {
  struct Unit {
    const char* key;
    const char* one;
    const char* many;
    bool feminine;
  };
  const std::vector<Unit> units = {
      {"mm", "millimètre", "millimètres", false}, {"m", "mètre", "mètres", false},
      {"km", "kilomètre", "kilomètres", false},   {"mg", "milligramme", "milligrammes", false},
      {"kg", "kilogramme", "kilogrammes", false}, {"t", "tonne", "tonnes", true},
      {"ml", "millilitre", "millilitres", false}, {"l", "litre", "litres", false},
      {"m²", "mètre carré", "mètres carrés", false}, {"m³", "mètre cube", "mètres cubes", false},
      {"h", "heure", "heures", true},             {"min", "minute", "minutes", true},
      {"s", "seconde", "secondes", true},         {"kWh", "kilowattheure", "kilowattheures", false},
      {"Mo", "mégaoctet", "mégaoctets", false},   {"kcal", "kilocalorie", "kilocalories", true},
  };
  for (const Unit& u : units) {
    for (const Unit& over : units) {
      if (&u == &over) continue;
      const std::string key = std::string(u.key) + "/" + over.key, tail = std::string(" par ") + over.one;
      EXPECT_EQ(fr::normalize("1 " + key), (u.feminine ? "une " : "un ") + std::string(u.one) + tail) << key;
      EXPECT_EQ(fr::normalize("21 " + key), (u.feminine ? "vingt et une " : "vingt et un ") + std::string(u.many) + tail) << key;
      EXPECT_EQ(fr::normalize("Soit 3 " + key + "."), "Soit trois " + std::string(u.many) + tail + ".") << key;
    }
  }
  expectReadings({
      // A unit that holds a "/" already reads as the table has it.
      {"50 km/h", "cinquante kilomètres par heure"},
      {"1 t/h.", "une tonne par heure."},
  });
  // Rates in bits (a unit with its own "/").
  for (const char* k : {"kbit/s", "kb/s", "kbps", "Kbps"}) {
    EXPECT_EQ(fr::normalize(std::string("réduit à 64 ") + k + "."), "réduit à soixante-quatre kilobits par seconde.") << k;
  }
  for (const char* k : {"Gbit/s", "Gb/s", "Gbps"}) {
    EXPECT_EQ(fr::normalize(std::string("Fibre à 1 ") + k), "Fibre à un gigabit par seconde") << k;
  }
}

TEST(FrenchGrammars, Telephone) {
  expectReadings({
      {"01 23 45 67 89", "zéro un vingt-trois quarante-cinq soixante-sept quatre-vingt-neuf"},
      {"06.12.34.56.78", "zéro six douze trente-quatre cinquante-six soixante-dix-huit"},
      {"0612345678", "zéro six douze trente-quatre cinquante-six soixante-dix-huit"},
      {"+33 1 23 45 67 89", "plus trente-trois un vingt-trois quarante-cinq soixante-sept quatre-vingt-neuf"},
      {"+33 (0)1 23 45 67 00", "plus trente-trois un vingt-trois quarante-cinq soixante-sept zéro zéro"},
      {"+33612345678", "plus trente-trois six douze trente-quatre cinquante-six soixante-dix-huit"},
  });
}

TEST(FrenchGrammars, Electronic) {
  expectReadings({
      {"jean.dupont@gmail.com", "jean point dupont arobase g mail point com"},
      {"info@sncf.com", "info arobase s n c f point com"},
      {"https://www.service-public.fr/aide",
       "h t t p s deux-points barre oblique barre oblique w w w point service tiret public point f r "
       "barre oblique aide"},
      {"www.google.fr", "w w w point google point f r"},
      // Without a known top-level domain an "@" is only a mark.
      {"a@b", "a@b"},
  });
}

TEST(FrenchGrammars, Whitelist) {
  expectReadings({
      {"M. Dupont", "monsieur Dupont"},
      {"Mme Martin", "madame Martin"},
      {"Mᵐᵉˢ", "mesdames"},
      {"Mˡˡᵉ", "mademoiselle"},
      {"Mˡˡᵉˢ", "mademoiselles"},
      {"Dr Martin", "docteur Martin"},
      {"n° 5", "numéro cinq"},
      {"52 av. J.-C.", "cinquante-deux avant Jésus-Christ."},
      // The period of "etc." also ends the sentence: it stays.
      {"etc.", "et cetera."},
      {"Copies N&B à 0,06 €.", "Copies noir et blanc à six centimes."},
  });
}

// The parts of an address inside a building written short, before their letter or number.
TEST(FrenchGrammars, BuildingPartsWrittenShort) {
  for (const auto& [written, said] : std::vector<std::pair<std::string, std::string>>{{"bât.", "bâtiment"},
                                                                                      {"Bât.", "bâtiment"},
                                                                                      {"esc.", "escalier"},
                                                                                      {"Esc.", "escalier"},
                                                                                      {"appt", "appartement"},
                                                                                      {"appt.", "appartement"},
                                                                                      {"Appt", "appartement"},
                                                                                      {"rés.", "résidence"}}) {
    for (const char* part : {"B", "C2", "4", "12"}) {
      const std::string p = part;
      const std::string partSaid = p == "4" ? "quatre" : p == "12" ? "douze" : p == "C2" ? "C deux" : p;
      EXPECT_EQ(fr::normalize("La clé de la porte (" + written + " " + p + ", 3e étage)."),
                "La clé de la porte (" + said + " " + partSaid + ", troisième étage).")
          << written << " " << p;
      EXPECT_EQ(fr::normalize("Livraison au " + written + " " + p + " demain"),
                "Livraison au " + said + " " + partSaid + " demain")
          << written << " " << p;
    }
  }
}

TEST(FrenchGrammars, Sentences) {
  expectReadings({
      {"Le 1er mai 2023 à 14h30, j'ai payé 5,50 € pour 2 kg de pommes.",
       "Le premier mai deux mille vingt-trois à quatorze heures trente, j'ai payé cinq euros cinquante centimes "
       "pour deux kilogrammes de pommes."},
      {"J'ai 21 ans, et toi ?", "J'ai vingt et un ans, et toi ?"},
      {"La 2e et la 3e place.", "La deuxième et la troisième place."},
      {"« Bonjour », dit-il.", "« Bonjour », dit-il."},
  });
}

// Long texts are classified in pieces cut at spaces: tokens that hold spaces (dates, amounts,
// telephone numbers, grouped thousands) read the same anywhere in a long text.
TEST(FrenchGrammars, LongTextReadsAsItsParagraphs) {
  const std::string paragraph =
      "Le 1er mai 2023 à 14 h 30, M. Dupont a payé 5,50 € (soit +14 %) pour 2 kg ; appelez le 01 42 68 53 00, "
      "le 02.03.2003 ou les 17-18-19 juin, 1/4 et 0,2 million de 1 593 072 962 personnes. ";
  const std::string one = fr::normalize(paragraph);
  std::string text;
  std::string expected;
  for (int i = 0; i < 200; ++i) {
    text += paragraph;
    expected += (i == 0 ? "" : " ") + one;
  }
  ASSERT_GT(text.size(), 30000u);
  EXPECT_EQ(fr::normalize(text), expected);
}

// A number ending in "un" before a feminine noun of the unit, currency and time tables says "une",
// as ICU's feminine cardinals; before a masculine noun it stays "un".
TEST(FrenchGrammars, AgreementBeforeNouns) {
  for (const int64_t n : {1, 21, 31, 41, 51, 61, 81, 101, 1001}) {
    const std::string number = std::to_string(n);
    // Listed, and told by their endings ("-ise", "-ière", "-elle", "-eille").
    for (const char* noun : {"heures", "minutes", "secondes", "semaines", "fois", "tonnes", "pages", "valises",
                             "chemises", "cafetières", "rivières", "poubelles", "bouteilles", "arches", "fenêtres"}) {
      const std::string text = number + " " + noun;
      const std::string said = testing::spelledByIcu("fr", n, "%spellout-cardinal-feminine") + " " + noun;
      EXPECT_EQ(testing::squashed(fr::normalize(text)), testing::squashed(said)) << text;
    }
    for (const char* noun : {"jours", "ans", "mois", "euros", "cimetières", "violoncelles"}) {
      const std::string text = number + " " + noun;
      const std::string said = testing::spelledByIcu("fr", n, "%spellout-cardinal-masculine") + " " + noun;
      EXPECT_EQ(testing::squashed(fr::normalize(text)), testing::squashed(said)) << text;
    }
  }
  expectReadings({
      {"1 minute", "une minute"},
      {"de 1 heure", "d'une heure"},
      {"Il reste 1 fois.", "Il reste une fois."},
      {"Bagage : 1 valise de 23 kg.", "Bagage : une valise de vingt-trois kilogrammes."},
      {"et 1 arche fleurie", "et une arche fleurie"},
  });
  // A listed noun in the singular after a number other than one is a verb ("le TGV 6201 part").
  for (const int64_t n : {21, 31, 101, 6201}) {
    for (const char* verb : {"part", "note", "commande", "précise"}) {
      const std::string text = "Le " + std::to_string(n) + " " + verb + " ici.";
      const std::string said = "Le " + testing::spelledByIcu("fr", n, "%spellout-cardinal-masculine") + " " + verb + " ici.";
      EXPECT_EQ(testing::squashed(fr::normalize(text)), testing::squashed(said)) << text;
    }
  }
}

// The no-break spaces of French typography stay where the text has them, beside words and readings.
TEST(FrenchGrammars, NoBreakSpacesStay) {
  for (const char* space : {"\u00a0", "\u202f"}) {
    for (const char* mark : {":", ";", "!", "?", "\u00bb"}) {
      const std::string word = std::string("Oui") + space + mark + " non";
      EXPECT_EQ(fr::normalize(word), word);
      EXPECT_EQ(fr::normalize(std::string("Il a 20") + space + mark), std::string("Il a vingt") + space + mark);
    }
    const std::string quoted = std::string("\u00ab") + space + "oui" + space + "\u00bb";
    EXPECT_EQ(fr::normalize(quoted), quoted);
    EXPECT_EQ(fr::normalize(std::string("\u00ab") + space + "20" + space + "\u00bb"),
              std::string("\u00ab") + space + "vingt" + space + "\u00bb");
  }
  // Between a number and its unit or inside a number it is white space as before.
  expectReadings({
      {"20\u00a0%", "vingt pour cent"},
      {"1\u00a0000 euros", "mille euros"},
  });
}

// Change logs and manuals.
TEST(FrenchGrammars, RealText) {
  expectReadings({
      {"Linux 1.1.22 est sorti en 1994.", "Linux un point un point vingt-deux est sorti en mille neuf cent quatre-vingt-quatorze."},
      {"dpkg 1.14.15 corrige ce bogue.", "dpkg un point quatorze point quinze corrige ce bogue."},
      {"le 10.05.23", "le dix mai vingt-trois"},
      {"Patientez 1 minute\u00a0!", "Patientez une minute\u00a0!"},
      {"Elle a duré 21 heures.", "Elle a duré vingt et une heures."},
      {"Port 80/tcp ouvert", "Port 80/tcp ouvert"},
      {"pages 5\u201310, \u00ab20 kg\u00bb", "pages cinq à dix, \u00abvingt kilogrammes\u00bb"},
  });
}

std::string cardinal(int64_t n) { return testing::spelledByIcu("fr", n, "%spellout-cardinal-masculine"); }
// ICU joins "et" with hyphens ("trente-et-un"), the grammars with spaces.
std::string withSpacedEt(std::string words) {
  for (size_t at; (at = words.find("-et-")) != std::string::npos;) words.replace(at, 4, " et ");
  return words;
}

// Two digits as a telephone number's pair says them: "05" zéro cinq, "75" soixante-quinze.
std::string digitPairWords(int64_t pair) { return pair < 10 ? "zéro " + cardinal(pair) : cardinal(pair); }

// Amounts grouped by thousands with any space French typography uses (or the dot of older
// texts), the currency before or after, read their whole value ("d'euros" after a scale word).
TEST(FrenchGrammars, AmountsOfEveryGrouping) {
  const auto grouped = [](int64_t n, const std::string& separator) { return testing::groupedThousands(n, separator); };
  for (const int64_t n : testing::sampleNumbers(12, 40, 1'000'000'000, 29)) {
    if (n < 2) continue;
    const std::string said = cardinal(n);
    const bool scale = said.size() > 7 && (said.rfind("million") != std::string::npos || said.rfind("milliard") != std::string::npos) &&
                       n % 1'000'000 == 0;
    const std::string euros = scale ? " d'euros" : " euros";
    for (const std::string& number : {std::to_string(n), grouped(n, " "), grouped(n, "\u00a0"), grouped(n, "\u202f")}) {
      for (const std::string& written : {number + " \u20ac", number + "\u00a0\u20ac", "\u20ac" + number}) {
        EXPECT_EQ(testing::squashed(fr::normalize(written)), testing::squashed(said + euros)) << written;
      }
      const std::string noun = "Il y a " + number + " clients.";
      EXPECT_EQ(testing::squashed(fr::normalize(noun)), testing::squashed("il y a" + said + "clients")) << noun;
    }
  }
}

// A price more precise than its cents (a fuel's, a rate's) is a decimal amount: the whole, "virgule"
// and the digits after the comma as one number, the currency singular below two; with two digits or
// one the cents are said as before. Never a decimal glued to a price of its last two digits.
TEST(FrenchGrammars, PricesFinerThanCents) {
  for (const int64_t whole : {0, 1, 2, 9, 20, 80, 199}) {
    for (const int64_t digits : {100, 125, 739, 999}) {
      const std::string amount = std::to_string(whole) + "," + std::to_string(digits);
      const std::string said = cardinal(whole) + " virgule " + cardinal(digits);
      for (const auto& [sign, one, many] : std::vector<std::tuple<const char*, const char*, const char*>>{
               {"\u20ac", "euro", "euros"}, {"$", "dollar", "dollars"}, {"\u00a3", "livre", "livres"}}) {
        const std::string currency = whole < 2 ? one : many;
        EXPECT_EQ(fr::normalize(amount + " " + sign), said + " " + currency) << amount << sign;
      }
      EXPECT_EQ(fr::normalize("SP98 : " + amount + " \u20ac/l."),
                "SP quatre-vingt-dix-huit : " + said + " " + (whole < 2 ? "euro" : "euros") + " par litre.")
          << amount;
    }
  }
  expectReadings({
      {"Gazole : 1,6895 \u20ac/l", "Gazole : un virgule soixante-huit quatre-vingt-quinze euro par litre"},
      {"1,73 \u20ac", "un euro soixante-treize centimes"},
      {"1,7 \u20ac", "un euro soixante-dix centimes"},
      {"1.739 \u20ac", "mille sept cent trente-neuf euros"},
      {"1 739 \u20ac", "mille sept cent trente-neuf euros"},
      {"1,739 kg", "un virgule sept cent trente-neuf kilogramme"},
      {"1,2 milliard \u20ac", "un virgule deux milliard d'euros"},
  });
}

// Two amounts joined by a slash before their currency are a range ("estimation 3 000/4 000 €"), the
// second of two digits at least; a fraction before it, a blood pressure and a date stay as they were.
TEST(FrenchGrammars, SlashedPricesAreRanges) {
  const auto said = [](int64_t v) {
    std::string out = cardinal(v);
    for (size_t at; (at = out.find("-et-")) != std::string::npos;) out.replace(at, 4, " et ");
    return out;
  };
  for (const auto& [a, b] : std::vector<std::pair<int64_t, int64_t>>{{5, 10}, {10, 15}, {80, 120}, {800, 1200}, {3000, 4000}, {21, 31}, {1500, 2000}}) {
    for (const char* separator : {" ", "\u202f"}) {
      const std::string written = "Estimation " + testing::groupedThousands(a, separator) + "/" +
                                  testing::groupedThousands(b, separator) + " \u20ac.";
      EXPECT_EQ(fr::normalize(written), "Estimation " + said(a) + " à " + said(b) + " euros.") << written;
    }
    const std::string dollars = "Entre " + std::to_string(a) + "/" + std::to_string(b) + " $ la pièce.";
    EXPECT_EQ(fr::normalize(dollars), "Entre " + said(a) + " à " + said(b) + " dollars la pièce.") << dollars;
  }
  EXPECT_EQ(fr::normalize("Tension 12/8 hier."), "Tension douze sur huit hier.");
  for (const char* kept : {"Il coûte 1/2 \u20ac.", "Le 3/4 \u20ac."}) EXPECT_EQ(fr::normalize(kept).find(" à "), std::string::npos) << kept;
}

// The units things are priced or counted by, after an article or another determiner ("12 € le m²",
// "vendu au kg", "chaque km supplémentaire", "les km parcourus"), are said as the unit's name; words
// that begin with the same letters are left alone.
TEST(FrenchGrammars, UnitsAfterAnArticle) {
  for (const auto& [symbol, name] : std::vector<std::pair<const char*, const char*>>{
           {"kg", "kilogramme"}, {"m\u00b2", "mètre carré"}, {"m2", "mètre carré"}, {"m\u00b3", "mètre cube"},
           {"km", "kilomètre"}, {"ml", "millilitre"}, {"cl", "centilitre"}, {"kWh", "kilowattheure"}}) {
    for (const char* article : {"le", "au", "du"}) {
      const std::string written = std::string("Prix ") + article + " " + symbol + " : 12 \u20ac.";
      EXPECT_EQ(fr::normalize(written), std::string("Prix ") + article + " " + name + " : douze euros.") << written;
    }
    const std::string price = std::string("4,50 \u20ac le ") + symbol + ".";
    EXPECT_EQ(fr::normalize(price), std::string("quatre euros cinquante centimes le ") + name + ".") << price;
  }
  // After any determiner, in the plural after a plural one and "en", wherever the sentence puts it.
  struct Counted {
    const char* symbol;
    const char* one;
    const char* many;
  };
  const std::vector<Counted> counted = {{"km", "kilomètre", "kilomètres"},
                                        {"kg", "kilogramme", "kilogrammes"},
                                        {"cm", "centimètre", "centimètres"},
                                        {"mm", "millimètre", "millimètres"},
                                        {"mg", "milligramme", "milligrammes"},
                                        {"kW", "kilowatt", "kilowatts"},
                                        {"kWh", "kilowattheure", "kilowattheures"},
                                        {"m\u00b2", "mètre carré", "mètres carrés"},
                                        {"km/h", "kilomètre par heure", "kilomètres par heure"}};
  const std::vector<std::pair<std::string, std::string>> frames = {
      {"", " supplémentaire est facturé."}, {"On paie ", "."}, {"Le tarif (", ") change."}, {"Voici ", ", enfin."}};
  size_t k = 0;
  for (const Counted& u : counted) {
    for (const char* one : {"chaque", "ce", "un", "Chaque", "Le"}) {
      const auto& [before, after] = frames[k++ % frames.size()];
      const std::string text = before + one + " " + u.symbol + after;
      EXPECT_EQ(fr::normalize(text), before + one + " " + u.one + after) << text;
    }
    for (const char* many : {"les", "des", "en", "plusieurs", "combien de", "Les", "En"}) {
      const auto& [before, after] = frames[k++ % frames.size()];
      const std::string text = before + many + " " + u.symbol + after;
      EXPECT_EQ(fr::normalize(text), before + many + " " + u.many + after) << text;
    }
  }
  // The hectare, whose "h" is mute, after "l'" alone.
  EXPECT_EQ(fr::normalize("Fermage : 150 \u20ac l\u2019ha"), "Fermage : cent cinquante euros l\u2019hectare");
  for (const char* text : {"le haut du mur", "au halo", "Le kgb.", "du mlle", "le hameau", "le kilo", "Le mi bémol.",
                           "au ha", "au Go", "l'halo", "les kmers", "en cmd", "chaque mgr", "les Go", "des m"}) {
    EXPECT_EQ(fr::normalize(text), text);
  }
}

// A hyphen or an en dash between two numbers, glued to both or spaced from both, is a range said
// with "à"; dates, telephone numbers and a minus after a space are not.
TEST(FrenchGrammars, RangesOfNumbers) {
  for (const auto& [a, b] : std::vector<std::pair<int64_t, int64_t>>{{2, 5}, {5, 10}, {12, 15}, {20, 30}, {1990, 2000}}) {
    for (const char* dash : {"-", "\u2013", " - ", " \u2013 "}) {
      for (const auto& [written, said] : std::vector<std::pair<std::string, std::string>>{
               {"", ""}, {" personnes", " personnes"}, {" kg", " kilogrammes"}, {" \u20ac", " euros"}, {" %", " pour cent"}}) {
        const std::string text = "de " + std::to_string(a) + dash + std::to_string(b) + written;
        EXPECT_EQ(fr::normalize(text), "de " + cardinal(a) + " à " + cardinal(b) + said) << text;
      }
    }
  }
  expectReadings({
      {"de 14:00-15:30", "de quatorze heures à quinze heures trente"},
      {"les 17-18-19 juin", "les dix-sept dix-huit dix-neuf juin"},
      {"02-03-2003", "deux mars deux mille trois"},
      {"01-23-45-67-89", "zéro un vingt-trois quarante-cinq soixante-sept quatre-vingt-neuf"},
      {"5 -10", "cinq moins dix"},
  });
}

// A no-break space between a number and a word stays; between a number and its unit, in a date
// or inside a number it is white space as before.
// Three or more groups of digits joined by hyphens are a code, read digit by digit, never a
// chain of ranges or a date glued to a number; a date or a telephone number keeps its reading.
TEST(FrenchGrammars, DashedChainsAreCodes) {
  const std::vector<std::string> digitWords = {"zéro", "un", "deux", "trois", "quatre", "cinq", "six", "sept", "huit", "neuf"};
  for (const std::string& chain : testing::dashedChains(60, 9)) {
    // Day, month and year: a date.
    const int first = std::stoi(chain.substr(0, chain.find('-')));
    if (std::count(chain.begin(), chain.end(), '-') == 2 && chain.find('-') <= 2 && first >= 1 && first <= 31) continue;
    const std::string text = "Le code est " + chain + ".";
    EXPECT_EQ(testing::squashed(fr::normalize(text)), "lecodeest" + testing::digitsSaid(chain, digitWords)) << text;
  }
  expectReadings({
      {"ISBN 978-3-16-148410-0", "ISBN neuf sept huit trois un six un quatre huit quatre un zéro zéro"},
      {"le 02-03-2003", "le deux mars deux mille trois"},
      {"les 17-18-19 juin", "les dix-sept dix-huit dix-neuf juin"},
      {"01-23-45-67-89", "zéro un vingt-trois quarante-cinq soixante-sept quatre-vingt-neuf"},
      {"de 5-10 et 12-14 heures", "de cinq à dix et douze à quatorze heures"},
  });
}

// Feminine nouns with no feminine ending, the clothes, tableware and things a ticket or a shop
// counts, make a number ending in "un" feminine ("1 veste" une veste, "21 tasses"); masculine ones
// of the same shop keep "un".
TEST(FrenchGrammars, AgreementWithNounsOfNoFeminineEnding) {
  for (const int64_t n : {1, 21, 31, 41, 61, 81, 101, 201, 1001}) {
    const std::string number = std::to_string(n);
    const std::string feminine = testing::spelledByIcu("fr", n, "%spellout-cardinal-feminine");
    const std::string masculine = testing::spelledByIcu("fr", n, "%spellout-cardinal-masculine");
    for (const std::string noun :
         {"veste", "robe", "jupe", "tasse", "table", "carte", "boîte", "lampe", "pile", "photo"}) {
      const std::string written = n == 1 ? noun : noun + "s";
      const std::string text = "Ticket : " + number + " " + written + ", total 24 €.";
      EXPECT_EQ(testing::squashed(fr::normalize(text)),
                testing::squashed("Ticket : " + feminine + " " + written + ", total vingt-quatre euros."))
          << text;
    }
    for (const std::string noun : {"pantalon", "manteau", "verre", "bol"}) {
      const std::string written = n == 1 ? noun : noun + "s";
      EXPECT_EQ(testing::squashed(fr::normalize(number + " " + written)), testing::squashed(masculine + " " + written))
          << noun;
    }
  }
}

// A street's kind written short between its house number and its name is said whole ("45 av.
// Jean-Jaurès" avenue), the number as it is ("au 1 av. Foch" un avenue); "av." before "J.-C." stays
// "avant".
TEST(FrenchGrammars, StreetKindsAfterTheHouseNumber) {
  const std::vector<std::pair<std::string, std::string>> kinds = {
      {"av.", "avenue"}, {"r.", "rue"},    {"pl.", "place"},    {"all.", "allée"}, {"imp.", "impasse"},
      {"ch.", "chemin"}, {"rte", "route"}, {"bd", "boulevard"}, {"Av.", "avenue"}, {"sq.", "square"}};
  const std::vector<std::pair<std::string, std::string>> names = {
      {"Jean-Jaurès", "Jean-Jaurès"}, {"de la Paix", "de la Paix"}, {"Foch,", "Foch,"},
      {"des Lilas.", "des Lilas."},   {"du Moulin", "du Moulin"},   {"Émile-Zola", "Émile-Zola"}};
  // The number's repeat and a comma may stand between the number and the kind.
  const std::vector<std::string> between = {"", " bis", ",", " bis,", " ter,", " quater"};
  for (const int64_t n : {1, 3, 8, 12, 24, 45, 71, 108, 250, 1999}) {
    for (size_t i = 0; i < kinds.size(); ++i) {
      const auto& [name, nameSaid] = names[(static_cast<size_t>(n) + i) % names.size()];
      const std::string& mid = between[(static_cast<size_t>(n) + 2 * i) % between.size()];
      const std::string text = "Ouvert au " + std::to_string(n) + mid + " " + kinds[i].first + " " + name;
      EXPECT_EQ(testing::squashed(fr::normalize(text)),
                testing::squashed("Ouvert au " + cardinal(n) + mid + " " + kinds[i].second + " " + nameSaid))
          << text;
    }
  }
  expectReadings({
      {"Né en 15 av. J.-C.", "Né en quinze avant Jésus-Christ."},
      {"Au 3 rue de la Paix.", "Au trois rue de la Paix."},
      {"au 12 bis, av. Jean-Jaurès, 2e étage", "au douze bis, avenue Jean-Jaurès, deuxième étage"},
      // The abbreviation's full stop is neither said nor a sentence's end.
      {"au 7, bd. Haussmann.", "au sept, boulevard Haussmann."},
      {"Au 3 ter, pl. Bellecour, Lyon", "Au trois ter, place Bellecour, Lyon"},
      // No name after the kind: the abbreviation stays as written.
      {"au 12, av. notre ère", "au douze, av. notre ère"},
      {"le 12 bis, rue", "le douze bis, rue"},
  });
}

// A postal code before its town is said by its département, then digit by digit; the same
// number before a word in lower case is a number.
TEST(FrenchGrammars, PostalCodes) {
  const std::vector<std::string> digitWords = {"zéro", "un", "deux", "trois", "quatre", "cinq", "six", "sept", "huit", "neuf"};
  for (const int64_t n : testing::sampleNumbers(0, 40, 95000, 11)) {
    const int64_t code = 1000 + n;
    const std::string written = std::string(code < 10000 ? "0" : "") + std::to_string(code);
    const std::string text = "12 rue Victor Hugo, " + written + " Villeneuve.";
    const std::string said = "douzerueVictorHugo" + testing::squashed(digitPairWords(code / 1000)) +
                             testing::digitsSaid(written.substr(2), digitWords) + "Villeneuve";
    EXPECT_EQ(testing::squashed(fr::normalize(text)), testing::squashed(said)) << text;
  }
  expectReadings({
      {"75008 Paris", "soixante-quinze zéro zéro huit Paris"},
      {"CP 69002 Lyon, France", "CP soixante-neuf zéro zéro deux Lyon, France"},
      {"12000 personnes", "douze mille personnes"},
  });
}

TEST(FrenchGrammars, NoBreakSpacesBesideNumbers) {
  for (const char* space : {"\u00a0", "\u202f"}) {
    for (const int64_t n : {2, 5, 17, 80, 1000}) {
      for (const char* word : {"jours", "ans", "clients", "personnes"}) {
        const std::string text = "Il reste " + std::to_string(n) + space + word + ".";
        EXPECT_EQ(fr::normalize(text), "Il reste " + cardinal(n) + space + word + ".") << text;
      }
      const std::string page = std::string("voir page") + space + std::to_string(n);
      EXPECT_EQ(fr::normalize(page), std::string("voir page") + space + cardinal(n)) << page;
    }
    const std::string s(space);
    EXPECT_EQ(fr::normalize("5" + s + "km"), "cinq kilomètres");
    EXPECT_EQ(fr::normalize("10" + s + "mars" + s + "2023"), "dix mars deux mille vingt-trois");
    EXPECT_EQ(fr::normalize("3" + s + "200" + s + "clients"), "trois mille deux cents" + s + "clients");
  }
}

// Service numbers in threes, a version's letter, superscript ordinals and a sentence's period
// after an address.
TEST(FrenchGrammars, MoreLayouts) {
  expectReadings({
      {"Appelez le 0800 123 456.", "Appelez le zéro huit cents cent vingt-trois quatre cent cinquante-six."},
      {"0 805 123 456", "zéro huit cent cinq cent vingt-trois quatre cent cinquante-six"},
      {"Installez la v2.0.", "Installez la v deux point zéro."},
      {"la 2\u1d48\u1d49 place", "la seconde place"},
      {"Voir https://docs.exemple.fr/v2.",
       "Voir h t t p s deux-points barre oblique barre oblique docs point exemple point f r barre oblique v "
       "deux."},
  });
}

// Sentences of meeting notes: every number, sign and mark read, nothing heard wrongly.
TEST(FrenchGrammars, MeetingNotes) {
  expectReadings({
      {"Nous utilisons maintenant Node 20.11 et Python 3.12.",
       "Nous utilisons maintenant Node vingt point onze et Python trois point douze."},
      {"La version est 3.12.", "La version est trois point douze."},
      {"Le ticket #4521 est toujours ouvert.", "Le ticket numéro quatre mille cinq cent vingt et un est toujours ouvert."},
      {"Le bureau est ouvert de 9-17 h.", "Le bureau est ouvert de neuf à dix-sept heures."},
      {"La prochaine réunion est le mardi 21/05/2024, de 10 h à 11 h 30.",
       "La prochaine réunion est le mardi vingt et un mai deux mille vingt-quatre, de dix heures à onze heures trente."},
      {"Selon l'étude, 15-20 % des clients sont mécontents.", "Selon l'étude, quinze à vingt pour cent des clients sont mécontents."},
      {"le 20.11", "le vingt novembre"},
  });
}

// After an article a day and a month with a slash are a date, every day of every month; the
// halves, thirds and quarters and a slash without an article stay fractions.
TEST(FrenchGrammars, DatesAfterAnArticle) {
  static const std::array<const char*, 12> kMonths = {"janvier", "février", "mars", "avril", "mai", "juin", "juillet",
                                                      "août", "septembre", "octobre", "novembre", "décembre"};
  for (int month = 1; month <= 12; ++month) {
    for (int day = 1; day <= 31; day += (month == 5 ? 1 : 6)) {
      const std::string written = std::to_string(day) + "/" + std::to_string(month);
      if (written == "1/2" || written == "1/3" || written == "2/3" || written == "1/4" || written == "3/4") continue;
      const std::string dayWord = day == 1 ? "premier" : cardinal(day);
      for (const char* article : {"le", "au", "du", "jusqu'au"}) {
        const std::string text = std::string(article) + " " + written + " inclus";
        EXPECT_EQ(testing::squashed(fr::normalize(text)), testing::squashed(std::string(article) + dayWord + kMonths[month - 1] + "inclus"))
            << text;
      }
    }
  }
  // Two joined as a span are dates, the halves and quarters too.
  const std::vector<std::pair<const char*, const char*>> spans = {
      {"du", "au"}, {"Du", "jusqu'au"}, {"entre le", "et le"}, {"Entre le", "et le"}};
  for (int month = 1; month <= 12; ++month) {
    for (const int day : {1, 2, 3, 15, 28}) {
      const int lastMonth = month % 12 + 1, lastDay = (day * 7) % 31 + 1;
      const auto& [start, join] = spans[static_cast<size_t>(month + day) % spans.size()];
      const std::string text = std::string("Fermé ") + start + " " + std::to_string(day) + "/" + std::to_string(month) +
                               " " + join + " " + std::to_string(lastDay) + "/" + std::to_string(lastMonth) + ".";
      const auto said = [&](int d, int m) {
        return (d == 1 ? "premier" : cardinal(d)) + kMonths[static_cast<size_t>(m - 1)];
      };
      EXPECT_EQ(
          testing::squashed(fr::normalize(text)),
          testing::squashed(std::string("Fermé ") + start + said(day, month) + join + said(lastDay, lastMonth) + "."))
          << text;
    }
  }
  expectReadings({
      {"le 3/4 des votes", "le trois quarts des votes"},
      {"Il a mangé 2/11 du gâteau.", "Il a mangé deux onzièmes du gâteau."},
      {"du 3/4 de la classe", "du trois quarts de la classe"},
  });
}

// A tolerance says both signs; a boulevard shortened is said whole.
TEST(FrenchGrammars, TolerancesAndStreets) {
  for (const int64_t n : testing::sampleNumbers(3, 12, 1000, 41)) {
    EXPECT_EQ(fr::normalize("\u00b1" + std::to_string(n) + ",5 mm"), "plus ou moins " + cardinal(n) + (n < 2 ? " virgule cinq millimètre" : " virgule cinq millimètres"))
        << n;
  }
  expectReadings({
      {"5 bd Haussmann, 75009 Paris", "cinq boulevard Haussmann, soixante-quinze zéro zéro neuf Paris"},
      {"La batterie fait 5000 mAh.", "La batterie fait cinq mille milliampères-heures."},
      {"La version v3.2.0-beta est prête.", "La version v trois point deux point zéro beta est prête."},
      {"La version 3.2.0-rc2 est prête.", "La version trois point deux point zéro rc deux est prête."},
      {"Le ticket JIRA-1234 et la route A-7 pendant le COVID-19.",
       "Le ticket JIRA mille deux cent trente-quatre et la route A sept pendant le COVID dix-neuf."},
  });
}

// A zone's offset is said with its sign ("(UTC+1)"); amounts and measures per a number of a
// unit say the number ("5 €/100 g", "6,5 l/100 km"); "m/s²" and pages in a range are read.
TEST(FrenchGrammars, OffsetsRatesAndPages) {
  for (const char* zone : {"UTC", "GMT", "CET"}) {
    for (int64_t h = 0; h <= 14; ++h) {
      for (const auto& [sign, said] : std::vector<std::pair<std::string, std::string>>{{"+", "plus"}, {"-", "moins"}}) {
        const std::string text = std::string("La réunion de 10 h (") + zone + sign + std::to_string(h) + ") est annulée";
        EXPECT_EQ(testing::squashed(fr::normalize(text)),
                  "laréuniondedixheures" + testing::squashed(zone) + said + testing::squashed(cardinal(h)) + "estannulée")
            << text;
      }
    }
  }
  for (const int64_t n : testing::sampleNumbers(30, 40, 9997, 47)) {
    const int64_t count = n + 2;
    const std::string price = "Ça coûte 5 \u20ac/" + std::to_string(count) + " g ici";
    EXPECT_EQ(testing::squashed(fr::normalize(price)), "Çacoûtecinqeurospar" + testing::squashed(cardinal(count)) + "grammesici")
        << price;
    const std::string use = "Elle consomme 6,5 l/" + std::to_string(count) + " km ici";
    EXPECT_EQ(testing::squashed(fr::normalize(use)),
              "elleconsommesixvirgulecinqlitrespar" + testing::squashed(cardinal(count)) + "kilomètresici")
        << use;
    const int64_t first = n % 400 + 1;
    const std::string pages = "Voir les p. " + std::to_string(first) + "-" + std::to_string(count) + " du rapport";
    EXPECT_EQ(testing::squashed(fr::normalize(pages)),
              "voirlespages" + testing::squashed(cardinal(first)) + "à" + testing::squashed(cardinal(count)) + "durapport")
        << pages;
  }
  expectReadings({
      {"L'accélération vaut 9,81 m/s².", "L'accélération vaut neuf virgule quatre-vingt-un mètres par seconde carrée."},
      {"Voir p. 12.", "Voir page douze."},
      {"Le jambon coûte 5 €/100 g.", "Le jambon coûte cinq euros par cent grammes."},
  });
}

// "1 € = 1,08 $": an equals sign with white space around it is said; "vingt et une" before a
// feminine noun told by its ending, "vingt et un" before a masculine one of the same ending.
TEST(FrenchGrammars, EqualsAndFeminineEndings) {
  for (const int64_t n : testing::sampleNumbers(0, 30, 99'999, 61)) {
    const int64_t a = n + 2, b = (n * 13) % 999 + 2;
    const std::string text = "Cours : " + std::to_string(a) + " \u20ac = " + std::to_string(b) + " $ ici";
    EXPECT_EQ(testing::squashed(fr::normalize(text)),
              "cours" + testing::squashed(cardinal(a)) + "euroségale" + testing::squashed(cardinal(b)) + "dollarsici")
        << text;
  }
  for (const char* noun : {"licences", "factures", "réunions", "sessions", "copies", "machines", "adresses",
                           "villes", "étapes", "qualités", "tâches", "notes"}) {
    for (const int64_t n : {1, 21, 31, 41, 51, 61, 81, 101, 1001}) {
      const std::string text = std::to_string(n) + " " + noun;
      const std::string said = testing::spelledByIcu("fr", n, "%spellout-cardinal-feminine") + " " + noun;
      EXPECT_EQ(testing::squashed(fr::normalize(text)), testing::squashed(said)) << text;
    }
  }
  for (const char* noun : {"magazines", "génies", "silences", "postes"}) {
    EXPECT_EQ(fr::normalize(std::string("21 ") + noun), std::string("vingt et un ") + noun);
  }
  expectReadings({{"Le cours est à 1 € = 1,08 $.", "Le cours est à un euro égale un dollar huit cents."}});
}

// Accented letters of an address's labels as written, in a word said whole and in a label spelled.
TEST(FrenchGrammars, AddressesWithAccents) {
  expectReadings({
      {"Écris à hélène@exemple.fr.", "Écris à hélène arobase exemple point f r."},
      {"Écris à ékx@exemple.fr.", "Écris à é k x arobase exemple point f r."},
      {"https://fr.wikipedia.org/wiki/Élysée",
       "h t t p s deux-points barre oblique barre oblique f r point wikipedia point org barre oblique wiki barre "
       "oblique Élysée"},
      {"www.forêt-noël.fr", "w w w point forêt tiret noël point f r"},
  });
}

// Address labels shaped like words are said whole, accented or with a capital first, digits after
// them spelled; the short words a name is joined with too ("bowling-du-lac"); labels of no word's
// shape (an abbreviation's, "sncf", "rdv") are spelled.
TEST(FrenchGrammars, AddressLabelsShapedLikeWords) {
  const std::vector<std::string> words = {"contact",     "rucher",  "collines",    "bowling",   "escape",   "cadeau",
                                          "domaine",     "pierres", "impression",  "copie",     "express",  "dondesang",
                                          "boulangerie", "château", "réservation", "mairie",    "crêperie", "atelier",
                                          "fromagerie",  "chrono",  "plombier",    "strasbourg"};
  const std::vector<std::string> abbreviations = {"sncf", "rdv", "efs", "hdmi", "bnp", "xkcd", "ptt", "cgt"};
  const std::vector<std::string> joints = {"du", "des", "de", "la", "les", "mon", "lac", "aux"};
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string& w = words[i];
    const std::string& next = words[(i + 5) % words.size()];
    const std::string& a = abbreviations[i % abbreviations.size()];
    const std::string& j = joints[i % joints.size()];
    EXPECT_EQ(fr::normalize("Voir www." + w + "-" + j + "-" + next + ".fr ou ailleurs."),
              "Voir w w w point " + w + " tiret " + j + " tiret " + next + " point f r ou ailleurs.")
        << w;
    EXPECT_EQ(fr::normalize("Écrivez à " + w + "@" + a + "-" + next + ".com."),
              "Écrivez à " + w + " arobase " + testing::spelledLetters(a) + " tiret " + next + " point com.")
        << w;
    EXPECT_EQ(fr::normalize("https://" + a + ".fr/" + w + "/" + next + "24"),
              "h t t p s deux-points barre oblique barre oblique " + testing::spelledLetters(a) +
                  " point f r barre oblique " + w + " barre oblique " + next + " deux quatre")
        << w;
    if (static_cast<unsigned char>(w[0]) < 0x80) {
      const std::string title = static_cast<char>(w[0] - 'a' + 'A') + w.substr(1);
      EXPECT_EQ(fr::normalize(title + ".Martin@" + next + ".fr"),
                title + " point Martin arobase " + next + " point f r")
          << title;
    }
  }
  // Capitals throughout are an abbreviation's.
  expectReadings(
      {{"www.SNCF.com", "w w w point S N C F point com"}, {"Contact@EDF.fr", "Contact arobase E D F point f r"}});
}

// A handle, "@" then a name of three characters or more, is "arobase" and the name read as an
// address's labels, at any place of a sentence and before a mark; an "@" alone or before a
// number stays as it is.
TEST(FrenchGrammars, SocialHandles) {
  const std::vector<std::string> words = {"contact", "rucher", "collines", "atelier", "mairie", "crêperie"};
  const std::vector<std::string> abbreviations = {"sncf", "rdv", "efs"};
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string& w = words[i];
    const std::string& a = abbreviations[i % abbreviations.size()];
    const std::string& next = words[(i + 1) % words.size()];
    for (const auto& [written, want] : std::vector<std::pair<std::string, std::string>>{
             {"Écrivez à @" + w + ".", "Écrivez à arobase " + w + "."},
             {"@" + w + "_" + a + " a répondu",
              "arobase " + w + " tiret bas " + testing::spelledLetters(a) + " a répondu"},
             {"Suivez @" + w + "." + next + ", ou @" + a + "24 !", "Suivez arobase " + w + " point " + next +
                                                                       ", ou arobase " + testing::spelledLetters(a) +
                                                                       " deux quatre !"}}) {
      EXPECT_EQ(fr::normalize(written), want) << written;
    }
  }
  expectReadings({{"il est @ la maison", "il est @ la maison"}, {"Prix @ 5 €", "Prix @ cinq euros"}});
}

// A multiplication sign between sides with the length's unit after the last, glued or spaced, is
// said "par" ("un par deux mètres"); after a number before a word "fois" ("une fois par jour"); an
// "x" among words and the "0x" of a hexadecimal number are neither.
TEST(FrenchGrammars, TimesSign) {
  for (const int64_t n : testing::sampleNumbers(0, 30, 9'999, 71)) {
    const int64_t a = n + 1, b = (n * 17) % 999 + 2;
    const std::string said = "lapiècemesure" + testing::squashed(cardinal(a)) + "par" + testing::squashed(cardinal(b)) + "mètres";
    for (const char* by : {"x", " x ", "\u00d7", " \u00d7 "}) {
      const std::string text = "La pièce mesure " + std::to_string(a) + by + std::to_string(b) + " m";
      EXPECT_EQ(testing::squashed(fr::normalize(text)), said) << text;
    }
  }
  for (int64_t n = 1; n <= 12; ++n) {
    const std::string text = "Il faut " + std::to_string(n) + "x par jour";
    EXPECT_EQ(testing::squashed(fr::normalize(text)),
              "ilfaut" + testing::squashed(testing::spelledByIcu("fr", n, "%spellout-cardinal-feminine")) + "foisparjour")
        << text;
  }
  expectReadings({
      {"La halle mesure 40 m x 25 m.", "La halle mesure quarante mètres fois vingt-cinq mètres."},
      {"Le code 0x1F est faux.", "Le code 0x1F est faux."},
      {"Le facteur x est grand.", "Le facteur x est grand."},
      {"Il vient 1 fois par mois.", "Il vient une fois par mois."},
      {"C'était 1 fois.", "C'était une fois."},
  });
}

// "2024/25", "2024/2025": a year and the next, whole or its last two digits, no fraction; "½"
// joined to its noun; weekdays' abbreviations.
TEST(FrenchGrammars, YearAndNextHalvesAndWeekdays) {
  // A year keeps no plural "s" ("mille neuf cent quatre-vingt").
  const auto year = [](int64_t y) {
    std::string said = testing::squashed(cardinal(y));
    if (said.ends_with("vingts") || said.ends_with("cents")) said.pop_back();
    return said;
  };
  for (int64_t y = 1900; y <= 2098; y += 7) {
    const int64_t next = (y + 1) % 100;
    const std::string text =
        "L'année " + std::to_string(y) + "/" + (next < 10 ? "0" : "") + std::to_string(next) + " commence.";
    EXPECT_EQ(testing::squashed(fr::normalize(text)),
              "lannée" + year(y) + (next < 10 ? "zéro" : "") + testing::squashed(cardinal(next)) + "commence")
        << text;
    const std::string whole = "Saison " + std::to_string(y) + "/" + std::to_string(y + 1) + " : ouverte.";
    EXPECT_EQ(testing::squashed(fr::normalize(whole)), "saison" + year(y) + year(y + 1) + "ouverte") << whole;
  }
  expectReadings({
      // Years a year apart only: other pairs stay a ratio.
      {"Un ratio de 1999/2001.", "Un ratio de mille neuf cent quatre-vingt-dix-neuf sur deux mille un."},
      {"Venez ½ heure plus tôt.", "Venez une demi-heure plus tôt."},
      {"Ajoutez ½ litre.", "Ajoutez un demi-litre."},
      // A verb after a number is no noun, though it ends as feminine nouns do.
      {"Le lot 21 termine la série.", "Le lot vingt et un termine la série."},
      {"Il reste 1 licence.", "Il reste une licence."},
      {"Le bureau est ouvert du lun. au ven. de 8 h à 18 h.",
       "Le bureau est ouvert du lundi au vendredi de huit heures à dix-huit heures."},
  });
}

// "jeu." and "mer." are weekdays before a number or a word in lower case, and the words "jeu" and
// "mer" where a sentence ends after them; so is every other weekday written short.
// An abbreviation whose period ends the text writes it again as the sentence's ("Fermé le dim.",
// "52 av. J.-C."), as a word before a final period keeps it; no other text gains a period.
TEST(FrenchGrammars, AbbreviationPeriodEndingTheText) {
  const std::vector<std::pair<std::string, std::string>> days = {
      {"lun", "lundi"},    {"mar", "mardi"},  {"mer", "mercredi"}, {"jeu", "jeudi"},
      {"ven", "vendredi"}, {"sam", "samedi"}, {"dim", "dimanche"}};
  for (const auto& [x, xs] : days) {
    for (const auto& [y, ys] : days) {
      if (x == y) continue;
      EXPECT_EQ(fr::normalize("Ouvert " + x + ".-" + y + "."), "Ouvert " + xs + " au " + ys + ".") << x << "-" << y;
    }
  }
  for (const auto& [written, spoken] : std::vector<std::pair<std::string, std::string>>{
           {"Né en 52 av. J.-C.", "Né en cinquante-deux avant Jésus-Christ."},
           {"Fruits, légumes, etc.", "Fruits, légumes, et cetera."},
           {"Vive le jeu.", "Vive le jeu."},
           {"Elle habite à Paris.", "Elle habite à Paris."},
           {"Ouvert lun.-ven. le matin", "Ouvert lundi au vendredi le matin"},
           {"Fin.", "Fin."},
           {"Voilà...", "Voilà..."},
           {"Disjoncteur 16 A.", "Disjoncteur seize ampères."}}) {
    EXPECT_EQ(fr::normalize(written), spoken) << written;
  }
}

// A rate's "pers." ending the text ends the sentence too ("55 €/pers." cinquante-cinq euros par
// personne.), whatever the amount or its currency; a rate of another unit keeps its period as before.
TEST(FrenchGrammars, RatePerPersonEndingTheText) {
  const auto cardinal = [](int64_t n) { return withSpacedEt(french_test::cardinal(n)); };
  const std::vector<std::pair<std::string, std::string>> places = {
      {"Grand Prix de 2 h avec qualifs, ", "Grand Prix de deux heures avec qualifs, "},
      {"Menu à ", "Menu à "},
      {"", ""}};
  int i = 0;
  for (const int64_t n : testing::sampleNumbers(0, 12, 2000, 1855)) {
    if (n < 2) continue;
    const auto& [before, saidBefore] = places[static_cast<size_t>(i++) % places.size()];
    const std::string amount = std::to_string(n);
    EXPECT_EQ(fr::normalize(before + amount + " €/pers."), saidBefore + cardinal(n) + " euros par personne.") << n;
    EXPECT_EQ(fr::normalize(before + amount + " €/pers. le midi"),
              saidBefore + cardinal(n) + " euros par personne le midi")
        << n;
  }
  EXPECT_EQ(fr::normalize("Tarif 12 €/mois."), "Tarif douze euros par mois.");
}

// The French franc after an amount, in old prices and on coins; the capital elsewhere stays a
// letter, and a degree sign before it is Fahrenheit's.
TEST(FrenchGrammars, FrancsAfterAnAmount) {
  const auto cardinal = [](int64_t n) { return withSpacedEt(french_test::cardinal(n)); };
  for (const int64_t n : testing::sampleNumbers(0, 24, 100000, 33)) {
    if (n < 2) continue;
    const std::string amount = std::to_string(n);
    for (const char* sign : {"F", "FF", "FRF"}) {
      EXPECT_EQ(fr::normalize("Une pièce de " + amount + " " + sign + " Semeuse."),
                "Une pièce de " + cardinal(n) + " francs Semeuse.")
          << amount << " " << sign;
    }
    EXPECT_EQ(fr::normalize("Le pain coûtait " + amount + ",50 F."),
              "Le pain coûtait " + cardinal(n) + " francs cinquante centimes.")
        << amount;
  }
  expectReadings({{"Une pièce de 1 F.", "Une pièce d'un franc."},
                  {"Il fait 80 °F dehors.", "Il fait quatre-vingts degrés Fahrenheit dehors."},
                  {"Un appartement F3 à louer.", "Un appartement F trois à louer."},
                  {"La vitamine F et le groupe F.", "La vitamine F et le groupe F."}});
}

// A round amount as the Swiss write it ("CHF 90.–", "45.- CHF") says no cents, before the amount's
// currency or after it; "12.50 CHF" keeps its centimes.
TEST(FrenchGrammars, SwissRoundAmounts) {
  for (const int64_t n : testing::sampleNumbers(2, 20, 5000, 90)) {
    const std::string amount = std::to_string(n), said = cardinal(n) + (n < 2 ? " franc suisse" : " francs suisses");
    for (const char* mark : {".–", ".-"}) {
      EXPECT_EQ(fr::normalize("Green fee CHF " + amount + mark + " pour les non-membres."),
                "Green fee " + said + " pour les non-membres.")
          << amount << mark;
      EXPECT_EQ(fr::normalize("Menu à " + amount + mark + " CHF, boissons comprises."),
                "Menu à " + said + ", boissons comprises.")
          << amount << mark;
    }
  }
  EXPECT_EQ(fr::normalize("Le prix est de 12.50 CHF."), "Le prix est de douze francs suisses cinquante centimes.");
}

// An oven's setting written short before its number, in any of its places.
TEST(FrenchGrammars, ThermostatWrittenShort) {
  for (int setting = 1; setting <= 10; ++setting) {
    const std::string n = std::to_string(setting);
    for (const auto& [written, said] : std::vector<std::pair<std::string, std::string>>{
             {"Cuire à 180 °C (th. " + n + ").",
              "Cuire à cent quatre-vingts degrés Celsius (thermostat " + cardinal(setting) + ")."},
             {"Four Th. " + n + ", 20 min.", "Four thermostat " + cardinal(setting) + ", vingt minutes."}}) {
      EXPECT_EQ(fr::normalize(written), said) << written;
    }
  }
}

// A document's length written short after its number ("18 p.", "412 pp.") is so many pages,
// feminine and in the plural, its period written again where it ends the text; before a number
// "p." is the page.
TEST(FrenchGrammars, PagesCountedWrittenShort) {
  const auto cardinal = [](int64_t n) { return withSpacedEt(french_test::cardinal(n)); };
  int k = 0;
  for (const int64_t n : testing::sampleNumbers(0, 24, 2000, 31)) {
    if (n < 2) continue;
    const std::string said = withSpacedEt(testing::spelledByIcu("fr", n, "%spellout-cardinal-feminine")) + " pages";
    const std::string count = std::to_string(n);
    const std::string p = k++ % 2 ? " pp." : " p.";
    EXPECT_EQ(fr::normalize("Le document fait " + count + p + " et sera prêt."),
              "Le document fait " + said + " et sera prêt.")
        << count << p;
    EXPECT_EQ(fr::normalize("Le mémoire compte " + count + p), "Le mémoire compte " + said + ".") << count << p;
    EXPECT_EQ(fr::normalize("Un dossier (" + count + p + "), relié"), "Un dossier (" + said + "), relié") << count << p;
    EXPECT_EQ(fr::normalize("Voir p. " + count + "."), "Voir page " + cardinal(n) + ".") << count;
  }
  EXPECT_EQ(fr::normalize("Un résumé de 1 p. suffit."), "Un résumé d'une page suffit.");
  EXPECT_EQ(fr::normalize("Un vin à 12 % vol."), "Un vin à douze pour cent en volume.");
}

TEST(FrenchGrammars, WeekdaysWrittenShortAndTheWordsTheyAlsoAre) {
  const std::vector<std::pair<std::string, std::string>> days = {
      {"lun.", "lundi"}, {"mar.", "mardi"}, {"mer.", "mercredi"}, {"jeu.", "jeudi"},
      {"ven.", "vendredi"}, {"sam.", "samedi"}, {"dim.", "dimanche"}};
  const std::vector<std::string> gaps = {" ", "\u00a0"};
  std::vector<std::pair<std::string, std::string>> cases;
  for (size_t i = 0; i < days.size(); ++i) {
    const auto& [day, said] = days[i];
    const auto& [other, otherSaid] = days[(i + 3) % days.size()];
    const int date = static_cast<int>(3 + 4 * i);
    const std::string gap = gaps[i % gaps.size()];
    cases.insert(cases.end(), {
        {"Livraison " + day + gap + std::to_string(date) + " mars.", "Livraison " + said + " " + cardinal(date) + " mars."},
        {"Ouvert " + day + " et " + other + " de 9 h à 17 h.",
         "Ouvert " + said + " et " + otherSaid + " de neuf heures à dix-sept heures."},
        {"(" + day + " " + std::to_string(date) + " juin)", "(" + said + " " + cardinal(date) + " juin)"},
    });
  }
  for (const std::string word : {"jeu", "mer"}) {
    cases.insert(cases.end(), {
        {"Elle a passé 36 heures de " + word + ".", "Elle a passé trente-six heures de " + word + "."},
        {"Le " + word + ". Ensuite 2 pauses.", "Le " + word + ". Ensuite deux pauses."},
        {"Vive le " + word + ".", "Vive le " + word + "."},
        {"L'en" + word + ". 5 points.", "L'en" + word + ". cinq points."},
    });
  }
  for (const auto& [written, spoken] : cases) EXPECT_EQ(fr::normalize(written), spoken) << written;
}

// Sentences of meeting notes written apart from every other case, in the forms writers use: no
// digit lost or doubled, no sign left unread, nothing a listener would take wrongly.
TEST(FrenchGrammars, WrittenMeetingNotes) {
  expectReadings({
      {"L'ordinateur coûte 1 299,99 € TTC.",
       "L'ordinateur coûte mille deux cent quatre-vingt-dix-neuf euros quatre-vingt-dix-neuf centimes TTC."},
      {"On prévoit environ 12 500 euros par trimestre.",
       "On prévoit environ douze mille cinq cents euros par trimestre."},
      {"L'abonnement coûte 9,90 €/mois.", "L'abonnement coûte neuf euros quatre-vingt-dix centimes par mois."},
      {"La licence est à 49 € par utilisateur et par an.",
       "La licence est à quarante-neuf euros par utilisateur et par an."},
      {"Merci de rendre le dossier avant le 15/01/2025.",
       "Merci de rendre le dossier avant le quinze janvier deux mille vingt-cinq."},
      {"La réunion a été déplacée au 3 avril.", "La réunion a été déplacée au trois avril."},
      {"Le 1er mai, le bureau est fermé.", "Le premier mai, le bureau est fermé."},
      {"On se voit lundi 7 octobre à 14 h.", "On se voit lundi sept octobre à quatorze heures."},
      {"La date limite est le 30.06.2025.", "La date limite est le trente juin deux mille vingt-cinq."},
      {"L'appel commence à 9 h 15.", "L'appel commence à neuf heures quinze."},
      {"La permanence est de 13h00 à 14h30.", "La permanence est de treize heures à quatorze heures trente."},
      {"On commence à 8h30.", "On commence à huit heures trente."},
      {"Le webinaire a lieu de 16 h à 17 h 30.", "Le webinaire a lieu de seize heures à dix-sept heures trente."},
      {"La réunion de 10 h (UTC+1) est annulée.", "La réunion de dix heures (U T C plus un) est annulée."},
      {"Il faut 3-5 jours pour la migration.", "Il faut trois à cinq jours pour la migration."},
      {"Le tableau a 20–25 colonnes.", "Le tableau a vingt à vingt-cinq colonnes."},
      {"Le serveur tourne sous Ubuntu 22.04.", "Le serveur tourne sous Ubuntu vingt-deux point zéro quatre."},
      {"Merci de passer à la version 2.4.1.", "Merci de passer à la version deux point quatre point un."},
      {"Appelle-moi au 06 12 34 56 78.",
       "Appelle-moi au zéro six douze trente-quatre cinquante-six soixante-dix-huit."},
      {"Le support est au +33 1 23 45 67 89.",
       "Le support est au plus trente-trois un vingt-trois quarante-cinq soixante-sept quatre-vingt-neuf."},
      {"L'adresse est 42 rue de la Paix, 75002 Paris.",
       "L'adresse est quarante-deux rue de la Paix, soixante-quinze zéro zéro deux Paris."},
      {"On est au 4e étage, salle 4.17.", "On est au quatrième étage, salle quatre point dix-sept."},
      {"Le colis pèse 2,5 kg.", "Le colis pèse deux virgule cinq kilogrammes."},
      {"La salle fait 35 m² et 3 m de haut.", "La salle fait trente-cinq mètres carrés et trois mètres de haut."},
      {"Le parcours fait 12,3 km.", "Le parcours fait douze virgule trois kilomètres."},
      {"La batterie tient environ 8 h.", "La batterie tient environ huit heures."},
      {"Le fichier fait 250 Mo.", "Le fichier fait deux cent cinquante mégaoctets."},
      {"La température de la salle serveur était de 27 °C.",
       "La température de la salle serveur était de vingt-sept degrés Celsius."},
      {"On consomme 120 kWh par mois.", "On consomme cent vingt kilowattheures par mois."},
      {"Il est arrivé 2e au concours.", "Il est arrivé deuxième au concours."},
      {"C'est déjà la 5e tentative.", "C'est déjà la cinquième tentative."},
      {"Au 3e trimestre, c'était mieux.", "Au troisième trimestre, c'était mieux."},
      {"C'est la 1re fois que ça arrive.", "C'est la première fois que ça arrive."},
      {"On a maintenant 1 250 000 téléchargements.",
       "On a maintenant un million deux cent cinquante mille téléchargements."},
      {"Le chiffre d'affaires est passé à 4,2 M€.",
       "Le chiffre d'affaires est passé à quatre virgule deux millions d'euros."},
      {"Le budget est de 2 milliards d'euros.", "Le budget est de deux milliards d'euros."},
      {"Au total, il y avait 18 340 participants.",
       "Au total, il y avait dix-huit mille trois cent quarante participants."},
      {"Les détails sont sur https://intranet.societe.fr/projets/alpha.",
       "Les détails sont sur h t t p s deux-points barre oblique barre oblique intranet point societe point f r barre "
       "oblique projets barre oblique alpha."},
      {"Écrivez à marie.dupont@societe.fr.", "Écrivez à marie point dupont arobase societe point f r."},
      {"La doc est sur www.exemple.org/aide.", "La doc est sur w w w point exemple point org barre oblique aide."},
      {"Le taux est de 12,5 %.", "Le taux est de douze virgule cinq pour cent."},
      {"C'est 0,5 % de moins que l'an dernier.", "C'est zéro virgule cinq pour cent de moins que l'an dernier."},
      {"Environ 3/4 des sondés sont satisfaits.", "Environ trois quarts des sondés sont satisfaits."},
      {"Seul 1/3 du budget a été dépensé.", "Seul un tiers du budget a été dépensé."},
      {"La pizza a coûté 12,50 € et la boisson 3,20 €.",
       "La pizza a coûté douze euros cinquante centimes et la boisson trois euros vingt centimes."},
      {"Il touche 2 750,00 € brut.", "Il touche deux mille sept cent cinquante euros brut."},
      {"Le jambon coûte 5 €/100 g.", "Le jambon coûte cinq euros par cent grammes."},
      {"Le train part à 7h42 du quai 5.", "Le train part à sept heures quarante-deux du quai cinq."},
      {"Du 12 au 16 août, je suis en congé.", "Du douze au seize août, je suis en congé."},
      {"La présentation compte 24 diapositives.", "La présentation compte vingt-quatre diapositives."},
      {"En 1999, on n'avait pas encore de serveur.",
       "En mille neuf cent quatre-vingt-dix-neuf, on n'avait pas encore de serveur."},
      {"Le client a 15 % de remise sur 2 000 €.", "Le client a quinze pour cent de remise sur deux mille euros."},
      {"Le rendez-vous est le mardi 12/11/2024 à 10h30.",
       "Le rendez-vous est le mardi douze novembre deux mille vingt-quatre à dix heures trente."},
      {"Bâtiment B, 2e étage, bureau 214.", "Bâtiment B, deuxième étage, bureau deux cent quatorze."},
      {"L'accélération vaut 9,81 m/s².", "L'accélération vaut neuf virgule quatre-vingt-un mètres par seconde carrée."},
      {"Voir les p. 12-18 du rapport.", "Voir les pages douze à dix-huit du rapport."},
      {"Le vol part à 18 h 45 heure de Paris.", "Le vol part à dix-huit heures quarante-cinq heure de Paris."},
      {"On est arrivés à 23h15 et repartis à 1h30.",
       "On est arrivés à vingt-trois heures quinze et repartis à une heure trente."},
      {"Le prix au kilo est de 3,49 $.", "Le prix au kilo est de trois dollars quarante-neuf cents."},
      {"Ça coûte 0,99 € l'unité.", "Ça coûte quatre-vingt-dix-neuf centimes l'unité."},
      {"Ça vaut 1 500 dollars.", "Ça vaut mille cinq cents dollars."},
      {"Le rapport fait 120 pages.", "Le rapport fait cent vingt pages."},
      {"Mme Martin arrive le 2 juin.", "madame Martin arrive le deux juin."},
      {"On paie 45,5 € par personne.", "On paie quarante-cinq euros cinquante centimes par personne."},
      {"Le chapitre 7 commence p. 34.", "Le chapitre sept commence page trente-quatre."},
      {"La vitesse maximale est de 130 km/h.", "La vitesse maximale est de cent trente kilomètres par heure."},
      {"Le XXIe siècle a commencé en 2001.", "Le vingt et unième siècle a commencé en deux mille un."},
      {"Le cours est à 1 € = 1,08 $.", "Le cours est à un euro égale un dollar huit cents."},
      {"L'équipe compte 12 personnes.", "L'équipe compte douze personnes."},
      {"L'enquête a eu lieu du 01/02 au 15/02/2025.",
       "L'enquête a eu lieu du premier février au quinze février deux mille vingt-cinq."},
      {"L'offre est valable jusqu'au 31/3.", "L'offre est valable jusqu'au trente et un mars."},
      {"L'appareil a besoin de 230 V et 16 A.", "L'appareil a besoin de deux cent trente volts et seize ampères."},
      {"La connexion fait 100 Mbit/s.", "La connexion fait cent mégabits par seconde."},
      {"On est joignables de 9 h à 12 h et de 13 h à 17 h.",
       "On est joignables de neuf heures à douze heures et de treize heures à dix-sept heures."},
      {"La version 3.0.1 corrige 14 bugs.", "La version trois point zéro point un corrige quatorze bugs."},
      {"La remise est de 10 % dès 500 € d'achat.", "La remise est de dix pour cent dès cinq cents euros d'achat."},
      {"Il est né en 1985.", "Il est né en mille neuf cent quatre-vingt-cinq."},
      {"C'était dans les années 90.", "C'était dans les années quatre-vingt-dix."},
      {"Appelle le 112.", "Appelle le cent douze."},
      {"En 2030, on veut être neutres en carbone.", "En deux mille trente, on veut être neutres en carbone."},
      {"Le trajet Paris–Lyon dure 2 h 30.", "Le trajet Paris–Lyon dure deux heures trente."},
      {"La séance a lieu de 10h30 à 12h00.", "La séance a lieu de dix heures trente à douze heures."},
      {"Les coûts sont entre 5 000 et 7 500 €.", "Les coûts sont entre cinq mille et sept mille cinq cents euros."},
      {"La température est tombée à -5 °C.", "La température est tombée à moins cinq degrés Celsius."},
      {"La réponse est arrivée après 2 semaines.", "La réponse est arrivée après deux semaines."},
      {"Voir le point 3.2 de l'ordre du jour.", "Voir le point trois point deux de l'ordre du jour."},
      {"Le compte rendu du 3 septembre est prêt.", "Le compte rendu du trois septembre est prêt."},
      {"Ça coûte 19,99 $ par mois.", "Ça coûte dix-neuf dollars quatre-vingt-dix-neuf cents par mois."},
      {"Mon numéro : 01.23.45.67.89", "Mon numéro : zéro un vingt-trois quarante-cinq soixante-sept quatre-vingt-neuf"},
      {"Le serveur a l'IP 192.168.0.12.",
       "Le serveur a l'IP cent quatre-vingt-douze point cent soixante-huit point zéro point douze."},
      {"Il habite au 7 bis rue Victor-Hugo.", "Il habite au sept bis rue Victor-Hugo."},
      {"La livraison arrive sous 3-4 jours ouvrés.", "La livraison arrive sous trois à quatre jours ouvrés."},
      {"On est les n° 1 du marché.", "On est les numéro un du marché."},
      {"On a vendu 21 licences et 21 postes.", "On a vendu vingt et une licences et vingt et un postes."},
      {"Il manque 1 500 € pour l'objectif.", "Il manque mille cinq cents euros pour l'objectif."},
      {"Le vol AF 1234 part à 7 h 05.", "Le vol AF mille deux cent trente-quatre part à sept heures cinq."},
      {"Il y a 3 réunions le 5/6.", "Il y a trois réunions le cinq juin."},
      {"Ça progresse de 2,5 % sur un an.", "Ça progresse de deux virgule cinq pour cent sur un an."},
      {"Le 2e trimestre 2024 a été bon.", "Le deuxième trimestre deux mille vingt-quatre a été bon."},
      {"Il est 14 h 30 à Paris, soit 8 h 30 à New York.",
       "Il est quatorze heures trente à Paris, soit huit heures trente à New York."},
      {"Les billets coûtent 10–20 €.", "Les billets coûtent dix à vingt euros."},
      {"On travaille de 9h00 à 17h00.", "On travaille de neuf heures à dix-sept heures."},
      {"Le cours a lieu les 3 et 4 mai.", "Le cours a lieu les trois et quatre mai."},
      {"Les ventes ont augmenté de +5 %.", "Les ventes ont augmenté de plus cinq pour cent."},
      {"C'est 1,5 fois plus grand.", "C'est un virgule cinq fois plus grand."},
      {"On cherche un appartement de 3 pièces.", "On cherche un appartement de trois pièces."},
      {"On est dans le top 3.", "On est dans le top trois."},
      {"L'année universitaire 2024/25 commence bientôt.",
       "L'année universitaire deux mille vingt-quatre vingt-cinq commence bientôt."},
      {"Tél. : +33 1 23 45 67 89",
       "téléphone : plus trente-trois un vingt-trois quarante-cinq soixante-sept quatre-vingt-neuf"},
      {"La réunion dure env. 20 min.", "La réunion dure environ vingt minutes."},
      {"C'était 20-30 % de moins.", "C'était vingt à trente pour cent de moins."},
      {"La batterie est chargée à 80 %.", "La batterie est chargée à quatre-vingts pour cent."},
      {"Venez ½ heure plus tôt.", "Venez une demi-heure plus tôt."},
      {"On est à la 1re place.", "On est à la première place."},
      {"La facture de 1 234,50 € est payée.",
       "La facture de mille deux cent trente-quatre euros cinquante centimes est payée."},
      {"Le contrat court du 01/01/2025 au 31/12/2026.",
       "Le contrat court du premier janvier deux mille vingt-cinq au trente et un décembre deux mille vingt-six."},
      {"Il mesure 1,85 m et pèse 80 kg.",
       "Il mesure un virgule quatre-vingt-cinq mètre et pèse quatre-vingts kilogrammes."},
      {"Le bureau est ouvert du lun. au ven. de 8 h à 18 h.",
       "Le bureau est ouvert du lundi au vendredi de huit heures à dix-huit heures."},
      {"Elle habite 12 bis, rue Mayor, 3e étage.", "Elle habite douze bis, rue Mayor, troisième étage."},
      {"La présentation fait 15 Mo.", "La présentation fait quinze mégaoctets."},
      {"Le vol AF 456 atterrit à 22h10.", "Le vol AF quatre cent cinquante-six atterrit à vingt-deux heures dix."},
      {"Il y a 2 345 salariés dans 12 pays.", "Il y a deux mille trois cent quarante-cinq salariés dans douze pays."},
      {"25 % de 200, c'est 50.", "vingt-cinq pour cent de deux cents, c'est cinquante."},
      {"On paie 1 200 €/mois de loyer.", "On paie mille deux cents euros par mois de loyer."},
  });
}

// A sign before an amount of money is said, before the amount or before the currency written first.
TEST(FrenchGrammars, SignsBeforeAmounts) {
  for (const int64_t n : {2, 11, 350, 4200}) {
    for (const auto& [mark, word] : std::vector<std::pair<std::string, std::string>>{
             {"-", "moins "}, {"+", "plus "}, {"\u00b1", "plus ou moins "}}) {
      const std::string said = word + cardinal(n) + " euros";
      for (const std::string& written : {mark + std::to_string(n) + " \u20ac", mark + "\u20ac" + std::to_string(n)}) {
        EXPECT_EQ(fr::normalize("L'écart est de " + written + "."), "L'écart est de " + said + ".") << written;
      }
    }
  }
}

// Ordinals beyond the cases they were built from: every magnitude, each way of writing the ending,
// alone and in a sentence, read as ICU's ordinal.
TEST(FrenchGrammars, VariantsOfOrdinals) {
  testing::VariantTally tally("fr");
  std::vector<int64_t> numbers = testing::sampleNumbers(31, 40, 2'000'000, 97);
  for (size_t i = 32; i < numbers.size(); ++i) {
    int64_t limit = 100;
    for (size_t k = 0; k < i % 5; ++k) limit *= 10;
    numbers[i] = numbers[i] % limit + 1;
  }
  for (size_t i = 1; i < numbers.size(); ++i) {
    const int64_t n = numbers[i];
    // ICU joins a closing eleven to its hundred with "et" ("cent-et-onzième"); the conventions say "cent onzième".
    const auto conventional = [](std::string text) {
      for (size_t at; (at = text.find("cent-et-onzi")) != std::string::npos;) text.replace(at, 12, "cent onzi");
      return text;
    };
    const std::string masculine = conventional(testing::spelledByIcu("fr", n, "%spellout-ordinal-masculine"));
    const std::string feminine = conventional(testing::spelledByIcu("fr", n, "%spellout-ordinal-feminine"));
    const std::string digits = std::to_string(n);
    const std::vector<std::string> endings = n == 1 ? std::vector<std::string>{"er", "e", "\u1d49\u02b3", "\u00b0"}
                                                    : std::vector<std::string>{"e", "\u00e8me", "eme", "i\u00e8me", "\u1d49", "\u00b0"};
    const std::string ending = endings[i % endings.size()];
    for (const auto& [written, said] : std::vector<std::pair<std::string, std::string>>{
             {digits + ending, masculine},
             {"le " + digits + ending + " étage", "le " + masculine + " étage"},
             {"Il est arrivé " + digits + ending + ".", "Il est arrivé " + masculine + "."},
             {"la " + digits + (n == 1 ? "re" : "e") + " fois", "la " + feminine + " fois"},
             {"les " + digits + (n == 1 ? "ers" : "es") + " rangs", "les " + masculine + "s rangs"}}) {
      tally.check("ordinal", written, fr::normalize(written), said);
    }
  }
}


// Variants of the classes whose public cases already read right: numbers of every size and
// grouping, dates in each layout writers use, decimals, fractions, percentages and the
// abbreviations, and plain words, alone and inside a sentence.
TEST(FrenchGrammars, VariantsOfTheOtherClasses) {
  testing::VariantTally tally("fr");
  const auto say = [](const std::string& text) { return fr::normalize(text); };
  const auto placed = [](const std::string& place, const std::string& x) {
    const auto at = place.find('%');
    return place.substr(0, at) + x + place.substr(at + 1);
  };
  const auto grouped = [](int64_t n, const std::string& separator) { return testing::groupedThousands(n, separator); };
  std::vector<int64_t> numbers = testing::sampleNumbers(12, 60, 1'000'000'000'000'000, 83);
  for (size_t i = 13; i < numbers.size(); ++i) {
    int64_t limit = 100;
    for (size_t k = 0; k < i % 14; ++k) limit *= 10;
    numbers[i] %= limit;
  }

  const std::vector<std::string> places = {"%", "Le total est de %.", "Nous étions % dans la salle."};
  // "de un" is said "d'un".
  const auto elided = [](std::string text) {
    for (size_t at; (at = text.find("de un ")) != std::string::npos;) text.replace(at, 6, "d'un ");
    for (size_t at; (at = text.find("de un.")) != std::string::npos;) text.replace(at, 6, "d'un.");
    return text;
  };
  for (const int64_t n : numbers) {
    std::vector<std::string> forms = {std::to_string(n)};
    for (const char* space : {" ", "\u00a0", "\u202f"}) {
      if (n >= 10000) forms.push_back(grouped(n, space));
    }
    for (const auto& form : forms) {
      const std::string run = testing::identifierRunSaid(
          form, {"zéro", "un", "deux", "trois", "quatre", "cinq", "six", "sept", "huit", "neuf"});
      for (const auto& place : places)
        tally.check("cardinal", placed(place, form), say(placed(place, form)),
                    elided(placed(place, run.empty() ? cardinal(n) : run)));
    }
    // A code of capitals with a number glued to it keeps its letters and reads its number.
    if (n > 0 && n < 10000) {
      for (const char* code : {"AF", "IB", "A", "MP", "Q", "LH"}) {
        const std::string text = placed("Le vol % part ce soir.", code + std::to_string(n));
        tally.check("cardinal", text, say(text), placed("Le vol % part ce soir.", std::string(code) + " " + cardinal(n)));
      }
    }
    if (n == 0) continue;
    for (const char* minus : {"-", "\u2212"}) {
      const std::string text = std::string("Le solde est de ") + minus + std::to_string(n) + ".";
      tally.check("cardinal", text, say(text), "Le solde est de moins " + cardinal(n) + ".");
    }
  }

  // A year keeps "quatre-vingt" and "cent" without their plural "s".
  const auto year = [](int64_t y) {
    std::string words = cardinal(y);
    for (const char* plural : {"vingts", "cents"}) {
      const std::string p(plural);
      if (words.size() >= p.size() && words.compare(words.size() - p.size(), p.size(), p) == 0) words.pop_back();
    }
    return words;
  };
  static const std::array<const char*, 12> kMonths = {"janvier", "février", "mars", "avril", "mai", "juin", "juillet",
                                                      "août", "septembre", "octobre", "novembre", "décembre"};
  static const std::array<const char*, 12> kShort = {"janv.", "févr.", "mars", "avr.", "mai", "juin", "juil.", "août", "sept.", "oct.", "nov.", "déc."};
  static const std::array<const char*, 7> kWeekdays = {"lundi", "mardi", "mercredi", "jeudi", "vendredi", "samedi", "dimanche"};
  const auto two = [](int n) { return (n < 10 ? "0" : "") + std::to_string(n); };
  for (int i = 0; i < 48; ++i) {
    const int month = 1 + (i * 5) % 12, y = i % 3 == 0 ? 1950 + i : 1990 + (i * 3) % 40;
    const int day = 1 + (i * 7 + 3) % (month == 2 ? 28 : month == 4 || month == 6 || month == 9 || month == 11 ? 30 : 31);
    const std::string monthName = kMonths[static_cast<size_t>(month - 1)];
    const std::string daySaid = day == 1 ? "premier" : cardinal(day);
    const std::string said = daySaid + " " + monthName + " " + year(y);
    const std::string d = day == 1 && i % 2 == 0 ? "1er" : std::to_string(day), ys = std::to_string(y);
    for (const std::string& written : {two(day) + "/" + two(month) + "/" + ys, std::to_string(day) + "/" + std::to_string(month) + "/" + ys,
                                       two(day) + "." + two(month) + "." + ys, d + " " + monthName + " " + ys,
                                       d + " " + kShort[static_cast<size_t>(month - 1)] + " " + ys, ys + "-" + two(month) + "-" + two(day)}) {
      tally.check("date", written, say(written), said);
      tally.check("date", "La réunion a lieu le " + written + ".", say("La réunion a lieu le " + written + "."),
                  "La réunion a lieu le " + said + ".");
    }
    const std::string weekday = kWeekdays[static_cast<size_t>(i % 7)];
    for (const std::string& written : {d + " " + monthName, weekday + " " + d + " " + monthName}) {
      const std::string text = "Rendez-vous le " + written + " à la gare.";
      tally.check("date", text, say(text), "Rendez-vous le " + (written == d + " " + monthName ? "" : weekday + " ") + daySaid + " " + monthName + " à la gare.");
    }
    tally.check("date", "en " + std::string(kMonths[static_cast<size_t>(month - 1)]) + " " + ys, say("en " + monthName + " " + ys),
                "en " + monthName + " " + year(y));
  }

  // After the comma up to three digits are one number (leading zeros said), more go two by two.
  const auto decimals = [&](const std::string& digits) {
    return testing::spokenDecimalDigits(digits, "zéro", cardinal);
  };
  for (size_t i = 4; i < numbers.size(); ++i) {
    const int64_t whole = numbers[i] % 1'000'000;
    std::string fraction = std::to_string(numbers[(i * 7) % numbers.size()]).substr(0, 1 + i % 6);
    if (i % 5 == 0) fraction = "0" + fraction.substr(0, fraction.size() > 1 ? fraction.size() - 1 : 1);
    const std::string said = cardinal(whole) + " virgule " + decimals(fraction);
    std::vector<std::string> forms = {std::to_string(whole) + "," + fraction};
    if (whole >= 10000) forms.push_back(grouped(whole, "\u202f") + "," + fraction);
    for (const auto& form : forms) {
      for (const auto& place : places) tally.check("decimal", placed(place, form), say(placed(place, form)), placed(place, said));
      tally.check("decimal", "-" + form, say("-" + form), "moins " + said);
    }
    const int64_t small = whole % 1000 + 2;
    const int digit = 2 + static_cast<int>(i % 8);
    for (const std::string scale : {"millions", "milliards"}) {
      const std::string text = "Nous avons levé " + std::to_string(small) + "," + std::to_string(digit) + " " + scale + " cette année.";
      tally.check("decimal", text, say(text), "Nous avons levé " + cardinal(small) + " virgule " + cardinal(digit) + " " + scale + " cette année.");
    }
    const std::string percent = std::to_string(small % 100) + "," + std::to_string(digit);
    for (const char* gap : {" ", "\u00a0", "\u202f", ""}) {
      const std::string text = "Une hausse de " + percent + gap + "% cette année.";
      tally.check("whitelist", text, say(text),
                  elided("Une hausse de " + cardinal(small % 100) + " virgule " + cardinal(digit) + " pour cent cette année."));
    }
  }

  // Fractions: halves, thirds and quarters by name, other denominators their ordinal.
  const auto denominator = [](int64_t d, bool plural) {
    // ICU joins a closing eleven with "et" ("quatre-vingt-et-onzième"); French says "quatre-vingt-onzième".
    std::string word = d == 2 ? "demi" : d == 3 ? "tiers" : d == 4 ? "quart" : testing::spelledByIcu("fr", d, "%spellout-ordinal-masculine");
    for (size_t at; (at = word.find("-et-onzi")) != std::string::npos;) word.replace(at, 8, "-onzi");
    return plural && word.back() != 's' ? word + "s" : word;
  };
  for (size_t i = 0; i + 1 < numbers.size(); ++i) {
    const int64_t top = 1 + numbers[i] % 20, bottom = 2 + numbers[i + 1] % (i % 3 == 0 ? 998 : 40);
    if (top > bottom && bottom <= 12) continue;  // "11/10" is the eleventh of October
    const std::string text = std::to_string(top) + "/" + std::to_string(bottom);
    // A fraction where a writer means one: a numerator below its denominator, of one digit or over
    // a usual denominator (or one digit over itself); the others, and a mark out of ten, are two
    // numbers with "sur" between.
    const bool usual = bottom <= 12 || bottom == 16 || bottom == 32 || bottom == 64 || bottom == 100 || bottom == 1000;
    const bool itself = top == bottom && top >= 2 && top <= 9;  // "4/4"
    if (!((top < bottom && (top <= 9 || usual)) || itself) || (bottom == 10 && top >= 2)) {
      tally.check("slash pair", text, say(text), cardinal(top) + " sur " + cardinal(bottom));
      continue;
    }
    const std::string said = cardinal(top) + " " + denominator(bottom, top > 1);
    tally.check("fraction", text, say(text), said);
    tally.check("fraction", "Environ " + text + " des votants.", say("Environ " + text + " des votants."), "Environ " + said + " des votants.");
    tally.check("fraction", "-" + text, say("-" + text), "moins " + said);
    const int64_t whole = 2 + numbers[i] % 9;
    tally.check("fraction", std::to_string(whole) + " " + text, say(std::to_string(whole) + " " + text), cardinal(whole) + " et " + said);
  }
  for (const auto& [glyph, said] : std::vector<std::pair<std::string, std::string>>{
           {"\u00bd", "un demi"}, {"\u2153", "un tiers"}, {"\u2154", "deux tiers"}, {"\u00bc", "un quart"}, {"\u00be", "trois quarts"},
           {"\u2155", "un cinquième"}, {"\u2159", "un sixième"}, {"\u215b", "un huitième"}, {"\u215c", "trois huitièmes"}}) {
    tally.check("fraction", glyph, say(glyph), said);
    tally.check("fraction", "Il reste " + glyph + " du budget.", say("Il reste " + glyph + " du budget."), "Il reste " + said + " du budget.");
    tally.check("fraction", "3" + glyph, say("3" + glyph), "trois et " + said);
  }

  const std::vector<std::pair<std::string, std::string>> titles = {
      {"M.", "monsieur"},    {"Mme", "madame"},      {"Mlle", "mademoiselle"}, {"Dr", "docteur"},
      {"Dr.", "docteur"},    {"Pr", "professeur"},   {"Me", "maître"},         {"MM.", "messieurs"},
      {"Dre", "docteure"},   {"Dre.", "docteure"},   {"Pre", "professeure"},   {"Drs", "docteurs"},
      {"Dres", "docteures"}, {"Prs", "professeurs"}, {"Pres", "professeures"}};
  const std::vector<std::string> names = {"Dupont", "Lefèvre", "Martin", "Bénard", "Roux", "Girard"};
  for (size_t a = 0; a < titles.size(); ++a) {
    for (size_t k = 0; k < names.size(); ++k) {
      const auto& [written, said] = titles[a];
      const std::string& name = names[(a + k) % names.size()];
      tally.check("whitelist", written + " " + name, say(written + " " + name), said + " " + name);
      const std::string text = "Demain, " + written + " " + name + " passe au bureau.";
      tally.check("whitelist", text, say(text), "Demain, " + said + " " + name + " passe au bureau.");
    }
  }
  for (const auto& [written, said] : std::vector<std::pair<std::string, std::string>>{
           {"p. ex.", "par exemple"}, {"c.-à-d.", "c'est-à-dire"}, {"env.", "environ"}, {"cf.", "confer"}, {"tél.", "téléphone"}}) {
    for (const auto& [before, after] : std::vector<std::pair<std::string, std::string>>{
             {"On parle ", " du budget."}, {"Voir ", " la page deux."}}) {
      tally.check("whitelist", before + written + after, say(before + written + after), before + said + after);
    }
  }
  for (int64_t n = 2; n < 40; n += 3) {
    for (const std::string sign : {"n\u00b0", "N\u00b0", "n\u00ba"}) {
      const std::string text = "Le dossier " + sign + " " + std::to_string(n) + " est prêt.";
      tally.check("whitelist", text, say(text), "Le dossier numéro " + cardinal(n) + " est prêt.");
    }
  }

  const std::vector<std::string> syllables = {"ca", "lé", "ber", "chi", "œu", "tra", "mi", "rre", "ne", "qui", "ça", "dol", "èz", "pe"};
  for (int i = 0; i < 60; ++i) {
    std::string word;
    for (int s = 0; s < 2 + i % 3; ++s) word += syllables[static_cast<size_t>((i * 5 + s * 3) % syllables.size())];
    if (i % 4 == 1 && word[0] >= 'a' && word[0] <= 'z') word[0] = static_cast<char>(word[0] - 'a' + 'A');
    if (i % 5 == 2) word = "l'" + word;
    if (i % 7 == 3) word += "-" + syllables[static_cast<size_t>(i % syllables.size())];
    for (const std::string& place : {std::string("%"), std::string("C'est %."), std::string("%\u00a0!"), std::string("Qui connaît %\u00a0?")})
      tally.check("word", placed(place, word), say(placed(place, word)), placed(place, word));
  }
}


// Sentences of meeting notes written for this test, read once before any rule was mended: prices,
// dates, times, ranges, versions, telephone numbers, addresses, measures, ordinals, large
// numbers, abbreviations, web addresses, percentages, scores and durations.
TEST(FrenchGrammars, SentencesOfMeetingNotes) {
  expectReadings({
      {"Le budget du projet est de 45 000 €.", "Le budget du projet est de quarante-cinq mille euros."},
      {"La licence coûte 1 299,99 € par an.",
       "La licence coûte mille deux cent quatre-vingt-dix-neuf euros quatre-vingt-dix-neuf centimes par an."},
      {"On se retrouve le 14 octobre à 9 h 30.", "On se retrouve le quatorze octobre à neuf heures trente."},
      {"La date limite est le 3 novembre 2025.", "La date limite est le trois novembre deux mille vingt-cinq."},
      {"Les horaires sont de 9 h à 17 h.", "Les horaires sont de neuf heures à dix-sept heures."},
      {"La réunion aura lieu de 10h00 à 11h30.", "La réunion aura lieu de dix heures à onze heures trente."},
      {"Nous passons à la version 2.4.1 la semaine prochaine.",
       "Nous passons à la version deux point quatre point un la semaine prochaine."},
      {"Appelez-moi au 06 12 34 56 78.",
       "Appelez-moi au zéro six douze trente-quatre cinquante-six soixante-dix-huit."},
      {"Le standard répond au +33 1 23 45 67 89.",
       "Le standard répond au plus trente-trois un vingt-trois quarante-cinq soixante-sept quatre-vingt-neuf."},
      {"Notre bureau est au 25, rue de la Paix, 75002 Paris.",
       "Notre bureau est au vingt-cinq, rue de la Paix, soixante-quinze zéro zéro deux Paris."},
      {"La salle mesure 12 m de long et 8,5 m de large.",
       "La salle mesure douze mètres de long et huit virgule cinq mètres de large."},
      {"Le serveur a besoin de 32 Go de RAM.", "Le serveur a besoin de trente-deux gigaoctets de RAM."},
      {"Elle est arrivée 3e au concours.", "Elle est arrivée troisième au concours."},
      {"C'est notre 25e anniversaire.", "C'est notre vingt-cinquième anniversaire."},
      {"Nous avons plus de 2,3 millions d'utilisateurs.",
       "Nous avons plus de deux virgule trois millions d'utilisateurs."},
      {"Le chiffre d'affaires a augmenté de 12,5 % pour atteindre 4,2 milliards d'euros.",
       "Le chiffre d'affaires a augmenté de douze virgule cinq pour cent pour atteindre quatre virgule deux milliards "
       "d'euros."},
      {"La documentation est sur https://docs.entreprise.fr/guide.",
       "La documentation est sur h t t p s deux-points barre oblique barre oblique docs point entreprise point f r "
       "barre oblique guide."},
      {"Écrivez à support@entreprise.fr pour toute question.",
       "Écrivez à support arobase entreprise point f r pour toute question."},
      {"Le match s'est terminé 2-1.", "Le match s'est terminé deux à un."},
      {"La réunion a duré 1 h 30.", "La réunion a duré une heure trente."},
      {"Le délai de livraison est de 3 à 5 jours ouvrés.", "Le délai de livraison est de trois à cinq jours ouvrés."},
      {"Environ 2/3 des sondés étaient d'accord.", "Environ deux tiers des sondés étaient d'accord."},
      {"Au 1er janvier, le prix augmente de 5 %.", "Au premier janvier, le prix augmente de cinq pour cent."},
      {"La température est descendue à -3 °C.", "La température est descendue à moins trois degrés Celsius."},
      {"En 2024, nous avons eu 1 250 commandes.",
       "En deux mille vingt-quatre, nous avons eu mille deux cent cinquante commandes."},
      {"Le train part à 7 h 45 du quai 4.", "Le train part à sept heures quarante-cinq du quai quatre."},
      {"Lisez le chap. 3 jusqu'à la p. 45.", "Lisez le chapitre trois jusqu'à la page quarante-cinq."},
      {"La facture n° 2024-0815 est en attente.",
       "La facture numéro deux zéro deux quatre zéro huit un cinq est en attente."},
      {"Il nous faut env. 20 chaises pour la salle 2.", "Il nous faut environ vingt chaises pour la salle deux."},
      {"Le contrat court du 01/04/2025 au 31/03/2026.",
       "Le contrat court du premier avril deux mille vingt-cinq au trente et un mars deux mille vingt-six."},
      {"Le colis pèse 2,75 kg.", "Le colis pèse deux virgule soixante-quinze kilogrammes."},
      {"Le loyer est de 850 € charges comprises.", "Le loyer est de huit cent cinquante euros charges comprises."},
      {"Nous prévoyons 3 sprints de 2 semaines.", "Nous prévoyons trois sprints de deux semaines."},
      {"Mme Girard présente à 11 h.", "madame Girard présente à onze heures."},
      {"Le congrès a lieu du 12 au 14 mai.", "Le congrès a lieu du douze au quatorze mai."},
      {"Le parcours fait 21,1 km.", "Le parcours fait vingt et un virgule un kilomètres."},
      {"Le local fait 35 m² et coûte 15 €/m².",
       "Le local fait trente-cinq mètres carrés et coûte quinze euros par mètre carré."},
      {"Nous avons eu 10 000 téléchargements en 24 heures.",
       "Nous avons eu dix mille téléchargements en vingt-quatre heures."},
      {"La résolution est de 1920x1080 pixels.",
       "La résolution est de mille neuf cent vingt fois mille quatre-vingts pixels."},
      {"Le vol AF1234 part à 18 h 45.",
       "Le vol AF mille deux cent trente-quatre part à dix-huit heures quarante-cinq."},
      {"Nous avons payé 3 500 dollars pour le matériel.",
       "Nous avons payé trois mille cinq cents dollars pour le matériel."},
      {"Nous sommes la 2e équipe en ventes.", "Nous sommes la deuxième équipe en ventes."},
      {"L'abonnement coûte 49,90 € par mois.",
       "L'abonnement coûte quarante-neuf euros quatre-vingt-dix centimes par mois."},
      {"Il reste 15 minutes avant midi.", "Il reste quinze minutes avant midi."},
      {"Les prix vont de 20 à 30 €.", "Les prix vont de vingt à trente euros."},
      {"Ça coûte 15–20 € de l'heure.", "Ça coûte quinze à vingt euros de l'heure."},
      {"Le taux est passé de 8 % à 6,5 %.", "Le taux est passé de huit pour cent à six virgule cinq pour cent."},
      {"Nous sommes au XXIe siècle.", "Nous sommes au vingt et unième siècle."},
      {"La version v3.2 sort en mai.", "La version v trois point deux sort en mai."},
      {"Appelez le 09 70 12 34 56, poste 22.",
       "Appelez le zéro neuf soixante-dix douze trente-quatre cinquante-six, poste vingt-deux."},
      {"L'API tourne sur http://localhost:8080/api/v1.",
       "L'API tourne sur h t t p deux-points barre oblique barre oblique localhost deux-points huit zéro huit zéro "
       "barre oblique a p i barre oblique v un."},
      {"Mon adresse est anne.martin92@orange.fr.",
       "Mon adresse est anne point martin neuf deux arobase orange point f r."},
      {"Le match était à 3-3 après 90 minutes.", "Le match était à trois à trois après quatre-vingt-dix minutes."},
      {"La séance a lieu de 9 h à 10 h 30.", "La séance a lieu de neuf heures à dix heures trente."},
      {"Le délai se termine à 23 h 59.", "Le délai se termine à vingt-trois heures cinquante-neuf."},
      {"Le crédit s'élève à 1,2 Md€.", "Le crédit s'élève à un virgule deux milliard d'euros."},
  });
}

// Shapes next to the ones the other tests vary: units and currencies with each space French
// typography puts before them, in brackets and quotes, signs right after an opening bracket or
// quote, telephone groups with no-break spaces, round-the-clock hours and a unit after "par".
TEST(FrenchGrammars, NeighbouringShapes) {
  testing::VariantTally tally("fr");
  const auto say = [](const std::string& text) { return fr::normalize(text); };
  const std::vector<std::string> gaps = {" ", "\u00a0", "\u202f"};
  struct Unit {
    const char* written;
    const char* one;
    const char* many;
    bool feminine;
  };
  const std::vector<Unit> units = {
      {"mm", "millimètre", "millimètres", false},
      {"cm", "centimètre", "centimètres", false},
      {"m", "mètre", "mètres", false},
      {"km", "kilomètre", "kilomètres", false},
      {"µm", "micromètre", "micromètres", false},
      {"mg", "milligramme", "milligrammes", false},
      {"g", "gramme", "grammes", false},
      {"kg", "kilogramme", "kilogrammes", false},
      {"t", "tonne", "tonnes", true},
      {"ml", "millilitre", "millilitres", false},
      {"cl", "centilitre", "centilitres", false},
      {"l", "litre", "litres", false},
      {"L", "litre", "litres", false},
      {"m²", "mètre carré", "mètres carrés", false},
      {"m³", "mètre cube", "mètres cubes", false},
      {"ha", "hectare", "hectares", false},
      {"h", "heure", "heures", true},
      {"min", "minute", "minutes", true},
      {"s", "seconde", "secondes", true},
      {"ms", "milliseconde", "millisecondes", true},
      {"km/h", "kilomètre par heure", "kilomètres par heure", false},
      {"°C", "degré Celsius", "degrés Celsius", false},
      {"K", "kelvin", "kelvins", false},
      {"%", "pour cent", "pour cent", false},
      {"‰", "pour mille", "pour mille", false},
      {"V", "volt", "volts", false},
      {"W", "watt", "watts", false},
      {"kW", "kilowatt", "kilowatts", false},
      {"kWh", "kilowattheure", "kilowattheures", false},
      {"A", "ampère", "ampères", false},
      {"mA", "milliampère", "milliampères", false},
      {"Hz", "hertz", "hertz", false},
      {"GHz", "gigahertz", "gigahertz", false},
      {"ko", "kilooctet", "kilooctets", false},
      {"Mo", "mégaoctet", "mégaoctets", false},
      {"Go", "gigaoctet", "gigaoctets", false},
      {"To", "téraoctet", "téraoctets", false},
      {"Mbit/s", "mégabit par seconde", "mégabits par seconde", false},
      {"kcal", "kilocalorie", "kilocalories", true},
      {"hPa", "hectopascal", "hectopascals", false},
      {"dB", "décibel", "décibels", false},
      {"ft", "pied", "pieds", false},
      {"lb", "livre", "livres", true},
      {"oz", "once", "onces", true},
      {"Wc", "watt-crête", "watts-crête", false},
      {"kWc", "kilowatt-crête", "kilowatts-crête", false},
      {"MWc", "mégawatt-crête", "mégawatts-crête", false},
  };
  const auto cardinal = [](int64_t n, bool feminine) {
    return testing::spelledByIcu("fr", n, feminine ? "%spellout-cardinal-feminine" : "%spellout-cardinal-masculine");
  };
  const auto grouped = [](int64_t n, const std::string& separator) { return testing::groupedThousands(n, separator); };
  for (size_t u = 0; u < units.size(); ++u) {
    const Unit& unit = units[u];
    const int64_t n = 2 + static_cast<int64_t>(u * 37 % 998);
    for (const auto& gap : gaps) {
      const std::string number = std::to_string(n) + gap + unit.written;
      tally.check("measure", "Il y a " + number + " ici.", say("Il y a " + number + " ici."),
                  "Il y a " + cardinal(n, unit.feminine) + " " + unit.many + " ici.");
      tally.check("measure", "(" + number + ")", say("(" + number + ")"), cardinal(n, unit.feminine) + " " + unit.many);
      tally.check("measure", "«\u00a0" + number + "\u00a0»", say("«\u00a0" + number + "\u00a0»"),
                  cardinal(n, unit.feminine) + " " + unit.many);
    }
    const std::string_view written(unit.written);
    if (written.size() > 1 && written != "%" && written.find('/') == std::string_view::npos) {
      const std::string per = "On paie 3\u00a0€ par " + std::string(written) + ".";
      tally.check("measure", per, say(per), std::string("On paie trois euros par ") + unit.one + ".");
    }
  }
  struct Currency {
    std::vector<std::string> after;
    const char* many;
    bool feminine;
  };
  const std::vector<Currency> currencies = {
      {{"€", "EUR", "euros"}, "euros", false}, {{"$", "USD"}, "dollars", false}, {{"£", "GBP"}, "livres", true},
      {{"¥", "JPY"}, "yens", false},           {{"CHF"}, "francs suisses", false},
  };
  for (size_t c = 0; c < currencies.size(); ++c) {
    for (size_t s = 0; s < currencies[c].after.size(); ++s) {
      const std::string& sign = currencies[c].after[s];
      const int64_t n = 1200 + static_cast<int64_t>((c * 7 + s) * 4111 % 900000);
      for (const auto& gap : gaps) {
        const std::string text = "Ça coûte " + grouped(n, gap) + gap + sign + ".";
        tally.check("money", text, say(text), "Ça coûte " + cardinal(n, currencies[c].feminine) + " " + currencies[c].many + ".");
      }
    }
  }
  for (const auto& [open, close] : std::vector<std::pair<std::string, std::string>>{
           {"(", ")"}, {"[", "]"}, {"«\u00a0", "\u00a0»"}, {"“", "”"}, {"\"", "\""}}) {
    for (const auto& [sign, said] : std::vector<std::pair<std::string, std::string>>{
             {"+", "plus"}, {"-", "moins"}, {"−", "moins"}}) {
      for (const auto& [unit, unitSaid] : std::vector<std::pair<std::string, std::string>>{
               {"\u00a0%", "pour cent"}, {"\u00a0°C", "degrés Celsius"}, {"\u00a0€", "euros"}}) {
        const std::string text = "Plan " + open + sign + "12" + unit + close + " ici";
        tally.check("sign", text, say(text), "Plan " + said + " douze " + unitSaid + " ici");
      }
    }
  }
  // Telephone numbers in pairs and service numbers in threes, with every space.
  const std::vector<std::string> pairs = {"zéro", "un", "deux", "trois", "quatre", "cinq", "six", "sept", "huit", "neuf"};
  uint64_t x = 3;
  for (int i = 0; i < 18; ++i) {
    const std::string& gap = gaps[static_cast<size_t>(i) % gaps.size()];
    std::string written = "0" + std::to_string(1 + i % 9);
    std::string spoken = "zéro " + pairs[static_cast<size_t>(1 + i % 9)];
    for (int p = 0; p < 4; ++p) {
      const std::string two = testing::randomDigits(x, 2, 2);
      written += gap + two;
      spoken += " " + (two[0] == '0' ? "zéro " + pairs[static_cast<size_t>(two[1] - '0')] : cardinal(std::stoi(two), false));
    }
    tally.check("telephone", "Appelle le " + written + ".", say("Appelle le " + written + "."), "Appelle le " + spoken + ".");
    tally.check("telephone", "Jan (tél. : " + written + ")", say("Jan (tél. : " + written + ")"), "Jan téléphone " + spoken);
    const std::string service = "0" + gap + "800" + gap + "123" + gap + "456";
    tally.check("telephone", "Numéro vert (" + service + ")", say("Numéro vert (" + service + ")"),
                "Numéro vert zéro huit cents cent vingt-trois quatre cent cinquante-six");
  }
  for (const auto& gap : {std::string(), std::string(" "), std::string("\u00a0"), std::string("\u202f")}) {
    tally.check("measure", "Ouvert 24" + gap + "h/24 et 7" + gap + "j/7.", say("Ouvert 24" + gap + "h/24 et 7" + gap + "j/7."),
                "Ouvert vingt-quatre heures sur vingt-quatre et sept jours sur sept.");
  }
}

// Mixtures of the language's tokens in sentences: every digit read, the words between them kept
// in order, no reading said twice.
// Every metre of the metric ladder, in its square and cube, with the power written raised or plain:
// "48 hm³" is "quarante-huit hectomètres cubes", not the symbol left as it stands.
TEST(FrenchGrammars, MetresOfEveryPrefixAndPower) {
  const std::vector<std::pair<std::string, std::string>> prefixes = {
      {"mm", "millimètre"}, {"cm", "centimètre"}, {"dm", "décimètre"}, {"m", "mètre"},
      {"dam", "décamètre"}, {"hm", "hectomètre"}, {"km", "kilomètre"}};
  struct Power {
    std::vector<std::string> marks;
    std::string one, many;
  };
  const std::vector<Power> powers = {
      {{""}, "", ""}, {{"\u00b2", "2"}, " carré", " carrés"}, {{"\u00b3", "3"}, " cube", " cubes"}};
  for (const auto& [symbol, name] : prefixes) {
    for (const Power& p : powers) {
      for (const std::string& mark : p.marks) {
        const std::string key = symbol + mark;
        EXPECT_EQ(fr::normalize("1 " + key), "un " + name + p.one) << key;
        EXPECT_EQ(fr::normalize("environ 48 " + key + "."), "environ quarante-huit " + name + "s" + p.many + ".")
            << key;
        EXPECT_EQ(fr::normalize("(2,5 " + key + ") d'eau"), "(deux virgule cinq " + name + "s" + p.many + ") d'eau")
            << key;
      }
    }
  }
  // The letters stay a word where no number stands before them.
  expectReadings({{"le dam est plein", "le dam est plein"}, {"hm, je ne sais pas", "hm, je ne sais pas"}});
}

TEST(FrenchGrammars, MixturesOfTokens) {
  testing::checkMixtures(
      "fr", &fr::normalize,
      {.signs = {"", "", "-", "+", "\u2212"},
       .groupings = {" ", "\u00a0", "\u202f", "."},
       .decimalMark = ",",
       .units = {"km", "%", "\u20ac", "kg", "\u00b0C", "Mo", "h", "EUR", "m\u00b2", "km/h", "M\u20ac"},
       .before = {"\u20ac", "$"},
       .wrappers = {{"(", ")"}, {"[", "]"}, {"\u00ab\u00a0", "\u00a0\u00bb"}, {"\u201c", "\u201d"}, {"\"", "\""}},
       .marks = {",", ".", "\u00a0;", "\u00a0:", " \u2013", "\u2026", "\u00a0!"}},
      600);
}

// Text of other registers, written apart from every other case: e-mails, chat messages, minutes
// with bullets and speakers, calendar invitations, with the typography real writers use (curly
// quotes and guillemets, dashes, no-break and narrow no-break spaces, ellipses, brackets, line
// breaks).
TEST(FrenchGrammars, OtherRegisters) {
  expectReadings({
      {"Objet : réunion le mar. 14\u00a0mai, 10\u00a0h\u00a030–11\u00a0h\u00a015",
       "Objet : réunion le mardi quatorze mai, dix heures trente à onze heures quinze"},
      {"Cordialement, Jan (tél. : 06\u00a012\u00a034\u00a056\u00a078)",
       "Cordialement, Jan (téléphone : zéro six douze trente-quatre cinquante-six soixante-dix-huit)"},
      {"On se voit « vers 9\u00a0h » — ou plutôt à 9\u00a0h\u00a030\u00a0?",
       "On se voit « vers neuf heures » — ou plutôt à neuf heures trente\u00a0?"},
      {"Info : le serveur répond de nouveau depuis 03:12…",
       "Info : le serveur répond de nouveau depuis trois heures douze…"},
      {"• Budget 2025 : 48\u202f000\u00a0€ (+12\u00a0%)",
       "• Budget deux mille vingt-cinq : quarante-huit mille euros (plus douze pour cent)"},
      {"– Chiffre d’affaires T3 : 3,4\u00a0M€", "– Chiffre d’affaires T trois : trois virgule quatre millions d'euros"},
      {"Compte rendu du 07/03/2025\nPrésents : 8 sur 11 membres",
       "Compte rendu du sept mars deux mille vingt-cinq Présents : huit sur onze membres"},
      {"Point\u00a03 : la salle 2.14 est occupée à partir du 1er\u00a0avril.",
       "Point\u00a0trois : la salle deux point quatorze est occupée à partir du premier avril."},
      {"Anne : On peut décaler au 3\u00a0juin ?", "Anne : On peut décaler au trois juin ?"},
      {"Max : Oui, mais à partir de 14\u00a0h ; avant je suis en salle\u00a04.",
       "Max : Oui, mais à partir de quatorze heures ; avant je suis en salle\u00a0quatre."},
      {"Animateur : Bienvenue à la 5e séance de la commission.",
       "Animateur : Bienvenue à la cinquième séance de la commission."},
      {"Le loyer augmente de 4,5\u00a0% pour atteindre 1\u00a0180\u00a0€ par mois.",
       "Le loyer augmente de quatre virgule cinq pour cent pour atteindre mille cent quatre-vingts euros par mois."},
      {"Je te l’avais dit : ça prend 2 à 3\u00a0jours au moins\u00a0!",
       "Je te l’avais dit : ça prend deux à trois\u00a0jours au moins\u00a0!"},
      {"ok j’arrive dans 10\u00a0min", "ok j’arrive dans dix minutes"},
      {"On se retrouve à 8\u00a0h\u00a030 ou à 20\u00a0h\u00a015\u00a0?",
       "On se retrouve à huit heures trente ou à vingt heures quinze\u00a0?"},
      {"Le vol AF\u00a01234 atterrit à 17\u00a0h\u00a045 à Lyon.",
       "Le vol AF\u00a0mille deux cent trente-quatre atterrit à dix-sept heures quarante-cinq à Lyon."},
      {"Merci de répondre avant le 31/12.", "Merci de répondre avant le trente et un décembre."},
      {"Le colis pèse 2,3\u00a0kg et coûte 6,99\u00a0€ d’envoi.",
       "Le colis pèse deux virgule trois kilogrammes et coûte six euros quatre-vingt-dix-neuf centimes d’envoi."},
      {"Selon la ligne (4), il manque 250\u00a0pièces.",
       "Selon la ligne (quatre), il manque deux cent cinquante\u00a0pièces."},
      {"Nous avons [env. 120] inscrits — état au 8\u00a0h ce matin.",
       "Nous avons [environ cent vingt] inscrits — état au huit heures ce matin."},
      {"Le train avait 25\u00a0minutes de retard (et non 5).",
       "Le train avait vingt-cinq\u00a0minutes de retard (et non cinq)."},
      {"Prochaine réunion : jeu. 06/11/2025 à 18\u00a0h.",
       "Prochaine réunion : jeudi six novembre deux mille vingt-cinq à dix-huit heures."},
      {"« Ça coûte 3\u00a0euros », a-t-elle dit.", "« Ça coûte trois\u00a0euros », a-t-elle dit."},
      {"Elle a écrit : “J’arrive à 7\u00a0h”.", "Elle a écrit : “J’arrive à sept heures”."},
      {"La température est descendue à −3\u00a0°C.", "La température est descendue à moins trois degrés Celsius."},
      {"Le chiffre d’affaires est passé de 1,2 à 1,5\u00a0milliard d’euros.",
       "Le chiffre d’affaires est passé d'un virgule deux à un virgule cinq milliard d’euros."},
      {"Appelle-moi au +33\u00a06\u00a012\u00a034\u00a056\u00a078.",
       "Appelle-moi au plus trente-trois six douze trente-quatre cinquante-six soixante-dix-huit."},
      {"Le numéro vert (0\u00a0800\u00a0123\u00a0456) répond 24\u00a0h/24.",
       "Le numéro vert (zéro huit cents cent vingt-trois quatre cent cinquante-six) répond vingt-quatre heures sur "
       "vingt-quatre."},
      {"Lien : https://visio.exemple.fr/salle-42 – code 4711.",
       "Lien : h t t p s deux-points barre oblique barre oblique visio point exemple point f r barre oblique salle "
       "tiret quatre deux – code quatre sept un un."},
      {"Envoie le fichier à equipe@societe-exemple.fr, stp.",
       "Envoie le fichier à equipe arobase societe tiret exemple point f r, stp."},
      {"Je suis en congé du 2 au 6\u00a0septembre.", "Je suis en congé du deux au six septembre."},
      {"Le vote s’est terminé à 7 contre 4.", "Le vote s’est terminé à sept contre quatre."},
      {"Question de Léa (09:41) : ça vaut aussi pour 2024\u00a0?",
       "Question de Léa (neuf heures quarante et une) : ça vaut aussi pour deux mille vingt-quatre\u00a0?"},
      {"— Fin du compte rendu —", "— Fin du compte rendu —"},
      {"Il nous faut 3\u00a0×\u00a04\u00a0m de tissu.", "Il nous faut trois par quatre mètres de tissu."},
      {"Le fichier fait 12\u00a0Mo… trop lourd pour un mail.",
       "Le fichier fait douze mégaoctets… trop lourd pour un mail."},
      {"Entre 8 et 10\u00a0% des utilisateurs cliquent.", "Entre huit et dix pour cent des utilisateurs cliquent."},
      {"Prix : 19\u00a0€ au lieu de 24\u00a0€.", "Prix : dix-neuf euros au lieu de vingt-quatre euros."},
      {"À 12\u00a0h, pause déjeuner (env. 45\u00a0min).",
       "À douze heures, pause déjeuner (environ quarante-cinq minutes)."},
      {"Le vendredi 4\u00a0juillet, le bureau est fermé.", "Le vendredi quatre juillet, le bureau est fermé."},
      {"La mise à jour 2.4.1 arrive la semaine prochaine.",
       "La mise à jour deux point quatre point un arrive la semaine prochaine."},
      {"La version 3.0 était plus stable que la 3.1.",
       "La version trois point zéro était plus stable que la trois point un."},
      {"Nous avons reçu 1\u202f200 commandes.", "Nous avons reçu mille deux cents commandes."},
      {"Il a couru les 10\u00a0km en 48\u00a0min\u00a030.",
       "Il a couru les dix kilomètres en quarante-huit minutes\u00a0trente."},
      {"Le PSG a gagné 2-1 dimanche.", "Le PSG a gagné deux à un dimanche."},
      {"La classe de 3e va au musée le 12/5.", "La classe de troisième va au musée le douze mai."},
      {"Réponse avant lundi 17\u00a0h, svp.", "Réponse avant lundi dix-sept heures, s'il vous plaît."},
      {"Coût par personne : env. 35\u00a0€ (boissons incl.).",
       "Coût par personne : environ trente-cinq euros (boissons incl.)."},
      {"J’ai mis 2\u00a0h\u00a015.", "J’ai mis deux heures quinze."},
      {"Lisez les pages 12–15, merci\u00a0!", "Lisez les pages douze à quinze, merci\u00a0!"},
      {"La présentation compte 24\u00a0diapositives.", "La présentation compte vingt-quatre\u00a0diapositives."},
      {"Trois dates sont prévues : les 5, 12 et 19\u00a0mars.",
       "Trois dates sont prévues : les cinq, douze et dix-neuf mars."},
      {"Aujourd’hui : 18\u00a0°C ; demain 22\u00a0°C.",
       "Aujourd’hui : dix-huit degrés Celsius ; demain vingt-deux degrés Celsius."},
      {"N° client : 4711-0815-23", "numéro client : quatre sept un un zéro huit un cinq deux trois"},
      {"La réunion a lieu de 14\u00a0h à 15\u00a0h\u00a030.",
       "La réunion a lieu de quatorze heures à quinze heures trente."},
      {"On commence à 9\u00a0h pile\u00a0!", "On commence à neuf heures pile\u00a0!"},
      {"Le parcours fait 3,5\u00a0km avec une pente de 12\u00a0%.",
       "Le parcours fait trois virgule cinq kilomètres avec une pente de douze pour cent."},
      {"Il est né en 1987 et travaille ici depuis 2015.",
       "Il est né en mille neuf cent quatre-vingt-sept et travaille ici depuis deux mille quinze."},
      {"En 2030, nous voulons être neutres en carbone.", "En deux mille trente, nous voulons être neutres en carbone."},
      {"Les années 90 étaient différentes.", "Les années quatre-vingt-dix étaient différentes."},
      {"On paie 0,30\u00a0€ par km.", "On paie trente centimes par kilomètre."},
      {"La boîte mesure 40\u00a0×\u00a030\u00a0×\u00a020\u00a0cm.",
       "La boîte mesure quarante par trente par vingt centimètres."},
      {"Le ticket n°\u00a04521 est résolu.", "Le ticket numéro quatre mille cinq cent vingt et un est résolu."},
      {"J’arrive avec 5–10\u00a0minutes de retard.", "J’arrive avec cinq à dix\u00a0minutes de retard."},
      {"Solde : −250,00\u00a0€", "Solde : moins deux cent cinquante euros"},
      {"Imprime 2\u00a0exemplaires (A4), stp.", "Imprime deux\u00a0exemplaires (A quatre), stp."},
  });
}

// A convention no generated test covered: days listed with hyphens before a month are each said.
TEST(FrenchGrammars, ConventionsOfDayLists) {
  testing::VariantTally tally("fr");
  const std::array<const char*, 12> months = {"janvier", "février", "mars", "avril", "mai", "juin", "juillet",
                                              "août", "septembre", "octobre", "novembre", "décembre"};
  for (int d = 2; d <= 27; d += 3) {
    for (size_t m = static_cast<size_t>(d) % 3; m < 12; m += 3) {
      const size_t count = 2 + static_cast<size_t>(d % 3);
      std::string written = "les ", spoken = "les";
      for (size_t k = 0; k < count; ++k) {
        written += (k ? "-" : "") + std::to_string(d + static_cast<int>(k));
        spoken += " " + testing::spelledByIcu("fr", d + static_cast<int>(k), "%spellout-cardinal-masculine");
      }
      written += std::string(" ") + months[m];
      tally.check("date", written, fr::normalize(written), spoken + " " + months[m]);
    }
  }
}

// Two numbers with a colon that are no time: minutes and seconds of a span (the first part past
// the hours, or any with its unit after it) and a score or a ratio said with "à"; a plus sign
// before a number grouped by no-break spaces is a signed number, and an international telephone
// number needs a country code of a real code's shape and six digits after it.
TEST(FrenchGrammars, SpansScoresAndSignedGroups) {
  testing::VariantTally tally("fr");
  const auto counted = [](int64_t v, const char* one, const char* many) {
    return testing::spelledByIcu("fr", v, "%spellout-cardinal-feminine") + " " + (v == 1 ? one : many);
  };
  uint64_t x = 29;
  for (int i = 0; i < 60; ++i) {
    const bool unit = i % 3 == 0;
    const int64_t m = unit ? 1 + i % 24 : 25 + std::stoll(testing::randomDigits(x, 2, 3)) % 175;
    const int64_t sec = i % 5 == 0 ? 0 : std::stoll(testing::randomDigits(x, 2, 2)) % 60;
    const std::string written = std::to_string(m) + ":" + (sec < 10 ? "0" : "") + std::to_string(sec) +
                                (unit ? std::array<const char*, 3>{" min", " minutes", "\u00a0min"}[static_cast<size_t>(i) % 3] : "");
    const std::string said = counted(m, "minute", "minutes") + (sec ? " et " + counted(sec, "seconde", "secondes") : "");
    for (const auto& [before, after] : std::vector<std::pair<std::string, std::string>>{
             {"Il a couru en ", "."}, {"Son temps (", ") est bon"}, {"", ""}}) {
      tally.check("time", before + written + after, fr::normalize(before + written + after), before + said + after);
    }
  }
  for (int i = 0; i < 40; ++i) {
    const int64_t a = std::stoll(testing::randomDigits(x, 1, 3));
    const int64_t b = i % 3 == 0 ? i % 10 : i % 3 == 1 ? 60 + i % 40 : 100 + std::stoll(testing::randomDigits(x, 3, 5)) % 9900;
    const std::string text = "Victoire " + std::to_string(a) + ":" + std::to_string(b) + ".";
    tally.check("cardinal", text, fr::normalize(text), "Victoire " + cardinal(a) + " à " + cardinal(b) + ".");
  }
  EXPECT_EQ(fr::normalize("à 14:30"), "à quatorze heures trente");

  for (const int64_t n : testing::sampleNumbers(0, 30, 100'000'000, 7)) {
    if (n < 1000) continue;
    for (const char* separator : {" ", "\u00a0", "\u202f"}) {
      const std::string digits = testing::groupedThousands(n, separator);
      for (const auto& [open, close] : std::vector<std::pair<std::string, std::string>>{
               {"", ""}, {"«\u00a0", "\u00a0»"}, {"« ", " »"}, {"(", ")"}}) {
        const std::string text = "Le solde : " + open + "+" + digits + close + ".";
        std::string said = "Le solde : " + open + "plus " + cardinal(n) + close + ".";
        tally.check("sign", text, fr::normalize(text), said);
      }
    }
  }
  // A seat's or a row's number with its letter glued: the number said, the letter kept; the
  // article and the paragraph of a text before their number said in full.
  for (int64_t n = 1; n <= 60; n += 7) {
    for (const char letter : std::string("ABCDEF")) {
      const std::string text = "Votre siège est le " + std::to_string(n) + letter + " ; départ à 13 h 55.";
      tally.check("cardinal", text, fr::normalize(text),
                  "Votre siège est le " + cardinal(n) + " " + letter + " ; départ à treize heures cinquante-cinq.");
    }
    for (const auto& [written, said] : std::vector<std::pair<std::string, std::string>>{
             {"l’art. ", "l’article "}, {"l'art. ", "l'article "}, {"art. ", "article "}, {"al. ", "alinéa "}}) {
      const std::string text = "Voir " + written + std::to_string(n) + " du contrat.";
      tally.check("whitelist", text, fr::normalize(text), "Voir " + said + cardinal(n) + " du contrat.");
    }
  }
  EXPECT_EQ(fr::normalize("C'est de l'art."), "C'est de l'art.");
  for (const char* code : {"1", "7", "44", "49", "352"}) {
    const std::string text = std::string("Appelez le +") + code + "\u00a0555\u00a012\u00a034.";
    tally.check("telephone", text, fr::normalize(text),
                "Appelez le plus " + cardinal(std::stoll(code)) + " cinq cinq cinq douze trente-quatre.");
  }
}

// Marks out of a whole, minutes and seconds written with an apostrophe, a blood pressure after
// "tension", and the units of engines, circuits and laboratories.
TEST(FrenchGrammars, MarksTimesPressuresAndUnits) {
  testing::VariantTally tally("fr");
  const auto plain = [](int64_t v) { return testing::spelledByIcu("fr", v, "%spellout-cardinal-masculine"); };
  for (const auto& [mark, tenths, outOf] : std::vector<std::tuple<int64_t, int64_t, int64_t>>{
           {15, 5, 20}, {12, 75, 20}, {8, 5, 10}, {17, 25, 20}, {3, 5, 5}}) {
    const std::string text = "Elle a eu " + std::to_string(mark) + "," + std::to_string(tenths) + "/" + std::to_string(outOf) + " au contrôle.";
    const std::string said = plain(mark) + " virgule " + plain(tenths);
    tally.check("fraction", text, fr::normalize(text), "Elle a eu " + said + " sur " + plain(outOf) + " au contrôle.");
  }
  for (int64_t m = 2; m <= 59; m += 9) {
    for (const int64_t sec : {5, 14, 30}) {
      const std::string ss = (sec < 10 ? "0" : "") + std::to_string(sec);
      const std::string text = "Passage en " + std::to_string(m) + "'" + ss + ".";
      tally.check("time", text, fr::normalize(text),
                  "Passage en " + plain(m) + " minutes " + (sec < 10 ? "zéro " : "") + plain(sec) + ".");
    }
  }
  for (const auto& [high, low] : std::vector<std::pair<int64_t, int64_t>>{{12, 8}, {13, 9}, {15, 10}}) {
    const std::string text = "Sa tension était de " + std::to_string(high) + "/" + std::to_string(low) + " hier.";
    tally.check("fraction", text, fr::normalize(text), "Sa tension était de " + plain(high) + " sur " + plain(low) + " hier.");
  }
  for (const auto& [written, said] :
       std::vector<std::pair<const char*, const char*>>{{"340 Nm", "trois cent quarante newtons-mètres"},
                                                        {"4,7 kΩ", "quatre virgule sept kiloohms"},
                                                        {"220 Ω", "deux cent vingt ohms"},
                                                        {"2,9 mmol/l", "deux virgule neuf millimoles par litre"},
                                                        {"1,2 mmol/l", "une virgule deux millimole par litre"},
                                                        {"vol. 76", "volume soixante-seize"},
                                                        {"3/4", "trois quarts"},
                                                        {"1/2", "un demi"}}) {
    tally.check("measure", written, fr::normalize(written), said);
  }
  // A water's hardness in French degrees, small "f" (the capital is Fahrenheit's); "Réf." before
  // any number or where the word stands alone.
  for (int64_t n = 1; n <= 60; n += 6) {
    const std::string degrees = plain(n) + (n == 1 ? " degré" : " degrés");
    for (const char* sign : {"°f", "°fH"}) {
      const std::string text = "La dureté atteint " + std::to_string(n) + " " + sign + ".";
      tally.check("measure", text, fr::normalize(text), "La dureté atteint " + degrees + " français.");
    }
    const std::string fahrenheit = "Il fait " + std::to_string(n) + " °F.";
    tally.check("measure", fahrenheit, fr::normalize(fahrenheit), "Il fait " + degrees + " Fahrenheit.");
    const std::string reference = "Réf. " + std::to_string(n * 1013) + ", deux pièces.";
    tally.check("whitelist", reference, fr::normalize(reference), "référence " + plain(n * 1013) + ", deux pièces.");
  }
  EXPECT_EQ(fr::normalize("Voir la réf. du produit."), "Voir la référence du produit.");
}

}  // namespace french_test
}  // namespace
}  // namespace normwright::grammar
