#include "meet/event_writer.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/base/number_format.h"

namespace orvik::meet {
namespace {

std::atomic<int> g_event_fd{1};

// Length of the UTF-8 sequence starting at s[i], or 0 when it is not well formed.
size_t utf8Length(const std::string& s, size_t i) {
  auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char c = byte(i);
  if (c < 0x80) return 1;
  size_t n;
  uint32_t cp;
  if ((c & 0xE0) == 0xC0) {
    n = 2;
    cp = c & 0x1F;
  } else if ((c & 0xF0) == 0xE0) {
    n = 3;
    cp = c & 0x0F;
  } else if ((c & 0xF8) == 0xF0) {
    n = 4;
    cp = c & 0x07;
  } else {
    return 0;
  }
  if (i + n > s.size()) return 0;
  for (size_t k = 1; k < n; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (byte(i + k) & 0x3F);
  }
  // Overlong forms, surrogates and values past U+10FFFF cannot be encoded.
  if ((n == 2 && cp < 0x80) || (n == 3 && cp < 0x800) || (n == 4 && cp < 0x10000)) return 0;
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return n;
}

void appendString(std::string& out, const std::string& s) {
  std::string body;
  body.reserve(s.size() + 2);
  for (size_t i = 0; i < s.size();) {
    size_t n = utf8Length(s, i);
    if (n == 0) {
      out += "\"\"";
      return;
    }
    if (n > 1) {
      body.append(s, i, n);
      i += n;
      continue;
    }
    char c = s[i++];
    switch (c) {
      case '"': body += "\\\""; break;
      case '\\': body += "\\\\"; break;
      case '/': body += "\\/"; break;
      case '\b': body += "\\b"; break;
      case '\f': body += "\\f"; break;
      case '\n': body += "\\n"; break;
      case '\r': body += "\\r"; break;
      case '\t': body += "\\t"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          char esc[8];
          std::snprintf(esc, sizeof esc, "\\u%04x", static_cast<unsigned>(c));
          body += esc;
        } else {
          body += c;
        }
    }
  }
  out += '"';
  out += body;
  out += '"';
}

void append(std::string& out, const Value& value) {
  const auto& v = value.storage();
  if (auto* obj = std::get_if<Object>(&v)) {
    out += '{';
    bool first = true;
    for (const auto& [key, member] : *obj) {
      if (!first) out += ',';
      first = false;
      appendString(out, key);
      out += ':';
      append(out, member);
    }
    out += '}';
  } else if (auto* b = std::get_if<bool>(&v)) {
    out += *b ? "true" : "false";
  } else if (auto* d = std::get_if<double>(&v)) {
    out += platform::formatShortest(*d);
  } else if (auto* i = std::get_if<int64_t>(&v)) {
    out += std::to_string(*i);
  } else {
    appendString(out, std::get<std::string>(v));
  }
}

}  // namespace

double hundredths(double x) { return std::round(x * 100) / 100; }

std::string json(const Value& value) {
  std::string out;
  append(out, value);
  return out;
}

std::mutex& outLock() {
  // Never destroyed: emitters on other threads may still run while the process exits.
  static auto* lock = new std::mutex;
  return *lock;
}

int setEventOutput(int fd) { return g_event_fd.exchange(fd); }

namespace {

// Called with outLock() held.
void writeLine(std::string_view line) {
  int fd = g_event_fd.load();
  const char* p = line.data();
  size_t left = line.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n > 0) {
      p += n;
      left -= static_cast<size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      return;  // the rest of this line is dropped; the next line tries again
    }
  }
}

}  // namespace

void emit(const Object& event) {
  std::string line = json(Value(event)) + '\n';
  std::lock_guard guard(outLock());
  writeLine(line);
}

void emitLast(const Object& event, int code) { emitLastLine(json(Value(event)) + '\n', code); }

void emitLastLine(std::string_view line, int code) {
  // The lock is never given back: whoever waits for it now waits until the process is gone.
  outLock().lock();
  writeLine(line);
  std::_Exit(code);
}

}  // namespace orvik::meet
