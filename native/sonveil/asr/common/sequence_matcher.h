#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

namespace sonveil {

// Where a run of one sequence matches a run of another: `length` elements matched pairwise
// from the two start indices on.
struct SequenceMatch {
  int64_t leftStartIndex = 0;
  int64_t rightStartIndex = 0;
  int64_t length = 0;
  bool operator==(const SequenceMatch&) const = default;
};

// Alignment of two token sequences that overlap in time. The predicate says whether an element
// of the first sequence matches one of the second; it need be neither symmetric nor transitive
// (the callers' predicates accept tokens within a time tolerance), only repeatable.
struct SequenceMatcher {
  // The longest tail of `previous` (at least 2 elements, at most `maxOverlap`) that matches the
  // head of `current`.
  template <typename L, typename R, typename Matcher>
  static std::optional<SequenceMatch> findSuffixPrefixMatch(const std::vector<L>& previous,
                                                            const std::vector<R>& current, int64_t maxOverlap,
                                                            Matcher matcher) {
    const auto P = static_cast<int64_t>(previous.size());
    const auto C = static_cast<int64_t>(current.size());
    const int64_t A = std::min(P, maxOverlap);
    const int64_t B = std::min(C, maxOverlap);
    if (A < 2 || B < 2) return std::nullopt;
    for (int64_t L_ = std::min(A, B); L_ >= 2; --L_) {
      if (runsMatch(previous, P - L_, current, 0, L_, matcher)) return SequenceMatch{P - L_, 0, L_};
    }
    return std::nullopt;
  }

  // A run near the end of `previous` (starting at most `maxSearchLength` elements from its end)
  // that occurs again starting at one of the first `boundarySearchFrames` elements of `current`:
  // the longest run, then the earliest start in `previous`, then in `current`.
  template <typename L, typename R, typename Matcher>
  static std::optional<SequenceMatch> findBoundedSubstringMatch(const std::vector<L>& previous,
                                                                const std::vector<R>& current,
                                                                int64_t maxSearchLength, int64_t boundarySearchFrames,
                                                                Matcher matcher) {
    const auto P = static_cast<int64_t>(previous.size());
    const auto C = static_cast<int64_t>(current.size());
    if (P < 2 || C < 2) return std::nullopt;
    const int64_t maxLen = std::min(C, maxSearchLength);
    for (int64_t L_ = maxLen; L_ >= 2; --L_) {
      for (int64_t i = std::max<int64_t>(P - maxSearchLength, 0); i <= P - L_; ++i) {
        for (int64_t j = 0; j < std::min(C - L_ + 1, boundarySearchFrames); ++j) {
          if (runsMatch(previous, i, current, j, L_, matcher)) return SequenceMatch{i, j, L_};
        }
      }
    }
    return std::nullopt;
  }

  // The matched pairs of a longest common subsequence, each of length 1, both indices
  // ascending. The walk back asks the predicate again, so a matching pair met on the way is
  // taken at once; ties step back in `right`.
  template <typename L, typename R, typename Matcher>
  static std::vector<SequenceMatch> findLongestCommonSubsequence(const std::vector<L>& left,
                                                                 const std::vector<R>& right, Matcher matcher) {
    const size_t m = left.size();
    const size_t n = right.size();
    if (m == 0 || n == 0) return {};
    std::vector<int64_t> table((m + 1) * (n + 1), 0);
    auto at = [&](size_t i, size_t j) -> int64_t& { return table[i * (n + 1) + j]; };
    for (size_t i = 1; i <= m; ++i) {
      for (size_t j = 1; j <= n; ++j) {
        at(i, j) = matcher(left[i - 1], right[j - 1]) ? at(i - 1, j - 1) + 1 : std::max(at(i - 1, j), at(i, j - 1));
      }
    }
    std::vector<SequenceMatch> matches;
    size_t i = m;
    size_t j = n;
    while (i > 0 && j > 0) {
      if (matcher(left[i - 1], right[j - 1])) {
        matches.push_back({static_cast<int64_t>(i - 1), static_cast<int64_t>(j - 1), 1});
        --i;
        --j;
      } else if (at(i - 1, j) > at(i, j - 1)) {
        --i;
      } else {
        --j;
      }
    }
    std::reverse(matches.begin(), matches.end());
    return matches;
  }

 private:
  template <typename L, typename R, typename Matcher>
  static bool runsMatch(const std::vector<L>& first, int64_t a, const std::vector<R>& second, int64_t b,
                        int64_t length, Matcher& matcher) {
    for (int64_t k = 0; k < length; ++k) {
      if (!matcher(first[static_cast<size_t>(a + k)], second[static_cast<size_t>(b + k)])) return false;
    }
    return true;
  }
};

}  // namespace sonveil
