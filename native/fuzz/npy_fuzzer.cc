// .npy files as coreml-run reads its inputs.
#include <cstdint>

#include "platform/coreml/npy_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    coreml::parseNpy(std::string_view(reinterpret_cast<const char*>(data), size), "input.npy");
  } catch (const coreml::NpyError&) {
  }
  return 0;
}
