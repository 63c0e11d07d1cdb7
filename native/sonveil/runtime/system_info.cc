#include "sonveil/runtime/system_info.h"

#include <sys/utsname.h>
#include <unicode/brkiter.h>
#include <unicode/normalizer2.h>
#include <unicode/unistr.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <mutex>
#include <vector>

namespace sonveil {
namespace {

std::optional<uint64_t> statusField(const char* name) {
  std::ifstream in("/proc/self/status");
  std::string line;
  const std::string prefix = std::string(name) + ":";
  while (std::getline(in, line)) {
    if (line.rfind(prefix, 0) == 0) {
      unsigned long long kb = 0;
      if (std::sscanf(line.c_str() + prefix.size(), "%llu", &kb) == 1) return kb * 1024ULL;
      return std::nullopt;
    }
  }
  return std::nullopt;
}

std::string trim(const std::string& s) {
  auto b = s.find_first_not_of(" \t\"");
  auto e = s.find_last_not_of(" \t\"");
  return b == std::string::npos ? "" : s.substr(b, e - b + 1);
}

std::vector<std::string> graphemes(const std::string& text) {
  std::vector<std::string> out;
  // ASCII but CR (which joins a following LF) is one composed character per byte.
  if (std::none_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80 || c == '\r'; })) {
    for (char c : text) out.emplace_back(1, c);
    return out;
  }
  UErrorCode status = U_ZERO_ERROR;
  icu::UnicodeString u = icu::UnicodeString::fromUTF8(text);
  const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
  // Making an iterator costs far more than splitting a word, and edit distances are taken word by
  // word by the thousand: one iterator per thread, given each text in turn.
  thread_local std::unique_ptr<icu::BreakIterator> iterator;
  if (U_SUCCESS(status) && !iterator) {
    iterator.reset(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status)) iterator.reset();
  }
  if (U_FAILURE(status) || !iterator) {
    for (char c : text) out.emplace_back(1, c);
    return out;
  }
  icu::BreakIterator* it = iterator.get();
  it->setText(u);
  for (int32_t start = it->first(), end = it->next(); end != icu::BreakIterator::DONE;
       start = end, end = it->next()) {
    icu::UnicodeString cluster = u.tempSubStringBetween(start, end);
    UErrorCode ns = U_ZERO_ERROR;
    icu::UnicodeString normalized = nfc->normalize(cluster, ns);
    std::string utf8;
    (U_SUCCESS(ns) ? normalized : cluster).toUTF8String(utf8);
    out.push_back(std::move(utf8));
  }
  return out;
}

}  // namespace

std::string SystemInfo::chipName(const std::filesystem::path& cpuinfo) {
  std::ifstream in(cpuinfo);
  std::string line, hardware;
  while (std::getline(in, line)) {
    auto colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::string key = trim(line.substr(0, colon));
    std::string value = trim(line.substr(colon + 1));
    if (key == "model name" && !value.empty()) return value;
    if ((key == "Hardware" || key == "Model") && hardware.empty()) hardware = value;
  }
  return hardware.empty() ? "UnknownChip" : hardware;
}

std::string SystemInfo::osVersion(const std::filesystem::path& osRelease) {
  std::ifstream in(osRelease);
  std::string line, pretty;
  while (std::getline(in, line))
    if (line.rfind("PRETTY_NAME=", 0) == 0) pretty = trim(line.substr(12));
  utsname u{};
  std::string kernel = uname(&u) == 0 ? u.release : "unknown";
  return (pretty.empty() ? std::string("Unknown") : pretty) + " (kernel " + kernel + ")";
}

std::string SystemInfo::formatMemory(uint64_t bytes) {
  static const char* units[] = {"bytes", "KB", "MB", "GB", "TB", "PB"};
  double value = static_cast<double>(bytes);
  int unit = 0;
  while (value >= 1024.0 && unit < 5) {
    value /= 1024.0;
    ++unit;
  }
  char buf[32];
  if (unit == 0 || value >= 100 || value == static_cast<double>(static_cast<uint64_t>(value)))
    std::snprintf(buf, sizeof buf, "%.0f %s", value, units[unit]);
  else
    std::snprintf(buf, sizeof buf, "%.1f %s", value, units[unit]);
  return buf;
}

std::string SystemInfo::summary() {
  utsname u{};
  std::string arch = uname(&u) == 0 ? u.machine : "unknown";
  long online = sysconf(_SC_NPROCESSORS_ONLN);
  long configured = sysconf(_SC_NPROCESSORS_CONF);
  uint64_t memory =
      static_cast<uint64_t>(sysconf(_SC_PHYS_PAGES)) * static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
  return "Linux " + osVersion() + ", arch=" + arch + ", chip=" + chipName() +
         ", cores=" + std::to_string(online) + "/" + std::to_string(configured) +
         ", mem=" + formatMemory(memory) + ", rosetta=false";
}

std::optional<uint64_t> SystemInfo::currentResidentMemoryBytes() { return statusField("VmRSS"); }
std::optional<uint64_t> SystemInfo::peakResidentMemoryBytes() { return statusField("VmHWM"); }

void SystemInfo::logOnce(const AppLogger& logger) {
  static std::mutex mutex;
  static bool didLog = false;
  std::lock_guard lock(mutex);
  if (didLog) return;
  didLog = true;
  logger.info("Host environment: " + summary());
}

size_t StringUtils::levenshteinDistance(const std::string& a, const std::string& b) {
  return levenshteinDistance(graphemes(a), graphemes(b));
}

}  // namespace sonveil
