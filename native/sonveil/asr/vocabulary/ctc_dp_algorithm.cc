#include "sonveil/asr/vocabulary/ctc_dp_algorithm.h"

#include <algorithm>
#include <limits>

#include "sonveil/asr/vocabulary/context_biasing_constants.h"

namespace sonveil {
namespace {

constexpr float kNeg = CtcDPAlgorithm::neg;
constexpr float kLimit = CtcDPAlgorithm::limit;

enum class SymbolKind : uint8_t { blank, token, wildcard };

struct Symbol {
  SymbolKind kind;
  int64_t id;
};

// blank, k1, blank, k2, ..., blank, kN, blank
std::vector<Symbol> buildExpandedSequence(const std::vector<int64_t>& tokens) {
  std::vector<Symbol> out;
  out.reserve(2 * tokens.size() + 1);
  out.push_back({SymbolKind::blank, 0});
  for (int64_t id : tokens) {
    out.push_back(id == ContextBiasingConstants::wildcardTokenId ? Symbol{SymbolKind::wildcard, id}
                                                                 : Symbol{SymbolKind::token, id});
    out.push_back({SymbolKind::blank, 0});
  }
  return out;
}

bool skipAllowed(const Symbol& into, const Symbol& from) {
  switch (into.kind) {
    case SymbolKind::blank: return false;
    case SymbolKind::token: return from.kind == SymbolKind::wildcard || (from.kind == SymbolKind::token && from.id != into.id);
    case SymbolKind::wildcard: return from.kind != SymbolKind::wildcard;
  }
  return false;
}

// Fills the result tables over frames [first, first + T), keeping either every keyword column
// or only the last one (columns == 2 then: column 0 and column N). The alignment state is kept
// for two rows at a time.
CtcDPAlgorithm::Tables fill(const std::vector<float>* first, int64_t T, const std::vector<int64_t>& tokens,
                            int64_t blankId, bool lastColumnOnly) {
  const int64_t N = static_cast<int64_t>(tokens.size());
  CtcDPAlgorithm::Tables tables;
  tables.rows = T + 1;
  tables.columns = lastColumnOnly ? (N > 0 ? 2 : 1) : N + 1;
  const size_t cells = static_cast<size_t>(tables.rows * tables.columns);
  tables.dp.assign(cells, kNeg);
  tables.backtrack.assign(cells, 0);
  tables.lastMatch.assign(cells, 0);
  for (int64_t t = 0; t <= T; ++t) tables.dp[static_cast<size_t>(t * tables.columns)] = 0;
  if (N == 0) return tables;

  const std::vector<Symbol> symbols = buildExpandedSequence(tokens);
  const size_t S = symbols.size();
  // Per position: whether a skip from two back is allowed and whether it emits a keyword symbol.
  std::vector<uint8_t> canSkip(S, 0);
  std::vector<uint8_t> emits(S, 0);
  for (size_t s = 1; s < S; ++s) {
    canSkip[s] = s >= 2 && skipAllowed(symbols[s], symbols[s - 2]);
    emits[s] = symbols[s].kind != SymbolKind::blank;
  }
  std::vector<float> alpha(2 * S, kNeg);
  std::vector<int64_t> start(2 * S, 0);
  std::vector<int64_t> last(2 * S, 0);
  std::vector<float> emission(S, 0.0f);
  const int64_t firstColumn = lastColumnOnly ? N : 1;

  auto writeRow = [&](int64_t t, const float* a, const int64_t* st, const int64_t* la) {
    for (int64_t n = firstColumn; n <= N; ++n) {
      const size_t keyword = static_cast<size_t>(2 * n - 1);
      const size_t after = keyword + 1;
      const size_t taken = a[after] > a[keyword] ? after : keyword;
      const int64_t column = lastColumnOnly ? 1 : n;
      const size_t cell = static_cast<size_t>(t * tables.columns + column);
      tables.dp[cell] = a[taken];
      tables.backtrack[cell] = st[taken];
      tables.lastMatch[cell] = la[taken];
    }
  };

  // Row 0: only the leading blank is reachable, at no cost.
  alpha[0] = 0;
  writeRow(0, alpha.data(), start.data(), last.data());
  for (int64_t t = 1; t <= T; ++t) {
    const size_t previous = (t & 1) ? 0 : S;
    const size_t current = (t & 1) ? S : 0;
    float* a = alpha.data() + current;
    int64_t* st = start.data() + current;
    int64_t* la = last.data() + current;
    const float* pa = alpha.data() + previous;
    const int64_t* pst = start.data() + previous;
    const int64_t* pla = last.data() + previous;
    const std::vector<float>& frame = first[t - 1];
    const int64_t width = static_cast<int64_t>(frame.size());
    const float blankScore = blankId >= 0 && blankId < width ? frame[static_cast<size_t>(blankId)] : 0.0f;
    for (size_t s = 1; s < S; ++s) {
      const Symbol& symbol = symbols[s];
      if (symbol.kind == SymbolKind::blank) {
        emission[s] = blankScore;
      } else if (symbol.kind == SymbolKind::token) {
        emission[s] = symbol.id >= 0 && symbol.id < width ? frame[static_cast<size_t>(symbol.id)] : kNeg;
      }
    }

    a[0] = 0;
    st[0] = t;
    la[0] = 0;
    for (size_t s = 1; s < S; ++s) {
      const float stay = pa[s];
      const float prev = pa[s - 1];
      const float skip = canSkip[s] ? pa[s - 2] : kNeg;
      float chosen;
      size_t from;
      if (stay >= prev) {
        chosen = skip > stay ? skip : stay;
        from = skip > stay ? s - 2 : s;
      } else {
        chosen = skip > prev ? skip : prev;
        from = skip > prev ? s - 2 : s - 1;
      }
      // A path through a token the frame cannot emit is as impossible as one from an
      // impossible cell: it keeps no frame positions either.
      const float score = emission[s] + chosen;
      if (chosen <= kLimit || score <= kLimit) {
        a[s] = kNeg;
        st[s] = 0;
        la[s] = 0;
      } else {
        a[s] = score;
        st[s] = pst[from];
        la[s] = emits[s] ? t : pla[from];
      }
    }
    writeRow(t, a, st, la);
  }
  return tables;
}

float divided(float value, int64_t count) { return count == 0 ? value : value / static_cast<float>(count); }

}  // namespace

int64_t CtcDPAlgorithm::nonWildcardCount(const std::vector<int64_t>& keywordTokens) {
  return std::count_if(keywordTokens.begin(), keywordTokens.end(),
                       [](int64_t id) { return id != ContextBiasingConstants::wildcardTokenId; });
}

CtcDPAlgorithm::Tables CtcDPAlgorithm::fillDPTable(const CtcLogProbs& logProbs,
                                                   const std::vector<int64_t>& keywordTokens, int64_t blankId) {
  return fill(logProbs.data(), static_cast<int64_t>(logProbs.size()), keywordTokens, blankId, false);
}

std::vector<CtcDPAlgorithm::Detection> CtcDPAlgorithm::ctcWordSpotMultiple(const CtcLogProbs& logProbs,
                                                                           const std::vector<int64_t>& keywordTokens,
                                                                           float minScore, bool mergeOverlap,
                                                                           int64_t blankId) {
  const int64_t N = static_cast<int64_t>(keywordTokens.size());
  const int64_t T = static_cast<int64_t>(logProbs.size());
  if (N == 0 || T == 0 || T < N) return {};
  const Tables tables = fill(logProbs.data(), T, keywordTokens, blankId, true);
  const int64_t nonWildcard = nonWildcardCount(keywordTokens);
  const float D = static_cast<float>(nonWildcard == 0 ? 1 : nonWildcard);
  auto score = [&](int64_t row) { return tables.dpAt(row, 1) / D; };

  std::vector<Detection> detections;
  for (int64_t i = N; i <= T; ++i) {
    const float c = score(i);
    const float before = i > N ? score(i - 1) : kNeg;
    const float after = i < T ? score(i + 1) : kNeg;
    if (before <= c && after < c && c >= minScore) {
      detections.push_back({c, tables.backtrackAt(i, 1), tables.lastMatchAt(i, 1)});
    }
  }
  if (detections.empty()) {
    int64_t best = N;
    for (int64_t i = N + 1; i <= T; ++i) {
      if (score(i) > score(best)) best = i;
    }
    if (score(best) >= minScore) detections.push_back({score(best), tables.backtrackAt(best, 1), tables.lastMatchAt(best, 1)});
  }
  if (!mergeOverlap) return detections;

  std::stable_sort(detections.begin(), detections.end(),
                   [](const Detection& a, const Detection& b) { return a.startFrame < b.startFrame; });
  std::vector<Detection> merged;
  for (const Detection& next : detections) {
    if (!merged.empty() && merged.back().endFrame >= next.startFrame) {
      Detection& held = merged.back();
      if (next.score > held.score) held.startFrame = next.startFrame;
      held.score = std::max(held.score, next.score);
      held.endFrame = std::max(held.endFrame, next.endFrame);
    } else {
      merged.push_back(next);
    }
  }
  return merged;
}

CtcDPAlgorithm::Detection CtcDPAlgorithm::ctcWordSpotConstrained(const CtcLogProbs& logProbs,
                                                                 const std::vector<int64_t>& keywordTokens,
                                                                 int64_t searchStartFrame, int64_t searchEndFrame,
                                                                 int64_t blankId) {
  const int64_t N = static_cast<int64_t>(keywordTokens.size());
  const int64_t T = static_cast<int64_t>(logProbs.size());
  const int64_t s = std::max<int64_t>(0, searchStartFrame);
  const int64_t e = std::min(T, searchEndFrame);
  constexpr float kInfinity = std::numeric_limits<float>::infinity();
  if (N == 0 || s >= e) return {-kInfinity, s, s};
  const int64_t M = e - s;
  if (M < N) return {-kInfinity, s, s};
  const Tables tables = fill(logProbs.data() + s, M, keywordTokens, blankId, true);
  int64_t best = N;
  for (int64_t i = N + 1; i <= M; ++i) {
    if (tables.dpAt(i, 1) > tables.dpAt(best, 1)) best = i;
  }
  return {divided(tables.dpAt(best, 1), nonWildcardCount(keywordTokens)), s + tables.backtrackAt(best, 1),
          s + tables.lastMatchAt(best, 1)};
}

}  // namespace sonveil
