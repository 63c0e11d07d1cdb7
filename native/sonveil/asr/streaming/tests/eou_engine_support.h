#pragma once

#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "sonveil/asr/streaming/streaming_eou_asr_manager.h"
#include "sonveil/asr/streaming/testing/eou_test_models.h"
#include "test_support.h"

namespace sonveil::testing {

// An engine loaded from a model folder written for the script.
struct LoadedEngine {
  LoadedEngine(StreamingChunkSize chunkSize, const EncoderScript& script, int debounceMs = 1280,
               bool debugFeatures = false, bool fused = false) {
    writeEouModelFolder(dir.path(), chunkSize, script, fused);
    engine = std::make_shared<StreamingEouAsrManager>(coreml::MLModelConfiguration{}, chunkSize, debounceMs,
                                                      debugFeatures);
    engine->loadModels(dir.path());
  }
  TempDir dir;
  std::shared_ptr<StreamingEouAsrManager> engine;
};

// A script of `count` windows of blank frames, with the given windows replaced.
inline EncoderScript scriptOf(StreamingChunkSize chunkSize, int count,
                              const std::vector<std::pair<int, std::vector<ScriptFrame>>>& windows) {
  const int frames = chunkSize.validOutputLen() + 1;
  EncoderScript script;
  script.windows.assign(static_cast<std::size_t>(count), scriptWindow({}, frames));
  for (const auto& [index, window] : windows) script.windows[static_cast<std::size_t>(index)] = scriptWindow(window, frames);
  return script;
}

// The mel the engine computes for one window.
inline std::vector<float> windowMel(const std::vector<float>& window) {
  AudioMelSpectrogram mel(16000, 128, 512, 160, 400, 0.97f, 0, 5.9604645e-8f, AudioMelSpectrogram::LogFloorMode::additive,
                          false);
  return mel.computeFlat(window, 0.0f).mel;
}

// The mel values the engine kept, through its debug dump.
inline std::vector<float> debugFeatures(const StreamingEouAsrManager& engine, const TempDir& dir) {
  const auto file = dir / "features.json";
  engine.saveDebugFeatures(file);
  return nlohmann::json::parse(readFile(file)).at("mel_features").get<std::vector<float>>();
}

}  // namespace sonveil::testing
