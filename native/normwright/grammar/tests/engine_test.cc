#include "normwright/grammar/engine.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>

#include "normwright/grammar/core/builder.h"
#include "normwright/grammar/grammar_set.h"
#include "normwright/grammar/tests/fst_fixture.h"

namespace normwright::grammar {
namespace {
namespace engine_test {

using testing::FixtureState;
using testing::fixture;
constexpr float kFinal = 0;
constexpr float kNo = std::numeric_limits<float>::infinity();  // not final

struct ApplyCase {
  const char* what;
  std::vector<FixtureState> states;
  std::string text;
  std::optional<std::string> expected;
};

// Whole calls: composition, trimming, epsilon removal and the search together.
TEST(EngineApply, GrammarCases) {
  const std::vector<ApplyCase> cases = {
      {"empty text takes the cheapest path reading nothing",
       {{kNo, {{0, 'x', 1, 1}, {0, 'y', 0.5f, 2}}}, {kFinal, {}}, {kFinal, {}}},
       "",
       "y"},
      {"empty text whose cheapest path writes nothing",
       {{kFinal, {{0, 'x', 1, 1}}}, {kFinal, {}}},
       "",
       std::nullopt},
      {"a path writing only empty labels gives nothing, not an empty string",
       {{kNo, {{'a', 0, 0, 1}}}, {kFinal, {}}},
       "a",
       std::nullopt},
      {"negative weights",
       {{kNo, {{'a', 'x', 2, 1}, {'a', 'y', -5, 2}}},
        {kFinal, {}},
        {kNo, {{0, 'z', 1, 3}}},
        {kFinal, {}}},
       "a",
       "yz"},
      {"epsilon-input cycle of weight zero: one accepting path",
       {{kNo, {{'a', 'x', 0, 1}}}, {kFinal, {{0, 'y', 0, 2}}}, {kNo, {{0, 'z', 0, 1}}}},
       "a",
       "x"},
      {"epsilon-input cycle of positive weight is not taken",
       {{kNo, {{'a', 'x', 0, 1}}}, {kFinal, {{0, 'y', 1, 1}}}},
       "a",
       "x"},
      {"invalid UTF-8 output becomes U+FFFD",
       {{kNo, {{'a', 'o', 0, 1}}}, {kNo, {{0, 0xFF, 0, 2}}}, {kNo, {{0, 'k', 0, 3}}}, {kFinal, {}}},
       "a",
       "o\xEF\xBF\xBDk"},
      {"a run of inserting states read from its start",
       {{kNo, {{'a', 'x', 0, 1}, {'b', 'w', 0, 2}}}, {kNo, {{0, 'y', 1, 2}}}, {kNo, {{0, 'z', 1, 3}}}, {kFinal, {}}},
       "a",
       "xyz"},
      {"a run of inserting states entered in its middle",
       {{kNo, {{'a', 'x', 0, 1}, {'b', 'w', 0, 2}}}, {kNo, {{0, 'y', 1, 2}}}, {kNo, {{0, 'z', 1, 3}}}, {kFinal, {}}},
       "b",
       "wz"},
      {"a run of inserting states ending in a final state that goes on",
       {{kNo, {{'a', 'x', 0, 1}}}, {kNo, {{0, 'y', 0, 2}}}, {kFinal, {{0, 'z', 5, 3}}}, {kFinal, {}}},
       "a",
       "xy"},
      {"text the grammar does not accept",
       {{kNo, {{'a', 'x', 0, 1}}}, {kFinal, {}}},
       "ab",
       std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(engine::apply(fixture(0, c.states), c.text), c.expected) << c.what;
  }
}

TEST(EngineApply, MultiByteTextThroughBuiltGrammar) {
  using namespace builder;
  const Transducer g = finish(optimize(star(cross("é", "e") | cross("ß", "ss") | byteRange('a', 'z'))));
  EXPECT_EQ(engine::apply(g, "straße café"), std::nullopt);  // no path for the space
  EXPECT_EQ(engine::apply(g, "straßecafé"), "strassecafe");
}

struct SearchCase {
  const char* what;
  Lattice lattice;
  std::optional<std::string> expected;
};

// The search's own tie rules, on lattices fixed state by state.
TEST(EngineBestOutput, TieRules) {
  const std::vector<SearchCase> cases = {
      // Totals tie at 1; the lower-numbered final state wins although its distance is larger.
      {"equal totals: lowest final state wins",
       {0, {kNo, kFinal, 1}, {{{'x', 1, 1}, {'y', 0, 2}}, {}, {}}},
       "x"},
      // State 3 is reached from 1 and from 2 at equal cost; 1 comes first in processing order.
      {"equal relaxations: the first one wins",
       {0, {kNo, kNo, kNo, kFinal}, {{{'x', 0, 1}, {'y', 0, 2}}, {{0, 0, 3}}, {{0, 0, 3}}, {}}},
       "x"},
      {"a later, cheaper way in replaces the first",
       {0, {kNo, kNo, kNo, kFinal}, {{{'x', 0, 1}, {'y', 0, 2}}, {{0, 1, 3}}, {{0, 0, 3}}, {}}},
       "y"},
      // Depth-first order settles 2 before 3 although 3's arc is listed first.
      {"negative weight behind a longer path",
       {0, {kNo, kNo, kNo, kFinal}, {{{'a', 0, 3}, {'b', 0, 1}}, {{'c', 0, 2}}, {{'d', -5, 3}}, {}}},
       "bcd"},
      {"no final state reached", {0, {kNo, kNo}, {{{'x', 0, 1}}, {}}}, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(engine::bestOutput(c.lattice), c.expected) << c.what;
}

}  // namespace engine_test
}  // namespace
}  // namespace normwright::grammar

namespace normwright::grammar {
namespace {
namespace engine_test {

// The search position by position finds what the search over the whole composed transducer
// finds, on the built-in classifiers (their transducers, from the archives).
TEST(EngineApply, AgreesWithTheComposedSearch) {
  const std::vector<std::pair<const bundled::Archive*, const char*>> texts = {
      {&bundled::en_classify, "On Jan. 5th, 2024 I paid $5.50 for 3 coffees at 7:05 pm, and 5 kg cost 1,234 dollars."},
      {&bundled::en_classify, "-7 and .5 or 12345 at 3:00, 1990s (21st) 50% -- ``quoted''"},
      {&bundled::zh_classify, "我有3个苹果，价格是12.5元。100000001000 -5 007"},
      {&bundled::ja_classify, "2024年に１５人が来た。3.5時間 I saw 15 cats."},
      {&bundled::fr_classify, "J'ai 21 ans et 3,5 euros, soit 50 % de plus. 24,1313 1er 2e"},
      {&bundled::es_classify, "Tengo 15 años y 2 gatos, 3,5 veces 2.000.000."},
      {&bundled::de_classify, "Ich habe 3 Katzen und 21 Bücher, 3,5 mal 1000005."},
      {&bundled::hi_classify, "मेरे पास 25 किताबें हैं। ११२२३४५५६७ 1000000000000000"},
  };
  std::map<const bundled::Archive*, Transducer> loaded;
  for (const auto& [archive, text] : texts) {
    if (!loaded.count(archive)) loaded.emplace(archive, load_gz({archive->data, archive->size}));
    const Transducer& classifier = loaded.at(archive);
    const std::optional<Lattice> lattice = composeText(classifier, text);
    ASSERT_TRUE(lattice.has_value()) << text;
    EXPECT_EQ(engine::apply(classifier, text), engine::bestOutput(*lattice)) << text;
  }
}

}  // namespace engine_test
}  // namespace
}  // namespace normwright::grammar
