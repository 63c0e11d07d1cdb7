#include "sonveil/hub/file_downloader.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "hub_test_support.h"
#include "platform/http/url_error.h"
#include "platform/testing/temp_dir.h"
#include "sonveil/hub/download_error.h"
#include "sonveil/hub/hf_client.h"
#include "sonveil/hub/testing/fake_hub.h"

namespace sonveil {
namespace {
namespace file_downloader_test {

namespace fs = std::filesystem;
using platform::http::URLError;
using testing::FakeHub;
using testing::Reply;
using testing::readFile;
using testing::writeFile;

const std::string kRepo = "Kestrix/test-model";



std::string pattern(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>('a' + (i * 7) % 26);
  return s;
}

FakeHub::FileOptions withETag(const std::string& etag) {
  FakeHub::FileOptions options;
  options.etag = etag;
  return options;
}

class FileDownloaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ModelRegistry::setBaseURL(hub.baseURL());
  }
  void TearDown() override {
    HFClient::setOfflineMode(false);
  }

  // Fast watchdog and time-out so failing paths stay quick.
  DownloadConfig config{5, 0, 0, 4};

  FileDownloader::Outcome ensure(const std::string& path, int64_t size, ByteCallback onBytes = nullptr,
                                 const platform::CancellationToken& cancel = platform::CancellationToken()) {
    return FileDownloader::ensure(RemoteFile{path, size, std::nullopt}, kRepo, dir / path, "main", false, config,
                                  nullptr, std::move(onBytes), cancel);
  }
  template <typename F>
  DownloadError downloadError(F&& f) {
    try {
      f();
    } catch (const DownloadError& e) {
      return e;
    }
    ADD_FAILURE() << "no DownloadError";
    return DownloadError::invalidResponse();
  }

  testing::HubEnvironment env;
  FakeHub hub;
  ::platform::testing::TempDir tempDir_{"sonveil-hub"};
  fs::path dir = tempDir_.path();
};

TEST_F(FileDownloaderTest, DownloadsIntoPlaceWithBearerToken) {
  std::string content = pattern(5000);
  hub.addFile(kRepo, "main", "sub dir/model.bin", content);
  setenv("HF_TOKEN", "secret-token", 1);
  std::vector<int64_t> progress;
  EXPECT_EQ(ensure("sub dir/model.bin", 5000, [&](int64_t w, int64_t) { progress.push_back(w); }),
            FileDownloader::Outcome::downloaded);
  EXPECT_EQ(readFile(dir / "sub dir/model.bin"), content);
  EXPECT_FALSE(fs::exists(dir / "sub dir/model.bin.partial"));
  EXPECT_FALSE(fs::exists(dir / "sub dir/model.bin.partial.etag"));
  ASSERT_FALSE(progress.empty());
  EXPECT_EQ(progress.back(), 5000);
  auto requests = hub.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].target, "/Kestrix/test-model/resolve/main/sub%20dir/model.bin");
  EXPECT_EQ(requests[0].header("Authorization"), "Bearer secret-token");
  EXPECT_FALSE(requests[0].header("Range"));

  // Present already: no request, even for an empty file.
  writeFile(dir / "empty.bin", "");
  EXPECT_EQ(ensure("empty.bin", 10), FileDownloader::Outcome::alreadyPresent);
  EXPECT_EQ(ensure("zero.bin", 0), FileDownloader::Outcome::createdEmpty);
  EXPECT_TRUE(fs::exists(dir / "zero.bin"));
  EXPECT_EQ(hub.requests().size(), 1u);
}

TEST_F(FileDownloaderTest, UnlistedSizeSkipsTheSizeCheck) {
  hub.addFile(kRepo, "main", "a.bin", "abc");
  EXPECT_EQ(ensure("a.bin", -1), FileDownloader::Outcome::downloaded);
  EXPECT_EQ(readFile(dir / "a.bin"), "abc");
  hub.addFile(kRepo, "main", "b.bin", "abc");
  auto e = downloadError([&] { ensure("b.bin", 4); });
  EXPECT_EQ(e.reason(), "size mismatch (expected 4 bytes, got 3)");
  EXPECT_EQ(env.waits(), (std::vector<double>{1, 2, 4}));
}

TEST_F(FileDownloaderTest, ResumesWithRangeAndValidator) {
  std::string content = pattern(1000);
  hub.addFile(kRepo, "main", "m.bin", content, withETag("\"v1\""));
  writeFile(dir / "m.bin.partial", content.substr(0, 400));
  writeFile(dir / "m.bin.partial.etag", "\"v1\"\n");
  std::vector<int64_t> progress;
  EXPECT_EQ(ensure("m.bin", 1000, [&](int64_t w, int64_t total) {
              progress.push_back(w);
              EXPECT_EQ(total, 1000);
            }),
            FileDownloader::Outcome::downloaded);
  EXPECT_EQ(readFile(dir / "m.bin"), content);
  auto r = hub.requests().at(0);
  EXPECT_EQ(r.header("Range"), "bytes=400-");
  EXPECT_EQ(r.header("If-Range"), "\"v1\"");
  ASSERT_FALSE(progress.empty());
  EXPECT_GT(progress.front(), 400);
  EXPECT_EQ(env.logged(platform::LogType::info, "DownloadUtils"),
            (std::vector<std::string>{"Resuming m.bin from byte 400 (attempt 1)"}));
}

TEST_F(FileDownloaderTest, ChangedValidatorRestartsFromZero) {
  std::string content = pattern(1000);
  hub.addFile(kRepo, "main", "m.bin", content, withETag("\"v2\""));
  writeFile(dir / "m.bin.partial", std::string(400, 'X'));
  writeFile(dir / "m.bin.partial.etag", "\"v1\"");
  hub.script(FakeHub::resolvePath(kRepo, "main", "m.bin"), Reply::cut(300));
  EXPECT_ANY_THROW(FileDownloader::download(
      platform::http::HttpRequest{hub.baseURL() + FakeHub::resolvePath(kRepo, "main", "m.bin"), {}, 5}, "m.bin",
      1000, dir / "m.bin.partial", nullptr, 1, 1, config));
  // The 200 answer replaced the old bytes and the validator.
  EXPECT_EQ(readFile(dir / "m.bin.partial"), content.substr(0, 300));
  EXPECT_EQ(readFile(dir / "m.bin.partial.etag"), "\"v2\"");
  // The next call resumes from the 300 good bytes.
  EXPECT_EQ(ensure("m.bin", 1000), FileDownloader::Outcome::downloaded);
  EXPECT_EQ(readFile(dir / "m.bin"), content);
  EXPECT_EQ(hub.requests().back().header("Range"), "bytes=300-");
}

TEST_F(FileDownloaderTest, SidecarFollowsTheValidatorRules) {
  struct Case {
    std::optional<std::string> etag;
    std::optional<std::string> lastModified;
    std::optional<std::string> sidecar;
  };
  const Case cases[] = {
      {"W/\"weak\"", std::nullopt, std::nullopt},
      {"W/\"weak\"", "Tue, 01 Jan 2030 00:00:00 GMT", "Tue, 01 Jan 2030 00:00:00 GMT"},
      {"\"strong\"", "Tue, 01 Jan 2030 00:00:00 GMT", "\"strong\""},
  };
  int i = 0;
  for (const auto& c : cases) {
    std::string name = "f" + std::to_string(i++) + ".bin";
    FakeHub::FileOptions options;
    options.etag = c.etag;
    options.lastModified = c.lastModified;
    hub.addFile(kRepo, "main", name, pattern(500), options);
    hub.script(FakeHub::resolvePath(kRepo, "main", name), Reply::cut(100));
    writeFile(dir / (name + ".partial.etag"), "stale");
    EXPECT_ANY_THROW(FileDownloader::download(
        platform::http::HttpRequest{hub.baseURL() + FakeHub::resolvePath(kRepo, "main", name), {}, 5}, name, 500,
        dir / (name + ".partial"), nullptr, 1, 1, config));
    fs::path sidecar = dir / (name + ".partial.etag");
    if (c.sidecar) {
      EXPECT_EQ(readFile(sidecar), *c.sidecar) << name;
    } else {
      EXPECT_FALSE(fs::exists(sidecar)) << name;
    }
  }
}

TEST_F(FileDownloaderTest, PartialFileWithoutSidecarOrComplete) {
  std::string content = pattern(1000);
  hub.addFile(kRepo, "main", "m.bin", content);
  writeFile(dir / "m.bin.partial", std::string(400, 'X'));  // no sidecar: cannot be trusted
  EXPECT_EQ(ensure("m.bin", 1000), FileDownloader::Outcome::downloaded);
  EXPECT_EQ(readFile(dir / "m.bin"), content);
  EXPECT_FALSE(hub.requests().at(0).header("Range"));

  // A sidecar that is not UTF-8 text counts as absent: the partial file goes, no range is sent.
  hub.clearRequests();
  hub.addFile(kRepo, "main", "u.bin", content);
  writeFile(dir / "u.bin.partial", std::string(400, 'X'));
  writeFile(dir / "u.bin.partial.etag", "\"v\xff\xfe\"");
  EXPECT_EQ(ensure("u.bin", 1000), FileDownloader::Outcome::downloaded);
  EXPECT_EQ(readFile(dir / "u.bin"), content);
  EXPECT_FALSE(hub.requests().at(0).header("Range"));
  EXPECT_FALSE(hub.requests().at(0).header("If-Range"));

  // A partial file of the full size with a sidecar completes without a request.
  hub.clearRequests();
  writeFile(dir / "n.bin.partial", content);
  writeFile(dir / "n.bin.partial.etag", "\"x\"");
  EXPECT_EQ(ensure("n.bin", 1000), FileDownloader::Outcome::downloaded);
  EXPECT_EQ(readFile(dir / "n.bin"), content);
  EXPECT_FALSE(fs::exists(dir / "n.bin.partial.etag"));
  EXPECT_TRUE(hub.requests().empty());

  // Larger than expected: fetched again.
  hub.addFile(kRepo, "main", "o.bin", content);
  writeFile(dir / "o.bin.partial", content + "extra");
  writeFile(dir / "o.bin.partial.etag", "\"x\"");
  EXPECT_EQ(ensure("o.bin", 1000), FileDownloader::Outcome::downloaded);
  EXPECT_EQ(readFile(dir / "o.bin"), content);
  EXPECT_EQ(hub.requests().size(), 1u);
}

TEST_F(FileDownloaderTest, ResumeAnsweredAtAnotherOffsetRestartsFromZero) {
  std::string content = pattern(1000);
  hub.addFile(kRepo, "main", "m.bin", content, withETag("\"v1\""));
  writeFile(dir / "m.bin.partial", content.substr(0, 400));
  writeFile(dir / "m.bin.partial.etag", "\"v1\"");
  // The server claims a range that does not continue our bytes.
  hub.script(FakeHub::resolvePath(kRepo, "main", "m.bin"),
             Reply::withStatus(206, content.substr(200), {{"Content-Range", "bytes 200-999/1000"}, {"ETag", "\"v1\""}}));
  EXPECT_EQ(ensure("m.bin", 1000), FileDownloader::Outcome::downloaded);
  EXPECT_EQ(readFile(dir / "m.bin"), content);
  auto requests = hub.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].header("Range"), "bytes=400-");
  EXPECT_FALSE(requests[1].header("Range"));
}

// A resume whose answer announces a size no disk holds (or one that overflows with the bytes
// already held) is refused before its body; the next attempt starts over and gets the file.
TEST_F(FileDownloaderTest, AnnouncedSizesNoDiskHoldsAreRefused) {
  const std::string content = pattern(60000);
  const std::string path = FakeHub::resolvePath(kRepo, "main", "m.bin");
  hub.addFile(kRepo, "main", "m.bin", content, withETag("\"v1\""));
  const std::string max64 = "9223372036854775807";
  struct Case {
    int64_t listed;
    platform::http::Headers headers;
  };
  const std::vector<Case> cases{
      {-1, {{"Content-Range", "bytes 51200-*/*"}, {"Content-Length", max64}}},
      {60000, {{"Content-Range", "bytes 51200-*/*"}, {"Content-Length", max64}}},
      {-1, {{"Content-Range", "bytes 51200-59999/" + max64}}},
      {-1, {{"Content-Range", "bytes 51200-59999/281474976710657"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.headers.front().second + " listed " + std::to_string(c.listed));
    fs::remove(dir / "m.bin");
    hub.clearRequests();
    writeFile(dir / "m.bin.partial", content.substr(0, 51200));
    writeFile(dir / "m.bin.partial.etag", "\"v1\"");
    hub.script(path, Reply::withStatus(206, content.substr(51200), c.headers));
    EXPECT_EQ(ensure("m.bin", c.listed), FileDownloader::Outcome::downloaded);
    EXPECT_EQ(readFile(dir / "m.bin"), content);
    auto requests = hub.requestsTo(path);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].header("Range"), "bytes=51200-");
    EXPECT_FALSE(requests[1].header("Range"));
    EXPECT_NE(env.warnings("DownloadUtils").back().find(
                  "(server announced a size of more than 281474976710656 bytes)"),
              std::string::npos)
        << env.warnings("DownloadUtils").back();
  }
}

TEST_F(FileDownloaderTest, RangeNotSatisfiableClearsAndRetriesFromZero) {
  std::string content = pattern(1000);
  hub.addFile(kRepo, "main", "m.bin", content, withETag("\"v1\""));
  writeFile(dir / "m.bin.partial", content.substr(0, 400));
  writeFile(dir / "m.bin.partial.etag", "\"v1\"");
  hub.script(FakeHub::resolvePath(kRepo, "main", "m.bin"), Reply::withStatus(416, ""));
  EXPECT_EQ(ensure("m.bin", 1000), FileDownloader::Outcome::downloaded);
  EXPECT_EQ(readFile(dir / "m.bin"), content);
  EXPECT_FALSE(hub.requests().at(1).header("Range"));
  auto warnings = env.warnings("DownloadUtils");
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0],
            "Download attempt 1 for m.bin failed: Downloaded artifact for m.bin is invalid (server rejected resume "
            "range (416)); refusing to cache it.. Retrying in 1.0s.");
}

TEST_F(FileDownloaderTest, StatusHandling) {
  std::string path = FakeHub::resolvePath(kRepo, "main", "m.bin");
  hub.addFile(kRepo, "main", "m.bin", "content");

  hub.script(path, Reply::json(404, "{}"));
  auto notFound = downloadError([&] { ensure("m.bin", 7); });
  EXPECT_EQ(notFound.kind(), DownloadError::Case::downloadFailed);
  EXPECT_EQ(notFound.description(), "Failed to download m.bin: The operation couldn't be completed. (HTTP error 404.)");
  EXPECT_EQ(hub.requests().size(), 1u);

  for (int status : {401, 403}) {
    hub.script(path, Reply::json(status, "{}"));
    EXPECT_EQ(downloadError([&] { ensure("m.bin", 7); }).kind(), DownloadError::Case::downloadFailed);
  }

  hub.clearRequests();
  hub.script(path, Reply::withStatus(500, "oops"), 4);
  EXPECT_EQ(downloadError([&] { ensure("m.bin", 7); }).kind(), DownloadError::Case::downloadFailed);
  EXPECT_EQ(hub.requests().size(), 4u);
  EXPECT_EQ(env.waits(), (std::vector<double>{1, 2, 4}));
  EXPECT_FALSE(fs::exists(dir / "m.bin"));
}

TEST_F(FileDownloaderTest, RateLimitHonoursRetryAfterInBothForms) {
  std::string path = FakeHub::resolvePath(kRepo, "main", "m.bin");
  hub.addFile(kRepo, "main", "m.bin", "content");
  hub.script(path, Reply::withStatus(429, "", {{"Retry-After", "12"}}));
  hub.script(path, Reply::withStatus(503, "", {{"Retry-After", "Wed, 21 Oct 2015 07:28:00 GMT"}}));
  EXPECT_EQ(ensure("m.bin", 7), FileDownloader::Outcome::downloaded);
  EXPECT_EQ(env.waits(), (std::vector<double>{12, 2}));
  auto warnings = env.warnings("DownloadUtils");
  ASSERT_EQ(warnings.size(), 2u);
  EXPECT_EQ(warnings[0],
            "Download attempt 1 for m.bin failed: Hugging Face rate limit encountered: Rate limited while downloading "
            "m.bin (HTTP 429). Retrying in 12.0s (server Retry-After).");
}

TEST_F(FileDownloaderTest, HTMLAndEmptyBodiesAreRefused) {
  std::string path = FakeHub::resolvePath(kRepo, "main", "m.bin");
  hub.script(path, Reply::withStatus(200, "data", {{"Content-Type", "Text/HTML; charset=UTF-8"}}), 4);
  auto e = downloadError([&] { ensure("m.bin", -1); });
  EXPECT_EQ(e.reason(), "server returned Content-Type: text/html; charset=utf-8");
  EXPECT_FALSE(fs::exists(dir / "m.bin.partial"));

  hub.script(path, Reply::withStatus(200, "\n<!doctype html><p>hi"), 4);
  EXPECT_EQ(downloadError([&] { ensure("m.bin", -1); }).reason(), "response body begins with HTML markup");
  hub.script(path, Reply::withStatus(200, ""), 4);
  EXPECT_EQ(downloadError([&] { ensure("m.bin", -1); }).reason(), "empty file");
}

TEST_F(FileDownloaderTest, StalledTransferIsRetriedAndResumes) {
  std::string content = pattern(4000);
  hub.addFile(kRepo, "main", "m.bin", content, withETag("\"v1\""));
  std::string path = FakeHub::resolvePath(kRepo, "main", "m.bin");
  hub.script(path, Reply::trickle(100, std::chrono::milliseconds(50)));  // ~2 KB/s, then stalls
  config = DownloadConfig(30, 100000, 0.3, 4);
  EXPECT_EQ(ensure("m.bin", 4000), FileDownloader::Outcome::downloaded);
  EXPECT_EQ(readFile(dir / "m.bin"), content);
  auto requests = hub.requests();
  ASSERT_EQ(requests.size(), 2u);
  ASSERT_TRUE(requests[1].header("Range"));
  EXPECT_NE(*requests[1].header("Range"), "bytes=0-");
  auto warnings = env.warnings("DownloadUtils");
  ASSERT_GE(warnings.size(), 2u);
  EXPECT_EQ(warnings[0], "Download of m.bin stalled (<100000 bytes in 0s); cancelling for retry.");
  EXPECT_EQ(warnings[1].rfind("Download attempt 1 for m.bin failed: Download of m.bin stalled (no meaningful progress "
                              "for 0s); cancelled for retry.. Retrying in 1.0s",
                              0),
            0u);
}

TEST_F(FileDownloaderTest, BodyLongerThanListedIsStoppedAndRemoved) {
  std::string path = FakeHub::resolvePath(kRepo, "main", "m.bin");
  hub.addFile(kRepo, "main", "m.bin", pattern(10));
  // Every attempt answers with a body that never ends.
  hub.script(path, Reply::endless(), 4);
  auto e = downloadError([&] { ensure("m.bin", 10); });
  EXPECT_EQ(e.kind(), DownloadError::Case::invalidArtifact);
  EXPECT_EQ(e.reason(), "size mismatch (expected 10 bytes, got more)");
  EXPECT_EQ(hub.requestsTo(path).size(), 4u);
  EXPECT_FALSE(fs::exists(dir / "m.bin"));
  EXPECT_FALSE(fs::exists(dir / "m.bin.partial"));
  EXPECT_FALSE(fs::exists(dir / "m.bin.partial.etag"));

  // Unlisted size: the answer's own Content-Range total binds a resumed body; the next attempt
  // starts over and gets the file.
  hub.clearRequests();
  writeFile(dir / "m.bin.partial", pattern(4));
  writeFile(dir / "m.bin.partial.etag", "\"" + FakeHub::sha256Hex(pattern(10)) + "\"");
  hub.script(path, Reply::endless());
  EXPECT_EQ(ensure("m.bin", -1), FileDownloader::Outcome::downloaded);
  EXPECT_EQ(readFile(dir / "m.bin"), pattern(10));
  auto requests = hub.requestsTo(path);
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].header("Range"), "bytes=4-");
  EXPECT_FALSE(requests[1].header("Range"));
}

TEST_F(FileDownloaderTest, ChunkedBodiesAreBoundByTheListedSizeOrTheCeiling) {
  const std::string content = pattern(5000);
  hub.addFile(kRepo, "main", "m.bin", content);
  const std::string path = FakeHub::resolvePath(kRepo, "main", "m.bin");
  config.maxUnsizedBytes = 4096;
  struct Case {
    const char* name;
    int64_t listed;
    Reply reply;
    std::string reason;  // empty: the file arrives whole
  };
  const std::vector<Case> cases = {
      {"listed, exact", 5000, Reply::chunked(), ""},
      {"listed, longer", 10, Reply::chunked(), "size mismatch (expected 10 bytes, got more)"},
      {"listed, endless", 5000, Reply::endless(), "size mismatch (expected 5000 bytes, got more)"},
      {"unlisted, under the ceiling", -1, Reply::chunked(pattern(4000)), ""},
      {"unlisted, past the ceiling", -1, Reply::chunked(), "no size given and more than 4096 bytes sent"},
      {"unlisted, endless", -1, Reply::endless(), "no size given and more than 4096 bytes sent"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(dir / "m.bin");
    hub.clearRequests();
    hub.script(path, c.reply, c.reason.empty() ? 1 : 4);
    if (c.reason.empty()) {
      EXPECT_EQ(ensure("m.bin", c.listed), FileDownloader::Outcome::downloaded);
      EXPECT_EQ(readFile(dir / "m.bin"), c.reply.passThrough ? content : c.reply.body);
      EXPECT_EQ(hub.requestsTo(path).size(), 1u);
    } else {
      auto e = downloadError([&] { ensure("m.bin", c.listed); });
      EXPECT_EQ(e.kind(), DownloadError::Case::invalidArtifact);
      EXPECT_EQ(e.reason(), c.reason);
      EXPECT_EQ(hub.requestsTo(path).size(), 4u);
      EXPECT_FALSE(fs::exists(dir / "m.bin"));
      EXPECT_FALSE(fs::exists(dir / "m.bin.partial"));
    }
  }
}

TEST_F(FileDownloaderTest, SilentServersAreStopped) {
  std::string path = FakeHub::resolvePath(kRepo, "main", "m.bin");
  hub.addFile(kRepo, "main", "m.bin", pattern(100));
  // No answer at all: the watchdog stops it at its first tick.
  hub.script(path, Reply::silent(), 4);
  config = DownloadConfig(30, 1, 0.2, 4);
  EXPECT_EQ(downloadError([&] { ensure("m.bin", 100); }).kind(), DownloadError::Case::stalled);

  // Headers then silence with no watchdog: the inactivity time-out ends it.
  hub.script(path, Reply::stallAfterHeaders(), 4);
  config = DownloadConfig(0.3, 0, 0, 4);
  try {
    ensure("m.bin", 100);
    FAIL();
  } catch (const URLError& e) {
    EXPECT_EQ(e.urlCode(), URLError::timedOut);
  }
  EXPECT_EQ(env.waits().size(), 6u);
}

TEST_F(FileDownloaderTest, SlowButSteadyTransferOutlivesTheTimeout) {
  std::string content = pattern(1200);
  hub.addFile(kRepo, "main", "m.bin", content);
  hub.script(FakeHub::resolvePath(kRepo, "main", "m.bin"), Reply::trickle(100, std::chrono::milliseconds(100)));
  config = DownloadConfig(0.5, 0, 0, 4);  // total time ~1.2 s, gaps 0.1 s
  EXPECT_EQ(ensure("m.bin", 1200), FileDownloader::Outcome::downloaded);
  EXPECT_EQ(hub.requests().size(), 1u);
}

TEST_F(FileDownloaderTest, ConnectionCutMidBodyResumes) {
  std::string content = pattern(3000);
  hub.addFile(kRepo, "main", "m.bin", content);
  hub.script(FakeHub::resolvePath(kRepo, "main", "m.bin"), Reply::cut(1000));
  EXPECT_EQ(ensure("m.bin", 3000), FileDownloader::Outcome::downloaded);
  EXPECT_EQ(readFile(dir / "m.bin"), content);
  EXPECT_EQ(hub.requests().at(1).header("Range"), "bytes=1000-");
  EXPECT_EQ(hub.requests().at(1).header("If-Range"), "\"" + FakeHub::sha256Hex(content) + "\"");
}

TEST_F(FileDownloaderTest, CancellationDuringTransferIsNotRetried) {
  hub.addFile(kRepo, "main", "m.bin", pattern(2000));
  hub.script(FakeHub::resolvePath(kRepo, "main", "m.bin"), Reply::trickle(100, std::chrono::milliseconds(100)));
  platform::CancellationToken cancel;
  auto onBytes = [&](int64_t written, int64_t) {
    if (written >= 200) cancel.cancel();
  };
  try {
    ensure("m.bin", 2000, onBytes, cancel);
    FAIL();
  } catch (const URLError& e) {
    EXPECT_EQ(e.urlCode(), URLError::cancelled);
  }
  EXPECT_EQ(hub.requests().size(), 1u);
  EXPECT_TRUE(fs::exists(dir / "m.bin.partial"));
  EXPECT_TRUE(RetryPolicy::isCancellation(std::make_exception_ptr(URLError(URLError::cancelled))));

  platform::CancellationToken early;
  early.cancel();
  EXPECT_THROW(ensure("m.bin", 2000, nullptr, early), platform::CancellationError);
}

TEST_F(FileDownloaderTest, RedirectToAnotherPortCarriesNoToken) {
  std::string content = pattern(700);
  hub.addFile(kRepo, "main", "m.bin", content);
  std::string path = FakeHub::resolvePath(kRepo, "main", "m.bin");
  hub.script(path, Reply::redirect(hub.secondaryBaseURL() + path));
  setenv("HF_TOKEN", "secret-token", 1);
  EXPECT_EQ(ensure("m.bin", 700), FileDownloader::Outcome::downloaded);
  EXPECT_EQ(readFile(dir / "m.bin"), content);
  auto requests = hub.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].header("Authorization"), "Bearer secret-token");
  EXPECT_EQ(requests[1].port, hub.secondaryPort());
  EXPECT_FALSE(requests[1].header("Authorization"));
}

TEST_F(FileDownloaderTest, OfflineModeRefusesWithoutRequest) {
  HFClient::setOfflineMode(true);
  EXPECT_EQ(downloadError([&] { ensure("m.bin", 10); }).description(), "Sonveil offline mode: download(m.bin) blocked");
  EXPECT_EQ(downloadError([&] {
              FileDownloader::fetchData(hub.baseURL() + "/x", "vocab.json", 3, 1);
            }).description(),
            "Sonveil offline mode: fetchFile(vocab.json) blocked");
  EXPECT_TRUE(hub.requests().empty());
  EXPECT_TRUE(env.waits().empty());
}

TEST_F(FileDownloaderTest, FetchData) {
  hub.addFile(kRepo, "main", "vocab.json", "{\"a\":1}");
  std::string url = hub.baseURL() + FakeHub::resolvePath(kRepo, "main", "vocab.json");
  setenv("HF_TOKEN", "t", 1);
  EXPECT_EQ(FileDownloader::fetchData(url, "vocab.json", 3, 1), "{\"a\":1}");
  EXPECT_EQ(hub.requests().at(0).header("Authorization"), "Bearer t");

  // Not the configured hub: no token.
  hub.clearRequests();
  EXPECT_EQ(FileDownloader::fetchData(hub.secondaryBaseURL() + FakeHub::resolvePath(kRepo, "main", "vocab.json"),
                                      "vocab.json", 1, 1),
            "{\"a\":1}");
  EXPECT_FALSE(hub.requests().at(0).header("Authorization"));

  std::string empty = "/empty";
  hub.script(empty, Reply::withStatus(200, ""), 3);
  auto e = downloadError([&] { FileDownloader::fetchData(hub.baseURL() + empty, "empty", 3, 1); });
  EXPECT_EQ(e.reason(), "empty file");
  EXPECT_EQ(hub.requestsTo(empty).size(), 3u);

  hub.script(empty, Reply::html(200), 1);
  EXPECT_EQ(downloadError([&] { FileDownloader::fetchData(hub.baseURL() + empty, "page", 1, 1); }).reason(),
            "server returned Content-Type: text/html; charset=utf-8");
  hub.script(empty, Reply::withStatus(429, "", {{"Retry-After", "3"}}), 1);
  EXPECT_EQ(downloadError([&] { FileDownloader::fetchData(hub.baseURL() + empty, "page", 1, 1); }).description(),
            "Hugging Face rate limit encountered: Rate limited while fetching page (HTTP 429)");
  hub.script(empty, Reply::withStatus(502, "x"), 1);
  EXPECT_EQ(downloadError([&] { FileDownloader::fetchData(hub.baseURL() + empty, "page", 1, 1); }).kind(),
            DownloadError::Case::downloadFailed);
}

TEST_F(FileDownloaderTest, BlockedPathsAreRecoveredWhenAsked) {
  hub.addFile(kRepo, "main", "a/b/c.bin", "abc");
  writeFile(dir / "a", "I am a file");
  EXPECT_ANY_THROW(ensure("a/b/c.bin", 3));
  EXPECT_EQ(FileDownloader::ensure(RemoteFile{"a/b/c.bin", 3, std::nullopt}, kRepo, dir / "a/b/c.bin", "main", true,
                                   config),
            FileDownloader::Outcome::downloaded);
  EXPECT_EQ(readFile(dir / "a/b/c.bin"), "abc");
  EXPECT_EQ(env.warnings("DownloadUtils"),
            (std::vector<std::string>{"Removing file blocking directory creation: " + (dir / "a").string()}));
}

TEST_F(FileDownloaderTest, EmptyFileThatCannotBeWrittenIsAnError) {
  // A name longer than the file system allows: the empty file can never be created.
  std::string name(300, 'z');
  EXPECT_THROW(ensure(name, 0), fs::filesystem_error);
  std::error_code ec;
  EXPECT_FALSE(fs::exists(dir / name, ec));
  EXPECT_TRUE(hub.requests().empty());
}

TEST_F(FileDownloaderTest, FetchedBytesMustMatchTheListedDigest) {
  hub.addFile(kRepo, "main", "w.bin", "real weights");
  RemoteFile listed{"w.bin", 12, RemoteFile::ContentID::lfsSHA256(FakeHub::sha256Hex("fake weights"))};
  auto e = downloadError([&] { FileDownloader::ensure(listed, kRepo, dir / "w.bin", "main", false, config); });
  EXPECT_EQ(e.reason(), "content digest mismatch");
  EXPECT_FALSE(fs::exists(dir / "w.bin"));
  EXPECT_FALSE(fs::exists(dir / "w.bin.partial"));
  listed.contentID = RemoteFile::ContentID::gitBlobSHA1(FakeHub::gitBlobSHA1Hex("real weights"));
  EXPECT_EQ(FileDownloader::ensure(listed, kRepo, dir / "w.bin", "main", false, config),
            FileDownloader::Outcome::downloaded);
}

}  // namespace file_downloader_test
}  // namespace
}  // namespace sonveil
