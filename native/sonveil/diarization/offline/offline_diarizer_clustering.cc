// The clustering chain of OfflineDiarizerManager: training rows, agglomerative clustering,
// VBx, speaker-count correction, centroids, assignment, reconstruction, export, timings.

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <limits>
#include <nlohmann/json.hpp>

#include "platform/base/number_format.h"
#include "sonveil/diarization/common/hungarian_assignment.h"
#include "sonveil/diarization/offline/ahc_clustering.h"
#include "sonveil/diarization/offline/offline_diarization_error.h"
#include "sonveil/diarization/offline/offline_diarizer_manager.h"
#include "sonveil/diarization/offline/offline_embedding_extractor.h"
#include "sonveil/diarization/offline/offline_reconstruction.h"
#include "sonveil/diarization/offline/plda_transform.h"
#include "sonveil/runtime/timing_text.h"

namespace sonveil {

namespace {

using Clock = std::chrono::steady_clock;

bool allFinite(const std::vector<float>& values) {
  for (float v : values) {
    if (!std::isfinite(v)) return false;
  }
  return true;
}

std::vector<double> normalized(std::vector<double> row) {
  double q = 0.0;
  for (double v : row) q += v * v;
  if (q > 0) {
    const double scale = 1.0 / std::sqrt(q);
    for (double& v : row) v *= scale;
  }
  return row;
}

// VBx refinement of the agglomerative labels under the configured speaker counts; without
// training rows the labels stand as they are.
VBxOutput refinedOfflineClusters(const OfflineDiarizerConfig& config, const PLDATransform& plda,
                                 const std::vector<std::vector<double>>& trainingRows,
                                 const std::vector<std::vector<double>>& trainingRhos,
                                 const std::vector<int>& labels) {
  VBxOutput vbxOutput;
  if (!trainingRhos.empty() && !labels.empty()) {
    const std::size_t k = trainingRows.size();
    std::optional<SpeakerCountConstraints> constraints;
    const auto& c = config.clustering;
    if (c.numSpeakers || c.minSpeakers || c.maxSpeakers) {
      auto narrow = [](const std::optional<int64_t>& v) -> std::optional<int> {
        if (!v) return std::nullopt;
        return static_cast<int>(std::clamp<int64_t>(*v, INT32_MIN, INT32_MAX));
      };
      constraints = SpeakerCountConstraints::resolve(static_cast<int>(k), narrow(c.numSpeakers),
                                                     narrow(c.minSpeakers), narrow(c.maxSpeakers));
    }
    VBxParameters parameters;
    parameters.warmStartFa = c.warmStartFa;
    parameters.warmStartFb = c.warmStartFb;
    parameters.maxIterations = static_cast<int>(std::clamp<int64_t>(config.vbx.maxIterations, 0, INT32_MAX));
    parameters.convergenceTolerance = config.vbx.convergenceTolerance;
    const VBxClustering vbx(parameters, plda.phiParameters(), AppLogger("OfflineVBx"));
    vbxOutput = VBxClustering::applyConstraints(vbx.refine(trainingRhos, labels), trainingRows,
                                                constraints);
  } else {
    vbxOutput.hardClusters = {labels};
    int largest = -1;
    for (int label : labels) largest = std::max(largest, label);
    vbxOutput.numClusters = largest + 1;
  }
  return vbxOutput;
}

// A row with non-finite values was kept out of training; it must not speak either, or a
// broken embedding would surface as a speaker turn. (When no row is finite, none speaks.)
// Reconstruction would still give such a slot's speech the tie-break cluster, so its
// weights are taken out of the segmentation it reads: the segmentation to reconstruct from.
const SegmentationOutput* silenceBrokenEmbeddings(const std::vector<TimedEmbedding>& timed,
                                                  const SegmentationOutput& original,
                                                  std::vector<int>& assignments,
                                                  SegmentationOutput& withoutBroken) {
  const SegmentationOutput* segmentation = &original;
  for (std::size_t i = 0; i < timed.size() && i < assignments.size(); ++i) {
    if (allFinite(timed[i].embedding256)) continue;
    assignments[i] = -2;
    if (segmentation == &original) {
      withoutBroken = original;
      segmentation = &withoutBroken;
    }
    const auto chunk = static_cast<std::size_t>(timed[i].chunkIndex);
    const auto slot = static_cast<std::size_t>(timed[i].speakerIndex);
    if (timed[i].chunkIndex < 0 || chunk >= withoutBroken.speakerWeights.size()) continue;
    for (auto& frame : withoutBroken.speakerWeights[chunk]) {
      if (timed[i].speakerIndex >= 0 && slot < frame.size()) frame[slot] = 0.0f;
    }
  }
  return segmentation;
}

void logClusteringSummary(double clusteringSeconds, const std::vector<int>& assignments,
                          std::size_t centroidCount, const AppLogger& logger) {
  if (assignments.empty()) {
    logger.debug("Clustering completed in " + platform::formatShortest(clusteringSeconds) +
                 "s with no assignments");
    return;
  }
  std::map<int, int> histogram;
  for (int a : assignments) ++histogram[a];
  std::string text;
  for (const auto& [value, count] : histogram) {
    text += (text.empty() ? "" : ", ") + std::to_string(value) + ": " + std::to_string(count);
  }
  logger.debug("Clustering completed in " + platform::formatShortest(clusteringSeconds) +
               "s with " + std::to_string(centroidCount) + " centroids (assignment histogram: [" +
               text + "])");
}

// Re-embeds a span of the recording for reconstruction; none when the feature is off.
OfflineReconstruction::SpanEmbedder zeroVoteSpanEmbedder(const OfflineDiarizerConfig& config,
                                                         const OfflineDiarizerModels& models,
                                                         const PLDATransform& plda,
                                                         const PreparedDiarization& prepared,
                                                         bool haveCentroids) {
  if (!(config.zeroVoteReembed.enabled && haveCentroids && prepared.audioSource)) return nullptr;
  auto spanExtractor = std::make_shared<OfflineEmbeddingExtractor>(models.fbankModel,
                                                                   models.embeddingModel, plda, config);
  const std::shared_ptr<const AudioSampleSource> source = prepared.audioSource;
  return [spanExtractor, source](double start, double end) -> std::optional<std::vector<float>> {
    try {
      return spanExtractor->embedSpan(*source, start, end);
    } catch (const std::exception&) {
      return std::nullopt;  // the span keeps its tie-break cluster
    }
  };
}

PipelineTimings offlinePipelineTimings(const PreparedDiarization& prepared,
                                       const OfflineDiarizerModels& models,
                                       double clusteringSeconds, double callSeconds) {
  double post = prepared.prepareWallSeconds + callSeconds - prepared.segmentationSeconds -
                prepared.embeddingExtractionSeconds - clusteringSeconds;
  if (!(post >= 0)) post = 0;
  PipelineTimings timings;
  timings.modelCompilationSeconds = models.compilationDuration;
  timings.audioLoadingSeconds = prepared.audioLoadingSeconds;
  timings.segmentationSeconds = prepared.segmentationSeconds;
  timings.embeddingExtractionSeconds = prepared.embeddingExtractionSeconds;
  timings.speakerClusteringSeconds = clusteringSeconds;
  timings.postProcessingSeconds = post;
  timings.totalInferenceSeconds =
      clusteringSeconds + (prepared.segmentationSeconds + prepared.embeddingExtractionSeconds);
  timings.totalProcessingSeconds =
      clusteringSeconds + (prepared.audioLoadingSeconds + models.compilationDuration +
                           prepared.segmentationSeconds + prepared.embeddingExtractionSeconds) +
      post;
  return timings;
}

}  // namespace

DiarizationResult OfflineDiarizerManager::cluster(const PreparedDiarization& prepared) const {
  const OfflineDiarizerModels models = requireModels();
  const auto callStarted = Clock::now();
  const PLDATransform plda(models.pldaRhoModel, models.pldaPsi);
  const std::vector<TimedEmbedding>& timed = prepared.timedEmbeddings;
  if (timed.empty()) throw OfflineDiarizationError::noSpeechDetected();

  const std::size_t n = timed.size();
  std::vector<std::vector<double>> features(n), rhos(n);
  for (std::size_t i = 0; i < n; ++i) {
    features[i].assign(timed[i].embedding256.begin(), timed[i].embedding256.end());
    rhos[i] = timed[i].rho128;
  }

  const auto clusteringStarted = Clock::now();
  const std::vector<std::size_t> training = selectTrainingEmbeddings(timed);
  std::vector<std::vector<double>> trainingRows, trainingRhos;
  for (std::size_t i : training) {
    trainingRows.push_back(features[i]);
    trainingRhos.push_back(rhos[i]);
  }
  const std::size_t k = training.size();
  logger_.debug("Clustering will use " + std::to_string(k) + "/" + std::to_string(n) +
                " embeddings (NaN filtered)");

  std::vector<int> labels =
      k >= 2 ? AHCClustering(AppLogger("OfflineAHC")).cluster(trainingRows, config_.clustering.threshold)
             : std::vector<int>(k, 0);
  const VBxOutput vbxOutput = refinedOfflineClusters(config_, plda, trainingRows, trainingRhos, labels);

  std::vector<int> chunkIndices(n);
  for (std::size_t i = 0; i < n; ++i) chunkIndices[i] = static_cast<int>(timed[i].chunkIndex);

  std::vector<std::vector<double>> centroids =
      computeCentroids(trainingRows, vbxOutput, labels).first;
  if (centroids.empty()) centroids = computeFallbackCentroids(features);

  std::vector<int> assignments;
  if (vbxOutput.wasAdjusted || !config_.clustering.constrainedAssignment || centroids.size() < 2) {
    assignments = assignEmbeddings(features, centroids);
  } else {
    assignments = ConstrainedClusterAssignment::assign(centroidScores(features, centroids),
                                                       chunkIndices);
  }
  SegmentationOutput withoutBroken;
  const SegmentationOutput* segmentation =
      silenceBrokenEmbeddings(timed, prepared.segmentation, assignments, withoutBroken);

  const std::vector<std::vector<int>> chunkTable =
      buildChunkAssignments(prepared.segmentation, timed, assignments, centroids.size());

  const double clusteringSeconds = secondsSince(clusteringStarted);
  logClusteringSummary(clusteringSeconds, assignments, centroids.size(), logger_);

  const OfflineReconstruction::SpanEmbedder spanEmbedder =
      zeroVoteSpanEmbedder(config_, models, plda, prepared, !centroids.empty());
  const OfflineReconstruction reconstruction(config_, AppLogger("OfflineReconstruction"));
  DiarizationResult result;
  result.segments = reconstruction.buildSegments(*segmentation, chunkTable, centroids,
                                                 spanEmbedder);
  result.speakerDatabase = reconstruction.buildSpeakerDatabase(result.segments);

  if (config_.exportSettings.embeddingsPath) {
    exportEmbeddings(timed, assignments, *config_.exportSettings.embeddingsPath);
  }
  if (config_.exposeChunkEmbeddings) {
    result.chunkEmbeddings = buildPublicChunkEmbeddings(timed, assignments, logger_);
  }

  result.timings = offlinePipelineTimings(prepared, models, clusteringSeconds, secondsSince(callStarted));
  return result;
}

std::vector<std::size_t> OfflineDiarizerManager::selectTrainingEmbeddings(
    const std::vector<TimedEmbedding>& timedEmbeddings) {
  std::vector<std::size_t> kept;
  for (std::size_t i = 0; i < timedEmbeddings.size(); ++i) {
    if (allFinite(timedEmbeddings[i].embedding256)) kept.push_back(i);
  }
  if (kept.empty()) {
    for (std::size_t i = 0; i < timedEmbeddings.size(); ++i) kept.push_back(i);
  }
  return kept;
}

std::pair<std::vector<std::vector<double>>, std::map<int, int>>
OfflineDiarizerManager::computeCentroids(const std::vector<std::vector<double>>& training,
                                         const VBxOutput& vbx,
                                         const std::vector<int>& initialClusters) {
  if (training.empty()) return {};
  if (vbx.wasAdjusted && !vbx.centroids.empty()) {
    std::map<int, int> identity;
    for (std::size_t i = 0; i < vbx.centroids.size(); ++i) identity[static_cast<int>(i)] = static_cast<int>(i);
    return {vbx.centroids, identity};
  }
  if (!vbx.gamma.empty() && !vbx.pi.empty()) {
    std::vector<std::size_t> active;
    for (std::size_t s = 0; s < vbx.pi.size(); ++s) {
      if (vbx.pi[s] > VBxOutput::activeClusterEpsilon) active.push_back(s);
    }
    if (!active.empty()) {
      const std::size_t d = training.front().size();
      std::vector<std::vector<double>> centroids;
      std::map<int, int> mapping;
      const std::size_t rows = std::min(training.size(), vbx.gamma.size());
      for (std::size_t i = 0; i < active.size(); ++i) {
        const std::size_t s = active[i];
        mapping[static_cast<int>(s)] = static_cast<int>(i);
        std::vector<double> sum(d, 0.0);
        double weight = 0.0;
        for (std::size_t j = 0; j < rows; ++j) {
          const double g = s < vbx.gamma[j].size() ? vbx.gamma[j][s] : 0.0;
          if (!(g > 0)) continue;
          for (std::size_t x = 0; x < d && x < training[j].size(); ++x) sum[x] += g * training[j][x];
          weight += g;
        }
        if (weight > 0) {
          for (double& v : sum) v /= weight;
        } else {
          std::fill(sum.begin(), sum.end(), 0.0);
        }
        centroids.push_back(std::move(sum));
      }
      return {centroids, mapping};
    }
  }
  return computeCentroidsFromClusters(training, initialClusters);
}

std::pair<std::vector<std::vector<double>>, std::map<int, int>>
OfflineDiarizerManager::computeCentroidsFromClusters(const std::vector<std::vector<double>>& rows,
                                                     const std::vector<int>& clusters) {
  if (rows.empty() || rows.size() != clusters.size()) return {};
  std::map<int, std::pair<std::vector<double>, int64_t>> sums;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    auto [it, inserted] = sums.try_emplace(clusters[i], std::vector<double>(rows[i].size(), 0.0), 0);
    auto& [sum, count] = it->second;
    for (std::size_t x = 0; x < sum.size() && x < rows[i].size(); ++x) sum[x] += rows[i][x];
    ++count;
  }
  std::vector<std::vector<double>> centroids;
  std::map<int, int> mapping;
  for (auto& [label, entry] : sums) {
    mapping[label] = static_cast<int>(centroids.size());
    if (entry.second >= 1) {
      for (double& v : entry.first) v /= static_cast<double>(entry.second);
    }
    centroids.push_back(std::move(entry.first));
  }
  return {centroids, mapping};
}

std::vector<std::vector<double>> OfflineDiarizerManager::computeFallbackCentroids(
    const std::vector<std::vector<double>>& rows) {
  if (rows.empty()) return {};
  std::vector<double> mean(rows.front().size(), 0.0);
  for (const auto& row : rows) {
    for (std::size_t x = 0; x < mean.size() && x < row.size(); ++x) mean[x] += row[x];
  }
  const double scale = 1.0 / static_cast<double>(rows.size());
  for (double& v : mean) v *= scale;
  return {mean};
}

std::vector<std::vector<double>> OfflineDiarizerManager::centroidScores(
    const std::vector<std::vector<double>>& embeddingFeatures,
    const std::vector<std::vector<double>>& centroids) {
  std::vector<std::vector<double>> unitCentroids;
  for (const auto& c : centroids) unitCentroids.push_back(normalized(c));
  std::vector<std::vector<double>> scores;
  scores.reserve(embeddingFeatures.size());
  for (const auto& row : embeddingFeatures) {
    const std::vector<double> unit = normalized(row);
    std::vector<double> line(unitCentroids.size(), 0.0);
    for (std::size_t c = 0; c < unitCentroids.size(); ++c) {
      if (unit.empty() || unit.size() != unitCentroids[c].size()) continue;
      double dot = 0.0;
      for (std::size_t x = 0; x < unit.size(); ++x) dot += unit[x] * unitCentroids[c][x];
      line[c] = dot;
    }
    scores.push_back(std::move(line));
  }
  return scores;
}

std::vector<int> OfflineDiarizerManager::assignEmbeddings(
    const std::vector<std::vector<double>>& embeddingFeatures,
    const std::vector<std::vector<double>>& centroids) {
  if (embeddingFeatures.empty()) return {};
  if (centroids.empty()) return std::vector<int>(embeddingFeatures.size(), 0);
  std::vector<int> assignments;
  for (const auto& row : centroidScores(embeddingFeatures, centroids)) {
    double best = -std::numeric_limits<double>::infinity();
    int index = 0;
    for (std::size_t c = 0; c < row.size(); ++c) {
      if (row[c] > best) {
        best = row[c];
        index = static_cast<int>(c);
      }
    }
    assignments.push_back(index);
  }
  return assignments;
}

std::vector<std::vector<int>> OfflineDiarizerManager::buildChunkAssignments(
    const SegmentationOutput& segmentation, const std::vector<TimedEmbedding>& timed,
    const std::vector<int>& assignments, std::size_t clusterCount) {
  std::vector<std::vector<int>> table(
      static_cast<std::size_t>(std::max<int64_t>(segmentation.numChunks, 0)),
      std::vector<int>(static_cast<std::size_t>(std::max<int64_t>(segmentation.numSpeakers, 0)), -2));
  for (std::size_t i = 0; i < timed.size() && i < assignments.size(); ++i) {
    const int64_t c = timed[i].chunkIndex;
    const int64_t s = timed[i].speakerIndex;
    const int a = assignments[i];
    if (c < 0 || static_cast<std::size_t>(c) >= table.size()) continue;
    auto& row = table[static_cast<std::size_t>(c)];
    if (s < 0 || static_cast<std::size_t>(s) >= row.size()) continue;
    if (a < 0 || static_cast<std::size_t>(a) >= clusterCount) continue;
    row[static_cast<std::size_t>(s)] = a;
  }
  return table;
}

std::vector<ChunkEmbedding> OfflineDiarizerManager::buildPublicChunkEmbeddings(
    const std::vector<TimedEmbedding>& timed, const std::vector<int>& assignments,
    const AppLogger& logger) {
  if (timed.size() != assignments.size()) {
    logger.warning("buildPublicChunkEmbeddings: timedEmbeddings.count (" +
                   std::to_string(timed.size()) + ") != assignments.count (" +
                   std::to_string(assignments.size()) + "); chunkEmbeddings will be empty");
    return {};
  }
  std::vector<ChunkEmbedding> out;
  for (std::size_t i = 0; i < timed.size(); ++i) {
    ChunkEmbedding e;
    // An embedding left without a centroid belongs to no speaker: empty id.
    if (assignments[i] >= 0) {
      char id[16];
      std::snprintf(id, sizeof id, "S%d", assignments[i] + 1);
      e.speakerId = id;
    }
    e.chunkIndex = timed[i].chunkIndex;
    e.speakerIndex = timed[i].speakerIndex;
    e.startTimeSeconds = timed[i].startTime;
    e.endTimeSeconds = timed[i].endTime;
    e.embedding256 = timed[i].embedding256;
    e.rho128 = timed[i].rho128;
    out.push_back(std::move(e));
  }
  return out;
}

void OfflineDiarizerManager::exportEmbeddings(const std::vector<TimedEmbedding>& embeddings,
                                              const std::vector<int>& assignments,
                                              const std::string& path) const {
  nlohmann::ordered_json records = nlohmann::ordered_json::array();
  for (std::size_t i = 0; i < embeddings.size(); ++i) {
    const TimedEmbedding& e = embeddings[i];
    auto finite = [&](double v) {
      // JSON has no form for these; refuse rather than write null.
      if (!std::isfinite(v)) {
        throw OfflineDiarizationError::exportFailed("non-finite value in embedding " +
                                                    std::to_string(i));
      }
      return v;
    };
    nlohmann::ordered_json record = nlohmann::ordered_json::object();
    record["chunkIndex"] = e.chunkIndex;
    record["speakerIndex"] = e.speakerIndex;
    record["startFrame"] = e.startFrame;
    record["endFrame"] = e.endFrame;
    record["startTime"] = finite(e.startTime);
    record["endTime"] = finite(e.endTime);
    nlohmann::ordered_json embedding = nlohmann::ordered_json::array();
    for (float v : e.embedding256) embedding.push_back(static_cast<float>(finite(v)));
    record["embedding256"] = std::move(embedding);
    nlohmann::ordered_json rho = nlohmann::ordered_json::array();
    for (double v : e.rho128) rho.push_back(finite(v));
    record["rho128"] = std::move(rho);
    record["cluster"] = i < assignments.size() ? assignments[i] : -1;
    records.push_back(std::move(record));
  }
  const std::string bytes = records.dump();
  // A write failure reaches the caller as the file system reports it, not wrapped.
  const auto writeError = [&path](const char* what) {
    const int code = errno != 0 ? errno : EIO;
    return std::filesystem::filesystem_error(what, std::filesystem::path(path),
                                             std::error_code(code, std::generic_category()));
  };
  errno = 0;
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (!file) throw writeError("cannot open embeddings export for writing");
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  file.close();
  if (!file) throw writeError("cannot write embeddings export");
  logger_.info("Exported " + std::to_string(embeddings.size()) + " embeddings to " + path);
}

}  // namespace sonveil
