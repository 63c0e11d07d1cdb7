#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "normwright/grammar/grammar_set.h"
#include "normwright/grammar/tests/spelled_numbers.h"
#include "normwright/grammar/tests/variant_tally.h"

namespace normwright::grammar {
namespace {
namespace german_spans_test {

std::string number(int v) { return testing::squashed(testing::spelledByIcu("de", v, "%spellout-numbering")); }
std::string counted(int v, const char* one, const char* many) {
  return v == 1 ? std::string("eine ") + one : number(v) + " " + many;
}
std::string two(int v) { return (v < 10 ? "0" : "") + std::to_string(v); }
// A span's parts with their units, a part of zero left out.
std::string span(int h, int m, int s) {
  std::vector<std::string> parts;
  if (h) parts.push_back(counted(h, "stunde", "stunden"));
  if (m) parts.push_back(counted(m, "minute", "minuten"));
  if (s) parts.push_back(counted(s, "sekunde", "sekunden"));
  std::string out;
  for (const auto& p : parts) out += (out.empty() ? "" : " ") + p;
  return out;
}
// m:ss said with the minutes' unit only: "zwei und fünfzig minuten vierzehn".
std::string minutesSeconds(int m, int s) {
  if (!m) return counted(s, "sekunde", "sekunden");
  return counted(m, "minute", "minuten") + (s ? " " + number(s) : "");
}
// Minutes and seconds as numbers: "sieben und vierzig null fünf".
std::string plain(int m, int s) { return number(m) + " " + (s < 10 ? "null " : "") + number(s); }
std::string clock(int h, int m) {
  return (h == 1 ? std::string("ein") : number(h)) + " uhr" + (m ? " " + number(m) : "");
}

// A time-like number that is a span is read as a span in every form it is written in: after words
// of sport, media and work, in brackets, opening a text, with primes, with tenths of a second or
// before a pace; times of day, scores and ratios without such a clue keep their readings.
TEST(GermanGrammars, SpansWrittenLikeTimes) {
  testing::VariantTally tally("de");
  testing::CasePicker pick{17};
  const std::vector<std::pair<std::string, std::string>> cues = {{"Meine Zwischenzeit war ", "."},
                                                                 {"Laufzeit: ", ", dann Pause."},
                                                                 {"Die Bestzeit liegt bei ", " seit Jahren."},
                                                                 {"Rundenzeit ", ""},
                                                                 {"Das Video dauerte ", "."},
                                                                 {"(Spielzeit ", ")"},
                                                                 {"Der Split betrug knapp ", "!"},
                                                                 {"Gesamt-Zeit ", " im Ziel."}};
  for (int i = 0; i < 48; ++i) {
    const auto& [before, after] = cues[static_cast<size_t>(i) % cues.size()];
    const int m = i % 6 == 0 ? pick(0, 9) : pick(1, 59), s = i % 5 == 0 ? 0 : pick(0, 59);
    const std::string written = std::to_string(m) + ":" + two(s);
    if (m || s)
      tally.check("span", before + written + after, de::normalize(before + written + after),
                  before + minutesSeconds(m, s) + after);
    const int h = pick(0, 12), hm = i % 7 == 0 ? 0 : pick(0, 59);
    if (h || hm || s) {
      const std::string hms = two(h) + ":" + two(hm) + ":" + two(s);
      for (const auto& [b, a] : std::vector<std::pair<std::string, std::string>>{{before, after},
                                                                                 {"[", "] Warum Pläne scheitern"},
                                                                                 {"Im Video (", ") erklärt er es."},
                                                                                 {"", " – Fragen"}}) {
        const std::string text = b + hms + a;
        const std::string want = (b == "[" ? "[" : b) + span(h, hm, s) + a;
        tally.check("span", text, de::normalize(text), want);
      }
    }
    const std::string split = std::to_string(pick(1, 19)) + ":" + two(pick(0, 59));
    for (const char* word : {"bei Minute ", "Abgang alle "}) {
      const std::string text = std::string("Das war ") + word + split + ".";
      const int sm = std::stoi(split.substr(0, split.find(':'))), ss = std::stoi(split.substr(split.find(':') + 1));
      tally.check("span", text, de::normalize(text), std::string("Das war ") + word + plain(sm, ss) + ".");
    }
    // Tenths and hundredths of a second: a race's time wherever it stands.
    const std::string tenths = std::to_string(pick(1, 9)), hundredths = two(pick(0, 99));
    const int rm = pick(1, 59), rs = pick(0, 59);
    std::string fractionSaid;
    for (const char d : hundredths) fractionSaid += " " + number(d - '0');
    tally.check("span", "Er lief " + std::to_string(rm) + ":" + two(rs) + "," + hundredths + ".",
                de::normalize("Er lief " + std::to_string(rm) + ":" + two(rs) + "," + hundredths + "."),
                "Er lief " + plain(rm, rs) + " komma" + fractionSaid + ".");
    tally.check("span", "Mit " + std::to_string(rm) + ":" + two(rs) + "," + tenths + " gewann sie.",
                de::normalize("Mit " + std::to_string(rm) + ":" + two(rs) + "," + tenths + " gewann sie."),
                "Mit " + plain(rm, rs) + " komma " + number(tenths[0] - '0') + " gewann sie.");
    // Primes and a pace.
    const int pm = pick(2, 9), ps = pick(1, 59);
    for (const std::string& primed :
         {std::to_string(pm) + "'" + two(ps), std::to_string(pm) + "\u2032" + two(ps) + "\u2033"}) {
      tally.check("span", "Im Schnitt " + primed + " pro Runde.", de::normalize("Im Schnitt " + primed + " pro Runde."),
                  "Im Schnitt " + minutesSeconds(pm, ps) + " pro Runde.");
    }
    tally.check("span", "Pace " + std::to_string(pm) + ":" + two(ps) + " min/km heute.",
                de::normalize("Pace " + std::to_string(pm) + ":" + two(ps) + " min/km heute."),
                "Pace " + minutesSeconds(pm, ps) + " pro kilometer heute.");
    // What must stay: times of day, with or without "Uhr", also after the words of starts,
    // departures and calls; scores after a match word and ratios.
    const int ch = pick(0, 23), cm = pick(0, 59);
    const std::string time = std::to_string(ch) + ":" + two(cm);
    for (const auto& [b, a] :
         std::vector<std::pair<std::string, std::string>>{{"Treffen um ", " Uhr."},
                                                          {"Abfahrt ", ", Ankunft später."},
                                                          {"Der Call ist um ", "."},
                                                          {"Start ", " am Tor."},
                                                          {"Die Sitzung dauert von ", " bis 18 Uhr."},
                                                          {"Termin auf ", " verschoben."}}) {
      const std::string text = b + time + a;
      std::string want = b + clock(ch, cm) + a;
      if (a == " Uhr.") want = b + clock(ch, cm) + ".";
      if (a == " bis 18 Uhr.") want = b + clock(ch, cm) + " bis achtzehn uhr.";
      tally.check("kept", text, de::normalize(text), want);
    }
    const int goalsA = pick(0, 9), goalsB = pick(0, 9);
    tally.check("kept", "Das Spiel endete " + std::to_string(goalsA) + ":" + std::to_string(goalsB) + ".",
                de::normalize("Das Spiel endete " + std::to_string(goalsA) + ":" + std::to_string(goalsB) + "."),
                "Das Spiel endete " + number(goalsA) + " zu " + number(goalsB) + ".");
  }
  for (const auto& [written, said] : std::vector<std::pair<const char*, const char*>>{
           {"Das Bild im Format 16:9.", "Das Bild im Format sechzehn zu neun."},
           {"Mischung 1:3 mit Wasser.", "Mischung eins zu drei mit Wasser."},
           {"Um 23:30:15 Uhr", "Um drei und zwanzig uhr dreißig minuten fünfzehn sekunden"},
           {"Die Abstimmung ging 7:7 aus.", "Die Abstimmung ging sieben zu sieben aus."},
           {"Schnitt bei 00:12:34:10.", "Schnitt bei null null zwölf vier und dreißig zehn."},
           {"Der Rekord liegt bei 1:58:07,43.",
            "Der Rekord liegt bei eine stunde acht und fünfzig minuten sieben komma vier drei sekunden."},
           {"Das Konto steht bei −3:40 Stunden.", "Das Konto steht bei minus drei Stunden vierzig."}}) {
    tally.check(
        std::string(said).find("zu") != std::string::npos || std::string(said).find(" uhr ") != std::string::npos
            ? "kept"
            : "span",
        written, de::normalize(written), said);
  }
}

// Other readings mended as rules of their class: a version two words after a version word, a
// decimal amount of cents, the one that opens a range of a measure, a ruler's number after a
// preposition, and an abbreviation's period that also ends the sentence.
TEST(GermanGrammars, VersionsCentsRangesRulersAndClosingAbbreviations) {
  testing::VariantTally tally("de");
  testing::CasePicker pick{29};
  for (int i = 0; i < 12; ++i) {
    const int major = pick(1, 9), minor = pick(1, 12);
    const std::string v = std::to_string(major) + "." + std::to_string(minor);
    for (const char* before : {"Mindestversion ist jetzt ", "Die Zielversion bleibt nun ", "Version: "}) {
      tally.check("version", before + v + ".", de::normalize(before + v + "."),
                  before + number(major) + " punkt " + number(minor) + ".");
    }
    const int whole = pick(0, 9), tenth = pick(1, 9);
    tally.check("money", "Es stieg um " + std::to_string(whole) + "," + std::to_string(tenth) + " Cent.",
                de::normalize("Es stieg um " + std::to_string(whole) + "," + std::to_string(tenth) + " Cent."),
                "Es stieg um " + number(whole) + " komma " + number(tenth) + " Cent.");
    const int upper = pick(2, 9);
    for (const auto& [unit, said, one] :
         std::vector<std::tuple<const char*, const char*, const char*>>{{"kg", "kilogramm", "ein"},
                                                                        {"km", "kilometer", "ein"},
                                                                        {"h", "stunden", "eine"},
                                                                        {"Std.", "stunden", "eine"}}) {
      for (const char* dash : {"-", "–", " bis "}) {
        const std::string text = "Es sind 1" + std::string(dash) + std::to_string(upper) + " " + unit + " am Tag.";
        tally.check("measure", text, de::normalize(text),
                    std::string("Es sind ") + one + " bis " + number(upper) + " " + said + " am Tag.");
      }
    }
  }
  for (const auto& [written, said] : std::vector<std::pair<const char*, const char*>>{
           {"Das war unter Ludwig XIV. nicht anders.", "Das war unter Ludwig dem vierzehnten nicht anders."},
           {"Mit Karl V. kam die Wende.", "Mit Karl dem fünften kam die Wende."},
           {"Für Heinrich VIII. war es gut.", "Für Heinrich den achten war es gut."},
           {"Seit Elisabeth II. ist das so.", "Seit Elisabeth der zweiten ist das so."},
           {"Ludwig XIV. regierte lange.", "Ludwig der vierzehnte regierte lange."},
           {"Das kostet 5 Euro pro Mio.", "Das kostet fünf euro pro million."},
           {"Das sind 3 Schläge pro Min.", "Das sind drei Schläge pro minute."},
           {"Das sind 3 Schläge pro Min. Danach mehr.", "Das sind drei Schläge pro minute. Danach mehr."},
           {"Äpfel, Birnen usw.", "Äpfel, Birnen und so weiter."},
           {"Das regierte Ludwig XIV.", "Das regierte Ludwig der vierzehnte."},
           {"usw.", "und so weiter"}}) {
    tally.check("ordinal", written, de::normalize(written), said);
  }
}

}  // namespace german_spans_test
}  // namespace
}  // namespace normwright::grammar
