#pragma once

#include <memory>
#include <vector>

#include "platform/concurrency/cancellation.h"
#include "platform/coreml/ml_model.h"
#include "sonveil/runtime/ane_memory_optimizer.h"
#include "sonveil/runtime/app_logger.h"

namespace sonveil {

// Projects 256-value speaker embeddings to 128-value PLDA features ("rho") with the PldaRho
// model, 32 rows per call, and keeps the PLDA psi vector. Copies share the model and the
// buffer pool.
class PLDATransform {
 public:
  static constexpr int64_t embeddingDimension = 256;
  static constexpr int64_t rhoDimension = 128;
  static constexpr int64_t maxBatchSize = 32;

  PLDATransform(std::shared_ptr<coreml::MLModel> pldaRhoModel, std::vector<double> psi);

  const std::vector<double>& phiParameters() const { return phiParameters_; }
  // Holds the warm-up input under "offline_plda_warmup_embedding_256".
  ANEMemoryOptimizer& memoryOptimizer() const { return *memoryOptimizer_; }

  // One rho row per input row, same order. Throws invalidConfiguration for a row that is not
  // 256 long, the model's errors, processingFailed when "rho" is missing, and
  // platform::CancellationError.
  std::vector<std::vector<double>> transform(
      const std::vector<std::vector<float>>& embeddings,
      const platform::CancellationToken* cancellation = nullptr) const;
  std::vector<double> transform(const std::vector<float>& embedding,
                                const platform::CancellationToken* cancellation = nullptr) const;

  // Cosine similarity of two rho vectors; 0 unless both have 128 values and non-zero norms.
  static double score(const std::vector<double>& a, const std::vector<double>& b);

 private:
  void performWarmup() const;
  std::vector<std::vector<double>> transformBatch(const std::vector<float>* const* rows,
                                                  int64_t count) const;

  std::shared_ptr<coreml::MLModel> pldaRhoModel_;
  std::vector<double> phiParameters_;
  std::shared_ptr<ANEMemoryOptimizer> memoryOptimizer_;
  AppLogger logger_;
};

}  // namespace sonveil
