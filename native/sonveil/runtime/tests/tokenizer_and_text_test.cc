#include <gtest/gtest.h>
#include <unicode/brkiter.h>
#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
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

// User-perceived characters as ICU's C++ classes split and compose them: the code under test
// uses ICU's C functions and must give the same.
std::vector<std::string> referenceCharacters(const std::string& text) {
  std::vector<std::string> out;
  if (std::none_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80 || c == '\r'; })) {
    for (char c : text) out.emplace_back(1, c);
    return out;
  }
  UErrorCode status = U_ZERO_ERROR;
  const icu::UnicodeString u = icu::UnicodeString::fromUTF8(text);
  const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
  std::unique_ptr<icu::BreakIterator> it(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
  EXPECT_TRUE(U_SUCCESS(status)) << u_errorName(status);
  if (U_FAILURE(status)) return out;
  it->setText(u);
  for (int32_t start = it->first(), end = it->next(); end != icu::BreakIterator::DONE; start = end, end = it->next()) {
    UErrorCode ns = U_ZERO_ERROR;
    const icu::UnicodeString normalized = nfc->normalize(u.tempSubStringBetween(start, end), ns);
    EXPECT_TRUE(U_SUCCESS(ns));
    std::string utf8;
    normalized.toUTF8String(utf8);
    out.push_back(std::move(utf8));
  }
  return out;
}

std::string decomposed(const std::string& text) {
  UErrorCode status = U_ZERO_ERROR;
  std::string out;
  icu::Normalizer2::getNFDInstance(status)->normalize(icu::UnicodeString::fromUTF8(text), status).toUTF8String(out);
  return out;
}

// Random texts of each script (letters with their combining marks, joiners, precomposed forms
// and forms that normalization splits or joins), of all scripts mixed, and with invalid UTF-8:
// edit distances between them, to nothing and to their decomposed forms count and compare the
// same characters as ICU's C++ classes do.
TEST(StringUtils, LevenshteinCharactersMatchICUsClassesAcrossScripts) {
  using Ranges = std::vector<std::pair<char32_t, char32_t>>;
  const std::vector<Ranges> scripts = {
      {{'a', 'z'}, {0xC0, 0xFF}, {0x300, 0x36F}, {0x1E00, 0x1EFF}, {0x212B, 0x212B}},  // Latin, Angstrom sign
      {{0x391, 0x3C9}, {0x301, 0x301}, {0x308, 0x308}, {0x344, 0x344}, {0x385, 0x385}, {0x1F00, 0x1FFE}},
      {{0x410, 0x44F}, {0x306, 0x306}, {0x308, 0x308}, {0x419, 0x419}},
      {{0x1100, 0x1112}, {0x1161, 0x1175}, {0x11A8, 0x11C2}, {0xAC00, 0xD7A3}},  // Hangul jamo and syllables
      {{0x915, 0x939}, {0x93C, 0x94D}, {0x958, 0x95F}, {0x200D, 0x200D}},        // Devanagari, ZWJ
      {{0xE01, 0xE2E}, {0xE31, 0xE3A}, {0xE47, 0xE4E}},                          // Thai
      {{0x5D0, 0x5EA}, {0x5B0, 0x5BD}, {0xFB1D, 0xFB4E}, {0x627, 0x64A}, {0x64B, 0x652}},
      {{0x1F468, 0x1F469}, {0x1F467, 0x1F467}, {0x200D, 0x200D}, {0x1F3FB, 0x1F3FF}, {0xFE0F, 0xFE0F},
       {0x1F1E6, 0x1F1FF}, {0x2764, 0x2764}, {'0', '9'}, {0x20E3, 0x20E3}},      // emoji sequences, flags, keycaps
      {{0x4E00, 0x9FFF}, {0xF900, 0xFA0D}, {0x2F800, 0x2FA1D}, {0x20000, 0x2A6DF}},  // with compatibility ideographs
      {{'\r', '\r'}, {'\n', '\n'}, {' ', ' '}, {'\t', '\t'}, {0xA0, 0xA0}, {0x3000, 0x3000}, {'a', 'c'}},
  };
  const std::vector<std::string> invalid = {"\x80", "\xC3", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xFF", "\xE2\x82"};
  std::mt19937 random(20240611);
  auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(random); };
  auto text = [&](const std::vector<const Ranges*>& from, bool withInvalid) {
    std::string out;
    for (size_t n = 1 + pick(12); n > 0; --n) {
      if (withInvalid && pick(6) == 0) {
        out += invalid[pick(invalid.size())];
        continue;
      }
      const Ranges& ranges = *from[pick(from.size())];
      const auto [lo, hi] = ranges[pick(ranges.size())];
      icu::UnicodeString(static_cast<UChar32>(lo + pick(hi - lo + 1))).toUTF8String(out);
    }
    return out;
  };
  std::vector<const Ranges*> all;
  for (const Ranges& r : scripts) all.push_back(&r);
  std::string previous;
  for (size_t round = 0; round < 200; ++round) {
    for (size_t s = 0; s <= scripts.size(); ++s) {
      const bool mixed = s == scripts.size();
      const std::string a = mixed ? text(all, round % 2 == 0) : text({&scripts[s]}, false);
      const std::string d = decomposed(a);
      const auto ra = referenceCharacters(a);
      SCOPED_TRACE(::testing::PrintToString(a));
      EXPECT_EQ(StringUtils::levenshteinDistance(a, std::string()), ra.size());
      EXPECT_EQ(StringUtils::levenshteinDistance(a, d), StringUtils::levenshteinDistance(ra, referenceCharacters(d)));
      EXPECT_EQ(StringUtils::levenshteinDistance(a, previous),
                StringUtils::levenshteinDistance(ra, referenceCharacters(previous)));
      previous = a;
    }
  }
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
