#include "platform/http/url.h"

#include <gtest/gtest.h>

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

}  // namespace url_test
}  // namespace
}  // namespace platform::http
