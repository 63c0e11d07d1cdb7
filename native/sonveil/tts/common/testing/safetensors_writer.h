#pragma once

// Writes safetensors files for tests: well-formed ones from tensors, or raw bytes around a
// hand-written header for malformed cases.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace sonveil::testing {

struct SafeTensor {
  std::string name;
  std::string dtype;
  std::vector<int64_t> shape;
  std::string bytes;

  static SafeTensor f32(std::string name, std::vector<int64_t> shape, const std::vector<float>& values);
  static SafeTensor f16(std::string name, std::vector<int64_t> shape, const std::vector<float>& values);
  static SafeTensor i32(std::string name, std::vector<int64_t> shape, const std::vector<int32_t>& values);
};

// Header (with "__metadata__" when given) and data in tensor order.
std::string safetensorsBytes(const std::vector<SafeTensor>& tensors, const std::string& metadataJson = "");
// An 8-byte little-endian length of `header`, the header, then `data`.
std::string rawSafetensors(const std::string& header, const std::string& data);
void writeBinary(const std::filesystem::path& path, const std::string& bytes);

}  // namespace sonveil::testing
