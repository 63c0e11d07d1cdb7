#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "sonveil/tts/supertonic3/supertonic3_constants.h"

namespace sonveil {

// The engine configuration of the model folder's "tts.json". Every key is required when
// decoding; other keys are ignored.
struct Supertonic3Config {
  struct AEConfig {
    int64_t sampleRate = Supertonic3Constants::sampleRate;        // "sample_rate"
    int64_t baseChunkSize = Supertonic3Constants::baseChunkSize;  // "base_chunk_size"
    bool operator==(const AEConfig&) const = default;
  };
  struct TTLConfig {
    int64_t chunkCompressFactor = Supertonic3Constants::chunkCompressFactor;  // "chunk_compress_factor"
    int64_t latentDim = Supertonic3Constants::latentDim;                      // "latent_dim"
    bool operator==(const TTLConfig&) const = default;
  };

  AEConfig ae;
  TTLConfig ttl;

  static Supertonic3Config defaults() { return {}; }

  // Throws a std::exception whose what() is the JSON library's message.
  static Supertonic3Config decode(std::string_view json);
  std::string encode() const;
  bool operator==(const Supertonic3Config&) const = default;
};

enum class Supertonic3Quantization { int8, int6, int4 };

struct Supertonic3Quantizations {
  static const std::array<Supertonic3Quantization, 3>& allCases();
  static std::string rawValue(Supertonic3Quantization q);
  // Exact, case-sensitive.
  static std::optional<Supertonic3Quantization> fromRawValue(std::string_view raw);
};

// The vector-estimator variant: one dynamic-length model, three fixed-length Neural Engine
// buckets, or the plain half-precision model.
class Supertonic3VectorEstimator {
 public:
  enum class Kind { dynamic, aneBucketed, fp16Dynamic };

  static Supertonic3VectorEstimator dynamic(Supertonic3Quantization q) { return {Kind::dynamic, q}; }
  static Supertonic3VectorEstimator aneBucketed(Supertonic3Quantization q) { return {Kind::aneBucketed, q}; }
  static Supertonic3VectorEstimator fp16Dynamic() { return {Kind::fp16Dynamic, Supertonic3Quantization::int8}; }
  // aneBucketed(int4).
  static Supertonic3VectorEstimator defaultVariant() { return aneBucketed(Supertonic3Quantization::int4); }

  Kind kind() const { return kind_; }
  // The quantization of dynamic and aneBucketed; none for fp16Dynamic.
  std::optional<Supertonic3Quantization> quantization() const;
  // "dyn-<q>", "ane-<q>", or none for fp16Dynamic.
  std::optional<std::string> downloadVariant() const;

  bool operator==(const Supertonic3VectorEstimator& other) const {
    return kind_ == other.kind_ && (kind_ == Kind::fp16Dynamic || quantization_ == other.quantization_);
  }

 private:
  Supertonic3VectorEstimator(Kind kind, Supertonic3Quantization q) : kind_(kind), quantization_(q) {}
  Kind kind_;
  Supertonic3Quantization quantization_;
};

enum class Supertonic3Voice { f1, f2, f3, f4, f5, m1, m2, m3, m4, m5 };

struct Supertonic3Voices {
  static const std::array<Supertonic3Voice, 10>& allCases();
  static Supertonic3Voice defaultVoice() { return Supertonic3Voice::m1; }
  static std::string rawValue(Supertonic3Voice voice);  // "F1" ... "M5"
  static std::optional<Supertonic3Voice> fromRawValue(std::string_view raw);
  // Upper-cases the name first: "m1" gives m1.
  static std::optional<Supertonic3Voice> fromName(std::string_view name);
  // "voice_styles/<raw value>.json", relative to the model folder.
  static std::string fileName(Supertonic3Voice voice);
};

// The JSON record of one voice-style file.
struct Supertonic3VoiceStyleData {
  struct Component {
    std::vector<std::vector<std::vector<float>>> data;  // "data"
    std::vector<int64_t> dims;                          // "dims"
    std::string type;                                   // "type", not used
  };
  Component styleTtl;  // "style_ttl"
  Component styleDp;   // "style_dp"

  // Throws a std::exception whose what() is the JSON library's message.
  static Supertonic3VoiceStyleData decode(std::string_view json);
  std::string encode() const;
};

// A loaded and validated voice style with both tensors flattened row-major.
struct Supertonic3VoiceStyle {
  std::string name;  // file name without folder and extension, e.g. "M1"
  std::vector<float> ttlValues;
  std::vector<int64_t> ttlDims;  // 1, 50, 256
  std::vector<float> dpValues;
  std::vector<int64_t> dpDims;  // 1, 8, 16

  // Throws Supertonic3Error: voiceStyleLoadFailed (unreadable file, "decode: " + the decoder's
  // message) or voiceStyleShapeMismatch. The value count is not compared with the dims here.
  static Supertonic3VoiceStyle load(const std::filesystem::path& file);
};

}  // namespace sonveil
