#include "sonveil/tts/frontend/devezi_rir_lexicon.h"

#include <gtest/gtest.h>

#include "sonveil/tts/frontend/testing/scratch_dir.h"
#include "sonveil/tts/frontend/vorevo_rev_uvida.h"

namespace sonveil {
namespace {
namespace devezi_rir_lexicon_test {

using testing::ScratchDir;

TEST(DeveziRirLexiconTest, ReadsAllThreeMembers) {
  ScratchDir dir;
  const auto file = dir.write("fr_lexicon_cache.json", R"({
    "lower": {"paris": ["pa", "ʁi"], "vide": []},
    "caseSensitive": {"Nice": ["nis"]},
    "hAspire": ["haricot", "haricot", "héros"],
    "other": 3})");
  const DeveziRirLexicon lex = DeveziRirLexicon::load(file);
  EXPECT_EQ(lex.lower().at("paris"), "paʁi");
  EXPECT_EQ(lex.lower().at("vide"), "");
  EXPECT_EQ(lex.caseSensitive().at("Nice"), "nis");
  EXPECT_EQ(lex.hAspireWords().size(), 2u);

  // Lower-cased lookup through "lower"; exact spelling only through "caseSensitive".
  EXPECT_TRUE(lex.contains("Paris"));
  EXPECT_TRUE(lex.contains("PARIS"));
  EXPECT_TRUE(lex.contains("Nice"));
  EXPECT_FALSE(lex.contains("nice"));
  EXPECT_TRUE(lex.contains("vide"));
  EXPECT_FALSE(lex.contains("lyon"));
}

TEST(DeveziRirLexiconTest, OnlyLowerGivesEmptyOptionalMembers) {
  ScratchDir dir;
  const DeveziRirLexicon lex = DeveziRirLexicon::load(dir.write("es.json", R"({"lower": {"Élan": ["x"]}})"));
  EXPECT_TRUE(lex.caseSensitive().empty());
  EXPECT_TRUE(lex.hAspireWords().empty());
  EXPECT_EQ(lex.lower().size(), 1u);
  EXPECT_TRUE(DeveziRirLexicon::empty().lower().empty());
  EXPECT_FALSE(DeveziRirLexicon::empty().contains(""));
}

TEST(DeveziRirLexiconTest, DecodingFailuresNameTheFile) {
  ScratchDir dir;
  const struct {
    const char* content;
  } bad[] = {{R"({"caseSensitive": {}})"}, {R"({"lower": {"a": "x"}})"}, {R"({"lower": {"a": [1]}})"},
             {R"({"lower": {}, "hAspire": "h"})"}, {"[1, 2]"}, {"{not json"}};
  for (const auto& b : bad) {
    const auto file = dir.write("fr_lexicon_cache.json", b.content);
    try {
      DeveziRirLexicon::load(file);
      ADD_FAILURE() << b.content;
    } catch (const VorevoRevUvida& e) {
      EXPECT_EQ(e.errorCase(), VorevoRevUvida::Case::inputProcessingFailed);
      EXPECT_EQ(e.text().rfind("Failed to load lexicon cache fr_lexicon_cache.json: ", 0), 0u) << e.text();
      EXPECT_GT(e.text().size(), std::string("Failed to load lexicon cache fr_lexicon_cache.json: ").size());
    }
  }
  try {
    DeveziRirLexicon::load(dir.path() / "absent.json");
    ADD_FAILURE();
  } catch (const VorevoRevUvida& e) {
    EXPECT_EQ(e.text().rfind("Failed to load lexicon cache absent.json: ", 0), 0u) << e.text();
  }
}

TEST(DeveziRirLexiconTest, MissingLowerNamesTheMember) {
  ScratchDir dir;
  try {
    DeveziRirLexicon::load(dir.write("es_lexicon_cache.json", R"({"hAspire": []})"));
    ADD_FAILURE();
  } catch (const VorevoRevUvida& e) {
    EXPECT_NE(e.description().find("es_lexicon_cache.json: "), std::string::npos);
    EXPECT_NE(e.description().find("lower"), std::string::npos);
  }
}

}  // namespace devezi_rir_lexicon_test
}  // namespace
}  // namespace sonveil
