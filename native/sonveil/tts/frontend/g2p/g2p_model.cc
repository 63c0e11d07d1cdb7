#include "sonveil/tts/frontend/g2p/g2p_model.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <limits>

#include "sonveil/tts/frontend/file_contents.h"
#include "sonveil/tts/frontend/g2p/g2p_model_support.h"
#include "sonveil/text/unicode_text.h"

namespace sonveil {
namespace {

constexpr int kMaxDecodeSteps = 64;

using Json = nlohmann::ordered_json;  // file order decides which duplicate wins

bool fitsInt32(std::int64_t v) {
  return v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max();
}

std::optional<std::int64_t> integerValue(const Json& value) {
  if (value.is_number_integer() && !value.is_number_unsigned()) return value.get<std::int64_t>();
  if (value.is_number_unsigned() && value.get<std::uint64_t>() <= std::numeric_limits<std::int64_t>::max()) {
    return static_cast<std::int64_t>(value.get<std::uint64_t>());
  }
  return std::nullopt;
}

// A decimal integer key: optional sign and ASCII digits, within 64 bits.
std::optional<std::int64_t> integerKey(std::string_view key) {
  std::size_t i = 0;
  const bool negative = !key.empty() && key[0] == '-';
  if (!key.empty() && (key[0] == '-' || key[0] == '+')) i = 1;
  if (i == key.size()) return std::nullopt;
  std::int64_t v = 0;
  for (; i < key.size(); ++i) {
    if (key[i] < '0' || key[i] > '9') return std::nullopt;
    const int d = key[i] - '0';
    if (__builtin_mul_overflow(v, 10, &v) ||
        (negative ? __builtin_sub_overflow(v, d, &v) : __builtin_add_overflow(v, d, &v))) {
      return std::nullopt;
    }
  }
  return v;
}

std::int32_t tokenId(std::int64_t id) {
  if (!fitsInt32(id)) {
    throw G2PModel::G2PModelError::vocabLoadFailed("token id " + std::to_string(id) + " does not fit 32 bits");
  }
  return static_cast<std::int32_t>(id);
}

}  // namespace

// --- errors

G2PModel::G2PModelError G2PModel::G2PModelError::vocabLoadFailed(const std::string& message) {
  return withText(Case::vocabLoadFailed, Kind::modelLoadFailed, "vocabLoadFailed",
                  "Failed to load G2P g2p_vocab.json: ", message);
}

G2PModel::G2PModelError G2PModel::G2PModelError::modelLoadFailed(const std::string& message) {
  return withText(Case::modelLoadFailed, Kind::modelLoadFailed, "modelLoadFailed", "Failed to load G2P CoreML model: ",
                  message);
}

G2PModel::G2PModelError G2PModel::G2PModelError::encoderPredictionFailed() {
  return bare(Case::encoderPredictionFailed, Kind::inferenceFailed, "encoderPredictionFailed",
              "G2P encoder prediction failed.");
}

G2PModel::G2PModelError G2PModel::G2PModelError::decoderPredictionFailed() {
  return bare(Case::decoderPredictionFailed, Kind::inferenceFailed, "decoderPredictionFailed",
              "G2P decoder prediction failed.");
}

// --- model

G2PModel::G2PModel() : logger_("com.sonveil.tts", "G2PModel") {}
G2PModel::~G2PModel() = default;

G2PModel& G2PModel::shared() {
  static G2PModel* instance = new G2PModel();  // lives for the process
  return *instance;
}

void G2PModel::ensureModelsAvailable() {
  std::lock_guard lock(mutex_);
  loadIfNeeded();
}

void G2PModel::loadIfNeeded() {
  if (graphemeToId_ && encoder_ && decoder_) return;
  const std::filesystem::path folder = g2p_support::modelFolder();
  const std::filesystem::path vocabFile = folder / "g2p_vocab.json";
  if (!std::filesystem::exists(vocabFile)) {
    throw G2PModelError::vocabLoadFailed("g2p_vocab.json not found at " + vocabFile.string());
  }
  const Json json = Json::parse(readFileContents(vocabFile));
  const auto invalid = [] { return G2PModelError::vocabLoadFailed("invalid JSON structure"); };
  if (!json.is_object()) throw invalid();
  const auto graphemes = json.find("grapheme_to_id");
  const auto phonemes = json.find("id_to_phoneme");
  if (graphemes == json.end() || !graphemes->is_object() || phonemes == json.end() || !phonemes->is_object()) {
    throw invalid();
  }

  std::unordered_map<std::string, std::int32_t> graphemeToId;
  for (const auto& [key, value] : graphemes->items()) {
    const auto id = integerValue(value);
    if (!id) throw invalid();
    const auto chars = unicode::characters(key);
    if (chars.size() != 1) continue;
    graphemeToId.insert_or_assign(unicode::nfc(chars[0]), tokenId(*id));
  }
  std::unordered_map<std::int64_t, std::string> idToPhoneme;
  for (const auto& [key, value] : phonemes->items()) {
    if (!value.is_string()) throw invalid();
    if (const auto id = integerKey(key)) idToPhoneme.insert_or_assign(*id, value.get<std::string>());
  }
  std::int32_t special[3] = {1, 2, 3};
  const char* names[3] = {"bos_token_id", "eos_token_id", "unk_token_id"};
  for (int k = 0; k < 3; ++k) {
    const auto it = json.find(names[k]);
    if (it == json.end()) continue;
    if (const auto id = integerValue(*it)) special[k] = tokenId(*id);
  }

  const std::size_t graphemeCount = graphemeToId.size();
  const std::size_t phonemeCount = idToPhoneme.size();
  graphemeToId_ = std::move(graphemeToId);
  idToPhoneme_ = std::move(idToPhoneme);
  bosTokenId_ = special[0];
  eosTokenId_ = special[1];
  unkTokenId_ = special[2];
  logger_.info("Loaded G2P vocab (" + std::to_string(graphemeCount) + " graphemes, " + std::to_string(phonemeCount) +
               " phonemes)");

  g2p_support::loadCpuOnly(folder / "G2PEncoder.mlmodelc", folder / "G2PDecoder.mlmodelc", encoder_, decoder_,
                           [](const std::string& detail) { throw G2PModelError::modelLoadFailed(detail); });
  logger_.info("Loaded G2P CoreML models");
}

std::optional<std::vector<std::string>> G2PModel::phonemize(std::string_view word,
                                                            const platform::CancellationToken& cancel) {
  std::lock_guard lock(mutex_);
  if (!g2p_support::loadUnlessContinuousIntegration(
          [this] { loadIfNeeded(); }, logger_, "G2P unavailable in CI, returning nil for word: " + std::string(word))) {
    return std::nullopt;
  }
  if (!graphemeToId_ || !idToPhoneme_ || !encoder_ || !decoder_) return std::nullopt;

  std::vector<std::int32_t> inputIds = {bosTokenId_};
  for (const std::string& c : unicode::characters(word)) {
    const auto it = graphemeToId_->find(unicode::nfc(c));
    inputIds.push_back(it == graphemeToId_->end() ? unkTokenId_ : it->second);
  }
  inputIds.push_back(eosTokenId_);

  coreml::MLDictionaryFeatureProvider encoderInput(
      {{"input_ids", g2p_support::int32Array(inputIds, {1, static_cast<std::int64_t>(inputIds.size())})}});
  const auto hidden = g2p_support::predictArray(*encoder_, encoderInput, "encoder_hidden_states");
  if (!hidden) throw G2PModelError::encoderPredictionFailed();

  std::vector<std::int32_t> decoded = {bosTokenId_};
  for (int step = 0; step < kMaxDecodeSteps; ++step) {
    cancel.checkCancelled();
    const auto length = static_cast<std::int64_t>(decoded.size());
    std::vector<std::int32_t> positions(decoded.size());
    for (std::size_t k = 0; k < positions.size(); ++k) positions[k] = static_cast<std::int32_t>(k + 2);
    auto mask = coreml::MLMultiArray::make({1, length, length}, coreml::DataType::Float32);
    float* m = mask->data<float>();
    for (std::int64_t j = 0; j < length; ++j) {
      for (std::int64_t k = j + 1; k < length; ++k) m[j * length + k] = -10000.0f;
    }
    coreml::MLDictionaryFeatureProvider decoderInput({
        {"decoder_input_ids", g2p_support::int32Array(decoded, {1, length})},
        {"encoder_hidden_states", hidden},
        {"position_ids", g2p_support::int32Array(positions, {1, length})},
        {"causal_mask", mask},
    });
    const auto logits = g2p_support::predictArray(*decoder_, decoderInput, "logits");
    const auto pick = logits ? g2p_support::argmaxOfRow(*logits, length - 1) : std::nullopt;
    if (!pick) throw G2PModelError::decoderPredictionFailed();
    if (*pick == eosTokenId_) break;
    if (!fitsInt32(*pick)) throw G2PModelError::decoderPredictionFailed();
    decoded.push_back(static_cast<std::int32_t>(*pick));
  }

  std::vector<std::string> phonemes;
  for (const std::int32_t id : decoded) {
    if (id == 0 || id == bosTokenId_ || id == eosTokenId_ || id == unkTokenId_) continue;
    if (const auto it = idToPhoneme_->find(id); it != idToPhoneme_->end()) phonemes.push_back(it->second);
  }
  if (phonemes.empty()) return std::nullopt;
  return phonemes;
}

}  // namespace sonveil
