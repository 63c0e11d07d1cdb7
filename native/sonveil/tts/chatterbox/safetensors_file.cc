#include "sonveil/tts/chatterbox/safetensors_file.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstring>

#include "platform/coreml/data_type.h"
#include "sonveil/tts/chatterbox/chatterbox_error.h"
#include "sonveil/runtime/json_integer.h"
#include "sonveil/tts/frontend/file_contents.h"

namespace sonveil {
namespace {

using Json = nlohmann::json;

std::string lastComponent(const std::filesystem::path& url) { return url.filename().string(); }

}  // namespace

SafetensorsFile::SafetensorsFile(const std::filesystem::path& url)
    : file_(lastComponent(url)), data_(readFileContents(url)) {
  if (data_.size() < 8) throw ChatterboxError::malformedAsset(file_ + ": truncated header");
  uint64_t raw = 0;
  for (int i = 7; i >= 0; --i) raw = (raw << 8) | static_cast<uint8_t>(data_[static_cast<size_t>(i)]);
  const auto headerLength = static_cast<int64_t>(raw);
  const auto fileSize = static_cast<int64_t>(data_.size());
  if (headerLength < 0 || headerLength > fileSize - 8) {
    throw ChatterboxError::malformedAsset(file_ + ": bad JSON header");
  }
  // A syntax error passes on as the JSON library's own error.
  Json header = Json::parse(data_.begin() + 8, data_.begin() + 8 + headerLength);
  if (!header.is_object()) throw ChatterboxError::malformedAsset(file_ + ": bad JSON header");
  dataStart_ = 8 + headerLength;
  const int64_t dataSize = fileSize - dataStart_;

  for (const auto& item : header.items()) {
    const std::string& name = item.key();
    const auto& value = item.value();
    if (name == "__metadata__") continue;
    auto bad = [&] { return ChatterboxError::malformedAsset(file_ + ": entry " + name); };
    if (!value.is_object()) throw bad();
    auto dtype = value.find("dtype");
    auto shape = value.find("shape");
    auto offsets = value.find("data_offsets");
    if (dtype == value.end() || !dtype->is_string()) throw bad();
    if (shape == value.end() || !shape->is_array()) throw bad();
    if (offsets == value.end() || !offsets->is_array() || offsets->size() != 2) throw bad();
    Entry entry;
    entry.dtype = dtype->get<std::string>();
    for (const auto& d : *shape) {
      auto dim = exactJsonInteger(d);
      if (!dim || *dim < 0) throw bad();
      entry.shape.push_back(*dim);
    }
    auto begin = exactJsonInteger((*offsets)[0]);
    auto end = exactJsonInteger((*offsets)[1]);
    if (!begin || !end || *begin < 0 || *begin > *end || *end > dataSize) throw bad();
    entry.begin = *begin;
    entry.end = *end;
    entries_.emplace(name, std::move(entry));
  }
}

const SafetensorsFile::Entry& SafetensorsFile::entry(const std::string& name) const {
  auto it = entries_.find(name);
  if (it == entries_.end()) throw ChatterboxError::malformedAsset("missing tensor '" + name + "'");
  return it->second;
}

std::vector<float> SafetensorsFile::floatValues(const std::string& name) const {
  const Entry& e = entry(name);
  const int64_t bytes = e.end - e.begin;
  const int64_t width = e.dtype == "F32" ? 4 : 2;
  if (bytes % width != 0) {
    throw ChatterboxError::malformedAsset("tensor '" + name + "': " + std::to_string(bytes) + " bytes not " +
                                          std::to_string(width) + "-aligned");
  }
  const char* source = data_.data() + dataStart_ + e.begin;
  const auto count = static_cast<size_t>(bytes / width);
  std::vector<float> out(count);
  if (e.dtype == "F32") {
    if (count) std::memcpy(out.data(), source, static_cast<size_t>(bytes));
  } else if (e.dtype == "F16") {
    // Through a small aligned block: the tables run to tens of megabytes.
    uint16_t halves[4096];
    for (size_t done = 0; done < count;) {
      const size_t n = std::min<size_t>(count - done, 4096);
      std::memcpy(halves, source + done * 2, n * 2);
      coreml::convertHalfToFloat(halves, out.data() + done, n);
      done += n;
    }
  } else {
    throw ChatterboxError::malformedAsset("tensor '" + name + "': unsupported dtype " + e.dtype);
  }
  return out;
}

std::vector<int32_t> SafetensorsFile::int32Values(const std::string& name) const {
  const Entry& e = entry(name);
  if (e.dtype != "I32") {
    throw ChatterboxError::malformedAsset("tensor '" + name + "': expected I32, got " + e.dtype);
  }
  const int64_t bytes = e.end - e.begin;
  if (bytes % 4 != 0) {
    throw ChatterboxError::malformedAsset("tensor '" + name + "': " + std::to_string(bytes) + " bytes not 4-aligned");
  }
  std::vector<int32_t> out(static_cast<size_t>(bytes / 4));
  if (!out.empty()) std::memcpy(out.data(), data_.data() + dataStart_ + e.begin, static_cast<size_t>(bytes));
  return out;
}

ChatterboxTables::Table SafetensorsFile::table(const std::string& name) const {
  const Entry& e = entry(name);
  size_t first = 0;
  while (first < e.shape.size() && e.shape[first] == 1) ++first;
  ChatterboxTables::Table t;
  t.cols = first < e.shape.size() ? e.shape.back() : 1;
  t.rows = 1;
  for (size_t i = first; i + 1 < e.shape.size(); ++i) {
    if (__builtin_mul_overflow(t.rows, e.shape[i], &t.rows)) {
      throw ChatterboxError::malformedAsset("tensor '" + name + "': shape overflow");
    }
  }
  int64_t total = 0;
  if (__builtin_mul_overflow(t.rows, t.cols, &total)) {
    throw ChatterboxError::malformedAsset("tensor '" + name + "': shape overflow");
  }
  t.values = floatValues(name);
  if (static_cast<int64_t>(t.values.size()) != total) {
    throw ChatterboxError::malformedAsset("tensor '" + name + "' shape/data mismatch");
  }
  return t;
}

}  // namespace sonveil
