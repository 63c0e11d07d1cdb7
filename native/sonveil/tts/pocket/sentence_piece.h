#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "sonveil/runtime/engine_error.h"
#include "sonveil/tts/pocket/piece_trie.h"

namespace sonveil {

enum class SentencePieceParseErrorCase { invalidData, unexpectedEnd, invalidUtf8 };

// Minimal reader of a SentencePiece model file (a Protocol Buffers message): only the text
// and the score of each piece are kept. Every varint, length and fixed-width field is checked
// against its enclosing limit, so damaged input fails instead of reading past the end.
struct SentencePieceProto {
  struct Piece {
    std::string piece;  // UTF-8; empty when the record has no text
    float score = 0;
  };

  class ParseError : public EngineErrorOf<ParseError, SentencePieceParseErrorCase> {
   public:
    explicit ParseError(Case c);
  };

  // Pieces in file order; empty input gives an empty list.
  static std::vector<Piece> parse(std::span<const uint8_t> bytes);
  // One piece record in bytes [start, end).
  static Piece parsePiece(std::span<const uint8_t> bytes, size_t start, size_t end);
  // One varint at `offset`, which advances; `count` is the limit the varint may not cross.
  static uint64_t readVarint(std::span<const uint8_t> bytes, size_t count, size_t& offset);
};

// Unigram SentencePiece encoder: best-score segmentation over Unicode scalars with byte
// pieces as the fallback. Piece types are not read: control and unknown pieces match by
// their text like any other. Text is compared under canonical equivalence. Immutable after
// construction, so any number of threads may encode at once.
class SentencePieceTokenizer {
 public:
  // Throws SentencePieceProto::ParseError.
  explicit SentencePieceTokenizer(std::span<const uint8_t> modelData);
  explicit SentencePieceTokenizer(std::string_view modelData);

  // Piece ids in text order; never fails. A model without pieces encodes everything to
  // nothing; a character neither pieces nor byte pieces cover is dropped. Each byte of
  // malformed UTF-8 reads as U+FFFD.
  std::vector<int> encode(std::string_view text) const;

  const std::vector<SentencePieceProto::Piece>& pieces() const { return pieces_; }
  size_t maxPieceLength() const { return maxPieceLength_; }
  float unknownScore() const { return unknownScore_; }
  // Id of the piece whose text is canonically equivalent to `text`, or -1.
  int pieceId(std::string_view text) const;
  // Id of the byte piece "<0xHH>" of `byte`, or -1.
  int byteId(uint8_t byte) const { return byteToId_[byte]; }

 private:
  struct Marked;

  void build();
  // Segments the marked text and returns the ids.
  std::vector<int> viterbiDecode(const Marked& marked) const;
  void appendByteFallback(std::string_view scalar, std::vector<int>& out) const;

  std::vector<SentencePieceProto::Piece> pieces_;
  // Piece texts in NFC, for text made only of scalars that NFC leaves alone.
  pocket::PieceTrie composed_;
  // Piece texts in NFD, for candidates that NFC might change.
  pocket::PieceTrie decomposed_;
  size_t maxPieceLength_ = 0;
  int byteToId_[256];
  float unknownScore_ = -10;
};

}  // namespace sonveil
