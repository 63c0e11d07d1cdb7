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
namespace spanish_codes_test {

const std::vector<std::string> kDigits = {"cero", "uno", "dos", "tres", "cuatro", "cinco", "seis", "siete", "ocho", "nueve"};

std::string words(int v) { return testing::spellOut("es", "%spellout-numbering", v); }
// "un grado", "veintiún grados", "treinta y un minutos".
std::string apocope(int v) {
  std::string w = words(v);
  if (w.size() >= 3 && w.compare(w.size() - 3, 3, "uno") == 0) w = w.substr(0, w.size() - 1);
  if (w == "veintiun") w = "veintiún";
  return w;
}
std::string counted(int v, const char* one, const char* many) {
  return (v == 0 ? "cero" : apocope(v)) + " " + (v == 1 ? one : many);
}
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
std::string sequence(const std::string& written) {
  return written[0] == '0' ? spelled(written) : words(std::stoi(written));
}

// Numbers that name a thing are read as codes, after their words and by their shape alone:
// capitals glued to five digits or more are spelled character by character, groups of capitals
// and digits joined by hyphens say their digits one by one, a number and its sequence after a
// slash are said with "barra" after a word of files and cases, and so is a year before a
// sequence that begins with zero; an account number is spelled whole. Beside them what keeps its
// reading: ranges, fractions, dates (also with a month in roman numerals), school years, laws,
// names with a number and sizes with their unit's letter.
TEST(SpanishGrammars, IdentifiersAreReadAsCodes) {
  testing::VariantTally tally("es");
  testing::CasePicker pick{41};
  const std::vector<std::pair<std::string, std::string>> places = {{"El número de seguimiento es ", "."},
                                                                   {"Su póliza ", " vence hoy."},
                                                                   {"(", ")"},
                                                                   {"Código: ", ", confirmado."},
                                                                   {"", ""}};
  for (int i = 0; i < 40; ++i) {
    const auto& [before, after] = places[static_cast<size_t>(i) % places.size()];
    // Glued: capitals before, among and after the digits, at least five digits.
    std::string glued;
    switch (i % 4) {
      case 0: glued = capital(pick) + capital(pick) + digits(pick, pick(5, 12)); break;
      case 1: glued = digits(pick, pick(1, 3)) + capital(pick) + digits(pick, pick(5, 9)); break;
      case 2: glued = capital(pick) + capital(pick) + digits(pick, 9) + capital(pick) + capital(pick); break;
      default: glued = capital(pick) + digits(pick, pick(2, 4)) + capital(pick) + digits(pick, pick(3, 7)); break;
    }
    tally.check("code", before + glued + after, es::normalize(before + glued + after), before + spelled(glued) + after);
    // Hyphens: capitals at one end or both, two or more groups of digits.
    const std::string letters = capital(pick) + (i % 3 ? capital(pick) : "");
    std::string dashed = letters + "-" + digits(pick, pick(2, 5)) + "-" + digits(pick, pick(2, 5));
    std::string said = letters + " " + spelled(dashed.substr(letters.size()));
    if (i % 5 == 0) {
      const std::string end = capital(pick) + capital(pick);
      dashed += "-" + end;
      said += " " + end;
    }
    tally.check("code", before + dashed + after, es::normalize(before + dashed + after), before + said + after);
  }
  // After a word of files and cases: a number, "barra" and its year or sequence.
  const std::vector<std::string> clues = {"Expediente ", "El procedimiento se sigue con el número ",
                                          "Póliza n.º ", "La solicitud n.º ",
                                          "Caso ",       "Presupuesto ",
                                          "El albarán ", "Factura "};
  for (int i = 0; i < 30; ++i) {
    const std::string& clue = clues[static_cast<size_t>(i) % clues.size()];
    const int number = pick(1, 9999);
    const std::string after = i % 3 == 0 ? std::to_string(pick(1990, 2030)) : i % 3 == 1 ? "0" + digits(pick, pick(2, 5))
                                                                                          : std::to_string(pick(10, 99));
    const std::string series = i % 4 == 0 ? capital(pick) + "-" : "";
    const std::string text = clue + series + std::to_string(number) + "/" + after + " sigue abierto.";
    std::string want = clue;
    if (clue.find("n.º") != std::string::npos) want.replace(want.find("n.º"), 4, "número");
    want += (series.empty() ? "" : series.substr(0, 1) + " ") + words(number) + " barra " + sequence(after) + " sigue abierto.";
    tally.check("code", text, es::normalize(text), want);
  }
  // A quote's price range is no quote's number: the hyphen between amounts stays "a".
  for (int i = 0; i < 8; ++i) {
    const int from = pick(100, 900), to = from + pick(50, 1500);
    const std::string grouped =
        to < 1000 ? std::to_string(to) : std::to_string(to / 1000) + "." + std::to_string(1000 + to % 1000).substr(1);
    const std::string clue = i % 2 == 0 ? "Para termitas, presupuesto de " : "Albarán de ";
    const std::string text = clue + std::to_string(from) + "-" + grouped + " € según obra.";
    tally.check("kept", text, es::normalize(text), clue + words(from) + " a " + words(to) + " euros según obra.");
  }
  // A year before a sequence beginning with zero, without a word before it.
  for (int i = 0; i < 12; ++i) {
    const int year = pick(1990, 2030);
    const std::string seq = "0" + digits(pick, pick(2, 5));
    const std::string text = "Ver " + std::to_string(year) + "/" + seq + ".";
    tally.check("code", text, es::normalize(text), "Ver " + words(year) + " barra " + spelled(seq) + ".");
  }
  // A number that begins with a zero names a train, a code or a counter: every digit said.
  for (int i = 0; i < 30; ++i) {
    const auto& [before, after] = places[static_cast<size_t>(i) % places.size()];
    const std::string number = std::string(static_cast<size_t>(pick(1, 3)), '0') + digits(pick, pick(1, 6));
    tally.check("zero-led", before + number + after, es::normalize(before + number + after),
                before + spelled(number) + after);
  }
  // A standard's number after its body's name: the number and its parts (a part smaller than the
  // number), and the year after a colon, each said as a number. A range after the body goes up and
  // stays a range.
  for (int i = 0; i < 30; ++i) {
    const testing::ShapeForm standard = testing::standardNumberForm(pick, i);
    const std::string text = "Según la " + standard.written + ", vu.";
    tally.check("standard", text, es::normalize(text), "Según la " + testing::sayParts(standard, words) + ", vu.");
    const int from = pick(100, 800), to = from + pick(1, 199);
    const std::string range = "ISO " + std::to_string(from) + "-" + std::to_string(to);
    tally.check("kept", "De " + range + ".", es::normalize("De " + range + "."), "De ISO " + words(from) + " a " + words(to) + ".");
  }
  // Account numbers: country, check digits and groups of four.
  for (int i = 0; i < 6; ++i) {
    std::string iban = capital(pick) + capital(pick) + digits(pick, 2);
    for (int g = 0; g < 5; ++g) iban += " " + digits(pick, 4);
    tally.check("code", "IBAN: " + iban, es::normalize("IBAN: " + iban), "IBAN: " + spelled(iban));
  }
  for (const auto& [written, said] : std::vector<std::pair<std::string, std::string>>{
           {"Del 5-10 de mayo.", "Del cinco a diez de mayo."},
           {"Entre 1990–1995.", "Entre mil novecientos noventa a mil novecientos noventa y cinco."},
           {"Tome 3/4 del total.", "Tome tres cuartos del total."},
           {"Nació el 8-I-1937.", "Nació el ocho de enero de mil novecientos treinta y siete."},
           {"El curso 2005/06 fue así.", "El curso dos mil cinco cero seis fue así."},
           {"La Ley 35/2006 lo dice.", "La Ley treinta y cinco de dos mil seis lo dice."},
           {"El COVID-19 y la RTX4090.", "El COVID diecinueve y la RTX cuatro mil noventa."},
           {"Vence el 15/07/2029.", "Vence el quince de julio de dos mil veintinueve."},
           {"El número 12 gana.", "El número doce gana."},
           {"Cuesta 0,50 €.", "Cuesta cincuenta céntimos."},
           {"Sale a las 05:30.", "Sale a las cinco y media."},
           {"Tiene 0,05 mm.", "Tiene cero coma cero cinco milímetros."},
           {"Una luz de 10000K.", "Una luz de 10000K."}}) {
    tally.check("kept", written, es::normalize(written), said);
  }
}
// A run of thirteen digits or more without a separator is an identifier's (a microchip, an IMEI,
// a barcode, a card), said digit by digit after any word and at the text's start; after a word
// naming a code (a serial, an order, a policy) so is a run of seven digits or more. Beside it what
// keeps its reading: twelve digits or fewer elsewhere, shorter numbers after those words and
// amounts grouped by thousands.
TEST(SpanishGrammars, LongDigitRunsAreIdentifiers) {
  testing::VariantTally tally("es");
  testing::CasePicker pick{1315};
  const std::vector<std::pair<std::string, std::string>> frames = {
      {"Número de chip ", ", compruébalo."},   {"", " es el número."},      {"IMEI ", ""},
      {"El código EAN ", " está en la caja."}, {"La tarjeta ", " caducó."}, {"Escanea el ", "."}};
  for (int i = 0; i < 60; ++i) {
    const auto& [before, behind] = frames[static_cast<size_t>(i) % frames.size()];
    const std::string run = std::to_string(pick(1, 9)) + digits(pick, pick(12, 18));
    tally.check("spelled", before + run + behind, es::normalize(before + run + behind), before + spelled(run) + behind);
  }
  for (int i = 0; i < 20; ++i) {
    const int64_t v = static_cast<int64_t>(pick(1, 999)) * 1000000000 + pick(0, 999999999);
    const std::string written = "La cifra total es " + std::to_string(v) + ".";
    tally.check("kept", written, es::normalize(written),
                "La cifra total es " + testing::spellOut("es", "%spellout-numbering", v) + ".");
  }
  const std::vector<std::pair<std::string, std::string>> named = {{"Vendo Fender, n.º de serie ", ", negociable."},
                                                                  {"El pedido número ", " ya salió."},
                                                                  {"Su póliza ", " sigue vigente."},
                                                                  {"Expediente: ", ""},
                                                                  {"Lote ", " (revisado)."},
                                                                  {"Factura ", " pagada."}};
  for (int i = 0; i < 36; ++i) {
    const auto& [before, behind] = named[static_cast<size_t>(i) % named.size()];
    const std::string run = std::to_string(pick(1, 9)) + digits(pick, pick(6, 11));
    std::string want = before + spelled(run) + behind;
    if (const size_t at = want.find("n.º"); at != std::string::npos) want.replace(at, 4, "número");
    tally.check("after a code's word", before + run + behind, es::normalize(before + run + behind), want);
  }
  for (const auto& [written, want] : std::vector<std::pair<std::string, std::string>>{
           {"Lote 2318.", "Lote dos mil trescientos dieciocho."},
           {"El pedido número 123456 ya salió.",
            "El pedido número ciento veintitrés mil cuatrocientos cincuenta y seis ya salió."}}) {
    tally.check("kept", written, es::normalize(written), want);
  }
  for (const std::string written : {"Pagó 1.000.000.000.000 € ayer.", "Pagó 1 000 000 000 000 € ayer."}) {
    tally.check("kept", written, es::normalize(written), "Pagó un billón de euros ayer.");
  }
}

// Degrees of an angle after a word of slopes, headings and weather, and coordinates anywhere;
// marks out of a whole with decimals said with "sobre"; a half after a noun; ratios after a word
// of dilutions and scales. A degree sign alone stays an ordinal, a time a time.
TEST(SpanishGrammars, DegreesMarksHalvesAndRatios) {
  testing::VariantTally tally("es");
  testing::CasePicker pick{43};
  const std::vector<std::string> clues = {"El tejado tiene una inclinación de ", "Gire a rumbo ", "Un ángulo de ",
                                          "La temperatura máxima es de ", "La pendiente alcanza los "};
  for (int i = 0; i < 30; ++i) {
    const std::string& clue = clues[static_cast<size_t>(i) % clues.size()];
    const int value = i == 0 ? 1 : pick(0, 360);
    const std::string text = clue + std::to_string(value) + "°" + (i % 2 ? "." : " hoy.");
    tally.check("degrees", text, es::normalize(text), clue + counted(value, "grado", "grados") + (i % 2 ? "." : " hoy."));
    const int d = pick(0, 89), m = pick(0, 59), s = pick(0, 59);
    const char* directions[][2] = {{"N", "norte"}, {"S", "sur"}, {"E", "este"}, {"O", "oeste"}};
    const auto& dir = directions[i % 4];
    const bool withSeconds = i % 3 == 0;
    const std::string coordinate = std::to_string(d) + "°" + std::to_string(m) + "′" +
                                   (withSeconds ? std::to_string(s) + "″" : "") + " " + dir[0];
    tally.check("degrees", "Está a " + coordinate + ".", es::normalize("Está a " + coordinate + "."),
                "Está a " + counted(d, "grado", "grados") + " " + counted(m, "minuto", "minutos") +
                    (withSeconds ? " " + counted(s, "segundo", "segundos") : "") + " " + dir[1] + ".");
    const int whole = pick(2, 10), tenth = pick(1, 9), mark = pick(1, whole - 1);
    const std::string rating = std::to_string(mark) + "," + std::to_string(tenth) + "/" + std::to_string(whole);
    tally.check("rating", "Le doy un " + rating + ".", es::normalize("Le doy un " + rating + "."),
                "Le doy un " + words(mark) + " coma " + words(tenth) + " sobre " + words(whole) + ".");
    const int count = pick(2, 12);
    const bool feminine = i % 2 == 0;
    const std::string noun = feminine ? "horas" : "minutos";
    const std::string number = feminine ? testing::spellOut("es", "%spellout-cardinal-feminine", count) : apocope(count);
    tally.check("half", "Espere " + std::to_string(count) + "½ " + noun + ".",
                es::normalize("Espere " + std::to_string(count) + "½ " + noun + "."),
                "Espere " + number + " " + noun + (feminine ? " y media." : " y medio."));
    const int part = pick(2, 200);
    tally.check("ratio", "Use una dilución 1:" + std::to_string(part) + ".",
                es::normalize("Use una dilución 1:" + std::to_string(part) + "."),
                "Use una dilución uno a " + words(part) + ".");
  }
  for (const auto& [written, said] : std::vector<std::pair<std::string, std::string>>{
           {"28°", "vigesimoctavo"},
           {"Vive en el 5° piso.", "Vive en el quinto piso."},
           {"Hace -8 °C.", "Hace menos ocho grados celsius."},
           {"Espere 1½ horas.", "Espere una hora y media."},
           {"Tome 3/4 del total.", "Tome tres cuartos del total."},
           {"La reunión es a las 14:05.", "La reunión es a las catorce y cinco."},
           {"Formato 16:9.", "Formato dieciséis a nueve."}}) {
    tally.check("kept", written, es::normalize(written), said);
  }
}

// Two designations of capitals glued to a number joined by a hyphen ("L4-L5", "SP95-E10"): each
// said as alone, the hyphen not; a designation with a plain number after its hyphen ("A350-900") and
// a name before one ("COVID-19") keep their readings.
TEST(SpanishGrammars, JoinedDesignations) {
  testing::CasePicker pick{91};
  for (int i = 0; i < 40; ++i) {
    const testing::ShapeForm f = testing::joinedDesignationForm(pick, i);
    EXPECT_EQ(es::normalize("Las vértebras " + f.written + " están afectadas."),
              "Las vértebras " + testing::sayParts(f, words) + " están afectadas.")
        << f.written;
  }
  EXPECT_EQ(es::normalize("COVID-19"), "COVID " + words(19));
  EXPECT_EQ(es::normalize("A350-900"), "A " + words(350) + " " + words(900));
}

// A model's name, capitals, a hyphen and a number with its zero in front ("MT-07"), has its digits
// said one by one, as a zero-led number glued to capitals has; without the zero the number is said
// whole ("XSR-700"), as "COVID-19" is.
TEST(SpanishGrammars, ModelNamesWithAHyphen) {
  testing::VariantTally tally("es");
  testing::CasePicker pick{2607};
  const std::vector<std::pair<std::string, std::string>> places = {{"La ", " pesa poco."},
                                                                   {"Compré una ", "."},
                                                                   {"", " en oferta"},
                                                                   {"Modelo: ", "; color rojo."},
                                                                   {"Vendo mi ", ", como nueva."}};
  for (int i = 0; i < 40; ++i) {
    const auto& [before, after] = places[static_cast<size_t>(i) % places.size()];
    const testing::KindCase c = testing::modelName(pick, i, before, after, words, words);
    tally.check(c.kind, c.written, es::normalize(c.written), c.said);
  }
}

// A code of a word in capitals and a number glued to it ("SURF10") keeps the word and says the
// number, in any place of a sentence (after a hyphen a group is read as capitals and numbers are
// elsewhere, "COCINA-7Q4"); the names with a hyphen and a number ("COVID-19", "PROMO-2024") and
// words in capitals alone keep their readings.
TEST(SpanishGrammars, CodesOfAWordAndANumber) {
  testing::VariantTally tally("es");
  testing::CasePicker pick{2908};
  const std::vector<std::pair<std::string, std::string>> places = {{"Con el código ", " tienes un descuento."},
                                                                   {"Cupón: ", "."},
                                                                   {"", " hasta el domingo"},
                                                                   {"(", ")"},
                                                                   {"Introduce ", " en caja; gracias."}};
  for (int i = 0; i < 40; ++i) {
    const auto& [before, after] = places[static_cast<size_t>(i) % places.size()];
    const testing::KindCase c = testing::wordCode(
        pick, i, before, after, [](int d) { return kDigits[static_cast<size_t>(d)]; }, words);
    if (c.kind == "glued") tally.check(c.kind, c.written, es::normalize(c.written), c.said);
  }
  for (const auto& [written, spoken] : std::vector<std::pair<std::string, std::string>>{
           {"COVID-19", "COVID diecinueve"},
           {"Vale de 120 €, código COCINA-7Q4.", "Vale de ciento veinte euros, código COCINA siete Q cuatro."},
           {"código PROMO-2024.", "código PROMO dos mil veinticuatro."},
           {"El MP3 y la TDT.", "El MP tres y la TDT."}}) {
    EXPECT_EQ(es::normalize(written), spoken) << written;
  }
}

// After "código" four to eight digits are the code's, said one by one: right after it, after "de",
// "es", or a few words and a colon or "es"; a postal code, a year and a count a verb stands before
// keep their readings.
TEST(SpanishGrammars, DigitsOfACode) {
  testing::CasePicker pick{2910};
  const std::vector<std::pair<std::string, std::string>> frames = {
      {"El código de recogida del locker es ", " y caduca mañana."},
      {"Código de acceso: ", "."},
      {"Tu PIN es ", ", no lo compartas"},
      {"La clave del portal será ", " desde mañana."},
      {"Código: ", ""},
      {"El código secreto de la caja es ", "; gracias."},
      {"(código ", ")"}};
  for (int i = 0; i < 28; ++i) {
    const auto& [before, after] = frames[static_cast<size_t>(i) % frames.size()];
    const std::string code = testing::accessCode(pick);
    EXPECT_EQ(es::normalize(before + code + after), before + spelled(code) + after) << code;
  }
  for (const auto& [written, spoken] : std::vector<std::pair<std::string, std::string>>{
           {"El código civil de 2024.", "El código civil de dos mil veinticuatro."},
           {"El código tiene 12000 artículos.", "El código tiene doce mil artículos."},
           {"código 42", "código cuarenta y dos"}}) {
    EXPECT_EQ(es::normalize(written), spoken) << written;
  }
  EXPECT_EQ(es::normalize("código postal 28001"), "código postal veintiocho mil uno");
}

// After an aircraft's maker a model's number and its series joined by a hyphen are two numbers
// ("Boeing 737-800"), capitals after the series kept; the same numbers after another word are a
// range.
TEST(SpanishGrammars, AircraftSeries) {
  testing::VariantTally tally("es");
  testing::CasePicker pick{2613};
  for (int i = 0; i < 24; ++i) {
    const testing::KindCase c = testing::aircraftSeries(pick, i, "Vuela un ", " hoy.", words);
    tally.check(c.kind, c.written, es::normalize(c.written), c.said);
  }
  EXPECT_EQ(es::normalize("Caben 120-150 personas."), "Caben ciento veinte a ciento cincuenta personas.");
}

// Codes by their shape alone: capitals before a number with its zero in front ("E05"), a customs
// tariff's heading and its pairs ("1806 32 10"), a colour of the RAL chart: every digit said.
// Beside them a capital before a number without the zero, thousands in groups of three and
// telephone numbers keep their readings.
TEST(SpanishGrammars, CodesOfErrorsTariffsAndColours) {
  testing::VariantTally tally("es");
  testing::CasePicker pick{2103};
  for (int i = 0; i < 40; ++i) {
    const std::vector<std::pair<std::string, std::string>> frames = {
        {"Aviso ", ": filtro."}, {"Partida ", " del arancel."}, {"Lacado RAL ", " mate."}};
    for (const auto& c : testing::characterCodes(pick, i, frames, words)) {
      tally.check(c.kind, c.written, es::normalize(c.written), c.said);
    }
    const int gate = pick(1, 99);
    tally.check("kept", "Puerta K" + std::to_string(gate) + ".", es::normalize("Puerta K" + std::to_string(gate) + "."),
                "Puerta K " + words(gate) + ".");
  }
  for (const auto& [written, said] : std::vector<std::pair<std::string, std::string>>{
           {"Son 12 345 personas.", "Son doce mil trescientas cuarenta y cinco personas."},
           {"Llame al 612 34 56 78.", "Llame al seis uno dos tres cuatro cinco seis siete ocho."},
           {"Ral 9010.", "Ral nueve mil diez."}}) {
    tally.check("kept", written, es::normalize(written), said);
  }
}

// Digits with capitals glued after them are a reference's or a model's: the capitals spelled, the
// digits said whole up to four or round, one by one beyond. Beside them what keeps its reading: a
// unit's letters glued to their number, a seat's one capital.
TEST(SpanishGrammars, DigitsWithCapitalsAfterThem) {
  testing::VariantTally tally("es");
  testing::CasePicker pick{2719};
  const std::vector<std::pair<std::string, std::string>> frames = {{"El reloj, ref. ", ", vuelve del taller."},
                                                                   {"", " es el modelo que buscas."},
                                                                   {"Pida la pieza (", ")."},
                                                                   {"El código del lote es ", "."},
                                                                   {"Con el ", " tienes garantía."}};
  for (int i = 0; i < 80; ++i) {
    auto c = testing::digitsThenCapitals(
        pick, i, frames, [](int d) { return kDigits[static_cast<size_t>(d)]; }, words);
    // The abbreviation before it is said whole.
    if (const size_t at = c.said.find("ref. "); at != std::string::npos) c.said.replace(at, 5, "referencia ");
    tally.check(c.kind, c.written, es::normalize(c.written), c.said);
  }
  for (const auto& [written, said] :
       std::vector<std::pair<std::string, std::string>>{{"Un disco de 500GB.", "Un disco de quinientos gigabytes."},
                                                        {"Una planta de 100MW.", "Una planta de cien megavatios."},
                                                        {"Asiento 23C.", "Asiento veintitrés C."},
                                                        {"El modelo 350Z.", "El modelo trescientos cincuenta Z."}}) {
    tally.check("kept", written, es::normalize(written), said);
  }
}

// A prefix of capitals, a hyphen and a part of five digits or more, or of capitals glued to three or more,
// is a file's or a booking's code ("MAD-IB48213"): the capitals kept, the digits said one by one,
// never a currency's amount below zero ("MAD" is also a currency's code) nor a large number.
// Beside it what keeps its reading: a name with a short number, an amount in a currency's code.
TEST(SpanishGrammars, CodesWithAPrefixOfCapitals) {
  testing::VariantTally tally("es");
  testing::CasePicker pick{2211};
  for (const auto& c : testing::prefixedCodes(pick,
                                              {{"Su número de expediente es ", "."},
                                               {"Localizador: ", ", gracias."},
                                               {"", " está listo."},
                                               {"Reserva ", "."}},
                                              {"MAD", "EUR", "USD", "GBP"}, words)) {
    tally.check(c.kind, c.written, es::normalize(c.written), c.said);
  }
  for (const auto& [written, want] : std::vector<std::pair<std::string, std::string>>{
           {"El COVID-19 sigue.", "El COVID diecinueve sigue."},
           {"Un F-16 y un A-380.", "Un F dieciséis y un A trescientos ochenta."},
           {"Pagó 4500 MAD ayer.", "Pagó cuatro mil quinientos dírhams marroquíes ayer."},
           {"Ida MAD-BCN hoy.", "Ida MAD-BCN hoy."}}) {
    tally.check("kept", written, es::normalize(written), want);
  }
}

// Keys pressed on a telephone ("4527#", "*123#", "*#06#") are said key by key, the star and the
// number sign by their names; a number after a number sign alone ("#12") stays a number.
TEST(SpanishGrammars, KeypadKeys) {
  testing::CasePicker pick{4527};
  const std::vector<std::pair<std::string, std::string>> places = {
      {"Marca ", " para validar."}, {"Tu código es ", "; no lo compartas."}, {"(", ")"}, {"", ""}};
  for (const auto& [written, said] : testing::keypadCases(pick, 32, kDigits, "asterisco", "almohadilla", places))
    EXPECT_EQ(es::normalize(written), said) << written;
  EXPECT_EQ(es::normalize("El #4521 llegó."), "El número cuatro mil quinientos veintiuno llegó.");
}

// A reference of groups of digits with capitals between them ("2025-FT-0193"), or after a year and
// a group of digits ("2025-0193-AB"), is no range: its hyphens go unsaid, a year leading it is said
// as a number, other groups of digits one by one, the capitals kept. Spans of plain numbers, plates
// and a code led by capitals keep their readings.
TEST(SpanishGrammars, ReferencesWithCapitalsAmidDigitGroups) {
  testing::CasePicker pick{2025};
  // Where it stands, written and said before it, and after it.
  const std::vector<std::array<std::string, 3>> places = {
      {"reclamad con el parte (ref. ", "reclamad con el parte (referencia ", ")."},
      {"El expediente ", "El expediente ", " sigue abierto."},
      {"pedido n.º ", "pedido número ", " enviado"},
      {"", "", ""}};
  const std::vector<testing::KindCase> cases = testing::capitalsAmidDigitGroups(pick, words, spelled);
  for (size_t i = 0; i < cases.size(); ++i) {
    const auto& [before, saidBefore, after] = places[(i / 4) % places.size()];
    EXPECT_EQ(es::normalize(before + cases[i].written + after), saidBefore + cases[i].said + after) << cases[i].written;
  }
  for (const auto& [written, said] : std::vector<std::pair<std::string, std::string>>{
           {"Tardará 3-4 semanas.", "Tardará tres a cuatro semanas."},
           {"Abierto de 8-10 h.", "Abierto de ocho a diez horas."},
           {"del 2020-2025", "del dos mil veinte a dos mil veinticinco"},
           {"matrícula 1234-BCD", "matrícula mil doscientos treinta y cuatro BCD"},
           {"HX-4471-209", "HX cuatro cuatro siete uno dos cero nueve"}})
    EXPECT_EQ(es::normalize(written), said) << written;
}

// An appliance's energy class says each plus ("A++" A más más), before a mark or a word; the
// language's name "C++" and a telephone's "+34" keep their readings.
TEST(SpanishGrammars, EnergyClasses) {
  const std::vector<std::pair<std::string, std::string>> classes = {
      {"A+", "A más"}, {"A++", "A más más"}, {"A+++", "A más más más"}, {"B+", "B más"}};
  const std::vector<std::pair<std::string, std::string>> places = {
      {"clase energética ", ";"}, {"Nevera ", " de bajo consumo."}, {"(", ")"}, {"es ", "."}, {"", ", y"}};
  for (const auto& [written, said] : classes) {
    for (const auto& [before, after] : places)
      EXPECT_EQ(es::normalize(before + written + after), before + said + after) << written;
  }
  EXPECT_EQ(es::normalize("programa en C++ hoy"), "programa en C++ hoy");
  EXPECT_EQ(es::normalize("llame al +34 912 345 678"),
            "llame al más treinta y cuatro nueve uno dos tres cuatro cinco seis siete ocho");
}

}  // namespace spanish_codes_test
}  // namespace
}  // namespace normwright::grammar
