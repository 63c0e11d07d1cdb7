#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <thread>

#include "platform/testing/temp_dir.h"
#include "sonveil/runtime/system_info.h"
#include "sonveil/runtime/tokenizer.h"

namespace sonveil {
namespace {
namespace tokenizer_and_text_test {

// Files live for the whole run, in one folder removed at exit.
std::filesystem::path writeTemp(const std::string& name, const std::string& text) {
  static const ::platform::testing::TempDir scratch("tok");
  auto dir = scratch / name;
  std::filesystem::create_directories(dir);
  auto path = dir / "vocab.json";
  std::ofstream(path) << text;
  return path;
}

TEST(Tokenizer, DecodesPiecesWithWordMarks) {
  auto path = writeTemp("ok", R"({"1": "▁he", "2": "llo", "3": "▁world", "4": "▁", "abc": "x",
                                 "-3": "neg", "5": "line\n"})");
  Tokenizer t(path);
  struct Case {
    std::vector<int64_t> ids;
    std::string text;
  };
  const Case cases[] = {
      {{}, ""},
      {{99, 100}, ""},
      {{1, 2, 3}, "hello world"},
      {{1, 4, 4, 3}, "he   world"},
      {{1, 2, 4}, "hello"},
      {{-3}, "neg"},
      {{1, 5}, "heline\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(t.decode(c.ids), c.text);
  EXPECT_EQ(t.rawToken(1), "▁he");
  EXPECT_FALSE(t.piece(42));
  EXPECT_EQ(t.vocabulary().size(), 6u);  // "abc" is skipped
}

TEST(Tokenizer, RejectsBadFiles) {
  EXPECT_ANY_THROW(Tokenizer("/nonexistent/vocab.json"));
  EXPECT_ANY_THROW(Tokenizer(writeTemp("bad", "{not json")));
  EXPECT_ANY_THROW(Tokenizer(writeTemp("arr", "[1,2]")));
  EXPECT_ANY_THROW(Tokenizer(writeTemp("num", R"({"1": 5})")));
}

TEST(Tokenizer, TrimsSpaceSeparatorsOnly) {
  EXPECT_EQ(trimSpaceSeparators("\t\xC2\xA0 a b \xE3\x80\x80"), "a b");  // NBSP, ideographic space
  EXPECT_EQ(trimSpaceSeparators("\na\n"), "\na\n");
}

TEST(StringUtils, LevenshteinOnCharactersAndArrays) {
  EXPECT_EQ(StringUtils::levenshteinDistance(std::string(), std::string("abc")), 3u);
  EXPECT_EQ(StringUtils::levenshteinDistance(std::string("flaw"), std::string("lawn")), 2u);
  EXPECT_EQ(StringUtils::levenshteinDistance(std::string("same"), std::string("same")), 0u);
  EXPECT_EQ(StringUtils::levenshteinDistance(std::string("caf\xC3\xA9"), std::string("cafe\xCC\x81")), 0u);
  EXPECT_EQ(StringUtils::levenshteinDistance(std::vector<int>{1, 2, 3}, std::vector<int>{1, 3}), 1u);
}

TEST(SystemInfo, SummaryShapeAndMemory) {
  std::string s = SystemInfo::summary();
  EXPECT_TRUE(std::regex_match(
      s, std::regex(R"(Linux .+, arch=\S+, chip=.+, cores=\d+/\d+, mem=[\d.]+ \w+, rosetta=false)")))
      << s;
  auto rss = SystemInfo::currentResidentMemoryBytes();
  auto peak = SystemInfo::peakResidentMemoryBytes();
  ASSERT_TRUE(rss && peak);
  EXPECT_GE(*peak, *rss);
  EXPECT_EQ(SystemInfo::formatMemory(24ULL << 30), "24 GB");
  EXPECT_EQ(SystemInfo::formatMemory(1536ULL << 20), "1.5 GB");

  auto cpuinfo = writeTemp("cpu", "processor : 0\nHardware : Board X\n");
  EXPECT_EQ(SystemInfo::chipName(cpuinfo), "Board X");
  EXPECT_EQ(SystemInfo::chipName("/nonexistent"), "UnknownChip");
}

TEST(SystemInfo, LogOnceLogsOnceAcrossThreads) {
  auto sink = std::make_shared<platform::CaptureLogSink>();
  auto old = platform::setLogSink(sink);
  AppLogger log("Test");
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i) threads.emplace_back([&] { SystemInfo::logOnce(log); });
  for (auto& t : threads) t.join();
  platform::setLogSink(old);
  int hosts = 0;
  for (const auto& e : sink->entries())
    if (e.message.rfind("Host environment: ", 0) == 0) ++hosts;
  EXPECT_EQ(hosts, 1);
}

}  // namespace tokenizer_and_text_test
}  // namespace
}  // namespace sonveil
