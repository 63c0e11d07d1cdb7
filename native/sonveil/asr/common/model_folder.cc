#include "sonveil/asr/common/model_folder.h"

#include <cerrno>
#include <charconv>
#include <fstream>
#include <sstream>
#include <system_error>

#include <nlohmann/json.hpp>

#include "platform/base/paths.h"
#include "sonveil/hub/model_cache.h"
#include "sonveil/hub/model_hub.h"
#include "sonveil/runtime/app_logger.h"
#include "sonveil/runtime/shared_errors.h"

namespace sonveil::model_folder {

namespace fs = std::filesystem;

namespace {

std::string readWholeFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    const int code = errno != 0 ? errno : ENOENT;
    throw std::system_error(code, std::generic_category(), "Cannot read " + file.string());
  }
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

// An optional sign and decimal digits, within int64.
std::optional<int64_t> decimalKey(std::string_view key) {
  if (!key.empty() && key.front() == '+') {
    key.remove_prefix(1);
    if (!key.empty() && key.front() == '-') return std::nullopt;
  }
  int64_t value = 0;
  const auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), value);
  if (key.empty() || error != std::errc() || end != key.data() + key.size()) return std::nullopt;
  return value;
}

bool existsAt(const fs::path& path) {
  std::error_code ec;
  return fs::exists(path, ec);
}

}  // namespace

coreml::MLModelConfiguration configuration(coreml::MLComputeUnits units) {
  coreml::MLModelConfiguration result;
  result.computeUnits = units;
  return result;
}

fs::path modelsRootDirectory() {
  fs::path support = platform::applicationSupportDirectory();
  if (support.empty()) support = platform::temporaryDirectory();
  return support / "Sonveil" / "Models";
}

std::shared_ptr<coreml::MLModel> loadModel(std::string_view family, const std::string& name,
                                                       const fs::path& directory,
                                                       const coreml::MLModelConfiguration& configuration) {
  const fs::path compiled = directory / (name + ".mlmodelc");
  if (existsAt(compiled)) return coreml::MLModel::load(compiled, configuration);
  const fs::path package = directory / (name + ".mlpackage");
  if (existsAt(package)) return coreml::MLModel::loadPackage(package, configuration);
  throw ASRError::processingFailed(std::string(family) + " model not found: " + name);
}

CtcVocabulary loadVocabulary(const fs::path& directory) {
  const std::string text = readWholeFile(directory / "vocab.json");
  const nlohmann::ordered_json root = nlohmann::ordered_json::parse(text, nullptr, /*allow_exceptions=*/false);
  const auto allTexts = [](const nlohmann::ordered_json& value) {
    for (const auto& item : value) {
      if (!item.is_string()) return false;
    }
    return true;
  };
  CtcVocabulary vocabulary;
  if (root.is_array() && allTexts(root)) {
    for (std::size_t i = 0; i < root.size(); ++i) vocabulary[static_cast<int64_t>(i)] = root[i].get<std::string>();
    return vocabulary;
  }
  if (root.is_object() && allTexts(root)) {
    // In file order, so that of two keys naming one id the later one wins.
    for (const auto& [key, value] : root.items()) {
      if (const auto id = decimalKey(key)) vocabulary[*id] = value.get<std::string>();
    }
    return vocabulary;
  }
  throw ASRError::processingFailed("Failed to parse vocab.json (expected array or dict)");
}

fs::path download(std::string_view family, std::string_view detail, Repo repo,
                  const std::optional<std::string>& variant, const std::set<std::string>& requiredFiles, bool force,
                  ProgressHandler progressHandler, const platform::CancellationToken& cancel) {
  const AppLogger log(std::string(family) + "Models");
  const fs::path root = modelsRootDirectory();
  const fs::path directory = root / repo.folderName();
  if (force) {
    std::error_code ignored;
    fs::remove_all(directory, ignored);
  } else if (ModelCache::incompleteFiles(directory, requiredFiles).empty()) {
    log.info(std::string(family) + " models already present at: " + directory.string());
    return directory;
  }
  log.info("Downloading " + std::string(family) + " models" + std::string(detail) + " from HuggingFace...");
  ModelHub::download(repo, root, variant, {}, DownloadConfig::defaultConfig(), std::move(progressHandler), nullptr,
                     cancel);
  log.info("Successfully downloaded " + std::string(family) + " models");
  return directory;
}

}  // namespace sonveil::model_folder
