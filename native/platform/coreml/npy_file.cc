#include "platform/coreml/npy_file.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <fstream>
#include <limits>
#include <vector>

#include "platform/coreml/data_type.h"
#include "platform/coreml/ml_model_error.h"

namespace coreml {
namespace {

constexpr size_t kMaxHeaderBytes = 65536;

struct Header {
  DataType type = DataType::Float32;
  MLMultiArray::Shape shape;
  size_t dataOffset = 0;
  uint64_t dataBytes = 0;
};

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n')) s.remove_suffix(1);
  return s;
}

// The text after "'key':" in the header dictionary.
std::string_view headerValue(std::string_view header, const std::string& key, const std::string& name) {
  const std::string quoted = "'" + key + "'";
  const size_t at = header.find(quoted);
  if (at == std::string_view::npos) throw NpyError(name, "the header has no " + key);
  size_t colon = header.find(':', at + quoted.size());
  if (colon == std::string_view::npos) throw NpyError(name, "bad header");
  return trim(header.substr(colon + 1));
}

DataType parseType(std::string_view header, const std::string& name) {
  std::string_view v = headerValue(header, "descr", name);
  if (v.empty() || v.front() != '\'') throw NpyError(name, "bad descr");
  const size_t end = v.find('\'', 1);
  if (end == std::string_view::npos) throw NpyError(name, "bad descr");
  const std::string_view descr = v.substr(1, end - 1);
  if (descr == "<f4") return DataType::Float32;
  if (descr == "<f2") return DataType::Float16;
  if (descr == "<f8") return DataType::Float64;
  if (descr == "<i4") return DataType::Int32;
  throw NpyError(name, "unsupported dtype " + std::string(descr));
}

MLMultiArray::Shape parseShape(std::string_view header, const std::string& name) {
  std::string_view v = headerValue(header, "shape", name);
  if (v.empty() || v.front() != '(') throw NpyError(name, "bad shape");
  const size_t close = v.find(')');
  if (close == std::string_view::npos) throw NpyError(name, "bad shape");
  std::string_view list = v.substr(1, close - 1);
  MLMultiArray::Shape shape;
  while (!list.empty()) {
    const size_t comma = list.find(',');
    std::string_view piece = trim(list.substr(0, comma));
    list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
    if (piece.empty() && list.empty()) break;  // "(3,)"
    int64_t d = -1;
    auto [end, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), d);
    if (ec != std::errc() || end != piece.data() + piece.size() || d < 0 || piece.empty()) {
      throw NpyError(name, "bad dimension '" + std::string(piece) + "' in the shape");
    }
    shape.push_back(d);
  }
  return shape;
}

uint32_t little(const unsigned char* p, int bytes) {
  uint32_t v = 0;
  for (int k = bytes - 1; k >= 0; --k) v = (v << 8) | p[k];
  return v;
}

// Reads the header from the first bytes of the file; `fileSize` is the whole file's.
Header parseHeader(std::string_view prefix, uint64_t fileSize, const std::string& name) {
  const auto* b = reinterpret_cast<const unsigned char*>(prefix.data());
  if (prefix.size() < 10 || std::memcmp(b, "\x93NUMPY", 6) != 0) throw NpyError(name, "not a .npy file");
  const int major = b[6];
  size_t start;
  uint32_t length;
  if (major == 1) {
    start = 10;
    length = little(b + 8, 2);
  } else if (major == 2 || major == 3) {
    if (prefix.size() < 12) throw NpyError(name, "not a .npy file");
    start = 12;
    length = little(b + 8, 4);
  } else {
    throw NpyError(name, "unsupported .npy version " + std::to_string(major));
  }
  if (length > kMaxHeaderBytes) throw NpyError(name, "header too long");
  if (prefix.size() < start + length) throw NpyError(name, "the header is truncated");
  const std::string_view text = prefix.substr(start, length);

  Header h;
  h.type = parseType(text, name);
  if (trim(headerValue(text, "fortran_order", name)).substr(0, 5) != "False") {
    throw NpyError(name, "only C order is supported");
  }
  h.shape = parseShape(text, name);
  h.dataOffset = start + length;

  // Products and sizes are checked before anything is made of them.
  // The strides count an empty dimension as 1: they must fit as well as the element count.
  const uint64_t element = elementSize(h.type);
  const uint64_t largest = static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) / 8;
  uint64_t count = 1, span = 1;
  for (int64_t d : h.shape) {
    const auto u = static_cast<uint64_t>(d);
    if (span > largest / std::max<uint64_t>(u, 1)) throw NpyError(name, "the shape is too large");
    span *= std::max<uint64_t>(u, 1);
    count *= u;
  }
  h.dataBytes = count * element;
  const uint64_t available = fileSize - h.dataOffset;
  if (available < h.dataBytes) {
    throw NpyError(name, "is truncated: the shape needs " + std::to_string(h.dataBytes) + " bytes of data, " +
                             std::to_string(available) + " are there");
  }
  return h;
}

std::shared_ptr<MLMultiArray> emptyArray(const Header& h, const std::string& name) {
  try {
    return MLMultiArray::make(h.shape, h.type);
  } catch (const std::bad_alloc&) {
    throw NpyError(name, "not enough memory for " + std::to_string(h.dataBytes) + " bytes");
  } catch (const MLModelError& e) {
    throw NpyError(name, e.description());
  }
}

}  // namespace

std::shared_ptr<MLMultiArray> parseNpy(std::string_view bytes, const std::string& name) {
  const Header h = parseHeader(bytes.substr(0, 12 + kMaxHeaderBytes), bytes.size(), name);
  auto array = emptyArray(h, name);
  if (h.dataBytes) std::memcpy(array->dataPointer(), bytes.data() + h.dataOffset, h.dataBytes);
  return array;
}

std::shared_ptr<MLMultiArray> readNpy(const std::filesystem::path& path) {
  const std::string name = path.string();
  std::ifstream in(path, std::ios::binary);
  std::error_code ec;
  const uintmax_t size = std::filesystem::file_size(path, ec);
  if (!in || ec) throw NpyError(name, "cannot be opened");
  std::string prefix(static_cast<size_t>(std::min<uintmax_t>(size, 12 + kMaxHeaderBytes)), '\0');
  in.read(prefix.data(), static_cast<std::streamsize>(prefix.size()));
  if (in.gcount() != static_cast<std::streamsize>(prefix.size())) throw NpyError(name, "cannot be read");
  const Header h = parseHeader(prefix, size, name);
  auto array = emptyArray(h, name);
  in.seekg(static_cast<std::streamoff>(h.dataOffset));
  in.read(static_cast<char*>(array->dataPointer()), static_cast<std::streamsize>(h.dataBytes));
  if (static_cast<uint64_t>(in.gcount()) != h.dataBytes) throw NpyError(name, "is truncated");
  return array;
}

void writeNpy(const std::filesystem::path& path, const MLMultiArray& a) {
  const char* descr = a.dataType() == DataType::Float16   ? "<f2"
                      : a.dataType() == DataType::Float64 ? "<f8"
                      : a.dataType() == DataType::Int32   ? "<i4"
                                                          : "<f4";
  std::string dims;
  for (size_t k = 0; k < a.shape().size(); ++k) {
    dims += std::to_string(a.shape()[k]) + (a.shape().size() == 1 ? "," : k + 1 < a.shape().size() ? ", " : "");
  }
  std::string header = std::string("{'descr': '") + descr + "', 'fortran_order': False, 'shape': (" + dims + "), }";
  while ((10 + header.size() + 1) % 64 != 0) header += ' ';
  header += '\n';
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write("\x93NUMPY\x01\x00", 8);
  const uint16_t len = static_cast<uint16_t>(header.size());
  const char lenBytes[2] = {static_cast<char>(len & 0xFF), static_cast<char>(len >> 8)};
  out.write(lenBytes, 2);
  out << header;
  for (int64_t k = 0; k < a.count(); ++k) {
    const double v = a.value(k);
    switch (a.dataType()) {
      case DataType::Float16: {
        const uint16_t h = floatToHalf(static_cast<float>(v));
        out.write(reinterpret_cast<const char*>(&h), 2);
        break;
      }
      case DataType::Float32: {
        const float f = static_cast<float>(v);
        out.write(reinterpret_cast<const char*>(&f), 4);
        break;
      }
      case DataType::Float64: out.write(reinterpret_cast<const char*>(&v), 8); break;
      case DataType::Int32: {
        const int32_t i = static_cast<int32_t>(v);
        out.write(reinterpret_cast<const char*>(&i), 4);
        break;
      }
    }
  }
  if (!out) throw NpyError(path.string(), "cannot be written");
}

}  // namespace coreml
