#include "sonveil/runtime/tts_types.h"

#include <algorithm>
#include <cctype>

#include "platform/base/paths.h"

namespace sonveil {
namespace {
struct PresetRow {
  TtsComputeUnitPreset preset;
  const char* raw;
  const char* cli;
  const char* alt1;
  const char* alt2;
  std::optional<TtsUniformUnits> units;
};
const PresetRow kRows[] = {
    {TtsComputeUnitPreset::defaultPreset, "default", "default", nullptr, nullptr, std::nullopt},
    {TtsComputeUnitPreset::allAne, "allAne", "all-ane", "ane", "neural-engine",
     TtsUniformUnits::cpuAndNeuralEngine},
    {TtsComputeUnitPreset::cpuAndGpu, "cpuAndGpu", "cpu-and-gpu", "cpuandgpu", "gpu",
     TtsUniformUnits::cpuAndGPU},
    {TtsComputeUnitPreset::cpuOnly, "cpuOnly", "cpu-only", "cpu", "cpuonly",
     TtsUniformUnits::cpuOnly},
    {TtsComputeUnitPreset::aneTailGpu, "aneTailGpu", "ane-tail-gpu", "anetailgpu", "m5",
     std::nullopt},
};
const PresetRow& rowOf(TtsComputeUnitPreset p) {
  return *std::find_if(std::begin(kRows), std::end(kRows),
                       [&](const PresetRow& r) { return r.preset == p; });
}
}  // namespace

const std::array<TtsComputeUnitPreset, 5>& TtsComputeUnitPresets::allCases() {
  static const std::array<TtsComputeUnitPreset, 5> cases = {
      TtsComputeUnitPreset::defaultPreset, TtsComputeUnitPreset::allAne,
      TtsComputeUnitPreset::cpuAndGpu, TtsComputeUnitPreset::cpuOnly,
      TtsComputeUnitPreset::aneTailGpu};
  return cases;
}

std::optional<TtsComputeUnitPreset> TtsComputeUnitPresets::fromRawValue(std::string_view raw) {
  for (const auto& r : kRows)
    if (raw == r.raw) return r.preset;
  return std::nullopt;
}

std::optional<TtsComputeUnitPreset> TtsComputeUnitPresets::fromCliValue(std::string_view value) {
  std::string lower(value);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const auto& r : kRows)
    if (lower == r.cli || (r.alt1 && lower == r.alt1) || (r.alt2 && lower == r.alt2))
      return r.preset;
  return std::nullopt;
}

std::string TtsComputeUnitPresets::rawValue(TtsComputeUnitPreset p) { return rowOf(p).raw; }
std::string TtsComputeUnitPresets::cliValue(TtsComputeUnitPreset p) { return rowOf(p).cli; }
std::optional<TtsUniformUnits> TtsComputeUnitPresets::uniformUnits(TtsComputeUnitPreset p) {
  return rowOf(p).units;
}

std::filesystem::path TtsCacheDirectory::ensure() {
  auto dir = platform::cacheDirectory() / "sonveil";
  std::error_code ec;
  if (!std::filesystem::exists(std::filesystem::symlink_status(dir, ec)))
    std::filesystem::create_directories(dir);
  return dir;
}

}  // namespace sonveil
