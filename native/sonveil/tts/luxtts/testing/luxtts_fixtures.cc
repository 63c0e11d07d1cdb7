#include "sonveil/tts/luxtts/testing/luxtts_fixtures.h"

#include <zlib.h>

#include <fstream>
#include <stdexcept>

namespace sonveil::testing {
namespace {

void writeFile(const std::filesystem::path& file, std::string_view bytes) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

}  // namespace

std::string rawDeflate(std::string_view bytes) {
  z_stream z{};
  if (deflateInit2(&z, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) throw std::runtime_error("deflateInit2");
  std::string out(deflateBound(&z, static_cast<uLong>(bytes.size())), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  z.avail_in = static_cast<uInt>(bytes.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  const int rc = deflate(&z, Z_FINISH);
  out.resize(out.size() - z.avail_out);
  deflateEnd(&z);
  if (rc != Z_STREAM_END) throw std::runtime_error("deflate did not finish");
  return out;
}

void writeG2pResources(const std::filesystem::path& folder, std::string_view tsv, std::string_view auxJson) {
  writeFile(folder / "luxtts_en_us_lexicon.tsv.zz", rawDeflate(tsv));
  writeFile(folder / "luxtts_en_us_g2p_aux.json", auxJson);
}

LuxTtsG2p makeG2p(const std::filesystem::path& folder, std::string_view tsv, std::string_view auxJson) {
  writeG2pResources(folder, tsv, auxJson);
  return LuxTtsG2p(folder / "luxtts_en_us_lexicon.tsv.zz", folder / "luxtts_en_us_g2p_aux.json");
}

}  // namespace sonveil::testing
