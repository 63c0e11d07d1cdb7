#pragma once

// Shared fixtures of the Sortformer diarizer tests: one default-size streaming model whose
// speakers follow the tones of testing::nemotron3Tone, loaded once per suite, and a log sink.

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/system_log.h"
#include "platform/testing/temp_dir.h"
#include "sonveil/diarization/e2e/sortformer_diarizer.h"
#include "sonveil/diarization/e2e/testing/contract_models.h"

namespace sonveil::sortformer_test {

namespace fs = std::filesystem;

// Speaker s's tone for `seconds`; speaker -1 is silence.
inline std::vector<float> tone(int speaker, double seconds, unsigned seed = 1) {
  if (speaker < 0) return std::vector<float>(static_cast<std::size_t>(seconds * 16000.0), 0.0f);
  return testing::nemotron3Tone(speaker, seconds, seed);
}

// Several tones one after another, each faded in and out over 20 ms so that a turn change
// does not click in every band.
inline std::vector<float> conversation(const std::vector<std::pair<int, double>>& turns) {
  std::vector<float> out;
  unsigned seed = 1;
  for (const auto& [speaker, seconds] : turns) {
    std::vector<float> part = tone(speaker, seconds, seed++);
    const std::size_t ramp = std::min<std::size_t>(320, part.size() / 2);
    for (std::size_t i = 0; i < ramp; ++i) {
      const auto gain = static_cast<float>(0.5 - 0.5 * std::cos(M_PI * static_cast<double>(i) / static_cast<double>(ramp)));
      part[i] *= gain;
      part[part.size() - 1 - i] *= gain;
    }
    out.insert(out.end(), part.begin(), part.end());
  }
  return out;
}

// Messages of one logger category, "<level> <message>" (levels as syslog types: debug, info,
// default for warnings, error).
class LogCapture {
 public:
  explicit LogCapture(std::string category)
      : category_(std::move(category)),
        sink_(std::make_shared<platform::CaptureLogSink>()),
        previous_(platform::setLogSink(sink_)) {}
  ~LogCapture() { platform::setLogSink(previous_); }

  std::vector<std::string> messages() const {
    std::vector<std::string> out;
    for (const auto& entry : sink_->entries()) {
      if (entry.category == category_) out.push_back(entry.message);
    }
    return out;
  }
  std::size_t count(const std::string& text) const {
    std::size_t n = 0;
    for (const auto& m : messages()) n += m.find(text) != std::string::npos;
    return n;
  }

 private:
  std::string category_;
  std::shared_ptr<platform::CaptureLogSink> sink_;
  std::shared_ptr<platform::LogSink> previous_;
};

class SortformerDiarizerFixture : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    tempDir_ = std::make_unique<::platform::testing::TempDir>("sortformer_diarizer");
    dir_ = tempDir_->path();
    testing::writeSortformerModel(dir_ / "tone.mlmodelc", testing::sortformerToneSpec());
    models_ = std::make_unique<SortformerModels>(
        SortformerModels::load(SortformerConfig::defaults(), dir_ / "tone.mlmodelc", coreml::MLComputeUnits::cpuOnly));
  }
  static void TearDownTestSuite() {
    models_.reset();
    tempDir_.reset();
  }

  static std::unique_ptr<SortformerDiarizer> ready(
      const DiarizerTimelineConfig& timeline = DiarizerTimelineConfig::sortformerDefault()) {
    auto diarizer = std::make_unique<SortformerDiarizer>(SortformerConfig::defaults(), timeline);
    diarizer->initialize(*models_);
    return diarizer;
  }

  static inline std::unique_ptr<::platform::testing::TempDir> tempDir_;
  static fs::path dir_;
  static std::unique_ptr<SortformerModels> models_;
};

inline fs::path SortformerDiarizerFixture::dir_;
inline std::unique_ptr<SortformerModels> SortformerDiarizerFixture::models_;

}  // namespace sonveil::sortformer_test
