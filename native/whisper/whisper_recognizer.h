#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ggml.h"
#include "whisper/prompt_tokens.h"
#include "whisper/recognizer.h"

struct whisper_context;

namespace pelk {

// Set once from the command line: the Neural Engine encoder was asked for.
extern std::atomic<bool> ane;
// Set by the log callback when the library reports a failed Core ML load.
extern std::atomic<bool> aneFailed;

// Log callback for the library: Core ML messages only mark failures (and reach standard error
// only with the Neural Engine option); other warnings and errors go to standard error.
void quiet(ggml_log_level level, const char* text, void* userData);

// whisper.cpp behind the Recognizer interface; owns the one model context.
class WhisperRecognizer final : public Recognizer {
 public:
  // Prompts up to this long go to the library as text. A longer one is tokenized here, to the
  // same tokens: the library's tokenizer takes time cubic in a word's length and overflows the
  // stack on a word of a few ten thousand bytes.
  static constexpr std::size_t kLibraryPromptBytes = 2048;

  // Loads the model (GPU only without the Neural Engine option, flash attention on); nullptr
  // when the library cannot load it.
  static std::unique_ptr<WhisperRecognizer> load(const std::string& modelPath, bool useAne);
  ~WhisperRecognizer() override;

  WhisperRecognizer(const WhisperRecognizer&) = delete;
  WhisperRecognizer& operator=(const WhisperRecognizer&) = delete;

  int languageId(const std::string& name) override;
  int maxLanguageId() override;
  bool detectLanguages(const std::vector<float>& samples, int threads,
                       std::vector<float>& probabilities) override;
  std::optional<std::string> transcribe(const std::vector<float>& samples, const std::string& prompt,
                                        const std::string& language, int threads) override;

 private:
  explicit WhisperRecognizer(whisper_context* context) : context_(context) {}
  // The last tokens of the prompt that the library keeps, from the prompt's text up to its first
  // NUL byte (where the library's C string would end).
  std::vector<int> promptTokens(std::string_view prompt);

  whisper_context* context_;
  std::unique_ptr<PromptTokenizer> tokenizer_;  // made on the first long prompt
};

}  // namespace pelk
