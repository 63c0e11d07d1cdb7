#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "sonveil/runtime/engine_error.h"

namespace sonveil {

enum class DownloadErrorCase {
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

// Failures of the model download stack. The path of a case is its subject(), the reason of
// invalidArtifact its reason(), the wrapped failure of downloadFailed its cause().
class DownloadError : public EngineErrorOf<DownloadError, DownloadErrorCase> {
 public:
  static DownloadError rateLimited(long statusCode, const std::string& message);
  static DownloadError downloadFailed(const std::string& path, std::exception_ptr underlying);
  static DownloadError modelNotFound(const std::string& path);
  static DownloadError htmlErrorResponse(const std::string& path, const std::string& snippet);
  static DownloadError invalidArtifact(const std::string& path, const std::string& reason);
  static DownloadError stalled(const std::string& path, double window);
  static DownloadError networkDisabled(const std::string& operation);
  static DownloadError modelMissing(const std::string& repo, const std::vector<std::string>& missing);
  static DownloadError invalidResponse();

  // The case (errorKind() is the kind shared with the engines).
  Case kind() const { return errorCase(); }
  long statusCode() const { return statusCode_; }
  const std::string& message() const { return message_; }
  const std::string& path() const { return subject(); }
  const std::exception_ptr& underlying() const { return cause(); }
  const std::string& snippet() const { return snippet_; }
  double window() const { return window_; }
  const std::string& operation() const { return operation_; }
  const std::string& repo() const { return repo_; }
  const std::vector<std::string>& missing() const { return missing_; }

 private:
  using EngineErrorOf::EngineErrorOf;

  long statusCode_ = 0;
  std::string message_;
  std::string snippet_;
  double window_ = 0;
  std::string operation_;
  std::string repo_;
  std::vector<std::string> missing_;
};

}  // namespace sonveil
