#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "normwright/grammar/grammar_set.h"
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

}  // namespace french_spans_test
}  // namespace
}  // namespace normwright::grammar
