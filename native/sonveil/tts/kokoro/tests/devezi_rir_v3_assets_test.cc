#include "sonveil/tts/kokoro/devezi_rir_v3_assets.h"

#include <gtest/gtest.h>

#include <thread>

#include "sonveil/hub/download_error.h"
#include "sonveil/hub/model_cache.h"
#include "sonveil/hub/retry_policy.h"
#include "v3_assets_fixture.h"

namespace sonveil {
namespace {
namespace devezi_rir_v3_assets_test {

namespace fs = std::filesystem;
using Assets = DeveziRirV3Assets;
using testing::DeveziRirV3TestSet;
using testing::kokoroFailure;
using testing::readFile;
using testing::writeFile;

const std::string kAlbertManifest = "fast/KokoroAlbert_32.mlpackage/Manifest.json";

class V3AssetsTest : public testing::V3AssetsTest {};

TEST_F(V3AssetsTest, InstallsTheSetAndServesAVerifiedFolderOffline) {
  publish();
  EXPECT_EQ(ensure(), root());
  EXPECT_EQ(root(), models() / "kokoro-82m-coreml" / "ANE-v3" / set_.pins.v3Revision / "en");
  EXPECT_EQ(readFile(root() / "manifest.json"), set_.manifestData());
  EXPECT_EQ(readFile(root() / kAlbertManifest), set_.v3Files.at(kAlbertManifest));
  EXPECT_EQ(readFile(root() / "extra.bin"), set_.v3Files.at("extra.bin"));  // top-level ".bin" files install
  for (const char* ignored : {"README.md", "fast/notes.bin", "other/KokoroOther.mlpackage/Manifest.json"}) {
    EXPECT_FALSE(fs::exists(root() / ignored)) << ignored;
    EXPECT_EQ(v3Requests(ignored), 0u) << ignored;
  }
  EXPECT_TRUE(fs::exists(root() / "base" / "KokoroNoise_v2.mlpackage" / "Manifest.json"));
  EXPECT_TRUE(fs::exists(root() / "base" / "KokoroTail_v2.mlmodelc" / "model.mil"));
  EXPECT_EQ(readFile(root() / "vocab.json"), set_.vocab);
  EXPECT_EQ(readFile(root() / "voices" / "af_heart.bin"), set_.defaultVoice);
  EXPECT_EQ(baseRequests("ANE/af_heart.bin"), 1u);  // the English default voice is a binary
  EXPECT_EQ(hub_.requestsTo("/" + testing::kokoroRepoId() + "/resolve/" + set_.pins.baseRevision +
                            "/voices/af_heart.json").size(), 0u);

  hub_.clearRequests();
  ModelHub::setOfflineMode(true);
  EXPECT_EQ(ensure(), root());
  EXPECT_TRUE(hub_.requests().empty());
}

TEST_F(V3AssetsTest, LocalManifestIsTrustedOnlyWithThePinnedDigest) {
  publish();
  set_.install(root());
  for (const std::string& local : {std::string(), set_.manifestData().substr(1) + "x"}) {
    writeFile(root() / "manifest.json", local);  // empty, then one byte changed
    hub_.clearRequests();
    ensure();
    EXPECT_EQ(v3Requests("manifest.json"), 1u);
    EXPECT_EQ(hub_.requests().size(), 1u);
    EXPECT_EQ(readFile(root() / "manifest.json"), set_.manifestData());
  }

  // A download with another digest.
  auto pins = set_.pins;
  pins.manifestDigests["en"] = ModelCache::sha256Hex("another manifest");
  DeveziRirV3Pins::replace(pins);
  EXPECT_EQ(ensureFailure(), "Invalid pinned v3 manifest checksum");
  EXPECT_EQ(readFile(root() / "manifest.json"), set_.manifestData());
}

TEST_F(V3AssetsTest, UnknownProductionPinsFailClosed) {
  publish();
  DeveziRirV3Pins::replace(DeveziRirV3Pins::production());
  EXPECT_EQ(ensureFailure(), "Invalid pinned v3 manifest checksum");
  EXPECT_TRUE(hub_.requests().empty());
}

TEST_F(V3AssetsTest, ManifestRulesAreCheckedBeforeAnyListedFile) {
  struct Case {
    std::function<void(nlohmann::json&)> edit;
    std::string error;
  } cases[] = {
      {[](nlohmann::json& m) { m["schema_version"] = 2; }, "Unsupported v3 manifest"},
      {[](nlohmann::json& m) { m["base"]["models"][3] = "KokoroProsody_v2"; }, "Unexpected v3 checkpoint dependencies"},
      {[](nlohmann::json& m) { m["base"]["revision"] = std::string(40, 'c'); }, "Unexpected v3 checkpoint dependencies"},
      {[](nlohmann::json& m) { m["language"] = "ja"; }, "Unexpected v3 checkpoint dependencies"},
      {[](nlohmann::json& m) { m["base"]["directory"] = "ANE-zh"; }, "Unexpected v3 checkpoint dependencies"},
  };
  for (const auto& c : cases) {
    DeveziRirV3TestSet set(DeveziRirVariant::english);
    c.edit(set.manifest);
    set.seal();
    use(set);
    publish();
    hub_.clearRequests();
    EXPECT_EQ(ensureFailure(), c.error) << set.manifest.dump();
    EXPECT_EQ(hub_.requests().size(), 1u);  // the manifest only
  }
}

TEST_F(V3AssetsTest, UnsafePathsAreRefused) {
  for (const std::string path :
       {"fast/../x.mlpackage/Manifest.json", "fast//KokoroAlbert_32.mlpackage/Manifest.json", "fast/", "/etc/passwd",
        "", ".", "fast/./a", "a\\b", "a?b", "a#b", "a%2e%2e/b"}) {
    EXPECT_EQ(kokoroFailure([&] { Assets::validatePath(path); }), "Unsafe asset path: " + path);
  }
  Assets::validatePath("fast/KokoroAlbert_32.mlpackage/Data/com.apple.CoreML/weights/weight.bin");

  // One unsafe entry fails the manifest, even one the selection would ignore.
  DeveziRirV3TestSet set(DeveziRirVariant::english);
  set.manifest["files"].push_back({{"path", "docs/../../escape.bin"}, {"bytes", 1}, {"sha256", "00"}});
  set.seal();
  use(set);
  publish();
  EXPECT_EQ(ensureFailure(), "Unsafe asset path: docs/../../escape.bin");
  EXPECT_FALSE(fs::exists(root() / kAlbertManifest));
}

TEST_F(V3AssetsTest, SelectionKeepsPackagesNativeSourceVocabularyAndTopLevelBins) {
  const auto manifest = Assets::Manifest::decode(set_.manifestData());
  std::set<std::string> selected;
  for (const auto& file : Assets::selectedFiles(manifest)) selected.insert(file.path);
  EXPECT_TRUE(selected.count("fast/native-source.json"));
  EXPECT_TRUE(selected.count("extra.bin"));
  EXPECT_TRUE(selected.count("decoder/KokoroDecoderPre_200.mlpackage/Data/com.apple.CoreML/weights/weight.bin"));
  EXPECT_FALSE(selected.count("fast/notes.bin"));
  EXPECT_FALSE(selected.count("README.md"));
  EXPECT_FALSE(selected.count("other/KokoroOther.mlpackage/Manifest.json"));

  const auto without = [&](const std::string& path) {
    auto m = manifest;
    std::erase_if(m.files, [&](const Assets::File& f) { return f.path == path; });
    return m;
  };
  auto duplicated = manifest;
  duplicated.files.push_back(*std::find_if(manifest.files.begin(), manifest.files.end(),
                                           [](const Assets::File& f) { return f.path == kAlbertManifest; }));
  auto empty = manifest;
  empty.files.clear();
  for (const auto& m : {without("fast/native-source.json"), without("decoder/KokoroDecoderPre_120.mlpackage/Manifest.json"),
                        duplicated, empty}) {
    EXPECT_EQ(kokoroFailure([&] { Assets::selectedFiles(m); }), "Incomplete v3 manifest");
  }
}

TEST_F(V3AssetsTest, ContentChecks) {
  const std::string data = "kokoro";
  const std::string sha = ModelCache::sha256Hex(data);
  std::string upper = sha;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_TRUE(Assets::matches(data, Assets::File{"x", 6, sha}));
  EXPECT_FALSE(Assets::matches(data, Assets::File{"x", 7, sha}));
  EXPECT_FALSE(Assets::matches(data, Assets::File{"x", 6, upper}));

  const std::string blob = ModelCache::gitBlobSHA1Hex(data);
  struct Case {
    Assets::TreeFile entry;
    bool matches;
  } cases[] = {
      {{"file", "p", 6, blob, std::nullopt}, true},
      {{"file", "p", std::nullopt, blob, std::nullopt}, false},  // no size: never
      {{"file", "p", 6, std::nullopt, std::nullopt}, false},
      {{"file", "p", 6, sha, std::nullopt}, false},                 // a SHA-256 is no blob id
      {{"file", "p", 6, blob, Assets::TreeFile::LFS{sha}}, true},  // LFS entries check SHA-256
      {{"file", "p", 6, sha, Assets::TreeFile::LFS{blob}}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(Assets::matches(data, c.entry), c.matches) << Assets::TreeFile::encodeList({c.entry});
}

TEST_F(V3AssetsTest, FilesThatDoNotMatchAreFetchedAgain) {
  publish();
  set_.install(root());
  std::string changed = set_.v3Files.at(kAlbertManifest);
  changed[0] ^= 1;  // same size, other digest
  writeFile(root() / kAlbertManifest, changed);
  hub_.clearRequests();
  ensure();
  EXPECT_EQ(readFile(root() / kAlbertManifest), set_.v3Files.at(kAlbertManifest));
  EXPECT_EQ(v3Requests(kAlbertManifest), 1u);
  EXPECT_EQ(hub_.requests().size(), 1u);

  // A download that does not match its manifest entry leaves the old file in place.
  writeFile(root() / kAlbertManifest, changed);
  hub_.addFile(testing::kokoroRepoId(), set_.pins.v3Revision, "ANE-v3/" + kAlbertManifest, "tampered");
  EXPECT_EQ(ensureFailure(), "Checksum mismatch: " + kAlbertManifest);
  EXPECT_EQ(readFile(root() / kAlbertManifest), changed);
}

TEST_F(V3AssetsTest, ListedBaseEntryWithoutSizeNeverMatches) {
  set_.publish(hub_);
  const std::string path = "ANE/KokoroAlbert.mlpackage/Manifest.json";
  testing::FakeHub::FileOptions options;
  options.listSize = false;
  hub_.addFile(testing::kokoroRepoId(), set_.pins.baseRevision, path, set_.baseFiles.at(path), options);
  EXPECT_EQ(ensureFailure(), "Checksum mismatch: " + path);
  EXPECT_EQ(baseRequests(path), 1u);
}

TEST_F(V3AssetsTest, ListingFailures) {
  const std::string other = "http://127.0.0.1:" + std::to_string(hub_.secondaryPort());
  struct Case {
    int status;
    std::string next;  // Link target, "" for none
    std::string error;
  } cases[] = {
      {404, "", "Unable to list pinned base packages"},
      {200, other + "/api/models/" + testing::kokoroRepoId() + "/tree/x?cursor=1", "Invalid pagination URL"},
      {200, hub_.baseURL() + "/api/models/Kestrix/other-repo/tree/x?cursor=1", "Invalid pagination URL"},
      {200,
       hub_.baseURL() + listingPath() + "?recursive=true&limit=1000",
       "Repeated asset listing page"},
  };
  publish();
  set_.install(root());
  for (const auto& c : cases) {
    fs::remove(root() / "base-index-v3.json");
    platform::http::Headers headers;
    if (!c.next.empty()) headers.emplace_back("Link", "<" + c.next + ">; rel=\"next\"");
    hub_.script(listingPath(), testing::Reply::withStatus(c.status, "[]", headers));
    EXPECT_EQ(ensureFailure(), c.error) << c.next;
    EXPECT_FALSE(fs::exists(root() / "base-index-v3.json"));
  }
}

TEST_F(V3AssetsTest, ListingIsCachedAndCheckedForCompleteness) {
  publish();
  set_.install(root());
  // A cached listing lacking the program of one compiled package.
  auto listing = set_.listing();
  std::erase_if(listing, [](const Assets::TreeFile& f) { return f.path == "ANE/KokoroProsody_v2.mlmodelc/model.mil"; });
  writeFile(root() / "base-index-v3.json", Assets::TreeFile::encodeList(listing));
  hub_.clearRequests();
  EXPECT_EQ(ensureFailure(), "Pinned base packages are incomplete");
  EXPECT_TRUE(hub_.requests().empty());

  // Without the cache the listing is asked for even when no file is missing.
  fs::remove(root() / "base-index-v3.json");
  ModelHub::setOfflineMode(true);
  EXPECT_EQ(testing::thrownError<DownloadError>([&] { ensure(); }).kind(), DownloadError::Case::networkDisabled);
  ModelHub::setOfflineMode(false);
  ensure();
  EXPECT_EQ(hub_.requestsTo(listingPath()).size(), 1u);
  EXPECT_EQ(Assets::TreeFile::decodeList(readFile(root() / "base-index-v3.json")).size(), set_.baseFiles.size());
}

TEST_F(V3AssetsTest, MandarinNoiseIsACompiledPackageBelowItsOwnFolder) {
  use(DeveziRirV3TestSet(DeveziRirVariant::mandarin));
  publish();
  hub_.setPageSize(5);  // several listing pages
  EXPECT_EQ(ensure(), models() / "kokoro-82m-coreml" / "ANE-v3" / set_.pins.v3Revision / "zh");
  EXPECT_EQ(readFile(root() / "base" / "KokoroNoise_v2.mlmodelc" / "model.mil"),
            set_.baseFiles.at("ANE-zh/KokoroNoise_v2.mlmodelc/model.mil"));
  EXPECT_EQ(readFile(root() / "vocab.json"), set_.v3Files.at("vocab.json"));
  EXPECT_EQ(readFile(root() / "voices" / "zf_001.bin"), set_.defaultVoice);
  EXPECT_GT(hub_.requestsTo(listingPath()).size(), 1u);
}

TEST_F(V3AssetsTest, EnglishVocabularyIsPinned) {
  publish();
  set_.install(root());
  std::string wrong = set_.vocab;
  wrong[100] ^= 1;  // 1416 bytes, another digest
  writeFile(root() / "vocab.json", wrong);
  ensure();
  EXPECT_EQ(readFile(root() / "vocab.json"), set_.vocab);

  fs::remove(root() / "vocab.json");
  hub_.addFile(testing::kokoroRepoId(), set_.pins.baseRevision, "ANE/vocab.json", wrong);
  EXPECT_EQ(ensureFailure(), "Invalid English vocab checksum");
  EXPECT_FALSE(fs::exists(root() / "vocab.json"));
}

TEST_F(V3AssetsTest, SpanishAndFrenchAreRefusedAtOnce) {
  for (auto variant : {DeveziRirVariant::spanish, DeveziRirVariant::french}) {
    const auto error = testing::thrownError<VorevoRevUvida>([&] { Assets::ensure(variant); });
    EXPECT_EQ(error.errorCase(), VorevoRevUvida::Case::inputProcessingFailed);
    EXPECT_EQ(error.text(), "ANE-v3 currently supports English, Japanese and Mandarin");
  }
  EXPECT_TRUE(hub_.requests().empty());
}

TEST_F(V3AssetsTest, CancellationKeepsTheFilesAlreadyWritten) {
  publish();
  const auto selected = Assets::selectedFiles(Assets::Manifest::decode(set_.manifestData()));
  const std::string slow = testing::FakeHub::resolvePath(testing::kokoroRepoId(), set_.pins.v3Revision,
                                                         "ANE-v3/" + selected[1].path);
  hub_.script(slow, testing::Reply::trickle(4, std::chrono::milliseconds(40)));
  platform::CancellationToken cancel;
  std::thread canceller([&] {
    for (int i = 0; i < 500 && hub_.requestsTo(slow).empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    cancel.cancel();
  });
  try {
    Assets::ensure(DeveziRirVariant::english, std::nullopt, cancel);
    ADD_FAILURE() << "no error";
  } catch (...) {
    EXPECT_TRUE(RetryPolicy::isCancellation(std::current_exception()));
  }
  canceller.join();
  EXPECT_EQ(readFile(root() / selected[0].path), set_.v3Files.at(selected[0].path));
  EXPECT_FALSE(fs::exists(root() / selected[1].path));
  EXPECT_FALSE(fs::exists(root() / "manifest.json"));
}

}  // namespace devezi_rir_v3_assets_test
}  // namespace
}  // namespace sonveil
