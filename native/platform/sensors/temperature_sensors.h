#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace platform::sensors {

enum class SensorKind {
  die,             // the processor die as a whole: Tdie, Tctl, Package id N, x86_pkg_temp
  otherProcessor,  // parts of the processor: Core N, Tccd N, cpu and soc thermal zones
};

struct TemperatureReading {
  std::string name;
  SensorKind kind = SensorKind::otherProcessor;
  double celsius = 0;
};

// Processor temperatures from sysfs: hwmon sensors first; thermal zones only when no hwmon
// sensor of the processor exists.
class TemperatureSensors {
 public:
  explicit TemperatureSensors(std::filesystem::path sysfsRoot = "/sys");

  // $ORVIK_SYSFS_ROOT, else /sys.
  static std::filesystem::path defaultRoot();

  std::vector<TemperatureReading> readings() const;

 private:
  std::vector<TemperatureReading> hwmonReadings() const;
  std::vector<TemperatureReading> thermalZoneReadings() const;

  std::filesystem::path root_;
};

// The processor temperature: the hottest die sensor above 0, else the hottest other
// processor sensor; readings outside (5, 150) are ignored. 0 or less means none.
double processorTemperature(const std::vector<TemperatureReading>& readings);

}  // namespace platform::sensors
