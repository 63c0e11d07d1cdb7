// Host-side costs of one StyleTTS2 request: the reference mel of a recording and the seeded
// noise draws (the LuxTTS synthesizer draws thousands at a time).
#include <benchmark/benchmark.h>

#include <cmath>

#include "sonveil/tts/common/styletts2_noise_source.h"
#include "sonveil/tts/styletts2/styletts2_mel_extractor.h"

namespace {

void BM_ReferenceMel(benchmark::State& state) {
  const auto extractor = sonveil::StyleTTS2MelExtractor::makeDefault();
  std::vector<float> audio(static_cast<size_t>(state.range(0)) * 24000);
  for (size_t i = 0; i < audio.size(); ++i) audio[i] = 0.3f * std::sin(0.01f * static_cast<float>(i));
  for (auto _ : state) benchmark::DoNotOptimize(extractor->compute(audio));
  state.SetLabel(std::to_string(state.range(0)) + " s of audio");
}
BENCHMARK(BM_ReferenceMel)->Arg(3)->Arg(10)->Unit(benchmark::kMillisecond);

void BM_NoiseArray(benchmark::State& state) {
  sonveil::StyleTTS2NoiseSource source(42);
  for (auto _ : state) benchmark::DoNotOptimize(source.nextGaussianArray(state.range(0)));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_NoiseArray)->Arg(1280)->Arg(100000);

}  // namespace

BENCHMARK_MAIN();
