#include "sonveil/diarization/online/uuid.h"

#include <cctype>
#include <chrono>

#include "sonveil/diarization/common/diarization_result.h"

namespace sonveil {

Uuid Uuid::random() { return Uuid(randomUuid()); }

std::optional<Uuid> Uuid::fromString(std::string_view text) {
  if (text.size() != 36) return std::nullopt;
  std::string canonical(text);
  for (std::size_t i = 0; i < canonical.size(); ++i) {
    const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    const auto c = static_cast<unsigned char>(canonical[i]);
    if (dash ? c != '-' : !std::isxdigit(c)) return std::nullopt;
    canonical[i] = static_cast<char>(std::toupper(c));
  }
  return Uuid(std::move(canonical));
}

WallClockTime WallClockTime::now() {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  return {std::chrono::duration<double>(since).count()};
}

}  // namespace sonveil
