#include "sonveil/diarization/offline/plda_transform.h"

#include <cblas.h>

#include <cmath>
#include <cstring>

#include "sonveil/diarization/offline/offline_diarization_error.h"

namespace sonveil {

PLDATransform::PLDATransform(std::shared_ptr<coreml::MLModel> model, std::vector<double> psi)
    : pldaRhoModel_(std::move(model)),
      phiParameters_(std::move(psi)),
      memoryOptimizer_(std::make_shared<ANEMemoryOptimizer>()),
      logger_("OfflinePLDA") {}

void PLDATransform::performWarmup() const {
  auto input = memoryOptimizer_->getPooledBuffer(
      "offline_plda_warmup_embedding_" + std::to_string(embeddingDimension), {1, embeddingDimension},
      coreml::DataType::Float32);
  std::memset(input->dataPointer(), 0, sizeof(float) * static_cast<size_t>(input->storageCapacity()));
  pldaRhoModel_->prediction(coreml::MLDictionaryFeatureProvider({{"embedding", input}}));
}

std::vector<std::vector<double>> PLDATransform::transform(
    const std::vector<std::vector<float>>& embeddings,
    const platform::CancellationToken* cancellation) const {
  if (embeddings.empty()) return {};
  for (const auto& row : embeddings) {
    if (static_cast<int64_t>(row.size()) != embeddingDimension) {
      throw OfflineDiarizationError::invalidConfiguration(
          "Expected " + std::to_string(embeddingDimension) + "-dim embeddings, got " +
          std::to_string(row.size()));
    }
  }
  std::vector<std::vector<double>> result;
  result.reserve(embeddings.size());
  try {
    performWarmup();
  } catch (const std::exception& e) {
    logger_.debug("PLDA warmup skipped due to error: " + platform::describe(e));
  }
  const int64_t count = static_cast<int64_t>(embeddings.size());
  std::vector<const std::vector<float>*> rows;
  for (const auto& row : embeddings) rows.push_back(&row);
  for (int64_t start = 0; start < count; start += maxBatchSize) {
    if (cancellation) cancellation->checkCancelled();
    const int64_t end = std::min(count, start + maxBatchSize);
    auto batch = transformBatch(rows.data() + start, end - start);
    for (auto& row : batch) result.push_back(std::move(row));
  }
  return result;
}

std::vector<double> PLDATransform::transform(const std::vector<float>& embedding,
                                             const platform::CancellationToken* cancellation) const {
  if (static_cast<int64_t>(embedding.size()) != embeddingDimension) {
    throw OfflineDiarizationError::invalidConfiguration(
        "Expected " + std::to_string(embeddingDimension) + "-dim embedding, got " +
        std::to_string(embedding.size()));
  }
  auto rows = transform(std::vector<std::vector<float>>{embedding}, cancellation);
  return rows.empty() ? std::vector<double>{} : std::move(rows.front());
}

std::vector<std::vector<double>> PLDATransform::transformBatch(
    const std::vector<float>* const* rows, int64_t count) const {
  if (count == 0) return {};
  if (count > maxBatchSize) {
    throw OfflineDiarizationError::invalidBatchSize("PldaRho batch size must be <= " +
                                                    std::to_string(maxBatchSize) + ", got " +
                                                    std::to_string(count));
  }
  // A new aligned array per batch; rows go at the array's row stride.
  auto input = memoryOptimizer_->createAlignedArray({count, embeddingDimension}, coreml::DataType::Float32);
  float* data = input->data<float>();
  const int64_t rowStride = input->strides()[0];
  for (int64_t i = 0; i < count; ++i) {
    std::memcpy(data + i * rowStride, rows[i]->data(),
                sizeof(float) * embeddingDimension);
  }
  auto result =
      pldaRhoModel_->prediction(coreml::MLDictionaryFeatureProvider({{"embedding", input}}));
  auto value = result->featureValue("rho");
  coreml::MLMultiArrayPtr rho = value ? value->multiArrayValue() : nullptr;
  // The output must hold count × 128 values; anything shorter would be read past its end.
  if (!rho || rho->count() < count * rhoDimension) {
    throw OfflineDiarizationError::processingFailed("PldaRho model did not produce rho output");
  }
  const std::vector<float> values = rho->toFloatVector();
  std::vector<std::vector<double>> out(static_cast<size_t>(count));
  for (int64_t i = 0; i < count; ++i) {
    out[i].assign(values.begin() + i * rhoDimension, values.begin() + (i + 1) * rhoDimension);
  }
  return out;
}

double PLDATransform::score(const std::vector<double>& a, const std::vector<double>& b) {
  if (static_cast<int64_t>(a.size()) != rhoDimension || b.size() != a.size()) return 0;
  const int n = static_cast<int>(a.size());
  const double dot = cblas_ddot(n, a.data(), 1, b.data(), 1);
  const double na = std::sqrt(cblas_ddot(n, a.data(), 1, a.data(), 1));
  const double nb = std::sqrt(cblas_ddot(n, b.data(), 1, b.data(), 1));
  const double denominator = na * nb;
  if (!(denominator > 0)) return 0;
  return dot / denominator;
}

}  // namespace sonveil
