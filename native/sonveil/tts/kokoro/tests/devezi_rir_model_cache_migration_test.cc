#include "sonveil/tts/kokoro/devezi_rir_model_cache_migration.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "kokoro_hub_fixture.h"
#include "sonveil/hub/download_error.h"
#include "sonveil/tts/kokoro/testing/thrown_error.h"
#include "sonveil/tts/kokoro/variants/vorevo_rev_uvida.h"

namespace sonveil {
namespace {
namespace devezi_rir_model_cache_migration_test {

namespace fs = std::filesystem;
using platform::LogType;
using testing::programText;
using testing::readFile;
using testing::writeBundle;
using testing::writeFile;

const std::string kCategory = "DeveziRirModelCacheMigration";
const std::string kNoise = "KokoroNoise_v2.mlmodelc";
const std::string kTail = "KokoroTail_v2.mlmodelc";
const std::string kSuffix = ".pre-flexible-shape-migration";

class MigrationTest : public testing::KokoroHubTest {
 protected:
  void repair() {
    DeveziRirModelCacheMigrationCoordinator::shared().repairIfNeeded(Repo::deveziRir, models(), aneFolder());
  }
  std::string program(const std::string& name) const { return readFile(aneFolder() / name / "model.mil"); }
  bool hasBackup(const std::string& name) const { return fs::exists(aneFolder() / (name + kSuffix)); }
  // Stale bundles whose program is there but unmarked, tagged so their return can be seen.
  void makeStale(const std::vector<std::string>& names) {
    for (const auto& name : names) writeBundle(aneFolder() / name, false, "stale " + name);
  }
};

TEST_F(MigrationTest, BundleTestAndStaleList) {
  testing::ScratchDir dir;
  writeBundle(dir.path() / "KokoroAlbert.mlmodelc", true);
  writeBundle(dir.path() / "KokoroVocoder.mlmodelc", false);
  writeFile(dir.path() / "KokoroAlignment.mlmodelc" / "coremldata.bin", "no program");
  // The marker split over the end of the file is no marker.
  writeFile(dir.path() / "KokoroTail_v2.mlmodelc" / "model.mil", "[FlexibleShapeInformation");
  const auto stale = DeveziRirModelCompatibility::existingBundlesRequiringMigration(
      dir.path(), {"KokoroAlbert.mlmodelc", "KokoroVocoder.mlmodelc", "KokoroAlignment.mlmodelc",
                   "KokoroTail_v2.mlmodelc", "KokoroProsody_v2.mlmodelc"});
  EXPECT_EQ(stale, (std::vector<std::string>{"KokoroAlignment.mlmodelc", "KokoroTail_v2.mlmodelc",
                                             "KokoroVocoder.mlmodelc"}));
}

TEST_F(MigrationTest, AllMarkedOrMissingBundlesAreLeftAlone) {
  cacheEnglishRepository();
  fs::remove_all(aneFolder() / kNoise);  // a bundle that does not exist is never migrated
  repair();
  EXPECT_TRUE(hub_.requests().empty());
  EXPECT_TRUE(env_.logged(LogType::info, kCategory).empty());
  EXPECT_TRUE(env_.logged(LogType::error, kCategory).empty());
  EXPECT_FALSE(fs::exists(aneFolder() / kNoise));
  EXPECT_FALSE(hasBackup(kNoise));
}

TEST_F(MigrationTest, StaleBundlesAreReplacedAndBackupsRemoved) {
  serveEnglishRepository();
  cacheEnglishRepository({kNoise, kTail});
  repair();
  EXPECT_EQ(program(kNoise), programText(true, "new"));
  EXPECT_EQ(program(kTail), programText(true, "new"));
  EXPECT_EQ(program("KokoroAlbert.mlmodelc"), programText(true, "old"));
  EXPECT_FALSE(hasBackup(kNoise));
  EXPECT_FALSE(hasBackup(kTail));
  EXPECT_TRUE(wasLogged(kCategory,
                        "Replacing legacy Kokoro ANE bundles without OS 27 flexible-shape metadata: " + kNoise + ", " +
                            kTail,
                        LogType::error));
  EXPECT_TRUE(wasLogged(kCategory, "Kokoro ANE flexible-shape cache migration completed"));
}

TEST_F(MigrationTest, FailedDownloadPutsOldBundlesBack) {
  cacheEnglishRepository();
  makeStale({kNoise, kTail});  // the hub serves nothing
  testing::thrownError<DownloadError>([&] { repair(); });
  EXPECT_EQ(program(kNoise), programText(false, "stale " + kNoise));
  EXPECT_EQ(program(kTail), programText(false, "stale " + kTail));
  EXPECT_FALSE(hasBackup(kNoise));
  EXPECT_FALSE(hasBackup(kTail));
}

TEST_F(MigrationTest, UnmarkedReplacementsAreRejected) {
  serveEnglishRepository(false);
  cacheEnglishRepository();
  makeStale({kNoise, kTail});
  const auto error = testing::thrownError<VorevoRevUvida>([&] { repair(); });
  EXPECT_EQ(error.errorCase(), VorevoRevUvida::Case::downloadFailed);
  EXPECT_EQ(error.text(), "Replacement bundles still lack FlexibleShapeInformation: " + kNoise + ", " + kTail);
  EXPECT_EQ(program(kNoise), programText(false, "stale " + kNoise));
  EXPECT_EQ(program(kTail), programText(false, "stale " + kTail));
  EXPECT_FALSE(hasBackup(kNoise));
  EXPECT_FALSE(hasBackup(kTail));
}

TEST_F(MigrationTest, InterruptedMigrationsAreResolved) {
  enum class Bundle { good, unmarked, missing };
  struct Case {
    Bundle bundle;
    bool restored;
  } cases[] = {{Bundle::good, false}, {Bundle::unmarked, true}, {Bundle::missing, true}};
  for (const auto& c : cases) {
    fs::remove_all(models());
    cacheEnglishRepository();
    // A marked backup, so that restoring it needs no further repair and no download.
    writeBundle(aneFolder() / (kNoise + kSuffix), true, "backup");
    if (c.bundle == Bundle::unmarked) writeBundle(aneFolder() / kNoise, false, "half");
    if (c.bundle == Bundle::missing) fs::remove_all(aneFolder() / kNoise);
    const size_t recoveredBefore = logged(kCategory).size();
    repair();
    EXPECT_FALSE(hasBackup(kNoise));
    EXPECT_EQ(program(kNoise), programText(true, c.restored ? "backup" : "old"));
    const auto lines = logged(kCategory);
    EXPECT_EQ(lines.size() - recoveredBefore, c.restored ? 1u : 0u);
    if (c.restored) {
      EXPECT_EQ(lines.back(), "Recovered interrupted Kokoro ANE cache migration for " + kNoise);
    }
  }
  EXPECT_TRUE(hub_.requests().empty());
}

// English, Spanish and French share one folder: two repairs of it started together must not
// take each other's backups for leftovers of a crash.
TEST_F(MigrationTest, RepairsOfOneFolderNeverOverlap) {
  serveEnglishRepository();
  cacheEnglishRepository();
  makeStale({kNoise});
  const std::string slowPath = testing::FakeHub::resolvePath(testing::kokoroRepoId(), "main", "ANE/" + kNoise + "/model.mil");
  hub_.script(slowPath, testing::Reply::trickle(8, std::chrono::milliseconds(30)));

  std::exception_ptr firstError, secondError;
  std::thread english([&] {
    try {
      DeveziRirModelCacheMigrationCoordinator::shared().repairIfNeeded(Repo::deveziRir, models(), aneFolder());
    } catch (...) {
      firstError = std::current_exception();
    }
  });
  // Start the French repair while the English one is inside its download.
  for (int i = 0; i < 500 && hub_.requestsTo(slowPath).empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_FALSE(hub_.requestsTo(slowPath).empty());
  std::thread french([&] {
    try {
      DeveziRirModelCacheMigrationCoordinator::shared().repairIfNeeded(Repo::deveziRir, models(),
                                                                       models() / "kokoro-82m-coreml" / "." / "ANE");
    } catch (...) {
      secondError = std::current_exception();
    }
  });
  english.join();
  french.join();
  EXPECT_FALSE(firstError);
  EXPECT_FALSE(secondError);
  EXPECT_EQ(program(kNoise), programText(true, "new"));
  EXPECT_FALSE(hasBackup(kNoise));
  EXPECT_EQ(hub_.requestsTo(slowPath).size(), 1u);
  for (const auto& line : logged(kCategory)) EXPECT_FALSE(line.starts_with("Recovered interrupted")) << line;
}

}  // namespace devezi_rir_model_cache_migration_test
}  // namespace
}  // namespace sonveil
