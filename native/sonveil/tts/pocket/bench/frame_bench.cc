// Milliseconds per PocketTTS frame (flow-LM step, flow decode, Mimi decode) against the 80 ms
// a frame lasts, on a synthetic flow LM of the real shape: 6 transformer layers 1024 wide with
// 16 heads of 64, 512-slot key-value caches, a 4096-wide MLP, fp16 weights; the flow and Mimi
// decoders are small. One BLAS thread and all threads.

#include <benchmark/benchmark.h>
#include <cblas.h>
#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <random>

#include "platform/coreml/ml_model.h"
#include "platform/coreml/testing/model_builder.h"
#include "sonveil/tts/pocket/pocket_tts_frames.h"
#include "sonveil/tts/pocket/pocket_tts_layer_keys.h"
#include "sonveil/tts/pocket/testing/pocket_pack_writer.h"

extern "C" void openblas_set_num_threads(int);

namespace {

namespace fs = std::filesystem;
namespace S = sonveil::PocketTtsSynthesizer;
using coreml::DataType;
using coreml::testing::ints;
using coreml::testing::ModelBuilder;
using coreml::testing::OutSpec;
using coreml::testing::tuple;
using coreml::testing::Var;

constexpr int kLayers = 6, kWidth = 1024, kMlp = 4096;

std::vector<float> randomWeights(size_t count, std::mt19937& rng, float scale) {
  std::normal_distribution<float> normal(0.0f, scale);
  std::vector<float> w(count);
  for (float& v : w) v = normal(rng);
  return w;
}

Var linear(ModelBuilder& b, const Var& x, int out, int in, const std::string& name, std::mt19937& rng) {
  Var w = b.constant(name, randomWeights(static_cast<size_t>(out) * in, rng, 1.0f / std::sqrt(static_cast<float>(in))),
                     {out, in}, DataType::Float16);
  return b.op("linear", {{"x", x}, {"weight", w}});
}

Var reshape(ModelBuilder& b, const Var& x, const std::vector<int64_t>& shape) {
  return b.op("reshape", {{"x", x}, {"shape", ints(shape)}});
}

void writeRealShapeFlowLM(const fs::path& bundle) {
  std::mt19937 rng(11);
  ModelBuilder b;
  Var sequence = b.input("sequence", DataType::Float32, {1, 1, 32});
  Var bos = b.input("bos_emb", DataType::Float32, {32});
  std::vector<float> slotValues(512);
  for (int s = 0; s < 512; ++s) slotValues[s] = static_cast<float>(s);
  Var slots = b.constant("slots", slotValues, {512, 1});
  Var isNan = b.op("not_equal", {{"x", sequence}, {"y", sequence}});
  Var x = b.op("select", {{"cond", isNan}, {"a", reshape(b, bos, {1, 1, 32})}, {"b", sequence}});
  x = linear(b, x, kWidth, 32, "in_proj", rng);
  for (int i = 0; i < kLayers; ++i) {
    const std::string L = std::to_string(i);
    Var cache = b.input("cache" + L, DataType::Float32, {2, 1, 512, 16, 64});
    Var position = b.input("position" + L, DataType::Float32, {1});
    Var normed = b.op("layer_norm", {{"x", x}, {"axes", ints({-1})}, {"epsilon", 1e-5f}});
    Var q = linear(b, normed, kWidth, kWidth, "wq" + L, rng);
    Var k = linear(b, normed, kWidth, kWidth, "wk" + L, rng);
    Var v = linear(b, normed, kWidth, kWidth, "wv" + L, rng);
    Var token = reshape(b, b.op("concat", {{"values", tuple({k, v})}, {"axis", 0}, {"interleave", false}}), {2, 1, 1, 16, 64});
    Var slot = b.op("cast", {{"x", position}, {"dtype", "int32"}}, OutSpec{.dtype = "int32"});
    Var begin = b.op("concat", {{"values", tuple({b.constantInt("b0_" + L, {0, 0}, {2}), slot, b.constantInt("b1_" + L, {0, 0}, {2})})},
                                {"axis", 0}, {"interleave", false}});
    Var end = b.op("add", {{"x", begin}, {"y", b.constantInt("len_" + L, {2, 1, 1, 16, 64}, {5})}});
    const std::string cacheName = "new_cache_" + std::to_string(2 * i + 1) + "_out";
    Var newCache = b.op("slice_update", {{"x", cache}, {"update", token}, {"begin", begin}, {"end", end}},
                        OutSpec{"fp32", std::vector<int64_t>{2, 1, 512, 16, 64}, cacheName});
    b.output(cacheName, newCache);
    // Attention of the one query over the 512 slots, head by head, without reordering the
    // slot-major cache: scores [512, 16], softmax over the slots, weighted sum of the values.
    Var keys = reshape(b, b.op("slice_by_size", {{"x", newCache}, {"begin", ints({0, 0, 0, 0, 0})}, {"size", ints({1, 1, 512, 16, 64})}}),
                       {512, 16, 64});
    Var values = reshape(b, b.op("slice_by_size", {{"x", newCache}, {"begin", ints({1, 0, 0, 0, 0})}, {"size", ints({1, 1, 512, 16, 64})}}),
                         {512, 16, 64});
    Var scores = b.op("reduce_sum", {{"x", b.op("mul", {{"x", keys}, {"y", reshape(b, q, {1, 16, 64})}})}, {"axes", ints({2})},
                                     {"keep_dims", false}});
    // Slots after the position are masked out.
    Var future = b.op("cast", {{"x", b.op("greater", {{"x", slots}, {"y", position}})}, {"dtype", "fp32"}}, OutSpec{.dtype = "fp32"});
    Var masked = b.op("add", {{"x", b.op("mul", {{"x", scores}, {"y", 0.125f}})}, {"y", b.op("mul", {{"x", future}, {"y", -1e9f}})}});
    Var weights = reshape(b, b.op("softmax", {{"x", masked}, {"axis", 0}}), {512, 16, 1});
    Var attended = b.op("reduce_sum", {{"x", b.op("mul", {{"x", values}, {"y", weights}})}, {"axes", ints({0})}, {"keep_dims", false}});
    Var merged = reshape(b, attended, {1, 1, kWidth});
    x = b.op("add", {{"x", x}, {"y", linear(b, merged, kWidth, kWidth, "wo" + L, rng)}});
    Var hidden = b.op("gelu", {{"x", linear(b, b.op("layer_norm", {{"x", x}, {"axes", ints({-1})}, {"epsilon", 1e-5f}}), kMlp, kWidth, "w1" + L, rng)},
                               {"mode", "EXACT"}});
    x = b.op("add", {{"x", x}, {"y", linear(b, hidden, kWidth, kMlp, "w2" + L, rng)}});
    const std::string positionName = "new_position_" + std::to_string(3 + 9 * i);
    b.output(positionName, b.op("add", {{"x", position}, {"y", 1.0f}}, OutSpec{"fp32", std::vector<int64_t>{1}, positionName}));
  }
  b.output("transformer_hidden", b.op("identity", {{"x", x}}, OutSpec{"fp32", std::vector<int64_t>{1, 1, kWidth}, "transformer_hidden"}));
  Var eos = reshape(b, linear(b, x, 1, kWidth, "w_eos", rng), {1, 1, 1});
  b.output("eos_logit", b.op("identity", {{"x", eos}}, OutSpec{"fp32", std::vector<int64_t>{1, 1, 1}, "eos_logit"}));
  b.write(bundle);
}

struct Models {
  std::shared_ptr<coreml::MLModel> flowlm, flow, mimi;
  sonveil::PocketTtsLayerKeys keys;
  sonveil::PocketTtsMimiKeys mimiKeys;
};
Models* gModels = nullptr;

void BM_Frame(benchmark::State& state) {
  const int threads = static_cast<int>(state.range(0));
  openblas_set_num_threads(threads > 0 ? threads : static_cast<int>(sysconf(_SC_NPROCESSORS_ONLN)));
  const auto voice = [] {
    sonveil::PocketTtsVoiceCacheSnapshot snapshot;
    snapshot.cacheSeqLen = 100;
    for (int l = 0; l < kLayers; ++l) snapshot.layers.push_back({std::vector<float>(2 * 100 * 1024, 0.01f), 100});
    return snapshot;
  }();
  S::KVCacheState cache = S::kvCacheStateFromSnapshot(voice, kLayers, false);
  const auto bos = S::createBosEmbedding(std::vector<float>(32, 0.1f));
  auto sequence = S::createNaNSequence();
  S::MimiState mimi = S::loadMimiInitialState("/nonexistent", gModels->mimiKeys);
  sonveil::SeededRNG rng(1);
  double lm = 0, flow = 0, decode = 0;
  using Clock = std::chrono::steady_clock;
  auto ms = [](Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); };
  for (auto _ : state) {
    if (S::kvCachePosition(cache) >= 500) {
      state.PauseTiming();
      cache = S::kvCacheStateFromSnapshot(voice, kLayers, false);
      state.ResumeTiming();
    }
    const auto t0 = Clock::now();
    const auto step = S::runFlowLMStep(sequence, bos, cache, *gModels->flowlm, gModels->keys);
    const auto t1 = Clock::now();
    const auto latent = S::flowDecode(step.transformerOut, 0.7f, *gModels->flow, rng);
    const auto t2 = Clock::now();
    benchmark::DoNotOptimize(S::runMimiDecoder(latent, mimi, *gModels->mimi, gModels->mimiKeys));
    const auto t3 = Clock::now();
    sequence = S::createSequenceFromLatent(latent.data(), latent.size());
    lm += ms(t0, t1);
    flow += ms(t1, t2);
    decode += ms(t2, t3);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["flowlm_ms"] = lm / n;
  state.counters["flow_ms"] = flow / n;
  state.counters["mimi_ms"] = decode / n;
  state.counters["frame_ms"] = (lm + flow + decode) / n;
  state.counters["realtime_x"] = 80.0 / ((lm + flow + decode) / n);
}
BENCHMARK(BM_Frame)->Arg(1)->Arg(0)->ArgName("threads")->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace

int main(int argc, char** argv) {
  // Fresh multi-megabyte arrays per prediction: keep freed memory instead of remapping it.
  mallopt(M_MMAP_THRESHOLD, 256 << 20);
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  const fs::path dir = fs::temp_directory_path() / ("pocket_frame_bench_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::cerr << "writing the models...\n";
  writeRealShapeFlowLM(dir / "flowlm_step.mlmodelc");
  sonveil::testing::writeFlowDecoder(dir / "flow_decoder_fused.mlmodelc");
  sonveil::testing::writeMimiDecoder(dir / "mimi_decoder.mlmodelc");
  Models models;
  models.flowlm = coreml::MLModel::load(dir / "flowlm_step.mlmodelc");
  models.flow = coreml::MLModel::load(dir / "flow_decoder_fused.mlmodelc");
  models.mimi = coreml::MLModel::load(dir / "mimi_decoder.mlmodelc");
  fs::remove_all(dir);
  models.keys = sonveil::PocketTtsLayerKeys::discover(models.flowlm->modelDescription(),
                                                      sonveil::PocketTtsLayerKeys::ModelKind::flowLM, kLayers, "flowlm_step");
  models.mimiKeys = sonveil::PocketTtsMimiKeys::discover(models.mimi->modelDescription());
  gModels = &models;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
