#include "sonveil/runtime/resource_bundle.h"

#include <string>
#include <system_error>

#ifndef SONVEIL_RESOURCE_BUNDLE_DIR
#define SONVEIL_RESOURCE_BUNDLE_DIR ""
#endif

namespace sonveil {

std::vector<std::filesystem::path> ResourceBundle::searchPaths() {
  std::vector<std::filesystem::path> paths;
  std::error_code ec;
  const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) paths.push_back(executable.parent_path() / folderName);
  const std::filesystem::path built(SONVEIL_RESOURCE_BUNDLE_DIR);
  if (!built.empty()) paths.push_back(built);
  return paths;
}

std::optional<ResourceBundle> ResourceBundle::locate(const std::vector<std::filesystem::path>& candidates) {
  for (const auto& candidate : candidates) {
    std::error_code ec;
    if (std::filesystem::is_directory(candidate, ec)) return ResourceBundle(candidate);
  }
  return std::nullopt;
}

const ResourceBundle* ResourceBundle::module() {
  static const std::optional<ResourceBundle> bundle = locate(searchPaths());
  return bundle ? &*bundle : nullptr;
}

std::optional<std::filesystem::path> ResourceBundle::url(std::string_view name, std::string_view extension) const {
  std::string file(name);
  if (!extension.empty()) file.append(".").append(extension);
  const std::filesystem::path path = root_ / file;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
  return path;
}

}  // namespace sonveil
