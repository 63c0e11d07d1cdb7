// The byte-pair tokenizers: the first byte picks one, then its files as length-prefixed pieces
// and the text as the rest. 0: the multilingual tokenizer JSON (then the language id); 1: the
// Nano vocab.json, merges.txt and added_tokens.json; 2: the NeuTTS tokenizer.json.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <stdexcept>

#include "fuzz/fuzz_support.h"
#include "sonveil/tts/chatterbox/chatterbox_error.h"
#include "sonveil/tts/chatterbox/chatterbox_nano_tokenizer.h"
#include "sonveil/tts/chatterbox/chatterbox_tokenizer.h"
#include "sonveil/tts/neutts/neutts_bpe_tokenizer.h"

namespace {

using orvik::fuzz::scratch;
using orvik::fuzz::takePiece;
using orvik::fuzz::writeFile;

// Far more rows than any vocabulary here, so validation checks ids without refusing them all.
constexpr int64_t kEmbeddingRows = int64_t{1} << 20;

void multilingual(std::string_view rest) {
  const auto file = scratch() / "tokenizer.json";
  writeFile(file, takePiece(rest));
  const std::string language(takePiece(rest));
  std::optional<sonveil::ChatterboxTokenizer> tokenizer;
  try {
    tokenizer.emplace(file);
    tokenizer->validate(kEmbeddingRows);
  } catch (const sonveil::ChatterboxError&) {
    return;
  } catch (const nlohmann::json::exception&) {  // JSON errors pass on as the library gives them
    return;
  }
  try {
    tokenizer->encode(rest, language);
  } catch (const sonveil::ChatterboxError&) {
  }
}

void nano(std::string_view rest) {
  const auto vocab = scratch() / "vocab.json", merges = scratch() / "merges.txt", added = scratch() / "added_tokens.json";
  writeFile(vocab, takePiece(rest));
  writeFile(merges, takePiece(rest));
  writeFile(added, takePiece(rest));
  std::optional<sonveil::ChatterboxNanoTokenizer> tokenizer;
  try {
    tokenizer.emplace(vocab, merges, added);
    tokenizer->validate(kEmbeddingRows);
  } catch (const sonveil::ChatterboxError&) {
    return;
  } catch (const nlohmann::json::exception&) {  // JSON errors pass on as the library gives them
    return;
  }
  try {
    tokenizer->encode(rest);
  } catch (const sonveil::ChatterboxError&) {
  }
}

void neutts(std::string_view rest) {
  const auto file = scratch() / "neutts.json";
  writeFile(file, takePiece(rest));
  std::optional<sonveil::NeuTtsBpeTokenizer> tokenizer;
  try {
    tokenizer.emplace(file);
  } catch (const sonveil::NeuTtsBpeTokenizer::TokenizerError&) {
    return;
  } catch (const nlohmann::json::exception&) {  // JSON errors pass on as the library gives them
    return;
  } catch (const std::runtime_error&) {  // a split pattern that does not compile
    return;
  }
  tokenizer->encode(rest);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 3) {
    case 0: multilingual(rest); break;
    case 1: nano(rest); break;
    default: neutts(rest); break;
  }
  return 0;
}
