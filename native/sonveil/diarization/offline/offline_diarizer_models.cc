#include "sonveil/diarization/offline/offline_diarizer_models.h"

#include <chrono>
#include <cstdint>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/base/base64.h"
#include "platform/base/paths.h"
#include "sonveil/diarization/offline/offline_diarization_error.h"
#include "sonveil/hub/model_loader.h"
#include "sonveil/hub/repo.h"
#include "sonveil/runtime/app_logger.h"
#include "sonveil/runtime/little_endian.h"
#include "sonveil/runtime/timing_text.h"

namespace sonveil {
namespace {

const char* const kPldaFile = "plda-parameters.json";

// Standard Base64; characters outside the alphabet (line breaks, spaces) are skipped.
// Padding ends the data. A dangling single character cannot encode a byte: failure.
std::optional<std::vector<uint8_t>> decodeBase64(const std::string& text) {
  auto decoded = platform::decodeBase64(text, platform::Base64Padding::kEndsData);
  if (decoded.danglingSymbol) return std::nullopt;
  return std::vector<uint8_t>(decoded.bytes.begin(), decoded.bytes.end());
}

}  // namespace

std::string OfflineDiarizerModels::computeUnitsName(int raw) {
  return "." + coreml::unitsLabel(static_cast<coreml::MLComputeUnits>(raw));
}

std::filesystem::path OfflineDiarizerModels::defaultModelsDirectory() {
  return platform::applicationSupportDirectory() / "Sonveil" / "Models";
}

OfflineDiarizerModels::ModelLoader OfflineDiarizerModels::localFolderLoader() {
  return [](const std::vector<std::string>& names, const std::filesystem::path& directory,
            coreml::MLComputeUnits units) {
    std::map<std::string, std::shared_ptr<coreml::MLModel>> models;
    const auto configuration = sonveil::ModelLoader::configuration(units);
    const std::filesystem::path folder = directory / Repo(Repo::diarizer).folderName();
    for (const auto& name : names) {
      models[name] = sonveil::ModelLoader::open(folder / name, configuration);
    }
    return models;
  };
}

OfflineDiarizerModels OfflineDiarizerModels::load(
    const std::optional<std::filesystem::path>& from,
    const std::optional<coreml::MLModelConfiguration>& configuration, const ModelLoader& loader) {
  AppLogger logger("OfflineDiarizerModels");
  const std::filesystem::path root = from ? *from : defaultModelsDirectory();
  logger.info("Loading offline diarization models from " + root.string());
  const auto start = std::chrono::steady_clock::now();
  const coreml::MLComputeUnits units =
      configuration ? configuration->computeUnits : coreml::MLComputeUnits::all;

  auto first = loader({"Segmentation.mlmodelc", "Embedding.mlmodelc", "PldaRho.mlmodelc"}, root,
                      units);
  auto take = [](std::map<std::string, std::shared_ptr<coreml::MLModel>>& table,
                 const std::string& file, const std::string& name) {
    auto it = table.find(file);
    if (it == table.end() || !it->second) throw OfflineDiarizationError::modelNotLoaded(name);
    return it->second;
  };
  OfflineDiarizerModels models;
  models.segmentationModel = take(first, "Segmentation.mlmodelc", "Segmentation");
  models.embeddingModel = take(first, "Embedding.mlmodelc", "Embedding");
  models.pldaRhoModel = take(first, "PldaRho.mlmodelc", "PldaRho");

  auto second = loader({"FBank.mlmodelc"}, root, coreml::MLComputeUnits::cpuOnly);
  models.fbankModel = take(second, "FBank.mlmodelc", "FBank");

  models.pldaPsi = loadPLDAPsi(root);
  models.compilationDuration = secondsSince(start);

  logger.info("Offline diarization models ready (compile: " + decimalText(models.compilationDuration, 3) +
              "s, computeUnits: segmentation/embedding/plda=" +
              computeUnitsName(static_cast<int>(units)) + ", fbank=" + ".cpuOnly" + ")");
  return models;
}

std::vector<double> OfflineDiarizerModels::loadPLDAPsi(const std::filesystem::path& root) {
  const Repo repo = Repo::diarizer;
  const std::string folder = repo.folderName();
  const std::vector<std::filesystem::path> candidates = {
      root / kPldaFile,
      root / folder / kPldaFile,
      root / (folder + "-coreml") / kPldaFile,
      root / (folder + "-offline") / kPldaFile,
  };
  std::optional<std::filesystem::path> found;
  for (const auto& candidate : candidates) {
    std::error_code ec;
    if (std::filesystem::exists(candidate, ec)) {
      found = candidate;
      break;
    }
  }
  if (!found) {
    throw OfflineDiarizationError::processingFailed("PLDA parameters file not found in " +
                                                    root.string());
  }

  std::ifstream in(*found, std::ios::binary);
  std::ostringstream contents;
  if (!in || !(contents << in.rdbuf())) {
    throw std::filesystem::filesystem_error("Cannot read PLDA parameters", *found,
                                            std::make_error_code(std::errc::io_error));
  }
  // A parse error is passed on unchanged (nlohmann::json::parse_error).
  const nlohmann::json document = nlohmann::json::parse(contents.str());

  const auto failure = [] {
    return OfflineDiarizationError::processingFailed("Failed to decode PLDA psi parameters");
  };
  if (!document.is_object()) throw failure();
  auto tensors = document.find("tensors");
  if (tensors == document.end() || !tensors->is_object()) throw failure();
  auto psi = tensors->find("psi");
  if (psi == tensors->end() || !psi->is_object()) throw failure();
  auto data = psi->find("data_base64");
  if (data == psi->end() || !data->is_string()) throw failure();
  auto bytes = decodeBase64(data->get<std::string>());
  if (!bytes) throw failure();
  if (bytes->size() < 4) {
    throw OfflineDiarizationError::processingFailed("PLDA psi tensor is empty");
  }

  std::vector<double> values(bytes->size() / 4);
  for (size_t i = 0; i < values.size(); ++i) values[i] = readLEFloat32(bytes->data() + 4 * i);
  return values;
}

}  // namespace sonveil
