#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/concurrency/cancellation.h"
#include "sonveil/asr/ctc/ctc_models.h"

namespace sonveil {

// One user vocabulary term: the spelling written into a transcript, other spellings that stand
// for it, and optional weight, token ids and similarity floor. An immutable value; the lower-cased
// text is computed and a similarity floor clamped into [0, 1] when the term is made.
class CustomVocabularyTerm {
 public:
  explicit CustomVocabularyTerm(std::string text, std::optional<float> weight = std::nullopt,
                                std::optional<std::vector<std::string>> aliases = std::nullopt,
                                std::optional<std::vector<int64_t>> tokenIds = std::nullopt,
                                std::optional<std::vector<int64_t>> ctcTokenIds = std::nullopt,
                                std::optional<float> minSimilarity = std::nullopt);

  const std::string& text() const { return text_; }
  const std::optional<float>& weight() const { return weight_; }
  const std::optional<std::vector<std::string>>& aliases() const { return aliases_; }
  const std::optional<std::vector<int64_t>>& tokenIds() const { return tokenIds_; }
  const std::optional<std::vector<int64_t>>& ctcTokenIds() const { return ctcTokenIds_; }
  const std::optional<float>& minSimilarity() const { return minSimilarity_; }
  const std::string& textLowercased() const { return textLowercased_; }

  // The same term with other CTC token ids (and the token ids given).
  CustomVocabularyTerm withCtcTokenIds(std::optional<std::vector<int64_t>> ctcTokenIds,
                                       std::optional<std::vector<int64_t>> tokenIds) const;

  bool operator==(const CustomVocabularyTerm&) const = default;

 private:
  std::string text_;
  std::optional<float> weight_;
  std::optional<std::vector<std::string>> aliases_;
  std::optional<std::vector<int64_t>> tokenIds_;
  std::optional<std::vector<int64_t>> ctcTokenIds_;
  std::optional<float> minSimilarity_;
  std::string textLowercased_;
};

// JSON: "text" (required), "weight", "aliases", "tokenIds", "ctcTokenIds", "minSimilarity";
// absent fields are left out when writing; unknown keys are ignored when reading. Decoding
// throws nlohmann::json exceptions for a missing text or a value of the wrong type.
void to_json(nlohmann::json& json, const CustomVocabularyTerm& term);
CustomVocabularyTerm termFromJson(const nlohmann::json& json);

// The user vocabulary: the terms in order and the thresholds that travel with them.
struct CustomVocabularyContext {
  std::vector<CustomVocabularyTerm> terms;
  float alpha = 0.5f;
  float minCtcScore = -12.0f;
  float minSimilarity = 0.52f;
  float minCombinedConfidence = 0.54f;
  int64_t minTermLength = 3;

  bool operator==(const CustomVocabularyContext&) const = default;

  // A JSON vocabulary document ("terms" required; thresholds optional). Terms are sanitized;
  // warnings are logged; a term that sanitizes to nothing is skipped.
  static CustomVocabularyContext load(const std::filesystem::path& file);
  // One term per line, "canonical" or "canonical: alias, alias"; "#" starts a comment line.
  static CustomVocabularyContext loadFromSimpleFormat(const std::filesystem::path& file);
  // JSON when the first byte that is not a space, tab, LF or CR is "{", else the line format.
  static CustomVocabularyContext loadVocabularyFile(const std::filesystem::path& file);

  struct WithModels;
  // Fetches and loads the variant's CTC models, then reads the file and gives every term the
  // ids of its text under the variant's CTC tokenizer (a term without ids is dropped).
  static WithModels loadWithCtcTokens(const std::string& path, CtcModelVariant variant,
                                      const platform::CancellationToken& cancel = platform::CancellationToken());

  struct Sanitized {
    std::string sanitized;
    std::vector<std::string> warnings;
  };
  // Removes white space other than the plain space when the text holds a control or format
  // character, and names what may trouble recognition.
  static Sanitized sanitizeVocabularyTerm(const std::string& text);
};

struct CustomVocabularyContext::WithModels {
  CustomVocabularyContext vocab;
  CtcModels models;
};

// The JSON document of a vocabulary file.
struct CustomVocabularyConfig {
  std::optional<float> alpha;
  std::vector<CustomVocabularyTerm> terms;
  std::optional<float> minCtcScore;
  std::optional<float> minSimilarity;
  std::optional<float> minCombinedConfidence;
  std::optional<int64_t> minTermLength;
};
void to_json(nlohmann::json& json, const CustomVocabularyConfig& config);
CustomVocabularyConfig vocabularyConfigFromJson(const nlohmann::json& json);

}  // namespace sonveil
