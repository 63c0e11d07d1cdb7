#include "sonveil/asr/common/sequence_matcher.h"

#include <gtest/gtest.h>

#include <string>

namespace sonveil {
namespace {
namespace sequence_matcher_test {

using Seq = std::vector<char>;
const auto equal = [](char a, char b) { return a == b; };

Seq seq(const std::string& s) { return Seq(s.begin(), s.end()); }

TEST(SequenceMatcher, SuffixPrefix) {
  struct Case {
    std::string previous, current;
    int64_t maxOverlap;
    std::optional<SequenceMatch> expected;
  };
  const Case cases[] = {
      {"abcd", "cde", 4, SequenceMatch{2, 0, 2}},
      {"abcd", "de", 1, std::nullopt},        // one element never counts
      {"abcd", "d", 4, std::nullopt},
      {"abab", "ababc", 4, SequenceMatch{0, 0, 4}},  // the longest overlap wins over "ab"
      {"abcd", "xyz", 4, std::nullopt},
      {"abcdef", "cdefg", 4, SequenceMatch{2, 0, 4}},
      {"abcdef", "cdefg", 3, std::nullopt},  // the overlap is longer than allowed
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.previous + " / " + c.current);
    EXPECT_EQ(SequenceMatcher::findSuffixPrefixMatch(seq(c.previous), seq(c.current), c.maxOverlap, equal),
              c.expected);
  }
}

TEST(SequenceMatcher, BoundedSubstring) {
  struct Case {
    std::string previous, current;
    int64_t maxSearchLength, boundarySearchFrames;
    std::optional<SequenceMatch> expected;
  };
  const Case cases[] = {
      {"pqrst", "zrstu", 4, 2, SequenceMatch{2, 1, 3}},
      {"pqrst", "zrstu", 4, 1, std::nullopt},  // only runs at the first element of current
      {"pqrst", "rstu", 4, 1, SequenceMatch{2, 0, 3}},
      {"pqrst", "zrstu", 4, 0, std::nullopt},
      {"p", "pp", 4, 2, std::nullopt},
      {"abab", "xabab", 4, 3, SequenceMatch{0, 1, 4}},  // longer first, then earlier in previous
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.previous + " / " + c.current + " " + std::to_string(c.boundarySearchFrames));
    EXPECT_EQ(SequenceMatcher::findBoundedSubstringMatch(seq(c.previous), seq(c.current), c.maxSearchLength,
                                                         c.boundarySearchFrames, equal),
              c.expected);
  }
}

TEST(SequenceMatcher, LongestCommonSubsequence) {
  using Matches = std::vector<SequenceMatch>;
  EXPECT_EQ(SequenceMatcher::findLongestCommonSubsequence(seq("ab"), seq("ba"), equal), (Matches{{1, 0, 1}}))
      << "a tie steps back in the right sequence";
  EXPECT_EQ(SequenceMatcher::findLongestCommonSubsequence(seq("abc"), seq("abc"), equal),
            (Matches{{0, 0, 1}, {1, 1, 1}, {2, 2, 1}}));
  EXPECT_EQ(SequenceMatcher::findLongestCommonSubsequence(seq("axbyc"), seq("abzc"), equal),
            (Matches{{0, 0, 1}, {2, 1, 1}, {4, 3, 1}}));
  EXPECT_TRUE(SequenceMatcher::findLongestCommonSubsequence(seq(""), seq("a"), equal).empty());

  // Elements of two types and a tolerance predicate.
  const std::vector<int> frames = {10, 20, 30};
  const std::vector<double> seconds = {0.9, 3.1};
  const auto near = [](int f, double s) { return std::abs(f * 0.1 - s) < 0.25; };
  EXPECT_EQ(SequenceMatcher::findLongestCommonSubsequence(frames, seconds, near), (Matches{{0, 0, 1}, {2, 1, 1}}));
}

}  // namespace sequence_matcher_test
}  // namespace
}  // namespace sonveil
