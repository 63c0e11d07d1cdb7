#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>

namespace sonveil {

// How much preparing one package may copy. A real model package holds a few dozen entries and far
// less than this; the bound keeps links to big trees or files (the package's own or outside it)
// from filling the disk.
struct QuilletFormsCopyLimits {
  std::uint64_t entries = 100'000;              // folders, files and links made in the copy
  std::uint64_t bytes = std::uint64_t{8} << 30;  // file content, 8 GiB
};

// A local ".mlpackage" made safe for the model compiler: a package holding symbolic links is
// copied, each link replaced by what it points to (but for folders reached more than once, below),
// into a private temporary folder; one without links is used where it lies. Links may lead out of
// the package (a package assembled from shared files): what they lead to is copied in; nothing is
// ever written outside the temporary folder.
struct QuilletFormsPackage {
  std::filesystem::path url;
  std::optional<std::filesystem::path> temporaryDirectory;

  // Each real folder is copied once: a folder reached again through another link becomes a
  // relative link to its copy inside the prepared package (the compiler follows links that stay
  // inside the package). File-system errors pass through; QuilletFormsError::invalidModel for a
  // link cycle (also a link to a folder that holds the copy being written), for anything but
  // regular files and folders reached while copying, and for a copy beyond `limits`. Nothing is
  // left behind on failure.
  static QuilletFormsPackage prepare(const std::filesystem::path& package,
                                     const QuilletFormsCopyLimits& limits = QuilletFormsCopyLimits());
  // Removes the temporary folder, if any; never fails.
  void cleanup() const;

 private:
  struct Copy;
  // Copies the file or folder tree at `from` to `to` (whose parent folder exists), following
  // links. `ancestors` holds the resolved paths of the folders on the chain above `from`: a link
  // that leads back to one of them is a cycle. Nothing is ever written outside `to`.
  static void copyResolvingLinks(const std::filesystem::path& from, const std::filesystem::path& to,
                                 const std::set<std::string>& ancestors, const QuilletFormsCopyLimits& limits);
};

}  // namespace sonveil
