#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace normwright::grammar {

class GzipError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One gzip member holding `data`, recording `name` as its file name (FNAME), operating system 3
// (Unix), extra flags 0 and a fixed modification time, so equal input gives equal bytes.
std::string gzipMember(std::string_view data, std::string_view name);

// Inflates a whole gzip member, reading it through a 32 KiB input buffer. Throws GzipError with
// the decompressor's message.
std::string gunzip(std::string_view member);

}  // namespace normwright::grammar
