#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "platform/coreml/ml_model.h"
#include "sonveil/hub/download_progress.h"

namespace sonveil {

// The two CAM++ models: a preprocessor ("waveform" [1, n] in the 16-bit range → "features") and
// the network ("feats" → "embedding"), from the hub repository of Repo::campPlus. Log category
// "CampPlusModels".
struct CampPlusModels {
  std::shared_ptr<coreml::MLModel> preprocessor;
  std::shared_ptr<coreml::MLModel> model;

  // The models folder unless its models are complete there, then the hub; `force` deletes the
  // folder first. Returns the folder.
  static std::filesystem::path download(bool force = false, const ProgressHandler& progressHandler = nullptr);
  // Opens "CamPlusPreprocessor" (CPU) and "CamPlusPlus" (CPU and GPU): the compiled bundle, else
  // the package compiled at load time; ASRError::processingFailed when neither exists.
  static CampPlusModels load(const std::filesystem::path& folder);
  static CampPlusModels downloadAndLoad(const ProgressHandler& progressHandler = nullptr);
  // Both compiled bundles present and complete (a half-downloaded bundle does not count).
  static bool modelsExist(const std::filesystem::path& folder);
  // Application Support/Sonveil/Models/<CAM++ repository folder>.
  static std::filesystem::path defaultFolder();
};

// One L2-normalized CAM++ speaker embedding per utterance. Serialized: one operation at a time.
class CampPlusEmbedder {
 public:
  static constexpr int embeddingDim = 192;

  explicit CampPlusEmbedder(CampPlusModels models);
  static std::unique_ptr<CampPlusEmbedder> load(const ProgressHandler& progressHandler = nullptr);

  const CampPlusModels& models() const { return models_; }

  // 16 kHz mono samples (scaled by 32768 for the model). An all-zero network output stays zero.
  std::vector<float> embed(std::span<const float> audio);
  // Any audio file the converter reads, brought to 16 kHz mono first.
  std::vector<float> embed(const std::filesystem::path& audioURL);

  // Sum of products over the shorter length; 0 when either is empty.
  static float cosine(std::span<const float> a, std::span<const float> b);

 private:
  CampPlusModels models_;
  std::mutex mutex_;
};

}  // namespace sonveil
