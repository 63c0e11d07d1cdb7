#include <gtest/gtest.h>

#include <cstdint>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "sonveil/tts/frontend/file_contents.h"
#include "sonveil/tts/frontend/testing/scratch_dir.h"
#include "sonveil/tts/kokoro/mandarin/mandarin_jieba_hmm.h"

namespace sonveil {
namespace {
namespace mandarin_jieba_hmm_test {

using Tables = MandarinJiebaHmmTables;
using Row = Tables::Row;
using Words = std::vector<std::string>;

constexpr double kInf = std::numeric_limits<double>::infinity();

std::string f32le(float f) {
  std::uint32_t v;
  std::memcpy(&v, &f, 4);
  return {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF), static_cast<char>((v >> 16) & 0xFF),
          static_cast<char>(v >> 24)};
}
std::string u32le(std::uint32_t v) {
  return {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF), static_cast<char>((v >> 16) & 0xFF),
          static_cast<char>(v >> 24)};
}
std::string floats(std::initializer_list<float> values) {
  std::string out;
  for (float f : values) out += f32le(f);
  return out;
}
std::string emitRow(std::uint32_t cp, std::initializer_list<float> row) { return u32le(cp) + floats(row); }

// jieba's start and transition log-probabilities (impossible moves -inf).
Tables jiebaLike(Tables::Emit emit = {}) {
  return Tables({-0.26268660809250016, -kInf, -kInf, -1.4652633398537678},
                {{{-kInf, -0.916290731874155, -0.510825623765990, -kInf},
                  {-kInf, -1.2603623820268226, -0.33344856811948514, -kInf},
                  {-0.5897149736854513, -kInf, -kInf, -0.8085250474669937},
                  {-0.7211965654669841, -kInf, -kInf, -0.6658631448798212}}},
                std::move(emit));
}

std::string joined(const Words& w) {
  std::string out;
  for (const auto& s : w) out += s;
  return out;
}

TEST(JiebaHmmStateTest, RawValues) {
  EXPECT_EQ(jiebaHmmState(0), JiebaHmmState::begin);
  EXPECT_EQ(jiebaHmmState(3), JiebaHmmState::single);
  EXPECT_EQ(jiebaHmmState(4), std::nullopt);
  EXPECT_EQ(jiebaHmmState(-1), std::nullopt);
}

TEST(MandarinJiebaHmmTablesTest, DecodeErrors) {
  const std::string start = floats({0, 0, 0, 0});
  const std::string trans(64, '\0');
  const struct {
    std::string start, trans, emit;
    const char* description;
  } cases[] = {
      {start.substr(0, 15), trans, "", "Jieba HMM table start has size 15 bytes, expected 16"},
      {start, trans + "x", "", "Jieba HMM table trans has size 65 bytes, expected 64"},
      {start + "x", trans + "x", "", "Jieba HMM table start has size 17 bytes, expected 16"},
      {start, trans, std::string(21, '\0'), "Jieba HMM table emit (size not a multiple of 20) is truncated"},
      {start, trans, emitRow(0x4E00, {0, 0, 0, 0}) + emitRow(0x110000, {0, 0, 0, 0}),
       "Jieba HMM table emit codepoint U+110000 is truncated"},
      {start, trans, emitRow(0xD800, {0, 0, 0, 0}), "Jieba HMM table emit codepoint U+D800 is truncated"},
      {start, trans, emitRow(0xFFFFFFFF, {0, 0, 0, 0}), "Jieba HMM table emit codepoint U+FFFFFFFF is truncated"},
  };
  for (const auto& c : cases) {
    try {
      Tables::decode(c.start, c.trans, c.emit);
      ADD_FAILURE() << "accepted: " << c.description;
    } catch (const Tables::LoadError& e) {
      EXPECT_EQ(e.description(), c.description);
    }
  }
  try {
    Tables::decode(start, trans + "x", "");
  } catch (const Tables::LoadError& e) {
    EXPECT_EQ(e.errorCase(), Tables::LoadError::Case::wrongSize);
    EXPECT_EQ(e.text(), "trans");
    EXPECT_EQ(e.expected(), 64);
    EXPECT_EQ(e.actual(), 65);
  }
  EXPECT_TRUE(Tables::decode(start, trans, "").emit().empty());
}

TEST(MandarinJiebaHmmTablesTest, DecodeLayoutAndEncodedRoundTrip) {
  const std::string start = floats({-0.25f, -HUGE_VALF, -HUGE_VALF, -1.5f});
  std::string trans;
  for (int k = 0; k < 16; ++k) trans += f32le(static_cast<float>(-k));
  // Rows out of order and a repeated code point: the later row wins.
  const std::string emit = emitRow(0x4E2D, {-1, -2, -3, -4}) + emitRow(0x4E00, {-5, -6, -7, -8}) +
                           emitRow(0x1F600, {-9, -9, -9, -9}) + emitRow(0x4E2D, {-1.5f, -2.5f, -3.5f, -4.5f});
  const Tables t = Tables::decode(start, trans, emit);
  EXPECT_EQ(t.start(), (Row{-0.25, -kInf, -kInf, -1.5}));
  EXPECT_EQ(t.trans()[2][1], -9.0);  // byte offset 16*i + 4*j
  EXPECT_EQ(t.emit().size(), 3u);
  EXPECT_EQ(t.emit().at("中"), (Row{-1.5, -2.5, -3.5, -4.5}));
  EXPECT_EQ(t.emit().at("\U0001F600")[0], -9.0);

  const auto encoded = t.encoded();
  EXPECT_EQ(encoded.start, start);
  EXPECT_EQ(encoded.trans, trans);
  EXPECT_EQ(encoded.emit, emitRow(0x4E00, {-5, -6, -7, -8}) + emitRow(0x4E2D, {-1.5f, -2.5f, -3.5f, -4.5f}) +
                              emitRow(0x1F600, {-9, -9, -9, -9}));
  const Tables again = Tables::decode(encoded.start, encoded.trans, encoded.emit);
  EXPECT_EQ(again.start(), t.start());
  EXPECT_EQ(again.trans(), t.trans());
  EXPECT_EQ(again.emit(), t.emit());
}

TEST(MandarinJiebaHmmTablesTest, LoadReadsTheThreeFiles) {
  testing::ScratchDir dir;
  const auto encoded = jiebaLike({{"中", {-1, -2, -3, -4}}}).encoded();
  EXPECT_THROW(Tables::load(dir.path()), std::system_error);
  dir.write("jieba_hmm_start.bin", encoded.start);
  dir.write("jieba_hmm_trans.bin", encoded.trans);
  EXPECT_THROW(Tables::load(dir.path()), std::system_error);
  dir.write("jieba_hmm_emit.bin", encoded.emit);
  EXPECT_EQ(Tables::load(dir.path()).emit().at("中"), (Row{-1, -2, -3, -4}));
}

TEST(MandarinJiebaHmmTest, ShortAndUnknownTexts) {
  const MandarinJiebaHmm hmm(jiebaLike());
  EXPECT_EQ(hmm.segment(""), Words{});
  EXPECT_EQ(hmm.segment("中"), Words{"中"});
  EXPECT_EQ(hmm.segment("e\u0301"), Words{"e\u0301"});  // one user-perceived character
  // Unknown emissions swamp start and transition scores, so ties decide: earlier-listed
  // predecessors, and end over single at the last character.
  EXPECT_EQ(hmm.segment("甲乙"), (Words{"甲乙"}));
  EXPECT_EQ(hmm.segment("甲乙丙"), (Words{"甲", "乙丙"}));
  EXPECT_EQ(hmm.segment("甲乙丙丁"), (Words{"甲乙", "丙丁"}));
}

TEST(MandarinJiebaHmmTest, FinalTieEndsInEnd) {
  const Row zeros{0, 0, 0, 0};
  const std::array<Row, 4> flat{zeros, zeros, zeros, zeros};
  EXPECT_EQ(MandarinJiebaHmm(Tables(zeros, flat, {{"a", zeros}})).segment("aa"), (Words{"aa"}));
  // A strictly better single wins.
  EXPECT_EQ(MandarinJiebaHmm(Tables(zeros, flat, {{"a", {0, 0, 0, 1}}})).segment("aa"), (Words{"a", "a"}));
}

TEST(MandarinJiebaHmmTest, WordsConcatenateToTheInput) {
  const MandarinJiebaHmm hmm(jiebaLike({{"中", {-1, -2, -3, -9}}, {"国", {-9, -9, -1, -9}}, {"人", {-9, -9, -9, -1}}}));
  for (const char* text : {"中国人", "中国人abc,!中", "中国 人民\n", "🇨🇳中国e\u0301"}) {
    EXPECT_EQ(joined(hmm.segment(text)), text);
  }
  EXPECT_EQ(hmm.segment("中国人"), (Words{"中国", "人"}));
}

#ifdef ORVIK_JIEBA_FIXTURE_DIR
// The real tables, written from python3-jieba, cut each sentence the way jieba's own HMM does.
TEST(MandarinJiebaHmmTest, RealTablesMatchJieba) {
  const std::filesystem::path dir = ORVIK_JIEBA_FIXTURE_DIR;
  if (!std::filesystem::exists(dir / "jieba_oracle.txt")) GTEST_SKIP() << "python3-jieba tables not generated";
  const MandarinJiebaHmm hmm(Tables::load(dir));
  EXPECT_GT(hmm.tables().emit().size(), 10000u);
  std::istringstream oracle(readFileContents(dir / "jieba_oracle.txt"));
  int checked = 0;
  for (std::string line; std::getline(oracle, line);) {
    Words expected;
    std::istringstream words(line);
    for (std::string w; std::getline(words, w, '/');) expected.push_back(w);
    EXPECT_EQ(hmm.segment(joined(expected)), expected) << line;
    ++checked;
  }
  EXPECT_EQ(checked, 20);
}
#endif

}  // namespace mandarin_jieba_hmm_test
}  // namespace
}  // namespace sonveil
