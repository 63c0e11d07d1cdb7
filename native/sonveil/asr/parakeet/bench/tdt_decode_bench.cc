// Greedy TDT decoding on real-size stand-in models (a 2×640 LSTM prediction network and a joint
// from 1024 + 640 inputs to 8193 token logits and 5 duration bins), next to the cost of one
// joint prediction alone. One run, printed as a table:
//
//   parakeet_tdt_decode_bench [FRAMES]
//
// The stand-in joint always advances one frame, so a window of F frames takes F joint calls
// (steps) plus one prediction-network run per label and one cold-start run.

#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/coreml/ml_model.h"
#include "sonveil/asr/parakeet/tdt_decoder.h"
#include "sonveil/asr/parakeet/testing/tdt_test_models.h"
#include "sonveil/runtime/ane_memory_utils.h"

namespace fs = std::filesystem;
using namespace sonveil;
using Clock = std::chrono::steady_clock;

namespace {

double seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

}  // namespace

int main(int argc, char** argv) {
  const int64_t frames = argc > 1 ? std::atoll(argv[1]) : 188;
  std::string tmpl = (fs::temp_directory_path() / "tdt-bench-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) return 1;
  const fs::path dir = tmpl;
  try {
    testing::writeRealisticDecoder(dir / "Decoder.mlmodelc");
    testing::writeRealisticJoint(dir / "Joint.mlmodelc", 0);
    testing::writeRealisticJoint(dir / "JointTopK.mlmodelc", 8);
    auto decoder = coreml::MLModel::load(dir / "Decoder.mlmodelc");
    auto joint = coreml::MLModel::load(dir / "Joint.mlmodelc");
    auto jointTopK = coreml::MLModel::load(dir / "JointTopK.mlmodelc");

    auto encoder = coreml::MLMultiArray::make({1, 1024, frames}, coreml::DataType::Float32);
    for (int64_t i = 0; i < encoder->count(); ++i) encoder->data<float>()[i] = static_cast<float>((i * 7919) % 201 - 100) * 0.01f;

    // One joint prediction alone.
    auto encoderStep = ANEMemoryUtils::createAlignedArray({1, 1024, 1}, coreml::DataType::Float32, true);
    auto decoderStep = ANEMemoryUtils::createAlignedArray({1, 640, 1}, coreml::DataType::Float32, true);
    ReusableJointInputProvider input(encoderStep, decoderStep);
    for (int i = 0; i < 3; ++i) joint->prediction(input);
    const int jointRuns = 50;
    auto start = Clock::now();
    for (int i = 0; i < jointRuns; ++i) joint->prediction(input);
    const double jointSeconds = seconds(start) / jointRuns;
    start = Clock::now();
    for (int i = 0; i < jointRuns; ++i) jointTopK->prediction(input);
    const double jointTopKSeconds = seconds(start) / jointRuns;

    // One prediction-network run alone.
    TdtDecoderState lstm(2);
    TdtModelInference inference;
    auto target = coreml::MLMultiArray::make({1, 1}, coreml::DataType::Int32);
    auto targetLength = coreml::MLMultiArray::make({1}, coreml::DataType::Int32);
    for (int i = 0; i < 3; ++i) inference.runDecoder(5, lstm, *decoder, target, targetLength);
    start = Clock::now();
    for (int i = 0; i < jointRuns; ++i) inference.runDecoder(5, lstm, *decoder, target, targetLength);
    const double decoderSeconds = seconds(start) / jointRuns;

    std::printf("encoder window: %lld frames\n", static_cast<long long>(frames));
    std::printf("%-26s %12s %12s %14s\n", "", "ms / call", "labels", "steps/s");
    std::printf("%-26s %12.3f %12s %14.0f\n", "joint alone", jointSeconds * 1e3, "-", 1.0 / jointSeconds);
    std::printf("%-26s %12.3f %12s %14s\n", "prediction network alone", decoderSeconds * 1e3, "-", "-");
    std::printf("%-26s %12.3f %12s %14.0f\n", "joint alone, top-K 8", jointTopKSeconds * 1e3, "-",
                1.0 / jointTopKSeconds);
    for (bool withLanguage : {false, true}) {
      ASRConfig config;
      TdtDecoderV3 tdt(config);
      ParakeetVocabulary vocabulary;
      for (int64_t id = 0; id < 8193; ++id) vocabulary[id] = "\u2581t" + std::to_string(id);
      TdtDecodeOptions options;
      if (withLanguage) {
        options.language = Language::english;
        options.vocabulary = &vocabulary;
      }
      const coreml::MLModel& j = withLanguage ? *jointTopK : *joint;
      int64_t steps = 0;
      size_t tokens = 0;
      double total = 0;
      const int runs = 3;
      for (int r = 0; r < runs; ++r) {
        TdtDecoderState state(2);
        start = Clock::now();
        auto h = tdt.decodeWithTimings(encoder, frames, frames, *decoder, j, state, options);
        total += seconds(start);
        tokens = h.tokens.size();
      }
      steps = frames;
      const double perCall = total / runs;
      std::printf("%-26s %12.3f %12zu %14.0f\n", withLanguage ? "decode window, language" : "decode window",
                  perCall * 1e3, tokens, static_cast<double>(steps) / perCall);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "parakeet_tdt_decode_bench: %s\n", e.what());
    fs::remove_all(dir);
    return 1;
  }
  fs::remove_all(dir);
  return 0;
}
