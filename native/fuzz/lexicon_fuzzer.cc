// Pronunciation lexicons. The first byte: bit 0 picks the reader, bit 1 (LuxTTS only) has the
// harness compress the lexicon piece itself, so the fuzzer can work on the text inside.
// LuxTTS: the raw-DEFLATE lexicon and the auxiliary JSON as length-prefixed pieces, then words
// to look up, one a line. English: us_lexicon_cache.json as a piece, then the allowed phoneme
// tokens separated by spaces.
#include <zlib.h>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_set>

#include "fuzz/fuzz_support.h"
#include "fuzz/quiet_logs.h"
#include "sonveil/runtime/shared_errors.h"
#include "sonveil/tts/frontend/english/lexicon_asset_cache.h"
#include "sonveil/tts/luxtts/luxtts_error.h"
#include "sonveil/tts/luxtts/luxtts_g2p.h"

namespace {

using orvik::fuzz::scratch;
using orvik::fuzz::takePiece;
using orvik::fuzz::writeFile;

std::string rawDeflate(std::string_view text) {
  z_stream z{};
  deflateInit2(&z, Z_BEST_SPEED, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&z, static_cast<uLong>(text.size())), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  z.avail_in = static_cast<uInt>(text.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

void luxtts(std::string_view rest, bool compress) {
  const auto lexicon = scratch() / "lexicon.tsv.zz", aux = scratch() / "aux.json";
  const std::string_view lexiconPiece = takePiece(rest);
  writeFile(lexicon, compress ? rawDeflate(lexiconPiece) : std::string(lexiconPiece));
  writeFile(aux, takePiece(rest));
  std::optional<sonveil::LuxTtsG2p> g2p;
  try {
    g2p.emplace(lexicon, aux);
  } catch (const sonveil::LuxTtsError&) {
    return;
  } catch (const nlohmann::json::exception&) {  // JSON errors pass on as the library gives them
    return;
  }
  sonveil::LuxTtsG2p::WordContext context;
  while (!rest.empty()) {
    const size_t end = rest.find('\n');
    const std::string_view word = rest.substr(0, end);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    // None of these fails.
    g2p->lookup(word);
    g2p->selectWord(word, context);
    context.atStart = !context.atStart;
    context.atEnd = word.size() % 2 == 0;
  }
}

void english(std::string_view rest) {
  const auto folder = scratch() / "kokoro";
  writeFile(folder / "us_lexicon_cache.json", takePiece(rest));
  std::unordered_set<std::string> allowed;
  while (!rest.empty()) {
    const size_t end = rest.find(' ');
    allowed.emplace(rest.substr(0, end));
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
  }
  sonveil::LexiconAssetCache cache;
  try {
    cache.ensureLoaded(folder, allowed);
  } catch (const sonveil::TTSError&) {
  }
  cache.lexicons();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (data[0] & 1) english(rest);
  else luxtts(rest, data[0] & 2);
  return 0;
}
