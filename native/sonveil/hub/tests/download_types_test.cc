#include <gtest/gtest.h>

#include "platform/http/url_error.h"
#include "sonveil/hub/download_config.h"
#include "sonveil/hub/download_error.h"
#include "sonveil/hub/download_progress.h"

namespace sonveil {
namespace {
namespace download_types_test {

TEST(DownloadConfig, DefaultValues) {
  const auto& c = DownloadConfig::defaultConfig();
  EXPECT_EQ(c.timeout, 1800);
  EXPECT_EQ(c.minStallBytes, 1048576);
  EXPECT_EQ(c.stallWindow, 120);
  EXPECT_EQ(c.maxConcurrentFiles, 4);
}

TEST(DownloadError, Messages) {
  struct Case {
    DownloadError error;
    const char* text;
  };
  const Case cases[] = {
      {DownloadError::rateLimited(503, "Rate limited while listing files (HTTP 503)"),
       "Hugging Face rate limit encountered: Rate limited while listing files (HTTP 503)"},
      {DownloadError::downloadFailed("a.bin", std::make_exception_ptr(platform::http::httpStatusError(404))),
       "Failed to download a.bin: The operation couldn't be completed. (HTTP error 404.)"},
      {DownloadError::modelNotFound("m/x.bin"), "Model file not found: m/x.bin"},
      {DownloadError::htmlErrorResponse("sub", "<html>"),
       "HuggingFace returned HTML instead of JSON for sub (rate limit or server issue): <html>"},
      {DownloadError::invalidArtifact("a.bin", "empty file"),
       "Downloaded artifact for a.bin is invalid (empty file); refusing to cache it."},
      {DownloadError::stalled("a.bin", 120), "Download of a.bin stalled (no meaningful progress for 120s); cancelled for retry."},
      {DownloadError::stalled("a.bin", 90.9), "Download of a.bin stalled (no meaningful progress for 90s); cancelled for retry."},
      {DownloadError::networkDisabled("download(a.bin)"), "Sonveil offline mode: download(a.bin) blocked"},
      {DownloadError::modelMissing("org/m", {"a", "b"}), "Sonveil offline mode: required models missing for org/m: a, b"},
      {DownloadError::invalidResponse(), "Received an invalid response from Hugging Face."},
  };
  for (const auto& c : cases) EXPECT_EQ(c.error.description(), c.text);
  EXPECT_EQ(DownloadError::rateLimited(429, "x").description(), DownloadError::rateLimited(503, "x").description());
}

TEST(ProgressReporter, FileAfterFileFractions) {
  std::vector<DownloadProgress> reports;
  ProgressReporter reporter{[&](const DownloadProgress& p) { reports.push_back(p); }, 0.5};

  reporter.liveBytesCallback(100, 1000, 2, 5)(400, -1);
  reporter.liveBytesCallback(100, 1000, 2, 5)(2000, -1);
  reporter.liveBytesCallback(0, 0, 0, 1)(10, -1);  // no total: nothing
  reporter.liveBytesCallback(0, 10, 0, 0)(3, -1);  // no files: the weight itself
  ASSERT_EQ(reports.size(), 3u);
  EXPECT_DOUBLE_EQ(reports[0].fractionCompleted, 0.25);
  EXPECT_EQ(reports[0].phase, DownloadPhase::downloading(2, 5));
  EXPECT_DOUBLE_EQ(reports[1].fractionCompleted, 0.5);
  EXPECT_DOUBLE_EQ(reports[2].fractionCompleted, 0.5);

  EXPECT_EQ(ProgressReporter{}.liveBytesCallback(0, 10, 0, 1), nullptr);
}

TEST(ConcurrentProgress, NeverGoesDownAndCountsFiles) {
  std::vector<DownloadProgress> reports;
  ConcurrentProgress job(ProgressReporter{[&](const DownloadProgress& p) { reports.push_back(p); }, 1}, 1000, 2);
  auto file0 = job.liveBytesCallback(0);
  file0(300, -1);
  file0(100, -1);  // restarted
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_DOUBLE_EQ(reports[0].fractionCompleted, 0.3);
  EXPECT_DOUBLE_EQ(reports[1].fractionCompleted, 0.3);
  EXPECT_EQ(job.fileCompleted(0, -5), 1);  // a negative size counts the file only
  EXPECT_EQ(reports.back().phase, DownloadPhase::downloading(1, 2));
  EXPECT_DOUBLE_EQ(reports.back().fractionCompleted, 0.3);
}

TEST(ConcurrentProgress, ByFileCountWithoutBytes) {
  std::vector<double> fractions;
  ConcurrentProgress job(ProgressReporter{[&](const DownloadProgress& p) { fractions.push_back(p.fractionCompleted); }, 1},
                         0, 3);
  job.liveBytesCallback(0)(50, -1);  // ignored: no byte total
  job.fileCompleted(0, 0);
  job.fileCompleted(1, 0);
  job.fileCompleted(2, 0);
  ASSERT_EQ(fractions.size(), 3u);
  EXPECT_DOUBLE_EQ(fractions[0], 1.0 / 3);
  EXPECT_DOUBLE_EQ(fractions[1], 2.0 / 3);
  EXPECT_DOUBLE_EQ(fractions[2], 1.0);
}

}  // namespace download_types_test
}  // namespace
}  // namespace sonveil
