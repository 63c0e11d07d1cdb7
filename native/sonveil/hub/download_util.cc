#include "sonveil/hub/download_util.h"

#include <system_error>

#include "sonveil/hub/download_error.h"
#include "sonveil/hub/model_cache.h"
#include "sonveil/hub/model_registry.h"

namespace sonveil::detail {

const AppLogger& downloadLogger() {
  static const AppLogger l("DownloadUtils");
  return l;
}

std::string effectiveRevision(Repo repo) { return ModelRegistry::mapRevision(repo.remotePath(), repo.revision()); }

std::filesystem::path repositoryFolder(Repo repo, const std::filesystem::path& directory) {
  std::filesystem::path folder = directory / repo.folderName();
  if (!ModelCache::isSafeRelativePath(repo.folderName()) || !ModelCache::isInside(folder, directory)) {
    throw DownloadError::invalidArtifact(repo.folderName(), "unsafe path outside the repository folder");
  }
  return folder;
}

bool itemExists(const std::filesystem::path& p) {
  std::error_code ec;
  return std::filesystem::symlink_status(p, ec).type() != std::filesystem::file_type::not_found && !ec;
}

std::optional<std::u32string> decodeUTF8(std::string_view bytes, bool repair) {
  std::u32string out;
  size_t i = 0;
  auto bad = [&]() -> bool {
    if (!repair) return false;
    out.push_back(0xFFFD);
    ++i;
    return true;
  };
  while (i < bytes.size()) {
    unsigned char c = static_cast<unsigned char>(bytes[i]);
    int len;
    char32_t cp;
    if (c < 0x80) {
      out.push_back(c);
      ++i;
      continue;
    } else if (c >= 0xC2 && c <= 0xDF) {
      len = 2;
      cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      len = 3;
      cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      len = 4;
      cp = c & 0x07;
    } else {
      if (!bad()) return std::nullopt;
      continue;
    }
    if (i + len > bytes.size()) {
      if (!bad()) return std::nullopt;
      continue;
    }
    bool ok = true;
    for (int k = 1; k < len; ++k) {
      unsigned char cc = static_cast<unsigned char>(bytes[i + k]);
      if ((cc & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      cp = (cp << 6) | (cc & 0x3F);
    }
    if (ok && ((len == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) ||
               (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)))) {
      ok = false;
    }
    if (!ok) {
      if (!bad()) return std::nullopt;
      continue;
    }
    out.push_back(cp);
    i += len;
  }
  return out;
}

bool isValidUTF8(const std::string& s) { return decodeUTF8(s, false).has_value(); }

std::string lowerASCII(std::string s) {
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return s;
}

}  // namespace sonveil::detail
