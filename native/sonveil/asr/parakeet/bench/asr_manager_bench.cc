// The recognizer's own cost around its models for one 15-s window: padding, the shared array
// cache, feature plumbing, decoding glue and result building. For each synthetic set the
// table gives the whole transcription, the model predictions alone (preprocessor and encoder,
// then the decode with its prediction-network and joint calls), and what is left: the
// recognizer's own time. One run of 20 windows per set:
//
//   parakeet_asr_manager_bench
//
// "fused" is the smallest set (one front-end model, encoder output [1, 512, 188]); "split" has
// a separate encoder of realistic output size [1, 1024, 188].

#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "sonveil/asr/parakeet/asr_manager.h"
#include "sonveil/asr/parakeet/asr_window_inference.h"
#include "sonveil/asr/parakeet/tdt_decoder.h"
#include "sonveil/asr/parakeet/testing/parakeet_test_models.h"

namespace fs = std::filesystem;
using namespace sonveil;
using Clock = std::chrono::steady_clock;

namespace {

double seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

void measure(const fs::path& dir, AsrModelVersion version, const char* name) {
  std::vector<testing::ScriptedFrame> frames(188, testing::blankFrame(version));
  for (size_t f = 3; f < frames.size(); f += 4) frames[f] = {static_cast<int64_t>(f % 7 + 1), 0.9f, 1};
  const fs::path folder = dir / name;
  testing::writeSyntheticParakeetSet(folder, version, {.frames = frames});
  ParakeetVocabulary vocabulary;
  for (int64_t id = 0; id < 16; ++id) vocabulary[id] = "\u2581w" + std::to_string(id);
  auto models = testing::loadSyntheticParakeetSet(folder, version, vocabulary);
  auto manager = AsrManager::create(ASRConfig::defaultConfig(), models);

  std::vector<float> audio(240000);
  for (size_t i = 0; i < audio.size(); ++i) audio[i] = static_cast<float>((i * 7919) % 2001) * 1e-4f - 0.1f;
  const int runs = 20;
  TdtDecoderState warm(version.decoderLayers());
  manager->transcribe(audio, warm);

  auto start = Clock::now();
  size_t tokens = 0;
  for (int i = 0; i < runs; ++i) {
    TdtDecoderState state(version.decoderLayers());
    tokens = manager->transcribe(audio, state).tokenTimings->size();
  }
  const double whole = seconds(start) / runs;

  // The same predictions, called directly.
  auto signal = coreml::MLMultiArray::make({1, 240000}, coreml::DataType::Float32);
  signal->fillFrom(audio.data(), 240000);
  coreml::MLDictionaryFeatureProvider input(
      {{"audio_signal", coreml::MLFeatureValue(signal)},
       {"audio_length", coreml::MLFeatureValue(AsrWindowInference::createScalarArray(240000, {1}, coreml::DataType::Int32))}});
  std::shared_ptr<coreml::MLDictionaryFeatureProvider> encoded;
  start = Clock::now();
  for (int i = 0; i < runs; ++i) {
    encoded = models.preprocessor->prediction(input);
    if (models.encoder) encoded = models.encoder->prediction(*encoded);
  }
  const double frontEnd = seconds(start) / runs;

  ASRConfig config = ASRConfig::defaultConfig();
  config.tdtConfig.blankId = version.blankId();
  config.encoderHiddenSize = version.encoderHiddenSize();
  TdtDecoderV3 decoder(config);
  const auto encoderOutput = encoded->multiArray("encoder");
  start = Clock::now();
  for (int i = 0; i < runs; ++i) {
    TdtDecoderState state(version.decoderLayers());
    decoder.decodeWithTimings(encoderOutput, 188, 188, *models.decoder, *models.joint, state, {.isLastChunk = true});
  }
  const double decode = seconds(start) / runs;

  std::printf("%-7s %-14s %10.3f %12.3f %10.3f %12.3f %7zu\n", name,
              shapeList(encoderOutput->shape()).c_str(), whole * 1e3, frontEnd * 1e3, decode * 1e3,
              (whole - frontEnd - decode) * 1e3, tokens);
}

}  // namespace

int main() {
  std::string tmpl = (fs::temp_directory_path() / "asr-bench-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) return 1;
  const fs::path dir = tmpl;
  try {
    std::printf("one 15-s window, milliseconds per call\n");
    std::printf("%-7s %-14s %10s %12s %10s %12s %7s\n", "set", "encoder out", "whole", "front end", "decode",
                "recognizer", "tokens");
    measure(dir, AsrModelVersion::tdtCtc110m, "fused");
    measure(dir, AsrModelVersion::v2, "split");
  } catch (const std::exception& e) {
    std::fprintf(stderr, "parakeet_asr_manager_bench: %s\n", e.what());
    fs::remove_all(dir);
    return 1;
  }
  fs::remove_all(dir);
  return 0;
}
