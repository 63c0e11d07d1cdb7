#pragma once

// Reads constants from "blob storage v2" weight files (internal to the runtime).

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/coreml/tensor.h"

namespace coreml::rt {

class WeightReader {
 public:
  explicit WeightReader(std::filesystem::path folder) : folder_(std::move(folder)) {}

  // Decodes the blob at `offset` (its metadata record) of `path` ("@model_path/...") as a
  // tensor of `dtype` and `shape`. Every size and offset is checked against the file.
  Tensor read(const std::string& path, uint64_t offset, ScalarType dtype, const Shape& shape);
  // The same checks as read() without decoding.
  void check(const std::string& path, uint64_t offset, ScalarType dtype, const Shape& shape);

  // The files read: their bytes, alive while a tensor borrows them, and their sizes.
  struct FileBytes {
    std::weak_ptr<const void> bytes;
    uint64_t size = 0;
  };
  std::vector<FileBytes> filesRead() const;

 private:
  // A weight file read whole, once: float blobs are read where they lie in it.
  struct File {
    std::shared_ptr<uint8_t[]> bytes;
    uint64_t size = 0;
  };
  const File& file(const std::string& path);
  // Validates the blob and returns its data.
  const uint8_t* locate(const std::string& path, uint64_t offset, ScalarType dtype, const Shape& shape, int64_t* count,
                        const File** in = nullptr);

  std::filesystem::path folder_;
  std::map<std::string, File> files_;
};

}  // namespace coreml::rt
