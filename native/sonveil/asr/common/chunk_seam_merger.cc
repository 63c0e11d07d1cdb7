#include "sonveil/asr/common/chunk_seam_merger.h"

#include <algorithm>
#include <map>

#include "sonveil/asr/common/asr_constants.h"
#include "sonveil/asr/common/sequence_matcher.h"
#include "sonveil/text/unicode_text.h"

namespace sonveil {
namespace {

constexpr double kFrameSeconds = ASRConstants::secondsPerEncoderFrame;

bool isSafe(const std::unordered_set<int64_t>& ids, const ChunkToken& t) { return ids.count(t.token) != 0; }

ChunkTokens sliceTokens(const ChunkTokens& tokens, int64_t from, int64_t to) {
  from = std::max<int64_t>(from, 0);
  to = std::min<int64_t>(to, static_cast<int64_t>(tokens.size()));
  if (from >= to) return {};
  return ChunkTokens(tokens.begin() + from, tokens.begin() + to);
}

void append(ChunkTokens& out, const ChunkTokens& tokens, int64_t from, int64_t to) {
  const ChunkTokens part = sliceTokens(tokens, from, to);
  out.insert(out.end(), part.begin(), part.end());
}

// Every scalar is punctuation (P*) or a symbol (S*); true for the empty piece.
bool onlyPunctuationOrSymbols(std::string_view piece) {
  const std::u32string scalars = unicode::scalars(piece);
  return std::all_of(scalars.begin(), scalars.end(),
                     [](char32_t c) { return unicode::isPunctuation(c) || unicode::isSymbol(c); });
}

}  // namespace

bool ChunkSeamMerger::isSpliceSafePiece(std::string_view piece) {
  if (piece.empty()) return false;
  if (piece.starts_with(ASRConstants::sentencePieceWordBoundary) || piece.starts_with(' ')) return true;
  return onlyPunctuationOrSymbols(piece);
}

bool ChunkSeamMerger::hasWordContent(std::string_view piece) { return !onlyPunctuationOrSymbols(piece); }

SpliceSafeIds ChunkSeamMerger::spliceSafeTokenIds(const ParakeetVocabulary& vocabulary) {
  if (vocabulary.empty()) return std::nullopt;
  std::unordered_set<int64_t> ids;
  for (const auto& [id, piece] : vocabulary) {
    if (isSpliceSafePiece(piece)) ids.insert(id);
  }
  return ids;
}

CaseVariantMap ChunkSeamMerger::caseVariantCanonicalIds(const ParakeetVocabulary& vocabulary) {
  if (vocabulary.empty()) return std::nullopt;
  // Keys in canonical composition so that canonically equivalent pieces fall together; ids
  // ascending inside a group, so the choice does not depend on the vocabulary's map order.
  std::map<std::string, std::vector<std::pair<int64_t, bool>>> groups;
  for (const auto& [id, piece] : vocabulary) {
    const std::string lower = unicode::lowercased(piece);
    groups[unicode::nfc(lower)].push_back({id, unicode::canonicallyEquals(piece, lower)});
  }
  std::unordered_map<int64_t, int64_t> canonical;
  for (auto& [key, ids] : groups) {
    if (ids.size() < 2) continue;
    std::sort(ids.begin(), ids.end());
    const auto lowerForm = std::find_if(ids.begin(), ids.end(), [](const auto& e) { return e.second; });
    const int64_t target = lowerForm != ids.end() ? lowerForm->first : ids.front().first;
    for (const auto& e : ids) canonical[e.first] = target;
  }
  if (canonical.empty()) return std::nullopt;
  return canonical;
}

ChunkTokens ChunkSeamMerger::mergeChunks(const ChunkTokens& left, const ChunkTokens& right,
                                        const SpliceSafeIds& spliceSafe, const CaseVariantMap& caseVariants) const {
  if (left.empty()) return right;
  if (right.empty()) return left;
  const double fd = kFrameSeconds;
  const double leftEndTime = fd + fd * static_cast<double>(left.back().timestamp);
  const double rightStartTime = fd * static_cast<double>(right.front().timestamp);
  // leftEndTime <= rightStartTime, decided in whole frames: in seconds, rounding makes some
  // adjacent frames look overlapping, and the midpoint cut then drops the right's first token.
  if (left.back().timestamp < right.front().timestamp) {
    ChunkTokens joined = left;
    joined.insert(joined.end(), right.begin(), right.end());
    return joined;
  }

  auto indexed = [&](const ChunkTokens& tokens, int64_t i) {
    const ChunkToken& t = tokens[static_cast<size_t>(i)];
    const double start = static_cast<double>(t.timestamp) * fd;
    return IndexedToken{i, t, start, start + fd};
  };
  std::vector<IndexedToken> overlapLeft;
  std::vector<IndexedToken> overlapRight;
  for (int64_t i = 0; i < static_cast<int64_t>(left.size()); ++i) {
    IndexedToken t = indexed(left, i);
    if (t.end > rightStartTime - overlapSeconds) overlapLeft.push_back(t);
  }
  for (int64_t i = 0; i < static_cast<int64_t>(right.size()); ++i) {
    IndexedToken t = indexed(right, i);
    if (t.start < leftEndTime + overlapSeconds) overlapRight.push_back(t);
  }
  if (overlapLeft.size() < 2 || overlapRight.size() < 2) {
    return mergeByMidpoint(left, right, leftEndTime, rightStartTime, fd, spliceSafe);
  }

  const double tolerance = overlapSeconds * 0.5;
  const bool useVariants = caseVariants && !caseVariants->empty();
  auto idsMatch = [&](int64_t a, int64_t b) {
    if (a == b) return true;
    if (!useVariants) return false;
    const auto ca = caseVariants->find(a);
    const auto cb = caseVariants->find(b);
    return ca != caseVariants->end() && cb != caseVariants->end() && ca->second == cb->second;
  };
  auto matches = [&](const IndexedToken& l, const IndexedToken& r) {
    return idsMatch(l.token.token, r.token.token) && std::abs(l.start - r.start) < tolerance;
  };

  const auto nl = static_cast<int64_t>(overlapLeft.size());
  const auto nr = static_cast<int64_t>(overlapRight.size());
  int64_t bestLength = 0;
  int64_t bestA = 0;
  int64_t bestB = 0;
  for (int64_t a = 0; a < nl; ++a) {
    for (int64_t b = 0; b < nr; ++b) {
      int64_t length = 0;
      while (a + length < nl && b + length < nr &&
             matches(overlapLeft[static_cast<size_t>(a + length)], overlapRight[static_cast<size_t>(b + length)])) {
        ++length;
      }
      if (length > bestLength) {
        bestLength = length;
        bestA = a;
        bestB = b;
      }
    }
  }

  std::vector<std::pair<int64_t, int64_t>> pairs;
  if (bestLength > 0 && bestLength >= nl / 2) {
    for (int64_t k = 0; k < bestLength; ++k) pairs.push_back({bestA + k, bestB + k});
  } else {
    for (const SequenceMatch& m : SequenceMatcher::findLongestCommonSubsequence(overlapLeft, overlapRight, matches)) {
      pairs.push_back({m.leftStartIndex, m.rightStartIndex});
    }
    if (pairs.empty()) return mergeByMidpoint(left, right, leftEndTime, rightStartTime, fd, spliceSafe);
  }
  return mergeUsingMatches(pairs, overlapLeft, overlapRight, left, right, spliceSafe);
}

ChunkTokens ChunkSeamMerger::mergeUsingMatches(const std::vector<std::pair<int64_t, int64_t>>& matches,
                                              const std::vector<IndexedToken>& overlapLeft,
                                              const std::vector<IndexedToken>& overlapRight, const ChunkTokens& left,
                                              const ChunkTokens& right, const SpliceSafeIds& spliceSafe) {
  if (matches.empty()) return left;
  std::vector<int64_t> leftIdx;
  std::vector<int64_t> rightIdx;
  for (const auto& [a, b] : matches) {
    leftIdx.push_back(overlapLeft[static_cast<size_t>(a)].index);
    rightIdx.push_back(overlapRight[static_cast<size_t>(b)].index);
  }
  ChunkTokens result = sliceTokens(left, 0, leftIdx.front());
  for (size_t k = 0; k < leftIdx.size(); ++k) {
    result.push_back(left[static_cast<size_t>(leftIdx[k])]);  // an aligned token: the left copy
    if (k + 1 < leftIdx.size()) {
      const ChunkTokens leftGap = sliceTokens(left, leftIdx[k] + 1, leftIdx[k + 1]);
      const ChunkTokens rightGap = sliceTokens(right, rightIdx[k] + 1, rightIdx[k + 1]);
      const ChunkTokens& gap = rightGap.size() > leftGap.size() ? rightGap : leftGap;
      result.insert(result.end(), gap.begin(), gap.end());
    }
  }

  const auto rightCount = static_cast<int64_t>(right.size());
  const auto leftCount = static_cast<int64_t>(left.size());
  const int64_t c = rightIdx.back() + 1;
  if (c >= rightCount) return result;
  if (!spliceSafe || isSafe(*spliceSafe, right[static_cast<size_t>(c)])) {
    append(result, right, c, rightCount);
    return result;
  }
  // The right list continues a word after the last aligned token: take the seam word whole
  // from the right chunk when both sides have a word start to cut at.
  const std::optional<int64_t> w = wordInitialIndex(right, rightIdx.back(), *spliceSafe);
  if (w && popSeamWord(result, *spliceSafe)) {
    append(result, right, *w, rightCount);
    return result;
  }
  // Otherwise complete the left copy of the word and resume the right list at its next word.
  int64_t i = leftIdx.back() + 1;
  while (i < leftCount && !isSafe(*spliceSafe, left[static_cast<size_t>(i)])) result.push_back(left[static_cast<size_t>(i++)]);
  int64_t resume = c;
  while (resume < rightCount && !isSafe(*spliceSafe, right[static_cast<size_t>(resume)])) ++resume;
  append(result, right, resume < rightCount ? resume : c, rightCount);
  return result;
}

std::optional<int64_t> ChunkSeamMerger::wordInitialIndex(const ChunkTokens& tokens, int64_t endingAt,
                                                        const std::unordered_set<int64_t>& safeIds) {
  for (int64_t i = std::min<int64_t>(endingAt, static_cast<int64_t>(tokens.size()) - 1); i >= 0; --i) {
    if (isSafe(safeIds, tokens[static_cast<size_t>(i)])) return i;
  }
  return std::nullopt;
}

bool ChunkSeamMerger::popSeamWord(ChunkTokens& tokens, const std::unordered_set<int64_t>& safeIds) {
  for (auto i = static_cast<int64_t>(tokens.size()) - 1; i >= 0; --i) {
    if (isSafe(safeIds, tokens[static_cast<size_t>(i)])) {
      tokens.resize(static_cast<size_t>(i));
      return true;
    }
  }
  return false;
}

ChunkTokens ChunkSeamMerger::mergeByMidpoint(const ChunkTokens& left, const ChunkTokens& right, double leftEndTime,
                                            double rightStartTime, double frameDuration,
                                            const SpliceSafeIds& spliceSafe) {
  const double mid = (leftEndTime + rightStartTime) * 0.5;
  auto firstAtOrAfterMid = [&](const ChunkTokens& tokens) {
    const auto it = std::find_if(tokens.begin(), tokens.end(), [&](const ChunkToken& t) {
      return static_cast<double>(t.timestamp) * frameDuration >= mid;
    });
    return static_cast<int64_t>(it - tokens.begin());
  };
  auto firstSafeFrom = [&](const ChunkTokens& tokens, int64_t from) {
    while (from < static_cast<int64_t>(tokens.size()) && !isSafe(*spliceSafe, tokens[static_cast<size_t>(from)])) {
      ++from;
    }
    return from;
  };
  int64_t leftCut = firstAtOrAfterMid(left);
  int64_t rightCut = firstAtOrAfterMid(right);
  const auto leftCount = static_cast<int64_t>(left.size());
  const auto rightCount = static_cast<int64_t>(right.size());
  if (spliceSafe) {
    // The left side keeps its word that straddles the midpoint whole; the right side begins
    // at a word start when it has one.
    if (leftCut > 0 && leftCut < leftCount) leftCut = firstSafeFrom(left, leftCut);
    if (rightCut < rightCount) {
      const int64_t safe = firstSafeFrom(right, rightCut);
      if (safe < rightCount) rightCut = safe;
    }
  }
  ChunkTokens result = sliceTokens(left, 0, leftCut);
  append(result, right, rightCut, rightCount);
  return result;
}

}  // namespace sonveil
