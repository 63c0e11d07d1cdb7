#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace orvik::calendar {

// Compact JSON with keys in ascending order, "/" written as "\/" like the platform's
// standard writer, invalid UTF-8 replaced; followed by one line feed.
std::string serialize(const nlohmann::json& value);

// Writes the bytes to standard output, or into `outFile` through "<outFile>.part": the part
// file is created afresh (never through an existing file or link), mode 0600, and renamed
// over `outFile`, so a reader sees the old whole file or the new whole one. When the part
// file cannot be created, written or moved, the old file stays as it was and what failed is
// returned ("cannot create /x/y.json.part: Permission denied").
std::optional<std::string> writeOutput(const std::string& bytes, const std::optional<std::string>& outFile);

}  // namespace orvik::calendar
