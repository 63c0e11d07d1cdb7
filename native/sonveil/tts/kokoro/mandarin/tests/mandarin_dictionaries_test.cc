#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <system_error>
#include <vector>

#include "sonveil/tts/frontend/testing/scratch_dir.h"
#include "sonveil/tts/kokoro/mandarin/mandarin_pinyin_dict.h"
#include "sonveil/tts/kokoro/mandarin/mandarin_polyphone_catalog.h"

namespace sonveil {
namespace {
namespace mandarin_dictionaries_test {

using Readings = std::vector<std::string>;

std::string u32le(std::uint32_t v) {
  return {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF), static_cast<char>((v >> 16) & 0xFF),
          static_cast<char>(v >> 24)};
}
std::string u16le(std::uint32_t v) { return {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)}; }
std::string readings(const Readings& r) {
  std::string out(1, static_cast<char>(r.size()));
  for (const auto& s : r) out += static_cast<char>(s.size()) + s;
  return out;
}
std::string single(std::uint32_t cp, const Readings& r) { return u32le(cp) + readings(r); }
std::string phrase(const std::string& p, const Readings& r) {
  return u16le(static_cast<std::uint32_t>(p.size())) + p + readings(r);
}

TEST(MandarinPinyinDictTest, DecodesBothFiles) {
  const auto singles = MandarinPinyinDict::parseSingles(single(0x4E2D, {"zhōng", "zhòng"}) + single(0x4E00, {}) +
                                                        single(0x4E2D, {"zhòng", "zhōng"}));
  EXPECT_EQ(singles.size(), 2u);
  EXPECT_EQ(singles.at(0x4E2D), (Readings{"zhòng", "zhōng"}));  // the later entry wins, file order kept
  EXPECT_TRUE(singles.at(0x4E00).empty());

  const auto phrases =
      MandarinPinyinDict::parsePhrases(phrase("中国", {"zhōng", "guó"}) + phrase("银行", {"yín", "háng"}));
  EXPECT_EQ(phrases.at("银行"), (Readings{"yín", "háng"}));

  EXPECT_TRUE(MandarinPinyinDict::parseSingles("").empty());
  EXPECT_TRUE(MandarinPinyinDict::parsePhrases("").empty());
  EXPECT_EQ(MandarinPinyinDict::parseSingles(std::string("\x2D\x4E\0\0\0", 5)).at(0x4E2D), Readings{});
}

TEST(MandarinPinyinDictTest, DecodingErrors) {
  const struct {
    bool singles;
    std::string data;
    const char* part;
  } cases[] = {
      {true, std::string(4, '\0'), "singles"},
      {true, u32le(0x4E2D) + std::string("\x02\x01", 2) + "a", "singles pinyin"},  // second reading missing
      {true, u32le(0x4E2D) + std::string("\x01\x05", 2) + "ab", "singles pinyin payload"},
      {true, u32le(0x4E2D) + std::string("\x01\x02\xC3\x28", 4), "singles pinyin utf8"},
      {true, single(0x4E2D, {"a"}) + "xyz", "singles"},
      {false, std::string(2, '\0'), "phrases"},
      {false, u16le(9) + "ab" + std::string(1, '\0'), "phrases payload"},
      {false, u16le(2) + std::string("\xC3\x28\x00", 3), "phrases utf8"},
      {false, phrase("中", {}) + u16le(3) + "中" + std::string("\x01", 1), "phrases pinyin"},
      {false, u16le(3) + "中" + std::string("\x01\x09", 2) + "x", "phrases pinyin payload"},
      {false, u16le(3) + "中" + std::string("\x01\x01\xFF", 3), "phrases pinyin utf8"},
  };
  for (const auto& c : cases) {
    try {
      if (c.singles) {
        MandarinPinyinDict::parseSingles(c.data);
      } else {
        MandarinPinyinDict::parsePhrases(c.data);
      }
      ADD_FAILURE() << "no error for " << c.part;
    } catch (const MandarinPinyinDict::LoadError& e) {
      EXPECT_EQ(e.part(), c.part);
      EXPECT_EQ(e.description(), std::string("Mandarin G2P dict ") + c.part + " is truncated");
    }
  }
}

TEST(MandarinPinyinDictTest, MaxPhraseCharCountCountsCharacters) {
  EXPECT_EQ(MandarinPinyinDict({}, {}).maxPhraseCharCount(), 1);
  const MandarinPinyinDict dict({{"中国", {"zhōng", "guó"}}, {"中华民族", {"zhōng", "huá", "mín", "zú"}}}, {});
  EXPECT_EQ(dict.maxPhraseCharCount(), 4);
}

TEST(MandarinPinyinDictTest, LoadReadsSinglesFirst) {
  testing::ScratchDir dir;
  const auto singles = dir.write("pinyin_single.bin", single(0x4E2D, {"zhōng"}));
  const auto phrases = dir.write("pinyin_phrases.bin", phrase("中国", {"zhōng", "guó"}));
  const auto dict = MandarinPinyinDict::load(singles, phrases);
  EXPECT_EQ(dict.singles().at(0x4E2D), Readings{"zhōng"});
  EXPECT_EQ(dict.maxPhraseCharCount(), 2);

  // A bad singles file fails before the missing phrases file is opened.
  const auto bad = dir.write("bad.bin", "abc");
  EXPECT_THROW(MandarinPinyinDict::load(bad, dir.path() / "missing.bin"), MandarinPinyinDict::LoadError);
  EXPECT_THROW(MandarinPinyinDict::load(singles, dir.path() / "missing.bin"), std::system_error);
}

TEST(MandarinPolyphoneCatalogTest, BuildsLabelsAndCandidates) {
  const MandarinPolyphoneCatalog catalog(
      "# comment\n"
      "行\tㄒㄧㄥˊ\r\n"
      "行 ㄏㄤˊ\r"
      "\n"
      "   \t  \n"
      "  # indented comment\n"
      "长  \t ㄓㄤˇ  \n"
      "长\tㄔㄤˊ\n"
      "行\tㄒㄧㄥˊ\n"   // the same reading again: one candidate
      "了\tㄌㄜ˙\n"
      "和\tㄏㄜˊ");
  EXPECT_EQ(catalog.chars(), (std::vector<std::string>{"行", "长", "了", "和"}));
  const std::vector<std::string> labels = {"ㄌㄜ˙", "ㄏㄜˊ", "ㄏㄤˊ", "ㄒㄧㄥˊ", "ㄓㄤˇ", "ㄔㄤˊ"};
  EXPECT_EQ(catalog.labels(), labels);
  ASSERT_NE(catalog.candidates("行"), nullptr);
  EXPECT_EQ(*catalog.candidates("行"), (std::vector<std::int64_t>{3, 2}));
  EXPECT_EQ(*catalog.candidates("长"), (std::vector<std::int64_t>{4, 5}));
  EXPECT_EQ(catalog.candidates("中"), nullptr);
  EXPECT_EQ(catalog.charIndex().at("了"), 2);

  EXPECT_EQ(catalog.bopomofo(4), "ㄓㄤˇ");
  EXPECT_EQ(catalog.bopomofoDigitForm(4), "ㄓㄤ3");
  EXPECT_EQ(catalog.bopomofoDigitForm(0), "ㄌㄜ5");
  EXPECT_EQ(catalog.bopomofo(-1), std::nullopt);
  EXPECT_EQ(catalog.bopomofo(6), std::nullopt);
  EXPECT_EQ(catalog.bopomofoDigitForm(6), std::nullopt);

  EXPECT_TRUE(MandarinPolyphoneCatalog("").labels().empty());
}

// One character with very many readings, each written twice: candidates keep the order of the
// first lines, and finding the repeats takes no scan of those already seen.
TEST(MandarinPolyphoneCatalogTest, ManyReadingsOfOneCharacter) {
  constexpr int kReadings = 40000;
  const auto reading = [](int i) {
    std::string digits = std::to_string(i);
    return "r" + std::string(6 - digits.size(), '0') + digits;
  };
  std::string text;
  for (int i = kReadings - 1; i >= 0; --i) text += "\u884C\t" + reading(i) + "\n";
  for (int i = 0; i < kReadings; ++i) text += "\u884C\t" + reading(i) + "\n";
  const MandarinPolyphoneCatalog catalog(text);
  ASSERT_EQ(catalog.labels().size(), static_cast<std::size_t>(kReadings));
  EXPECT_EQ(catalog.labels().front(), reading(0));
  const std::vector<std::int64_t>* candidates = catalog.candidates("\u884C");
  ASSERT_NE(candidates, nullptr);
  std::vector<std::int64_t> descending(kReadings);
  for (int i = 0; i < kReadings; ++i) descending[static_cast<std::size_t>(i)] = kReadings - 1 - i;
  EXPECT_EQ(*candidates, descending);
}

TEST(MandarinPolyphoneCatalogTest, ToneDigitForm) {
  const struct {
    const char* label;
    const char* out;
  } cases[] = {
      {"ㄓㄨㄥ", "ㄓㄨㄥ1"}, {"ㄏㄤˊ", "ㄏㄤ2"}, {"ㄓㄤˇ", "ㄓㄤ3"},
      {"ㄓㄨㄥˋ", "ㄓㄨㄥ4"}, {"ㄌㄜ˙", "ㄌㄜ5"}, {"˙ㄌㄜ", "˙ㄌㄜ1"},  // only a final mark counts
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(MandarinPolyphoneCatalog::toneDigitForm(c.label), c.out) << c.label;
}

TEST(MandarinPolyphoneCatalogTest, MalformedLines) {
  const struct {
    const char* text;
    const char* reason;
  } cases[] = {
      {"行ㄒㄧㄥˊ", "expected '<hanzi><sep><bopomofo>', got '行ㄒㄧㄥˊ'"},
      {"行\tㄏㄤˊ\n行长 ㄏㄤˊ", "expected single hanzi in column 1, got '行长'"},
      {"行   \t", "expected '<hanzi><sep><bopomofo>', got '行'"},  // trimming removes the blanks first
      {" \tㄏㄤˊ", "expected '<hanzi><sep><bopomofo>', got 'ㄏㄤˊ'"},
  };
  for (const auto& c : cases) {
    try {
      MandarinPolyphoneCatalog catalog(c.text);
      ADD_FAILURE() << "accepted " << c.text;
    } catch (const MandarinPolyphoneCatalog::LoadError& e) {
      EXPECT_EQ(e.description(), std::string("POLYPHONIC_CHARS.txt parse error: ") + c.reason);
    }
  }
}

TEST(MandarinPolyphoneCatalogTest, LoadChecksUtf8) {
  testing::ScratchDir dir;
  EXPECT_EQ(MandarinPolyphoneCatalog::load(dir.write("ok.txt", "行\tㄏㄤˊ\n")).labels().size(), 1u);
  EXPECT_THROW(MandarinPolyphoneCatalog::load(dir.write("bad.txt", "行\t\xFF\n")), std::system_error);
  EXPECT_THROW(MandarinPolyphoneCatalog::load(dir.path() / "missing.txt"), std::system_error);
}

}  // namespace mandarin_dictionaries_test
}  // namespace
}  // namespace sonveil
