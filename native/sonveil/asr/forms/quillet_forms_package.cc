#include "sonveil/asr/forms/quillet_forms_package.h"

#include <stdlib.h>

#include <cerrno>
#include <system_error>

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

QuilletFormsPackage QuilletFormsPackage::prepare(const fs::path& package) {
  const fs::path input = withoutTrailingSeparator(package);
  const fs::path resolved = fs::canonical(input);
  if (!containsLink(resolved)) return {resolved, std::nullopt};

  const fs::path temporary = makePrivateFolder();
  const fs::path destination = temporary / input.filename();
  try {
    copyResolvingLinks(resolved, destination, {}, fs::canonical(temporary));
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

void QuilletFormsPackage::copyResolvingLinks(const fs::path& from, const fs::path& to,
                                             std::set<std::string> ancestors, const fs::path& temporary) {
  const fs::path source = fs::canonical(from);
  const fs::file_status status = fs::status(source);
  if (fs::is_directory(status)) {
    // A folder holding the copy would be copied into itself without end.
    if (ancestors.count(source.string()) > 0 || isSameOrInside(temporary, source)) {
      throw QuilletFormsError::invalidModel("Package contains a symbolic-link cycle");
    }
    ancestors.insert(source.string());
    if (!fs::create_directory(to)) {
      throw fs::filesystem_error("Cannot create directory", to, std::make_error_code(std::errc::file_exists));
    }
    for (const auto& child : fs::directory_iterator(source)) {
      copyResolvingLinks(child.path(), to / child.path().filename(), ancestors, temporary);
    }
    return;
  }
  // Devices, FIFOs and sockets are no package content, and reading one may never end.
  if (!fs::is_regular_file(status)) {
    throw QuilletFormsError::invalidModel("Package contains an unsupported file: " + from.filename().string());
  }
  fs::copy_file(source, to);
}

}  // namespace sonveil
