#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "normwright/grammar/grammar_set.h"
#include "normwright/grammar/tests/span_forms.h"
#include "normwright/grammar/tests/spelled_numbers.h"
#include "normwright/grammar/tests/variant_tally.h"

namespace normwright::grammar {
namespace {
namespace spanish_spans_test {

std::string words(int v) { return testing::spellOut("es", "%spellout-numbering", v); }
// "un minuto", "veintiún segundos", "treinta y un minutos"; "una hora", "veintiuna horas".
std::string apocope(int v) {
  std::string w = words(v);
  if (w.size() >= 3 && w.compare(w.size() - 3, 3, "uno") == 0) w = w.substr(0, w.size() - 1);
  if (w == "veintiun") w = "veintiún";
  return w;
}
std::string counted(int v, const char* one, const char* many) { return apocope(v) + " " + (v == 1 ? one : many); }
std::string hours(int v) {
  return testing::spellOut("es", "%spellout-cardinal-feminine", v) + (v == 1 ? " hora" : " horas");
}
std::string two(int v) { return (v < 10 ? "0" : "") + std::to_string(v); }
// The parts said with their units, "y" before the last, a part of zero left out.
std::string span(int h, int m, int s) {
  std::vector<std::string> parts;
  if (h) parts.push_back(hours(h));
  if (m) parts.push_back(counted(m, "minuto", "minutos"));
  if (s) parts.push_back(counted(s, "segundo", "segundos"));
  std::string out;
  for (size_t i = 0; i < parts.size(); ++i) out += (i == 0 ? "" : i + 1 == parts.size() ? " y " : " ") + parts[i];
  return out;
}
std::string plain(int m, int s) { return words(m) + " " + (s < 10 ? "cero " : "") + words(s); }
std::string clock(int h, int m) {
  const std::string hour = h == 0 ? "cero" : testing::spellOut("es", "%spellout-cardinal-feminine", h);
  if (!m) return hour;
  return hour + " y " + (m == 15 ? "cuarto" : m == 30 ? "media" : words(m));
}

// A time-like number that is a span is read as a span in every form it is written in (after words
// of sport, media and work, in brackets, opening a text, with primes, with hundredths, as a
// timecode); times of day, scores and ratios without such a clue keep their readings.
TEST(SpanishGrammars, SpansWrittenLikeTimes) {
  testing::VariantTally tally("es");
  testing::CasePicker pick{11};
  const std::vector<std::pair<std::string, std::string>> cues = {{"Mi parcial fue de ", "."},
                                                                 {"Tiempo: ", ", luego descanso."},
                                                                 {"La canción dura en total ", " minutos."},
                                                                 {"El vídeo duró ", "."},
                                                                 {"(crono ", ")"},
                                                                 {"Ponga el temporizador en ", " y espere."}};
  for (int i = 0; i < 48; ++i) {
    const auto& [before, after] = cues[static_cast<size_t>(i) % cues.size()];
    const int m = pick(1, 59), s = i % 5 == 0 ? 0 : pick(0, 59);
    if (after != " minutos.") {
      const std::string text = before + std::to_string(m) + ":" + two(s) + after;
      tally.check("span", text, es::normalize(text), before + span(0, m, s) + after);
    }
    const int h = pick(0, 12), hm = i % 7 == 0 ? 0 : pick(0, 59);
    if (h || hm || s) {
      const std::string hms = two(h) + ":" + two(hm) + ":" + two(s);
      for (const auto& [b, a] : std::vector<std::pair<std::string, std::string>>{{"La llamada duró ", "."},
                                                                                 {"[", "] Por qué fallan"},
                                                                                 {"El vídeo (", ") lo explica."},
                                                                                 {"", " – Preguntas"}}) {
        tally.check("span", b + hms + a, es::normalize(b + hms + a), b + span(h, hm, s) + a);
      }
    }
    const int sm = pick(1, 19), ss = pick(0, 59);
    for (const char* word : {"en el minuto ", "salida cada "}) {
      const std::string text = std::string("Fue ") + word + std::to_string(sm) + ":" + two(ss) + ".";
      tally.check("span", text, es::normalize(text), std::string("Fue ") + word + plain(sm, ss) + ".");
    }
    const int rm = pick(1, 59), rs = pick(0, 59), tenth = pick(1, 9);
    tally.check("span", "Hizo " + std::to_string(rm) + ":" + two(rs) + "," + std::to_string(tenth) + ".",
                es::normalize("Hizo " + std::to_string(rm) + ":" + two(rs) + "," + std::to_string(tenth) + "."),
                "Hizo " + plain(rm, rs) + " coma " + words(tenth) + ".");
    // With hours before them, every part with its unit: no clock writes hundredths.
    const int rh = pick(1, 9), hundredths = pick(10, 99);
    const std::string race = std::to_string(rh) + ":" + two(rm) + ":" + two(rs) + "," + std::to_string(hundredths);
    tally.check("span", "El récord es " + race + ".", es::normalize("El récord es " + race + "."),
                "El récord es " + hours(rh) + " " + counted(rm, "minuto", "minutos") + " y " + (rs ? words(rs) : "cero") +
                    " coma " + words(hundredths) + " segundos.");
    const int pm = pick(2, 9), ps = pick(1, 59);
    tally.check("span", "Ritmo " + std::to_string(pm) + "'" + two(ps) + "\" por vuelta.",
                es::normalize("Ritmo " + std::to_string(pm) + "'" + two(ps) + "\" por vuelta."),
                "Ritmo " + span(0, pm, ps) + " por vuelta.");
    const int f = pick(0, 24);
    tally.check("span", "Corta en 00:" + two(pm) + ":" + two(ps) + ":" + two(f) + ".",
                es::normalize("Corta en 00:" + two(pm) + ":" + two(ps) + ":" + two(f) + "."),
                std::string("Corta en cero cero ") + (pm < 10 ? "cero " : "") + words(pm) + " " +
                    (ps < 10 ? "cero " : "") + words(ps) + " " +
                    (f == 0 ? "cero cero" : (f < 10 ? "cero " : "") + words(f)) + ".");
    tally.check("span", "Con una pausa de 0:" + two(ps) + ".", es::normalize("Con una pausa de 0:" + two(ps) + "."),
                "Con una pausa de " + counted(ps, "minuto", "minutos") + ".");
    // What must stay: times of day, also after calls, breaks and recordings from a time to a time.
    const int ch = pick(1, 23), cm = pick(0, 59);
    const std::string time = std::to_string(ch) + ":" + two(cm);
    for (const auto& [b, a] : std::vector<std::pair<std::string, std::string>>{{"La reunión es a las ", "."},
                                                                               {"La llamada de las ", " se movió."},
                                                                               {"Salida a las ", ", llegada tarde."},
                                                                               {"La grabación de ", " a 18:00."},
                                                                               {"Pausa de ", " a 14:00."}}) {
      std::string want = b + clock(ch, cm) + a;
      if (a == " a 18:00.") want = b + clock(ch, cm) + " a dieciocho.";
      if (a == " a 14:00.") want = b + clock(ch, cm) + " a catorce.";
      tally.check("kept", b + time + a, es::normalize(b + time + a), want);
    }
  }
  for (const auto& [written, said] : std::vector<std::pair<const char*, const char*>>{
           {"Ganaron 2:1 en casa.", "Ganaron dos a uno en casa."},
           {"Formato 16:9.", "Formato dieciséis a nueve."},
           {"Se levanta la sesión a las 21:45 h.", "Se levanta la sesión a las veintiuna y cuarenta y cinco."},
           {"Las horas extra suman +2:15 h.", "Las horas extra suman más dos horas y quince minutos."}}) {
    tally.check("kept", written, es::normalize(written), said);
  }
}

// Every form a span is written in, in every place, after every kind of clue: words of media,
// sport, calls, outages and timers before minutes and seconds, words of work, charging and
// balances of hours (or the hour's "h") before hours and minutes. Timecodes, primes and times with
// fractions are read so wherever they stand. Beside them, what must stay: times of day after an
// article and after words of starts, scores and ratios.
TEST(SpanishGrammars, SpansFromTheTableOfForms) {
  using testing::SpanShape;
  testing::VariantTally tally("es");
  testing::CasePicker pick{29};
  const std::vector<std::string> minuteClues = {"La primera canción dura ", "El vídeo duró ",   "Su tiempo fue de ",
                                                "La llamada duró ",         "El tema dura ",    "Récord de la vuelta: ",
                                                "Ponga el temporizador en ", "El episodio dura unos "};
  const std::vector<std::pair<std::string, std::string>> hourClues = {{"Hoy registré ", " h"},
                                                                      {"La batería tarda ", ""},
                                                                      {"Me quedan ", " h"},
                                                                      {"La carga completa lleva ", ""},
                                                                      {"Esta semana suman ", " h"}};
  const std::vector<std::string> longClues = {"La caída del servicio duró ", "El álbum completo dura ",
                                              "Duración: ", "La grabación dura "};
  const auto pairWords = [](int v) { return v == 0 ? std::string("cero cero") : (v < 10 ? "cero " : "") + words(v); };
  size_t turn = 0;
  for (const auto& form : testing::spanForms(pick, ",", 6)) {
    for (const auto& place : testing::spanPlaces()) {
      ++turn;
      const std::string rest = place.close == "." ? "" : place.close == " " ? "y nada más." : " y nada más.";
      const auto check = [&](const std::string& before, const std::string& written, const std::string& said) {
        const std::string text = before + place.open + written + place.close + rest;
        tally.check("table", text, es::normalize(text), before + place.open + said + place.close + rest);
      };
      switch (form.shape) {
        case SpanShape::MinSec:
          check(minuteClues[turn % minuteClues.size()], form.written, span(0, form.minutes, form.seconds));
          break;
        case SpanShape::HourMin: {
          const auto& [before, unit] = hourClues[turn % hourClues.size()];
          check(before, form.written + unit, span(form.hours, form.minutes, 0));
          break;
        }
        case SpanShape::HourMinSec:
          check(longClues[turn % longClues.size()], form.written, span(form.hours, form.minutes, form.seconds));
          break;
        case SpanShape::MinSecFraction:
          check(minuteClues[turn % minuteClues.size()], form.written,
                (form.minutes ? words(form.minutes) : "cero") + " " + (form.seconds < 10 ? "cero " : "") + words(form.seconds) +
                    " coma " + (form.fraction.size() == 2 ? pairWords(std::stoi(form.fraction)) : words(std::stoi(form.fraction))));
          break;
        case SpanShape::HourMinSecFraction:
          check("El récord está ahora en ", form.written,
                hours(form.hours) + (form.minutes ? " " + counted(form.minutes, "minuto", "minutos") : "") + " y " +
                    (form.seconds ? words(form.seconds) : "cero") + " coma " + pairWords(std::stoi(form.fraction)) +
                    " segundos");
          break;
        case SpanShape::Primes:
          check(minuteClues[turn % minuteClues.size()], form.written, span(0, form.minutes, form.seconds));
          break;
        case SpanShape::Timecode:
          check("Corta en ", form.written,
                pairWords(form.hours) + " " + pairWords(form.minutes) + " " + pairWords(form.seconds) + " " +
                    pairWords(form.frames));
          break;
      }
    }
  }
  // Signed balances of hours, with and without the hour's "h".
  for (int i = 0; i < 12; ++i) {
    const int h = pick(0, 9), m = pick(1, 59);
    const bool plus = i % 2 == 0;
    const std::string written = std::string(plus ? "+" : "\xE2\x88\x92") + std::to_string(h) + ":" + two(m) + (i % 3 ? " h" : "");
    tally.check("table", "Saldo de horas: " + written + ".", es::normalize("Saldo de horas: " + written + "."),
                "Saldo de horas: " + std::string(plus ? "más " : "menos ") + span(h, m, 0) + ".");
  }
  // What must stay: times of day after an article (also with the hour's "h") and after starts,
  // scores and ratios.
  for (int i = 0; i < 16; ++i) {
    const int h = pick(1, 23), m = pick(0, 59);
    const std::string time = std::to_string(h) + ":" + two(m);
    for (const auto& [before, after] : std::vector<std::pair<std::string, std::string>>{
             {"Se levanta la sesión a las ", " h."}, {"La salida es a las ", "."}, {"Abre a las ", " hs."}}) {
      tally.check("kept", before + time + after, es::normalize(before + time + after),
                  before + clock(h, m) + (after == "." ? "." : "."));
    }
    const int a = pick(0, 9), b = pick(0, 9);
    tally.check("kept", "Ganaron " + std::to_string(a) + ":" + std::to_string(b) + ".",
                es::normalize("Ganaron " + std::to_string(a) + ":" + std::to_string(b) + "."),
                "Ganaron " + words(a) + " a " + words(b) + ".");
  }
}

// Hours, minutes and seconds after "en" are what something took ("pasó por el km 30 en 2:08:30"),
// every part with its unit, and so after any word or a comma with one digit of hours ("maratón,
// 1:34:10"); after "las" they stay a clock's time.
TEST(SpanishGrammars, HoursMinutesSecondsAfterEn) {
  testing::VariantTally tally("es");
  testing::CasePicker pick{808};
  for (int i = 0; i < 30; ++i) {
    const int h = pick(1, 23), m = pick(0, 59), s = pick(1, 59);
    const std::string hms = std::to_string(h) + ":" + two(m) + ":" + two(s);
    const std::string took = "Pasó por la meta en " + hms + (i % 2 ? "." : ", sin parar.");
    tally.check("span", took, es::normalize(took), "Pasó por la meta en " + span(h, m, s) + (i % 2 ? "." : ", sin parar."));
    const std::string atClock = "Salió a las " + hms + ".";
    const std::string clockSaid = testing::spellOut("es", "%spellout-cardinal-feminine", h) + " y " +
                                  counted(m, "minuto", "minutos") + " y " + counted(s, "segundo", "segundos");
    if (m) tally.check("clock", atClock, es::normalize(atClock), "Salió a las " + clockSaid + ".");
  }
  // With one digit of hours they are a span after any word or a comma; after "las" still a clock's.
  const std::vector<std::pair<std::string, std::string>> places = {{"Mi marca en media maratón, ", "."},
                                                                   {"Hizo ", " en la última carrera"},
                                                                   {"Tiempo oficial (", ")"},
                                                                   {"La película dura ", " con créditos."},
                                                                   {"Bajó de ", " por fin"}};
  for (int i = 0; i < 30; ++i) {
    const int h = pick(1, 9), m = pick(1, 59), s = pick(1, 59);
    const auto& [before, after] = places[static_cast<size_t>(i) % places.size()];
    const std::string hms = std::to_string(h) + ":" + two(m) + ":" + two(s);
    tally.check("anywhere", before + hms + after, es::normalize(before + hms + after), before + span(h, m, s) + after);
    const std::string atClock = "Salió a las " + hms + ".";
    tally.check("clock", atClock, es::normalize(atClock),
                "Salió a las " + testing::spellOut("es", "%spellout-cardinal-feminine", h) + " y " +
                    counted(m, "minuto", "minutos") + " y " + counted(s, "segundo", "segundos") + ".");
  }
}

// A side, track or lap named between its word and its span ("Cara A: 21:34", "pista 3: 4:12")
// and a measured time after "de" ("un tiempo de 2:05:33") are spans; the same words before a time
// of day, and words that begin with their letters, leave the time a clock's.
TEST(SpanishGrammars, SpansAfterANamedSideOrTrack) {
  testing::VariantTally tally("es");
  testing::CasePicker pick{2207};
  const std::vector<std::string> sides = {"Cara", "cara", "Lado", "lado", "Pista", "pista", "Tema", "Vuelta", "Corte"};
  for (int i = 0; i < 60; ++i) {
    const std::string& side = sides[i % sides.size()];
    const int kind = pick(0, 2);
    const int letter = pick(0, 7), number = pick(1, 99), sub = pick(1, 9);
    const std::string name = kind == 0   ? std::string(1, static_cast<char>('A' + letter))
                             : kind == 1 ? std::string(1, static_cast<char>('A' + letter)) + std::to_string(sub)
                                         : std::to_string(number);
    const std::string nameSaid = kind == 0   ? name
                                 : kind == 1 ? std::string(1, static_cast<char>('A' + letter)) + " " + words(sub)
                                             : words(number);
    const int h = i % 3 == 0 ? pick(1, 3) : 0, m = pick(h ? 0 : 1, 59), s = pick(1, 59);
    const std::string written = (h ? std::to_string(h) + ":" + two(m) : std::to_string(m)) + ":" + two(s);
    const std::string colon = i % 4 == 3 ? "" : ":";
    // A minute's sign after the span goes unsaid: the span says its minutes.
    const std::string sign = h ? "" : std::vector<std::string>{"", " min", "", "min"}[i % 4];
    const std::string text = side + " " + name + colon + " " + written + sign + (i % 2 ? "." : "; y sigue.");
    tally.check("side", text, es::normalize(text),
                side + " " + nameSaid + colon + " " + span(h, m, s) + (i % 2 ? "." : "; y sigue."));
  }
  for (int i = 0; i < 20; ++i) {
    const int h = pick(1, 3), m = pick(0, 59), s = pick(1, 59), mm = pick(1, 23), ss = pick(1, 59);
    const std::string word = std::vector<std::string>{"tiempo", "marca", "récord", "duración"}[i % 4];
    const std::string hms = "Con un " + word + " de " + std::to_string(h) + ":" + two(m) + ":" + two(s) + ".";
    tally.check("measured", hms, es::normalize(hms), "Con un " + word + " de " + span(h, m, s) + ".");
    const std::string ms = "Con un " + word + " de " + std::to_string(mm) + ":" + two(ss) + " en la final.";
    tally.check("measured", ms, es::normalize(ms), "Con un " + word + " de " + span(0, mm, ss) + " en la final.");
  }
  // What must stay a time of day.
  for (int i = 0; i < 16; ++i) {
    const int h = pick(1, 23), m = pick(1, 59);
    const std::string time = std::to_string(h) + ":" + two(m);
    for (const auto& [before, said] : std::vector<std::pair<std::string, std::string>>{
             {"La pista 2 abre a las ", "La pista dos abre a las "},
             {"El lado B cierra a las ", "El lado B cierra a las "},
             {"Es la más cara: ", "Es la más cara: "},
             {"Caracas: ", "Caracas: "},
             {"Ladoga, ", "Ladoga, "},
             {"Pistachos: ", "Pistachos: "},
             {"La grabación de ", "La grabación de "}}) {
      const std::string text = before + time + ".";
      tally.check("kept", text, es::normalize(text), said + clock(h, m) + ".");
    }
  }
}

// Hours and minutes written with their units after a word ("tarda 2 h 30 min", "en 1 h 5 min 20 s")
// are a span, every part said with its unit ("dos horas treinta minutos"); "2 h y media" and a time after "a las" keep
// theirs.
TEST(SpanishGrammars, HoursAndMinutesWithTheirUnits) {
  testing::VariantTally tally("es");
  testing::CasePicker pick{2323};
  const std::vector<std::string> before = {"El ferry tarda", "Lo hicimos en", "Duró", "Cocer durante", "Son unas"};
  for (int i = 0; i < 40; ++i) {
    const int h = pick(1, 23), m = pick(1, 59), s = i % 3 == 0 ? pick(1, 59) : 0;
    const std::string& lead = before[static_cast<size_t>(i) % before.size()];
    const std::string written = std::to_string(h) + (i % 2 ? " h " : "h ") + std::to_string(m) + " min" +
                                (s ? " " + std::to_string(s) + " s" : "");
    const std::string text = lead + " " + written + (i % 2 ? "." : " y llegamos.");
    const std::string said =
        hours(h) + " " + counted(m, "minuto", "minutos") + (s ? " y " + counted(s, "segundo", "segundos") : "");
    tally.check("units", text, es::normalize(text), lead + " " + said + (i % 2 ? "." : " y llegamos."));
  }
  for (const auto& [written, said] :
       std::vector<std::pair<std::string, std::string>>{{"Tardó 2 h y media.", "Tardó dos horas y media."},
                                                        {"Sale a las 7:15 h.", "Sale a las siete y cuarto."},
                                                        {"Llegó a las 9h30.", "Llegó a las nueve y media."}}) {
    EXPECT_EQ(es::normalize(written), said) << written;
  }
}

// The bounds of a stretch of the day written with the hour's "h" are times of day ("de 10:30h a
// 13h" de diez y media a trece horas, "entre 8:00 h y 9:30 h", "a partir de 17:30h"), a whole hour
// with its "h" said with its hours; hours and minutes with the "h" that last ("una película de
// 1:45 h") stay a span.
TEST(SpanishGrammars, BoundsOfAStretchOfTheDay) {
  testing::VariantTally tally("es");
  testing::CasePicker pick{2610};
  const std::vector<std::pair<std::string, std::string>> places = {{"La tienda abre ", " los sábados."},
                                                                   {"Atención al público ", "."},
                                                                   {"", ", salvo festivos."},
                                                                   {"Horario: ", "; cerrado el lunes."}};
  const auto hm = [](int h, int m, const char* mark) { return std::to_string(h) + ":" + two(m) + mark; };
  for (int i = 0; i < 40; ++i) {
    const int h1 = pick(1, 20), m1 = pick(0, 59), h2 = pick(h1 + 1, 23), m2 = pick(0, 59);
    const char* mark = i % 2 ? "h" : " h";
    const auto& [before, after] = places[static_cast<size_t>(i) % places.size()];
    std::string written, said;
    switch (i % 5) {
      case 0:
        written = "de " + hm(h1, m1, mark) + " a " + std::to_string(h2) + mark;
        said = "de " + clock(h1, m1) + " a " + hours(h2);
        break;
      case 1:
        written = "desde " + hm(h1, m1, mark) + " hasta " + hm(h2, m2, mark);
        said = "desde " + clock(h1, m1) + " hasta " + clock(h2, m2);
        break;
      case 2:
        written = "entre " + hm(h1, m1, "") + " y " + hm(h2, m2, mark);
        said = "entre " + clock(h1, m1) + " y " + clock(h2, m2);
        break;
      case 3:
        written = "de " + std::to_string(h1) + mark + " a " + hm(h2, m2, mark);
        said = "de " + hours(h1) + " a " + clock(h2, m2);
        break;
      default: written = "a partir de " + hm(h1, m1, mark); said = "a partir de " + clock(h1, m1);
    }
    tally.check("bounds", before + written + after, es::normalize(before + written + after), before + said + after);
    const int h = pick(1, 9), m = pick(1, 59);
    const std::string lasting = "Una película de " + hm(h, m, mark) + ".";
    tally.check("span", lasting, es::normalize(lasting), "Una película de " + span(h, m, 0) + ".");
  }
  EXPECT_EQ(es::normalize("De 10:30h a 13h."), "De diez y media a trece horas.");
}

}  // namespace spanish_spans_test
}  // namespace
}  // namespace normwright::grammar
