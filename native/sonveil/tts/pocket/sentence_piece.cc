#include "sonveil/tts/pocket/sentence_piece.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "sonveil/tts/pocket/unicode_text.h"

namespace sonveil {
namespace {

using ParseError = SentencePieceProto::ParseError;

const char* parseErrorName(ParseError::Case c) {
  switch (c) {
    case ParseError::Case::invalidData: return "invalidData";
    case ParseError::Case::unexpectedEnd: return "unexpectedEnd";
    case ParseError::Case::invalidUtf8: return "invalidUtf8";
  }
  return "invalidData";
}

std::string parseErrorText(ParseError::Case c) {
  switch (c) {
    case ParseError::Case::invalidData: return "The SentencePiece model holds invalid data.";
    case ParseError::Case::unexpectedEnd: return "The SentencePiece model ends unexpectedly.";
    case ParseError::Case::invalidUtf8: return "A SentencePiece piece is not valid UTF-8.";
  }
  return "";
}

[[noreturn]] void fail(ParseError::Case c) { throw ParseError(c); }

// Skips `width` bytes, failing when that passes `limit`.
void skipFixed(size_t& offset, size_t width, size_t limit) {
  if (offset > limit || limit - offset < width) fail(ParseError::Case::unexpectedEnd);
  offset += width;
}

// Reads a length-delimited field's length and returns its end, checked against `limit`.
size_t delimitedEnd(std::span<const uint8_t> bytes, size_t limit, size_t& offset) {
  const uint64_t length = SentencePieceProto::readVarint(bytes, limit, offset);
  if (length > limit - offset) fail(ParseError::Case::unexpectedEnd);
  return offset + static_cast<size_t>(length);
}

// Skips one field of the given wire type (the tag has been read).
void skipField(std::span<const uint8_t> bytes, uint64_t wireType, size_t limit, size_t& offset) {
  switch (wireType) {
    case 0: SentencePieceProto::readVarint(bytes, limit, offset); return;
    case 1: skipFixed(offset, 8, limit); return;
    case 2: offset = delimitedEnd(bytes, limit, offset); return;
    case 5: skipFixed(offset, 4, limit); return;
    default: fail(ParseError::Case::invalidData);
  }
}

}  // namespace

SentencePieceProto::ParseError::ParseError(Case c)
    : EngineErrorOf(c, Kind::modelLoadFailed, parseErrorText(c), parseErrorName(c)) {}

uint64_t SentencePieceProto::readVarint(std::span<const uint8_t> bytes, size_t count, size_t& offset) {
  const size_t limit = std::min(count, bytes.size());
  uint64_t result = 0;
  for (int k = 0; k < 10; ++k) {
    if (offset >= limit) {
      offset = limit;
      fail(ParseError::Case::unexpectedEnd);
    }
    const uint8_t byte = bytes[offset++];
    if (k == 9) {
      // Only bit 0 of a tenth byte fits into 64 bits, and it must end the varint.
      if (byte & 0x80) fail(ParseError::Case::invalidData);
      return result | (static_cast<uint64_t>(byte & 1) << 63);
    }
    result |= static_cast<uint64_t>(byte & 0x7F) << (7 * k);
    if (!(byte & 0x80)) return result;
  }
  fail(ParseError::Case::invalidData);
}

std::vector<SentencePieceProto::Piece> SentencePieceProto::parse(std::span<const uint8_t> bytes) {
  std::vector<Piece> pieces;
  const size_t size = bytes.size();
  size_t offset = 0;
  while (offset < size) {
    const uint64_t tag = readVarint(bytes, size, offset);
    const uint64_t wireType = tag & 7;
    if (wireType == 2) {
      const size_t end = delimitedEnd(bytes, size, offset);
      if (tag == 10) pieces.push_back(parsePiece(bytes, offset, end));
      offset = end;
    } else {
      skipField(bytes, wireType, size, offset);
    }
  }
  return pieces;
}

SentencePieceProto::Piece SentencePieceProto::parsePiece(std::span<const uint8_t> bytes, size_t start,
                                                         size_t end) {
  Piece piece;
  end = std::min(end, bytes.size());
  size_t offset = start;
  while (offset < end) {
    const uint64_t tag = readVarint(bytes, end, offset);
    const uint64_t wireType = tag & 7, field = tag >> 3;
    if (field == 1 && wireType == 2) {
      const size_t fieldEnd = delimitedEnd(bytes, end, offset);
      auto text = bytes.subspan(offset, fieldEnd - offset);
      if (!pocket::isValidUtf8(std::span<const unsigned char>(text.data(), text.size())))
        fail(ParseError::Case::invalidUtf8);
      piece.piece.assign(reinterpret_cast<const char*>(text.data()), text.size());
      offset = fieldEnd;
    } else if (field == 2 && wireType == 5) {
      skipFixed(offset, 4, end);
      const uint32_t bits = static_cast<uint32_t>(bytes[offset - 4]) | static_cast<uint32_t>(bytes[offset - 3]) << 8 |
                            static_cast<uint32_t>(bytes[offset - 2]) << 16 |
                            static_cast<uint32_t>(bytes[offset - 1]) << 24;
      std::memcpy(&piece.score, &bits, 4);
    } else {
      skipField(bytes, wireType, end, offset);
    }
  }
  return piece;
}

SentencePieceTokenizer::SentencePieceTokenizer(std::span<const uint8_t> modelData)
    : pieces_(SentencePieceProto::parse(modelData)) {
  build();
}

SentencePieceTokenizer::SentencePieceTokenizer(std::string_view modelData)
    : SentencePieceTokenizer(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(modelData.data()),
                                                      modelData.size())) {}

struct SentencePieceTokenizer::Marked {
  std::string text;             // valid UTF-8: malformed input bytes became U+FFFD
  std::vector<size_t> at;       // byte offset of every scalar, then the end
  std::vector<uint8_t> unstable;  // per scalar: whether NFC might change it
};

namespace {

constexpr char kMark[] = "\u2581";
constexpr char kReplacement[] = "\uFFFD";

// Length of the well-formed UTF-8 sequence at `p` (at most `left` bytes) and its scalar;
// 0 when malformed (overlong, surrogate, above U+10FFFF, cut short).
size_t wellFormed(const unsigned char* p, size_t left, char32_t& scalar) {
  const unsigned char c = p[0];
  const size_t len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 0;
  if (len == 0 || c > 0xF4 || len > left) return 0;
  char32_t v = c & (0xFF >> (len + 1));
  for (size_t k = 1; k < len; ++k) {
    if ((p[k] & 0xC0) != 0x80) return 0;
    v = (v << 6) | (p[k] & 0x3F);
  }
  const char32_t minimum[] = {0, 0, 0x80, 0x800, 0x10000};
  if (v < minimum[len] || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return 0;
  scalar = v;
  return len;
}

// The scalar at `p` of text that is known to be well-formed.
char32_t scalarAt(const char* p) {
  char32_t scalar = static_cast<unsigned char>(*p);
  if (scalar >= 0x80) wellFormed(reinterpret_cast<const unsigned char*>(p), 4, scalar);
  return scalar;
}

// Steps through the UTF-8 bytes of `c`; -1 when the trie has no such path.
int32_t stepScalar(const pocket::PieceTrie& trie, int32_t node, char32_t c) {
  if (node < 0) return -1;
  if (c < 0x80) return trie.next(node, static_cast<uint8_t>(c));
  const size_t len = c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
  const uint8_t lead[] = {0, 0, 0xC0, 0xE0, 0xF0};
  node = trie.next(node, static_cast<uint8_t>(lead[len] | (c >> (6 * (len - 1)))));
  for (size_t k = len - 1; k > 0 && node >= 0; --k)
    node = trie.next(node, static_cast<uint8_t>(0x80 | ((c >> (6 * (k - 1))) & 0x3F)));
  return node;
}

// One decomposed scalar and its canonical combining class.
struct Decomposed {
  uint8_t combining;
  char32_t scalar;
};

// The decomposed form of a candidate, walked through a trie as it grows. Everything up to
// the last starter is fixed; the non-starters after it are kept in canonical order, one
// group per combining class, and the trie node after each of them is remembered, so a new
// mark re-walks only the marks it goes before, and nothing once the walk has failed before
// its place.
class DecomposedWalk {
 public:
  explicit DecomposedWalk(const pocket::PieceTrie& trie) : trie_(trie) {}

  void reset() {
    starter_ = pocket::PieceTrie::kRoot;
    clearMarks();
  }
  // False once no key can start with the fixed part, whatever follows.
  bool add(const Decomposed& d) {
    if (d.combining == 0) {
      starter_ = stepScalar(trie_, end(), d.scalar);
      clearMarks();
      return starter_ >= 0;
    }
    // Stable: a mark goes after every mark of the same or a lower class.
    size_t g = 0, at = 0;
    while (g < groups_.size() && groups_[g].combining < d.combining) at += groups_[g++].scalars.size();
    if (g == groups_.size() || groups_[g].combining != d.combining)
      groups_.insert(groups_.begin() + static_cast<std::ptrdiff_t>(g), Group{d.combining, {}});
    at += groups_[g].scalars.size();
    groups_[g].scalars.push_back(d.scalar);
    ++count_;
    if (at > nodes_.size()) return true;  // the walk had failed before this place already
    nodes_.resize(at);
    int32_t node = at == 0 ? starter_ : nodes_.back();
    for (size_t k = groups_[g].scalars.size() - 1; g < groups_.size(); ++g, k = 0) {
      for (; k < groups_[g].scalars.size(); ++k) {
        node = stepScalar(trie_, node, groups_[g].scalars[k]);
        if (node < 0) return true;
        nodes_.push_back(node);
      }
    }
    return true;
  }
  // The node of the whole candidate, or -1.
  int32_t end() const {
    if (nodes_.size() < count_) return -1;
    return nodes_.empty() ? starter_ : nodes_.back();
  }

 private:
  struct Group {
    uint8_t combining;
    std::vector<char32_t> scalars;
  };
  void clearMarks() {
    groups_.clear();
    nodes_.clear();
    count_ = 0;
  }

  const pocket::PieceTrie& trie_;
  int32_t starter_ = pocket::PieceTrie::kRoot;
  std::vector<Group> groups_;
  size_t count_ = 0;
  std::vector<int32_t> nodes_;
};

// The decomposition of every scalar of `text` (whose scalars start at `starts`), flat, with
// the offset where each scalar's part begins.
void decompose(const std::string& text, const std::vector<size_t>& starts, std::vector<Decomposed>& out,
               std::vector<size_t>& at) {
  std::u32string scalars;
  at.push_back(0);
  for (size_t k = 0; k + 1 < starts.size(); ++k) {
    scalars.clear();
    pocket::appendCanonicalDecomposition(scalarAt(text.data() + starts[k]), scalars);
    for (char32_t c : scalars) out.push_back({pocket::combiningClass(c), c});
    at.push_back(out.size());
  }
}

}  // namespace

void SentencePieceTokenizer::build() {
  float minScore = 0;
  std::vector<std::pair<std::string, int>> composed, decomposed;
  composed.reserve(pieces_.size());
  decomposed.reserve(pieces_.size());
  for (size_t i = 0; i < pieces_.size(); ++i) {
    const std::string& text = pieces_[i].piece;
    composed.emplace_back(pocket::nfc(text), static_cast<int>(i));
    decomposed.emplace_back(pocket::nfd(text), static_cast<int>(i));
    maxPieceLength_ = std::max(maxPieceLength_, pocket::decodeUtf8(text).size());
    minScore = std::min(minScore, pieces_[i].score);
  }
  composed_ = pocket::PieceTrie(composed);
  decomposed_ = pocket::PieceTrie(decomposed);
  unknownScore_ = minScore - 10;
  for (int b = 0; b < 256; ++b) {
    char name[8];
    std::snprintf(name, sizeof name, "<0x%02X>", b);
    byteToId_[b] = pieceId(name);
  }
}

int SentencePieceTokenizer::pieceId(std::string_view text) const { return composed_.find(pocket::nfc(text)); }

std::vector<int> SentencePieceTokenizer::encode(std::string_view text) const {
  if (text.empty() || pieces_.empty()) return {};
  Marked m;
  m.text.reserve(text.size() + text.size() / 2 + 3);
  m.at.reserve(text.size() + 2);
  m.unstable.reserve(text.size() + 1);
  auto push = [&m](std::string_view bytes, bool unstable) {
    m.at.push_back(m.text.size());
    m.text.append(bytes);
    m.unstable.push_back(unstable);
  };
  push(kMark, false);
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  for (size_t i = 0; i < text.size();) {
    if (p[i] < 0x80) {
      push(p[i] == ' ' ? std::string_view(kMark) : text.substr(i, 1), false);
      ++i;
      continue;
    }
    // A malformed byte stands for U+FFFD, one byte at a time, as the UTF-8 decoder reads it.
    char32_t scalar = 0;
    const size_t len = wellFormed(p + i, text.size() - i, scalar);
    if (len == 0) {
      push(kReplacement, false);
      ++i;
    } else {
      push(text.substr(i, len), pocket::mayChangeUnderNfc(scalar));
      i += len;
    }
  }
  m.at.push_back(m.text.size());
  return viterbiDecode(m);
}

void SentencePieceTokenizer::appendByteFallback(std::string_view scalar, std::vector<int>& out) const {
  int ids[4];
  for (size_t k = 0; k < scalar.size(); ++k) {
    ids[k] = byteToId_[static_cast<uint8_t>(scalar[k])];
    if (ids[k] < 0) return;  // the whole character is dropped
  }
  out.insert(out.end(), ids, ids + scalar.size());
}

std::vector<int> SentencePieceTokenizer::viterbiDecode(const Marked& m) const {
  struct Back {
    int pieceId = 0;
    size_t start = 0;
  };
  const size_t n = m.at.size() - 1;
  const char* bytes = m.text.data();
  std::vector<float> best(n + 1, -std::numeric_limits<float>::infinity());
  std::vector<Back> back(n + 1);
  best[0] = 0;
  // Decomposition of every scalar, made the first time a candidate needs it.
  std::vector<Decomposed> decomposed;
  std::vector<size_t> decomposedAt;
  DecomposedWalk walk(decomposed_);
  size_t unstable = 0;  // the first scalar at or after s that NFC might change
  for (size_t s = 0; s < n; ++s) {
    while (unstable < n && (unstable < s || !m.unstable[unstable])) ++unstable;
    const double reached = best[s];
    bool hasSingle = false;
    // Sums are formed in double and stored in float, so a later path of equal score replaces
    // an earlier one whenever the stored sum was rounded down; that is the segmentation
    // models are trained with.
    auto offer = [&](size_t e, int id) {
      if (e == s + 1) hasSingle = true;
      const double candidate = reached + static_cast<double>(pieces_[id].score);
      if (static_cast<double>(best[e]) < candidate) {
        best[e] = static_cast<float>(candidate);
        back[e] = {id, s};
      }
    };

    // Candidates of scalars NFC leaves alone are already composed: walk the bytes.
    int32_t node = pocket::PieceTrie::kRoot;
    size_t e = s;
    for (size_t b = m.at[s]; e < unstable && e - s < maxPieceLength_; ++e) {
      const size_t stop = m.at[e + 1];
      for (; b < stop && node >= 0; ++b) node = composed_.next(node, static_cast<uint8_t>(bytes[b]));
      if (node < 0) break;
      const int id = composed_.value(node);
      if (id >= 0) offer(e + 1, id);
    }
    // A candidate that reaches the unstable scalar is compared decomposed. The scalar just
    // before it may compose with it, so the walk above must have come at least that far.
    if (unstable < n && unstable <= e + 1) {
      if (decomposedAt.empty()) decompose(m.text, m.at, decomposed, decomposedAt);
      const size_t limit = std::min(n, s + maxPieceLength_);
      walk.reset();
      bool alive = true;
      for (size_t k = s; k < limit && alive; ++k) {
        for (size_t d = decomposedAt[k]; d < decomposedAt[k + 1] && alive; ++d) alive = walk.add(decomposed[d]);
        if (!alive || k < unstable) continue;
        const int32_t found = walk.end();
        if (found >= 0 && decomposed_.value(found) >= 0) offer(k + 1, decomposed_.value(found));
      }
    }

    if (!hasSingle) {
      const float candidate = best[s] + unknownScore_;
      if (best[s + 1] < candidate) {
        best[s + 1] = candidate;
        back[s + 1] = {-1, s};
      }
    }
  }
  // Walk back; each step's ids go in reversed so one final reverse restores the text order
  // (and the byte order of a fallback character).
  std::vector<int> ids;
  std::vector<int> fallback;
  for (size_t pos = n; pos > 0;) {
    const Back& b = back[pos];
    if (b.pieceId < 0) {
      fallback.clear();
      appendByteFallback(std::string_view(bytes + m.at[b.start], m.at[b.start + 1] - m.at[b.start]), fallback);
      ids.insert(ids.end(), fallback.rbegin(), fallback.rend());
    } else {
      ids.push_back(b.pieceId);
    }
    pos = b.start;
  }
  std::reverse(ids.begin(), ids.end());
  return ids;
}

}  // namespace sonveil
