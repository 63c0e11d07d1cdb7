#include "sonveil/tts/kokoro/devezi_rir_resource_downloader.h"

#include <exception>
#include <system_error>

#include "sonveil/hub/asset_downloader.h"
#include "sonveil/hub/hf_client.h"
#include "sonveil/hub/model_cache.h"
#include "sonveil/hub/model_loader.h"
#include "sonveil/hub/model_names_synthesis.h"
#include "sonveil/hub/model_registry.h"
#include "sonveil/hub/repo.h"
#include "sonveil/hub/retry_policy.h"
#include "sonveil/runtime/tts_types.h"
#include "sonveil/tts/frontend/japanese/mecab/japanese_mecab_dictionary.h"
#include "sonveil/text/unicode_text.h"
#include "sonveil/tts/kokoro/variants/vorevo_rev_uvida.h"
#include "sonveil/tts/kokoro/devezi_rir_model_cache_migration.h"
#include "sonveil/tts/kokoro/devezi_rir_voice_pack.h"
#include "sonveil/tts/kokoro/variants/devezi_rir_constants.h"
#include "sonveil/tts/kokoro/variants/vorevo_rev_uvida.h"

namespace sonveil {
namespace fs = std::filesystem;

namespace {

using Path = DeveziRirResourceDownloader::Path;
using Constants = DeveziRirConstants;

constexpr std::size_t kVoicePackBytes = DeveziRirVoicePack::elementCount * sizeof(float);
const std::string kRevision = "main";

const AppLogger& log() { return DeveziRirResourceDownloader::logger(); }

std::string kilobytes(std::size_t bytes) { return std::to_string(bytes / 1024); }

bool itemExists(const Path& path) {
  std::error_code ec;
  return fs::exists(path, ec);
}

Path modelsDirectory(const DeveziRirResourceDownloader::OptionalDirectory& directory) {
  if (directory) return *directory;
  return TtsCacheDirectory::ensure() / std::string(DeveziRirResourceDownloader::modelsSubdirectory);
}

Path sharedFrontEndFolder(const Path& models) { return models / Repo(Repo::kokoro).folderName(); }

// The address of a file of the Kokoro hub repository.
std::string resolve(const std::string& repositoryPath) {
  return ModelRegistry::resolveModel(Constants::g2pRemoteRepo(), repositoryPath, kRevision);
}

std::string describe(const std::exception_ptr& error) { return platform::describe(error); }

void rethrowIfCancelled(const std::exception_ptr& error) {
  if (RetryPolicy::isCancellation(error)) std::rethrow_exception(error);
}

// Fetches one repository file into memory and writes it atomically; returns its size.
std::size_t fetchAsset(const std::string& repositoryPath, const std::string& description, const Path& target,
                       const platform::CancellationToken& cancel) {
  const std::string bytes = AssetDownloader::fetchData(resolve(repositoryPath), description, HFClient::session(),
                                                       log(), cancel);
  ModelCache::writeAtomically(target, bytes);
  return bytes.size();
}

const ModelNames::FileSet& requiredFiles(DeveziRirVariant variant) {
  switch (variant) {
    case DeveziRirVariant::mandarin: return ModelNames::DeveziRir::requiredModelsZh();
    case DeveziRirVariant::japanese: return ModelNames::DeveziRir::requiredModelsJa();
    default: return ModelNames::DeveziRir::requiredModels();
  }
}

}  // namespace

const AppLogger& DeveziRirResourceDownloader::logger() {
  static const AppLogger* instance = new AppLogger("DeveziRirResourceDownloader");
  return *instance;
}

const std::vector<std::string>& DeveziRirResourceDownloader::compiledBundleFiles() {
  static const std::vector<std::string> files{"coremldata.bin", "model.mil", "metadata.json", "weights/weight.bin",
                                              "analytics/coremldata.bin"};
  return files;
}

std::optional<std::string> DeveziRirResourceDownloader::reducedVoiceName(const std::string& voice) {
  std::string reduced;
  for (char32_t c : unicode::scalars(voice)) {
    if (c == U'_' || unicode::isLetter(c) || unicode::isNumber(c)) unicode::appendUtf8(reduced, c);
  }
  if (reduced.empty()) return std::nullopt;
  return reduced;
}

Path DeveziRirResourceDownloader::repositoryDirectory(DeveziRirVariant variant, const OptionalDirectory& directory) {
  return modelsDirectory(directory) / variant.repo().folderName();
}

Path DeveziRirResourceDownloader::ensureModels(DeveziRirVariant variant, const OptionalDirectory& directory,
                                               ProgressHandler progressHandler,
                                               const platform::CancellationToken& cancel) {
  const Path models = modelsDirectory(directory);
  const Repo repo = variant.repo();
  const Path repoDirectory = models / repo.folderName();
  const std::string raw(variant.rawValue());

  DeveziRirModelCacheMigrationCoordinator::shared().repairIfNeeded(repo, models, repoDirectory, progressHandler,
                                                                   cancel);
  return ModelLoader::ensureFolder({.repo = repo,
                                    .root = models,
                                    .requiredFiles = requiredFiles(variant),
                                    .foundMessage = "Kokoro models (" + raw + ") found in cache at ",
                                    .downloadMessage = "Downloading Kokoro models (" + raw + ") from HuggingFace...",
                                    .presenceIsEnough = true},
                                   log(), progressHandler, cancel);
}

Path DeveziRirResourceDownloader::ensureVoicePack(const std::string& voice, const Path& repoDirectory,
                                                  DeveziRirVariant variant,
                                                  const platform::CancellationToken& cancel) {
  const std::optional<std::string> reduced = reducedVoiceName(voice);
  if (!reduced) throw VorevoRevUvida::downloadFailed("Invalid voice name: " + voice);
  const std::string relative = (variant.useVoicesSubdir() ? "voices/" : "") + *reduced + ".bin";
  const Path destination = repoDirectory / relative;
  if (itemExists(destination)) return destination;
  fs::create_directories(destination.parent_path());
  const Repo repo = variant.repo();
  log().info("Downloading voice pack '" + *reduced + "' (" + std::string(variant.rawValue()) +
             ") from HuggingFace...");

  try {
    const std::string url = resolve(repo.subPath().value_or("") + "/" + relative);
    const std::string bytes = AssetDownloader::fetchData(url, *reduced + " voice pack", HFClient::session(), log(),
                                                         cancel);
    if (bytes.size() == kVoicePackBytes) {
      ModelCache::writeAtomically(destination, bytes);
      log().info("Downloaded voice pack '" + *reduced + "' (" + kilobytes(bytes.size()) + " KB)");
      return destination;
    }
  } catch (const std::exception&) {
    rethrowIfCancelled(std::current_exception());  // any other failure leads to the JSON form
  }

  const auto notFound = [&] { return VorevoRevUvida::voiceNotFound(voice, variant, variant.knownVoices()); };
  if (repo != Repo::deveziRir) throw notFound();
  std::string json;
  std::vector<std::uint8_t> binary;
  try {
    json = AssetDownloader::fetchData(resolve("voices/" + *reduced + ".json"), *reduced + " voice pack (json)",
                                      HFClient::session(), log(), cancel);
    binary = DeveziRirVoicePack::loadJSON(json).binaryData();
  } catch (const std::exception&) {
    rethrowIfCancelled(std::current_exception());
    throw notFound();
  }
  ModelCache::writeAtomically(destination, std::string(binary.begin(), binary.end()));
  log().info("Converted voice pack '" + *reduced + "' from voices/" + *reduced + ".json (" + kilobytes(json.size()) +
             " KB \u2192 " + kilobytes(binary.size()) + " KB)");
  return destination;
}

Path DeveziRirResourceDownloader::ensureMandarinG2P(const Path& repoDirectory, ProgressHandler,
                                                    const platform::CancellationToken& cancel) {
  const Path folder = repoDirectory / std::string(Constants::g2pSubdir);
  fs::create_directories(folder);
  for (std::string_view name : {Constants::g2pPinyinPhrasesRemoteFile, Constants::g2pPinyinSingleRemoteFile}) {
    const std::string file(name);
    const Path target = folder / file;
    if (itemExists(target)) continue;
    log().info("Downloading Mandarin G2P asset '" + file + "' from " + Constants::g2pRemoteRepo() + "/" +
               Constants::g2pRemoteSubdir() + "/...");
    const std::size_t size =
        fetchAsset(Constants::g2pRemoteSubdir() + "/" + file, "Mandarin G2P asset " + file, target, cancel);
    log().info("Cached " + file + " (" + kilobytes(size) + " KB)");
  }
  return folder;
}

std::optional<Path> DeveziRirResourceDownloader::ensureMandarinJiebaHmm(const Path& repoDirectory,
                                                                        const platform::CancellationToken& cancel) {
  const Path folder = repoDirectory / std::string(Constants::g2pSubdir);
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) {
    log().warning("Could not create jieba HMM cache dir: " + ec.message());
    return std::nullopt;
  }
  for (std::string_view name :
       {Constants::jiebaHmmStartRemoteFile, Constants::jiebaHmmTransRemoteFile, Constants::jiebaHmmEmitRemoteFile}) {
    const std::string file(name);
    const Path target = folder / file;
    if (itemExists(target)) continue;
    try {
      log().info("Downloading jieba HMM asset '" + file + "' from " + Constants::g2pRemoteRepo() + "/" +
                 Constants::g2pRemoteSubdir() + "/...");
      const std::size_t size =
          fetchAsset(Constants::g2pRemoteSubdir() + "/" + file, "jieba HMM asset " + file, target, cancel);
      log().info("Cached " + file + " (" + kilobytes(size) + " KB)");
    } catch (const std::exception&) {
      log().warning("Jieba HMM asset '" + file + "' unavailable (" + describe(std::current_exception()) +
                    "); HMM segmentation disabled.");
      return std::nullopt;
    }
  }
  return folder;
}

std::optional<Path> DeveziRirResourceDownloader::ensureMandarinG2pw(const Path& repoDirectory,
                                                                    const platform::CancellationToken& cancel) {
  const std::string dictOnly = " \u2014 Mandarin G2P will run dict-only";
  const Path folder = repoDirectory / std::string(Constants::g2pwSubdir);
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) {
    log().info("g2pW assets unavailable (could not create cache dir: " + ec.message() + ")");
    return std::nullopt;
  }
  for (std::string_view name : {Constants::g2pwVocabRemoteFile, Constants::g2pwPolyphonicCharsRemoteFile}) {
    const std::string file(name);
    const Path target = folder / file;
    if (itemExists(target)) continue;
    try {
      const std::size_t size =
          fetchAsset(Constants::g2pwRemoteSubdir() + "/" + file, "Mandarin g2pW asset " + file, target, cancel);
      log().info("Cached " + file + " (" + kilobytes(size) + " KB)");
    } catch (const std::exception&) {
      log().info("g2pW asset '" + file + "' unavailable (" + describe(std::current_exception()) + ")" + dictOnly);
      return std::nullopt;
    }
  }
  const Path bundle = folder / std::string(Constants::g2pwModelBundle);
  if (!itemExists(bundle)) {
    log().info("g2pW CoreML bundle missing at " + bundle.string() + dictOnly);
    return std::nullopt;
  }
  return folder;
}

Path DeveziRirResourceDownloader::ensureJapaneseG2P(const Path& repoDirectory,
                                                    const platform::CancellationToken& cancel) {
  const Path folder = repoDirectory / std::string(Constants::g2pSubdir);
  fs::create_directories(folder);
  for (const std::string& name : Constants::japaneseG2PFiles()) {
    const Path target = folder / name;
    if (itemExists(target)) {
      try {
        JapaneseMecabDictionary::validateAsset(name, target);
        continue;
      } catch (const std::exception& e) {
        log().warning("Cached Japanese G2P asset '" + name + "' rejected (" + platform::fullFormOf(e) +
                      "); re-downloading");
        std::error_code ignored;
        fs::remove(target, ignored);
      }
    }
    log().info("Downloading Japanese G2P asset '" + name + "' from " + Constants::g2pRemoteRepo() + "/" +
               Constants::japaneseG2PRemoteSubdir() + "/...");
    const AssetDownloader::Descriptor descriptor{
        "Japanese G2P asset " + name, resolve(Constants::japaneseG2PRemoteSubdir() + "/" + name), target, true,
        AssetDownloader::TransferMode::file(AssetDownloader::defaultFileMover)};
    AssetDownloader::ensure(descriptor, HFClient::session(), log(), cancel);
    // A bad transfer must not stay behind looking like a valid cache entry.
    try {
      JapaneseMecabDictionary::validateAsset(name, target);
    } catch (...) {
      std::error_code ignored;
      fs::remove(target, ignored);
      throw;
    }
  }
  return folder;
}

Path DeveziRirResourceDownloader::ensureLexiconCache(const std::string& fileName, const OptionalDirectory& directory,
                                                     const platform::CancellationToken& cancel) {
  const Path folder = sharedFrontEndFolder(modelsDirectory(directory));
  fs::create_directories(folder);
  const Path target = folder / fileName;
  if (itemExists(target)) return target;
  const AssetDownloader::Descriptor descriptor{fileName, resolve(fileName), target, true,
                                               AssetDownloader::TransferMode::data(AssetDownloader::defaultDataWriter)};
  return AssetDownloader::ensure(descriptor, HFClient::session(), log(), cancel);
}

std::optional<Path> DeveziRirResourceDownloader::ensureEnglishLexicon(const OptionalDirectory& directory,
                                                                      const platform::CancellationToken& cancel) {
  try {
    return ensureLexiconCache("us_lexicon_cache.json", directory, cancel).parent_path();
  } catch (const std::exception&) {
    log().warning("English lexicon cache unavailable (" + describe(std::current_exception()) +
                  ") \u2014 falling back to BART G2P only");
    return std::nullopt;
  }
}

void DeveziRirResourceDownloader::ensureG2PAssets(const OptionalDirectory& directory, ProgressHandler progressHandler,
                                                  const platform::CancellationToken& cancel) {
  const Path models = modelsDirectory(directory);
  ModelLoader::ensureFolder({.repo = Repo::kokoro,
                             .root = models,
                             .variant = std::string("g2p-only"),
                             .requiredFiles = ModelNames::G2P::requiredModels(),
                             .downloadMessage = "Downloading shared kokoro G2P assets from HuggingFace...",
                             .presenceIsEnough = true},
                            log(), progressHandler, cancel);
}

void DeveziRirResourceDownloader::ensureMultilingualG2PAssets(const OptionalDirectory& directory,
                                                              ProgressHandler progressHandler,
                                                              const platform::CancellationToken& cancel) {
  const Path folder = sharedFrontEndFolder(modelsDirectory(directory));
  for (const auto& bundle : ModelNames::MultilingualG2P::requiredModels()) {  // a set: ascending
    std::set<std::string> files;
    for (const auto& file : compiledBundleFiles()) files.insert(bundle + "/" + file);
    ModelLoader::ensureSubfolder({.repo = Repo::kokoro,
                                  .subdirectory = bundle,
                                  .destination = folder,
                                  .requiredFiles = files,
                                  .presenceIsEnough = true,
                                  .downloadMessage = "Downloading " + bundle + " from HuggingFace..."},
                                 log(), progressHandler, cancel);
  }
}

}  // namespace sonveil
