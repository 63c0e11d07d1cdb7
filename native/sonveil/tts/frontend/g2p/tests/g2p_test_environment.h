#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "sonveil/tts/frontend/testing/scratch_dir.h"

namespace sonveil::testing {

// Points HOME at a scratch directory and clears CI for the test; restores both afterwards.
class G2PEnvironmentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedHome_ = read("HOME");
    savedCi_ = read("CI");
    ::setenv("HOME", home_.path().c_str(), 1);
    ::unsetenv("CI");
  }
  void TearDown() override {
    restore("HOME", savedHome_);
    restore("CI", savedCi_);
  }

  // Models/kokoro in the synthesis cache under the scratch HOME.
  std::filesystem::path modelFolder() const {
    const auto folder = home_.path() / ".cache" / "sonveil" / "Models" / "kokoro";
    std::filesystem::create_directories(folder);
    return folder;
  }

  void setCi(const char* value) { ::setenv("CI", value, 1); }

  ScratchDir home_;

 private:
  static std::optional<std::string> read(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::optional<std::string>(v) : std::nullopt;
  }
  static void restore(const char* name, const std::optional<std::string>& value) {
    if (value) {
      ::setenv(name, value->c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  }
  std::optional<std::string> savedHome_;
  std::optional<std::string> savedCi_;
};

}  // namespace sonveil::testing
