#include "sonveil/hub/model_registry.h"

#include <gtest/gtest.h>

#include "hub_test_support.h"

namespace sonveil {
namespace {
namespace model_registry_test {

class ModelRegistryTest : public ::testing::Test {
 protected:
  testing::HubEnvironment env;
};

TEST_F(ModelRegistryTest, BaseURLPrecedence) {
  EXPECT_EQ(ModelRegistry::resolveModel("org/m", "a/b.bin", "main"),
            std::string(ModelRegistry::kPublicHubEndpoint) + "/org/m/resolve/main/a/b.bin");
  setenv("MODEL_REGISTRY_URL", "http://127.0.0.1:9", 1);
  EXPECT_EQ(ModelRegistry::baseURL(), "http://127.0.0.1:9");
  setenv("REGISTRY_URL", "", 1);
  EXPECT_EQ(ModelRegistry::baseURL(), "");  // present, even empty, wins
  setenv("REGISTRY_URL", "http://127.0.0.1:8/", 1);
  EXPECT_EQ(ModelRegistry::apiModels("org/m", "tree/main"), "http://127.0.0.1:8//api/models/org/m/tree/main");
  ModelRegistry::setBaseURL("http://127.0.0.1:7");
  EXPECT_EQ(ModelRegistry::resolveDataset("d/s", "x.json", "v1"), "http://127.0.0.1:7/datasets/d/s/resolve/v1/x.json");
  EXPECT_EQ(ModelRegistry::apiDatasets("d/s", "tree/main"), "http://127.0.0.1:7/api/datasets/d/s/tree/main");
  EXPECT_EQ(ModelRegistry::resolveDatasetBase("d/s", "main"), "http://127.0.0.1:7/datasets/d/s/resolve/main");
}

TEST_F(ModelRegistryTest, InvalidURLCarriesTheBuiltText) {
  ModelRegistry::setBaseURL("http://127.0.0.1:7");
  try {
    ModelRegistry::resolveModel("org/m", "a b.bin", "main");
    FAIL();
  } catch (const ModelRegistry::Error& e) {
    EXPECT_EQ(e.description(), "Invalid URL construction: http://127.0.0.1:7/org/m/resolve/main/a b.bin");
  }
}

TEST_F(ModelRegistryTest, RepoOverridesLongestKeyFirst) {
  ModelRegistry::repoOverrides() = {{"org/m", "alt/m2"}};
  EXPECT_EQ(ModelRegistry::mapRepoPath("org/m"), "alt/m2");
  EXPECT_EQ(ModelRegistry::mapRepoPath("org/m/sub"), "alt/m2/sub");
  EXPECT_EQ(ModelRegistry::mapRepoPath("org/mx"), "org/mx");
  ModelRegistry::repoOverrides() = {{"org", "a"}, {"org/m", "b"}};
  EXPECT_EQ(ModelRegistry::mapRepoPath("org/m/sub"), "b/sub");
  EXPECT_EQ(ModelRegistry::mapRepoPath("org/z"), "a/z");
  ModelRegistry::setBaseURL("http://127.0.0.1:7");
  EXPECT_EQ(ModelRegistry::resolveModel("org/m", "f", "main"), "http://127.0.0.1:7/b/resolve/main/f");
  EXPECT_EQ(ModelRegistry::resolveDataset("org/m", "f", "main"), "http://127.0.0.1:7/datasets/org/m/resolve/main/f");

  ModelRegistry::revisionOverrides() = {{"org", "r1"}, {"org/m", "r2"}};
  EXPECT_EQ(ModelRegistry::mapRevision("org/m/sub", "main"), "r2");
  EXPECT_EQ(ModelRegistry::mapRevision("org/z", "main"), "r1");
  EXPECT_EQ(ModelRegistry::mapRevision("other/z", "main"), "main");
}

TEST_F(ModelRegistryTest, ProxySettingsFromEnvironment) {
  EXPECT_FALSE(ModelRegistry::configureProxySettings());
  setenv("http_proxy", "http://proxy.internal", 1);
  EXPECT_FALSE(ModelRegistry::configureProxySettings());
  EXPECT_EQ(env.warnings("ModelRegistry"), (std::vector<std::string>{"Invalid HTTP proxy URL: http://proxy.internal"}));

  setenv("https_proxy", "http://u:secret@127.0.0.1:3128", 1);
  setenv("http_proxy", "http://127.0.0.1:3129", 1);
  auto proxies = ModelRegistry::configureProxySettings();
  ASSERT_TRUE(proxies);
  ASSERT_TRUE(proxies->https && proxies->http);
  EXPECT_EQ(*proxies->https, (platform::http::ProxySettings::Endpoint{"127.0.0.1", 3128}));
  EXPECT_EQ(*proxies->http, (platform::http::ProxySettings::Endpoint{"127.0.0.1", 3129}));
  auto infos = env.logged(platform::LogType::info, "ModelRegistry");
  EXPECT_EQ(infos, (std::vector<std::string>{"Configured HTTPS proxy: 127.0.0.1:3128",
                                             "Configured HTTP proxy: 127.0.0.1:3129"}));
  EXPECT_FALSE(ModelRegistry::parseProxyURL("http://127.0.0.1:1", "SOCKS"));
}

TEST_F(ModelRegistryTest, ProxyPasswordNeverLogged) {
  EXPECT_FALSE(ModelRegistry::parseProxyURL("http://user:hunter2@proxy.internal", "HTTPS"));
  auto lines = env.warnings("ModelRegistry");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "Invalid HTTPS proxy URL: http://user:***@proxy.internal");
}

}  // namespace model_registry_test
}  // namespace
}  // namespace sonveil
