// Sortformer front end and speaker-cache update, outside the model:
//  - streamingUpdate per call at the default and highContextV2 presets, and the calls that
//    compress the speaker cache;
//  - live mel emission in 20 ms pieces against one whole-buffer spectrogram of the same audio.
// Run: sonveil_diarization_e2e_bench_sortformer [seconds of audio]
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "sonveil/diarization/e2e/sortformer_features.h"
#include "sonveil/diarization/e2e/sortformer_state_updater.h"

using namespace sonveil;
using Clock = std::chrono::steady_clock;

namespace {

double microsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

void updates(const char* name, const SortformerConfig& config, int calls) {
  const SortformerStateUpdater updater(config);
  SortformerStreamingState state(config);
  std::mt19937 random(1);
  std::uniform_real_distribution<float> uniform(0.0f, 1.0f);
  double plain = 0, compressing = 0;
  int plainCalls = 0, compressingCalls = 0;
  for (int call = 0; call < calls; ++call) {
    const std::int64_t left = call == 0 ? 0 : config.chunkLeftContext;
    const std::int64_t frames = left + config.chunkLen + config.chunkRightContext;
    std::vector<float> chunk(static_cast<size_t>(frames * config.preEncoderDims));
    for (float& v : chunk) v = uniform(random);
    std::vector<float> preds(static_cast<size_t>((state.spkcacheLength + state.fifoLength + frames) * 4));
    for (size_t i = 0; i < preds.size(); ++i) preds[i] = (i / 4 / 20) % 4 == i % 4 ? 0.9f : uniform(random) * 0.3f;
    const std::int64_t cacheBefore = state.spkcacheLength;
    const std::int64_t fifoBefore = state.fifoLength;
    const auto start = Clock::now();
    updater.streamingUpdate(state, chunk, preds, left, config.chunkRightContext);
    const double us = microsSince(start);
    const std::int64_t popped = fifoBefore + config.chunkLen - state.fifoLength;
    if (popped > 0 && cacheBefore + popped > config.spkcacheLen) {
      compressing += us;
      ++compressingCalls;
    } else {
      plain += us;
      ++plainCalls;
    }
  }
  std::printf("%-14s %4d calls: %8.1f us per call without compression, %8.1f us with (%d calls)\n", name, calls,
              plainCalls ? plain / plainCalls : 0.0, compressingCalls ? compressing / compressingCalls : 0.0,
              compressingCalls);
}

void mel(double seconds) {
  const auto count = static_cast<size_t>(seconds * 16000);
  std::vector<float> audio(count);
  for (size_t i = 0; i < count; ++i) audio[i] = 0.3f * std::sin(0.05f * static_cast<float>(i % 100000));
  auto start = Clock::now();
  SortformerFeatureLoader loader(SortformerConfig::defaults(), audio);
  const double whole = microsSince(start) / 1e6;
  start = Clock::now();
  SortformerMelStream stream(SortformerConfig::defaults());
  std::int64_t windows = 0;
  for (size_t at = 0; at < count; at += 320) {
    stream.appendSamples(std::span(audio).subspan(at, std::min<size_t>(320, count - at)));
    stream.preprocessAudioToFeatures();
    while (stream.nextChunkFeatures()) ++windows;
  }
  stream.padAndEmitRemainingMel();
  const double live = microsSince(start) / 1e6;
  std::printf("mel of %.0f s: whole buffer %.2f s (%lld frames), live in 20 ms pieces %.2f s (%lld frames, %lld windows)\n",
              seconds, whole, static_cast<long long>(loader.featLength()), live,
              static_cast<long long>(stream.melFramesEmitted()), static_cast<long long>(windows));
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 600.0;
  updates("default", SortformerConfig::defaults(), 400);
  updates("highContextV2", SortformerConfig::highContextV2(), 20);
  mel(seconds);
  return 0;
}
