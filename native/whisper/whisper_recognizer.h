#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "ggml.h"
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
  whisper_context* context_;
};

}  // namespace pelk
