#pragma once

// Every way a span (a duration written like a clock time) is written, from one table, so that each
// language's test covers the same forms: a language supplies its clue words and how it says a span,
// this file supplies the written forms and the places they stand in.

#include <string>
#include <vector>

#include "normwright/grammar/tests/spelled_numbers.h"

namespace normwright::grammar::testing {

enum class SpanShape {
  MinSec,              // 3:45, 34:12
  HourMin,             // 7:30 (before an hour unit or after a word of hours worked)
  HourMinSec,          // 1:02:33, 00:04:12
  MinSecFraction,      // 1:42.6, 13:05,62
  HourMinSecFraction,  // 1:58:07,43
  Primes,              // 5'30, 52′14″
  Timecode,            // 00:12:34:10 (hours, minutes, seconds, frames)
};

struct SpanForm {
  SpanShape shape = SpanShape::MinSec;
  int hours = 0, minutes = 0, seconds = 0;
  std::string fraction;  // digits after the decimal mark
  int frames = -1;       // a timecode's frame field
  std::string written;
};

inline std::string twoDigits(int v) { return (v < 10 ? "0" : "") + std::to_string(v); }

// `perShape` forms of every shape, values drawn across their whole range (zero fields, leading
// zeros, the largest values a field takes); `decimalMark` is the language's ("." or ",").
inline std::vector<SpanForm> spanForms(CasePicker& pick, const std::string& decimalMark, int perShape = 6) {
  std::vector<SpanForm> out;
  for (int i = 0; i < perShape; ++i) {
    const bool edge = i == 0;
    {
      SpanForm f;
      f.shape = SpanShape::MinSec;
      f.minutes = edge ? 0 : pick(1, 59);
      f.seconds = i == 1 ? 0 : pick(1, 59);
      f.written = (i % 2 ? twoDigits(f.minutes) : std::to_string(f.minutes)) + ":" + twoDigits(f.seconds);
      out.push_back(f);
    }
    {
      SpanForm f;
      f.shape = SpanShape::HourMin;
      f.hours = edge ? 0 : pick(1, 12);
      f.minutes = i == 1 ? 0 : pick(1, 59);
      f.written = std::to_string(f.hours) + ":" + twoDigits(f.minutes);
      out.push_back(f);
    }
    {
      SpanForm f;
      f.shape = SpanShape::HourMinSec;
      f.hours = edge ? 0 : pick(1, 23);
      f.minutes = i == 2 ? 0 : pick(0, 59);
      f.seconds = i == 3 ? 0 : pick(1, 59);
      f.written = (i % 2 ? twoDigits(f.hours) : std::to_string(f.hours)) + ":" + twoDigits(f.minutes) + ":" +
                  twoDigits(f.seconds);
      out.push_back(f);
    }
    {
      SpanForm f;
      f.shape = SpanShape::MinSecFraction;
      f.minutes = edge ? 0 : pick(1, 59);
      f.seconds = pick(0, 59);
      f.fraction = std::to_string(pick(0, 9));
      if (i % 2) f.fraction += std::to_string(pick(0, 9));
      f.written = std::to_string(f.minutes) + ":" + twoDigits(f.seconds) + decimalMark + f.fraction;
      out.push_back(f);
    }
    {
      SpanForm f;
      f.shape = SpanShape::HourMinSecFraction;
      f.hours = pick(1, 9);
      f.minutes = pick(0, 59);
      f.seconds = pick(0, 59);
      f.fraction = twoDigits(pick(0, 99));
      f.written = std::to_string(f.hours) + ":" + twoDigits(f.minutes) + ":" + twoDigits(f.seconds) + decimalMark +
                  f.fraction;
      out.push_back(f);
    }
    {
      SpanForm f;
      f.shape = SpanShape::Primes;
      f.minutes = pick(1, 59);
      f.seconds = pick(0, 59);
      const char* marks[][2] = {{"'", ""}, {"′", "″"}, {"'", "\""}};
      const auto& m = marks[i % 3];
      f.written = std::to_string(f.minutes) + m[0] + twoDigits(f.seconds) + m[1];
      out.push_back(f);
    }
    {
      SpanForm f;
      f.shape = SpanShape::Timecode;
      f.hours = edge ? 0 : pick(0, 2);
      f.minutes = pick(0, 59);
      f.seconds = pick(0, 59);
      f.frames = i == 1 ? 0 : pick(1, 24);
      f.written = twoDigits(f.hours) + ":" + twoDigits(f.minutes) + ":" + twoDigits(f.seconds) + ":" +
                  twoDigits(f.frames);
      out.push_back(f);
    }
  }
  return out;
}

// Where a span stands beside its clue: the language's own words go in `before`/`after`; these wrap
// them so that every form is also met in brackets, before a comma and at a sentence's end.
struct SpanPlace {
  std::string open, close;  // written around the span
};

inline std::vector<SpanPlace> spanPlaces() {
  return {{"", "."}, {"", ","}, {"", " "}, {"(", ")"}, {"[", "]"}};
}

}  // namespace normwright::grammar::testing
