#include <gtest/gtest.h>

#include "normwright/text/testing/class_table.h"
#include "normwright/tn/en/address.h"
#include "normwright/tn/en/number_words.h"
#include "normwright/tn/en/serial.h"
#include "normwright/tn/en/whitelist.h"
#include "normwright/tn/en/word.h"

namespace normwright::tn::en {
namespace {
namespace text_classes_test {

using testing::expect_class_table;

TEST(WhitelistClass, AbbreviationsAndInitials) {
  expect_class_table(whitelist::parse, {
      {"Dr.", "doctor"},
      {"Dr", "doctor"},
      {" tv ", "TV"},
      {"e.g.", "for example"},
      {"401(k)", "four oh one k"},
      {"U.S.A.", "USA"},
      {"U.S.", "US"},
      {"J. R. R.", "JRR"},
      {"dr.", nullptr},
      {"A.", nullptr},
      {"U.s.", nullptr},
      {"Mr. X", nullptr},
  });
}

TEST(WordClass, MixedTokensPieceByPiece) {
  expect_class_table(word::parse, {
      {"AT&T", "AT and T"},
      {"A+", "A plus"},
      {"a/b", "a slash b"},
      {"mp3", "mp three"},
      {"3d", "three d"},
      {"x^2", "x circumflex two"},
      {"iPhone15", "iPhone one five"},
      {"#1", "hash one"},
      {"@", "at"},
      {"5\u00b0", "five degree"},
      {"and/or", nullptr},
      {"AND/OR", nullptr},
      {"caf\u00e9", nullptr},
      {"R2D2", nullptr},
      {"MP3", nullptr},
      {"3D", nullptr},
      {"hello", nullptr},
      {"a b", nullptr},
  });
}

TEST(AddressClass, StreetsDirectionalsStatesAndZipCodes) {
  expect_class_table(address::parse, {
      {"742 Elm St", "seven forty two Elm Street"},
      {"12 5th Ave", "twelve fifth Avenue"},
      {"742 N St", "seven forty two North Street"},
      {"105 Oak Ave", "one zero five Oak Avenue"},
      {"1600 Pennsylvania Ave", "sixteen hundred Pennsylvania Avenue"},
      {"742 Elm St, Springfield, IL 62701",
       "seven forty two Elm Street, Springfield, Illinois six two seven zero one"},
      {"742 Elm St, Springfield, il 62701",
       "seven forty two Elm Street, Springfield, il six two seven zero one"},
      {"10 N Main St, Springfield, IL 62701",
       "ten North Main Street, Springfield, Illinois six two seven zero one"},
      {"742 Elm St.", nullptr},
      {"742 Elm Street", nullptr},
      {"742, Elm St", nullptr},
      {"742 Elm St NW", nullptr},
      {"Elm St", nullptr},
      {"99999999999 Elm St", nullptr},
  });
}

TEST(SerialClass, CodesOfLettersDigitsAndSymbols) {
  expect_class_table(serial::parse, {
      {"F3", "F three"},
      {"MP3", "MP three"},
      {"A12", "A twelve"},
      {"A100", "A one hundred"},
      {"A007", "A zero zero seven"},
      {"ABC123", "ABC one two three"},
      {"12345", "one two three four five"},
      {"0123", "zero one two three"},
      {"2024", "two thousand twenty four"},
      {"24/h", "twenty four per H"},
      {"COVID-19", "COVID-nineteen"},
      {"B-52", "B-fifty two"},
      {"#1", "hash one"},
      {"A1" + std::string(20, '0'), ("A " + spell_digits("1" + std::string(20, '0'))).c_str()},
      {"F1", nullptr},
      {"Q2", nullptr},
      {"CO2", nullptr},
      {"ABC", nullptr},
      {"A B12", nullptr},
      {"caf\u00e91", nullptr},
      {"99999999999999999999/h", nullptr},
  });
}

}  // namespace text_classes_test
}  // namespace
}  // namespace normwright::tn::en
