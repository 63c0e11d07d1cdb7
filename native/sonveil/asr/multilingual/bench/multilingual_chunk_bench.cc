// Chunk latency of the multilingual streaming engine: decode models of the real sizes (13088
// logits, a 2 × 640 LSTM state, 640-wide projections), a small encoder, 1.12 s chunks, with the
// next-chunk preparation on and off, on the bare and the B3+B1 path; speculative against
// per-frame decoding on mostly silent audio (predictions and time per chunk); and the
// vocabulary matcher's candidates() per step with 1000 terms.
// Run: sonveil_asr_multilingual_bench [seconds of audio]
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "sonveil/asr/multilingual/nemotron_vocabulary_bias.h"
#include "sonveil/asr/multilingual/streaming_nemotron_multilingual_asr_manager.h"
#include "sonveil/asr/multilingual/testing/multilingual_test_models.h"

using namespace sonveil;

int main(int argc, char** argv) {
  const double audioSeconds = argc > 1 ? std::atof(argv[1]) : 30.0;
  std::string root = (std::filesystem::temp_directory_path() / "sonveil-multilingual-bench-XXXXXX").string();
  if (mkdtemp(root.data()) == nullptr) return 1;

  NemotronMultilingualStreamingConfig config;
  config.encoderDim = 4;
  config.cacheChannelShape = {1, 2, 4, 8};
  config.cacheTimeShape = {1, 2, 8, 4};
  config.langTagTokenIds = {testing::kTagEn, testing::kTagDe, testing::kTagFr};
  // A token on every other frame at speech level.
  std::vector<testing::NemotronFrame> speech;
  for (int64_t t = 0; t < testing::framesPerChunk(config); ++t) {
    speech.push_back(t % 2 == 0 ? testing::tokenFrame(config, static_cast<int32_t>(t % 10)) : testing::blankFrame(config));
  }
  const testing::MultilingualPlan plan = testing::multilingualPlan(config, {{2, speech}});
  const auto chunks = static_cast<int>(audioSeconds * 1000.0 / static_cast<double>(config.chunkMs));
  std::vector<int> levels(static_cast<std::size_t>(chunks), 2);
  const std::vector<float> audio = testing::levelAudio(config, plan, levels);

  struct Run {
    const char* name;
    testing::MultilingualVariant variant;
    bool preparation;
  };
  testing::MultilingualVariant b3;
  b3.bare = false;
  b3.decoderJointNoEncProj = true;
  for (const Run& run : {Run{"bare, prepared", {}, true}, Run{"bare, unprepared", {}, false},
                         Run{"B3+B1, prepared", b3, true}, Run{"B3+B1, unprepared", b3, false}}) {
    const auto folder = std::filesystem::path(root) / run.name;
    testing::writeMultilingualFolder(folder, config, plan, run.variant);
    if (run.preparation) {
      unsetenv("SONVEIL_DISABLE_TRIPLE_STAGE");
    } else {
      setenv("SONVEIL_DISABLE_TRIPLE_STAGE", "1", 1);
    }
    StreamingNemotronMultilingualAsrManager engine;
    engine.loadModels(folder);
    // 100 ms buffers, as a capture callback delivers them.
    const std::size_t bufferSamples = 1600;
    const auto start = std::chrono::steady_clock::now();
    for (std::size_t at = 0; at < audio.size(); at += bufferSamples) {
      const std::size_t n = std::min(bufferSamples, audio.size() - at);
      engine.process(std::span<const float>(audio.data() + at, n));
    }
    engine.finish();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const auto stats = engine.statistics();
    std::printf("%s: %d chunks in %.3f s: %.2f ms per chunk (mel %.2f, encoder %.2f, decode %.2f ms), real-time factor %.4f\n",
                run.name, chunks, seconds, 1000.0 * seconds / chunks, stats.prepNanos / 1e6 / chunks,
                stats.encNanos / 1e6 / chunks, stats.decNanos / 1e6 / chunks, seconds / audioSeconds);
  }

  // Mostly silence: one speech chunk in ten.
  std::vector<int> quiet(static_cast<std::size_t>(chunks), 0);
  for (std::size_t i = 0; i < quiet.size(); i += 10) quiet[i] = 2;
  const std::vector<float> quietAudio = testing::levelAudio(config, plan, quiet);
  testing::MultilingualVariant speculative;
  speculative.batchedJoint = true;
  for (const bool on : {true, false}) {
    const auto folder = std::filesystem::path(root) / (on ? "speculative" : "per-frame");
    testing::writeMultilingualFolder(folder, config, plan, speculative);
    setenv("SONVEIL_ENABLE_SMART_SPECULATIVE", on ? "1" : "0", 1);
    StreamingNemotronMultilingualAsrManager engine;
    engine.loadModels(folder);
    int predictions = 0;
    engine.setPredictionObserver([&](const std::string& model, const coreml::MLFeatureProvider&) {
      if (model != "encoder") ++predictions;
    });
    const auto start = std::chrono::steady_clock::now();
    engine.process(std::span<const float>(quietAudio));
    engine.finish();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%s, mostly silent: %.1f decode predictions and %.2f ms per chunk\n",
                on ? "speculative" : "per-frame", static_cast<double>(predictions) / chunks, 1000.0 * seconds / chunks);
  }
  unsetenv("SONVEIL_ENABLE_SMART_SPECULATIVE");

  // The matcher with 1000 terms over a vocabulary of 13087 pieces.
  std::map<int64_t, std::string> pieces;
  const char* const syllables[] = {"ka", "ri", "to", "ne", "su", "mo", "la", "pe", "di", "gu"};
  for (int64_t id = 0; id < 13087; ++id) {
    std::string piece = id % 3 == 0 ? "\u2581" : "";
    for (int64_t n = id; n > 0 || piece.empty() || piece == "\u2581"; n /= 10) piece += syllables[n % 10];
    pieces[id] = piece;
  }
  std::vector<CustomVocabularyTerm> terms;
  for (int t = 0; t < 1000; ++t) {
    std::string text;
    for (int n = t * 7 + 11; n > 0; n /= 10) text += syllables[n % 10];
    terms.emplace_back(text + " " + syllables[t % 10] + syllables[(t / 10) % 10]);
  }
  auto bias = NemotronVocabularyBias::make(terms, pieces);
  const int steps = 20000;
  std::size_t offered = 0;
  const auto start = std::chrono::steady_clock::now();
  for (int step = 0; step < steps; ++step) {
    if (step % 4 == 0) bias->observe(step % 13087);
    offered += bias->candidates().size();
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("vocabulary bias, 1000 terms: %.2f us per step (a token every 4 steps), %.1f candidates per step\n",
              1e6 * seconds / steps, static_cast<double>(offered) / steps);
  std::filesystem::remove_all(root);
  return 0;
}
