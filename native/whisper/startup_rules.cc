#include "whisper/startup_rules.h"

namespace pelk {

std::string encoderPathFor(const std::string& modelPath) {
  std::string base = modelPath;
  if (const auto dot = base.rfind('.'); dot != std::string::npos) base.erase(dot);
  if (const auto dash = base.rfind('-'); dash != std::string::npos) {
    const std::string piece = base.substr(dash);
    if (piece.size() == 5 && piece[1] == 'q' && piece[3] == '_') base.erase(dash);
  }
  return base + "-encoder.mlmodelc";
}

int threadCountFor(unsigned hardwareThreads) {
  if (hardwareThreads <= 3) return 1;
  if (hardwareThreads <= 9) return static_cast<int>(hardwareThreads) - 2;
  return 8;
}

}  // namespace pelk
