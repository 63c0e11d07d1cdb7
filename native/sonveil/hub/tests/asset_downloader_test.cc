#include "sonveil/hub/asset_downloader.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "hub_test_support.h"
#include "platform/http/http_client.h"
#include "platform/http/url_error.h"
#include "platform/testing/temp_dir.h"
#include "sonveil/hub/testing/fake_hub.h"

namespace sonveil {
namespace {
namespace asset_downloader_test {

namespace fs = std::filesystem;
using testing::FakeHub;
using testing::Reply;
using testing::readFile;
using testing::writeFile;


class AssetDownloaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    hub.addFile("Kestrix/voices", "main", "af_heart.json", "[0.1, 0.2]");
    url = hub.baseURL() + FakeHub::resolvePath("Kestrix/voices", "main", "af_heart.json");
  }

  AssetDownloader::Descriptor descriptor(AssetDownloader::TransferMode mode, bool skip = false) {
    return {"voice af_heart", url, dir / "deep/voices/af_heart.json", skip, std::move(mode)};
  }

  testing::HubEnvironment env;
  FakeHub hub;
  ::platform::testing::TempDir tempDir_{"sonveil-asset"};
  fs::path dir = tempDir_.path();
  std::string url;
  std::shared_ptr<platform::http::HttpClient> session = platform::http::makeCurlHttpClient();
  AppLogger logger{"Assets"};
};

TEST_F(AssetDownloaderTest, BothModesFetchIntoNewFoldersAndReplaceOldCopies) {
  for (auto mode : {AssetDownloader::TransferMode::data(AssetDownloader::defaultDataWriter),
                    AssetDownloader::TransferMode::file(AssetDownloader::defaultFileMover)}) {
    fs::remove_all(dir / "deep");
    auto d = descriptor(mode);
    EXPECT_EQ(AssetDownloader::ensure(d, session, logger), d.destinationURL);
    EXPECT_EQ(readFile(d.destinationURL), "[0.1, 0.2]");
    writeFile(d.destinationURL, "old");
    AssetDownloader::ensure(d, session, logger);
    EXPECT_EQ(readFile(d.destinationURL), "[0.1, 0.2]");
    // Nothing but the asset is left in its folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(d.destinationURL.parent_path()), fs::directory_iterator()), 1);
  }
  auto info = env.logged(platform::LogType::info, "Assets");
  ASSERT_FALSE(info.empty());
  EXPECT_EQ(info.front(), "Downloading voice af_heart\u2026");
  EXPECT_EQ(info[1], "Cached voice af_heart at " + (dir / "deep/voices/af_heart.json").string());
}

TEST_F(AssetDownloaderTest, ExistingFileIsKeptWhenAskedWithoutARequest) {
  auto d = descriptor(AssetDownloader::TransferMode::data(AssetDownloader::defaultDataWriter), true);
  writeFile(d.destinationURL, "");
  EXPECT_EQ(AssetDownloader::ensure(d, session, logger), d.destinationURL);
  EXPECT_TRUE(hub.requests().empty());
  EXPECT_TRUE(env.logged(platform::LogType::info, "Assets").empty());
}

TEST_F(AssetDownloaderTest, StatusOutsideSuccessFailsAndKeepsTheOldCopy) {
  for (auto mode : {AssetDownloader::TransferMode::data(AssetDownloader::defaultDataWriter),
                    AssetDownloader::TransferMode::file(AssetDownloader::defaultFileMover)}) {
    auto d = descriptor(mode);
    writeFile(d.destinationURL, "old");
    hub.script(FakeHub::resolvePath("Kestrix/voices", "main", "af_heart.json"), Reply::withStatus(404, "missing"));
    try {
      AssetDownloader::ensure(d, session, logger);
      ADD_FAILURE();
    } catch (const AssetDownloader::Error& e) {
      EXPECT_EQ(e.statusCode(), 404);
      EXPECT_EQ(e.description(), "Unexpected response (status 404) while downloading voice af_heart");
    }
    EXPECT_EQ(readFile(d.destinationURL), "old");
    EXPECT_EQ(std::distance(fs::directory_iterator(d.destinationURL.parent_path()), fs::directory_iterator()), 1);
  }
  hub.script(FakeHub::resolvePath("Kestrix/voices", "main", "af_heart.json"), Reply::withStatus(299, ""));
  EXPECT_EQ(AssetDownloader::fetchData(url, "voice", session, logger), "");
  hub.script(FakeHub::resolvePath("Kestrix/voices", "main", "af_heart.json"), Reply::withStatus(300, ""));
  EXPECT_THROW(AssetDownloader::fetchData(url, "voice", session, logger), AssetDownloader::Error);
}

TEST_F(AssetDownloaderTest, BodiesPastTheirLimitFailAndKeepTheOldCopy) {
  // Chunked: no length announced, so only the bytes themselves can pass the cap.
  const std::string path = FakeHub::resolvePath("Kestrix/voices", "main", "af_heart.json");
  const std::string big(10000, 'v');
  hub.script(path, Reply::chunked(big));
  EXPECT_EQ(AssetDownloader::fetchData(url, "voice", session, logger, {}, 10000), big);
  hub.script(path, Reply::chunked(big));
  try {
    AssetDownloader::fetchData(url, "voice", session, logger, {}, 4096);
    ADD_FAILURE();
  } catch (const platform::http::URLError& e) {
    EXPECT_EQ(e.urlCode(), platform::http::URLError::dataLengthExceedsMaximum);
  }
  EXPECT_GE(AssetDownloader::kMaxDataBytes, size_t{256} << 20);

  // Written to a file: stopped at the file limit, and the old copy stays.
  auto d = descriptor(AssetDownloader::TransferMode::file(AssetDownloader::defaultFileMover));
  writeFile(d.destinationURL, "old");
  hub.script(path, Reply::chunked(big));
  try {
    AssetDownloader::ensure(d, session, logger, {}, 4096);
    ADD_FAILURE();
  } catch (const platform::http::URLError& e) {
    EXPECT_EQ(e.urlCode(), platform::http::URLError::dataLengthExceedsMaximum);
  }
  EXPECT_EQ(readFile(d.destinationURL), "old");
  EXPECT_EQ(std::distance(fs::directory_iterator(d.destinationURL.parent_path()), fs::directory_iterator()), 1);
  hub.script(path, Reply::chunked(big));
  AssetDownloader::ensure(d, session, logger, {}, 10000);
  EXPECT_EQ(readFile(d.destinationURL), big);
}

TEST_F(AssetDownloaderTest, FailedMoveKeepsTheOldAsset) {
  writeFile(dir / "asset.bin", "old copy");
  EXPECT_THROW(AssetDownloader::defaultFileMover(dir / "never-written.tmp", dir / "asset.bin"),
               fs::filesystem_error);
  EXPECT_EQ(readFile(dir / "asset.bin"), "old copy");
}

}  // namespace asset_downloader_test
}  // namespace
}  // namespace sonveil
