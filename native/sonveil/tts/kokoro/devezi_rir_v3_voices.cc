// The voice packs of the v3 asset set.

#include <bit>
#include <cmath>
#include <cstring>
#include <algorithm>
#include <map>
#include <system_error>

#include "sonveil/hub/model_cache.h"
#include "sonveil/runtime/audio_sample_source.h"
#include "sonveil/tts/kokoro/devezi_rir_json.h"
#include "sonveil/tts/kokoro/devezi_rir_v3_assets.h"
#include "sonveil/tts/kokoro/devezi_rir_voice_pack.h"
#include "sonveil/tts/kokoro/variants/vorevo_rev_uvida.h"

namespace sonveil {
namespace fs = std::filesystem;
namespace json = devezi_rir_json;

static_assert(std::endian::native == std::endian::little, "voice packs are little-endian floats");

namespace {

using Assets = DeveziRirV3Assets;

constexpr std::size_t kPackBytes = DeveziRirVoicePack::elementCount * sizeof(float);
constexpr int kVoiceRows = 510;
constexpr std::size_t kColumns = 256;

std::vector<std::string_view> voicePrefixes(DeveziRirVariant variant) {
  switch (variant) {
    case DeveziRirVariant::english: return {"af_", "am_", "bf_", "bm_"};
    case DeveziRirVariant::mandarin: return {"zf_", "zm_"};
    case DeveziRirVariant::japanese: return {"jf_", "jm_"};
    default: return {};
  }
}

bool validLocalPack(const fs::path& file) {
  std::error_code ec;
  if (!fs::is_regular_file(file, ec) || fs::file_size(file, ec) != kPackBytes || ec) return false;
  try {
    const MappedFileData data(file);
    return Assets::validVoiceData(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
  } catch (const std::system_error&) {
    return false;
  }
}

}  // namespace

void Assets::validateVoice(const std::string& voice, DeveziRirVariant variant) {
  const auto prefixes = voicePrefixes(variant);
  if (prefixes.empty()) throw VorevoRevUvida::invalidVoicePack("Unsupported ANE-v3 language");
  const bool prefixed =
      std::any_of(prefixes.begin(), prefixes.end(), [&](std::string_view p) { return voice.starts_with(p); });
  const bool plain = std::all_of(voice.begin(), voice.end(), [](char c) {
    return (c >= '0' && c <= '9') || c == '_' || (c >= 'a' && c <= 'z');
  });
  if (!prefixed || !plain) {
    throw VorevoRevUvida::invalidVoicePack("Voice '" + voice + "' does not belong to " +
                                           std::string(variant.rawValue()));
  }
}

bool Assets::validVoiceData(std::string_view data) {
  if (data.size() != kPackBytes) return false;
  for (std::size_t offset = 0; offset < data.size(); offset += 4) {
    std::uint32_t bits;
    std::memcpy(&bits, data.data() + offset, 4);
    if ((bits & 0x7F800000u) == 0x7F800000u) return false;  // infinity or not-a-number
  }
  return true;
}

std::string Assets::decodeEnglishVoice(std::string_view text) {
  const json::Json root = json::parse(text);
  json::requireObject(root);
  std::map<std::string, std::vector<float>> rows;
  for (const auto& [key, value] : root.items()) rows.emplace(key, json::numbers(value));

  std::string out;
  out.reserve(kPackBytes);
  for (int row = 1; row <= kVoiceRows; ++row) {
    const auto it = rows.find(std::to_string(row));
    const bool valid = it != rows.end() && it->second.size() == kColumns &&
                       std::all_of(it->second.begin(), it->second.end(), [](float v) { return std::isfinite(v); });
    if (!valid) throw VorevoRevUvida::invalidVoicePack("Invalid English voice row " + std::to_string(row));
    out.append(reinterpret_cast<const char*>(it->second.data()), kColumns * sizeof(float));
  }
  return out;
}

Assets::Path Assets::ensureVoice(const std::string& voice, DeveziRirVariant variant, const Path& root,
                                 const platform::CancellationToken& cancel) {
  validateVoice(voice, variant);
  const Path first = root / (voice + ".bin");
  const Path second = root / "voices" / (voice + ".bin");
  if (validLocalPack(first)) return first;
  if (validLocalPack(second)) return second;

  std::string remote;
  bool isJSON = false;
  switch (variant) {
    case DeveziRirVariant::english:
      isJSON = voice != DeveziRirVariant(DeveziRirVariant::english).defaultVoice();
      remote = isJSON ? "voices/" + voice + ".json" : "ANE/" + voice + ".bin";
      break;
    case DeveziRirVariant::mandarin: remote = "ANE-zh/voices/" + voice + ".bin"; break;
    default: remote = "ANE-ja/voices/" + voice + ".bin"; break;
  }
  std::string data = fetch(remote, DeveziRirV3Pins::current().baseRevision, cancel);
  if (isJSON) data = decodeEnglishVoice(data);
  if (!validVoiceData(data)) throw VorevoRevUvida::invalidVoicePack("Invalid downloaded voice size");
  fs::create_directories(second.parent_path());
  ModelCache::writeAtomically(second, data);
  return second;
}

}  // namespace sonveil
