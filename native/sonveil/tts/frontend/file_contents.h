#pragma once

#include <filesystem>
#include <string>

namespace sonveil {

// The whole file in one read. Throws std::system_error (with the path) when it cannot be opened
// or read; a directory counts as unreadable.
std::string readFileContents(const std::filesystem::path& file);

// The same for a text file that must be UTF-8: bytes that are not throw std::system_error
// (illegal_byte_sequence, "decode <path>").
std::string readUtf8FileContents(const std::filesystem::path& file);

}  // namespace sonveil
