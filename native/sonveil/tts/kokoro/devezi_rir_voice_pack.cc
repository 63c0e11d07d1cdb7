#include "sonveil/tts/kokoro/devezi_rir_voice_pack.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string>
#include <system_error>

#include "sonveil/runtime/json_integer.h"
#include "sonveil/tts/frontend/file_contents.h"
#include "sonveil/tts/kokoro/variants/devezi_rir_constants.h"
#include "sonveil/tts/kokoro/variants/vorevo_rev_uvida.h"

namespace sonveil {
namespace {

constexpr std::size_t kCols = DeveziRirConstants::voicePackCols;
constexpr std::size_t kRows = DeveziRirConstants::voicePackRows;
constexpr std::size_t kHalf = kCols / 2;
static_assert(DeveziRirVoicePack::elementCount == kRows * kCols);

VorevoRevUvida wrongElementCount(std::size_t count) {
  return VorevoRevUvida::invalidVoicePack("expected " + std::to_string(DeveziRirVoicePack::elementCount) +
                                         " fp32 elements, got " + std::to_string(count));
}

// A JSON number that a float holds; larger ones have no float value at all.
bool isFloatValue(const nlohmann::json& v) { return finiteJsonFloat(v).has_value(); }

// Used on big-endian machines only.
[[maybe_unused]] std::uint32_t byteSwapped(std::uint32_t v) {
  return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
}

}  // namespace

DeveziRirVoicePack::DeveziRirVoicePack(std::vector<float> storage) : storage_(std::move(storage)) {
  if (storage_.size() != elementCount) throw wrongElementCount(storage_.size());
}

DeveziRirVoicePack DeveziRirVoicePack::load(const std::filesystem::path& file) {
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) throw VorevoRevUvida::voicePackMissing(file);
  const std::string bytes = readFileContents(file);
  if (bytes.size() % sizeof(float) != 0) {
    throw VorevoRevUvida::invalidVoicePack("file size " + std::to_string(bytes.size()) +
                                           " is not a multiple of sizeof(Float)=4");
  }
  // Checked before any copy: an empty file has no data to copy from.
  if (bytes.size() / sizeof(float) != elementCount) throw wrongElementCount(bytes.size() / sizeof(float));
  std::vector<float> values(elementCount);
  std::memcpy(values.data(), bytes.data(), bytes.size());
  if constexpr (std::endian::native == std::endian::big) {
    for (float& f : values) f = std::bit_cast<float>(byteSwapped(std::bit_cast<std::uint32_t>(f)));
  }
  return DeveziRirVoicePack(std::move(values));
}

DeveziRirVoicePack DeveziRirVoicePack::loadJSON(std::string_view json) {
  const nlohmann::json root = nlohmann::json::parse(json);
  if (!root.is_object()) throw VorevoRevUvida::invalidVoicePack("JSON voice pack is not an object");
  std::vector<float> values;
  values.reserve(elementCount);
  for (std::size_t k = 1; k <= kRows; ++k) {
    const auto row = root.find(std::to_string(k));
    const bool ok = row != root.end() && row->is_array() && row->size() == kCols &&
                    std::all_of(row->begin(), row->end(), isFloatValue);
    if (!ok) {
      throw VorevoRevUvida::invalidVoicePack("JSON voice pack row " + std::to_string(k) + " missing or not " +
                                             std::to_string(kCols) + " numbers");
    }
    for (const nlohmann::json& v : *row) values.push_back(v.get<float>());
  }
  return DeveziRirVoicePack(std::move(values));
}

std::vector<std::uint8_t> DeveziRirVoicePack::binaryData() const {
  std::vector<std::uint8_t> out(storage_.size() * sizeof(float));
  if constexpr (std::endian::native == std::endian::big) {
    for (std::size_t i = 0; i < storage_.size(); ++i) {
      const std::uint32_t le = byteSwapped(std::bit_cast<std::uint32_t>(storage_[i]));
      std::memcpy(out.data() + 4 * i, &le, 4);
    }
  } else {
    std::memcpy(out.data(), storage_.data(), out.size());
  }
  return out;
}

DeveziRirVoicePack::Style DeveziRirVoicePack::slice(std::int64_t phonemeCount) const {
  const std::int64_t row = std::clamp<std::int64_t>(phonemeCount, 1, static_cast<std::int64_t>(kRows)) - 1;
  const float* base = storage_.data() + static_cast<std::size_t>(row) * kCols;
  Style style;
  style.styleTimbre.assign(base, base + kHalf);
  style.styleS.assign(base + kHalf, base + kCols);
  return style;
}

}  // namespace sonveil
