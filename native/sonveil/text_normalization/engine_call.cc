#include "sonveil/text_normalization/engine_call.h"

#include "normwright/normwright.h"

namespace sonveil::engine_call {

std::optional<std::string> take(char* result) {
  if (result == nullptr) return std::nullopt;
  std::string copy(result);
  nemo_free_string(result);
  return copy;
}

}  // namespace sonveil::engine_call
