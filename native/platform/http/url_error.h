#pragma once

#include <exception>
#include <string>

#include "platform/base/error.h"

namespace platform::http {

inline constexpr const char* kURLErrorDomain = "NSURLErrorDomain";
inline constexpr const char* kCocoaErrorDomain = "NSCocoaErrorDomain";
inline constexpr const char* kPOSIXErrorDomain = "NSPOSIXErrorDomain";

// An error object with a domain, a code and an optional underlying error, the shape that
// retry and cancellation checks walk.
class DomainError : public Error {
 public:
  DomainError(std::string domain, long code, std::string description,
              std::exception_ptr underlying = nullptr);

  const std::string& domain() const { return domain_; }
  long code() const { return code_; }
  const std::exception_ptr& underlying() const { return underlying_; }

 private:
  std::string domain_;
  long code_;
  std::exception_ptr underlying_;
};

// Domain "HTTP" with the response status as code, e.g. for a failed download.
DomainError httpStatusError(long status);

// Transport failures, with the platform's URL-loading codes.
class URLError : public DomainError {
 public:
  enum Code : long {
    unknown = -1,
    cancelled = -999,
    badURL = -1000,
    timedOut = -1001,
    unsupportedURL = -1002,
    cannotFindHost = -1003,
    cannotConnectToHost = -1004,
    networkConnectionLost = -1005,
    dnsLookupFailed = -1006,
    httpTooManyRedirects = -1007,
    resourceUnavailable = -1008,
    notConnectedToInternet = -1009,
    dataLengthExceedsMaximum = -1103,
    secureConnectionFailed = -1200,
  };

  explicit URLError(Code code);
  Code urlCode() const { return static_cast<Code>(code()); }
  static std::string message(Code code);
};

}  // namespace platform::http
