// Encoding throughput of the PocketTTS SentencePiece tokenizer on a model trained by
// spm_train: characters per second for a 10,000-character text, ASCII and accented; and
// the time of a text as long as the model's longest piece.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>

#include "sonveil/tts/pocket/sentence_piece.h"
#include "sonveil/tts/pocket/testing/sentence_piece_writer.h"
#include "sonveil/tts/pocket/testing/spm_trainer.h"

namespace {

std::unique_ptr<sonveil::SentencePieceTokenizer> gTokenizer;

// 10,000 characters (Unicode scalars) of corpus lines with or without accented letters.
std::string textOf(bool accented) {
  const size_t wanted = 10000;
  std::string text;
  size_t characters = 0;
  for (const std::string& line : sonveil::testing::spmCorpus(20000, accented ? 7 : 3)) {
    bool hasAccent = false;
    for (char c : line) hasAccent |= static_cast<unsigned char>(c) >= 0x80;
    if (hasAccent != accented) continue;
    for (char c : line + " ") {
      const bool starts = (static_cast<unsigned char>(c) & 0xC0) != 0x80;
      if (starts && characters == wanted) return text;
      characters += starts ? 1 : 0;
      text.push_back(c);
    }
  }
  return text;
}

void encode(benchmark::State& state, bool accented) {
  const std::string text = textOf(accented);
  for (auto _ : state) benchmark::DoNotOptimize(gTokenizer->encode(text));
  state.counters["chars/s"] = benchmark::Counter(10000.0 * static_cast<double>(state.iterations()),
                                                 benchmark::Counter::kIsRate);
}

void BM_EncodeAscii(benchmark::State& state) { encode(state, false); }
void BM_EncodeAccented(benchmark::State& state) { encode(state, true); }
BENCHMARK(BM_EncodeAscii)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeAccented)->Unit(benchmark::kMillisecond);

// A piece as long as the text, about 4,000 bytes: one letter repeated (0); a letter and one
// combining mark repeated (1); a letter and two marks of different classes in turn (2), whose
// piece holds them in canonical order.
void BM_LongPiece(benchmark::State& state) {
  const int kind = static_cast<int>(state.range(0));
  std::string text = kind == 0 ? "a" : "e", piece = text, later;
  while (text.size() < 4000) {
    if (kind == 0) text += "a", piece += "a";
    if (kind == 1) text += "\u0301", piece += "\u0301";
    if (kind == 2) text += "\u0301\u0334", piece += "\u0334", later += "\u0301";
  }
  const sonveil::SentencePieceTokenizer tokenizer(sonveil::testing::spmModel(
      {{"\u2581", -1.0f}, {piece + later, -1.0f}, {text.substr(0, 1), -1.0f}}));
  for (auto _ : state) benchmark::DoNotOptimize(tokenizer.encode(text));
}
BENCHMARK(BM_LongPiece)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (!sonveil::testing::spmToolsAvailable()) {
    std::cerr << "spm_train is needed to make the benchmark's model\n";
    return 1;
  }
  const auto dir = std::filesystem::temp_directory_path() / ("pocket_spm_bench_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto model = sonveil::testing::trainSpmModel(dir, sonveil::testing::spmCorpus(1200));
  std::ifstream in(model, std::ios::binary);
  gTokenizer = std::make_unique<sonveil::SentencePieceTokenizer>(
      std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
  std::filesystem::remove_all(dir);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
