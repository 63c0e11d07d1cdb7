#include "whisper/coreml_encoder/whisper_model_file.h"

#include <stdexcept>

#include "platform/coreml/data_type.h"

namespace pelk {

namespace {

constexpr uint32_t kMagic = 0x67676d6c;  // "ggml"
constexpr int32_t kTypeF32 = 0;
constexpr int32_t kTypeF16 = 1;
constexpr int32_t kQuantisationFactor = 1000;

template <typename T>
bool get(std::istream& in, T& value) {
  return static_cast<bool>(in.read(reinterpret_cast<char*>(&value), sizeof value));
}

bool readHparams(std::istream& in, WhisperHparams& h) {
  uint32_t magic = 0;
  if (!get(in, magic) || magic != kMagic) return false;
  for (int32_t* field : {&h.vocab, &h.audioCtx, &h.audioState, &h.audioHeads, &h.audioLayers, &h.textCtx,
                         &h.textState, &h.textHeads, &h.textLayers, &h.mels, &h.ftype}) {
    if (!get(in, *field)) return false;
  }
  return true;
}

std::string shapeText(const std::vector<int64_t>& shape) {
  std::string s = "[";
  for (size_t i = 0; i < shape.size(); ++i) s += (i ? ", " : "") + std::to_string(shape[i]);
  return s + "]";
}

}  // namespace

std::optional<WhisperHparams> readWhisperHparams(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  WhisperHparams h;
  if (!in || !readHparams(in, h)) return std::nullopt;
  return h;
}

WhisperModelFile::WhisperModelFile(const std::string& path) : path_(path), in_(path, std::ios::binary) {
  if (!in_) throw std::runtime_error("cannot read " + path);
  if (!readHparams(in_, hparams_)) throw std::runtime_error(path + " is not a whisper model");
  const int32_t weights = hparams_.ftype % kQuantisationFactor;
  if (weights != kTypeF32 && weights != kTypeF16) {
    throw std::runtime_error(path + " has quantised weights; only f32 and f16 models are supported");
  }
  auto damaged = [&](const std::string& what) { return std::runtime_error(path + " is damaged: " + what); };

  // Mel filters, then the vocabulary: skipped.
  int32_t mels = 0, bins = 0;
  if (!get(in_, mels) || !get(in_, bins) || mels < 0 || bins < 0) throw damaged("mel filters");
  in_.seekg(static_cast<std::streamoff>(mels) * bins * 4, std::ios::cur);
  int32_t words = 0;
  if (!get(in_, words) || words < 0) throw damaged("vocabulary");
  for (int32_t i = 0; i < words; ++i) {
    uint32_t length = 0;
    if (!get(in_, length)) throw damaged("vocabulary");
    in_.seekg(length, std::ios::cur);
  }

  // Tensors until the end of the file.
  while (true) {
    int32_t dims = 0, nameLength = 0, type = 0;
    if (!get(in_, dims)) break;
    if (!get(in_, nameLength) || !get(in_, type)) throw damaged("tensor header");
    if (dims < 1 || dims > 4 || nameLength < 1 || nameLength > 4096) throw damaged("tensor header");
    if (type != kTypeF32 && type != kTypeF16) {
      throw std::runtime_error(path + " has quantised weights; only f32 and f16 models are supported");
    }
    Tensor t;
    t.half = type == kTypeF16;
    int64_t count = 1;
    std::vector<int64_t> fastestFirst;
    for (int32_t d = 0; d < dims; ++d) {
      int32_t n = 0;
      if (!get(in_, n) || n < 1 || n > (1 << 24)) throw damaged("tensor shape");
      fastestFirst.push_back(n);
      count *= n;
      if (count > (int64_t{1} << 34)) throw damaged("tensor shape");
    }
    t.shape.assign(fastestFirst.rbegin(), fastestFirst.rend());
    std::string name(static_cast<size_t>(nameLength), '\0');
    if (!in_.read(name.data(), nameLength)) throw damaged("tensor name");
    t.offset = in_.tellg();
    in_.seekg(count * (t.half ? 2 : 4), std::ios::cur);
    if (!in_) throw damaged("tensor " + name);
    tensors_[name] = std::move(t);
  }
  in_.clear();
  in_.seekg(0, std::ios::end);
  const std::streamoff size = in_.tellg();
  for (const auto& [name, t] : tensors_) {
    int64_t count = 1;
    for (const int64_t n : t.shape) count *= n;
    if (t.offset + count * (t.half ? 2 : 4) > size) throw damaged("tensor " + name + " is cut short");
  }
}

const WhisperModelFile::Tensor& WhisperModelFile::tensor(const std::string& name,
                                                         const std::vector<int64_t>& shape) const {
  const auto it = tensors_.find(name);
  if (it == tensors_.end()) throw std::runtime_error(path_ + " has no tensor " + name);
  if (it->second.shape != shape) {
    throw std::runtime_error(path_ + ": tensor " + name + " is " + shapeText(it->second.shape) + ", expected " +
                             shapeText(shape));
  }
  return it->second;
}

std::vector<float> WhisperModelFile::values(const std::string& name, const std::vector<int64_t>& shape) {
  const Tensor& t = tensor(name, shape);
  int64_t count = 1;
  for (const int64_t n : shape) count *= n;
  std::vector<float> out(static_cast<size_t>(count));
  in_.clear();
  in_.seekg(t.offset);
  if (t.half) {
    std::vector<uint16_t> raw(out.size());
    in_.read(reinterpret_cast<char*>(raw.data()), static_cast<std::streamsize>(raw.size() * 2));
    coreml::convertHalfToFloat(raw.data(), out.data(), raw.size());
  } else {
    in_.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(out.size() * 4));
  }
  if (!in_) throw std::runtime_error("cannot read tensor " + name + " of " + path_);
  return out;
}

}  // namespace pelk
