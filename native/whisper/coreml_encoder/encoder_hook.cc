#include "whisper/coreml_encoder/encoder_hook.h"

#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>

#include "coreml/whisper-encoder.h"

extern "C" void openblas_set_num_threads(int);

struct whisper_coreml_context {
  std::unique_ptr<pelk::CoreMLEncoder> encoder;
  std::function<void(const std::string&)> log;
};

namespace pelk::encoder_hook {
namespace {

std::mutex armedMutex;
std::optional<Expectation> armed;
std::atomic<bool> failed{false};

}  // namespace

void arm(Expectation expectation) {
  std::lock_guard lock(armedMutex);
  armed = std::move(expectation);
}

void disarm() {
  std::lock_guard lock(armedMutex);
  armed.reset();
}

bool takeFailure() { return failed.exchange(false); }

void setThreads(int threads) { openblas_set_num_threads(threads < 1 ? 1 : threads); }

}  // namespace pelk::encoder_hook

using pelk::encoder_hook::Expectation;

extern "C" whisper_coreml_context* whisper_coreml_init(const char* path_model) {
  std::optional<Expectation> expectation;
  {
    std::lock_guard lock(pelk::encoder_hook::armedMutex);
    expectation = pelk::encoder_hook::armed;
  }
  if (!expectation || path_model == nullptr) return nullptr;
  try {
    auto context = std::make_unique<whisper_coreml_context>();
    context->encoder = pelk::CoreMLEncoder::load(path_model, expectation->shape);
    context->log = expectation->log;
    return context.release();
  } catch (const std::exception& e) {
    if (expectation->log) {
      expectation->log(std::string("whisper_coreml_init: Core ML encoder '") + path_model + "' refused: " + e.what() +
                       "\n");
    }
    return nullptr;
  }
}

extern "C" void whisper_coreml_free(whisper_coreml_context* ctx) { delete ctx; }

extern "C" void whisper_coreml_encode(const whisper_coreml_context* ctx, int64_t n_ctx, int64_t n_mel, float* mel,
                                      float* out) {
  if (ctx == nullptr) return;
  try {
    ctx->encoder->encode(n_ctx, n_mel, mel, out);
  } catch (const std::exception& e) {
    // The library has no way to hear of it: zero states, and a mark the caller reads.
    const pelk::EncoderShape& s = ctx->encoder->shape();
    std::memset(out, 0, static_cast<size_t>(n_ctx / 2 * s.width) * sizeof(float));
    pelk::encoder_hook::failed = true;
    if (ctx->log) ctx->log(std::string("whisper_coreml_encode: Core ML encoder failed: ") + e.what() + "\n");
  }
}
