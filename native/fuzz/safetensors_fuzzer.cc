// safetensors files as both engines read them. The first byte: bit 0 picks the reader
// (Chatterbox's SafetensorsFile, PocketTTS's parseSafetensors); bit 1 set means the rest is
// the file as it is, clear means the rest is the JSON header as a length-prefixed piece and
// then the tensor bytes, and the harness writes the length field itself.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "fuzz/fuzz_support.h"
#include "fuzz/quiet_logs.h"
#include "sonveil/tts/chatterbox/chatterbox_error.h"
#include "sonveil/tts/chatterbox/safetensors_file.h"
#include "sonveil/tts/pocket/pocket_tts_constants_loader.h"
#include "sonveil/tts/pocket/pocket_tts_constants_loader_internal.h"

namespace {

void chatterbox(const std::string& bytes) {
  const auto file = orvik::fuzz::scratch() / "model.safetensors";
  orvik::fuzz::writeFile(file, bytes);
  std::optional<sonveil::SafetensorsFile> tensors;
  try {
    tensors.emplace(file);
  } catch (const sonveil::ChatterboxError&) {
    return;
  } catch (const nlohmann::json::exception&) {  // JSON errors pass on as the library gives them
    return;
  }
  for (const auto& [name, entry] : tensors->entries()) {
    if (entry.begin < 0 || entry.begin > entry.end || tensors->dataStart() + entry.end > int64_t(bytes.size())) std::abort();
    try {
      tensors->floatValues(name);
    } catch (const sonveil::ChatterboxError&) {
    }
    try {
      tensors->int32Values(name);
    } catch (const sonveil::ChatterboxError&) {
    }
    try {
      tensors->table(name);
    } catch (const sonveil::ChatterboxError&) {
    }
  }
}

void pocket(const std::string& bytes) {
  using Loader = sonveil::PocketTtsConstantsLoader;
  try {
    for (const auto& [name, tensor] : sonveil::PocketTtsConstantsLoaderSteps::parseSafetensors(bytes, "voice")) {
      if (tensor.byteOffset > bytes.size() || tensor.byteCount > bytes.size() - tensor.byteOffset) std::abort();
    }
  } catch (const Loader::LoadError&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::string bytes;
  if (data[0] & 2) {
    bytes = rest;
  } else {
    const std::string_view header = orvik::fuzz::takePiece(rest);
    for (int k = 0; k < 8; ++k) bytes += static_cast<char>((uint64_t{header.size()} >> (8 * k)) & 0xFF);
    bytes += header;
    bytes += rest;
  }
  if (data[0] & 1) pocket(bytes);
  else chatterbox(bytes);
  return 0;
}
