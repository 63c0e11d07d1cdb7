#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "normwright/grammar/grammar_set.h"
#include "normwright/grammar/tests/span_forms.h"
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

// Every written form of a span in every place, after every kind of clue: words of sport and media,
// verbs of lasting, a timer set to it, hours before "h", a signed account; what must stay beside it.
TEST(GermanGrammars, SpanFormsInEveryPlace) {
  testing::VariantTally tally("de");
  testing::CasePicker pick{41};
  using testing::SpanShape;
  // "1:15 h": both units named, a part of zero left out.
  const auto hoursMinutes = [](int h, int m) {
    return span(h, m, 0).empty() ? std::string("null minuten") : span(h, m, 0);
  };
  const auto digitsSaid = [](const std::string& digits) {
    std::string out;
    for (const char d : digits) out += (out.empty() ? "" : " ") + number(d - '0');
    return out;
  };
  const auto pairSaid = [](int v) { return v == 0 ? std::string("null null") : v < 10 ? "null " + number(v) : number(v); };
  for (const auto& f : testing::spanForms(pick, ",", 8)) {
    std::vector<std::pair<std::string, std::string>> cued;  // the clue and the reading after it
    switch (f.shape) {
      case SpanShape::MinSec:
        for (const char* cue : {"Zwischenzeit ", "Der Track dauert insgesamt ", "Das Video dauerte ", "Stellen Sie den Timer auf ",
                                "Laufzeit: ", "Der Song läuft mit Spielzeit ", "Eine Ladung dauert "}) {
          // After a verb of lasting "0:45" is minutes, after a word of media or sport seconds.
          const bool lasting = std::string(cue) == "Eine Ladung dauert ";
          cued.emplace_back(cue, lasting && f.minutes == 0 && f.written[0] == '0' && f.written.size() == 4
                                     ? counted(f.seconds, "minute", "minuten")
                                     : minutesSeconds(f.minutes, f.seconds));
        }
        break;
      case SpanShape::HourMin:
        if (!f.hours && !f.minutes) continue;
        cued.emplace_back("Die Überstunden betragen ", "");
        cued.back().second = hoursMinutes(f.hours, f.minutes);
        if (f.hours < 10) {
          cued.emplace_back("Das Programm dauert ", hoursMinutes(f.hours, f.minutes));
          cued.emplace_back("Ich habe nur ", hoursMinutes(f.hours, f.minutes));
        }
        break;
      case SpanShape::HourMinSec:
        if (!f.hours && !f.minutes && !f.seconds) continue;
        for (const char* cue : {"Der Ausfall dauerte ", "Das Album dauert ", "Gesamtzeit "}) {
          cued.emplace_back(cue, span(f.hours, f.minutes, f.seconds));
        }
        break;
      case SpanShape::MinSecFraction:
        for (const char* cue : {"Er lief ", "Rundenzeit "}) {
          cued.emplace_back(cue, plain(f.minutes, f.seconds) + " komma " + digitsSaid(f.fraction));
        }
        break;
      case SpanShape::HourMinSecFraction:
        cued.emplace_back("Der Rekord liegt bei ", counted(f.hours, "stunde", "stunden") +
                                                      (f.minutes ? " " + counted(f.minutes, "minute", "minuten") : "") +
                                                      " " + number(f.seconds) + " komma " + digitsSaid(f.fraction) +
                                                      " sekunden");
        break;
      case SpanShape::Primes:
        cued.emplace_back("Im Schnitt ", minutesSeconds(f.minutes, f.seconds));
        break;
      case SpanShape::Timecode:
        cued.emplace_back("Schnitt bei ", pairSaid(f.hours) + " " + pairSaid(f.minutes) + " " + pairSaid(f.seconds) +
                                              " " + pairSaid(f.frames));
        break;
    }
    const std::string written = f.written + (f.shape == SpanShape::HourMin ? " h" : "");
    for (const auto& [cue, said] : cued) {
      for (const auto& place : testing::spanPlaces()) {
        const std::string tail = place.close == "." ? "" : place.close == " " ? "heute." : " heute.";
        const std::string text = place.open + cue + written + place.close + tail;
        tally.check("span form", text, de::normalize(text), place.open + cue + said + place.close + tail);
      }
    }
  }
  // Signed spans on a time account.
  for (int i = 0; i < 12; ++i) {
    const int h = pick(0, 12), m = pick(1, 59);
    const std::string hm = std::to_string(h) + ":" + two(m);
    tally.check("span form", "Das Konto steht bei +" + hm + " h.", de::normalize("Das Konto steht bei +" + hm + " h."),
                "Das Konto steht bei plus " + hoursMinutes(h, m) + ".");
    tally.check("span form", "Das Konto steht bei −" + hm + " h.", de::normalize("Das Konto steht bei −" + hm + " h."),
                "Das Konto steht bei minus " + hoursMinutes(h, m) + ".");
    // What stays: times of day after words that name one, with "h" of two digits or after "um",
    // ranges of times after a verb of lasting, scores and ratios.
    const int ch = pick(0, 23), cm = pick(1, 59), eh = pick(0, 23);
    const std::string time = std::to_string(ch) + ":" + two(cm);
    for (const char* cue : {"Startzeit ", "Öffnungszeiten ab ", "Abfahrtszeit: ", "Treffen um ", "Beginn: "}) {
      for (const char* after : {"", " h"}) {
        if (*after && std::string(cue) != "Treffen um " && std::string(cue) != "Beginn: ") continue;
        const std::string text = cue + time + after + ".";
        tally.check("kept", text, de::normalize(text), cue + clock(ch, cm) + ".");
      }
    }
    const std::string twoDigitHours = two(ch + (ch < 10 ? 10 : 0)) + ":" + two(cm);
    tally.check("kept", "Es ist " + twoDigitHours + " h.", de::normalize("Es ist " + twoDigitHours + " h."),
                "Es ist " + clock(ch + (ch < 10 ? 10 : 0), cm) + ".");
    const std::string until = std::to_string(eh) + ":00";
    for (const char* dash : {"–", " bis "}) {
      const std::string text = "Die Sitzung dauert " + time + dash + until + ".";
      tally.check("kept", text, de::normalize(text), "Die Sitzung dauert " + clock(ch, cm) + " bis " + clock(eh, 0) + ".");
    }
    const int a = pick(0, 9), b = pick(0, 9);
    tally.check("kept", "Das Match endete " + std::to_string(a) + ":" + std::to_string(b) + ".",
                de::normalize("Das Match endete " + std::to_string(a) + ":" + std::to_string(b) + "."),
                "Das Match endete " + number(a) + " zu " + number(b) + ".");
  }
}

// A pair joined by a colon is read by what it is: a ratio or odds after a word of ratios in any
// inflection or compound, with decimals or around a spaced colon; the time of a journey, a shift
// or a film in hours and minutes; an extraction or a sprint in seconds. Times of day stay.
TEST(GermanGrammars, ColonPairsReadByWhatTheyAre) {
  testing::VariantTally tally("de");
  testing::CasePicker pick{61};
  const auto grouped = [](long v) {
    std::string digits = std::to_string(v), out;
    for (size_t i = 0; i < digits.size(); ++i) {
      if (i && (digits.size() - i) % 3 == 0) out += '.';
      out += digits[i];
    }
    return out;
  };
  const auto said = [](long v) { return testing::squashed(testing::spelledByIcu("de", v, "%spellout-numbering")); };
  const std::vector<std::string> stems = {"Verhältnis", "Verhältnisse", "Verhältnissen", "Maßstab", "Maßstabs", "Maßstäbe",
                                          "Verdünnung", "Verdünnungen", "Mischung", "Quote", "Quoten", "Chance",
                                          "Chancen", "Übersetzung"};
  const std::vector<std::string> compounds = {"", "Misch", "Seiten", "Platz", "Sieg", "Karten-", "Wett"};
  const std::vector<std::string> links = {"", "von ", "liegt bei ", "betrug etwa "};
  for (int i = 0; i < 96; ++i) {
    std::string stem = stems[static_cast<size_t>(i) % stems.size()];
    const std::string& prefix = compounds[static_cast<size_t>(pick(0, 6))];
    if (!prefix.empty() && prefix.back() != '-') {
      // A compound's head is written in lower case: "Mischungsverhältnis", "Platzquote".
      stem = stem.rfind("Ü", 0) == 0 ? "ü" + stem.substr(2) : std::string(1, static_cast<char>(stem[0] - 'A' + 'a')) + stem.substr(1);
    }
    // Sides that look like hours and minutes, and any others: whole, grouped or with decimals.
    const int a = pick(1, 24), b = i % 4 == 0 ? pick(10, 59) : i % 4 == 1 ? pick(0, 9) : pick(60, 999);
    std::string left = std::to_string(a), right = std::to_string(b), leftSaid = said(a), rightSaid = said(b);
    if (i % 7 == 3) {
      const long big = static_cast<long>(pick(1, 999)) * 1000 + pick(0, 999);
      right = grouped(big), rightSaid = said(big);
    }
    if (i % 5 == 2 && i % 7 != 3) right += ",5", rightSaid += " komma fünf";
    const std::string text = "Laut Plan gilt die " + prefix + stem + " " + links[static_cast<size_t>(i) % links.size()] +
                             left + ":" + right + " für alle.";
    tally.check("ratio", text, de::normalize(text),
                "Laut Plan gilt die " + prefix + stem + " " + links[static_cast<size_t>(i) % links.size()] + leftSaid +
                    " zu " + rightSaid + " für alle.");
  }
  // A game's score after a compound of "stand" or after "Ergebnis", also where it looks like a time;
  // "Stand" alone is the time of a state ("Stand: 14:30 Uhr").
  const std::vector<std::string> scores = {"Endstand", "Spielstand", "Halbzeitstand", "Zwischenstand", "Punktestand",
                                           "Endergebnis", "Ergebnis", "Halbzeitergebnis"};
  for (int i = 0; i < 24; ++i) {
    const std::string& word = scores[static_cast<size_t>(i) % scores.size()];
    const std::string colon = i % 2 ? ":" : "", link = i % 3 == 0 ? "lautet " : i % 3 == 1 ? "" : "war ";
    const int a = pick(0, 23), b = pick(10, 59);
    const std::string text = "Der " + word + colon + " " + link + std::to_string(a) + ":" + std::to_string(b) + " bleibt.";
    tally.check("score", text, de::normalize(text),
                "Der " + word + colon + " " + link + said(a) + " zu " + said(b) + " bleibt.");
    const std::string time = "Stand: " + std::to_string(a) + ":" + std::to_string(b) + " Uhr.";
    tally.check("time", time, de::normalize(time), "Stand: " + said(a) + " uhr " + said(b) + ".");
  }
  // A result after its verb in any form, with the other side, a manner or "mit" between, and
  // after a noun of a result with "mit": a score also where it looks like a time. The same verbs
  // before "um", "gegen" alone or a time with "Uhr" keep the time.
  // The forms of "enden" close a deadline too: they are below.
  const std::vector<std::string> resultVerbs = {"gewann", "gewinnt", "gewannen",
                                                "verlor", "verliert", "verloren", "siegte", "siegt", "unterlag", "unterliegt"};
  const std::vector<std::string> beats = {"schlug", "schlägt", "besiegte", "besiegt", "besiegten"};
  const std::vector<std::string> sides = {"Kiel", "den HSV", "die Füchse", "Bochum"};
  const std::vector<std::string> manners = {"", "mit ", "knapp ", "deutlich mit ", "klar "};
  for (int i = 0; i < 48; ++i) {
    const int a = pick(0, 23), b = pick(10, 59);
    const std::string pair = std::to_string(a) + ":" + std::to_string(b);
    const std::string& side = sides[static_cast<size_t>(i) % sides.size()];
    const std::string& manner = manners[static_cast<size_t>(i) % manners.size()];
    std::string lead;
    if (i % 3 == 2) {
      lead = beats[static_cast<size_t>(i) % beats.size()] + " " + side + " ";
    } else {
      lead = resultVerbs[static_cast<size_t>(i) % resultVerbs.size()] + " " + (i % 3 == 1 ? "gegen " + side + " " : "");
    }
    const std::string text = "Das Team " + lead + manner + pair + " heute.";
    tally.check("score", text, de::normalize(text), "Das Team " + lead + manner + said(a) + " zu " + said(b) + " heute.");
    const std::string& verb = resultVerbs[static_cast<size_t>(i) % resultVerbs.size()];
    for (const char* around : {"um ", "gegen ", ""}) {
      const std::string uhr = *around ? "." : " Uhr.";
      const std::string time = "Das Spiel " + verb + " " + around + pair + uhr;
      tally.check("time", time, de::normalize(time), "Das Spiel " + verb + " " + around + clock(a, b) + ".");
    }
  }
  testing::CasePicker ends{2024};  // apart, so that the draws of the cases after stay
  for (int i = 0; i < 12; ++i) {
    const int a = pick(0, 23), b = pick(10, 59);
    const std::string verb = std::vector<std::string>{"endet", "enden", "endete", "endeten", "geendet"}[static_cast<size_t>(i) % 5];
    const std::string lead = verb + (i % 3 == 0 ? " gegen Kiel " : i % 3 == 1 ? " mit " : " knapp ");
    const std::string text = "Das Spiel " + lead + std::to_string(a) + ":" + std::to_string(b) + " heute.";
    tally.check("score", text, de::normalize(text), "Das Spiel " + lead + said(a) + " zu " + said(b) + " heute.");
    const std::string deadline = "Die Aktion " + verb + " " + std::to_string(a) + ":" + std::to_string(b) + ".";
    tally.check("time", deadline, de::normalize(deadline), "Die Aktion " + verb + " " + clock(a, b) + ".");
    // No clock reads "24:17" or "3:1": a score after the bare verb.
    const int c = ends(24, 39), d = ends(0, 9);
    const std::string score = "Das Spiel " + verb + " " + std::to_string(c) + ":" + std::to_string(d) + " heute.";
    tally.check("score", score, de::normalize(score), "Das Spiel " + verb + " " + said(c) + " zu " + said(d) + " heute.");
  }
  for (const char* noun : {"Sieg", "Heimsieg", "Auswärtssieg", "Niederlage", "Niederlagen", "Unentschieden", "Remis"}) {
    const int a = pick(0, 23), b = pick(10, 59);
    const std::string text = std::string("Ein ") + noun + " mit " + std::to_string(a) + ":" + std::to_string(b) + " heute.";
    tally.check("score", text, de::normalize(text), std::string("Ein ") + noun + " mit " + said(a) + " zu " + said(b) + " heute.");
  }
  // Without a word: decimals on a side or a spaced colon make a ratio of any size.
  for (int i = 0; i < 24; ++i) {
    const int a = pick(1, 20);
    const long b = i % 3 == 0 ? static_cast<long>(pick(1, 999)) * 1000000 + pick(0, 999999) : pick(1, 99);
    const std::string text = i % 2 ? "Er brüht mit " + std::to_string(a) + ":" + std::to_string(pick(1, 9)) + ",5 heute."
                                   : "Es steht " + std::to_string(a) + " : " + grouped(b) + " heute.";
    const std::string right = i % 2 ? "" : said(b);
    if (i % 2) {
      const std::string digit = text.substr(text.find(':') + 1, 1);
      tally.check("ratio", text, de::normalize(text),
                  "Er brüht mit " + said(a) + " zu " + said(digit[0] - '0') + " komma fünf heute.");
    } else {
      tally.check("ratio", text, de::normalize(text), "Es steht " + said(a) + " zu " + right + " heute.");
    }
  }
  const auto two = [](int v) { return (v < 10 ? "0" : "") + std::to_string(v); };
  const auto counted = [&](int v, const char* one, const char* many) {
    return v == 1 ? std::string("eine ") + one : said(v) + " " + many;
  };
  const auto hoursMinutes = [&](int h, int m) {
    std::string out = h ? counted(h, "stunde", "stunden") : "";
    if (m) out += (out.empty() ? "" : " ") + counted(m, "minute", "minuten");
    return out;
  };
  // Journeys, shifts and films: a noun, up to four words, a verb that gives the span.
  const std::vector<std::string> nouns = {"Flugzeit", "Blockzeit", "Fahrzeit", "Fahrtdauer", "Reisezeit", "Gehzeit",
                                          "Wanderzeit", "Ladezeit", "Flug", "Fahrt", "Film", "Spielfilm", "Schicht"};
  const std::vector<std::string> gaps = {"", "laut Plan ", "von Frankfurt nach Mallorca ", "heute ", "für die ganze Strecke "};
  const std::vector<std::string> verbs = {"betrug", "beträgt", "dauert", "dauerte", "läuft", "lag", "war", "ist"};
  for (int i = 0; i < 64; ++i) {
    const int h = pick(1, 12), m = i % 8 == 0 ? 0 : pick(1, 59);
    const std::string& noun = nouns[static_cast<size_t>(i) % nouns.size()];
    const std::string text = "Die " + noun + " " + gaps[static_cast<size_t>(i) % gaps.size()] +
                             verbs[static_cast<size_t>(pick(0, 7))] + " ";
    const std::string end = i % 3 == 0 ? "." : i % 3 == 1 ? ", sagt er." : " insgesamt.";
    tally.check("journey", text + std::to_string(h) + ":" + two(m) + end,
                de::normalize(text + std::to_string(h) + ":" + two(m) + end), text + hoursMinutes(h, m) + end);
    if (i % 4 == 0) {
      const std::string after = "Er landete nach " + std::to_string(h) + ":" + two(m) + " " + noun + ".";
      tally.check("journey", after, de::normalize(after), "Er landete nach " + hoursMinutes(h, m) + " " + noun + ".");
    }
  }
  // Timed in seconds: an extraction, a sprint, a spot.
  for (const char* noun : {"Extraktion", "Espresso-Extraktion", "Der Sprint", "Der Werbespot", "Der Shot"}) {
    const int sec = pick(1, 59);
    const std::string subject = std::string(noun).find(' ') == std::string::npos ? std::string("Die ") + noun : noun;
    const std::string text = subject + " dauerte 0:" + two(sec) + ".";
    tally.check("seconds", text, de::normalize(text), subject + " dauerte " + counted(sec, "sekunde", "sekunden") + ".");
  }
  // What stays: times of day of the same nouns and words, scores, a charge's minutes.
  for (int i = 0; i < 24; ++i) {
    const int h = pick(0, 23), m = pick(1, 59);
    const std::string clock = (h == 1 ? std::string("ein") : said(h)) + " uhr " + said(m);
    const std::string time = std::to_string(h) + ":" + two(m);
    for (const std::string& lead : {std::string("Der Flug geht um "), std::string("Der Film beginnt um "),
                                    std::string("Die Fahrt startet ab "), std::string("Die Quote gilt bis ")}) {
      const std::string text = lead + time + (i % 2 ? " Uhr." : ".");
      tally.check("kept", text, de::normalize(text), lead + clock + ".");
    }
    const std::string lasting = "Eine Ladung dauert 0:" + two(m) + ".";
    tally.check("kept", lasting, de::normalize(lasting), "Eine Ladung dauert " + counted(m, "minute", "minuten") + ".");
    const int x = pick(0, 9), y = pick(0, 9);
    const std::string score = "Das Spiel endete " + std::to_string(x) + ":" + std::to_string(y) + ".";
    tally.check("kept", score, de::normalize(score), "Das Spiel endete " + said(x) + " zu " + said(y) + ".");
  }
}

// Numbers that name a thing are read as codes; ranges, fractions, dates and counts beside them stay.
TEST(GermanGrammars, IdentifiersReadAsCodes) {
  testing::VariantTally tally("de");
  testing::CasePicker pick{43};
  const auto digitsSaid = [](const std::string& digits) {
    std::string out;
    for (const char d : digits) out += (out.empty() ? "" : " ") + (d >= '0' && d <= '9' ? number(d - '0') : std::string(1, d));
    return out;
  };
  const auto digitsOf = [&](int count, bool zeroFirst = false) {
    std::string out;
    for (int i = 0; i < count; ++i) out += static_cast<char>('0' + (i == 0 && !zeroFirst ? pick(1, 9) : pick(0, 9)));
    return out;
  };
  const auto letterOf = [&] { return static_cast<char>('A' + pick(0, 25)); };
  for (int i = 0; i < 16; ++i) {
    // Letters joined to two digit groups or more by hyphens.
    const std::string letters = std::string(1, letterOf()) + letterOf();
    const std::string g1 = digitsOf(pick(2, 5)), g2 = digitsOf(pick(2, 4));
    const std::string code = letters + "-" + g1 + "-" + g2;
    for (const char* before : {"Die Versicherungsnummer lautet ", "Policennummer: ", "Bitte ", "("}) {
      const std::string close = std::string(before) == "(" ? ")" : ".";
      const std::string text = before + code + close;
      tally.check("identifier", text, de::normalize(text),
                  before + digitsSaid(letters) + " " + digitsSaid(g1) + " " + digitsSaid(g2) + close);
    }
    // Letters among a long run of digits, with or without a word of numbers.
    const std::string tracking = letters + digitsOf(9) + letterOf() + letterOf();
    for (const char* before : {"Sendungsnummer ", "Das Paket ", "Die Zählernummer lautet "}) {
      const std::string text = before + tracking + " ist unterwegs.";
      tally.check("identifier", text, de::normalize(text), before + digitsSaid(tracking) + " ist unterwegs.");
    }
    const std::string meter = digitsOf(1) + letters + digitsOf(10);
    tally.check("identifier", "Zählernummer " + meter + ".", de::normalize("Zählernummer " + meter + "."),
                "Zählernummer " + digitsSaid(meter) + ".");
    // A year and a sequence that begins with zero; a file number with a court's letter.
    const int year = pick(1990, 2030);
    const std::string seq = "0" + digitsOf(pick(2, 5), true);
    tally.check("identifier", "Az. " + std::to_string(year) + "/" + seq + " bleibt.",
                de::normalize("Az. " + std::to_string(year) + "/" + seq + " bleibt."),
                "aktenzeichen " + number(year) + " schrägstrich " + digitsSaid(seq) + " bleibt.");
    const int chamber = pick(1, 30), file = pick(1, 9999), yy = pick(10, 29);
    const std::string court(1, "OCSKU"[pick(0, 4)]);
    for (const char* gap : {" ", " "}) {
      const std::string az = std::to_string(chamber) + gap + court + gap + std::to_string(file) + "/" + std::to_string(yy);
      tally.check("identifier", "Unter dem Aktenzeichen " + az + " geführt.",
                  de::normalize("Unter dem Aktenzeichen " + az + " geführt."),
                  "Unter dem Aktenzeichen " + number(chamber) + " " + court + " " + number(file) + " strich " + number(yy) +
                      " geführt.");
    }
    // Hexadecimal codes.
    std::string hex;
    for (int d = 0; d < 8; ++d) hex += "0123456789ABCDEF"[pick(0, 15)];
    tally.check("identifier", "Fehler 0x" + hex + " trat auf.", de::normalize("Fehler 0x" + hex + " trat auf."),
                "Fehler null x " + digitsSaid(hex) + " trat auf.");
    // What stays: ranges, fractions, a ticket's number after its key, counts after "Nr.".
    const int lo = pick(1, 50), hi = lo + pick(1, 50);
    tally.check("kept", "Es waren " + std::to_string(lo) + "-" + std::to_string(hi) + " Gäste.",
                de::normalize("Es waren " + std::to_string(lo) + "-" + std::to_string(hi) + " Gäste."),
                "Es waren " + number(lo) + " bis " + number(hi) + " Gäste.");
    const int from = pick(1950, 1999), to = from + pick(1, 20);
    tally.check("kept", "Von " + std::to_string(from) + "–" + std::to_string(to) + " lebte er hier.",
                de::normalize("Von " + std::to_string(from) + "–" + std::to_string(to) + " lebte er hier."),
                "Von " + testing::squashed(from < 2000 ? number(from / 100) + "hundert" + number(from % 100) : number(from)) +
                    " bis " +
                    testing::squashed(to < 2000 ? number(to / 100) + "hundert" + number(to % 100) : number(to)) +
                    " lebte er hier.");
    const int ticket = pick(100, 9999);
    tally.check("kept", "Ticket PROJ-" + std::to_string(ticket) + " hängt.",
                de::normalize("Ticket PROJ-" + std::to_string(ticket) + " hängt."),
                "Ticket PROJ-" + number(ticket) + " hängt.");
    const int nr = pick(1, 999);
    tally.check("kept", "Das ist Nr. " + std::to_string(nr) + " heute.",
                de::normalize("Das ist Nr. " + std::to_string(nr) + " heute."), "Das ist nummer " + number(nr) + " heute.");
  }
  for (const auto& [written, said] : std::vector<std::pair<const char*, const char*>>{
           {"Es sind 3/4 davon.", "Es sind drei viertel davon."},
           {"Es gibt 5 A Strom.", "Es gibt fünf ampere Strom."},
           {"Es sind 18045MB.", "Es sind achtzehn tausend fünf und vierzig megabyte."},
           {"Kundennummer: 4711-0815-23", "Kundennummer: vier sieben eins eins null acht eins fünf zwei drei"}}) {
    tally.check("kept", written, de::normalize(written), said);
  }
}

// A split's clue across the place it was taken at, weekday ranges, "ff." and the eras.
TEST(GermanGrammars, SplitsAcrossTheirPlaceWeekdayRangesAndEras) {
  testing::VariantTally tally("de");
  testing::CasePicker pick{47};
  const std::vector<const char*> days = {"Mo", "Di", "Mi", "Do", "Fr", "Sa", "So"};
  const std::vector<const char*> names = {"montag", "dienstag", "mittwoch", "donnerstag", "freitag", "samstag", "sonntag"};
  for (int i = 0; i < 16; ++i) {
    const int km = pick(1, 42), m = pick(10, 59), s = pick(1, 59);
    for (const char* place : {"Kilometer", "Runde", "km"}) {
      const std::string text = "Meine Zwischenzeit bei " + std::string(place) + " " + std::to_string(km) + " war " +
                               std::to_string(m) + ":" + two(s) + ".";
      tally.check("span", text, de::normalize(text),
                  "Meine Zwischenzeit bei " + std::string(place) + " " + number(km) + " war " + minutesSeconds(m, s) + ".");
    }
    // Without a clue of spans the far words change nothing: "In der Zwischenzeit ist es 14:30" is a time.
    const int ch = pick(0, 23), cm = pick(1, 59);
    const std::string meanwhile = "In der Zwischenzeit ist es " + std::to_string(ch) + ":" + two(cm) + ".";
    tally.check("kept", meanwhile, de::normalize(meanwhile), "In der Zwischenzeit ist es " + clock(ch, cm) + ".");
    const int from = pick(0, 5), to = pick(from + 1, 6);
    for (const char* dash : {"–", "-"}) {
      const std::string text = std::string("Geöffnet ") + days[from] + dash + days[to] + " ab 10 Uhr.";
      tally.check("weekday", text, de::normalize(text),
                  std::string("Geöffnet ") + names[from] + " bis " + names[to] + " ab zehn uhr.");
    }
    const int paragraph = pick(1, 999);
    for (const char* end : {" BGB gilt.", "."}) {
      const std::string text = "Gemäß §§ " + std::to_string(paragraph) + " ff." + end;
      tally.check("abbreviation", text, de::normalize(text),
                  "Gemäß paragraphen " + number(paragraph) + " folgende" + (std::string(end) == "." ? "." : " BGB gilt."));
    }
    const int bc = pick(1, 800), ad = pick(1, 800);
    const std::string era = "Von " + std::to_string(bc) + " v. Chr. bis " + std::to_string(ad) + " n. Chr.";
    tally.check("abbreviation", era, de::normalize(era),
                "Von " + number(bc) + " vor christus bis " + number(ad) + " nach christus.");
    const int of = i % 2 ? 5 : 10;
    // A fraction without a decimal stays one.
    tally.check("kept", "Es sind 3/" + std::to_string(of) + ".", de::normalize("Es sind 3/" + std::to_string(of) + "."),
                "Es sind drei " + std::string(of == 5 ? "fünftel" : "zehntel") + ".");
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

// A launch's elapsed time, a pair over one, a version's pre-release, a size with decimals named by
// its number, a degree's compass side and a conductivity; the fractions, versions and decades
// beside them stay.
TEST(GermanGrammars, ElapsedTimesPairsPreReleasesAndSides) {
  testing::VariantTally tally("de");
  testing::CasePicker pick{67};
  const auto digitsSaid = [](const std::string& digits) {
    std::string out;
    for (const char d : digits) out += (out.empty() ? "" : " ") + number(d - '0');
    return out;
  };
  for (int i = 0; i < 24; ++i) {
    const int h = i % 3 ? 0 : pick(1, 9), m = pick(0, 59), s = pick(1, 59);
    const char* sign = i % 2 ? "+" : "-";
    const std::string text = "Bei T" + std::string(sign) + two(h) + ":" + two(m) + ":" + two(s) + " trennte sie sich.";
    tally.check("elapsed", text, de::normalize(text),
                "Bei T " + std::string(i % 2 ? "plus " : "minus ") + span(h, m, s) + " trennte sie sich.");
    const int a = pick(1, 99);
    const std::string pair = "Farbe " + std::to_string(a) + "/1 auftragen.";
    tally.check("pair", pair, de::normalize(pair), "Farbe " + number(a) + " strich eins auftragen.");
    const int num = pick(1, 9), den = pick(3, 9);
    const std::string fraction = "Davon " + std::to_string(num) + "/" + std::to_string(den) + " nehmen.";
    const std::string denominator = den == 3 ? "drittel" : den == 7 ? "siebtel" : den == 8 ? "achtel" : number(den) + "tel";
    tally.check("kept", fraction, de::normalize(fraction),
                "Davon " + (num == 1 ? std::string("ein") : number(num)) + " " + denominator + " nehmen.");
    const std::string parts[] = {std::to_string(pick(1, 9)), std::to_string(pick(0, 12)), std::to_string(pick(0, 9))};
    const int stage = pick(0, 2), count = pick(1, 9);
    const char* stages[] = {"alpha", "beta", "rc"};
    const char* stagesSaid[] = {"alpha", "beta", "r c"};
    const std::string version = parts[0] + "." + parts[1] + "." + parts[2];
    const std::string versionSaid =
        number(std::stoi(parts[0])) + " punkt " + number(std::stoi(parts[1])) + " punkt " + number(std::stoi(parts[2]));
    const std::string pre = "Ab " + version + "-" + stages[stage] + (i % 2 ? "." + std::to_string(count) : "") + " gilt es.";
    tally.check("version", pre, de::normalize(pre),
                "Ab " + versionSaid + " " + stagesSaid[stage] + (i % 2 ? " " + number(count) : "") + " gilt es.");
    tally.check("kept", "Ab Version " + version + " gilt es.", de::normalize("Ab Version " + version + " gilt es."),
                "Ab Version " + versionSaid + " gilt es.");
    const int whole = pick(0, 2), hundredths = pick(10, 40);
    const std::string size = "Eine " + std::to_string(whole) + "," + std::to_string(hundredths) + "er Schnur.";
    const std::string tens = number(hundredths);
    tally.check("size", size, de::normalize(size), "Eine " + number(whole) + " komma " + tens + "er Schnur.");
    const int degrees = pick(0, 89), minutes = pick(1, 9999);
    const char* side = i % 4 == 0 ? "N" : i % 4 == 1 ? "S" : i % 4 == 2 ? "O" : "W";
    const char* sideSaid = i % 4 == 0 ? "nord" : i % 4 == 1 ? "süd" : i % 4 == 2 ? "ost" : "west";
    const std::string place = "Es liegt auf " + std::to_string(degrees) + "," + std::to_string(minutes) + "° " + side + ", sagt er.";
    tally.check("degrees", place, de::normalize(place),
                "Es liegt auf " + number(degrees) + " komma " + digitsSaid(std::to_string(minutes)) + " grad " + sideSaid + ", sagt er.");
    const int siemens = pick(2, 999);
    const std::string conductivity = "Sie betrug " + std::to_string(siemens) + " µS/cm.";
    tally.check("measure", conductivity, de::normalize(conductivity),
                "Sie betrug " + number(siemens) + " mikrosiemens pro zentimeter.");
  }
}

// Times of day after words of hours, also those that begin with an umlaut, and after any word of
// "zeit" where they open a range; a span after its word that opens none stays a span.
TEST(GermanGrammars, TimesOfDayInRangesAfterWordsOfTime) {
  testing::VariantTally tally("de");
  testing::CasePicker pick{68};
  const std::vector<std::string> words = {"Öffnungszeiten:", "Öffnungszeit", "Übergabezeit", "Ärztezeiten:", "Abholzeit",
                                          "Sprechzeiten", "Übungszeiten:", "Öffnungszeiten"};
  for (int i = 0; i < 24; ++i) {
    const std::string& word = words[static_cast<size_t>(i) % words.size()];
    const int from = pick(6, 11), to = pick(12, 20), m1 = pick(0, 3) * 15, m2 = pick(0, 11) * 5;
    const std::string start = std::to_string(from) + ":" + two(m1), end = std::to_string(to) + ":" + two(m2);
    for (const std::string join : {" bis ", "–", " – "}) {
      const std::string text = word + " " + start + join + end + " Uhr.";
      tally.check("range", text, de::normalize(text), word + " " + clock(from, m1) + " bis " + clock(to, m2) + ".");
    }
    const int mm = pick(1, 59), ss = pick(0, 59);
    const std::string lap = "Die Rundenzeit " + std::to_string(mm) + ":" + two(ss) + " reicht.";
    tally.check("span", lap, de::normalize(lap), "Die Rundenzeit " + minutesSeconds(mm, ss) + " reicht.");
    const std::string closing = "Laufzeit " + std::to_string(mm) + ":" + two(ss);
    tally.check("span", closing, de::normalize(closing), "Laufzeit " + minutesSeconds(mm, ss));
  }
}

// A side, track or lap named by a letter or a number before its span: minutes and seconds, or
// hours with them. After any other word, before a minute's sign, "um" or "bis", and in ranges the
// time of day and the measure keep their readings.
TEST(GermanGrammars, SpansAfterANamedSideTrackOrLap) {
  testing::VariantTally tally("de");
  testing::CasePicker pick{69};
  const std::vector<std::string> sides = {"Seite", "Track", "Stück", "Titel", "Song", "Spur", "Runde", "Lauf", "Folge", "Etappe"};
  for (int i = 0; i < 44; ++i) {
    const std::string& side = sides[static_cast<size_t>(i) % sides.size()];
    const char letter = static_cast<char>('A' + pick(0, 7));
    const int num = pick(1, 99), sub = pick(1, 9);
    const std::vector<std::pair<std::string, std::string>> names = {
        {std::string(1, letter), std::string(1, letter)},
        {std::string(1, letter) + std::to_string(sub), std::string(1, letter) + " " + number(sub)},
        {std::to_string(num), number(num)}};
    const auto& [name, nameSaid] = names[static_cast<size_t>(i) % names.size()];
    const int m = i % 6 == 0 ? 0 : pick(1, 59), s = pick(i % 6 == 0 ? 1 : 0, 59);
    const std::string ms = std::to_string(m) + ":" + two(s);
    for (const auto& [colon, link, after] : std::vector<std::tuple<std::string, std::string, std::string>>{
             {":", "", ", dann Pause."}, {"", "", "."}, {":", "", ""}, {"", "ist ", " lang."}}) {
      const std::string text = side + " " + name + colon + " " + link + ms + after;
      tally.check("side", text, de::normalize(text), side + " " + nameSaid + colon + " " + link + minutesSeconds(m, s) + after);
    }
    const int h = pick(1, 9), hm = pick(0, 59), hs = pick(1, 59);
    const std::string hms = "Seite " + name + ": " + std::to_string(h) + ":" + two(hm) + ":" + two(hs) + ".";
    tally.check("side", hms, de::normalize(hms), "Seite " + nameSaid + ": " + span(h, hm, hs) + ".");
    // What stays: a minute's sign makes a measure, "um", "bis" and "Uhr" a time of day, and a word
    // that only begins like a side's names no side.
    const int ch = pick(0, 23), cm = pick(1, 59), eh = pick(ch, 23);
    const std::string time = std::to_string(ch) + ":" + two(cm);
    const std::string sign = side + " " + name + ": " + std::to_string(m + 1) + ":" + two(s) + " Min.";
    tally.check("kept", sign, de::normalize(sign),
                side + " " + nameSaid + ": " + counted(m + 1, "minute", "minuten") + (s ? " " + number(s) : "") + ".");
    for (const auto& [written, said] : std::vector<std::pair<std::string, std::string>>{
             {side + " " + name + " öffnet um " + time + ".", side + " " + nameSaid + " öffnet um " + clock(ch, cm) + "."},
             {side + " " + name + ": " + time + " bis " + std::to_string(eh) + ":00.",
              side + " " + nameSaid + ": " + clock(ch, cm) + " bis " + clock(eh, 0) + "."},
             {side + " " + name + ": " + time + " Uhr.", side + " " + nameSaid + ": " + clock(ch, cm) + "."},
             {side + "nwind: " + time + ".", side + "nwind: " + clock(ch, cm) + "."}}) {
      tally.check("kept", written, de::normalize(written), said);
    }
  }
  // Scores after a side are scores.
  for (const auto& [written, said] : std::vector<std::pair<const char*, const char*>>{
           {"Seite A: 2:1 gewonnen.", "Seite A: zwei zu eins gewonnen."}, {"Runde 3: 98:87.", "Runde drei: acht und neunzig zu sieben und achtzig."}}) {
    tally.check("kept", written, de::normalize(written), said);
  }
}

// A straight quote glued to a number before a hyphened noun is the inch; one that opens before
// the number quotes it, and one after a space is still the inch before a noun apart.
TEST(GermanGrammars, InchMarkBeforeAHyphenedNoun) {
  testing::VariantTally tally("de");
  testing::CasePicker pick{70};
  const std::vector<std::string> nouns = {"Maxis", "Singles", "Monitor", "Felgen", "Display", "Rad", "Ärmel"};
  for (int i = 0; i < 21; ++i) {
    const int v = pick(1, 99);
    const std::string& noun = nouns[static_cast<size_t>(i) % nouns.size()];
    const std::string text = "Alle " + std::to_string(v) + "\"-" + noun + " sind reduziert.";
    tally.check("inch", text, de::normalize(text), "Alle " + number(v) + " zoll-" + noun + " sind reduziert.");
    for (const std::string& quoted : {"Er sagte \"" + std::to_string(v) + "\"-mal.", "Er sagte \"" + std::to_string(v) + "\"-" + noun + "."}) {
      tally.check("kept", quoted, de::normalize(quoted), quoted.substr(0, 10) + number(v) + quoted.substr(10 + std::to_string(v).size()));
    }
  }
}

// A cartridge's bore beside a word of guns or its ammunition's letters is said as its number, the
// thousandths by hundreds and the rest ("drei null acht"); a point before a number elsewhere keeps
// its reading.
TEST(GermanGrammars, CartridgeBoresBesideWordsOfGuns) {
  testing::VariantTally tally("de");
  testing::CasePicker pick{71};
  const auto bore = [](int v) {
    if (v < 100 || v % 100 == 0) return number(v);
    return number(v / 100) + " " + (v % 100 < 10 ? "null " + number(v % 100) : number(v % 100));
  };
  const std::vector<std::string> after = {"lfB", "Win", "Magnum", "ACP", "LR", "WMR", "Rem.", "Patronen"};
  const std::vector<std::string> before = {"Kaliber", "Patronen", "Munition", "Gewehr", "Revolver"};
  for (int i = 0; i < 24; ++i) {
    const int v = i % 2 ? pick(10, 99) : pick(100, 999);
    const std::string& a = after[static_cast<size_t>(i) % after.size()];
    const std::string& b = before[static_cast<size_t>(i) % before.size()];
    const std::string n = std::to_string(v);
    for (const auto& [written, said] : std::vector<std::pair<std::string, std::string>>{
             {"Wir haben 50 Schuss ." + n + " " + a + " gekauft.", "Wir haben fünfzig Schuss " + bore(v) + " " + a + " gekauft."},
             {"Ein " + b + " ." + n + ", bitte.", "Ein " + b + " " + bore(v) + ", bitte."}}) {
      tally.check("bore", written, de::normalize(written), said);
    }
    const std::string kept = "Der Wert ." + n + " ist klein.";
    tally.check("kept", kept, de::normalize(kept), "Der Wert ." + number(v) + " ist klein.");
  }
}

// Capitals, a hyphen and five digits or more are a code, its digits said one by one; four digits
// after them are a ticket's number, and one capital keeps the number.
TEST(GermanGrammars, CodesOfCapitalsAndFiveDigitsOrMore) {
  testing::VariantTally tally("de");
  testing::CasePicker pick{72};
  const auto digitsSaid = [](const std::string& digits) {
    std::string out;
    for (const char d : digits) out += (out.empty() ? "" : " ") + number(d - '0');
    return out;
  };
  uint64_t x = 9;
  for (int i = 0; i < 24; ++i) {
    std::string letters;
    for (int k = pick(2, 5); k > 0; --k) letters += static_cast<char>('A' + pick(0, 25));
    const std::string digits = testing::randomDigits(x, 5, 10);
    const std::string text = "Aktenzeichen " + letters + "-" + digits + " liegt vor.";
    tally.check("code", text, de::normalize(text), "Aktenzeichen " + letters + " " + digitsSaid(digits) + " liegt vor.");
    const int ticket = pick(1000, 9999), big = pick(10000, 99999);
    for (const auto& [written, said] : std::vector<std::pair<std::string, std::string>>{
             {"Ticket " + letters + "-" + std::to_string(ticket) + " hängt.", "Ticket " + letters + "-" + number(ticket) + " hängt."},
             {"Die A-" + std::to_string(big) + " ist da.", "Die A-" + number(big) + " ist da."}}) {
      tally.check("kept", written, de::normalize(written), said);
    }
  }
}

// A spaced dash after a whole amount or measure before a count with a noun of its own is a pause;
// between two values of one kind it stays a range's "bis".
TEST(GermanGrammars, DashAfterAnAmountBeforeACountedNoun) {
  testing::VariantTally tally("de");
  testing::CasePicker pick{73};
  const std::vector<std::pair<std::string, std::string>> units = {
      {"€", "euro"}, {"kg", "kilogramm"}, {"km", "kilometer"}, {"g", "gramm"}, {"Min.", "minuten"}, {"%", "prozent"}};
  const std::vector<std::string> nouns = {"Stück", "Flaschen", "Karten", "Teile", "Portionen", "Brötchen", "Runden"};
  for (int i = 0; i < 28; ++i) {
    const auto& [unit, said] = units[static_cast<size_t>(i) % units.size()];
    const std::string& noun = nouns[static_cast<size_t>(i) % nouns.size()];
    const int a = pick(2, 99), b = pick(a + 1, 199), count = pick(2, 24);
    const std::string amount = std::to_string(a) + " " + unit, amountSaid = number(a) + " " + said;
    const std::string tail = i % 2 ? ", fertig." : " im Angebot.";
    const std::string pause = "Nur " + amount + " – " + std::to_string(count) + " " + noun + tail;
    tally.check("pause", pause, de::normalize(pause), "Nur " + amountSaid + " – " + number(count) + " " + noun + tail);
    for (const auto& [written, want] : std::vector<std::pair<std::string, std::string>>{
             {"Nur " + amount + " – " + std::to_string(b) + " " + unit + tail,
              "Nur " + amountSaid + " bis " + number(b) + " " + said + tail},
             {"Nur " + std::to_string(a) + " – " + std::to_string(b) + " " + unit + tail,
              "Nur " + number(a) + " bis " + number(b) + " " + said + tail},
             {"Nur " + std::to_string(a) + " – " + std::to_string(b) + " " + noun + tail,
              "Nur " + number(a) + " bis " + number(b) + " " + noun + tail}}) {
      tally.check("range", written, de::normalize(written), want);
    }
  }
  const std::string cents = "Das gibt's für 14,95 € – 4 Stück, fertig in 10 Min.";
  tally.check("pause", cents, de::normalize(cents),
              "Das gibt's für vierzehn euro fünf und neunzig cent – vier Stück, fertig in zehn minuten.");
}

}  // namespace german_spans_test
}  // namespace
}  // namespace normwright::grammar
