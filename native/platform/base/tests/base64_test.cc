#include "platform/base/base64.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(Base64, DecodesLenientlyInBothPaddingModes) {
  struct Case {
    std::string in;
    Base64Padding padding;
    std::string bytes;
    bool dangling;
  };
  const std::vector<Case> cases{
      {"", Base64Padding::kSkipped, "", false},
      {"aGVsbG8=", Base64Padding::kSkipped, "hello", false},
      {"aGVs\nbG8=", Base64Padding::kEndsData, "hello", false},
      {" a G V s b G 8 ", Base64Padding::kSkipped, "hello", false},
      // Joined pieces: skipped padding reads on, ending padding stops at the first piece.
      {"aGk=aGk=", Base64Padding::kSkipped, "hi\x1a\x1a", false},
      {"aGk=aGk=", Base64Padding::kEndsData, "hi", false},
      // URL-safe symbols are outside the standard alphabet.
      {"-_aGk", Base64Padding::kSkipped, "hi", false},
      {"aGVsbG8h=", Base64Padding::kEndsData, "hello!", false},
      {"aGVsb", Base64Padding::kEndsData, "hel", true},
      {"Q", Base64Padding::kSkipped, "", true},
  };
  for (const auto& c : cases) {
    auto decoded = decodeBase64(c.in, c.padding);
    EXPECT_EQ(decoded.bytes, c.bytes) << c.in;
    EXPECT_EQ(decoded.danglingSymbol, c.dangling) << c.in;
  }
}

TEST(Base64, EveryByteValueRoundTrips) {
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  // Encoded with base64(1) of the same bytes.
  const std::string encoded =
      "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8gISIjJCUmJygpKissLS4vMDEyMzQ1Njc4OTo7PD0+P0BBQkNERUZH"
      "SElKS0xNTk9QUVJTVFVWV1hZWltcXV5fYGFiY2RlZmdoaWprbG1ub3BxcnN0dXZ3eHl6e3x9fn+AgYKDhIWGh4iJiouMjY6P"
      "kJGSk5SVlpeYmZqbnJ2en6ChoqOkpaanqKmqq6ytrq+wsbKztLW2t7i5uru8vb6/wMHCw8TFxsfIycrLzM3Oz9DR0tPU1dbX"
      "2Nna29zd3t/g4eLj5OXm5+jp6uvs7e7v8PHy8/T19vf4+fr7/P3+/w==";
  EXPECT_EQ(decodeBase64(encoded, Base64Padding::kEndsData).bytes, all);
  EXPECT_EQ(decodeBase64(encoded, Base64Padding::kSkipped).bytes, all);
}

}  // namespace
}  // namespace platform
