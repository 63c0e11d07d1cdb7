#include "normwright/grammar/core/gzip.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace normwright::grammar {
namespace {

// 2024-01-01T00:00:00Z: any constant keeps archives reproducible.
constexpr uLong kModificationTime = 1704067200;
constexpr size_t kInputBuffer = 32 * 1024;

std::string zlibMessage(const z_stream& z, int rc) {
  if (z.msg != nullptr) return z.msg;
  return zError(rc);
}

}  // namespace

std::string gzipMember(std::string_view data, std::string_view name) {
  z_stream z{};
  // Level 6 keeps the header's extra-flags byte at 0 (levels 1 and 9 set it).
  if (deflateInit2(&z, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    throw GzipError("deflateInit2 failed");
  }
  std::string fileName(name);
  gz_header header{};
  header.time = kModificationTime;
  header.os = 3;
  header.name = reinterpret_cast<Bytef*>(fileName.data());
  deflateSetHeader(&z, &header);

  std::string out;
  out.resize(deflateBound(&z, static_cast<uLong>(data.size())) + fileName.size() + 64);
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  const int rc = deflate(&z, Z_FINISH);
  const size_t written = out.size() - z.avail_out;
  deflateEnd(&z);
  if (rc != Z_STREAM_END) throw GzipError("deflate did not finish");
  out.resize(written);
  return out;
}

std::string gunzip(std::string_view member) {
  z_stream z{};
  if (inflateInit2(&z, 15 + 16) != Z_OK) throw GzipError("inflateInit2 failed");
  std::string out;
  std::vector<unsigned char> input(kInputBuffer);
  std::vector<unsigned char> chunk(256 * 1024);
  size_t at = 0;
  int rc = Z_OK;
  while (rc != Z_STREAM_END) {
    if (z.avail_in == 0) {
      if (at == member.size()) {
        inflateEnd(&z);
        throw GzipError("unexpected end of compressed data");
      }
      const size_t n = std::min(kInputBuffer, member.size() - at);
      std::memcpy(input.data(), member.data() + at, n);
      at += n;
      z.next_in = input.data();
      z.avail_in = static_cast<uInt>(n);
    }
    z.next_out = chunk.data();
    z.avail_out = static_cast<uInt>(chunk.size());
    rc = inflate(&z, Z_NO_FLUSH);
    if (rc != Z_OK && rc != Z_STREAM_END) {
      const std::string message = zlibMessage(z, rc);
      inflateEnd(&z);
      throw GzipError(message);
    }
    out.append(reinterpret_cast<const char*>(chunk.data()), chunk.size() - z.avail_out);
  }
  inflateEnd(&z);
  return out;
}

}  // namespace normwright::grammar
