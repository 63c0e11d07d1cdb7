#pragma once

#include <filesystem>
#include <functional>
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
  // What a recognizer loads: `folder` as it is when given (nothing fetched into it), else as
  // load() with the default root.
  void loadFolder(const std::optional<std::filesystem::path>& folder, const ProgressHandler& progressHandler,
                  const platform::CancellationToken& cancel,
                  const std::function<void(const std::filesystem::path& folder)>& load) const;
};

// The given configuration, else the engines' default: CPU plus Neural Engine, reduced-precision
// GPU sums allowed.
coreml::MLModelConfiguration streamingConfigurationOrDefault(std::optional<coreml::MLModelConfiguration> configuration);

}  // namespace sonveil
