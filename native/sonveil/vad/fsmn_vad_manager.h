#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "sonveil/hub/download_progress.h"
#include "sonveil/vad/fsmn_vad_decision.h"
#include "sonveil/vad/fsmn_vad_models.h"

namespace sonveil {

// The FSMN voice activity detector: scores every 10 ms frame of a whole recording with a
// silence probability and turns the frames into speech segments. One call at a time.
class FsmnVadManager {
 public:
  explicit FsmnVadManager(FsmnVadModels models) : models_(std::move(models)) {}

  static std::shared_ptr<FsmnVadManager> load(const ProgressHandler& progressHandler = {});

  // Converts the file to 16 kHz mono first; conversion errors are passed on.
  std::vector<FsmnVadSegment> detect(const std::filesystem::path& audioURL);
  // 16 kHz mono samples.
  std::vector<FsmnVadSegment> detect(std::span<const float> audio);

  // Silence probability of every frame of one chunk (at most 3072 frames).
  std::vector<float> chunkSilence(std::span<const float> samples);
  // Silence probability of every frame of the recording, scored in overlapping chunks.
  std::vector<float> silenceProbabilities(std::span<const float> audio);

  // The scorer's padded length for T frames: 512, 1024, 2048 or 3072.
  static std::int64_t bucket(std::int64_t frames);

 private:
  std::vector<float> chunkSilenceLocked(std::span<const float> samples);
  std::vector<float> silenceProbabilitiesLocked(std::span<const float> audio);

  std::mutex mutex_;
  FsmnVadModels models_;
};

}  // namespace sonveil
