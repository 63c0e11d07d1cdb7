#include "sonveil/hub/download_error.h"

#include <cmath>

namespace sonveil {


DownloadError DownloadError::rateLimited(long statusCode, const std::string& message) {
  DownloadError e(Case::rateLimited, "Hugging Face rate limit encountered: " + message,
                  "rateLimited(statusCode: " + std::to_string(statusCode) + ", message: \"" + message + "\")");
  e.statusCode_ = statusCode;
  e.message_ = message;
  return e;
}

DownloadError DownloadError::downloadFailed(const std::string& path, std::exception_ptr underlying) {
  std::string inner = platform::describe(underlying);
  DownloadError e(Case::downloadFailed, "Failed to download " + path + ": " + inner,
                  platform::caseForm("downloadFailed", path, inner));
  e.path_ = path;
  e.underlying_ = std::move(underlying);
  return e;
}

DownloadError DownloadError::modelNotFound(const std::string& path) {
  DownloadError e(Case::modelNotFound, "Model file not found: " + path,
                  platform::caseForm("modelNotFound", path));
  e.path_ = path;
  return e;
}

DownloadError DownloadError::htmlErrorResponse(const std::string& path, const std::string& snippet) {
  DownloadError e(Case::htmlErrorResponse,
                  "HuggingFace returned HTML instead of JSON for " + path +
                      " (rate limit or server issue): " + snippet,
                  platform::caseForm("htmlErrorResponse", path, snippet));
  e.path_ = path;
  e.snippet_ = snippet;
  return e;
}

DownloadError DownloadError::invalidArtifact(const std::string& path, const std::string& reason) {
  DownloadError e(Case::invalidArtifact,
                  "Downloaded artifact for " + path + " is invalid (" + reason + "); refusing to cache it.",
                  platform::caseForm("invalidArtifact", path, reason));
  e.path_ = path;
  e.reason_ = reason;
  return e;
}

DownloadError DownloadError::stalled(const std::string& path, double window) {
  // Whole seconds, truncated toward zero.
  double whole = std::trunc(window);
  std::string seconds = std::isfinite(whole) ? std::to_string(static_cast<long long>(whole)) : "0";
  DownloadError e(Case::stalled,
                  "Download of " + path + " stalled (no meaningful progress for " + seconds +
                      "s); cancelled for retry.",
                  "stalled(path: \"" + path + "\", window: " + seconds + ")");
  e.path_ = path;
  e.window_ = window;
  return e;
}

DownloadError DownloadError::networkDisabled(const std::string& operation) {
  DownloadError e(Case::networkDisabled, "Sonveil offline mode: " + operation + " blocked",
                  platform::caseForm("networkDisabled", operation));
  e.operation_ = operation;
  return e;
}

DownloadError DownloadError::modelMissing(const std::string& repo, const std::vector<std::string>& missing) {
  std::string joined;
  for (size_t i = 0; i < missing.size(); ++i) {
    if (i > 0) joined += ", ";
    joined += missing[i];
  }
  DownloadError e(Case::modelMissing,
                  "Sonveil offline mode: required models missing for " + repo + ": " + joined,
                  platform::caseForm("modelMissing", repo, joined));
  e.repo_ = repo;
  e.missing_ = missing;
  return e;
}

DownloadError DownloadError::invalidResponse() {
  return DownloadError(Case::invalidResponse, "Received an invalid response from Hugging Face.",
                       "invalidResponse");
}

}  // namespace sonveil
