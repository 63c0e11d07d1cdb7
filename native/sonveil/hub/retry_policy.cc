#include "sonveil/hub/retry_policy.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <set>

#include "platform/http/url_error.h"
#include "sonveil/hub/download_error.h"

namespace sonveil {
namespace {

std::mutex& sleeperMutex() {
  static std::mutex m;
  return m;
}
RetryPolicy::Sleeper& currentSleeper() {
  static RetryPolicy::Sleeper s = &RetryPolicy::realSleep;
  return s;
}

}  // namespace

RetryPolicy::Sleeper RetryPolicy::sleeper() {
  std::lock_guard lock(sleeperMutex());
  return currentSleeper();
}

RetryPolicy::Sleeper RetryPolicy::setSleeper(Sleeper sleeper) {
  std::lock_guard lock(sleeperMutex());
  Sleeper previous = currentSleeper();
  currentSleeper() = sleeper ? std::move(sleeper) : Sleeper(&RetryPolicy::realSleep);
  return previous;
}

void RetryPolicy::realSleep(double seconds, const platform::CancellationToken& cancel) {
  struct Waiter {
    std::mutex mutex;
    std::condition_variable cv;
    bool woken = false;
  };
  auto waiter = std::make_shared<Waiter>();
  std::weak_ptr<Waiter> weak = waiter;
  cancel.onCancel([weak] {
    if (auto w = weak.lock()) {
      std::lock_guard lock(w->mutex);
      w->woken = true;
      w->cv.notify_all();
    }
  });
  auto nanos = static_cast<long long>(std::max(0.0, seconds) * 1e9);
  std::unique_lock lock(waiter->mutex);
  waiter->cv.wait_for(lock, std::chrono::nanoseconds(nanos), [&] { return waiter->woken; });
  lock.unlock();
  cancel.checkCancelled();
}

void RetryPolicy::afterFailure(std::exception_ptr error, const std::string& label, int attempt,
                               int maxAttempts, double minBackoff, const AppLogger& logger,
                               const platform::CancellationToken& cancel) {
  std::exception_ptr judged = error;
  bool hasHint = false;
  double hint = 0;
  try {
    std::rethrow_exception(error);
  } catch (const RetryAfterHint& h) {
    judged = h.underlying;
    hasHint = true;
    hint = h.retryAfter;
  } catch (...) {
  }
  if (attempt >= maxAttempts || !isRetryable(judged)) std::rethrow_exception(judged);

  double backoff = minBackoff * std::pow(2.0, attempt - 1);
  double serverWait = hasHint ? std::min(hint, 30.0) : 0;
  double delay = std::max(backoff, serverWait);
  char delayText[64];
  std::snprintf(delayText, sizeof delayText, "%.1f", delay);
  logger.warning("Download attempt " + std::to_string(attempt) + " for " + label + " failed: " +
                 platform::describe(judged) + ". Retrying in " + delayText + "s" +
                 (backoff < serverWait ? " (server Retry-After)" : "") + ".");
  sleeper()(delay, cancel);
}

bool RetryPolicy::isRetryable(const std::exception_ptr& error) {
  if (!error) return false;
  try {
    std::rethrow_exception(error);
  } catch (const platform::http::URLError& e) {
    switch (e.urlCode()) {
      case platform::http::URLError::timedOut:
      case platform::http::URLError::cannotFindHost:
      case platform::http::URLError::cannotConnectToHost:
      case platform::http::URLError::networkConnectionLost:
      case platform::http::URLError::dnsLookupFailed:
      case platform::http::URLError::resourceUnavailable:
      case platform::http::URLError::notConnectedToInternet:
      case platform::http::URLError::secureConnectionFailed: return true;
      default: return false;
    }
  } catch (const DownloadError& e) {
    switch (e.kind()) {
      case DownloadError::Case::rateLimited:
      case DownloadError::Case::invalidArtifact:
      case DownloadError::Case::stalled: return true;
      case DownloadError::Case::downloadFailed:
        try {
          if (e.underlying()) std::rethrow_exception(e.underlying());
        } catch (const platform::http::DomainError& inner) {
          return inner.domain() == "HTTP" && inner.code() >= 500 && inner.code() <= 599;
        } catch (...) {
        }
        return false;
      default: return false;
    }
  } catch (...) {
    return false;
  }
}

bool RetryPolicy::isCancellation(const std::exception_ptr& error) {
  if (!error) return false;
  try {
    std::rethrow_exception(error);
  } catch (const platform::CancellationError&) {
    return true;
  } catch (...) {
  }
  std::set<const void*> visited;
  std::exception_ptr current = error;
  while (current) {
    const platform::http::DomainError* domainError = nullptr;
    try {
      std::rethrow_exception(current);
    } catch (const platform::http::DomainError& e) {
      domainError = &e;
    } catch (...) {
    }
    // The exception object lives as long as `current` holds it, so the pointer stays valid.
    if (domainError == nullptr) return false;
    if (!visited.insert(domainError).second) return false;
    if (domainError->domain() == platform::http::kURLErrorDomain && domainError->code() == -999) return true;
    if (domainError->domain() == platform::http::kCocoaErrorDomain && domainError->code() == 3072) return true;
    current = domainError->underlying();
  }
  return false;
}

}  // namespace sonveil
