#include "sonveil/hub/model_cache.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "hub_test_support.h"
#include "platform/http/url_error.h"
#include "platform/testing/temp_dir.h"
#include "sonveil/hub/download_error.h"
#include "sonveil/hub/testing/fake_hub.h"

namespace sonveil {
namespace {
namespace model_cache_test {

namespace fs = std::filesystem;
using testing::readFile;
using testing::writeFile;
using testing::FakeHub;
using Kind = RemoteFile::ContentID::Kind;


RemoteFile lfsFile(const std::string& path, const std::string& content) {
  return {path, static_cast<int64_t>(content.size()), RemoteFile::ContentID::lfsSHA256(FakeHub::sha256Hex(content))};
}
RemoteFile blobFile(const std::string& path, const std::string& content) {
  return {path, static_cast<int64_t>(content.size()),
          RemoteFile::ContentID::gitBlobSHA1(FakeHub::gitBlobSHA1Hex(content))};
}

const std::string kPinned = "0123456789abcdef0123456789abcdef01234567";

class ModelCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = root / "repo";
  }

  testing::HubEnvironment env;
  ::platform::testing::TempDir tempDir_{"sonveil-cache"};
  fs::path root = tempDir_.path();
  fs::path folder;
};

TEST_F(ModelCacheTest, PrepareForDownloadKeepsOrWipesByMarker) {
  struct Case {
    const char* name;
    std::optional<std::string> marker;
    std::string revision;
    bool kept;
    std::optional<std::string> markerAfter;
  };
  const std::vector<Case> cases = {
      {"main without marker", std::nullopt, "main", true, std::nullopt},
      {"main with main marker", "main\n", "main", true, "main\n"},
      {"main with pinned marker", kPinned + "\n", "main", false, std::nullopt},
      {"pinned without marker", std::nullopt, kPinned, false, kPinned + "\n"},
      {"pinned with padded marker", kPinned + "  \n\n", kPinned, true, kPinned + "  \n\n"},
      {"pinned with other case", "0123456789ABCDEF0123456789abcdef01234567", kPinned, false, kPinned + "\n"},
      {"pinned with bad UTF-8", std::string("\xff\xfe") + kPinned, kPinned, false, kPinned + "\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(folder);
    writeFile(folder / "model.bin", "weights");
    if (c.marker) writeFile(folder / ModelCache::kRevisionMarker, *c.marker);
    ModelCache::prepareForDownload(folder, c.revision);
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_EQ(fs::exists(folder / "model.bin"), c.kept);
    if (c.markerAfter) {
      EXPECT_EQ(readFile(folder / ModelCache::kRevisionMarker), *c.markerAfter);
    } else {
      EXPECT_FALSE(fs::exists(folder / ModelCache::kRevisionMarker));
    }
  }
}

TEST_F(ModelCacheTest, ContentMatchesBySizeAndDigest) {
  writeFile(folder / "a.bin", "hello world");
  writeFile(folder / "empty", "");
  fs::create_symlink(folder / "a.bin", folder / "link.bin");
  auto lfs = lfsFile("a.bin", "hello world");
  auto upper = lfs;
  for (char& c : upper.contentID->value) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  auto shortId = lfs;
  shortId.contentID->value.pop_back();
  auto longId = lfs;
  longId.contentID->value += "0";
  auto beyondF = lfs;
  beyondF.contentID->value[0] = 'g';
  auto wrongSize = lfs;
  wrongSize.size = 12;
  auto unknownSize = lfs;
  unknownSize.size = -1;
  auto noId = lfs;
  noId.contentID.reset();
  auto wrongDigest = lfsFile("a.bin", "hello worle");
  struct Case {
    const char* name;
    RemoteFile remote;
    fs::path file;
    bool matches;
  };
  const std::vector<Case> cases = {
      {"sha256", lfs, folder / "a.bin", true},
      {"upper-case digest", upper, folder / "a.bin", true},
      {"git blob", blobFile("a.bin", "hello world"), folder / "a.bin", true},
      {"empty git blob", blobFile("empty", ""), folder / "empty", true},
      {"39 digits", shortId, folder / "a.bin", false},
      {"65 digits", longId, folder / "a.bin", false},
      {"letter beyond f", beyondF, folder / "a.bin", false},
      {"listed size differs", wrongSize, folder / "a.bin", false},
      {"unlisted size: digest only", unknownSize, folder / "a.bin", true},
      {"no content id", noId, folder / "a.bin", false},
      {"other content", wrongDigest, folder / "a.bin", false},
      {"absent", lfs, folder / "missing.bin", false},
      {"symbolic link", lfs, folder / "link.bin", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ModelCache::hasMatchingContent(c.remote, c.file), c.matches);
  }
}

TEST_F(ModelCacheTest, DigestsOfBytesInMemory) {
  EXPECT_EQ(ModelCache::sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(ModelCache::gitBlobSHA1Hex("hello\n"), "ce013625030ba8dba906f756967f9e9ca394464a");
  EXPECT_EQ(ModelCache::gitBlobSHA1Hex(""), "e69de29bb2d1d6434b8b29ae775ad8c2e48c5391");
}

TEST_F(ModelCacheTest, AdoptionKeepsMatchesAndRemovesTheRest) {
  writeFile(folder / "config.json", "{\"a\":1}");
  writeFile(folder / "config.json.partial", "{\"a\"");
  writeFile(folder / "config.json.partial.etag", "\"e\"");
  writeFile(folder / "vocab.txt", "stale");
  writeFile(folder / "stray.txt", "not listed");
  writeFile(folder / "Good.mlmodelc/coremldata.bin", "good");
  writeFile(folder / "Good.mlmodelc/weights/weight.bin", "wwww");
  writeFile(folder / "Bad.mlmodelc/coremldata.bin", "bad");
  writeFile(folder / "Bad.mlmodelc/model.mil", "changed");
  writeFile(folder / "Old.mlmodelc/coremldata.bin", "old");

  std::vector<RemoteFile> listing = {
      blobFile("sub/config.json", "{\"a\":1}"),
      blobFile("sub/vocab.txt", "fresh"),
      lfsFile("sub/Good.mlmodelc/coremldata.bin", "good"),
      lfsFile("sub/Good.mlmodelc/weights/weight.bin", "wwww"),
      lfsFile("sub/Bad.mlmodelc/coremldata.bin", "bad"),
      lfsFile("sub/Bad.mlmodelc/model.mil", "original"),
  };
  auto contents = ModelCache::legacyCacheContents(folder, kPinned);
  ASSERT_TRUE(contents);
  EXPECT_EQ(contents->bundles, (std::set<std::string>{"Bad.mlmodelc", "Good.mlmodelc", "Old.mlmodelc"}));
  EXPECT_EQ(contents->files, (std::set<std::string>{"config.json", "stray.txt", "vocab.txt"}));

  ModelCache::adoptLegacyCache(folder, kPinned, listing, "sub");
  EXPECT_TRUE(fs::exists(folder / "config.json"));
  EXPECT_FALSE(fs::exists(folder / "config.json.partial"));
  EXPECT_FALSE(fs::exists(folder / "config.json.partial.etag"));
  EXPECT_FALSE(fs::exists(folder / "vocab.txt"));
  EXPECT_FALSE(fs::exists(folder / "stray.txt"));
  EXPECT_TRUE(fs::exists(folder / "Good.mlmodelc/weights/weight.bin"));
  EXPECT_FALSE(fs::exists(folder / "Bad.mlmodelc"));  // one mismatch removes the whole bundle
  EXPECT_FALSE(fs::exists(folder / "Old.mlmodelc"));
  EXPECT_EQ(readFile(folder / ModelCache::kRevisionMarker), kPinned + "\n");
  // Marked now: no second adoption, and the download keeps the folder.
  EXPECT_FALSE(ModelCache::legacyCacheContents(folder, kPinned));
}

TEST_F(ModelCacheTest, AdoptionRefusesListedPathsThatLeaveTheFolderBeforeDeletingAnything) {
  writeFile(root / "victim.txt", "keep me");
  writeFile(folder / "stray.txt", "unlisted");
  for (const std::string& path : std::vector<std::string>{"../victim.txt", "/etc/passwd", "a/./b", "a//b", ""}) {
    SCOPED_TRACE(path);
    std::vector<RemoteFile> listing = {blobFile(path, "x")};
    try {
      ModelCache::adoptLegacyCache(folder, kPinned, listing, std::nullopt);
      ADD_FAILURE() << "accepted";
    } catch (const DownloadError& e) {
      EXPECT_EQ(e.kind(), DownloadError::Case::invalidArtifact);
    }
    EXPECT_EQ(readFile(root / "victim.txt"), "keep me");
    EXPECT_TRUE(fs::exists(folder / "stray.txt"));
    EXPECT_FALSE(fs::exists(folder / ModelCache::kRevisionMarker));
  }
}

TEST_F(ModelCacheTest, ConfinedPathRefusesEscapes) {
  fs::create_directories(folder);
  fs::create_directories(root / "outside");
  fs::create_directory_symlink(root / "outside", folder / "link");
  for (const std::string& bad : std::vector<std::string>{"", "/abs", "..", "a/../../x", "./a", "a/", "a//b", std::string("a\0b", 3),
                                "link/file.bin"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(ModelCache::confinedPath(folder, bad), DownloadError);
  }
  EXPECT_EQ(ModelCache::confinedPath(folder, "a/b.bin"), folder / "a/b.bin");
  EXPECT_EQ(ModelCache::confinedPath(folder, "..hidden/x"), folder / "..hidden/x");
}

TEST_F(ModelCacheTest, CreateDirectoryRobustlyReplacesBlockersOnlyInsideTheFolder) {
  writeFile(folder / "a", "blocker");
  ModelCache::createDirectoryRobustly(folder / "a/b/c", folder);
  EXPECT_TRUE(fs::is_directory(folder / "a/b/c"));
  EXPECT_EQ(env.warnings("DownloadUtils"),
            (std::vector<std::string>{"Removing file blocking directory creation: " + (folder / "a").string()}));

  writeFile(root / "blocked", "outside file");
  EXPECT_THROW(ModelCache::createDirectoryRobustly(root / "blocked/x", folder), fs::filesystem_error);
  EXPECT_EQ(readFile(root / "blocked"), "outside file");
}

TEST_F(ModelCacheTest, CompletenessAndLayoutChecks) {
  writeFile(folder / "Whole.mlmodelc/coremldata.bin", "x");
  writeFile(folder / "NoData.mlmodelc/model.mil", "x");
  writeFile(folder / "Partial.mlmodelc/coremldata.bin", "x");
  writeFile(folder / "Partial.mlmodelc/weights/weight.bin.partial", "x");
  writeFile(folder / "File.mlmodelc", "not a folder");
  writeFile(folder / "config.json", "{}");
  std::set<std::string> required = {"Whole.mlmodelc", "NoData.mlmodelc", "Partial.mlmodelc", "File.mlmodelc",
                                    "Absent.mlmodelc", "config.json", "vocab.json"};
  EXPECT_EQ(ModelCache::incompleteFiles(folder, required),
            (std::vector<std::string>{"Absent.mlmodelc", "File.mlmodelc", "NoData.mlmodelc", "Partial.mlmodelc",
                                      "vocab.json"}));
  EXPECT_EQ(ModelCache::missingModels(folder, required), (std::vector<std::string>{"Absent.mlmodelc", "vocab.json"}));
  try {
    ModelCache::verifyModelsPresent(folder, required);
    ADD_FAILURE();
  } catch (const DownloadError& e) {
    EXPECT_EQ(e.kind(), DownloadError::Case::modelNotFound);
    EXPECT_EQ(e.path(), "Absent.mlmodelc");
  }

  struct Case {
    std::string name;
    ModelFileError::Code code;
    std::string message;
  };
  for (const auto& c : std::vector<Case>{
           {"Absent.mlmodelc", ModelFileError::Code::noSuchFile, "Model file not found: Absent.mlmodelc"},
           {"File.mlmodelc", ModelFileError::Code::corruptFile, "Model path is not a directory: File.mlmodelc"},
           {"NoData.mlmodelc", ModelFileError::Code::corruptFile, "Missing coremldata.bin in model: NoData.mlmodelc"},
       }) {
    try {
      ModelCache::validateCompiledModelLayout(folder / c.name, c.name);
      ADD_FAILURE() << c.name;
    } catch (const ModelFileError& e) {
      EXPECT_EQ(e.code(), c.code);
      EXPECT_EQ(e.description(), c.message);
    }
  }
  EXPECT_TRUE(ModelCache::isMissingFile(std::make_exception_ptr(
      ModelFileError(ModelFileError::Code::noSuchFile, folder, "gone"))));
}

TEST_F(ModelCacheTest, IsMissingFileWalksDomainErrorsAndTheirUnderlyingErrors) {
  using platform::http::DomainError;
  auto domain = [](const std::string& d, long code, std::exception_ptr underlying = nullptr) {
    return std::make_exception_ptr(DomainError(d, code, "x", std::move(underlying)));
  };
  const std::string cocoa = platform::http::kCocoaErrorDomain;
  const std::string posix = platform::http::kPOSIXErrorDomain;
  struct Case {
    std::exception_ptr error;
    bool missing;
  };
  const Case cases[] = {
      {domain(cocoa, 4), true},
      {domain(cocoa, 260), true},
      {domain(posix, ENOENT), true},
      {domain(cocoa, 259), false},
      {domain(posix, EACCES), false},
      {domain("HTTP", 404), false},
      {domain("Other", 1, domain(cocoa, 260)), true},
      {domain("Other", 1, domain("Other", 2, domain(posix, ENOENT))), true},
      {domain("Other", 1, domain(cocoa, 513)), false},
      {std::make_exception_ptr(std::runtime_error("no such file")), false},
  };
  int i = 0;
  for (const auto& c : cases) EXPECT_EQ(ModelCache::isMissingFile(c.error), c.missing) << "case " << i++;
}

TEST_F(ModelCacheTest, UndersizedFilesAndPurge) {
  writeFile(folder / "short.bin", "12345");
  writeFile(folder / "exact.bin", "12345");
  std::vector<RemoteFile> listing = {{"sub/short.bin", 10, std::nullopt},
                                     {"sub/exact.bin", 5, std::nullopt},
                                     {"sub/absent.bin", 100, std::nullopt},
                                     {"sub/unknown.bin", -1, std::nullopt}};
  EXPECT_EQ(ModelCache::undersizedFiles(listing, folder, "sub"),
            (std::vector<std::string>{"absent.bin (0/100 bytes)", "short.bin (5/10 bytes)"}));
  ModelCache::purgeCorruptedCache(folder);
  EXPECT_FALSE(fs::exists(folder));
  ModelCache::purgeCorruptedCache(folder);  // nothing there: silent
}

}  // namespace model_cache_test
}  // namespace
}  // namespace sonveil
