#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/concurrency/cancellation.h"
#include "platform/coreml/ml_model_configuration.h"
#include "sonveil/diarization/common/diarization_result.h"
#include "sonveil/diarization/offline/offline_diarizer_config.h"
#include "sonveil/diarization/offline/offline_diarizer_models.h"
#include "sonveil/diarization/offline/offline_embedding_extraction.h"
#include "sonveil/diarization/offline/offline_segmentation_processor.h"
#include "sonveil/diarization/offline/vbx_clustering.h"
#include "sonveil/runtime/app_logger.h"
#include "sonveil/runtime/audio_sample_source.h"

namespace sonveil {

// Hand-over from prepare() to cluster().
struct PreparedDiarization {
  std::shared_ptr<const AudioSampleSource> audioSource;
  SegmentationOutput segmentation;
  std::vector<TimedEmbedding> timedEmbeddings;
  double audioLoadingSeconds = 0;
  double segmentationSeconds = 0;
  double embeddingExtractionSeconds = 0;
  double prepareWallSeconds = 0;

  int64_t embeddingCount() const { return static_cast<int64_t>(timedEmbeddings.size()); }
  int64_t segmentationChunkCount() const { return segmentation.numChunks; }
};

// Whole-recording speaker diarization: loads the four models once, then per recording runs
// segmentation and embedding extraction concurrently (prepare) and the clustering chain
// (cluster). Operations may be called from any thread; only the models are shared.
class OfflineDiarizerManager {
 public:
  // (chunks delivered so far, expected chunk count); called from the segmentation thread.
  using ProgressCallback = std::function<void(int64_t, int64_t)>;

  // `loader` makes the offline repository's compiled models present and loads them; the
  // default is the model hub (download, verification and loading, variant "offline").
  explicit OfflineDiarizerManager(OfflineDiarizerConfig config,
                                  OfflineDiarizerModels::ModelLoader loader = hubLoader());

  static OfflineDiarizerModels::ModelLoader hubLoader();

  const OfflineDiarizerConfig& config() const { return config_; }
  std::optional<OfflineDiarizerModels> models() const;

  void initialize(OfflineDiarizerModels models);

  // Loads once (again when forced, after purging the cached repository); one purge-and-retry
  // on failure. Throws the second load's error. A configuration that fails validate() is refused
  // first, with nothing loaded or purged.
  void prepareModels(const std::optional<std::filesystem::path>& directory = std::nullopt,
                     const std::optional<coreml::MLModelConfiguration>& configuration = std::nullopt,
                     bool forceRedownload = false);

  // Decodes the file into a temporary sample file, removed again on every path. `cancellation`
  // stops the decoding and the preparation (CancellationError); the clustering then never starts.
  DiarizationResult process(const std::filesystem::path& url,
                            const ProgressCallback& progressCallback = nullptr,
                            const platform::CancellationToken* cancellation = nullptr);
  // Mono samples at the configured rate.
  DiarizationResult process(const std::vector<float>& audio,
                            const ProgressCallback& progressCallback = nullptr);
  DiarizationResult process(std::shared_ptr<const AudioSampleSource> audioSource,
                            double audioLoadingSeconds,
                            const ProgressCallback& progressCallback = nullptr);

  // Segmentation and embedding extraction as two threads joined by a chunk channel; a
  // failure of either cancels the other. `cancellation` cancels both.
  PreparedDiarization prepare(std::shared_ptr<const AudioSampleSource> audioSource,
                              double audioLoadingSeconds,
                              const ProgressCallback& progressCallback = nullptr,
                              const platform::CancellationToken* cancellation = nullptr);
  PreparedDiarization prepare(const std::vector<float>& audio,
                              const ProgressCallback& progressCallback = nullptr);

  DiarizationResult cluster(const PreparedDiarization& prepared) const;

  // Removes root/"speaker-diarization" with everything under it; nothing there is no error.
  static void purgeDiarizerRepo(const std::filesystem::path& root);

 private:
  friend struct OfflineDiarizerManagerSteps;  // the steps' tests (offline_diarizer_manager_internal.h)

  // Steps of the clustering chain.
  static std::vector<std::size_t> selectTrainingEmbeddings(
      const std::vector<TimedEmbedding>& timedEmbeddings);
  static std::pair<std::vector<std::vector<double>>, std::map<int, int>> computeCentroids(
      const std::vector<std::vector<double>>& trainingEmbeddings, const VBxOutput& vbxOutput,
      const std::vector<int>& initialClusters);
  static std::pair<std::vector<std::vector<double>>, std::map<int, int>>
  computeCentroidsFromClusters(const std::vector<std::vector<double>>& embeddings,
                               const std::vector<int>& clusters);
  static std::vector<std::vector<double>> computeFallbackCentroids(
      const std::vector<std::vector<double>>& rows);
  static std::vector<std::vector<double>> centroidScores(
      const std::vector<std::vector<double>>& embeddingFeatures,
      const std::vector<std::vector<double>>& centroids);
  static std::vector<int> assignEmbeddings(const std::vector<std::vector<double>>& embeddingFeatures,
                                           const std::vector<std::vector<double>>& centroids);
  static std::vector<std::vector<int>> buildChunkAssignments(
      const SegmentationOutput& segmentation, const std::vector<TimedEmbedding>& timedEmbeddings,
      const std::vector<int>& assignments, std::size_t clusterCount);
  static std::vector<ChunkEmbedding> buildPublicChunkEmbeddings(
      const std::vector<TimedEmbedding>& timedEmbeddings, const std::vector<int>& assignments,
      const AppLogger& logger);
  void exportEmbeddings(const std::vector<TimedEmbedding>& embeddings,
                        const std::vector<int>& assignments, const std::string& path) const;

  void prewarmModelsIfNeeded(const OfflineDiarizerModels& models) const;
  void prewarmSegmentationModel(const coreml::MLModel& model) const;
  void prewarmEmbeddingStack(const OfflineDiarizerModels& models) const;
  OfflineDiarizerModels requireModels() const;

  AppLogger logger_;
  OfflineDiarizerConfig config_;
  OfflineDiarizerModels::ModelLoader loader_;
  mutable std::mutex modelsMutex_;
  std::optional<OfflineDiarizerModels> models_;
};

}  // namespace sonveil
