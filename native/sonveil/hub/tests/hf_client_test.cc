#include "sonveil/hub/hf_client.h"

#include <gtest/gtest.h>

#include <ctime>

#include "hub_test_support.h"
#include "sonveil/hub/download_error.h"

namespace sonveil {
namespace {
namespace hf_client_test {

using platform::http::HttpResponse;

HttpResponse responseWith(long status, platform::http::Headers headers = {}) {
  HttpResponse r;
  r.status = status;
  r.headers = std::move(headers);
  return r;
}

class HFClientTest : public ::testing::Test {
 protected:
  testing::HubEnvironment env;
};

TEST_F(HFClientTest, TokenLookupOrder) {
  EXPECT_FALSE(HFClient::huggingFaceToken());
  setenv("HUGGINGFACEHUB_API_TOKEN", "c", 1);
  EXPECT_EQ(HFClient::huggingFaceToken(), "c");
  setenv("HUGGING_FACE_HUB_TOKEN", "b", 1);
  EXPECT_EQ(HFClient::huggingFaceToken(), "b");
  setenv("HF_TOKEN", "", 1);
  EXPECT_EQ(HFClient::huggingFaceToken(), "");  // present but empty ends the search

  ModelRegistry::setBaseURL("http://127.0.0.1:5000");
  platform::http::HttpRequest request{"http://127.0.0.1:5000/api/models/o/m/tree/main", {}, 10};
  HFClient::authorize(request);
  EXPECT_EQ(request.header("Authorization"), "Bearer ");
}

TEST_F(HFClientTest, TokenGoesOnlyToTheConfiguredHub) {
  struct Case {
    const char* base;
    const char* url;
    bool allowed;
  };
  const Case cases[] = {
      {"https://hub.example", "https://hub.example/o/m/resolve/main/a", true},
      {"https://hub.example", "https://hub.example:443/a", true},
      {"https://hub.example", "https://cdn.example/a", false},
      {"https://hub.example", "http://hub.example/a", false},
      {"https://hub.example", "https://hub.example:8443/a", false},
      {"http://127.0.0.1:5000", "http://127.0.0.1:5000/a", true},
      {"http://127.0.0.1:5000", "http://127.0.0.1:5001/a", false},
      {"http://hub.example", "http://hub.example/a", false},  // plain HTTP off loopback
  };
  for (const auto& c : cases) {
    ModelRegistry::setBaseURL(c.base);
    EXPECT_EQ(HFClient::mayReceiveToken(c.url), c.allowed) << c.base << " " << c.url;
  }
}

TEST_F(HFClientTest, RateLimitStatuses) {
  bool computed = false;
  HFClient::checkRateLimit(responseWith(404), [&] {
    computed = true;
    return std::string("x");
  });
  EXPECT_FALSE(computed);
  for (long status : {429L, 503L}) {
    try {
      HFClient::checkRateLimit(responseWith(status), [] { return std::string("downloading a.bin"); });
      FAIL();
    } catch (const DownloadError& e) {
      EXPECT_EQ(e.kind(), DownloadError::Case::rateLimited);
      EXPECT_EQ(e.statusCode(), status);
      EXPECT_EQ(e.message(), "Rate limited while downloading a.bin (HTTP " + std::to_string(status) + ")");
    }
  }
}

TEST_F(HFClientTest, HTMLSniffing) {
  struct Case {
    std::string body;
    bool html;
  };
  std::string cut = "<?xml" + std::string(506, 'a') + "\xc3\xa9";  // byte 512 splits a character
  const Case cases[] = {
      {"  \n<!DOCTYPE HTML><html>", true}, {"<html>", true},     {"<?xml version=\"1.0\"?>", true},
      {"[{\"path\":\"a\"}]", false},       {"<div>", false},      {"", false},
      {cut, true},                         {"\xff\xfe<html>", false},
  };
  for (const auto& c : cases) EXPECT_EQ(HFClient::looksLikeHTML(c.body), c.html) << c.body;
}

TEST_F(HFClientTest, ValidateJSONResponse) {
  EXPECT_NO_THROW(HFClient::validateJSONResponse("[]", "x"));
  try {
    HFClient::validateJSONResponse(" \n<!DOCTYPE HTML><html><body>" + std::string(200, 'x'), "sub/dir");
    FAIL();
  } catch (const DownloadError& e) {
    EXPECT_EQ(e.kind(), DownloadError::Case::htmlErrorResponse);
    EXPECT_EQ(e.path(), "sub/dir");
    EXPECT_EQ(e.snippet().size(), 100u);
    EXPECT_EQ(e.snippet().rfind("<!DOCTYPE HTML>", 0), 0u);
  }
  try {
    HFClient::validateJSONResponse("<?xml" + std::string(506, 'a') + "\xc3\xa9", "");
    FAIL();
  } catch (const DownloadError& e) {
    EXPECT_EQ(e.snippet(), "");
  }
}

TEST_F(HFClientTest, RetryAfter) {
  auto with = [](const char* v) { return responseWith(429, {{"retry-after", v}}); };
  EXPECT_EQ(HFClient::retryAfter(with("120")), 120.0);
  EXPECT_EQ(HFClient::retryAfter(with("-5")), 0.0);
  EXPECT_EQ(HFClient::retryAfter(with("1.5")), 1.5);
  EXPECT_EQ(HFClient::retryAfter(with("nan")), 0.0);
  EXPECT_FALSE(HFClient::retryAfter(with(" 120")));
  EXPECT_FALSE(HFClient::retryAfter(with("soon")));
  EXPECT_FALSE(HFClient::retryAfter(responseWith(429)));
  EXPECT_EQ(HFClient::retryAfter(with("Wed, 21 Oct 2015 07:28:00 GMT")), 0.0);

  std::time_t future = std::time(nullptr) + 100;
  char text[64];
  std::tm tm{};
  gmtime_r(&future, &tm);
  std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S GMT", &tm);
  auto delay = HFClient::retryAfter(with(text));
  ASSERT_TRUE(delay);
  EXPECT_NEAR(*delay, 100, 3);
}

TEST_F(HFClientTest, NextPageURL) {
  struct Case {
    const char* link;
    std::optional<std::string> next;
  };
  const Case cases[] = {
      {"<http://h/p?c=2>; rel=\"next\"", "http://h/p?c=2"},
      {"<http://h/p1>; rel=\"prev\", <http://h/p3>; rel=\"next\"", "http://h/p3"},
      {"<http://h/p3>; REL=NEXT", "http://h/p3"},
      {"<http://h/p3>; rel=\"last next\"", "http://h/p3"},
      {"<http://h/a,b>; rel=\"next\"", "http://h/a,b"},
      {"<http://h/p1>; rel=\"prev\"", std::nullopt},
      {"<http://h/p1>; rel=\"prev\",", std::nullopt},
      {"<not a url>; rel=\"next\"", std::nullopt},
      {"<>; rel=\"next\"", std::nullopt},
      {"</p%zz>; rel=\"next\"", std::nullopt},
      // Taken as written, not resolved against the request.
      {"</api/models/o/m/tree/main?cursor=2>; rel=\"next\"", "/api/models/o/m/tree/main?cursor=2"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(HFClient::nextPageURL(responseWith(200, {{"Link", c.link}})), c.next) << c.link;
  }
  EXPECT_FALSE(HFClient::nextPageURL(responseWith(200)));
}

}  // namespace hf_client_test
}  // namespace
}  // namespace sonveil
