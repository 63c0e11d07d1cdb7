#include "platform/base/utf8_text.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(MendUtf8, ReplacesEachMaximalInvalidSubpart) {
  const std::string r = "\xEF\xBF\xBD";
  struct Case {
    std::string in, out;
  };
  const std::vector<Case> cases = {
      {"plain", "plain"},
      {"\xE2\x82\xAC", "\xE2\x82\xAC"},
      {"\xE2\x82", r},               // cut at the end
      {"\xE2\x82x", r + "x"},        // cut before an ASCII byte
      {"\xAC", r},                   // lone continuation byte
      {"\xC0\xAF", r + r},           // overlong
      {"\xED\xA0\x80", r + r + r},   // surrogate
      {"\xF4\x90\x80\x80", r + r + r + r},  // above U+10FFFF
      {"\xFF", r},
      {"\xF0\x9F\x98", r},
      {"a\xF0\x9F\x98\x80" "b", "a\xF0\x9F\x98\x80" "b"},
  };
  for (const auto& c : cases) EXPECT_EQ(mendUtf8(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace platform
