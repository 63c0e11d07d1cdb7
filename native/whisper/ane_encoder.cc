#include "whisper/ane_encoder.h"

#include "whisper/coreml_encoder/encoder_hook.h"
#include "whisper/coreml_encoder/whisper_model_file.h"
#include "whisper/whisper_recognizer.h"

namespace pelk {

void armAneEncoder(const std::string& modelPath, int threads) {
  const auto hparams = readWhisperHparams(modelPath);
  if (!hparams) return;
  encoder_hook::Expectation expectation;
  expectation.shape = {hparams->mels, hparams->audioCtx, hparams->audioState};
  expectation.log = [](const std::string& line) { quiet(GGML_LOG_LEVEL_ERROR, line.c_str(), nullptr); };
  encoder_hook::arm(std::move(expectation));
  encoder_hook::setThreads(threads);
}

void setAneEncoderThreads(int threads) { encoder_hook::setThreads(threads); }

bool aneEncoderFailed() { return encoder_hook::takeFailure(); }

}  // namespace pelk
