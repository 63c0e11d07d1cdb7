#pragma once

#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "platform/concurrency/cancellation.h"
#include "platform/coreml/ml_model_configuration.h"
#include "sonveil/hub/download_progress.h"
#include "sonveil/hub/repo.h"

namespace sonveil {

// Where a catalogue engine's model files come from, and the one way its folder is made complete.
struct StreamingModelSource {
  std::filesystem::path (*defaultRoot)();
  Repo repo;
  std::set<std::string> required;
  std::optional<std::string> variant;

  // Makes `to` (default: defaultRoot()) / the repository's folder complete, downloading what is
  // missing, and runs `load` on that folder with one purge-and-download-again recovery.
  void load(const std::optional<std::filesystem::path>& to, const ProgressHandler& progressHandler,
            const platform::CancellationToken& cancel,
            const std::function<void(const std::filesystem::path& folder)>& load) const;
  // What a recognizer loads: `load` on `folder` as it is when given (nothing fetched into it),
  // else on the default root's folder as load() makes it complete.
  template <typename Load>
  auto loadFolder(const std::optional<std::filesystem::path>& folder, const ProgressHandler& progressHandler,
                  const platform::CancellationToken& cancel, Load&& load) const
      -> decltype(load(std::filesystem::path())) {
    if (folder) return load(*folder);
    std::optional<decltype(load(std::filesystem::path()))> loaded;
    this->load(std::nullopt, progressHandler, cancel,
               [&](const std::filesystem::path& found) { loaded.emplace(load(found)); });
    return std::move(*loaded);
  }
};

// The given configuration, else the engines' default: CPU plus Neural Engine, reduced-precision
// GPU sums allowed.
coreml::MLModelConfiguration streamingConfigurationOrDefault(std::optional<coreml::MLModelConfiguration> configuration);

// A manager's compute configuration for its next loads, read and replaced from any thread.
class StreamingComputeConfiguration {
 public:
  explicit StreamingComputeConfiguration(coreml::MLModelConfiguration configuration)
      : configuration_(std::move(configuration)) {}

  coreml::MLModelConfiguration get() const {
    std::lock_guard lock(mutex_);
    return configuration_;
  }
  // A given configuration replaces the current one.
  void replace(const std::optional<coreml::MLModelConfiguration>& configuration) {
    if (!configuration) return;
    std::lock_guard lock(mutex_);
    configuration_ = *configuration;
  }

 private:
  mutable std::mutex mutex_;
  coreml::MLModelConfiguration configuration_;
};

}  // namespace sonveil
