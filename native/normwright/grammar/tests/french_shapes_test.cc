#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "normwright/grammar/grammar_set.h"
#include "normwright/grammar/tests/shape_forms.h"
#include "normwright/grammar/tests/spelled_numbers.h"
#include "normwright/grammar/tests/variant_tally.h"

namespace normwright::grammar {
namespace {
namespace french_shapes_test {

const std::vector<std::string> kDigits = {"zéro", "un", "deux", "trois", "quatre", "cinq", "six", "sept", "huit", "neuf"};
const std::vector<std::string> kMonths = {"janvier", "février", "mars",      "avril",   "mai",      "juin",
                                          "juillet", "août",    "septembre", "octobre", "novembre", "décembre"};

std::string words(int v) { return testing::spelledByIcu("fr", v, "%spellout-cardinal-masculine"); }
// The parts of a shape said in order: numbers by their words, letters as written.
std::string said(const testing::ShapeForm& f) { return testing::sayParts(f, words); }
std::string spelled(const std::string& digits) {
  std::string out;
  for (const char c : digits) {
    if (c >= '0' && c <= '9') out += (out.empty() ? "" : " ") + kDigits[static_cast<size_t>(c - '0')];
  }
  return out;
}

// Numbers in the shape of a size or a grade are read by their shape, in every place of a sentence:
// oil grades, tyre sizes (a car's, a bicycle's), apertures, fertiliser grades (alone where no date fits, any after
// their word), glued sums, months with their year, degrees with decimals, kilometre points, call numbers after their
// word, long identifiers in spaced groups, headings after a word of wind or course and a knitted rib's stitches. Beside
// them what keeps its reading: ranges, fractions, dates, times, ordinals with a degree sign, versions.
TEST(FrenchGrammars, NumbersInTheShapeOfAThing) {
  testing::VariantTally tally("fr");
  testing::CasePicker pick{1207}, bicycle{700};
  const std::vector<std::pair<std::string, std::string>> places = {
      {"Prenez ", " toujours."}, {"(", ")"}, {"Acheté : ", ", prêt."}, {"", ""}, {"Selon la fiche, ", "."}};
  const auto check = [&](const char* cls, int i, const std::string& written, const std::string& want) {
    const auto& [before, after] = places[static_cast<size_t>(i) % places.size()];
    tally.check(cls, before + written + after, fr::normalize(before + written + after), before + want + after);
  };
  for (int i = 0; i < 25; ++i) {
    const testing::ShapeForm oil = testing::oilGradeForm(pick), tyre = testing::tyreSizeForm(pick),
                             grade = testing::gradeForm(pick), anyGrade = testing::anyGradeForm(pick),
                             plus = testing::gluedPlusForm(pick);
    check("oil", i, oil.written, said(oil));
    check("tyre", i, tyre.written, said(tyre));
    const testing::ShapeForm bike = testing::bicycleTyreForm(bicycle);
    check("bicycle", i, bike.written,
          words(std::stoi(bike.said[0])) + " par " + words(std::stoi(bike.said[1])) + " " + bike.said[2]);
    check("grade", i, grade.written, said(grade));
    check("grade", i, (i % 2 ? "NPK " : "engrais ") + anyGrade.written, (i % 2 ? "NPK " : "engrais ") + said(anyGrade));
    const auto& [a, b] = std::pair(plus.said[0], plus.said[1]);
    check("plus", i, plus.written, words(std::stoi(a)) + " plus " + words(std::stoi(b)));
    const int whole = pick(1, 22), tenth = pick(0, 9);
    const bool decimal = i % 3 != 0;
    check("aperture", i, "f/" + std::to_string(whole) + (decimal ? std::string(i % 2 ? "." : ",") + std::to_string(tenth) : ""),
          "f " + words(whole) + (decimal ? " virgule " + words(tenth) : ""));
    const int month = pick(1, 12), year = pick(1990, 2040);
    check("month", i, (month < 10 ? "0" : "") + std::to_string(month) + "/" + std::to_string(year),
          kMonths[static_cast<size_t>(month - 1)] + " " + words(year));
    const int degrees = pick(0, 179);
    const std::string decimals = std::to_string(pick(1, 9)) + testing::randomDigits(pick.x, 0, 4);
    const char* directions[][2] = {{"N", "nord"}, {"S", "sud"}, {"E", "est"}, {"O", "ouest"}};
    const auto& dir = directions[i % 4];
    check("degrees", i, std::to_string(degrees) + "," + decimals + "°" + (i % 2 ? " " : "") + dir[0],
          words(degrees) + " virgule " + spelled(decimals) + " degrés " + dir[1]);
    const int km = pick(1, 999), tenthKm = pick(1, 9);
    check("km", i, "km " + std::to_string(km) + (i % 2 ? "," + std::to_string(tenthKm) : ""),
          "kilomètre " + words(km) + (i % 2 ? " virgule " + words(tenthKm) : ""));
    // A call number: a class and its parts, joined by hyphens or points.
    const int shelf = pick(1, 999), part = pick(1, 999);
    const bool dot = i % 3 != 0;
    tally.check("call", "Sa cote est " + std::to_string(shelf) + (dot ? "." : "-") + std::to_string(part) + " HUG.",
                fr::normalize("Sa cote est " + std::to_string(shelf) + (dot ? "." : "-") + std::to_string(part) + " HUG."),
                "Sa cote est " + words(shelf) + (dot ? " point " : " tiret ") + words(part) + " HUG.");
    // An identifier in spaced groups of three after the word that names it.
    std::string id = std::to_string(pick(1, 999));
    for (int g = 0, groups = pick(4, 5); g < groups; ++g) id += " " + testing::randomDigits(pick.x, 3, 3);
    tally.check("identifier", "Son numéro d’identification est le " + id + ".",
                fr::normalize("Son numéro d’identification est le " + id + "."),
                "Son numéro d’identification est le " + spelled(id) + ".");
    const int value = pick(2, 360);
    const char* clue = i % 3 == 0 ? "Vent " : i % 3 == 1 ? "Nous tenons le cap " : "L’azimut est de ";
    tally.check("heading", clue + std::to_string(value) + "°.", fr::normalize(clue + std::to_string(value) + "°."),
                std::string(clue) + words(value) + " degrés.");
    const int rib = pick(1, 4);
    tally.check("rib", "Tricoter en côtes " + std::to_string(rib) + "/" + std::to_string(rib) + ".",
                fr::normalize("Tricoter en côtes " + std::to_string(rib) + "/" + std::to_string(rib) + "."),
                "Tricoter en côtes " + words(rib) + " " + words(rib) + ".");
  }
  for (const auto& [written, want] : std::vector<std::pair<std::string, std::string>>{
           {"La revue a pour ISSN 0035-2764.", "La revue a pour ISSN zéro zéro trois cinq deux sept six quatre."},
           {"Du 5-10 mai.", "Du cinq au dix mai."},
           {"Prenez 3/4 du total.", "Prenez trois quarts du total."},
           {"Il arrive le 15/07/2029.", "Il arrive le quinze juillet deux mille vingt-neuf."},
           {"Rendez-vous à 14:05.", "Rendez-vous à quatorze heures cinq."},
           {"Pèse 5 kg et mesure 2 m.", "Pèse cinq kilogrammes et mesure deux mètres."},
           {"Une affiche 120x80cm.", "Une affiche cent vingt par quatre-vingts centimètres."}}) {
    tally.check("kept", written, fr::normalize(written), want);
  }
}

// Two numbers joined by a slash or a hyphen where no fraction, date, range or score fits are read
// neutrally, whatever word stands before them: a size, a pipe or a mark "32/34", "15/21", "18/20"
// as two numbers with "sur" between, a code's "458120-3" digit by digit, an expiry "05/26" as its
// month and year. Beside them the fractions, ranges, dates, scores and times that keep their readings.
TEST(FrenchGrammars, NumbersJoinedWhereNoFractionOrRangeFits) {
  testing::VariantTally tally("fr");
  testing::CasePicker pick{1613};
  const std::vector<std::pair<std::string, std::string>> places = {
      {"La taille est ", "."}, {"(", ")"}, {"", ""}, {"Prenez ", " toujours."}, {"Selon la fiche, ", ", prêt."},
      {"Commandez un ", " demain."}};
  const auto check = [&](const char* cls, int i, const std::string& written, const std::string& want) {
    const auto& [before, after] = places[static_cast<size_t>(i) % places.size()];
    tally.check(cls, before + written + after, fr::normalize(before + written + after), before + want + after);
  };
  for (int i = 0; i < 35; ++i) {
    const testing::ShapeForm pair = testing::slashPairForm(pick), code = testing::hyphenedCodeForm(pick),
                             expiry = testing::expiryForm(pick);
    check("slash pair", i, pair.written, words(std::stoi(pair.said[0])) + " sur " + words(std::stoi(pair.said[1])));
    // After a word that names a record, its number and its sequence with the slash said.
    const std::string record = "Le dossier " + pair.written + " suit.";
    tally.check("record", record, fr::normalize(record),
                "Le dossier " + words(std::stoi(pair.said[0])) + " barre " + words(std::stoi(pair.said[1])) + " suit.");
    check("code", i, code.written, spelled(code.said[0]));
    check("expiry", i, expiry.written,
          kMonths[static_cast<size_t>(std::stoi(expiry.said[0]) - 1)] + " " + words(std::stoi(expiry.said[1])));
    const testing::ShapeForm layers = testing::layeredSlashForm(pick, i);
    check("layers", i, layers.written, said(layers));
    // A mark out of ten, "six sur dix".
    const int mark = pick(2, 9);
    check("out of ten", i, std::to_string(mark) + "/10", words(mark) + " sur dix");
  }
  for (const auto& [written, want] : std::vector<std::pair<std::string, std::string>>{
           {"Ajoutez 3/4 de tasse.", "Ajoutez trois quarts de tasse."},
           {"Il reste 1/10.", "Il reste un dixième."},
           {"Une mèche de 7/16 suffit.", "Une mèche de sept seizièmes suffit."},
           {"Seuls 15/100 réussissent.", "Seuls quinze centièmes réussissent."},
           {"Une mesure à 4/4.", "Une mesure à quatre-quatre."},
           {"Du 5-10 mai.", "Du cinq au dix mai."},
           {"De 102-554 pages.", "De cent deux à cinq cent cinquante-quatre pages."},
           {"La guerre de 1914-18.", "La guerre de mille neuf cent quatorze à dix-huit."},
           {"Le 12/03/2025.", "Le douze mars deux mille vingt-cinq."},
           {"Expire 09/2026.", "Expire septembre deux mille vingt-six."},
           {"Gagné 3-1.", "Gagné trois à un."},
           {"Noté 15,5/20.", "Noté quinze virgule cinq sur vingt."},
           {"Sa tension était de 12/8.", "Sa tension était de douze sur huit."},
           {"Le dossier 2024/0173 suit.", "Le dossier deux mille vingt-quatre barre zéro un sept trois suit."}}) {
    tally.check("kept", written, fr::normalize(written), want);
  }
}

// A copy's number out of its edition after a word of editions is "un sur cinquante", never a
// fraction; a board's or a boat's length with a prime after their word is in feet ("8'", "9'6\"").
// Beside them a fraction and a minute's mark keep their readings.
TEST(FrenchGrammars, CopiesOfAnEditionAndLengthsInFeet) {
  testing::VariantTally tally("fr");
  testing::CasePicker pick{2913};
  const std::vector<std::pair<std::string, std::string>> editions = {{"Sérigraphies numérotées ", ", signées."},
                                                                     {"C'est l'exemplaire ", " du tirage."},
                                                                     {"Édition limitée ", "."},
                                                                     {"Tirage ", " seulement"}};
  const std::vector<std::pair<std::string, std::string>> boards = {{"planche mousse de ", " à louer"},
                                                                   {"Vends longboard de ", ", comme neuf."},
                                                                   {"Un voilier de ", "."},
                                                                   {"Planche ", " avec dérives"}};
  for (int i = 0; i < 24; ++i) {
    const auto& [before, after] = editions[static_cast<size_t>(i) % editions.size()];
    const int whole = pick(2, 999), copy = pick(1, whole);
    const std::string text = before + std::to_string(copy) + "/" + std::to_string(whole) + after;
    tally.check("edition", text, fr::normalize(text), before + words(copy) + " sur " + words(whole) + after);
    const auto& [lead, tail] = boards[static_cast<size_t>(i) % boards.size()];
    const int feet = pick(2, 40), inches = pick(2, 11);
    const bool withInches = i % 2 == 1;
    const std::string length = std::to_string(feet) + "'" + (withInches ? std::to_string(inches) + "\"" : "");
    tally.check("feet", lead + length + tail, fr::normalize(lead + length + tail),
                lead + words(feet) + " pieds" + (withInches ? " " + words(inches) + " pouces" : "") + tail);
  }
  EXPECT_EQ(fr::normalize("Ajoutez 1/50 du total."), "Ajoutez un cinquantième du total.");
  EXPECT_EQ(fr::normalize("But à la 8' du match.").find("pieds"), std::string::npos);
}

// A mark out of a whole is "sur": out of ten or twenty in any place from a numerator of two up,
// out of five, ten, twenty or a hundred with any numerator after a word of marks ("une note de
// 1/10", "il faut obtenir 50/100"). Beside them the fractions that stay: no such word, another
// denominator, a word that only begins like one, a quantity of a thing, a date, a scale.
TEST(FrenchGrammars, MarksOutOfAWhole) {
  testing::VariantTally tally("fr");
  testing::CasePicker pick{2113};
  const std::vector<std::string> cues = {"Une note de", "Il faut obtenir", "Noté", "La moyenne est de", "Elle a obtenu",
                                         "Note :", "Sa note finale est", "NOTE"};
  const std::vector<int> wholes = {5, 10, 20, 100};
  for (int i = 0; i < 40; ++i) {
    const int whole = wholes[static_cast<size_t>(i) % wholes.size()];
    const int mark = pick(1, whole);
    const std::string& cue = cues[static_cast<size_t>(i) % cues.size()];
    const std::string written = cue + " " + std::to_string(mark) + "/" + std::to_string(whole) + " ici.";
    tally.check("after a word of marks", written, fr::normalize(written),
                cue + " " + words(mark) + " sur " + words(whole) + " ici.");
    const int anywhere = pick(2, 9);
    const std::string alone = "Il a eu " + std::to_string(anywhere) + "/20.";
    tally.check("out of twenty", alone, fr::normalize(alone), "Il a eu " + words(anywhere) + " sur vingt.");
  }
  for (const auto& [written, want] : std::vector<std::pair<std::string, std::string>>{
           {"Il faut obtenir 50/100 pour réussir.", "Il faut obtenir cinquante sur cent pour réussir."},
           {"Une note de 1/10 seulement.", "Une note de un sur dix seulement."},
           {"La note est 3/5.", "La note est trois sur cinq."},
           {"Il a eu 15/20 et 12,5/20.", "Il a eu quinze sur vingt et douze virgule cinq sur vingt."},
           // Fractions where no word of marks stands before them.
           {"Il a eu 4/5 des voix.", "Il a eu quatre cinquièmes des voix."},
           {"Seuls 15/100 réussissent.", "Seuls quinze centièmes réussissent."},
           {"Il a eu 3/100 de seconde d'avance.", "Il a eu trois centièmes de seconde d'avance."},
           {"Il reste 1/20.", "Il reste un vingtième."},
           {"La notation 4/5 reste.", "La notation quatre cinquièmes reste."},
           {"Les notes de 3/4 tiennent.", "Les notes de trois quarts tiennent."},
           {"Il faut 1/2 litre de lait.", "Il faut un demi litre de lait."},
           {"Les 3/4 des élèves sont là.", "Les trois quarts des élèves sont là."},
           {"Rendez-vous le 15/12 à midi.", "Rendez-vous le quinze décembre à midi."},
           {"La maquette au 1/20 est belle.", "La maquette au vingtième est belle."}}) {
    tally.check("kept", written, fr::normalize(written), want);
  }
}

// A sign of comparison with white space around it is said before a number, whole or with
// decimals, after any word; where no number follows it ("a < b", "x = y") the text stays as written.
// A horse's odds after "coté" or "cote" are "douze contre un".
TEST(FrenchGrammars, SignsOfComparisonAndOdds) {
  testing::VariantTally tally("fr");
  testing::CasePicker pick{2311};
  const std::vector<std::pair<std::string, std::string>> signs = {{"<", "inférieur à"},
                                                                  {">", "supérieur à"},
                                                                  {"=", "égale"},
                                                                  {"\u2264", "inférieur ou égal à"},
                                                                  {"\u2265", "supérieur ou égal à"}};
  const std::vector<std::pair<std::string, std::string>> places = {
      {"L’écart est significatif (p ", ")."}, {"Le total n ", " ici."}, {"", ""}, {"Avec x ", ", bien."}};
  for (int i = 0; i < 40; ++i) {
    const auto& [sign, said] = signs[static_cast<size_t>(i) % signs.size()];
    const auto& [before, after] = places[static_cast<size_t>(i / 5) % places.size()];
    const int whole = pick(0, 999), decimals = pick(1, 99);
    const bool decimal = i % 2 == 0;
    const std::string number = std::to_string(whole) + (decimal ? "," + std::to_string(decimals) : "");
    const std::string numberSaid = words(whole) + (decimal ? " virgule " + words(decimals) : "");
    const std::string lead = before.empty() ? "y " : "";
    const std::string text = before + lead + sign + " " + number + after;
    tally.check("comparison", text, fr::normalize(text), before + lead + said + " " + numberSaid + after);
    // The number glued to the sign, a space before it.
    const std::string glued = before + lead + sign + number + after;
    tally.check("comparison", glued, fr::normalize(glued), before + lead + said + " " + numberSaid + after);
    const std::string noNumber = "Si a " + sign + " b, on suit.";
    tally.check("no number", noNumber, fr::normalize(noNumber), noNumber);
    const int odds = pick(2, 40), against = pick(1, 9);
    const char* clue = i % 3 == 0 ? "Il était coté à " : i % 3 == 1 ? "La jument, cotée " : "Une cote de ";
    const std::string race = clue + std::to_string(odds) + "/" + std::to_string(against) + " au départ.";
    tally.check("odds", race, fr::normalize(race), clue + words(odds) + " contre " + words(against) + " au départ.");
  }
}

std::string feminine(int v) { return testing::spelledByIcu("fr", v, "%spellout-cardinal-feminine"); }
// ICU writes 91 and 111 "quatre-vingt-et-onzième", "cent-et-onzième"; the cardinals they come
// from have no "et". 71 keeps it, spaced as the cardinal: "soixante et onzième".
std::string ordinal(int v) {
  std::string w = testing::spelledByIcu("fr", v, "%spellout-ordinal-masculine");
  if (const size_t at = w.find("soixante-et-onz"); at != std::string::npos) {
    w.replace(at + 8, 4, " et ");
  } else if (const size_t at = w.find("-et-onz"); at != std::string::npos) {
    w.erase(at, 3);
  }
  return w;
}
std::string counted(int v, const char* one, const char* many) { return feminine(v) + " " + (v == 1 ? one : many); }

// A count of times with the sign "x" is "fois" after a count glued to it, whole or with decimals,
// before a word, a mark or the end, a whole count agreeing ("la Barlow 21x," vingt et une fois,
// "en 1,5x." un virgule cinq fois, as a factor is said), and "fois" before one after a space
// ("pack x6" fois six); sizes, a product and a hexadecimal number keep their readings.
TEST(FrenchGrammars, CountsOfTimesWithTheirSign) {
  testing::VariantTally tally("fr");
  testing::CasePicker pick{2612};
  const auto after = [](int whole, int tenths) {
    return tenths < 0 ? feminine(whole) + " fois" : words(whole) + " virgule " + words(tenths) + " fois";
  };
  const auto before = [](int v) { return "fois " + words(v); };
  for (const auto& c : testing::timesCounts(pick,
                                            {{{"Un zoom ", " et un trépied."},
                                              {"La Barlow ", ", à bon prix."},
                                              {"Lecture en ", "."},
                                              {"Le pack ", " revient moins cher."}}},
                                            after, before)) {
    tally.check(c.kind, c.written, fr::normalize(c.written), c.said);
  }
  for (const auto& [written, said] : std::vector<std::pair<std::string, std::string>>{
           {"Un 4x4 et 3x4 cm.", "Un quatre fois quatre et trois par quatre centimètres."},
           {"Le code 0x1F.", "Le code 0x1F."},
           {"Soit 1,5 × 2 ici.", "Soit un virgule cinq fois deux ici."}}) {
    tally.check("kept", written, fr::normalize(written), said);
  }
}

// Two numbers joined by a colon are read by what they are. A ratio where no clock fits ("3:1",
// "1:100", "1:2,5", "1:100 000") anywhere, and any pair after a word of ratios in its inflections,
// the colon spaced or not, either side with decimals ("dilution 1:16", "rapport 1 : 2,5", "format
// 2,39:1"); a scale with a slash after "au"
// names the part ("au 1/50" au cinquantième). Minutes and seconds after a word of timing, also
// through a verb of showing or taking ("le chrono affichait 3:45"); hours and minutes where what
// lasts is long ("le film dure 2:14"). A clock time stays one. Time signatures after a word of
// music ("à 3/8" trois-huit), a product's months once opened ("PAO 12M"), a variable glued to a
// sign of comparison ("p<0,01"), a level on its scale ("risque d’avalanche : 3/5" trois sur cinq),
// dice ("2d6") and carats beside them.
TEST(FrenchGrammars, NumbersJoinedByAColon) {
  testing::VariantTally tally("fr");
  testing::CasePicker pick{1409};
  testing::CasePicker formats{1410};
  const std::vector<std::pair<std::string, std::string>> places = {
      {"Prenez ", " toujours."}, {"(", ")"}, {"", ""}, {"Selon la fiche, ", ", prêt."}};
  const std::vector<std::string> ratioWords = {"dilution", "Dilutions", "rapport", "proportion", "échelle", "mélange",
                                               "ratio",    "mélangez",  "diluée",  "Rapports",   "dosage"};
  const std::vector<std::string> ratioLinks = {"", "de ", "à ", "d’environ ", "est de "};
  const std::vector<std::pair<std::string, std::string>> timing = {
      {"Le chrono affichait ", " à la fin."}, {"Le chronomètre indique ", "."}, {"J’ai tenu la planche ", " hier."},
      {"Le morceau dure ", "."},             {"La cuisson prend ", " environ."}, {"Son temps final : ", "."},
      {"Le minuteur marque ", "."},          {"Gainage : ", " puis repos."},
      {"Tenez la posture de l’arbre ", " de chaque côté."}, {"La planche latérale ", " puis repos."}};
  const std::vector<std::pair<std::string, std::string>> lasting = {
      {"Le film dure ", "."}, {"Le concert a duré ", " hier."}, {"Le vol durera ", " environ."}, {"La séance durait ", "."}};
  const std::vector<std::pair<std::string, std::string>> clock = {
      {"Rendez-vous à ", "."}, {"Le train part à ", " précises."}, {"Ouvert de ", " à 18:00."}, {"Réunion ", " salle B."}};
  const auto twoDigits = [](int v) { return (v < 10 ? "0" : "") + std::to_string(v); };
  for (int i = 0; i < 40; ++i) {
    const testing::ShapeForm ratio = testing::colonRatioForm(pick);
    std::string ratioSaid = words(std::stoi(ratio.said[0])) + " à " + words(std::stoi(ratio.said[1]));
    if (ratio.said.size() > 2) ratioSaid += " virgule " + words(std::stoi(ratio.said[2]));
    const auto& [before, after] = places[static_cast<size_t>(i) % places.size()];
    tally.check("ratio", before + ratio.written + after, fr::normalize(before + ratio.written + after),
                before + ratioSaid + after);
    // After a word of ratios any pair, also one a clock could show, the colon spaced or not.
    const int first = pick(1, 20), second = pick(2, 999), decimals = pick(0, 2) == 0 ? pick(1, 9) : 0;
    const std::string colon = i % 3 == 0 ? " : " : ":";
    const std::string pair = std::to_string(first) + colon + std::to_string(second) + (decimals ? "," + std::to_string(decimals) : "");
    const std::string cue = ratioWords[static_cast<size_t>(i) % ratioWords.size()] + " " +
                            ratioLinks[static_cast<size_t>(i / 3) % ratioLinks.size()];
    tally.check("ratio word", "Une " + cue + pair + " suffit.", fr::normalize("Une " + cue + pair + " suffit."),
                "Une " + cue + words(first) + " à " + words(second) + (decimals ? " virgule " + words(decimals) : "") +
                    " suffit.");
    // A first side with decimals, as an image's format gives it ("format 2,39:1").
    const int units = formats(1, 9), cents = formats(1, 9) * 10 + formats(1, 9);
    const std::string wide = cue + std::to_string(units) + "," + std::to_string(cents) + colon + "1";
    tally.check("ratio decimals", "Une " + wide + " suffit.", fr::normalize("Une " + wide + " suffit."),
                "Une " + cue + words(units) + " virgule " + words(cents) + " à un suffit.");
    // Without a word of ratios too: a first side with decimals is no hour, nor a second side in
    // groups of thousands a minute.
    const std::string bare = "Le ROS est de " + std::to_string(units) + "," + std::to_string(cents) + ":" +
                             std::to_string(first) + " ici.";
    tally.check("ratio decimals", bare, fr::normalize(bare),
                "Le ROS est de " + words(units) + " virgule " + words(cents) + " à " + words(first) + " ici.");
    const int thousands = pick(1, 999);
    const std::string map = "Carte " + std::to_string(first) + ":" + std::to_string(thousands) +
                            std::vector<std::string>{" ", "\u00a0", "\u202f"}[static_cast<size_t>(i) % 3] + "000.";
    tally.check("ratio", map, fr::normalize(map), "Carte " + words(first) + " à " + words(thousands * 1000) + ".");
    // A scale after "au" names its part; up to twelve it is a date, "au 1/10" au premier octobre.
    const int part = i % 4 == 0 ? pick(1, 99) * 1000 : pick(13, 999);
    // Thousands grouped by any space a writer types.
    const std::string grouping = std::vector<std::string>{" ", "\u00a0", "\u202f"}[static_cast<size_t>(i / 4) % 3];
    const std::string partWritten = part >= 1000 ? std::to_string(part / 1000) + grouping + "000" : std::to_string(part);
    const std::string scale = std::string(i % 2 ? "Le plan est au 1/" : "La maquette au 1/") + partWritten + " compte.";
    tally.check("scale", scale, fr::normalize(scale),
                std::string(i % 2 ? "Le plan est au " : "La maquette au ") + ordinal(part) + " compte.");
    // Minutes and seconds after a word of timing.
    const testing::ClockShape span = testing::clockShapeForm(pick, 24);
    const auto& [cueBefore, cueAfter] = timing[static_cast<size_t>(i) % timing.size()];
    const std::string seconds = span.second == 0 ? "" : span.second < 10 ? " zéro " + words(span.second) : " " + words(span.second);
    tally.check("timing", cueBefore + span.written + cueAfter, fr::normalize(cueBefore + span.written + cueAfter),
                cueBefore + counted(span.first, "minute", "minutes") + seconds + cueAfter);
    // Hours and minutes of what lasts long.
    const testing::ClockShape length = testing::clockShapeForm(pick);
    const auto& [longBefore, longAfter] = lasting[static_cast<size_t>(i) % lasting.size()];
    tally.check("long", longBefore + length.written + longAfter, fr::normalize(longBefore + length.written + longAfter),
                longBefore + (length.first == 1 ? std::string("une heure") : words(length.first) + " heures") +
                    (length.second ? " " + words(length.second) : "") + longAfter);
    // A clock time stays one.
    const int hour = pick(1, 23), minute = pick(0, 59);
    const std::string time = (i % 2 ? twoDigits(hour) : std::to_string(hour)) + ":" + twoDigits(minute);
    const auto& [clockBefore, clockAfter] = clock[static_cast<size_t>(i) % clock.size()];
    const std::string timeSaid = counted(hour, "heure", "heures") + (minute ? " " + feminine(minute) : "");
    const std::string clockAfterSaid = clockAfter == " à 18:00." ? " à dix-huit heures." : clockAfter;
    const std::string elided = clockBefore == "Ouvert de " && hour == 1 ? "Ouvert d'" : clockBefore;
    tally.check("clock", clockBefore + time + clockAfter, fr::normalize(clockBefore + time + clockAfter),
                elided + timeSaid + clockAfterSaid);
    // A time signature after a word of music.
    const int beats = pick(2, 12), unit = std::vector<int>{2, 4, 8, 16}[static_cast<size_t>(pick(0, 3))];
    const char* music = i % 3 == 0 ? "Une mesure à " : i % 3 == 1 ? "Le scherzo est à " : "La valse en ";
    const std::string signature = music + std::to_string(beats) + "/" + std::to_string(unit) + ".";
    tally.check("signature", signature, fr::normalize(signature), music + words(beats) + "-" + words(unit) + ".");
    const int months = pick(1, 36);
    tally.check("opened", "PAO " + std::to_string(months) + "M.", fr::normalize("PAO " + std::to_string(months) + "M."),
                "PAO " + words(months) + " mois.");
    // A level on its scale, dice and a stone's carats.
    const int level = pick(1, 5), dice = pick(1, 9), faces = std::vector<int>{4, 6, 8, 10, 12, 20, 100}[static_cast<size_t>(pick(0, 6))];
    const std::string levelText = std::string(i % 2 ? "Risque d’avalanche : " : "L’indice est de ") + std::to_string(level) + "/5.";
    tally.check("level", levelText, fr::normalize(levelText),
                std::string(i % 2 ? "Risque d’avalanche : " : "L’indice est de ") + words(level) + " sur cinq.");
    const std::string roll = "Lancez " + std::to_string(dice) + "d" + std::to_string(faces) + (i % 2 ? "+2" : "") + " ici.";
    tally.check("dice", roll, fr::normalize(roll),
                "Lancez " + words(dice) + " d " + words(faces) + (i % 2 ? " plus deux" : "") + " ici.");
    const int carats = pick(0, 3), caratHundredths = pick(10, 99);
    const std::string stone = "Un diamant de " + std::to_string(carats) + "," + std::to_string(caratHundredths) + " ct.";
    tally.check("carat", stone, fr::normalize(stone),
                std::string(carats == 1 ? "Un diamant d'" : "Un diamant de ") + words(carats) + " virgule " + words(caratHundredths) + (carats < 2 ? " carat." : " carats."));
    const char* sign = i % 2 ? "<" : ">";
    const int whole = pick(0, 9), hundredths = pick(1, 99);
    const std::string test = std::string("Différence nette (p") + sign + std::to_string(whole) + "," + twoDigits(hundredths) + ").";
    tally.check("glued sign", test, fr::normalize(test),
                std::string("Différence nette (p ") + (i % 2 ? "inférieur à " : "supérieur à ") + words(whole) + " virgule " +
                    (hundredths < 10 ? "zéro " : "") + words(hundredths) + ").");
  }
}

// The degree sign is no ordinal indicator: in running text a number with it is an angle or a
// temperature, after a preposition, a verb, a noun or a colon, and so are two numbers with it
// written once and a position whose longitude is led by zeros. The ordinal it is typed for keeps
// its reading where a writer means one: alone, opening the text as an item, after a determiner or
// a place in a ranking, before its noun.
TEST(FrenchGrammars, DegreeSignInRunningText) {
  testing::VariantTally tally("fr");
  testing::CasePicker pick{1519};
  const auto degreesSaid = [](int v) { return words(v) + (v <= 1 ? " degré" : " degrés"); };
  const auto feminine = [](int v) {
    std::string w = words(v);
    return w.size() >= 2 && w.compare(w.size() - 2, 2, "un") == 0 ? w + "e" : w;
  };
  const std::vector<std::pair<std::string, std::string>> places = {
      {"Régler la scie à ", " pour les onglets."}, {"Pentes de plus de ", " en versant nord."},
      {"Température : ", "."},                     {"La pièce pivote de ", " sur son axe."},
      {"(à ", ")"},                                {"Cuire à ", " pendant vingt minutes."},
      {"Soudure inclinée à ", ", sans reprise."}};
  for (int i = 0; i < 40; ++i) {
    const int v = i < 3 ? i : pick(2, 360);
    const auto& [before, after] = places[static_cast<size_t>(i) % places.size()];
    const std::string text = before + std::to_string(v) + "°" + after;
    tally.check("angle", text, fr::normalize(text), before + degreesSaid(v) + after);
    const int a = pick(5, 60), b = pick(a + 1, 90);
    const std::string pair = "On accroche des découpes " + std::to_string(a) + (i % 2 ? "/" : "-") + std::to_string(b) + "° sur la perche.";
    tally.check("pair", pair, fr::normalize(pair),
                "On accroche des découpes " + words(a) + (i % 2 ? " " : " à ") + degreesSaid(b) + " sur la perche.");
    const int lat = pick(0, 89), latMin = pick(2, 59), lon = pick(0, 99), lonMin = pick(1, 59);
    const std::string lonWritten = (lon < 10 ? "00" : "0") + std::to_string(lon);
    const std::string position = "Position : " + std::to_string(lat) + "° " + std::to_string(latMin) + "' N, " + lonWritten +
                                 "° " + (lonMin < 10 ? "0" : "") + std::to_string(lonMin) + "' O.";
    tally.check("position", position, fr::normalize(position),
                "Position : " + degreesSaid(lat) + " " + feminine(latMin) + " minutes nord, " + degreesSaid(lon) + " " +
                    feminine(lonMin) + (lonMin == 1 ? " minute" : " minutes") + " ouest.");
    // The ordinals, read as with their ending.
    const int n = pick(2, 99);
    const std::string num = std::to_string(n);
    for (const auto& [withSign, withEnding] : std::vector<std::pair<std::string, std::string>>{
             {num + "°", num + "e"},
             {"1° Le locataire paie le loyer.", "1er Le locataire paie le loyer."},
             {"Il habite au " + num + "° étage.", "Il habite au " + num + "e étage."},
             {"Il a fini en " + num + "° position.", "Il a fini en " + num + "e position."},
             {"Elle est arrivée " + num + "°.", "Elle est arrivée " + num + "e."}}) {
      tally.check("ordinal", withSign, fr::normalize(withSign), fr::normalize(withEnding));
    }
  }
}

// A unit's symbol takes no period: "m." with the sentence going on after it is the knitter's
// stitches ("mailles"), "rg" and "rgs" the rows; "m." that ends a sentence stays metres.
TEST(FrenchGrammars, StitchesAndRows) {
  testing::VariantTally tally("fr");
  testing::CasePicker pick{92};
  for (int i = 0; i < 30; ++i) {
    const int stitches = i == 0 ? 1 : i == 1 ? 21 : pick(2, 400), rows = pick(2, 200);
    const std::string m = std::to_string(stitches), r = std::to_string(rows);
    std::string said = words(stitches);
    if (said.size() >= 2 && said.compare(said.size() - 2, 2, "un") == 0) said += "e";  // "vingt et une mailles"
    said += stitches == 1 ? " maille" : " mailles";
    for (const auto& [written, want] : std::vector<std::pair<std::string, std::string>>{
             {"Monter " + m + " m. avec des aiguilles fines.", "Monter " + said + " avec des aiguilles fines."},
             {"Échantillon : " + m + " m. × " + r + " rgs.", "Échantillon : " + said + " fois " + words(rows) + " rangs."},
             {"Tricoter " + r + " rgs au point mousse.", "Tricoter " + words(rows) + " rangs au point mousse."},
             {"La planche mesure " + r + " m.", "La planche mesure " + words(rows) + " mètres."},
             {"Il reste " + r + " m. Puis on coupe.", "Il reste " + words(rows) + " mètres. Puis on coupe."}}) {
      tally.check("stitches", written, fr::normalize(written), want);
    }
  }
}

// What is counted over a unit's symbol ("plants/ha", "habitants/km²") is said with "par" and the
// unit's name; a slash between other words stays as written.
TEST(FrenchGrammars, CountsOverAUnit) {
  testing::VariantTally tally("fr");
  testing::CasePicker pick{16};
  const std::vector<std::pair<std::string, std::string>> units = {
      {"ha", "hectare"}, {"km\u00b2", "kilomètre carré"}, {"min", "minute"}, {"h", "heure"}, {"m\u00b2", "mètre carré"},
      {"mL", "millilitre"}, {"jour", "jour"}, {"semaine", "semaine"}, {"mois", "mois"}, {"an", "an"}};
  // Any noun in the plural, not only those the counts were first written with.
  for (const char* counted : {"plants", "habitants", "tours", "battements", "visiteurs", "passagers", "cellules",
                              "comprimés", "gélules", "cafés", "séances", "bactéries"}) {
    for (const auto& [symbol, name] : units) {
      const int v = pick(2, 9999);
      const std::string text = "On compte " + std::to_string(v) + " " + counted + "/" + symbol + " ici.";
      tally.check("per", text, fr::normalize(text), "On compte " + words(v) + " " + counted + " par " + name + " ici.");
    }
  }
  for (const std::string kept : {"Il dit oui/non.", "Les entrées/sorties du port.", "Coche et/ou signe."}) {
    tally.check("kept", kept, fr::normalize(kept), kept);
  }
}

// A number glued by a slash to the word before it is read whole with its unit: no word ends
// inside its digits ("32 bits/384 kHz" was "bits/3 quatre-vingt-quatre kilohertz").
TEST(FrenchGrammars, NumberAfterAWordAndASlashReadWhole) {
  testing::VariantTally tally("fr");
  testing::CasePicker pick{384};
  const std::vector<std::pair<std::string, std::string>> units = {
      {"kHz", "kilohertz"}, {"kg", "kilogrammes"}, {"m", "mètres"}, {"W", "watts"}};
  int length = 0;
  for (const char* word : {"bits", "a", "page", "Mo", "cellules", "B"}) {
    for (const auto& [symbol, name] : units) {
      // Two to five digits, each length as often.
      const int low = length == 0 ? 2 : (length == 1 ? 100 : (length == 2 ? 1000 : 10000));
      const int v = pick(low, low == 2 ? 99 : low * 10 - 1);
      length = (length + 1) % 4;
      const std::string text = std::string("Voir ") + word + "/" + std::to_string(v) + " " + symbol + ".";
      tally.check("slash", text, fr::normalize(text), std::string("Voir ") + word + "/" + words(v) + " " + name + ".");
    }
  }
  for (const std::string kept : {"Voir page/384.", "Il dit oui/non.", "TCP/IP"}) {
    tally.check("kept", kept, fr::normalize(kept), kept);
  }
}

// The points of the compass by their letters after a word of wind, course or slope, or after
// "de", "du" and "au" when of two or three letters; the capitals elsewhere stay as written.
TEST(FrenchGrammars, CompassPointsAfterTheirWords) {
  testing::VariantTally tally("fr");
  const std::vector<std::pair<std::string, std::string>> points = {
      {"N", "nord"},        {"S", "sud"},               {"E", "est"},           {"O", "ouest"},
      {"NE", "nord-est"},   {"NO", "nord-ouest"},       {"SE", "sud-est"},      {"SO", "sud-ouest"},
      {"NW", "nord-ouest"}, {"NNE", "nord-nord-est"},   {"ESE", "est-sud-est"}, {"WSW", "ouest-sud-ouest"}};
  for (size_t i = 0; i < points.size(); ++i) {
    const auto& [a, saidA] = points[i];
    const auto& [b, saidB] = points[(i * 5 + 3) % points.size()];
    for (const auto& [written, want] : std::vector<std::pair<std::string, std::string>>{
             {"Vent de " + a + " force 5.", "Vent de " + saidA + " force cinq."},
             {"Cap au " + a + ", rien à signaler.", "Cap au " + saidA + ", rien à signaler."},
             {"Versants " + a + " à " + b + " enneigés.", "Versants " + saidA + " à " + saidB + " enneigés."}}) {
      tally.check("compass", written, fr::normalize(written), want);
    }
    if (a.size() > 1) {
      const std::string written = "Il souffle du " + a + " au " + b + ".";
      tally.check("compass", written, fr::normalize(written), "Il souffle du " + saidA + " au " + saidB + ".");
    }
  }
  for (const std::string kept : {"NON merci.", "Le groupe de E à F.", "La note est un E."}) {
    tally.check("kept", kept, fr::normalize(kept), kept);
  }
  // A word that begins with a point's letters is the word: "du Nord", "versants Est", "au NEPAL".
  for (const auto& [point, said] : points) {
    for (const std::string rest : {"ord", "st", "uest", "PAL"}) {
      tally.check("kept", "Vent du " + point + rest + " faible.", fr::normalize("Vent du " + point + rest + " faible."),
                  "Vent du " + point + rest + " faible.");
      tally.check("kept", "Versants " + point + rest + " enneigés.", fr::normalize("Versants " + point + rest + " enneigés."),
                  "Versants " + point + rest + " enneigés.");
    }
  }
}

// Signs standing as words: a plus sign with white space around it is "plus" (before a number and
// between words: "5W30 + filtre"), a plus-minus sign before a number "plus ou moins", the
// diameter's sign "diamètre"; glued signs keep their readings ("+14 %", "10+5", "C++"). "M." is
// "monsieur" only before a name: after a number it is no title ("HCl 1 M.").
TEST(FrenchGrammars, SignsStandingAsWords) {
  testing::CasePicker pick{1616};
  const std::vector<std::pair<std::string, std::string>> sides = {
      {"90 min", "quatre-vingt-dix minutes"}, {"filtre", "filtre"}, {"30 s", "trente secondes"},
      {"prix appel", "prix appel"}, {"12,50 €", "douze euros cinquante centimes"}, {"TVA", "TVA"}};
  const std::vector<std::pair<std::string, std::string>> amounts = {
      {"30 s", "trente secondes"}, {"12,50 €", "douze euros cinquante centimes"}, {"4 kg", "quatre kilogrammes"}};
  for (int i = 0; i < 24; ++i) {
    const auto& a = sides[static_cast<size_t>(pick(0, 5))];
    const auto& b = amounts[static_cast<size_t>(pick(0, 2))];
    const std::string written = "Total : " + a.first + " + " + b.first + ".";
    EXPECT_EQ(fr::normalize(written), "Total : " + a.second + " plus " + b.second + ".") << written;
    const auto& w = sides[static_cast<size_t>(pick(0, 5))];
    const std::string joined = "Total : " + a.first + " + " + w.first + ".";
    EXPECT_EQ(fr::normalize(joined), "Total : " + a.second + " plus " + w.second + ".") << joined;
    const int v = pick(1, 999);
    // "quarante et un", as the conventions write it.
    std::string said = words(v);
    for (size_t at; (at = said.find("-et-")) != std::string::npos;) said.replace(at, 4, " et ");
    EXPECT_EQ(fr::normalize("Marge ± " + std::to_string(v) + " points."), "Marge plus ou moins " + said + " points.");
    EXPECT_EQ(fr::normalize("Tube Ø " + std::to_string(v) + " mm."), "Tube diamètre " + said + " millimètres.");
    EXPECT_EQ(fr::normalize("Tube Ø" + std::to_string(v) + " mm."), "Tube diamètre " + said + " millimètres.");
  }
  for (const auto& [written, want] : std::vector<std::pair<std::string, std::string>>{
           {"Hausse de +14 %.", "Hausse de plus quatorze pour cent."},
           {"C++ et 10+5.", "C++ et dix plus cinq."},
           {"Service gratuit + prix appel.", "Service gratuit plus prix appel."},
           {"Vidange 5W30 + filtre.", "Vidange cinq W trente plus filtre."},
           {"Ajuster le pH avec HCl 1 M.", "Ajuster le pH avec HCl un molaire."},
           {"Demain, M. Dupont passe.", "Demain, monsieur Dupont passe."},
           {"MM. Roux et Girard", "messieurs Roux et Girard"}}) {
    EXPECT_EQ(fr::normalize(written), want) << written;
  }
}

// An amount per a unit of the table: "euros par" and the unit in the singular, whatever the unit.
TEST(FrenchGrammars, AmountsPerAnyUnit) {
  testing::CasePicker pick{1619};
  const std::vector<std::pair<std::string, std::string>> units = {
      {"t", "tonne"}, {"m³", "mètre cube"}, {"ha", "hectare"}, {"kg", "kilogramme"}, {"m²", "mètre carré"},
      {"mois", "mois"}, {"cm", "centimètre"}, {"MWh", "mégawattheure"}};
  for (int i = 0; i < 40; ++i) {
    const int v = pick(2, 999);
    std::string said = words(v);
    for (size_t at; (at = said.find("-et-")) != std::string::npos;) said.replace(at, 4, " et ");
    const auto& [written, unit] = units[static_cast<size_t>(i) % units.size()];
    EXPECT_EQ(fr::normalize("Vendu " + std::to_string(v) + " €/" + written + " en forêt."),
              "Vendu " + said + " euros par " + unit + " en forêt.");
  }
}

// A base price with the slash spaced, "4,99 € / kg" euros par kilogramme, and a second rate after
// the first, "12 €/m²/mois"; two amounts with a slash between stay two amounts. After a word of
// screens or wheels a straight quote glued to the number is inches; a number in quotes stays.
TEST(FrenchGrammars, BasePricesAndInches) {
  testing::VariantTally tally("fr");
  testing::CasePicker pick{1709};
  const testing::RateWords w{
      "par",
      "euros",
      "pouces",
      {"Vendu ", " ici."},
      {"Loué ", " ici."},
      " neuf.",
      {{"kg", "kilogramme"},
       {"l", "litre"},
       {"m²", "mètre carré"},
       {"t", "tonne"},
       {"ha", "hectare"},
       {"mois", "mois"}},
      {{"mois", "mois"}, {"an", "an"}, {"j", "jour"}, {"nuit", "nuit"}, {"personne", "personne"}},
      {"Un écran", "Des roues de", "Un téléviseur de", "Une TV", "Des jantes de", "Un moniteur"}};
  for (const auto& c : testing::rateAndInchCases(pick, w, words, words)) {
    tally.check(c.kind, c.written, fr::normalize(c.written), c.said);
  }
  // Any noun after a currency's slash is what the price is for ("95 €/couvert" euros par couvert).
  const std::vector<std::string> nouns = {"couvert", "séance", "cours", "élève", "place", "nuitée", "entrée"};
  for (int i = 0; i < 14; ++i) {
    const int v = pick(2, 999), p = pick(2, 99);
    const std::string& noun = nouns[static_cast<size_t>(i) % nouns.size()];
    const bool dollar = i % 2;
    const std::string written =
        "C'est " + std::to_string(v) + (dollar ? " $/" : " €/") + noun + " + " + std::to_string(p) + " % de service.";
    tally.check("noun", written, fr::normalize(written),
                "C'est " + words(v) + (dollar ? " dollars par " : " euros par ") + noun + " plus " + words(p) +
                    " pour cent de service.");
  }
  for (const auto& [written, want] : std::vector<std::pair<std::string, std::string>>{
           {"Pommes à 4,99 € / kg ici.", "Pommes à quatre euros quatre-vingt-dix-neuf centimes par kilogramme ici."},
           {"Un écran 15,6\" mat.", "Un écran quinze virgule six pouces mat."},
           {"Entre 5 € / 10 € le lot.", "Entre cinq euros / dix euros le lot."},
           {"Loyer 800 €/mois.", "Loyer huit cents euros par mois."},
           {"Il a dit \"27\" hier.", "Il a dit \"vingt-sept\" hier."},
           {"Un écran 27″ mat.", "Un écran vingt-sept pouces mat."},
           {"L'écrivain 27\" hier.", "L'écrivain vingt-sept\" hier."}}) {
    tally.check("kept", written, fr::normalize(written), want);
  }
}

// A lone "A" after a number is an ampere after "de", before a mark, at the text's end, in a list of
// amounts or before a word that goes on with the amount ("max", "avec"); before any other word it is the
// letter of a room or an address and stays a letter. Units that begin with an "A" or hold one
// keep their readings.
TEST(FrenchGrammars, AmperesAndLettersOfAPlace) {
  testing::VariantTally tally("fr");
  testing::CasePicker pick{1811};
  for (int i = 0; i < 30; ++i) {
    const int a = pick(2, 999), b = pick(2, 999), c = pick(2, 999);
    const std::string n = std::to_string(a), said = words(a);
    for (const auto& [written, want] : std::vector<std::pair<std::string, std::string>>{
             {"Le câble supporte " + n + " A.", "Le câble supporte " + said + " ampères."},
             {"Un fusible de " + n + " A protège.", "Un fusible de " + said + " ampères protège."},
             {"Il débite " + n + " A avec un câble.", "Il débite " + said + " ampères avec un câble."},
             {"Prise : " + n + " A max., " + std::to_string(b) + " W.", "Prise : " + said + " ampères maximum, " + words(b) + " watts."},
             {"Calibres " + n + " A, " + std::to_string(b) + " A et " + std::to_string(c) + " A.",
              "Calibres " + said + " ampères, " + words(b) + " ampères et " + words(c) + " ampères."},
             {"(" + n + " A)", said + " ampères"},
             {"Disjoncteur " + n + " A", "Disjoncteur " + said + " ampères"},
             {"Salle " + n + " A au fond.", "Salle " + said + " A au fond."},
             {"Il habite au " + n + " A rue de la Paix.", "Il habite au " + said + " A rue de la Paix."},
             {"Porte " + n + " A puis à droite.", "Porte " + said + " A puis à droite."},
             {"Il consomme " + n + " mA.", "Il consomme " + said + " milliampères."}}) {
      tally.check(want.find("ampère") == std::string::npos ? "letter" : "ampere", written, fr::normalize(written), want);
    }
  }
}

// Designations of capitals glued to a number, also after an elided article: the number said,
// capitals after it letter by letter, a second number after a hyphen without the hyphen; digits
// that begin with a zero are a code, each said. Units of many registers after a number.
TEST(FrenchGrammars, DesignationsAndUnits) {
  testing::CasePicker pick{1621};
  const auto fr_words = [](int v) {
    std::string said = words(v);
    for (size_t at; (at = said.find("-et-")) != std::string::npos;) said.replace(at, 4, " et ");
    return said;
  };
  for (int i = 0; i < 30; ++i) {
    const int v = pick(2, 999), w = pick(100, 999);
    const std::string code = "0" + testing::randomDigits(pick.x, 3, 3);
    EXPECT_EQ(fr::normalize("L'A" + std::to_string(v) + "XLR vole."), "L'A " + fr_words(v) + " X L R vole.");
    EXPECT_EQ(fr::normalize("L'A" + std::to_string(v) + " vole."), "L'A " + fr_words(v) + " vole.");
    EXPECT_EQ(fr::normalize("Le B" + std::to_string(v) + "-" + std::to_string(w) + " vole."),
              "Le B " + fr_words(v) + " " + fr_words(w) + " vole.");
    EXPECT_EQ(fr::normalize("Code P" + code + " : vérifier."), "Code P " + spelled(code) + " : vérifier.");
    EXPECT_EQ(fr::normalize("Capteur de " + std::to_string(v) + " Mpx."), "Capteur de " + fr_words(v) + " mégapixels.");
    EXPECT_EQ(fr::normalize("Vent de " + std::to_string(v) + " kt."), "Vent de " + fr_words(v) + " nœuds.");
    EXPECT_EQ(fr::normalize("À " + std::to_string(v) + " tr/min."), "À " + fr_words(v) + " tours par minute.");
    EXPECT_EQ(fr::normalize("Serrer à " + std::to_string(v) + " N·m."), "Serrer à " + fr_words(v) + " newtons-mètres.");
    // A force in kilonewtons or decanewtons, a print's resolution in dots per inch.
    const std::vector<std::pair<std::string, std::string>> forces = {
        {"kN", "kilonewtons"}, {"daN", "décanewtons"}, {"kN·m", "kilonewtons-mètres"}};
    const auto& [force, forceSaid] = forces[static_cast<size_t>(i) % forces.size()];
    EXPECT_EQ(fr::normalize("Résiste à " + std::to_string(v) + " " + force + " sans casser."),
              "Résiste à " + fr_words(v) + " " + forceSaid + " sans casser.");
    EXPECT_EQ(fr::normalize("Imprimé en " + std::to_string(v) + " ppp."), "Imprimé en " + fr_words(v) + " points par pouce.");
    // A type's points, a rate of images, a microlitre by either mu, a heat transfer's unit by each
    // way of writing it.
    EXPECT_EQ(fr::normalize("Texte en " + std::to_string(v) + (i % 2 ? " pt." : " pts.")), "Texte en " + fr_words(v) + " points.");
    std::string images = feminine(v);
    for (size_t at; (at = images.find("-et-")) != std::string::npos;) images.replace(at, 4, " et ");
    const std::string rate = std::vector<std::string>{"i/s", "ips", "fps"}[static_cast<size_t>(i) % 3];
    EXPECT_EQ(fr::normalize("Il tourne à " + std::to_string(v) + " " + rate + "."), "Il tourne à " + images + " images par seconde.");
    const std::string micro = std::vector<std::string>{"µL", "μl", "µl", "μL"}[static_cast<size_t>(i) % 4];
    EXPECT_EQ(fr::normalize("Ajouter " + std::to_string(v) + " " + micro + " de tampon."),
              "Ajouter " + fr_words(v) + " microlitres de tampon.");
    const std::string heat = std::vector<std::string>{"W/m².K", "W/m²K", "W/(m²·K)", "W/m2.K"}[static_cast<size_t>(i) % 4];
    EXPECT_EQ(fr::normalize("Uw = " + std::to_string(v) + " " + heat + "."),
              "Uw égale " + fr_words(v) + " watts par mètre carré kelvin.");
  }
  // Two sides with the length's unit once after the last are said with "par"; a count of things
  // of one size keeps "fois".
  for (int i = 0; i < 20; ++i) {
    const int a = pick(2, 999), b = pick(2, 999);
    const std::vector<std::pair<std::string, std::string>> lengths = {{"cm", "centimètres"}, {"mm", "millimètres"}, {"m", "mètres"}};
    const auto& [symbol, name] = lengths[static_cast<size_t>(i) % lengths.size()];
    const std::string by = std::vector<std::string>{" × ", "×", " x ", "x"}[static_cast<size_t>(i) % 4];
    EXPECT_EQ(fr::normalize("Format " + std::to_string(a) + by + std::to_string(b) + " " + symbol + " ici."),
              "Format " + fr_words(a) + " par " + fr_words(b) + " " + name + " ici.");
    EXPECT_EQ(fr::normalize("Puissance " + std::to_string(a) + " × " + std::to_string(b) + " W ici."),
              "Puissance " + fr_words(a) + " fois " + fr_words(b) + " watts ici.");
    // Three sides, glued or spaced, any of them ending in a zero.
    const int c = i % 3 ? pick(2, 99) : 10 * pick(1, 30);
    EXPECT_EQ(fr::normalize("Tubes " + std::to_string(a) + by + std::to_string(b) + by + std::to_string(c) + " " +
                            symbol + "."),
              "Tubes " + fr_words(a) + " par " + fr_words(b) + " par " + fr_words(c) + " " + name + ".");
    // A side with decimals, first or last (below two the unit stays singular).
    const int whole = pick(1, 9), tenths = pick(1, 9);
    const std::string decimal = std::to_string(whole) + "," + std::to_string(tenths);
    const std::string decimalSaid = fr_words(whole) + " virgule " + fr_words(tenths);
    EXPECT_EQ(fr::normalize("Plant " + decimal + by + std::to_string(b) + " " + symbol + " ici."),
              "Plant " + decimalSaid + " par " + fr_words(b) + " " + name + " ici.");
    EXPECT_EQ(fr::normalize("Plant " + std::to_string(a) + by + decimal + " " + symbol + " ici."),
              "Plant " + fr_words(a) + " par " + decimalSaid + " " + (whole < 2 ? name.substr(0, name.size() - 1) : name) + " ici.");
  }
  // An "M" after a number beside a chemical formula is molar; beside a name in capitals it stays.
  for (int i = 0; i < 20; ++i) {
    const std::string formula = std::vector<std::string>{"HCl", "NaOH", "H2SO4", "NaCl", "CaCl2", "KH2PO4"}[static_cast<size_t>(i) % 6];
    const int whole = pick(0, 9), tenths = pick(1, 9);
    const std::string amount = i % 2 ? std::to_string(whole) + "," + std::to_string(tenths) : std::to_string(whole + 1);
    const std::string amountSaid = i % 2 ? words(whole) + " virgule " + words(tenths) : words(whole + 1);
    EXPECT_EQ(fr::normalize("Avec " + formula + " " + amount + " M ici."), "Avec " + formula + " " + amountSaid + " molaire ici.");
    EXPECT_EQ(fr::normalize("Avec " + amount + " M " + formula + " ici."), "Avec " + amountSaid + " molaire " + formula + " ici.");
  }
  // Words that begin with a unit's letters stay words.
  for (const char* word : {"ptérodactyles", "ptes", "ipsos", "fpsx", "Ptolémées", "kNots", "daNse", "pppoe", "Pppp"}) {
    EXPECT_EQ(fr::normalize(std::string("Il y a 3 ") + word + "."), std::string("Il y a trois ") + word + ".");
  }
  EXPECT_EQ(fr::normalize("J'ai un MP3."), "J'ai un MP trois.");
}

// Opening hours written with "h" on both sides of a dash, glued or spaced, with or without minutes,
// are a range said with "à"; a number word's own hyphen after a spaced dash keeps no spaces.
TEST(FrenchGrammars, HoursOnBothSidesOfADash) {
  testing::CasePicker pick{1803};
  const auto hours = [](int h, int m) {
    std::string said = h == 1 ? "une heure" : h == 0 ? "zéro heure" : feminine(h) + " heures";
    for (size_t at; (at = said.find("-et-")) != std::string::npos;) said.replace(at, 4, " et ");
    if (m > 0) said += " " + words(m);
    return said;
  };
  const std::vector<std::string> dashes = {"-", " - ", "\u2013", " \u2013 "};
  for (int i = 0; i < 48; ++i) {
    const int from = pick(0, 22), to = pick(from + 1, 23);
    const int fromMinutes = i % 3 == 0 ? 5 * pick(1, 11) : 0, toMinutes = i % 4 == 0 ? 5 * pick(1, 11) : 0;
    const std::string gap = i % 2 ? " " : "";
    const auto written = [&](int h, int m) {
      return std::to_string(h) + gap + "h" + (m > 0 ? gap + (m < 10 ? "0" : "") + std::to_string(m) : "");
    };
    const std::string text = "Ouvert " + written(from, fromMinutes) + dashes[static_cast<size_t>(i) % dashes.size()] +
                             written(to, toMinutes) + " en semaine.";
    EXPECT_EQ(fr::normalize(text), "Ouvert " + hours(from, fromMinutes) + " à " + hours(to, toMinutes) + " en semaine.") << text;
  }
  for (const auto& [written, want] : std::vector<std::pair<std::string, std::string>>{
           {"Il a 20 - 22 ans.", "Il a vingt à vingt-deux ans."},
           {"Le 5W-30 et la RN7-12.", "Le cinq W trente et la RN sept douze."},
           {"Le hall-22 ouvre.", "Le hall-22 ouvre."}}) {
    EXPECT_EQ(fr::normalize(written), want) << written;
  }
}

// Two measures or prices of the commonest units on both sides of a dash are a range ("5 cm-10 cm",
// "2 kg – 3 kg", "5 €-10 €"), "à" between them; a word glued to a number after a dash keeps it.
TEST(FrenchGrammars, MeasuresOnBothSidesOfADash) {
  testing::VariantTally tally("fr");
  testing::CasePicker pick{2015};
  const std::vector<std::tuple<std::string, std::string, std::string>> units = {
      {"cm", "centimètre", "centimètres"}, {"mm", "millimètre", "millimètres"}, {"m", "mètre", "mètres"},
      {"km", "kilomètre", "kilomètres"},   {"g", "gramme", "grammes"},         {"kg", "kilogramme", "kilogrammes"},
      {"l", "litre", "litres"},            {"cl", "centilitre", "centilitres"}, {"ml", "millilitre", "millilitres"},
      {"%", "pour cent", "pour cent"},     {"€", "euro", "euros"}};
  const std::vector<std::string> dashes = {"-", " - ", "\u2013", " \u2013 "};
  for (int i = 0; i < 44; ++i) {
    const auto& [symbol, one, many] = units[static_cast<size_t>(i) % units.size()];
    const int from = pick(2, 500), to = pick(from + 1, 999);
    const std::string text = "Comptez " + std::to_string(from) + " " + symbol + dashes[static_cast<size_t>(i) % dashes.size()] +
                             std::to_string(to) + " " + symbol + " en tout.";
    tally.check("range", text, fr::normalize(text), "Comptez " + words(from) + " " + many + " à " + words(to) + " " + many + " en tout.");
  }
  for (const char* kept : {"Le covid-19 recule.", "Le mp3-4 sort.", "Le hall-22 ouvre."}) tally.check("kept", kept, fr::normalize(kept), kept);
}

// A climb's grade ("6b+"): its number, its letter and its plus said. A colour's code ("#E30613"):
// the sign said, each character apart, letters as capitals. A runway with its side ("Piste 26R"):
// the heading (a leading zero said) and the side by its word.
TEST(FrenchGrammars, GradesColoursAndRunways) {
  testing::CasePicker pick{1805};
  const auto number = [](int v) {
    std::string said = words(v);
    for (size_t at; (at = said.find("-et-")) != std::string::npos;) said.replace(at, 4, " et ");
    return said;
  };
  const std::vector<std::pair<std::string, std::string>> sides = {{"L", "gauche"}, {"R", "droite"}, {"C", "centre"}};
  for (int i = 0; i < 40; ++i) {
    const testing::ShapeForm grade = testing::climbingGradeForm(pick, i, "abc");
    EXPECT_EQ(fr::normalize("Le " + grade.written + " est ici."),
              "Le " + testing::sayParts(grade, number, {{"+", "plus"}}) + " est ici.") << grade.written;
    const testing::ShapeForm colour = testing::colourCodeForm(pick);
    EXPECT_EQ(fr::normalize("Le " + colour.written + " est ici."),
              "Le " + testing::sayParts(colour, number, {{"#", "dièse"}}) + " est ici.") << colour.written;
    const testing::ShapeForm runway = testing::runwayForm(pick, i, {"piste", "Piste", "RWY"});
    EXPECT_EQ(fr::normalize(runway.written + " est ici."), testing::sayParts(runway, number, sides) + " est ici.") << runway.written;
  }
  for (const auto& [written, want] : std::vector<std::pair<std::string, std::string>>{
           {"Le ticket #123 et le #1.", "Le ticket numéro cent vingt-trois et le numéro un."},
           {"La piste 12 est rouge.", "La piste douze est rouge."},
           {"Le 2b et #vacances.", "Le 2b et #vacances."}}) {
    EXPECT_EQ(fr::normalize(written), want) << written;
  }
}

// A plus sign glued after a number ("SPF 50+", "18+") is said after it, at the start of a
// sentence, before a noun and before a mark; a grade's plus, a country's code, "C++" and a plus
// spaced between amounts keep their readings.
TEST(FrenchGrammars, APlusSignAfterANumber) {
  testing::CasePicker pick{5050};
  const std::vector<std::pair<std::string, std::string>> places = {{"Crème SPF ", " pour enfants."},
                                                                   {"Interdit aux ", "."},
                                                                   {"Tarif des ", ", sur justificatif."},
                                                                   {"", " participants inscrits"}};
  for (int i = 0; i < 24; ++i) {
    const int v = i % 3 ? pick(1, 99) : pick(100, 9999);
    const auto& [before, after] = places[static_cast<size_t>(i) % places.size()];
    const std::string written = before + std::to_string(v) + "+" + after;
    std::string said = words(v);
    for (size_t at; (at = said.find("-et-")) != std::string::npos;) said.replace(at, 4, " et ");
    const std::string want = before + said + " plus" + after;
    EXPECT_EQ(fr::normalize(written), want) << written;
  }
  for (const auto& [written, want] : std::vector<std::pair<std::string, std::string>>{
           {"Le 6b+ est dur.", "Le six b plus est dur."},
           {"Appelez le +33 6 12 34 56 78.",
            "Appelez le plus trente-trois six douze trente-quatre cinquante-six soixante-dix-huit."},
           {"C++ et Java.", "C++ et Java."},
           {"90 min + 30 s", "quatre-vingt-dix minutes plus trente secondes"}}) {
    EXPECT_EQ(fr::normalize(written), want) << written;
  }
}

// A blood gas or a saturation ("SpO2", "PaCO2"): a capital, a small letter and one or two capitals
// before one digit, each letter said as a capital; words with more small letters stay as written.
TEST(FrenchGrammars, GasValuesLetterByLetter) {
  testing::CasePicker pick{1804};
  for (int i = 0; i < 40; ++i) {
    std::string written, said;
    const auto letter = [&](char first, bool capital) {
      const char c = static_cast<char>(first + pick(0, 25));
      written += c;
      said += (said.empty() ? "" : " ") + std::string(1, capital ? c : static_cast<char>(c - 'a' + 'A'));
    };
    letter('A', true);
    letter('a', false);
    for (int k = pick(1, 2); k > 0; --k) letter('A', true);
    const int d = pick(1, 9);
    written += std::to_string(d);
    said += " " + kDigits[static_cast<size_t>(d)];
    EXPECT_EQ(fr::normalize("La " + written + " est à 90 %."), "La " + said + " est à quatre-vingt-dix pour cent.") << written;
  }
  for (const char* kept : {"iPhone5", "PlayStation5", "SpOt", "McDonald2", "Sp02"}) {
    EXPECT_EQ(fr::normalize(std::string("Voir ") + kept + "."), std::string("Voir ") + kept + ".");
  }
}

// A unit after "par" is said by its name only where it is the whole word: "par minute", "par mirage"
// or "par kmer" begin with a unit's letters and stay words ("par mile nute" was read).
TEST(FrenchGrammars, UnitAfterParNeverStartsAWord) {
  testing::VariantTally tally("fr");
  testing::CasePicker pick{1717};
  const std::vector<std::pair<std::string, std::string>> units = {
      {"km", "kilomètre"}, {"kg", "kilogramme"}, {"mi", "mile"},         {"min", "minute"},
      {"ml", "millilitre"}, {"mm", "millimètre"}, {"cm", "centimètre"},  {"kWh", "kilowattheure"},
      {"ha", "hectare"},   {"mg", "milligramme"}, {"cl", "centilitre"},  {"dB", "décibel"}};
  for (int i = 0; i < 48; ++i) {
    const auto& [unit, name] = units[static_cast<size_t>(i) % units.size()];
    // A vowel first, so that no glued word is itself a unit ("mi" + "n").
    std::string rest(1, "eiou"[pick(0, 3)]);
    for (int k = pick(0, 4); k > 0; --k) rest += static_cast<char>('a' + pick(0, 25));
    const std::string glued = "Battements par " + unit + rest + ".", plain = "Payé par " + unit + ", vu.";
    tally.check("word", glued, fr::normalize(glued), glued);
    tally.check("unit", plain, fr::normalize(plain), "Payé par " + name + ", vu.");
  }
  for (const char* word : {"minute", "mirage", "millilitre", "kilo", "cmd"}) {
    const std::string text = std::string("Battements par ") + word + ".";
    tally.check("word", text, fr::normalize(text), text);
  }
}

// The grain of gravel, sand or chippings, two sieve sizes before "mm" ("gravier 6/10 mm"), is the
// two sizes said one after the other, in millimetres: every pair no one writes as a fraction of a
// millimetre (the first zero, the second above four or the first not below the second), spaced
// from the unit or glued to it. Beside it what keeps its reading: the fractions of a millimetre
// below one, fractions of other units, per-second speeds, dates, ratios and words with a slash.
TEST(FrenchGrammars, GrainSizesOfAggregates) {
  testing::VariantTally tally("fr");
  testing::CasePicker pick{3119};
  const std::vector<std::pair<std::string, std::string>> places = {
      {"Gravier ", " pour drainage."}, {"(", ")"}, {"", ""}, {"Sable ", ", lavé."}, {"Commande : ", "."}};
  const auto check = [&](const char* cls, int i, int first, int second) {
    const auto& [before, after] = places[static_cast<size_t>(i) % places.size()];
    const std::string written =
        before + std::to_string(first) + "/" + std::to_string(second) + (i % 3 == 1 ? "mm" : " mm") + after;
    tally.check(cls, written, fr::normalize(written), before + words(first) + " " + words(second) + " millimètres" + after);
  };
  const testing::GrainPairs grains = testing::grainSizePairs(pick);
  for (size_t i = 0; i < grains.common.size(); ++i) {
    check("common", static_cast<int>(i), grains.common[i].first, grains.common[i].second);
  }
  for (size_t i = 0; i < grains.random.size(); ++i) {
    check("random", static_cast<int>(i), grains.random[i].first, grains.random[i].second);
  }
  // A fraction a writer means, or a pair before another unit or a speed, is never read as a grain.
  const auto notGrain = [](const std::string& written, const std::string& grain) {
    const std::string got = fr::normalize(written);
    EXPECT_EQ(got.find(grain), std::string::npos) << written << " -> " << got;
  };
  for (const auto& [a, b] : std::vector<std::pair<int, int>>{{1, 2}, {1, 3}, {1, 4}, {2, 3}, {2, 4}, {3, 4}}) {
    const std::string pair = std::to_string(a) + "/" + std::to_string(b), grain = words(a) + " " + words(b) + " millimètres";
    notGrain(pair + " mm", grain);
    notGrain("Il mesure " + pair + "mm.", grain);
  }
  notGrain("Gravier 16/32 cm.", "seize trente-deux");
  notGrain("Il avance à 12/20 mm/s.", "douze vingt");
  for (const auto& [written, want] : std::vector<std::pair<std::string, std::string>>{
           {"Une mèche de 5/8 pouce.", "Une mèche de cinq huitièmes pouce."},
           {"Il avance à 5 mm/s.", "Il avance à cinq millimètres par seconde."},
           {"Arrivée le 12/10.", "Arrivée le douze octobre."},
           {"Écran 16/9.", "Écran seize sur neuf."},
           {"À 100 km/h.", "À cent kilomètres par heure."},
           {"Porte d'entrée/sortie.", "Porte d'entrée/sortie."}}) {
    tally.check("kept", written, fr::normalize(written), want);
  }
}

// A food's fat content after a percentage ("15 % MG", "40 % de M.G."), parts per million, watt
// hours and a conductivity in siemens over a length are said by their names; capitals that go on
// after "MG" are no such mark.
TEST(FrenchGrammars, FatContentPartsPerMillionAndConductivity) {
  testing::VariantTally tally("fr");
  testing::CasePicker pick{2014};
  const auto feminine = [](int v) { return testing::spelledByIcu("fr", v, "%spellout-cardinal-feminine"); };
  for (int i = 0; i < 24; ++i) {
    const int v = i < 2 ? i : pick(2, 99), d = pick(1, 9), big = pick(2, 5000);
    const std::string number = i % 3 == 2 ? std::to_string(v) + "," + std::to_string(d) : std::to_string(v);
    const std::string numberSaid = i % 3 == 2 ? words(v) + " virgule " + words(d) : words(v);
    const char* gap = i % 2 ? " " : "";
    tally.check("fat", "Steak haché " + number + gap + "% MG, en barquette.",
                fr::normalize("Steak haché " + number + gap + "% MG, en barquette."),
                "Steak haché " + numberSaid + " pour cent de matières grasses, en barquette.");
    tally.check("fat", "Fromage à " + number + " % de M.G. affiné.", fr::normalize("Fromage à " + number + " % de M.G. affiné."),
                "Fromage à " + numberSaid + " pour cent de matières grasses affiné.");
    tally.check("other", "Hausse : " + number + " % MGEN.", fr::normalize("Hausse : " + number + " % MGEN."),
                "Hausse : " + numberSaid + " pour cent MGEN.");
    const std::string ppm = "Chlore libre : " + std::to_string(big) + " ppm.";
    tally.check("ppm", ppm, fr::normalize(ppm),
                "Chlore libre : " + feminine(big) + (big == 1 ? " partie par million." : " parties par million."));
    const std::string wh = "Batterie de " + std::to_string(big) + " Wh, garantie.";
    tally.check("Wh", wh, fr::normalize(wh), "Batterie de " + words(big) + " wattheures, garantie.");
    const std::string milli = "EC : " + std::to_string(v) + "," + std::to_string(d) + " mS/cm selon le stade.";
    tally.check("siemens", milli, fr::normalize(milli),
                "EC : " + words(v) + " virgule " + words(d) + " millisiemens par centimètre selon le stade.");
    const std::string micro = "Eau à " + std::to_string(big) + (i % 2 ? " µS/cm." : " μS/cm.");
    tally.check("siemens", micro, fr::normalize(micro), "Eau à " + words(big) + " microsiemens par centimètre.");
  }
}

// A video's lines, progressive or interlaced ("1080p", "720p", "1080i"), the letter said alone;
// weekdays written short joined by a dash are a span ("lun.-ven.", "lun-sam"), "au" between them.
TEST(FrenchGrammars, VideoLinesAndWeekdaySpans) {
  testing::VariantTally tally("fr");
  for (const int h : {144, 240, 360, 480, 576, 720, 1080, 1440, 2160, 4320}) {
    for (const char* letter : {"p", "i"}) {
      const std::string text = "Caméra " + std::to_string(h) + letter + ", angle large.";
      tally.check("lines", text, fr::normalize(text), "Caméra " + words(h) + " " + letter + ", angle large.");
      // At the end of a sentence the full stop stays one, no page's abbreviation.
      const std::string last = "Filmé par la caméra " + std::to_string(h) + letter + ".";
      tally.check("lines", last, fr::normalize(last), "Filmé par la caméra " + words(h) + " " + letter + ".");
    }
  }
  const std::vector<std::pair<std::string, std::string>> days = {{"lun", "lundi"}, {"mar", "mardi"}, {"mer", "mercredi"},
                                                                 {"jeu", "jeudi"}, {"ven", "vendredi"}, {"sam", "samedi"},
                                                                 {"dim", "dimanche"}};
  for (const auto& [x, xs] : days) {
    for (const auto& [y, ys] : days) {
      if (x == y) continue;
      const std::string upper = std::string(1, static_cast<char>(x[0] - 32)) + x.substr(1);
      for (const std::string& text : {"Horaires : " + x + ".-" + y + ". de 9 h à 12 h.", "Horaires : " + upper + "-" + y + " de 9 h à 12 h.",
                                      "Horaires : " + x + ".–" + y + ". de 9 h à 12 h."}) {
        tally.check("weekdays", text, fr::normalize(text), "Horaires : " + xs + " au " + ys + " de neuf heures à douze heures.");
      }
      // Whole names by an en dash ("jeudi\u2013dimanche"); by a hyphen they may be a pair and stay.
      const std::string whole = "Ouvert " + xs + "\u2013" + ys + " le soir.";
      tally.check("whole weekdays", whole, fr::normalize(whole), "Ouvert " + xs + " au " + ys + " le soir.");
    }
  }
  for (const auto& [written, want] : std::vector<std::pair<std::string, std::string>>{
           {"Voir 12 p.", "Voir douze pages."}, {"Voir p. 720.", "Voir page sept cent vingt."}}) {
    tally.check("kept", written, fr::normalize(written), want);
  }
  for (const char* kept : {"Lundi-mardi.", "Le jeu-concours.", "Une lune-vent.", "Samedis-dimanches."}) {
    const std::string got = fr::normalize(kept);
    EXPECT_EQ(got.find(" au "), std::string::npos) << kept << " -> " << got;
  }
}

// Pieces of a lot ("6 pces"), a vitamin's international units ("1000 UI") and a drink's alcohol by
// volume ("12,5 % vol.") are said, the number agreeing with the feminine ones.
TEST(FrenchGrammars, PiecesVitaminsAndAlcoholByVolume) {
  testing::VariantTally tally("fr");
  testing::CasePicker pick{2017};
  const auto feminine = [](int v) { return testing::spelledByIcu("fr", v, "%spellout-cardinal-feminine"); };
  for (int i = 0; i < 30; ++i) {
    const int v = i < 2 ? i + 1 : i == 2 ? 21 : pick(2, 999);
    const std::string lot = "Lot : " + std::to_string(v) + (i % 2 ? " pces" : " pcs") + " en bois.";
    tally.check("pieces", lot, fr::normalize(lot), "Lot : " + feminine(v) + (v == 1 ? " pièce" : " pièces") + " en bois.");
    const std::string ui = "Vitamine D : " + std::to_string(v) + " UI par jour.";
    tally.check("UI", ui, fr::normalize(ui),
                "Vitamine D : " + feminine(v) + (v == 1 ? " unité internationale" : " unités internationales") + " par jour.");
    const int whole = pick(4, 16), tenth = pick(1, 9);
    const std::string wine = "Vin rouge à " + std::to_string(whole) + "," + std::to_string(tenth) + (i % 2 ? " % vol, " : "%vol, ") + "75 cl.";
    tally.check("vol", wine, fr::normalize(wine),
                "Vin rouge à " + words(whole) + " virgule " + words(tenth) + " pour cent en volume, soixante-quinze centilitres.");
  }
}

// A rating in stars: one to five glued to their count ("Hôtel 4*"), a run of two or more after a
// space before a mark ("A2P **."); a product ("4*3") and a word's emphasis ("**gras**") keep theirs.
TEST(FrenchGrammars, RatingsInStars) {
  testing::VariantTally tally("fr");
  const std::vector<std::string> said = {"une étoile", "deux étoiles", "trois étoiles", "quatre étoiles", "cinq étoiles"};
  for (const auto& c : testing::starRatings("Hôtel", said, {" à Nice.", ".", ", centre.", " (centre)."})) {
    tally.check(c.kind, c.written, fr::normalize(c.written), c.said);
  }
  for (const char* kept : {"Un **gras** ici.", "Le 4*3 fait 12."}) {
    const std::string got = fr::normalize(kept);
    EXPECT_EQ(got.find("étoile"), std::string::npos) << kept << " -> " << got;
  }
}

// The usual parts of a unit's symbol are said as parts of the unit ("1/2 cm" un demi-centimètre,
// "½ h" une demi-heure, "3/4 m" trois quarts de mètre, "d'" before a vowel and elided after "de"),
// written with a slash or a glyph, a lone capital after a space; inches written with the double
// prime too ("29″", "1/2″"); a date and a screen's ratio keep their readings.
TEST(FrenchGrammars, PartsOfAUnitAndInches) {
  testing::VariantTally tally("fr");
  testing::CasePicker pick{2018};
  const std::vector<std::tuple<std::string, std::string, std::string>> units = {
      {"cm", "un demi-centimètre", "de centimètre"},
      {"m", "un demi-mètre", "de mètre"},
      {"kg", "un demi-kilogramme", "de kilogramme"},
      {"l", "un demi-litre", "de litre"},
      {"L", "un demi-litre", "de litre"},
      {"h", "une demi-heure", "d'heure"},
      {"\u2033", "un demi-pouce", "de pouce"}};
  const std::vector<std::pair<std::string, std::string>> parts = {
      {"1/3", "un tiers"},    {"2/3", "deux tiers"},     {"1/4", "un quart"},    {"3/4", "trois quarts"},
      {"1/8", "un huitième"}, {"5/8", "cinq huitièmes"}, {"\u00BC", "un quart"}, {"\u00BE", "trois quarts"}};
  for (const auto& [symbol, halfSaid, ofOne] : units) {
    const std::string gap = symbol == "\u2033" ? "" : " ";
    for (const std::string half : {"1/2", "\u00BD"}) {
      tally.check("half", "Prévoir " + half + gap + symbol + " en plus.",
                  fr::normalize("Prévoir " + half + gap + symbol + " en plus."), "Prévoir " + halfSaid + " en plus.");
      tally.check("half", "Un tube de " + half + gap + symbol + ".",
                  fr::normalize("Un tube de " + half + gap + symbol + "."), "Un tube d'" + halfSaid + ".");
    }
    for (const auto& [part, partSaid] : parts) {
      tally.check("part", "Prévoir " + part + gap + symbol + " en plus.", fr::normalize("Prévoir " + part + gap + symbol + " en plus."),
                  "Prévoir " + partSaid + " " + ofOne + " en plus.");
    }
  }
  for (int i = 0; i < 12; ++i) {
    const int v = pick(2, 99), d = pick(1, 9);
    const std::string wheel = "Roue de " + std::to_string(v) + "\u2033, écran de " + std::to_string(v) + "," + std::to_string(d) + "\u2033.";
    tally.check("inches", wheel, fr::normalize(wheel),
                "Roue de " + words(v) + " pouces, écran de " + words(v) + " virgule " + words(d) + " pouces.");
  }
  // After "de" a straight quote glued to a number is the inch too, after any noun; one that opens
  // before the number quotes it.
  for (int i = 0; i < 12; ++i) {
    const int v = pick(2, 99);
    const char* nouns[] = {"maxis", "singles", "disques", "vinyles", "albums", "moniteurs"};
    const std::string noun = nouns[i % 6];
    const std::string record = "Les " + noun + " de " + std::to_string(v) + "\" sont soldés.";
    tally.check("inches", record, fr::normalize(record), "Les " + noun + " de " +
                                                             words(v) + " pouces sont soldés.");
    for (const std::string& quoted : {"Il a dit \"" + std::to_string(v) + "\" fois.", "Les " + noun + " de \"" + std::to_string(v) + "\"."}) {
      const std::string got = fr::normalize(quoted);
      EXPECT_EQ(got.find("pouce"), std::string::npos) << quoted << " -> " << got;
    }
  }
  for (const auto& [written, want] : std::vector<std::pair<std::string, std::string>>{
           {"Arrivée le 12/10.", "Arrivée le douze octobre."}, {"Écran 16/9.", "Écran seize sur neuf."}}) {
    tally.check("kept", written, fr::normalize(written), want);
  }
}

// Two counts of hours or days over a slash are the one or the other ("24/48 h" vingt-quatre ou
// quarante-huit heures), hours in the feminine; after "h" or "j" only from ten up, so that the
// usual parts of an hour and fractions of other units keep theirs.
TEST(FrenchGrammars, CountsOfHoursOrDaysAsAlternatives) {
  testing::VariantTally tally("fr");
  const auto feminine = [](int v) { return testing::spelledByIcu("fr", v, "%spellout-cardinal-feminine"); };
  const std::vector<std::pair<std::string, std::string>> places = {
      {"Livraison en ", "."}, {"(", ")"}, {"", ""}, {"Délai : ", ", sans frais."}};
  int i = 0;
  for (int first = 10; first <= 190; first += 7) {
    for (const int second : {first + 1, first + 12, first * 2, 80 + first % 10}) {
      if (second <= first) continue;
      const auto& [before, after] = places[static_cast<size_t>(i++) % places.size()];
      const std::string pair = std::to_string(first) + "/" + std::to_string(second);
      const std::string gap = i % 2 ? " " : "";
      tally.check("h", before + pair + gap + "h" + after, fr::normalize(before + pair + gap + "h" + after),
                  before + feminine(first) + " ou " + feminine(second) + " heures" + after);
      tally.check("j", before + pair + gap + "j" + after, fr::normalize(before + pair + gap + "j" + after),
                  before + words(first) + " ou " + words(second) + " jours" + after);
    }
  }
  for (int first = 1; first <= 30; ++first) {
    const int second = first + 1 + first % 4;
    const std::string pair = std::to_string(first) + "/" + std::to_string(second);
    tally.check("jours", "Sous " + pair + " jours.", fr::normalize("Sous " + pair + " jours."),
                "Sous " + words(first) + " ou " + words(second) + " jours.");
    tally.check("heures", "Sous " + pair + " heures.", fr::normalize("Sous " + pair + " heures."),
                "Sous " + feminine(first) + " ou " + feminine(second) + " heures.");
  }
  for (const auto& [written, want] : std::vector<std::pair<std::string, std::string>>{
           {"Il faut 3/4 h.", "Il faut trois quarts d'heure."},
           {"Ajoutez 3/4 l d'eau.", "Ajoutez trois quarts de litre d'eau."},
           {"Ouvert 24 h/24.", "Ouvert vingt-quatre heures sur vingt-quatre."},
           {"Ouvert 7j/7.", "Ouvert sept jours sur sept."},
           {"Arrivée le 12/10.", "Arrivée le douze octobre."},
           {"Ouvert 24 heures.", "Ouvert vingt-quatre heures."}}) {
    tally.check("kept", written, fr::normalize(written), want);
  }
}

// "le XV de France": a rugby side by its number of players, "le quinze"; a king's numeral keeps
// its reading.
TEST(FrenchGrammars, SideByItsNumberOfPlayers) {
  testing::VariantTally tally("fr");
  for (const auto& [written, want] : std::vector<std::pair<std::string, std::string>>{
           {"Le XV de France a gagné.", "Le quinze de France a gagné."},
           {"Contre le XV du Japon.", "Contre le quinze du Japon."},
           {"Louis XIV régna.", "Louis quatorze régna."}}) {
    tally.check("side", written, fr::normalize(written), want);
  }
}

// "6 CV": a car's fiscal horsepower after a number, "six chevaux"; "CV" alone is a résumé.
TEST(FrenchGrammars, HorsepowerAfterANumber) {
  testing::VariantTally tally("fr");
  for (int v = 2; v <= 40; v += 3) {
    const std::string gap = v % 2 ? " " : "";
    const std::string written = "Une voiture de " + std::to_string(v) + gap + "CV.";
    tally.check("CV", written, fr::normalize(written), "Une voiture de " + words(v) + " chevaux.");
  }
  for (const auto& [written, want] : std::vector<std::pair<std::string, std::string>>{
           {"Envoyez votre CV.", "Envoyez votre CV."}, {"Un moteur de 90 ch.", "Un moteur de quatre-vingt-dix chevaux."}}) {
    tally.check("kept", written, fr::normalize(written), want);
  }
}

// A unit after a scale word and "de" is said by its name, in the plural, after a number or alone,
// where white space, a mark or the end follows it; a word that begins with a unit's letters
// ("mots", "minutes", "tonnes"), a capital or a word after them keeps its reading.
TEST(FrenchGrammars, UnitsAfterAScaleWord) {
  testing::VariantTally tally("fr");
  const std::vector<std::pair<std::string, std::string>> units = {
      {"km", "kilomètres"}, {"km²", "kilomètres carrés"}, {"t", "tonnes"}, {"kg", "kilogrammes"},
      {"m³", "mètres cubes"}, {"l", "litres"}, {"kWh", "kilowattheures"}, {"MW", "mégawatts"}};
  const std::vector<std::pair<std::string, std::string>> amounts = {
      {"630 millions", "six cent trente millions"}, {"3 milliards", "trois milliards"}, {"1 million", "un million"},
      {"2,5 millions", "deux virgule cinq millions"}, {"des milliers", "des milliers"}, {"des centaines", "des centaines"}};
  const std::vector<std::pair<std::string, std::string>> ends = {{" par an.", " par an."}, {".", "."}, {", dit-il.", ", dit-il."}};
  size_t k = 0;
  for (const auto& [unit, name] : units) {
    for (const auto& [amount, said] : amounts) {
      const auto& [end, endSaid] = ends[k++ % ends.size()];
      const std::string written = "Il parcourt " + amount + " de " + unit + end;
      tally.check("unit", written, fr::normalize(written), "Il parcourt " + said + " de " + name + endSaid);
    }
  }
  for (const char* word : {"mots", "minutes", "tonnes", "litres", "gens", "kilomètres", "lycéens", "MWatts", "kms2", "mètres"}) {
    for (const auto& [amount, said] : amounts) {
      const std::string written = "Il y a " + amount + " de " + word + " ici.";
      tally.check("kept", written, fr::normalize(written), "Il y a " + said + " de " + word + " ici.");
    }
  }
  for (const auto& [written, want] : std::vector<std::pair<std::string, std::string>>{
           {"Il a gagné 3 millions d'euros.", "Il a gagné trois millions d'euros."},
           {"Des millions de personnes.", "Des millions de personnes."},
           {"Il fait 1400 km.", "Il fait mille quatre cents kilomètres."},
           {"Des millions de A à Z.", "Des millions de A à Z."}}) {
    tally.check("kept", written, fr::normalize(written), want);
  }
}

// A word of ratios, levels, marks or screens keeps its reading with a colon after it, glued or
// spaced, in any case and with an accented capital ("Échelle : 1:50", "Note: 8/10", "Écran : 27\"");
// a word that is none before the same colon leaves a time of day as it is.
TEST(FrenchGrammars, CuesWithAColonAfterThem) {
  testing::VariantTally tally("fr");
  testing::CasePicker pick{2210};
  const std::vector<std::string> ratioCues = {"Échelle", "échelle", "ÉCHELLE", "Dilution", "Rapport", "Mélange"};
  const std::vector<std::string> levelCues = {"Indice", "Niveau", "Échelon", "Risque d’avalanche"};
  const std::vector<std::string> markCues = {"Note", "NOTE", "Moyenne"};
  const std::vector<std::string> screenCues = {"Écran", "écran", "Téléviseur", "Roues"};
  const std::vector<int> wholes = {5, 10, 20, 100};
  for (int i = 0; i < 48; ++i) {
    const std::string colon = i % 2 ? " :" : ":";
    const auto at = [&](const std::vector<std::string>& list) { return list[static_cast<size_t>(i) % list.size()]; };
    // A first number of one to twelve and minutes a clock could show: a ratio all the same.
    const int first = pick(1, 12), second = pick(10, 59);
    const std::string ratio = at(ratioCues) + colon + " " + std::to_string(first) + ":" + std::to_string(second) + ".";
    tally.check("ratio", ratio, fr::normalize(ratio), at(ratioCues) + colon + " " + words(first) + " à " + words(second) + ".");
    const int level = pick(1, 5);
    const std::string leveled = at(levelCues) + colon + " " + std::to_string(level) + "/5 ce jour.";
    tally.check("level", leveled, fr::normalize(leveled), at(levelCues) + colon + " " + words(level) + " sur cinq ce jour.");
    const int whole = wholes[static_cast<size_t>(i) % wholes.size()], mark = pick(1, whole);
    const std::string marked = at(markCues) + colon + " " + std::to_string(mark) + "/" + std::to_string(whole) + " en tout.";
    tally.check("mark", marked, fr::normalize(marked),
                at(markCues) + colon + " " + words(mark) + " sur " + words(whole) + " en tout.");
    const int inches = pick(2, 99);
    const std::string screen = at(screenCues) + colon + " " + std::to_string(inches) + "\" en promo.";
    tally.check("inches", screen, fr::normalize(screen), at(screenCues) + colon + " " + words(inches) + " pouces en promo.");
  }
  for (int i = 0; i < 16; ++i) {
    const int h = pick(13, 23), m = pick(10, 59);
    for (const std::string before : {"Rendez-vous: ", "Réunion : ", "Notaire : ", "Écrans tactiles, "}) {
      const std::string text = before + std::to_string(h) + ":" + std::to_string(m) + ".";
      tally.check("kept", text, fr::normalize(text),
                  before + testing::spelledByIcu("fr", h, "%spellout-cardinal-feminine") + " heures " +
                      testing::spelledByIcu("fr", m, "%spellout-cardinal-feminine") + ".");
    }
  }
}

// A whole and a part before a unit's symbol: a half after the unit in its gender ("2 1/2 kg" deux
// kilogrammes et demi, "1 1/2 h" une heure et demie), any other part after the whole ("33 1/3
// tr/min" trente-trois et un tiers tours par minute). Words that begin with a unit's letters
// ("mesures", "heures") are no unit.
TEST(FrenchGrammars, WholeAndPartBeforeAUnit) {
  testing::VariantTally tally("fr");
  testing::CasePicker pick{2214};
  struct Said {
    const char* written;
    const char* one;
    const char* many;
    bool feminine;
  };
  const std::vector<Said> units = {{"kg", "kilogramme", "kilogrammes", false}, {"h", "heure", "heures", true},
                                   {"l", "litre", "litres", false},           {"t", "tonne", "tonnes", true},
                                   {"km", "kilomètre", "kilomètres", false},  {"tr/min", "tour par minute", "tours par minute", false}};
  const std::vector<std::pair<std::string, std::string>> parts = {
      {"1/3", "un tiers"}, {"2/3", "deux tiers"}, {"1/4", "un quart"}, {"3/4", "trois quarts"}};
  for (int i = 0; i < 60; ++i) {
    const Said& u = units[static_cast<size_t>(i) % units.size()];
    const std::string end = i % 2 ? "." : ", pas plus.";
    const int whole = i % 6 == 5 ? 1 : pick(2, 99);
    const std::string half = "Il faut " + std::to_string(whole) + (i % 4 < 2 ? " 1/2 " : " \u00BD ") + u.written + end;
    const std::string halfSaid = whole == 1 ? std::string(u.feminine ? "une " : "un ") + u.one
                                            : words(whole) + " " + u.many;
    tally.check("half", half, fr::normalize(half),
                "Il faut " + halfSaid + (u.feminine ? " et demie" : " et demi") + end);
    const auto& [part, partSaid] = parts[static_cast<size_t>(i / 6) % parts.size()];
    const int several = pick(2, 99);
    const std::string other = "Il faut " + std::to_string(several) + " " + part + " " + u.written + end;
    tally.check("part", other, fr::normalize(other), "Il faut " + words(several) + " et " + partSaid + " " + u.many + end);
  }
  for (const auto& [written, want] : std::vector<std::pair<std::string, std::string>>{
           {"Il faut 2 1/4 litres.", "Il faut deux et un quart litres."},
           {"Prenez 1/2 kg.", "Prenez un demi-kilogramme."}}) {
    tally.check("kept", written, fr::normalize(written), want);
  }
  // The word whole, never a unit and the rest of its letters.
  for (const auto& [written, word] : std::vector<std::pair<std::string, std::string>>{
           {"Il y a 3 1/2 mesures.", " mesures."}, {"Il faut 2 1/2 heures.", " heures."}, {"Il faut 2 1/2 tasses.", " tasses."}}) {
    const std::string got = fr::normalize(written);
    EXPECT_TRUE(got.size() > word.size() && got.compare(got.size() - word.size(), word.size(), word) == 0 &&
                got.find(" et demi ") == std::string::npos)
        << written << " -> " << got;
  }
}

// A unit over a time written as a word ("25 s/jour", "40 km/semaine") is the unit "par" that time,
// as over a unit's symbol.
TEST(FrenchGrammars, UnitsOverATimeWord) {
  testing::CasePicker pick{2326};
  for (const auto& [written, want] :
       testing::unitsOverTimeWordCases(fr::normalize, "Soit ", "par", {"s", "km", "kg", "L", "m", "h", "g"},
                                       {"jour", "semaine", "mois", "an", "heure", "nuit"}, pick)) {
    EXPECT_EQ(fr::normalize(written), want) << written;
  }
}

// A book's format, "in-" and the folds of its sheet with the degree sign or without ("in-4°",
// "in-8º", "in-12"), is said as the trade says it, also elided ("l'in-8°") and the folio written
// "in-f°"; a number with the degree sign elsewhere keeps its reading.
TEST(FrenchGrammars, BookFormats) {
  const std::vector<std::pair<std::string, std::string>> folds = {
      {"4", "quarto"}, {"8", "octavo"}, {"12", "douze"}, {"16", "seize"}, {"18", "dix-huit"}, {"32", "trente-deux"}};
  const std::vector<std::pair<std::string, std::string>> places = {
      {"Le volume ", " mesure peu."}, {"Un ", " relié."}, {"Vends ", ", bon état."}, {"Format : ", "."}};
  size_t k = 0;
  for (const auto& [digits, said] : folds) {
    for (const char* degree : {"\u00b0", "\u00ba", ""}) {
      const auto& [before, after] = places[k++ % places.size()];
      EXPECT_EQ(fr::normalize(before + "in-" + digits + degree + after), before + "in-" + said + after)
          << digits + degree;
    }
  }
  EXPECT_EQ(fr::normalize("L'in-8° de 1750 et l'in-f° relié."),
            "L'in-octavo de mille sept cent cinquante et l'in-folio relié.");
  EXPECT_EQ(fr::normalize("Un in-folio et In-4° ici."), "Un in-folio et In-quarto ici.");
  EXPECT_EQ(fr::normalize("Il fait 4° dehors."), "Il fait quatre degrés dehors.");
}

// Decimals before a feminine unit or noun agree in their whole part, "une virgule cinq heure",
// "vingt et une virgule cinq tonnes", the digits after the comma as counted; before a masculine
// one, or a whole part of no "un", they stay.
TEST(FrenchGrammars, DecimalsAgreeWithAFeminineNoun) {
  testing::VariantTally tally("fr");
  testing::CasePicker pick{2609};
  const std::vector<std::tuple<std::string, std::string, std::string, bool>> units = {
      {"h", "heure", "heures", true},       {"t", "tonne", "tonnes", true},
      {"min", "minute", "minutes", true},   {"heures", "heures", "heures", true},
      {"tasses", "tasses", "tasses", true}, {"km", "kilomètre", "kilomètres", false},
      {"l", "litre", "litres", false}};
  const int wholes[] = {1, 21, 31, 41, 51, 61, 81};
  for (int i = 0; i < 42; ++i) {
    const auto& [written, one, many, isFeminine] = units[static_cast<size_t>(i) % units.size()];
    const int whole = i % 4 == 3 ? pick(2, 99) : wholes[static_cast<size_t>(pick(0, 6))];
    int part = pick(2, 99);
    if (part % 10 == 1 || part % 10 == 0) part += 2;  // the digits after the comma keep their own reading
    const std::string text = "Il faut " + std::to_string(whole) + "," + std::to_string(part) + " " + written + " ici.";
    const std::string unit = whole < 2 ? one : many;
    tally.check(
        isFeminine ? "feminine" : "masculine", text, fr::normalize(text),
        "Il faut " + (isFeminine ? feminine(whole) : words(whole)) + " virgule " + words(part) + " " + unit + " ici.");
  }
}

// "s." after a century's ordinal, roman or in figures, is the century; "s." or "p." elsewhere keep
// their readings.
TEST(FrenchGrammars, CenturyAbbreviatedAfterItsOrdinal) {
  const auto roman = [](int v) {
    std::string out;
    for (const auto& [value, letters] :
         std::vector<std::pair<int, const char*>>{{10, "X"}, {9, "IX"}, {5, "V"}, {4, "IV"}, {1, "I"}}) {
      for (; v >= value; v -= value) out += letters;
    }
    return out;
  };
  const std::vector<std::tuple<std::string, std::string, std::string>> places = {
      {"Louis XV (", ") régnait.", ") régnait."},
      {"un château du ", " restauré", " restauré"},
      {"au ", ", on construisait", ", on construisait"},
      {"vers le ", " av. J.-C. déjà", " avant Jésus-Christ déjà"}};
  for (int century = 1; century <= 21; ++century) {
    const auto& [before, after, afterSaid] = places[static_cast<size_t>(century) % places.size()];
    const std::string ordinal = century == 1 ? "premier" : fr::normalize(std::to_string(century) + "e");
    for (const std::string& written :
         {roman(century) + (century == 1 ? "er" : "e"), std::to_string(century) + (century == 1 ? "er" : "e")}) {
      EXPECT_EQ(fr::normalize(before + written + " s." + after),
                fr::normalize(before) + (before.back() == '(' ? "" : " ") + ordinal + " siècle" + afterSaid)
          << written;
    }
  }
  // After two centuries joined by "et", "ou" or a hyphen, "s." is the centuries; "du ... au ..."
  // keeps the one century.
  for (int century = 2; century <= 21; ++century) {
    const int next = century == 21 ? 20 : century + 1;
    const std::string first = fr::normalize(std::to_string(century) + "e");
    const std::string second = fr::normalize(std::to_string(next) + "e");
    const int way = century % 3;
    const std::string join = way == 0 ? " et " : way == 1 ? " ou " : "-";
    const std::string written = (century % 2 ? roman(century) : std::to_string(century)) + "e" + join +
                                (century % 2 ? roman(next) : std::to_string(next)) + "e";
    EXPECT_EQ(fr::normalize("Des meubles des " + written + " s. restaurés."),
              "Des meubles des " + first + join + second + " siècles restaurés.")
        << written;
    EXPECT_EQ(fr::normalize("Du " + roman(century) + "e au " + roman(next) + "e s. la ville grandit."),
              "Du " + first + " au " + second + " siècle la ville grandit.");
  }
  EXPECT_EQ(fr::normalize("Une église du XIIe s."), "Une église du douzième siècle.");
  EXPECT_EQ(fr::normalize("voir p. 12 du livre"), "voir page douze du livre");
  EXPECT_EQ(fr::normalize("M. Dupont et s. Marie"), "monsieur Dupont et s. Marie");
}

// "1/2" before a measure is its half, agreeing with it: "un demi-litre", "une demi-heure".
TEST(FrenchGrammars, HalfWithASlashBeforeAMeasure) {
  for (const auto& [written, spoken] : std::vector<std::pair<std::string, std::string>>{
           {"Ajoutez 1/2 litre de lait.", "Ajoutez un demi-litre de lait."},
           {"Attendez 1/2 heure avant.", "Attendez une demi-heure avant."},
           {"un trajet de 1/2 heure", "un trajet d'une demi-heure"},
           {"1/2 tasse de sucre", "une demi-tasse de sucre"},
           {"prévoir 1/2 journée", "prévoir une demi-journée"},
           {"1/2 kilo de farine", "un demi-kilo de farine"},
           {"une 1/2 douzaine d'œufs", "une demi-douzaine d'œufs"},
           {"Il reste un ½ litre.", "Il reste un demi-litre."},
           {"Verser 1/2 des voix.", "Verser un demi des voix."}}) {
    EXPECT_EQ(fr::normalize(written), spoken) << written;
  }
}

// A sign and a code or a name around one amount are one amount in that currency ("$20 USD", "$4,500
// CAD", "£30 livres"); a sign written first groups thousands by a comma and writes its cents after a
// point, the English way. A comma and two digits after it stay cents; a sign or a code alone keeps
// its reading.
TEST(FrenchGrammars, SignAndCodeAroundOneAmount) {
  testing::VariantTally tally("fr");
  testing::CasePicker pick{2811};
  const auto amount = [](int v) {
    std::string said = words(v);
    for (size_t at; (at = said.find("-et-")) != std::string::npos;) said.replace(at, 4, " et ");
    return said;
  };
  const auto commas = [](int v) {
    std::string out = std::to_string(v);
    for (int at = static_cast<int>(out.size()) - 3; at > 0; at -= 3) out.insert(static_cast<size_t>(at), ",");
    return out;
  };
  const std::vector<std::tuple<std::string, std::string, std::string>> currencies = {{"$", "USD", "dollars"},
                                                                                     {"$", "CAD", "dollars canadiens"},
                                                                                     {"£", "GBP", "livres"},
                                                                                     {"¥", "JPY", "yens"},
                                                                                     {"€", "EUR", "euros"}};
  const std::vector<std::pair<std::string, std::string>> places = {
      {"Il coûte ", "."}, {"Loyer : ", " par mois, charges comprises."}, {"", ""}, {"(", ")"}};
  for (int i = 0; i < 40; ++i) {
    const int v = i % 2 == 0 ? pick(2, 999) : pick(1001, 999999);
    const auto& [sign, code, many] = currencies[static_cast<size_t>(i) % currencies.size()];
    const auto& [before, after] = places[static_cast<size_t>(i / 5) % places.size()];
    const std::string written = before + sign + commas(v) + " " + code + after;
    tally.check(v < 1000 ? "sign and code" : "grouped by a comma", written, fr::normalize(written),
                before + amount(v) + " " + many + after);
    const std::string named = before + sign + commas(v) + " " + many + after;
    if (sign != "€" && code != "CAD")
      tally.check("sign and name", named, fr::normalize(named), before + amount(v) + " " + many + after);
    const std::string alone = "Total : $" + commas(v) + ".";
    tally.check("sign first", alone, fr::normalize(alone), "Total : " + amount(v) + " dollars.");
  }
  for (const auto& [written, want] : std::vector<std::pair<std::string, std::string>>{
           {"Total : $2,499.99 ce mois-ci.",
            "Total : deux mille quatre cent quatre-vingt-dix-neuf dollars quatre-vingt-dix-neuf cents ce mois-ci."},
           {"Le prix : $12.50 CAD.", "Le prix : douze dollars canadiens cinquante cents."},
           {"Un café à $1,50 ici.", "Un café à un dollar cinquante cents ici."},
           {"Il coûte 20 $ US.", "Il coûte vingt dollars US."},
           {"Il coûte 20 USD.", "Il coûte vingt dollars."},
           {"Il coûte $20.", "Il coûte vingt dollars."}}) {
    tally.check("kept", written, fr::normalize(written), want);
  }
}

// A count by a size with a straight quote or a double prime glued after the size is so many inches
// ("un baffle 2x12\"", "4 x 10″"), with no word of screens before; a size in quotes and a count by
// a size without the quote keep their readings.
TEST(FrenchGrammars, CountBySizeInInches) {
  testing::VariantTally tally("fr");
  testing::CasePicker pick{2813};
  const std::vector<std::pair<std::string, std::string>> places = {
      {"Avec le baffle ", ", presque 30 kg."}, {"", " en vente."}, {"Un caisson ", "."}, {"(", ")"}};
  const std::vector<std::string> times = {"x", " x ", "×"};
  for (int i = 0; i < 36; ++i) {
    const int count = pick(1, 8), size = pick(2, 18);
    const auto& [before, after] = places[static_cast<size_t>(i) % places.size()];
    const std::string written = before + std::to_string(count) + times[static_cast<size_t>(i / 4) % times.size()] +
                                std::to_string(size) + (i % 2 ? "″" : "\"") + after;
    std::string want = before + words(count) + " fois " + words(size) + " pouces" + after;
    if (after == ", presque 30 kg.")
      want = before + words(count) + " fois " + words(size) + " pouces, presque trente kilogrammes.";
    tally.check("inches", written, fr::normalize(written), want);
  }
  for (const auto& [written, want] :
       std::vector<std::pair<std::string, std::string>>{{"Un baffle 2x12 ici.", "Un baffle deux fois douze ici."},
                                                        {"Il a dit \"27\" hier.", "Il a dit \"vingt-sept\" hier."}}) {
    tally.check("kept", written, fr::normalize(written), want);
  }
}

// A supply's apparent and reactive power after a number, "6 kVA" six kilovoltampères, "50 kvar"
// cinquante kilovoltampères réactifs, before a mark, a word or the end; the letters alone stay.
TEST(FrenchGrammars, ApparentAndReactivePower) {
  testing::VariantTally tally("fr");
  testing::CasePicker pick{2815};
  const std::vector<std::pair<std::string, std::string>> units = {{"VA", "voltampères"},
                                                                  {"kVA", "kilovoltampères"},
                                                                  {"MVA", "mégavoltampères"},
                                                                  {"kVAR", "kilovoltampères réactifs"},
                                                                  {"kVAr", "kilovoltampères réactifs"},
                                                                  {"kvar", "kilovoltampères réactifs"}};
  const std::vector<std::pair<std::string, std::string>> places = {
      {"Il faut passer l'abonnement à ", "."}, {"Un transformateur de ", " en cabine."}, {"(", ")"}, {"", ""}};
  for (int i = 0; i < 36; ++i) {
    const int v = pick(2, 999);
    const auto& [unit, said] = units[static_cast<size_t>(i) % units.size()];
    const auto& [before, after] = places[static_cast<size_t>(i / 6) % places.size()];
    std::string number = words(v);
    for (size_t at; (at = number.find("-et-")) != std::string::npos;) number.replace(at, 4, " et ");
    const std::string written = before + std::to_string(v) + (i % 2 ? "\u00a0" : " ") + unit + after;
    tally.check("power", written, fr::normalize(written), before + number + " " + said + after);
  }
  tally.check("kept", "Le VA et le kVA.", fr::normalize("Le VA et le kVA."), "Le VA et le kVA.");
}

// A tennis ranking after a word of rankings says its two numbers apart, "classé 15/4" quinze
// quatre, alone or as a span after "de" ("de 15/4 à 30/1"); elsewhere the same pair keeps its reading.
TEST(FrenchGrammars, TennisRankingsAfterTheirWord) {
  testing::VariantTally tally("fr");
  const std::vector<std::pair<int, int>> ranks = {{30, 5}, {30, 4}, {30, 3}, {30, 2}, {30, 1},
                                                  {15, 5}, {15, 4}, {15, 3}, {15, 2}, {15, 1},
                                                  {5, 6},  {4, 6},  {3, 6},  {2, 6},  {1, 6}};
  const auto written = [](const std::pair<int, int>& r) {
    return std::to_string(r.first) + "/" + std::to_string(r.second);
  };
  const auto said = [](const std::pair<int, int>& r) { return words(r.first) + " " + words(r.second); };
  const std::vector<std::pair<std::string, std::string>> places = {
      {"Il est classé ", " depuis mars."}, {"Classement : ", "."}, {"Une joueuse classée ", ", en finale."}};
  for (size_t i = 0; i < ranks.size(); ++i) {
    const auto& [before, after] = places[i % places.size()];
    const std::string alone = before + written(ranks[i]) + after;
    tally.check("ranking", alone, fr::normalize(alone), before + said(ranks[i]) + after);
    const auto& next = ranks[(i + 4) % ranks.size()];
    const std::string span = "Tournoi ouvert, classements de " + written(ranks[i]) + " à " + written(next) + ".";
    tally.check("span", span, fr::normalize(span),
                "Tournoi ouvert, classements de " + said(ranks[i]) + " à " + said(next) + ".");
  }
  tally.check("kept", "Le 15/4 il pleut.", fr::normalize("Le 15/4 il pleut."), "Le quinze avril il pleut.");
}

}  // namespace french_shapes_test
}  // namespace
}  // namespace normwright::grammar
