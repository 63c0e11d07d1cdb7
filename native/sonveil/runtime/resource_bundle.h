#pragma once

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace sonveil {

// The package's resource folder "Sonveil_Sonveil.bundle": data files that ship with the program
// rather than coming from the model hub.
class ResourceBundle {
 public:
  static constexpr std::string_view folderName = "Sonveil_Sonveil.bundle";

  explicit ResourceBundle(std::filesystem::path root) : root_(std::move(root)) {}

  // The package's folder, looked up once: beside the executable first, then where the build wrote
  // it. Nothing when neither holds it; callers report the missing resource themselves.
  static const ResourceBundle* module();
  // The first of the candidate folders that exists.
  static std::optional<ResourceBundle> locate(const std::vector<std::filesystem::path>& candidates);
  // The two places `module()` looks, in order.
  static std::vector<std::filesystem::path> searchPaths();

  const std::filesystem::path& root() const { return root_; }
  // name + "." + extension inside the folder, when that file exists.
  std::optional<std::filesystem::path> url(std::string_view name, std::string_view extension) const;

 private:
  std::filesystem::path root_;
};

}  // namespace sonveil
