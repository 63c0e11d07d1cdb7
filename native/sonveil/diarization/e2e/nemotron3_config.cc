#include "sonveil/diarization/e2e/nemotron3_config.h"

#include <cmath>
#include <limits>

#include "sonveil/diarization/e2e/nemotron3_types.h"

namespace sonveil {

Nemotron3Config::Nemotron3Config(std::int64_t chunkLen, std::int64_t chunkLeftContext, std::int64_t chunkRightContext,
                                 std::int64_t fifoLen, std::int64_t spkcacheLen, std::int64_t spkcacheUpdatePeriod,
                                 std::string modelFileName, bool splitGraph)
    : chunkLen(chunkLen),
      chunkLeftContext(chunkLeftContext),
      chunkRightContext(chunkRightContext),
      fifoLen(fifoLen),
      spkcacheLen(spkcacheLen),
      spkcacheUpdatePeriod(spkcacheUpdatePeriod),
      modelFileName(std::move(modelFileName)),
      splitGraph(splitGraph) {}

const Nemotron3Config& Nemotron3Config::offline() {
  static const Nemotron3Config c(340, 0, 40, 40, 264, 300, "Nemotron3Diarizer_offline.mlmodelc");
  return c;
}
const Nemotron3Config& Nemotron3Config::low() {
  static const Nemotron3Config c(9, 0, 4, 264, 264, 222, "Nemotron3Diarizer_low.mlmodelc");
  return c;
}
const Nemotron3Config& Nemotron3Config::veryLow() {
  static const Nemotron3Config c(6, 0, 2, 264, 264, 222, "Nemotron3Diarizer_verylow.mlmodelc");
  return c;
}
const Nemotron3Config& Nemotron3Config::ultraLow() {
  static const Nemotron3Config c(3, 0, 1, 264, 264, 222, "Nemotron3Diarizer_ultra.mlmodelc");
  return c;
}
const Nemotron3Config& Nemotron3Config::fast() {
  static const Nemotron3Config c(9, 0, 4, 40, 264, 40, "Nemotron3Diarizer_fast.mlmodelc");
  return c;
}
const Nemotron3Config& Nemotron3Config::efficient() {
  static const Nemotron3Config c(48, 0, 4, 264, 264, 222, "Nemotron3Diarizer_efficient.mlmodelc");
  return c;
}
const Nemotron3Config& Nemotron3Config::fast24() {
  static const Nemotron3Config c(24, 0, 4, 40, 264, 40, "Nemotron3Diarizer_fast24.mlmodelc");
  return c;
}
const Nemotron3Config& Nemotron3Config::fast32() {
  static const Nemotron3Config c(32, 0, 4, 40, 264, 40, "Nemotron3Diarizer_fast32.mlmodelc");
  return c;
}
const Nemotron3Config& Nemotron3Config::fast128() {
  static const Nemotron3Config c(128, 0, 4, 40, 264, 40, "Nemotron3Diarizer_fast128.mlmodelc");
  return c;
}

std::optional<Nemotron3Config> Nemotron3Config::preset(std::string_view name) {
  constexpr std::string_view suffix = "-int8";
  if (name.size() >= suffix.size() && name.substr(name.size() - suffix.size()) == suffix) {
    if (auto base = preset(name.substr(0, name.size() - suffix.size()))) {
      std::string& file = base->modelFileName;
      const std::string from = ".mlmodelc";
      const std::string to = "_int8.mlmodelc";
      for (std::size_t at = file.find(from); at != std::string::npos; at = file.find(from, at + to.size())) {
        file.replace(at, from.size(), to);
      }
      return base;
    }
  }
  if (name == "offline") return offline();
  if (name == "low") return low();
  if (name == "verylow") return veryLow();
  if (name == "ultra") return ultraLow();
  if (name == "fast") return fast();
  if (name == "fast24") return fast24();
  if (name == "fast32") return fast32();
  if (name == "fast128") return fast128();
  if (name == "efficient") return efficient();
  struct Split {
    std::string_view name;
    std::int64_t chunkLen;
    const char* file;
  };
  static constexpr Split splits[] = {
      {"fast32-split", 32, "Nemotron3Diarizer_s32_split.mlmodelc"},
      {"fast32-split-w8a8", 32, "Nemotron3Diarizer_s32_split_w8a8.mlmodelc"},
      {"c128-split", 128, "Nemotron3Diarizer_c128_split.mlmodelc"},
      {"c128-split-w8a8", 128, "Nemotron3Diarizer_c128_split_w8a8.mlmodelc"},
      {"c192-split", 192, "Nemotron3Diarizer_c192_split.mlmodelc"},
      {"c256-split", 256, "Nemotron3Diarizer_c256_split.mlmodelc"},
  };
  for (const Split& split : splits) {
    if (name == split.name) return Nemotron3Config(split.chunkLen, 0, 4, 40, 264, 40, split.file, true);
  }
  return std::nullopt;
}

void Nemotron3Config::validate() const {
  auto refuse = [](const std::string& what) { throw Nemotron3Error::invalidState(what); };
  if (chunkLen <= 0 || fifoLen <= 0 || spkcacheLen <= 0 || spkcacheUpdatePeriod <= 0) {
    refuse("chunkLen, fifoLen, spkcacheLen and spkcacheUpdatePeriod must be positive");
  }
  if (chunkLeftContext < 0 || chunkRightContext < 0 || spkcacheSilFramesPerSpk < 0) {
    refuse("context lengths and spkcacheSilFramesPerSpk must not be negative");
  }
  constexpr std::int64_t limit = std::numeric_limits<std::int32_t>::max();
  // Every length handed to the model is a 32-bit value; the largest is the window in mel frames.
  if (chunkLen > limit || chunkLeftContext > limit || chunkRightContext > limit || fifoLen > limit ||
      spkcacheLen > limit || chunkEncFrames() > limit / (subsamplingFactor * upsampleFactor) ||
      packedFrames() > limit / upsampleFactor) {
    refuse("lengths must fit 32-bit integers");
  }
  if (spkcacheLen < numSpeakers * (spkcacheSilFramesPerSpk + 1)) {
    refuse("spkcacheLen " + std::to_string(spkcacheLen) + " is below numSpeakers x (spkcacheSilFramesPerSpk + 1) = " +
           std::to_string(numSpeakers * (spkcacheSilFramesPerSpk + 1)));
  }
  const float share = static_cast<float>(spkcacheShare());
  for (float rate : {strongBoostRate, weakBoostRate, minPosScoresRate}) {
    const float count = share * rate;
    if (!std::isfinite(count) || std::fabs(count) > 1e15f) refuse("boost rates must give finite frame counts");
  }
}

}  // namespace sonveil
