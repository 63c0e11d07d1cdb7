#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "normwright/grammar/grammar_set.h"
#include "normwright/grammar/tests/shape_forms.h"
#include "normwright/grammar/tests/spelled_numbers.h"
#include "normwright/grammar/tests/variant_tally.h"

namespace normwright::grammar {
namespace {
namespace french_codes_test {

const std::vector<std::string> kDigits = {"zéro", "un", "deux", "trois", "quatre", "cinq", "six", "sept", "huit", "neuf"};

std::string cardinal(int v) { return testing::spelledByIcu("fr", v, "%spellout-cardinal-masculine"); }
std::string feminine(int v) { return testing::spelledByIcu("fr", v, "%spellout-cardinal-feminine"); }
std::string counted(int v, const char* one, const char* many) { return feminine(v) + " " + (v <= 1 ? one : many); }
std::string capital(testing::CasePicker& pick) { return std::string(1, static_cast<char>('A' + pick(0, 25))); }
std::string digits(testing::CasePicker& pick, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += static_cast<char>('0' + pick(0, 9));
  return out;
}
// Every character of a code said: capitals as written, digits by their words, a space between.
std::string spelled(const std::string& code) {
  std::string out;
  for (const char c : code) {
    if (c == '-' || c == ' ') continue;
    out += (out.empty() ? "" : " ") + (c >= '0' && c <= '9' ? kDigits[static_cast<size_t>(c - '0')] : std::string(1, c));
  }
  return out;
}
// Two digits leading a glued code before its first capital are said as a number ("19K..." dix-neuf K).
std::string gluedSaid(const std::string& code) {
  if (code.size() > 2 && code[0] >= '1' && code[0] <= '9' && code[1] >= '0' && code[1] <= '9' && code[2] >= 'A' && code[2] <= 'Z')
    return cardinal(std::stoi(code.substr(0, 2))) + " " + spelled(code.substr(2));
  return spelled(code);
}
std::string sequence(const std::string& written) { return written[0] == '0' ? spelled(written) : cardinal(std::stoi(written)); }

// Numbers that name a thing are read as codes, after their words and by their shape alone:
// capitals glued to five digits or more are spelled character by character, groups of capitals
// and digits joined by hyphens say their digits one by one, a number and its sequence after a
// slash are said with "barre" after a word of files and cases, and so is a year before a
// sequence that begins with zero; an account number is spelled whole. Beside them what keeps its
// reading: ranges, fractions, dates, school years, names with a number.
TEST(FrenchGrammars, IdentifiersAreReadAsCodes) {
  testing::VariantTally tally("fr");
  testing::CasePicker pick{47};
  const std::vector<std::pair<std::string, std::string>> places = {{"Votre numéro de suivi est le ", "."},
                                                                   {"Le contrat ", " expire demain."},
                                                                   {"(", ")"},
                                                                   {"Code : ", ", confirmé."},
                                                                   {"", ""}};
  for (int i = 0; i < 40; ++i) {
    const auto& [before, after] = places[static_cast<size_t>(i) % places.size()];
    std::string glued;
    switch (i % 4) {
      case 0: glued = capital(pick) + capital(pick) + digits(pick, pick(5, 12)); break;
      case 1: glued = digits(pick, pick(1, 3)) + capital(pick) + digits(pick, pick(5, 9)); break;
      case 2: glued = capital(pick) + capital(pick) + digits(pick, 9) + capital(pick) + capital(pick); break;
      default: glued = capital(pick) + digits(pick, pick(2, 4)) + capital(pick) + digits(pick, pick(3, 7)); break;
    }
    tally.check("code", before + glued + after, fr::normalize(before + glued + after), before + gluedSaid(glued) + after);
    const std::string letters = capital(pick) + (i % 3 ? capital(pick) : "");
    std::string dashed = letters + "-" + digits(pick, pick(2, 5)) + "-" + digits(pick, pick(2, 5));
    std::string said = letters + " " + spelled(dashed.substr(letters.size()));
    if (i % 5 == 0) {
      const std::string end = capital(pick) + capital(pick);
      dashed += "-" + end;
      said += " " + end;
    }
    tally.check("code", before + dashed + after, fr::normalize(before + dashed + after), before + said + after);
  }
  const std::vector<std::string> clues = {"Dossier ", "L’affaire est enregistrée sous le numéro ", "Contrat n° ",
                                          "La demande n° ", "Facture "};
  for (int i = 0; i < 30; ++i) {
    const std::string& clue = clues[static_cast<size_t>(i) % clues.size()];
    const int number = pick(1, 9999);
    const std::string after = i % 3 == 0 ? std::to_string(pick(1990, 2030)) : i % 3 == 1 ? "0" + digits(pick, pick(2, 5))
                                                                                          : std::to_string(pick(10, 99));
    const std::string series = i % 4 == 0 ? capital(pick) + "-" : "";
    const std::string text = clue + series + std::to_string(number) + "/" + after + " reste ouvert.";
    std::string want = clue;
    if (const auto at = want.find("n°"); at != std::string::npos) want.replace(at, std::string("n°").size(), "numéro");
    want += (series.empty() ? "" : series.substr(0, 1) + " ") + cardinal(number) + " barre " + sequence(after) + " reste ouvert.";
    tally.check("code", text, fr::normalize(text), want);
  }
  for (int i = 0; i < 12; ++i) {
    const int year = pick(1990, 2030);
    const std::string seq = "0" + digits(pick, pick(2, 5));
    const std::string text = "Voir " + std::to_string(year) + "/" + seq + ".";
    tally.check("code", text, fr::normalize(text), "Voir " + cardinal(year) + " barre " + spelled(seq) + ".");
  }
  // A standard's number after its body's name: the number and its parts (a part smaller than the
  // number), and the year after a colon, each said as a number. A range after the body goes up and
  // stays a range.
  for (int i = 0; i < 30; ++i) {
    const testing::ShapeForm standard = testing::standardNumberForm(pick, i);
    const std::string text = "Selon la " + standard.written + ", vu.";
    tally.check("standard", text, fr::normalize(text), "Selon la " + testing::sayParts(standard, cardinal) + ", vu.");
    const int from = pick(100, 800), to = from + pick(1, 3000);
    const std::string range = "ISO " + std::to_string(from) + "-" + std::to_string(to);
    tally.check("kept", "De " + range + ".", fr::normalize("De " + range + "."), "De ISO " + cardinal(from) + " à " + cardinal(to) + ".");
  }
  for (int i = 0; i < 6; ++i) {
    std::string iban = capital(pick) + capital(pick) + digits(pick, 2);
    for (int g = 0; g < 5; ++g) iban += " " + digits(pick, 4);
    tally.check("code", "IBAN : " + iban, fr::normalize("IBAN : " + iban), "IBAN : " + spelled(iban));
  }
  for (const auto& [written, said] : std::vector<std::pair<std::string, std::string>>{
           {"De 5-10 heures.", "De cinq à dix heures."},
           {"Prenez 3/4 du total.", "Prenez trois quarts du total."},
           {"Il expire le 15/07/2029.", "Il expire le quinze juillet deux mille vingt-neuf."},
           {"Le COVID-19 revient.", "Le COVID dix-neuf revient."},
           {"Le numéro 12 gagne.", "Le numéro douze gagne."},
           {"Ils ont gagné 2:1.", "Ils ont gagné deux à un."}}) {
    tally.check("kept", written, fr::normalize(written), said);
  }
}

// Degrees of an angle after a word of slopes, headings and weather, and coordinates anywhere;
// a half after its noun; one part of a unit; ratios after a word of dilutions and scales. A degree sign alone stays an
// ordinal, a time a time.
TEST(FrenchGrammars, DegreesHalvesAndRatios) {
  testing::VariantTally tally("fr");
  testing::CasePicker pick{53};
  const std::vector<std::string> clues = {"La toiture a une pente de ", "Un angle de ", "La température maximale est de ",
                                          "Une inclinaison de ", "Le thermomètre affiche "};
  for (int i = 0; i < 30; ++i) {
    const std::string& clue = clues[static_cast<size_t>(i) % clues.size()];
    const int value = i == 0 ? 1 : pick(0, 360);
    const std::string text = clue + std::to_string(value) + "°" + (i % 2 ? "." : " aujourd’hui.");
    tally.check("degrees", text, fr::normalize(text),
                clue + cardinal(value) + (value <= 1 ? " degré" : " degrés") + (i % 2 ? "." : " aujourd’hui."));
    const int d = pick(0, 89), m = pick(0, 59), s = pick(0, 59);
    const char* directions[][2] = {{"N", "nord"}, {"S", "sud"}, {"E", "est"}, {"O", "ouest"}};
    const auto& dir = directions[i % 4];
    const bool withSeconds = i % 3 == 0;
    const std::string coordinate = std::to_string(d) + "°" + std::to_string(m) + "′" +
                                   (withSeconds ? std::to_string(s) + "″" : "") + " " + dir[0];
    tally.check("degrees", "Il se situe à " + coordinate + ".", fr::normalize("Il se situe à " + coordinate + "."),
                "Il se situe à " + cardinal(d) + (d <= 1 ? " degré " : " degrés ") + counted(m, "minute", "minutes") +
                    (withSeconds ? " " + counted(s, "seconde", "secondes") : "") + " " + dir[1] + ".");
    const int count = pick(2, 30);
    const bool feminineNoun = i % 2 == 0;
    const std::string noun = feminineNoun ? "heures" : "ans";
    tally.check("half", "Il a " + std::to_string(count) + " " + noun + " ½ et plus.",
                fr::normalize("Il a " + std::to_string(count) + " " + noun + " ½ et plus."),
                "Il a " + (feminineNoun ? feminine(count) : cardinal(count)) + " " + noun +
                    (feminineNoun ? " et demie et plus." : " et demi et plus."));
    // One part of a unit: "1/1000 s" un millième de seconde, the fraction said as it is alone.
    const int parts = i % 3 ? pick(10, 9999) : pick(1, 9) * 1000;
    const char* units[][2] = {{"s", "de seconde"}, {"l", "de litre"}, {"h", "d'heure"}};
    const auto& unit = units[i % 3];
    tally.check("fraction", "Réglez sur 1/" + std::to_string(parts) + " " + unit[0] + ".",
                fr::normalize("Réglez sur 1/" + std::to_string(parts) + " " + unit[0] + "."),
                "Réglez sur " + fr::normalize("1/" + std::to_string(parts)) + " " + unit[1] + ".");
    const int part = pick(2, 200);
    tally.check("ratio", "Une dilution au 1:" + std::to_string(part) + ".",
                fr::normalize("Une dilution au 1:" + std::to_string(part) + "."), "Une dilution au un à " + cardinal(part) + ".");
  }
  for (const auto& [written, said] : std::vector<std::pair<std::string, std::string>>{
           {"6°", "sixième"},
           {"Il faut ½ heure.", "Il faut une demi-heure."},
           {"Rendez-vous à 14:05.", "Rendez-vous à quatorze heures cinq."},
           {"Un écran 16:9.", "Un écran seize à neuf."}}) {
    tally.check("kept", written, fr::normalize(written), said);
  }
}

// Two designations of capitals glued to a number joined by a hyphen ("L4-L5", "SP95-E10"): each
// said as alone, the hyphen not; a designation with a plain number after its hyphen ("A350-900") and
// a name before one ("COVID-19") keep their readings.
TEST(FrenchGrammars, JoinedDesignations) {
  testing::CasePicker pick{91};
  // The engine writes "vingt et un" with spaces, as before the spelling reform.
  const auto said = [](int v) {
    std::string out = cardinal(v);
    for (size_t at; (at = out.find("-et-")) != std::string::npos;) out.replace(at, 4, " et ");
    return out;
  };
  for (int i = 0; i < 40; ++i) {
    const testing::ShapeForm f = testing::joinedDesignationForm(pick, i);
    EXPECT_EQ(fr::normalize("Les vertèbres " + f.written + " sont touchées."),
              "Les vertèbres " + testing::sayParts(f, said) + " sont touchées.")
        << f.written;
  }
  EXPECT_EQ(fr::normalize("COVID-19"), "COVID " + cardinal(19));
  EXPECT_EQ(fr::normalize("A350-900"), "A " + cardinal(350) + " " + cardinal(900));
}

// A model's name, capitals, a hyphen and a number with its zero in front ("MT-07"), has its digits
// said one by one, as a zero-led number glued to capitals has; without the zero the number is said
// whole ("XSR-700"), as "COVID-19" is.
TEST(FrenchGrammars, ModelNamesWithAHyphen) {
  testing::VariantTally tally("fr");
  testing::CasePicker pick{2608};
  const std::vector<std::pair<std::string, std::string>> places = {{"La ", " pèse peu."},
                                                                   {"J'ai acheté une ", "."},
                                                                   {"", " en promotion"},
                                                                   {"Modèle : ", " ; coloris rouge."},
                                                                   {"Vends ma ", ", comme neuve."}};
  for (int i = 0; i < 40; ++i) {
    const auto& [before, after] = places[static_cast<size_t>(i) % places.size()];
    const testing::KindCase c = testing::modelName(pick, i, before, after, cardinal, cardinal);
    tally.check(c.kind, c.written, fr::normalize(c.written), c.said);
  }
}

// A code of a word in capitals and a number ("SURF15", "CUISINE-7Q4") keeps the word and says the
// number, or each character of a group after the hyphen, in any place of a sentence; the names with a
// hyphen and a number ("COVID-19", "PROMO-2024") and words in capitals alone keep their readings.
TEST(FrenchGrammars, CodesOfAWordAndANumber) {
  testing::VariantTally tally("fr");
  testing::CasePicker pick{2907};
  const auto said = [](int v) {
    std::string out = cardinal(v);
    for (size_t at; (at = out.find("-et-")) != std::string::npos;) out.replace(at, 4, " et ");
    return out;
  };
  const std::vector<std::pair<std::string, std::string>> places = {{"Avec le code ", ", vous avez 15 % de réduction."},
                                                                   {"Code promo : ", "."},
                                                                   {"", " jusqu'à dimanche"},
                                                                   {"(", ")"},
                                                                   {"Entrez ", " à la caisse ; merci."}};
  for (int i = 0; i < 40; ++i) {
    const auto& [before, after] = places[static_cast<size_t>(i) % places.size()];
    testing::KindCase c = testing::wordCode(
        pick, i, before, after, [](int d) { return kDigits[static_cast<size_t>(d)]; }, said);
    const size_t percent = c.said.find("15 % de");
    if (percent != std::string::npos) c.said.replace(percent, 7, "quinze pour cent de");
    tally.check(c.kind, c.written, fr::normalize(c.written), c.said);
  }
  for (const auto& [written, spoken] :
       std::vector<std::pair<std::string, std::string>>{{"COVID-19", "COVID dix-neuf"},
                                                        {"code PROMO-2024.", "code PROMO deux mille vingt-quatre."},
                                                        {"Le MP3 et la TNT.", "Le MP trois et la TNT."},
                                                        {"SOLDES JUSQU'AU 12 MAI", "SOLDES JUSQU'AU douze mai"}}) {
    EXPECT_EQ(fr::normalize(written), spoken) << written;
  }
}

// After "code" four to eight digits are the code's, said one by one: right after it, after "de",
// "d'accès", "est", or a few words and a colon or "est"; a postal code, a year and a count a verb
// stands before keep their readings.
TEST(FrenchGrammars, DigitsOfACode) {
  testing::CasePicker pick{2909};
  const std::vector<std::pair<std::string, std::string>> frames = {
      {"Code de retrait pour la consigne : ", ", valable trois jours."},
      {"Le code d'accès est ", "."},
      {"Votre code PIN ", " ne doit pas être partagé"},
      {"le digicode de l'immeuble est ", " ; merci"},
      {"Code : ", ""},
      {"Le code du portail sera ", " demain."},
      {"(code ", ")"}};
  for (int i = 0; i < 28; ++i) {
    const auto& [before, after] = frames[static_cast<size_t>(i) % frames.size()];
    const std::string code = testing::accessCode(pick);
    EXPECT_EQ(fr::normalize(before + code + after), before + spelled(code) + after) << code;
  }
  for (const auto& [written, spoken] : std::vector<std::pair<std::string, std::string>>{
           {"Le code du travail 2024.", "Le code du travail deux mille vingt-quatre."},
           {"Le code compte 12000 articles.", "Le code compte douze mille articles."},
           {"code 42", "code quarante-deux"}}) {
    EXPECT_EQ(fr::normalize(written), spoken) << written;
  }
  EXPECT_EQ(fr::normalize("code postal 75011"), "code postal soixante-quinze mille onze");
}

// After an aircraft's maker a model's number and its series joined by a hyphen are two numbers
// ("Boeing 737-800"), capitals after the series kept; the same numbers after another word are a
// range.
TEST(FrenchGrammars, AircraftSeries) {
  testing::VariantTally tally("fr");
  testing::CasePicker pick{2614};
  for (int i = 0; i < 24; ++i) {
    const testing::KindCase c = testing::aircraftSeries(pick, i, "Il vole sur un ", " ce jour.", cardinal);
    tally.check(c.kind, c.written, fr::normalize(c.written), c.said);
  }
  EXPECT_EQ(fr::normalize("Il reste 120-150 places."), "Il reste cent vingt à cent cinquante places.");
}

// Codes by their shape alone: capitals before a number with its zero in front ("E05"), a customs
// tariff's heading and its pairs ("1806 32 10"), a colour of the RAL chart: every digit said.
// Beside them a capital before a number without the zero, thousands in groups of three and
// telephone numbers in pairs keep their readings.
TEST(FrenchGrammars, CodesOfErrorsTariffsAndColours) {
  testing::VariantTally tally("fr");
  testing::CasePicker pick{2104};
  const auto said = [](int v) {
    std::string out = cardinal(v);
    for (size_t at; (at = out.find("-et-")) != std::string::npos;) out.replace(at, 4, " et ");
    return out;
  };
  for (int i = 0; i < 40; ++i) {
    const std::vector<std::pair<std::string, std::string>> frames = {
        {"Erreur ", ", filtre."}, {"Position ", " du tarif."}, {"Laqué RAL ", " mat."}};
    for (const auto& c : testing::characterCodes(pick, i, frames, cardinal)) {
      tally.check(c.kind, c.written, fr::normalize(c.written), c.said);
    }
    const int gate = pick(1, 99);
    tally.check("kept", "Porte K" + std::to_string(gate) + ".", fr::normalize("Porte K" + std::to_string(gate) + "."),
                "Porte K " + said(gate) + ".");
  }
  for (const auto& [written, want] : std::vector<std::pair<std::string, std::string>>{
           {"Ils sont 12 345.", "Ils sont douze mille trois cent quarante-cinq."},
           {"Appelez le 01 23 45 67 89.", "Appelez le zéro un vingt-trois quarante-cinq soixante-sept quatre-vingt-neuf."}}) {
    tally.check("kept", written, fr::normalize(written), want);
  }
}
// A run of thirteen digits or more without a separator is an identifier's (a microchip, an IMEI,
// a barcode, a card), said digit by digit after any word and at the text's start; after a word
// naming a code (a serial, an order, a file) so is a run of seven digits or more. Beside it what
// keeps its reading: twelve digits or fewer elsewhere, shorter numbers after those words and
// amounts grouped by thousands.
TEST(FrenchGrammars, LongDigitRunsAreIdentifiers) {
  testing::VariantTally tally("fr");
  testing::CasePicker pick{1315};
  const std::vector<std::pair<std::string, std::string>> frames = {
      {"Numéro de puce : ", ", à vérifier."},    {"", " est le numéro."},     {"IMEI ", ""},
      {"Le code EAN ", " figure sur la boîte."}, {"La carte ", " a expiré."}, {"Scannez le ", "."}};
  for (int i = 0; i < 60; ++i) {
    const auto& [before, behind] = frames[static_cast<size_t>(i) % frames.size()];
    const std::string run = std::to_string(pick(1, 9)) + digits(pick, pick(12, 18));
    tally.check("spelled", before + run + behind, fr::normalize(before + run + behind), before + spelled(run) + behind);
  }
  for (int i = 0; i < 20; ++i) {
    // No round hundred nor eighty before a scale word, where the reference drops their "s".
    const auto group = [&] { return static_cast<int64_t>(pick(0, 9) * 100 + pick(1, 79)); };
    const int64_t v = group() * 1000000000 + group() * 1000000 + pick(0, 999999);
    std::string said = testing::spelledByIcu("fr", v, "%spellout-cardinal-masculine");
    for (size_t at; (at = said.find("-et-")) != std::string::npos;) said.replace(at, 4, " et ");
    tally.check("kept", "Il y a " + std::to_string(v) + " habitants.",
                fr::normalize("Il y a " + std::to_string(v) + " habitants."), "Il y a " + said + " habitants.");
  }
  const std::vector<std::pair<std::string, std::string>> named = {{"Vends Gibson, n° de série ", ", à débattre."},
                                                                  {"Le numéro de commande ", " est prêt."},
                                                                  {"Votre dossier n° ", " est clos."},
                                                                  {"Réf. ", ""},
                                                                  {"Facture ", " payée."},
                                                                  {"Contrat : ", " ; signé."}};
  for (int i = 0; i < 36; ++i) {
    const auto& [before, behind] = named[static_cast<size_t>(i) % named.size()];
    const std::string run = std::to_string(pick(1, 9)) + digits(pick, pick(6, 11));
    const std::string written = before + run + behind;
    std::string want = before + spelled(run) + behind;
    for (const auto& [abbreviation, word] : {std::pair{"n°", "numéro"}, std::pair{"Réf.", "Référence"}}) {
      if (const size_t at = want.find(abbreviation); at != std::string::npos)
        want.replace(at, std::string(abbreviation).size(), word);
    }
    tally.check("after a code's word", written, fr::normalize(written), want);
  }
  for (const auto& [written, want] : std::vector<std::pair<std::string, std::string>>{
           {"Le lot 2318 est prêt.", "Le lot deux mille trois cent dix-huit est prêt."},
           {"Contrat numéro 123456 signé.",
            "Contrat numéro cent vingt-trois mille quatre cent cinquante-six signé."}}) {
    tally.check("kept", written, fr::normalize(written), want);
  }
  tally.check("kept", "Un budget de 1 000 000 000 000 de dollars.",
              fr::normalize("Un budget de 1 000 000 000 000 de dollars."), "Un budget d'un billion de dollars.");
}

// Copies of a print run or a lot, "ex." after a number; "ex" that begins a word stays a word.
TEST(FrenchGrammars, CopiesAfterANumber) {
  testing::CasePicker pick{2105};
  for (int i = 0; i < 30; ++i) {
    const int v = pick(2, 5000);
    std::string count = cardinal(v);
    for (size_t at; (at = count.find("-et-")) != std::string::npos;) count.replace(at, 4, " et ");
    EXPECT_EQ(fr::normalize("Tirage de " + std::to_string(v) + " ex. pour le salon."),
              "Tirage de " + count + " exemplaires pour le salon.")
        << v;
  }
  EXPECT_EQ(fr::normalize("Tirage de 1 ex. pour le salon."), "Tirage d'un exemplaire pour le salon.");
  EXPECT_EQ(fr::normalize("Les 3 ex-champions et 5 exemples."), "Les trois ex-champions et cinq exemples.");
}

// Digits with capitals glued after them are a reference's or a model's: the capitals spelled, the
// digits said whole up to four or round, one by one beyond. Beside them what keeps its reading: a
// unit's letters glued to their number, a seat's one capital.
TEST(FrenchGrammars, DigitsWithCapitalsAfterThem) {
  testing::VariantTally tally("fr");
  testing::CasePicker pick{2719};
  const std::vector<std::pair<std::string, std::string>> frames = {{"La montre, réf. ", ", revient de l'atelier."},
                                                                   {"", " est le modèle voulu."},
                                                                   {"Commandez la pièce (", ")."},
                                                                   {"Le lot porte le code ", "."},
                                                                   {"Avec le ", " vous avez la garantie."}};
  for (int i = 0; i < 80; ++i) {
    auto c = testing::digitsThenCapitals(
        pick, i, frames, [](int d) { return kDigits[static_cast<size_t>(d)]; }, cardinal);
    // The abbreviation before it is said whole.
    if (const size_t at = c.said.find("réf. "); at != std::string::npos) c.said.replace(at, 6, "référence ");
    tally.check(c.kind, c.written, fr::normalize(c.written), c.said);
  }
  for (const auto& [written, said] :
       std::vector<std::pair<std::string, std::string>>{{"Une centrale de 100MW.", "Une centrale de cent mégawatts."},
                                                        {"Siège 23C.", "Siège vingt-trois C."},
                                                        {"Le modèle 350Z.", "Le modèle trois cent cinquante Z."}}) {
    tally.check("kept", written, fr::normalize(written), said);
  }
}

// A prefix of capitals, a hyphen and a part of five digits or more, or of capitals glued to three or more,
// is a file's or a booking's code ("PAR-AF48213"): the capitals kept, the digits said one by one,
// never a currency's amount below zero ("MAD" is also a currency's code) nor a large number.
// Beside it what keeps its reading: a name with a short number, an amount in a currency's code.
TEST(FrenchGrammars, CodesWithAPrefixOfCapitals) {
  testing::VariantTally tally("fr");
  testing::CasePicker pick{2212};
  for (const auto& c : testing::prefixedCodes(
           pick, {{"Votre dossier est ", "."}, {"Référence : ", ", merci."}, {"", " est prêt."}, {"Réservation ", "."}},
           {"MAD", "EUR", "USD", "CHF"}, cardinal)) {
    tally.check(c.kind, c.written, fr::normalize(c.written), c.said);
  }
  for (const auto& [written, want] : std::vector<std::pair<std::string, std::string>>{
           {"Un F-16 et un A-380.", "Un F seize et un A trois cent quatre-vingts."},
           {"Il a payé 4500 CHF hier.", "Il a payé quatre mille cinq cents francs suisses hier."},
           {"Aller MAD-BCN demain.", "Aller MAD-BCN demain."}}) {
    tally.check("kept", written, fr::normalize(written), want);
  }
}

// A North American number ("1 866 356-2233", "(514) 555-1234", "418.692.0505") is said digit by
// digit in any of its layouts; a rising pair without an area code before it stays a range, and
// numbers grouped by thousands stay numbers.
TEST(FrenchGrammars, NorthAmericanNumbers) {
  testing::CasePicker pick{1866};
  const std::vector<std::pair<std::string, std::string>> places = {
      {"Info au ", "."}, {"Appelez le ", " pour réserver."}, {"Sans frais : ", ", poste 12."}, {"", ""}};
  for (int i = 0; i < 48; ++i) {
    const std::string area = std::to_string(pick(2, 9)) + digits(pick, 2),
                      exchange = std::to_string(pick(2, 9)) + digits(pick, 2);
    const std::string line = digits(pick, 4);
    const std::vector<std::string> layouts = {
        "1 " + area + " " + exchange + "-" + line, area + " " + exchange + "-" + line,
        "(" + area + ") " + exchange + "-" + line, "1-" + area + "-" + exchange + "-" + line,
        area + "." + exchange + "." + line,        area + " " + exchange + " " + line};
    const std::string& written = layouts[static_cast<size_t>(i) % layouts.size()];
    const auto& [before, after] = places[static_cast<size_t>(i / 6) % places.size()];
    const std::string said = spelled((written[0] == '1' ? "1" : "") + area + exchange + line);
    const std::string tail = after == ", poste 12." ? ", poste douze." : after;
    EXPECT_EQ(fr::normalize(before + written + after), before + said + tail) << written;
  }
  EXPECT_EQ(fr::normalize("Il a couru 356-2233 mètres."),
            "Il a couru trois cent cinquante-six à deux mille deux cent trente-trois mètres.");
  EXPECT_EQ(fr::normalize("Entre 1 200 et 1 500 personnes."), "Entre mille deux cents et mille cinq cents personnes.");
  EXPECT_EQ(fr::normalize("Appelez le 04 75 32 18 96."),
            "Appelez le zéro quatre soixante-quinze trente-deux dix-huit quatre-vingt-seize.");
}

// Keys pressed on a telephone ("4527#", "*123#", "*#06#") are said key by key, the star and the
// number sign by their names; a number after a number sign alone ("#12") stays a number.
TEST(FrenchGrammars, KeypadKeys) {
  testing::CasePicker pick{4527};
  const std::vector<std::pair<std::string, std::string>> places = {
      {"Tapez ", " pour valider."}, {"Le code est ", " ; gardez-le."}, {"(", ")"}, {"", ""}};
  for (const auto& [written, said] : testing::keypadCases(pick, 32, kDigits, "étoile", "dièse", places))
    EXPECT_EQ(fr::normalize(written), said) << written;
  EXPECT_EQ(fr::normalize("Le #3 est ici."), "Le numéro trois est ici.");
}

// A reference of groups of digits with capitals between them ("2025-FT-0193"), or after a year and
// a group of digits ("2025-0193-AB"), is no range: its hyphens go unsaid, a year leading it is said
// as a number, other groups of digits one by one, the capitals kept. Spans of plain numbers, plates
// and a code led by capitals keep their readings.
TEST(FrenchGrammars, ReferencesWithCapitalsAmidDigitGroups) {
  testing::CasePicker pick{2025};
  // Where it stands, written and said before it, and after it.
  const std::vector<std::array<std::string, 3>> places = {
      {"Réclamez avec la facture (réf. ", "Réclamez avec la facture (référence ", ")."},
      {"Le dossier ", "Le dossier ", " est clos."},
      {"commande n° ", "commande numéro ", " envoyée"},
      {"", "", ""}};
  const std::vector<testing::KindCase> cases = testing::capitalsAmidDigitGroups(pick, cardinal, spelled);
  for (size_t i = 0; i < cases.size(); ++i) {
    const auto& [before, saidBefore, after] = places[(i / 4) % places.size()];
    EXPECT_EQ(fr::normalize(before + cases[i].written + after), saidBefore + cases[i].said + after) << cases[i].written;
  }
  for (const auto& [written, said] :
       std::vector<std::pair<std::string, std::string>>{{"Comptez 3-4 semaines.", "Comptez trois à quatre semaines."},
                                                        {"Ouvert de 8-10 h.", "Ouvert de huit à dix heures."},
                                                        {"de 2020-2025", "de deux mille vingt à deux mille vingt-cinq"},
                                                        {"immatriculée AB-123-CD", "immatriculée AB un deux trois CD"},
                                                        {"HX-4471-209", "HX quatre quatre sept un deux zéro neuf"}})
    EXPECT_EQ(fr::normalize(written), said) << written;
}

// An appliance's energy class says each plus ("A++" A plus plus), before a mark or a word; the
// language's name "C++" and a telephone's "+33" keep their readings.
TEST(FrenchGrammars, EnergyClasses) {
  const std::vector<std::pair<std::string, std::string>> classes = {
      {"A+", "A plus"}, {"A++", "A plus plus"}, {"A+++", "A plus plus plus"}, {"B+", "B plus"}};
  const std::vector<std::pair<std::string, std::string>> places = {
      {"classe énergétique ", "."}, {"Frigo ", " à vendre."}, {"(", ")"}, {"classe ", ", top"}, {"", ""}};
  for (const auto& [written, said] : classes) {
    for (const auto& [before, after] : places)
      EXPECT_EQ(fr::normalize(before + written + after), before + said + after) << written;
  }
  EXPECT_EQ(fr::normalize("classe A++ : top"), "classe A plus plus : top");
  EXPECT_EQ(fr::normalize("programme en C++"), "programme en C++");
  EXPECT_EQ(fr::normalize("appelez le +33 6 12 34 56 78"),
            "appelez le plus trente-trois six douze trente-quatre cinquante-six soixante-dix-huit");
}

}  // namespace french_codes_test
}  // namespace
}  // namespace normwright::grammar
