#include "sonveil/tts/pocket/testing/sentence_piece_writer.h"

#include <cstdio>
#include <cstring>

namespace sonveil::testing {

std::string protoVarint(uint64_t value) {
  std::string out;
  do {
    uint8_t byte = value & 0x7F;
    value >>= 7;
    if (value) byte |= 0x80;
    out.push_back(static_cast<char>(byte));
  } while (value);
  return out;
}

std::string protoTag(uint32_t field, uint32_t wireType) { return protoVarint((field << 3) | wireType); }

std::string protoBytesField(uint32_t field, const std::string& bytes) {
  return protoTag(field, 2) + protoVarint(bytes.size()) + bytes;
}

std::string protoFixed32Field(uint32_t field, float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, 4);
  std::string out = protoTag(field, 5);
  for (int k = 0; k < 4; ++k) out.push_back(static_cast<char>((bits >> (8 * k)) & 0xFF));
  return out;
}

std::string spmPieceRecord(const SpmPiece& piece) {
  std::string out;
  if (piece.text) out += protoBytesField(1, *piece.text);
  if (piece.score) out += protoFixed32Field(2, *piece.score);
  out += protoTag(3, 0) + protoVarint(static_cast<uint64_t>(piece.type));
  return out;
}

std::string spmModel(const std::vector<SpmPiece>& pieces) {
  std::string out;
  for (const SpmPiece& piece : pieces) out += protoBytesField(1, spmPieceRecord(piece));
  // A trainer spec with a model type and a vocabulary size: skipped by readers.
  out += protoBytesField(2, protoTag(3, 0) + protoVarint(1) + protoTag(4, 0) + protoVarint(pieces.size()));
  return out;
}

std::string spmCountingModel(const std::vector<SpmPiece>& extra) {
  std::vector<SpmPiece> pieces{{"<unk>", 0.0f, 2}, {"<s>", 0.0f, 3}, {"</s>", 0.0f, 3}};
  for (int b = 0; b < 256; ++b) {
    char name[8];
    std::snprintf(name, sizeof name, "<0x%02X>", b);
    pieces.push_back({std::string(name), 0.0f, 6});
  }
  pieces.push_back({"\u2581", -1.0f, 1});
  for (char c = 33; c < 127; ++c) pieces.push_back({std::string(1, c), -1.0f, 1});
  for (SpmPiece piece : extra) {
    if (!piece.score) piece.score = -1.0f;
    pieces.push_back(piece);
  }
  return spmModel(pieces);
}

}  // namespace sonveil::testing
