#pragma once

#include <filesystem>

namespace platform {

// $HOME, else the password database entry of the current user.
std::filesystem::path homeDirectory();
// The user's Application Support directory: $XDG_DATA_HOME, default ~/.local/share.
std::filesystem::path applicationSupportDirectory();
// The user's cache directory: $XDG_CACHE_HOME, default ~/.cache.
std::filesystem::path cacheDirectory();
// The temporary directory: $TMPDIR, default /tmp.
std::filesystem::path temporaryDirectory();

}  // namespace platform
