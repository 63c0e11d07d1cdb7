#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "platform/base/error.h"

namespace sonveil {

// Failures of the model download stack.
class DownloadError : public platform::Error {
 public:
  enum class Case {
    rateLimited,
    downloadFailed,
    modelNotFound,
    htmlErrorResponse,
    invalidArtifact,
    stalled,
    networkDisabled,
    modelMissing,
    invalidResponse,
  };

  static DownloadError rateLimited(long statusCode, const std::string& message);
  static DownloadError downloadFailed(const std::string& path, std::exception_ptr underlying);
  static DownloadError modelNotFound(const std::string& path);
  static DownloadError htmlErrorResponse(const std::string& path, const std::string& snippet);
  static DownloadError invalidArtifact(const std::string& path, const std::string& reason);
  static DownloadError stalled(const std::string& path, double window);
  static DownloadError networkDisabled(const std::string& operation);
  static DownloadError modelMissing(const std::string& repo, const std::vector<std::string>& missing);
  static DownloadError invalidResponse();

  Case kind() const { return case_; }
  long statusCode() const { return statusCode_; }
  const std::string& message() const { return message_; }
  const std::string& path() const { return path_; }
  const std::exception_ptr& underlying() const { return underlying_; }
  const std::string& snippet() const { return snippet_; }
  const std::string& reason() const { return reason_; }
  double window() const { return window_; }
  const std::string& operation() const { return operation_; }
  const std::string& repo() const { return repo_; }
  const std::vector<std::string>& missing() const { return missing_; }

 private:
  DownloadError(Case c, std::string description, std::string fullForm)
      : platform::Error(std::move(description), std::move(fullForm)), case_(c) {}

  Case case_;
  long statusCode_ = 0;
  std::string message_;
  std::string path_;
  std::exception_ptr underlying_;
  std::string snippet_;
  std::string reason_;
  double window_ = 0;
  std::string operation_;
  std::string repo_;
  std::vector<std::string> missing_;
};


}  // namespace sonveil
