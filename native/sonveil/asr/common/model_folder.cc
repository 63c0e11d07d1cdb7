#include "sonveil/asr/common/model_folder.h"

#include <cerrno>
#include <charconv>
#include <fstream>
#include <sstream>
#include <system_error>

#include <nlohmann/json.hpp>

#include "sonveil/hub/ml_model_configuration_utils.h"
#include "sonveil/hub/model_loader.h"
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

}  // namespace

std::shared_ptr<coreml::MLModel> loadModel(std::string_view family, const std::string& name,
                                           const fs::path& directory,
                                           const coreml::MLModelConfiguration& configuration) {
  if (auto model = ModelLoader::openCompiledOrPackage(directory, name, configuration)) return model;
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
  const std::string name(family);
  const AppLogger log(name + "Models");
  const fs::path root = MLModelConfigurationUtils::defaultModelsDirectory();
  if (force) {
    // With the folder gone no required file is complete, so the loader fetches it again.
    std::error_code ignored;
    fs::remove_all(root / repo.folderName(), ignored);
  }
  return ModelLoader::ensureFolder(
      {.repo = repo,
       .root = root,
       .variant = variant,
       .requiredFiles = requiredFiles,
       .foundMessage = name + " models already present at: ",
       .downloadMessage = "Downloading " + name + " models" + std::string(detail) + " from HuggingFace...",
       .afterDownload = [&](const fs::path&) { log.info("Successfully downloaded " + name + " models"); }},
      log, progressHandler, cancel);
}

}  // namespace sonveil::model_folder
