#pragma once

#include <filesystem>
#include <string>

#include "sonveil/runtime/app_logger.h"

// Helpers the downloader, the cache and the hub share.
namespace sonveil::detail {

// The logger of the download path ("DownloadUtils").
const AppLogger& downloadLogger();

// Whether anything sits at the path (a dangling link counts); false when it cannot be checked.
bool itemExists(const std::filesystem::path& p);

// Whether the bytes are well-formed UTF-8: no overlong forms, surrogates or values past U+10FFFF.
bool isValidUTF8(const std::string& s);

// The text with A-Z lowered; other bytes unchanged.
std::string lowerASCII(std::string s);

}  // namespace sonveil::detail
