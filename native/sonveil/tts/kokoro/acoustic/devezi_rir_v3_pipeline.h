#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "platform/concurrency/cancellation.h"
#include "platform/coreml/ml_model.h"
#include "sonveil/tts/kokoro/acoustic/devezi_rir_v3_native_source.h"

namespace sonveil {

// The v3 acoustic back end: the text encoder and the decoder run at fixed bucket lengths, the
// harmonic source is computed on the CPU and a source generator makes the waveform. Inputs
// longer than every bucket fall back to the base models (and, for the decoder, to the noise,
// vocoder and tail models). Synthesis calls on one pipeline never overlap.
class DeveziRirV3Pipeline {
 public:
  struct Result {
    std::vector<float> samples;  // 600 per frame
    std::int64_t acousticFrames = 0;
    std::vector<std::int32_t> predictedDurations;
    std::map<std::string, double> timings;  // model key or "NativeSource" -> milliseconds
    bool usedFastVocoder = false;
  };

  static constexpr int samplesPerFrame = 600;
  static constexpr int maxFrames = 2000;

  // Loads "fast/native-source.json", discovers the buckets and opens every model, compiling
  // packages that have no compiled folder yet. The first failure ends it.
  DeveziRirV3Pipeline(const std::filesystem::path& baseDirectory, const std::filesystem::path& fastDirectory,
                      const std::filesystem::path& decoderDirectory);

  // 2...512 ids in 0...177, 256 finite style values (timbre, then prosody), a speed that is a
  // positive finite half-precision number; invalidInput otherwise, before the lock is taken.
  // Cancellation is checked before each model call.
  Result synthesize(std::span<const std::int32_t> inputIds, std::span<const float> style, float speed,
                    const platform::CancellationToken& cancel = {});

  // A new float16 array of the same rank-2 or rank-3 shape (first dimension 1) with the last
  // axis cut or zero-padded to `length`. invalidInput "Invalid resize shape" otherwise.
  static coreml::MLMultiArrayPtr resizeTime(const coreml::MLMultiArray& array, std::int64_t length);
  // The numbers N of the "<prefix>N.mlpackage" and "<prefix>N.mlmodelc" entries, ascending
  // and distinct.
  static std::vector<std::int64_t> discoverBuckets(const std::filesystem::path& folder, const std::string& prefix);

  const std::vector<std::int64_t>& albertBuckets() const { return albertBuckets_; }
  const std::vector<std::int64_t>& decoderBuckets() const { return decoderBuckets_; }
  // The loaded model of a key ("Albert", "Albert_64", "Decoder_200", "SourceGenerator" ...).
  std::shared_ptr<coreml::MLModel> model(const std::string& key) const;

 private:
  Result run(std::span<const std::int32_t> inputIds, std::span<const float> style, float speed,
             const platform::CancellationToken& cancel);

  std::map<std::string, std::shared_ptr<coreml::MLModel>> models_;
  std::vector<std::int64_t> albertBuckets_;
  std::vector<std::int64_t> decoderBuckets_;
  DeveziRirV3NativeSource source_;
  std::mutex lock_;
};

}  // namespace sonveil
