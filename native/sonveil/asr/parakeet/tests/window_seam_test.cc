#include <gtest/gtest.h>

#include "sonveil/asr/parakeet/asr_manager.h"
#include "sonveil/asr/parakeet/window_seam.h"
#include "sonveil/asr/parakeet/testing/parakeet_test_support.h"

namespace sonveil {
namespace {
namespace window_seam_test {

using Pieces = WindowSeam::Pieces;
using Seam = WindowSeam::SeamReconciliation;
using Frames = std::vector<int64_t>;
const std::string M = "\u2581";

TEST(WindowSeamWords, PunctuationPieces) {
  const std::pair<std::string, bool> cases[] = {
      {".", true},  {M + ".", true}, {" ! ", true},   {"\u2019", true}, {M + "\u00BF", true},
      {M, false},   {"", false},     {M + "a", false}, {"a.", false},   {"$", false},
  };
  for (const auto& [piece, expected] : cases) EXPECT_EQ(WindowSeam::isPunctuationPiece(piece), expected) << piece;
}

TEST(WindowSeamWords, StartsWord) {
  struct Case {
    Pieces pieces;
    bool expected;
  };
  const Case cases[] = {
      {{M + "the"}, true},
      {{"the"}, false},
      {{" the"}, true},
      {{M + ","}, false},
      {{M + "'", "s"}, true},        // a joiner followed by a continuing piece
      {{M + "'", M + "s"}, false},   // ... by a marked piece
      {{M + "\u2019", "s"}, true},
      {{M + "-", "ish"}, true},
      {{M + "-", "."}, false},
      {{M + "-"}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(WindowSeam::startsWordPiece(c.pieces, 0), c.expected) << c.pieces[0];
}

TEST(WindowSeamWords, ExtentCoreAndWords) {
  const std::pair<Pieces, int64_t> extents[] = {
      {{M + "don", "'", "t", M + "go"}, 3}, {{M + "rock", "-", "n"}, 3}, {{M + "word", ",", M + "x"}, 1},
      {{M + "a", "b", "", M + "c"}, 3},     {{M + "a", "'", M + "b"}, 1}, {{M + "a", M + "'", "s"}, 1},
  };
  for (const auto& [pieces, end] : extents) EXPECT_EQ(WindowSeam::wordExtent(pieces, 0), end) << pieces[0];

  const std::pair<Pieces, std::string> cores[] = {
      {{M + "The", ","}, "the"},
      {{M + "the"}, "the"},
      {{M + "Don", "\u2019", "t"}, "don't"},
      {{M + "\"Hi\"", "!"}, "hi"},
      {{".", "!"}, ""},
      {{M + "\u00C9T\u00C9"}, "\u00E9t\u00E9"},
  };
  for (const auto& [pieces, core] : cores) EXPECT_EQ(WindowSeam::wordCore(pieces), core);

  const Pieces pieces = {M + "hello", ",", M + "wor", "ld", M + "again"};
  const Frames frames = {1, 2, 3, 4, 5};
  using W = std::vector<WindowSeam::WordRecord>;
  EXPECT_EQ(WindowSeam::words(pieces, frames, 9), (W{{"hello", 1}, {"world", 3}, {"again", 5}}));
  EXPECT_EQ(WindowSeam::words(pieces, frames, 4), (W{{"hello", 1}, {"world", 3}}));
  EXPECT_EQ(WindowSeam::words(pieces, frames, 3), (W{{"hello", 1}, {"wor", 3}}));
  EXPECT_EQ(WindowSeam::words(pieces, {1, 2}, 9), (W{{"hello", 1}})) << "no more than there are frames";

  EXPECT_EQ(WindowSeam::firstWordPieces({",", "ing", M + "go", "ne", M + "x"}), (Pieces{M + "go", "ne"}));
  EXPECT_TRUE(WindowSeam::firstWordPieces({"ing", "."}).empty());
}

TEST(WindowSeam, Reconciliation) {
  struct Case {
    const char* name;
    Frames previousTokens, previousFrames;
    Pieces previousPieces;
    int64_t trailingStart;
    Frames currentTokens, currentFrames;
    Pieces currentPieces;
    Pieces suppressedPieces;
    Frames suppressedFrames;
    Seam expected;
  };
  const Pieces weLeft = {M + "we", M + "left", "."};
  const std::vector<Case> cases = {
      {"no trailing word after the first piece", {1, 2}, {10, 14}, {M + "a", M + "b"}, 0, {3}, {20}, {M + "c"}, {}, {}, {0, 0}},
      {"trailing start past the end", {1, 2}, {10, 14}, {M + "a", M + "b"}, 2, {3}, {20}, {M + "c"}, {}, {}, {0, 0}},
      {"mismatched lengths", {1, 2}, {10}, {M + "a", M + "b"}, 1, {3}, {20}, {M + "c"}, {}, {}, {0, 0}},
      {"no current token", {1, 2}, {10, 14}, {M + "a", M + "b"}, 1, {}, {}, {}, {}, {}, {0, 0}},
      // The caller's "ele" was cut off; the window hears "elephant" whole.
      {"a cut-off trailing word is withdrawn",
       {1, 2, 3}, {10, 14, 18}, {M + "the", M + "big", M + "ele"}, 2,
       {4, 5}, {18, 25}, {M + "elephant", M + "walks"}, {}, {}, {1, 0}},
      {"a repeated first word after a sentence end goes with its punctuation",
       {1, 2, 3}, {12, 20, 22}, weLeft, 1,
       {6, 3, 7, 8}, {20, 22, 30, 34}, {M + "Left", ".", M + "then", M + "home"}, {}, {}, {0, 2}},
      {"unless the window heard it before its emission frame",
       {1, 2, 3}, {12, 20, 22}, weLeft, 1,
       {6, 3, 7, 8}, {20, 22, 30, 34}, {M + "Left", ".", M + "then", M + "home"}, {M + "left"}, {19}, {0, 0}},
      {"orphan letters at the window's start",
       {1, 2}, {10, 14}, {M + "go", M + "walk"}, 1,
       {9, 8}, {16, 30}, {"ing", M + "home"}, {}, {}, {0, 1}},
      {"an orphan apostrophe and letters",
       {1, 2}, {10, 14}, {M + "go", M + "walk"}, 1,
       {9, 10, 8}, {16, 17, 30}, {"'", "s", M + "home"}, {}, {}, {0, 2}},
      // c repeats within the tolerance; a (frame 33 against 10) does not and ends the skipping.
      {"repeated tokens within the frame tolerance",
       {1, 2, 3}, {10, 20, 30}, {M + "a", M + "b", M + "c"}, 2,
       {3, 1, 9}, {31, 33, 40}, {M + "c", M + "a", M + "x"}, {}, {}, {0, 1}},
      {"a repeated word before the trailing one",
       {1, 2, 3}, {10, 20, 30}, {M + "a", M + "b", M + "c"}, 2,
       {2, 3, 9}, {21, 31, 40}, {M + "b", M + "c", M + "x"}, {}, {}, {0, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(WindowSeam::reconcileFinalWindowSeam(c.previousTokens, c.previousFrames, c.trailingStart,
                                                   c.currentTokens, c.currentFrames, c.currentPieces,
                                                   c.previousPieces, c.suppressedPieces, c.suppressedFrames, 5, 10),
              c.expected);
  }
}

TEST(WindowSeam, DuplicateRemoval) {
  auto recognizer = AsrManager::create();
  testing::LogCapture log;
  using D = AsrManager::DeduplicationResult;
  auto run = [&](const Frames& previous, const Frames& current, std::optional<Frames> pf, std::optional<Frames> cf,
                 int64_t tolerance = 10) {
    return recognizer->removeDuplicateTokenSequence(previous, current, 12, pf, cf, tolerance);
  };
  auto same = [](const D& a, const D& b) { return a.deduped == b.deduped && a.removedCount == b.removedCount; };

  // 7883 is a default punctuation id: a repeated one goes before matching.
  EXPECT_TRUE(same(run({5, 7883}, {7883, 9, 10}, std::nullopt, std::nullopt), {{9, 10}, 1}));
  EXPECT_TRUE(same(run({1, 2, 3, 4}, {2, 3, 4, 5}, Frames{10, 11, 12, 13}, Frames{11, 12, 13, 20}), {{5}, 3}));
  EXPECT_TRUE(same(run({1, 2, 3, 4}, {2, 3, 4, 5}, Frames{10, 11, 12, 13}, Frames{41, 42, 43, 50}), {{2, 3, 4, 5}, 0}))
      << "outside the frame tolerance";
  EXPECT_TRUE(same(run({1, 2, 3, 4}, {2, 3, 4, 5}, std::nullopt, Frames{41, 42, 43, 50}), {{5}, 3}))
      << "without previous frames only ids count";
  EXPECT_TRUE(same(run({1, 2, 3, 4}, {9, 3, 4, 5}, std::nullopt, std::nullopt), {{5}, 3}))
      << "a bounded-substring match at current index 1";
  EXPECT_EQ(log.lines("ASR", platform::LogType::debug),
            (std::vector<std::string>{"Found exact suffix-prefix overlap of length 3",
                                      "Found exact suffix-prefix overlap of length 3",
                                      "Found duplicate sequence length=2 at currStart=1 (boundarySearch=20)"}));
}

TEST(WindowSeam, RedecodePlanAndTrailingWordStart) {
  using Plan = WindowSeam::RedecodePlan;
  const Frames tokens = {1, 2, 3};
  EXPECT_EQ(WindowSeam::redecodePlan(false, tokens, Frames{10, 50, 30}, 20, 40), Plan{});
  EXPECT_EQ(WindowSeam::redecodePlan(true, tokens, std::nullopt, 20, 40), Plan{});
  EXPECT_EQ(WindowSeam::redecodePlan(true, {}, Frames{}, 20, 40), Plan{});
  EXPECT_EQ(WindowSeam::redecodePlan(true, tokens, Frames{10, 50, 30}, 20, 40), (Plan{0, 15}));
  EXPECT_EQ(WindowSeam::redecodePlan(true, tokens, Frames{10, 50, 30}, 20, std::nullopt), (Plan{0, 25}))
      << "the largest previous frame";
  EXPECT_EQ(WindowSeam::redecodePlan(true, tokens, Frames{10, 50, 30}, 60, 40), (Plan{0, 0})) << "never below 0";

  EXPECT_EQ(WindowSeam::trailingWordStartIndex({M + "a", "b", M + "c", "d"}), 2);
  EXPECT_EQ(WindowSeam::trailingWordStartIndex({" x", M + "y", "."}), 1);
  EXPECT_EQ(WindowSeam::trailingWordStartIndex({M + "a", "b"}), std::nullopt) << "the only word start is piece 0";
  EXPECT_EQ(WindowSeam::trailingWordStartIndex({"a", "b"}), std::nullopt);
}

}  // namespace window_seam_test
}  // namespace
}  // namespace sonveil
