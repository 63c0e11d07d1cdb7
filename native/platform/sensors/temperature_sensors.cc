#include "platform/sensors/temperature_sensors.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>

namespace platform::sensors {
namespace {

namespace fs = std::filesystem;

std::optional<std::string> readLine(const fs::path& path) {
  std::ifstream in(path);
  std::string line;
  if (!in || !std::getline(in, line)) return std::nullopt;
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
  return line;
}

std::optional<double> readMillidegrees(const fs::path& path) {
  auto line = readLine(path);
  if (!line) return std::nullopt;
  long long value = 0;
  auto [ptr, err] = std::from_chars(line->data(), line->data() + line->size(), value);
  if (err != std::errc() || ptr != line->data() + line->size()) return std::nullopt;
  return static_cast<double>(value) / 1000.0;
}

std::vector<fs::path> sortedEntries(const fs::path& dir) {
  std::vector<fs::path> result;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) result.push_back(it->path());
  std::sort(result.begin(), result.end());
  return result;
}

std::optional<SensorKind> hwmonKind(const std::string& label) {
  if (label == "Tdie" || label == "Tctl" || label.starts_with("Package id")) return SensorKind::die;
  if (label.starts_with("Core ") || label.starts_with("Tccd")) return SensorKind::otherProcessor;
  return std::nullopt;
}

std::optional<SensorKind> zoneKind(const std::string& type) {
  if (type == "x86_pkg_temp") return SensorKind::die;
  std::string lower = type;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  if (lower.find("cpu") != std::string::npos || lower.find("soc") != std::string::npos) {
    return SensorKind::otherProcessor;
  }
  return std::nullopt;
}

}  // namespace

TemperatureSensors::TemperatureSensors(std::filesystem::path sysfsRoot) : root_(std::move(sysfsRoot)) {}

std::filesystem::path TemperatureSensors::defaultRoot() {
  if (const char* root = std::getenv("ORVIK_SYSFS_ROOT"); root && *root) return root;
  return "/sys";
}

std::vector<TemperatureReading> TemperatureSensors::readings() const {
  auto result = hwmonReadings();
  auto zones = thermalZoneReadings();
  result.insert(result.end(), zones.begin(), zones.end());
  return result;
}

std::vector<TemperatureReading> TemperatureSensors::hwmonReadings() const {
  std::vector<TemperatureReading> result;
  for (const auto& chip : sortedEntries(root_ / "class" / "hwmon")) {
    const std::string chipName = readLine(chip / "name").value_or("");
    // A chip that shows Tdie beside Tctl adds an offset to Tctl (up to 27 degrees on some
    // processors); the die is then Tdie, and Tctl only stands in for a Tdie without a value.
    bool hasTdie = false;
    for (const auto& entry : sortedEntries(chip)) {
      const std::string file = entry.filename().string();
      if (file.starts_with("temp") && file.ends_with("_label") && readLine(entry) == "Tdie") hasTdie = true;
    }
    for (const auto& entry : sortedEntries(chip)) {
      const std::string file = entry.filename().string();
      if (!file.starts_with("temp") || !file.ends_with("_input")) continue;
      const std::string stem = file.substr(0, file.size() - 6);
      auto label = readLine(chip / (stem + "_label"));
      // Older AMD drivers expose their one control temperature without a label.
      if (!label && chipName == "k10temp" && stem == "temp1") label = "Tctl";
      if (!label) continue;
      auto kind = hwmonKind(*label);
      if (!kind) continue;
      if (hasTdie && *label == "Tctl") kind = SensorKind::offsetDie;
      auto value = readMillidegrees(entry);
      if (!value) continue;
      result.push_back({*label, *kind, SensorSource::hwmon, *value});
    }
  }
  return result;
}

std::vector<TemperatureReading> TemperatureSensors::thermalZoneReadings() const {
  std::vector<TemperatureReading> result;
  for (const auto& zone : sortedEntries(root_ / "class" / "thermal")) {
    if (!zone.filename().string().starts_with("thermal_zone")) continue;
    auto type = readLine(zone / "type");
    if (!type) continue;
    auto kind = zoneKind(*type);
    if (!kind) continue;
    auto value = readMillidegrees(zone / "temp");
    if (!value) continue;
    result.push_back({*type, *kind, SensorSource::thermalZone, *value});
  }
  return result;
}

double processorTemperature(const std::vector<TemperatureReading>& readings) {
  struct Tier {
    SensorKind kind;
    SensorSource source;
  };
  constexpr Tier kTiers[] = {
      {SensorKind::die, SensorSource::hwmon},
      {SensorKind::offsetDie, SensorSource::hwmon},
      {SensorKind::die, SensorSource::thermalZone},
      {SensorKind::otherProcessor, SensorSource::hwmon},
      {SensorKind::otherProcessor, SensorSource::thermalZone},
  };
  for (const Tier& tier : kTiers) {
    double hottest = -1;
    for (const auto& reading : readings) {
      if (reading.kind != tier.kind || reading.source != tier.source) continue;
      // A value this far out is a broken or unwired sensor, not the processor.
      if (!(reading.celsius > 5 && reading.celsius < 150)) continue;
      hottest = std::max(hottest, reading.celsius);
    }
    if (hottest > 0) return hottest;
  }
  return -1;
}

}  // namespace platform::sensors
