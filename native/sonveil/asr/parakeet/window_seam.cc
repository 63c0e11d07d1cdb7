#include "sonveil/asr/parakeet/window_seam.h"

#include <algorithm>
#include <cstdlib>

#include "sonveil/asr/common/asr_constants.h"
#include "sonveil/text/unicode_text.h"

namespace sonveil {
namespace {

constexpr std::string_view kMark = ASRConstants::sentencePieceWordBoundary;
constexpr int64_t kEmissionMarginFrames = 5;

bool beginsWithMarkOrSpace(std::string_view piece) { return piece.starts_with(kMark) || piece.starts_with(' '); }

bool isJoiner(std::string_view text) { return text == "'" || text == "\u2019" || text == "-"; }

std::string trimmedBlanks(std::string_view text) { return unicode::trimming(text, unicode::isBlank); }

// The piece without one leading mark, trimmed of whitespace.
std::string pieceCore(std::string_view piece) {
  if (piece.starts_with(kMark)) piece.remove_prefix(kMark.size());
  return trimmedBlanks(piece);
}

bool allPunctuation(std::string_view text) {
  const std::u32string s = unicode::scalars(text);
  return !s.empty() && std::all_of(s.begin(), s.end(), unicode::isPunctuation);
}

bool continuesWord(std::string_view core) {
  const std::u32string s = unicode::scalars(core);
  return std::any_of(s.begin(), s.end(), [](char32_t c) { return !unicode::isPunctuation(c); });
}

// A core that is empty or holds a scalar that is not punctuation joins the word before it.
bool joinsWord(std::string_view piece) {
  const std::string core = pieceCore(piece);
  return core.empty() || continuesWord(core);
}

// A joiner piece followed by a piece that continues the word.
bool joinerContinues(const WindowSeam::Pieces& pieces, size_t at) {
  return at + 1 < pieces.size() && isJoiner(pieces[at]) && !beginsWithMarkOrSpace(pieces[at + 1]) &&
         joinsWord(pieces[at + 1]);
}

WindowSeam::Pieces slicePieces(const WindowSeam::Pieces& pieces, int64_t from, int64_t to) {
  from = std::clamp<int64_t>(from, 0, static_cast<int64_t>(pieces.size()));
  to = std::clamp<int64_t>(to, from, static_cast<int64_t>(pieces.size()));
  return WindowSeam::Pieces(pieces.begin() + from, pieces.begin() + to);
}

// The window's pieces against the caller's trailing word: the steps of reconcileFinalWindowSeam.
struct FinalWindowSeam {
  const std::vector<int64_t>& previousTokens;
  const std::vector<int64_t>& previousTimestamps;
  const std::vector<int64_t>& currentTokens;
  const std::vector<int64_t>& currentTimestamps;
  const WindowSeam::Pieces& currentPieces;
  const WindowSeam::Pieces& previousPieces;
  int64_t s;  // the trailing word's first piece
  int64_t P;
  int64_t C;
  int64_t J;  // jitter frames
  int64_t T;  // frame tolerance
  int64_t W0;
  int64_t Wlast;

  int64_t at(int64_t i) const { return currentTimestamps[static_cast<size_t>(i)]; }
  const std::string& piece(int64_t i) const { return currentPieces[static_cast<size_t>(i)]; }

  // A non-word-start piece of pure punctuation heard no later than the trailing word's start.
  bool earlyPunctuation(int64_t i) const {
    const std::string core = pieceCore(piece(i));
    return allPunctuation(core) && !WindowSeam::startsWordPiece(currentPieces, i) && W0 >= at(i);
  }

  // Orphan pieces: the window begins inside a word.
  int64_t orphanPiecesEnd() const {
    int64_t o = 0;
    while (o < C) {
      if (beginsWithMarkOrSpace(piece(o))) break;
      if (joinsWord(piece(o))) {
        o += 1;
      } else if (joinerContinues(currentPieces, static_cast<size_t>(o))) {
        o += 2;
      } else {
        break;
      }
    }
    return o;
  }

  // Past the words the caller already holds before its trailing word.
  int64_t pastHeldWords(int64_t o, const std::vector<WindowSeam::WordRecord>& previousWords) const {
    while (o < C) {
      if (earlyPunctuation(o)) {
        ++o;
        continue;
      }
      if (!WindowSeam::startsWordPiece(currentPieces, o)) break;
      const int64_t e = WindowSeam::wordExtent(currentPieces, o);
      const std::string core = WindowSeam::wordCore(slicePieces(currentPieces, o, e));
      if (at(o) > W0 + J || core.empty() || previousWords.empty()) break;
      const bool repeated =
          std::any_of(previousWords.begin(), previousWords.end(), [&](const WindowSeam::WordRecord& w) {
            return unicode::canonicallyEquals(w.core, core) && std::abs(w.frame - at(o)) <= T;
          });
      if (!repeated) break;
      o = e;
    }
    return o;
  }

  std::optional<int64_t> firstWordStart(int64_t o) const {
    for (int64_t i = o; i < C; ++i) {
      if (WindowSeam::startsWordPiece(currentPieces, i)) return i;
    }
    return std::nullopt;
  }

  // Withdraw the trailing word when the window heard it differently and completely.
  bool withdrawsTrailingWord(int64_t ws, int64_t orphanEnd, const std::string& prevTrailCore,
                             const std::string& curFirstCore) const {
    const bool startsInTime = Wlast + J >= at(ws);
    if (prevTrailCore.empty() || curFirstCore.empty() || unicode::canonicallyEquals(prevTrailCore, curFirstCore)) {
      return false;
    }
    if (unicode::hasCanonicalPrefix(curFirstCore, prevTrailCore) && startsInTime) return true;
    if (orphanEnd != 0 && at(0) >= W0) return false;
    return startsInTime;
  }

  // The window repeats the trailing word after a punctuation-final transcript: past it and
  // the punctuation that follows it.
  int64_t pastRepeatedTrailingWord(int64_t o, int64_t ws) const {
    const int64_t e = WindowSeam::wordExtent(currentPieces, ws);
    if (std::abs(at(ws) - W0) <= T && WindowSeam::isPunctuationPiece(previousPieces.back()) && e < C) {
      o = e;
      if (WindowSeam::isPunctuationPiece(piece(o)) && !WindowSeam::startsWordPiece(currentPieces, o)) {
        ++o;
        while (o < C && allPunctuation(pieceCore(piece(o))) && !WindowSeam::startsWordPiece(currentPieces, o)) ++o;
      }
    }
    return o;
  }

  // Past the tokens that repeat kept ones, word by word.
  int64_t pastRepeatedTokens(int64_t o, int64_t keptCount, int64_t lastKept) const {
    while (o < C) {
      if (earlyPunctuation(o)) {
        ++o;
        continue;
      }
      if (at(o) > lastKept + J) break;
      const int64_t e =
          WindowSeam::startsWordPiece(currentPieces, o) ? WindowSeam::wordExtent(currentPieces, o) : o + 1;
      if (keptCount == 0) break;
      for (int64_t i = o; i < e; ++i) {
        bool found = false;
        for (int64_t k = 0; k < keptCount && !found; ++k) {
          found = previousTokens[static_cast<size_t>(k)] == currentTokens[static_cast<size_t>(i)] &&
                  std::abs(previousTimestamps[static_cast<size_t>(k)] - at(i)) <= T;
        }
        if (!found) return o;
      }
      o = e;
    }
    return o;
  }
};

// Heard before the emission frame: the window's suppressed labels hold the trailing word.
bool suppressedHoldTrailingWord(const WindowSeam::Pieces& suppressedPieces,
                                const std::vector<int64_t>& suppressedTimestamps, const std::string& prevTrailCore,
                                int64_t W0, int64_t T) {
  bool found = false;
  if (suppressedPieces.size() == suppressedTimestamps.size()) {
    for (const WindowSeam::WordRecord& w :
         WindowSeam::words(suppressedPieces, suppressedTimestamps, static_cast<int64_t>(suppressedPieces.size()))) {
      if (unicode::canonicallyEquals(w.core, prevTrailCore) && std::abs(w.frame - W0) <= T) found = true;
    }
  }
  return found;
}

}  // namespace

WindowSeam::RedecodePlan WindowSeam::redecodePlan(bool redecode, const std::vector<int64_t>& previousTokens,
                                                  const std::optional<std::vector<int64_t>>& previousTokenTimestamps,
                                                  int64_t globalFrameOffset,
                                                  std::optional<int64_t> lastWordStartFrame) {
  if (!redecode || !previousTokenTimestamps || previousTokens.empty()) return {};
  int64_t frame = 0;
  if (lastWordStartFrame) {
    frame = *lastWordStartFrame;
  } else if (!previousTokenTimestamps->empty()) {
    frame = *std::max_element(previousTokenTimestamps->begin(), previousTokenTimestamps->end());
  }
  // Decode from the window's first frame with a fresh state and suppress, rather than emit,
  // what was decoded well before the caller's last word started.
  return {0, std::max<int64_t>(0, frame - globalFrameOffset - kEmissionMarginFrames)};
}

bool WindowSeam::isPunctuationPiece(std::string_view piece) { return allPunctuation(pieceCore(piece)); }

bool WindowSeam::startsWordPiece(const Pieces& pieces, int64_t index) {
  const std::string& piece = pieces[static_cast<size_t>(index)];
  if (!beginsWithMarkOrSpace(piece)) return false;
  if (!isPunctuationPiece(piece)) return true;
  // A marked joiner ("▁'", "▁-") starts a word when a continuing piece follows it.
  const std::string rest = trimmedBlanks(unicode::replacingAll(piece, kMark, ""));
  const auto next = static_cast<size_t>(index) + 1;
  return isJoiner(rest) && next < pieces.size() && !beginsWithMarkOrSpace(pieces[next]) &&
         !isPunctuationPiece(pieces[next]);
}

int64_t WindowSeam::wordExtent(const Pieces& pieces, int64_t start) {
  auto e = static_cast<size_t>(start) + 1;
  while (e < pieces.size()) {
    if (beginsWithMarkOrSpace(pieces[e])) break;
    if (joinsWord(pieces[e])) {
      e += 1;
    } else if (joinerContinues(pieces, e)) {
      e += 2;
    } else {
      break;
    }
  }
  return static_cast<int64_t>(e);
}

std::string WindowSeam::wordCore(const Pieces& pieces) {
  std::string joined;
  for (const std::string& p : pieces) joined += p;
  joined = unicode::replacingAll(std::move(joined), kMark, " ");
  joined = unicode::replacingAll(std::move(joined), "\u2019", "'");
  return unicode::trimming(unicode::lowercased(joined),
                           [](char32_t c) { return unicode::isBlank(c) || unicode::isPunctuation(c); });
}

std::vector<WindowSeam::WordRecord> WindowSeam::words(const Pieces& pieces, const std::vector<int64_t>& timestamps,
                                                      int64_t limit) {
  const int64_t n = std::min({static_cast<int64_t>(pieces.size()), limit, static_cast<int64_t>(timestamps.size())});
  std::vector<WordRecord> out;
  for (int64_t i = 0; i < n;) {
    if (startsWordPiece(pieces, i)) {
      const int64_t e = std::min(n, wordExtent(pieces, i));
      out.push_back({wordCore(slicePieces(pieces, i, e)), timestamps[static_cast<size_t>(i)]});
      i = e;
    } else {
      ++i;
    }
  }
  return out;
}

WindowSeam::Pieces WindowSeam::firstWordPieces(const Pieces& pieces) {
  for (int64_t i = 0; i < static_cast<int64_t>(pieces.size()); ++i) {
    if (startsWordPiece(pieces, i)) return slicePieces(pieces, i, wordExtent(pieces, i));
  }
  return {};
}

std::optional<int64_t> WindowSeam::trailingWordStartIndex(const Pieces& pieces) {
  for (auto i = static_cast<int64_t>(pieces.size()) - 1; i >= 0; --i) {
    if (beginsWithMarkOrSpace(pieces[static_cast<size_t>(i)])) return i >= 1 ? std::optional(i) : std::nullopt;
  }
  return std::nullopt;
}

WindowSeam::SeamReconciliation WindowSeam::reconcileFinalWindowSeam(
    const std::vector<int64_t>& previousTokens, const std::vector<int64_t>& previousTimestamps,
    int64_t trailingWordStart, const std::vector<int64_t>& currentTokens,
    const std::vector<int64_t>& currentTimestamps, const Pieces& currentPieces, const Pieces& previousPieces,
    const Pieces& suppressedPieces, const std::vector<int64_t>& suppressedTimestamps, int64_t jitterFrames,
    int64_t frameTolerance) {
  const int64_t s = trailingWordStart;
  const auto P = static_cast<int64_t>(previousTokens.size());
  const auto C = static_cast<int64_t>(currentTokens.size());
  if (s < 1 || s >= P || static_cast<int64_t>(previousTimestamps.size()) != P ||
      static_cast<int64_t>(previousPieces.size()) != P || static_cast<int64_t>(currentTimestamps.size()) != C ||
      static_cast<int64_t>(currentPieces.size()) != C || C < 1) {
    return {0, 0};
  }
  const FinalWindowSeam seam{previousTokens,
                             previousTimestamps,
                             currentTokens,
                             currentTimestamps,
                             currentPieces,
                             previousPieces,
                             s,
                             P,
                             C,
                             jitterFrames,
                             frameTolerance,
                             previousTimestamps[static_cast<size_t>(s)],
                             previousTimestamps[static_cast<size_t>(P - 1)]};
  const bool extendsBeyond =
      *std::max_element(currentTimestamps.begin(), currentTimestamps.end()) > seam.Wlast + seam.J;

  const int64_t orphanEnd = seam.orphanPiecesEnd();
  int64_t o = seam.pastHeldWords(orphanEnd, words(previousPieces, previousTimestamps, s));

  const std::string prevTrailCore = wordCore(slicePieces(previousPieces, s, P));
  const std::string curFirstCore = wordCore(firstWordPieces(slicePieces(currentPieces, o, C)));
  const std::optional<int64_t> ws = seam.firstWordStart(o);
  const bool drop = ws && extendsBeyond && seam.withdrawsTrailingWord(*ws, orphanEnd, prevTrailCore, curFirstCore);
  const int64_t droppedPrevious = drop ? P - s : 0;
  const int64_t keptCount = drop ? s : P;
  const int64_t lastKept = keptCount > 0 ? previousTimestamps[static_cast<size_t>(keptCount - 1)] : -1;

  const bool foundSuppressed =
      suppressedHoldTrailingWord(suppressedPieces, suppressedTimestamps, prevTrailCore, seam.W0, seam.T);
  if (!drop && !foundSuppressed && ws && unicode::canonicallyEquals(curFirstCore, prevTrailCore)) {
    o = seam.pastRepeatedTrailingWord(o, *ws);
  }
  return {droppedPrevious, seam.pastRepeatedTokens(o, keptCount, lastKept)};
}

}  // namespace sonveil
