#include "meet/input_lines.h"

#include <cstring>

namespace orvik::meet {

void InputLines::feed(const char* data, size_t size, const OnLine& onLine) {
  while (size > 0) {
    const char* end = static_cast<const char*>(std::memchr(data, '\n', size));
    const size_t piece = end ? static_cast<size_t>(end - data) : size;
    if (!dropping_) {
      if (piece > maxLine_ - pending_.size()) {
        dropping_ = true;
        pending_.clear();
        pending_.shrink_to_fit();
      } else {
        pending_.append(data, piece);
      }
    }
    if (!end) return;
    if (!dropping_) onLine(pending_);
    pending_.clear();
    dropping_ = false;
    data = end + 1;
    size -= piece + 1;
  }
}

void InputLines::finish(const OnLine& onLine) {
  if (!dropping_ && !pending_.empty()) onLine(pending_);
  pending_.clear();
  dropping_ = false;
}

}  // namespace orvik::meet
