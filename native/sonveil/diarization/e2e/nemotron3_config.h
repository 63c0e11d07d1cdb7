#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sonveil {

// Geometry and thresholds of the Nemotron 3 streaming diarizer. Sizes are encoder frames
// (subsamplingFactor mel frames, 80 ms); output frames are 10 ms (upsampleFactor per encoder
// frame). The static constants describe the model; a configuration fits only the model file it
// names.
struct Nemotron3Config {
  static constexpr std::int64_t numSpeakers = 8;
  static constexpr std::int64_t preEncoderDims = 512;
  static constexpr std::int64_t subsamplingFactor = 8;
  static constexpr std::int64_t melFeatures = 128;
  static constexpr std::int64_t sampleRate = 16000;
  static constexpr std::int64_t upsampleFactor = 8;
  static constexpr std::int64_t maxIndex = 99999;

  std::int64_t chunkLen;
  std::int64_t chunkLeftContext;
  std::int64_t chunkRightContext;
  std::int64_t fifoLen;
  std::int64_t spkcacheLen;
  std::int64_t spkcacheUpdatePeriod;
  float silenceThreshold = 0.2f;  // kept in the record; nothing reads it
  float predScoreThreshold = 0.25f;
  float scoresBoostLatest = 0.05f;
  float strongBoostRate = 0.75f;
  float weakBoostRate = 1.5f;
  float minPosScoresRate = 0.5f;
  std::int64_t spkcacheSilFramesPerSpk = 1;
  bool debugMode = false;  // kept in the record; nothing reads it
  std::string modelFileName;
  bool splitGraph = false;

  // Stores the eight values unchecked; every other field gets its default.
  Nemotron3Config(std::int64_t chunkLen, std::int64_t chunkLeftContext, std::int64_t chunkRightContext,
                  std::int64_t fifoLen, std::int64_t spkcacheLen, std::int64_t spkcacheUpdatePeriod,
                  std::string modelFileName, bool splitGraph = false);

  static const Nemotron3Config& offline();
  static const Nemotron3Config& low();
  static const Nemotron3Config& veryLow();
  static const Nemotron3Config& ultraLow();
  static const Nemotron3Config& fast();
  static const Nemotron3Config& efficient();
  static const Nemotron3Config& fast24();
  static const Nemotron3Config& fast32();
  static const Nemotron3Config& fast128();
  // By exact name ("low", "fast32-split", ...); a "-int8" suffix selects the int8 model file.
  static std::optional<Nemotron3Config> preset(std::string_view name);

  std::int64_t chunkEncFrames() const { return chunkLen + chunkLeftContext + chunkRightContext; }
  std::int64_t chunkMelFrames() const { return chunkEncFrames() * subsamplingFactor; }
  std::int64_t packedFrames() const { return fifoLen + spkcacheLen + chunkEncFrames(); }
  std::string hubSubdirectory() const { return splitGraph ? "split" : "monolithic/v2"; }
  static constexpr float outputFrameSeconds() { return 0.01f; }
  double chunkSeconds() const { return static_cast<double>(chunkLen * subsamplingFactor) * 0.01; }
  double latencySeconds() const {
    return static_cast<double>((chunkLen + chunkRightContext) * subsamplingFactor) * 0.01;
  }
  // Frames per speaker in a compressed cache, and the counts derived from it.
  std::int64_t spkcacheShare() const { return spkcacheLen / numSpeakers - spkcacheSilFramesPerSpk; }

  // Throws Nemotron3Error::invalidState for sizes the pipeline cannot run: a non-positive chunk,
  // FIFO, cache or update size, a negative context, a cache smaller than
  // numSpeakers * (spkcacheSilFramesPerSpk + 1), lengths beyond 32 bits, or boost rates whose
  // counts are not finite.
  void validate() const;

  bool operator==(const Nemotron3Config&) const = default;
};

}  // namespace sonveil
