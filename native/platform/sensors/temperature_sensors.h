#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace platform::sensors {

enum class SensorKind {
  die,             // the processor die as a whole: Tdie, Tctl, Package id N, x86_pkg_temp
  offsetDie,       // Tctl beside a Tdie: the die plus an offset (up to 27 degrees on some chips)
  otherProcessor,  // parts of the processor: Core N, Tccd N, cpu and soc thermal zones
};

enum class SensorSource { hwmon, thermalZone };

struct TemperatureReading {
  std::string name;
  SensorKind kind = SensorKind::otherProcessor;
  SensorSource source = SensorSource::hwmon;
  double celsius = 0;
};

// Processor temperatures from sysfs: hwmon sensors, then thermal zones.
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

// The processor temperature: readings outside (5, 150) are skipped, then the hottest of the
// first of these that has one: die sensors of hwmon, a Tctl that carries an offset, die thermal
// zones, other processor sensors of hwmon, other processor thermal zones. A sensor that both
// hwmon and a thermal zone show is thus read from hwmon. 0 or less means none.
double processorTemperature(const std::vector<TemperatureReading>& readings);

}  // namespace platform::sensors
