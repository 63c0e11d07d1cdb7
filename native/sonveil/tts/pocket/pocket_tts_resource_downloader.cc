#include "sonveil/tts/pocket/pocket_tts_resource_downloader.h"

#include "sonveil/hub/asset_downloader.h"
#include "sonveil/hub/hf_client.h"
#include "sonveil/hub/model_cache.h"
#include "sonveil/hub/model_loader.h"
#include "sonveil/hub/model_registry.h"
#include "sonveil/hub/repo.h"
#include "sonveil/hub/retry_policy.h"
#include "sonveil/runtime/app_logger.h"
#include "sonveil/runtime/tts_types.h"
#include "sonveil/tts/pocket/pocket_tts_constants_loader.h"
#include "sonveil/tts/pocket/pocket_tts_model_names.h"

namespace sonveil {
namespace fs = std::filesystem;
namespace Names = ModelNames::PocketTTS;

namespace {

using Path = PocketTtsResourceDownloader::Path;

const AppLogger& downloaderLogger() {
  static const AppLogger log("PocketTtsResourceDownloader");
  return log;
}

const Repo kRepo = Repo::pocketTts;
const std::string kRevision = "main";

std::string packPath(PocketTtsLanguage language, const std::string& file) {
  return language.repoSubdirectory() + "/constants_bin/" + file;
}

// Fetches one file of the repository into `target` (atomically) and returns its size.
size_t fetchInto(const std::string& repoPath, const std::string& description, const Path& target,
                 const platform::CancellationToken& cancel) {
  const std::string url = ModelRegistry::resolveModel(kRepo.remotePath(), repoPath, kRevision);
  const std::string bytes = AssetDownloader::fetchData(url, description, HFClient::session(), downloaderLogger(), cancel);
  ModelCache::writeAtomically(target, bytes);
  return bytes.size();
}

bool isComplete(const Path& folder, const std::set<std::string>& files) {
  return ModelCache::incompleteFiles(folder, files).empty();
}

void ensureBosBeforeVoice(PocketTtsLanguage language, const Path& languageRoot,
                          const platform::CancellationToken& cancel) {
  const Path target = languageRoot / "constants_bin" / "bos_before_voice.bin";
  if (fs::exists(target)) return;
  fs::create_directories(target.parent_path());
  const std::string raw(language.rawValue());
  downloaderLogger().info("Backfilling bos_before_voice.bin for cached " + raw + " pack...");
  const size_t size = fetchInto(packPath(language, "bos_before_voice.bin"), "bos_before_voice.bin (" + raw + ")",
                                target, cancel);
  downloaderLogger().info("Wrote bos_before_voice.bin (" + std::to_string(size) + " bytes)");
}

void ensureSpeakerProjWeight(PocketTtsLanguage language, const Path& languageRoot,
                             const platform::CancellationToken& cancel) {
  const std::string file(Names::speakerProjWeightFile);
  const Path target = languageRoot / "constants_bin" / file;
  if (fs::exists(target)) return;
  const std::string raw(language.rawValue());
  try {
    fs::create_directories(target.parent_path());
    const size_t size = fetchInto(packPath(language, file), file + " (" + raw + ")", target, cancel);
    downloaderLogger().info("Backfilled speaker_proj_weight.bin for " + raw + " (" + std::to_string(size) + " bytes)");
  } catch (const std::exception& e) {
    if (RetryPolicy::isCancellation(std::current_exception())) throw;
    downloaderLogger().debug("No speaker_proj_weight.bin for " + raw + " (" + platform::describe(e) +
                   "); voice cloning there is unaffected or unsupported.");
  }
}

void ensureEncoderRecoverPinv(const Path& repoDir, const platform::CancellationToken& cancel) {
  const std::string file(Names::encoderRecoverPinvFile);
  const Path target = repoDir / file;
  if (fs::exists(target)) return;
  fs::create_directories(repoDir);
  downloaderLogger().info("Fetching encoder_recover_pinv.bin (voice-clone reprojection)...");
  const size_t size = fetchInto(file, file, target, cancel);
  downloaderLogger().info("Wrote encoder_recover_pinv.bin (" + std::to_string(size) + " bytes)");
}

void tryEnsureEncoderRecoverPinv(const Path& repoDir, const platform::CancellationToken& cancel) {
  try {
    ensureEncoderRecoverPinv(repoDir, cancel);
  } catch (const std::exception& e) {
    if (RetryPolicy::isCancellation(std::current_exception())) throw;
    downloaderLogger().warning("Failed to fetch encoder_recover_pinv.bin: " + platform::describe(e) +
                     ". Non-English live voice cloning will not re-project correctly until it is available; other "
                     "paths are unaffected.");
  }
}

}  // namespace

Path PocketTtsResourceDownloader::repositoryRoot(const OptionalRoot& directory) {
  const Path root = directory ? *directory : TtsCacheDirectory::ensure();
  return root / std::string(PocketTtsConstants::defaultModelsSubdirectory) / kRepo.folderName();
}

bool PocketTtsResourceDownloader::shouldSkipAsset(const std::string& path, const std::set<std::string>& required) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= path.size()) {
    const size_t slash = path.find('/', start);
    const std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    if (!part.empty()) parts.push_back(part);
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  if (parts.empty()) return false;
  const std::string& last = parts.back();
  if (last == ".DS_Store" || last == "verify.wav") return true;
  if (last.ends_with(".mlpackage") || path.find(".mlpackage/") != std::string::npos) return true;
  for (const std::string& part : parts)
    if (part.ends_with(".mlmodelc")) {
      if (!required.count(part)) return true;
      break;
    }
  for (const std::string& part : parts)
    if (part == "constants") return true;
  return false;
}

void PocketTtsResourceDownloader::removeUnusedFlowlmVariant(const Path& languageRoot, PocketTtsPrecision keeping) {
  const std::string variant(keeping == PocketTtsPrecision::fp16 ? Names::flowlmStepV2File : Names::flowlmStepFile);
  const Path path = languageRoot / variant;
  std::error_code ec;
  if (!fs::exists(path, ec)) return;
  fs::remove_all(path, ec);
  if (ec) downloaderLogger().warning("Failed to remove unused PocketTTS variant " + variant + ": " + ec.message());
  else downloaderLogger().info("Removed unused PocketTTS variant on disk: " + variant);
}

Path PocketTtsResourceDownloader::ensureModels(PocketTtsLanguage language, const OptionalRoot& directory,
                                               PocketTtsPrecision precision, PocketTtsModelPlacement placement,
                                               ProgressHandler progressHandler,
                                               const platform::CancellationToken& cancel) {
  const Path repoDir = repositoryRoot(directory);
  const Path languageRoot = repoDir / language.repoSubdirectory();
  const std::set<std::string> required = Names::requiredModels(precision, placement);
  const std::string raw(language.rawValue());
  const std::string precisionName(pocketTtsPrecisionName(precision));
  const bool bigPack = language.transformerLayers() == 24;

  // A half-downloaded bundle must not count as cached, or every later load fails.
  std::set<std::string> requiredInRepository;
  for (const auto& name : required) requiredInRepository.insert(language.repoSubdirectory() + "/" + name);
  const bool downloaded = ModelLoader::ensureSubfolder(
      {.repo = kRepo,
       .subdirectory = language.repoSubdirectory(),
       .destination = repoDir,
       .requiredFiles = requiredInRepository,
       .downloadMessage = "Downloading PocketTTS " + raw + " (" + precisionName +
                          ") language pack from HuggingFace (" + language.repoSubdirectory() + ")...",
       .skip = [required](const std::string& path) { return shouldSkipAsset(path, required); }},
      downloaderLogger(), progressHandler, cancel);
  if (!downloaded) {
    downloaderLogger().info("PocketTTS " + raw + " (" + precisionName + ") models found in cache");
    removeUnusedFlowlmVariant(languageRoot, precision);
    try {
      ensureBosBeforeVoice(language, languageRoot, cancel);
    } catch (const std::exception& e) {
      if (RetryPolicy::isCancellation(std::current_exception())) throw;
      downloaderLogger().warning("Failed to backfill bos_before_voice.bin for " + raw + ": " + platform::describe(e) +
                       ". Cloned-voice v1 prefill will fail until this file is available; shipped snapshot voices "
                       "are unaffected.");
    }
    if (bigPack) {
      ensureSpeakerProjWeight(language, languageRoot, cancel);
      tryEnsureEncoderRecoverPinv(repoDir, cancel);
    }
    return languageRoot;
  }

  removeUnusedFlowlmVariant(languageRoot, precision);
  if (placement == PocketTtsModelPlacement::aneState && !fs::exists(languageRoot / Names::pocketStateFile))
    throw PocketTTSError::modelNotFound(
        "pocket_state.mlmodelc is required for the `.aneState` placement but is not published upstream. Install "
        "the Trial 23 multifunction artifact (bench_pipeline_mlstate, pocket_flowlm_mf_state.mlmodelc) at " +
        (languageRoot / Names::pocketStateFile).string() + ".");
  if (bigPack) tryEnsureEncoderRecoverPinv(repoDir, cancel);
  return languageRoot;
}

Path PocketTtsResourceDownloader::ensureMimiEncoder(const OptionalRoot& directory,
                                                    const platform::CancellationToken& cancel) {
  const Path repoDir = repositoryRoot(directory);
  const std::string name(Names::mimiEncoderFile);
  const Path target = repoDir / name;
  fs::create_directories(repoDir);
  // Like the pack, a half-downloaded encoder bundle does not count.
  const bool downloaded = ModelLoader::ensureSubfolder({.repo = kRepo,
                                                        .subdirectory = name,
                                                        .destination = repoDir,
                                                        .requiredFiles = {name},
                                                        .downloadMessage = "Downloading Mimi encoder for voice cloning..."},
                                                       downloaderLogger(), nullptr, cancel);
  if (!downloaded) {
    downloaderLogger().info("Mimi encoder found in cache");
    return target;
  }
  if (!fs::exists(target)) throw PocketTTSError::downloadFailed("Failed to download Mimi encoder model");
  return target;
}

std::optional<Path> PocketTtsResourceDownloader::ensurePackMimiEncoder(PocketTtsLanguage language,
                                                                       const OptionalRoot& directory,
                                                                       const platform::CancellationToken& cancel) {
  const std::string raw(language.rawValue());
  const std::string relative = language.repoSubdirectory() + "/" + std::string(Names::mimiEncoderV3File);
  try {
    const Path repoDir = repositoryRoot(directory);
    const Path target = repoDir / relative;
    fs::create_directories(repoDir);
    const bool downloaded = ModelLoader::ensureSubfolder(
        {.repo = kRepo,
         .subdirectory = relative,
         .destination = repoDir,
         .requiredFiles = {relative},
         .downloadMessage = "Downloading per-language Mimi encoder for " + raw + " voice cloning...",
         .refetchWarning = "Per-language Mimi encoder bundle for " + raw +
                           " is corrupt after resume; clearing and re-downloading once..."},
        downloaderLogger(), nullptr, cancel);
    // Found complete, it is not looked through again.
    if (downloaded && !isComplete(repoDir, {relative})) {
      downloaderLogger().warning("Per-language Mimi encoder unavailable or incomplete for " + raw +
                       "; falling back to the shared encoder + reprojection.");
      return std::nullopt;
    }
    return target;
  } catch (const std::exception& e) {
    if (RetryPolicy::isCancellation(std::current_exception())) throw;
    downloaderLogger().warning("Failed to fetch per-language Mimi encoder for " + raw + ": " + platform::describe(e) +
                     ". Falling back to the shared encoder + reprojection.");
    return std::nullopt;
  }
}

PocketTtsVoiceData PocketTtsResourceDownloader::ensureVoice(const std::string& name, PocketTtsLanguage language,
                                                            const Path& languageRoot,
                                                            const platform::CancellationToken& cancel) {
  const std::string file = PocketTtsConstantsLoader::sanitizeVoiceName(name);
  if (file.empty()) throw PocketTTSError::processingFailed("Invalid voice name: " + name);
  const Path target = languageRoot / "constants_bin" / (file + ".safetensors");
  if (!fs::exists(target)) {
    const std::string raw(language.rawValue());
    downloaderLogger().info("Downloading voice '" + file + "' for " + raw + " from HuggingFace (" + file + ".safetensors)...");
    const size_t size =
        fetchInto(packPath(language, file + ".safetensors"), file + " voice prompt (" + raw + ")", target, cancel);
    downloaderLogger().info("Downloaded voice '" + file + "' (" + std::to_string(size / 1024) + " KB)");
  }
  return PocketTtsConstantsLoader::loadVoice(name, languageRoot);
}

}  // namespace sonveil
