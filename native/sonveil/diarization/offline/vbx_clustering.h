#pragma once

#include <optional>
#include <vector>

#include "sonveil/diarization/offline/speaker_count_constraints.h"
#include "sonveil/runtime/app_logger.h"

namespace sonveil {

struct VBxOutput {
  static constexpr double activeClusterEpsilon = 1e-7;

  std::vector<std::vector<double>> gamma;       // N rows of S responsibilities
  std::vector<double> pi;                       // S speaker weights
  std::vector<std::vector<int>> hardClusters;   // one list with one label per row
  std::vector<std::vector<double>> centroids;   // only after a count correction
  int numClusters = 0;
  std::vector<double> elbos;
  bool wasAdjusted = false;
  std::optional<int> originalClusterCount;

  int activeClusterCount() const;
  int assignedClusterCount() const;
};

// The settings VBx reads (warm start and iteration limits).
struct VBxParameters {
  double warmStartFa = 0.07;
  double warmStartFb = 0.8;
  int maxIterations = 20;
  double convergenceTolerance = 0.0001;
};

// Variational-Bayes speaker clustering of PLDA features, warm-started from hard labels.
class VBxClustering {
 public:
  VBxClustering(VBxParameters parameters, std::vector<double> psi)
      : VBxClustering(parameters, std::move(psi), AppLogger("OfflineVBx")) {}
  VBxClustering(VBxParameters parameters, std::vector<double> psi, AppLogger logger)
      : parameters_(parameters), psi_(std::move(psi)), logger_(std::move(logger)) {}

  // Never throws.
  VBxOutput refine(const std::vector<std::vector<double>>& rhoFeatures,
                   const std::vector<int>& initialClusters) const;

  // Re-clusters with k-means when the found speaker count lies outside the bounds.
  static VBxOutput applyConstraints(const VBxOutput& output,
                                    const std::vector<std::vector<double>>& trainingEmbeddings,
                                    const std::optional<SpeakerCountConstraints>& constraints);
  static const AppLogger& constraintLogger();

  struct RunResult {
    std::vector<double> gamma;  // N x S row-major
    std::vector<double> pi;
    std::vector<double> elbos;
  };
  // The iteration itself; throws ASRError.processingFailed when a size exceeds 32 bits.
  static RunResult runVBx(const std::vector<double>& features, std::size_t frameCount,
                          std::size_t dimension, const std::vector<double>& phi,
                          const std::vector<double>& initialGamma, std::size_t speakerCount,
                          int maxIterations, double epsilon, double Fa, double Fb,
                          double initSmoothing);

 private:
  VBxParameters parameters_;
  std::vector<double> psi_;
  AppLogger logger_;
};

}  // namespace sonveil
