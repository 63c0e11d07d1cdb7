// Text with SSML markup, as the speech front ends read it.
#include <cstdint>
#include <cstdlib>

#include "sonveil/tts/frontend/ssml/ssml_processor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (const auto& tag : sonveil::SSMLTagParser::parse(text)) {
    if (tag.begin > tag.end || tag.end > text.size()) std::abort();
  }
  // Never fails.
  sonveil::SSMLProcessor::process(text);
  return 0;
}
