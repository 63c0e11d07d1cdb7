#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

namespace sonveil {

// Watches where the decoder's attention sits in the text and edits the guided logits: the stop
// token is forbidden while the text has not been read, and forced when the speech runs on past
// the end, repeats itself or stutters. One per synthesis call.
class ChatterboxAlignmentAnalyzer {
 public:
  ChatterboxAlignmentAnalyzer(int64_t textStart, int64_t textEnd, int64_t eosToken);

  // `alignRows`: non-empty, each row at least textStart long; `nextToken`: the most recent token.
  void step(std::vector<float>& logits, const std::vector<std::vector<float>>& alignRows,
            std::optional<int64_t> nextToken);

  int64_t textStart() const { return textStart_; }
  int64_t textEnd() const { return textEnd_; }
  int64_t framePos() const { return framePos_; }
  int64_t textPosition() const { return textPosition_; }
  bool complete() const { return complete_; }
  std::optional<int64_t> completedAt() const { return completedAt_; }
  const std::vector<std::vector<float>>& alignment() const { return alignment_; }
  const std::deque<int64_t>& recentTokens() const { return recentTokens_; }

  static constexpr float kSuppressed = -32768.0f;
  static constexpr float kForced = 32768.0f;

 private:
  int64_t textStart_;
  int64_t textEnd_;
  int64_t eosToken_;
  std::vector<std::vector<float>> alignment_;
  int64_t framePos_ = 0;
  int64_t textPosition_ = 0;
  bool complete_ = false;
  std::optional<int64_t> completedAt_;
  std::deque<int64_t> recentTokens_;
};

}  // namespace sonveil
