#include "sonveil/asr/cohere/cohere_pipeline.h"

#include <unicode/utf8.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <system_error>

#include <nlohmann/json.hpp>

#include "sonveil/asr/common/token_stream_merge.h"
#include "sonveil/hub/model_loader.h"
#include "sonveil/runtime/prediction_helpers.h"
#include "sonveil/runtime/tokenizer.h"

namespace sonveil {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kEncoderFile = "cohere_encoder.mlmodelc";
constexpr std::string_view kWordBoundary = "\u2581";

double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// An optional sign, then decimal digits only, within int64.
std::optional<int64_t> decimalId(const std::string& key) {
  std::size_t at = 0;
  bool negative = false;
  if (!key.empty() && (key[0] == '+' || key[0] == '-')) {
    negative = key[0] == '-';
    at = 1;
  }
  if (at == key.size()) return std::nullopt;
  uint64_t magnitude = 0;
  for (; at < key.size(); ++at) {
    const char c = key[at];
    if (c < '0' || c > '9') return std::nullopt;
    if (magnitude > (uint64_t{1} << 63) / 10) return std::nullopt;
    magnitude = magnitude * 10 + static_cast<uint64_t>(c - '0');
  }
  if (magnitude > (negative ? uint64_t{1} << 63 : uint64_t{INT64_MAX})) return std::nullopt;
  return negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
}

// The bytes as UTF-8, each maximal invalid subpart replaced by U+FFFD.
std::string decodeUtf8Lossy(const std::string& bytes) {
  std::string text;
  const auto* s = reinterpret_cast<const uint8_t*>(bytes.data());
  const auto length = static_cast<int32_t>(bytes.size());
  for (int32_t i = 0; i < length;) {
    const int32_t start = i;
    UChar32 c;
    U8_NEXT(s, i, length, c);
    if (c < 0) {
      text += "\uFFFD";
    } else {
      text.append(bytes, static_cast<std::size_t>(start), static_cast<std::size_t>(i - start));
    }
  }
  return text;
}

std::string replaceAll(const std::string& text, std::string_view from, std::string_view to) {
  std::string out;
  std::size_t at = 0;
  for (std::size_t found; (found = text.find(from, at)) != std::string::npos; at = found + from.size()) {
    out.append(text, at, found - at);
    out.append(to);
  }
  out.append(text, at);
  return out;
}

}  // namespace

std::string_view CoherePipeline::DecoderVariant::compiledFileName() const {
  return *this == v2 ? "cohere_decoder_cache_external_v2.mlmodelc" : "cohere_decoder_cache_external.mlmodelc";
}

CoherePipeline::CoherePipeline(std::shared_ptr<const CohereMelSpectrogram> mel) : melExtractor_(std::move(mel)) {}

// MARK: - Loading

CoherePipeline::LoadedModels CoherePipeline::loadModels(const fs::path& encoderDir, const fs::path& decoderDir,
                                                        const fs::path& vocabDir, DecoderVariant decoderVariant,
                                                        coreml::MLComputeUnits computeUnits) {
  const AppLogger logger("CoherePipeline");
  coreml::MLModelConfiguration configuration;
  configuration.computeUnits = computeUnits;
  const fs::path encoderPath = encoderDir / kEncoderFile;
  const fs::path decoderPath = decoderDir / decoderVariant.compiledFileName();
  std::error_code ec;
  if (!fs::exists(decoderPath, ec)) {
    throw CohereAsrError::modelNotFound("Decoder not found at " + decoderPath.string() + " (variant: " +
                                        std::string(decoderVariant.caseName()) + ").");
  }
  logger.info("Loading encoder from " + encoderPath.string());
  LoadedModels models;
  models.encoder = ModelLoader::open(encoderPath, configuration);
  logger.info("Loading decoder from " + decoderPath.string());
  models.decoder = ModelLoader::open(decoderPath, configuration);
  if (models.decoder->modelDescription().input("k_cache_0") == nullptr) {
    throw CohereAsrError::decodingFailed("Decoder at " + decoderPath.string() +
                                         " is not cache-external (missing k_cache_0).");
  }
  models.vocabulary = loadVocabulary(vocabDir);
  models.decoderVariant = decoderVariant;
  return models;
}

CoherePipeline::Vocabulary CoherePipeline::loadVocabulary(const fs::path& vocabDir) {
  const fs::path file = vocabDir / "vocab.json";
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::system_error(errno ? errno : ENOENT, std::generic_category(), "Cannot read " + file.string());
  std::ostringstream content;
  content << in.rdbuf();
  // Ordered, so that of two keys naming one id the later in the file wins.
  const nlohmann::ordered_json root = nlohmann::ordered_json::parse(content.str());
  const bool allTexts =
      root.is_object() && std::all_of(root.begin(), root.end(), [](const auto& value) { return value.is_string(); });
  if (!allTexts) throw CohereAsrError::modelNotFound("Invalid vocab.json format");
  Vocabulary vocabulary;
  for (const auto& [key, value] : root.items()) {
    if (const auto id = decimalId(key)) vocabulary[*id] = value.template get<std::string>();
  }
  AppLogger("CoherePipeline").info("Loaded vocabulary with " + std::to_string(vocabulary.size()) + " tokens");
  return vocabulary;
}

// MARK: - Transcription

CoherePipeline::TranscriptionResult CoherePipeline::transcribe(std::span<const float> audio, const LoadedModels& models,
                                                               Language language, int64_t maxNewTokens,
                                                               float repetitionPenalty, int64_t noRepeatNgram,
                                                               const platform::CancellationToken& cancel) const {
  const auto start = std::chrono::steady_clock::now();
  if (!models.encoder || !models.decoder) throw CohereAsrError::invalidInput("Models are not loaded");
  if (static_cast<int64_t>(audio.size()) > CohereAsrConfig::maxSamples) {
    logger_.warning("audio longer than 35 s (" + std::to_string(audio.size()) +
                    " samples); transcribing the first 35 s, use transcribeLong for the rest");
  }
  // Features of the whole input (normalized over all of it), then cut to the encoder's frames.
  CohereMelSpectrogram::Output features = melExtractor_->compute(audio);
  auto [mel, featureLength] =
      CohereMelSpectrogram::padOrTruncate(std::move(features.mel), features.validFrames, encoderMelFrames);
  if (featureLength < 1) throw CohereAsrError::invalidInput("Audio too short to extract mel features");
  cancel.checkCancelled();

  TranscriptionResult result;
  const auto encoderStart = std::chrono::steady_clock::now();
  const EncoderOutput encoded = runEncoder(mel, featureLength, *models.encoder);
  result.encoderSeconds = secondsSince(encoderStart);

  const auto decoderStart = std::chrono::steady_clock::now();
  result.tokenIds = decodeCacheExternal(encoded.hiddenStates, encoded.validFrames, language, maxNewTokens,
                                        repetitionPenalty, noRepeatNgram, *models.decoder,
                                        models.decoderVariant.usesStaticSelfMask(), cancel);
  result.decoderSeconds = secondsSince(decoderStart);
  result.text = convertTokensToText(result.tokenIds, models.vocabulary);
  result.totalSeconds = secondsSince(start);
  return result;
}

CoherePipeline::TranscriptionResult CoherePipeline::transcribeLong(std::span<const float> audio,
                                                                   const LoadedModels& models, Language language,
                                                                   int64_t maxNewTokens, float repetitionPenalty,
                                                                   int64_t noRepeatNgram,
                                                                   const platform::CancellationToken& cancel) const {
  const auto start = std::chrono::steady_clock::now();
  const auto count = static_cast<int64_t>(audio.size());
  const int64_t window = CohereAsrConfig::maxSamples;
  if (count <= window) return transcribe(audio, models, language, maxNewTokens, repetitionPenalty, noRepeatNgram, cancel);

  const auto hop = static_cast<int64_t>(CohereAsrConfig::chunkHopSeconds) * CohereAsrConfig::sampleRate;
  TranscriptionResult result;
  std::vector<int64_t> merged;
  for (int64_t from = 0;; from += hop) {
    const int64_t to = std::min(count, from + window);
    const TranscriptionResult part =
        transcribe(audio.subspan(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from)), models, language,
                   maxNewTokens, repetitionPenalty, noRepeatNgram, cancel);
    merged = mergeTokenStreams(merged, part.tokenIds, 32, 4);
    result.encoderSeconds += part.encoderSeconds;
    result.decoderSeconds += part.decoderSeconds;
    if (from + window >= count) break;
  }
  result.text = convertTokensToText(merged, models.vocabulary);
  result.tokenIds = std::move(merged);
  result.totalSeconds = secondsSince(start);
  return result;
}

CoherePipeline::EncoderOutput CoherePipeline::runEncoder(const CohereMelSpectrogram::Matrix& paddedMel,
                                                         int64_t featureLength, const coreml::MLModel& encoder) const {
  const int64_t bins = CohereAsrConfig::numMelBins;
  const bool fits = static_cast<int64_t>(paddedMel.size()) >= bins &&
                    std::all_of(paddedMel.begin(), paddedMel.begin() + bins,
                                [](const auto& row) { return static_cast<int64_t>(row.size()) >= encoderMelFrames; });
  if (!fits) throw CohereAsrError::invalidInput("Mel features must have 128 rows of 3500 frames");
  auto features = MLMultiArray::make({1, bins, encoderMelFrames}, DataType::Float32);
  float* out = features->data<float>();
  for (int64_t m = 0; m < bins; ++m) {
    std::copy_n(paddedMel[static_cast<std::size_t>(m)].begin(), encoderMelFrames, out + m * encoderMelFrames);
  }
  auto length = MLMultiArray::make({1}, DataType::Int32);
  length->data<int32_t>()[0] = static_cast<int32_t>(featureLength);
  auto inputs = std::make_shared<const MLDictionaryFeatureProvider>(std::map<std::string, MLFeatureValue>{
      {"input_features", MLFeatureValue(features)}, {"feature_length", MLFeatureValue(length)}});
  const auto output = compatPrediction(encoder, inputs).get();
  MLMultiArrayPtr hidden = output->multiArray("hidden_states");
  if (!hidden) throw CohereAsrError::encodingFailed("Encoder output missing 'hidden_states'");
  if (hidden->shape().size() < 2) throw CohereAsrError::encodingFailed("Encoder output 'hidden_states' has no sequence dimension");
  const int64_t sequence = hidden->shape()[1];
  return {std::move(hidden), encoderValidFrames(featureLength, sequence, encoderMelFrames, encoderFrames)};
}

int64_t CoherePipeline::encoderValidFrames(int64_t featureLength, int64_t encoderSeqLen, int64_t melFrames,
                                           int64_t encoderFrames) {
  const double scaled = std::ceil(static_cast<double>(featureLength * encoderFrames) / static_cast<double>(melFrames));
  return std::max<int64_t>(1, std::min(static_cast<int64_t>(scaled), encoderSeqLen));
}

// MARK: - Tokens to text

std::optional<uint8_t> CoherePipeline::parseByteFallback(std::string_view piece) {
  if (piece.size() != 6 || piece.substr(0, 3) != "<0x" || piece.back() != '>') return std::nullopt;
  auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  const int high = digit(piece[3]);
  const int low = digit(piece[4]);
  if (high < 0 || low < 0) return std::nullopt;
  return static_cast<uint8_t>(high * 16 + low);
}

std::string CoherePipeline::convertTokensToText(std::span<const int64_t> tokenIds, const Vocabulary& vocabulary) {
  std::string text;
  std::string pending;  // raw bytes waiting to be read as UTF-8
  auto flush = [&] {
    text += decodeUtf8Lossy(pending);
    pending.clear();
  };
  for (int64_t id : tokenIds) {
    if (id <= CohereAsrConfig::SpecialTokens::startToken) continue;
    const auto found = vocabulary.find(id);
    if (found == vocabulary.end()) continue;
    const std::string& piece = found->second;
    if (piece.empty() || piece.starts_with("<|")) continue;
    if (const auto byte = parseByteFallback(piece)) {
      pending.push_back(static_cast<char>(*byte));
      continue;
    }
    flush();
    text += piece;
  }
  flush();
  return trimSpaceSeparators(replaceAll(text, kWordBoundary, " "));
}

std::vector<int64_t> CoherePipeline::mergeTokenStreams(const std::vector<int64_t>& prefix,
                                                       const std::vector<int64_t>& suffix, int64_t windowTokens,
                                                       int64_t minMatch) {
  return token_streams::merge(prefix, suffix, windowTokens, minMatch);
}

}  // namespace sonveil
