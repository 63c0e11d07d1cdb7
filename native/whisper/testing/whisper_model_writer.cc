#include "whisper/testing/whisper_model_writer.h"

#include <stdexcept>

#include "platform/coreml/data_type.h"

namespace pelk::testing {

WhisperModelWriter::WhisperModelWriter(const std::string& path) : out_(path, std::ios::binary) {
  if (!out_) throw std::runtime_error("cannot write " + path);
}

void WhisperModelWriter::header(const WhisperHparams& h) {
  put<uint32_t>(0x67676d6c);  // "ggml"
  for (const int32_t v : {h.vocab, h.audioCtx, h.audioState, h.audioHeads, h.audioLayers, h.textCtx, h.textState,
                          h.textHeads, h.textLayers, h.mels, h.ftype}) {
    put<int32_t>(v);
  }
}

void WhisperModelWriter::melFilters(int32_t mels, int32_t bins, const std::vector<float>& filters) {
  put<int32_t>(mels);
  put<int32_t>(bins);
  const size_t count = static_cast<size_t>(mels) * static_cast<size_t>(bins);
  for (size_t i = 0; i < count; ++i) put<float>(filters.empty() ? 0.0f : filters.at(i));
}

void WhisperModelWriter::vocabulary(const std::vector<std::string>& tokens) {
  put<int32_t>(static_cast<int32_t>(tokens.size()));
  for (const auto& token : tokens) {
    put<uint32_t>(static_cast<uint32_t>(token.size()));
    out_.write(token.data(), static_cast<std::streamsize>(token.size()));
  }
}

void WhisperModelWriter::tensor(const std::string& name, const std::vector<int32_t>& shape, bool half,
                                const std::vector<float>& values) {
  size_t count = 1;
  for (const int32_t n : shape) count *= static_cast<size_t>(n);
  if (!values.empty() && values.size() != count) throw std::runtime_error("tensor " + name + ": wrong value count");
  put<int32_t>(static_cast<int32_t>(shape.size()));
  put<int32_t>(static_cast<int32_t>(name.size()));
  put<int32_t>(half ? 1 : 0);  // GGML_TYPE_F16 : GGML_TYPE_F32
  for (const int32_t n : shape) put<int32_t>(n);
  out_.write(name.data(), static_cast<std::streamsize>(name.size()));
  if (half) {
    std::vector<uint16_t> data(count, 0);
    if (!values.empty()) coreml::convertFloatToHalf(values.data(), data.data(), count);
    out_.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(count * sizeof(uint16_t)));
  } else {
    std::vector<float> data = values.empty() ? std::vector<float>(count, 0.0f) : values;
    out_.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(count * sizeof(float)));
  }
}

void WhisperModelWriter::sparseTensor(const std::string& name, const std::vector<int32_t>& shape, bool half,
                                      const std::map<size_t, float>& values) {
  size_t count = 1;
  for (const int32_t n : shape) count *= static_cast<size_t>(n);
  std::vector<float> dense(count, 0.0f);
  for (const auto& [index, v] : values) dense.at(index) = v;
  tensor(name, shape, half, dense);
}

void WhisperModelWriter::finish() {
  out_.close();
  if (!out_) throw std::runtime_error("write failed");
}

}  // namespace pelk::testing
