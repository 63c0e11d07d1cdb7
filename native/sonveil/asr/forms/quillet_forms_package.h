#pragma once

#include <filesystem>
#include <optional>
#include <set>
#include <string>

namespace sonveil {

// A local ".mlpackage" made safe for the model compiler: a package holding symbolic links is
// copied, each link replaced by what it points to, into a private temporary folder; one without
// links is used where it lies.
struct QuilletFormsPackage {
  std::filesystem::path url;
  std::optional<std::filesystem::path> temporaryDirectory;

  // File-system errors pass through; QuilletFormsError::invalidModel for a link cycle (also a
  // link to a folder that holds the copy being written) and for anything but regular files and
  // folders reached while copying. Nothing is left behind on failure.
  static QuilletFormsPackage prepare(const std::filesystem::path& package);
  // Removes the temporary folder, if any; never fails.
  void cleanup() const;

 private:
  static void copyResolvingLinks(const std::filesystem::path& from, const std::filesystem::path& to,
                                 std::set<std::string> ancestors, const std::filesystem::path& temporary);
};

}  // namespace sonveil
