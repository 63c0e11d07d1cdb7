#include "sonveil/tts/supertonic3/supertonic3_config.h"

#include <nlohmann/json.hpp>


#include "sonveil/text/unicode_text.h"
#include "sonveil/runtime/json_integer.h"
#include "sonveil/tts/frontend/file_contents.h"
#include "sonveil/tts/supertonic3/supertonic3_error.h"

namespace sonveil {
namespace {

using json = nlohmann::json;

// Decoding is strict like a typed decoder: a key missing or of the wrong JSON type fails with
// the library's own exception.
const json& member(const json& object, const char* key) {
  if (!object.is_object()) {
    throw json::type_error::create(302, std::string("type must be object, but is ") + object.type_name(), &object);
  }
  return object.at(key);
}

int64_t integer(const json& object, const char* key) {
  const json& v = member(object, key);
  if (auto exact = exactJsonInteger(v)) return *exact;
  throw json::type_error::create(302, std::string("type must be an integer for key '") + key + "', but is " +
                                          (v.is_number() ? "a non-integral number" : v.type_name()),
                                 &v);
}

float number(const json& v) {
  if (!v.is_number()) {
    throw json::type_error::create(302, std::string("type must be number, but is ") + v.type_name(), &v);
  }
  if (const std::optional<float> f = finiteJsonFloat(v)) return *f;
  throw json::out_of_range::create(406, "number " + v.dump() + " does not fit in a float", &v);
}

const json& array(const json& v) {
  if (!v.is_array()) {
    throw json::type_error::create(302, std::string("type must be array, but is ") + v.type_name(), &v);
  }
  return v;
}

Supertonic3VoiceStyleData::Component component(const json& object, const char* key) {
  const json& c = member(object, key);
  Supertonic3VoiceStyleData::Component out;
  for (const json& outer : array(member(c, "data"))) {
    auto& o = out.data.emplace_back();
    for (const json& middle : array(outer)) {
      auto& m = o.emplace_back();
      for (const json& value : array(middle)) m.push_back(number(value));
    }
  }
  for (const json& d : array(member(c, "dims"))) {
    auto exact = exactJsonInteger(d);
    if (!exact) throw json::type_error::create(302, "dims must hold integers", &d);
    out.dims.push_back(*exact);
  }
  const json& type = member(c, "type");
  if (!type.is_string()) {
    throw json::type_error::create(302, std::string("type must be string, but is ") + type.type_name(), &type);
  }
  out.type = type.get<std::string>();
  return out;
}

json componentJson(const Supertonic3VoiceStyleData::Component& c) {
  return json{{"data", c.data}, {"dims", c.dims}, {"type", c.type}};
}

std::vector<float> flatten(const Supertonic3VoiceStyleData::Component& c) {
  int64_t product = 1;
  for (int64_t d : c.dims) product *= d;
  std::vector<float> out;
  out.reserve(static_cast<size_t>(product));
  for (const auto& outer : c.data) {
    for (const auto& middle : outer) out.insert(out.end(), middle.begin(), middle.end());
  }
  return out;
}

constexpr std::array<Supertonic3Quantization, 3> kQuantizations{Supertonic3Quantization::int8,
                                                                Supertonic3Quantization::int6,
                                                                Supertonic3Quantization::int4};
constexpr std::array<Supertonic3Voice, 10> kVoices{
    Supertonic3Voice::f1, Supertonic3Voice::f2, Supertonic3Voice::f3, Supertonic3Voice::f4, Supertonic3Voice::f5,
    Supertonic3Voice::m1, Supertonic3Voice::m2, Supertonic3Voice::m3, Supertonic3Voice::m4, Supertonic3Voice::m5};
constexpr std::array<std::string_view, 10> kVoiceNames{"F1", "F2", "F3", "F4", "F5", "M1", "M2", "M3", "M4", "M5"};

}  // namespace

Supertonic3Config Supertonic3Config::decode(std::string_view text) {
  const json root = json::parse(text);
  const json& ae = member(root, "ae");
  const json& ttl = member(root, "ttl");
  Supertonic3Config config;
  config.ae.sampleRate = integer(ae, "sample_rate");
  config.ae.baseChunkSize = integer(ae, "base_chunk_size");
  config.ttl.chunkCompressFactor = integer(ttl, "chunk_compress_factor");
  config.ttl.latentDim = integer(ttl, "latent_dim");
  return config;
}

std::string Supertonic3Config::encode() const {
  return json{{"ae", {{"sample_rate", ae.sampleRate}, {"base_chunk_size", ae.baseChunkSize}}},
              {"ttl", {{"chunk_compress_factor", ttl.chunkCompressFactor}, {"latent_dim", ttl.latentDim}}}}
      .dump();
}

const std::array<Supertonic3Quantization, 3>& Supertonic3Quantizations::allCases() { return kQuantizations; }

std::string Supertonic3Quantizations::rawValue(Supertonic3Quantization q) {
  switch (q) {
    case Supertonic3Quantization::int8: return "int8";
    case Supertonic3Quantization::int6: return "int6";
    case Supertonic3Quantization::int4: return "int4";
  }
  return "int8";
}

std::optional<Supertonic3Quantization> Supertonic3Quantizations::fromRawValue(std::string_view raw) {
  for (auto q : kQuantizations) {
    if (rawValue(q) == raw) return q;
  }
  return std::nullopt;
}

std::optional<Supertonic3Quantization> Supertonic3VectorEstimator::quantization() const {
  if (kind_ == Kind::fp16Dynamic) return std::nullopt;
  return quantization_;
}

std::optional<std::string> Supertonic3VectorEstimator::downloadVariant() const {
  switch (kind_) {
    case Kind::dynamic: return "dyn-" + Supertonic3Quantizations::rawValue(quantization_);
    case Kind::aneBucketed: return "ane-" + Supertonic3Quantizations::rawValue(quantization_);
    case Kind::fp16Dynamic: break;
  }
  return std::nullopt;
}

const std::array<Supertonic3Voice, 10>& Supertonic3Voices::allCases() { return kVoices; }

std::string Supertonic3Voices::rawValue(Supertonic3Voice voice) {
  return std::string(kVoiceNames[static_cast<size_t>(voice)]);
}

std::optional<Supertonic3Voice> Supertonic3Voices::fromRawValue(std::string_view raw) {
  for (size_t i = 0; i < kVoiceNames.size(); ++i) {
    if (kVoiceNames[i] == raw) return kVoices[i];
  }
  return std::nullopt;
}

std::optional<Supertonic3Voice> Supertonic3Voices::fromName(std::string_view name) {
  return fromRawValue(unicode::uppercased(name));
}

std::string Supertonic3Voices::fileName(Supertonic3Voice voice) { return "voice_styles/" + rawValue(voice) + ".json"; }

Supertonic3VoiceStyleData Supertonic3VoiceStyleData::decode(std::string_view text) {
  const json root = json::parse(text);
  Supertonic3VoiceStyleData out;
  out.styleTtl = component(root, "style_ttl");
  out.styleDp = component(root, "style_dp");
  return out;
}

std::string Supertonic3VoiceStyleData::encode() const {
  return json{{"style_ttl", componentJson(styleTtl)}, {"style_dp", componentJson(styleDp)}}.dump();
}

Supertonic3VoiceStyle Supertonic3VoiceStyle::load(const std::filesystem::path& file) {
  std::string bytes;
  try {
    bytes = readFileContents(file);
  } catch (const std::exception& e) {
    throw Supertonic3Error::voiceStyleLoadFailed(file.string(), e.what());
  }
  Supertonic3VoiceStyleData data;
  try {
    data = Supertonic3VoiceStyleData::decode(bytes);
  } catch (const std::exception& e) {
    throw Supertonic3Error::voiceStyleLoadFailed(file.string(), std::string("decode: ") + e.what());
  }
  namespace C = Supertonic3Constants;
  const std::vector<int64_t> ttlExpected{1, C::ttlStyleTokens, C::ttlStyleDim};
  const std::vector<int64_t> dpExpected{1, C::dpStyleTokens, C::dpStyleDim};
  if (data.styleTtl.dims != ttlExpected) {
    throw Supertonic3Error::voiceStyleShapeMismatch("style_ttl", ttlExpected, data.styleTtl.dims);
  }
  if (data.styleDp.dims != dpExpected) {
    throw Supertonic3Error::voiceStyleShapeMismatch("style_dp", dpExpected, data.styleDp.dims);
  }
  Supertonic3VoiceStyle style;
  style.ttlValues = flatten(data.styleTtl);
  style.dpValues = flatten(data.styleDp);
  style.ttlDims = std::move(data.styleTtl.dims);
  style.dpDims = std::move(data.styleDp.dims);
  style.name = file.stem().string();
  return style;
}

}  // namespace sonveil
