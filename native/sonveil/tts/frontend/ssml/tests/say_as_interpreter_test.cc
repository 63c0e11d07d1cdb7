#include "sonveil/tts/frontend/ssml/say_as_interpreter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace sonveil {
namespace {
namespace say_as_interpreter_test {

struct Case {
  const char* content;
  const char* kind;
  std::optional<std::string> format;
  const char* spoken;
};

void expectTable(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    EXPECT_EQ(SayAsInterpreter::interpret(c.content, c.kind, c.format), c.spoken)
        << "'" << c.content << "' as '" << c.kind << "' " << c.format.value_or("(no format)");
  }
}

TEST(SayAsInterpreter, KindsNumbersOrdinalsAndYears) {
  expectTable({
      {"5", " Cardinal\t", std::nullopt, "five"},
      {"5", "NUMBER", std::nullopt, "five"},
      {" 5 ", "cardinals", std::nullopt, " 5 "},
      {" 42 ", "no-such-kind", std::nullopt, " 42 "},
      {"1,234", "cardinal", std::nullopt, "one thousand two hundred thirty-four"},
      {"3.14", "cardinal", std::nullopt, "three hundred fourteen"},
      {"-42", "cardinal", std::nullopt, "minus forty-two"},
      {" abc ", "cardinal", std::nullopt, "abc"},
      {"4-2", "cardinal", std::nullopt, "4-2"},
      {"99999999999999999999", "cardinal", std::nullopt, "99999999999999999999"},
      {"12", "ordinal", std::nullopt, "twelfth"},
      {"11th", "ordinal", std::nullopt, "eleventh"},
      {"21st", "ordinal", std::nullopt, "twenty-first"},
      {"1000000", "ordinal", std::nullopt, "one millionth"},
      {"40", "ordinal", std::nullopt, "fortieth"},
      {"112", "ordinal", std::nullopt, "one hundred twelfth"},
      {"103", "ordinal", std::nullopt, "one hundred third"},
      {"0", "ordinal", std::nullopt, "zeroth"},
      {"first", "ordinal", std::nullopt, "first"},
      {"2000", "year", std::nullopt, "two thousand"},
      {"1900", "year", std::nullopt, "nineteen hundred"},
      {"2005", "year", std::nullopt, "two thousand five"},
      {"1905", "year", std::nullopt, "nineteen oh five"},
      {"2010", "year", std::nullopt, "twenty ten"},
      {"1984", "year", std::nullopt, "nineteen eighty-four"},
      {"3000", "year", std::nullopt, "thirty hundred"},
      {"999", "year", std::nullopt, "nine hundred ninety-nine"},
      {"10000", "year", std::nullopt, "ten thousand"},
      {"'84", "year", std::nullopt, "eighty-four"},
      {" no digits ", "year", std::nullopt, " no digits "},
  });
  EXPECT_EQ(SayAsInterpreter::spellOut(std::numeric_limits<std::int64_t>::max()), "9,223,372,036,854,775,807");
}

TEST(SayAsInterpreter, DigitsDatesTimesAndTelephones) {
  expectTable({
      {"4a5", "digits", std::nullopt, "four five"},
      {"", "digits", std::nullopt, ""},
      {"12/25/2023", "date", std::nullopt, "December twenty-fifth twenty twenty-three"},
      {"13/01/2020", "date", "mdy", "13/01/2020"},
      {"25/12/2023", "date", "dmy", "twenty-fifth December twenty twenty-three"},
      {"25/12/2023", "date", "DMY", "twenty-fifth December twenty twenty-three"},
      {"2023-12-25", "date", "ymd", "twenty twenty-three December twenty-fifth"},
      {"12/25", "date", "md", "December twenty-fifth"},
      {" 12/25 ", "date", "mdy", "12/25"},
      {"7", "date", "m", "July"},
      {"12/25/2023", "date", "xyz", "December twenty-fifth twenty twenty-three"},
      {"3:00", "time", std::nullopt, "three o'clock"},
      {"3:05", "time", std::nullopt, "three oh five"},
      {"3:45", "time", std::nullopt, "three forty-five"},
      {"12:00:30", "time", std::nullopt, "twelve o'clock"},
      {"12:30 PM", "time", std::nullopt, "12:30 PM"},
      {"noon", "time", std::nullopt, "noon"},
      {"5'30\"", "time", std::nullopt, "five minutes thirty seconds"},
      {"1'1\"", "time", std::nullopt, "one minute one second"},
      {"0'0\"", "time", std::nullopt, "0'0\""},
      {"45\"", "time", std::nullopt, "forty-five seconds"},
      {"(555) 123-4567", "telephone", std::nullopt, "five five five one two three four five six seven"},
      {"A B", "characters", std::nullopt, "A   B"},
      {"ok", "spell-out", std::nullopt, "o k"},
  });
}

TEST(SayAsInterpreter, Fractions) {
  expectTable({
      {"5/0", "fraction", std::nullopt, "5/0"},
      {"x/2", "fraction", std::nullopt, "x/2"},
      {"1/2/3", "fraction", std::nullopt, "1/2/3"},
      {"3/4", "fraction", std::nullopt, "three quarters"},
      {"1/4", "fraction", std::nullopt, "one quarter"},
      {"1/2", "fraction", std::nullopt, "one half"},
      {"1 1/2", "fraction", std::nullopt, "one and one half"},
      {"1+1/2", "fraction", std::nullopt, "one and one half"},
      {"-1/2", "fraction", std::nullopt, "minus one halves"},
      {"2/3", "fraction", std::nullopt, "two thirds"},
      {"1/10", "fraction", std::nullopt, "one tenth"},
      {"3/20", "fraction", std::nullopt, "three twentieths"},
  });
}

}  // namespace say_as_interpreter_test
}  // namespace
}  // namespace sonveil
