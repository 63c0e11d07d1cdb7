#include "sonveil/runtime/system_info.h"

#include <sys/utsname.h>
#include <unicode/ubrk.h>
#include <unicode/unorm2.h>
#include <unicode/ustring.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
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

// ICU's C interface only: the recorder opens ICU on its first call (its C functions can be
// forwarded, its C++ classes cannot), and no recording calls this.
struct BreakIteratorClose {
  void operator()(UBreakIterator* it) const { ubrk_close(it); }
};

// Invalid UTF-8 becomes U+FFFD, one per maximal invalid sequence.
std::u16string utf16FromUtf8(const std::string& text, UErrorCode& status) {
  // Never more UTF-16 units than UTF-8 bytes.
  std::u16string out(text.size(), u'\0');
  int32_t length = 0;
  u_strFromUTF8WithSub(out.data(), static_cast<int32_t>(out.size()), &length, text.data(),
                       static_cast<int32_t>(text.size()), 0xFFFD, nullptr, &status);
  out.resize(U_SUCCESS(status) ? static_cast<size_t>(length) : 0);
  return out;
}

std::string utf8FromUtf16(const char16_t* text, int32_t length) {
  // At most three UTF-8 bytes per UTF-16 unit.
  std::string out(static_cast<size_t>(length) * 3, '\0');
  int32_t written = 0;
  UErrorCode status = U_ZERO_ERROR;
  u_strToUTF8WithSub(out.data(), static_cast<int32_t>(out.size()), &written, text, length, 0xFFFD, nullptr, &status);
  out.resize(U_SUCCESS(status) ? static_cast<size_t>(written) : 0);
  return out;
}

// The cluster in NFC, or nothing when normalizing fails.
std::optional<std::u16string> composedCluster(const UNormalizer2* nfc, const char16_t* text, int32_t length) {
  std::u16string out(static_cast<size_t>(length), u'\0');
  UErrorCode status = U_ZERO_ERROR;
  int32_t written = unorm2_normalize(nfc, text, length, out.data(), static_cast<int32_t>(out.size()), &status);
  if (status == U_BUFFER_OVERFLOW_ERROR) {
    out.resize(static_cast<size_t>(written));
    status = U_ZERO_ERROR;
    written = unorm2_normalize(nfc, text, length, out.data(), static_cast<int32_t>(out.size()), &status);
  }
  if (U_FAILURE(status)) return std::nullopt;
  out.resize(static_cast<size_t>(written));
  return out;
}

std::vector<std::string> characterPerByte(const std::string& text) {
  std::vector<std::string> out;
  for (char c : text) out.emplace_back(1, c);
  return out;
}

std::vector<std::string> graphemes(const std::string& text) {
  // ASCII but CR (which joins a following LF) is one composed character per byte.
  if (std::none_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80 || c == '\r'; }))
    return characterPerByte(text);
  UErrorCode status = U_ZERO_ERROR;
  const std::u16string u = utf16FromUtf8(text, status);
  const UNormalizer2* nfc = unorm2_getNFCInstance(&status);
  // Making an iterator costs far more than splitting a word, and edit distances are taken word by
  // word by the thousand: one iterator per thread, given each text in turn.
  thread_local std::unique_ptr<UBreakIterator, BreakIteratorClose> iterator;
  if (U_SUCCESS(status) && !iterator) {
    iterator.reset(ubrk_open(UBRK_CHARACTER, "", nullptr, 0, &status));  // "": the root locale
    if (U_FAILURE(status)) iterator.reset();
  }
  if (U_SUCCESS(status) && iterator) ubrk_setText(iterator.get(), u.data(), static_cast<int32_t>(u.size()), &status);
  if (U_FAILURE(status) || !iterator) return characterPerByte(text);
  std::vector<std::string> out;
  UBreakIterator* it = iterator.get();
  for (int32_t start = ubrk_first(it), end = ubrk_next(it); end != UBRK_DONE; start = end, end = ubrk_next(it)) {
    const char16_t* cluster = u.data() + start;
    const std::optional<std::u16string> normalized = composedCluster(nfc, cluster, end - start);
    out.push_back(normalized ? utf8FromUtf16(normalized->data(), static_cast<int32_t>(normalized->size()))
                             : utf8FromUtf16(cluster, end - start));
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
