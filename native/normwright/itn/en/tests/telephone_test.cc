#include "normwright/itn/en/telephone.h"

#include <gtest/gtest.h>

#include "normwright/text/testing/class_table.h"

namespace normwright::itn::en {
namespace {
namespace telephone_test {

using normwright::testing::expect_class_table;

TEST(SpokenTelephone, NumbersAndCountryCodes) {
  expect_class_table(telephone::parse, {
      {"five five five one two three four", "555-1234"},
      {"five five five one two three four five six seven", "555-123-4567"},
      {"one five five five one two three four five six seven", "1 555-123-4567"},
      {"one two three four five six seven eight nine zero one two", "123 4567 8 9012"},
      {"one two three four five six seven eight nine zero one two three four five six seven "
       "eight nine zero",
       "123 4567 890123456 7890"},
      {"call five five five one two three four", "555-1234"},
      {"five five five double two one two", "555-2212"},
      {"triple seven", "777"},
      {"double five", nullptr},
      {"one two", nullptr},
      {"plus double five", "55"},
      {"plus four four", nullptr},
      {"plus one five five five one two three four", "+15 551-234"},
      {"plus four four two zero seven nine four six zero zero zero zero", "+44 207-946-0000"},
      {"plus forty four two zero seven nine four six zero zero zero zero", "+44 207-946-0000"},
      // The rest after the code is read once, never again from an earlier equal word.
      {"plus four four four", "+44 4"},
      {"one eight hundred five five five one two one two", nullptr},
      {"five five five, one two three four", nullptr},
      {"one point two", nullptr},
  });
}

TEST(SpokenTelephone, DottedGroupsSocialSecurityNumbersAndCodes) {
  expect_class_table(telephone::parse, {
      {"one dot two", "1.2"},
      {"one nine two dot one six eight dot zero dot one", "192.168.0.1"},
      {"one dot double five dot twenty one", "1.55.21"},
      {"one dot x", nullptr},
      {"ssn is one two three four five six seven eight nine", "ssn is 123-45-6789"},
      {"my SSN one two three four five six seven eight nine", "my SSN is 123-45-6789"},
      {"ssn one two three", nullptr},
      {"u s b three", "USB 3"},
      {"r t x forty ninety", "RTX 4090"},
      {"G T X nineteen eighty", "GTX 1980"},
      {"one a two b", "1a2b"},
      {"x five six", "x56"},
      {"model b twenty one", "model b 21"},
      {"g p u", nullptr},
  });
}

}  // namespace telephone_test
}  // namespace
}  // namespace normwright::itn::en
