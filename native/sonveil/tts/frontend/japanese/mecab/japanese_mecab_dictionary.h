#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "sonveil/runtime/audio_sample_source.h"
#include "sonveil/runtime/little_endian.h"

namespace sonveil {

// A compiled MeCab dictionary (format version 102) read in place from its four files: sys.dic,
// unk.dic, char.bin and matrix.bin. Files are mapped read-only; sizes and the header fields the
// reader relies on are checked at load, every lookup checks its offsets. Immutable and safe to
// share between threads.
class JapaneseMecabDictionary {
 public:
  struct Entry {
    std::int64_t byteLength = 0;  // of the matched key
    std::int64_t leftID = 0;
    std::int64_t rightID = 0;
    std::int64_t cost = 0;
    std::int64_t featureOffset = 0;
    bool operator==(const Entry&) const = default;
  };

  // The first three comma-separated fields of a feature text; "*" and absent fields are empty.
  struct Feature {
    std::string first;
    std::string second;
    std::string third;
    bool operator==(const Feature&) const = default;
  };

  struct CharInfo {
    std::uint32_t categoryMask = 0;    // 18 bits
    std::uint32_t defaultCategory = 0;  // 8 bits
    std::uint32_t length = 0;           // 4 bits
    bool group = false;
    bool invoke = false;
    bool operator==(const CharInfo&) const = default;
  };

  // One lexicon file (sys.dic or unk.dic).
  class Lexicon {
   public:
    // Throws the platform's read error or VorevoRevUvida.modelNotLoaded for a failed check.
    explicit Lexicon(const std::filesystem::path& file);

    // (value, key length) of every key that is a prefix of key[from...], shortest first.
    struct Match {
      std::int64_t value = 0;
      std::int64_t length = 0;
    };
    std::vector<Match> commonPrefixSearch(std::span<const std::uint8_t> key, std::size_t from) const;
    std::vector<Entry> entries(std::span<const std::uint8_t> key, std::size_t from) const;
    // The same entries appended to `out`: the tokenizer reuses one list for every position.
    void appendEntries(std::span<const std::uint8_t> key, std::size_t from, std::vector<Entry>& out) const;
    std::vector<Entry> entries(std::string_view exactKey) const;
    Feature feature(std::int64_t featureOffset) const;

    std::int64_t leftSize() const { return leftSize_; }
    std::int64_t rightSize() const { return rightSize_; }
    std::int64_t tokenCount() const { return tokenCount_; }

   private:
    struct Unit {
      std::int32_t base;
      std::uint32_t check;
    };
    Unit unit(std::int64_t index) const;
    template <typename OnMatch>
    void searchPrefixes(std::span<const std::uint8_t> key, std::size_t from, OnMatch onMatch) const;
    template <typename OnMatch>
    void reportLeaf(std::int64_t b, std::int64_t length, OnMatch& onMatch) const;

    MappedFileData data_;
    std::int64_t dartsUnits_ = 0;
    std::int64_t tokensOffset_ = 0;
    std::int64_t tokenCount_ = 0;
    std::int64_t featuresOffset_ = 0;
    std::int64_t featuresLength_ = 0;
    std::int64_t leftSize_ = 0;
    std::int64_t rightSize_ = 0;
  };

  // Loads sys.dic, unk.dic, char.bin and matrix.bin from the directory; throws on the first failure.
  explicit JapaneseMecabDictionary(const std::filesystem::path& directory);

  // Code points from U+FFFF up share the record of U+0000.
  CharInfo charInfo(char32_t scalar) const {
    const std::size_t index = scalar < 0xFFFF ? scalar : 0;
    const std::uint32_t v = readLE32(charMap_ + 4 * index);
    return {v & 0x3FFFFu, (v >> 18) & 0xFFu, (v >> 26) & 0xFu, ((v >> 30) & 1u) != 0, (v >> 31) != 0};
  }
  // The costs of every previous word before a word of one left context: a row of the matrix.
  class ConnectionRow {
   public:
    ConnectionRow(const std::uint8_t* costs, std::int64_t size) : costs_(costs), size_(size) {}
    // 0 outside the matrix.
    std::int64_t cost(std::int64_t previousRightID) const {
      if (previousRightID < 0 || previousRightID >= size_) return 0;
      const std::uint8_t* p = costs_ + 2 * previousRightID;
      return static_cast<std::int16_t>(readLE16(p));
    }

   private:
    const std::uint8_t* costs_;
    std::int64_t size_;  // 0 for a left context outside the matrix
  };
  ConnectionRow connectionRow(std::int64_t nextLeftID) const {
    if (nextLeftID < 0 || nextLeftID >= rightSize_) return {costs_, 0};
    return {costs_ + 2 * nextLeftID * leftSize_, leftSize_};
  }
  // 0 for a pair outside the matrix.
  std::int64_t connectionCost(std::int64_t previousRightID, std::int64_t nextLeftID) const {
    return connectionRow(nextLeftID).cost(previousRightID);
  }

  const Lexicon& system() const { return *system_; }
  const Lexicon& unknown() const { return *unknown_; }
  const std::vector<std::string>& categoryNames() const { return categoryNames_; }
  std::int64_t leftSize() const { return leftSize_; }
  std::int64_t rightSize() const { return rightSize_; }

  // Checks of the four file kinds; each throws VorevoRevUvida.modelNotLoaded with its message.
  static void validateLexicon(std::span<const std::uint8_t> bytes, const std::string& name);
  static void validateCharCategories(std::span<const std::uint8_t> bytes);
  static void validateConnectionMatrix(std::span<const std::uint8_t> bytes);
  // Reads the file (read errors pass through) and checks it by its exact name; other names
  // (ja_words.txt) only need to be non-empty.
  static void validateAsset(const std::string& name, const std::filesystem::path& file);

 private:
  std::unique_ptr<Lexicon> system_;
  std::unique_ptr<Lexicon> unknown_;
  std::unique_ptr<MappedFileData> charData_;
  std::vector<std::string> categoryNames_;
  std::size_t charMapOffset_ = 0;
  std::unique_ptr<MappedFileData> matrix_;
  const std::uint8_t* charMap_ = nullptr;  // the per-character records in charData_
  const std::uint8_t* costs_ = nullptr;    // the cost table in matrix_
  std::int64_t leftSize_ = 0;
  std::int64_t rightSize_ = 0;
};

}  // namespace sonveil
