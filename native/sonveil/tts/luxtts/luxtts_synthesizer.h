#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/concurrency/cancellation.h"
#include "platform/coreml/ml_model.h"
#include "sonveil/runtime/app_logger.h"

namespace sonveil {

class LuxTtsModelStore;

// Mono speech, clipped to [-1, 1], with the frame counts of the pass that made it.
struct LuxTtsSynthesisResult {
  std::vector<float> samples;
  int64_t sampleRate = 48000;
  int64_t promptFrames = 0;
  int64_t generatedFrames = 0;
  int64_t featuresLength = 0;  // promptFrames + generatedFrames
  int64_t redraws = 0;         // filled by the manager
  int64_t residualPauses = 0;  // filled by the manager
  bool operator==(const LuxTtsSynthesisResult&) const = default;
};

// One pass of LuxTTS voice cloning: the prompt's frames per token set the length of the new
// speech, its log-mel frames open the canvas, four guided flow-matching steps from seeded noise
// fill the rest, and the vocoder of the smallest fitting size speaks it at 48 kHz. Holds no state
// between calls; several passes may run at once on one store.
class LuxTtsSynthesizer {
 public:
  explicit LuxTtsSynthesizer(std::shared_ptr<LuxTtsModelStore> store);

  // promptAudio24k: the prompt clip, mono at 24 kHz; only its first 5 s are used. Fails with
  // LuxTtsError; cancellation passes through as the platform's error.
  LuxTtsSynthesisResult synthesize(const std::vector<int64_t>& promptTokenIds, const std::vector<int64_t>& textTokenIds,
                                   const std::vector<float>& promptAudio24k, float speed, uint64_t seed,
                                   const platform::CancellationToken& cancel = {}) const;

  // Copies rowCount rows of rowLength values of a float32 output with at least two axes and a
  // contiguous last axis (leading axes at their first position) into `into`, which must hold
  // rowCount * rowLength values. Any other layout fails with inferenceFailed at `stage`.
  static void copyRows(const coreml::MLMultiArray& from, float* into, int64_t rowCount, int64_t rowLength,
                       const std::string& stage);

 private:
  using Inputs = std::map<std::string, coreml::MLMultiArrayPtr>;

  static coreml::MLMultiArrayPtr makeArray(const coreml::MLMultiArray::Shape& shape, coreml::DataType type);
  // The named output of one prediction; `missing` is the failure text when it is absent.
  coreml::MLMultiArrayPtr predict(const std::string& stage, const coreml::MLModel& model, const Inputs& inputs,
                                  const std::string& output, const std::string& missing,
                                  const platform::CancellationToken& cancel) const;
  std::vector<float> encodeText(const std::vector<int64_t>& ids, const platform::CancellationToken& cancel) const;
  static Inputs decoderConditions(const std::vector<float>& embeds, const std::vector<std::vector<float>>& mel,
                                  int64_t count, int64_t length);
  std::vector<float> solveFeatures(const std::vector<float>& embeds, const std::vector<std::vector<float>>& mel,
                                   int64_t count, int64_t length, uint64_t seed,
                                   const platform::CancellationToken& cancel) const;
  std::vector<float> vocode(const std::vector<float>& x, int64_t promptFrames, int64_t generated, int64_t bucket,
                            const platform::CancellationToken& cancel) const;

  AppLogger logger_{"LuxTtsSynthesizer"};
  std::shared_ptr<LuxTtsModelStore> store_;
};

}  // namespace sonveil
