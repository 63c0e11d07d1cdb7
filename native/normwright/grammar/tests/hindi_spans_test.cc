#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "normwright/grammar/grammar_set.h"
#include "normwright/grammar/tests/span_forms.h"
#include "normwright/grammar/tests/said_numbers.h"
#include "normwright/grammar/tests/spelled_numbers.h"
#include "normwright/grammar/tests/variant_tally.h"

namespace normwright::grammar {
namespace {
namespace hindi_spans_test {

using testing::hindi::words;

std::string two(int v) { return (v < 10 ? "0" : "") + std::to_string(v); }

// A span said part by part, the parts that are zero left out: "एक घंटा तीन मिनट दस सेकंड".
std::string span(int hours, int minutes, int seconds, const std::string& fraction = "") {
  std::vector<std::string> parts;
  if (hours) parts.push_back(hours == 1 ? "एक घंटा" : words(hours) + " घंटे");
  if (minutes) parts.push_back(words(minutes) + " मिनट");
  if (!fraction.empty()) {
    std::string digits;
    for (char c : fraction) digits += " " + words(c - '0');
    parts.push_back(words(seconds) + " दशमलव" + digits + " सेकंड");
  } else if (seconds) {
    parts.push_back(words(seconds) + " सेकंड");
  }
  std::string out;
  for (const auto& p : parts) out += (out.empty() ? "" : " ") + p;
  return out;
}

// The clock's reading of hours and minutes, as the time class says it.
std::string clock(int hours, int minutes) {
  return minutes ? words(hours) + " बजकर " + words(minutes) + " मिनट" : words(hours) + " बजे";
}

// A time before "बजे" and no postposition: a quarter of the dial as the hour is said ("साढ़े पाँच
// बजे"), other minutes with पर.
// `beforeWord`: other minutes take पर only before a word; before a mark or at the end they stay.
std::string atClock(int hours, int minutes, bool beforeWord = true) {
  if (hours >= 1 && hours <= 12) {
    if (minutes == 15) return "सवा " + words(hours) + " बजे";
    if (minutes == 30) return (hours == 1 ? std::string("डेढ़") : hours == 2 ? std::string("ढाई") : "साढ़े " + words(hours)) + " बजे";
    if (minutes == 45) return "पौने " + words(hours % 12 + 1) + " बजे";
  }
  return minutes && beforeWord ? clock(hours, minutes) + " पर" : clock(hours, minutes);
}

// A time-like number that is a span: stopwatch and player times in every form and position, and
// beside them the clock times, ratios and heights that stay what they are.
TEST(HindiSpans, DurationsAreSpansNotClockTimes) {
  testing::ExactTally tally("hi", hi::normalize);
  testing::CasePicker pick{17};
  const std::vector<std::pair<std::string, std::string>> carriers = {
      {"", ""}, {"समय ", " रहा।"}, {"कुल: ", ""}, {"\"", "\""}, {"उसका ", ", फिर आराम।"}};
  for (int i = 0; i < 40; ++i) {
    const int many = pick(25, 99), m = pick(0, 23), s = pick(0, 59), h = pick(1, 23), hm = pick(1, 59);
    const auto& [before, after] = carriers[static_cast<size_t>(pick(0, static_cast<int>(carriers.size()) - 1))];
    // Forms no clock shows: 25 to 99 minutes, a fraction of a second.
    tally.check("span", before + std::to_string(many) + ":" + two(s) + after, before + span(0, many, s) + after);
    const std::string fraction = std::to_string(pick(1, 9)) + (i % 2 ? std::to_string(pick(0, 9)) : "");
    tally.check("span", before + std::to_string(m + 1) + ":" + two(s) + "." + fraction + after,
                before + span(0, m + 1, s, fraction) + after);
    // After a word of sport, media or work, a few words between at most.
    if (m || s) {
      for (const char* cue : {"लैप", "स्प्लिट", "रनटाइम", "अवधि"}) {
        tally.check("span", std::string(cue) + " " + std::to_string(m) + ":" + two(s), std::string(cue) + " " + span(0, m, s));
      }
      tally.check("span", "तीसरा लैप सबसे तेज़ रहा: " + std::to_string(m) + ":" + two(s) + "।",
                  "तीसरा लैप सबसे तेज़ रहा: " + span(0, m, s) + "।");
      // Before its unit, a pace, or "में पूरी की"; in square brackets.
      tally.check("span", "आराम " + std::to_string(m) + ":" + two(s) + " मिनट", "आराम " + span(0, m, s));
      tally.check("span", std::to_string(m) + ":" + two(s) + "/km की रफ़्तार", span(0, m, s) + " प्रति किलोमीटर की रफ़्तार");
      tally.check("span", "दौड़ " + std::to_string(m) + ":" + two(s) + " में पूरी की।", "दौड़ " + span(0, m, s) + " में पूरी की।");
      tally.check("span", "[" + two(m) + ":" + two(s) + "] परिचय", "[" + span(0, m, s) + "] परिचय");
    }
    tally.check("span", "पाली " + std::to_string(h) + ":" + two(hm) + " घंटे की", "पाली " + span(h, hm, 0) + " की");
    // A single zero for the hour is no clock's: "0:30" तीस मिनट. A span lasted or taken.
    tally.check("span", "क्विक वॉश सिर्फ़ 0:" + two(hm) + " का।", "क्विक वॉश सिर्फ़ " + span(0, hm, 0) + " का।");
    tally.check("span", "आउटेज " + std::to_string(h) + ":" + two(hm) + ":" + two(s) + " चला, फिर ठीक हुआ।",
                "आउटेज " + span(h, hm, s) + " चला, फिर ठीक हुआ।");
    tally.check("span", "अपलोड में " + std::to_string(m + 1) + ":" + two(s) + " लगे।", "अपलोड में " + span(0, m + 1, s) + " लगे।");
    // A timecode's four pairs: hours, minutes, seconds and frames.
    const auto pairSaid = [](int v) { return v == 0 ? std::string("शून्य शून्य") : v < 10 ? "शून्य " + words(v) : words(v); };
    const int frames = pick(0, 29);
    tally.check("span", "शॉट को " + two(h) + ":" + two(hm) + ":" + two(s) + ":" + two(frames) + " पर काटें",
                "शॉट को " + pairSaid(h) + " " + pairSaid(hm) + " " + pairSaid(s) + " " + pairSaid(frames) + " पर काटें");
    // Hours, minutes and seconds: in square brackets, or a timestamp before a dash.
    tally.check("span", "[" + two(h) + ":" + two(hm) + ":" + two(s) + "] सवाल", "[" + span(h, hm, s) + "] सवाल");
    tally.check("span", "[00:" + two(hm) + ":" + two(s) + "] सवाल", "[" + span(0, hm, s) + "] सवाल");
    for (const char* dash : {"–", "—", "-"}) {
      tally.check("span", two(h) + ":" + two(hm) + ":" + two(s) + " " + dash + " श्रोताओं के सवाल",
                  span(h, hm, s) + " " + dash + " श्रोताओं के सवाल");
    }
    // Primes from twelve seconds on; 5'11" is a height.
    const int ps = pick(12, 59);
    tally.check("span", "समय " + std::to_string(m + 1) + "'" + std::to_string(ps) + "\" रहा", "समय " + span(0, m + 1, ps) + " रहा");
    tally.check("span", "समय " + std::to_string(m + 1) + "′" + std::to_string(ps) + "″ रहा", "समय " + span(0, m + 1, ps) + " रहा");

    // Clock times stay clock times: with बजे, after a part of the day, or bare.
    tally.check("clock", "बैठक " + std::to_string(h) + ":" + two(hm) + " बजे है", "बैठक " + atClock(h, hm, false) + " है");
    tally.check("clock", "सुबह " + std::to_string(h) + ":" + two(hm) + " पर", "सुबह " + clock(h, hm) + " पर");
    tally.check("clock", "लैप के बाद " + std::to_string(h) + ":" + two(hm) + " बजे मिलेंगे", "लैप के बाद " + atClock(h, hm) + " मिलेंगे");
    tally.check("clock", "मीटिंग " + two(h) + ":" + two(hm) + ":" + two(s) + " बजे",
                s == 0 ? "मीटिंग " + atClock(h, hm, false) : hi::normalize(two(h) + ":" + two(hm) + ":" + two(s)).insert(0, "मीटिंग "));
  }
  // Ratios and heights stay as they were.
  for (const auto& [written, spoken] : std::vector<std::pair<std::string, std::string>>{
           {"अनुपात 3:1 है", "अनुपात तीन अनुपात एक है"}, {"नक्शा 1:100 पैमाने पर", "नक्शा एक अनुपात एक सौ पैमाने पर"},
           {"00:11:04", "शून्य बजकर ग्यारह मिनट चार सेकंड"}, {"14:05", "चौदह बजकर पाँच मिनट"}}) {
    tally.check("clock", written, spoken);
  }
}

// "टाइमिंग" gives the hours of a thing (tides, a shop, a train), so its times are the clock's, with
// or without an event named between; a word of lasting beside it still makes a span.
TEST(HindiSpans, TimingsAreClockTimes) {
  testing::ExactTally tally("hi", hi::normalize);
  testing::CasePicker pick{29};
  const std::vector<std::string> events = {"हाई टाइड", "लो टाइड", "शो", "बोर्डिंग", "चेक-इन", "प्रस्थान"};
  for (int i = 0; i < 24; ++i) {
    const int h = pick(1, 23), m = pick(1, 59), h2 = pick(1, 23), m2 = pick(1, 59);
    const std::string& event = events[static_cast<size_t>(i) % events.size()];
    const std::string at = std::to_string(h) + ":" + two(m), at2 = std::to_string(h2) + ":" + two(m2);
    tally.check("clock", "ज्वार की टाइमिंग: " + event + " " + at + ", दूसरा " + at2,
                "ज्वार की टाइमिंग: " + event + " " + clock(h, m) + ", दूसरा " + clock(h2, m2));
    tally.check("clock", "टाइमिंग " + at + " है", "टाइमिंग " + clock(h, m) + " है");
    tally.check("span", "अवधि: " + at, "अवधि: " + span(0, h, m));
    tally.check("span", "लैप टाइमिंग " + at, "लैप टाइमिंग " + span(0, h, m));
  }
}

// A timecode's four pairs, each said as written: "00" शून्य शून्य, "07" शून्य सात.
std::string pairs(const testing::SpanForm& f) {
  std::string out;
  for (int v : {f.hours, f.minutes, f.seconds, f.frames}) {
    out += (out.empty() ? "" : " ") + (v == 0 ? std::string("शून्य शून्य") : v < 10 ? "शून्य " + words(v) : words(v));
  }
  return out;
}

// How a span of the table is said: its parts with their units, a timecode pair by pair.
std::string said(const testing::SpanForm& f) {
  return f.shape == testing::SpanShape::Timecode ? pairs(f) : span(f.hours, f.minutes, f.seconds, f.fraction);
}

// Text around a span, without two spaces where a place ends in one and the text after starts with one.
std::string around(const std::string& before, const testing::SpanPlace& place, const std::string& inner,
                   const std::string& after) {
  std::string close = place.close;
  if (!close.empty() && close.back() == ' ' && (after.empty() || after.front() == ' ')) close.pop_back();
  return before + place.open + inner + close + after;
}

// Every form of the table in every place after every kind of clue. Words of sport, media, timers
// and tracks take m:ss; words of work, charging and outages take h:mm; a verb of lasting after the
// span is a clue too; a sign before it is said. Beside them clock times (departures, openings,
// starts), ratios and scores stay as they are.
TEST(HindiSpans, EveryFormInEveryPlaceAfterEveryClue) {
  testing::ExactTally tally("hi", hi::normalize);
  testing::CasePicker pick{53};
  using testing::SpanShape;
  const std::vector<testing::SpanForm> forms = testing::spanForms(pick, ".");
  const std::vector<testing::SpanPlace> places = testing::spanPlaces();
  const std::vector<std::pair<std::string, std::string>> minuteClues = {
      {"तीसरा लैप ", " सबसे तेज़ था"}, {"मेरा स्प्लिट ", " रहा"}, {"फ़िल्म का रनटाइम ", " है"},
      {"टाइमर ", " पर लगाएँ"},        {"दूसरा ट्रैक ", " का है"}, {"पूरा एल्बम ", " का है"},
      {"वीडियो ", " पर रोकें"},        {"अवधि: ", ""}};
  const std::vector<std::pair<std::string, std::string>> hourClues = {
      {"इस हफ़्ते का ओवरटाइम ", " रहा"}, {"चार्जिंग में ", " लगे"}, {"रात की पाली ", " की थी"},
      {"आउटेज ", " तक रहा"},            {"ब्रेक ", " का था"}};
  const std::vector<std::pair<std::string, std::string>> lastedClues = {
      {"आख़िरी मैच ", " चला"}, {"आपकी पिछली कॉल ", " चली"}, {"बैकअप ", " चलता है"}};
  const std::vector<std::pair<std::string, std::string>> signs = {{"+", "प्लस "}, {"−", "ऋण "}};
  for (const auto& f : forms) {
    const bool hourly = f.shape == SpanShape::HourMin;
    for (const auto& place : places) {
      if (!hourly) {
        for (const auto& [before, after] : minuteClues) {
          tally.check("after a clue", around(before, place, f.written, after), around(before, place, said(f), after));
        }
      }
      // h:mm after a word of hours, and h:mm:ss and timecodes, which read the same after either.
      if (hourly || f.shape == SpanShape::HourMinSec || f.shape == SpanShape::Timecode) {
        for (const auto& [before, after] : hourClues) {
          tally.check("after a clue of hours", around(before, place, f.written, after), around(before, place, said(f), after));
        }
      }
      if (hourly) {
        tally.check("before an hour unit", around("मैंने ", place, f.written + " घंटे", " काम किया"),
                    around("मैंने ", place, said(f), " काम किया"));
      }
    }
    // A verb of lasting follows the span at once, or its bracket.
    for (const auto& place : {places[2], places[3], places[4]}) {
      for (const auto& [before, after] : lastedClues) {
        if (hourly) continue;
        tally.check("lasted", around(before, place, f.written, after), around(before, place, said(f), after));
      }
    }
    // A mission's time from its launch.
    if (f.shape == SpanShape::HourMinSec || f.shape == SpanShape::MinSec) {
      tally.check("mission", "प्रक्षेपण के बाद T+" + f.written + " पर", "प्रक्षेपण के बाद टी प्लस " + said(f) + " पर");
      tally.check("mission", "T-" + f.written + " पर उलटी गिनती रुकी", "टी माइनस " + said(f) + " पर उलटी गिनती रुकी");
    }
    // Signed overtime and split differences.
    if (f.shape != SpanShape::Timecode) {
      for (const auto& [sign, word] : signs) {
        const auto& [before, after] = hourly ? hourClues[0] : minuteClues[1];
        tally.check("signed", before + sign + f.written + after, before + word + said(f) + after);
      }
    }
  }

  // Beside them: clock times of departures, openings and starts; a part of the day between a clue
  // and the time; ratios, scores, and a bare time, which keep today's readings.
  for (int i = 0; i < 30; ++i) {
    const int h = pick(1, 12), m = pick(1, 59);
    const std::string time = std::to_string(h) + ":" + two(m);
    for (const auto& [before, after] : std::vector<std::pair<std::string, std::string>>{
             {"ट्रेन ", " पर छूटेगी"}, {"दुकान ", " पर खुलती है"}, {"मैच ", " पर शुरू होगा"}, {"बैठक ", " बजे है"},
             {"नया गाना कल ", " पर आएगा"}, {"टाइमर सुबह ", " पर बजेगा"}, {"कॉल ", " बजे है"}}) {
      const bool oClock = after.rfind(" बजे", 0) == 0;
      tally.check("clock", before + time + after, oClock ? before + atClock(h, m, false) + after.substr(std::string(" बजे").size())
                                                         : before + clock(h, m) + after);
    }
    tally.check("clock", time, clock(h, m));
    const int a = pick(1, 20), b = pick(1, 9);
    tally.check("ratio", "अनुपात " + std::to_string(a) + ":" + std::to_string(b) + " है",
                "अनुपात " + words(a) + " अनुपात " + words(b) + " है");
    tally.check("score", "हमने फ़ाइनल " + std::to_string(b) + "-" + std::to_string(b % 4) + " से जीता",
                "हमने फ़ाइनल " + words(b) + "-" + words(b % 4) + " से जीता");
  }
  tally.check("ratio", "स्क्रीन 16:9 की है", "स्क्रीन सोलह अनुपात नौ की है");
}

// A word of breaks, shifts or charging before the hour they start at: times listed before पर, or
// a time another runs from, are times of the day; the same words before a span's own words (a
// comparison, "तक रहा", "का था", an hour unit) keep the span.
TEST(HindiSpans, HourCueBeforeAPointInTheDay) {
  testing::ExactTally tally("hi", hi::normalize);
  testing::CasePicker pick{1115};
  const std::vector<std::string> cues = {"चाय ब्रेक", "लंच ब्रेक", "नाइट शिफ़्ट", "सुबह की पाली", "चार्जिंग", "डाउनटाइम"};
  const std::vector<std::pair<std::string, std::string>> joins = {{", ", ", "}, {" और ", " और "}, {" या ", " या "}};
  for (size_t i = 0; i < 18; ++i) {
    const std::string& cue = cues[i % cues.size()];
    const int h1 = pick(1, 23), m1 = pick(0, 59), h2 = pick(1, 23), m2 = pick(0, 59), h3 = pick(1, 12),
              m3 = pick(1, 59);
    const std::string t1 = std::to_string(h1) + ":" + two(m1), t2 = std::to_string(h2) + ":" + two(m2);
    const std::string t3 = std::to_string(h3) + ":" + two(m3);
    tally.check("at", cue + " " + t1 + " पर है।", cue + " " + clock(h1, m1) + " पर है।");
    const auto& [join, joined] = joins[i % joins.size()];
    tally.check("listed", cue + " " + t1 + join + t2 + " पर।",
                cue + " " + clock(h1, m1) + joined + clock(h2, m2) + " पर।");
    tally.check("from", cue + " " + t1 + " से " + t2 + " तक", cue + " " + clock(h1, m1) + " से " + clock(h2, m2) + " तक");
    tally.check("span", cue + " " + t3 + " से ज़्यादा नहीं", cue + " " + span(h3, m3, 0) + " से ज़्यादा नहीं");
    tally.check("span", cue + " " + t3 + " तक रहा", cue + " " + span(h3, m3, 0) + " तक रहा");
    tally.check("span", cue + " 0:" + two(m3) + " पर", cue + " " + span(0, m3, 0) + " पर");
  }
}

// Minutes counted as a range ("11-12 मिनट") are a cue for the span a few words on ("8:30" आठ
// मिनट तीस सेकंड), their numbers said as a range rather than a day and month; without such a span
// the clock time after them stays a time of day, and a day and month before a postposition a date.
TEST(HindiSpans, MinutesRangeBeforeASpan) {
  testing::ExactTally tally("hi", hi::normalize);
  testing::CasePicker pick{2812};
  const std::vector<std::string> dashes = {"-", "\u2013"};
  const std::vector<std::string> between = {"", " फ़र्स्ट क्रैक करीब", " फिर", " और कुल"};
  for (size_t i = 0; i < 24; ++i) {
    const int from = pick(1, 40), to = from + pick(1, 9), minutes = pick(1, 20), seconds = pick(1, 59);
    const std::string range = std::to_string(from) + dashes[i % dashes.size()] + std::to_string(to);
    const std::string& lead = between[i % between.size()];
    tally.check("range, span",
                "रोस्ट " + range + " मिनट," + lead + " " + std::to_string(minutes) + ":" + two(seconds) + " पर।",
                "रोस्ट " + words(from) + " से " + words(to) + " मिनट," + lead + " " + span(0, minutes, seconds) + " पर।");
  }
  tally.check("clock stays", "5-6 मिनट बाद 10:30 बजे मीटिंग", "पाँच से छह मिनट बाद साढ़े दस बजे मीटिंग");
  tally.check("date stays", "11-12 को मिलेंगे, शाम 6:30 बजे", "ग्यारह दिसंबर को मिलेंगे, शाम साढ़े छह बजे");
}

// A time before "बजे" keeps a postposition: where one follows ("से", "तक", "पर", "की") the minutes
// are said before it; where a word that is none follows, a quarter of the dial is said as the hour
// is and other minutes take पर; before a mark and at the end only the quarter hour is said so;
// before a zone it stays as it was. Every hour and minute of the dial, in
// several places. Ratios with a decimal on either side.
TEST(HindiSpans, ClockBeforeBajeKeepsAPostposition) {
  testing::ExactTally tally("hi", hi::normalize);
  testing::CasePicker pick{1415};
  const std::vector<std::pair<std::string, std::string>> bare = {
      {"क्लास शाम ", " शुरू होगी।"}, {"सर्वे सुबह ", " शुरू हुआ।"}, {"", " गाड़ी पहुँची।"}, {"बैठक रात ", " ख़त्म हुई, फिर घर।"}};
  const std::vector<std::string> postpositions = {" से", " तक", " पर", " की ट्रेन", " के बाद", " वाली बस"};
  for (int i = 0; i < 96; ++i) {
    const int h = i < 48 ? pick(1, 12) : pick(0, 23), m = i % 4 == 0 ? 15 * pick(1, 3) : pick(0, 59);
    const std::string time = (i % 5 == 0 && h < 10 ? "0" : "") + std::to_string(h) + ":" + two(m);
    const auto& [before, after] = bare[static_cast<size_t>(i) % bare.size()];
    tally.check("before baje", before + time + " बजे" + after, before + atClock(h, m) + after);
    const std::string& post = postpositions[static_cast<size_t>(i) % postpositions.size()];
    tally.check("before a postposition", "शाम " + time + " बजे" + post + " चलेंगे।", "शाम " + clock(h, m) + post + " चलेंगे।");
    tally.check("without baje", "मीटिंग " + time + " पर है।", "मीटिंग " + clock(h, m) + " पर है।");
    // Before the copula, a mark or at the end, as it is but a quarter hour.
    tally.check("before the copula", "क्लास शाम " + time + " बजे थी।", "क्लास शाम " + atClock(h, m, false) + " थी।");
    tally.check("before a mark", "सुबह " + time + " बजे, फिर घर।", "सुबह " + atClock(h, m, false) + ", फिर घर।");
    tally.check("at the end", "सुबह " + time + " बजे", "सुबह " + atClock(h, m, false));
    tally.check("zone", "कॉल " + time + " बजे IST होगी।", "कॉल " + clock(h, m) + " आई एस टी होगी।");
  }
  // From a time to a time: before a word that is no postposition the span closes with तक; before
  // a postposition, तक itself or at the end it is as written.
  for (int i = 0; i < 16; ++i) {
    const int h1 = pick(0, 11), m1 = i % 2 ? 0 : pick(1, 59), h2 = pick(12, 23), m2 = i % 3 ? 0 : pick(1, 59);
    const std::string spanWritten = std::to_string(h1) + ":" + two(m1) + (i % 4 ? "-" : "\u2013") + std::to_string(h2) + ":" + two(m2);
    const std::string spanSaid = clock(h1, m1) + " से " + clock(h2, m2);
    tally.check("clock span", "केंद्र " + spanWritten + " खुला रहता है।", "केंद्र " + spanSaid + " तक खुला रहता है।");
    tally.check("clock span", "केंद्र " + spanWritten + " तक खुला है।", "केंद्र " + spanSaid + " तक खुला है।");
    tally.check("clock span", "दुकान " + spanWritten + " के बीच खुली है।", "दुकान " + spanSaid + " के बीच खुली है।");
    tally.check("clock span", "समय: " + spanWritten + "।", "समय: " + spanSaid + "।");
  }
  // An hour with its am or pm ("10 AM", "5pm", "9 a.m.") is a time as "10:00 AM" is, alone and at
  // either end of a span, the minutes at the other end or not; "10 AMP" keeps its letters.
  const std::vector<std::pair<std::string, std::string>> halves = {{"AM", "ए एम"},  {"am", "ए एम"},  {"a.m.", "ए एम"},
                                                                   {"PM", "पी एम"}, {"pm", "पी एम"}, {"P.M.", "पी एम"}};
  const std::vector<std::string> dashes = {"-", "\u2013", " - ", " \u2013 "};
  for (int i = 0; i < 24; ++i) {
    const int h1 = pick(1, 12), h2 = pick(1, 12), m1 = i % 3 == 0 ? pick(1, 59) : 0;
    const auto& [half1, said1] = halves[static_cast<size_t>(pick(0, 5))];
    const auto& [half2, said2] = halves[static_cast<size_t>(pick(0, 5))];
    const std::string gap = i % 2 ? " " : "";
    const std::string first = std::to_string(h1) + (m1 ? ":" + two(m1) : "") + gap + half1,
                      second = std::to_string(h2) + gap + half2;
    tally.check("hour with am or pm", "मीटिंग " + second + " को है।", "मीटिंग " + clock(h2, 0) + " " + said2 + " को है।");
    tally.check("hour with am or pm",
                "वर्कशॉप (" + first + dashes[static_cast<size_t>(i) % dashes.size()] + second + ")।",
                "वर्कशॉप (" + clock(h1, m1) + " " + said1 + " से " + clock(h2, 0) + " " + said2 + ")।");
  }
  tally.check("letters", "बैटरी 10 AMP की है।", "बैटरी दस ए एम पी की है।");
  // Hours, minutes and seconds taken ("में") or after "समय" are a span; at a part of the day a time.
  for (int i = 0; i < 24; ++i) {
    const int h = pick(1, 9), m = pick(0, 59), s = pick(1, 59);
    const std::string hms = std::to_string(h) + ":" + two(m) + ":" + two(s);
    tally.check("span", "मैंने दौड़ " + hms + " में पूरी की।", "मैंने दौड़ " + span(h, m, s) + " में पूरी की।");
    tally.check("span", "अनुमानित प्रिंट समय " + hms + " है।", "अनुमानित प्रिंट समय " + span(h, m, s) + " है।");
    tally.check("span", "फ़ुल मैराथन टाइम " + hms + " था।", "फ़ुल मैराथन टाइम " + span(h, m, s) + " था।");
    tally.check("span", "रेस में मेरा PB: " + hms + "।", "रेस में मेरा पी बी: " + span(h, m, s) + "।");
    tally.check("clock", "मैराथन " + std::to_string(h) + ":" + two(m) + " पर शुरू होगी।",
                "मैराथन " + words(h) + (m ? " बजकर " + words(m) + " मिनट" : " बजे") + " पर शुरू होगी।");
    tally.check("clock", "सुबह " + hms + " पर अलार्म बजा।",
                "सुबह " + words(h) + " बजकर " + words(m) + " मिनट " + words(s) + " सेकंड पर अलार्म बजा।");
  }
  for (int i = 0; i < 30; ++i) {
    const int a = pick(1, 9), b = pick(1, 9), tenth = pick(1, 9), many = pick(1, 99);
    const std::string point = std::to_string(b) + "." + std::to_string(tenth), pointSaid = words(b) + " दशमलव " + words(tenth);
    tally.check("decimal ratio", "रंग " + std::to_string(a) + ":" + point + " में मिलाएँ।", "रंग " + words(a) + " अनुपात " + pointSaid + " में मिलाएँ।");
    tally.check("decimal ratio", point + ":" + std::to_string(many) + " का मिश्रण", pointSaid + " अनुपात " + words(many) + " का मिश्रण");
  }
}

// Signs before a measure are said; elsewhere, and in text without digits, marks stay as written.
// Halves and quarters are said as Hindi says them.
TEST(HindiSpans, SignsHalvesAndHandles) {
  testing::ExactTally tally("hi", hi::normalize);
  testing::CasePicker pick{29};
  for (int i = 0; i < 20; ++i) {
    const int n = pick(2, 999), c = pick(1, 99);
    tally.check("sign", "तापमान +" + std::to_string(n) + " °C", "तापमान प्लस " + words(n) + " डिग्री सेल्सियस");
    tally.check("sign", std::to_string(n) + " mm ± 0." + two(c) + " mm",
                words(n) + " मिलीमीटर प्लस माइनस शून्य दशमलव " + (c < 10 ? "शून्य " + words(c) : words(c / 10) + (c % 10 ? " " + words(c % 10) : " शून्य")) + " मिलीमीटर");
    tally.check("sign", "±" + std::to_string(n) + "%", "प्लस माइनस " + words(n) + " प्रतिशत");
  }
  for (const char* kept : {"C++ में", "A+ ग्रेड", "+ और -", "± का चिह्न", "@a", "@priya_k ने कहा"}) tally.check("sign", kept, kept);
  for (const char* name : {"राहुल", "प्रिया", "अनुश्री"}) {
    tally.check("handle", "@" + std::string(name) + ", देख लोगे?", "एट " + std::string(name) + ", देख लोगे?");
  }

  for (int whole = 1; whole <= 60; whole += pick(1, 7)) {
    const std::string w = std::to_string(whole);
    const std::string half = whole == 1 ? "डेढ़" : whole == 2 ? "ढाई" : "साढ़े " + words(whole);
    // Before a unit of the table up to twenty, the unit read too.
    if (whole <= 20) tally.check("half", "दाल " + w + "½ kg लेनी है।", "दाल " + half + " किलोग्राम लेनी है।");
    tally.check("half", w + "½ घंटे", half + " घंटे");
    tally.check("half", w + "¼ किलो", "सवा " + words(whole) + " किलो");
    tally.check("half", w + "¾", "पौने " + words(whole + 1));
  }
  tally.check("half", "½ कप चीनी", "आधा कप चीनी");
  tally.check("unit", "सोलर सिस्टम 5 kWp का है", "सोलर सिस्टम पाँच किलोवाट पीक का है");
  tally.check("half", "2 1/2 कप", "दो और एक बटा दो कप");
}

// A side, track or lap named by a letter (with a digit) or a number right before its span says
// minutes and seconds; elsewhere beside the same words the clock stays. A colon pair after a word
// of scale is a ratio, and so are two digits from 60 up after a colon.
TEST(HindiSpans, SpanAfterANamedSideAndRatiosAfterTheirWord) {
  testing::ExactTally tally("hi", hi::normalize);
  testing::CasePicker pick{2135};
  const std::vector<std::string> sides = {"साइड", "ट्रैक", "लैप"};
  for (int i = 0; i < 48; ++i) {
    const std::string& side = sides[static_cast<size_t>(i) % sides.size()];
    const int m = pick(1, 23), s = pick(1, 59), n = pick(1, 99), digit = pick(1, 9);
    const std::string time = std::to_string(m) + ":" + two(s);
    const std::string letter(1, static_cast<char>('A' + pick(0, 7)));
    const std::string colon = i % 2 ? ":" : "";
    tally.check("letter", side + " " + letter + colon + " " + time + "।", side + " " + letter + colon + " " + span(0, m, s) + "।");
    tally.check("letter and digit", side + " " + letter + std::to_string(digit) + colon + " " + time,
                side + " " + letter + " " + words(digit) + colon + " " + span(0, m, s));
    tally.check("number", side + " " + std::to_string(n) + colon + " " + time + " मिनट",
                side + " " + words(n) + colon + " " + span(0, m, s));
    // (A lap or a track already makes a span after it one, a few words between or not.)
    tally.check("clock", "साइड " + std::to_string(digit) + " पर मीटिंग " + time + " पर है।",
                "साइड " + words(digit) + " पर मीटिंग " + clock(m, s) + " पर है।");
    tally.check("clock", "साइडबार: " + time, "साइडबार: " + clock(m, s));
    const int a = pick(1, 12), b = pick(10, 59), big = pick(60, 99);
    for (const char* cue : {"स्केल", "पैमाना"}) {
      tally.check("ratio", std::string(cue) + colon + " " + std::to_string(a) + ":" + std::to_string(b),
                  std::string(cue) + colon + " " + words(a) + " अनुपात " + words(b));
    }
    tally.check("ratio", "ढलान " + std::to_string(a) + ":" + std::to_string(big) + " रखें।",
                "ढलान " + words(a) + " अनुपात " + words(big) + " रखें।");
  }
}

}  // namespace hindi_spans_test
}  // namespace
}  // namespace normwright::grammar
