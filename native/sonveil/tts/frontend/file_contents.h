#pragma once

#include <filesystem>
#include <string>

namespace sonveil {

// The whole file in one read. Throws std::system_error (with the path) when it cannot be opened
// or read; a directory counts as unreadable.
std::string readFileContents(const std::filesystem::path& file);

}  // namespace sonveil
