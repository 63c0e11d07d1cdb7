#include "sonveil/asr/parakeet/asr_result.h"


#include <nlohmann/json.hpp>

#include "sonveil/asr/common/asr_constants.h"
#include "sonveil/asr/common/fixed_format.h"
#include "sonveil/runtime/json_integer.h"
#include "sonveil/runtime/tokenizer.h"

namespace sonveil {
namespace {

using nlohmann::json;

// Strict readers: a number must be a JSON number (not a boolean), an integer an integral one.
const json& numberAt(const json& object, const char* key) {
  const json& v = object.at(key);
  if (!v.is_number()) throw json::type_error::create(302, std::string(key) + " must be a number", &v);
  return v;
}

double readNumber(const json& object, const char* key) { return numberAt(object, key).get<double>(); }

float readFloat(const json& object, const char* key) {
  const json& v = numberAt(object, key);
  if (const std::optional<float> f = finiteJsonFloat(v)) return *f;
  throw json::out_of_range::create(406, std::string(key) + " does not fit in a float", &v);
}

int64_t readInteger(const json& object, const char* key) {
  const json& v = object.at(key);
  // exactJsonInteger refuses an unsigned value past the signed range instead of wrapping it.
  if (const std::optional<int64_t> value = exactJsonInteger(v)) return *value;
  throw json::type_error::create(302, std::string(key) + " must be an integer", &v);
}

std::string readString(const json& object, const char* key) {
  const json& v = object.at(key);
  if (!v.is_string()) throw json::type_error::create(302, std::string(key) + " must be a string", &v);
  return v.get<std::string>();
}

// The member when it is there and not null.
const json* presentMember(const json& object, const char* key) {
  const auto it = object.find(key);
  return it == object.end() || it->is_null() ? nullptr : &*it;
}

const json& requireArray(const json& value, const char* key) {
  if (!value.is_array()) throw json::type_error::create(302, std::string(key) + " must be an array", &value);
  return value;
}

std::optional<std::vector<std::string>> readStrings(const json& object, const char* key) {
  const json* member = presentMember(object, key);
  if (!member) return std::nullopt;
  std::vector<std::string> values;
  for (const auto& element : requireArray(*member, key)) {
    if (!element.is_string()) throw json::type_error::create(302, std::string(key) + " must hold strings", &element);
    values.push_back(element.get<std::string>());
  }
  return values;
}

void requireObject(const json& value) {
  if (!value.is_object()) throw json::type_error::create(302, "expected an object", &value);
}

}  // namespace

std::vector<WordTiming> buildWordTimings(const std::vector<TokenTiming>& tokenTimings) {
  std::vector<WordTiming> words;
  std::string text;
  double start = 0;
  double end = 0;
  auto finish = [&] {
    std::string trimmed = trimSpaceSeparators(text);
    if (!trimmed.empty()) words.push_back({trimmed, start, end});
  };
  const std::string_view mark = ASRConstants::sentencePieceWordBoundary;
  for (const auto& timing : tokenTimings) {
    const std::string& token = timing.token;
    if (token.empty() || token == "<blank>" || token == "<pad>") continue;
    const bool marked = token.starts_with(mark);
    const bool spaced = token.starts_with(' ');
    if (marked || spaced || text.empty()) {
      finish();
      text = marked ? token.substr(mark.size()) : spaced ? token.substr(1) : token;
      start = timing.startTime;
      end = timing.endTime;
    } else {
      text += token;
      end = timing.endTime;
    }
  }
  finish();
  return words;
}

void to_json(json& j, const TokenTiming& v) {
  j = json{{"token", v.token}, {"tokenId", v.tokenId}, {"startTime", v.startTime}, {"endTime", v.endTime},
           {"confidence", v.confidence}};
}

void from_json(const json& j, TokenTiming& v) {
  requireObject(j);
  v.token = readString(j, "token");
  v.tokenId = readInteger(j, "tokenId");
  v.startTime = readNumber(j, "startTime");
  v.endTime = readNumber(j, "endTime");
  v.confidence = readFloat(j, "confidence");
}

void to_json(json& j, const WordTiming& v) {
  j = json{{"word", v.word}, {"startTime", v.startTime}, {"endTime", v.endTime}};
}

void from_json(const json& j, WordTiming& v) {
  requireObject(j);
  v.word = readString(j, "word");
  v.startTime = readNumber(j, "startTime");
  v.endTime = readNumber(j, "endTime");
}

std::string ASRPerformanceMetrics::summary() const {
  std::string s = "Performance Metrics:\n- Preprocessor: " + formatFixed(preprocessorTime, 3) + "s\n- Encoder: " +
                  formatFixed(encoderTime, 3) + "s\n- Decoder: " + formatFixed(decoderTime, 3) + "s\n- Total: " +
                  formatFixed(totalProcessingTime, 3) + "s\n- RTFx: " + formatFixed(rtfx, 1) + "x real-time\n- Peak Memory: " +
                  formatFixed(peakMemoryMB, 1) + " MB\n- GPU Utilization: ";
  s += gpuUtilization ? formatFixed(*gpuUtilization, 1) + "%" : std::string("N/A");
  return s;
}

void to_json(json& j, const ASRPerformanceMetrics& v) {
  j = json{{"preprocessorTime", v.preprocessorTime},
           {"encoderTime", v.encoderTime},
           {"decoderTime", v.decoderTime},
           {"totalProcessingTime", v.totalProcessingTime},
           {"rtfx", v.rtfx},
           {"peakMemoryMB", v.peakMemoryMB}};
  if (v.gpuUtilization) j["gpuUtilization"] = *v.gpuUtilization;
}

void from_json(const json& j, ASRPerformanceMetrics& v) {
  requireObject(j);
  v.preprocessorTime = readNumber(j, "preprocessorTime");
  v.encoderTime = readNumber(j, "encoderTime");
  v.decoderTime = readNumber(j, "decoderTime");
  v.totalProcessingTime = readNumber(j, "totalProcessingTime");
  v.rtfx = readFloat(j, "rtfx");
  v.peakMemoryMB = readFloat(j, "peakMemoryMB");
  v.gpuUtilization.reset();
  if (presentMember(j, "gpuUtilization")) v.gpuUtilization = readFloat(j, "gpuUtilization");
}

float ASRResult::rtfx() const { return static_cast<float>(duration) / static_cast<float>(processingTime); }

ASRResult ASRResult::withRescoring(const std::string& newText, std::optional<std::vector<std::string>> detected,
                                   std::optional<std::vector<std::string>> applied) const {
  ASRResult copy = *this;
  copy.text = newText;
  copy.ctcDetectedTerms = std::move(detected);
  copy.ctcAppliedTerms = std::move(applied);
  return copy;
}

void to_json(json& j, const ASRResult& v) {
  j = json{{"text", v.text}, {"confidence", v.confidence}, {"duration", v.duration},
           {"processingTime", v.processingTime}};
  if (v.tokenTimings) j["tokenTimings"] = *v.tokenTimings;
  if (v.performanceMetrics) j["performanceMetrics"] = *v.performanceMetrics;
  if (v.ctcDetectedTerms) j["ctcDetectedTerms"] = *v.ctcDetectedTerms;
  if (v.ctcAppliedTerms) j["ctcAppliedTerms"] = *v.ctcAppliedTerms;
}

void from_json(const json& j, ASRResult& v) {
  requireObject(j);
  v.text = readString(j, "text");
  v.confidence = readFloat(j, "confidence");
  v.duration = readNumber(j, "duration");
  v.processingTime = readNumber(j, "processingTime");
  v.tokenTimings.reset();
  if (const json* timings = presentMember(j, "tokenTimings")) {
    v.tokenTimings = requireArray(*timings, "tokenTimings").get<std::vector<TokenTiming>>();
  }
  v.performanceMetrics.reset();
  if (const json* metrics = presentMember(j, "performanceMetrics")) v.performanceMetrics = metrics->get<ASRPerformanceMetrics>();
  v.ctcDetectedTerms = readStrings(j, "ctcDetectedTerms");
  v.ctcAppliedTerms = readStrings(j, "ctcAppliedTerms");
}

}  // namespace sonveil
