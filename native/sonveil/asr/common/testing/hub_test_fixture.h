#pragma once

// A private Application Support folder and a loopback hub for the recognizers' loading tests.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/testing/scoped_env.h"
#include "platform/testing/temp_dir.h"
#include "sonveil/hub/model_hub.h"
#include "sonveil/hub/repo.h"
#include "sonveil/hub/testing/hub_publish.h"

namespace sonveil::testing {

class HubTestFixture : public ::testing::Test {
 protected:
  HubTestFixture() : data_("XDG_DATA_HOME", root_.path().string()), registry_(hub_) { ModelHub::setOfflineMode(false); }

  // Puts `folder` on the hub as the repository of `repo`.
  void publish(Repo repo, const std::filesystem::path& folder) {
    publishModelFolder(hub_, repo.remotePath(), folder, "");
  }

  // Whether a file whose path contains `name` was downloaded.
  bool fetched(const std::string& name) const {
    for (const auto& request : hub_.requests()) {
      if (request.path.find(name) != std::string::npos && request.path.find("/resolve/") != std::string::npos) {
        return true;
      }
    }
    return false;
  }

  platform::testing::TempDir root_;
  platform::testing::ScopedEnv data_;
  FakeHub hub_;
  RegistryOnHub registry_;
  platform::testing::TempDir staging_;
};

}  // namespace sonveil::testing
