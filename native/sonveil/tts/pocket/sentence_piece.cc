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
    : platform::Error(parseErrorText(c), parseErrorName(c)), case_(c) {}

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

void SentencePieceTokenizer::build() {
  float minScore = 0;
  for (size_t i = 0; i < pieces_.size(); ++i) {
    const std::string& text = pieces_[i].piece;
    pieceToId_[pocket::nfc(text)] = static_cast<int>(i);
    maxPieceLength_ = std::max(maxPieceLength_, pocket::decodeUtf8(text).size());
    minScore = std::min(minScore, pieces_[i].score);
  }
  unknownScore_ = minScore - 10;
  for (int b = 0; b < 256; ++b) {
    char name[8];
    std::snprintf(name, sizeof name, "<0x%02X>", b);
    byteToId_[b] = pieceId(name);
  }
}

int SentencePieceTokenizer::lookup(std::string_view candidate, bool needsNormalization, std::string& scratch) const {
  if (needsNormalization) {
    scratch = pocket::nfc(candidate);
    candidate = scratch;
  }
  auto it = pieceToId_.find(candidate);
  return it == pieceToId_.end() ? -1 : it->second;
}

int SentencePieceTokenizer::pieceId(std::string_view text) const {
  std::string scratch;
  return lookup(text, true, scratch);
}

std::vector<int> SentencePieceTokenizer::encode(std::string_view text) const {
  if (text.empty() || pieces_.empty()) return {};
  std::string marked = "\u2581";
  marked.reserve(text.size() * 2 + 3);
  for (char ch : text) {
    if (ch == ' ') marked += "\u2581";
    else marked.push_back(ch);
  }
  return viterbiDecode(marked);
}

void SentencePieceTokenizer::appendByteFallback(char32_t scalar, std::vector<int>& out) const {
  std::string utf8;
  pocket::appendUtf8(scalar, utf8);
  int ids[4];
  for (size_t k = 0; k < utf8.size(); ++k) {
    ids[k] = byteToId_[static_cast<uint8_t>(utf8[k])];
    if (ids[k] < 0) return;  // the whole character is dropped
  }
  out.insert(out.end(), ids, ids + utf8.size());
}

std::vector<int> SentencePieceTokenizer::viterbiDecode(std::string_view marked) const {
  const std::u32string scalars = pocket::decodeUtf8(marked);
  const size_t n = scalars.size();
  // Byte offset of every scalar, and a running count of scalars that NFC might change.
  std::vector<size_t> at(n + 1, 0);
  std::vector<uint32_t> unstable(n + 1, 0);
  for (size_t i = 0; i < n; ++i) {
    const char32_t c = scalars[i];
    at[i + 1] = at[i] + (c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4);
    unstable[i + 1] = unstable[i] + (pocket::mayChangeUnderNfc(c) ? 1 : 0);
  }
  const float minusInf = -std::numeric_limits<float>::infinity();
  std::vector<float> best(n + 1, minusInf);
  std::vector<Back> back(n + 1);
  best[0] = 0;
  std::string scratch;
  for (size_t s = 0; s < n; ++s) {
    bool hasSingle = false;
    const size_t longest = std::min(maxPieceLength_, n - s);
    for (size_t len = 1; len <= longest; ++len) {
      const size_t e = s + len;
      const int id = lookup(marked.substr(at[s], at[e] - at[s]), unstable[e] != unstable[s], scratch);
      if (id < 0) continue;
      if (len == 1) hasSingle = true;
      const float candidate = best[s] + pieces_[id].score;
      if (best[e] < candidate) {
        best[e] = candidate;
        back[e] = {id, s};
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
  // Walk back; each step's ids are collected reversed so one final reverse restores the
  // text order (and the UTF-8 byte order of a fallback character).
  std::vector<int> ids;
  for (size_t pos = n; pos > 0;) {
    const Back& b = back[pos];
    if (b.pieceId < 0) {
      std::vector<int> bytes;
      appendByteFallback(scalars[b.start], bytes);
      ids.insert(ids.end(), bytes.rbegin(), bytes.rend());
    } else {
      ids.push_back(b.pieceId);
    }
    pos = b.start;
  }
  std::reverse(ids.begin(), ids.end());
  return ids;
}

}  // namespace sonveil
