#include "sonveil/tts/chatterbox/chatterbox_alignment_analyzer.h"

#include <algorithm>
#include <limits>

namespace sonveil {

ChatterboxAlignmentAnalyzer::ChatterboxAlignmentAnalyzer(int64_t textStart, int64_t textEnd, int64_t eosToken)
    : textStart_(textStart), textEnd_(textEnd), eosToken_(eosToken) {}

void ChatterboxAlignmentAnalyzer::step(std::vector<float>& logits, const std::vector<std::vector<float>>& alignRows,
                                       std::optional<int64_t> nextToken) {
  const int64_t S = textEnd_ - textStart_;
  for (const auto& row : alignRows) {
    std::vector<float> chunk(static_cast<size_t>(std::max<int64_t>(S, 0)), 0.0f);
    const int64_t end = std::min(static_cast<int64_t>(row.size()), textEnd_);
    for (int64_t k = textStart_; k < end; ++k) chunk[static_cast<size_t>(k - textStart_)] = row[static_cast<size_t>(k)];
    // At step f only text positions 0 to f can count.
    for (int64_t k = framePos_ + 1; k < S; ++k) chunk[static_cast<size_t>(k)] = 0.0f;
    alignment_.push_back(std::move(chunk));
  }

  const auto& lastRow = alignment_.back();
  int64_t a = 0;
  float best = -std::numeric_limits<float>::infinity();
  for (size_t k = 0; k < lastRow.size(); ++k) {
    if (lastRow[k] > best) {
      best = lastRow[k];
      a = static_cast<int64_t>(k);
    }
  }
  if (a - textPosition_ >= -3 && a - textPosition_ <= 6) textPosition_ = a;  // larger jumps are glitches

  if (!complete_ && textPosition_ >= S - 3) {
    complete_ = true;
    completedAt_ = static_cast<int64_t>(alignment_.size());
  }

  bool longTail = false;
  bool alignmentRepetition = false;
  if (complete_) {
    float tail[3] = {0, 0, 0};
    float repeated = 0;
    for (size_t r = static_cast<size_t>(*completedAt_); r < alignment_.size(); ++r) {
      const auto& row = alignment_[r];
      for (int64_t j = 0; j < 3; ++j) {
        const int64_t k = S - 3 + j;
        if (k >= 0) tail[j] += row[static_cast<size_t>(k)];
      }
      if (S > 5) {
        float rowMax = 0;
        for (int64_t k = 0; k < S - 5; ++k) rowMax = std::max(rowMax, row[static_cast<size_t>(k)]);
        repeated += rowMax;
      }
    }
    longTail = std::max({tail[0], tail[1], tail[2]}) >= 5.0f;
    alignmentRepetition = S > 5 && repeated > 5.0f;
  }

  if (nextToken) {
    recentTokens_.push_back(*nextToken);
    if (recentTokens_.size() > 8) recentTokens_.pop_front();
  }
  const size_t n = recentTokens_.size();
  const bool tokenRepetition = n >= 3 && recentTokens_[n - 1] == recentTokens_[n - 2];

  if (S > 5 && a < S - 3) logits[static_cast<size_t>(eosToken_)] = kSuppressed;
  if (longTail || alignmentRepetition || tokenRepetition) {
    std::fill(logits.begin(), logits.end(), kSuppressed);
    logits[static_cast<size_t>(eosToken_)] = kForced;
  }
  ++framePos_;
}

}  // namespace sonveil
