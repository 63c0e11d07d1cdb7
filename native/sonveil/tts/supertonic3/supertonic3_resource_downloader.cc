#include "sonveil/tts/supertonic3/supertonic3_resource_downloader.h"

#include "platform/base/error.h"
#include "sonveil/hub/model_loader.h"
#include "sonveil/hub/model_names_synthesis.h"
#include "sonveil/hub/repo.h"
#include "sonveil/runtime/app_logger.h"
#include "sonveil/tts/supertonic3/supertonic3_error.h"

namespace sonveil::Supertonic3ResourceDownloader {
namespace {

namespace fs = std::filesystem;

const AppLogger& downloaderLogger() {
  static const AppLogger instance("Supertonic3ResourceDownloader");
  return instance;
}

fs::path cacheRoot(const std::optional<fs::path>& directory) { return ModelLoader::synthesisModelsRoot(directory); }

}  // namespace

fs::path ensureModels(const std::optional<fs::path>& directory, const std::optional<std::string>& veVariant,
                      const ProgressHandler& progressHandler, const platform::CancellationToken& cancel) {
  return ModelLoader::ensureFolder({.repo = Repo::supertonic3,
                                    .root = cacheRoot(directory),
                                    .variant = veVariant,
                                    .requiredFiles = ModelNames::Supertonic3::requiredFiles(veVariant),
                                    .foundMessage = "Supertonic-3 assets found in cache at ",
                                    .downloadMessage = "Downloading Supertonic-3 CoreML assets from HuggingFace\u2026",
                                    .downloadFailure = ModelLoader::downloadFailed<Supertonic3Error>()},
                                   downloaderLogger(), progressHandler, cancel);
}

fs::path downloadVoiceStyle(Supertonic3Voice voice, const std::optional<fs::path>& directory,
                            const ProgressHandler& progressHandler, const platform::CancellationToken& cancel) {
  const fs::path folder = cacheRoot(directory) / Repo(Repo::supertonic3).folderName();
  const std::string raw = Supertonic3Voices::rawValue(voice);
  const std::string relative = Supertonic3Voices::fileName(voice);
  const fs::path file = folder / relative;
  const bool downloaded = ModelLoader::ensureSubfolder(
      {.repo = Repo::supertonic3,
       .subdirectory = "voice_styles",
       .destination = folder,
       .requiredFiles = {relative},
       .presenceIsEnough = true,
       .downloadMessage = "Downloading Supertonic-3 voice " + raw + " from HuggingFace\u2026",
       .skip = [&](const std::string& path) { return path != relative; },
       .downloadFailure = ModelLoader::downloadFailed<Supertonic3Error>("voice " + raw + ": ")},
      downloaderLogger(), progressHandler, cancel);
  if (!downloaded) {
    downloaderLogger().info("Supertonic-3 voice " + raw + " found in cache");
    return file;
  }
  std::error_code ec;
  if (!fs::exists(file, ec)) throw Supertonic3Error::downloadFailed("voice " + raw + " missing after download");
  return file;
}

Supertonic3VoiceStyle loadVoiceStyle(Supertonic3Voice voice, const std::optional<fs::path>& directory,
                                     const ProgressHandler& progressHandler, const platform::CancellationToken& cancel) {
  return Supertonic3VoiceStyle::load(downloadVoiceStyle(voice, directory, progressHandler, cancel));
}

}  // namespace sonveil::Supertonic3ResourceDownloader
