#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "platform/concurrency/cancellation.h"
#include "platform/coreml/ml_model.h"
#include "sonveil/hub/download_progress.h"
#include "sonveil/runtime/app_logger.h"
#include "sonveil/tts/moravin/moravin_constants.h"

namespace sonveil {

// Makes a variant's nine bundles present under the models root, downloading the variant's
// repository when any is missing or incomplete. Stateless.
struct MoravinResourceDownloader {
  static std::filesystem::path ensureModels(MoravinVariant variant, const std::optional<std::filesystem::path>& directory,
                                            ProgressHandler progressHandler = nullptr,
                                            const platform::CancellationToken& cancel = {});
};

// The loaded Moravin encoder and the synthesizer bucket models, each bucket loaded on first
// demand and kept. Operations take turns.
class MoravinModelStore {
 public:
  using ModelPtr = std::shared_ptr<coreml::MLModel>;

  MoravinModelStore(MoravinVariant variant, std::optional<std::filesystem::path> directory,
                    coreml::MLComputeUnits computeUnits);

  void loadIfNeeded(const platform::CancellationToken& cancel = {});
  // notInitialized until loadIfNeeded() succeeded.
  ModelPtr encoder() const;
  // The model of the smallest bucket of at least `frames` frames, and that bucket;
  // durationOverflow above the largest.
  std::pair<ModelPtr, int> synthesizer(int frames);
  void unload();

  MoravinVariant variant() const { return variant_; }

 private:
  ModelPtr loadModel(const std::filesystem::path& repoDir, const std::string& fileName) const;

  AppLogger logger_{"MoravinModelStore"};
  const MoravinVariant variant_;
  const std::optional<std::filesystem::path> directory_;
  const coreml::MLComputeUnits computeUnits_;
  mutable std::mutex mutex_;
  ModelPtr encoderModel_;
  std::map<int, ModelPtr> bucketModels_;
  std::optional<std::filesystem::path> repoDirectory_;
};

}  // namespace sonveil
