#include "sonveil/hub/download_error.h"

#include <cmath>

namespace sonveil {

using platform::caseForm;
using Kind = EngineErrorKind;

DownloadError DownloadError::rateLimited(long statusCode, const std::string& message) {
  DownloadError e(Case::rateLimited, Kind::downloadFailed, "Hugging Face rate limit encountered: " + message,
                  "rateLimited(statusCode: " + std::to_string(statusCode) + ", message: \"" + message + "\")");
  e.statusCode_ = statusCode;
  e.message_ = message;
  return e;
}

DownloadError DownloadError::downloadFailed(const std::string& path, std::exception_ptr underlying) {
  std::string inner = platform::describe(underlying);
  return DownloadError(Case::downloadFailed, Kind::downloadFailed, "Failed to download " + path + ": " + inner,
                       caseForm("downloadFailed", path, inner), path, {}, std::move(underlying));
}

DownloadError DownloadError::modelNotFound(const std::string& path) {
  return withText(Case::modelNotFound, Kind::modelNotFound, "modelNotFound", "Model file not found: ", path);
}

DownloadError DownloadError::htmlErrorResponse(const std::string& path, const std::string& snippet) {
  DownloadError e(Case::htmlErrorResponse, Kind::downloadFailed,
                  "HuggingFace returned HTML instead of JSON for " + path +
                      " (rate limit or server issue): " + snippet,
                  caseForm("htmlErrorResponse", path, snippet), path);
  e.snippet_ = snippet;
  return e;
}

DownloadError DownloadError::invalidArtifact(const std::string& path, const std::string& reason) {
  return withTexts(Case::invalidArtifact, Kind::downloadFailed, "invalidArtifact",
                   "Downloaded artifact for " + path + " is invalid (" + reason + "); refusing to cache it.", path,
                   reason);
}

DownloadError DownloadError::stalled(const std::string& path, double window) {
  // Whole seconds, truncated toward zero.
  double whole = std::trunc(window);
  std::string seconds = std::isfinite(whole) ? std::to_string(static_cast<long long>(whole)) : "0";
  DownloadError e(Case::stalled, Kind::downloadFailed,
                  "Download of " + path + " stalled (no meaningful progress for " + seconds +
                      "s); cancelled for retry.",
                  "stalled(path: \"" + path + "\", window: " + seconds + ")", path);
  e.window_ = window;
  return e;
}

DownloadError DownloadError::networkDisabled(const std::string& operation) {
  DownloadError e(Case::networkDisabled, Kind::downloadFailed, "Sonveil offline mode: " + operation + " blocked",
                  caseForm("networkDisabled", operation));
  e.operation_ = operation;
  return e;
}

DownloadError DownloadError::modelMissing(const std::string& repo, const std::vector<std::string>& missing) {
  std::string joined;
  for (size_t i = 0; i < missing.size(); ++i) {
    if (i > 0) joined += ", ";
    joined += missing[i];
  }
  DownloadError e(Case::modelMissing, Kind::modelNotFound,
                  "Sonveil offline mode: required models missing for " + repo + ": " + joined,
                  caseForm("modelMissing", repo, joined));
  e.repo_ = repo;
  e.missing_ = missing;
  return e;
}

DownloadError DownloadError::invalidResponse() {
  return bare(Case::invalidResponse, Kind::downloadFailed, "invalidResponse",
              "Received an invalid response from Hugging Face.");
}

}  // namespace sonveil
