#include "sonveil/hub/model_cache.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <system_error>

#include "platform/http/url_error.h"
#include "sonveil/hub/download_error.h"
#include "sonveil/hub/download_util.h"
#include "sonveil/runtime/app_logger.h"

namespace sonveil {
namespace fs = std::filesystem;

ModelFileError::ModelFileError(Code code, fs::path filePath, const std::string& description)
    : EngineError(code == Code::noSuchFile ? EngineErrorKind::modelNotFound : EngineErrorKind::modelLoadFailed,
                  description,
                  platform::caseForm(code == Code::noSuchFile ? "noSuchFile" : "corruptFile", filePath.string()),
                  filePath.string()),
      code_(code),
      filePath_(std::move(filePath)) {}

namespace {

using detail::downloadLogger;
using detail::isValidUTF8;
using detail::itemExists;

std::optional<std::string> readBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream out;
  out << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return out.str();
}

std::string trim(const std::string& s) {
  const char* ws = " \t\r\n\v\f";
  auto b = s.find_first_not_of(ws);
  if (b == std::string::npos) return "";
  return s.substr(b, s.find_last_not_of(ws) - b + 1);
}

std::vector<std::string> splitPath(const std::string& path) {
  std::vector<std::string> pieces;
  std::string piece;
  std::istringstream in(path);
  while (std::getline(in, piece, '/')) {
    if (!piece.empty()) pieces.push_back(piece);
  }
  return pieces;
}

// Keep or wipe, by the marker: "main" survives without one, a pinned revision only with its own.
bool markerMatches(const fs::path& folder, const std::string& revision) {
  auto marker = readBytes(folder / ModelCache::kRevisionMarker);
  if (!marker) return revision == "main";
  if (!isValidUTF8(*marker)) return false;
  return trim(*marker) == revision;
}

void removeIgnoringMissing(const fs::path& p) {
  std::error_code ec;
  fs::remove_all(p, ec);
  if (ec && ec != std::errc::no_such_file_or_directory) {
    throw fs::filesystem_error("cannot remove cached item", p, ec);
  }
}

std::string toHex(const unsigned char* bytes, unsigned length) {
  std::string out;
  char buf[3];
  for (unsigned i = 0; i < length; ++i) {
    std::snprintf(buf, sizeof buf, "%02x", bytes[i]);
    out += buf;
  }
  return out;
}

// Streams an open file, from its start, into a digest already fed with `prefix`.
std::string hashFile(int fd, const EVP_MD* md, const std::string& prefix) {
  std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  if (!ctx || EVP_DigestInit_ex(ctx.get(), md, nullptr) != 1) throw std::runtime_error("digest unavailable");
  EVP_DigestUpdate(ctx.get(), prefix.data(), prefix.size());
  std::vector<char> chunk(1 << 20);
  off_t offset = 0;
  while (true) {
    ssize_t got = ::pread(fd, chunk.data(), chunk.size(), offset);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) throw std::system_error(errno, std::generic_category(), "cannot read file for hashing");
    if (got == 0) break;
    EVP_DigestUpdate(ctx.get(), chunk.data(), static_cast<size_t>(got));
    offset += got;
  }
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned length = 0;
  EVP_DigestFinal_ex(ctx.get(), digest, &length);
  return toHex(digest, length);
}

// The digest of `prefix` followed by `data`.
std::string hashData(std::string_view data, const EVP_MD* md, std::string_view prefix) {
  std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  if (!ctx || EVP_DigestInit_ex(ctx.get(), md, nullptr) != 1) throw std::runtime_error("digest unavailable");
  EVP_DigestUpdate(ctx.get(), prefix.data(), prefix.size());
  EVP_DigestUpdate(ctx.get(), data.data(), data.size());
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned length = 0;
  EVP_DigestFinal_ex(ctx.get(), digest, &length);
  return toHex(digest, length);
}

// Whether a download into `folder` left files (or is writing them) in a work folder that may
// serve `name`: the folder's own or one on the way down to it. A work file's name does not tell
// which file it becomes, so every bundle such a folder may serve counts as half-downloaded.
bool awaitsWork(const fs::path& folder, const std::string& name) {
  auto holdsFiles = [](const fs::path& dir) {
    std::error_code ec;
    return fs::directory_iterator(dir / ModelCache::kWorkFolder, ec) != fs::directory_iterator();
  };
  fs::path dir = folder;
  if (holdsFiles(dir)) return true;
  const std::vector<std::string> pieces = splitPath(name);
  for (size_t i = 0; i + 1 < pieces.size(); ++i) {
    dir /= pieces[i];
    if (holdsFiles(dir)) return true;
  }
  return false;
}

fs::path resolvedForComparison(const fs::path& p) {
  std::error_code ec;
  fs::path r = fs::weakly_canonical(fs::absolute(p), ec);
  if (ec) r = fs::absolute(p).lexically_normal();
  return r;
}

}  // namespace

// MARK: path confinement

bool ModelCache::isSafeRelativePath(const std::string& path) {
  if (path.empty() || path.front() == '/' || path.find('\0') != std::string::npos) return false;
  size_t start = 0;
  while (true) {
    size_t slash = path.find('/', start);
    std::string piece = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    if (piece.empty() || piece == "." || piece == "..") return false;
    if (slash == std::string::npos) return true;
    start = slash + 1;
  }
}

bool ModelCache::isInside(const fs::path& folder, const fs::path& root) {
  fs::path f = resolvedForComparison(folder);
  fs::path r = resolvedForComparison(root);
  auto fi = f.begin();
  for (auto ri = r.begin(); ri != r.end(); ++ri, ++fi) {
    if (ri->empty()) continue;  // trailing separator of the root
    if (fi == f.end() || *fi != *ri) return false;
  }
  for (; fi != f.end(); ++fi) {
    if (!fi->empty()) return true;
  }
  return false;
}

fs::path ModelCache::confinedPath(const fs::path& folder, const std::string& relative) {
  if (!isSafeRelativePath(relative)) {
    throw DownloadError::invalidArtifact(relative, "unsafe path outside the repository folder");
  }
  fs::path destination = folder / relative;
  if (!isInside(destination, folder)) {
    throw DownloadError::invalidArtifact(relative, "unsafe path outside the repository folder");
  }
  return destination;
}

std::string ModelCache::localRelativePath(const std::string& hubPath, const std::optional<std::string>& subPath) {
  if (subPath) {
    std::string prefix = *subPath + "/";
    if (hubPath.rfind(prefix, 0) == 0) return hubPath.substr(prefix.size());
  }
  return hubPath;
}

fs::path ModelCache::partialFile(const fs::path& cacheFolder, const std::string& hubPath) {
  // A digest of the path: flat, fixed-length and distinct for every listed path, so no listed
  // name (however it is spelled) can share it or need it as a folder.
  return cacheFolder / kWorkFolder / (sha256Hex(hubPath).substr(0, 32) + ".partial");
}

bool ModelCache::isReservedName(const std::string& relative) {
  const std::string work = kWorkFolder;
  return relative == kRevisionMarker || relative == work || relative.starts_with(work + "/");
}

void ModelCache::writeAtomically(const fs::path& file, const std::string& contents) {
  // A name of its own length, not the file's plus a suffix: any name the file system takes for the
  // file must be writable this way.
  std::string pattern = (file.parent_path() / ".tmp-XXXXXX").string();
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  int fd = mkstemp(name.data());
  if (fd < 0) throw fs::filesystem_error("cannot create temporary file", file, std::error_code(errno, std::generic_category()));
  fs::path temp(name.data());
  size_t written = 0;
  int error = 0;
  while (written < contents.size()) {
    ssize_t n = ::write(fd, contents.data() + written, contents.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      error = errno;
      break;
    }
    written += static_cast<size_t>(n);
  }
  if (!error && ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && !error) error = errno;
  if (!error) {
    std::error_code ec;
    fs::permissions(temp, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                              fs::perms::others_read, ec);
    fs::rename(temp, file, ec);
    if (!ec) return;
    error = ec.value();
  }
  std::error_code ignored;
  fs::remove(temp, ignored);
  throw fs::filesystem_error("cannot write file atomically", file, std::error_code(error, std::generic_category()));
}

// MARK: marker and adoption

bool ModelCache::isCurrent(const fs::path& folder, const std::string& revision) {
  return markerMatches(folder, revision);
}

void ModelCache::prepareForDownload(const fs::path& folder, const std::string& revision) {
  if (markerMatches(folder, revision)) {
    fs::create_directories(folder);
    return;
  }
  if (itemExists(folder)) fs::remove_all(folder);
  fs::create_directories(folder);
  if (revision != "main") writeAtomically(folder / kRevisionMarker, revision + "\n");
}

std::optional<ModelCache::LegacyContents> ModelCache::legacyCacheContents(const fs::path& folder,
                                                                          const std::string& revision) {
  if (revision == "main" || itemExists(folder / kRevisionMarker)) return std::nullopt;
  std::error_code ec;
  if (!itemExists(folder) || !fs::is_directory(folder, ec)) return std::nullopt;

  LegacyContents contents;
  fs::path root = fs::canonical(folder);
  if (root.extension() == ".mlmodelc") contents.bundles.insert("");
  fs::recursive_directory_iterator it(root, ec), end;
  if (ec) return contents;
  for (; it != end; it.increment(ec)) {
    if (ec) break;
    // Entries are taken as they are: a symbolic link is never followed out of the folder.
    std::string relative = it->path().lexically_relative(root).generic_string();
    if (relative == kWorkFolder) {
      it.disable_recursion_pending();
      continue;
    }
    if (it->path().extension() == ".mlmodelc") {
      contents.bundles.insert(relative);
      it.disable_recursion_pending();
      continue;
    }
    if (relative.ends_with(".partial") || relative.ends_with(".partial.etag")) continue;
    std::error_code sec;
    auto status = fs::symlink_status(it->path(), sec);
    if (sec) {
      if (sec == std::errc::no_such_file_or_directory) continue;
      throw fs::filesystem_error("cannot read attributes", it->path(), sec);
    }
    if (status.type() == fs::file_type::regular) contents.files.insert(relative);
  }
  return contents;
}

void ModelCache::adoptLegacyCache(const fs::path& folder, const std::string& revision,
                                  const std::vector<RemoteFile>& files, const std::optional<std::string>& subPath) {
  auto contents = legacyCacheContents(folder, revision);
  if (!contents) return;

  // Every listed path is checked before anything is compared or deleted.
  std::vector<std::string> relatives;
  for (const auto& file : files) {
    std::string relative = localRelativePath(file.path, subPath);
    confinedPath(folder, relative);
    relatives.push_back(relative);
  }

  bool folderIsBundle = fs::canonical(folder).extension() == ".mlmodelc";
  std::set<std::string> expectedFiles, expectedBundles, bundlesToRemove;
  std::vector<fs::path> filesToRemove;
  std::vector<std::pair<fs::path, std::optional<std::string>>> matched;
  for (size_t i = 0; i < files.size(); ++i) {
    const std::string& relative = relatives[i];
    std::optional<std::string> bundle;
    if (folderIsBundle) {
      bundle = "";
    } else {
      std::string joined;
      for (const auto& piece : splitPath(relative)) {
        joined += (joined.empty() ? "" : "/") + piece;
        if (piece.ends_with(".mlmodelc")) {
          bundle = joined;
          break;
        }
      }
    }
    expectedFiles.insert(relative);
    if (bundle) expectedBundles.insert(*bundle);
    fs::path local = folder / relative;
    if (hasMatchingContent(files[i], local)) {
      matched.emplace_back(local, bundle);
    } else if (bundle) {
      bundlesToRemove.insert(*bundle);
    } else {
      filesToRemove.push_back(local);
    }
  }
  for (const auto& bundle : contents->bundles) {
    if (!expectedBundles.count(bundle)) bundlesToRemove.insert(bundle);
  }
  for (const auto& file : contents->files) {
    if (!expectedFiles.count(file)) filesToRemove.push_back(folder / file);
  }

  std::vector<fs::path> removals;
  for (const auto& bundle : bundlesToRemove) removals.push_back(bundle.empty() ? folder : folder / bundle);
  for (const auto& file : filesToRemove) removals.push_back(file);
  for (const auto& file : filesToRemove) {
    removals.emplace_back(file.string() + ".partial");
    removals.emplace_back(file.string() + ".partial.etag");
  }
  for (const auto& [local, bundle] : matched) {
    if (bundle && bundlesToRemove.count(*bundle)) continue;
    removals.emplace_back(local.string() + ".partial");
    removals.emplace_back(local.string() + ".partial.etag");
  }
  for (const auto& item : removals) removeIgnoringMissing(item);

  fs::create_directories(folder);
  writeAtomically(folder / kRevisionMarker, revision + "\n");
}

std::string ModelCache::sha256Hex(std::string_view data) { return hashData(data, EVP_sha256(), ""); }

std::string ModelCache::gitBlobSHA1Hex(std::string_view data) {
  return hashData(data, EVP_sha1(), "blob " + std::to_string(data.size()) + std::string(1, '\0'));
}

bool ModelCache::hasMatchingContent(const RemoteFile& remote, const fs::path& file) {
  if (!remote.contentID) return false;
  std::error_code ec;
  auto status = fs::symlink_status(file, ec);
  if (ec) {
    if (ec == std::errc::no_such_file_or_directory) return false;
    throw fs::filesystem_error("cannot read attributes", file, ec);
  }
  if (status.type() != fs::file_type::regular) return false;
  int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) {
    // Gone, or replaced by a link, since it was looked at.
    if (errno == ENOENT || errno == ELOOP) return false;
    throw fs::filesystem_error("cannot open file for hashing", file, std::error_code(errno, std::generic_category()));
  }
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  return hasMatchingContent(remote, fd);
}

bool ModelCache::hasMatchingContent(const RemoteFile& remote, int fd) {
  if (!remote.contentID) return false;
  struct stat st {};
  if (::fstat(fd, &st) != 0) throw std::system_error(errno, std::generic_category(), "cannot read attributes");
  if (!S_ISREG(st.st_mode)) return false;
  const auto size = static_cast<uintmax_t>(st.st_size);
  if (remote.size >= 0 && static_cast<uintmax_t>(remote.size) != size) return false;

  std::string expected = remote.contentID->value;
  for (char& c : expected) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  bool lfs = remote.contentID->kind == RemoteFile::ContentID::Kind::lfsSHA256;
  if (expected.size() != (lfs ? 64u : 40u)) return false;
  if (!std::all_of(expected.begin(), expected.end(),
                   [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); })) {
    return false;
  }
  std::string actual = lfs ? hashFile(fd, EVP_sha256(), "")
                           : hashFile(fd, EVP_sha1(), "blob " + std::to_string(size) + std::string(1, '\0'));
  return actual == expected;
}

bool ModelCache::isMissingFile(const std::exception_ptr& error) {
  if (!error) return false;
  try {
    std::rethrow_exception(error);
  } catch (const ModelFileError& e) {
    if (e.code() == ModelFileError::Code::noSuchFile) return true;
  } catch (const std::system_error& e) {
    if (e.code() == std::errc::no_such_file_or_directory) return true;
  } catch (const platform::http::DomainError& e) {
    if (e.domain() == platform::http::kCocoaErrorDomain && (e.code() == 4 || e.code() == 260)) return true;
    if (e.domain() == platform::http::kPOSIXErrorDomain && e.code() == ENOENT) return true;
    return e.underlying() && e.underlying() != error && isMissingFile(e.underlying());
  } catch (...) {
  }
  try {
    std::rethrow_exception(error);
  } catch (const std::nested_exception& nested) {
    if (nested.nested_ptr()) return isMissingFile(nested.nested_ptr());
  } catch (...) {
  }
  return false;
}

// MARK: checks

std::vector<std::string> ModelCache::missingModels(const fs::path& folder, const std::set<std::string>& models) {
  std::vector<std::string> missing;
  for (const auto& name : models) {
    if (!itemExists(folder / name)) missing.push_back(name);
  }
  return missing;  // a std::set iterates in ascending order
}

std::vector<std::string> ModelCache::incompleteFiles(const fs::path& folder,
                                                     const std::set<std::string>& requiredFiles) {
  std::vector<std::string> incomplete;
  for (const auto& name : requiredFiles) {
    fs::path item = folder / name;
    if (!name.ends_with(".mlmodelc")) {
      if (!itemExists(item)) incomplete.push_back(name);
      continue;
    }
    try {
      validateCompiledModelLayout(item, name);
    } catch (const ModelFileError&) {
      incomplete.push_back(name);
      continue;
    }
    if (awaitsWork(folder, name)) {
      incomplete.push_back(name);
      continue;
    }
    std::error_code ec;
    fs::recursive_directory_iterator it(item, ec), end;
    if (ec) continue;
    for (; it != end; it.increment(ec)) {
      if (ec) break;
      if (it->path().extension() == ".partial") {
        incomplete.push_back(name);
        break;
      }
    }
  }
  return incomplete;
}

void ModelCache::verifyModelsPresent(const fs::path& folder, const std::set<std::string>& models) {
  auto missing = missingModels(folder, models);
  if (!missing.empty()) throw DownloadError::modelNotFound(missing.front());
}

void ModelCache::validateCompiledModelLayout(const fs::path& bundle, const std::string& name) {
  std::error_code ec;
  auto status = fs::status(bundle, ec);
  if (status.type() == fs::file_type::not_found || (ec && !itemExists(bundle))) {
    throw ModelFileError(ModelFileError::Code::noSuchFile, bundle, "Model file not found: " + name);
  }
  if (status.type() != fs::file_type::directory) {
    throw ModelFileError(ModelFileError::Code::corruptFile, bundle, "Model path is not a directory: " + name);
  }
  fs::path data = bundle / "coremldata.bin";
  if (!itemExists(data)) {
    downloadLogger().error("Missing coremldata.bin in " + name);
    throw ModelFileError(ModelFileError::Code::corruptFile, data, "Missing coremldata.bin in model: " + name);
  }
}

std::vector<std::string> ModelCache::undersizedFiles(const std::vector<RemoteFile>& remote, const fs::path& folder,
                                                     const std::optional<std::string>& subPath) {
  std::vector<std::string> records;
  for (const auto& file : remote) {
    if (file.size < 1) continue;
    std::string relative = localRelativePath(file.path, subPath);
    if (!isSafeRelativePath(relative)) continue;
    std::error_code ec;
    auto size = fs::file_size(folder / relative, ec);
    int64_t local = ec ? 0 : static_cast<int64_t>(size);
    if (local < file.size) {
      records.push_back(relative + " (" + std::to_string(local) + "/" + std::to_string(file.size) + " bytes)");
    }
  }
  std::sort(records.begin(), records.end());
  return records;
}

void ModelCache::purgeCorruptedCache(const fs::path& folder) {
  if (!itemExists(folder)) return;
  std::error_code ec;
  fs::remove_all(folder, ec);
  if (!ec) {
    downloadLogger().info("Successfully deleted corrupted cache at " + folder.string());
    return;
  }
  if (ec == std::errc::no_such_file_or_directory) return;
  downloadLogger().warning("Failed to delete cache: " + ec.message());
  downloadLogger().info("Will attempt to overwrite during re-download");
}

void ModelCache::createDirectoryRobustly(const fs::path& dir, const std::optional<fs::path>& within) {
  std::error_code ec;
  if (fs::is_directory(dir, ec)) return;
  fs::path target = fs::absolute(dir).lexically_normal();
  fs::path prefix = "/";
  for (const auto& component : target.relative_path()) {
    if (component.empty()) continue;
    prefix /= component;
    auto status = fs::symlink_status(prefix, ec);
    if (status.type() == fs::file_type::not_found) {
      fs::create_directories(target);
      return;
    }
    if (fs::is_directory(prefix, ec)) continue;
    if (within && !isInside(prefix, *within)) {
      throw fs::filesystem_error("a file outside the repository folder blocks directory creation", prefix,
                                 std::make_error_code(std::errc::not_a_directory));
    }
    downloadLogger().warning("Removing file blocking directory creation: " + prefix.string());
    fs::remove(prefix);
    fs::create_directory(prefix);
  }
}

}  // namespace sonveil
