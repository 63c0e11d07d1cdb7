#include "sonveil/tts/luxtts/luxtts_tokenizer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sonveil/tts/frontend/testing/scratch_dir.h"
#include "sonveil/tts/luxtts/luxtts_error.h"

namespace sonveil {
namespace {
namespace luxtts_tokenizer_test {

std::string failureOf(const std::string& text) {
  try {
    LuxTtsTokenizer::parse(text);
  } catch (const LuxTtsError& e) {
    EXPECT_EQ(e.errorCase(), LuxTtsError::Case::tokenizerFailed);
    return e.description();
  }
  return "no failure";
}

TEST(LuxTtsTokenizer, MapsScalarsAndWarnsOnceAboutSortedUnknowns) {
  testing::ScratchDir dir;
  const LuxTtsTokenizer tokenizer(dir.write("tokens.txt", "_\t0\na\t1\n\n\u02C8\t7\n"));
  EXPECT_EQ(tokenizer.padId(), 0);
  EXPECT_EQ(tokenizer.vocabSize(), 3);

  ::testing::internal::CaptureStderr();
  EXPECT_EQ(tokenizer.tokenIds("aa_b"), (std::vector<int64_t>{1, 1, 0}));
  std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("Skipped OOV phoneme tokens: b\n"), std::string::npos) << log;

  ::testing::internal::CaptureStderr();
  EXPECT_TRUE(tokenizer.tokenIds("zyz").empty());
  log = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("Skipped OOV phoneme tokens: y z\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("Skipped", log.find("Skipped") + 1), std::string::npos) << "one warning per call";

  // A letter with a combining mark is two scalars, looked up one by one.
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(tokenizer.tokenIds("\u02C8a\u0303"), (std::vector<int64_t>{7, 1}));
  ::testing::internal::GetCapturedStderr();
}

TEST(LuxTtsTokenizer, EmptyTokenSpacesAndSharedIds) {
  const LuxTtsTokenizer tokenizer = LuxTtsTokenizer::parse("_\t0\n\t5\na b\t2\nc\t2\nd\t+3\ne\t-4\n");
  EXPECT_EQ(tokenizer.tokenToId().at(""), 5);
  EXPECT_EQ(tokenizer.tokenToId().at("a b"), 2);
  EXPECT_EQ(tokenizer.tokenToId().at("c"), 2);
  EXPECT_EQ(tokenizer.tokenToId().at("d"), 3);
  EXPECT_EQ(tokenizer.tokenToId().at("e"), -4);
  EXPECT_EQ(tokenizer.tokenIds(std::vector<std::string>{"", "a b", "zz", "_"}), (std::vector<int64_t>{5, 2, 0}));
  // The empty token is never produced from a phoneme string.
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(tokenizer.tokenIds(" c"), (std::vector<int64_t>{2}));
  ::testing::internal::GetCapturedStderr();
}

TEST(LuxTtsTokenizer, RejectsMalformedFilesAtTheFirstBadLine) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"_\t0\na\t 1\n", "malformed tokens.txt line: a\t 1"},
      // CR LF separates no lines: the whole file, or the rest of it, is one line.
      {"_\t0\r\na\t1\r\n", "malformed tokens.txt line: _\t0\r\na\t1\r\n"},
      {"_\t0\na\t1\r\n", "malformed tokens.txt line: a\t1\r\n"},
      {"_\t0\na\t1\t2\n", "malformed tokens.txt line: a\t1\t2"},
      {"_\t0\nab\n", "malformed tokens.txt line: ab"},
      {"_\t0\na\t\n", "malformed tokens.txt line: a\t"},
      {"_\t0\na\t+-1\n", "malformed tokens.txt line: a\t+-1"},
      {"_\t0\na\t99999999999999999999\n", "malformed tokens.txt line: a\t99999999999999999999"},
      {"_\t0\na\t1\na\t2\nb\n", "duplicate token: a"},
      {"a\t1\n", "tokens.txt has no pad token '_'"},
      {"", "tokens.txt has no pad token '_'"},
  };
  for (const auto& [text, detail] : cases) EXPECT_EQ(failureOf(text), "LuxTTS tokenizer failure: " + detail) << text;
}

TEST(LuxTtsTokenizer, UnreadableFileNamesThePath) {
  testing::ScratchDir dir;
  try {
    LuxTtsTokenizer tokenizer(dir.path() / "missing.txt");
    FAIL() << "built";
  } catch (const LuxTtsError& e) {
    EXPECT_EQ(e.description().rfind("LuxTTS tokenizer failure: cannot read " + (dir.path() / "missing.txt").string() +
                                        ": ",
                                    0),
              0u)
        << e.description();
  }
}

}  // namespace luxtts_tokenizer_test
}  // namespace
}  // namespace sonveil
