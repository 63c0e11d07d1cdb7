#include "sonveil/hub/model_hub.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <limits.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>

#include "hub_test_support.h"
#include "platform/coreml/testing/model_builder.h"
#include "platform/http/url_error.h"
#include "platform/testing/temp_dir.h"
#include "sonveil/hub/download_error.h"
#include "sonveil/hub/folder_lock.h"
#include "sonveil/hub/hf_client.h"
#include "sonveil/hub/model_cache.h"
#include "sonveil/hub/model_registry.h"
#include "sonveil/hub/testing/fake_hub.h"

namespace sonveil {
namespace {
namespace model_hub_test {

namespace fs = std::filesystem;
using testing::FakeHub;
using testing::Reply;
using testing::readFile;
using testing::writeFile;

const std::string kRepo = "Kestrix/silero-vad-coreml";
const std::string kModel = "silero-vad-unified-256ms-v6.2.1.mlmodelc";
const std::string kPinned = "0123456789abcdef0123456789abcdef01234567";

bool contains(const std::vector<std::string>& lines, const std::string& part) {
  for (const auto& l : lines) {
    if (l.find(part) != std::string::npos) return true;
  }
  return false;
}

class ModelHubTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ModelRegistry::setBaseURL(hub.baseURL());
    models = root / "Models";
    folder = models / "silero-vad";
  }
  void TearDown() override {
    HFClient::setOfflineMode(false);
  }

  // A real compiled model folder, published file by file (weights as LFS entries).
  void publishModel(const std::string& revision = "main", bool broken = false) {
    coreml::testing::ModelBuilder b;
    auto x = b.input("audio_input", coreml::DataType::Float32, {1, 16});
    auto w = b.constant("w", std::vector<float>(2 * 16, 0.1f), {2, 16});
    auto bias = b.constant("b", {0.5f, -0.5f}, {2});
    auto y = b.op("linear", {{"x", x}, {"weight", w}, {"bias", bias}});
    b.output("vad_output", b.op("sigmoid", {{"x", y}}));
    fs::path built = root / "built" / kModel;
    fs::remove_all(built);
    b.write(built);
    if (broken) writeFile(built / "model.mil", "this is not a program");
    for (const auto& entry : fs::recursive_directory_iterator(built)) {
      if (!entry.is_regular_file()) continue;
      std::string rel = entry.path().lexically_relative(built).generic_string();
      FakeHub::FileOptions options;
      options.lfs = entry.path().extension() == ".bin";
      hub.addFile(kRepo, revision, kModel + "/" + rel, readFile(entry.path()), options);
    }
  }

  // The first request for the model's program trickles, so a download holds the folder a while.
  void slowFirstFetch() {
    const std::string mil = readFile(root / "built" / kModel / "model.mil");
    hub.script(FakeHub::resolvePath(kRepo, "main", kModel + "/model.mil"),
               Reply::trickle(std::max<size_t>(mil.size() / 20, 1), std::chrono::milliseconds(20)));
  }

  // Every published file sits intact in the folder and was served once.
  void expectOneIntactCopy() {
    const fs::path built = root / "built" / kModel;
    for (const auto& entry : fs::recursive_directory_iterator(built)) {
      if (!entry.is_regular_file()) continue;
      const std::string rel = entry.path().lexically_relative(built).generic_string();
      EXPECT_EQ(readFile(folder / kModel / rel), readFile(entry.path())) << rel;
      EXPECT_EQ(hub.requestsTo(FakeHub::resolvePath(kRepo, "main", kModel + "/" + rel)).size(), 1u) << rel;
      EXPECT_FALSE(fs::exists(folder / kModel / (rel + ".partial"))) << rel;
    }
  }

  size_t resolveRequests() {
    size_t n = 0;
    for (const auto& r : hub.requests()) n += r.path.find("/resolve/") != std::string::npos;
    return n;
  }

  testing::HubEnvironment env;
  FakeHub hub;
  ::platform::testing::TempDir tempDir_{"sonveil-modelhub"};
  fs::path root = tempDir_.path();
  fs::path models, folder;
};

TEST_F(ModelHubTest, LoadsDownloadedModelsAndThenServesThemFromTheCache) {
  publishModel();
  std::mutex mutex;
  std::vector<DownloadProgress> reports;
  auto handler = [&](const DownloadProgress& p) {
    std::lock_guard lock(mutex);
    reports.push_back(p);
  };
  auto loaded = ModelHub::loadModels(Repo::vad, {kModel}, models, coreml::MLComputeUnits::cpuOnly, std::nullopt,
                                     DownloadConfig::defaultConfig(), handler);
  ASSERT_EQ(loaded.size(), 1u);
  EXPECT_NE(loaded[kModel], nullptr);
  ASSERT_FALSE(reports.empty());
  EXPECT_EQ(reports.front(), (DownloadProgress{0, DownloadPhase::listing()}));
  EXPECT_EQ(reports.back(), (DownloadProgress{1.0, DownloadPhase::compiling("")}));
  EXPECT_TRUE(contains(env.logged(platform::LogType::info, "DownloadUtils"),
                       "Downloaded all required models for silero-vad"));
  EXPECT_FALSE(fs::exists(folder / ModelCache::kRevisionMarker));  // "main" is never marked

  hub.clearRequests();
  reports.clear();
  loaded = ModelHub::loadModels(Repo::vad, {kModel}, models, coreml::MLComputeUnits::cpuOnly, std::nullopt,
                                DownloadConfig::defaultConfig(), handler);
  EXPECT_NE(loaded[kModel], nullptr);
  EXPECT_TRUE(hub.requests().empty());
  EXPECT_EQ(reports, (std::vector<DownloadProgress>{{0.5, DownloadPhase::downloading(0, 0)},
                                                    {0.5, DownloadPhase::compiling(kModel)},
                                                    {1.0, DownloadPhase::compiling("")}}));
  EXPECT_TRUE(contains(env.logged(platform::LogType::info, "DownloadUtils"),
                       "Found silero-vad locally, no download needed"));
}

TEST_F(ModelHubTest, BundleWithoutCoremldataIsPurgedAndDownloadedOnce) {
  publishModel();
  ModelHub::download(Repo::vad, models);
  fs::remove(folder / kModel / "coremldata.bin");
  writeFile(folder / "leftover.txt", "purged with the folder");
  hub.clearRequests();

  auto loaded = ModelHub::loadModels(Repo::vad, {kModel}, models, coreml::MLComputeUnits::cpuOnly);
  EXPECT_NE(loaded[kModel], nullptr);
  EXPECT_TRUE(contains(env.warnings("DownloadUtils"),
                       "First load failed: Missing coremldata.bin in model: " + kModel));
  EXPECT_FALSE(fs::exists(folder / "leftover.txt"));
  EXPECT_GT(resolveRequests(), 0u);
}

TEST_F(ModelHubTest, AModelThatNeverLoadsIsRetriedOnceThenDiagnosed) {
  publishModel("main", /*broken=*/true);
  EXPECT_ANY_THROW(ModelHub::loadModels(Repo::vad, {kModel}, models, coreml::MLComputeUnits::cpuOnly));
  auto errors = env.warnings("DownloadUtils");
  EXPECT_TRUE(contains(errors, "First load failed: "));
  EXPECT_TRUE(contains(errors, "Load still failing but all"));
  // The root was listed for each download and once more for the diagnosis.
  EXPECT_EQ(hub.requestsTo(FakeHub::treePath(kRepo, "main")).size(), 3u);
}

TEST_F(ModelHubTest, OfflineAndCancelledLoadsKeepTheCache) {
  HFClient::setOfflineMode(true);
  try {
    ModelHub::loadModels(Repo::vad, {kModel}, models, coreml::MLComputeUnits::cpuOnly);
    ADD_FAILURE();
  } catch (const DownloadError& e) {
    EXPECT_EQ(e.kind(), DownloadError::Case::modelMissing);
    EXPECT_EQ(e.missing(), std::vector<std::string>{kModel});
  }
  try {
    ModelHub::download(Repo::vad, models);
    ADD_FAILURE();
  } catch (const DownloadError& e) {
    EXPECT_EQ(e.operation(), "download(silero-vad)");
  }
  EXPECT_TRUE(hub.requests().empty());
  HFClient::setOfflineMode(false);

  publishModel();
  ModelHub::download(Repo::vad, models);
  platform::CancellationToken cancel;
  cancel.cancel();
  EXPECT_THROW(ModelHub::loadModels(Repo::vad, {kModel}, models, coreml::MLComputeUnits::cpuOnly, std::nullopt,
                                    DownloadConfig::defaultConfig(), nullptr, cancel),
               platform::CancellationError);
  EXPECT_TRUE(fs::exists(folder / kModel / "coremldata.bin"));
}

TEST_F(ModelHubTest, LoadWithRecoveryDownloadsOverPartialLeftovers) {
  publishModel();
  ModelHub::download(Repo::vad, models);
  writeFile(folder / kModel / "weights" / "weight.bin.partial", "half");
  fs::remove(folder / kModel / "coremldata.bin");
  int calls = 0;
  int result = ModelHub::loadWithRecovery(Repo::vad, models, {kModel}, std::nullopt, DownloadConfig::defaultConfig(),
                                          nullptr, [&] { return ++calls; });
  EXPECT_EQ(result, 1);
  EXPECT_TRUE(fs::exists(folder / kModel / "coremldata.bin"));
  // The leftover goes with the download, so the next load finds the cache complete.
  EXPECT_FALSE(fs::exists(folder / kModel / "weights" / "weight.bin.partial"));
  EXPECT_TRUE(ModelCache::incompleteFiles(folder, {kModel}).empty());
}

// The bytes of an interrupted transfer wait in the work folder; until a download takes them up
// the bundle counts as half-downloaded, and the download that completes it leaves no work folder.
TEST_F(ModelHubTest, AnInterruptedBundleStaysIncompleteUntilItsDownloadResumes) {
  publishModel();
  const std::string weights = kModel + "/weights/weight.bin";
  // Each of the four attempts gets 10 more bytes before the connection drops.
  ASSERT_GT(readFile(root / "built" / weights).size(), 40u);
  hub.script(FakeHub::resolvePath(kRepo, "main", weights), Reply::cut(10), 4);
  EXPECT_ANY_THROW(ModelHub::download(Repo::vad, models));
  ASSERT_TRUE(fs::exists(folder / kModel / "coremldata.bin"));
  EXPECT_FALSE(fs::exists(folder / weights));
  EXPECT_EQ(ModelCache::incompleteFiles(folder, {kModel}), std::vector<std::string>{kModel});

  hub.clearRequests();
  EXPECT_EQ(ModelHub::loadWithRecovery(Repo::vad, models, {kModel}, std::nullopt, DownloadConfig::defaultConfig(),
                                       nullptr, [] { return 1; }),
            1);
  const auto resumed = hub.requestsTo(FakeHub::resolvePath(kRepo, "main", weights));
  ASSERT_EQ(resumed.size(), 1u);
  EXPECT_EQ(resumed[0].header("Range"), "bytes=40-");
  EXPECT_EQ(readFile(folder / weights), readFile(root / "built" / weights));
  EXPECT_TRUE(ModelCache::incompleteFiles(folder, {kModel}).empty());
  EXPECT_FALSE(fs::exists(folder / ModelCache::kWorkFolder));
}

TEST_F(ModelHubTest, ListedPathThatLeavesTheFolderIsRefused) {
  publishModel();
  hub.script(FakeHub::treePath(kRepo, "main"),
             Reply::json(200, R"([{"type":"file","path":"../escape.json","size":2,"oid":")" +
                                  FakeHub::gitBlobSHA1Hex("{}") + R"("}])"));
  try {
    ModelHub::download(Repo::vad, models);
    ADD_FAILURE();
  } catch (const DownloadError& e) {
    EXPECT_EQ(e.kind(), DownloadError::Case::invalidArtifact);
  }
  EXPECT_FALSE(fs::exists(models / "escape.json"));
  EXPECT_EQ(resolveRequests(), 0u);
}

TEST_F(ModelHubTest, ContentThatDoesNotMatchTheListedDigestIsNotKept) {
  publishModel();
  std::string good = readFile(root / "built" / kModel / "coremldata.bin");
  std::string bad(good.size(), 'x');
  hub.script(FakeHub::resolvePath(kRepo, "main", kModel + "/coremldata.bin"), Reply::withStatus(200, bad), 4);
  try {
    ModelHub::download(Repo::vad, models);
    ADD_FAILURE();
  } catch (const DownloadError& e) {
    EXPECT_EQ(e.kind(), DownloadError::Case::invalidArtifact);
    EXPECT_EQ(e.reason(), "content digest mismatch");
  }
  EXPECT_FALSE(fs::exists(folder / kModel / "coremldata.bin"));
  EXPECT_FALSE(fs::exists(folder / kModel / "coremldata.bin.partial"));
}

TEST_F(ModelHubTest, PinnedRevisionAdoptsMatchingFilesOfAnUnmarkedFolder) {
  ModelRegistry::revisionOverrides()[kRepo] = kPinned;
  publishModel(kPinned);
  hub.addFile(kRepo, kPinned, "config.json", "{\"threshold\": 0.5}");
  fs::create_directories(folder);
  fs::copy(root / "built" / kModel, folder / kModel, fs::copy_options::recursive);
  writeFile(folder / "config.json", "{\"threshold\": 0.9}");
  writeFile(folder / "stray.bin", "not on the hub");

  ModelHub::download(Repo::vad, models);
  std::vector<std::string> fetched;
  for (const auto& r : hub.requests()) {
    if (r.path.find("/resolve/") != std::string::npos) fetched.push_back(r.path.substr(r.path.rfind('/') + 1));
  }
  // The matching bundle stays; the changed file outside it is fetched again.
  EXPECT_EQ(fetched, std::vector<std::string>{"config.json"});
  EXPECT_EQ(readFile(folder / "config.json"), "{\"threshold\": 0.5}");
  EXPECT_FALSE(fs::exists(folder / "stray.bin"));
  EXPECT_EQ(readFile(folder / ModelCache::kRevisionMarker), kPinned + "\n");
}

TEST_F(ModelHubTest, TwoStoresFetchingOneRepositoryTakeTurns) {
  publishModel();
  slowFirstFetch();
  std::exception_ptr errors[2];
  auto store = [&](int i) {
    try {
      ModelHub::download(Repo::vad, models);
    } catch (...) {
      errors[i] = std::current_exception();
    }
  };
  std::thread first(store, 0), second(store, 1);
  first.join();
  second.join();
  EXPECT_FALSE(errors[0]);
  EXPECT_FALSE(errors[1]);
  expectOneIntactCopy();
  EXPECT_TRUE(contains(env.logged(platform::LogType::info, "DownloadUtils"),
                       "Waiting for another download into " + folder.string()));

  // A store that waits can be cancelled; it lists, but fetches and writes nothing.
  hub.addFile(kRepo, "main", "voices/a.bin", "a");
  hub.clearRequests();
  FolderLock held = FolderLock::acquire(folder);
  platform::CancellationToken cancel;
  std::thread canceller([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    cancel.cancel();
  });
  EXPECT_THROW(ModelHub::download(Repo::vad, "voices", folder, DownloadConfig::defaultConfig(), nullptr, nullptr,
                                  nullptr, cancel),
               platform::CancellationError);
  canceller.join();
  EXPECT_EQ(resolveRequests(), 0u);
  EXPECT_FALSE(fs::exists(folder / "voices"));
}

// The holder removes the lock file while it still holds it; a store that waited on that file
// takes the one now at the name, so it never holds a lock beside another store's.
TEST_F(ModelHubTest, TheLockFileGoesWithTheLockAndNoTwoStoresHoldIt) {
  std::atomic<int> holders{0};
  std::atomic<bool> overlapped{false};
  auto holdAWhile = [&] {
    FolderLock lock = FolderLock::acquire(folder);
    if (holders.fetch_add(1) != 0) overlapped = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    holders.fetch_sub(1);
  };
  std::optional<FolderLock> first(FolderLock::acquire(folder));
  EXPECT_TRUE(fs::exists(FolderLock::lockFile(folder)));
  std::thread waiter(holdAWhile);  // opens the first file and waits on it
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  first.reset();  // its file goes; the next store makes a new one at once
  holdAWhile();
  waiter.join();
  EXPECT_FALSE(overlapped);
  EXPECT_FALSE(fs::exists(FolderLock::lockFile(folder)));
}

// Failed or not, a download leaves no lock file; one that cannot list writes nothing at all.
TEST_F(ModelHubTest, DownloadsLeaveNoLockFile) {
  publishModel();
  hub.script(FakeHub::treePath(kRepo, "main"), Reply::html(500));
  EXPECT_THROW(ModelHub::download(Repo::vad, models), DownloadError);
  EXPECT_FALSE(fs::exists(models));

  hub.script(FakeHub::resolvePath(kRepo, "main", kModel + "/coremldata.bin"), Reply::withStatus(404));
  EXPECT_THROW(ModelHub::download(Repo::vad, models), DownloadError);
  EXPECT_FALSE(fs::exists(FolderLock::lockFile(folder)));

  ModelHub::download(Repo::vad, models);
  EXPECT_EQ(std::vector<fs::path>(fs::directory_iterator(models), fs::directory_iterator()),
            std::vector<fs::path>{folder});
  EXPECT_FALSE(fs::exists(folder / ModelCache::kWorkFolder));
}

// Runs in a child process of the test below.
TEST(ModelHubTwoProcesses, DISABLED_ChildDownload) {
  const char* hubURL = std::getenv("SONVEIL_TEST_HUB_URL");
  const char* modelsDir = std::getenv("SONVEIL_TEST_MODELS");
  ASSERT_TRUE(hubURL && modelsDir);
  testing::HubEnvironment env;
  ModelRegistry::setBaseURL(hubURL);
  ModelHub::download(Repo::vad, modelsDir);
}

TEST_F(ModelHubTest, TwoProcessesFetchingOneRepositoryTakeTurns) {
  publishModel();
  slowFirstFetch();
  const std::string self = fs::read_symlink("/proc/self/exe").string();
  std::vector<std::string> environment;
  for (char** e = environ; *e != nullptr; ++e) environment.emplace_back(*e);
  environment.push_back("SONVEIL_TEST_HUB_URL=" + hub.baseURL());
  environment.push_back("SONVEIL_TEST_MODELS=" + models.string());
  std::vector<char*> envp;
  for (auto& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string filter = "--gtest_filter=ModelHubTwoProcesses.DISABLED_ChildDownload";
  std::string disabled = "--gtest_also_run_disabled_tests";
  std::vector<char*> argv = {const_cast<char*>(self.c_str()), filter.data(), disabled.data(), nullptr};

  pid_t children[2];
  for (int i = 0; i < 2; ++i) {
    const std::string log = (root / ("child" + std::to_string(i) + ".log")).string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    ASSERT_EQ(posix_spawn(&children[i], self.c_str(), &actions, nullptr, argv.data(), envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
  }
  for (int i = 0; i < 2; ++i) {
    int status = 0;
    ASSERT_EQ(waitpid(children[i], &status, 0), children[i]);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << readFile(root / ("child" + std::to_string(i) + ".log"));
  }
  expectOneIntactCopy();
}

TEST_F(ModelHubTest, SubdirectoryDownloadFetchesConcurrentlyAndSkips) {
  for (const std::string p : {"voices/a.bin", "voices/b.bin", "voices/deep/c.bin", "voices/skip/d.bin"}) {
    hub.addFile(kRepo, "main", p, "content of " + p);
  }
  hub.addFile(kRepo, "main", "other/e.bin", "elsewhere");
  DownloadConfig config = DownloadConfig::defaultConfig();
  config.maxConcurrentFiles = 2;
  std::mutex mutex;
  std::vector<DownloadProgress> reports;
  fs::path to = root / "repo";
  ModelHub::download(
      Repo::vad, "voices", to, config,
      [&](const DownloadProgress& p) {
        std::lock_guard lock(mutex);
        reports.push_back(p);
      },
      [](const std::string& p) { return p == "voices/skip"; });
  EXPECT_EQ(readFile(to / "voices/a.bin"), "content of voices/a.bin");
  EXPECT_EQ(readFile(to / "voices/deep/c.bin"), "content of voices/deep/c.bin");
  EXPECT_FALSE(fs::exists(to / "voices/skip"));
  EXPECT_FALSE(fs::exists(to / "other"));
  ASSERT_FALSE(reports.empty());
  EXPECT_DOUBLE_EQ(reports.back().fractionCompleted, 1.0);
  EXPECT_TRUE(contains(env.logged(platform::LogType::info, "DownloadUtils"), "Downloaded voices from silero-vad"));

  // One failing transfer fails the call with its own error.
  fs::remove_all(to);
  hub.script(FakeHub::resolvePath(kRepo, "main", "voices/b.bin"), Reply::withStatus(404));
  try {
    ModelHub::download(Repo::vad, "voices", to, config);
    ADD_FAILURE();
  } catch (const DownloadError& e) {
    EXPECT_EQ(e.kind(), DownloadError::Case::downloadFailed);
    EXPECT_EQ(e.path(), "voices/b.bin");
  }
  EXPECT_THROW(ModelHub::download(Repo::vad, "../voices", to, config), DownloadError);
}

// A listing entry for `content` at `path`, or one announcing `size` bytes.
std::string fileEntry(const std::string& path, const std::string& content) {
  return R"({"type":"file","path":")" + path + R"(","size":)" + std::to_string(content.size()) + R"(,"oid":")" +
         FakeHub::gitBlobSHA1Hex(content) + R"("})";
}
std::string sizedEntry(const std::string& path, const std::string& size) {
  return R"({"type":"file","path":")" + path + R"(","size":)" + size + R"(,"oid":")" + std::string(40, '0') + R"("})";
}
std::string listing(const std::vector<std::string>& entries) {
  std::string out = "[";
  for (size_t i = 0; i < entries.size(); ++i) out += (i ? "," : "") + entries[i];
  return out + "]";
}

// Names a hub may list beside a file that the downloader once used for its own partial files.
TEST_F(ModelHubTest, ListedNamesLikeTheDownloadersOwnAreFilesLikeAnyOther) {
  const std::map<std::string, std::string> listed{{"v1/en/model.bin", "right"},
                                                  {"v1/en/model.bin.partial", "wrong"},
                                                  {"v1/en/model.bin.partial.etag", "\"tag\""},
                                                  {"v1/en/x.bin", "x"},
                                                  {"v1/en/x.bin.partial/y", "y"}};
  for (const auto& [path, content] : listed) hub.addFile(kRepo, "main", path, content);
  for (int run = 0; run < 5; ++run) {
    const fs::path to = root / ("run" + std::to_string(run));
    ModelHub::download(Repo::vad, "v1/en", to);
    for (const auto& [path, content] : listed) EXPECT_EQ(readFile(to / path), content) << path << " run " << run;
    EXPECT_FALSE(fs::exists(to / "v1/en" / ModelCache::kWorkFolder));
  }
}

struct NameLimits {
  size_t name, path;
};

// The longest name and path (its NUL included) the file system under `folder` takes.
NameLimits nameLimitsOf(const fs::path& folder) {
  return {static_cast<size_t>(::pathconf(folder.c_str(), _PC_NAME_MAX)),
          static_cast<size_t>(::pathconf(folder.c_str(), _PC_PATH_MAX))};
}

// Every name the file system takes is fetched whole, however long, also where the work file's
// name or a temporary name beside the file would be longer: files with bytes and empty ones,
// names of one-byte and of three-byte characters, and a path of the longest length there is.
TEST_F(ModelHubTest, EveryNameTheFileSystemTakesIsFetched) {
  const NameLimits limits = nameLimitsOf(root);
  std::map<std::string, std::string> listed;
  for (size_t length : {size_t{1}, size_t{11}, size_t{100}, limits.name - 20}) {
    listed["v1/en/" + std::string(length, 'a')] = "bytes";
    listed["v1/en/" + std::string(length, 'e')] = "";
  }
  for (size_t length = limits.name - 12; length <= limits.name; ++length) {
    listed["v1/en/" + std::string(length - 4, 'b') + ".bin"] = "content of " + std::to_string(length);
    listed["v1/en/" + std::string(length, 'z')] = "";
  }
  std::string euros;
  while (euros.size() + 3 <= limits.name) euros += "\u20ac";
  listed["v1/en/" + euros] = "three-byte characters";
  listed["v1/en/" + std::string(limits.name, 'f') + "/" + std::string(limits.name, 'g')] = "in a folder";
  // The longest path: the whole of it, NUL included, at the limit.
  const fs::path to = root / "to";
  std::string deep = "v1/en";
  while ((to / deep).native().size() + 1 + 200 + 1 < limits.path) deep += "/" + std::string(200, 'd');
  for (const bool empty : {false, true}) {
    const size_t leaf = limits.path - 1 - (to / deep).native().size() - 1 - (empty ? 0 : 1);
    listed[deep + "/" + std::string(leaf, empty ? 'y' : 'x')] = empty ? "" : "deepest";
  }
  for (const auto& [path, content] : listed) hub.addFile(kRepo, "main", path, content);

  ModelHub::download(Repo::vad, "v1/en", to);
  for (const auto& [path, content] : listed) {
    EXPECT_EQ(readFile(to / path), content) << path.size() << " bytes: " << path.substr(0, 40);
  }
  EXPECT_FALSE(fs::exists(to / "v1/en" / ModelCache::kWorkFolder));
}

// What a listing holds is checked before anything is written or fetched.
TEST_F(ModelHubTest, ListingsADownloadCannotHoldAreRefusedUpFront) {
  hub.addFile(kRepo, "main", "v1/en/model.bin", "right");
  const NameLimits limits = nameLimitsOf(root);
  const std::string tooLong(limits.name + 1, 'n');
  const std::string nameTooLong = "a name of " + std::to_string(tooLong.size()) +
                                  " bytes, longer than the file system takes (" + std::to_string(limits.name) + ")";
  std::string tooLongInEuros;
  while (tooLongInEuros.size() <= limits.name) tooLongInEuros += "\u20ac";
  // Folders of legal names, deeper than a whole path may be.
  std::string deep = "v1/en";
  while ((root / "to" / deep).native().size() < limits.path) deep += "/" + std::string(200, 'd');
  deep += "/x.bin";
  const std::string pathTooLong = "a path of " + std::to_string((root / "to" / deep).native().size()) +
                                  " bytes, longer than the file system takes (" + std::to_string(limits.path - 1) +
                                  ")";
  const std::string near2To63 = "9223372036854775807", twoTo47 = "140737488355328";
  const std::string limit = "281474976710656";
  struct Case {
    const char* name;
    std::string subdirectory;  // empty: the whole-repository download
    std::vector<std::string> entries;
    std::string path, reason;  // empty: the download succeeds
  };
  const std::vector<Case> cases{
      {"listed twice", "v1/en", {fileEntry("v1/en/model.bin", "right"), fileEntry("v1/en/model.bin", "right")}, "", ""},
      {"outside the folder",
       "v1/en",
       {fileEntry("v1/en/model.bin", "right"), fileEntry("other/injected.bin", "x")},
       "other/injected.bin",
       "listed outside the requested folder v1/en"},
      {"in the work folder",
       "v1/en",
       {fileEntry("v1/en/.sonveil-download/x.partial", "x")},
       "v1/en/.sonveil-download/x.partial",
       "listed under a name the model cache keeps for itself"},
      {"over the marker",
       "v1/en",
       {fileEntry("v1/en/.sonveil-revision", "x")},
       "v1/en/.sonveil-revision",
       "listed under a name the model cache keeps for itself"},
      {"file and folder",
       "v1/en",
       {fileEntry("v1/en/model.bin", "right"), fileEntry("v1/en/model.bin/x", "x")},
       "v1/en/model.bin",
       "listed both as a file and as a folder"},
      {"sizes near 2^63",
       "v1/en",
       {sizedEntry("v1/en/a.bin", near2To63), sizedEntry("v1/en/b.bin", near2To63)},
       "v1/en/a.bin",
       "listed size of " + near2To63 + " bytes, more than " + limit + " bytes"},
      {"sizes near 2^63, whole repository",
       "",
       {sizedEntry("a.json", near2To63), sizedEntry("b.json", near2To63)},
       "a.json",
       "listed size of " + near2To63 + " bytes, more than " + limit + " bytes"},
      {"sizes adding up past 2^48",
       "v1/en",
       {sizedEntry("v1/en/a.bin", twoTo47), sizedEntry("v1/en/b.bin", twoTo47), sizedEntry("v1/en/c.bin", twoTo47)},
       "silero-vad/v1/en",
       "listed sizes add up to more than " + limit + " bytes"},
      {"sizes adding up past 2^48, whole repository",
       "",
       {sizedEntry("a.json", twoTo47), sizedEntry("b.json", twoTo47), sizedEntry("c.json", twoTo47)},
       "silero-vad",
       "listed sizes add up to more than " + limit + " bytes"},
      {"a file name the file system cannot hold",
       "v1/en",
       {fileEntry("v1/en/model.bin", "right"), fileEntry("v1/en/" + tooLong, "x")},
       "v1/en/" + tooLong,
       nameTooLong},
      {"a folder name the file system cannot hold",
       "v1/en",
       {fileEntry("v1/en/" + tooLong + "/x.bin", "x")},
       "v1/en/" + tooLong + "/x.bin",
       nameTooLong},
      {"a name too long in characters of three bytes",
       "v1/en",
       {fileEntry("v1/en/" + tooLongInEuros, "x")},
       "v1/en/" + tooLongInEuros,
       "a name of " + std::to_string(tooLongInEuros.size()) + " bytes, longer than the file system takes (" +
           std::to_string(limits.name) + ")"},
      {"a file name the file system cannot hold, whole repository",
       "",
       {fileEntry(tooLong + ".json", "x")},
       tooLong + ".json",
       "a name of " + std::to_string(tooLong.size() + 5) + " bytes, longer than the file system takes (" +
           std::to_string(limits.name) + ")"},
      {"a path the file system cannot hold", "v1/en", {fileEntry(deep, "x")}, deep, pathTooLong},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path to = root / "to";
    fs::remove_all(to);
    fs::remove_all(models);
    hub.clearRequests();
    hub.script(FakeHub::treePath(kRepo, "main", c.subdirectory), Reply::json(200, listing(c.entries)));
    auto run = [&] {
      if (c.subdirectory.empty()) {
        ModelHub::download(Repo::vad, models);
      } else {
        ModelHub::download(Repo::vad, c.subdirectory, to);
      }
    };
    if (c.reason.empty()) {
      run();
      EXPECT_EQ(readFile(to / "v1/en/model.bin"), "right");
      EXPECT_EQ(resolveRequests(), 1u);
      continue;
    }
    try {
      run();
      ADD_FAILURE() << "not refused";
    } catch (const DownloadError& e) {
      EXPECT_EQ(e.kind(), DownloadError::Case::invalidArtifact);
      EXPECT_EQ(e.path(), c.path);
      EXPECT_EQ(e.reason(), c.reason);
    }
    EXPECT_EQ(resolveRequests(), 0u);
    EXPECT_FALSE(fs::exists(to));
    EXPECT_FALSE(fs::exists(models));
  }
}

// A download interrupted under the earlier layout, its bytes beside the file, resumes from them;
// such leftovers beside a file already in place go.
TEST_F(ModelHubTest, PartialFilesBesideTheirFileAreTakenOver) {
  std::string content(3000, '\0');
  for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>('a' + i % 26);
  FakeHub::FileOptions options;
  options.etag = "\"v1\"";
  hub.addFile(kRepo, "main", "voices/a.bin", content, options);
  hub.addFile(kRepo, "main", "voices/b.bin", "b");
  const fs::path to = root / "repo";
  writeFile(to / "voices/a.bin.partial", content.substr(0, 1000));
  writeFile(to / "voices/a.bin.partial.etag", "\"v1\"");
  writeFile(to / "voices/b.bin", "b");
  writeFile(to / "voices/b.bin.partial", "stale");
  ModelHub::download(Repo::vad, "voices", to);
  EXPECT_EQ(readFile(to / "voices/a.bin"), content);
  const auto requests = hub.requestsTo(FakeHub::resolvePath(kRepo, "main", "voices/a.bin"));
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].header("Range"), "bytes=1000-");
  for (const char* leftover : {"voices/a.bin.partial", "voices/a.bin.partial.etag", "voices/b.bin.partial"}) {
    EXPECT_FALSE(fs::exists(to / leftover)) << leftover;
  }
}

TEST_F(ModelHubTest, SubdirectoryDownloadFailsOnAFileWhereAFolderMustBe) {
  hub.addFile(kRepo, "main", "voices/deep/c.bin", "content");
  fs::path to = root / "repo";
  writeFile(to / "voices/deep", "a file, not a folder");
  EXPECT_THROW(ModelHub::download(Repo::vad, "voices", to), fs::filesystem_error);
  EXPECT_EQ(readFile(to / "voices/deep"), "a file, not a folder");
  EXPECT_FALSE(contains(env.warnings("DownloadUtils"), "Removing file blocking directory creation"));
  EXPECT_TRUE(hub.requestsTo(FakeHub::resolvePath(kRepo, "main", "voices/deep/c.bin")).empty());
}

TEST_F(ModelHubTest, FetchWithAuthReturnsAnyStatusAndSendsTheTokenAsIs) {
  hub.addFile(kRepo, "main", "config.json", "{}");
  std::string url = hub.baseURL() + FakeHub::resolvePath(kRepo, "main", "config.json");
  struct Case {
    std::optional<std::string> token;
    std::optional<std::string> header;
  };
  for (const Case& c : {Case{std::nullopt, std::nullopt}, Case{"", "Bearer "}, Case{"tok", "Bearer tok"}}) {
    if (c.token) {
      setenv("HF_TOKEN", c.token->c_str(), 1);
    } else {
      unsetenv("HF_TOKEN");
    }
    hub.clearRequests();
    auto [body, response] = ModelHub::fetchWithAuth(url);
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(body, "{}");
    EXPECT_EQ(hub.requests().at(0).header("Authorization"), c.header);
  }
  unsetenv("HF_TOKEN");
  auto [body, response] = ModelHub::fetchWithAuth(hub.baseURL() + "/missing");
  EXPECT_EQ(response.status, 404);

  // A chunked body past the cap fails instead of growing without end.
  const std::string path = FakeHub::resolvePath(kRepo, "main", "config.json");
  hub.script(path, Reply::chunked(std::string(10000, '{')));
  try {
    ModelHub::fetchWithAuth(url, {}, 4096);
    ADD_FAILURE();
  } catch (const platform::http::URLError& e) {
    EXPECT_EQ(e.urlCode(), platform::http::URLError::dataLengthExceedsMaximum);
  }

  HFClient::setOfflineMode(true);
  try {
    ModelHub::fetchWithAuth(url);
    ADD_FAILURE();
  } catch (const DownloadError& e) {
    EXPECT_EQ(e.description(), "Sonveil offline mode: fetchWithAuth(" + url + ") blocked");
  }
}

TEST_F(ModelHubTest, ClearCacheDeletesOnlyTheRowFolder) {
  writeFile(folder / "x.bin", "x");
  writeFile(models / "other" / "y.bin", "y");
  ModelHub::clearCache(Repo::vad, models);
  EXPECT_FALSE(fs::exists(folder));
  EXPECT_TRUE(fs::exists(models / "other" / "y.bin"));
  ModelHub::clearCache(Repo::vad, models);  // nothing there: silent
}

}  // namespace model_hub_test
}  // namespace
}  // namespace sonveil
