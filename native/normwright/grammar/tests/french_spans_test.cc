#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "normwright/grammar/grammar_set.h"
#include "normwright/grammar/tests/span_forms.h"
#include "normwright/grammar/tests/spelled_numbers.h"
#include "normwright/grammar/tests/variant_tally.h"

namespace normwright::grammar {
namespace {
namespace french_spans_test {

std::string cardinal(int v) { return testing::spelledByIcu("fr", v, "%spellout-cardinal-masculine"); }
std::string feminine(int v) { return testing::spelledByIcu("fr", v, "%spellout-cardinal-feminine"); }
std::string counted(int v, const char* one, const char* many) { return feminine(v) + " " + (v == 1 ? one : many); }
std::string two(int v) { return (v < 10 ? "0" : "") + std::to_string(v); }
std::string seconds(int s) { return (s < 10 ? "zéro " : "") + cardinal(s); }
// "cinquante-deux minutes quatorze"; seconds alone are counted.
std::string minutesSeconds(int m, int s) {
  if (!m) return counted(s, "seconde", "secondes");
  return counted(m, "minute", "minutes") + (s ? " " + seconds(s) : "");
}
// "une heure trois minutes dix secondes", a part of zero left out.
std::string span(int h, int m, int s) {
  std::string out;
  for (const auto& part : {h ? counted(h, "heure", "heures") : "", m ? counted(m, "minute", "minutes") : "",
                           s ? counted(s, "seconde", "secondes") : ""}) {
    if (!part.empty()) out += (out.empty() ? "" : " ") + part;
  }
  return out;
}
std::string clock(int h, int m) {
  return (h == 0 ? std::string("zéro heure") : counted(h, "heure", "heures")) + (m ? " " + feminine(m) : "");
}

// A time-like number that is a span is read as a span in every form it is written in (after words
// of sport, media and work, in brackets, opening a text, with primes, with hundredths, as a pace or
// a timecode); times of day, scores and ratios without such a clue keep their readings.
TEST(FrenchGrammars, SpansWrittenLikeTimes) {
  testing::VariantTally tally("fr");
  testing::CasePicker pick{13};
  const std::vector<std::pair<std::string, std::string>> cues = {{"Mon temps : ", "."},
                                                                 {"Le chrono est de ", " au final."},
                                                                 {"Départ toutes les ", "."},
                                                                 {"Réglez le minuteur sur ", "."},
                                                                 {"(tour ", ")"},
                                                                 {"La vidéo a duré ", " en tout."}};
  for (int i = 0; i < 48; ++i) {
    const auto& [before, after] = cues[static_cast<size_t>(i) % cues.size()];
    const int m = pick(1, 59), s = i % 5 == 0 ? 0 : pick(0, 59);
    const std::string text = before + std::to_string(m) + ":" + two(s) + after;
    tally.check("span", text, fr::normalize(text), before + minutesSeconds(m, s) + after);
    const int h = pick(0, 12), hm = i % 7 == 0 ? 0 : pick(0, 59);
    if (h || hm || s) {
      const std::string hms = two(h) + ":" + two(hm) + ":" + two(s);
      for (const auto& [b, a] : std::vector<std::pair<std::string, std::string>>{{"L’appel a duré ", "."},
                                                                                 {"[", "] Pourquoi les plans échouent"},
                                                                                 {"La vidéo (", ") l’explique."},
                                                                                 {"", " — Questions"}}) {
        tally.check("span", b + hms + a, fr::normalize(b + hms + a), b + span(h, hm, s) + a);
      }
    }
    const int pm = pick(2, 9), ps = pick(1, 59);
    for (const std::string& pace :
         {std::to_string(pm) + "'" + two(ps) + "/km", std::to_string(pm) + ":" + two(ps) + " min/km"}) {
      tally.check("span", "Footing à " + pace + " aujourd’hui.", fr::normalize("Footing à " + pace + " aujourd’hui."),
                  "Footing à " + minutesSeconds(pm, ps) + " au kilomètre aujourd’hui.");
    }
    // Seconds marked too: both parts counted.
    const std::string marked = std::to_string(pm) + "'" + two(ps) + "\"/km";
    tally.check("span", "Séance à " + marked + ", récup.", fr::normalize("Séance à " + marked + ", récup."),
                "Séance à " + counted(pm, "minute", "minutes") + " " + counted(ps, "seconde", "secondes") +
                    " au kilomètre, récup.");
    tally.check("span", "Passage en " + std::to_string(pm) + "'" + two(ps) + ".",
                fr::normalize("Passage en " + std::to_string(pm) + "'" + two(ps) + "."),
                "Passage en " + minutesSeconds(pm, ps) + ".");
    const int tenth = pick(1, 9);
    tally.check(
        "span", "Il a couru en " + std::to_string(pm) + ":" + two(ps) + "," + std::to_string(tenth) + ".",
        fr::normalize("Il a couru en " + std::to_string(pm) + ":" + two(ps) + "," + std::to_string(tenth) + "."),
        "Il a couru en " + counted(pm, "minute", "minutes") + " " + seconds(ps) + " virgule " + cardinal(tenth) + ".");
    // With hours before them: no clock writes hundredths.
    const int rh = pick(1, 9), rm = pick(1, 59), hundredths = pick(10, 99);
    const std::string race = std::to_string(rh) + ":" + two(rm) + ":" + two(ps) + "," + std::to_string(hundredths);
    std::string fraction = cardinal(hundredths);  // the digits after the comma say "vingt et un"
    if (auto at = fraction.find("-et-"); at != std::string::npos) fraction.replace(at, 4, " et ");
    tally.check("span", "Record battu en " + race + ".", fr::normalize("Record battu en " + race + "."),
                "Record battu en " + counted(rh, "heure", "heures") + " " + counted(rm, "minute", "minutes") + " " +
                    seconds(ps) + " virgule " + fraction + ".");
    const int f = pick(1, 24);
    tally.check("span", "Coupez à 00:" + two(pm) + ":" + two(ps) + ":" + two(f) + ".",
                fr::normalize("Coupez à 00:" + two(pm) + ":" + two(ps) + ":" + two(f) + "."),
                "Coupez à zéro zéro zéro " + cardinal(pm) + " " + seconds(ps) + " " + seconds(f) + ".");
    tally.check("span", "Dont 0:" + two(ps) + " de pause.", fr::normalize("Dont 0:" + two(ps) + " de pause."),
                "Dont " + counted(ps, "minute", "minutes") + " de pause.");
    // What must stay: times of day, also after calls and breaks from a time to a time.
    // (From two on: "de 1:10" is elided, "d'une heure dix".)
    const int ch = pick(2, 23), cm = pick(0, 59);
    const std::string time = std::to_string(ch) + ":" + two(cm);
    for (const auto& [b, a] : std::vector<std::pair<std::string, std::string>>{{"Rendez-vous à ", "."},
                                                                               {"L’appel à ", " est annulé."},
                                                                               {"Départ du train ", ", arrivée tard."},
                                                                               {"La pause de ", " à 14:00."}}) {
      std::string want = b + clock(ch, cm) + a;
      if (a == " à 14:00.") want = b + clock(ch, cm) + " à quatorze heures.";
      tally.check("kept", b + time + a, fr::normalize(b + time + a), want);
    }
  }
  for (const auto& [written, said] : std::vector<std::pair<const char*, const char*>>{
           {"Ils ont gagné 2:1.", "Ils ont gagné deux à un."},
           {"Un écran 16:9.", "Un écran seize à neuf."},
           {"J’ai fait 7:30 h de travail.", "J’ai fait sept heures trente de travail."},
           {"Le solde est de +2:15.", "Le solde est de plus deux heures quinze."}}) {
    tally.check("kept", written, fr::normalize(written), said);
  }
}

// Every form a span is written in, in every place, after every kind of clue: words of media,
// sport, calls and timers before minutes and seconds, words of work, charging and balances of
// hours (or the hour's "h") before hours and minutes. Timecodes, primes and times with fractions
// are read so wherever they stand. Beside them, what must stay: times of day, scores and ratios.
TEST(FrenchGrammars, SpansFromTheTableOfForms) {
  using testing::SpanShape;
  testing::VariantTally tally("fr");
  testing::CasePicker pick{31};
  const std::vector<std::string> minuteClues = {"Le premier morceau dure ", "La vidéo a duré ",   "Mon temps : ",
                                                "L’appel a duré ",          "Le titre dure ",    "Record du tour : ",
                                                "Réglez le minuteur sur ",  "L’épisode dure environ "};
  const std::vector<std::pair<std::string, std::string>> hourClues = {{"J’ai fait ", " h"},
                                                                      {"Il me reste ", " h"},
                                                                      {"Le solde est de ", " h"},
                                                                      {"La semaine compte ", " h"}};
  const std::vector<std::string> longClues = {"La panne a duré ", "L’album entier dure ", "Durée : ", "L’enregistrement dure "};
  const auto pairWords = [](int v) { return v == 0 ? std::string("zéro zéro") : (v < 10 ? "zéro " : "") + cardinal(v); };
  const auto fractionWords = [&](const std::string& digits) {
    std::string out = digits.size() == 2 && digits[0] == '0' ? pairWords(std::stoi(digits)) : cardinal(std::stoi(digits));
    if (auto at = out.find("-et-"); at != std::string::npos) out.replace(at, 4, " et ");
    return out;
  };
  size_t turn = 0;
  for (const auto& form : testing::spanForms(pick, ",", 6)) {
    for (const auto& place : testing::spanPlaces()) {
      ++turn;
      const std::string rest = place.close == "." ? "" : place.close == " " ? "et voilà." : " et voilà.";
      const auto check = [&](const std::string& before, const std::string& written, const std::string& said) {
        const std::string text = before + place.open + written + place.close + rest;
        tally.check("table", text, fr::normalize(text), before + place.open + said + place.close + rest);
      };
      switch (form.shape) {
        case SpanShape::MinSec: {
          // After a verb of length ("dure") or in round brackets minutes from 25 up count their
          // seconds too, as a span does where no clue stands.
          const std::string& clue = minuteClues[turn % minuteClues.size()];
          const bool length = clue.find(" dure ") != std::string::npos || clue.find(" dure environ ") != std::string::npos;
          check(clue, form.written,
                (place.open == "(" || length) && place.open != "[" && form.minutes >= 25 && form.seconds
                    ? counted(form.minutes, "minute", "minutes") + " et " + counted(form.seconds, "seconde", "secondes")
                    : minutesSeconds(form.minutes, form.seconds));
          break;
        }
        case SpanShape::HourMin: {
          const auto& [before, unit] = hourClues[turn % hourClues.size()];
          check(before, form.written + unit,
                form.hours ? counted(form.hours, "heure", "heures") + (form.minutes ? " " + feminine(form.minutes) : "")
                           : counted(form.minutes, "minute", "minutes"));
          break;
        }
        case SpanShape::HourMinSec:
          check(longClues[turn % longClues.size()], form.written, span(form.hours, form.minutes, form.seconds));
          break;
        case SpanShape::MinSecFraction:
          check(minuteClues[turn % minuteClues.size()], form.written,
                (form.minutes ? counted(form.minutes, "minute", "minutes") + " " + seconds(form.seconds)
                              : cardinal(form.seconds)) +
                    " virgule " + fractionWords(form.fraction) + (form.minutes ? "" : " secondes"));
          break;
        case SpanShape::HourMinSecFraction:
          check("Le record est désormais de ", form.written,
                counted(form.hours, "heure", "heures") + (form.minutes ? " " + counted(form.minutes, "minute", "minutes") : "") +
                    " " + seconds(form.seconds) + " virgule " + fractionWords(form.fraction));
          break;
        case SpanShape::Primes: {
          const bool marked = form.written.find("\"") != std::string::npos || form.written.find("″") != std::string::npos;
          check(minuteClues[turn % minuteClues.size()], form.written,
                counted(form.minutes, "minute", "minutes") +
                    (form.seconds ? " " + (marked ? counted(form.seconds, "seconde", "secondes") : seconds(form.seconds)) : ""));
          break;
        }
        case SpanShape::Timecode:
          check("Coupez à ", form.written,
                pairWords(form.hours) + " " + pairWords(form.minutes) + " " + pairWords(form.seconds) + " " +
                    pairWords(form.frames));
          break;
      }
    }
  }
  // Signed balances of hours, with and without the hour's "h".
  for (int i = 0; i < 12; ++i) {
    const int h = pick(1, 9), m = pick(1, 59);
    const bool plus = i % 2 == 0;
    const std::string written = std::string(plus ? "+" : "\xE2\x88\x92") + std::to_string(h) + ":" + two(m) + (i % 3 ? " h" : "");
    tally.check("table", "Solde : " + written + ".", fr::normalize("Solde : " + written + "."),
                "Solde : " + std::string(plus ? "plus " : "moins ") + counted(h, "heure", "heures") + " " + cardinal(m) + ".");
  }
  // What must stay: times of day after starts and appointments, scores and ratios.
  for (int i = 0; i < 16; ++i) {
    const int h = pick(2, 23), m = pick(0, 59);
    const std::string time = std::to_string(h) + ":" + two(m);
    for (const std::string before : {"Rendez-vous à ", "Le train part à ", "Ouverture à "}) {
      tally.check("kept", before + time + ".", fr::normalize(before + time + "."), before + clock(h, m) + ".");
    }
    const int a = pick(0, 9), b = pick(0, 9);
    tally.check("kept", "Ils ont gagné " + std::to_string(a) + ":" + std::to_string(b) + ".",
                fr::normalize("Ils ont gagné " + std::to_string(a) + ":" + std::to_string(b) + "."),
                "Ils ont gagné " + cardinal(a) + " à " + cardinal(b) + ".");
  }
}

// A side, track or lap named between its word and its span ("Face A : 21:34", "piste 3 : 4:12")
// is a span; the same words before a time of day, "face à" and words that begin with their letters
// leave the time a clock's.
TEST(FrenchGrammars, SpansAfterANamedSideOrTrack) {
  testing::VariantTally tally("fr");
  testing::CasePicker pick{2208};
  const std::vector<std::string> sides = {"Face", "face", "Côté", "Piste", "piste", "Morceau", "Tour", "Titre"};
  for (int i = 0; i < 60; ++i) {
    const std::string& side = sides[static_cast<size_t>(i) % sides.size()];
    const int kind = pick(0, 2);
    const char letter = static_cast<char>('A' + pick(0, 7));
    const int number = pick(1, 99), sub = pick(1, 9);
    const std::string name = kind == 0   ? std::string(1, letter)
                             : kind == 1 ? std::string(1, letter) + std::to_string(sub)
                                         : std::to_string(number);
    const std::string nameSaid = kind == 0   ? name
                                 : kind == 1 ? std::string(1, letter) + " " + cardinal(sub)
                                             : cardinal(number);
    const int h = i % 3 == 0 ? pick(1, 3) : 0, m = pick(h ? 0 : 1, 59), s = pick(1, 59);
    const std::string written = (h ? std::to_string(h) + ":" + two(m) : std::to_string(m)) + ":" + two(s);
    const std::string colon = i % 3 == 1 ? ":" : " :";
    // A minute's sign after the span goes unsaid: the span says its minutes.
    const std::string sign = h ? "" : std::vector<std::string>{"", " min", "", " mn"}[static_cast<size_t>(i) % 4];
    const std::string text = side + " " + name + colon + " " + written + sign + (i % 2 ? "." : " ; et la suite.");
    tally.check("side", text, fr::normalize(text),
                side + " " + nameSaid + colon + " " + (h ? span(h, m, s) : minutesSeconds(m, s)) +
                    (i % 2 ? "." : " ; et la suite."));
  }
  for (int i = 0; i < 16; ++i) {
    const int h = pick(2, 23), m = pick(1, 59);
    const std::string time = std::to_string(h) + ":" + two(m);
    for (const auto& [before, said] : std::vector<std::pair<std::string, std::string>>{
             {"La piste 2 ouvre à ", "La piste deux ouvre à "},
             {"Face à ", "Face à "},
             {"Le côté B ferme à ", "Le côté B ferme à "},
             {"Facebook : ", "Facebook : "},
             {"Côtes : ", "Côtes : "},
             {"Tourcoing : ", "Tourcoing : "}}) {
      const std::string text = before + time + ".";
      tally.check("kept", text, fr::normalize(text), said + clock(h, m) + ".");
    }
  }
}

}  // namespace french_spans_test
}  // namespace
}  // namespace normwright::grammar
