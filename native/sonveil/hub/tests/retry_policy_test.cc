#include "sonveil/hub/retry_policy.h"

#include <gtest/gtest.h>

#include <system_error>

#include "hub_test_support.h"
#include "platform/http/url_error.h"
#include "sonveil/hub/download_error.h"

namespace sonveil {
namespace {
namespace retry_policy_test {

using platform::http::URLError;

class RetryPolicyTest : public ::testing::Test {
 protected:
  testing::HubEnvironment env;
  AppLogger logger{"DownloadUtils"};
};

TEST_F(RetryPolicyTest, SingleAttemptThrowsAtOnce) {
  int calls = 0;
  EXPECT_THROW(RetryPolicy::withRetry("f", 1, 1.0, logger,
                                      [&](int) -> int {
                                        ++calls;
                                        throw DownloadError::stalled("f", 1);
                                      }),
               DownloadError);
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(env.waits().empty());
  EXPECT_TRUE(env.warnings("DownloadUtils").empty());
}

TEST_F(RetryPolicyTest, ExponentialBackoffAndLogLines) {
  std::vector<int> attempts;
  int result = RetryPolicy::withRetry("a.bin", 4, 1.0, logger, [&](int attempt) {
    attempts.push_back(attempt);
    if (attempt < 4) throw URLError(URLError::timedOut);
    return 7;
  });
  EXPECT_EQ(result, 7);
  EXPECT_EQ(attempts, (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(env.waits(), (std::vector<double>{1, 2, 4}));
  auto lines = env.warnings("DownloadUtils");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "Download attempt 1 for a.bin failed: The request timed out.. Retrying in 1.0s.");
  EXPECT_EQ(lines[2], "Download attempt 3 for a.bin failed: The request timed out.. Retrying in 4.0s.");
}

TEST_F(RetryPolicyTest, ServerRetryAfterLengthensTheWaitUpTo30Seconds) {
  struct Case {
    double hint;
    double wait;
    bool suffix;
  };
  for (const Case& c : {Case{120, 30, true}, Case{0.5, 1, false}, Case{1, 1, false}, Case{5, 5, true}}) {
    int calls = 0;
    auto error = DownloadError::rateLimited(429, "Rate limited while downloading x (HTTP 429)");
    EXPECT_NO_THROW(RetryPolicy::withRetry("x", 2, 1.0, logger, [&](int) {
      if (++calls == 1) throw RetryPolicy::RetryAfterHint(std::make_exception_ptr(error), c.hint);
      return 0;
    }));
    ASSERT_FALSE(env.waits().empty());
    EXPECT_EQ(env.waits().back(), c.wait) << c.hint;
    auto line = env.warnings("DownloadUtils").back();
    EXPECT_EQ(line.find("(server Retry-After).") != std::string::npos, c.suffix) << line;
  }
}

TEST_F(RetryPolicyTest, HintAroundNonRetryableErrorIsUnwrapped) {
  try {
    RetryPolicy::withRetry("x", 4, 1.0, logger, [&](int) -> int {
      throw RetryPolicy::RetryAfterHint(std::make_exception_ptr(DownloadError::modelNotFound("x")), 3);
    });
    FAIL();
  } catch (const DownloadError& e) {
    EXPECT_EQ(e.kind(), DownloadError::Case::modelNotFound);
  }
  EXPECT_TRUE(env.waits().empty());
}

TEST_F(RetryPolicyTest, CancelledWaitEndsWithCancellation) {
  platform::CancellationToken cancel;
  cancel.cancel();
  EXPECT_THROW(RetryPolicy::withRetry(
                   "x", 4, 1.0, logger, [&](int) -> int { throw URLError(URLError::timedOut); }, cancel),
               platform::CancellationError);
  RetryPolicy::setSleeper(nullptr);  // the real sleeper also wakes on cancellation
  auto start = std::chrono::steady_clock::now();
  EXPECT_THROW(RetryPolicy::realSleep(30, cancel), platform::CancellationError);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST(RetryPolicyClassification, IsRetryable) {
  auto ptr = [](auto e) { return std::make_exception_ptr(e); };
  auto failed = [&](platform::http::DomainError inner) {
    return ptr(DownloadError::downloadFailed("p", ptr(inner)));
  };
  struct Case {
    std::exception_ptr error;
    bool retryable;
    const char* name;
  };
  const Case cases[] = {
      {ptr(URLError(URLError::timedOut)), true, "timedOut"},
      {ptr(URLError(URLError::cannotFindHost)), true, "cannotFindHost"},
      {ptr(URLError(URLError::cannotConnectToHost)), true, "cannotConnect"},
      {ptr(URLError(URLError::networkConnectionLost)), true, "connectionLost"},
      {ptr(URLError(URLError::dnsLookupFailed)), true, "dns"},
      {ptr(URLError(URLError::resourceUnavailable)), true, "unavailable"},
      {ptr(URLError(URLError::notConnectedToInternet)), true, "offline"},
      {ptr(URLError(URLError::secureConnectionFailed)), true, "tls"},
      {ptr(URLError(URLError::cancelled)), false, "cancelled"},
      {ptr(URLError(URLError::badURL)), false, "badURL"},
      {ptr(DownloadError::rateLimited(429, "m")), true, "rateLimited"},
      {ptr(DownloadError::invalidArtifact("p", "r")), true, "invalidArtifact"},
      {ptr(DownloadError::stalled("p", 1)), true, "stalled"},
      {failed(platform::http::httpStatusError(503)), true, "HTTP 503"},
      {failed(platform::http::httpStatusError(404)), false, "HTTP 404"},
      {failed(platform::http::DomainError("http", 503, "x")), false, "lower-case domain"},
      {ptr(DownloadError::htmlErrorResponse("p", "s")), false, "html"},
      {ptr(DownloadError::networkDisabled("o")), false, "offline switch"},
      {ptr(DownloadError::invalidResponse()), false, "invalidResponse"},
      {ptr(std::system_error(ENOSPC, std::generic_category(), "disk full")), false, "file system"},
  };
  for (const auto& c : cases) EXPECT_EQ(RetryPolicy::isRetryable(c.error), c.retryable) << c.name;
}

TEST(RetryPolicyClassification, IsCancellation) {
  using platform::http::DomainError;
  auto ptr = [](auto e) { return std::make_exception_ptr(e); };
  EXPECT_TRUE(RetryPolicy::isCancellation(ptr(platform::CancellationError())));
  EXPECT_TRUE(RetryPolicy::isCancellation(ptr(URLError(URLError::cancelled))));
  auto deep = ptr(DomainError("Outer", 1, "o", ptr(DomainError("Mid", 2, "m", ptr(DomainError("NSCocoaErrorDomain", 3072, "c"))))));
  EXPECT_TRUE(RetryPolicy::isCancellation(deep));
  EXPECT_FALSE(RetryPolicy::isCancellation(ptr(DomainError("Outer", 1, "o", ptr(URLError(URLError::timedOut))))));
  EXPECT_FALSE(RetryPolicy::isCancellation(ptr(DownloadError::stalled("p", 1))));
}

}  // namespace retry_policy_test
}  // namespace
}  // namespace sonveil
