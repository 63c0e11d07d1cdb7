#include "sonveil/runtime/app_logger.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>

namespace sonveil {
namespace {
namespace app_logger_test {

// Captures what reaches the system log and standard error while a test runs.
class AppLoggerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sink_ = std::make_shared<platform::CaptureLogSink>();
    old_ = platform::setLogSink(sink_);
    AppLogger::setMinimumLevel(AppLogger::Level::debug);
    AppLogger::setMirrorsToConsole(true);
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    file_ = std::tmpfile();
    dup2(fileno(file_), STDERR_FILENO);
  }
  void TearDown() override {
    dup2(saved_, STDERR_FILENO);
    close(saved_);
    std::fclose(file_);
    platform::setLogSink(old_);
    AppLogger::setMinimumLevel(AppLogger::Level::debug);
    AppLogger::setMirrorsToConsole(true);
  }
  std::string stderrText() {
    std::rewind(file_);
    std::string out;
    char buf[512];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, file_)) > 0) out.append(buf, n);
    return out;
  }

  std::shared_ptr<platform::CaptureLogSink> sink_;
  std::shared_ptr<platform::LogSink> old_;
  int saved_ = -1;
  FILE* file_ = nullptr;
};

TEST_F(AppLoggerTest, DefaultsRouteInfoToLogOnlyAndWarningToBoth) {
  AppLogger log("ModelRegistry");
  log.info("hello");
  log.notice("note");
  log.warning("careful");
  auto entries = sink_->entries();
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].type, platform::LogType::info);
  EXPECT_EQ(entries[1].type, platform::LogType::defaultType);
  EXPECT_EQ(entries[2].type, platform::LogType::error);
  EXPECT_EQ(entries[2].category, "ModelRegistry");
  std::string err = stderrText();
  EXPECT_TRUE(std::regex_match(
      err, std::regex(R"(\[\d\d:\d\d:\d\d\.\d\d\d\] \[WARN\] \[Sonveil\.ModelRegistry\] careful\n)")))
      << err;
}

TEST_F(AppLoggerTest, MinimumLevelAndMirrorSwitch) {
  AppLogger log("com.sonveil.tts", "Kokoro");
  AppLogger::setMinimumLevel(AppLogger::Level::error);
  log.warning("dropped");
  log.error("e");
  log.fault("f");
  EXPECT_EQ(sink_->entries().size(), 2u);
  std::string err = stderrText();
  EXPECT_NE(err.find("[ERROR] [Sonveil.Kokoro] e\n"), std::string::npos);
  EXPECT_NE(err.find("[FAULT] [Sonveil.Kokoro] f\n"), std::string::npos);
  EXPECT_EQ(err.find("dropped"), std::string::npos);

  AppLogger::setMinimumLevel(AppLogger::Level::debug);
  AppLogger::setMirrorsToConsole(false);
  log.fault("quiet");
  EXPECT_EQ(stderrText().find("quiet"), std::string::npos);
}

TEST(AppLoggerLevels, RawValuesAndSubsystemSnapshot) {
  EXPECT_FALSE(AppLogger::levelFromRaw(6));
  EXPECT_FALSE(AppLogger::levelFromRaw(-1));
  EXPECT_EQ(AppLogger::levelFromRaw(3), AppLogger::Level::warning);
  std::string before = AppLogger::defaultSubsystem;
  AppLogger built("X");
  AppLogger::defaultSubsystem = "org.example.other";
  EXPECT_EQ(built.subsystem(), before);
  EXPECT_EQ(AppLogger("Y").subsystem(), "org.example.other");
  AppLogger::defaultSubsystem = before;
}

}  // namespace app_logger_test
}  // namespace
}  // namespace sonveil
