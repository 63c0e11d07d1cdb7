#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/concurrency/cancellation.h"
#include "platform/coreml/ml_multi_array.h"
#include "sonveil/asr/multilingual/multilingual_frame_arrays.h"
#include "sonveil/asr/multilingual/multilingual_internal.h"
#include "sonveil/asr/multilingual/multilingual_model_set.h"
#include "sonveil/asr/multilingual/multilingual_stream_state.h"
#include "sonveil/asr/multilingual/nemotron_vocabulary_bias.h"

namespace sonveil {

// Greedy RNN-T decoding of one chunk's encoder frames on the models a set offers, from a
// prediction-network state it hands back changed. Per frame, the first path that applies runs
// until it predicts blank or ten tokens came out of the frame: B3+B1 (decoder_joint_noencproj on
// the projected frame), B2 (decoder_joint_argmax), B1 (decoder_joint) or the bare decoder and
// joint. The speculative path scores K frames at once with the batched joint and decodes per
// frame only where a window holds a non-blank. With a vocabulary bias, every logits-producing
// step may pick a boosted term token over the plain argmax.
class MultilingualGreedyDecoder {
 public:
  // What one decode reads and the engine's state it writes (buffers, bias, counters).
  struct Context {
    const MultilingualModelSet& models;
    MultilingualStepBuffers& buffers;
    NemotronVocabularyBias* bias;  // null without custom vocabulary
    const multilingual::Observer& observer;
    int64_t blank;
    MultilingualStatistics& stats;
  };
  // One emitted token and the frame of the chunk it came out of.
  struct Emission {
    int64_t token = 0;
    int64_t frame = 0;
  };

  static constexpr int64_t projectionWidth = MultilingualFrameArrays::projectionWidth;
  static constexpr int kMaxSymbolsPerFrame = 10;

  MultilingualGreedyDecoder(Context context, MultilingualDecoderState state);

  // Every frame of `encoded` [1, D, T], per frame.
  void decodeFrames(const coreml::MLMultiArray& encoded, const coreml::MLMultiArrayPtr& encoderProj,
                    const platform::CancellationToken& cancel);
  // The first `frames` frames in windows of K scored by the batched joint; a window's first
  // non-blank frame is then drained per frame. Without frames only the projection is checked.
  void decodeSpeculative(const coreml::MLMultiArray& encoded, const coreml::MLMultiArrayPtr& encoderProj,
                         int64_t frames, const platform::CancellationToken& cancel);

  const MultilingualDecoderState& state() const { return state_; }
  const std::vector<Emission>& emissions() const { return emissions_; }

  // The trace line of a decode step the bias changed (without the line feed).
  static std::string biasFlipLine(const std::string& plainPiece, float plainLogit, const std::string& pickedPiece,
                                  float pickedLogit);

 private:
  // Messages of the per-frame steps; the drain of the speculative path names its own.
  struct StepMessages {
    const char* b3;
    const char* b2;
    const char* b1;
    const char* decoder;
    const char* joint;
    bool reusableBareOptions;
  };
  struct SymbolStep {
    int64_t token = 0;
    coreml::MLMultiArrayPtr h;
    coreml::MLMultiArrayPtr c;
  };
  static const StepMessages perFrameMessages;
  static const StepMessages drainMessages;

  std::shared_ptr<coreml::MLDictionaryFeatureProvider> predict(const std::string& name, const MultilingualModel& model,
                                                               std::map<std::string, coreml::MLFeatureValue> inputs,
                                                               bool reusableOptions,
                                                               const platform::CancellationToken& cancel) const;
  coreml::MLMultiArrayPtr encoderStepOf(const coreml::MLMultiArray& encoded, int64_t frame);
  coreml::MLMultiArrayPtr projectionStepOf(const coreml::MLMultiArrayPtr& encoderProj, int64_t frame);
  // One prediction of the first decode path that applies.
  SymbolStep runSymbolStep(const coreml::MLMultiArrayPtr& encoderStep, const coreml::MLMultiArrayPtr& projStep,
                           bool freshTokenArrays, const StepMessages& messages,
                           const platform::CancellationToken& cancel);
  // Up to `limit` further tokens of one frame, until a blank.
  void drainFrame(int64_t frame, const coreml::MLMultiArrayPtr& encoderStep, const coreml::MLMultiArrayPtr& projStep,
                  int limit, bool freshTokenArrays, const StepMessages& messages,
                  const platform::CancellationToken& cancel);
  // The speculative window's prediction-network run: its output slice and new state.
  SymbolStep speculativeDecoderStep(coreml::MLMultiArrayPtr& slice, const platform::CancellationToken& cancel);
  // Copies frames [t, t + w) of the projection into the window input, zeros after them.
  void fillProjectionWindow(const coreml::MLMultiArray& encoderProj, int64_t t, int64_t w);
  void emit(int64_t token, int64_t frame, coreml::MLMultiArrayPtr h, coreml::MLMultiArrayPtr c);

  // The bias rule: whether a logits-producing path is preferred over the fused argmax.
  bool biasPrefersLogits() const;
  // The argmax of a logits-producing step, or a boosted vocabulary candidate that beats it.
  int64_t selectToken(const coreml::MLMultiArray& logits);
  // The best token of row `row` of the batched joint's [1, K, 1, V] logits, bias included.
  int64_t windowRowChoice(const coreml::MLMultiArray& logits, int64_t row);
  // The bias rule on one row of `classes` scores, given its plain argmax.
  int64_t biasedChoice(int64_t plain, int64_t classes, const std::function<float(int64_t)>& logitAt);
  void traceBiasFlip(int64_t plain, int64_t picked, float plainLogit, float pickedLogit) const;

  Context context_;
  MultilingualDecoderState state_;
  std::vector<Emission> emissions_;
};

}  // namespace sonveil
