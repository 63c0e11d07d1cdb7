#include "sonveil/tts/frontend/japanese/mecab/japanese_mecab_dictionary.h"

#include "sonveil/runtime/little_endian.h"
#include "sonveil/text/unicode_text.h"
#include "sonveil/tts/frontend/vorevo_rev_uvida.h"

namespace sonveil {
namespace {

constexpr std::size_t kHeaderSize = 72;
constexpr std::uint32_t kVersion = 102;
constexpr std::size_t kCharRecords = 0xFFFF;  // U+0000 ... U+FFFE
constexpr std::size_t kCategoryNameSize = 32;


std::span<const std::uint8_t> bytesOf(const MappedFileData& file) { return {file.data(), file.size()}; }

[[noreturn]] void fail(const std::string& message) { throw VorevoRevUvida::modelNotLoaded(message); }

}  // namespace

void JapaneseMecabDictionary::validateLexicon(std::span<const std::uint8_t> bytes, const std::string& name) {
  if (bytes.size() < kHeaderSize) fail("MeCab dictionary " + name + " is truncated");
  const std::uint8_t* p = bytes.data();
  const std::uint32_t version = readLE32(p + 4);
  if (version != kVersion) {
    fail("MeCab dictionary " + name + " has version " + std::to_string(version) + ", expected 102");
  }
  for (std::size_t offset : {12, 16, 20, 24, 28, 32}) {
    if (readLE32(p + offset) == 0) fail("MeCab dictionary " + name + " has an empty section");
  }
  const std::uint64_t d = readLE32(p + 24);
  const std::uint64_t t = readLE32(p + 28);
  const std::uint64_t f = readLE32(p + 32);
  if (d % 8 != 0 || t % 16 != 0) fail("MeCab dictionary " + name + " has an empty section");
  const std::uint64_t expected = kHeaderSize + d + t + f;
  if (bytes.size() != expected) {
    fail("MeCab dictionary " + name + " is " + std::to_string(bytes.size()) + " bytes, header implies " +
         std::to_string(expected));
  }
}

void JapaneseMecabDictionary::validateCharCategories(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < 4) fail("MeCab char.bin is truncated");
  const std::uint64_t n = readLE32(bytes.data());
  if (n == 0 || bytes.size() != kCategoryNameSize * n + 4 + 4 * kCharRecords) {
    fail("MeCab char.bin is " + std::to_string(bytes.size()) + " bytes with " + std::to_string(n) + " categories");
  }
}

void JapaneseMecabDictionary::validateConnectionMatrix(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < 4) fail("MeCab matrix.bin is truncated");
  const std::uint64_t l = readLE16(bytes.data());
  const std::uint64_t r = readLE16(bytes.data() + 2);
  if (l == 0 || r == 0 || bytes.size() != 2 * l * r + 4) {
    fail("MeCab matrix.bin is " + std::to_string(bytes.size()) + " bytes for " + std::to_string(l) + "\u00D7" +
         std::to_string(r) + " contexts");
  }
}

void JapaneseMecabDictionary::validateAsset(const std::string& name, const std::filesystem::path& file) {
  const MappedFileData data(file);
  const auto bytes = bytesOf(data);
  if (name == "sys.dic" || name == "unk.dic") {
    validateLexicon(bytes, name);
  } else if (name == "char.bin") {
    validateCharCategories(bytes);
  } else if (name == "matrix.bin") {
    validateConnectionMatrix(bytes);
  } else if (bytes.empty()) {
    fail("Japanese G2P asset " + name + " is empty");
  }
}

JapaneseMecabDictionary::Lexicon::Lexicon(const std::filesystem::path& file) : data_(file) {
  validateLexicon(bytesOf(data_), file.filename().string());
  const std::uint8_t* p = data_.data();
  const std::int64_t d = readLE32(p + 24);
  const std::int64_t t = readLE32(p + 28);
  leftSize_ = readLE32(p + 16);
  rightSize_ = readLE32(p + 20);
  dartsUnits_ = d / 8;
  tokensOffset_ = static_cast<std::int64_t>(kHeaderSize) + d;
  tokenCount_ = t / 16;
  featuresOffset_ = tokensOffset_ + t;
  featuresLength_ = readLE32(p + 32);
}

inline JapaneseMecabDictionary::Lexicon::Unit JapaneseMecabDictionary::Lexicon::unit(std::int64_t index) const {
  const std::uint8_t* p = data_.data() + kHeaderSize + 8 * static_cast<std::size_t>(index);
  return {static_cast<std::int32_t>(readLE32(p)), readLE32(p + 4)};
}

template <typename OnMatch>
void JapaneseMecabDictionary::Lexicon::reportLeaf(std::int64_t b, std::int64_t length, OnMatch& onMatch) const {
  if (b < 0 || b >= dartsUnits_) return;
  const Unit u = unit(b);
  if (u.check == static_cast<std::uint32_t>(b) && u.base < 0) onMatch(Match{-static_cast<std::int64_t>(u.base) - 1, length});
}

template <typename OnMatch>
void JapaneseMecabDictionary::Lexicon::searchPrefixes(std::span<const std::uint8_t> key, std::size_t from,
                                                      OnMatch onMatch) const {
  if (dartsUnits_ == 0) return;
  std::int64_t b = unit(0).base;
  const std::size_t n = key.size();
  for (std::size_t i = from; i < n; ++i) {
    reportLeaf(b, static_cast<std::int64_t>(i - from), onMatch);
    const std::int64_t next = b + key[i];
    const std::int64_t p = next + 1;
    // A damaged array can lead anywhere: every index is checked and the search just ends.
    if (next < -1 || p >= dartsUnits_) return;
    const Unit u = unit(p);
    if (u.check != static_cast<std::uint32_t>(b)) return;
    b = u.base;
  }
  reportLeaf(b, static_cast<std::int64_t>(n > from ? n - from : 0), onMatch);
}

std::vector<JapaneseMecabDictionary::Lexicon::Match> JapaneseMecabDictionary::Lexicon::commonPrefixSearch(
    std::span<const std::uint8_t> key, std::size_t from) const {
  std::vector<Match> out;
  searchPrefixes(key, from, [&](const Match& m) { out.push_back(m); });
  return out;
}

void JapaneseMecabDictionary::Lexicon::appendEntries(std::span<const std::uint8_t> key, std::size_t from,
                                                     std::vector<Entry>& out) const {
  searchPrefixes(key, from, [&](const Match& m) {
    const std::int64_t first = m.value >> 8;
    const std::int64_t count = m.value & 0xFF;
    for (std::int64_t t = first; t < first + count; ++t) {
      if (t < 0 || t >= tokenCount_) continue;
      const std::uint8_t* p = data_.data() + tokensOffset_ + 16 * t;
      out.push_back(
          {m.length, readLE16(p), readLE16(p + 2), static_cast<std::int16_t>(readLE16(p + 6)), readLE32(p + 8)});
    }
  });
}

std::vector<JapaneseMecabDictionary::Entry> JapaneseMecabDictionary::Lexicon::entries(
    std::span<const std::uint8_t> key, std::size_t from) const {
  std::vector<Entry> out;
  appendEntries(key, from, out);
  return out;
}

std::vector<JapaneseMecabDictionary::Entry> JapaneseMecabDictionary::Lexicon::entries(std::string_view exactKey) const {
  const std::span<const std::uint8_t> key(reinterpret_cast<const std::uint8_t*>(exactKey.data()), exactKey.size());
  std::vector<Entry> all = entries(key, 0);
  std::erase_if(all, [&](const Entry& e) { return e.byteLength != static_cast<std::int64_t>(exactKey.size()); });
  return all;
}

JapaneseMecabDictionary::Feature JapaneseMecabDictionary::Lexicon::feature(std::int64_t featureOffset) const {
  Feature f;
  if (featureOffset < 0 || featureOffset >= featuresLength_) return f;
  // Splitting the raw bytes is the same as splitting the decoded text: a comma is never part of
  // an invalid sequence. Only the three fields read are scanned and decoded.
  const char* p = reinterpret_cast<const char*>(data_.data() + featuresOffset_ + featureOffset);
  const char* const end = reinterpret_cast<const char*>(data_.data() + featuresOffset_ + featuresLength_);
  for (std::string* field : {&f.first, &f.second, &f.third}) {
    const char* stop = p;
    while (stop < end && *stop != ',' && *stop != 0) ++stop;
    const std::string_view value(p, static_cast<std::size_t>(stop - p));
    if (value != "*") *field = unicode::validUtf8(value);
    if (stop == end || *stop != ',') break;  // the text ends after this field
    p = stop + 1;
  }
  return f;
}

JapaneseMecabDictionary::JapaneseMecabDictionary(const std::filesystem::path& directory) {
  system_ = std::make_unique<Lexicon>(directory / "sys.dic");
  unknown_ = std::make_unique<Lexicon>(directory / "unk.dic");

  charData_ = std::make_unique<MappedFileData>(directory / "char.bin");
  validateCharCategories(bytesOf(*charData_));
  const std::uint32_t n = readLE32(charData_->data());
  for (std::uint32_t k = 0; k < n; ++k) {
    const std::uint8_t* name = charData_->data() + 4 + kCategoryNameSize * k;
    std::size_t length = 0;
    while (length < kCategoryNameSize && name[length] != 0) ++length;
    categoryNames_.push_back(unicode::validUtf8(std::string_view(reinterpret_cast<const char*>(name), length)));
  }
  charMapOffset_ = 4 + kCategoryNameSize * n;
  charMap_ = charData_->data() + charMapOffset_;

  matrix_ = std::make_unique<MappedFileData>(directory / "matrix.bin");
  validateConnectionMatrix(bytesOf(*matrix_));
  leftSize_ = readLE16(matrix_->data());
  rightSize_ = readLE16(matrix_->data() + 2);
  costs_ = matrix_->data() + 4;

  for (const Lexicon* lexicon : {system_.get(), unknown_.get()}) {
    if (lexicon->leftSize() != leftSize_ || lexicon->rightSize() != rightSize_) {
      fail("MeCab dictionary contexts " + std::to_string(lexicon->leftSize()) + "\u00D7" +
           std::to_string(lexicon->rightSize()) + " do not match matrix.bin " + std::to_string(leftSize_) + "\u00D7" +
           std::to_string(rightSize_));
    }
  }
}

}  // namespace sonveil
