#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "sonveil/hub/repo.h"
#include "sonveil/runtime/app_logger.h"

// Helpers the downloader, the cache and the hub share.
namespace sonveil::detail {

// The logger of the download path ("DownloadUtils").
const AppLogger& downloadLogger();

// The revision of a row after the registry's overrides.
std::string effectiveRevision(Repo repo);

// directory / the row's folder name; DownloadError::invalidArtifact when the catalogue's folder
// name would leave `directory`.
std::filesystem::path repositoryFolder(Repo repo, const std::filesystem::path& directory);

// Whether anything sits at the path (a dangling link counts); false when it cannot be checked.
bool itemExists(const std::filesystem::path& p);

// Decodes UTF-8; with `repair`, each invalid sequence becomes U+FFFD, else decoding fails.
std::optional<std::u32string> decodeUTF8(std::string_view bytes, bool repair);

// Whether the bytes are well-formed UTF-8: no overlong forms, surrogates or values past U+10FFFF.
bool isValidUTF8(const std::string& s);

// The text with A-Z lowered; other bytes unchanged.
std::string lowerASCII(std::string s);

}  // namespace sonveil::detail
