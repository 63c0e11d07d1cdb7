#include "normwright/tn/en/text_normalizer.h"

#include <gtest/gtest.h>

namespace normwright {
namespace {
namespace text_normalizer_test {

TEST(TextNormalizer, ExpressionChainSkipsSentenceOnlyClasses) {
  EXPECT_EQ(tn_normalize("  742 Elm St "), "742 Elm St");
  EXPECT_EQ(tn_normalize_sentence_with_max_span("742 Elm St", 16), "seven forty two Elm Street");
  // Only the word class reads "AT&T": rewritten in a sentence, returned trimmed as an expression.
  EXPECT_EQ(tn_normalize(" AT&T "), "AT&T");
  EXPECT_EQ(tn_normalize_sentence_with_max_span("call AT&T now", 16), "call AT and T now");
  EXPECT_EQ(tn_normalize("Dr."), "doctor");
  EXPECT_EQ(tn_normalize("1,000"), "one thousand");
}

TEST(TextNormalizer, SentencesThroughTheSpanChain) {
  EXPECT_EQ(tn_normalize_sentence_with_max_span("Dr. Smith paid $5.50 on 5/6/2024.", 16),
            "doctor Smith paid five dollars fifty cents on may sixth twenty twenty four.");
  EXPECT_EQ(tn_normalize_sentence_with_max_span("we met at 3:30 pm  (room 5)", 16),
            "we met at three thirty PM (room five)");
  EXPECT_EQ(tn_normalize_sentence_with_max_span("he said ``hi'' twice", 16), "he said \"hi'' twice");
  EXPECT_EQ(tn_normalize_sentence_with_max_span("", 16), "");
  EXPECT_EQ(tn_normalize_sentence_with_max_span(" \t\u3000", 16), "");
}

TEST(TextNormalizer, PrioritiesFollowTheSpanChain) {
  const auto money = tn_parse_span("$5");
  ASSERT_TRUE(money);
  EXPECT_EQ(money->priority, 95);
  const auto roman = tn_parse_span("Chapter IV");
  ASSERT_TRUE(roman);
  EXPECT_EQ(roman->priority, 94);
  EXPECT_EQ(tn_parse_span("mp3")->priority, 65);  // the serial class reads it before the word class
  EXPECT_EQ(tn_parse_span("AT&T")->priority, 60);
  EXPECT_FALSE(tn_parse_span(""));
  EXPECT_FALSE(tn_parse_span("hello"));
}

}  // namespace text_normalizer_test
}  // namespace
}  // namespace normwright
