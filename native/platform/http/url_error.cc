#include "platform/http/url_error.h"

namespace platform::http {

DomainError::DomainError(std::string domain, long code, std::string description,
                         std::exception_ptr underlying)
    : Error(description, domain + " " + std::to_string(code)),
      domain_(std::move(domain)),
      code_(code),
      underlying_(std::move(underlying)) {}

DomainError httpStatusError(long status) {
  return DomainError("HTTP", status,
                     "The operation couldn't be completed. (HTTP error " + std::to_string(status) + ".)");
}

std::string URLError::message(Code code) {
  switch (code) {
    case cancelled: return "cancelled";
    case badURL: return "bad URL";
    case timedOut: return "The request timed out.";
    case unsupportedURL: return "unsupported URL";
    case cannotFindHost: return "A server with the specified hostname could not be found.";
    case cannotConnectToHost: return "Could not connect to the server.";
    case networkConnectionLost: return "The network connection was lost.";
    case dnsLookupFailed: return "The DNS lookup failed.";
    case httpTooManyRedirects: return "too many HTTP redirects";
    case resourceUnavailable: return "The requested resource is unavailable.";
    case notConnectedToInternet: return "The Internet connection appears to be offline.";
    case dataLengthExceedsMaximum: return "The resource exceeds the maximum size.";
    case secureConnectionFailed:
      return "An SSL error has occurred and a secure connection to the server cannot be made.";
    case unknown: break;
  }
  return "unknown error";
}

URLError::URLError(Code code) : DomainError(kURLErrorDomain, code, message(code)) {}

}  // namespace platform::http
