// Audio files through the package's reader (libsndfile underneath), read to the end in blocks.
#include <cstdint>
#include <exception>

#include "fuzz/fuzz_support.h"
#include "sonveil/runtime/audio_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto path = orvik::fuzz::scratch() / "input.wav";
  orvik::fuzz::writeFile(path, std::string_view(reinterpret_cast<const char*>(data), size));
  try {
    sonveil::AudioFile file(path);
    sonveil::AudioPCMBuffer block(file.processingFormat(), 4096);
    // Enough blocks for any real short file; a header that lies about its length stops here.
    for (int k = 0; k < 256; ++k) {
      file.read(block, block.frameCapacity());
      if (block.frameLength() == 0) break;
    }
  } catch (const std::exception&) {
  }
  return 0;
}
