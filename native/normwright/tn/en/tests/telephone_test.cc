#include "normwright/tn/en/telephone.h"

#include <gtest/gtest.h>

#include "normwright/text/testing/class_table.h"

namespace normwright::tn::en {
namespace {
namespace telephone_test {

using testing::expect_class_table;

TEST(TelephoneClass, GroupsVanityNumbersAndRefusals) {
  expect_class_table(telephone::parse, {
      {"555-123-4567", "five five five, one two three, four five six seven"},
      {"+1 (555) 123-4567", "plus one, five five five, one two three, four five six seven"},
      {"(555) 123-4567", "five five five, one two three, four five six seven"},
      {"555.123.4567", "five five five, one two three, four five six seven"},
      {"123-4567", "one two three, four five six seven"},
      {"555 1234", "five five five, one two three four"},
      {"1-800-356-9377", "one, eight zero zero, three five six, nine three seven seven"},
      {"+44 20 7946 0958", "plus four four, two zero, seven nine four six, zero nine five eight"},
      {"555+123-4567", "five five five one two three, four five six seven"},
      {"+ 1 555 123 4567", "plus one, five five five, one two three, four five six seven"},
      {"1-800-FLOWERS", "one, eight hundred, FLOWERS"},
      {"1-FLOWERS-800", "one, FLOWERS eight hundred"},
      {"1-800-FLOW-ERS", "one, eight hundred, FLOW ERS"},
      {"12-34", nullptr},
      {"1-800-flowers", nullptr},
      {"555\t123\t4567", nullptr},
      {"5551234567", nullptr},
      {"1-99999999999999999999-ABC", nullptr},
      {"ABC-DEF-GHI", nullptr},
      {"1--800-ABC", nullptr},
      {"", nullptr},
  });
}

}  // namespace telephone_test
}  // namespace
}  // namespace normwright::tn::en
