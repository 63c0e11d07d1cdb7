#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>

namespace platform {

enum class LineRead { line, tooLong, end };

// Reads one line of `in` into `line`, its line feed removed; a last line without a line feed
// counts. A line longer than `maxBytes` is never held whole: `line` keeps its first `maxBytes`
// bytes, the rest up to the line feed is read and dropped, and the result is tooLong, so the
// next call starts at the next line. `end` when the input is exhausted.
LineRead readBoundedLine(std::istream& in, std::string& line, size_t maxBytes);

}  // namespace platform
