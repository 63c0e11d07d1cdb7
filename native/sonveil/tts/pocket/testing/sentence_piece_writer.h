#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Builds SentencePiece model files (Protocol Buffers bytes) for tests.
namespace sonveil::testing {

struct SpmPiece {
  std::optional<std::string> text;
  std::optional<float> score;
  int type = 1;  // 1 normal, 2 unknown, 3 control, 4 user-defined, 6 byte
};

// Protocol Buffers primitives.
std::string protoVarint(uint64_t value);
std::string protoTag(uint32_t field, uint32_t wireType);
std::string protoBytesField(uint32_t field, const std::string& bytes);
std::string protoFixed32Field(uint32_t field, float value);

// One piece record (without the outer field tag).
std::string spmPieceRecord(const SpmPiece& piece);
// A whole model: the piece records as field 1, plus an unrelated trainer message (field 2).
std::string spmModel(const std::vector<SpmPiece>& pieces);

// A model whose pieces are "<unk>", "<s>", "</s>", the 256 byte pieces, the word-start mark
// and every printable ASCII character, all scored -1, plus the given extra pieces (score
// -1 unless given). Token counts are then the fewest pieces that cover the text.
std::string spmCountingModel(const std::vector<SpmPiece>& extra = {});

}  // namespace sonveil::testing
