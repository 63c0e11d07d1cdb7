#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/concurrency/cancellation.h"
#include "sonveil/hub/download_progress.h"
#include "sonveil/hub/repo.h"
#include "sonveil/runtime/app_logger.h"

namespace sonveil {

// The test that tells old cached legacy bundles from current ones: a current bundle's
// "model.mil" carries the flexible-shape metadata newer systems need.
struct DeveziRirModelCompatibility {
  static constexpr std::string_view flexibleShapeAttribute = "[FlexibleShapeInformation =";
  static constexpr std::string_view backupSuffix = ".pre-flexible-shape-migration";

  // Whether <bundle>/model.mil reads and holds the marker.
  static bool hasFlexibleShapeMetadata(const std::filesystem::path& bundle);
  // The names whose bundle exists in `directory` and lacks the metadata, ascending.
  static std::vector<std::string> existingBundlesRequiringMigration(const std::filesystem::path& directory,
                                                                    const std::set<std::string>& modelNames);
};

// Replaces cached legacy bundles that lack the metadata: moves them aside, downloads the
// repository again, checks the new bundles, then drops the backups (or puts them back when
// anything fails). Backups left by an interrupted repair are resolved first.
//
// Repairs of one repository folder never overlap: each holds that folder's lock from its
// recovery to its last step, download included, so one repair can never take another's backups
// for leftovers of a crash. Repairs of different folders run side by side.
class DeveziRirModelCacheMigrationCoordinator {
 public:
  static DeveziRirModelCacheMigrationCoordinator& shared();

  // `modelsDirectory` is the root the repository download writes under, `repoDirectory` the
  // repository's local folder holding the bundles.
  void repairIfNeeded(Repo repo, const std::filesystem::path& modelsDirectory,
                      const std::filesystem::path& repoDirectory, ProgressHandler progressHandler = nullptr,
                      const platform::CancellationToken& cancel = {});

 private:
  DeveziRirModelCacheMigrationCoordinator();

  std::shared_ptr<std::mutex> folderLock(const std::filesystem::path& repoDirectory);
  void recoverInterruptedMigration(const std::filesystem::path& directory, const std::set<std::string>& modelNames);
  void rollback(const std::vector<std::string>& names, const std::filesystem::path& directory);

  AppLogger logger_;
  std::mutex locksMutex_;
  std::map<std::string, std::shared_ptr<std::mutex>> folderLocks_;
};

}  // namespace sonveil
