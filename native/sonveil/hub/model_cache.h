#pragma once

#include <exception>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "sonveil/hub/remote_file.h"
#include "sonveil/runtime/engine_error.h"

namespace sonveil {

// A file-system failure of the cache with the item's path, like the platform's file errors.
class ModelFileError : public EngineError {
 public:
  enum class Code { noSuchFile = 4, corruptFile = 259 };

  ModelFileError(Code code, std::filesystem::path filePath, const std::string& description);

  Code code() const { return code_; }
  const std::filesystem::path& filePath() const { return filePath_; }

 private:
  Code code_;
  std::filesystem::path filePath_;
};

// What a downloaded model repository looks like on disk and whether it can be trusted: the
// revision marker, adoption of an unmarked cache, presence and completeness checks, digest
// comparison with the hub listing, and purging. Stateless; the file system is the only state.
class ModelCache {
 public:
  static constexpr const char* kRevisionMarker = ".sonveil-revision";
  // The downloader's own folder inside a cache folder, beside the marker: files being fetched
  // live there under names of their own, never beside (or over) a listed file.
  static constexpr const char* kWorkFolder = ".sonveil-download";

  // Where the bytes of the listed file `hubPath` gather while it is fetched into `cacheFolder`:
  // one flat name per path in the work folder, the same on every attempt so a later call
  // resumes. Its validator sits beside it with ".etag" appended.
  static std::filesystem::path partialFile(const std::filesystem::path& cacheFolder, const std::string& hubPath);
  // Whether a path relative to a cache folder is one of the cache's own: the marker, or inside
  // the work folder.
  static bool isReservedName(const std::string& relative);

  struct LegacyContents {
    std::set<std::string> bundles;  // relative paths of compiled bundles ("" = the folder itself)
    std::set<std::string> files;  // relative paths of regular files outside bundles
  };

  // Keeps the folder when its marker names `revision` (or, for "main", when there is no
  // marker); otherwise wipes it and, for a pinned revision, writes the marker.
  static void prepareForDownload(const std::filesystem::path& folder, const std::string& revision);

  // Whether the folder's marker says it holds `revision` (for "main": also when unreadable).
  static bool isCurrent(const std::filesystem::path& folder, const std::string& revision);

  // Inventory of an unmarked folder of a pinned revision; none otherwise.
  static std::optional<LegacyContents> legacyCacheContents(const std::filesystem::path& folder,
                                                           const std::string& revision);

  // Keeps what of an unmarked cache matches the listing by size and digest, deletes the
  // rest and writes the marker. Throws DownloadError::invalidArtifact before deleting
  // anything when a listed path would leave the folder.
  static void adoptLegacyCache(const std::filesystem::path& folder, const std::string& revision,
                               const std::vector<RemoteFile>& files, const std::optional<std::string>& subPath);

  // Whether the error means that the item does not exist (also when nested).
  static bool isMissingFile(const std::exception_ptr& error);

  // Names with nothing at their path, sorted.
  static std::vector<std::string> missingModels(const std::filesystem::path& folder,
                                                const std::set<std::string>& models);
  // Names whose file is absent or whose compiled bundle is broken or half-downloaded (a partial
  // file inside it, or files waiting in a work folder that may serve it), sorted.
  static std::vector<std::string> incompleteFiles(const std::filesystem::path& folder,
                                                  const std::set<std::string>& requiredFiles);
  // Throws DownloadError::modelNotFound naming the first missing name.
  static void verifyModelsPresent(const std::filesystem::path& folder, const std::set<std::string>& models);
  // Throws ModelFileError unless `bundle` is a directory holding "coremldata.bin".
  static void validateCompiledModelLayout(const std::filesystem::path& bundle, const std::string& name);

  // "{relative path} ({local}/{listed} bytes)" for each local file shorter than listed, sorted.
  static std::vector<std::string> undersizedFiles(const std::vector<RemoteFile>& remote,
                                                  const std::filesystem::path& folder,
                                                  const std::optional<std::string>& subPath);

  // Deletes the folder; never throws.
  static void purgeCorruptedCache(const std::filesystem::path& folder);

  // Creates `dir`, replacing regular files that block its path. With `within`, only items
  // strictly inside that folder may be replaced; a blocker elsewhere is thrown as an error.
  static void createDirectoryRobustly(const std::filesystem::path& dir,
                                      const std::optional<std::filesystem::path>& within = std::nullopt);

  // Whether a listed path is a plain relative path: not empty, not absolute, no NUL byte,
  // no empty, "." or ".." component.
  static bool isSafeRelativePath(const std::string& path);
  // folder / relative, after checking the relative path and that the result, with the
  // symbolic links that exist resolved, lies inside the folder. Throws
  // DownloadError::invalidArtifact otherwise.
  static std::filesystem::path confinedPath(const std::filesystem::path& folder, const std::string& relative);
  // Whether `folder` lies strictly inside `root` once existing symbolic links are resolved.
  static bool isInside(const std::filesystem::path& folder, const std::filesystem::path& root);

  // Whether the file matches the listed size and digest (SHA-256 for LFS entries, the git
  // blob SHA-1 otherwise). A listed file without digest never matches.
  static bool hasMatchingContent(const RemoteFile& remote, const std::filesystem::path& file);
  // The same for an open file, read from its start whatever its position.
  static bool hasMatchingContent(const RemoteFile& remote, int fd);

  // Lower-case hexadecimal digests of bytes in memory: SHA-256, and the git blob id (SHA-1 over
  // "blob <size>\0" and the bytes).
  static std::string sha256Hex(std::string_view data);
  static std::string gitBlobSHA1Hex(std::string_view data);

  // Writes `contents` through a temporary file in the same folder and a rename.
  static void writeAtomically(const std::filesystem::path& file, const std::string& contents);

  // The local relative path of a listed path: `subPath` + "/" stripped when it leads.
  static std::string localRelativePath(const std::string& hubPath, const std::optional<std::string>& subPath);
};

}  // namespace sonveil
