#pragma once

// The Varnel int8 models (contract models, see varnel_test_models.h) and the Kokoro English
// front-end assets in the synthesis cache under a scratch HOME, the fake hub behind them, CI
// cleared.

#include <stdlib.h>

#include <optional>
#include <string>
#include <vector>

#include "sonveil/tts/kokoro/manager/testing/kokoro_cache_writer.h"
#include "sonveil/tts/kokoro/tests/kokoro_hub_fixture.h"
#include "sonveil/tts/varnel/testing/varnel_test_models.h"
#include "sonveil/tts/varnel/varnel_model_store.h"

namespace sonveil::testing {

// Durations by id: 1 -> 2.5, 2 -> 3.5, 60 -> 3999, 61 -> 0.4, every other id (the boundary 0
// included) 1.
inline std::vector<float> varnelDurationTable() {
  std::vector<float> table(64, 1.0f);
  table[1] = 2.5f;
  table[2] = 3.5f;
  table[60] = 3999.0f;
  table[61] = 0.4f;
  return table;
}

class VarnelTest : public KokoroHubTest {
 protected:
  VarnelTest() {
    if (const char* ci = getenv("CI")) previousCi_ = ci;
    unsetenv("CI");
  }
  ~VarnelTest() override {
    if (previousCi_) setenv("CI", previousCi_->c_str(), 1);
  }

  fs::path varnelFolder() const { return models() / VarnelVariant(VarnelVariant::int8).repo().folderName(); }
  void cacheVarnelModels() {
    writeVarnelTextModel(varnelFolder() / "VarnelText.mlmodelc", varnelDurationTable());
    writeVarnelAcousticModel(varnelFolder() / "VarnelAcoustic.mlmodelc");
    writeFile(varnelFolder() / "vocab.json", kokoroTestVocabJSON());
  }

 private:
  std::optional<std::string> previousCi_;
};

}  // namespace sonveil::testing
