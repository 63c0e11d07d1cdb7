#pragma once

#include <cstdint>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace pelk {

// The hyper-parameters at the start of a whisper model file (whisper.cpp's "ggml" format).
struct WhisperHparams {
  int32_t vocab = 0;
  int32_t audioCtx = 0;
  int32_t audioState = 0;
  int32_t audioHeads = 0;
  int32_t audioLayers = 0;
  int32_t textCtx = 0;
  int32_t textState = 0;
  int32_t textHeads = 0;
  int32_t textLayers = 0;
  int32_t mels = 0;
  int32_t ftype = 0;  // as stored: weight type plus 1000 x quantisation version
};

// The hyper-parameters, or nothing when the file cannot be read or is no whisper model.
std::optional<WhisperHparams> readWhisperHparams(const std::string& path);

// Random access to the tensors of a whisper model file whose weights are f32 or f16.
class WhisperModelFile {
 public:
  struct Tensor {
    std::vector<int64_t> shape;  // outermost dimension first (row-major)
    bool half = false;           // stored as f16 (else f32)
    std::streamoff offset = 0;   // of the data in the file
  };

  // Indexes the file; throws std::runtime_error naming what is wrong (unreadable, not a whisper
  // model, quantised weights, damaged tensor table).
  explicit WhisperModelFile(const std::string& path);

  const WhisperHparams& hparams() const { return hparams_; }
  bool has(const std::string& name) const { return tensors_.count(name) != 0; }
  // Throws std::runtime_error for a missing tensor or one whose shape differs from `shape`.
  const Tensor& tensor(const std::string& name, const std::vector<int64_t>& shape) const;
  // The tensor's values as floats (f16 widened exactly).
  std::vector<float> values(const std::string& name, const std::vector<int64_t>& shape);

 private:
  std::string path_;
  std::ifstream in_;
  WhisperHparams hparams_;
  std::map<std::string, Tensor> tensors_;
};

}  // namespace pelk
