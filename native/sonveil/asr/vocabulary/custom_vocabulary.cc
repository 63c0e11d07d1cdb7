#include "sonveil/asr/vocabulary/custom_vocabulary.h"

#include <cfloat>
#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/base/error.h"
#include "sonveil/asr/common/parakeet_vocabulary.h"
#include "sonveil/asr/vocabulary/context_biasing_constants.h"
#include "sonveil/asr/vocabulary/ctc_tokenizer.h"
#include "sonveil/asr/vocabulary/vocabulary_unicode.h"
#include "sonveil/runtime/app_logger.h"

namespace sonveil {
namespace {

using nlohmann::json;
namespace vu = vocab_unicode;

const AppLogger& vocabularyLogger() {
  static const AppLogger instance("CustomVocabulary");
  return instance;
}

std::optional<float> clampedSimilarity(std::optional<float> value) {
  if (!value) return std::nullopt;
  if (std::isnan(*value) || *value < 0) return 0.0f;
  if (*value > 1) return 1.0f;
  return value;
}

[[noreturn]] void typeError(const json& value, const std::string& key, const std::string& expected) {
  throw json::type_error::create(302, "\"" + key + "\" must be " + expected + ", not " + value.type_name(), &value);
}

// Absent and null both read as absent.
const json* member(const json& object, const std::string& key) {
  auto it = object.find(key);
  if (it == object.end() || it->is_null()) return nullptr;
  return &*it;
}

std::optional<float> optionalFloat(const json& object, const std::string& key) {
  const json* value = member(object, key);
  if (!value) return std::nullopt;
  if (!value->is_number()) typeError(*value, key, "a number");
  const double d = value->get<double>();
  if (std::isfinite(d) && std::fabs(d) > FLT_MAX) typeError(*value, key, "a number that fits a 32-bit float");
  return static_cast<float>(d);
}

int64_t integerOf(const json& value, const std::string& key) {
  if (value.is_number_unsigned()) {
    if (value.get<uint64_t>() > static_cast<uint64_t>(INT64_MAX)) typeError(value, key, "a 64-bit integer");
    return static_cast<int64_t>(value.get<uint64_t>());
  }
  if (value.is_number_integer()) return value.get<int64_t>();
  if (value.is_number_float()) {
    // A standard decoder takes 3.0 for 3 but refuses 3.5.
    const double d = value.get<double>();
    if (std::trunc(d) == d && d >= -9.2233720368547758e18 && d < 9.2233720368547758e18) {
      return static_cast<int64_t>(d);
    }
  }
  typeError(value, key, "an integer");
}

std::optional<int64_t> optionalInteger(const json& object, const std::string& key) {
  const json* value = member(object, key);
  if (!value) return std::nullopt;
  return integerOf(*value, key);
}

std::optional<std::vector<int64_t>> optionalIntegers(const json& object, const std::string& key) {
  const json* value = member(object, key);
  if (!value) return std::nullopt;
  if (!value->is_array()) typeError(*value, key, "an array of integers");
  std::vector<int64_t> out;
  for (const auto& element : *value) out.push_back(integerOf(element, key));
  return out;
}

std::optional<std::vector<std::string>> optionalStrings(const json& object, const std::string& key) {
  const json* value = member(object, key);
  if (!value) return std::nullopt;
  if (!value->is_array()) typeError(*value, key, "an array of strings");
  std::vector<std::string> out;
  for (const auto& element : *value) {
    if (!element.is_string()) typeError(element, key, "an array of strings");
    out.push_back(element.get<std::string>());
  }
  return out;
}

std::string joined(const std::vector<std::string>& parts, const std::string& separator) {
  std::string out;
  for (size_t i = 0; i < parts.size(); ++i) out += (i ? separator : "") + parts[i];
  return out;
}

// Sanitized, non-empty aliases; none when nothing is left.
std::optional<std::vector<std::string>> sanitizedAliases(const std::vector<std::string>& aliases) {
  std::vector<std::string> kept;
  for (const auto& alias : aliases) {
    auto sanitized = CustomVocabularyContext::sanitizeVocabularyTerm(alias).sanitized;
    if (!sanitized.empty()) kept.push_back(std::move(sanitized));
  }
  if (kept.empty()) return std::nullopt;
  return kept;
}

bool isLineBreak(char32_t c) {
  return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

// Lines between breaks (CR LF counts as one); empty lines left out.
std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string current;
  for (size_t pos = 0; pos < text.size();) {
    size_t length = 0;
    const char32_t c = vu::scalarAt(text, pos, &length);
    if (isLineBreak(c)) {
      if (!current.empty()) lines.push_back(std::move(current));
      current.clear();
      if (c == U'\r' && pos + 1 < text.size() && text[pos + 1] == '\n') ++length;
    } else {
      current.append(text, pos, length);
    }
    pos += length;
  }
  if (!current.empty()) lines.push_back(std::move(current));
  return lines;
}

}  // namespace

CustomVocabularyTerm::CustomVocabularyTerm(std::string text, std::optional<float> weight,
                                           std::optional<std::vector<std::string>> aliases,
                                           std::optional<std::vector<int64_t>> tokenIds,
                                           std::optional<std::vector<int64_t>> ctcTokenIds,
                                           std::optional<float> minSimilarity)
    : text_(std::move(text)),
      weight_(weight),
      aliases_(std::move(aliases)),
      tokenIds_(std::move(tokenIds)),
      ctcTokenIds_(std::move(ctcTokenIds)),
      minSimilarity_(clampedSimilarity(minSimilarity)),
      textLowercased_(vu::lowercased(text_)) {}

CustomVocabularyTerm CustomVocabularyTerm::withCtcTokenIds(std::optional<std::vector<int64_t>> ctcTokenIds,
                                                           std::optional<std::vector<int64_t>> tokenIds) const {
  return CustomVocabularyTerm(text_, weight_, aliases_, std::move(tokenIds), std::move(ctcTokenIds), minSimilarity_);
}

void to_json(json& out, const CustomVocabularyTerm& term) {
  out = json::object();
  out["text"] = term.text();
  if (term.weight()) out["weight"] = *term.weight();
  if (term.aliases()) out["aliases"] = *term.aliases();
  if (term.tokenIds()) out["tokenIds"] = *term.tokenIds();
  if (term.ctcTokenIds()) out["ctcTokenIds"] = *term.ctcTokenIds();
  if (term.minSimilarity()) out["minSimilarity"] = *term.minSimilarity();
}

CustomVocabularyTerm termFromJson(const json& object) {
  if (!object.is_object()) typeError(object, "terms", "an array of objects");
  const json* text = member(object, "text");
  if (!text) throw json::out_of_range::create(403, "key 'text' not found", &object);
  if (!text->is_string()) typeError(*text, "text", "a string");
  return CustomVocabularyTerm(text->get<std::string>(), optionalFloat(object, "weight"),
                              optionalStrings(object, "aliases"), optionalIntegers(object, "tokenIds"),
                              optionalIntegers(object, "ctcTokenIds"), optionalFloat(object, "minSimilarity"));
}

void to_json(json& out, const CustomVocabularyConfig& config) {
  out = json::object();
  if (config.alpha) out["alpha"] = *config.alpha;
  out["terms"] = json::array();
  for (const auto& term : config.terms) out["terms"].push_back(term);
  if (config.minCtcScore) out["minCtcScore"] = *config.minCtcScore;
  if (config.minSimilarity) out["minSimilarity"] = *config.minSimilarity;
  if (config.minCombinedConfidence) out["minCombinedConfidence"] = *config.minCombinedConfidence;
  if (config.minTermLength) out["minTermLength"] = *config.minTermLength;
}

CustomVocabularyConfig vocabularyConfigFromJson(const json& object) {
  if (!object.is_object()) typeError(object, "vocabulary", "an object");
  const json* terms = member(object, "terms");
  if (!terms) throw json::out_of_range::create(403, "key 'terms' not found", &object);
  if (!terms->is_array()) typeError(*terms, "terms", "an array of objects");
  CustomVocabularyConfig config;
  config.alpha = optionalFloat(object, "alpha");
  for (const auto& term : *terms) config.terms.push_back(termFromJson(term));
  config.minCtcScore = optionalFloat(object, "minCtcScore");
  config.minSimilarity = optionalFloat(object, "minSimilarity");
  config.minCombinedConfidence = optionalFloat(object, "minCombinedConfidence");
  config.minTermLength = optionalInteger(object, "minTermLength");
  return config;
}

CustomVocabularyContext::Sanitized CustomVocabularyContext::sanitizeVocabularyTerm(const std::string& text) {
  Sanitized result{text, {}};
  const std::u32string scalars = vu::scalars(text);
  bool hasControl = false;
  for (char32_t c : scalars) hasControl = hasControl || vu::isControlOrFormat(c);
  if (hasControl) {
    result.warnings.push_back("contains control characters");
    std::string rebuilt;
    for (const auto& character : vu::characters(text)) {
      const char32_t first = vu::scalarAt(character, 0);
      if (character == " " || !vu::isWhiteSpace(first)) rebuilt += character;
    }
    result.sanitized = std::move(rebuilt);
  }
  const std::string& s = result.sanitized;
  if (vu::foldingDiacritics(s) != vu::nfc(s)) result.warnings.push_back("contains diacritics - consider adding ASCII alias");
  bool digit = false;
  bool unusual = false;
  for (char32_t c : vu::scalars(s)) {
    digit = digit || vu::isDecimalDigit(c);
    const bool usual = vu::isLetter(c) || vu::isMark(c) || vu::isSpaceSeparator(c) || c == U'\t' || c == U'-' ||
                       c == U'\'';
    unusual = unusual || !usual;
  }
  if (digit) result.warnings.push_back("contains numbers");
  if (unusual) result.warnings.push_back("contains unusual characters");
  return result;
}

CustomVocabularyContext CustomVocabularyContext::load(const std::filesystem::path& file) {
  const CustomVocabularyConfig config = vocabularyConfigFromJson(json::parse(readWholeFile(file)));
  CustomVocabularyContext context;
  for (const auto& term : config.terms) {
    const Sanitized sanitized = sanitizeVocabularyTerm(term.text());
    if (!sanitized.warnings.empty()) {
      vocabularyLogger().warning("Term '" + term.text() + "': " + joined(sanitized.warnings, ", "));
    }
    if (sanitized.sanitized.empty()) {
      vocabularyLogger().warning("Term '" + term.text() + "' is empty after sanitization, skipping");
      continue;
    }
    context.terms.emplace_back(sanitized.sanitized, term.weight(),
                               term.aliases() ? sanitizedAliases(*term.aliases()) : std::nullopt, term.tokenIds(),
                               term.ctcTokenIds(), term.minSimilarity());
  }
  if (config.alpha) context.alpha = *config.alpha;
  if (config.minCtcScore) context.minCtcScore = *config.minCtcScore;
  if (config.minSimilarity) context.minSimilarity = *config.minSimilarity;
  if (config.minCombinedConfidence) context.minCombinedConfidence = *config.minCombinedConfidence;
  if (config.minTermLength) context.minTermLength = *config.minTermLength;
  return context;
}

CustomVocabularyContext CustomVocabularyContext::loadFromSimpleFormat(const std::filesystem::path& file) {
  const std::string text = readWholeFile(file);
  if (!vu::isValidUtf8(text)) {
    throw platform::Error("The vocabulary file " + file.string() + " is not valid UTF-8 text",
                          platform::caseForm("invalidUtf8", file.string()));
  }
  CustomVocabularyContext context;
  for (const std::string& rawLine : splitLines(text)) {
    const std::string line = vu::trimmingWhiteSpace(rawLine);
    if (line.empty() || line.front() == '#') continue;
    std::string canonical = line;
    std::vector<std::string> aliases;
    if (const size_t colon = line.find(':'); colon != std::string::npos) {
      canonical = vu::trimmingBlanks(line.substr(0, colon));
      const std::string rest = line.substr(colon + 1);
      for (size_t start = 0;;) {
        const size_t comma = rest.find(',', start);
        std::string piece = vu::trimmingBlanks(rest.substr(start, comma == std::string::npos ? std::string::npos
                                                                                              : comma - start));
        if (!piece.empty()) aliases.push_back(std::move(piece));
        if (comma == std::string::npos) break;
        start = comma + 1;
      }
    }
    std::string sanitized = sanitizeVocabularyTerm(canonical).sanitized;
    if (sanitized.empty()) continue;
    context.terms.emplace_back(std::move(sanitized), 10.0f, sanitizedAliases(aliases));
  }
  return context;
}

CustomVocabularyContext CustomVocabularyContext::loadVocabularyFile(const std::filesystem::path& file) {
  const std::string bytes = readWholeFile(file);
  const size_t first = bytes.find_first_not_of(" \t\n\r");
  if (first != std::string::npos && bytes[first] == '{') return load(file);
  return loadFromSimpleFormat(file);
}

CustomVocabularyContext::WithModels CustomVocabularyContext::loadWithCtcTokens(const std::string& path,
                                                                             CtcModelVariant variant,
                                                                             const platform::CancellationToken& cancel) {
  const std::filesystem::path directory = CtcModels::download(std::nullopt, variant, false, cancel);
  CtcModels models = CtcModels::load(directory, variant, cancel);
  CustomVocabularyContext context = loadVocabularyFile(path);
  const auto tokenizer = CtcTokenizer::load(CtcModels::defaultCacheDirectory(variant));
  std::vector<CustomVocabularyTerm> kept;
  for (const auto& term : context.terms) {
    auto ids = tokenizer->encode(term.text());
    if (ids.empty()) continue;
    kept.push_back(term.withCtcTokenIds(std::move(ids), std::nullopt));
  }
  context.terms = std::move(kept);
  return {std::move(context), std::move(models)};
}

}  // namespace sonveil
