#include "whisper/whisper_recognizer.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "whisper.h"
#include "whisper/ane_encoder.h"
#include "whisper/model_file_check.h"

namespace pelk {

std::atomic<bool> ane{false};
std::atomic<bool> aneFailed{false};

void quiet(ggml_log_level level, const char* text, void* /*userData*/) {
  if (text == nullptr) return;
  // ggml levels: 1 debug, 2 info, 3 warning, 4 error, 5 continuation.
  const bool loud = static_cast<int>(level) >= 3;
  if (std::strstr(text, "Core ML") != nullptr) {
    if (std::strstr(text, "failed") != nullptr) aneFailed = true;
    if (loud && ane) std::fputs(text, stderr);
    return;
  }
  if (loud) std::fputs(text, stderr);
}

namespace {

// The library's spectrogram mirrors the first 200 samples (half an FFT frame) into its start
// padding without checking the length, so shorter audio would be read past its end. Silence
// appended up to 201 samples gives the same frame count and what the library pads with anyway.
constexpr size_t kMinimumSamples = 201;

const std::vector<float>& readableByMel(const std::vector<float>& samples,
                                        std::vector<float>& padded) {
  if (samples.size() >= kMinimumSamples) return samples;
  padded = samples;
  padded.resize(kMinimumSamples, 0.0f);
  return padded;
}

}  // namespace

std::unique_ptr<WhisperRecognizer> WhisperRecognizer::load(const std::string& modelPath,
                                                           bool useAne) {
  if (const auto problem = modelFileProblem(modelPath)) {
    std::fprintf(stderr, "pelk-whisper: %s: %s\n", modelPath.c_str(), problem->c_str());
    return nullptr;
  }
  whisper_context_params params = whisper_context_default_params();
  params.use_gpu = !useAne;
  params.flash_attn = true;
  whisper_context* context = whisper_init_from_file_with_params(modelPath.c_str(), params);
  if (context == nullptr) return nullptr;
  return std::unique_ptr<WhisperRecognizer>(new WhisperRecognizer(context));
}

WhisperRecognizer::~WhisperRecognizer() { whisper_free(context_); }

std::vector<int> WhisperRecognizer::promptTokens(std::string_view prompt) {
  if (!tokenizer_) {
    std::vector<std::string> vocabulary(static_cast<size_t>(std::max(whisper_n_vocab(context_), 0)));
    for (size_t id = 0; id < vocabulary.size(); ++id) {
      try {
        if (const char* text = whisper_token_to_str(context_, static_cast<whisper_token>(id))) vocabulary[id] = text;
      } catch (const std::out_of_range&) {
        // an id the model names no text for matches nothing
      }
    }
    tokenizer_ = std::make_unique<PromptTokenizer>(vocabulary);
  }
  // What the library keeps of a prompt: the last tokens that fit half the text context, less
  // the token that marks them as earlier text.
  const int kept = std::min(whisper_full_default_params(WHISPER_SAMPLING_GREEDY).n_max_text_ctx,
                            whisper_n_text_ctx(context_) / 2) - 1;
  if (kept <= 0) return {};
  return tokenizer_->lastTokens(prompt.substr(0, prompt.find('\0')), static_cast<size_t>(kept));
}

int WhisperRecognizer::languageId(const std::string& name) { return whisper_lang_id(name.c_str()); }

int WhisperRecognizer::maxLanguageId() { return whisper_lang_max_id(); }

bool WhisperRecognizer::detectLanguages(const std::vector<float>& audio, int threads,
                                        std::vector<float>& probabilities) {
  std::vector<float> padded;
  const std::vector<float>& samples = readableByMel(audio, padded);
  if (samples.size() > static_cast<size_t>(INT_MAX)) return false;
  if (whisper_pcm_to_mel(context_, samples.data(), static_cast<int>(samples.size()), threads) != 0) {
    return false;
  }
  if (probabilities.size() < static_cast<size_t>(whisper_lang_max_id()) + 1) return false;
  aneEncoderFailed();  // forget an earlier request's mark
  const int detected = whisper_lang_auto_detect(context_, 0, threads, probabilities.data());
  return detected >= 0 && !aneEncoderFailed();
}

std::optional<std::string> WhisperRecognizer::transcribe(const std::vector<float>& audio,
                                                         const std::string& prompt,
                                                         const std::string& language,
                                                         int threads) {
  std::vector<float> padded;
  const std::vector<float>& samples = readableByMel(audio, padded);
  // The library counts samples in an int.
  if (samples.size() > static_cast<size_t>(INT_MAX)) return std::nullopt;
  whisper_full_params params = whisper_full_default_params(WHISPER_SAMPLING_GREEDY);
  params.n_threads = threads;
  params.translate = false;
  params.no_context = true;
  params.no_timestamps = true;
  params.print_special = false;
  params.print_progress = false;
  params.print_realtime = false;
  params.print_timestamps = false;
  params.initial_prompt = prompt.empty() ? nullptr : prompt.c_str();
  std::vector<int> tokens;
  if (std::strlen(prompt.c_str()) > kLibraryPromptBytes) {
    tokens = promptTokens(prompt);
    params.initial_prompt = nullptr;
    params.prompt_tokens = tokens.data();
    params.prompt_n_tokens = static_cast<int>(tokens.size());
  }
  params.language = language.c_str();
  params.suppress_blank = true;
  params.suppress_nst = true;
  params.temperature = 0.0f;
  aneEncoderFailed();  // forget an earlier request's mark
  if (whisper_full(context_, params, samples.data(), static_cast<int>(samples.size())) != 0) {
    return std::nullopt;
  }
  // Text decoded from the zeros of a failed compiled encoder is no transcription.
  if (aneEncoderFailed()) return std::nullopt;
  std::string text;
  const int segments = whisper_full_n_segments(context_);
  for (int i = 0; i < segments; ++i) {
    if (const char* segment = whisper_full_get_segment_text(context_, i)) text += segment;
  }
  return text;
}

}  // namespace pelk
