#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <unordered_map>

#include <nlohmann/json_fwd.hpp>

namespace sonveil {

// Token id to SentencePiece piece, as the recognizers read it from their vocabulary file.
using ParakeetVocabulary = std::unordered_map<int64_t, std::string>;

// The two file forms: an array of strings (element i is id i) or an object of strings (keys
// that read as decimal integers with an optional sign and fit 64 bits; other keys skipped).
// Any other shape (a non-string element or value, a scalar top level) gives none.
std::optional<ParakeetVocabulary> vocabularyFromJson(const nlohmann::json& value);

// Parses vocabulary file bytes. Returns none for JSON of another shape; throws
// nlohmann::json::exception for bytes that are not JSON with an array or object at the top.
std::optional<ParakeetVocabulary> parseVocabularyBytes(const std::string& bytes);

// The id a vocabulary object key stands for, when it is one.
std::optional<int64_t> vocabularyKeyId(const std::string& key);

}  // namespace sonveil

namespace sonveil {

// The whole file; std::system_error when it cannot be read.
std::string readWholeFile(const std::filesystem::path& path);
// Whether anything exists at the path; false when it cannot be checked.
bool pathExists(const std::filesystem::path& path);

}  // namespace sonveil
