#pragma once

#include <optional>
#include <string>

namespace platform::http {

// An absolute URL split into the parts the rest of the system looks at.
struct Url {
  std::string text;  // as given
  std::string scheme;  // lower case
  std::string user;
  std::string password;
  std::string host;  // lower case, without IPv6 brackets
  std::optional<int> port;  // only when written in the URL
  std::string path;
  std::string query;

  // None when the text is not an absolute URL with a scheme and host (spaces, bad ports...).
  static std::optional<Url> parse(const std::string& text);

  // Port written in the URL, else the scheme's default (80/443; -1 for other schemes).
  int effectivePort() const;
};

// Percent-encodes every byte outside the characters a URL path may hold unescaped
// (letters, digits and !$&'()*+,-./:;=@_~).
std::string percentEncodePath(const std::string& path);

// 127.0.0.0/8, ::1 and "localhost".
bool isLoopbackHost(const std::string& host);

// Removes the password from a URL text for logs: scheme://user:***@host...
std::string redactedURL(const std::string& text);

}  // namespace platform::http
