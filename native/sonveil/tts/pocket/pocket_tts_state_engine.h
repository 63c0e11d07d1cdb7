#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/coreml/ml_state.h"
#include "sonveil/runtime/engine_error.h"
#include "sonveil/tts/pocket/pocket_tts_frames.h"
#include "sonveil/tts/pocket/pocket_tts_model_store.h"

namespace sonveil {

enum class PocketTtsStateErrorCase { stateBufferMismatch, unsupportedStateLayout, missingOutput };

// Runs the stateful "pocket_state" model: its "prefill" and "generate" functions share one
// model state holding a key buffer and a value buffer per layer (k_cache<i>, v_cache<i>: 512
// positions of 1024 half floats). The engine tracks the write position and moves voices in
// and out of the state as half-float snapshots. Operations are serialized.
class PocketTtsStateEngine {
 public:
  static constexpr int64_t kBufferValues = 512 * 1024;

  struct Fp16Snapshot {
    std::vector<std::vector<uint16_t>> kBuffers;  // per layer, half-float bit patterns
    std::vector<std::vector<uint16_t>> vBuffers;
    float position = 0;
  };

  class StateError : public EngineErrorOf<StateError, PocketTtsStateErrorCase> {
   public:
    static StateError stateBufferMismatch(const std::string& name, int64_t expected, int64_t actual);
    static StateError unsupportedStateLayout(const std::string& name);
    static StateError missingOutput(const std::string& name);
    const std::string& name() const { return subject(); }
    int64_t expected() const { return expected_; }
    int64_t actual() const { return actual_; }

   private:
    using EngineErrorOf::EngineErrorOf;
    // The description is the full form.
    static StateError described(Case c, Kind kind, const std::string& name, const std::string& text) {
      return StateError(c, kind, text, text, name);
    }
    int64_t expected_ = 0, actual_ = 0;
  };

  // The state is made from the "generate" model; `state` replaces it (tests).
  PocketTtsStateEngine(PocketTtsStateModels models, int layers, std::shared_ptr<coreml::MLState> state = nullptr);

  float position() const;
  void setPosition(float position);
  int layers() const { return layers_; }

  void reset(const Fp16Snapshot& snapshot);
  void resetToZero();
  Fp16Snapshot captureSnapshot();
  // `tokenCount` tokens of 1024 values at the current position, 256 per prediction.
  void prefill(const std::vector<float>& flatConditioning, int tokenCount);
  // One frame: the next latent and the end-of-speech logit.
  std::pair<PocketTtsSynthesizer::Latent, float> generateFrame(const float* sequence, size_t sequenceCount,
                                                                const float* noise, size_t noiseCount);

  // A voice file's single-precision cache as half-float buffers.
  static Fp16Snapshot fp16Snapshot(const PocketTtsVoiceCacheSnapshot& snapshot, int layers);

 private:
  // Layout helpers.
  static bool isContiguous(const std::vector<int64_t>& shape, const std::vector<int64_t>& strides);
  // Visits a four-dimensional array in row-major order: visitor(storage offset, logical index).
  template <typename Visitor>
  static void stridedVisit(const std::vector<int64_t>& shape, const std::vector<int64_t>& strides, Visitor&& visit) {
    int64_t n = 0;
    for (int64_t a = 0; a < shape[0]; ++a)
      for (int64_t b = 0; b < shape[1]; ++b)
        for (int64_t c = 0; c < shape[2]; ++c)
          for (int64_t d = 0; d < shape[3]; ++d) visit(a * strides[0] + b * strides[1] + c * strides[2] + d * strides[3], n++);
  }

  void writeStateBuffer(const std::vector<uint16_t>& values, const std::string& name);
  std::vector<uint16_t> readStateBuffer(const std::string& name);
  static void validateBuffer(const coreml::MLMultiArray& array, const std::string& name, int64_t expectedCount);
  void checkSnapshotLayers(const Fp16Snapshot& snapshot) const;

  PocketTtsStateModels models_;
  std::shared_ptr<coreml::MLState> state_;
  int layers_;
  float position_ = 0;
  mutable std::recursive_mutex mutex_;
};

}  // namespace sonveil
