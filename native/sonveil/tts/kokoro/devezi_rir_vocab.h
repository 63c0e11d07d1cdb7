#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace sonveil {

// Phoneme symbol -> token id of the Kokoro acoustic models (vocab.json).
class DeveziRirVocab {
 public:
  // Keys are single user-perceived characters in UTF-8.
  using Map = std::unordered_map<std::string, std::int32_t>;

  explicit DeveziRirVocab(Map map) : map_(std::move(map)) {}

  // vocabMissing when the file is absent; read and JSON syntax errors pass through;
  // vocabParseFailed for a top level that is no object or an id outside 32 bits. Members whose
  // name is not one character or whose value is not an integer are skipped.
  static DeveziRirVocab load(const std::filesystem::path& file);

  // Number of Unicode scalars: the unit of every Kokoro phoneme limit.
  static std::int64_t phonemeLength(std::string_view phonemes);

  // 0, the ids of the known scalars, 0. Throws phonemeSequenceTooLong above 510 scalars.
  // Lookup is per scalar, so a key of several scalars never matches.
  std::vector<std::int32_t> encode(std::string_view phonemes) const;

  const Map& map() const { return map_; }

 private:
  Map map_;
};

}  // namespace sonveil
