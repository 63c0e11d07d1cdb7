// Small JSON side files of the models. The first byte picks one; the rest is the file.
// 0: a NeuTTS speaker file (samples/<speaker>.json); 1: LS-EEND's model configuration.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "fuzz/quiet_logs.h"
#include "platform/base/error.h"
#include "sonveil/diarization/e2e/lseend_model.h"
#include "sonveil/tts/neutts/neutts_prompt.h"

namespace {

void neuttsSpeaker(std::string_view bytes) {
  const auto file = orvik::fuzz::scratch() / "speaker.json";
  orvik::fuzz::writeFile(file, bytes);
  try {
    const auto reference = sonveil::NeuTtsPrompt::SpeakerReference::read(file);
    sonveil::NeuTtsPrompt::normalize(reference.text);
  } catch (const nlohmann::json::exception&) {  // JSON errors pass on
  } catch (const platform::Error&) {
  }
}

void lseendMetadata(std::string_view bytes) {
  try {
    const auto metadata = sonveil::LSEENDMetadata::decode(std::string(bytes));
    metadata.validate();
    // What a valid configuration sizes must be computable.
    metadata.melFrames();
    metadata.nFFT();
    metadata.headDim();
    metadata.encode();
  } catch (const sonveil::JSONDecodingError&) {
  } catch (const sonveil::LSEENDError&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (data[0] & 1) lseendMetadata(rest);
  else neuttsSpeaker(rest);
  return 0;
}
