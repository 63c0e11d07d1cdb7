#include "whisper/model_file_check.h"

#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <memory>

#include "ggml.h"

namespace pelk {
namespace {

constexpr uint32_t kMagic = 0x67676d6c;  // "ggml"
constexpr int32_t kMaxNameLength = 4096;

class Reader {
 public:
  Reader(std::FILE* file, uint64_t size) : file_(file), size_(size) {}

  uint64_t left() const { return size_ - at_; }
  bool int32(int32_t& v) { return bytes(&v, sizeof v); }
  bool uint32(uint32_t& v) { return bytes(&v, sizeof v); }
  bool skip(uint64_t n) {
    if (n > left()) return false;
    at_ += n;
    return std::fseek(file_, static_cast<long>(at_), SEEK_SET) == 0;
  }

 private:
  bool bytes(void* out, size_t n) {
    if (n > left() || std::fread(out, 1, n, file_) != n) return false;
    at_ += n;
    return true;
  }

  std::FILE* file_;
  uint64_t size_;
  uint64_t at_ = 0;
};

}  // namespace

std::optional<std::string> modelFileProblem(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return "not a readable file";
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
  if (!file) return "not a readable file";
  Reader r(file.get(), static_cast<uint64_t>(info.st_size));

  uint32_t magic = 0;
  if (!r.uint32(magic) || magic != kMagic) return "not a whisper model";
  int32_t hparams[11];
  for (int32_t& v : hparams) {
    if (!r.int32(v)) return "the header is cut short";
  }
  int32_t nMel = 0, nFft = 0;
  if (!r.int32(nMel) || !r.int32(nFft) || nMel < 0 || nFft < 0 ||
      !r.skip(static_cast<uint64_t>(nMel) * static_cast<uint64_t>(nFft) * sizeof(float))) {
    return "the mel filters are cut short";
  }
  int32_t nVocab = 0;
  if (!r.int32(nVocab) || nVocab < 0) return "the vocabulary is cut short";
  for (int32_t i = 0; i < nVocab; ++i) {
    uint32_t length = 0;
    if (!r.uint32(length) || !r.skip(length)) return "the vocabulary is cut short";
  }

  int tensors = 0;
  while (r.left() > 0) {
    int32_t nDims = 0, nameLength = 0, type = 0;
    if (!r.int32(nDims) || !r.int32(nameLength) || !r.int32(type)) return "a tensor record is cut short";
    if (nDims < 1 || nDims > 4 || nameLength < 1 || nameLength > kMaxNameLength || type < 0 ||
        type >= GGML_TYPE_COUNT) {
      return "a tensor record is damaged";
    }
    const auto ggmlType = static_cast<ggml_type>(type);
    const int64_t block = ggml_blck_size(ggmlType);
    const size_t typeSize = ggml_type_size(ggmlType);
    if (block <= 0 || typeSize == 0) return "a tensor record is damaged";
    uint64_t elements = 1;
    for (int32_t d = 0; d < nDims; ++d) {
      int32_t n = 0;
      if (!r.int32(n)) return "a tensor record is cut short";
      if (n < 1 || elements > (uint64_t{1} << 40) / static_cast<uint64_t>(n)) return "a tensor record is damaged";
      elements *= static_cast<uint64_t>(n);
    }
    if (elements % static_cast<uint64_t>(block) != 0) return "a tensor record is damaged";
    if (!r.skip(static_cast<uint64_t>(nameLength)) ||
        !r.skip(elements / static_cast<uint64_t>(block) * typeSize)) {
      return "a tensor is cut short";
    }
    ++tensors;
  }
  if (tensors == 0) return "the model holds no tensors";
  return std::nullopt;
}

}  // namespace pelk
