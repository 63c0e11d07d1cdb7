// Segmenting 100,000 Han characters with the real segmentation tables (written from python3-jieba
// into the build's fixtures), and normalizing the numbers of a 1,000-character text, whose rules
// are compiled on every call.
//
//   mandarin_text_bench [tables dir]

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "sonveil/text/unicode_text.h"
#include "sonveil/tts/kokoro/mandarin/mandarin_jieba_hmm.h"
#include "sonveil/tts/kokoro/mandarin/mandarin_number_normalizer.h"

namespace {

std::filesystem::path g_tables = ORVIK_JIEBA_FIXTURE_DIR;

std::string repeatedTo(const std::string& piece, std::size_t characters) {
  std::string text;
  while (sonveil::unicode::scalarCount(text) < characters) text += piece;
  return text;
}

void BM_Segment100kHan(benchmark::State& state) {
  static const std::optional<sonveil::MandarinJiebaHmm> hmm = [] {
    try {
      return std::optional(sonveil::MandarinJiebaHmm(sonveil::MandarinJiebaHmmTables::load(g_tables)));
    } catch (const std::exception& e) {
      std::fprintf(stderr, "no tables at %s: %s\n", g_tables.c_str(), e.what());
      return std::optional<sonveil::MandarinJiebaHmm>();
    }
  }();
  if (!hmm) {
    state.SkipWithError("segmentation tables missing");
    return;
  }
  const std::string text = repeatedTo("语音合成系统把文字变成声音我们在野生动物园玩今天天气很好", 100000);
  for (auto _ : state) benchmark::DoNotOptimize(hmm->segment(text));
  state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_Segment100kHan)->Unit(benchmark::kMillisecond);

void BM_NormalizeNumbers1k(benchmark::State& state) {
  const std::string text =
      repeatedTo("2024年5月6日下午12:30,我花了¥12.50买了3/4斤苹果,涨幅3.5%,共100015人参加。", 1000);
  for (auto _ : state) benchmark::DoNotOptimize(sonveil::MandarinNumberNormalizer::normalize(text));
}
BENCHMARK(BM_NormalizeNumbers1k)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (argc > 1) g_tables = argv[1];
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
