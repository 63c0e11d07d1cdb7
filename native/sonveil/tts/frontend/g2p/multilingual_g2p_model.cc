#include "sonveil/tts/frontend/g2p/multilingual_g2p_model.h"

#include <filesystem>
#include <limits>

#include "sonveil/tts/frontend/g2p/g2p_model_support.h"
#include "sonveil/text/unicode_text.h"

namespace sonveil {

// --- languages

namespace {

struct LanguageInfo {
  MultilingualG2PLanguage language;
  const char* code;
  const char* voicePrefixes[2];
};

constexpr std::array<LanguageInfo, 9> kLanguages = {{
    {MultilingualG2PLanguage::americanEnglish, "eng-us", {"af", "am"}},
    {MultilingualG2PLanguage::britishEnglish, "eng-uk", {"bf", "bm"}},
    {MultilingualG2PLanguage::spanish, "spa", {"ef", "em"}},
    {MultilingualG2PLanguage::french, "fra", {"ff", "fm"}},
    {MultilingualG2PLanguage::hindi, "hin", {"hf", "hm"}},
    {MultilingualG2PLanguage::italian, "ita", {"if", "im"}},
    {MultilingualG2PLanguage::japanese, "jpn", {"jf", "jm"}},
    {MultilingualG2PLanguage::brazilianPortuguese, "por-bz", {"pf", "pm"}},
    {MultilingualG2PLanguage::mandarinChinese, "cmn", {"zf", "zm"}},
}};

const LanguageInfo& info(MultilingualG2PLanguage language) { return kLanguages[static_cast<std::size_t>(language)]; }

}  // namespace

const std::array<MultilingualG2PLanguage, 9>& MultilingualG2PLanguages::allCases() {
  static const std::array<MultilingualG2PLanguage, 9> cases = [] {
    std::array<MultilingualG2PLanguage, 9> out{};
    for (std::size_t k = 0; k < kLanguages.size(); ++k) out[k] = kLanguages[k].language;
    return out;
  }();
  return cases;
}

std::string MultilingualG2PLanguages::rawValue(MultilingualG2PLanguage language) { return info(language).code; }
std::string MultilingualG2PLanguages::charsiuCode(MultilingualG2PLanguage language) { return info(language).code; }

std::optional<MultilingualG2PLanguage> MultilingualG2PLanguages::fromRawValue(std::string_view raw) {
  for (const auto& l : kLanguages) {
    if (raw == l.code) return l.language;
  }
  return std::nullopt;
}

std::string MultilingualG2PLanguages::prefix(MultilingualG2PLanguage language) {
  std::string out = "<";
  out += info(language).code;
  out += ">: ";
  return out;
}

std::optional<MultilingualG2PLanguage> MultilingualG2PLanguages::fromKokoroVoice(std::string_view voice) {
  const auto chars = unicode::characters(voice);
  if (chars.size() < 2) return std::nullopt;
  const std::string head = chars[0] + chars[1];
  for (const auto& l : kLanguages) {
    if (head == l.voicePrefixes[0] || head == l.voicePrefixes[1]) return l.language;
  }
  return std::nullopt;
}

// --- errors

MultilingualG2PError MultilingualG2PError::modelLoadFailed(const std::string& detail) {
  return withText(Case::modelLoadFailed, Kind::modelLoadFailed, "modelLoadFailed",
                  "Failed to load multilingual G2P CoreML model: ", detail);
}

MultilingualG2PError MultilingualG2PError::encoderPredictionFailed() {
  return bare(Case::encoderPredictionFailed, Kind::inferenceFailed, "encoderPredictionFailed",
              "Multilingual G2P encoder prediction failed.");
}

MultilingualG2PError MultilingualG2PError::decoderPredictionFailed() {
  return bare(Case::decoderPredictionFailed, Kind::inferenceFailed, "decoderPredictionFailed",
              "Multilingual G2P decoder prediction failed.");
}

// --- model

MultilingualG2PModel::MultilingualG2PModel() : logger_("com.sonveil.tts", "MultilingualG2PModel") {}
MultilingualG2PModel::~MultilingualG2PModel() = default;

MultilingualG2PModel& MultilingualG2PModel::shared() {
  static MultilingualG2PModel* instance = new MultilingualG2PModel();  // lives for the process
  return *instance;
}

void MultilingualG2PModel::ensureModelsAvailable() {
  std::lock_guard lock(mutex_);
  loadIfNeeded();
}

void MultilingualG2PModel::loadIfNeeded() {
  if (encoder_ && decoder_) return;
  const std::filesystem::path folder = g2p_support::modelFolder();
  g2p_support::loadCpuOnly(folder / "MultilingualG2PEncoder.mlmodelc", folder / "MultilingualG2PDecoder.mlmodelc",
                           encoder_, decoder_,
                           [](const std::string& detail) { throw MultilingualG2PError::modelLoadFailed(detail); });
  logger_.info("Loaded multilingual G2P CoreML models from " + folder.string());
}

std::optional<std::vector<std::string>> MultilingualG2PModel::phonemize(std::string_view word,
                                                                        MultilingualG2PLanguage language,
                                                                        const platform::CancellationToken& cancel) {
  std::lock_guard lock(mutex_);
  if (!g2p_support::loadUnlessContinuousIntegration(
          [this] { loadIfNeeded(); }, logger_,
          "Multilingual G2P unavailable in CI, returning nil for word: " + std::string(word))) {
    return std::nullopt;
  }
  if (!encoder_ || !decoder_) return std::nullopt;

  const std::string text = MultilingualG2PLanguages::prefix(language) + std::string(word);
  std::vector<std::int32_t> ids;
  ids.reserve(text.size());
  for (const unsigned char byte : text) ids.push_back(static_cast<std::int32_t>(byte) + byteOffset);
  const std::vector<std::int64_t> shape = {1, static_cast<std::int64_t>(ids.size())};
  const auto inputIds = g2p_support::int32Array(ids, shape);
  const auto attentionMask = g2p_support::int32Array(std::vector<std::int32_t>(ids.size(), 1), shape);

  const auto hidden = g2p_support::predictArray(
      *encoder_, coreml::MLDictionaryFeatureProvider({{"input_ids", inputIds}, {"attention_mask", attentionMask}}),
      "last_hidden_state");
  if (!hidden) throw MultilingualG2PError::encoderPredictionFailed();

  std::vector<std::int32_t> decoderIds = {padTokenId};
  for (int step = 0; step < maxDecodeSteps; ++step) {
    cancel.checkCancelled();
    const auto length = static_cast<std::int64_t>(decoderIds.size());
    const auto logits =
        g2p_support::predictArray(*decoder_,
                                  coreml::MLDictionaryFeatureProvider({
                                      {"decoder_input_ids", g2p_support::int32Array(decoderIds, {1, length})},
                                      {"encoder_hidden_states", hidden},
                                      {"encoder_attention_mask", attentionMask},
                                  }),
                                  "logits");
    const auto pick = logits ? g2p_support::argmaxOfRow(*logits, length - 1) : std::nullopt;
    if (!pick) throw MultilingualG2PError::decoderPredictionFailed();
    if (*pick == eosTokenId) break;
    if (*pick > std::numeric_limits<std::int32_t>::max()) throw MultilingualG2PError::decoderPredictionFailed();
    decoderIds.push_back(static_cast<std::int32_t>(*pick));
  }

  std::string bytes;
  for (std::size_t k = 1; k < decoderIds.size(); ++k) {
    const std::int32_t id = decoderIds[k];
    if (id >= byteOffset && id <= 255 + byteOffset) bytes.push_back(static_cast<char>(id - byteOffset));
  }
  if (bytes.empty() || !unicode::isValidUtf8(bytes)) return std::nullopt;
  std::vector<std::string> symbols;
  for (std::string& c : unicode::characters(bytes)) {
    if (!unicode::isBlank(unicode::scalars(c).front())) symbols.push_back(std::move(c));
  }
  return symbols;
}

}  // namespace sonveil
