#include "sonveil/hub/hf_tree_lister.h"

#include <gtest/gtest.h>

#include <chrono>

#include "hub_test_support.h"
#include "platform/http/url_error.h"
#include "sonveil/hub/download_error.h"
#include "sonveil/hub/hf_client.h"
#include "sonveil/hub/testing/fake_hub.h"

namespace sonveil {
namespace {
namespace hf_tree_lister_test {

using testing::FakeHub;
using testing::Reply;

const std::string kRepo = "Kestrix/test-model";

class TreeListerTest : public ::testing::Test {
 protected:
  void SetUp() override { ModelRegistry::setBaseURL(hub.baseURL()); }
  void TearDown() override { HFClient::setOfflineMode(false); }

  std::vector<RemoteFile> list(const std::string& startingAt = "",
                               HFTreeLister::Include include = [](const std::string&, bool) { return true; },
                               HFTreeLister::Limits limits = {}) {
    return HFTreeLister::listTree(kRepo, "main", startingAt, include, HFTreeLister::fetch(), limits);
  }

  testing::HubEnvironment env;
  FakeHub hub;
};

TEST_F(TreeListerTest, ListsRecursivelyWithContentIDsAndPaging) {
  hub.addFile(kRepo, "main", "config.json", "{}");
  FakeHub::FileOptions lfs;
  lfs.lfs = true;
  hub.addFile(kRepo, "main", "Model.mlmodelc/weights/weight.bin", "WEIGHTS", lfs);
  hub.addFile(kRepo, "main", "Model.mlmodelc/model.mil", "program");
  FakeHub::FileOptions unsized;
  unsized.listSize = false;
  hub.addFile(kRepo, "main", "vocab.json", "[1,2]", unsized);
  hub.setPageSize(1);
  setenv("HF_TOKEN", "secret-token", 1);

  auto files = list();
  std::vector<RemoteFile> expected = {
      {"Model.mlmodelc/model.mil", 7, RemoteFile::ContentID::gitBlobSHA1(FakeHub::gitBlobSHA1Hex("program"))},
      {"Model.mlmodelc/weights/weight.bin", 7, RemoteFile::ContentID::lfsSHA256(FakeHub::sha256Hex("WEIGHTS"))},
      {"config.json", 2, RemoteFile::ContentID::gitBlobSHA1(FakeHub::gitBlobSHA1Hex("{}"))},
      {"vocab.json", -1, RemoteFile::ContentID::gitBlobSHA1(FakeHub::gitBlobSHA1Hex("[1,2]"))},
  };
  EXPECT_EQ(files, expected);
  auto root = hub.requestsTo(FakeHub::treePath(kRepo, "main"));
  ASSERT_EQ(root.size(), 3u);  // three root entries, one per page
  EXPECT_EQ(root[0].target, "/api/models/Kestrix/test-model/tree/main");
  EXPECT_EQ(root[1].target, "/api/models/Kestrix/test-model/tree/main?cursor=1");
  for (const auto& r : hub.requests()) EXPECT_EQ(r.header("Authorization"), "Bearer secret-token");
}

TEST_F(TreeListerTest, RefusedFoldersCauseNoRequest) {
  hub.addFile(kRepo, "main", "a/x.bin", "x");
  hub.addFile(kRepo, "main", "b/y.bin", "y");
  hub.addFile(kRepo, "main", "c.txt", "c");
  std::vector<std::pair<std::string, bool>> asked;
  auto files = list("", [&](const std::string& p, bool dir) {
    asked.emplace_back(p, dir);
    return p != "a";
  });
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files[0].path, "b/y.bin");
  EXPECT_EQ(files[1].path, "c.txt");
  EXPECT_TRUE(hub.requestsTo(FakeHub::treePath(kRepo, "main", "a")).empty());
  EXPECT_EQ(hub.requestsTo(FakeHub::treePath(kRepo, "main", "b")).size(), 1u);
  EXPECT_EQ(asked.front(), (std::pair<std::string, bool>{"a", true}));
}

TEST_F(TreeListerTest, EntryFieldRules) {
  hub.script(FakeHub::treePath(kRepo, "main"),
             Reply::json(200, R"([
               {"type":"file","path":"nolfs.bin","size":3,"oid":"blob1","lfs":null},
               {"type":"file","path":"lfsnooid.bin","size":3,"oid":"blob2","lfs":{"size":3}},
               {"type":"file","path":"oddsize.bin","size":3.5},
               {"type":"file","path":"strsize.bin","size":"3","oid":7},
               {"type":"file","size":3},
               {"type":"symlink","path":"s"},
               {"path":"notype"}
             ])"));
  auto files = list();
  std::vector<RemoteFile> expected = {
      {"nolfs.bin", 3, std::nullopt},
      {"lfsnooid.bin", 3, std::nullopt},
      {"oddsize.bin", -1, std::nullopt},
      {"strsize.bin", -1, std::nullopt},
  };
  EXPECT_EQ(files, expected);
}

TEST_F(TreeListerTest, RepeatingCursorStopsWithWarning) {
  std::string root = FakeHub::treePath(kRepo, "main");
  std::string first = hub.baseURL() + root;
  hub.script(root, Reply::withStatus(200, R"([{"type":"file","path":"a","size":1}])",
                                     {{"Link", "<" + first + "?p=2>; rel=\"next\""}}));
  hub.script(root + "?p=2", Reply::withStatus(200, R"([{"type":"file","path":"b","size":1}])",
                                              {{"Link", "<" + first + "?p=3>; rel=\"next\""}}));
  hub.script(root + "?p=3", Reply::withStatus(200, R"([{"type":"file","path":"c","size":1}])",
                                              {{"Link", "<" + first + ">; rel=\"next\""}}));
  auto files = list();
  EXPECT_EQ(files.size(), 3u);
  EXPECT_EQ(env.warnings("HFTreeLister"),
            (std::vector<std::string>{"Pagination cursor for repo root repeats " + first + "; stopping after 3 page(s)."}));
}

TEST_F(TreeListerTest, Failures) {
  std::string root = FakeHub::treePath(kRepo, "main");
  auto failure = [&](const Reply& reply, const std::string& startingAt = "") -> DownloadError {
    hub.script(startingAt.empty() ? root : FakeHub::treePath(kRepo, "main", startingAt), reply);
    try {
      list(startingAt);
    } catch (const DownloadError& e) {
      return e;
    }
    ADD_FAILURE() << "no error";
    return DownloadError::invalidResponse();
  };
  auto limited = failure(Reply::json(503, "[]"), "a/b");
  EXPECT_EQ(limited.kind(), DownloadError::Case::rateLimited);
  EXPECT_EQ(limited.message(), "Rate limited while listing files in a/b (HTTP 503)");
  EXPECT_EQ(failure(Reply::withStatus(429, "", {{"Retry-After", "5"}})).message(),
            "Rate limited while listing files (HTTP 429)");

  auto html = failure(Reply::html(200, "  <!DOCTYPE HTML><html>busy</html>"), "sub");
  EXPECT_EQ(html.kind(), DownloadError::Case::htmlErrorResponse);
  EXPECT_EQ(html.path(), "sub");
  EXPECT_EQ(html.snippet(), "<!DOCTYPE HTML><html>busy</html>");

  EXPECT_EQ(failure(Reply::json(404, R"({"error":"Repository not found"})")).kind(),
            DownloadError::Case::invalidResponse);
  EXPECT_EQ(failure(Reply::json(200, R"([{"type":"file"}, 3])")).kind(), DownloadError::Case::invalidResponse);
  EXPECT_EQ(failure(Reply::json(401, R"({"error":"Invalid credentials"})")).kind(),
            DownloadError::Case::invalidResponse);

  hub.script(root, Reply::json(200, "{not json"));
  EXPECT_ANY_THROW(list());

  // A relative next link is not resolved: the listing fails rather than ending as if complete.
  hub.script(root, Reply::withStatus(200, "[]", {{"Content-Type", "application/json"},
                                                {"Link", "<" + root + "?cursor=2>; rel=\"next\""}}));
  EXPECT_THROW(list(), platform::http::URLError);
}

TEST_F(TreeListerTest, OfflineModeMakesNoRequest) {
  HFClient::setOfflineMode(true);
  try {
    list("a/b");
    FAIL();
  } catch (const DownloadError& e) {
    EXPECT_EQ(e.description(), "Sonveil offline mode: listTree(/api/models/Kestrix/test-model/tree/main/a/b) blocked");
  }
  EXPECT_TRUE(hub.requests().empty());
}

TEST_F(TreeListerTest, HostileListingsAreBounded) {
  // A folder that lists itself as its own child.
  std::string self = FakeHub::treePath(kRepo, "main", "loop");
  hub.script(FakeHub::treePath(kRepo, "main"), Reply::json(200, R"([{"type":"directory","path":"loop"}])"));
  for (int i = 0; i < 6; ++i) {
    std::string path = "loop";
    for (int k = 0; k < i; ++k) path += "/loop";
    hub.script(FakeHub::treePath(kRepo, "main", path),
               Reply::json(200, R"([{"type":"directory","path":")" + path + R"(/loop"}])"));
  }
  HFTreeLister::Limits limits;
  limits.maxDepth = 4;
  EXPECT_THROW(list("", [](const std::string&, bool) { return true; }, limits), DownloadError);
  EXPECT_LE(hub.requests().size(), 6u);

  // Endless distinct pages.
  hub.clearRequests();
  std::string root = FakeHub::treePath(kRepo, "main");
  for (int i = 0; i < 10; ++i) {
    hub.script(root + (i ? "?n=" + std::to_string(i) : ""),
               Reply::withStatus(200, "[]", {{"Link", "<" + hub.baseURL() + root + "?n=" + std::to_string(i + 1) +
                                                          ">; rel=\"next\""}}));
  }
  limits = {};
  limits.maxPages = 5;
  EXPECT_THROW(list("", [](const std::string&, bool) { return true; }, limits), DownloadError);
  EXPECT_EQ(hub.requests().size(), 5u);
}

TEST_F(TreeListerTest, ListingRepliesAreBoundedInSizeAndTime) {
  const std::string root = FakeHub::treePath(kRepo, "main");
  const std::string listing = R"([{"type":"file","path":"a.bin","size":1},{"type":"file","path":"b.bin","size":1}])";
  HFTreeLister::Limits limits;
  limits.maxPageBytes = 1 << 20;
  // Long enough that a loaded machine reaches the size limit first.
  limits.pageTimeLimit = 60;
  auto listWithLimits = [&] {
    return HFTreeLister::listTree(kRepo, "main", "", [](const std::string&, bool) { return true; },
                                  HFTreeLister::fetch(nullptr, platform::CancellationToken(), limits), limits);
  };

  // A body that never ends is refused once it passes the page size, long before memory runs out.
  hub.addFile(kRepo, "main", "a.bin", "a");
  hub.script(root, Reply::endless());
  EXPECT_THROW(listWithLimits(), DownloadError);
  auto warnings = env.warnings("HFTreeLister");
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("is larger than 1048576 bytes"), std::string::npos) << warnings[0];

  // A Content-Length over the limit is refused before the body is read.
  std::string big(2 << 20, ' ');
  hub.script(root, Reply::json(200, "[" + big + "]"));
  EXPECT_THROW(listWithLimits(), DownloadError);

  // Silence, and a byte now and then, end at the page's time limit instead of never.
  limits.pageTimeLimit = 0.5;
  const std::vector<Reply> slow = {Reply::silent(), Reply::stallAfterHeaders(),
                                   Reply::trickle(1, std::chrono::milliseconds(200))};
  for (const auto& reply : slow) {
    hub.script(root, reply);
    const auto started = std::chrono::steady_clock::now();
    try {
      listWithLimits();
      ADD_FAILURE() << "no error";
    } catch (const platform::http::URLError& e) {
      EXPECT_EQ(e.urlCode(), platform::http::URLError::timedOut);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
  }

  // Within the limits a listing still arrives whole.
  limits.pageTimeLimit = 60;
  hub.script(root, Reply::withStatus(200, listing));
  EXPECT_EQ(listWithLimits().size(), 2u);
}

TEST_F(TreeListerTest, TokenNotSentToAnotherHostNamedByLink) {
  setenv("HF_TOKEN", "secret-token", 1);
  std::string root = FakeHub::treePath(kRepo, "main");
  hub.script(root, Reply::withStatus(200, R"([{"type":"file","path":"a","size":1}])",
                                     {{"Link", "<" + hub.secondaryBaseURL() + root + "?p=2>; rel=\"next\""}}));
  hub.script(root + "?p=2", Reply::json(200, R"([{"type":"file","path":"b","size":1}])"));
  EXPECT_EQ(list().size(), 2u);
  auto requests = hub.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].header("Authorization"), "Bearer secret-token");
  EXPECT_EQ(requests[1].port, hub.secondaryPort());
  EXPECT_FALSE(requests[1].header("Authorization"));
}

}  // namespace hf_tree_lister_test
}  // namespace
}  // namespace sonveil
