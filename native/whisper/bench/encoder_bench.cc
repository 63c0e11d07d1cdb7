// Encoder time per 30 s window: the compiled encoder folder run by our model runtime through
// whisper.cpp's hook, against whisper.cpp's own (ggml) encoder, on a model of whisper "tiny"
// dimensions (80 mels, 1500 frames, width 384, 6 heads, 4 layers, f16 weights), on one thread
// and on every hardware thread. A benchmark, never a test.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <thread>
#include <vector>

#include "whisper.h"
#include "whisper/coreml_encoder/encoder_hook.h"
#include "whisper/encoder_folder/encoder_folder_writer.h"
#include "whisper/testing/encoder_whisper_model.h"

namespace {

void silent(ggml_log_level, const char*, void*) {}

double secondsSince(const std::chrono::steady_clock::time_point& t) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

// Seconds per encode of the window already set in `state`.
double timeEncode(whisper_context* ctx, whisper_state* state, int threads) {
  if (whisper_encode_with_state(ctx, state, 0, threads) != 0) {
    std::fprintf(stderr, "encode failed\n");
    std::exit(1);
  }
  int reps = 0;
  const auto start = std::chrono::steady_clock::now();
  while (reps < 3 || secondsSince(start) < 3.0) {
    whisper_encode_with_state(ctx, state, 0, threads);
    ++reps;
  }
  return secondsSince(start) / reps;
}

}  // namespace

int main() {
  whisper_log_set(silent, nullptr);
  char tmpl[] = "/tmp/pelk-encoder-bench-XXXXXX";
  if (!mkdtemp(tmpl)) return 1;
  const std::filesystem::path dir = tmpl;
  const pelk::testing::EncoderModelSpec spec{.frames = 1500, .width = 384, .heads = 6, .layers = 4};
  const std::string model = dir / "tiny.bin";
  pelk::testing::writeEncoderWhisperModel(model, spec);
  pelk::writeEncoderFolder(model, dir / "tiny-encoder.mlmodelc");

  whisper_context_params params = whisper_context_default_params();
  params.use_gpu = false;
  params.flash_attn = true;
  whisper_context* ctx = whisper_init_from_file_with_params_no_state(model.c_str(), params);
  pelk::encoder_hook::arm({{pelk::testing::kEncoderModelMels, spec.frames, spec.width},
                           [](const std::string& line) { std::fputs(line.c_str(), stderr); }});
  whisper_state* compiled = whisper_init_state(ctx);
  pelk::encoder_hook::disarm();
  whisper_state* own = whisper_init_state(ctx);
  if (!ctx || !compiled || !own) return 1;

  std::mt19937 gen(3);
  std::uniform_real_distribution<float> d(-1.0f, 1.5f);
  std::vector<float> mel(static_cast<size_t>(pelk::testing::kEncoderModelMels) * 2 * spec.frames);
  for (auto& v : mel) v = d(gen);
  for (whisper_state* s : {compiled, own}) {
    whisper_set_mel_with_state(ctx, s, mel.data(), 2 * spec.frames, pelk::testing::kEncoderModelMels);
  }

  const int all = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  for (const int threads : {1, all}) {
    pelk::encoder_hook::setThreads(threads);
    const double runtime = timeEncode(ctx, compiled, threads);
    const double ggml = timeEncode(ctx, own, threads);
    std::printf("%2d thread%s: compiled encoder %8.1f ms/window, ggml encoder %8.1f ms/window, ratio %.2f\n",
                threads, threads == 1 ? " " : "s", runtime * 1e3, ggml * 1e3, runtime / ggml);
  }
  if (pelk::encoder_hook::takeFailure()) std::fputs("the compiled encoder failed\n", stderr);

  whisper_free_state(compiled);
  whisper_free_state(own);
  whisper_free(ctx);
  std::filesystem::remove_all(dir);
  return 0;
}
