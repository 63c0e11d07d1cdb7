#include "sonveil/hub/model_loader.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <iostream>
#include <system_error>
#include <cstdlib>
#include <stdexcept>

#include "hub_test_support.h"
#include "platform/base/process_failure.h"
#include "platform/coreml/ml_model_error.h"
#include "platform/coreml/testing/model_builder.h"
#include "platform/testing/temp_dir.h"
#include "sonveil/hub/download_error.h"
#include "sonveil/hub/hf_client.h"
#include "sonveil/hub/model_registry.h"
#include "sonveil/hub/testing/hub_publish.h"

namespace sonveil {
namespace {
namespace model_loader_test {

namespace fs = std::filesystem;
using testing::FakeHub;

const std::string kRepo = "Kestrix/silero-vad-coreml";
const std::string kModel = "silero-vad-unified-256ms-v6.2.1.mlmodelc";

// A store's error: each case keeps what it was made from in its text.
struct StoreError : std::runtime_error {
  using std::runtime_error::runtime_error;
  static StoreError modelFileNotFound(const std::string& name) { return StoreError("missing " + name); }
  static StoreError corruptedModel(const std::string& name, const std::string& reason) {
    return StoreError("corrupt " + name + ": " + reason);
  }
  static StoreError downloadFailed(const std::string& text) { return StoreError("download " + text); }
};

void buildModel(coreml::testing::ModelBuilder& b) {
  auto x = b.input("audio_input", coreml::DataType::Float32, {1, 4});
  b.output("vad_output", b.op("sigmoid", {{"x", x}}));
}

bool contains(const std::vector<std::string>& lines, const std::string& part) {
  for (const auto& l : lines) {
    if (l.find(part) != std::string::npos) return true;
  }
  return false;
}

class ModelLoaderTest : public ::testing::Test {
 protected:
  void SetUp() override { ModelRegistry::setBaseURL(hub.baseURL()); }
  void TearDown() override { HFClient::setOfflineMode(false); }

  void publish() {
    coreml::testing::ModelBuilder b;
    buildModel(b);
    b.write(root / "built" / kModel);
    testing::publishModelFolder(hub, kRepo, root / "built" / kModel, kModel);
  }

  ModelLoader::FolderRequest request(int* downloads = nullptr) {
    ModelLoader::FolderRequest r{
        .repo = Repo::vad, .root = models, .requiredFiles = {kModel}, .foundMessage = "VAD found at ",
        .downloadMessage = "Fetching VAD"};
    if (downloads) r.afterDownload = [downloads](const fs::path&) { ++*downloads; };
    return r;
  }

  testing::HubEnvironment env;
  FakeHub hub;
  AppLogger logger{"LoaderTest"};
  ::platform::testing::TempDir tempDir_{"sonveil-modelloader"};
  fs::path root = tempDir_.path();
  fs::path models = root / "Models";
  fs::path folder = models / "silero-vad";
};

TEST_F(ModelLoaderTest, FolderIsDownloadedOnlyWhileIncomplete) {
  publish();
  int downloads = 0;
  EXPECT_EQ(ModelLoader::ensureFolder(request(&downloads), logger), folder);
  EXPECT_EQ(downloads, 1);
  EXPECT_TRUE(fs::exists(folder / kModel / "coremldata.bin"));
  EXPECT_TRUE(contains(env.logged(platform::LogType::info, "LoaderTest"), "Fetching VAD"));

  hub.clearRequests();
  EXPECT_EQ(ModelLoader::ensureFolder(request(&downloads), logger), folder);
  EXPECT_EQ(downloads, 1);
  EXPECT_TRUE(hub.requests().empty());
  EXPECT_TRUE(contains(env.logged(platform::LogType::info, "LoaderTest"), "VAD found at " + folder.string()));

  // A bundle whose program was never written is not complete: it is fetched again.
  fs::remove(folder / kModel / "coremldata.bin");
  ModelLoader::ensureFolder(request(&downloads), logger);
  EXPECT_EQ(downloads, 2);
  EXPECT_TRUE(fs::exists(folder / kModel / "coremldata.bin"));

  // A store that only asks for presence keeps such a bundle.
  fs::remove(folder / kModel / "coremldata.bin");
  ModelLoader::FolderRequest presence = request(&downloads);
  presence.presenceIsEnough = true;
  ModelLoader::ensureFolder(presence, logger);
  EXPECT_EQ(downloads, 2);
  EXPECT_FALSE(fs::exists(folder / kModel / "coremldata.bin"));

  // A refetch starts from an empty folder, complete or not.
  ModelLoader::ensureFolder(request(&downloads), logger);
  testing::writeFile(folder / "stray.txt", "left by someone");
  ModelLoader::FolderRequest again = request(&downloads);
  again.refetch = true;
  ModelLoader::ensureFolder(again, logger);
  EXPECT_EQ(downloads, 4);
  EXPECT_FALSE(fs::exists(folder / "stray.txt"));
  EXPECT_TRUE(fs::exists(folder / kModel / "coremldata.bin"));
}

TEST_F(ModelLoaderTest, DownloadFailuresBecomeTheStoreErrorExceptCancellation) {
  publish();
  ModelLoader::FolderRequest wrapped = request();
  wrapped.downloadFailure = ModelLoader::downloadFailed<StoreError>("models: ");

  HFClient::setOfflineMode(true);
  EXPECT_THROW(ModelLoader::ensureFolder(request(), logger), DownloadError);
  try {
    ModelLoader::ensureFolder(wrapped, logger);
    ADD_FAILURE();
  } catch (const StoreError& e) {
    EXPECT_EQ(std::string(e.what()).rfind("download models: ", 0), 0u) << e.what();
  }
  HFClient::setOfflineMode(false);

  platform::CancellationToken cancel;
  cancel.cancel();
  EXPECT_THROW(ModelLoader::ensureFolder(wrapped, logger, nullptr, cancel), platform::CancellationError);
  EXPECT_FALSE(fs::exists(folder / kModel));
}

TEST_F(ModelLoaderTest, SubfolderIsFetchedOnlyWhileIncompleteAndOnlyWhatTheSkipRuleKeeps) {
  hub.addFile(kRepo, "main", "voices/a.json", "{\"a\": 1}");
  hub.addFile(kRepo, "main", "voices/b.json", "{\"b\": 2}");
  ModelLoader::SubfolderRequest voice{.repo = Repo::vad,
                                      .subdirectory = "voices",
                                      .destination = folder,
                                      .requiredFiles = {"voices/a.json"},
                                      .presenceIsEnough = true,
                                      .downloadMessage = "Fetching voice a",
                                      .skip = [](const std::string& path) { return path != "voices/a.json"; }};

  EXPECT_TRUE(ModelLoader::ensureSubfolder(voice, logger));
  EXPECT_EQ(testing::readFile(folder / "voices" / "a.json"), "{\"a\": 1}");
  EXPECT_FALSE(fs::exists(folder / "voices" / "b.json"));
  EXPECT_TRUE(contains(env.logged(platform::LogType::info, "LoaderTest"), "Fetching voice a"));

  hub.clearRequests();
  EXPECT_FALSE(ModelLoader::ensureSubfolder(voice, logger));
  EXPECT_TRUE(hub.requests().empty());

  // The store's own judgement wins over the file list, either way.
  fs::remove(folder / "voices" / "a.json");
  voice.isComplete = [] { return true; };
  EXPECT_FALSE(ModelLoader::ensureSubfolder(voice, logger));
  EXPECT_FALSE(fs::exists(folder / "voices" / "a.json"));
  voice.isComplete = [] { return false; };
  EXPECT_TRUE(ModelLoader::ensureSubfolder(voice, logger));
  EXPECT_TRUE(fs::exists(folder / "voices" / "a.json"));

  // Failures: the store's error when it names one, the hub's otherwise, a cancellation as it is.
  voice.downloadFailure = ModelLoader::downloadFailed<StoreError>("voice a: ");
  HFClient::setOfflineMode(true);
  try {
    ModelLoader::downloadSubfolder(voice);
    ADD_FAILURE();
  } catch (const StoreError& e) {
    EXPECT_EQ(std::string(e.what()).rfind("download voice a: ", 0), 0u) << e.what();
  }
  voice.downloadFailure = nullptr;
  EXPECT_THROW(ModelLoader::ensureSubfolder(voice, logger), DownloadError);
  HFClient::setOfflineMode(false);
  voice.downloadFailure = ModelLoader::downloadFailed<StoreError>("voice a: ");
  platform::CancellationToken cancel;
  cancel.cancel();
  EXPECT_THROW(ModelLoader::ensureSubfolder(voice, logger, nullptr, cancel), platform::CancellationError);
}

TEST_F(ModelLoaderTest, ABundleLeftIncompleteByADownloadIsClearedAndFetchedOnceMore) {
  publish();
  // A leftover partial file that the hub does not list survives a resumed download.
  testing::writeFile(folder / kModel / "weights" / "stray.partial", "half");
  ModelLoader::SubfolderRequest bundle{.repo = Repo::vad,
                                       .subdirectory = kModel,
                                       .destination = folder,
                                       .requiredFiles = {kModel},
                                       .downloadMessage = "Fetching the bundle"};
  struct Case {
    std::string warning;
    bool completeAfterwards;
  };
  for (const Case& c : {Case{"", false}, Case{"Bundle corrupt after resume; fetching again", true}}) {
    bundle.refetchWarning = c.warning;
    EXPECT_TRUE(ModelLoader::ensureSubfolder(bundle, logger));
    EXPECT_EQ(fs::exists(folder / kModel / "weights" / "stray.partial"), !c.completeAfterwards) << c.warning;
    EXPECT_EQ(contains(env.warnings("LoaderTest"), "fetching again"), !c.warning.empty());
  }
  EXPECT_TRUE(fs::exists(folder / kModel / "coremldata.bin"));
}

TEST_F(ModelLoaderTest, DownloadFolderFetchesTheNamedFilesWhateverTheFolderHolds) {
  publish();
  hub.addFile(kRepo, "main", "extra.json", "{}");
  int downloads = 0;
  ModelLoader::FolderRequest named = request(&downloads);
  named.additionalNames = {"extra.json"};
  ModelLoader::downloadFolder(named);
  EXPECT_TRUE(fs::exists(folder / kModel / "coremldata.bin"));
  EXPECT_EQ(testing::readFile(folder / "extra.json"), "{}");
  EXPECT_EQ(downloads, 1);

  // Complete or not, the hub is asked again (it fetches only what is missing or changed).
  hub.clearRequests();
  ModelLoader::downloadFolder(named);
  EXPECT_EQ(downloads, 2);
  EXPECT_FALSE(hub.requests().empty());
}

TEST_F(ModelLoaderTest, OpenFileReportsMissingAndUnloadableFilesAsTheStoreErrors) {
  coreml::testing::ModelBuilder b;
  buildModel(b);
  b.write(folder / "Good.mlmodelc");
  b.write(folder / "Broken.mlmodelc");
  testing::writeFile(folder / "Broken.mlmodelc" / "model.mil", "this is not a program");
  const auto errors = ModelLoader::FileErrors::of<StoreError>();
  const auto configuration = ModelLoader::configuration(coreml::MLComputeUnits::cpuOnly);

  EXPECT_NE(ModelLoader::openFile(folder, "Good.mlmodelc", configuration, errors, &logger), nullptr);
  EXPECT_EQ(env.logged(platform::LogType::info, "LoaderTest"), std::vector<std::string>{"Loaded Good.mlmodelc"});
  struct Case {
    std::string file;
    std::string prefix;
    bool withReason;  // the load's own failure follows the prefix
  };
  for (const Case& c : std::vector<Case>{{"Absent.mlmodelc", "missing Absent.mlmodelc", false},
                                         {"Broken.mlmodelc", "corrupt Broken.mlmodelc: ", true}}) {
    try {
      ModelLoader::openFile(folder, c.file, configuration, errors);
      ADD_FAILURE() << c.file;
    } catch (const StoreError& e) {
      const std::string text = e.what();
      EXPECT_EQ(text.rfind(c.prefix, 0), 0u) << text;
      EXPECT_EQ(text.size() > c.prefix.size(), c.withReason) << text;
    }
  }
  // Without a store error for unloadable files the load's own error goes through.
  try {
    ModelLoader::openFile(folder, "Broken.mlmodelc", configuration, {.missing = errors.missing});
    ADD_FAILURE();
  } catch (const StoreError&) {
    ADD_FAILURE() << "wrapped although no wrapping was asked for";
  } catch (const std::exception&) {
  }
}

TEST_F(ModelLoaderTest, CompiledModelIsPreferredAndAPackageIsTheFallback) {
  coreml::testing::ModelBuilder b;
  buildModel(b);
  b.writePackage(folder / "OnlyPackage.mlpackage");
  b.write(folder / "Both.mlmodelc");
  // A package that cannot be read shows that the compiled bundle beside it is the one opened.
  testing::writeFile(folder / "Both.mlpackage" / "Manifest.json", "not a manifest");
  const auto configuration = ModelLoader::configuration(coreml::MLComputeUnits::cpuOnly);

  EXPECT_NE(ModelLoader::openCompiledOrPackage(folder, "Both", configuration), nullptr);
  EXPECT_NE(ModelLoader::openCompiledOrPackage(folder, "OnlyPackage", configuration), nullptr);
  EXPECT_EQ(ModelLoader::openCompiledOrPackage(folder, "Neither", configuration), nullptr);

  // With the store's errors: neither is its missing error, an unreadable package its load error.
  testing::writeFile(folder / "BadPackage.mlpackage" / "Manifest.json", "not a manifest");
  const auto errors = ModelLoader::FileErrors::of<StoreError>();
  EXPECT_NE(ModelLoader::openCompiledOrPackage(folder, "OnlyPackage", configuration, errors), nullptr);
  for (const auto& [name, prefix] : std::vector<std::pair<std::string, std::string>>{
           {"Neither", "missing Neither"}, {"BadPackage", "corrupt BadPackage: "}}) {
    try {
      ModelLoader::openCompiledOrPackage(folder, name, configuration, errors);
      ADD_FAILURE() << name;
    } catch (const StoreError& e) {
      EXPECT_EQ(std::string(e.what()).rfind(prefix, 0), 0u) << e.what();
    }
  }
  EXPECT_THROW(ModelLoader::openCompiledOrPackage(folder, "BadPackage", configuration, {.missing = errors.missing}),
               coreml::MLModelError);

  // A package compiled once is kept beside it: the next open reads the compiled copy.
  b.writePackage(folder / "Kept.mlpackage");
  EXPECT_NE(ModelLoader::openCompiledOrInstalledPackage(folder, "Kept", configuration), nullptr);
  EXPECT_TRUE(fs::exists(folder / "Kept.mlmodelc" / "coremldata.bin"));
  testing::writeFile(folder / "Kept.mlpackage" / "Manifest.json", "not a manifest");
  EXPECT_NE(ModelLoader::openCompiledOrInstalledPackage(folder, "Kept", configuration), nullptr);
  EXPECT_EQ(ModelLoader::openCompiledOrInstalledPackage(folder, "Neither", configuration), nullptr);

  // Opened from a path: a compiled folder as it is, a package compiled for this load only.
  EXPECT_NE(ModelLoader::open(folder / "Both.mlmodelc", configuration), nullptr);
  EXPECT_NE(ModelLoader::openPackage(folder / "OnlyPackage.mlpackage", configuration), nullptr);
  EXPECT_FALSE(fs::exists(folder / "OnlyPackage.mlmodelc"));
  EXPECT_THROW(ModelLoader::open(folder / "OnlyPackage.mlpackage", configuration), coreml::MLModelError);
}

TEST_F(ModelLoaderTest, AnInstalledPackageCanBeAnnouncedAndLoadedWhenItsCopyCannotBeKept) {
  coreml::testing::ModelBuilder b;
  buildModel(b);
  b.writePackage(folder / "Kept.mlpackage");
  const auto configuration = ModelLoader::configuration(coreml::MLComputeUnits::cpuOnly);
  const std::string compileLine = "Compiling Kept.mlpackage to .mlmodelc (first run only)...";
  for (int load = 0; load < 2; ++load) {
    EXPECT_NE(ModelLoader::openCompiledOrInstalledPackage(folder, "Kept", configuration, &logger), nullptr);
  }
  const auto info = env.logged(platform::LogType::info, "LoaderTest");
  EXPECT_EQ(std::count(info.begin(), info.end(), compileLine), 1);

  // A dangling link holds the compiled copy's name, so the copy cannot go in place.
  b.writePackage(folder / "Blocked.mlpackage");
  fs::create_directory_symlink(root / "nowhere", folder / "Blocked.mlmodelc");
  const fs::path temporary = root / "tmp";
  fs::create_directories(temporary);
  const char* previous = getenv("TMPDIR");
  const std::string saved = previous ? previous : "";
  setenv("TMPDIR", temporary.c_str(), 1);
  EXPECT_THROW(ModelLoader::openCompiledOrInstalledPackage(folder, "Blocked", configuration), fs::filesystem_error);
  EXPECT_TRUE(env.warnings("LoaderTest").empty());
  // A store that asks is warned and still gets the model, from the compiler's own output.
  EXPECT_NE(ModelLoader::openCompiledOrInstalledPackage(folder, "Blocked", configuration, &logger), nullptr);
  if (previous) {
    setenv("TMPDIR", saved.c_str(), 1);
  } else {
    unsetenv("TMPDIR");
  }
  EXPECT_TRUE(contains(env.warnings("LoaderTest"), "Could not cache compiled model next to .mlpackage ("));
  // Neither the compiler's output nor a staged copy is left behind.
  EXPECT_TRUE(fs::is_empty(temporary));
  for (const auto& entry : fs::directory_iterator(folder)) {
    EXPECT_EQ(entry.path().filename().string().rfind("Blocked.mlmodelc.", 0), std::string::npos) << entry.path();
  }
}

TEST_F(ModelLoaderTest, LoadOneFetchesAndLoadsARowModel) {
  publish();
  auto model = ModelLoader::loadOne(Repo::vad, kModel, models, coreml::MLComputeUnits::cpuOnly, std::nullopt);
  ASSERT_NE(model, nullptr);
  EXPECT_NE(model->modelDescription().input("audio_input"), nullptr);
  EXPECT_EQ(ModelLoader::synthesisModelsRoot(root / "given"), root / "given");
}

// What a load failure says about the files decides whether they go: damage a fresh copy could
// cure purges and fetches once more; the process running short (memory, files, threads), a
// signal or a library it could not load keeps the folder and reaches the caller as it was.
TEST_F(ModelLoaderTest, OnlyFailuresTheFilesCanCauseCostTheCache) {
  publish();
  ModelLoader::ensureFolder(request(), logger);
  struct Case {
    std::string what;
    std::function<void()> fail;
    bool purges;
  };
  auto errnoCase = [](int err, bool purges) {
    return Case{std::string("errno ") + std::strerror(err),
                [err] { throw std::system_error(err, std::generic_category(), "reading"); }, purges};
  };
  std::vector<Case> cases{
      {"bad_alloc", [] { throw std::bad_alloc(); }, false},
      {"a thread that cannot start", [] { throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again)); }, false},
      {"a library that cannot be mapped",
       [] { throw platform::LibraryLoadError("libopenblas.so.0", "failed to map segment from shared object"); }, false},
      {"a file error for lack of memory",
       [this] { throw fs::filesystem_error("read", folder, std::make_error_code(std::errc::not_enough_memory)); }, false},
      {"nested bad_alloc",
       [] {
         try {
           throw std::bad_alloc();
         } catch (...) {
           std::throw_with_nested(std::runtime_error("while loading"));
         }
       },
       false},
      {"a corrupt model", [] { throw coreml::MLModelError(coreml::MLModelError::Code::invalidModel, "bad op"); }, true},
      {"an impossible array size", [] { throw std::bad_array_new_length(); }, true},
      {"a store's own error", [] { throw StoreError("corrupt " + kModel); }, true},
  };
  for (int err : {ENOMEM, EMFILE, ENFILE, EAGAIN, ENOBUFS, EINTR}) cases.push_back(errnoCase(err, false));
  for (int err : {EACCES, EIO, ENOENT, EISDIR, ENOTDIR}) cases.push_back(errnoCase(err, true));

  for (const auto& c : cases) {
    testing::writeFile(folder / "marker.txt", "kept unless purged");
    hub.clearRequests();
    int calls = 0;
    auto load = [&] {
      if (++calls == 1) c.fail();
      return calls;
    };
    if (c.purges) {
      EXPECT_EQ(ModelLoader::loadWithRecovery(Repo::vad, models, {kModel}, std::nullopt,
                                              DownloadConfig::defaultConfig(), nullptr, load),
                2)
          << c.what;
      EXPECT_FALSE(fs::exists(folder / "marker.txt")) << c.what;
      EXPECT_FALSE(hub.requests().empty()) << c.what;
    } else {
      std::exception_ptr thrown;
      try {
        ModelLoader::loadWithRecovery(Repo::vad, models, {kModel}, std::nullopt, DownloadConfig::defaultConfig(),
                                      nullptr, load);
      } catch (...) {
        thrown = std::current_exception();
      }
      ASSERT_TRUE(thrown) << c.what;
      EXPECT_EQ(calls, 1) << c.what;
      EXPECT_TRUE(platform::isProcessFailure(thrown)) << c.what << ": " << platform::describe(thrown);
      EXPECT_TRUE(fs::exists(folder / "marker.txt")) << c.what;
      EXPECT_TRUE(fs::exists(folder / kModel / "coremldata.bin")) << c.what;
      EXPECT_TRUE(hub.requests().empty()) << c.what;
    }
  }
  EXPECT_TRUE(contains(env.warnings("DownloadUtils"), "preserving model cache. out of memory"));
}

// The same with the real runtime, in a child whose limits make the load itself fail: the files
// stay, and the failure reaches the caller as what it was, not as a damaged model.
TEST_F(ModelLoaderTest, ALoadThatRunsOutOfMemoryOrFilesKeepsTheModels) {
  coreml::testing::ModelBuilder b;
  auto x = b.input("audio_input", coreml::DataType::Float32, {1, 4});
  // 64 MiB of weights: more than the child's address-space limit leaves.
  auto w = b.constant("w", std::vector<float>(size_t{16} << 20, 0.f), {size_t{4} << 20, 4});
  b.output("vad_output", b.op("add", {{"x", x}, {"y", w}}));
  b.write(folder / kModel);
  const fs::path weights = folder / kModel / "weights" / "weight.bin";
  ASSERT_TRUE(fs::exists(weights));
  const auto size = fs::file_size(weights);

  // Exit codes: 0 the load failed as a process failure, 1 it loaded, 2 it failed otherwise.
  auto inChild = [&](const std::function<void()>& limit, const ModelLoader::FileErrors* errors) {
    std::cout.flush();
    pid_t pid = fork();
    if (pid == 0) {
      limit();
      try {
        if (errors) {
          ModelLoader::openFile(folder, kModel, {}, *errors);
        } else {
          ModelLoader::loadModels(Repo::vad, {kModel}, models, coreml::MLComputeUnits::cpuOnly);
        }
        _exit(1);
      } catch (...) {
        _exit(platform::isProcessFailure(std::current_exception()) ? 0 : 2);
      }
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  auto addressSpace = [] {
    // VmSize plus 16 MiB: room for the load's small allocations, not for the weights.
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
      if (line.rfind("VmSize:", 0) == 0) {
        rlim_t limit = (std::stoull(line.substr(7)) + 16 * 1024) * 1024;
        struct rlimit r{limit, limit};
        setrlimit(RLIMIT_AS, &r);
      }
  };
  auto noMoreFiles = [] {
    // A new descriptor takes the lowest free number, which the limit now refuses.
    const int lowestFree = dup(0);
    close(lowestFree);
    struct rlimit r{static_cast<rlim_t>(lowestFree), static_cast<rlim_t>(lowestFree)};
    setrlimit(RLIMIT_NOFILE, &r);
  };
  const ModelLoader::FileErrors storeErrors = ModelLoader::FileErrors::of<StoreError>();
  // AddressSanitizer's allocator needs address space of its own: under the limit it stops the
  // process (with code 1) instead of failing the allocation.
#if defined(__SANITIZE_ADDRESS__)
  const bool addressSanitizer = true;
#elif defined(__has_feature)
  const bool addressSanitizer = __has_feature(address_sanitizer);
#else
  const bool addressSanitizer = false;
#endif
  if (!addressSanitizer) {
    EXPECT_EQ(inChild(addressSpace, nullptr), 0);
  }
  EXPECT_EQ(inChild(noMoreFiles, nullptr), 0);
  EXPECT_EQ(inChild(noMoreFiles, &storeErrors), 0);
  EXPECT_EQ(inChild([] {}, nullptr), 1);
  EXPECT_EQ(fs::file_size(weights), size);
  EXPECT_TRUE(hub.requests().empty());

  // A damaged file still costs the copy: purged and fetched again (here the hub has none).
  testing::writeFile(folder / kModel / "model.mil", "this is not a program");
  EXPECT_ANY_THROW(ModelLoader::loadModels(Repo::vad, {kModel}, models, coreml::MLComputeUnits::cpuOnly));
  EXPECT_FALSE(fs::exists(weights));
}

}  // namespace model_loader_test
}  // namespace
}  // namespace sonveil
