#include "normwright/grammar/path_search.h"

#include <gtest/gtest.h>

#include <random>

#include "normwright/grammar/core/builder.h"
#include "normwright/grammar/driver.h"
#include "normwright/grammar/grammar_set.h"
#include "normwright/grammar/tests/fst_fixture.h"

namespace normwright::grammar::engine {
namespace {
namespace path_search_test {

using testing::FixtureState;
using testing::fixture;
constexpr float kFinal = 0;
constexpr float kNo = std::numeric_limits<float>::infinity();
// Never reached: the whole text is one stretch, as the search always was.
constexpr SearchLimits kWhole{size_t{1} << 30};

// The output handed on in parts, joined; nothing when no part came. The receiver searches the
// same grammar meanwhile, as the driver verbalizes the tags it is given.
std::optional<std::string> inParts(const SearchGrammar& g, std::string_view text, const SearchLimits& limits) {
  std::string joined;
  const auto take = [&](std::string_view part) {
    joined += part;
    cheapestOutput(g, text.substr(0, 8), {1});
  };
  if (!cheapestOutputInParts(g, text, take, limits)) return std::nullopt;
  return joined;
}

// A search cut into stretches (each searched again for its way back) keeps the whole search's
// tie rules: equal relaxations keep the first way in, equal totals the lowest final state; so
// does its output handed on in parts, kept from the way back or searched for once more.
TEST(PathSearch, StretchesKeepTheTieRules) {
  struct Case {
    const char* what;
    std::vector<FixtureState> states;
    std::string text;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"equal totals: the lowest final state",
       {{kNo, {{'a', 'x', 0, 1}, {'a', 'y', 0, 2}}}, {kFinal, {{'a', 'x', 0, 1}}}, {kFinal, {{'a', 'y', 0, 2}}}},
       "aaaaaaa",
       "xxxxxxx"},
      {"equal ways into a state: the first",
       {{kNo, {{'a', 'x', 0, 1}, {'a', 'y', 0, 2}}},
        {kNo, {{'a', 'p', 0, 3}}},
        {kNo, {{'a', 'q', 0, 3}}},
        {kFinal, {{'a', 'r', 0, 3}}}},
       "aaaaaa",
       "xprrrr"},
      {"a cheaper way found late, over empty input",
       {{kNo, {{'a', 'x', 1, 1}, {'a', 'y', 0, 2}}},
        {kFinal, {{'a', 'x', 0, 1}}},
        {kNo, {{0, 'e', 0, 3}}},
        {kNo, {{0, 'f', -2, 1}}}},
       "aaaa",
       "yefxxx"},
  };
  for (const auto& c : cases) {
    const Transducer g = fixture(0, c.states);
    EXPECT_EQ(cheapestOutput(g, c.text, kWhole), c.expected) << c.what;
    for (const size_t history : {1, 2, 3, 5}) {
      EXPECT_EQ(cheapestOutput(g, c.text, {history}), c.expected) << c.what << " history " << history;
      for (const size_t kept : {0, 1, 3, 100}) {
        EXPECT_EQ(inParts(g, c.text, {history, kept}), c.expected) << c.what << " history " << history << " kept " << kept;
      }
    }
  }
}

// The search fed in pieces of every size gives what one search of the whole text gives, and only
// gives out early what no later byte can change.
std::optional<std::string> fedInPieces(const SearchGrammar& g, std::string_view text, size_t piece,
                                       std::string* early = nullptr) {
  StreamingSearch search(g);
  std::string out;
  for (size_t at = 0; at < text.size(); at += piece) {
    // What came out before the last piece was read.
    if (early != nullptr && at + piece >= text.size()) *early = out;
    if (!search.feed(text.substr(at, piece), out)) return std::nullopt;
  }
  const auto rest = search.finish();
  if (!rest) return std::nullopt;
  return out + *rest;
}

TEST(StreamingSearch, PiecesGiveTheWholeSearchsOutput) {
  struct Case {
    const char* what;
    std::vector<FixtureState> states;
    std::string text;
    std::string expected;  // empty: no path
    const char* early;     // given out before the last byte when fed byte by byte, if fixed
  };
  const std::vector<Case> cases = {
      {"equal totals: the lowest final state",
       {{kNo, {{'a', 'x', 0, 1}, {'a', 'y', 0, 2}}}, {kFinal, {{'a', 'x', 0, 1}}}, {kFinal, {{'a', 'y', 0, 2}}}},
       "aaaaaaa", "xxxxxxx", ""},
      {"equal ways into a state: the first",
       {{kNo, {{'a', 'x', 0, 1}, {'a', 'y', 0, 2}}},
        {kNo, {{'a', 'p', 0, 3}}},
        {kNo, {{'a', 'q', 0, 3}}},
        {kFinal, {{'a', 'r', 0, 3}}}},
       "aaaaaa", "xprrrr", "xprrr"},
      {"a cheaper way found late, over empty input",
       {{kNo, {{'a', 'x', 1, 1}, {'a', 'y', 0, 2}}},
        {kFinal, {{'a', 'x', 0, 1}}},
        {kNo, {{0, 'e', 0, 3}}},
        {kNo, {{0, 'f', -2, 1}}}},
       "aaaa", "yefxxx", nullptr},
      // The last byte picks the reading of all before it: nothing may come out early.
      {"decided at the end",
       {{kNo, {{'a', 'x', 0, 1}, {'a', 'y', 1, 2}}},
        {kNo, {{'a', 'x', 0, 1}, {'b', 'B', 0, 3}}},
        {kNo, {{'a', 'y', 0, 2}, {'c', 'C', 0, 3}}},
        {kFinal, {}}},
       "aaaaac", "yyyyyC", ""},
      {"a path that dies at the last byte",
       {{kNo, {{'a', 'x', 0, 1}}}, {kFinal, {{'a', 'x', 0, 1}}}}, "aaab", "", nullptr},
  };
  for (const auto& c : cases) {
    const Transducer g = fixture(0, c.states);
    const auto whole = cheapestOutput(g, c.text, kWhole);
    EXPECT_EQ(whole.value_or(""), c.expected) << c.what;
    for (const size_t piece : {1, 2, 3, 100}) {
      std::string early;
      EXPECT_EQ(fedInPieces(g, c.text, piece, &early), whole) << c.what << " pieces of " << piece;
      if (!whole) continue;
      EXPECT_EQ(whole->rfind(early, 0), 0u) << c.what << ": gave out " << early;
      if (piece == 1 && c.early != nullptr) {
        EXPECT_EQ(early, c.early) << c.what;
      }
    }
  }
  // An empty text: the output of the cheapest path that reads nothing.
  const Transducer g = fixture(0, {{kNo, {{0, 'e', 0, 1}}}, {kFinal, {}}});
  EXPECT_EQ(fedInPieces(g, "", 1), cheapestOutput(g, "", kWhole));
}

// Pieces of the texts the built-in grammars read: figures, units, marks, words of each script.
const std::vector<std::string> kPieces = {
    "1",  "2",   "3",   "0",  "7",   "12",  "2024", "5.50", "3,5", " ",  " ",  "  ", "\n", "$",  "€",
    "£",  "%",   "kg",  "km", "+",   "-",   "=",    "/",    ":",   ".",  ",",  "!",  "?",  "'",  "\"",
    "``", "(",   ")",   "a",  "Jan", "pm",  "Mr.",  "年",   "月",  "日", "个", "元", "。", "，", "円",
    "é",  "ñ",   "ß",   "म",  "है",  "२",   "१",    "@",    "com", "#",  "&",  "1st", "½", "°C", "…"};

// The built-in grammars give the same output in stretches as in one piece, on runs with and
// without white space and on the verbalizer candidates of what the classifiers write.
TEST(PathSearch, StretchesGiveTheWholeSearchsOutputOnTheBuiltInGrammars) {
  std::mt19937 random(11);
  for (const char* code : {"en", "zh", "ja", "fr", "es", "de", "hi"}) {
    const LanguageGrammars& grammars = *grammarsFor(code);
    std::vector<std::string> texts;
    for (int i = 0; i < 60; ++i) {
      std::string text;
      for (int n = 1 + static_cast<int>(random() % 24); n > 0; --n) text += kPieces[random() % kPieces.size()];
      texts.push_back(text);
    }
    std::string run;
    while (run.size() < 3000) run += "12+3=4kg/5%(7.5km)-$20,";
    texts.push_back(run);
    int read = 0;
    for (const auto& text : texts) {
      const auto whole = cheapestOutput(grammars.classify().get(), text, kWhole);
      EXPECT_EQ(cheapestOutput(grammars.classify().get(), text, {400}), whole) << code << " " << text;
      // An output that is empty is no output when handed on in parts, as the engine reads it.
      const auto nonEmpty = whole && !whole->empty() ? whole : std::nullopt;
      EXPECT_EQ(inParts(grammars.classify().get(), text, {400, 0}), nonEmpty) << code << " " << text;
      if (!whole) continue;
      ++read;
      for (const auto& token : driver::TagParser(*whole).parse()) {
        for (const auto& candidate : driver::permute({token})) {
          EXPECT_EQ(cheapestOutput(grammars.verbalize().get(), candidate, {40}),
                    cheapestOutput(grammars.verbalize().get(), candidate, kWhole))
              << code << " " << candidate;
        }
      }
    }
    EXPECT_GT(read, 30) << code;
    // Post-processors and classifiers fed byte by byte and in odd pieces.
    std::string joined;
    for (const auto& text : texts) joined += text + " - ";
    for (const SearchGrammar* g : {grammars.post() ? &grammars.post()->get() : nullptr, &grammars.classify().get()}) {
      if (g == nullptr) continue;
      const std::string_view sample = std::string_view(joined).substr(0, g == &grammars.classify().get() ? 600 : joined.size());
      const auto whole = cheapestOutput(*g, sample, kWhole);
      EXPECT_EQ(fedInPieces(*g, sample, 1), whole) << code;
      EXPECT_EQ(fedInPieces(*g, sample, 37), whole) << code;
    }
  }
}

// A cycle over empty input that lowers the cost at each round leaves the cost unbounded: no
// output, wherever the search is cut into stretches, even with a cheaper way beside it.
TEST(PathSearch, CycleOfNegativeWeightOverEmptyInputReadsNothing) {
  const Transducer g = fixture(0, {{kNo, {{'a', 'x', 0, 1}, {'a', 'w', -9, 3}}},
                                   {kFinal, {{0, 'y', -1, 2}, {'a', 'x', 0, 1}}},
                                   {kNo, {{0, 'z', 0, 1}}},
                                   {kFinal, {{'a', 'w', 0, 3}}}});
  for (const std::string text : {"a", "aaaa"}) {
    for (const SearchLimits& limits : {kWhole, SearchLimits{1}, SearchLimits{2}}) {
      EXPECT_EQ(cheapestOutput(g, text, limits), std::nullopt) << text << " history " << limits.history;
      EXPECT_EQ(inParts(g, text, limits), std::nullopt) << text << " history " << limits.history;
    }
  }
}

// The output of a text's first bytes, read on the way through the whole text, is that of a
// search of those bytes alone, wherever the cut falls (inside a character too) and whether or not
// the search reaches it in its first stretch.
TEST(PathSearch, PrefixReadOnTheWayIsThePrefixsOwnOutput) {
  const auto check = [](const SearchGrammar& g, std::string_view text, const std::string& what) {
    for (size_t cut = 0; cut <= text.size() + 1; ++cut) {
      for (const SearchLimits& limits : {kWhole, SearchLimits{1}, SearchLimits{40}}) {
        const auto [prefix, whole] = cheapestOutputsOfPrefixAndWhole(g, text, cut, limits);
        EXPECT_EQ(prefix, cheapestOutput(g, text.substr(0, cut), limits)) << what << " cut " << cut;
        EXPECT_EQ(whole, cheapestOutput(g, text, limits)) << what << " cut " << cut;
      }
    }
  };
  // A cheaper way found late over empty input, and a text that stops being read.
  const Transducer late = fixture(0, {{kNo, {{'a', 'x', 1, 1}, {'a', 'y', 0, 2}}},
                                      {kFinal, {{'a', 'x', 0, 1}}},
                                      {kNo, {{0, 'e', 0, 3}}},
                                      {kNo, {{0, 'f', -2, 1}}}});
  check(late, "aaaa", "late way");
  check(late, "aabaa", "unread byte");
  std::mt19937 random(5);
  for (const char* code : {"en", "zh", "ja", "fr", "es", "de", "hi"}) {
    const SearchGrammar& g = grammarsFor(code)->classify().get();
    for (int i = 0; i < 3; ++i) {
      std::string text;
      for (int n = 2 + static_cast<int>(random() % 6); n > 0; --n) {
        text += kPieces[random() % kPieces.size()];
        text += random() % 2 == 0 ? " " : "";
      }
      check(g, text, std::string(code) + " " + text);
    }
  }
}

}  // namespace path_search_test
}  // namespace
}  // namespace normwright::grammar::engine
