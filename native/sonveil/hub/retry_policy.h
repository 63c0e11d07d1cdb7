#pragma once

#include <exception>
#include <functional>
#include <string>

#include "platform/concurrency/cancellation.h"
#include "sonveil/runtime/app_logger.h"

namespace sonveil {

// The retry discipline of the package's network work.
class RetryPolicy {
 public:
  // Thrown by an attempt instead of the bare error when the server asked for a delay.
  // Never leaves withRetry: callers see `underlying`.
  struct RetryAfterHint : std::exception {
    RetryAfterHint(std::exception_ptr underlying, double retryAfter)
        : underlying(std::move(underlying)), retryAfter(retryAfter) {}
    const char* what() const noexcept override { return "retry after hint"; }
    std::exception_ptr underlying;
    double retryAfter;
  };

  // Waits `seconds`; throws platform::CancellationError at once when `cancel` fires.
  using Sleeper = std::function<void(double seconds, const platform::CancellationToken& cancel)>;

  // Runs `operation` (given the attempt number from 1) until it returns, the error is not
  // retryable, or `maxAttempts` are spent; throws the last error. A maxAttempts below 1
  // runs the operation once.
  template <typename Operation>
  static auto withRetry(const std::string& label, int maxAttempts, double minBackoff,
                        const AppLogger& logger, Operation&& operation,
                        const platform::CancellationToken& cancel = platform::CancellationToken())
      -> decltype(operation(1)) {
    for (int attempt = 1;; ++attempt) {
      try {
        return operation(attempt);
      } catch (...) {
        afterFailure(std::current_exception(), label, attempt, maxAttempts, minBackoff, logger, cancel);
      }
    }
  }

  static bool isRetryable(const std::exception_ptr& error);
  static bool isCancellation(const std::exception_ptr& error);

  // The sleeper used between attempts: a cancellable real sleep unless a test replaced it.
  static Sleeper sleeper();
  static Sleeper setSleeper(Sleeper sleeper);  // returns the previous one
  static void realSleep(double seconds, const platform::CancellationToken& cancel);

 private:
  // Rethrows when no further attempt should run; otherwise logs and waits.
  static void afterFailure(std::exception_ptr error, const std::string& label, int attempt,
                           int maxAttempts, double minBackoff, const AppLogger& logger,
                           const platform::CancellationToken& cancel);
};

}  // namespace sonveil
