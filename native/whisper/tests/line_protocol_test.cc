#include <gtest/gtest.h>

#include <limits>

#include "whisper/json_text.h"
#include "whisper/line_protocol.h"
#include "whisper/startup_rules.h"

namespace pelk {
namespace {
namespace line_protocol_test {

TEST(Split, KeepsEmptyPiecesAndGivesNoneForEmptyText) {
  EXPECT_TRUE(split("", '\t').empty());
  EXPECT_EQ(split("a", ','), (std::vector<std::string>{"a"}));
  EXPECT_EQ(split(",", ','), (std::vector<std::string>{"", ""}));
  EXPECT_EQ(split("en,,de,", ','), (std::vector<std::string>{"en", "", "de", ""}));
}

TEST(Unbase64, IsLenientAboutPaddingWhiteSpaceAndForeignBytes) {
  struct Case {
    std::string in, out;
  };
  const std::vector<Case> cases = {
      {"", ""},
      {"aGVsbG8=", "hello"},
      {"aGVsbG8", "hello"},
      {"aGVs\nbG8=\r\n", "hello"},
      {" a G V s b G 8 = = = ", "hello"},
      {"aGVs-_bG8", "hello"},
      {"QQ==", "A"},
      {"Q", ""},  // six bits make no byte
      {"====", ""},
      {"//79", "\xff\xfe\xfd"},
  };
  for (const auto& c : cases) EXPECT_EQ(unbase64(c.in), c.out) << c.in;
}

TEST(ParseId, FollowsAtolWithoutOverflowing) {
  constexpr auto kMax = std::numeric_limits<int64_t>::max();
  constexpr auto kMin = std::numeric_limits<int64_t>::min();
  const std::vector<std::pair<std::string, int64_t>> cases = {
      {"", 0},          {"abc", 0},
      {"  42x", 42},    {"\t\v\f\r\n7", 7},
      {"-7", -7},       {"+8", 8},
      {"- 8", 0},       {"--8", 0},
      {"9223372036854775807", kMax},  {"9223372036854775808", kMax},
      {"-9223372036854775808", kMin}, {"-9223372036854775809", kMin},
      {"123456789012345678901234567890", kMax},
  };
  for (const auto& [text, id] : cases) EXPECT_EQ(parseId(text), id) << text;
}

TEST(PcmToSamples, ReadsSignedLittleEndianAndDropsAnOddByte) {
  const std::string bytes("\x00\x80\xff\x7f\x01\x00\x09", 7);
  const auto samples = pcmToSamples(bytes);
  ASSERT_EQ(samples.size(), 3u);
  EXPECT_EQ(samples[0], -1.0f);
  EXPECT_EQ(samples[1], 32767.0f / 32768.0f);
  EXPECT_EQ(samples[2], 1.0f / 32768.0f);
}

TEST(Json, EscapesControlBytesAndCopiesTheRest) {
  EXPECT_EQ(json(""), "\"\"");
  EXPECT_EQ(json("a\tb\nc\rd\"e\\f"), R"("a\tb\nc\rd\"e\\f")");
  EXPECT_EQ(json(std::string("\x00\x01\x1f\x7f/", 5)), "\"\\u0000\\u0001\\u001f\x7f/\"");
  EXPECT_EQ(json("gr\xC3\xBC\xC3\x9F \xF0\x9F\x98\x80"), "\"gr\xC3\xBC\xC3\x9F \xF0\x9F\x98\x80\"");
}

TEST(StartupRules, EncoderPathAndThreadCount) {
  EXPECT_EQ(encoderPathFor("models/base.en-q5_0.bin"), "models/base.en-encoder.mlmodelc");
  EXPECT_EQ(encoderPathFor("model"), "model-encoder.mlmodelc");
  EXPECT_EQ(encoderPathFor("a.b/-q5_0"), "a-encoder.mlmodelc");
  EXPECT_EQ(encoderPathFor("-q5_0.bin"), "-encoder.mlmodelc");

  const std::vector<std::pair<unsigned, int>> threads = {{0, 1},  {1, 1}, {3, 1},  {4, 2},
                                                         {9, 7},  {10, 8}, {64, 8}};
  for (const auto& [hardware, count] : threads) EXPECT_EQ(threadCountFor(hardware), count) << hardware;
}

}  // namespace line_protocol_test
}  // namespace
}  // namespace pelk
