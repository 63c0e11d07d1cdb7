#include "sonveil/tts/frontend/japanese/mecab/japanese_mecab_dictionary.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <system_error>

#include "sonveil/tts/frontend/file_contents.h"
#include "sonveil/tts/frontend/testing/mecab_fixture.h"
#include "sonveil/tts/frontend/vorevo_rev_uvida.h"

namespace sonveil {
namespace {
namespace japanese_mecab_dictionary_test {

using Bytes = std::vector<std::uint8_t>;
using testing::ScratchDir;
using Dict = JapaneseMecabDictionary;

Bytes fixtureBytes(const std::string& name) {
  const std::string s = readFileContents(testing::mecabFixtureDir() / name);
  return Bytes(s.begin(), s.end());
}

void put32(Bytes& b, std::size_t offset, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[offset + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
std::string write(const ScratchDir& dir, const std::string& name, const Bytes& b) {
  return dir.write(name, std::string(b.begin(), b.end())).string();
}

// The modelNotLoaded payload of a failing call; "" when it passes.
std::string checkMessage(const std::function<void()>& f) {
  try {
    f();
  } catch (const VorevoRevUvida& e) {
    EXPECT_EQ(e.errorCase(), VorevoRevUvida::Case::modelNotLoaded);
    return e.text();
  }
  return "";
}

std::span<const std::uint8_t> utf8(std::string_view s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

TEST(JapaneseMecabDictionaryTest, LexiconChecks) {
  ORVIK_REQUIRE_MECAB_FIXTURE();
  const Bytes good = fixtureBytes("sys.dic");
  auto lexicon = [](Bytes b) { return checkMessage([&] { Dict::validateLexicon(b, "sys.dic"); }); };

  Bytes anyMagic = good;
  put32(anyMagic, 0, 0x12345678);
  put32(anyMagic, 8, 7);
  Bytes v101(good.begin(), good.begin() + 72);
  put32(v101, 4, 101);
  Bytes misaligned = good;
  put32(misaligned, 24, 12);
  Bytes noEntries = good;
  put32(noEntries, 12, 0);
  Bytes noFeatures = good;
  put32(noFeatures, 32, 0);
  Bytes longer = good;
  longer.push_back(0);
  const std::string n = std::to_string(good.size());

  const struct {
    Bytes bytes;
    std::string message;
  } cases[] = {
      {good, ""},
      {anyMagic, ""},
      {Bytes(good.begin(), good.begin() + 71), "MeCab dictionary sys.dic is truncated"},
      {v101, "MeCab dictionary sys.dic has version 101, expected 102"},
      {misaligned, "MeCab dictionary sys.dic has an empty section"},
      {noEntries, "MeCab dictionary sys.dic has an empty section"},
      {noFeatures, "MeCab dictionary sys.dic has an empty section"},
      {longer, "MeCab dictionary sys.dic is " + std::to_string(good.size() + 1) + " bytes, header implies " + n},
  };
  for (const auto& c : cases) EXPECT_EQ(lexicon(c.bytes), c.message);
}

TEST(JapaneseMecabDictionaryTest, CategoryAndMatrixChecks) {
  Bytes oneCategory(262176, 0);
  put32(oneCategory, 0, 1);
  Bytes zeroCategories = oneCategory;
  put32(zeroCategories, 0, 0);
  auto chars = [](const Bytes& b) { return checkMessage([&] { Dict::validateCharCategories(b); }); };
  EXPECT_EQ(chars(oneCategory), "");
  EXPECT_EQ(chars(zeroCategories), "MeCab char.bin is 262176 bytes with 0 categories");
  EXPECT_EQ(chars(Bytes(262177, 0)), "MeCab char.bin is 262177 bytes with 0 categories");
  EXPECT_EQ(chars(Bytes(3, 1)), "MeCab char.bin is truncated");

  auto matrix = [](const Bytes& b) { return checkMessage([&] { Dict::validateConnectionMatrix(b); }); };
  EXPECT_EQ(matrix(Bytes(4, 0)), "MeCab matrix.bin is 4 bytes for 0\u00D70 contexts");
  EXPECT_EQ(matrix(Bytes{1, 0, 1, 0, 0xFF, 0xFF}), "");
  EXPECT_EQ(matrix(Bytes{1, 0, 2, 0, 0, 0}), "MeCab matrix.bin is 6 bytes for 1\u00D72 contexts");
  EXPECT_EQ(matrix(Bytes{1, 0}), "MeCab matrix.bin is truncated");
}

TEST(JapaneseMecabDictionaryTest, ValidateAssetByName) {
  ORVIK_REQUIRE_MECAB_FIXTURE();
  ScratchDir dir;
  for (const char* name : {"sys.dic", "unk.dic", "char.bin", "matrix.bin"}) {
    EXPECT_EQ(checkMessage([&] { Dict::validateAsset(name, testing::mecabFixtureDir() / name); }), "") << name;
  }
  const auto words = dir.write("ja_words.txt", "x");
  const auto empty = dir.write("empty.txt", "");
  EXPECT_EQ(checkMessage([&] { Dict::validateAsset("ja_words.txt", words); }), "");
  EXPECT_EQ(checkMessage([&] { Dict::validateAsset("ja_words.txt", empty); }), "Japanese G2P asset ja_words.txt is empty");
  // Names are exact: a dictionary check only runs for its own name.
  EXPECT_EQ(checkMessage([&] { Dict::validateAsset("unk.dic", words); }), "MeCab dictionary unk.dic is truncated");
  EXPECT_EQ(checkMessage([&] { Dict::validateAsset("char.bin", words); }), "MeCab char.bin is truncated");
  EXPECT_EQ(checkMessage([&] { Dict::validateAsset("Matrix.bin", words); }), "");
  // A read failure is the platform's error, not a check failure.
  EXPECT_THROW(Dict::validateAsset("ja_words.txt", dir.path() / "absent.txt"), std::system_error);
}

TEST(JapaneseMecabDictionaryTest, LoadingChecksEveryFileAndTheContexts) {
  ORVIK_REQUIRE_MECAB_FIXTURE();
  ScratchDir dir;
  testing::copyMecabFixture(dir);
  EXPECT_NO_THROW(Dict(dir.path()));

  Bytes twoByTwo{2, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  write(dir, "matrix.bin", twoByTwo);
  EXPECT_EQ(checkMessage([&] { Dict d(dir.path()); }),
            "MeCab dictionary contexts 3\u00D73 do not match matrix.bin 2\u00D72");

  testing::copyMecabFixture(dir);
  Bytes unk = fixtureBytes("unk.dic");
  put32(unk, 16, 4);
  put32(unk, 20, 4);
  write(dir, "unk.dic", unk);
  EXPECT_EQ(checkMessage([&] { Dict d(dir.path()); }),
            "MeCab dictionary contexts 4\u00D74 do not match matrix.bin 3\u00D73");
  Bytes sys = fixtureBytes("sys.dic");
  put32(sys, 16, 5);
  write(dir, "sys.dic", sys);
  EXPECT_EQ(checkMessage([&] { Dict d(dir.path()); }),
            "MeCab dictionary contexts 5\u00D73 do not match matrix.bin 3\u00D73");

  testing::copyMecabFixture(dir);
  write(dir, "char.bin", Bytes(10, 0));
  EXPECT_EQ(checkMessage([&] { Dict d(dir.path()); }), "MeCab char.bin is 10 bytes with 0 categories");
  std::filesystem::remove(dir.path() / "char.bin");
  EXPECT_THROW(Dict(dir.path()), std::system_error);
}

TEST(JapaneseMecabDictionaryTest, PrefixSearchAndEntries) {
  ORVIK_REQUIRE_MECAB_FIXTURE();
  const Dict dict(testing::mecabFixtureDir());
  const auto& sys = dict.system();

  const std::string text = "日本語";
  const auto matches = sys.commonPrefixSearch(utf8(text), 0);
  ASSERT_EQ(matches.size(), 2u);
  EXPECT_EQ(matches[0].length, 6);
  EXPECT_EQ(matches[1].length, 9);  // a key may run to the end of the buffer

  const auto entries = sys.entries(utf8(text), 0);
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].byteLength, 6);
  EXPECT_EQ(entries[1].byteLength, 6);
  EXPECT_EQ(entries[2].byteLength, 9);
  EXPECT_EQ(entries[2].cost, 150);
  EXPECT_EQ(sys.feature(entries[2].featureOffset), (Dict::Feature{"名詞", "ニホンゴ", "ニホンゴ"}));

  // From the end of the buffer only an empty key could match; the fixture has none.
  EXPECT_TRUE(sys.commonPrefixSearch(utf8(text), text.size()).empty());
  EXPECT_TRUE(sys.entries(utf8(text), 3).empty());  // mid-character: no key starts there
  EXPECT_TRUE(sys.commonPrefixSearch(utf8(""), 0).empty());

  EXPECT_EQ(sys.entries(std::string_view("日本")).size(), 2u);
  EXPECT_EQ(sys.entries(std::string_view("日本語")).size(), 1u);
  EXPECT_TRUE(sys.entries(std::string_view("日")).empty());
  const auto kanji = dict.unknown().entries(std::string_view("KANJI"));
  ASSERT_EQ(kanji.size(), 1u);
  EXPECT_EQ(kanji[0].cost, 4000);
  EXPECT_EQ(dict.unknown().feature(kanji[0].featureOffset), (Dict::Feature{"名詞", "", ""}));
}

TEST(JapaneseMecabDictionaryTest, FeatureFields) {
  ORVIK_REQUIRE_MECAB_FIXTURE();
  const Dict dict(testing::mecabFixtureDir());
  const auto featureOf = [&](const std::string& word) {
    const auto e = dict.system().entries(std::string_view(word));
    EXPECT_EQ(e.size(), 1u) << word;
    return e.empty() ? Dict::Feature{} : dict.system().feature(e[0].featureOffset);
  };
  EXPECT_EQ(featureOf("です"), (Dict::Feature{"助動詞", "", "デス"}));  // "*" reads empty
  EXPECT_EQ(featureOf("ね"), (Dict::Feature{"終助詞", "", ""}));        // no commas
  EXPECT_EQ(featureOf("よ"), (Dict::Feature{"助詞", "", "ヨ"}));        // empty field keeps positions
  EXPECT_EQ(dict.system().feature(1 << 30), Dict::Feature{});
  EXPECT_EQ(dict.system().feature(-1), Dict::Feature{});
}

TEST(JapaneseMecabDictionaryTest, CharactersAndConnections) {
  ORVIK_REQUIRE_MECAB_FIXTURE();
  const Dict dict(testing::mecabFixtureDir());
  EXPECT_EQ(dict.categoryNames().size(), 8u);
  EXPECT_EQ(dict.categoryNames()[6], "HIRAGANA");
  EXPECT_EQ(dict.charInfo(U'あ'), (Dict::CharInfo{1u << 6, 6, 2, true, false}));
  EXPECT_EQ(dict.charInfo(U'ア'), (Dict::CharInfo{1u << 7, 7, 2, true, true}));
  EXPECT_EQ(dict.charInfo(U'日'), (Dict::CharInfo{1u << 2, 2, 2, false, false}));
  EXPECT_EQ(dict.charInfo(U'\U0001F600'), dict.charInfo(U'\0'));
  EXPECT_EQ(dict.charInfo(U'\uFFFF'), dict.charInfo(U'\0'));

  EXPECT_EQ(dict.leftSize(), 3);
  EXPECT_EQ(dict.connectionCost(1, 2), -10);
  EXPECT_EQ(dict.connectionCost(2, 1), 15);
  EXPECT_EQ(dict.connectionCost(dict.leftSize(), 0), 0);
  EXPECT_EQ(dict.connectionCost(0, dict.rightSize()), 0);
  EXPECT_EQ(dict.connectionCost(-1, 0), 0);
}

TEST(JapaneseMecabDictionaryTest, DamagedDoubleArrayEndsTheSearch) {
  ORVIK_REQUIRE_MECAB_FIXTURE();
  ScratchDir dir;
  testing::copyMecabFixture(dir);
  Bytes sys = fixtureBytes("sys.dic");
  const std::uint32_t units = (sys[24] | sys[25] << 8 | sys[26] << 16 | sys[27] << 24) / 8;
  // Negative bases everywhere, checks that match: every walk meets damaged units.
  for (const std::uint32_t pattern : {0x80000000u, 0xFFFFFFFEu, 0x7FFFFFFFu}) {
    for (std::uint32_t i = 0; i < units; ++i) {
      put32(sys, 72 + 8 * i, pattern ^ i);
      put32(sys, 72 + 8 * i + 4, i % 3 == 0 ? pattern : i);
    }
    write(dir, "sys.dic", sys);
    const Dict dict(dir.path());
    for (const char* key : {"日本語", "あいう", "\xFF\x00\x01", "abc"}) {
      const auto entries = dict.system().entries(utf8(key), 0);
      for (const auto& e : entries) EXPECT_LE(e.byteLength, static_cast<std::int64_t>(std::strlen(key)));
    }
  }
}

}  // namespace japanese_mecab_dictionary_test
}  // namespace
}  // namespace sonveil
