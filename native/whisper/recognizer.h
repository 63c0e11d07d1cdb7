#pragma once

#include <optional>
#include <string>
#include <vector>

namespace pelk {

// What the request loop needs from the speech recognition library.
class Recognizer {
 public:
  virtual ~Recognizer() = default;

  // The library's id of a language name, or a negative value when it does not know it.
  virtual int languageId(const std::string& name) = 0;
  virtual int maxLanguageId() = 0;

  // Probabilities of every language id (0..maxLanguageId) for the samples; false when the
  // spectrogram or the detection fails.
  virtual bool detectLanguages(const std::vector<float>& samples, int threads,
                               std::vector<float>& probabilities) = 0;

  // Greedy transcription: the concatenated segment texts, or nothing when the library fails.
  virtual std::optional<std::string> transcribe(const std::vector<float>& samples,
                                                const std::string& prompt,
                                                const std::string& language, int threads) = 0;
};

}  // namespace pelk
