#include "sonveil/tts/kokoro/devezi_rir_model_cache_migration.h"

#include <algorithm>
#include <functional>
#include <system_error>

#include "sonveil/hub/model_loader.h"
#include "sonveil/hub/model_names_synthesis.h"
#include "sonveil/runtime/audio_sample_source.h"
#include "sonveil/tts/kokoro/variants/vorevo_rev_uvida.h"

namespace sonveil {
namespace fs = std::filesystem;

namespace {

fs::path backupOf(const fs::path& directory, const std::string& name) {
  return directory / (name + std::string(DeveziRirModelCompatibility::backupSuffix));
}

bool entryExists(const fs::path& path) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(path, ec));
}

std::string joined(const std::vector<std::string>& names) {
  std::string out;
  for (const auto& name : names) out += (out.empty() ? "" : ", ") + name;
  return out;
}

// remove_all that reports its failure instead of throwing.
std::error_code removeTree(const fs::path& path) {
  std::error_code ec;
  fs::remove_all(path, ec);
  return ec;
}

}  // namespace

bool DeveziRirModelCompatibility::hasFlexibleShapeMetadata(const fs::path& bundle) {
  try {
    const MappedFileData program(bundle / "model.mil");
    const auto* begin = reinterpret_cast<const char*>(program.data());
    const char* end = begin + program.size();
    const std::boyer_moore_horspool_searcher searcher(flexibleShapeAttribute.begin(), flexibleShapeAttribute.end());
    return std::search(begin, end, searcher) != end;
  } catch (const std::exception&) {
    return false;  // an unreadable program counts as lacking the metadata
  }
}

std::vector<std::string> DeveziRirModelCompatibility::existingBundlesRequiringMigration(
    const fs::path& directory, const std::set<std::string>& modelNames) {
  std::vector<std::string> stale;
  for (const auto& name : modelNames) {  // a set: already ascending
    const fs::path bundle = directory / name;
    if (entryExists(bundle) && !hasFlexibleShapeMetadata(bundle)) stale.push_back(name);
  }
  return stale;
}

DeveziRirModelCacheMigrationCoordinator::DeveziRirModelCacheMigrationCoordinator()
    : logger_("DeveziRirModelCacheMigration") {}

DeveziRirModelCacheMigrationCoordinator& DeveziRirModelCacheMigrationCoordinator::shared() {
  static DeveziRirModelCacheMigrationCoordinator* coordinator = new DeveziRirModelCacheMigrationCoordinator();
  return *coordinator;
}

std::shared_ptr<std::mutex> DeveziRirModelCacheMigrationCoordinator::folderLock(const fs::path& repoDirectory) {
  std::error_code ec;
  fs::path key = fs::weakly_canonical(fs::absolute(repoDirectory), ec);
  if (ec) key = fs::absolute(repoDirectory).lexically_normal();
  std::lock_guard guard(locksMutex_);
  auto& lock = folderLocks_[key.string()];
  if (!lock) lock = std::make_shared<std::mutex>();
  return lock;
}

void DeveziRirModelCacheMigrationCoordinator::repairIfNeeded(Repo repo, const fs::path& modelsDirectory,
                                                             const fs::path& repoDirectory,
                                                             ProgressHandler progressHandler,
                                                             const platform::CancellationToken& cancel) {
  const auto& modelNames = ModelNames::DeveziRir::requiredCoreMLModels();
  const std::shared_ptr<std::mutex> lock = folderLock(repoDirectory);
  std::lock_guard guard(*lock);

  recoverInterruptedMigration(repoDirectory, modelNames);
  const std::vector<std::string> stale =
      DeveziRirModelCompatibility::existingBundlesRequiringMigration(repoDirectory, modelNames);
  if (stale.empty()) return;
  logger_.warning("Replacing legacy Kokoro ANE bundles without OS 27 flexible-shape metadata: " + joined(stale));

  std::vector<std::string> moved;
  for (const auto& name : stale) {
    std::error_code ec;
    fs::rename(repoDirectory / name, backupOf(repoDirectory, name), ec);
    if (ec) {
      rollback(moved, repoDirectory);
      throw fs::filesystem_error("cannot move bundle aside", repoDirectory / name, backupOf(repoDirectory, name), ec);
    }
    moved.push_back(name);
  }

  try {
    ModelLoader::downloadFolder({.repo = repo, .root = modelsDirectory}, progressHandler, cancel);
  } catch (...) {
    rollback(moved, repoDirectory);
    throw;
  }

  std::vector<std::string> stillStale;
  for (const auto& name : moved) {
    if (!DeveziRirModelCompatibility::hasFlexibleShapeMetadata(repoDirectory / name)) stillStale.push_back(name);
  }
  if (!stillStale.empty()) {
    rollback(moved, repoDirectory);
    throw VorevoRevUvida::downloadFailed("Replacement bundles still lack FlexibleShapeInformation: " +
                                         joined(stillStale));
  }

  for (const auto& name : moved) {
    const fs::path backup = backupOf(repoDirectory, name);
    if (const std::error_code ec = removeTree(backup)) {
      logger_.warning("Could not remove Kokoro ANE migration backup at " + backup.string() + ": " + ec.message());
    }
  }
  logger_.info("Kokoro ANE flexible-shape cache migration completed");
}

void DeveziRirModelCacheMigrationCoordinator::recoverInterruptedMigration(const fs::path& directory,
                                                                          const std::set<std::string>& modelNames) {
  for (const auto& name : modelNames) {
    const fs::path bundle = directory / name;
    const fs::path backup = backupOf(directory, name);
    if (!entryExists(backup)) continue;
    if (DeveziRirModelCompatibility::hasFlexibleShapeMetadata(bundle)) {
      // The repair got as far as a good new bundle: the backup is stale.
      if (const std::error_code ec = removeTree(backup)) {
        logger_.warning("Could not remove stale Kokoro ANE migration backup at " + backup.string() + ": " +
                        ec.message());
      }
      continue;
    }
    std::error_code ec;
    if (entryExists(bundle)) {
      fs::remove_all(bundle, ec);
      if (ec) throw fs::filesystem_error("cannot remove interrupted bundle", bundle, ec);
    }
    fs::rename(backup, bundle, ec);
    if (ec) throw fs::filesystem_error("cannot restore bundle backup", backup, bundle, ec);
    logger_.info("Recovered interrupted Kokoro ANE cache migration for " + name);
  }
}

void DeveziRirModelCacheMigrationCoordinator::rollback(const std::vector<std::string>& names,
                                                       const fs::path& directory) {
  for (auto it = names.rbegin(); it != names.rend(); ++it) {
    const fs::path bundle = directory / *it;
    const fs::path backup = backupOf(directory, *it);
    std::error_code ec;
    if (entryExists(bundle)) ec = removeTree(bundle);
    if (!ec && entryExists(backup)) fs::rename(backup, bundle, ec);
    if (ec) logger_.error("Failed to roll back Kokoro ANE cache migration for " + *it + ": " + ec.message());
  }
}

}  // namespace sonveil
