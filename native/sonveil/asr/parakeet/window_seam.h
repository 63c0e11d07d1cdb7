#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sonveil {

// Where two overlapping windows of a stream meet: the word operations over SentencePiece pieces
// and the decisions taken from them. Pure functions of their arguments; every frame is global.
struct WindowSeam {
  using Pieces = std::vector<std::string>;

  struct RedecodePlan {
    std::optional<int64_t> initialTimeIndexOverride;
    std::optional<int64_t> emitTokensAfterGlobalFrame;
    bool operator==(const RedecodePlan&) const = default;
  };
  struct SeamReconciliation {
    int64_t droppedPrevious = 0;
    int64_t droppedCurrent = 0;
    bool operator==(const SeamReconciliation&) const = default;
  };
  struct WordRecord {
    std::string core;
    int64_t frame = 0;
    bool operator==(const WordRecord&) const = default;
  };

  // Whether to decode the window again from its first frame, and from which frame to emit.
  static RedecodePlan redecodePlan(bool redecode, const std::vector<int64_t>& previousTokens,
                                   const std::optional<std::vector<int64_t>>& previousTokenTimestamps,
                                   int64_t globalFrameOffset, std::optional<int64_t> lastWordStartFrame);
  // The index of the last word's first piece, when it is not the first piece.
  static std::optional<int64_t> trailingWordStartIndex(const Pieces& pieces);

  static bool isPunctuationPiece(std::string_view piece);
  static bool startsWordPiece(const Pieces& pieces, int64_t index);
  static int64_t wordExtent(const Pieces& pieces, int64_t start);
  static std::string wordCore(const Pieces& pieces);
  static std::vector<WordRecord> words(const Pieces& pieces, const std::vector<int64_t>& timestamps, int64_t limit);
  static Pieces firstWordPieces(const Pieces& pieces);
  // Whether the caller's trailing word is to be withdrawn and how many leading tokens of the
  // final window repeat what the caller keeps.
  static SeamReconciliation reconcileFinalWindowSeam(
      const std::vector<int64_t>& previousTokens, const std::vector<int64_t>& previousTimestamps,
      int64_t trailingWordStart, const std::vector<int64_t>& currentTokens,
      const std::vector<int64_t>& currentTimestamps, const Pieces& currentPieces, const Pieces& previousPieces,
      const Pieces& suppressedPieces, const std::vector<int64_t>& suppressedTimestamps, int64_t jitterFrames,
      int64_t frameTolerance);
};

}  // namespace sonveil
