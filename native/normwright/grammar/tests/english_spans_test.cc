#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <tuple>
#include <vector>

#include "normwright/grammar/grammar_set.h"
#include "normwright/grammar/tests/span_forms.h"
#include "normwright/grammar/tests/said_numbers.h"
#include "normwright/grammar/tests/spelled_numbers.h"
#include "normwright/grammar/tests/variant_tally.h"

namespace normwright::grammar {
namespace {
namespace english_spans_test {

using testing::english::words;

std::string two(int v) { return (v < 10 ? "0" : "") + std::to_string(v); }

using testing::english::withAnd;

std::string counted(int n, const char* unit) { return words(n) + " " + unit + (n == 1 ? "" : "s"); }

std::string digitsSaid(const std::string& digits) {
  std::string out;
  for (char c : digits) out += " " + words(c - '0');
  return out;
}

// Minutes and seconds, each with its unit: "thirty four minutes twelve seconds", "one minute forty
// two point six seconds", "three minutes", "forty five seconds".
std::string colloquial(int minutes, int seconds, const std::string& fraction = "") {
  const std::string secs = fraction.empty() ? (seconds ? counted(seconds, "second") : "")
                                            : words(seconds) + " point" + digitsSaid(fraction) + " seconds";
  if (minutes == 0) return secs;
  return counted(minutes, "minute") + (secs.empty() ? "" : " " + secs);
}

// A pace as runners say it: "five thirty", "six oh five".
std::string pace(int minutes, int seconds) { return words(minutes) + (seconds < 10 ? " oh " : " ") + words(seconds); }

// Every part named, the parts that are zero left out: "twelve minutes and forty five seconds".
std::string named(int hours, int minutes, int seconds) {
  std::string out;
  if (hours) out = counted(hours, "hour");
  if (minutes) out += (out.empty() ? "" : " ") + counted(minutes, "minute");
  if (seconds) out += (out.empty() ? "" : " and ") + counted(seconds, "second");
  return out;
}

// A time-like number that is a span: stopwatch and player times in every form and position, and
// beside them the clock times and ratios that stay what they are.
TEST(EnglishSpans, DurationsAreSpansNotClockTimes) {
  testing::ExactTally tally("en", en::normalize);
  testing::CasePicker pick{11};
  const std::vector<std::pair<std::string, std::string>> carriers = {
      {"", ""}, {"My split was ", "."}, {"Total: ", ""}, {"\"", "\""}, {"She ran ", ", then rested."}};
  for (int i = 0; i < 40; ++i) {
    const int many = pick(25, 99), m = pick(0, 23), s = pick(0, 59), h = pick(1, 23), hm = pick(1, 59);
    const auto& [before, after] = carriers[static_cast<size_t>(pick(0, static_cast<int>(carriers.size()) - 1))];
    // Forms no clock shows: 25 to 99 minutes, a fraction of a second.
    tally.check("span", before + std::to_string(many) + ":" + two(s) + after, before + colloquial(many, s) + after);
    const std::string fraction = std::to_string(pick(1, 9)) + (i % 2 ? std::to_string(pick(0, 9)) : "");
    tally.check("span", before + std::to_string(m + 1) + ":" + two(s) + "." + fraction + after,
                before + colloquial(m + 1, s, fraction) + after);
    if (m || s) {
      // After a word of sport or media, a few words between at most; whole minutes and seconds
      // alone are said as a span.
      for (const char* cue : {"Lap", "split", "pace", "runtime", "skip to"}) {
        tally.check("span", std::string(cue) + " " + std::to_string(m) + ":" + two(s), std::string(cue) + " " + colloquial(m, s));
      }
      tally.check("span", "Lap 3 was my fastest at " + std::to_string(m) + ":" + two(s) + ".",
                  "Lap three was my fastest at " + colloquial(m, s) + ".");
      // Before its unit or a pace, at a mark, in square brackets, in primes.
      tally.check("span", "Rest " + std::to_string(m) + ":" + two(s) + " min between sets.",
                  "Rest " + (m ? counted(m, "minute") + (s ? " " : "") : "") + (s ? counted(s, "second") : "") + " between sets.");
      if (m && s) tally.check("span", "Easy run at " + std::to_string(m) + ":" + two(s) + "/km.", "Easy run at " + pace(m, s) + " per kilometer.");
      tally.check("span", "the " + std::to_string(m) + ":" + two(s) + " mark", "the " + colloquial(m, s) + " mark");
      tally.check("span", "[" + two(m) + ":" + two(s) + "] Intro", "[" + colloquial(m, s) + "] Intro");
    }
    tally.check("span", "a shift of " + std::to_string(h) + ":" + two(hm) + " h", "a shift of " + named(h, hm, 0));
    // A single zero for the hour is no clock's: "0:30" thirty minutes; before a noun, singular.
    tally.check("span", "the quick wash only 0:" + two(hm) + ".", "the quick wash only " + counted(hm, "minute") + ".");
    tally.check("span", "including a 0:" + two(hm) + " break", "including a " + words(hm) + " minute break");
    tally.check("clock", "I have a " + std::to_string(h) + ":00 meeting", "I have a " + words(h) + " o'clock meeting");
    // A timecode's four pairs: hours, minutes, seconds and frames.
    const int frames = pick(0, 29);
    const auto pairSaid = [](int v) { return v == 0 ? std::string("zero zero") : v < 10 ? "zero " + words(v) : words(v); };
    tally.check("span", "Cut at " + two(h) + ":" + two(hm) + ":" + two(s) + ":" + two(frames) + " and fade.",
                "Cut at " + pairSaid(h) + " " + pairSaid(hm) + " " + pairSaid(s) + " " + pairSaid(frames) + " and fade.");
    const int ps = pick(12, 59);
    tally.check("span", "ran " + std::to_string(m + 1) + "'" + std::to_string(ps) + "\" per km",
                "ran " + named(0, m + 1, 0) + " " + counted(ps, "second") + " per kilometer");
    tally.check("span", "ran " + std::to_string(m + 1) + "′" + std::to_string(ps) + "″", "ran " + named(0, m + 1, 0) + " " + counted(ps, "second"));
    // Hours, minutes and seconds: every part named; in brackets or before a dash.
    tally.check("span", "[" + two(h) + ":" + two(hm) + ":" + two(s) + "] Questions", "[" + named(h, hm, s) + "] Questions");
    tally.check("span", "[00:" + two(hm) + ":" + two(s) + "] Questions", "[" + named(0, hm, s) + "] Questions");
    tally.check("span", two(h) + ":" + two(hm) + ":" + two(s) + " \u2013 Listener questions", named(h, hm, s) + " \u2013 Listener questions");

    // Clock times stay clock times.
    const std::string clock = words(h) + (hm < 10 ? " oh " : " ") + words(hm);
    tally.check("clock", "meeting at " + std::to_string(h) + ":" + two(hm), "meeting at " + clock);
    tally.check("clock", "at " + std::to_string(h % 12 + 1) + ":00 pm", "at " + words(h % 12 + 1) + " PM");
    tally.check("clock", "The video call at " + std::to_string(h) + ":00", "The video call at " + words(h) + " o'clock");
  }
  // Ratios and heights stay as they were.
  for (const auto& [written, spoken] : std::vector<std::pair<std::string, std::string>>{
           {"a 16:9 screen", "a sixteen to nine screen"}, {"ratio 3:1", "ratio three to one"},
           {"a 1:3 mix", "a one to three mix"}, {"votes 7:7", "votes seven to seven"}, {"5'11\" tall", "five feet eleven inches tall"},
           {"00:12:45", "zero hours twelve minutes and forty five seconds"}}) {
    tally.check("clock", written, spoken);
  }
}

std::string clock(int h, int m) { return words(h) + (m == 0 ? " o'clock" : (m < 10 ? " oh " : " ") + words(m)); }

// A span as it is said in English, its shape telling the parts: a timecode digit pair by pair, the
// rest with every part named and the parts that are zero left out.
std::string spanSaid(const testing::SpanForm& f) {
  using testing::SpanShape;
  const auto pairSaid = [](int v) { return v == 0 ? std::string("zero zero") : v < 10 ? "zero " + words(v) : words(v); };
  const auto pointSeconds = [&] { return words(f.seconds) + " point" + digitsSaid(f.fraction) + " seconds"; };
  switch (f.shape) {
    case SpanShape::MinSec:
    case SpanShape::Primes:
      return named(0, f.minutes, 0) + (f.minutes && f.seconds ? " " : "") + (f.seconds ? counted(f.seconds, "second") : "");
    case SpanShape::HourMin:
      return named(f.hours, f.minutes, 0);
    case SpanShape::HourMinSec:
      return named(f.hours, f.minutes, f.seconds);
    case SpanShape::MinSecFraction:
      return colloquial(f.minutes, f.seconds, f.fraction);
    case SpanShape::HourMinSecFraction:
      return named(f.hours, f.minutes, 0) + " and " + pointSeconds();
    case SpanShape::Timecode:
      return pairSaid(f.hours) + " " + pairSaid(f.minutes) + " " + pairSaid(f.seconds) + " " + pairSaid(f.frames);
  }
  return "";
}

// Every shape a span is written in, in every place, after each kind of word that tells a span:
// calls, tracks, sport, timers and cooking say minutes and seconds; hours worked, overtime,
// outages and charging say hours and minutes. Beside them the clock times those same words stand
// with, signed spans, and the ratios and bare times that stay as they were.
TEST(EnglishSpans, EveryFormInEveryPlaceAfterEveryClue) {
  using testing::SpanShape;
  testing::ExactTally tally("en", en::normalize);
  testing::CasePicker pick{41};
  const std::vector<std::string> minuteClues = {"The call lasted ", "The first track runs ", "My split was ",
                                                "Set the timer for ", "Skip to ", "Her plank took ", "Microwave it for ",
                                                "The clip is "};
  const std::vector<std::string> hourClues = {"I worked ", "Overtime this week came to ", "The outage lasted ",
                                              "A full charge takes ", "Roast the lamb for ", "My flexitime balance is "};
  const std::vector<std::string> wholeClues = {"The call lasted ", "The album runs ", "The outage lasted ",
                                               "She finished in ", "The podcast episode lasts ", "Lap "};
  const std::vector<std::string> timecodeClues = {"Cut at ", "The fade starts at ", "Mark the frame "};
  const auto from = [&](const std::vector<std::string>& list) { return list[static_cast<size_t>(pick(0, static_cast<int>(list.size()) - 1))]; };
  for (const auto& form : testing::spanForms(pick, ".", 8)) {
    for (const auto& place : testing::spanPlaces()) {
      std::string clue;
      switch (form.shape) {
        case SpanShape::MinSec:
        case SpanShape::MinSecFraction:
        case SpanShape::Primes:
          clue = from(minuteClues);
          break;
        case SpanShape::HourMin:
          clue = from(hourClues);
          break;
        case SpanShape::HourMinSec:
        case SpanShape::HourMinSecFraction:
          clue = from(wholeClues);
          break;
        case SpanShape::Timecode:
          clue = from(timecodeClues);
          break;
      }
      const std::string tail = place.close == "." ? "" : place.close == "," ? " then we moved on." : place.close == " " ? "and we moved on." : " and we moved on.";
      tally.check("span " + std::to_string(static_cast<int>(form.shape)), clue + place.open + form.written + place.close + tail,
                  clue + place.open + spanSaid(form) + place.close + tail);
    }
    if (form.shape == SpanShape::HourMin) {
      // Before an hour unit whatever the words; signed, on a time account, with or without a word.
      tally.check("span 1", "It took " + form.written + " h in all.", "It took " + spanSaid(form) + " in all.");
      tally.check("signed", "Overtime this week came to +" + form.written + ", so", "Overtime this week came to plus " + spanSaid(form) + ", so");
      tally.check("signed", "My balance is \u2212" + form.written + " now.", "My balance is minus " + spanSaid(form) + " now.");
    }
  }
  for (int i = 0; i < 30; ++i) {
    const int h = pick(1, 12), m = pick(0, 59), h24 = pick(13, 23);
    const std::string hm = std::to_string(h) + ":" + two(m);
    // The same words before a time of day keep the clock.
    tally.check("clock", "The call starts at " + hm + ".", "The call starts at " + clock(h, m) + ".");
    tally.check("clock", "Next call: " + hm + ".", "Next call: " + clock(h, m) + ".");
    tally.check("clock", "Start time " + hm + ".", "Start time " + clock(h, m) + ".");
    tally.check("clock", "The call lasted until " + hm + ".", "The call lasted until " + clock(h, m) + ".");
    tally.check("clock", "The outage began at " + hm + ", then", "The outage began at " + clock(h, m) + ", then");
    tally.check("clock", "I worked from " + hm + " today", "I worked from " + clock(h, m) + " today");
    tally.check("clock", "The track lasted until " + std::to_string(h) + ":" + two(m) + " pm.",
                "The track lasted until " + words(h) + (m == 0 ? "" : (m < 10 ? " oh " : " ") + words(m)) + " PM.");
    tally.check("clock", "The train departs at " + std::to_string(h24) + ":" + two(m) + ".", "The train departs at " + clock(h24, m) + ".");
    tally.check("clock", hm, clock(h, m));
  }
  for (int i = 0; i < 20; ++i) {
    const int m = pick(1, 59), s = pick(1, 59), a = pick(1, 9), b = pick(10, 59);
    // Minutes and seconds with their letters; a block or flight time is hours and minutes.
    tally.check("span", "The build took " + std::to_string(m) + "m " + std::to_string(s) + "s on the runner.",
                "The build took " + counted(m, "minute") + " " + counted(s, "second") + " on the runner.");
    tally.check("span", "a block time of " + std::to_string(a) + ":" + two(b) + ".", "a block time of " + named(a, b, 0) + ".");
    // Beside a word of mixing a ratio is "to", also where a clock could show it.
    tally.check("ratio", "Dilute the stock " + std::to_string(a) + ":" + std::to_string(b) + " in water.",
                "Dilute the stock " + words(a) + " to " + words(b) + " in water.");
    tally.check("ratio", "a " + std::to_string(a) + ":" + std::to_string(b) + " dilution", "a " + words(a) + " to " + words(b) + " dilution");
  }
  for (const auto& [written, spoken] : std::vector<std::pair<std::string, std::string>>{
           {"a 16:9 screen", "a sixteen to nine screen"}, {"mix cement and sand 1:3", "mix cement and sand one to three"},
           {"The final ended 3:1.", "The final ended three to one."}, {"+2:15", "plus two hours fifteen minutes"}}) {
    tally.check("clock", written, spoken);
  }
}

// Two numbers joined by a colon read by what they are: a ratio with a decimal on either side, or
// beside a word of its class in any inflection and with a mark after; the time a contest, a brew
// or a cycle took; odds beside a word of betting and marks rising after a word of change, which
// no date reads. Beside each, the clock times and dates the same words stand with.
TEST(EnglishSpans, ColonPairsByWhatTheyAre) {
  testing::ExactTally tally("en", en::normalize);
  testing::CasePicker pick{1414};
  const std::vector<std::pair<std::string, std::string>> frames = {
      {"", " is the mix."}, {"Mix it at ", " and stir."}, {"We used ", ", then waited."}, {"Note: ", ""}};
  const std::vector<std::string> ratioWords = {"ratio", "ratios", "scale", "scaled", "proportion", "dilution", "mix", "mixes"};
  const std::vector<std::string> marks = {"", ":", ",", "."};
  for (int i = 0; i < 40; ++i) {
    const auto& [before, after] = frames[static_cast<size_t>(i) % frames.size()];
    const int a = pick(1, 9), b = pick(1, 9), tenth = pick(1, 9), many = pick(1, 120);
    const std::string point = std::to_string(b) + "." + std::to_string(tenth), pointSaid = words(b) + " point " + words(tenth);
    tally.check("decimal ratio", before + std::to_string(a) + ":" + point + after, before + words(a) + " to " + pointSaid + after);
    tally.check("decimal ratio", before + point + ":" + std::to_string(many) + after, before + pointSaid + " to " + withAnd(many) + after);
    // Two digits after the colon a clock could show: the word after tells.
    const int m = pick(10, 59);
    const std::string& cue = ratioWords[static_cast<size_t>(i) % ratioWords.size()];
    const std::string& mark = marks[static_cast<size_t>(i / 2) % marks.size()];
    tally.check("ratio word", "Use a " + std::to_string(a) + ":" + std::to_string(m) + " " + cue + mark + " today",
                "Use a " + words(a) + " to " + words(m) + " " + cue + mark + " today");
    // A lap's seconds keep their point.
    tally.check("span", "Lap " + std::to_string(a) + ":" + two(m) + "." + std::to_string(tenth) + " was best.",
                "Lap " + counted(a, "minute") + " " + words(m) + " point " + words(tenth) + " seconds was best.");
  }
  const std::vector<std::pair<std::string, std::string>> contests = {
      {"He won in ", "He won in "}, {"She won her bout 10\u20130 in ", "She won her bout ten to zero in "},
      {"They finished the climb in ", "They finished the climb in "}, {"It sold out in ", "It sold out in "}};
  const std::vector<std::string> brews = {"The total brew time was ", "Steep the tea for ", "Extraction took ", "Cook time: "};
  for (int i = 0; i < 40; ++i) {
    const int m = pick(1, 59), s = pick(1, 59), h = pick(1, 9), h12 = pick(1, 12);
    const std::string ms = std::to_string(m) + ":" + two(s);
    const auto& [contest, contestSaid] = contests[static_cast<size_t>(i) % contests.size()];
    tally.check("in a span", contest + ms + ".", contestSaid + colloquial(m, s) + ".");
    const std::string& brew = brews[static_cast<size_t>(i) % brews.size()];
    tally.check("brew", brew + ms + ", then", brew + colloquial(m, s) + ", then");
    tally.check("cycle", "The eco cycle takes " + std::to_string(h) + ":" + two(s) + " and", "The eco cycle takes " + named(h, s, 0) + " and");
    // The same words before a time of day keep the clock.
    const std::string hm = std::to_string(h12) + ":" + two(s);
    tally.check("clock", "We meet in Paris at " + hm + ".", "We meet in Paris at " + clock(h12, s) + ".");
    tally.check("clock", "The cycle starts at " + hm + ".", "The cycle starts at " + clock(h12, s) + ".");
    tally.check("clock", "Brew it at " + hm + " sharp.", "Brew it at " + clock(h12, s) + " sharp.");
  }
  const std::vector<std::pair<std::string, std::string>> betting = {
      {"She was backed from ", " this morning."}, {"It is now drifting out to ", "."}, {"The odds were ", " at noon."}};
  const std::vector<std::string> after = {" favourite", " joint favourites", " shot", " outsider"};
  for (int i = 0; i < 40; ++i) {
    const int d = pick(1, 10), n = pick(d + 1, 40);
    const std::string odds = std::to_string(n) + "/" + std::to_string(d), said = words(n) + " to " + words(d);
    const auto& [before, rest] = betting[static_cast<size_t>(i) % betting.size()];
    tally.check("odds", before + odds + rest, before + said + rest);
    const std::string& noun = after[static_cast<size_t>(i) % after.size()];
    tally.check("odds", "They beat the " + odds + noun + " easily.", "They beat the " + said + noun + " easily.");
    // Marks over one scale rising after a word of change; a date after "from" alone stays a date.
    const int most = pick(2, 20), low = pick(0, most - 1), high = pick(low + 1, most);
    tally.check("rising marks", "Her marks rose from " + std::to_string(low) + "/" + std::to_string(most) + " to " + std::to_string(high) + "/" +
                                    std::to_string(most) + ".",
                "Her marks rose from " + words(low) + " out of " + words(most) + " to " + words(high) + " out of " + words(most) + ".");
  }
  for (const auto& [written, spoken] : std::vector<std::pair<std::string, std::string>>{
           {"Open from 5/6 to 9/30.", "Open from may sixth to september thirtieth."},
           {"It ran from 3/14 until spring.", "It ran from march fourteenth until spring."},
           {"The odds ratio was 2.7 overall.", "The odds ratio was two point seven overall."},
           {"The 2:40 at Kempton", "The two forty at Kempton"}}) {
    tally.check("clock", written, spoken);
  }
}

// Signs before an amount or a measure, resolutions, postcodes and units per hundred.
TEST(EnglishSpans, SignsResolutionsPostcodesAndUnits) {
  testing::ExactTally tally("en", en::normalize);
  testing::CasePicker pick{23};
  for (int i = 0; i < 20; ++i) {
    const int n = pick(2, 999), c = pick(1, 99);
    tally.check("sign", "Interest: +\u00a3" + std::to_string(n) + "." + two(c) + ".",
                "Interest: plus " + withAnd(n) + " pounds " + words(c) + (c == 1 ? " penny." : " pence."));
    tally.check("sign", "a debit of \u2212$" + std::to_string(n) + " today", "a debit of minus " + withAnd(n) + " dollars today");
    tally.check("sign", "up to +" + std::to_string(n) + " \u00b0C.", "up to plus " + withAnd(n) + " degrees Celsius.");
    tally.check("sign", "gained +" + std::to_string(n % 10) + "." + std::to_string(c % 10 ? c % 10 : 5) + "% today",
                "gained plus " + words(n % 10) + " point " + words(c % 10 ? c % 10 : 5) + " percent today");
    tally.check("sign", "is " + std::to_string(n) + " mm \u00b1 0.5 mm", "is " + withAnd(n) + " millimeters plus or minus zero point five millimeters");
    tally.check("unit", "came back at " + std::to_string(n) + " ng/mL.", "came back at " + withAnd(n) + " nanograms per milliliter.");
    tally.check("unit", std::to_string(n % 20) + ".5 l/100 km", words(n % 20) + " point five liters per hundred kilometers");
    // A mark out of a hundred stays one before a word, also one that is a unit ("in").
    const std::string word = std::vector<std::string>{"in", "at", "on", "for", "and"}[static_cast<size_t>(i) % 5];
    tally.check("unit", "She scored " + std::to_string(c) + "/100 " + word + " the test.",
                "She scored " + words(c) + " out of one hundred " + word + " the test.");
    tally.check("sign", "gained +" + std::to_string(n) + ".3 points", "gained plus " + words(n) + " point three points");
    tally.check("unit", "measures " + std::to_string(n) + " \u00d7 " + std::to_string(c) + " \u00d7 15 cm",
                "measures " + withAnd(n) + " by " + withAnd(c) + " by fifteen centimeters");
    const int pence = pick(2, 99);
    tally.check("unit", "We charge " + std::to_string(pence) + ".5p per kWh", "We charge " + words(pence) + " point five pence per kilowatt hour");
    tally.check("unit", "drops to " + std::to_string(pence) + "p/kWh", "drops to " + words(pence) + " pence per kilowatt hour");
    const int deg = pick(0, 180), min = pick(0, 59);
    for (const auto& [side, said] : std::vector<std::pair<std::string, std::string>>{{"N", "North"}, {"E", "East"}, {"W", "West"}}) {
      tally.check("coordinate", "lies at " + std::to_string(deg) + "\u00b0" + std::to_string(min) + "\u2032 " + side + ",",
                  "lies at " + counted(deg, "degree") + " " + counted(min, "minute") + " " + said + ",");
    }
  }
  // Units of inductance; a round hundred after "c." or "circa" is a year; a citation's abbreviation
  // before a Roman numeral is said whole.
  const std::vector<std::pair<int, std::string>> numerals = {{2, "II"}, {4, "IV"}, {9, "IX"}, {12, "XII"}, {14, "XIV"}, {19, "XIX"},
                                                             {23, "XXIII"}, {38, "XXXVIII"}};
  for (int i = 0; i < 16; ++i) {
    const int n = pick(2, 999), century = pick(10, 20), odd = pick(1, 99);
    tally.check("unit", "Fit a " + std::to_string(n) + " \u00b5H coil.", "Fit a " + withAnd(n) + " microhenry coil.");
    tally.check("unit", "It reads " + std::to_string(n) + " mH.", "It reads " + withAnd(n) + " millihenries.");
    tally.check("year", "built c. " + std::to_string(century) + "00 by", "built circa " + words(century) + " hundred by");
    tally.check("year", "built circa " + std::to_string(century) + two(odd) + " by",
                "built circa " + words(century) + (odd < 10 ? " oh " : " ") + words(odd) + " by");
    const auto& [value, numeral] = numerals[static_cast<size_t>(i) % numerals.size()];
    tally.check("citation", "Vol. " + numeral + " runs long.", "volume " + words(value) + " runs long.");
    tally.check("citation", "see Ch. " + numeral + " first", "see chapter " + words(value) + " first");
  }
  // "ha" after a number is hectares, before a word too; the interjection and words that begin
  // the same stay. A paper size of zero reads as the others do.
  for (int i = 0; i < 12; ++i) {
    const int n = pick(2, 999);
    const std::string end = std::vector<std::string>{" in size.", ".", " of wheat", ", then"}[static_cast<size_t>(i) % 4];
    tally.check("hectares", "The farm is " + std::to_string(n) + " ha" + end, "The farm is " + withAnd(n) + " hectares" + end);
    tally.check("hectares stays", "We sold " + std::to_string(n) + " hay bales.", "We sold " + withAnd(n) + " hay bales.");
    tally.check("international units", "Take " + std::to_string(n * 10) + " IU" + end, "Take " + withAnd(n * 10) + " international units" + end);
  }
  // A delivery's hours, one or the other, two digits on either side of the slash.
  for (int i = 0; i < 12; ++i) {
    const int a = pick(10, 60), b = pick(a + 1, 99);
    const std::string unit = std::vector<std::string>{"h", "hours", "hrs"}[static_cast<size_t>(i) % 3];
    tally.check("either hours", "Delivery in " + std::to_string(a) + "/" + std::to_string(b) + " " + unit + ", free.",
                "Delivery in " + words(a) + " or " + words(b) + " hours, free.");
  }
  tally.check("either hours stays", "Cook for 1/2 h.", "Cook for half an hour.");
  // A bicycle tyre's rim by its width, with its letter or without.
  for (int i = 0; i < 12; ++i) {
    const int rim = i % 2 ? 700 : 650, width = pick(18, 60);
    const std::string letter = std::vector<std::string>{"c", "", "b", "C"}[static_cast<size_t>(i) % 4];
    tally.check("tyre by", "Fit " + std::to_string(rim) + "x" + std::to_string(width) + letter + " tyres.",
                "Fit " + words(rim) + " by " + words(width) + (letter.empty() ? "" : " " + letter) + " tyres.");
  }
  tally.check("international units", "Take 1 IU daily.", "Take one international unit daily.");
  tally.check("international units stays", "He studied at IU in 2010.", "He studied at IU in twenty ten.");
  for (const auto& [written, spoken] : std::vector<std::pair<std::string, std::string>>{
           {"Ha, that was fun.", "Ha, that was fun."},
           {"ha ha, he said", "ha ha, he said"},
           {"Print on A0 paper.", "Print on A zero paper."},
           {"An A0 or B0 sheet", "An A zero or B zero sheet"},
           {"Print on A4 paper.", "Print on A four paper."}}) {
    tally.check("hectares and paper", written, spoken);
  }
  tally.check("sign", "x \u00b1 y = 3", "x plus minus y equals three");
  tally.check("unit", "a 1080p screen", "a one zero eight zero p screen");
  tally.check("unit", "Art. 6 requires", "Article six requires");
  for (const char* k : {"4", "8", "5"}) {
    for (const char* screen : {"displays", "TV", "video", "monitors."}) {
      std::string said = words(std::stoi(k)) + " K " + screen;
      tally.check("resolution", std::string("flicker on ") + k + "K " + screen, "flicker on " + said);
    }
    tally.check("resolution", std::string(k) + "K users", words(std::stoi(k)) + " thousand users");
  }
  // Postcodes: letters one by one, numbers as numbers.
  for (const auto& [written, spoken] : std::vector<std::pair<std::string, std::string>>{
           {"London NW1 6XE", "London N W one six X E"}, {"SW1A 1AA", "S W one A one A A"},
           {"Send it to EC1A 1BB.", "Send it to E C one A one B B."}, {"M1 1AE", "M one one A E"},
           {"B33 8TH", "B thirty three eight T H"}, {"Leeds LS11 5DE", "Leeds L S eleven five D E"}}) {
    tally.check("postcode", written, spoken);
  }
}

// A weekday written short with its dot before a month and a day reads as the whole weekday does
// ("Fri. 2/12" as "Friday 2/12"), first in the sentence, after a word or after "on"; no full stop
// is heard after it and no fraction.
TEST(EnglishSpans, ShortWeekdayWithItsDotBeforeADate) {
  const std::vector<std::pair<std::string, std::string>> days = {
      {"Mon", "Monday"},    {"Tue", "Tuesday"},    {"Tues", "Tuesday"}, {"Wed", "Wednesday"}, {"Thu", "Thursday"},
      {"Thur", "Thursday"}, {"Thurs", "Thursday"}, {"Fri", "Friday"},   {"Sat", "Saturday"},  {"Sun", "Sunday"}};
  const std::vector<std::string> before = {"", "Due ", "See you on "};
  testing::CasePicker pick{2331};
  for (size_t i = 0; i < days.size() * 3; ++i) {
    const auto& [shortDay, day] = days[i % days.size()];
    const std::string date = std::to_string(pick(1, 12)) + "/" + std::to_string(pick(1, 28));
    const std::string& head = before[i % before.size()];
    EXPECT_EQ(en::normalize(head + shortDay + ". " + date + " at noon."),
              en::normalize(head + day + " " + date + " at noon."))
        << head << shortDay << ". " << date;
  }
}

// A number's unit in an equation is said as a measure says it ("A4 = 440 Hz", "m = 1 kg"); a letter
// alone after a number stays a variable, and so does "in".
TEST(EnglishSpans, UnitsInAnEquation) {
  testing::ExactTally tally("en", en::normalize);
  testing::CasePicker pick{2329};
  const std::vector<std::tuple<std::string, std::string, std::string>> units = {{"Hz", "hertz", "hertz"},
                                                                                {"kg", "kilogram", "kilograms"},
                                                                                {"km", "kilometer", "kilometers"},
                                                                                {"mA", "milliampere", "milliamperes"},
                                                                                {"ms", "millisecond", "milliseconds"},
                                                                                {"kHz", "kilohertz", "kilohertz"}};
  for (int i = 0; i < 24; ++i) {
    const auto& [key, one, many] = units[static_cast<size_t>(i) % units.size()];
    const int value = i % 8 == 0 ? 1 : pick(2, 999);
    const std::string side = i % 2 ? "f" : "A4";
    tally.check("unit", "Tuned to " + side + " = " + std::to_string(value) + " " + key + " today.",
                "Tuned to " + (i % 2 ? side : std::string("A four")) + " equals " + words(value) + " " +
                    (value == 1 ? one : many) + " today.");
  }
  tally.check("variable", "x = 5 y", "x equals five y");
  tally.check("variable", "x = 5 in", "x equals five in");
}

// Two numbers over a hyphen are a span, "to", where the words beside them say so: after an age or
// a plural noun (in any case, at the end or before more words) when they rise, before "times", and
// hours of a weekday either way round. Beside them the pairs that stay as written: falling after a
// noun, after a word of games or a verb, after words that begin like a weekday or an age, hours
// past twelve, codes of two groups of four.
TEST(EnglishSpans, HyphenRangesByTheWordsBeside) {
  testing::ExactTally tally("en", en::normalize);
  testing::CasePicker pick{1919};
  const std::vector<std::string> cues = {"aged",  "ages",     "Ages",  "age",      "AGED",  "pages", "Rooms", "sizes",
                                         "pumps", "children", "lanes", "Chapters", "seats", "size",  "Size"};
  const std::vector<std::pair<std::string, std::string>> ends = {{".", "."}, {"", ""}, {", then we stop.", ", then we stop."},
                                                                 {" and more.", " and more."}};
  const std::vector<std::pair<std::string, std::string>> days = {
      {"Sat", "Saturday"}, {"Sun.", "Sunday"}, {"Mon", "Monday"}, {"Saturday", "Saturday"}, {"Sundays", "Sundays"},
      {"Mon-Fri", "Monday to Friday"}, {"Tue\u2013Thu", "Tuesday to Thursday"}};
  const auto from = [&](const auto& list) { return list[static_cast<size_t>(pick(0, static_cast<int>(list.size()) - 1))]; };
  for (int i = 0; i < 40; ++i) {
    const int a = pick(1, 120), b = pick(a + 1, 999);
    const std::string pair = std::to_string(a) + "-" + std::to_string(b);
    const std::string to = withAnd(a) + " to " + withAnd(b);
    const auto& [end, endSaid] = from(ends);
    const std::string cue = from(cues);
    tally.check("cue", "For " + cue + " " + pair + end, "For " + cue + " " + to + endSaid);
    tally.check("times", "Do it " + pair + " times a day.", "Do it " + to + " times a day.");
    const int h1 = pick(1, 12), h2 = pick(1, 12);
    const auto& [day, daySaid] = from(days);
    tally.check("hours", "Open " + day + " " + std::to_string(h1) + "-" + std::to_string(h2) + end,
                "Open " + daySaid + " " + words(h1) + " to " + words(h2) + endSaid);
    // What stays: a falling pair after a noun, games and verbs, look-alike words, no hours.
    const int high = i % 2 ? pick(2, 9) : pick(100, 999), low = i % 2 ? pick(1, high - 1) : pick(10, 99);
    tally.check("stays", "For rooms " + std::to_string(high) + "-" + std::to_string(low) + ".",
                "For rooms " + withAnd(high) + " - " + withAnd(low) + ".");
    const std::string small = std::to_string(h1) + "-" + std::to_string(h1 + pick(1, 9));
    const std::string smallSaid = words(h1) + " - " + words(std::stoi(small.substr(small.find('-') + 1)));
    for (const char* before : {"The sets", "It was", "Agent", "Satin", "Sunny", "Monster", "sat", "Agenda", "This"}) {
      tally.check("stays", std::string(before) + " " + small + ".", std::string(before) + " " + smallSaid + ".");
    }
    const int past = pick(13, 23);
    tally.check("stays", "Open Fri " + std::to_string(h1) + "-" + std::to_string(past) + ".",
                "Open Fri " + words(h1) + " - " + words(past) + ".");
    // To a time of the clock after a weekday: its day half or its minutes, as without the weekday.
    const auto& [half, halfSaid] = from(std::vector<std::pair<std::string, std::string>>{
        {"am", "AM"}, {"pm", "PM"}, {"PM", "PM"}, {"a.m.", "AM"}, {"p.m.", "PM"}});
    tally.check("clock", "Open " + day + " " + std::to_string(h1) + "-" + std::to_string(h2) + " " + half + " daily.",
                "Open " + daySaid + " " + words(h1) + " to " + words(h2) + " " + halfSaid + " daily.");
    const int minutes = 15 * pick(1, 3);
    tally.check("clock", "Open " + day + " " + std::to_string(h1) + ":" + std::to_string(minutes) + "-" + std::to_string(h2) + ":00.",
                "Open " + daySaid + " " + words(h1) + " " + words(minutes) + " to " + words(h2) + " o'clock.");
  }
  for (const auto& [written, spoken] : std::vector<std::pair<std::string, std::string>>{
           {"Bowling every Saturday 9 pm-midnight.", "Bowling every Saturday nine PM to midnight."},
           {"Open noon-3 pm daily.", "Open noon to three PM daily."},
           {"The label says 5576-8821.", "The label says five five seven six eight eight two one."},
           {"We won 3-2 today.", "We won three to two today."}}) {
    tally.check("stays", written, spoken);
  }
}

// A first time written with a dot ("7.30-8.45am", "9.15-10am", "2.00-3.30pm") takes the second
// one's day half, its minutes said as a clock's; a decimal span with no day half stays decimals.
TEST(EnglishSpans, DottedTimeBeforeATimeWithItsHalf) {
  testing::ExactTally tally("en", en::normalize);
  testing::CasePicker pick{730};
  const std::vector<std::pair<std::string, std::string>> halves = {
      {"am", "AM"}, {"pm", "PM"}, {" am", "AM"}, {" p.m.", "PM"}};
  const auto minutesSaid = [](int m) { return m == 0 ? std::string() : m < 10 ? " oh " + words(m) : " " + words(m); };
  for (int i = 0; i < 24; ++i) {
    const int h1 = pick(1, 11), h2 = pick(h1 + 1, 12),
              m1 = std::vector<int>{0, 5, 15, 30, 45}[static_cast<size_t>(i) % 5];
    const int m2 = i % 3 ? 15 * pick(1, 3) : 0;
    const auto& [half, halfSaid] = halves[static_cast<size_t>(i) % halves.size()];
    const std::string first = std::to_string(h1) + "." + (m1 < 10 ? "0" : "") + std::to_string(m1);
    const std::string second = std::to_string(h2) + (m2 ? ":" + std::to_string(m2) : "");
    tally.check("dotted", "Breakfast club " + first + (i % 2 ? "-" : "\u2013") + second + half + ", then school.",
                "Breakfast club " + words(h1) + minutesSaid(m1) + " to " + words(h2) + minutesSaid(m2) + " " +
                    halfSaid + ", then school.");
  }
  tally.check("stays", "Pages 1.5-2.5 are missing.", "Pages one point five to two point five are missing.");
  tally.check("stays", "The score was 7.5-8.5 out of ten.",
              "The score was seven point five to eight point five out of ten.");
}

// "open 10-4", "Hours: 9-5", "8-6 daily": hours of opening are a span whichever way they run;
// scores and codes beside other words stay as they were.
TEST(EnglishSpans, OpeningHoursEitherWay) {
  testing::ExactTally tally("en", en::normalize);
  testing::CasePicker pick{1027};
  const std::vector<std::string> cues = {
      "open", "Open", "opens", "OPEN", "Hours:", "hours", "closed", "Closes", "hrs", "Daily"};
  const std::vector<std::pair<std::string, std::string>> ends = {{" on Dec 27.", " on december twenty seventh."},
                                                                 {".", "."},
                                                                 {"", ""},
                                                                 {" Mon-Fri.", " Monday to Friday."},
                                                                 {", then we stop.", ", then we stop."}};
  for (int i = 0; i < 30; ++i) {
    const int a = pick(1, 12), b = pick(1, 12);
    const std::string pair = std::to_string(a) + "-" + std::to_string(b);
    const std::string said = words(a) + " to " + words(b);
    const std::string& cue = cues[static_cast<size_t>(i) % cues.size()];
    const auto& [end, endSaid] = ends[static_cast<size_t>(pick(0, static_cast<int>(ends.size()) - 1))];
    tally.check("after a cue", "We are " + cue + " " + pair + end, "We are " + cue + " " + said + endSaid);
    tally.check("before daily", "Staffed " + pair + " daily.", "Staffed " + said + " daily.");
    const int high = pick(2, 9), low = pick(1, high - 1);
    tally.check("score", "We won " + std::to_string(high) + "-" + std::to_string(low) + " today.",
                "We won " + words(high) + " to " + words(low) + " today.");
    tally.check("no cue", "Agent " + std::to_string(high) + "-" + std::to_string(low) + ".",
                "Agent " + words(high) + " - " + words(low) + ".");
  }
  tally.check("code", "Call 555-1234 from 9.", "Call five five five, one two three four from nine.");
}

// A span of times before a weekday written short stays a span ("to"), whichever forms its ends take,
// and a single time before one is read with it as before.
TEST(EnglishSpans, TimeSpanBeforeAShortWeekday) {
  testing::ExactTally tally("en", en::normalize);
  testing::CasePicker pick{2811};
  const std::vector<std::pair<std::string, std::string>> days = {
      {"Sun", "Sunday"}, {"Sat", "Saturday"}, {"Mon", "Monday"}, {"Fri", "Friday"}, {"Thurs", "Thursday"}};
  const std::vector<std::pair<std::string, std::string>> ends = {
      {".", "."}, {"", ""}, {", closed Sun.", ", closed Sun."}, {" and Sat.", " and Saturday."}};
  for (int i = 0; i < 30; ++i) {
    const int a = pick(1, 11), b = pick(1, 12), m = pick(1, 5) * 10 - 10;
    const auto& [day, daySaid] = days[static_cast<size_t>(i) % days.size()];
    const auto& [end, endSaid] = ends[static_cast<size_t>(pick(0, 3))];
    const std::string start = std::to_string(a) + (m ? ":" + two(m) : "") + "am";
    const std::string startSaid = words(a) + (m ? " " + words(m) : "") + " AM";
    const std::string dash = i % 2 ? "\u2013" : "-";
    tally.check(
        "clock to clock", "Hours: 9am\u20135pm Mon\u2013Fri, " + start + dash + std::to_string(b) + "pm " + day + end,
        "Hours: nine AM to five PM Monday to Friday, " + startSaid + " to " + words(b) + " PM " + daySaid + endSaid);
    tally.check("hour to clock", "Open " + std::to_string(a) + dash + std::to_string(a + 1) + "pm " + day + end,
                "Open " + words(a) + " to " + words(a + 1) + " PM " + daySaid + endSaid);
    tally.check("one time", "From " + start + " " + day + " on.", "From " + startSaid + " " + daySaid + " on.");
  }
}

// A day of a month said as an ordinal: "first", "twenty second", "thirtieth".
std::string dayOrdinal(int day) {
  std::string said = words(day);
  const size_t at = said.rfind(' ') == std::string::npos ? 0 : said.rfind(' ') + 1;
  const std::string last = said.substr(at);
  const std::vector<std::pair<std::string, std::string>> odd = {
      {"one", "first"},  {"two", "second"},     {"three", "third"},      {"five", "fifth"},      {"eight", "eighth"},
      {"nine", "ninth"}, {"twelve", "twelfth"}, {"twenty", "twentieth"}, {"thirty", "thirtieth"}};
  for (const auto& [cardinal, ordinal] : odd) {
    if (last == cardinal) return said.substr(0, at) + ordinal;
  }
  return said + "th";
}

// A weekday written whole before a date is read with it, the month kept with its day, wherever the
// sentence goes on; a match's sets in a row are said as players say them, page spans stay spans.
TEST(EnglishSpans, WholeWeekdayBeforeADateAndSetsOfAMatch) {
  testing::ExactTally tally("en", en::normalize);
  testing::CasePicker pick{2812};
  const std::vector<std::string> weekdays = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                             "Friday", "Saturday", "Sunday"};
  const std::vector<std::pair<std::string, std::string>> months = {
      {"June", "june"}, {"March", "march"}, {"November", "november"}};
  const std::vector<std::pair<std::string, std::string>> ends = {
      {", 8-10am.", ", eight to ten AM."}, {".", "."}, {" 2025.", " twenty twenty five."}, {", we go.", ", we go."}};
  for (int i = 0; i < 28; ++i) {
    const int day = pick(1, 28);
    const std::string suffix = day % 10 == 1 && day != 11   ? "st"
                               : day % 10 == 2 && day != 12 ? "nd"
                               : day % 10 == 3 && day != 13 ? "rd"
                                                            : "th";
    const std::string& weekday = weekdays[static_cast<size_t>(i) % weekdays.size()];
    const auto& [month, monthSaid] = months[static_cast<size_t>(i) % months.size()];
    const auto& [end, endSaid] = ends[static_cast<size_t>(pick(0, 3))];
    tally.check("weekday", "Fitters arrive " + weekday + " " + std::to_string(day) + suffix + " " + month + end,
                "Fitters arrive " + weekday + " the " + dayOrdinal(day) + " of " + monthSaid + endSaid);
  }
  const auto games = [](int n) { return n == 0 ? std::string("love") : words(n); };
  for (int i = 0; i < 20; ++i) {
    const int a = pick(6, 7), b = pick(0, 5), c = pick(0, 4), d = pick(6, 7);
    const std::string dash = i % 2 ? "-" : "\u2013";
    tally.check("sets",
                "Harris beat Lee " + std::to_string(a) + dash + std::to_string(b) + ", " + std::to_string(c) + dash +
                    std::to_string(d) + " in an hour.",
                "Harris beat Lee " + games(a) + " " + games(b) + ", " + games(c) + " " + games(d) + " in an hour.");
  }
  tally.check("pages", "Read pages 3-5, 8-9.", "Read pages three to five, eight - nine.");
}

// After "between" the dash of a span is "and" (two numbers, two amounts, an hour to a time, two numbers
// before a unit or after a sign written once), wherever the sentence goes on; a span of two months' days over a dash is
// "to". Beside them the spans that keep "to" and the numbers whose dash stays.
TEST(EnglishSpans, BetweenSpansAndSpansOfDays) {
  testing::ExactTally tally("en", en::normalize);
  testing::CasePicker pick{2417};
  const std::vector<std::pair<std::string, std::string>> heads = {
      {"Delivered Thursdays between ", "Delivered Thursdays between "},
      {"Between ", "Between "},
      {"Ages between ", "Ages between "}};
  const std::vector<std::pair<std::string, std::string>> ends = {
      {".", "."}, {" guests, maybe more.", " guests, maybe more."}, {"", ""}, {"; then we close.", "; then we close."}};
  const std::vector<std::string> dashes = {"-", "\u2013", " - ", " \u2013 "};
  const std::vector<std::pair<std::string, std::string>> months = {
      {"Jan", "january"},    {"Feb", "february"}, {"Mar", "march"},    {"Apr", "april"},    {"Aug", "august"},
      {"Sept", "september"}, {"Oct", "october"},  {"Nov", "november"}, {"Dec", "december"}, {"June", "june"}};
  const std::vector<std::pair<std::string, std::string>> signs = {
      {"$", "dollars"}, {"\u00a3", "pounds"}, {"\u20ac", "euros"}};
  const std::vector<std::pair<std::string, std::string>> units = {
      {" kg", "kilograms"},  {"%", "percent"},  {"\u00b0C", "degrees Celsius"}, {" psi", "p s i"},
      {"mm", "millimeters"}, {" hrs", "hours"}, {" ml", "milliliters"},         {" ft", "feet"}};
  for (int i = 0; i < 32; ++i) {
    const auto& [head, headSaid] = heads[static_cast<size_t>(i) % heads.size()];
    const auto& [end, endSaid] = ends[static_cast<size_t>(i / 3) % ends.size()];
    const std::string& dash = dashes[static_cast<size_t>(i) % dashes.size()];
    const int a = pick(1, 120), b = pick(1, 999);
    tally.check("between", head + std::to_string(a) + dash + std::to_string(b) + end,
                headSaid + withAnd(a) + " and " + withAnd(b) + endSaid);
    const auto& [sign, name] = signs[static_cast<size_t>(i) % signs.size()];
    const int low = pick(2, 500), high = pick(low + 1, 999);
    tally.check("between", "It costs between " + sign + std::to_string(low) + dash + sign + std::to_string(high) + end,
                "It costs between " + withAnd(low) + " " + name + " and " + withAnd(high) + " " + name + endSaid);
    const int h1 = pick(1, 11), h2 = pick(h1 + 1, 12);
    tally.check("between", "Arrive between " + std::to_string(h1) + "-" + std::to_string(h2) + " pm on Sunday.",
                "Arrive between " + words(h1) + " and " + words(h2) + " PM on Sunday.");
    // A unit or a sign written once is both sides'.
    const auto& [unit, unitSaid] = units[static_cast<size_t>(i) % units.size()];
    tally.check("between measure", head + std::to_string(low) + dash + std::to_string(high) + unit + end,
                headSaid + withAnd(low) + " and " + withAnd(high) + " " + unitSaid + endSaid);
    tally.check("between amount", "It costs between " + sign + std::to_string(low) + dash + std::to_string(high) + end,
                "It costs between " + withAnd(low) + " and " + withAnd(high) + " " + name + endSaid);
    const auto& [m1, m1Said] = months[static_cast<size_t>(pick(0, 9))];
    const auto& [m2, m2Said] = months[static_cast<size_t>(pick(0, 9))];
    const int d1 = pick(1, 28), d2 = pick(1, 31);
    const std::string spanDash = dash == "-" ? " - " : dash;
    tally.check("days", "Closed " + m1 + " " + std::to_string(d1) + spanDash + m2 + " " + std::to_string(d2) + end,
                "Closed " + m1Said + " " + dayOrdinal(d1) + " to " + m2Said + " " + dayOrdinal(d2) + endSaid);
    tally.check(
        "days", "Runs " + std::to_string(d1) + " " + m1Said + spanDash + std::to_string(d2) + " " + m2Said + " only.",
        "Runs the " + dayOrdinal(d1) + " of " + m1Said + " to the " + dayOrdinal(d2) + " of " + m2Said + " only.");
    const int y = pick(2000, 2030);
    tally.check("days",
                "Valid " + m1 + " " + std::to_string(d1) + spanDash + m2 + " " + std::to_string(d2) + ", " +
                    std::to_string(y) + ".",
                "Valid " + m1Said + " " + dayOrdinal(d1) + " to " + m2Said + " " + dayOrdinal(d2) + ", " +
                    testing::english::year(y) + ".");
    // Without "between" a plain pair keeps its dash; with a unit or a sign the span is "to".
    const int falls = pick(10, 99), to = pick(2, 9);
    tally.check("stays", "They were " + std::to_string(falls) + "-" + std::to_string(to) + ".",
                "They were " + withAnd(falls) + " - " + words(to) + ".");
    tally.check("stays", "It takes " + std::to_string(h1) + "-" + std::to_string(h2) + " minutes.",
                "It takes " + words(h1) + " to " + words(h2) + " minutes.");
  }
  tally.check("stays", "Between 2019 and 2021, costs rose.",
              "Between twenty nineteen and twenty twenty one, costs rose.");
}

// A weekday, short (with its dot or not) or whole, before a day of the month with no month after
// it is "Friday the thirteenth", wherever it stands; with its month after it the date is read whole.
TEST(EnglishSpans, WeekdayBeforeADayOfTheMonth) {
  testing::ExactTally tally("en", en::normalize);
  testing::CasePicker pick{1313};
  const std::vector<std::pair<std::string, std::string>> days = {
      {"Mon", "Monday"},  {"Tues.", "Tuesday"}, {"Wed", "Wednesday"}, {"Thu", "Thursday"},  {"Thurs", "Thursday"},
      {"Fri.", "Friday"}, {"Sat", "Saturday"},  {"Sun", "Sunday"},    {"Friday", "Friday"}, {"Saturday", "Saturday"}};
  const std::vector<std::pair<std::string, std::string>> frames = {
      {"", " is fully booked."}, {"Meet on ", " at noon."}, {"Viewing: ", ", then the sale."}, {"We close ", "."}};
  const auto suffix = [](int d) {
    const int last = d >= 11 && d <= 13 ? 0 : d % 10;
    return std::string(last == 1 ? "st" : last == 2 ? "nd" : last == 3 ? "rd" : "th");
  };
  for (int i = 0; i < 30; ++i) {
    const auto& [written, said] = days[static_cast<size_t>(i) % days.size()];
    const auto& [before, after] = frames[static_cast<size_t>(i) % frames.size()];
    const int d = pick(1, 31);
    const std::string day = std::to_string(d) + suffix(d);
    tally.check("weekday", before + written + " " + day + after, before + said + " the " + dayOrdinal(d) + after);
    tally.check("with month", "Open " + written + " " + day + " March only.",
                "Open " + said + " the " + dayOrdinal(d) + " of march only.");
  }
  tally.check("stays", "She came 3rd on Friday.", "She came third on Friday.");
}

// Weekdays written short over slashes are weekdays, each said whole and the slashes kept: any two or
// more, with their dots, in capitals, one of them a span. Words over slashes stay words, "Sun"
// among them where no other weekday is, and so does a weekday written short alone.
TEST(EnglishSpans, ShortWeekdaysOverSlashes) {
  testing::ExactTally tally("en", en::normalize);
  testing::CasePicker pick{2626};
  const std::vector<std::pair<std::string, std::string>> days = {
      {"Mon", "Monday"},    {"Tue", "Tuesday"},    {"Tues", "Tuesday"}, {"Wed", "Wednesday"}, {"Thu", "Thursday"},
      {"Thur", "Thursday"}, {"Thurs", "Thursday"}, {"Fri", "Friday"},   {"Sat", "Saturday"},  {"Sun", "Sunday"}};
  const std::vector<std::pair<std::string, std::string>> frames = {
      {"Yoga is ", " at noon."}, {"", " only"}, {"Classes: ", ", then rest."}, {"We meet ", " in the hall."}};
  const auto upper = [](std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
  };
  for (int i = 0; i < 40; ++i) {
    const auto& [before, after] = frames[static_cast<size_t>(i) % frames.size()];
    const int style = i % 4;  // plain, each with its dot, in capitals, one a span
    const int count = pick(2, 4);
    std::string written, said;
    for (int k = 0; k < count; ++k) {
      const auto& [shortDay, day] = days[static_cast<size_t>(pick(0, static_cast<int>(days.size()) - 1))];
      written += (k ? "/" : "") + (style == 2 ? upper(shortDay) : shortDay) + (style == 1 ? "." : "");
      said += (k ? "/" : "") + day;
      if (style == 3 && k == 0) {
        const auto& [lastShort, lastDay] = days[static_cast<size_t>(pick(0, static_cast<int>(days.size()) - 1))];
        written += "-" + lastShort;
        said += " to " + lastDay;
      }
    }
    tally.check("chain", before + written + after, before + said + after);
  }
  tally.check("spaced", "Open Sat / Sun.", "Open Saturday / Sunday.");
  tally.check("spaced span", "Open Mon - Fri.", "Open Monday to Friday.");
  tally.check("span", "Open Mon-Fri.", "Open Monday to Friday.");
  tally.check("stays", "the sun/moon rises", "the sun slash moon rises");
  tally.check("stays", "He/she left.", "he slash she left.");
  tally.check("stays", "SAT/ACT scores", "SAT slash ACT scores");
  tally.check("stays", "See you Mon.", "See you Mon.");
}

// A weekday and its bare day before another weekday's date share its month: "Sat 14 & Sun 15 June".
// Without a month after them the days stay numbers.
TEST(EnglishSpans, TwoWeekdaysWithTheirDaysShareAMonth) {
  testing::ExactTally tally("en", en::normalize);
  testing::CasePicker pick{1415};
  const std::vector<std::pair<std::string, std::string>> days = {
      {"Mon", "Monday"},  {"Tues.", "Tuesday"}, {"Wed", "Wednesday"}, {"Thurs", "Thursday"},
      {"Fri.", "Friday"}, {"Sat", "Saturday"},  {"Sun", "Sunday"},    {"Saturday", "Saturday"}};
  const std::vector<std::string> months = {"January", "March", "June", "Oct", "Dec"};
  const std::vector<std::string> monthsSaid = {"january", "march", "june", "october", "december"};
  const std::vector<std::pair<std::string, std::string>> frames = {
      {"", ""}, {"Open ", " at noon."}, {"We play ", ", both days."}};
  for (int i = 0; i < 24; ++i) {
    const auto& [first, firstSaid] = days[static_cast<size_t>(i) % days.size()];
    const auto& [second, secondSaid] = days[static_cast<size_t>(pick(0, 6))];
    const size_t m = static_cast<size_t>(pick(0, static_cast<int>(months.size()) - 1));
    const auto& [before, after] = frames[static_cast<size_t>(i) % frames.size()];
    const int d = pick(1, 27);
    const std::string joint = i % 2 ? " & " : " and ";
    tally.check("shared month",
                before + first + " " + std::to_string(d) + joint + second + " " + std::to_string(d + 1) + " " +
                    months[m] + after,
                before + firstSaid + " the " + dayOrdinal(d) + " and " + secondSaid + " the " + dayOrdinal(d + 1) +
                    " of " + monthsSaid[m] + after);
  }
  tally.check("no month", "Sat 14 & Sun 15", "Sat fourteen and Sun fifteen");
  tally.check("no month", "Sat 14 players", "Sat fourteen players");
}

// A side, track or lap named by a letter (with a digit) or a number right before its span says
// minutes and seconds, the colon after the name or not, a minute's sign after the span unsaid.
// Beside them the same words keep the clock where the name does not stand right before the time
// (a verb of a timetable and "at" or "from" before it), and so do words that begin with them and
// letters past H.
TEST(EnglishSpans, SpanAfterANamedSideTrackOrLap) {
  testing::ExactTally tally("en", en::normalize);
  testing::CasePicker pick{2134};
  const std::vector<std::string> sides = {"Side", "side", "SIDE", "Track", "track", "Lap", "lap"};
  const std::vector<std::string> timetable = {"opens", "starts", "begins", "closes", "resumes", "started", "departs"};
  for (int i = 0; i < 60; ++i) {
    const std::string& side = sides[static_cast<size_t>(i) % sides.size()];
    const int m = pick(1, 23), s = pick(0, 59), n = pick(1, 99), letter = pick(0, 7), digit = pick(1, 9);
    const std::string span = std::to_string(m) + ":" + two(s);
    const std::string byLetter(1, static_cast<char>('A' + letter));
    const std::string colon = i % 2 ? ":" : "";
    tally.check("letter", side + " " + byLetter + colon + " " + span + ".", side + " " + byLetter + colon + " " + colloquial(m, s) + ".");
    tally.check("letter and digit", side + " " + byLetter + std::to_string(digit) + colon + " " + span,
                side + " " + byLetter + " " + words(digit) + colon + " " + colloquial(m, s));
    tally.check("number", side + " " + std::to_string(n) + colon + " " + span + ", then",
                side + " " + words(n) + colon + " " + colloquial(m, s) + ", then");
    tally.check("minute sign", side + " " + byLetter + ": " + span + " min", side + " " + byLetter + ": " + colloquial(m, s));
    // The sign's dot at the end of a sentence is its full stop.
    tally.check("minute sign", side + " " + byLetter + ": " + span + " min. Next",
                side + " " + byLetter + ": " + colloquial(m, s) + ". Next");
    tally.check("second of two", "Side A runs 21:34 and side " + byLetter + " " + span + ".",
                "Side A runs twenty one minutes thirty four seconds and side " + byLetter + " " + colloquial(m, s) + ".");
    const int h = pick(1, 23), hm = pick(1, 59);
    const std::string time = std::to_string(h) + ":" + two(hm);
    // A verb of a timetable before "at" or "from" sets a time of day after a lap or a track too;
    // without one a lap's span a few words on stays a span.
    const std::string verb = timetable[static_cast<size_t>(pick(0, static_cast<int>(timetable.size()) - 1))];
    const std::string at = i % 3 ? "at" : "from";
    tally.check("clock", side + " " + std::to_string(digit) + " " + verb + " " + at + " " + time + ".",
                side + " " + words(digit) + " " + verb + " " + at + " " + clock(h, hm) + ".");
    if (side[0] == 'L' || side[0] == 'l') {
      tally.check("span", side + " " + std::to_string(digit) + " was my best at " + span + ".",
                  side + " " + words(digit) + " was my best at " + colloquial(m, s) + ".");
      continue;
    }
    if (side[0] == 'T' || side[0] == 't') continue;
    tally.check("clock", "the B side closes at " + time, "the B side closes at " + clock(h, hm));
    for (const char* near : {"Sidekick", "sideline", "Trackers", "Laptop"}) {
      tally.check("clock", std::string(near) + ": " + time, std::string(near) + ": " + clock(h, hm));
      tally.check("clock", std::string(near) + " " + byLetter + ": " + time, std::string(near) + " " + byLetter + ": " + clock(h, hm));
    }
    const std::string pastH(1, "JKQZ"[i % 4]);
    tally.check("clock", side + " " + pastH + ": " + time, side + " " + pastH + ": " + clock(h, hm));
  }
}

// Minutes and seconds before a word naming what they lasted are a span, with a mark after or
// none; the same words after "at" and a clock's noun keep the clock.
TEST(EnglishSpans, SpanBeforeWhatItLasted) {
  testing::ExactTally tally("en", en::normalize);
  testing::CasePicker pick{2812};
  const std::vector<std::string> lasted = {"total time", "brew time", "run time", "lap time",
                                           "cook time",  "total",     "long",     "flat",
                                           "per lap",    "steep",     "elapsed",  "Total Time"};
  const std::vector<std::string> marks = {"", ".", ",", "!", ")"};
  for (int i = 0; i < 48; ++i) {
    const int m = pick(1, 9), s = pick(1, 59), h = pick(1, 12), hm = pick(10, 59);
    const std::string& word = lasted[static_cast<size_t>(i) % lasted.size()];
    const std::string& mark = marks[static_cast<size_t>(i) % marks.size()];
    const std::string open = mark == ")" ? "(" : "";
    const std::string ms = std::to_string(m) + ":" + two(s);
    tally.check("span", "At 94\u00b0C, " + open + ms + " " + word + mark + " then rest",
                "At ninety four degrees Celsius, " + open + colloquial(m, s) + " " + word + mark + " then rest");
    tally.check("span", ms + " " + word + " is fine", colloquial(m, s) + " " + word + " is fine");
    const std::string hh = std::to_string(h) + ":" + std::to_string(hm);
    tally.check("clock", "Meet at " + hh + " long before dawn.", "Meet at " + clock(h, hm) + " long before dawn.");
    tally.check("clock", "The " + hh + " meeting ran long.", "The " + clock(h, hm) + " meeting ran long.");
    tally.check("clock", "From " + hh + " to 4 total chaos.", "From " + clock(h, hm) + " to four total chaos.");
  }
}

// Months, short or whole, joined by an en dash or a hyphen are a span, "to" between them;
// hyphened words that are no months stay as written.
TEST(EnglishSpans, MonthToMonth) {
  testing::ExactTally tally("en", en::normalize);
  const std::vector<std::string> months = {"January", "February", "March",     "April",   "May",      "June",
                                           "July",    "August",   "September", "October", "November", "December"};
  const std::vector<std::pair<std::string, std::string>> frames = {
      {"Saturdays in ", ", off-peak."}, {"", " is busy."}, {"Open ", " only"}, {"(", ")"}};
  testing::CasePicker pick{401};
  for (int i = 0; i < 32; ++i) {
    const auto& from = months[static_cast<size_t>(pick(0, 11))];
    const auto& to = months[static_cast<size_t>(pick(0, 11))];
    const auto written = [&](const std::string& m, int form) {
      return form == 0 || m.size() <= 4 ? m : form == 1 ? m.substr(0, 3) : m == "September" ? "Sept" : m.substr(0, 3);
    };
    const auto& [before, after] = frames[static_cast<size_t>(i) % frames.size()];
    const std::string dash = i % 2 ? "\u2013" : "-";
    tally.check("months", before + written(from, i % 3) + dash + written(to, (i + 1) % 3) + after,
                before + from + " to " + to + after);
  }
  for (const auto& [written, spoken] : std::vector<std::pair<std::string, std::string>>{
           {"We stay at Mar-a-Lago.", "We stay at Mar-a-Lago."},
           {"The well-known fact.", "The well-known fact."},
           {"Mon\u2013Fri and Monday-Friday.", "Monday to Friday and Monday to Friday."}}) {
    tally.check("kept", written, spoken);
  }
}

}  // namespace english_spans_test
}  // namespace
}  // namespace normwright::grammar
