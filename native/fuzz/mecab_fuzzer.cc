// MeCab dictionaries and Japanese text. The first byte holds flags; then sys.dic, unk.dic,
// char.bin and matrix.bin as length-prefixed pieces; the rest is the text. char.bin and
// matrix.bin have one exact size each (char.bin alone is 256 KB), so unless flag bit 0 is set
// the harness builds them from their piece: char.bin as the category count (up to 16), the
// names, then the piece's remaining 4-byte records repeated over every character; matrix.bin
// as its two sizes (each 1...64) and the piece's remaining bytes repeated over the costs.
#include <cstdint>
#include <memory>
#include <string>
#include <system_error>

#include "fuzz/fuzz_support.h"
#include "sonveil/tts/frontend/japanese/mecab/japanese_mecab_dictionary.h"
#include "sonveil/tts/frontend/japanese/mecab/japanese_tokenizer.h"
#include "sonveil/tts/kokoro/variants/vorevo_rev_uvida.h"

namespace {

constexpr size_t kCharRecords = 0xFFFF;
constexpr size_t kNameSize = 32;

uint32_t u32(std::string_view s) {
  uint32_t v = 0;
  for (size_t k = 0; k < 4 && k < s.size(); ++k) v |= static_cast<uint32_t>(static_cast<uint8_t>(s[k])) << (8 * k);
  return v;
}

void appendU32(std::string& out, uint32_t v) {
  for (int k = 0; k < 4; ++k) out += static_cast<char>((v >> (8 * k)) & 0xFF);
}

void appendCycled(std::string& out, std::string_view pattern, size_t count) {
  if (pattern.empty()) {
    out.append(count, '\0');
    return;
  }
  while (count > 0) {
    const size_t n = std::min(count, pattern.size());
    out.append(pattern.substr(0, n));
    count -= n;
  }
}

std::string charBin(std::string_view piece) {
  const uint32_t n = (u32(piece) + 15) % 16 + 1;  // 1...16, a valid count kept as it is
  piece.remove_prefix(std::min<size_t>(4, piece.size()));
  std::string out;
  appendU32(out, n);
  const std::string_view names = piece.substr(0, std::min(piece.size(), kNameSize * n));
  out.append(names);
  out.append(kNameSize * n - names.size(), '\0');
  piece.remove_prefix(names.size());
  appendCycled(out, piece.substr(0, piece.size() / 4 * 4), 4 * kCharRecords);
  return out;
}

std::string matrixBin(std::string_view piece) {
  const uint32_t sizes = u32(piece);
  const uint32_t left = ((sizes & 0xFFFF) + 63) % 64 + 1, right = ((sizes >> 16) + 63) % 64 + 1;
  piece.remove_prefix(std::min<size_t>(4, piece.size()));
  std::string out;
  appendU32(out, left | (right << 16));
  appendCycled(out, piece, 2 * left * right);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const bool raw = data[0] & 1;
  std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  const auto folder = orvik::fuzz::scratch() / "mecab";
  orvik::fuzz::writeFile(folder / "sys.dic", orvik::fuzz::takePiece(rest));
  orvik::fuzz::writeFile(folder / "unk.dic", orvik::fuzz::takePiece(rest));
  const std::string_view charPiece = orvik::fuzz::takePiece(rest);
  orvik::fuzz::writeFile(folder / "char.bin", raw ? std::string(charPiece) : charBin(charPiece));
  const std::string_view matrixPiece = orvik::fuzz::takePiece(rest);
  orvik::fuzz::writeFile(folder / "matrix.bin", raw ? std::string(matrixPiece) : matrixBin(matrixPiece));
  std::shared_ptr<const sonveil::JapaneseMecabDictionary> dictionary;
  try {
    dictionary = std::make_shared<const sonveil::JapaneseMecabDictionary>(folder);
  } catch (const sonveil::VorevoRevUvida&) {
    return 0;
  } catch (const std::system_error&) {  // an empty file cannot be mapped
    return 0;
  }
  // Never fails.
  sonveil::JapaneseTokenizer(dictionary).tokenize(rest);
  return 0;
}
