#include "platform/http/url.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>

namespace platform::http {
namespace {
namespace url_test {

TEST(Url, Parse) {
  auto url = Url::parse("http://user:pw@127.0.0.1:8080/a%20b/c?x=1");
  ASSERT_TRUE(url);
  EXPECT_EQ(url->scheme, "http");
  EXPECT_EQ(url->host, "127.0.0.1");
  EXPECT_EQ(url->port, 8080);
  EXPECT_EQ(url->user, "user");
  EXPECT_EQ(url->password, "pw");
  EXPECT_EQ(url->path, "/a%20b/c");
  EXPECT_EQ(url->query, "x=1");
  EXPECT_EQ(Url::parse("https://Hub.Example")->effectivePort(), 443);
  EXPECT_EQ(Url::parse("https://Hub.Example")->host, "hub.example");
  for (const char* bad : {"", "/relative/path", "http://host/a b", "http://host:99999/", "no scheme"}) {
    EXPECT_FALSE(Url::parse(bad)) << bad;
  }
}

TEST(Url, PercentEncodePath) {
  EXPECT_EQ(percentEncodePath("a b/c#d?e%f/Model.mlmodelc/weights.bin"), "a%20b/c%23d%3Fe%25f/Model.mlmodelc/weights.bin");
  EXPECT_EQ(percentEncodePath("x!$&'()*+,;=:@_~-.y"), "x!$&'()*+,;=:@_~-.y");
  EXPECT_EQ(percentEncodePath("\xc3\xa9"), "%C3%A9");
}

TEST(Url, LoopbackAndRedaction) {
  for (const char* host : {"127.0.0.1", "127.1.2.3", "localhost", "::1"}) EXPECT_TRUE(isLoopbackHost(host)) << host;
  for (const char* host : {"127.0.0.1.example", "10.0.0.1", "hub.example", "128.0.0.1"}) {
    EXPECT_FALSE(isLoopbackHost(host)) << host;
  }
  EXPECT_EQ(redactedURL("http://user:secret@proxy:3128/x"), "http://user:***@proxy:3128/x");
  EXPECT_EQ(redactedURL("http://user@proxy:3128"), "http://user@proxy:3128");
  EXPECT_EQ(redactedURL("http://proxy:3128"), "http://proxy:3128");
}

// A program that never goes on line must not carry libcurl and the libraries behind it: the
// library is opened by the first use. Checked in a fresh process (other tests may have used it).
TEST(Url, LibcurlIsOpenedByTheFirstUse) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const auto loaded = [] { return ::dlopen("libcurl.so.4", RTLD_LAZY | RTLD_NOLOAD) != nullptr; };
  EXPECT_EXIT(
      {
        const bool before = loaded();
        const bool parsed = Url::parse("http://127.0.0.1:8080/x").has_value();
        std::exit(!before && parsed && loaded() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace url_test
}  // namespace
}  // namespace platform::http
