#pragma once

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/error.h"
#include "sonveil/runtime/audio_wav.h"
#include "sonveil/tts/frontend/testing/scratch_dir.h"
#include "sonveil/tts/luxtts/testing/luxtts_test_models.h"

namespace sonveil::testing {

// The description of the platform error `call` throws; "" when it returns.
inline std::string luxFailure(const std::function<void()>& call) {
  try {
    call();
  } catch (const platform::Error& e) {
    return e.description();
  }
  return "";
}

// Sets (or with nullptr clears) an environment variable for the scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) saved_ = old;
    if (value) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (saved_) {
      ::setenv(name_.c_str(), saved_->c_str(), 1);
    } else {
      ::unsetenv(name_.c_str());
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> saved_;
};

// n samples alternating +a and -a (rms a); each value survives 16-bit WAV storage closely.
inline std::vector<float> squareWave(size_t n, float a) {
  std::vector<float> out(n);
  for (size_t i = 0; i < n; ++i) out[i] = (i / 24) % 2 ? -a : a;
  return out;
}

// A 24 kHz 16-bit WAV file in `dir`.
inline std::filesystem::path writeLuxPrompt(const ScratchDir& dir, const std::string& name,
                                            const std::vector<float>& samples) {
  const auto bytes = AudioWAV::data(samples, 24000, false);
  return dir.write(name, std::string(bytes.begin(), bytes.end()));
}

// Letter tokens a, b, c ... repeating, with a space after every `word` letters (0: no spaces).
inline std::vector<int64_t> luxLetters(size_t n, size_t word = 0) {
  std::vector<int64_t> ids;
  for (size_t i = 0; i < n; ++i) {
    ids.push_back(word && i % (word + 1) == word ? kLuxSpaceId : kLuxLetterA + static_cast<int64_t>(i % 26));
  }
  return ids;
}

}  // namespace sonveil::testing
