#include "whisper/thread_budget.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <fstream>
#include <string>
#include <system_error>
#include <thread>

namespace pelk {

namespace {

constexpr int kReadings = 3;
constexpr auto kReadingGap = std::chrono::microseconds(100);

}  // namespace

int ThreadBudget::withinQuota(int threads, std::optional<double> quotaProcessors) {
  if (!quotaProcessors) return threads;
  const int whole = static_cast<int>(std::min(std::floor(*quotaProcessors), 1024.0));
  return std::max(1, std::min(threads, whole));
}

int ThreadBudget::threadsFor(int ceiling, unsigned processors, unsigned othersRunnable) {
  const long idle = static_cast<long>(processors) - static_cast<long>(othersRunnable);
  return static_cast<int>(std::clamp<long>(idle, 1, std::max(ceiling, 1)));
}

int ThreadBudget::forRequest() const {
  const auto others = othersRunnable();
  return others ? threadsFor(ceiling_, processors_, *others) : std::max(ceiling_, 1);
}

std::optional<unsigned> ThreadBudget::othersRunnable() const {
  std::array<unsigned, kReadings> readings{};
  for (int i = 0; i < kReadings; ++i) {
    if (i > 0) std::this_thread::sleep_for(kReadingGap);
    const auto system = systemRunnable();
    if (!system) return std::nullopt;
    const unsigned own = ownRunnable();
    readings[i] = *system > own ? *system - own : 0;
  }
  std::nth_element(readings.begin(), readings.begin() + kReadings / 2, readings.end());
  return readings[kReadings / 2];
}

// The fourth field of loadavg, "running/total": the run queue at this moment.
std::optional<unsigned> ThreadBudget::systemRunnable() const {
  std::ifstream in(procRoot_ / "loadavg");
  double one, five, fifteen;
  unsigned running = 0;
  char slash = 0;
  if (!(in >> one >> five >> fifteen >> running >> slash) || slash != '/') return std::nullopt;
  return running;
}

unsigned ThreadBudget::ownRunnable() const {
  unsigned count = 0;
  std::error_code error;
  for (std::filesystem::directory_iterator it(procRoot_ / "self" / "task", error), end;
       !error && it != end; it.increment(error)) {
    std::ifstream in(it->path() / "stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The state follows the command name, which may itself hold ')' and spaces.
    const auto close = stat.rfind(')');
    if (close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'R') ++count;
  }
  return count;
}

}  // namespace pelk
