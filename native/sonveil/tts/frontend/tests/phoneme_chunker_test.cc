#include "sonveil/tts/frontend/phoneme_chunker.h"

#include <gtest/gtest.h>

#include "sonveil/text/unicode_text.h"

namespace sonveil {
namespace {
namespace phoneme_chunker_test {

std::vector<std::string> chunk(const std::string& text, int limit, bool scalars = true) {
  return PhonemeChunker::chunk(text, limit, PhonemeChunker::defaultBoundaryPunctuation(), scalars);
}

std::vector<std::size_t> scalarLengths(const std::vector<std::string>& chunks) {
  std::vector<std::size_t> out;
  for (const auto& c : chunks) out.push_back(unicode::scalarCount(c));
  return out;
}

TEST(PhonemeChunkerTest, EmptyAndBlankTextsGiveNothing) {
  EXPECT_TRUE(chunk("", 510).empty());
  EXPECT_TRUE(chunk("     ", 510).empty());
  EXPECT_TRUE(chunk(std::string(600, ' '), 510).empty());
  EXPECT_TRUE(chunk(" \n\t ", 2).empty());
}

TEST(PhonemeChunkerTest, ShortTextIsOneTrimmedChunk) {
  const std::string exact(510, 'a');
  EXPECT_EQ(chunk(exact, 510), std::vector<std::string>{exact});
  EXPECT_EQ(chunk("  həlˈoʊ wˈɜːld \n", 510), std::vector<std::string>{"həlˈoʊ wˈɜːld"});
}

TEST(PhonemeChunkerTest, CutPlacement) {
  // No boundary: hard cut after exactly the limit.
  EXPECT_EQ(scalarLengths(chunk(std::string(511, 'a'), 510)), (std::vector<std::size_t>{510, 1}));

  // The rightmost candidate wins: a space at 400 beats a comma at 300.
  std::string text(600, 'a');
  text[300] = ',';
  text[400] = ' ';
  auto chunks = chunk(text, 510);
  ASSERT_EQ(chunks.size(), 2u);
  EXPECT_EQ(chunks[0], text.substr(0, 400));
  EXPECT_EQ(chunks[1], text.substr(401));

  // Only a comma: it stays in the first chunk.
  std::string commaOnly(600, 'a');
  commaOnly[300] = ',';
  chunks = chunk(commaOnly, 510);
  ASSERT_EQ(chunks.size(), 2u);
  EXPECT_EQ(chunks[0], commaOnly.substr(0, 301));

  // Other boundary marks, em dash and ellipsis included.
  EXPECT_EQ(chunk("ab—cd", 4), (std::vector<std::string>{"ab—", "cd"}));
  EXPECT_EQ(chunk("ab…cdef", 4), (std::vector<std::string>{"ab…", "cdef"}));
  EXPECT_EQ(chunk("a b c d e", 4), (std::vector<std::string>{"a b", "c d", "e"}));
  // A cut falls after the space, never inside the next word.
  EXPECT_EQ(chunk("a b c", 3), (std::vector<std::string>{"a", "b c"}));
}

TEST(PhonemeChunkerTest, BoundaryAtChunkStartIsNoCutPoint) {
  // After the first cut the chunk starts at ","; that comma is not a candidate, so the next
  // chunk is cut hard after four units rather than after the comma.
  EXPECT_EQ(chunk("abc,,defgh", 4), (std::vector<std::string>{"abc,", ",def", "gh"}));
  EXPECT_EQ(chunk(",abcdef", 3), (std::vector<std::string>{",ab", "cde", "f"}));
}

TEST(PhonemeChunkerTest, LeadingSpacesDoNotCount) {
  EXPECT_EQ(chunk("     abcdef", 3), (std::vector<std::string>{"abc", "def"}));
  const std::string text = std::string(20, ' ') + std::string(510, 'x') + " y";
  EXPECT_EQ(scalarLengths(chunk(text, 510)), (std::vector<std::size_t>{510, 1}));
}

TEST(PhonemeChunkerTest, ScalarModeMaySplitACombiningMarkCharacterModeNever) {
  // "ɔ̃" is two scalars, one character.
  const std::string text = "ab\u0254\u0303cd";
  const auto scalarChunks = chunk(text, 3, true);
  ASSERT_EQ(scalarChunks.size(), 2u);
  EXPECT_EQ(scalarChunks[0], "ab\u0254");
  EXPECT_EQ(scalarChunks[1], "\u0303cd");
  EXPECT_EQ(chunk(text, 3, false), (std::vector<std::string>{"ab\u0254\u0303", "cd"}));
  // In character mode the same text is short enough to stay whole.
  EXPECT_EQ(chunk(text, 5, false), std::vector<std::string>{text});
}

TEST(PhonemeChunkerTest, LimitBelowOneActsAsOne) {
  EXPECT_EQ(chunk("ab c", 0), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(chunk("ab", -5), (std::vector<std::string>{"a", "b"}));
}

}  // namespace phoneme_chunker_test
}  // namespace
}  // namespace sonveil
