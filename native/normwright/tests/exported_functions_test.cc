#include "normwright/normwright.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {
namespace exported_functions_test {

// The callers' pattern: copy the result, free it at once, keep nothing on NULL.
std::optional<std::string> take(char* result) {
  if (result == nullptr) return std::nullopt;
  std::string copy(result);
  nemo_free_string(result);
  return copy;
}

class ExportedFunctions : public ::testing::Test {
 protected:
  void SetUp() override { nemo_clear_rules(); }
  void TearDown() override { nemo_clear_rules(); }
};

constexpr const char* kMalformed[] = {"bad \xFF byte", "cut \xE2\x82", "surrogate \xED\xA0\x80"};

TEST_F(ExportedFunctions, MalformedOrNullArgumentsGiveNullAndChangeNothing) {
  for (const char* text : kMalformed) {
    EXPECT_EQ(take(nemo_normalize(text)), std::nullopt) << text;
    EXPECT_EQ(take(nemo_normalize_sentence(text)), std::nullopt) << text;
    EXPECT_EQ(take(nemo_normalize_sentence_with_options(text, true, 3, true)), std::nullopt) << text;
    EXPECT_EQ(take(nemo_tn_normalize(text)), std::nullopt) << text;
    EXPECT_EQ(take(nemo_tn_normalize_sentence(text)), std::nullopt) << text;
    EXPECT_EQ(take(nemo_tn_fst(text, "en")), std::nullopt) << text;
    nemo_add_rule(text, "x");
    nemo_add_rule("x", text);
    EXPECT_FALSE(nemo_remove_rule(text));
  }
  EXPECT_EQ(nemo_rule_count(), 0u);
  EXPECT_EQ(nemo_normalize(nullptr), nullptr);
  EXPECT_EQ(nemo_normalize_sentence(nullptr), nullptr);
  EXPECT_EQ(nemo_normalize_sentence_with_options(nullptr, false, 0, false), nullptr);
  EXPECT_EQ(nemo_tn_normalize(nullptr), nullptr);
  EXPECT_EQ(nemo_tn_normalize_sentence(nullptr), nullptr);
  EXPECT_EQ(nemo_tn_fst("text", nullptr), nullptr);
  EXPECT_EQ(nemo_tn_fst("text", "EN"), nullptr);
  nemo_add_rule(nullptr, "x");
  nemo_add_rule("x", nullptr);
  EXPECT_FALSE(nemo_remove_rule(nullptr));
  EXPECT_EQ(nemo_rule_count(), 0u);
  nemo_free_string(nullptr);
}

TEST_F(ExportedFunctions, InverseNormalization) {
  EXPECT_EQ(take(nemo_normalize("  twenty first ")), "21st");
  EXPECT_EQ(take(nemo_normalize("second")), "2nd");
  EXPECT_EQ(take(nemo_normalize("  nothing here ")), "nothing here");
  const char* sentence = "it costs twenty five dollars at two thirty pm";
  EXPECT_EQ(take(nemo_normalize_sentence(sentence)), "it costs $25 at 02:30 p.m.");
  EXPECT_EQ(take(nemo_normalize_sentence_with_options(sentence, false, 0, false)),
            take(nemo_normalize_sentence_with_options(sentence, false, 16, false)));
  EXPECT_EQ(take(nemo_normalize_sentence_with_options("twenty five dollars", false, 1, false)),
            "20 5 dollars");
  EXPECT_EQ(take(nemo_normalize_sentence_with_options("the second one", false, 0, true)), "the second 1");
  EXPECT_EQ(take(nemo_normalize_sentence_with_options("seven forty seven", true, 0, false)), "747");
  for (const char* blank : {"", "   ", "\t\n\u3000"}) {
    EXPECT_EQ(take(nemo_normalize_sentence(blank)), "") << blank;
    EXPECT_EQ(take(nemo_tn_normalize_sentence(blank)), "") << blank;
  }
}

TEST_F(ExportedFunctions, TextNormalization) {
  EXPECT_EQ(take(nemo_tn_normalize(" 1,000 ")), "one thousand");
  EXPECT_EQ(take(nemo_tn_normalize("hello")), "hello");
  EXPECT_EQ(take(nemo_tn_normalize_sentence("Dr. Smith paid $5.50 on 5/6/2024.")),
            "doctor Smith paid five dollars fifty cents on may sixth twenty twenty four.");
  EXPECT_EQ(take(nemo_tn_normalize_sentence("we met at 3:30 pm  (room 5)")),
            "we met at three thirty PM (room five)");
  // The grammar road is another normalizer over the same entry conventions.
  EXPECT_EQ(take(nemo_tn_fst("  ", "en")), "  ");
  EXPECT_STREQ(nemo_version(), "0.3.0");
}

TEST_F(ExportedFunctions, UserRules) {
  nemo_add_rule("Jane Doe", "J. Doe");
  nemo_add_rule("jane doe", "Jane D.");
  EXPECT_EQ(nemo_rule_count(), 1u);
  EXPECT_EQ(take(nemo_normalize(" JANE DOE ")), "Jane D.");
  EXPECT_EQ(take(nemo_normalize_sentence("ask jane doe now")), "ask Jane D. now");
  // Rules are for spoken-to-written only.
  EXPECT_EQ(take(nemo_tn_normalize("jane doe")), "jane doe");
  EXPECT_FALSE(nemo_remove_rule("john"));
  EXPECT_TRUE(nemo_remove_rule("JANE doe"));
  EXPECT_EQ(nemo_rule_count(), 0u);
  nemo_add_rule("a", "1");
  nemo_add_rule("b", "2");
  EXPECT_EQ(nemo_rule_count(), 2u);
  nemo_clear_rules();
  EXPECT_EQ(nemo_rule_count(), 0u);
}

}  // namespace exported_functions_test
}  // namespace
