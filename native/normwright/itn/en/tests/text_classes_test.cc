#include <gtest/gtest.h>

#include "normwright/itn/en/punctuation.h"
#include "normwright/itn/en/whitelist.h"
#include "normwright/itn/en/word.h"
#include "normwright/text/testing/class_table.h"

namespace normwright::itn::en {
namespace {
namespace text_classes_test {

using normwright::testing::expect_class_table;

TEST(SpokenWhitelist, WholeTextAndSubstringReplacements) {
  expect_class_table(whitelist::parse, {
      {"R T X", "RTX"},
      {" r t x ", "RTX"},
      {"p c i e x eight", "PCIe x8"},
      {"my doctor is here", "my dr. is here"},
      {"Doctor Visit", "Dr. Visit"},
      {"For example", "E.g."},
      {"Saint Louis", "St. Louis"},
      {"doctors", "dr.s"},
      {"  doctor  ", "  dr.  "},
      {"we met at seven eleven", "we met at 7-eleven"},
      {"the s and p five hundred index", "the S&P 500 index"},
      {"mister and misses smith", "mr. and mrs. smith"},
      // Lower-casing "İ" takes one byte more: the cut must still land on "doctor".
      {"\u0130stanbul doctor", "\u0130stanbul dr."},
      {"\u0130STANBUL DOCTOR", "\u0130STANBUL Dr."},
      {"rtx", nullptr},
      {"a r t x", nullptr},
      {"hello", nullptr},
  });
}

TEST(SpokenPunctuation, WholeNamesOnly) {
  expect_class_table(punctuation::parse, {
      {"question mark", "?"},
      {"Question Mark", "?"},
      {" comma ", ","},
      {"dot", "."},
      {"ellipsis", "..."},
      {"back slash", "\\"},
      {"double quote", "\""},
      {"close paren", nullptr},
      {"a comma", nullptr},
  });
}

TEST(SpokenWord, LetterCodesAndNumbersWithPunctuation) {
  expect_class_table(word::parse, {
      {"x five", "x5"},
      {"b twelve", "b12"},
      {"a b c one", "abc1"},
      {"F sixteen", "F16"},
      {"twenty three.", "23 ."},
      {"minus five?", "-5 ?"},
      {"x five six", nullptr},
      {"ab five", nullptr},
      {"five", nullptr},
      {"hello.", nullptr},
      {".", nullptr},
  });
}

}  // namespace text_classes_test
}  // namespace
}  // namespace normwright::itn::en
