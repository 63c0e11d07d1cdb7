#include "sonveil/tts/common/testing/safetensors_writer.h"

#include <cstring>
#include <fstream>
#include <stdexcept>

#include "platform/coreml/data_type.h"

namespace sonveil::testing {
namespace {

template <typename T>
std::string rawBytes(const std::vector<T>& values) {
  std::string out(values.size() * sizeof(T), '\0');
  if (!values.empty()) std::memcpy(out.data(), values.data(), out.size());
  return out;
}

std::string shapeText(const std::vector<int64_t>& shape) {
  std::string out = "[";
  for (size_t i = 0; i < shape.size(); ++i) {
    if (i) out += ",";
    out += std::to_string(shape[i]);
  }
  return out + "]";
}

std::string lengthPrefix(uint64_t n) {
  std::string out(8, '\0');
  for (int i = 0; i < 8; ++i) out[static_cast<size_t>(i)] = static_cast<char>((n >> (8 * i)) & 0xFF);
  return out;
}

}  // namespace

SafeTensor SafeTensor::f32(std::string name, std::vector<int64_t> shape, const std::vector<float>& values) {
  return {std::move(name), "F32", std::move(shape), rawBytes(values)};
}

SafeTensor SafeTensor::f16(std::string name, std::vector<int64_t> shape, const std::vector<float>& values) {
  std::vector<uint16_t> halves(values.size());
  coreml::convertFloatToHalf(values.data(), halves.data(), values.size());
  return {std::move(name), "F16", std::move(shape), rawBytes(halves)};
}

SafeTensor SafeTensor::i32(std::string name, std::vector<int64_t> shape, const std::vector<int32_t>& values) {
  return {std::move(name), "I32", std::move(shape), rawBytes(values)};
}

std::string safetensorsBytes(const std::vector<SafeTensor>& tensors, const std::string& metadataJson) {
  std::string header = "{";
  if (!metadataJson.empty()) header += "\"__metadata__\":" + metadataJson;
  size_t end = 0;
  for (const auto& t : tensors) {
    if (header.size() > 1) header += ",";
    const size_t begin = end;
    end += t.bytes.size();
    header += "\"";
    header += t.name + "\":{\"dtype\":\"" + t.dtype + "\",\"shape\":" + shapeText(t.shape) +
              ",\"data_offsets\":[" + std::to_string(begin) + "," + std::to_string(end) + "]}";
  }
  header += "}";
  // Written once into its final place: the tables of the tests run to tens of megabytes.
  std::string out = lengthPrefix(header.size());
  out.reserve(8 + header.size() + end);
  out += header;
  for (const auto& t : tensors) out += t.bytes;
  return out;
}

std::string rawSafetensors(const std::string& header, const std::string& data) {
  return lengthPrefix(header.size()) + header + data;
}

void writeBinary(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace sonveil::testing
