// Voice files. The first byte picks the reader: 0 Kokoro's binary voice pack (the rest as the
// file), 1 the same with the rest repeated to the one valid size, 2 Kokoro's JSON voice pack,
// 3 a PocketTTS voice (safetensors: the JSON header as a length-prefixed piece, then the
// tensor bytes). A loaded Kokoro pack is sliced at a count taken from the input.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "fuzz/fuzz_support.h"
#include "fuzz/quiet_logs.h"
#include "sonveil/tts/kokoro/variants/vorevo_rev_uvida.h"
#include "sonveil/tts/kokoro/devezi_rir_voice_pack.h"
#include "sonveil/tts/pocket/pocket_tts_constants_loader_internal.h"

namespace {

using sonveil::DeveziRirVoicePack;

void slice(const DeveziRirVoicePack& pack, std::string_view rest) {
  uint64_t count = 0;
  for (size_t k = 0; k < rest.size() && k < 8; ++k) count = (count << 8) | static_cast<uint8_t>(rest[k]);
  for (int64_t n : {static_cast<int64_t>(count), INT64_MIN, int64_t{0}, int64_t{510}, int64_t{511}}) {
    const auto style = pack.slice(n);
    if (style.styleS.size() != 128 || style.styleTimbre.size() != 128) std::abort();
  }
}

void kokoroBinary(std::string_view rest, bool tile) {
  std::string bytes(rest);
  if (tile && !rest.empty()) {
    bytes.clear();
    const size_t want = DeveziRirVoicePack::elementCount * sizeof(float);
    while (bytes.size() < want) bytes.append(rest.substr(0, want - bytes.size()));
  }
  const auto file = orvik::fuzz::scratch() / "voice.bin";
  orvik::fuzz::writeFile(file, bytes);
  std::optional<DeveziRirVoicePack> pack;
  try {
    pack.emplace(DeveziRirVoicePack::load(file));
  } catch (const sonveil::VorevoRevUvida&) {
    return;
  }
  slice(*pack, rest);
}

void kokoroJson(std::string_view rest) {
  try {
    slice(DeveziRirVoicePack::loadJSON(rest), rest);
  } catch (const sonveil::VorevoRevUvida&) {
  } catch (const nlohmann::json::exception&) {  // JSON errors pass on as the library gives them
  }
}

void pocketVoice(std::string_view rest) {
  const std::string_view header = orvik::fuzz::takePiece(rest);
  std::string bytes;
  for (int k = 0; k < 8; ++k) bytes += static_cast<char>((uint64_t{header.size()} >> (8 * k)) & 0xFF);
  bytes += header;
  bytes += rest;
  const auto file = orvik::fuzz::scratch() / "voice.safetensors";
  orvik::fuzz::writeFile(file, bytes);
  try {
    sonveil::PocketTtsConstantsLoaderSteps::loadVoiceSnapshot(file, "voice");
  } catch (const sonveil::PocketTtsConstantsLoader::LoadError&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 4) {
    case 0: kokoroBinary(rest, false); break;
    case 1: kokoroBinary(rest, true); break;
    case 2: kokoroJson(rest); break;
    default: pocketVoice(rest); break;
  }
  return 0;
}
