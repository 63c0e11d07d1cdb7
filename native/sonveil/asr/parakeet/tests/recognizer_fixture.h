#pragma once

// A recognizer over a synthetic Parakeet set of one model kind (parakeet_test_models.h).

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "sonveil/asr/parakeet/asr_manager.h"
#include "sonveil/asr/parakeet/testing/parakeet_test_models.h"
#include "sonveil/asr/parakeet/testing/parakeet_test_support.h"
#include "sonveil/runtime/tests/audio_test_support.h"
#include "sonveil/asr/parakeet/tests/tdt_fixture.h"

namespace sonveil::testing {

// ▁Hello , ▁world . and a few more pieces.
inline ParakeetVocabulary helloVocabulary() {
  return {{5, "\u2581Hello"}, {6, ","}, {7, "\u2581world"}, {8, "."}, {9, "\u2581the"}, {10, "\u2581\u0442\u043E"},
          {11, "\u2581"}};
}

// Labels at frames 2, 4, 6, 8: Hello, world.
inline std::vector<ScriptedFrame> helloFrames(AsrModelVersion version) {
  std::vector<ScriptedFrame> frames(10, blankFrame(version));
  frames[2] = {5, 0.9f, 1};
  frames[4] = {6, 0.8f, 1};
  frames[6] = {7, 0.9f, 1};
  frames[8] = {8, 0.7f, 1};
  return frames;
}

class Recognizer {
 public:
  explicit Recognizer(AsrModelVersion version, SyntheticParakeetOptions options = {},
                      ASRConfig config = ASRConfig::defaultConfig(),
                      ParakeetVocabulary vocabulary = helloVocabulary())
      : version_(version) {
    if (options.frames.empty()) options.frames = helloFrames(version);
    writeSyntheticParakeetSet(dir_.path(), version, options);
    models_ = loadSyntheticParakeetSet(dir_.path(), version, std::move(vocabulary));
    manager_ = AsrManager::create(std::move(config), models_);
  }

  AsrManager& operator*() { return *manager_; }
  AsrManager* operator->() { return manager_.get(); }
  const std::shared_ptr<AsrManager>& shared() const { return manager_; }
  const AsrModels& models() const { return models_; }
  TdtDecoderState freshState() const { return TdtDecoderState(version_.decoderLayers()); }
  const TempDir& dir() const { return dir_; }

 private:
  AsrModelVersion version_;
  TempDir dir_;
  AsrModels models_;
  std::shared_ptr<AsrManager> manager_;
};

// `count` samples of a 440 Hz tone.
inline std::vector<float> toneSamples(size_t count, double amplitude = 0.1) {
  return tone(440, amplitude, 16000, count);
}

}  // namespace sonveil::testing
