#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "sonveil/tts/chatterbox/chatterbox_tables.h"

namespace sonveil {

// A safetensors file read whole into memory: an 8-byte little-endian header length, a JSON
// header mapping tensor names to dtype, shape and byte offsets, then the tensor bytes.
// Reader faults are ChatterboxError::malformedAsset; read failures and JSON syntax errors
// pass on as they come. Immutable after opening, so concurrent reads need no lock.
class SafetensorsFile {
 public:
  struct Entry {
    std::string dtype;           // as written; checked only when the tensor is read
    std::vector<int64_t> shape;  // each dimension >= 0
    int64_t begin = 0;           // byte range [begin, end) relative to dataStart()
    int64_t end = 0;
  };

  explicit SafetensorsFile(const std::filesystem::path& url);

  const std::string& data() const { return data_; }
  const std::map<std::string, Entry>& entries() const { return entries_; }
  int64_t dataStart() const { return dataStart_; }

  const Entry& entry(const std::string& name) const;
  // "F32" copied, "F16" widened; any other dtype fails.
  std::vector<float> floatValues(const std::string& name) const;
  // "I32" only.
  std::vector<int32_t> int32Values(const std::string& name) const;
  // Leading dimensions of 1 dropped; the last one is the width.
  ChatterboxTables::Table table(const std::string& name) const;

 private:
  std::string file_;  // last path component, for messages
  std::string data_;
  std::map<std::string, Entry> entries_;
  int64_t dataStart_ = 0;
};

}  // namespace sonveil
