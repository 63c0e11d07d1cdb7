#include "sonveil/tts/frontend/japanese/japanese_number_reader.h"

#include <gtest/gtest.h>

namespace sonveil {
namespace {
namespace japanese_number_reader_test {

TEST(JapaneseNumberReaderTest, Readings) {
  const struct {
    const char* digits;
    const char* reading;
  } cases[] = {
      {"", ""},
      {",", ""},
      {"0", "ゼロ"},
      {"000", "ゼロ"},
      {"007", "なな"},
      {"10", "じゅう"},
      {"15", "じゅうご"},
      {"20", "にじゅう"},
      {"21", "にじゅういち"},
      {"100", "ひゃく"},
      {"101", "ひゃくいち"},
      {"110", "ひゃくじゅう"},
      {"300", "さんびゃく"},
      {"600", "ろっぴゃく"},
      {"800", "はっぴゃく"},
      {"900", "きゅうひゃく"},
      {"1000", "せん"},
      {"1001", "せんいち"},
      {"3000", "さんぜん"},
      {"8000", "はっせん"},
      {"6000", "ろくせん"},
      {"1234", "せんにひゃくさんじゅうよん"},
      {"10000", "いちまん"},
      {"11000", "いちまんいっせん"},
      {"20005", "にまんご"},
      {"10000000", "いっせんまん"},
      {"100000000", "いちおく"},
      {"100010000", "いちおくいちまん"},
      {"123456789", "いちおくにせんさんびゃくよんじゅうごまんろくせんななひゃくはちじゅうきゅう"},
      {"1,000", "せん"},
      {"1234567890", "いちにさんよんごろくななはちきゅうゼロ"},
      {"0000000000", "ゼロゼロゼロゼロゼロゼロゼロゼロゼロゼロ"},
  };
  for (const auto& c : cases) EXPECT_EQ(JapaneseNumberReader::hiragana(c.digits), c.reading) << c.digits;
}

}  // namespace japanese_number_reader_test
}  // namespace
}  // namespace sonveil
