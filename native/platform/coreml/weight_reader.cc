#include "platform/coreml/weight_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>

#include "platform/base/process_failure.h"
#include "platform/coreml/data_type.h"

namespace coreml::rt {
namespace {

[[noreturn]] void badWeights(const std::string& message) {
  throw MLModelError(MLModelError::Code::invalidModel, "Invalid weight file: " + message);
}

uint32_t u32(const uint8_t* b, uint64_t at) {
  uint32_t v;
  std::memcpy(&v, b + at, 4);
  return v;
}
uint64_t u64(const uint8_t* b, uint64_t at) {
  uint64_t v;
  std::memcpy(&v, b + at, 8);
  return v;
}

int blobCode(ScalarType t) {
  switch (t) {
    case ScalarType::Fp16: return 1;
    case ScalarType::Fp32: return 2;
    case ScalarType::UInt8: return 3;
    case ScalarType::Int8: return 4;
    case ScalarType::Bf16: return 5;
    case ScalarType::Int16: return 6;
    case ScalarType::UInt16: return 7;
    case ScalarType::Int4: return 8;
    case ScalarType::UInt1: return 9;
    case ScalarType::UInt2: return 10;
    case ScalarType::UInt4: return 11;
    case ScalarType::UInt3: return 12;
    case ScalarType::UInt6: return 13;
    case ScalarType::Int32: return 14;
    case ScalarType::UInt32: return 15;
    default: return -1;
  }
}

}  // namespace

const WeightReader::File& WeightReader::file(const std::string& path) {
  auto it = files_.find(path);
  if (it != files_.end()) return it->second;
  const std::string prefix = "@model_path/";
  if (path.compare(0, prefix.size(), prefix) != 0) badWeights("blob path must start with @model_path/: " + path);
  // A NUL byte would end the name the system sees early (at a folder, say).
  if (path.find('\0') != std::string::npos) badWeights("blob path holds a NUL byte");
  std::filesystem::path rel(path.substr(prefix.size()));
  // The path comes from the model file: keep it inside the model folder.
  for (const auto& part : rel) {
    if (part == ".." || part.is_absolute()) badWeights("blob path leaves the model folder: " + path);
  }
  if (rel.is_absolute() || rel.empty()) badWeights("bad blob path: " + path);
  std::ifstream in(folder_ / rel, std::ios::binary | std::ios::ate);
  if (!in) {
    platform::throwIfProcessShortage(errno, "cannot open " + rel.string());
    badWeights("cannot open " + rel.string());
  }
  // A folder opens too, and its end lies at 2^63 - 1.
  std::error_code ec;
  if (!std::filesystem::is_regular_file(folder_ / rel, ec)) badWeights(rel.string() + " is not a file");
  // One read of the whole file into storage nothing zero-fills first.
  const std::streamoff length = in.tellg();
  if (length < 0) badWeights("cannot read " + rel.string());
  File f;
  f.size = static_cast<uint64_t>(length);
  f.bytes = std::shared_ptr<uint8_t[]>(new uint8_t[std::max<uint64_t>(f.size, 1)]);
  in.seekg(0);
  if (!in.read(reinterpret_cast<char*>(f.bytes.get()), length)) badWeights("cannot read " + rel.string());
  if (f.size < 64) badWeights(rel.string() + " is truncated");
  if (u32(f.bytes.get(), 4) != 2) badWeights(rel.string() + " has unsupported version " + std::to_string(u32(f.bytes.get(), 4)));
  return files_.emplace(path, std::move(f)).first->second;
}

std::vector<WeightReader::FileBytes> WeightReader::filesRead() const {
  std::vector<FileBytes> out;
  for (const auto& [path, f] : files_) out.push_back({f.bytes, f.size});
  return out;
}

void WeightReader::check(const std::string& path, uint64_t offset, ScalarType dtype, const Shape& shape) {
  int64_t count;
  locate(path, offset, dtype, shape, &count);
}

const uint8_t* WeightReader::locate(const std::string& path, uint64_t offset, ScalarType dtype, const Shape& shape,
                                    int64_t* countOut, const File** in) {
  const File& f = file(path);
  if (in) *in = &f;
  const uint8_t* b = f.bytes.get();
  const uint64_t fileSize = f.size;
  if (offset < 64 || offset > fileSize || fileSize - offset < 64) badWeights("blob offset " + std::to_string(offset) + " is past the end");
  if (u32(b, offset) != 0xDEADBEEFu) badWeights("no blob record at offset " + std::to_string(offset));
  const int code = static_cast<int>(u32(b, offset + 4));
  if (code != blobCode(dtype))
    badWeights("blob at offset " + std::to_string(offset) + " has type code " + std::to_string(code) + ", expected " +
        mil::scalarTypeName(dtype));
  const uint64_t size = u64(b, offset + 8), dataOffset = u64(b, offset + 16);
  if (dataOffset > fileSize || size > fileSize - dataOffset) badWeights("blob data at offset " + std::to_string(offset) + " runs past the end");
  int64_t count = 1;
  for (int64_t d : shape) {
    if (d < 0) badWeights("blob shape has an open dimension");
    if (d != 0 && count > (int64_t{1} << 40) / d) badWeights("blob shape too large");
    count *= d;
  }
  const int bits = mil::bitWidth(dtype);
  const uint64_t needed = (static_cast<uint64_t>(count) * bits + 7) / 8;
  if (needed > size) badWeights("blob at offset " + std::to_string(offset) + " holds " + std::to_string(size) + " bytes, shape needs " + std::to_string(needed));
  *countOut = count;
  return b + dataOffset;
}

Tensor WeightReader::read(const std::string& path, uint64_t offset, ScalarType dtype, const Shape& shape) {
  int64_t count;
  const File* in = nullptr;
  const uint8_t* p = locate(path, offset, dtype, shape, &count, &in);
  // Float32 data (aligned, as blob files lay it out) is read where it lies in the file's bytes.
  if (dtype == ScalarType::Fp32 && reinterpret_cast<uintptr_t>(p) % alignof(float) == 0)
    return Tensor::floatsBorrowed(dtype, shape, reinterpret_cast<const float*>(p), in->bytes);
  const int bits = mil::bitWidth(dtype);
  // Float blobs are written whole below.
  Tensor t = mil::isFloatType(dtype) ? Tensor::floatsUnset(ScalarType::Fp32, shape) : Tensor::like(dtype, shape);
  t.dtype = dtype;
  const size_t n = static_cast<size_t>(count);
  switch (dtype) {
    case ScalarType::Fp16:
      for (size_t k = 0; k < n; ++k) {
        uint16_t h;
        std::memcpy(&h, p + 2 * k, 2);
        t.f[k] = halfToFloat(h);
      }
      break;
    case ScalarType::Fp32:
      if (n) std::memcpy(t.f.data(), p, n * 4);
      break;
    case ScalarType::Bf16:
      for (size_t k = 0; k < n; ++k) {
        uint16_t h;
        std::memcpy(&h, p + 2 * k, 2);
        uint32_t bitsv = static_cast<uint32_t>(h) << 16;
        std::memcpy(&t.f[k], &bitsv, 4);
      }
      break;
    case ScalarType::UInt8: for (size_t k = 0; k < n; ++k) t.i[k] = p[k]; break;
    case ScalarType::Int8: for (size_t k = 0; k < n; ++k) t.i[k] = static_cast<int8_t>(p[k]); break;
    case ScalarType::Int16:
    case ScalarType::UInt16:
      for (size_t k = 0; k < n; ++k) {
        uint16_t h;
        std::memcpy(&h, p + 2 * k, 2);
        t.i[k] = dtype == ScalarType::Int16 ? static_cast<int16_t>(h) : h;
      }
      break;
    case ScalarType::Int32:
    case ScalarType::UInt32:
      for (size_t k = 0; k < n; ++k) {
        uint32_t h;
        std::memcpy(&h, p + 4 * k, 4);
        t.i[k] = dtype == ScalarType::UInt32 ? static_cast<int32_t>(std::min<uint32_t>(h, 0x7FFFFFFFu)) : static_cast<int32_t>(h);
      }
      break;
    default: {  // sub-byte, LSB first
      for (size_t k = 0; k < n; ++k) {
        uint32_t v = 0;
        for (int bit = 0; bit < bits; ++bit) {
          const uint64_t pos = static_cast<uint64_t>(k) * bits + bit;
          v |= static_cast<uint32_t>((p[pos / 8] >> (pos % 8)) & 1u) << bit;
        }
        if (dtype == ScalarType::Int4 && (v & 8u)) t.i[k] = static_cast<int32_t>(v) - 16;
        else t.i[k] = static_cast<int32_t>(v);
      }
    }
  }
  return t;
}

}  // namespace coreml::rt
