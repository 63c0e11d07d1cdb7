#include "sonveil/tts/pocket/pocket_tts_constants_loader.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <fstream>
#include <limits>
#include <set>

#include "sonveil/runtime/app_logger.h"
#include "sonveil/runtime/little_endian.h"
#include "sonveil/text/unicode_text.h"
#include "sonveil/tts/common/shape_text.h"
#include "sonveil/tts/pocket/unicode_text.h"

namespace sonveil {
namespace fs = std::filesystem;

namespace {

using LoadError = PocketTtsConstantsLoader::LoadError;

const AppLogger& constantsLogger() {
  static const AppLogger log("PocketTtsConstantsLoader");
  return log;
}


float floatAt(std::string_view bytes, uint64_t offset) { return readLEFloat32(bytes.data() + offset); }

std::vector<float> floatsOf(std::string_view bytes, uint64_t offset, uint64_t count) {
  std::vector<float> out(count);
  for (uint64_t i = 0; i < count; ++i) out[i] = floatAt(bytes, offset + 4 * i);
  return out;
}

// A JSON number that is a whole value within the signed 64-bit range.
std::optional<int64_t> wholeNumber(const nlohmann::json& v) {
  if (v.is_number_integer()) {
    if (v.is_number_unsigned() && v.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
      return std::nullopt;
    return v.get<int64_t>();
  }
  if (v.is_number_float()) {
    const double d = v.get<double>();
    if (!std::isfinite(d) || d != std::trunc(d) || std::fabs(d) >= 9.2e18) return std::nullopt;
    return static_cast<int64_t>(d);
  }
  return std::nullopt;
}

// Shape values are taken as integers (a fraction is dropped).
std::optional<int64_t> shapeNumber(const nlohmann::json& v) {
  if (v.is_number_float()) {
    const double d = v.get<double>();
    if (!std::isfinite(d) || std::fabs(d) >= 9.2e18) return std::nullopt;
    return static_cast<int64_t>(d);
  }
  return wholeNumber(v);
}

std::optional<int64_t> decimalInteger(std::string_view text) {
  size_t i = 0;
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    i = 1;
  }
  if (i >= text.size()) return std::nullopt;
  uint64_t value = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    value = value * 10 + static_cast<uint64_t>(text[i] - '0');
    if (value > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) + (negative ? 1 : 0)) return std::nullopt;
  }
  return negative ? static_cast<int64_t>(0 - value) : static_cast<int64_t>(value);
}

}  // namespace

std::string readPocketFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw fs::filesystem_error("cannot open file", file, std::error_code(errno ? errno : EIO, std::generic_category()));
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw fs::filesystem_error("cannot read file", file, std::error_code(EIO, std::generic_category()));
  return bytes;
}

LoadError LoadError::fileNotFound(const std::string& text) {
  return withText(Case::fileNotFound, Kind::modelNotFound, "fileNotFound", "File not found: ", text);
}
LoadError LoadError::invalidSize(const std::string& text, int64_t expected, int64_t actual) {
  LoadError e(Case::invalidSize, Kind::modelLoadFailed,
              text + " (expected " + std::to_string(expected) + ", actual " + std::to_string(actual) + ")",
              platform::caseForm("invalidSize", text, std::to_string(expected) + ", " + std::to_string(actual)), text);
  e.expected_ = expected;
  e.actual_ = actual;
  return e;
}
LoadError LoadError::malformed(const std::string& text) {
  return withText(Case::malformed, Kind::modelLoadFailed, "malformed", "", text);
}
LoadError LoadError::tokenizerLoadFailed(const std::string& text) {
  return withText(Case::tokenizerLoadFailed, Kind::modelLoadFailed, "tokenizerLoadFailed", "Tokenizer load failed: ",
                  text);
}

std::vector<float> PocketTtsConstantsLoader::loadFloatArray(const fs::path& file, int64_t expectedCount,
                                                            const std::string& name) {
  if (!fs::exists(file)) throw LoadError::fileNotFound(name);
  const std::string bytes = readPocketFile(file);
  const int64_t n = static_cast<int64_t>(bytes.size() / 4);
  if (n != expectedCount) throw LoadError::invalidSize(name, expectedCount, n);
  return floatsOf(bytes, 0, static_cast<uint64_t>(n));
}

std::vector<float> PocketTtsConstantsLoader::loadFloatArrayMultipleOf(const fs::path& file, int64_t rowSize,
                                                                      const std::string& name) {
  if (!fs::exists(file)) throw LoadError::fileNotFound(name);
  const std::string bytes = readPocketFile(file);
  const int64_t n = static_cast<int64_t>(bytes.size() / 4);
  if (bytes.size() < 4 || n % rowSize != 0) throw LoadError::invalidSize(name, rowSize, n);
  return floatsOf(bytes, 0, static_cast<uint64_t>(n));
}

PocketTtsConstantsBundle PocketTtsConstantsLoader::load(const fs::path& languageRoot) {
  const fs::path constants = languageRoot / "constants_bin";
  PocketTtsConstantsBundle bundle;
  bundle.bosEmbedding = loadFloatArray(constants / "bos_emb.bin", PocketTtsConstants::latentDim, "bos_emb");
  bundle.textEmbedTable =
      loadFloatArrayMultipleOf(constants / "text_embed_table.bin", PocketTtsConstants::embeddingDim, "text_embed_table");
  const fs::path tokenizerFile = constants / "tokenizer.model";
  if (!fs::exists(tokenizerFile)) throw LoadError::fileNotFound("tokenizer.model");
  const std::string model = readPocketFile(tokenizerFile);
  try {
    bundle.tokenizer = std::make_shared<const SentencePieceTokenizer>(model);
  } catch (const SentencePieceProto::ParseError& e) {
    throw LoadError::tokenizerLoadFailed(e.description());
  }
  const fs::path bosBeforeVoice = constants / "bos_before_voice.bin";
  if (fs::exists(bosBeforeVoice)) {
    bundle.bosBeforeVoice = loadFloatArray(bosBeforeVoice, PocketTtsConstants::embeddingDim, "bos_before_voice");
  } else {
    constantsLogger().debug(
        "PocketTTS constants_bin/bos_before_voice.bin not present; cloned-voice v1 prefill will fail until the "
        "language pack is updated");
  }
  constantsLogger().info("Loaded PocketTTS constants from " + languageRoot.filename().string());
  return bundle;
}

std::string PocketTtsConstantsLoader::sanitizeVoiceName(std::string_view name) {
  std::string out;
  for (const std::string& c : unicode::characters(name))
    if (c == "_" || pocket::characterIsLetter(c) || pocket::characterIsNumber(c)) out += c;
  return out;
}

PocketTtsVoiceData PocketTtsConstantsLoader::loadVoice(const std::string& name, const fs::path& languageRoot) {
  const std::string sanitized = sanitizeVoiceName(name);
  if (sanitized.empty()) throw LoadError::fileNotFound("invalid voice name: " + name);
  const fs::path file = languageRoot / "constants_bin" / (sanitized + ".safetensors");
  if (!fs::exists(file)) throw LoadError::fileNotFound(sanitized + ".safetensors");
  auto snapshot = std::make_shared<PocketTtsVoiceCacheSnapshot>(loadVoiceSnapshot(file, sanitized));
  constantsLogger().info("Loaded PocketTTS voice '" + sanitized + "' from safetensors (" +
                std::to_string(snapshot->layers.size()) + " layers, seq=" + std::to_string(snapshot->cacheSeqLen) +
                ")");
  PocketTtsVoiceData voice;
  voice.cacheSnapshot = std::move(snapshot);
  return voice;
}

std::map<std::string, PocketTtsConstantsLoader::SafetensorsTensor> PocketTtsConstantsLoader::parseSafetensors(
    std::string_view bytes, const std::string& fileLabel) {
  const std::string label = fileLabel + ".safetensors: ";
  const uint64_t size = bytes.size();
  const int64_t sizeValue = static_cast<int64_t>(size);
  if (size < 8) throw LoadError::invalidSize(label + "too small", 8, sizeValue);
  uint64_t headerLength = 0;
  for (int k = 0; k < 8; ++k) headerLength |= static_cast<uint64_t>(static_cast<uint8_t>(bytes[k])) << (8 * k);
  if (headerLength > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
    throw LoadError::invalidSize(label + "header length " + std::to_string(headerLength) + " exceeds Int.max",
                                 std::numeric_limits<int64_t>::max(), sizeValue);
  if (size - 8 < headerLength)
    throw LoadError::invalidSize(label + "header overflow", sizeValue, static_cast<int64_t>(headerLength));

  nlohmann::json header;
  try {
    header = nlohmann::json::parse(bytes.substr(8, headerLength));
  } catch (const nlohmann::json::exception& e) {  // syntax, and numbers too large for a double
    throw LoadError::malformed(label + "header JSON parse failed: " + e.what());
  }
  if (!header.is_object()) throw LoadError::malformed(label + "header is not a JSON object");

  const uint64_t dataStart = 8 + headerLength;
  std::map<std::string, SafetensorsTensor> out;
  for (const auto& [key, entry] : header.items()) {
    if (key == "__metadata__" || !entry.is_object()) continue;
    const auto dtype = entry.find("dtype"), shape = entry.find("shape"), offsets = entry.find("data_offsets");
    if (dtype == entry.end() || !dtype->is_string() || shape == entry.end() || !shape->is_array() ||
        offsets == entry.end() || !offsets->is_array() || offsets->size() != 2)
      throw LoadError::malformed(label + "malformed entry '" + key + "'");
    SafetensorsTensor tensor;
    tensor.dtype = dtype->get<std::string>();
    for (const auto& d : *shape) {
      const auto value = shapeNumber(d);
      if (!value) throw LoadError::malformed(label + "bad shape for '" + key + "'");
      tensor.shape.push_back(*value);
    }
    // Offsets must be whole, non-negative numbers; anything else could point outside the file.
    const auto begin = wholeNumber((*offsets)[0]), end = wholeNumber((*offsets)[1]);
    if (!begin || !end || *begin < 0 || *end < 0) throw LoadError::malformed(label + "bad offsets for '" + key + "'");
    if (*end < *begin) throw LoadError::invalidSize(label + "negative span for '" + key + "'", *begin, *end);
    const uint64_t endU = static_cast<uint64_t>(*end);
    if (endU > size - dataStart) {
      const uint64_t absoluteEnd = endU > std::numeric_limits<uint64_t>::max() - dataStart ? std::numeric_limits<uint64_t>::max() : dataStart + endU;
      const int64_t actual = absoluteEnd > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())
                                 ? std::numeric_limits<int64_t>::max()
                                 : static_cast<int64_t>(absoluteEnd);
      throw LoadError::invalidSize(label + "tensor '" + key + "' overflows file", sizeValue, actual);
    }
    tensor.byteOffset = dataStart + static_cast<uint64_t>(*begin);
    tensor.byteCount = endU - static_cast<uint64_t>(*begin);
    out[key] = std::move(tensor);
  }
  return out;
}

PocketTtsVoiceCacheSnapshot PocketTtsConstantsLoader::loadVoiceSnapshot(const fs::path& file,
                                                                        const std::string& voiceName) {
  const std::string bytes = readPocketFile(file);
  const std::string label = voiceName + ".safetensors: ";
  const auto entries = parseSafetensors(bytes, voiceName);

  static const std::string prefix = "transformer.layers.";
  std::map<int64_t, const SafetensorsTensor*> caches, offsets;
  for (const auto& [name, tensor] : entries) {
    if (name.rfind(prefix, 0) != 0) continue;
    const std::string_view rest = std::string_view(name).substr(prefix.size());
    const size_t dot = rest.find('.');
    if (dot == std::string_view::npos) continue;
    const auto index = decimalInteger(rest.substr(0, dot));
    if (!index) continue;
    const std::string_view suffix = rest.substr(dot);
    if (suffix == ".self_attn/cache") caches[*index] = &tensor;
    else if (suffix == ".self_attn/offset") offsets[*index] = &tensor;
  }
  if (caches.empty())
    throw LoadError::invalidSize(label + "no transformer.layers.*.self_attn/cache entries", 1, 0);
  std::vector<int64_t> cacheIndices, offsetIndices;
  for (const auto& [index, tensor] : caches) cacheIndices.push_back(index);
  for (const auto& [index, tensor] : offsets) offsetIndices.push_back(index);
  if (cacheIndices != offsetIndices)
    throw LoadError::malformed(label + "cache/offset layer indices differ (caches: " + shapeText(cacheIndices) +
                               ", offsets: " + shapeText(offsetIndices) + ")");
  for (size_t k = 0; k < cacheIndices.size(); ++k)
    if (cacheIndices[k] != static_cast<int64_t>(k))
      throw LoadError::invalidSize(label + "layer indices not contiguous (gap at " + std::to_string(k) + ")",
                                   static_cast<int64_t>(k), cacheIndices[k]);

  const std::vector<int64_t>& first = caches.at(0)->shape;
  if (first.size() != 5 || first[0] != 2 || first[1] != 1 || first[2] < 0 || first[3] != PocketTtsConstants::kvHeads ||
      first[4] != PocketTtsConstants::kvHeadDim || first[2] > std::numeric_limits<int>::max())
    throw LoadError::malformed(label + "unexpected cache shape " + shapeText(first));

  PocketTtsVoiceCacheSnapshot snapshot;
  snapshot.cacheSeqLen = static_cast<int>(first[2]);
  for (size_t layer = 0; layer < caches.size(); ++layer) {
    const SafetensorsTensor& cache = *caches.at(static_cast<int64_t>(layer));
    const SafetensorsTensor& offset = *offsets.at(static_cast<int64_t>(layer));
    const std::string L = std::to_string(layer);
    if (cache.shape != first)
      throw LoadError::malformed(label + "cache shape mismatch at layer " + L + " (" + shapeText(cache.shape) + " vs " +
                                 shapeText(first) + ")");
    if (cache.dtype != "F32")
      throw LoadError::malformed(label + "layer " + L + " cache dtype " + cache.dtype + " (want F32)");
    if (offset.dtype != "I64" || offset.shape != std::vector<int64_t>{1})
      throw LoadError::malformed(label + "layer " + L + " offset shape/dtype unexpected (" + shapeText(offset.shape) +
                                 ", " + offset.dtype + ")");
    if (offset.byteCount < 8)
      throw LoadError::malformed(label + "layer " + L + " offset tensor holds " + std::to_string(offset.byteCount) +
                                 " bytes (want 8)");
    PocketTtsVoiceCacheSnapshot::LayerCache layerCache;
    layerCache.cache = floatsOf(bytes, cache.byteOffset, cache.byteCount / 4);
    uint64_t raw = 0;
    for (int k = 0; k < 8; ++k)
      raw |= static_cast<uint64_t>(static_cast<uint8_t>(bytes[offset.byteOffset + k])) << (8 * k);
    layerCache.offset = static_cast<int64_t>(raw);
    snapshot.layers.push_back(std::move(layerCache));
  }
  return snapshot;
}

}  // namespace sonveil
