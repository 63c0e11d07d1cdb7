#pragma once

#include <string>

#include "sonveil/tts/frontend/testing/scratch_dir.h"
#include "sonveil/tts/luxtts/luxtts_g2p.h"
#include "sonveil/tts/luxtts/testing/luxtts_fixtures.h"

namespace sonveil::testing {

// The small lexicon of the word-rule and pipeline tests: every expectation is written in them.
// "that" carries every variant (marked F, V, P, S, R); "far" and "got" show the two vowel
// adjustments of the unstressed form.
inline constexpr const char* kWordsTsv =
    "cat\tk\u02C8\u00E6t\n"
    "dog\td\u02C8\u0254\u0261\n"
    "bus\tb\u02C8\u028Cs\n"
    "phone\tf\u02C8o\u028An\n"
    "read\t\u0279\u02C8\u025Bd\n"
    "will\tw\u026Al\n"
    "not\tn\u02C8\u0251\u02D0t\n"
    "you\tj\u02C8u\u02D0\n"
    "have\th\u02C8\u00E6v\n"
    "the\t\u00F0\u0259\n"
    "a\t\u0259\n"
    "and\t\u0259nd\n"
    "hello\th\u0259l\u02C8o\u028A\t\t\t\th\u0259l\u02C8o\u028A\u0294\n"
    "world\tw\u02C8\u025C\u02D0ld\n"
    "yes\tj\u02C8\u025Bs\n"
    "no\tn\u02C8o\u028A\n"
    "wait\tw\u02C8e\u026At\n"
    "what\tw\u02C8\u028Ct\n"
    "rock\t\u0279\u02C8\u0251\u02D0k\n"
    "roll\t\u0279\u02C8o\u028Al\n"
    "example\t\u025B\u0261z\u02C8\u00E6mp\u0259l\n"
    "com\tk\u02C8\u0251\u02D0m\n"
    "well\tw\u02C8\u025Bl\n"
    "known\tn\u02C8o\u028An\n"
    "hot-dog\th\u02C8\u0251\u02D0td\u02CC\u0254\u0261\n"
    "USA\tju\u02D0\u025Bs\u02C8e\u026A\n"
    "that\t\u00F0\u02C8\u00E6t\t\u00F0\u02C8\u00E6tF\t\u00F0\u0259t\t\u00F0\u02C8\u00E6tV\t\u00F0\u02C8\u00E6tP\t"
    "\u00F0\u02C8\u00E6tS\t\u00F0\u02C8\u00E6tR\n"
    "far\tf\u02C8\u0251\u02D0\t\tf\u0251\u02D0\tf\u02C8\u0251\u02D0\u0279\n"
    "got\t\u0261\u02C8\u0251\u02D0t\t\t\u0261\u0251t\t\u0261\u02C8\u0251\u02D0\u027E\n";

inline std::string wordsAux(const std::string& allcaps = "") {
  return R"({
    "phrases": {"hello world": {"final": "h\u0259l\u02CCo\u028Aw\u02C8\u025C\u02D0ld"}},
    "homographs": {"read": {"verb": "\u0279\u02C8i\u02D0d", "past": "\u0279\u02C8\u025Bd", "noun": "\u0279\u02C8i\u02D0dN"}},
    "flag_set": {"verbf": ["will"], "verbextend": ["not"], "pastf": ["have"], "nounf": ["the"],
                 "pause": ["and"], "allcaps": [)" +
         allcaps + R"(]},
    "letters": {"i": "a\u026A", "n": "\u025Bn", "a": "e\u026A", "s": "\u025Bs", "u": "ju\u02D0"}
  })";
}

inline const LuxTtsG2p& wordsG2p() {
  static const LuxTtsG2p g2p = [] {
    ScratchDir dir;
    return makeG2p(dir.path(), kWordsTsv, wordsAux());
  }();
  return g2p;
}

}  // namespace sonveil::testing
