#include "sonveil/asr/forms/quillet_forms_package.h"

#include <stdlib.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <system_error>
#include <unordered_map>
#include <vector>

#include "platform/base/paths.h"
#include "sonveil/asr/forms/quillet_forms_manager.h"
#include "sonveil/hub/model_cache.h"

namespace sonveil {

namespace fs = std::filesystem;

namespace {

// The path without trailing separators, so that its last component is the package's name.
fs::path withoutTrailingSeparator(const fs::path& path) {
  std::string text = path.string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

bool containsLink(const fs::path& root) {
  std::error_code ec;
  fs::recursive_directory_iterator it(root, ec);
  if (ec) return false;
  for (const fs::recursive_directory_iterator end; it != end; it.increment(ec)) {
    if (ec) return false;
    if (it->is_symlink()) return true;  // a failure to read the attribute passes through
  }
  return false;
}

// A new private folder (owner only) in the temporary directory.
fs::path makePrivateFolder() {
  std::string pattern = (platform::temporaryDirectory() / "quillet-forms-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    throw fs::filesystem_error("Cannot create a temporary folder", fs::path(pattern),
                               std::error_code(errno, std::generic_category()));
  }
  return pattern;
}

bool isSameOrInside(const fs::path& inner, const fs::path& outer) {
  return inner == outer || ModelCache::isInside(inner, outer);
}

}  // namespace

// One copy of a package tree, depth first on a stack of its own (a deep tree does not deepen the
// call stack), following links and copying each real folder once.
struct QuilletFormsPackage::Copy {
  Copy(const QuilletFormsCopyLimits& limits, fs::path into) : limits(limits), into(std::move(into)) {}

  const QuilletFormsCopyLimits& limits;
  fs::path into;  // resolved folder the copy is written into; a folder holding it would be copied into itself

  struct Folder {
    fs::path destination;
    bool finished = false;  // false while it is one of the folders being copied (an ancestor)
  };
  struct Frame {
    std::string source;
    fs::path destination;
    std::vector<fs::path> children;
    std::size_t next = 0;
  };
  std::unordered_map<std::string, Folder> folders;  // by resolved source path
  std::vector<Frame> stack;
  std::uint64_t entries = 0;
  std::uint64_t bytes = 0;

  void run(const fs::path& from, const fs::path& to) {
    entry(from, to);
    while (!stack.empty()) {
      Frame& top = stack.back();
      if (top.next == top.children.size()) {
        folders[top.source].finished = true;
        stack.pop_back();
        continue;
      }
      const fs::path child = top.children[top.next++];
      const fs::path destination = top.destination / child.filename();
      entry(child, destination);  // may grow the stack
    }
  }

  void countEntry() {
    if (++entries > limits.entries) {
      throw QuilletFormsError::invalidModel("Package is too large to copy: more than " +
                                            std::to_string(limits.entries) + " files and folders");
    }
  }

  void countBytes(std::uint64_t fileBytes) {
    if (fileBytes > limits.bytes - bytes) {
      throw QuilletFormsError::invalidModel("Package is too large to copy: more than " + std::to_string(limits.bytes) +
                                            " bytes");
    }
    bytes += fileBytes;
  }

  void entry(const fs::path& from, const fs::path& to) {
    const fs::path source = fs::canonical(from);
    const fs::file_status status = fs::status(source);
    if (fs::is_directory(status)) {
      folder(source, to);
      return;
    }
    // Devices, FIFOs and sockets are no package content, and reading one may never end.
    if (!fs::is_regular_file(status)) {
      throw QuilletFormsError::invalidModel("Package contains an unsupported file: " + from.filename().string());
    }
    const std::uintmax_t size = fs::file_size(source);
    countEntry();
    countBytes(size);
    fs::copy_file(source, to);
    // A file that grew while it was copied counts whole.
    if (const std::uintmax_t copied = fs::file_size(to); copied > size) countBytes(copied - size);
  }

  void folder(const fs::path& source, const fs::path& to) {
    const auto seen = folders.find(source.string());
    if (seen != folders.end() && seen->second.finished) {
      // Copied already through another link: one copy, linked from here. Copying it once per path
      // doubled the copy with every level of folders linked twice.
      countEntry();
      fs::create_directory_symlink(seen->second.destination.lexically_relative(to.parent_path()), to);
      return;
    }
    if (seen != folders.end() || isSameOrInside(into, source)) {
      throw QuilletFormsError::invalidModel("Package contains a symbolic-link cycle");
    }
    countEntry();
    if (!fs::create_directory(to)) {
      throw fs::filesystem_error("Cannot create directory", to, std::make_error_code(std::errc::file_exists));
    }
    folders.emplace(source.string(), Folder{to, false});
    Frame frame{source.string(), to, {}, 0};
    for (const auto& child : fs::directory_iterator(source)) frame.children.push_back(child.path());
    // By name, so that which path gets the copy and which the link does not hang on listing order.
    std::sort(frame.children.begin(), frame.children.end());
    stack.push_back(std::move(frame));
  }
};

void QuilletFormsPackage::copyResolvingLinks(const fs::path& from, const fs::path& to,
                                             const std::set<std::string>& ancestors,
                                             const QuilletFormsCopyLimits& limits) {
  Copy copy(limits, fs::canonical(to.parent_path()));
  for (const auto& folder : ancestors) copy.folders.emplace(folder, Copy::Folder{{}, false});
  copy.run(from, to);
}

QuilletFormsPackage QuilletFormsPackage::prepare(const fs::path& package, const QuilletFormsCopyLimits& limits) {
  const fs::path input = withoutTrailingSeparator(package);
  const fs::path resolved = fs::canonical(input);
  if (!containsLink(resolved)) return {resolved, std::nullopt};

  const fs::path temporary = makePrivateFolder();
  const fs::path destination = temporary / input.filename();
  try {
    copyResolvingLinks(resolved, destination, {}, limits);
  } catch (...) {
    std::error_code ignored;
    fs::remove_all(temporary, ignored);
    throw;
  }
  return {destination, temporary};
}

void QuilletFormsPackage::cleanup() const {
  if (!temporaryDirectory) return;
  std::error_code ignored;
  fs::remove_all(*temporaryDirectory, ignored);
}

}  // namespace sonveil
