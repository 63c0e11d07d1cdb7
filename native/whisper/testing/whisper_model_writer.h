#pragma once

#include <cstdint>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "whisper/coreml_encoder/whisper_model_file.h"

namespace pelk::testing {

// Writes a model file in whisper.cpp's own format, piece by piece and in file order: header,
// mel filters, vocabulary, then tensors.
class WhisperModelWriter {
 public:
  // Throws std::runtime_error when the file cannot be created.
  explicit WhisperModelWriter(const std::string& path);

  void header(const WhisperHparams& h);
  // `filters` holds mels x bins values; empty writes zeros.
  void melFilters(int32_t mels, int32_t bins, const std::vector<float>& filters = {});
  // The first tokens of the vocabulary; the loader names the rest (specials included).
  void vocabulary(const std::vector<std::string>& tokens);
  // One tensor; `shape` in ggml order (fastest dimension first). `values` holds every element
  // (row-major in the reverse of `shape`), or none for zeros.
  void tensor(const std::string& name, const std::vector<int32_t>& shape, bool half,
              const std::vector<float>& values = {});
  // The same with only the non-zero entries, by flat index.
  void sparseTensor(const std::string& name, const std::vector<int32_t>& shape, bool half,
                    const std::map<size_t, float>& values);
  // Throws std::runtime_error when writing failed.
  void finish();

 private:
  template <typename T>
  void put(T value) {
    out_.write(reinterpret_cast<const char*>(&value), sizeof value);
  }

  std::ofstream out_;
};

}  // namespace pelk::testing
