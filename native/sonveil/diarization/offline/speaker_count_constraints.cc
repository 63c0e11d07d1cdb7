#include "sonveil/diarization/offline/speaker_count_constraints.h"

#include <algorithm>
#include <string>

#include "sonveil/diarization/offline/kmeans_clustering.h"
#include "sonveil/diarization/offline/vbx_clustering.h"
#include "sonveil/runtime/app_logger.h"

namespace sonveil {

namespace {

const AppLogger& constraintsLogger() {
  static const AppLogger logger("SpeakerCountConstraints");
  return logger;
}

}  // namespace

SpeakerCountConstraints SpeakerCountConstraints::resolve(int n, std::optional<int> numSpeakers,
                                                         std::optional<int> minSpeakers,
                                                         std::optional<int> maxSpeakers) {
  int max = numSpeakers ? *numSpeakers : maxSpeakers ? *maxSpeakers : n;
  max = std::max(std::min(max, n), 1);
  int min = numSpeakers ? *numSpeakers : minSpeakers ? *minSpeakers : 1;
  min = std::max(std::min(min, n), 1);
  if (max < min) {
    constraintsLogger().warning("minSpeakers (" + std::to_string(min) + ") > maxSpeakers (" +
                                std::to_string(max) + "); clamping minSpeakers to " +
                                std::to_string(max));
    min = max;
  }
  SpeakerCountConstraints result;
  result.minSpeakers = min;
  result.maxSpeakers = max;
  if (min == max) result.numSpeakers = min;
  constraintsLogger().debug(
      "Resolved constraints: numSpeakers=" +
      (result.numSpeakers ? std::to_string(*result.numSpeakers) : std::string("nil")) +
      ", min=" + std::to_string(min) + ", max=" + std::to_string(max));
  return result;
}

const AppLogger& VBxClustering::constraintLogger() {
  static const AppLogger logger("OfflineVBx");
  return logger;
}

VBxOutput VBxClustering::applyConstraints(
    const VBxOutput& output, const std::vector<std::vector<double>>& trainingEmbeddings,
    const std::optional<SpeakerCountConstraints>& constraints) {
  if (!constraints) return output;
  const int assigned = output.assignedClusterCount();
  const int active = output.activeClusterCount();
  const int count = (assigned < constraints->minSpeakers || assigned > constraints->maxSpeakers)
                        ? assigned
                        : active;
  int target;
  if (count < constraints->minSpeakers) {
    target = constraints->minSpeakers;
  } else if (count > constraints->maxSpeakers) {
    target = constraints->maxSpeakers;
  } else {
    return output;
  }
  constraintLogger().info("Speaker count " + std::to_string(count) + " outside bounds [" +
                          std::to_string(constraints->minSpeakers) + ", " +
                          std::to_string(constraints->maxSpeakers) + "]; re-clustering to " +
                          std::to_string(target));
  auto [clusters, centroids] =
      KMeansClustering::clusterWithCentroidsNInit(trainingEmbeddings, target, 100, 10, 0);
  VBxOutput adjusted;
  adjusted.gamma = output.gamma;
  adjusted.pi = output.pi;
  adjusted.elbos = output.elbos;
  adjusted.hardClusters = {std::move(clusters)};
  adjusted.centroids = std::move(centroids);
  adjusted.numClusters = target;
  adjusted.wasAdjusted = true;
  adjusted.originalClusterCount = count;
  return adjusted;
}

}  // namespace sonveil
