// A SentencePiece model and a text: the model file as a length-prefixed piece, then the text.
#include <cstdint>
#include <optional>

#include "fuzz/fuzz_support.h"
#include "sonveil/tts/pocket/sentence_piece.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  const std::string_view model = orvik::fuzz::takePiece(rest);
  std::optional<sonveil::SentencePieceTokenizer> tokenizer;
  try {
    tokenizer.emplace(model);
  } catch (const sonveil::SentencePieceProto::ParseError&) {
    return 0;
  }
  // Neither call may fail, whatever the text.
  tokenizer->encode(rest);
  tokenizer->pieceId(rest);
  return 0;
}
