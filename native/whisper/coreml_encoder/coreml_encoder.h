#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace coreml {
class MLModel;
}

namespace pelk {

// What the whisper model needs of its encoder: a log-mel input of [1, mels, 2 x frames] and
// states of [1, frames, width] out.
struct EncoderShape {
  int64_t mels = 0;
  int64_t frames = 0;  // the model's audio context
  int64_t width = 0;   // the model's audio state

  bool operator==(const EncoderShape&) const = default;
};

// A compiled encoder folder run by our model runtime (on the CPU).
class CoreMLEncoder {
 public:
  // Loads the folder and checks its description against `expected`: one multi-array input that
  // accepts [1, mels, 2 x frames], one multi-array output of [1, frames, width], no states.
  // Throws the runtime's MLModelError for a folder it cannot load, std::runtime_error saying
  // why for one that does not fit.
  static std::unique_ptr<CoreMLEncoder> load(const std::filesystem::path& folder, const EncoderShape& expected);
  ~CoreMLEncoder();

  const EncoderShape& shape() const { return shape_; }
  const std::string& inputName() const { return input_; }
  const std::string& outputName() const { return output_; }

  // Encodes `mel` ([mels][melFrames], row-major) into `out` ([frames][width]). Throws when the
  // sizes are not the folder's or the runtime fails.
  void encode(int64_t melFrames, int64_t mels, const float* mel, float* out) const;

 private:
  CoreMLEncoder() = default;
  std::shared_ptr<coreml::MLModel> model_;
  EncoderShape shape_;
  std::string input_;
  std::string output_;
};

}  // namespace pelk
