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
namespace spanish_shapes_test {

const std::vector<std::string> kDigits = {"cero", "uno", "dos", "tres", "cuatro", "cinco", "seis", "siete", "ocho", "nueve"};
const std::vector<std::string> kMonths = {"enero", "febrero", "marzo",     "abril",   "mayo",      "junio",
                                          "julio", "agosto",  "septiembre", "octubre", "noviembre", "diciembre"};

std::string words(int v) { return testing::spellOut("es", "%spellout-numbering", v); }
// "treinta y un grados", "veintiún grados".
std::string apocope(int v) {
  std::string w = words(v);
  if (w.size() >= 3 && w.compare(w.size() - 3, 3, "uno") == 0) w.pop_back();
  if (w.size() >= 8 && w.compare(w.size() - 8, 8, "veintiun") == 0) w.replace(w.size() - 8, 8, "veintiún");
  return w;
}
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
// their word), glued sums, shutter times, months with their year, degrees with decimals, kilometre points, call numbers
// after their word and long identifiers in spaced groups. Beside them what keeps its reading: ranges, fractions, dates,
// times, ordinals with a degree sign, versions.
TEST(SpanishGrammars, NumbersInTheShapeOfAThing) {
  testing::VariantTally tally("es");
  testing::CasePicker pick{1207}, bicycle{700};
  const std::vector<std::pair<std::string, std::string>> places = {
      {"Usa ", " siempre."}, {"(", ")"}, {"Compré: ", ", listo."}, {"", ""}, {"Según la ficha, ", "."}};
  const auto check = [&](const char* cls, int i, const std::string& written, const std::string& want) {
    const auto& [before, after] = places[static_cast<size_t>(i) % places.size()];
    tally.check(cls, before + written + after, es::normalize(before + written + after), before + want + after);
  };
  for (int i = 0; i < 25; ++i) {
    const testing::ShapeForm oil = testing::oilGradeForm(pick), tyre = testing::tyreSizeForm(pick),
                             grade = testing::gradeForm(pick), anyGrade = testing::anyGradeForm(pick),
                             plus = testing::gluedPlusForm(pick);
    check("oil", i, oil.written, said(oil));
    check("tyre", i, tyre.written, said(tyre));
    const testing::ShapeForm bike = testing::bicycleTyreForm(bicycle);
    check("bicycle", i, bike.written,
          words(std::stoi(bike.said[0])) + " por " + words(std::stoi(bike.said[1])) + " " + bike.said[2]);
    check("grade", i, grade.written, said(grade));
    check("grade", i, (i % 2 ? "NPK " : "abono ") + anyGrade.written, (i % 2 ? "NPK " : "abono ") + said(anyGrade));
    const auto& [a, b] = std::pair(plus.said[0], plus.said[1]);
    check("plus", i, plus.written, words(std::stoi(a)) + " más " + words(std::stoi(b)));
    const int whole = pick(1, 22), tenth = pick(0, 9);
    const bool decimal = i % 3 != 0;
    check("aperture", i, "f/" + std::to_string(whole) + (decimal ? std::string(i % 2 ? "." : ",") + std::to_string(tenth) : ""),
          "f " + words(whole) + (decimal ? " coma " + words(tenth) : ""));
    const int month = pick(1, 12), year = pick(1990, 2040);
    check("month", i, (month < 10 ? "0" : "") + std::to_string(month) + "/" + std::to_string(year),
          kMonths[static_cast<size_t>(month - 1)] + " de " + words(year));
    const int degrees = pick(0, 179);
    const std::string decimals = std::to_string(pick(1, 9)) + testing::randomDigits(pick.x, 0, 4);
    const char* directions[][2] = {{"N", "norte"}, {"S", "sur"}, {"E", "este"}, {"O", "oeste"}};
    const auto& dir = directions[i % 4];
    check("degrees", i, std::to_string(degrees) + "," + decimals + "°" + (i % 2 ? " " : "") + dir[0],
          words(degrees) + " coma " + spelled(decimals) + " grados " + dir[1]);
    const int km = pick(1, 999), tenthKm = pick(1, 9);
    check("km", i, "km " + std::to_string(km) + (i % 2 ? "," + std::to_string(tenthKm) : ""),
          "kilómetro " + words(km) + (i % 2 ? " coma " + words(tenthKm) : ""));
    // A call number: a class and its parts, joined by hyphens or points.
    const int shelf = pick(1, 999), part = pick(1, 99);
    const bool dot = i % 3 == 0;
    tally.check("call", "La signatura es N " + std::to_string(shelf) + (dot ? "." : "-") + std::to_string(part) + " GAR.",
                es::normalize("La signatura es N " + std::to_string(shelf) + (dot ? "." : "-") + std::to_string(part) + " GAR."),
                "La signatura es N " + words(shelf) + (dot ? " punto " : " guion ") + words(part) + " GAR.");
    // An identifier in spaced groups of three after the word that names it.
    std::string chip = std::to_string(pick(1, 999));
    for (int g = 0, groups = pick(4, 5); g < groups; ++g) chip += " " + testing::randomDigits(pick.x, 3, 3);
    tally.check("identifier", "El número de microchip es " + chip + ".", es::normalize("El número de microchip es " + chip + "."),
                "El número de microchip es " + spelled(chip) + ".");
    const int value = pick(0, 360);
    const char* clue = i % 3 == 0 ? "Sopla viento de " : i % 3 == 1 ? "Navegamos con rumbo " : "El azimut es ";
    tally.check("heading", clue + std::to_string(value) + "°.", es::normalize(clue + std::to_string(value) + "°."),
                std::string(clue) + (value == 1 ? "un grado" : apocope(value) + " grados") + ".");
  }
  // Shutter times: a part of a second by its name.
  for (const auto& [denominator, name] : std::vector<std::pair<int, std::string>>{
           {4, "cuarto"}, {8, "octavo"}, {15, "quinceavo"}, {30, "treintavo"}, {60, "sesentavo"},
           {125, "cientoveinticincoavo"}, {250, "doscientoscincuentavo"}, {500, "quinientosavo"}, {1000, "milésimo"},
           {2000, "dosmilésimo"}, {4000, "cuatromilésimo"}, {8000, "ochomilésimo"}}) {
    const std::string text = "Disparé a 1/" + std::to_string(denominator) + " s.";
    tally.check("shutter", text, es::normalize(text), "Disparé a un " + name + " de segundo.");
  }
  for (const auto& [written, want] : std::vector<std::pair<std::string, std::string>>{
           {"La revista tiene el ISSN 1133-2093.", "La revista tiene el ISSN uno uno tres tres dos cero nueve tres."},
           {"Un marco de 100x50cm.", "Un marco de cien por cincuenta centímetros."},
           {"Del 5-10 de mayo.", "Del cinco a diez de mayo."},
           {"Entre 1990–1995.", "Entre mil novecientos noventa a mil novecientos noventa y cinco."},
           {"Tome 3/4 del total.", "Tome tres cuartos del total."},
           {"Vence el 15/07/2029.", "Vence el quince de julio de dos mil veintinueve."},
           {"La reunión es a las 14:05.", "La reunión es a las catorce y cinco."},
           {"1.000º", "milésimo"},
           {"Vive en el 5° piso.", "Vive en el quinto piso."},
           {"Descarga la versión 2.5.1 ya.", "Descarga la versión dos punto cinco punto uno ya."},
           {"Pesa 5 kg y mide 2 m.", "Pesa cinco kilogramos y mide dos metros."}}) {
    tally.check("kept", written, es::normalize(written), want);
  }
}

// Two numbers joined by a slash or a hyphen where no fraction, date, range or score fits are read
// neutrally, whatever word stands before them: a size or a pipe's "32/34" as two numbers, a code's
// "458120-3" digit by digit, an expiry "05/26" as its month and year, a tariff code "0805.10" by its
// digits. Beside them the fractions, ranges, dates, scores and times that keep their readings.
TEST(SpanishGrammars, NumbersJoinedWhereNoFractionOrRangeFits) {
  testing::VariantTally tally("es");
  testing::CasePicker pick{1613};
  const std::vector<std::pair<std::string, std::string>> places = {
      {"La talla es ", "."}, {"(", ")"}, {"", ""}, {"Usa ", " siempre."}, {"Según la ficha, ", ", listo."},
      {"Pide un ", " hoy."}};
  const auto check = [&](const char* cls, int i, const std::string& written, const std::string& want) {
    const auto& [before, after] = places[static_cast<size_t>(i) % places.size()];
    tally.check(cls, before + written + after, es::normalize(before + written + after), before + want + after);
  };
  for (int i = 0; i < 35; ++i) {
    const testing::ShapeForm pair = testing::slashPairForm(pick), code = testing::hyphenedCodeForm(pick),
                             expiry = testing::expiryForm(pick);
    check("slash pair", i, pair.written, said(pair));
    // After a word that names a record, its number and its sequence with the slash said.
    const std::string record = "El expediente " + pair.written + " sigue.";
    tally.check("record", record, es::normalize(record),
                "El expediente " + words(std::stoi(pair.said[0])) + " barra " + words(std::stoi(pair.said[1])) + " sigue.");
    check("code", i, code.written, spelled(code.said[0]));
    check("expiry", i, expiry.written,
          kMonths[static_cast<size_t>(std::stoi(expiry.said[0]) - 1)] + " del " + words(std::stoi(expiry.said[1])));
    const testing::ShapeForm layers = testing::layeredSlashForm(pick, i);
    check("layers", i, layers.written, said(layers));
    const std::string heading = "0" + testing::randomDigits(pick.x, 3, 3), sub = testing::randomDigits(pick.x, 2, 2);
    check("dotted code", i, heading + "." + sub, spelled(heading) + " punto " + spelled(sub));
  }
  for (const auto& [written, want] : std::vector<std::pair<std::string, std::string>>{
           {"Añade 3/4 de taza.", "Añade tres cuartos de taza."},
           {"Es 1/2 taza.", "Es media taza."},
           {"Es a escala 1/72.", "Es a escala uno a setenta y dos."},
           {"Una broca de 7/16 sirve.", "Una broca de siete dieciseisavos sirve."},
           {"Solo 15/100 aprueban.", "Solo quince centésimos aprueban."},
           {"En compás de 4/4.", "En compás de cuatro cuartos."},
           {"Tome 1/101 del total.", "Tome uno sobre ciento uno del total."},
           {"Del 5-10 de mayo.", "Del cinco a diez de mayo."},
           {"De 102-554 páginas.", "De ciento dos a quinientas cincuenta y cuatro páginas."},
           {"La guerra de 1914-18.", "La guerra de mil novecientos catorce a dieciocho."},
           {"Vence el 15/07/2029.", "Vence el quince de julio de dos mil veintinueve."},
           {"Caduca 09/2026.", "Caduca septiembre de dos mil veintiséis."},
           {"Llega el 24/12.", "Llega el veinticuatro de diciembre."},
           {"Ganaron 3-1.", "Ganaron tres a uno."},
           {"Nota de 7,5/10.", "Nota de siete coma cinco sobre diez."},
           {"El expediente 2024/0173 sigue.", "El expediente dos mil veinticuatro barra cero uno siete tres sigue."},
           {"La reunión es a las 14:05.", "La reunión es a las catorce y cinco."},
           {"Es la versión 2.5.1 ya.", "Es la versión dos punto cinco punto uno ya."}}) {
    tally.check("kept", written, es::normalize(written), want);
  }
}

// After an article or a word of marks a mark out of five, ten, twenty or a hundred is "sobre"
// ("sacó un 8/10", "obtuvo 85/100"); beside it the fractions that stay: no such word, another
// denominator, a word that only begins like one, a quantity of a thing, a date.
TEST(SpanishGrammars, MarksOutOfAWhole) {
  testing::VariantTally tally("es");
  testing::CasePicker pick{2113};
  const std::vector<std::string> cues = {"Sacó un", "Tiene una nota de", "Obtuvo", "Un", "La calificación final fue",
                                         "NOTA"};
  const std::vector<int> wholes = {5, 10, 20, 100};
  for (int i = 0; i < 40; ++i) {
    const int whole = wholes[static_cast<size_t>(i) % wholes.size()];
    const int mark = pick(1, whole);
    const std::string& cue = cues[static_cast<size_t>(i) % cues.size()];
    const std::string written = cue + " " + std::to_string(mark) + "/" + std::to_string(whole) + " hoy.";
    tally.check("after a word of marks", written, es::normalize(written),
                cue + " " + words(mark) + " sobre " + words(whole) + " hoy.");
  }
  for (const auto& [written, want] : std::vector<std::pair<std::string, std::string>>{
           {"Saqué un 8/10 en el examen.", "Saqué un ocho sobre diez en el examen."},
           {"Le dieron un 4/5.", "Le dieron un cuatro sobre cinco."},
           {"Solo 15/100 aprueban.", "Solo quince centésimos aprueban."},
           {"Votaron 4/5 del total.", "Votaron cuatro quintos del total."},
           {"Las notas de 3/4 siguen.", "Las notas de tres cuartos siguen."},
           {"La notación 4/5 sigue.", "La notación cuatro quintos sigue."},
           {"Es 1/2 taza.", "Es media taza."},
           {"Los 3/4 de los alumnos.", "Los tres cuartos de los alumnos."},
           {"Llega el 10/10.", "Llega el diez de octubre."}}) {
    tally.check("kept", written, es::normalize(written), want);
  }
}

// A sign of comparison with white space around it is said before a number, whole or with
// decimals, after any word; where no number follows it ("a < b", "x = y") the text stays as written.
TEST(SpanishGrammars, SignsOfComparisonBeforeANumber) {
  testing::VariantTally tally("es");
  testing::CasePicker pick{2311};
  const std::vector<std::pair<std::string, std::string>> signs = {
      {"<", "menor que"}, {">", "mayor que"}, {"=", "igual a"}, {"\u2264", "menor o igual que"}, {"\u2265", "mayor o igual que"}};
  const std::vector<std::pair<std::string, std::string>> places = {
      {"La diferencia es significativa (p ", ")."}, {"La muestra es de n ", " en total."}, {"", ""}, {"Con negra ", ", bien."}};
  for (int i = 0; i < 40; ++i) {
    const auto& [sign, said] = signs[static_cast<size_t>(i) % signs.size()];
    const auto& [before, after] = places[static_cast<size_t>(i / 5) % places.size()];
    const int whole = pick(0, 999), decimals = pick(1, 99);
    const bool decimal = i % 2 == 0;
    const std::string number = std::to_string(whole) + (decimal ? "," + std::to_string(decimals) : "");
    const std::string numberSaid = words(whole) + (decimal ? " coma " + words(decimals) : "");
    const std::string text = before + (before.empty() ? "x " : "") + sign + " " + number + after;
    tally.check("comparison", text, es::normalize(text),
                before + (before.empty() ? "x " : "") + said + " " + numberSaid + after);
    const std::string noNumber = "Si a " + sign + " b, sigue.";
    tally.check("no number", noNumber, es::normalize(noNumber), noNumber);
  }
}

std::string feminine(int v) { return testing::spellOut("es", "%spellout-cardinal-feminine", v); }
// "veintiún minutos", "una hora": a count before its noun.
std::string counted(int v, const char* one, const char* many, bool feminineNoun) {
  return (feminineNoun ? feminine(v) : apocope(v)) + " " + (v == 1 ? one : many);
}

// A count of times with the sign "x" is "veces" after a count glued to it, whole or with
// decimals, before a word, a mark or the end ("la Barlow 2x," dos veces, "a 1,5x." una coma cinco
// veces), and "por" before one after a space ("pack x6"); sizes and a hexadecimal number keep
// their readings.
TEST(SpanishGrammars, CountsOfTimesWithTheirSign) {
  testing::VariantTally tally("es");
  testing::CasePicker pick{2611};
  const auto after = [](int whole, int tenths) {
    if (tenths < 0) return whole == 1 ? std::string("una vez") : feminine(whole) + " veces";
    return feminine(whole) + " coma " + words(tenths) + " veces";
  };
  const auto before = [](int v) { return "por " + words(v); };
  for (const auto& c : testing::timesCounts(pick,
                                            {{{"Un zoom de ", " y un trípode."},
                                              {"La Barlow ", ", a buen precio."},
                                              {"Reproduce a ", "."},
                                              {"El pack ", " sale barato."}}},
                                            after, before)) {
    tally.check(c.kind, c.written, es::normalize(c.written), c.said);
  }
  for (const auto& [written, said] : std::vector<std::pair<std::string, std::string>>{
           {"Un 4x4 y 2x3 m.", "Un cuatro por cuatro y dos por tres metros."},
           {"El código 0x1F.", "El código 0x1F."}}) {
    tally.check("kept", written, es::normalize(written), said);
  }
}

// Two numbers joined by a colon are read by what they are. A ratio where no clock fits ("3:1",
// "1:100", "1:2,5", "1:100 000", a spaced "1 : 139") anywhere, and any pair after a word of ratios
// in its inflections, also a scale with a slash ("escala 1/72"). Minutes and seconds after a word
// of timing, also through a verb of showing ("el cronómetro marcaba 3:45") and after arriving or
// finishing "en"; hours and minutes where what lasts is long ("la película dura 1:58") or after a
// flight's or a block's "de", minutes alone after one zero ("es de 0:30"). A clock time stays one
// ("a las 0:30"). A variable glued to a sign of comparison ("p<0,01"), dice ("1d8+2") and carats
// beside them.
TEST(SpanishGrammars, NumbersJoinedByAColon) {
  testing::VariantTally tally("es");
  testing::CasePicker pick{1409};
  const std::vector<std::pair<std::string, std::string>> places = {
      {"Usa ", " siempre."}, {"(", ")"}, {"", ""}, {"Según la ficha, ", ", listo."}};
  const std::vector<std::string> ratioWords = {"dilución", "Diluciones", "proporción", "relación", "escala",
                                               "mezcla",   "ratio",      "mezcle",     "diluida",  "Proporciones"};
  const std::vector<std::string> ratioLinks = {"", "de ", "a ", "es de ", "aproximada de "};
  const std::vector<std::pair<std::string, std::string>> timing = {
      {"El cronómetro marcaba ", " al final."}, {"La dotación llegó en ", "."}, {"Aguanté la plancha ", " ayer."},
      {"La canción dura ", "."},               {"Tiempo final: ", "."},       {"El temporizador mostraba ", "."},
      {"Terminó en ", " justos."},             {"Mantén la postura del perro ", " y descansa."}};
  const std::vector<std::pair<std::string, std::string>> lasting = {
      {"La película dura ", "."}, {"El concierto duró ", " ayer."}, {"El tiempo de vuelo de ", " fue largo."},
      {"El bloque fue de ", "."}, {"La sesión durará ", " más o menos."}};
  const std::vector<std::pair<std::string, std::string>> clock = {
      {"Quedamos a las ", "."}, {"El tren sale a las ", " en punto."}, {"Abre de ", " a 18:00."}, {"Reunión: ", ", sala B."}};
  const auto twoDigits = [](int v) { return (v < 10 ? "0" : "") + std::to_string(v); };
  for (int i = 0; i < 40; ++i) {
    const testing::ShapeForm ratio = testing::colonRatioForm(pick);
    std::string ratioSaid = words(std::stoi(ratio.said[0])) + " a " + words(std::stoi(ratio.said[1]));
    if (ratio.said.size() > 2) ratioSaid += " coma " + words(std::stoi(ratio.said[2]));
    const auto& [before, after] = places[static_cast<size_t>(i) % places.size()];
    tally.check("ratio", before + ratio.written + after, es::normalize(before + ratio.written + after),
                before + ratioSaid + after);
    const int lone = pick(1, 20), spacedSecond = pick(1, 999);
    const std::string spaced = "Es " + std::to_string(lone) + " : " + std::to_string(spacedSecond) + ".";
    tally.check("ratio", spaced, es::normalize(spaced), "Es " + words(lone) + " a " + words(spacedSecond) + ".");
    // After a word of ratios any pair, also one a clock could show, the colon spaced or not.
    const int first = pick(1, 20), second = pick(2, 999), decimals = pick(0, 2) == 0 ? pick(1, 9) : 0;
    const std::string colon = i % 3 == 0 ? " : " : ":";
    const std::string pair = std::to_string(first) + colon + std::to_string(second) + (decimals ? "," + std::to_string(decimals) : "");
    const std::string cue = ratioWords[static_cast<size_t>(i) % ratioWords.size()] + " " +
                            ratioLinks[static_cast<size_t>(i / 3) % ratioLinks.size()];
    tally.check("ratio word", "Una " + cue + pair + " basta.", es::normalize("Una " + cue + pair + " basta."),
                "Una " + cue + words(first) + " a " + words(second) + (decimals ? " coma " + words(decimals) : "") +
                    " basta.");
    // Without a word of ratios: a first number with decimals is no hour, nor a second in round
    // thousands grouped by a point or a space a minute.
    const int wholePart = pick(1, 99), decimalPart = pick(1, 99), against = pick(1, 20);
    const std::string swr = "La ROE es de " + std::to_string(wholePart) + "," + std::to_string(decimalPart) + ":" +
                            std::to_string(against) + " hoy.";
    tally.check("ratio", swr, es::normalize(swr),
                "La ROE es de " + words(wholePart) + " coma " + words(decimalPart) + " a " + words(against) + " hoy.");
    const int thousands = pick(1, 999);
    const std::string grouping = std::vector<std::string>{".", " ", "\u00a0", "\u202f"}[static_cast<size_t>(i) % 4];
    const std::string map = "El mapa es 1:" + std::to_string(thousands) + grouping + "000.";
    tally.check("ratio", map, es::normalize(map), "El mapa es uno a " + words(thousands * 1000) + ".");
    const int part = pick(10, 999);
    const std::string scale = std::string(i % 2 ? "El avión es a escala 1/" : "Una maqueta de 1/") + std::to_string(part) + " ya.";
    tally.check("scale", scale, es::normalize(scale),
                std::string(i % 2 ? "El avión es a escala uno a " : "Una maqueta de uno a ") + words(part) + " ya.");
    // Minutes and seconds after a word of timing.
    const testing::ClockShape span = testing::clockShapeForm(pick, 24);
    const auto& [cueBefore, cueAfter] = timing[static_cast<size_t>(i) % timing.size()];
    tally.check("timing", cueBefore + span.written + cueAfter, es::normalize(cueBefore + span.written + cueAfter),
                cueBefore + counted(span.first, "minuto", "minutos", false) +
                    (span.second ? " y " + counted(span.second, "segundo", "segundos", false) : "") + cueAfter);
    // Hours and minutes of what lasts long.
    const testing::ClockShape length = testing::clockShapeForm(pick);
    const auto& [longBefore, longAfter] = lasting[static_cast<size_t>(i) % lasting.size()];
    tally.check("long", longBefore + length.written + longAfter, es::normalize(longBefore + length.written + longAfter),
                longBefore + counted(length.first, "hora", "horas", true) +
                    (length.second ? " y " + counted(length.second, "minuto", "minutos", false) : "") + longAfter);
    // A clock time stays one.
    const int hour = pick(0, 23), minute = pick(0, 59);
    const std::string time = (i % 2 ? twoDigits(hour) : std::to_string(hour)) + ":" + twoDigits(minute);
    const auto& [clockBefore, clockAfter] = clock[static_cast<size_t>(i) % clock.size()];
    const std::string minuteSaid =
        minute == 0 ? "" : minute == 15 ? " y cuarto" : minute == 30 ? " y media" : " y " + words(minute);
    const std::string clockAfterSaid = clockAfter == " a 18:00." ? " a dieciocho." : clockAfter;
    tally.check("clock", clockBefore + time + clockAfter, es::normalize(clockBefore + time + clockAfter),
                clockBefore + feminine(hour) + minuteSaid + clockAfterSaid);
    // One zero before the colon is no clock's hour after "es de": the minutes of a span.
    const int zeroMinutes = pick(1, 59);
    const std::string exposure = "El tiempo de exposición es de 0:" + twoDigits(zeroMinutes) + " con calor.";
    tally.check("single zero", exposure, es::normalize(exposure),
                "El tiempo de exposición es de " + counted(zeroMinutes, "minuto", "minutos", false) + " con calor.");
    const std::string night = "Salimos a las 0:" + twoDigits(zeroMinutes) + ".";
    tally.check("clock", night, es::normalize(night),
                "Salimos a las cero" + std::string(zeroMinutes == 15 ? " y cuarto" : zeroMinutes == 30 ? " y media" : " y " + words(zeroMinutes)) + ".");
    // Dice and a stone's carats.
    const int dice = pick(1, 9), faces = std::vector<int>{4, 6, 8, 10, 12, 20, 100}[static_cast<size_t>(pick(0, 6))];
    const std::string roll = "Tira " + std::to_string(dice) + "d" + std::to_string(faces) + (i % 2 ? "+2" : "") + " ahora.";
    tally.check("dice", roll, es::normalize(roll),
                "Tira " + (dice == 1 ? std::string("un") : words(dice)) + " d " + words(faces) + (i % 2 ? " más dos" : "") + " ahora.");
    const int carats = pick(0, 3), caratHundredths = pick(10, 99);
    const std::string stone = "Un diamante de " + std::to_string(carats) + "," + std::to_string(caratHundredths) + " ct.";
    tally.check("carat", stone, es::normalize(stone),
                "Un diamante de " + words(carats) + " coma " + apocope(caratHundredths) + " quilates.");
    const char* sign = i % 2 ? "<" : ">";
    const int whole = pick(0, 9), hundredths = pick(1, 99);
    const std::string test = std::string("Diferencia neta (p") + sign + std::to_string(whole) + "," + twoDigits(hundredths) + ").";
    tally.check("glued sign", test, es::normalize(test),
                std::string("Diferencia neta (p ") + (i % 2 ? "menor que " : "mayor que ") + words(whole) + " coma " +
                    (hundredths < 10 ? "cero " : "") + words(hundredths) + ").");
  }
}

// The degree sign is no ordinal indicator: in running text a number with it is an angle or a
// temperature, after a preposition, a verb, a noun or a colon, and so are two numbers with it
// written once and a position whose longitude is led by zeros. The ordinal it is typed for keeps
// its reading where a writer means one: alone, after a determiner or a place in a ranking, before
// its noun; and the ordinal indicator º stays an ordinal everywhere.
TEST(SpanishGrammars, DegreeSignInRunningText) {
  testing::VariantTally tally("es");
  testing::CasePicker pick{1519};
  const auto degreesSaid = [](int v) { return v == 0 ? std::string("cero grados") : v == 1 ? std::string("un grado") : apocope(v) + " grados"; };
  const std::vector<std::pair<std::string, std::string>> places = {
      {"Inclinar la sierra a ", " para los ingletes."}, {"Hornear a ", " durante veinte minutos."},
      {"Temperatura: ", "."},                           {"Un talud de más de ", " en la ladera."},
      {"La pieza gira ", " sobre su eje."},             {"(a ", ")"},
      {"Con la lámpara a ", ", sin sombra."},           {"Hace ", " y sol."}};
  for (int i = 0; i < 40; ++i) {
    const int v = i < 3 ? i : pick(2, 360);
    const auto& [before, after] = places[static_cast<size_t>(i) % places.size()];
    const std::string text = before + std::to_string(v) + "°" + after;
    tally.check("angle", text, es::normalize(text), before + degreesSaid(v) + after);
    const int a = pick(5, 60), b = pick(a + 1, 90);
    const std::string pair = "Un foco de " + std::to_string(a) + (i % 2 ? "/" : "-") + std::to_string(b) + "° de apertura.";
    tally.check("pair", pair, es::normalize(pair),
                "Un foco de " + apocope(a) + (i % 2 ? " " : " a ") + degreesSaid(b) + " de apertura.");
    const int lat = pick(0, 89), latMin = pick(2, 59), lon = pick(0, 99), lonMin = pick(2, 59);
    const std::string lonWritten = (lon < 10 ? "00" : "0") + std::to_string(lon);
    const std::string position = "Posición: " + std::to_string(lat) + "° " + std::to_string(latMin) + "' N, " + lonWritten +
                                 "° " + (lonMin < 10 ? "0" : "") + std::to_string(lonMin) + "' O.";
    tally.check("position", position, es::normalize(position),
                "Posición: " + degreesSaid(lat) + " " + apocope(latMin) + " minutos norte, " + degreesSaid(lon) + " " +
                    apocope(lonMin) + " minutos oeste.");
    // The ordinals, read as with their indicator.
    const int n = pick(1, 99);
    const std::string num = std::to_string(n);
    for (const auto& [withSign, withIndicator] : std::vector<std::pair<std::string, std::string>>{
             {num + "°", num + ".º"},
             {"Vive en el " + num + "° piso.", "Vive en el " + num + ".º piso."},
             {"Quedó en " + num + "° lugar.", "Quedó en " + num + ".º lugar."},
             {"Es la " + num + "° edición.", "Es la " + num + ".ª edición."},
             {"El corredor llegó " + num + "°.", "El corredor llegó " + num + ".º."},
             {"Subió a " + num + "º.", "Subió a " + num + ".º."}}) {
      tally.check("ordinal", withSign, es::normalize(withSign), es::normalize(withIndicator));
    }
  }
}

// The points of the compass by their letters after a word of wind, course or slope, or after
// "del" and "al" when of two or three letters; the capitals elsewhere stay as written.
TEST(SpanishGrammars, CompassPointsAfterTheirWords) {
  testing::VariantTally tally("es");
  const std::vector<std::pair<std::string, std::string>> points = {
      {"N", "norte"},      {"S", "sur"},          {"E", "este"},         {"O", "oeste"},
      {"NE", "nordeste"},  {"NO", "noroeste"},    {"SE", "sudeste"},     {"SO", "sudoeste"},
      {"SW", "sudoeste"},  {"NNE", "nornordeste"}, {"ESE", "estesudeste"}, {"ONO", "oestenoroeste"}};
  for (size_t i = 0; i < points.size(); ++i) {
    const auto& [a, saidA] = points[i];
    const auto& [b, saidB] = points[(i * 5 + 3) % points.size()];
    for (const auto& [written, want] : std::vector<std::pair<std::string, std::string>>{
             {"Viento del " + a + " fuerza 5.", "Viento del " + saidA + " fuerza cinco."},
             {"Rumbo " + a + ", sin novedad.", "Rumbo " + saidA + ", sin novedad."},
             {"Laderas " + a + " a " + b + " con nieve.", "Laderas " + saidA + " a " + saidB + " con nieve."}}) {
      tally.check("compass", written, es::normalize(written), want);
    }
    if (a.size() > 1) {
      const std::string written = "Sopla del " + a + " al " + b + ".";
      tally.check("compass", written, es::normalize(written), "Sopla del " + saidA + " al " + saidB + ".");
    }
  }
  for (const std::string kept : {"NO quiero ir.", "Vive en el N de la ciudad.", "La nota es una E."}) {
    tally.check("kept", kept, es::normalize(kept), kept);
  }
  // A word that begins with a point's letters is the word: "del Norte", "al Este", "del NEPAL".
  for (const auto& [point, said] : points) {
    for (const std::string rest : {"orte", "ste", "bro", "PAL"}) {
      const std::string word = point + rest;
      tally.check("kept", "Viento del " + word + " fuerza 5.", es::normalize("Viento del " + word + " fuerza 5."),
                  "Viento del " + word + " fuerza cinco.");
      tally.check("kept", "Rumbo " + word + ", sin novedad.", es::normalize("Rumbo " + word + ", sin novedad."),
                  "Rumbo " + word + ", sin novedad.");
    }
  }
}

// A date whose era or month is abbreviated ends in a period: after a word of the sentence, at the
// end of the text or before a capital, that period ends the sentence too; before other words, or as
// the whole text, it is the abbreviation's alone.
TEST(SpanishGrammars, AbbreviationPeriodEndingTheSentence) {
  testing::VariantTally tally("es");
  testing::CasePicker pick{300};
  const std::vector<std::string> romans = {"I", "II", "III", "IV", "V", "VI", "VII", "VIII", "IX", "X", "XI", "XII"};
  for (int i = 0; i < 24; ++i) {
    const char* era = i % 3 == 0 ? "a. C." : i % 3 == 1 ? "d. C." : "a. de C.";
    const std::string date = i % 2 ? "s. " + romans[static_cast<size_t>(pick(0, 11))] + " " + era
                                   : std::to_string(pick(1, 3000)) + " " + era;
    const std::string said = es::normalize(date);
    const char* word = i % 4 == 0 ? "del" : i % 4 == 1 ? "hacia" : i % 4 == 2 ? "el año" : "en";
    for (const auto& [written, want] : std::vector<std::pair<std::string, std::string>>{
             {"Data " + std::string(word) + " " + date, "Data " + std::string(word) + " " + said + "."},
             {"Data " + std::string(word) + " " + date + " Luego se perdió.", "Data " + std::string(word) + " " + said + ". Luego se perdió."},
             {"Data " + std::string(word) + " " + date + " y se perdió.", "Data " + std::string(word) + " " + said + " y se perdió."}}) {
      tally.check("era", written, es::normalize(written), want);
    }
    EXPECT_EQ(said.back() == '.', false) << date;
  }
}

// A climb's grade ("6b+"): its number, its letter and its plus said. A colour's code ("#E30613"):
// the sign said, each character apart, letters as capitals. A runway with its side ("Piste 26R"):
// the heading (a leading zero said) and the side by its word.
TEST(SpanishGrammars, GradesColoursAndRunways) {
  testing::CasePicker pick{1805};
  const auto number = [](int v) { return words(v); };
  const std::vector<std::pair<std::string, std::string>> sides = {{"L", "izquierda"}, {"R", "derecha"}, {"C", "central"}};
  for (int i = 0; i < 40; ++i) {
    const testing::ShapeForm grade = testing::climbingGradeForm(pick, i, "bc");
    EXPECT_EQ(es::normalize("El " + grade.written + " está aquí."),
              "El " + testing::sayParts(grade, number, {{"+", "más"}}) + " está aquí.") << grade.written;
    const testing::ShapeForm colour = testing::colourCodeForm(pick);
    EXPECT_EQ(es::normalize("El " + colour.written + " está aquí."),
              "El " + testing::sayParts(colour, number, {{"#", "almohadilla"}}) + " está aquí.") << colour.written;
    const testing::ShapeForm runway = testing::runwayForm(pick, i, {"pista", "Pista", "RWY"});
    EXPECT_EQ(es::normalize(runway.written + " está aquí."), testing::sayParts(runway, number, sides) + " está aquí.") << runway.written;
  }
  for (const auto& [written, want] : std::vector<std::pair<std::string, std::string>>{
           {"La 6a planta y el 6a+.", "La sexta planta y el seis a más."},
           {"El ticket #123 y el #1.", "El ticket número ciento veintitrés y el número uno."},
           {"La pista 12 está cerrada.", "La pista doce está cerrada."},
           {"El 2b y #vacaciones.", "El 2b y #vacaciones."}}) {
    EXPECT_EQ(es::normalize(written), want) << written;
  }
}

// A plus sign glued after a number ("SPF 50+", "18+") is said after it, at the start of a
// sentence, before a noun and before a mark; a grade's plus, a country's code, "C++" and a plus
// spaced between amounts keep their readings.
TEST(SpanishGrammars, APlusSignAfterANumber) {
  testing::CasePicker pick{5050};
  const std::vector<std::pair<std::string, std::string>> places = {{"Crema SPF ", " para niños."},
                                                                   {"Película para ", "."},
                                                                   {"Descuento para los ", ", con DNI."},
                                                                   {"", " participantes inscritos"}};
  for (int i = 0; i < 24; ++i) {
    const int v = i % 3 ? pick(1, 99) : pick(100, 9999);
    const auto& [before, after] = places[static_cast<size_t>(i) % places.size()];
    const std::string written = before + std::to_string(v) + "+" + after;
    const std::string want = before + words(v) + " más" + after;
    EXPECT_EQ(es::normalize(written), want) << written;
  }
  for (const auto& [written, want] : std::vector<std::pair<std::string, std::string>>{
           {"El 6b+ es duro.", "El seis b más es duro."},
           {"Llama al +34 612 345 678.",
            "Llama al más treinta y cuatro seis uno dos tres cuatro cinco seis siete ocho."},
           {"C++ y Java.", "C++ y Java."},
           {"54,90 € + IVA", "cincuenta y cuatro euros noventa céntimos más IVA"}}) {
    EXPECT_EQ(es::normalize(written), want) << written;
  }
}

// A blood gas or a saturation ("SpO2", "PaCO2"): a capital, a small letter and one or two capitals
// before one digit, each letter said as a capital; words with more small letters stay as written.
TEST(SpanishGrammars, GasValuesLetterByLetter) {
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
    EXPECT_EQ(es::normalize("La " + written + " está al 90 %."), "La " + said + " está al noventa por ciento.") << written;
  }
  for (const char* kept : {"iPhone5", "PlayStation5", "SpOt", "McDonald2", "Sp02"}) {
    EXPECT_EQ(es::normalize(std::string("Ver ") + kept + "."), std::string("Ver ") + kept + ".");
  }
}

// An abbreviation that closes a phrase keeps its period where it ends the text too, as where a
// capital follows; before a comma or a word it is the abbreviation's alone.
TEST(SpanishGrammars, PhraseClosingAbbreviationAtTheEnd) {
  const std::vector<std::pair<std::string, std::string>> closings = {
      {"etc.", "etcétera"}, {"aprox.", "aproximadamente"}, {"IVA incl.", "IVA incluido"}, {"EE. UU.", "estados unidos"},
      {"máx.", "máximo"}, {"págs.", "páginas"}, {"izq.", "izquierda"}, {"dcha.", "derecha"}, {"izda.", "izquierda"},
      {"S.L.", "sociedad limitada"}, {"S.A.", "sociedad anónima"}, {"Hnos.", "hermanos"}};
  for (const auto& [written, said] : closings) {
    for (const char* opening : {"Frutas, verduras, ", "Precio final ", "Son cinco y "}) {
      const std::string before(opening);
      EXPECT_EQ(es::normalize(before + written), before + said + ".") << written;
      EXPECT_EQ(es::normalize(before + written + " Luego."), before + said + ". Luego.") << written;
      EXPECT_EQ(es::normalize(before + written + ", luego."), before + said + ", luego.") << written;
    }
  }
  EXPECT_EQ(es::normalize("Sr. Pérez"), "señor Pérez");
}

// A year given as about, by "h." (hacia) or "ca."/"c." (circa), in any place of a sentence; an
// "h." after a number is still the hours.
TEST(SpanishGrammars, YearGivenAsAbout) {
  testing::CasePicker pick{1802};
  const std::vector<std::pair<std::string, std::string>> abouts = {
      {"h.", "hacia"}, {"ca.", "circa"}, {"c.", "circa"}};
  const std::vector<std::pair<std::string, std::string>> places = {
      {"Cómoda de caoba, ", ", salida libre."}, {"Retrato (", ")."}, {"Fundado ", " por monjes."}};
  for (int i = 0; i < 36; ++i) {
    const int year = pick(100, 2099);
    const auto& [about, said] = abouts[static_cast<size_t>(i) % abouts.size()];
    const auto& [before, after] = places[static_cast<size_t>(i / 3) % places.size()];
    EXPECT_EQ(es::normalize(before + about + " " + std::to_string(year) + after), before + said + " " + words(year) + after);
  }
  EXPECT_EQ(es::normalize("H. 1750 se construyó."), "Hacia mil setecientos cincuenta se construyó.");
  EXPECT_EQ(es::normalize("Cierra a las 13 h. Abre mañana."), "Cierra a las trece horas. Abre mañana.");
  EXPECT_EQ(es::normalize("El ch. 12 y la hca. 3."), "El ch. doce y la hca. tres.");
}

// "ha" after a number is the hectares before a word that is no past participle; before one it is
// the verb ("2020 ha sido").
TEST(SpanishGrammars, HectaresBesideTheVerb) {
  testing::VariantTally tally("es");
  testing::CasePicker pick{45};
  for (int i = 0; i < 20; ++i) {
    const int v = pick(2, 9999);
    const std::string num = std::to_string(v), said = words(v);
    const std::string feminine = testing::spellOut("es", "%spellout-cardinal-feminine", v);  // "doscientas hectáreas"
    for (const char* word : {"con", "de", "en", "y", "para"}) {
      const std::string text = "Se plantaron " + num + " ha " + word + " pinos.";
      tally.check("hectares", text, es::normalize(text), "Se plantaron " + feminine + " hectáreas " + word + " pinos.");
    }
    for (const char* participle : {"sido", "ganado", "vuelto", "hecho", "impreso", "subido"}) {
      const std::string text = "El " + num + " ha " + participle + " bien.";
      tally.check("verb", text, es::normalize(text), "El " + said + " ha " + participle + " bien.");
    }
  }
}

// A fraction written before what it measures: a half agrees with its noun ("media taza", "medio
// comprimido"), any other part takes "de" ("tres cuartos de taza"); after a whole number the part
// follows the noun ("dos tazas y media", "una hora y tres cuartos"). A singular word that may be a
// verb keeps the fraction's own reading; an abbreviation never starts inside the noun ("1 costa.").
TEST(SpanishGrammars, FractionsBeforeWhatTheyMeasure) {
  const std::vector<std::string> parts = {"", "", "medio", "tercio", "cuarto", "quinto", "sexto", "séptimo", "octavo", "noveno", "décimo"};
  struct Noun {
    std::string one, many;
    bool feminine;
  };
  const std::vector<Noun> nouns = {{"taza", "tazas", true}, {"cucharadita", "cucharaditas", true}, {"vaso", "vasos", false},
                                   {"comprimido", "comprimidos", false}, {"hora", "horas", true}, {"kilo", "kilos", false}};
  for (const Noun& noun : nouns) {
    EXPECT_EQ(es::normalize("Tome 1/2 " + noun.one + "."), "Tome " + std::string(noun.feminine ? "media " : "medio ") + noun.one + ".");
    for (int d = 3; d <= 10; ++d) {
      for (int n = 1; n < d; ++n) {
        const std::string part = n == 1 ? "un " + parts[static_cast<size_t>(d)] : apocope(n) + " " + parts[static_cast<size_t>(d)] + "s";
        for (const std::string& written : {noun.one, noun.many}) {
          EXPECT_EQ(es::normalize("Tome " + std::to_string(n) + "/" + std::to_string(d) + " " + written + "."),
                    "Tome " + part + " de " + written + ".");
        }
      }
    }
    for (const int whole : {1, 2, 3, 11, 21, 31, 100}) {
      const std::string counted = whole == 1 ? (noun.feminine ? "una " : "un ") + noun.one
                                             : (noun.feminine ? testing::spellOut("es", "%spellout-cardinal-feminine", whole)
                                                              : apocope(whole)) + " " + noun.many;
      for (const auto& [written, said] : std::vector<std::pair<std::string, std::string>>{
               {"1/2", noun.feminine ? "media" : "medio"}, {"1/4", "un cuarto"}, {"3/4", "tres cuartos"},
               {"1/3", "un tercio"}, {"2/3", "dos tercios"}}) {
        if (noun.one == "cucharadita" || noun.one == "comprimido") continue;  // counted apart below
        EXPECT_EQ(es::normalize("Son " + std::to_string(whole) + " " + written + " " + (whole == 1 ? noun.one : noun.many) + "."),
                  "Son " + counted + " y " + said + ".");
      }
    }
  }
  for (const auto& [written, want] : std::vector<std::pair<std::string, std::string>>{
           {"Añade 3/4 de taza.", "Añade tres cuartos de taza."},
           {"Una broca de 7/16 sirve.", "Una broca de siete dieciseisavos sirve."},
           {"En 1/3 de los casos.", "En un tercio de los casos."},
           {"Llega el 24/12.", "Llega el veinticuatro de diciembre."},
           {"Añade ¼ cucharadita de sal.", "Añade un cuarto de cucharadita de sal."},
           {"Tardó 2½ horas.", "Tardó dos horas y media."},
           {"Hay 1 costa.", "Hay una costa."},
           {"Hay 1 resto.", "Hay un resto."},
           {"Es 1/2 cesta.", "Es media cesta."},
           {"Vino la sta. Ana.", "Vino la santa Ana."},
           {"(sra. López)", "(señora López)"},
           {"Habla 1/2 hora sobre el tema.", "Habla media hora sobre el tema."}}) {
    EXPECT_EQ(es::normalize(written), want) << written;
  }
  // Before "de" a "sobre" is a packet: "medio sobre de levadura".
  for (const char* half : {"1/2", "½"}) {
    for (const char* before : {"y ", "Añade ", "Mezcla con "}) {
      for (const char* what : {"levadura.", "gelatina, y listo.", "azúcar"}) {
        EXPECT_EQ(es::normalize(std::string(before) + half + " sobre de " + what),
                  std::string(before) + "medio sobre de " + what);
      }
    }
  }
}

// Signs standing as words: a plus sign with white space around it after an amount or a number is
// "más" (between two words too, see PlusSignBetweenWords), a plus-minus sign "más menos", the diameter's sign
// "diámetro"; glued signs keep their readings.
TEST(SpanishGrammars, SignsStandingAsWords) {
  testing::CasePicker pick{1617};
  const std::vector<std::pair<std::string, std::string>> sides = {
      {"90 min", "noventa minutos"}, {"IVA", "IVA"}, {"30 s", "treinta segundos"},
      {"gastos de envío", "gastos de envío"}, {"12,50 €", "doce euros cincuenta céntimos"}};
  const std::vector<std::pair<std::string, std::string>> amounts = {
      {"90 min", "noventa minutos"}, {"12,50 €", "doce euros cincuenta céntimos"}, {"4 kg", "cuatro kilogramos"}};
  for (int i = 0; i < 24; ++i) {
    const auto& a = amounts[static_cast<size_t>(pick(0, 2))];
    const auto& b = sides[static_cast<size_t>(pick(0, 4))];
    const std::string written = "Total: " + a.first + " + " + b.first + ".";
    EXPECT_EQ(es::normalize(written), "Total: " + a.second + " más " + b.second + ".") << written;
    const int v = pick(2, 999);
    EXPECT_EQ(es::normalize("Margen ± " + std::to_string(v) + " puntos."), "Margen más menos " + apocope(v) + " puntos.");
    EXPECT_EQ(es::normalize("Tubo Ø " + std::to_string(v) + " mm."), "Tubo diámetro " + apocope(v) + " milímetros.");
  }
  for (const auto& [written, want] : std::vector<std::pair<std::string, std::string>>{
           {"Subió un +12 %.", "Subió un más doce por ciento."},
           {"C++ y 10+5.", "C++ y diez más cinco."},
           {"Todo + nada.", "Todo más nada."}}) {
    EXPECT_EQ(es::normalize(written), want) << written;
  }
}

// An amount per a unit of the table: "euros por" and the unit in the singular, whatever the unit.
TEST(SpanishGrammars, AmountsPerAnyUnit) {
  testing::CasePicker pick{1618};
  const std::vector<std::pair<std::string, std::string>> units = {
      {"t", "tonelada"}, {"m³", "metro cúbico"}, {"ha", "hectárea"}, {"kg", "kilogramo"}, {"m²", "metro cuadrado"},
      {"mes", "mes"}, {"cm", "centímetro"}, {"MWh", "megavatio hora"}};
  for (int i = 0; i < 40; ++i) {
    const int v = pick(2, 999);
    const auto& [written, said] = units[static_cast<size_t>(i) % units.size()];
    EXPECT_EQ(es::normalize("Se paga a " + std::to_string(v) + " €/" + written + " en origen."),
              "Se paga a " + apocope(v) + " euros por " + said + " en origen.");
  }
}

// A base price with the slash spaced, "4,99 € / kg" euros por kilogramo, and a second rate after
// the first, "12 €/persona/día"; two amounts with a slash between stay two amounts. After a word of
// screens or wheels a straight quote glued to the number is inches; a number in quotes stays.
TEST(SpanishGrammars, BasePricesAndInches) {
  testing::VariantTally tally("es");
  testing::CasePicker pick{1709};
  const testing::RateWords w{
      "por",
      "euros",
      "pulgadas",
      {"Se paga a ", " hoy."},
      {"Cuesta ", " hoy."},
      " nuevo.",
      {{"kg", "kilogramo"},
       {"l", "litro"},
       {"m²", "metro cuadrado"},
       {"t", "tonelada"},
       {"persona", "persona"},
       {"mes", "mes"}},
      {{"mes", "mes"}, {"año", "año"}, {"día", "día"}, {"noche", "noche"}, {"persona", "persona"}},
      {"Una pantalla de", "Ruedas de", "Un televisor de", "Una TV", "Llantas de", "Un monitor"}};
  // Any noun after a currency's slash is what the price is for, and a plus spaced after it adds a
  // percentage or an amount ("95 €/cubierto + 10 %").
  const std::vector<std::string> nouns = {"cubierto", "plaza", "clase", "sesión", "comensal", "alumno", "entrada"};
  for (int i = 0; i < 14; ++i) {
    const int v = pick(2, 999), p = pick(2, 99);
    const std::string& noun = nouns[static_cast<size_t>(i) % nouns.size()];
    const bool dollar = i % 2;
    const std::string written =
        "Son " + std::to_string(v) + (dollar ? " $/" : " €/") + noun + " + " + std::to_string(p) + " % de IVA.";
    tally.check("noun", written, es::normalize(written),
                "Son " + apocope(v) + (dollar ? " dólares por " : " euros por ") + noun + " más " + words(p) +
                    " por ciento de IVA.");
  }
  // Inches are "pulgadas": the number agrees ("71\"" setenta y una pulgadas).
  const auto inches = [](int v) { return testing::spellOut("es", "%spellout-cardinal-feminine", v); };
  for (const auto& c : testing::rateAndInchCases(pick, w, apocope, inches)) {
    tally.check(c.kind, c.written, es::normalize(c.written), c.said);
  }
  for (const auto& [written, want] : std::vector<std::pair<std::string, std::string>>{
           {"Manzanas a 4,99 € / kg hoy.", "Manzanas a cuatro euros noventa y nueve céntimos por kilogramo hoy."},
           {"Entre 5 € / 10 € el lote.", "Entre cinco euros / diez euros el lote."},
           {"Dame 5 €/ud y 3 €/m.", "Dame cinco euros por unidad y tres euros por metro."},
           {"Dijo \"27\" ayer.", "Dijo \"veintisiete\" ayer."},
           {"Ruedas de 29″ y cuadro.", "Ruedas de veintinueve pulgadas y cuadro."},
           {"El escritor 27\" ayer.", "El escritor veintisiete\" ayer."}}) {
    tally.check("kept", written, es::normalize(written), want);
  }
}

// A count glued to an "x" before a word is so many times, "una vez", "tres veces", the count in
// the feminine (before a mark too, CountsOfTimesWithTheirSign); between sizes the "x" keeps its
// reading.
TEST(SpanishGrammars, CountGluedToAnXBeforeAWord) {
  testing::VariantTally tally("es");
  const auto times = [](int v) {
    if (v == 1) return std::string("una vez");
    std::string w = words(v);
    if (w.size() >= 3 && w.compare(w.size() - 3, 3, "uno") == 0) w.replace(w.size() - 3, 3, "una");
    return w + " veces";
  };
  for (int v = 1; v <= 99; ++v) {
    for (const auto& [before, after] : std::vector<std::pair<std::string, std::string>>{
             {"Tomar ", " al día."}, {"Es ", " más rápido."}, {"Repetir ", " por semana."}}) {
      const std::string written = before + std::to_string(v) + "x" + after;
      tally.check("times", written, es::normalize(written), before + times(v) + after);
    }
  }
  for (const auto& [written, want] :
       std::vector<std::pair<std::string, std::string>>{{"Mide 2x3 m.", "Mide dos por tres metros."},
                                                        {"Un 4x4 rojo.", "Un cuatro por cuatro rojo."},
                                                        {"Zoom 10x.", "Zoom diez veces."},
                                                        {"Toma x2 hoy.", "Toma por dos hoy."}}) {
    tally.check("kept", written, es::normalize(written), want);
  }
}

// Before the euro written after an amount the comma is the decimal comma, three decimals too (a
// fuel's or a tariff's price); a sign written before the amount may still group thousands by it.
TEST(SpanishGrammars, EurosAfterThreeDecimals) {
  testing::CasePicker pick{1801};
  const std::vector<std::pair<std::string, std::string>> afters = {
      {" €", " euros"}, {"€", " euros"}, {" EUR", " euros"}, {" euros", " euros"}, {" €/l", " euros por litro"},
      {" €/kWh", " euros por kilovatio hora"}, {" €/kg", " euros por kilogramo"}};
  const auto beforeNoun = [](int v) {  // "quinientos veintiún euros"
    std::string w = apocope(v);
    if (w.size() > 8 && w.compare(w.size() - 8, 8, "veintiun") == 0) w = w.substr(0, w.size() - 8) + "veintiún";
    return w;
  };
  for (int i = 0; i < 42; ++i) {
    const int whole = pick(0, 99), decimals = pick(100, 999);
    const auto& [written, said] = afters[static_cast<size_t>(i) % afters.size()];
    const std::string amount = std::to_string(whole) + "," + std::to_string(decimals);
    EXPECT_EQ(es::normalize("Precio: " + amount + written + " hoy."),
              "Precio: " + words(whole) + " coma " + beforeNoun(decimals) + said + " hoy.")
        << amount << written;
    // Two decimals are cents; a point groups thousands; a dollar sign before groups by a comma.
    const int cents = pick(10, 99);
    EXPECT_EQ(es::normalize("Precio: " + std::to_string(whole + 2) + "," + std::to_string(cents) + " € hoy."),
              "Precio: " + beforeNoun(whole + 2) + " euros " + beforeNoun(cents) + " céntimos hoy.");
    EXPECT_EQ(es::normalize("Precio: " + std::to_string(whole + 2) + "." + std::to_string(decimals) + " € hoy."),
              "Precio: " + beforeNoun((whole + 2) * 1000 + decimals) + " euros hoy.");
    EXPECT_EQ(es::normalize("Precio: $" + std::to_string(whole + 2) + "," + std::to_string(decimals) + " hoy."),
              "Precio: " + beforeNoun((whole + 2) * 1000 + decimals) + " dólares hoy.");
  }
}

// Designations of capitals glued to a number: the number said, capitals after it letter by
// letter, a second number after a hyphen without the hyphen; digits that begin with a zero are a
// code, each said. Units of many registers after a number: megapixels, knots, per mille.
// A word in capitals that begins with the letters of a roman numeral ("IVA", "VIP", "XLR", "CIF")
// is a name, never a numeral and a word glued to it.
TEST(SpanishGrammars, CapitalsBeginningWithARomanNumeral) {
  testing::CasePicker pick{1623};
  const auto roman = [](int v) {
    static const std::vector<std::pair<int, const char*>> parts = {{90, "XC"}, {50, "L"}, {40, "XL"}, {10, "X"},
                                                                  {9, "IX"},  {5, "V"},  {4, "IV"},  {1, "I"}};
    std::string out;
    for (const auto& [value, letters] : parts) {
      for (; v >= value; v -= value) out += letters;
    }
    return out;
  };
  const std::string others = "ABEFGHJKNOPQRSTUWYZ";
  const std::vector<std::pair<std::string, std::string>> places = {{"El ", " llega."}, {"(", ")"}, {"Pagar el ", "."}};
  for (int i = 0; i < 40; ++i) {
    std::string word = roman(pick(2, 99));
    for (int k = pick(1, 3); k > 0; --k) word += others[static_cast<size_t>(pick(0, static_cast<int>(others.size()) - 1))];
    const auto& [before, after] = places[static_cast<size_t>(i) % places.size()];
    EXPECT_EQ(es::normalize(before + word + after), before + word + after);
  }
}

TEST(SpanishGrammars, DesignationsAndUnits) {
  testing::CasePicker pick{1620};
  for (int i = 0; i < 30; ++i) {
    const int v = pick(1, 999), w = pick(100, 999);
    const std::string code = "0" + testing::randomDigits(pick.x, 3, 3);
    EXPECT_EQ(es::normalize("El A" + std::to_string(v) + "XLR vuela."), "El A " + words(v) + " X L R vuela.");
    EXPECT_EQ(es::normalize("El B" + std::to_string(v) + "-" + std::to_string(w) + " vuela."),
              "El B " + words(v) + " " + words(w) + " vuela.");
    EXPECT_EQ(es::normalize("Código P" + code + ": revisar."), "Código P " + spelled(code) + ": revisar.");
    EXPECT_EQ(es::normalize("Un sensor de " + std::to_string(v + 1) + " MP."), "Un sensor de " + apocope(v + 1) + " megapíxeles.");
    EXPECT_EQ(es::normalize("Viento de " + std::to_string(v + 1) + " kt."), "Viento de " + apocope(v + 1) + " nudos.");
    EXPECT_EQ(es::normalize("Rampa de " + std::to_string(v) + " ‰."), "Rampa de " + words(v) + " por mil.");
    // A force in kilonewtons or decanewtons, a print's resolution in dots per inch.
    const std::vector<std::pair<std::string, std::string>> forces = {
        {"kN", "kilonewtons"}, {"daN", "decanewtons"}, {"kN·m", "kilonewton metros"}};
    const auto& [force, forceSaid] = forces[static_cast<size_t>(i) % forces.size()];
    EXPECT_EQ(es::normalize("Aguanta " + std::to_string(v + 1) + " " + force + " sin romper."),
              "Aguanta " + apocope(v + 1) + " " + forceSaid + " sin romper.");
    EXPECT_EQ(es::normalize("Imprime a " + std::to_string(v + 1) + (i % 2 ? " ppp." : " dpi.")),
              "Imprime a " + apocope(v + 1) + " puntos por pulgada.");
    // A type's points, a microlitre by either mu, a heat transfer's unit by each way of writing it.
    const std::string point = i % 2 ? " pt" : " pts";
    EXPECT_EQ(es::normalize("Texto de " + std::to_string(v + 1) + point + "."), "Texto de " + apocope(v + 1) + " puntos.");
    const std::string micro = std::vector<std::string>{"µL", "μl", "µl", "μL"}[static_cast<size_t>(i) % 4];
    EXPECT_EQ(es::normalize("Añadir " + std::to_string(v + 1) + " " + micro + " ya."), "Añadir " + apocope(v + 1) + " microlitros ya.");
    const std::string heat = std::vector<std::string>{"W/m²K", "W/m².K", "W/(m²·K)", "W/m2K"}[static_cast<size_t>(i) % 4];
    EXPECT_EQ(es::normalize("U = " + std::to_string(v + 1) + " " + heat + "."),
              "U igual a " + apocope(v + 1) + " vatios por metro cuadrado kelvin.");
    // A noun's abbreviation after a number agrees with it as the noun would.
    const int count = i % 4 == 0 ? 1 : v;
    // At the end of the text its period is the sentence's too.
    const std::vector<std::tuple<std::string, std::string, std::string, bool>> counted = {
        {"vol.", "volumen", "volúmenes", false},   {"págs.", "página", "páginas", true},
        {"caps.", "capítulo", "capítulos", false}, {"fig.", "figura", "figuras", true},
        {"pp.", "página", "páginas", true},        {"p.", "página", "páginas", true}};
    const auto& [abbreviation, one, many, fem] = counted[static_cast<size_t>(i) % counted.size()];
    const std::string countSaid = (fem ? feminine(count) : apocope(count)) + " " + (count == 1 ? one : many);
    EXPECT_EQ(es::normalize("Son " + std::to_string(count) + " " + abbreviation + " en total."),
              "Son " + countSaid + " en total.");
    EXPECT_EQ(es::normalize("El tomo tiene " + std::to_string(count) + " " + abbreviation),
              "El tomo tiene " + countSaid + ".");
  }
  EXPECT_EQ(es::normalize("Precio (IVA incl.) final."), "Precio (IVA incluido) final.");
  EXPECT_EQ(es::normalize("Precio 30 €, IVA incl. Otro."), "Precio treinta euros, IVA incluido. Otro.");
  // An "M" after a number beside a chemical formula is molar.
  for (int i = 0; i < 20; ++i) {
    const std::string formula = std::vector<std::string>{"HCl", "NaOH", "H2SO4", "NaCl", "CaCl2", "KH2PO4"}[static_cast<size_t>(i) % 6];
    const int whole = pick(0, 9), tenths = pick(1, 9);
    const std::string amount = i % 2 ? std::to_string(whole) + "," + std::to_string(tenths) : std::to_string(whole + 1);
    const std::string amountSaid = i % 2 ? words(whole) + " coma " + words(tenths) : words(whole + 1);
    EXPECT_EQ(es::normalize("Con " + formula + " " + amount + " M aquí."), "Con " + formula + " " + amountSaid + " molar aquí.");
    EXPECT_EQ(es::normalize("Con " + amount + " M " + formula + " aquí."), "Con " + amountSaid + " molar " + formula + " aquí.");
  }
  EXPECT_EQ(es::normalize("Tiene 5 M de habitantes."), "Tiene cinco M de habitantes.");
  // A noun in the plural over a unit or a span of time: "por" and the unit's name, the number
  // agreeing with the noun.
  const std::vector<std::pair<std::string, bool>> nouns = {{"células", true},     {"plantas", true}, {"visitas", true},
                                                           {"comprimidos", false}, {"habitantes", false}, {"cafés", false}};
  const std::vector<std::pair<std::string, std::string>> overs = {
      {"ml", "mililitro"}, {"km²", "kilómetro cuadrado"}, {"ha", "hectárea"}, {"día", "día"}, {"semana", "semana"},
      {"mes", "mes"},      {"año", "año"}};
  for (int i = 0; i < 42; ++i) {
    const auto& [noun, fem] = nouns[static_cast<size_t>(i) % nouns.size()];
    const auto& [unit, name] = overs[static_cast<size_t>(i) % overs.size()];
    const int v = pick(2, 999);
    std::string masculine = apocope(v);  // "novecientos veintiún" as "veintiún" alone
    if (masculine.size() > 8 && masculine.compare(masculine.size() - 8, 8, "veintiun") == 0)
      masculine = masculine.substr(0, masculine.size() - 8) + "veintiún";
    EXPECT_EQ(es::normalize("Hay " + std::to_string(v) + " " + noun + "/" + unit + " aquí."),
              "Hay " + (fem ? feminine(v) : masculine) + " " + noun + " por " + name + " aquí.");
  }
  for (const char* kept : {"Dijo sí/no.", "Las entradas/salidas del puerto."}) EXPECT_EQ(es::normalize(kept), kept);
  // A sport's age class.
  for (int i = 0; i < 10; ++i) {
    const int age = pick(6, 99);
    const std::string sub = i % 2 ? "sub-" : "Sub-";
    EXPECT_EQ(es::normalize("Juega en la categoría " + sub + std::to_string(age) + " hoy."),
              "Juega en la categoría " + sub.substr(0, 3) + " " + words(age) + " hoy.");
  }
  EXPECT_EQ(es::normalize("El sub-director llega."), "El sub-director llega.");
  // Words that begin with a unit's letters stay words.
  for (const char* word : {"pteridofitas", "ptos", "ptolomeos", "Pteras", "kNudos", "daNés", "pppes", "dpis", "Dpi"}) {
    EXPECT_EQ(es::normalize(std::string("Hay 3 ") + word + "."), std::string("Hay tres ") + word + ".");
  }
  for (const auto& [written, want] : std::vector<std::pair<std::string, std::string>>{
           {"Tengo un MP3.", "Tengo un MP tres."},
           {"Presión de 5 MPa.", "Presión de cinco megapascales."}}) {
    EXPECT_EQ(es::normalize(written), want) << written;
  }
}

// A span of weekdays by their initials ("L-V") is read as the days, a later day after an earlier
// one; other capitals joined by a hyphen stay as written.
TEST(SpanishGrammars, WeekdayInitialsSpan) {
  const std::vector<std::pair<char, std::string>> days = {{'L', "lunes"}, {'M', "martes"}, {'X', "miércoles"}, {'J', "jueves"},
                                                          {'V', "viernes"}, {'S', "sábado"}, {'D', "domingo"}};
  for (size_t a = 0; a < days.size(); ++a) {
    for (size_t b = 0; b < days.size(); ++b) {
      const std::string span = std::string(1, days[a].first) + "-" + days[b].first;
      const std::string written = "Horario: " + span + " de 9:00 a 14:00.";
      const bool read = a < b && days[a].first != 'X';
      EXPECT_EQ(es::normalize(written), "Horario: " + (read ? "de " + days[a].second + " a " + days[b].second : span) +
                                            " de nueve a catorce.")
          << written;
    }
  }
  EXPECT_EQ(es::normalize("Grupo A-B y clase L-VI."), "Grupo A-B y clase L-VI.");
}

// The grain of gravel, sand or chippings, two sieve sizes before "mm" ("grava 12/20 mm"), is the
// two sizes said one after the other, in millimetres: every pair no one writes as a fraction of a
// millimetre (the first zero, the second above four or the first not below the second), spaced
// from the unit or glued to it. Beside it what keeps its reading: the fractions of a millimetre
// below one, fractions of other units, per-second speeds, dates, ratios and words with a slash.
TEST(SpanishGrammars, GrainSizesOfAggregates) {
  testing::VariantTally tally("es");
  testing::CasePicker pick{3119};
  const std::vector<std::pair<std::string, std::string>> places = {
      {"Grava de ", " para drenaje."}, {"(", ")"}, {"", ""}, {"Arena ", ", lavada."}, {"Pedimos: ", "."}};
  const auto check = [&](const char* cls, int i, int first, int second) {
    const auto& [before, after] = places[static_cast<size_t>(i) % places.size()];
    const std::string written =
        before + std::to_string(first) + "/" + std::to_string(second) + (i % 3 == 1 ? "mm" : " mm") + after;
    tally.check(cls, written, es::normalize(written), before + words(first) + " " + apocope(second) + " milímetros" + after);
  };
  const testing::GrainPairs grains = testing::grainSizePairs(pick);
  for (size_t i = 0; i < grains.common.size(); ++i) {
    check("common", static_cast<int>(i), grains.common[i].first, grains.common[i].second);
  }
  for (size_t i = 0; i < grains.random.size(); ++i) {
    check("random", static_cast<int>(i), grains.random[i].first, grains.random[i].second);
  }
  // A fraction a writer means stays one, glued to the unit or not.
  for (const auto& [written, want] : std::vector<std::pair<std::string, std::string>>{
           {"1/2", "medio milímetro"},          {"1/3", "un tercio de milímetro"},   {"1/4", "un cuarto de milímetro"},
           {"2/3", "dos tercios de milímetro"}, {"2/4", "dos cuartos de milímetro"}, {"3/4", "tres cuartos de milímetro"}}) {
    tally.check("fraction", written + " mm", es::normalize(written + " mm"), want);
    tally.check("fraction", "Mide " + written + "mm.", es::normalize("Mide " + written + "mm."), "Mide " + want + ".");
  }
  for (const auto& [written, want] : std::vector<std::pair<std::string, std::string>>{
           {"Una broca de 5/8 pulgadas.", "Una broca de cinco octavos de pulgadas."},
           {"Grava de 16/32 cm.", "Grava de dieciséis treintaidosavos de centímetro."},
           {"Avanza a 12/20 mm/s.", "Avanza a doce veinteavos de milímetro por segundo."},
           {"Avanza a 5 mm/s.", "Avanza a cinco milímetros por segundo."},
           {"Llega el 12/10.", "Llega el doce de octubre."},
           {"Pantalla 16/9.", "Pantalla dieciséis nueve."},
           {"A 100 km/h.", "A cien kilómetros por hora."},
           {"Puerta de entrada/salida.", "Puerta de entrada/salida."}}) {
    tally.check("kept", written, es::normalize(written), want);
  }
}

// The unit a price is given by, after "el", "al", "cada" or "por", said by its name: after an
// amount or standing as its own word, after another determiner too (in the plural after a plural
// one); a unit of one letter ("el l", "la h") only after an amount.
// Words beginning with a unit's letters, in either case, are left alone.
TEST(SpanishGrammars, UnitsThingsArePricedBy) {
  testing::CasePicker pick{1923};
  const std::vector<std::pair<std::string, std::string>> units = {
      {"kg", "kilogramo"}, {"m²", "metro cuadrado"}, {"m2", "metro cuadrado"}, {"m³", "metro cúbico"},
      {"m3", "metro cúbico"}, {"ml", "mililitro"}, {"cl", "centilitro"}, {"km", "kilómetro"}};
  for (const auto& [written, name] : units) {
    for (const std::string article : {"el", "al", "cada", "por", "El", "Al", "Cada"}) {
      const int v = pick(2, 999);
      const std::string price = "Sale a " + std::to_string(v) + " € " + article + " " + written + ".";
      EXPECT_EQ(es::normalize(price), "Sale a " + apocope(v) + " euros " + article + " " + name + ".") << price;
      const std::string alone = article + " " + written + ": " + std::to_string(v) + " €";
      EXPECT_EQ(es::normalize(alone), article + " " + name + ": " + apocope(v) + " euros") << alone;
    }
    EXPECT_EQ(es::normalize("A 3,20 € el " + written), "A tres euros veinte céntimos el " + name);
  }
  for (const auto& [article, written, name] : std::vector<std::tuple<std::string, std::string, std::string>>{
           {"el", "l", "litro"}, {"el", "L", "litro"}, {"al", "l", "litro"}, {"cada", "L", "litro"},
           {"la", "h", "hora"}, {"por", "h", "hora"}, {"cada", "h", "hora"}}) {
    const int v = pick(2, 999);
    const std::string price = "Son " + std::to_string(v) + " € " + article + " " + written + ".";
    EXPECT_EQ(es::normalize(price), "Son " + apocope(v) + " euros " + article + " " + name + ".") << price;
    // Without an amount before it the letter may be the letter itself.
    const std::string letter = "Escribe " + article + " " + written + " aquí.";
    EXPECT_EQ(es::normalize(letter), letter);
  }
  // After another determiner too, in the plural after a plural one and "en", wherever the sentence puts it.
  struct Counted {
    const char* symbol;
    const char* one;
    const char* many;
  };
  const std::vector<Counted> counted = {{"km", "kilómetro", "kilómetros"},
                                        {"kg", "kilogramo", "kilogramos"},
                                        {"cm", "centímetro", "centímetros"},
                                        {"mm", "milímetro", "milímetros"},
                                        {"mg", "miligramo", "miligramos"},
                                        {"kW", "kilovatio", "kilovatios"},
                                        {"GB", "gigabyte", "gigabytes"},
                                        {"m²", "metro cuadrado", "metros cuadrados"},
                                        {"km/h", "kilómetro por hora", "kilómetros por hora"}};
  const std::vector<std::pair<std::string, std::string>> frames = {
      {"", " adicional se cobra."}, {"Pagamos ", "."}, {"La tarifa (", ") cambia."}, {"Aquí van ", ", al fin."}};
  size_t k = 0;
  for (const Counted& u : counted) {
    for (const char* one : {"cada", "del", "un", "este", "Cada", "El"}) {
      const auto& [before, after] = frames[k++ % frames.size()];
      const std::string text = before + one + " " + u.symbol + after;
      EXPECT_EQ(es::normalize(text), before + one + " " + u.one + after) << text;
    }
    for (const char* many : {"los", "en", "unos", "cuántos", "Los", "En"}) {
      const auto& [before, after] = frames[k++ % frames.size()];
      const std::string text = before + many + " " + u.symbol + after;
      EXPECT_EQ(es::normalize(text), before + many + " " + u.many + after) << text;
    }
  }
  for (const char* kept : {"Fuimos al mar.", "El Mar Menor", "La hache es muda.", "LA HACHE",
                           "el kgb",         "El KGB",       "los kmers",         "en cmd",
                           "un mgr",         "los m",        "al mlle",           "el lago",
                           "El Lago",        "la hora",      "La Hora",           "por horas",
                           "cada kilo",      "el cliente",   "Al Kmart",          "Pagó 5 € por minuto."}) {
    EXPECT_EQ(es::normalize(kept), std::string(kept) == "Pagó 5 € por minuto." ? "Pagó cinco euros por minuto." : kept) << kept;
  }
}

// "Ref." before a number or a code is the reference; words beginning with its letters are not.
TEST(SpanishGrammars, ReferenceAbbreviation) {
  testing::CasePicker pick{1924};
  for (const std::string written : {"Ref.", "ref.", "REF."}) {
    const int v = pick(2, 99999);
    EXPECT_EQ(es::normalize(written + " " + std::to_string(v)), "referencia " + words(v));
    EXPECT_EQ(es::normalize("Pieza " + written + " AB-123, dos unidades."), "Pieza referencia AB ciento veintitrés, dos unidades.");
  }
  for (const char* kept : {"El refrán.", "Refuerzo 12", "REFORMA 2", "Una referencia."}) {
    const std::string text = kept;
    EXPECT_EQ(es::normalize(text), text == "Refuerzo 12" ? "Refuerzo doce" : text == "REFORMA 2" ? "REFORMA dos" : text) << text;
  }
}

// Gold's fineness in carats ("k", "K", "kt") beside a word of gold or jewellery, before it or
// after it; elsewhere "18 k" and a screen's "4K" keep their readings, "kg" stays a kilogram.
TEST(SpanishGrammars, CaratsBesideGoldAndJewels) {
  for (const int v : {9, 10, 14, 18, 22, 24}) {
    for (const char* unit : {" k", " K", " kt", " Kt", "k", "K"}) {
      for (const char* word : {"oro", "Oro", "alianza", "anillo", "cadena", "joyas", "pulsera", "sortija"}) {
        const std::string number = std::to_string(v) + unit;
        for (const std::string& text : {std::string(word) + " de " + number, std::string(word) + " " + number,
                                        number + " de " + word}) {
          const std::string want = [&] {
            std::string out = text;
            return out.replace(out.find(number), number.size(), words(v) + " quilates");
          }();
          EXPECT_EQ(es::normalize(text), want) << text;
        }
      }
    }
  }
  for (const auto& [written, want] : std::vector<std::pair<const char*, const char*>>{
           {"Anillo de oro 18 k, talla 14.", "Anillo de oro dieciocho quilates, talla catorce."},
           {"Diamante de 0,25 ct.", "Diamante de cero coma veinticinco quilates."},
           {"Un televisor 4K.", "Un televisor cuatro K."},
           {"Ganó 18 k al mes.", "Ganó dieciocho k al mes."},
           {"Oro 18 kg.", "Oro dieciocho kilogramos."},
           {"Cadena de 14 km.", "Cadena de catorce kilómetros."}}) {
    EXPECT_EQ(es::normalize(written), want) << written;
  }
}

// "ppm" a few words after a word of the heart's beat or a tempo counts beats, "pulsaciones por
// minuto", alone or as a range, the number agreeing with them; "bpm" always does. Elsewhere, and
// after words that only begin like those ("pulsómetro"), or too far from them, it stays parts per
// million.
TEST(SpanishGrammars, BeatsPerMinuteAfterAWordOfTheHeartOrATempo) {
  testing::VariantTally tally("es");
  testing::CasePicker pick{2011};
  const std::vector<std::pair<std::string, std::string>> clues = {
      {"Frecuencia cardiaca en zona 2: ", "Frecuencia cardiaca en zona dos: "},
      {"El metrónomo va de ", "El metrónomo va de "},
      {"Pulso: ", "Pulso: "},
      {"Su pulso en reposo es de ", "Su pulso en reposo es de "},
      {"FC ", "FC "},
      {"Con un ritmo cardíaco de ", "Con un ritmo cardíaco de "},
      {"TEMPO: ", "TEMPO: "},
      {"Latidos: ", "Latidos: "}};
  const auto beats = [](int v) { return feminine(v) + (v == 1 ? " pulsación por minuto" : " pulsaciones por minuto"); };
  for (int i = 0; i < 32; ++i) {
    const auto& [clue, clueSaid] = clues[static_cast<size_t>(i) % clues.size()];
    const int v = i == 0 ? 1 : pick(30, 240), low = pick(30, 150), high = pick(low + 1, 240);
    tally.check("beats", clue + std::to_string(v) + " ppm.", es::normalize(clue + std::to_string(v) + " ppm."),
                clueSaid + beats(v) + ".");
    const std::string range = clue + std::to_string(low) + (i % 2 ? "-" : "–") + std::to_string(high) + " ppm.";
    tally.check("beats range", range, es::normalize(range), clueSaid + feminine(low) + " a " + beats(high) + ".");
    const std::string bpm = "Una canción a " + std::to_string(v) + " bpm.";
    tally.check("bpm", bpm, es::normalize(bpm), "Una canción a " + beats(v) + ".");
    // Parts per million without such a word, after a word that only begins like one, or too far.
    const auto parts = [&](int n) { return feminine(n) + (n == 1 ? " parte por millón" : " partes por millón"); };
    for (const auto& [before, beforeSaid] : std::vector<std::pair<std::string, std::string>>{
             {"Cloro libre: ", "Cloro libre: "},
             {"El agua tiene ", "El agua tiene "},
             {"Un pulsómetro y ", "Un pulsómetro y "},
             {"Ritmos y agua, pero el cloro del vaso tiene ", "Ritmos y agua, pero el cloro del vaso tiene "},
             {"Tempranillo con ", "Tempranillo con "}}) {
      tally.check("parts", before + std::to_string(v) + " ppm.", es::normalize(before + std::to_string(v) + " ppm."),
                  beforeSaid + parts(v) + ".");
    }
  }
}

// A food's fat content after a percentage ("45 % MG", "3,6 % M.G."); capitals that go on are no
// such mark, and a percentage alone keeps its reading.
TEST(SpanishGrammars, FatContentAfterAPercentage) {
  testing::VariantTally tally("es");
  testing::CasePicker pick{2012};
  for (int i = 0; i < 24; ++i) {
    const int v = i < 2 ? i : pick(2, 99), d = pick(1, 9);
    const std::string number = i % 3 == 2 ? std::to_string(v) + "," + std::to_string(d) : std::to_string(v);
    const std::string numberSaid = i % 3 == 2 ? words(v) + " coma " + words(d) : words(v);
    const char* gap = i % 2 ? " " : "";
    tally.check("fat", "Queso con " + number + gap + "% MG, curado.",
                es::normalize("Queso con " + number + gap + "% MG, curado."),
                "Queso con " + numberSaid + " por ciento de materia grasa, curado.");
    tally.check("fat", "Leche " + number + " % M.G. y calcio.", es::normalize("Leche " + number + " % M.G. y calcio."),
                "Leche " + numberSaid + " por ciento de materia grasa y calcio.");
    tally.check("other", "Sube un " + number + " % MGX.", es::normalize("Sube un " + number + " % MGX."),
                "Sube un " + numberSaid + " por ciento MGX.");
    tally.check("other", "El " + number + " % de los votos.", es::normalize("El " + number + " % de los votos."),
                "El " + numberSaid + " por ciento de los votos.");
  }
}

// Weekdays written short in a span or a pair are the weekdays ("de lun. a sáb.", "lun.-vie.",
// "lun-vie", "sáb. y dom."); the sea and words that begin like a day keep their reading.
TEST(SpanishGrammars, SpansOfWeekdaysWrittenShort) {
  const std::vector<std::pair<std::string, std::string>> days = {{"lun", "lunes"}, {"mar", "martes"}, {"mié", "miércoles"},
                                                                 {"jue", "jueves"}, {"vie", "viernes"}, {"sáb", "sábado"},
                                                                 {"dom", "domingo"}};
  testing::VariantTally tally("es");
  for (size_t a = 0; a < days.size(); ++a) {
    for (size_t b = 0; b < days.size(); ++b) {
      if (a == b) continue;
      const auto& [x, xs] = days[a];
      const auto& [y, ys] = days[b];
      const std::string upper = std::string(1, static_cast<char>(x[0] - 32)) + x.substr(1);
      tally.check("span", "Abrimos de " + x + ". a " + y + ". por la mañana.",
                  es::normalize("Abrimos de " + x + ". a " + y + ". por la mañana."),
                  "Abrimos de " + xs + " a " + ys + " por la mañana.");
      tally.check("dashed", "Horario: " + upper + ".-" + y + ". de 9 a 14 h.",
                  es::normalize("Horario: " + upper + ".-" + y + ". de 9 a 14 h."),
                  "Horario: " + xs + " a " + ys + " de nueve a catorce horas.");
      tally.check("dashed", "Horario " + x + "-" + y + " mañanas.", es::normalize("Horario " + x + "-" + y + " mañanas."),
                  "Horario " + xs + " a " + ys + " mañanas.");
      tally.check("pair", "Cerrado " + x + ". y " + y + ". por obras.", es::normalize("Cerrado " + x + ". y " + y + ". por obras."),
                  "Cerrado " + xs + " y " + ys + " por obras.");
      if (x != "mar" && y != "mar") {
        tally.check("plain", "Abierto de " + x + " a " + y + " siempre.", es::normalize("Abierto de " + x + " a " + y + " siempre."),
                    "Abierto de " + xs + " a " + ys + " siempre.");
      }
      // Whole names by an en dash ("jueves\u2013domingo").
      const std::string wholeSpan = "Abierto " + xs + "\u2013" + ys + " por la tarde.";
      tally.check("whole", wholeSpan, es::normalize(wholeSpan), "Abierto " + xs + " a " + ys + " por la tarde.");
    }
  }
  for (const char* kept : {"De mar a mar.", "El mar y la luna.", "Lunes-viernes abierto.", "La luna a vie.", "Domingo y lunes.",
                           "Del juego a la vida."}) {
    tally.check("kept", kept, es::normalize(kept), kept);
  }
}

// A weekday written short with its period is the weekday before "y", "o" or "de" and in a list
// ("dom. y festivos", "lun., miér. y vie."); "mar." there stays the sea, and a day alone at the end
// keeps its reading.
TEST(SpanishGrammars, WeekdaysWrittenShortInALine) {
  const std::vector<std::pair<std::string, std::string>> days = {
      {"lun", "lunes"},   {"mié", "miércoles"}, {"miér", "miércoles"}, {"jue", "jueves"},
      {"vie", "viernes"}, {"sáb", "sábado"},    {"dom", "domingo"}};
  testing::VariantTally tally("es");
  testing::CasePicker pick{2911};
  for (size_t i = 0; i < days.size() * 3; ++i) {
    const auto& [x, xs] = days[i % days.size()];
    const auto& [y, ys] = days[(i + 1 + static_cast<size_t>(pick(0, 5))) % days.size()];
    const std::string upper = std::string(1, static_cast<char>(x[0] - 32)) + x.substr(1);
    const int from = pick(7, 12), to = pick(13, 20);
    tally.check("before y", x + ". y festivos, cerrado.", es::normalize(x + ". y festivos, cerrado."),
                xs + " y festivos, cerrado.");
    tally.check("before de", "Abrimos " + x + ". de " + std::to_string(from) + " a " + std::to_string(to) + " h.",
                es::normalize("Abrimos " + x + ". de " + std::to_string(from) + " a " + std::to_string(to) + " h."),
                "Abrimos " + xs + " de " + words(from) + " a " + words(to) + " horas.");
    tally.check("list", "Clases " + upper + "., " + y + ". y sáb. por la tarde.",
                es::normalize("Clases " + upper + "., " + y + ". y sáb. por la tarde."),
                "Clases " + xs + ", " + ys + " y sábado por la tarde.");
    tally.check("before o", "El " + x + ". o el lunes.", es::normalize("El " + x + ". o el lunes."),
                "El " + xs + " o el lunes.");
  }
  for (const char* kept : {"Del mar. y la luna.", "La luna a vie.", "Vive en el mar. De noche."}) {
    tally.check("kept", kept, es::normalize(kept), kept);
  }
}

// A copy's number out of its edition after a word of editions is "uno de cincuenta", never a
// fraction; a board's or a boat's length with a prime after their word is in feet ("8'", "9'6\"").
// Beside them a fraction and a minute's mark keep their readings.
TEST(SpanishGrammars, CopiesOfAnEditionAndLengthsInFeet) {
  testing::VariantTally tally("es");
  testing::CasePicker pick{2912};
  const std::vector<std::pair<std::string, std::string>> editions = {{"Serigrafías numeradas ", ", 450 € cada una."},
                                                                     {"Es el ejemplar ", " de la tirada."},
                                                                     {"Edición limitada ", "."},
                                                                     {"Tirada limitada ", ", firmada."}};
  const std::vector<std::pair<std::string, std::string>> boards = {{"tabla de espuma de ", " por 15 €"},
                                                                   {"Vendo longboard de ", ", como nuevo."},
                                                                   {"Un velero de ", "."},
                                                                   {"Tabla ", " con quillas"}};
  for (int i = 0; i < 24; ++i) {
    const auto& [before, after] = editions[static_cast<size_t>(i) % editions.size()];
    const int whole = pick(2, 999), copy = pick(1, whole);
    const std::string saidAfter = after == ", 450 € cada una." ? ", cuatrocientos cincuenta euros cada una." : after;
    const std::string text = before + std::to_string(copy) + "/" + std::to_string(whole) + after;
    tally.check("edition", text, es::normalize(text), before + words(copy) + " de " + words(whole) + saidAfter);
    const auto& [lead, tail] = boards[static_cast<size_t>(i) % boards.size()];
    const int feet = pick(2, 40), inches = pick(2, 11);
    const bool withInches = i % 2 == 1;
    const std::string length = std::to_string(feet) + "'" + (withInches ? std::to_string(inches) + "\"" : "");
    const std::string saidTail = tail == " por 15 €" ? " por quince euros" : tail;
    tally.check("feet", lead + length + tail, es::normalize(lead + length + tail),
                lead + words(feet) + " pies" + (withInches ? " " + words(inches) + " pulgadas" : "") + saidTail);
  }
  EXPECT_EQ(es::normalize("Añade 1/50 del total."), "Añade un cincuentavo del total.");
  EXPECT_EQ(es::normalize("Gol en el 8' del partido.").find("pies"), std::string::npos);
}

// A video's lines, progressive or interlaced ("1080p", "720p", "1080i"), the letter said alone;
// a conductivity in siemens over a length ("1,2 mS/cm", "450 µS/cm").
TEST(SpanishGrammars, VideoLinesAndConductivity) {
  testing::VariantTally tally("es");
  testing::CasePicker pick{2013};
  for (const int h : {144, 240, 360, 480, 576, 720, 1080, 1440, 2160, 4320}) {
    for (const char* letter : {"p", "i"}) {
      const std::string text = "Vídeo en " + std::to_string(h) + letter + ", sin cortes.";
      tally.check("lines", text, es::normalize(text), "Vídeo en " + words(h) + " " + letter + ", sin cortes.");
    }
  }
  for (int i = 0; i < 12; ++i) {
    const int v = pick(2, 2000), d = pick(1, 9);
    const std::string milli = "Conductividad de " + std::to_string(v) + "," + std::to_string(d) + " mS/cm.";
    tally.check("siemens", milli, es::normalize(milli), "Conductividad de " + words(v) + " coma " + apocope(d) + " milisiemens por centímetro.");
    const std::string micro = std::string("Agua de ") + std::to_string(v) + (i % 2 ? " µS/cm." : " μS/cm.");
    tally.check("siemens", micro, es::normalize(micro), "Agua de " + apocope(v) + " microsiemens por centímetro.");
  }
}

// A shop's units after a number ("12 uds.", "1 ud.", "6 unid") are "unidades", never "usted", the
// number agreeing and a period that ends the sentence kept; "Ud." elsewhere is still "usted". A
// vitamin's international units ("1000 UI"), a drink's alcohol by volume ("13,5 % vol.") and inches
// written with the double prime ("29″") are said.
TEST(SpanishGrammars, ShopUnitsVitaminsAndAlcoholByVolume) {
  testing::VariantTally tally("es");
  testing::CasePicker pick{2016};
  const auto units = [](int v) { return v == 1 ? std::string("una unidad") : feminine(v) + " unidades"; };
  for (int i = 0; i < 30; ++i) {
    const int v = i < 2 ? i + 1 : i == 2 ? 21 : pick(2, 999);
    const char* forms[] = {" uds.", " ud.", "uds.", " unid.", " uds", " unid"};
    const std::string unit = forms[i % 6];
    const bool period = unit.back() == '.';
    tally.check("units", "Caja de " + std::to_string(v) + unit + " de vidrio.",
                es::normalize("Caja de " + std::to_string(v) + unit + " de vidrio."),
                "Caja de " + units(v) + " de vidrio.");
    tally.check("units end", "Quedan " + std::to_string(v) + unit, es::normalize("Quedan " + std::to_string(v) + unit),
                "Quedan " + units(v) + (period ? "." : ""));
    const std::string ui = "Vitamina D " + std::to_string(v) + " UI al día.";
    tally.check("UI", ui, es::normalize(ui),
                "Vitamina D " + (v == 1 ? std::string("una unidad internacional") : feminine(v) + " unidades internacionales") +
                    " al día.");
    const int whole = pick(4, 16), tenth = pick(1, 9);
    const std::string wine = "Vino tinto de " + std::to_string(whole) + "," + std::to_string(tenth) + (i % 2 ? " % vol." : "%vol.");
    tally.check("vol", wine, es::normalize(wine),
                "Vino tinto de " + words(whole) + " coma " + words(tenth) + " por ciento en volumen.");
  }
  for (int i = 0; i < 12; ++i) {
    const int v = pick(2, 99), d = pick(1, 9);
    const std::string wheel = "Rueda de " + std::to_string(v) + "\u2033, pantalla de " + std::to_string(v) + "," + std::to_string(d) + "\u2033.";
    tally.check("inches", wheel, es::normalize(wheel),
                "Rueda de " + feminine(v) + " pulgadas, pantalla de " + feminine(v) + " coma " + feminine(d) + " pulgadas.");
  }
  // After "de" a straight quote glued to a number is the inch too, after any noun; one that opens
  // before the number quotes it. (Numbers ending in one leave out: their agreement with
  // "pulgadas" is another matter.)
  for (int i = 0; i < 12; ++i) {
    int v = pick(2, 99);
    if (v % 10 == 1) ++v;
    const char* nouns[] = {"maxis", "singles", "discos", "vinilos", "LPs", "monitores"};
    const std::string noun = nouns[i % 6];
    const std::string record = "Los " + noun + " de " + std::to_string(v) + "\" están rebajados.";
    tally.check("inches", record, es::normalize(record), "Los " + noun + " de " + words(v) + " pulgadas están rebajados.");
    for (const std::string& quoted : {"Dijo \"" + std::to_string(v) + "\" veces.", "Los " + noun + " de \"" + std::to_string(v) + "\"."}) {
      const std::string got = es::normalize(quoted);
      EXPECT_EQ(got.find("pulgada"), std::string::npos) << quoted << " -> " << got;
    }
  }
  for (const char* kept : {"¿Cómo está Ud.?", "Uds. pueden pasar."}) {
    const std::string got = es::normalize(kept);
    EXPECT_EQ(got.find("unidad"), std::string::npos) << kept << " -> " << got;
  }
  for (const auto& [day, name] : std::vector<std::pair<std::string, std::string>>{
           {"lun.", "lunes"}, {"mar.", "martes"}, {"mié.", "miércoles"}, {"jue.", "jueves"}, {"vie.", "viernes"},
           {"sáb.", "sábado"}, {"dom.", "domingo"}}) {
    const int d = pick(1, 31);
    const std::string text = "Partido el " + day + " " + std::to_string(d) + " a las 16 h.";
    tally.check("weekday", text, es::normalize(text), "Partido el " + name + " " + words(d) + " a las dieciséis horas.");
  }
}

// A rating in stars: one to five glued to their count ("Hotel 4*"), a run of two or more after a
// space before a mark ("Hotel ****."); a product ("4*3") and a word's emphasis ("**énfasis**") keep theirs.
TEST(SpanishGrammars, RatingsInStars) {
  testing::VariantTally tally("es");
  const std::vector<std::string> said = {"una estrella", "dos estrellas", "tres estrellas", "cuatro estrellas", "cinco estrellas"};
  for (const auto& c : testing::starRatings("Hotel", said, {" en Málaga.", ".", ", céntrico.", " (centro)."})) {
    tally.check(c.kind, c.written, es::normalize(c.written), c.said);
  }
  for (const char* kept : {"Un **énfasis** aquí.", "El 4*3 da 12."}) {
    const std::string got = es::normalize(kept);
    EXPECT_EQ(got.find("estrella"), std::string::npos) << kept << " -> " << got;
  }
}

// Two counts of hours or days over a slash are the one or the other ("24/48 h" veinticuatro o
// cuarenta y ocho horas), "u" before a word beginning with an "o", hours in the feminine; hours
// only from ten up, so that the usual parts of an hour and fractions of other units keep theirs.
TEST(SpanishGrammars, CountsOfHoursOrDaysAsAlternatives) {
  testing::VariantTally tally("es");
  const auto feminine = [](int v) {
    std::string w = words(v);
    if (w.size() >= 3 && w.compare(w.size() - 3, 3, "uno") == 0) w.back() = 'a';
    for (size_t at = w.find("ientos"); at != std::string::npos; at = w.find("ientos", at)) w.replace(at, 6, "ientas");
    return w;
  };
  const auto joined = [](const std::string& second) { return second.rfind("o", 0) == 0 ? " u " : " o "; };
  const std::vector<std::pair<std::string, std::string>> places = {
      {"Envío en ", "."}, {"(", ")"}, {"", ""}, {"Plazo: ", ", sin coste."}};
  int i = 0;
  for (int first = 10; first <= 190; first += 7) {
    for (const int second : {first + 1, first + 12, first * 2, 80 + first % 10}) {
      if (second <= first) continue;
      const auto& [before, after] = places[static_cast<size_t>(i++) % places.size()];
      const std::string pair = std::to_string(first) + "/" + std::to_string(second);
      const std::string hours = feminine(first) + joined(feminine(second)) + feminine(second) + " horas";
      tally.check("h", before + pair + (i % 2 ? " h" : "h") + after, es::normalize(before + pair + (i % 2 ? " h" : "h") + after),
                  before + hours + after);
      tally.check("horas", before + pair + " horas" + after, es::normalize(before + pair + " horas" + after), before + hours + after);
    }
  }
  for (int first = 1; first <= 30; ++first) {
    const int second = first + 1 + first % 4;
    if (std::to_string(first) + "/" + std::to_string(second) == "1/2" || std::to_string(first) + "/" + std::to_string(second) == "2/3") {
      continue;
    }
    const std::string pair = std::to_string(first) + "/" + std::to_string(second);
    tally.check("días", "Llega en " + pair + " días.", es::normalize("Llega en " + pair + " días."),
                "Llega en " + apocope(first) + joined(apocope(second)) + apocope(second) + " días.");
  }
  for (const auto& [written, want] : std::vector<std::pair<std::string, std::string>>{
           {"Tarda 1/2 h.", "Tarda media hora."},
           {"Tarda 3/4 h.", "Tarda tres cuartos de hora."},
           {"Tarda 1/4 h.", "Tarda un cuarto de hora."},
           {"Añade 3/4 l de agua.", "Añade tres cuartos de litro de agua."},
           {"Grava de 16/32 cm.", "Grava de dieciséis treintaidosavos de centímetro."},
           {"Llega el 12/10.", "Llega el doce de octubre."},
           {"Abierto 24 horas.", "Abierto veinticuatro horas."},
           {"Son 24/48 hojas.", "Son veinticuatro/cuarenta y ocho hojas."},
           {"Tome 2/3 horas.", "Tome dos tercios de horas."},
           {"Entre 2 y 3 días.", "Entre dos y tres días."}}) {
    tally.check("kept", written, es::normalize(written), want);
  }
}

// A side by its number of players after "el" ("el XV de España", "el XI inicial") is "el quince",
// "el once"; a king's or a century's numeral keeps its reading.
TEST(SpanishGrammars, SideByItsNumberOfPlayers) {
  testing::VariantTally tally("es");
  for (const auto& [written, want] : std::vector<std::pair<std::string, std::string>>{
           {"El XV de España ganó.", "El quince de España ganó."},
           {"Ganó el XV de Francia.", "Ganó el quince de Francia."},
           {"Dio el XI inicial.", "Dio el once inicial."},
           {"Es el XI de gala.", "Es el once de gala."}}) {
    tally.check("side", written, es::normalize(written), want);
  }
  for (const auto& [written, want] : std::vector<std::pair<std::string, std::string>>{
           {"Alfonso XIII reinó.", "Alfonso decimotercero reinó."}, {"En el siglo XV.", "En el siglo quince."},
           {"El XV derrotó a Italia.", "El decimoquinto derrotó a Italia."},
           {"El XI inicialmente era otro.", "El decimoprimero inicialmente era otro."}}) {
    tally.check("kept", written, es::normalize(written), want);
  }
}

// "b/n" is black and white wherever it stands; "s/n" and a word's slash keep theirs.
TEST(SpanishGrammars, BlackAndWhiteWrittenShort) {
  testing::VariantTally tally("es");
  for (const auto& [before, after] : std::vector<std::pair<std::string, std::string>>{
           {"Fotocopias en ", "."}, {"Película (", ")"}, {"", ""}, {"Impresión ", " a doble cara."}}) {
    tally.check("b/n", before + "b/n" + after, es::normalize(before + "b/n" + after), before + "blanco y negro" + after);
  }
  for (const auto& [written, want] : std::vector<std::pair<std::string, std::string>>{
           {"Calle Mayor s/n.", "Calle Mayor sin número."}, {"Puerta de entrada/salida.", "Puerta de entrada/salida."}}) {
    tally.check("kept", written, es::normalize(written), want);
  }
}

// A unit after a scale word and "de" is said by its name, in the plural, after a number or alone;
// a capital or a word after them keeps its reading.
TEST(SpanishGrammars, UnitsAfterAScaleWord) {
  testing::VariantTally tally("es");
  const std::vector<std::pair<std::string, std::string>> units = {
      {"km", "kilómetros"}, {"km²", "kilómetros cuadrados"}, {"t", "toneladas"}, {"kg", "kilogramos"},
      {"m³", "metros cúbicos"}, {"l", "litros"}, {"kWh", "kilovatios hora"}, {"MW", "megavatios"}};
  const std::vector<std::pair<std::string, std::string>> amounts = {
      {"1400 millones", "mil cuatrocientos millones"}, {"3 millones", "tres millones"}, {"1 millón", "un millón"},
      {"2,5 millones", "dos coma cinco millones"}, {"miles", "miles"}, {"cientos", "cientos"}, {"decenas", "decenas"}};
  for (size_t i = 0; i < units.size(); ++i) {
    for (const auto& [amount, said] : amounts) {
      const std::string written = "Recorre " + amount + " de " + units[i].first + " al año.";
      tally.check("unit", written, es::normalize(written), "Recorre " + said + " de " + units[i].second + " al año.");
    }
  }
  for (const auto& [written, want] : std::vector<std::pair<std::string, std::string>>{
           {"Ganó 3 millones de euros.", "Ganó tres millones de euros."},
           {"Hay millones de personas.", "Hay millones de personas."},
           {"Miles de kilómetros.", "Miles de kilómetros."},
           {"Son 1400 km.", "Son mil cuatrocientos kilómetros."},
           {"Vitamina de A a Z.", "Vitamina de A a Z."}}) {
    tally.check("kept", written, es::normalize(written), want);
  }
  // A word that begins with a unit's letters is no unit ("toneladas" has no "t").
  for (const char* word : {"toneladas", "litros", "metros", "gramos", "mensajes", "minutos", "galones", "kilos", "cajas",
                           "habitantes"}) {
    for (const char* scale : {"2 millones", "miles", "cientos"}) {
      const std::string written = std::string("Son ") + scale + " de " + word + " al año.";
      const std::string number = scale[0] == '2' ? "dos millones" : scale;
      tally.check("word kept", written, es::normalize(written), "Son " + number + " de " + word + " al año.");
    }
  }
}

// A unit that is also a word or a letter ("A", "bar", "ha") stands in a list of amounts: before
// the conjunction and the next amount, or after an amount and the conjunction, it is the unit;
// a grade's or a flat's letter beside a number and a word keeps its letter.
TEST(SpanishGrammars, LettersOfUnitsInAListOfAmounts) {
  testing::VariantTally tally("es");
  testing::CasePicker pick{2101};
  const std::vector<std::tuple<std::string, std::string, std::string>> others = {
      {"W", "vatio", "vatios"}, {"V", "voltio", "voltios"}, {"kW", "kilovatio", "kilovatios"}, {"mm", "milímetro", "milímetros"}};
  const auto amount = [](int v, const std::string& one, const std::string& many) { return (v == 1 ? "un " + one : apocope(v) + " " + many); };
  for (int i = 0; i < 32; ++i) {
    const int a = pick(1, 250), b = pick(2, 4000);
    const auto& [key, one, many] = others[static_cast<size_t>(i) % others.size()];
    const char* conjunction = i % 3 == 0 ? " o " : " y ";
    const std::string amps = amount(a, "amperio", "amperios");
    const std::string other = amount(b, one, many);
    tally.check("list", "Admite " + std::to_string(a) + " A" + conjunction + std::to_string(b) + " " + key + " en uso.",
                es::normalize("Admite " + std::to_string(a) + " A" + conjunction + std::to_string(b) + " " + key + " en uso."),
                "Admite " + amps + conjunction + other + " en uso.");
    tally.check("list", "Admite " + std::to_string(b) + " " + key + conjunction + std::to_string(a) + " A con cable.",
                es::normalize("Admite " + std::to_string(b) + " " + key + conjunction + std::to_string(a) + " A con cable."),
                "Admite " + other + conjunction + amps + " con cable.");
    // A flat's or a class's letter, the next one no amount.
    const int c = pick(1, 9), d = pick(1, 9);
    tally.check("kept", "El " + std::to_string(c) + " A y el " + std::to_string(d) + " B.",
                es::normalize("El " + std::to_string(c) + " A y el " + std::to_string(d) + " B."),
                "El " + words(c) + " A y el " + words(d) + " B.");
    tally.check("kept", "Vive en el " + std::to_string(c) + " A con su madre.",
                es::normalize("Vive en el " + std::to_string(c) + " A con su madre."),
                "Vive en el " + words(c) + " A con su madre.");
  }
  EXPECT_EQ(es::normalize("Tiene 3 A y 2 hijos."), "Tiene tres A y dos hijos.");
  EXPECT_EQ(es::normalize("Finca de 2 ha y 300 m² de casa."), "Finca de dos hectáreas y trescientos metros cuadrados de casa.");
}

// A plus sign spaced between two words adds them ("Salto + vídeo"); glued to a word it is a
// grade's, said ("B+" B más), or a language's, kept ("C++"); after an amount it is read as before.
TEST(SpanishGrammars, PlusSignBetweenWords) {
  const std::vector<std::string> things = {"salto", "vídeo", "menú", "bebida", "hotel", "desayuno", "Wifi", "parking", "Clase",
                                           "material", "óleo", "Ángel"};
  testing::CasePicker pick{2102};
  for (int i = 0; i < 30; ++i) {
    const std::string& a = things[static_cast<size_t>(pick(0, static_cast<int>(things.size()) - 1))];
    const std::string& b = things[static_cast<size_t>(pick(0, static_cast<int>(things.size()) - 1))];
    EXPECT_EQ(es::normalize("Pack " + a + " + " + b + ": " + std::to_string(i + 10) + " €."),
              "Pack " + a + " más " + b + ": " + apocope(i + 10) + " euros.")
        << a << " + " << b;
  }
  for (const auto& [written, said] :
       std::vector<std::pair<std::string, std::string>>{{"Nota B+ en lengua.", "Nota B más en lengua."},
                                                        {"Sabe C++ y C#.", "Sabe C++ y C#."},
                                                        {"Precio: 10 € + IVA.", "Precio: diez euros más IVA."},
                                                        {"Son 3 + 2.", "Son tres más dos."}}) {
    EXPECT_EQ(es::normalize(written), said) << written;
  }
}

// A word of ratios or marks keeps its reading with a colon glued to it or spaced, in any case and
// with an accented capital ("Escala: 1:50", "Nota: 6/10", "ÍNDICE"); a word that is none before the
// same colon leaves a time of day or a date as it is.
TEST(SpanishGrammars, CuesWithAColonAfterThem) {
  testing::VariantTally tally("es");
  testing::CasePicker pick{2209};
  const std::vector<std::string> ratioCues = {"Escala", "escala", "ESCALA", "Dilución", "DILUCIÓN", "Proporción", "Relación",
                                              "Mezcla"};
  const std::vector<std::string> markCues = {"Nota", "nota", "NOTA", "Calificación", "CALIFICACIÓN", "Puntuación"};
  const std::vector<int> wholes = {5, 10, 20, 100};
  for (int i = 0; i < 48; ++i) {
    const std::string colon = i % 3 == 2 ? " :" : ":";
    // A first number of one to twelve and minutes a clock could show: a ratio all the same.
    const int first = pick(1, 12), second = pick(10, 59);
    const std::string& ratioCue = ratioCues[static_cast<size_t>(i) % ratioCues.size()];
    const std::string ratio = ratioCue + colon + " " + std::to_string(first) + ":" + std::to_string(second) + ".";
    tally.check("ratio", ratio, es::normalize(ratio), ratioCue + colon + " " + words(first) + " a " + words(second) + ".");
    const int whole = wholes[static_cast<size_t>(i) % wholes.size()], mark = pick(1, whole);
    const std::string& markCue = markCues[static_cast<size_t>(i) % markCues.size()];
    const std::string marked = markCue + colon + " " + std::to_string(mark) + "/" + std::to_string(whole) + " en total.";
    tally.check("mark", marked, es::normalize(marked),
                markCue + colon + " " + words(mark) + " sobre " + words(whole) + " en total.");
  }
  for (int i = 0; i < 16; ++i) {
    const int h = pick(13, 23), m = pick(31, 59);
    for (const std::string before : {"Reunión: ", "Escalada: ", "Notario: ", "Mezclador: "}) {
      const std::string text = before + std::to_string(h) + ":" + std::to_string(m) + ".";
      tally.check("kept", text, es::normalize(text), before + feminine(h) + " y " + words(m) + ".");
    }
  }
}

// A whole and a part before a unit's symbol or a noun put the part after the unit, in its gender
// ("2 1/2 kg" dos kilogramos y medio, "3 1/2 t" tres toneladas y media, one in the singular); a rate
// keeps the part before it. Words that begin with a unit's or a noun's letters ("mesas", "horno")
// are no unit.
TEST(SpanishGrammars, WholeAndPartBeforeAUnit) {
  testing::VariantTally tally("es");
  testing::CasePicker pick{2213};
  struct Said {
    const char* written;
    const char* one;
    const char* many;
    bool feminine, rate;
  };
  const std::vector<Said> units = {{"kg", "kilogramo", "kilogramos", false, false}, {"h", "hora", "horas", true, false},
                                   {"l", "litro", "litros", false, false},        {"t", "tonelada", "toneladas", true, false},
                                   {"km", "kilómetro", "kilómetros", false, false}, {"rpm", "", "revoluciones por minuto", true, true},
                                   {"km/h", "", "kilómetros por hora", false, true}};
  const std::vector<std::pair<std::string, std::string>> parts = {
      {"1/2", ""}, {"1/3", " y un tercio"}, {"2/3", " y dos tercios"}, {"1/4", " y un cuarto"}, {"3/4", " y tres cuartos"}};
  for (int i = 0; i < 70; ++i) {
    const Said& u = units[static_cast<size_t>(i) % units.size()];
    const auto& [part, partSaid] = parts[static_cast<size_t>(i / 7) % parts.size()];
    const int whole = u.rate || i % 5 ? pick(2, 99) : 1;
    const std::string said = part == "1/2" ? (u.feminine ? " y media" : " y medio") : partSaid;
    const std::string count = u.feminine ? feminine(whole) : apocope(whole);
    const std::string want = u.rate   ? count + said + " " + u.many
                             : whole == 1 ? std::string(u.feminine ? "una " : "un ") + u.one + said
                                          : count + " " + u.many + said;
    const std::string text = "Son " + std::to_string(whole) + " " + part + " " + u.written + (i % 2 ? "." : ", nada más.");
    tally.check("part", text, es::normalize(text), "Son " + want + (i % 2 ? "." : ", nada más."));
  }
  // The word whole, never a unit or a noun and the rest of its letters.
  for (const auto& [written, word] : std::vector<std::pair<std::string, std::string>>{
           {"Hay 3 1/2 mesas.", " mesas."}, {"Hay 2 1/2 hornos.", " hornos."}, {"Hay 2 1/4 lonchas.", " lonchas."}}) {
    const std::string got = es::normalize(written);
    EXPECT_TRUE(got.size() > word.size() && got.compare(got.size() - word.size(), word.size(), word) == 0 &&
                got.find(" y medio ") == std::string::npos)
        << written << " -> " << got;
  }
  for (const auto& [written, want] : std::vector<std::pair<std::string, std::string>>{
           {"Son 2½ minutos y 2 1/2 tazas.", "Son dos minutos y medio y dos tazas y media."},
           {"Son 3 1/2 meses.", "Son tres meses y medio."},
           {"Añada 1/2 kg.", "Añada medio kilogramo."}}) {
    tally.check("kept", written, es::normalize(written), want);
  }
}

// A plus sign before a decimal is said as before a whole number, where a minus sign says "menos"
// ("+2,00" más dos coma cero cero); a plus between an amount and a word stays "más".
TEST(SpanishGrammars, PlusSignBeforeADecimal) {
  testing::CasePicker pick{2324};
  for (int i = 0; i < 30; ++i) {
    const std::string number =
        std::to_string(pick(0, 20)) + "," + std::to_string(pick(0, 9)) + std::to_string(pick(0, 9));
    std::string minus = es::normalize("Con adición de -" + number + ".");
    ASSERT_EQ(minus.find("menos "), 16u) << number;
    EXPECT_EQ(es::normalize("Con adición de +" + number + "."), minus.replace(16, 5, "más")) << number;
  }
  EXPECT_EQ(es::normalize("Adelanta +3 s."), "Adelanta más tres segundos.");
  EXPECT_EQ(es::normalize("Precio: 10,50 € + IVA."), "Precio: diez euros cincuenta céntimos más IVA.");
}

// A unit over a time written as a word ("25 s/día", "40 km/semana") is the unit "por" that time, as
// over a unit's symbol ("25 s/h").
TEST(SpanishGrammars, UnitsOverATimeWord) {
  testing::CasePicker pick{2325};
  for (const auto& [written, want] :
       testing::unitsOverTimeWordCases(es::normalize, "Son ", "por", {"s", "km", "kg", "l", "m", "h", "g"},
                                       {"día", "semana", "mes", "año", "hora", "noche"}, pick)) {
    EXPECT_EQ(es::normalize(written), want) << written;
  }
}

// After a word of grades, types and stages a roman numeral counts ("grado III" grado tres, "tipo II"
// tipo dos); after a king's name and after "siglo" it keeps its reading.
TEST(SpanishGrammars, RomanNumeralsAfterAGrade) {
  static const char* const kRoman[] = {"I", "II", "III", "IV", "V", "VI", "VII", "VIII", "IX", "X", "XI", "XII"};
  const std::vector<std::string> grades = {"grado", "tipo",    "fase",  "nivel", "categoría",
                                           "clase", "estadio", "Grado", "Tipo"};
  for (int v = 1; v <= 12; ++v) {
    const std::string& grade = grades[static_cast<size_t>(v) % grades.size()];
    EXPECT_EQ(es::normalize("Tiene " + grade + " " + kRoman[v - 1] + " y cuesta poco."),
              "Tiene " + grade + " " + words(v) + " y cuesta poco.")
        << grade << " " << kRoman[v - 1];
  }
  for (const auto& [written, said] :
       std::vector<std::pair<std::string, std::string>>{{"Carlos III reinó.", "Carlos tercero reinó."},
                                                        {"En el siglo XIX.", "En el siglo diecinueve."},
                                                        {"Lo dijo Juan Pablo II.", "Lo dijo Juan Pablo segundo."}}) {
    EXPECT_EQ(es::normalize(written), said) << written;
  }
}

// A sign and a code or a name around one amount are one amount in that currency ("$4,500 MXN", "US$
// 20 USD", "$450 pesos"), its thousands grouped by a comma or a point; a sign or a code alone keeps its reading.
TEST(SpanishGrammars, SignAndCodeAroundOneAmount) {
  testing::VariantTally tally("es");
  testing::CasePicker pick{2812};
  const auto grouped = [](int v, char mark) {
    std::string out = std::to_string(v);
    for (int at = static_cast<int>(out.size()) - 3; at > 0; at -= 3) out.insert(static_cast<size_t>(at), 1, mark);
    return out;
  };
  const std::vector<std::tuple<std::string, std::string, std::string>> currencies = {
      {"$", "MXN", "pesos mexicanos"},
      {"$", "USD", "dólares estadounidenses"},
      {"US$ ", "USD", "dólares estadounidenses"},
      {"$ ", "ARS", "pesos argentinos"},
      {"$", "CAD", "dólares canadienses"},
      {"€", "EUR", "euros"}};
  const std::vector<std::pair<std::string, std::string>> places = {
      {"La renta sale en ", "."}, {"Cuesta ", " por noche, sin impuestos."}, {"", ""}, {"(", ")"}};
  for (int i = 0; i < 48; ++i) {
    const int v = i % 2 == 0 ? pick(2, 999) : pick(1001, 999999);
    const auto& [sign, code, many] = currencies[static_cast<size_t>(i) % currencies.size()];
    const auto& [before, after] = places[static_cast<size_t>(i / 6) % places.size()];
    const std::string written = before + sign + grouped(v, i % 4 == 1 ? '.' : ',') + " " + code + after;
    tally.check("sign and code", written, es::normalize(written), before + apocope(v) + " " + many + after);
    if (code != "EUR") {
      const std::string named = before + sign + grouped(v, ',') + " " + many + after;
      tally.check("sign and name", named, es::normalize(named), before + apocope(v) + " " + many + after);
    }
  }
  for (const auto& [written, want] : std::vector<std::pair<std::string, std::string>>{
           {"Pagué $12,50 ARS.", "Pagué doce pesos argentinos cincuenta centavos."},
           {"Cuesta $20.", "Cuesta veinte dólares."},
           {"Cuesta 20 USD.", "Cuesta veinte dólares estadounidenses."},
           {"Cuesta MXN 450.", "Cuesta cuatrocientos cincuenta pesos mexicanos."}}) {
    tally.check("kept", written, es::normalize(written), want);
  }
}

// A count by a size with a straight quote or a double prime glued after the size is so many inches
// ("una pantalla de 2x12\"", "4 x 10″"), the size agreeing with "pulgadas"; a count by a size
// without the quote keeps its reading.
TEST(SpanishGrammars, CountBySizeInInches) {
  testing::VariantTally tally("es");
  testing::CasePicker pick{2814};
  const auto feminine = [](int v) {
    std::string w = words(v);
    if (w.size() >= 3 && w.compare(w.size() - 3, 3, "uno") == 0) w.replace(w.size() - 3, 3, "una");
    return w;
  };
  const std::vector<std::pair<std::string, std::string>> places = {
      {"Con la pantalla de ", ", casi treinta kilos."}, {"", " en venta."}, {"Una caja ", "."}, {"(", ")"}};
  const std::vector<std::string> times = {"x", " x ", "×"};
  for (int i = 0; i < 36; ++i) {
    const int count = pick(1, 8), size = pick(2, 24);
    const auto& [before, after] = places[static_cast<size_t>(i) % places.size()];
    const std::string written = before + std::to_string(count) + times[static_cast<size_t>(i / 4) % times.size()] +
                                std::to_string(size) + (i % 2 ? "″" : "\"") + after;
    tally.check("inches", written, es::normalize(written),
                before + words(count) + " por " + feminine(size) + " pulgadas" + after);
  }
  tally.check("kept", "Una caja 2x12 aquí.", es::normalize("Una caja 2x12 aquí."), "Una caja dos por doce aquí.");
}

// A supply's apparent and reactive power after a number, "600 VA" seiscientos voltamperios, "50
// kVAr" cincuenta kilovoltamperios reactivos; the letters alone stay.
TEST(SpanishGrammars, ApparentAndReactivePower) {
  testing::VariantTally tally("es");
  testing::CasePicker pick{2816};
  const std::vector<std::pair<std::string, std::string>> units = {{"VA", "voltamperios"},
                                                                  {"kVA", "kilovoltamperios"},
                                                                  {"MVA", "megavoltamperios"},
                                                                  {"kVAR", "kilovoltamperios reactivos"},
                                                                  {"kVAr", "kilovoltamperios reactivos"},
                                                                  {"kvar", "kilovoltamperios reactivos"}};
  const std::vector<std::pair<std::string, std::string>> places = {
      {"Hay que pasar el contrato a ", "."}, {"Un transformador de ", " en la caseta."}, {"(", ")"}, {"", ""}};
  for (int i = 0; i < 36; ++i) {
    const int v = pick(2, 999);
    const auto& [unit, said] = units[static_cast<size_t>(i) % units.size()];
    const auto& [before, after] = places[static_cast<size_t>(i / 6) % places.size()];
    const std::string written = before + std::to_string(v) + " " + unit + after;
    tally.check("power", written, es::normalize(written), before + apocope(v) + " " + said + after);
  }
  tally.check("kept", "El VA y el kVA.", es::normalize("El VA y el kVA."), "El VA y el kVA.");
}

}  // namespace spanish_shapes_test
}  // namespace
}  // namespace normwright::grammar
