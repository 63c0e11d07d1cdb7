#include "sonveil/asr/streaming/testing/unified_test_models.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/coreml/testing/model_builder.h"
#include "sonveil/asr/common/testing/model_blocks.h"
#include "sonveil/asr/streaming/testing/eou_test_models.h"
#include "sonveil/asr/streaming/unified_mel_extractor.h"

namespace sonveil::testing {

using coreml::DataType;
using coreml::testing::ints;
using coreml::testing::ModelBuilder;
using coreml::testing::tuple;
using coreml::testing::Var;

namespace {

constexpr int64_t kFrame = 1280;
constexpr float kClick = 30.0f;
constexpr double kToneAmplitude = 30.0;
// The tone fills the first half of its frame, so that the second half stays free for anything
// that reads audio on a grid shifted by half a frame.
constexpr int64_t kToneBegin = 100, kToneEnd = 600, kRamp = 60;
constexpr int64_t kSampledMelFrame = 2;  // centred on sample 320 of the encoder frame

// Centre frequency of a mel band of the Unified front end (Slaney scale, 128 bands to 8 kHz).
double bandFrequency(int band) {
  const double logStep = std::log(6.4) / 27.0;
  const double melMax = 15.0 + std::log(8000.0 / 1000.0) / logStep;
  const double mel = (band + 1) * melMax / 129.0;
  return mel < 15.0 ? mel * 200.0 / 3.0 : 1000.0 * std::exp((mel - 15.0) * logStep);
}

double toneFrequency(std::size_t index) { return bandFrequency(45 + 6 * static_cast<int>(index)); }

// The band where each tone peaks, measured with the front end itself.
const std::vector<int32_t>& toneBands() {
  static const std::vector<int32_t> bands = [] {
    const UnifiedMelExtractor extractor = UnifiedMelExtractor::make(128, 4 * kFrame);
    std::vector<int32_t> out;
    for (std::size_t i = 0; i < unifiedToneTokens().size(); ++i) {
      std::vector<float> tone(4 * kFrame);
      for (std::size_t n = 0; n < tone.size(); ++n) {
        tone[n] = static_cast<float>(std::sin(2 * std::numbers::pi * toneFrequency(i) * n / 16000.0));
      }
      const auto spectrum = extractor.mel->computeFlatTransposed(tone, 0, AudioMelSpectrogram::PaddingMode::center,
                                                                 static_cast<int>(extractor.totalFrames));
      const float* middle = spectrum.mel.data() + 16 * 128;
      out.push_back(static_cast<int32_t>(std::max_element(middle, middle + 128) - middle));
    }
    return out;
  }();
  return bands;
}

}  // namespace

const std::vector<int32_t>& unifiedToneTokens() {
  static const std::vector<int32_t> tokens{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, kFailingToken};
  return tokens;
}

std::vector<float> unifiedToneAudio(const std::vector<FrameToken>& script, int64_t totalSamples, bool clicks) {
  std::vector<float> audio(static_cast<std::size_t>(std::max<int64_t>(totalSamples, 0)), 0.0f);
  for (int64_t at = 0; clicks && at < totalSamples; at += kFrame) audio[static_cast<std::size_t>(at)] = kClick;
  const auto& tokens = unifiedToneTokens();
  for (const FrameToken& entry : script) {
    const auto found = std::find(tokens.begin(), tokens.end(), entry.token);
    if (found == tokens.end()) throw std::invalid_argument("no tone for token " + std::to_string(entry.token));
    const double frequency = toneFrequency(static_cast<std::size_t>(found - tokens.begin()));
    for (int64_t n = kToneBegin; n < kToneEnd; ++n) {
      const int64_t at = entry.frame * kFrame + n;
      if (at < 0 || at >= totalSamples) continue;
      const double ramp = std::min({1.0, static_cast<double>(n - kToneBegin) / kRamp,
                                    static_cast<double>(kToneEnd - n) / kRamp});
      const double phase = 2 * std::numbers::pi * frequency * static_cast<double>(n) / 16000.0;
      audio[static_cast<std::size_t>(at)] += static_cast<float>(kToneAmplitude * ramp * std::sin(phase));
    }
  }
  return audio;
}

void writeUnifiedToneEncoder(const std::filesystem::path& model, int64_t melFrames,
                             const UnifiedEncoderOptions& options) {
  const int64_t frames = (melFrames - kSampledMelFrame - 1) / 8 + 1;
  const auto& tokens = unifiedToneTokens();
  const auto count = static_cast<int64_t>(tokens.size());
  ModelBuilder b;
  const Var mel = b.input("mel", DataType::Float32, {1, 128, melFrames});
  const Var melLength = b.input("mel_length", DataType::Int32, {1});

  const Var middle = b.op("slice_by_index", {{"x", mel},
                                             {"begin", ints({0, 0, kSampledMelFrame})},
                                             {"end", ints({1, 128, melFrames})},
                                             {"stride", ints({1, 1, 8})}});
  const Var bands = b.op("gather", {{"x", middle}, {"indices", b.constantInt("bands", toneBands(), {count})}, {"axis", 1}});
  const Var loudest = b.op("reduce_max", {{"x", bands}, {"axes", ints({1})}, {"keep_dims", true}});
  const Var which = b.op("reduce_argmax", {{"x", bands}, {"axis", 1}, {"keep_dims", true}});
  std::vector<float> ids(tokens.begin(), tokens.end());
  const Var token = b.op("gather", {{"x", b.constant("ids", ids, {count})}, {"indices", which}, {"axis", 0}});
  const Var blank = b.op("fill", {{"shape", ints({1, 1, frames})}, {"value", static_cast<float>(kUnifiedBlank)}});
  const Var heard = b.op("greater_equal", {{"x", loudest}, {"y", kToneThreshold}});
  const Var first = b.op("select", {{"cond", heard}, {"a", token}, {"b", blank}});
  b.output(options.encodedName, b.op("concat", {{"values", tuple({first, blank})}, {"axis", 1}}));
  if (options.withLength) {
    const Var padded = b.op("add", {{"x", toFloat(b, melLength)}, {"y", 7.0f}});
    b.output("encoder_length", toInt(b, b.op("floor", {{"x", b.op("mul", {{"x", padded}, {"y", 0.125f}})}})));
  }
  b.write(model);
}

void writeUnifiedDecoder(const std::filesystem::path& model) { writeLstmDecoder(model, {.layers = 2}); }

void writeUnifiedJoint(const std::filesystem::path& model, bool withProb) {
  writeScriptedJoint(model, "token_id", withProb ? "token_prob" : "");
}

void writeUnifiedVocabulary(const std::filesystem::path& file, const std::map<int64_t, std::string>& pieces) {
  nlohmann::json vocabulary = nlohmann::json::object();
  for (const auto& [id, piece] : pieces) vocabulary[std::to_string(id)] = piece;
  writeTextFile(file, vocabulary.dump());
}

std::map<int64_t, std::string> digitPieces() {
  std::map<int64_t, std::string> pieces;
  const nlohmann::json digits = digitWordVocabulary();
  for (const auto& [key, value] : digits.items()) pieces[std::stoll(key)] = value.get<std::string>();
  return pieces;
}

void writeUnifiedOfflineFolder(const std::filesystem::path& folder, const UnifiedOfflineFolderOptions& options) {
  std::filesystem::create_directories(folder);
  writeUnifiedToneEncoder(folder / (options.int8 ? "parakeet_unified_encoder_int8.mlmodelc"
                                                 : "parakeet_unified_encoder.mlmodelc"),
                          1501, options.encoder);
  writeUnifiedDecoder(folder / "parakeet_unified_decoder.mlmodelc");
  writeUnifiedJoint(folder / "parakeet_unified_joint_decision_single_step.mlmodelc");
  writeUnifiedVocabulary(folder / "vocab.json", options.pieces);
  if (options.metadata) writeTextFile(folder / "metadata.json", "{}");
}

void writeUnifiedStreamingFolder(const std::filesystem::path& folder, const UnifiedConfig& config,
                                 const UnifiedStreamingFolderOptions& options) {
  std::filesystem::create_directories(folder);
  const std::string encoder = "parakeet_unified_encoder_streaming_" + config.contextSuffix() +
                              (options.int8 ? "_int8.mlmodelc" : ".mlmodelc");
  writeUnifiedToneEncoder(folder / encoder, config.windowSamples() / 160 + 1, options.encoder);
  writeUnifiedDecoder(folder / "parakeet_unified_decoder.mlmodelc");
  writeUnifiedJoint(folder / "parakeet_unified_joint_decision_single_step.mlmodelc");
  writeUnifiedVocabulary(folder / "vocab.json", options.pieces);
  if (options.metadata) writeTextFile(folder / "metadata.json", "{}");
}

}  // namespace sonveil::testing
