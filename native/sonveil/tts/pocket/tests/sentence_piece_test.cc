#include "sonveil/tts/pocket/sentence_piece.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <map>
#include <optional>
#include <random>

#include "sonveil/tts/pocket/testing/sentence_piece_writer.h"
#include "sonveil/tts/pocket/unicode_text.h"

namespace sonveil {
namespace {
namespace sentence_piece_test {

using testing::protoBytesField;
using testing::protoFixed32Field;
using testing::protoTag;
using testing::protoVarint;
using testing::SpmPiece;
using testing::spmModel;
using testing::spmPieceRecord;
using Case = SentencePieceProto::ParseError::Case;

std::span<const uint8_t> bytesOf(const std::string& s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

TEST(SentencePieceProtoTest, ReaderFaults) {
  const std::string good = spmModel({{"\u2581a", -1.5f}, {"b", -2.0f}});
  struct Bad {
    const char* name;
    std::string bytes;
    Case expected;
  };
  const std::string longText = protoBytesField(1, protoBytesField(1, "abc"));
  const Bad cases[] = {
      {"truncated model", good.substr(0, good.size() - 3), Case::unexpectedEnd},
      {"length past the end", protoTag(1, 2) + protoVarint(100) + "xy", Case::unexpectedEnd},
      {"huge length", protoTag(1, 2) + protoVarint(~uint64_t{0}) + "xy", Case::unexpectedEnd},
      {"text past its record", protoTag(1, 2) + protoVarint(3) + protoTag(1, 2) + protoVarint(5) + "x" + "yyyy",
       Case::unexpectedEnd},
      {"score past its record", protoTag(1, 2) + protoVarint(3) + protoTag(2, 5) + "\x01\x02" + "zz",
       Case::unexpectedEnd},
      {"fixed64 past the end", protoTag(7, 1) + "1234567", Case::unexpectedEnd},
      {"fixed32 past the end", protoTag(7, 5) + "123", Case::unexpectedEnd},
      {"varint cut", protoTag(7, 0) + "\x80\x80", Case::unexpectedEnd},
      {"group start", protoTag(7, 3), Case::invalidData},
      {"group end in a piece", protoBytesField(1, protoTag(4, 4)), Case::invalidData},
      {"wire type 6", protoTag(7, 6), Case::invalidData},
      {"tenth byte with high bit", protoTag(7, 0) + std::string(9, '\xFF') + "\x81" + "\x00", Case::invalidData},
      {"invalid UTF-8", protoBytesField(1, protoBytesField(1, "a\xC3")), Case::invalidUtf8},
      {"surrogate", protoBytesField(1, protoBytesField(1, "\xED\xA0\x80")), Case::invalidUtf8},
      {"overlong", protoBytesField(1, protoBytesField(1, "\xC0\xAF")), Case::invalidUtf8},
  };
  for (const Bad& c : cases) {
    try {
      SentencePieceProto::parse(bytesOf(c.bytes));
      ADD_FAILURE() << c.name << ": parsed";
    } catch (const SentencePieceProto::ParseError& e) {
      EXPECT_EQ(e.errorCase(), c.expected) << c.name;
    }
  }
  EXPECT_NO_THROW(SentencePieceProto::parse(bytesOf(longText)));
}

TEST(SentencePieceProtoTest, VarintLimits) {
  const std::string ten = std::string(9, '\xFF') + "\x01";
  size_t offset = 0;
  EXPECT_EQ(SentencePieceProto::readVarint(bytesOf(ten), ten.size(), offset), ~uint64_t{0});
  EXPECT_EQ(offset, 10u);
  // Bits above bit 0 of the tenth byte do not fit and are dropped.
  const std::string wide = std::string(9, '\x80') + "\x7E";
  offset = 0;
  EXPECT_EQ(SentencePieceProto::readVarint(bytesOf(wide), wide.size(), offset), 0u);

  const std::string cut = "\x80\x80\x80";
  offset = 0;
  EXPECT_THROW(SentencePieceProto::readVarint(bytesOf(cut), 2, offset), SentencePieceProto::ParseError);
  EXPECT_EQ(offset, 2u) << "left at the limit";
  offset = 5;
  EXPECT_THROW(SentencePieceProto::readVarint(bytesOf(cut), 3, offset), SentencePieceProto::ParseError);
  EXPECT_EQ(offset, 3u);
}

TEST(SentencePieceProtoTest, PieceRecords) {
  const std::string bytes =
      protoBytesField(1, spmPieceRecord({"x", 0.5f})) +
      protoBytesField(1, spmPieceRecord({std::nullopt, -3.0f})) +   // no text
      protoBytesField(1, spmPieceRecord({"y", std::nullopt})) +     // no score
      protoBytesField(1, "") +                                      // empty record
      protoBytesField(1, protoBytesField(1, "a") + protoBytesField(1, "b") + protoFixed32Field(2, 1.0f) +
                             protoFixed32Field(2, 2.0f) + protoTag(9, 1) + "12345678") +  // later fields win
      protoBytesField(3, "other message") + protoTag(5, 0) + protoVarint(300);
  const auto pieces = SentencePieceProto::parse(bytesOf(bytes));
  ASSERT_EQ(pieces.size(), 5u);
  EXPECT_EQ(pieces[0].piece, "x");
  EXPECT_EQ(pieces[0].score, 0.5f);
  EXPECT_EQ(pieces[1].piece, "");
  EXPECT_EQ(pieces[1].score, -3.0f);
  EXPECT_EQ(pieces[2].piece, "y");
  EXPECT_EQ(pieces[2].score, 0.0f);
  EXPECT_EQ(pieces[3].piece, "");
  EXPECT_EQ(pieces[4].piece, "b");
  EXPECT_EQ(pieces[4].score, 2.0f);
  EXPECT_TRUE(SentencePieceProto::parse({}).empty());
}

TEST(SentencePieceTokenizerTest, TableBuilding) {
  const SentencePieceTokenizer tokenizer(
      spmModel({{"a", 1.0f}, {"\u2581ab", 2.0f}, {"a", 3.0f}, {"<0x0A>", 0.5f}, {"<0x0a>", 0.5f}}));
  EXPECT_EQ(tokenizer.pieceId("a"), 2) << "the later occurrence wins";
  EXPECT_EQ(tokenizer.maxPieceLength(), 6u);  // "<0x0A>"
  EXPECT_EQ(tokenizer.unknownScore(), -10.0f) << "scores above 0 count as 0";
  EXPECT_EQ(tokenizer.byteId(10), 3) << "upper-case hexadecimal only";
  EXPECT_EQ(tokenizer.byteId(11), -1);

  const SentencePieceTokenizer negative(spmModel({{"a", -4.5f}, {"b", -1.0f}}));
  EXPECT_EQ(negative.unknownScore(), -14.5f);

  const SentencePieceTokenizer empty(std::string_view{});
  EXPECT_TRUE(empty.pieces().empty());
  EXPECT_EQ(empty.maxPieceLength(), 0u);
  EXPECT_TRUE(empty.encode("hello").empty());
}

TEST(SentencePieceTokenizerTest, Encoding) {
  std::vector<SpmPiece> pieces{{"<unk>", 0.0f, 2}, {"<s>", 0.0f, 3}};
  for (int b = 0; b < 256; ++b) {
    if (b == 0x9F) continue;  // the emoji below needs this byte; the second test drops it
    char name[8];
    std::snprintf(name, sizeof name, "<0x%02X>", b);
    pieces.push_back({std::string(name), 0.0f, 6});
  }
  auto add = [&](const std::string& text, float score) {
    pieces.push_back({text, score});
    return static_cast<int>(pieces.size() - 1);
  };
  const int mark = add("\u2581", -2.0f);
  const int a = add("a", -1.0f), b = add("b", -1.0f), c = add("c", -1.0f);
  const int markA = add("\u2581a", -1.0f);
  const int markAb = add("\u2581ab", -2.0f);  // ties with "\u2581a" + "b": the longer piece wins
  const int eAcute = add("\u2581\u00e9t\u00e9", -1.0f);
  const int longPiece = add("xxxxxxxx", -1.0f);
  (void)longPiece;
  const SentencePieceTokenizer t(spmModel(pieces));
  auto byteIdOf = [&](int byte) { return t.byteId(static_cast<uint8_t>(byte)); };

  struct Row {
    const char* name;
    std::string text;
    std::vector<int> ids;
  };
  const Row rows[] = {
      {"empty", "", {}},
      {"one space is two marks", " ", {mark, mark}},
      {"a b", "a b", {markA, mark, b}},
      {"leading space kept", " a", {mark, markA}},
      {"two spaces", "a  b", {markA, mark, mark, b}},
      {"tie goes to the longer final piece", "ab", {markAb}},
      {"control text matched literally", "<s>", {mark, 1}},
      {"byte piece text matched literally", "c<0x41>", {mark, c, t.pieceId("<0x41>")}},
      {"uncovered character by bytes", "a\u00fc", {markA, byteIdOf(0xC3), byteIdOf(0xBC)}},
      {"decomposed input, precomposed piece", "e\u0301te\u0301", {eAcute}},
      {"precomposed input", "\u00e9t\u00e9", {eAcute}},
  };
  for (const Row& r : rows) EXPECT_EQ(t.encode(r.text), r.ids) << r.name;
  (void)a;

  // A four-byte emoji by its byte pieces, once they all exist.
  std::vector<SpmPiece> all = pieces;
  all.push_back({"<0x9F>", 0.0f, 6});
  const SentencePieceTokenizer full(spmModel(all));
  EXPECT_EQ(full.encode("\U0001F600"),
            (std::vector<int>{mark, full.byteId(0xF0), full.byteId(0x9F), full.byteId(0x98), full.byteId(0x80)}));
  // Without <0x9F> the character is dropped and the rest is still encoded.
  EXPECT_EQ(t.encode("a\U0001F600b"), (std::vector<int>{markA, b}));
}

TEST(SentencePieceTokenizerTest, UnknownStepOnlyWithoutSinglePiece) {
  // "q" has a (bad) single piece, so it is never replaced by byte fallback even though the
  // unknown score is better; "z" has none and falls back.
  const SentencePieceTokenizer t(spmModel({{"\u2581", -1.0f}, {"q", -50.0f}, {"<0x7A>", 0.0f}}));
  EXPECT_EQ(t.unknownScore(), -60.0f);
  EXPECT_EQ(t.encode("qz"), (std::vector<int>{0, 1, 2}));
}

}  // namespace sentence_piece_test
}  // namespace
}  // namespace sonveil

namespace sonveil {
namespace {
namespace sentence_piece_test {

// Outcome of reading a model: the error case, or the pieces.
struct Outcome {
  std::optional<Case> error;
  std::vector<SentencePieceProto::Piece> pieces;
};

Outcome read(const std::string& bytes) {
  try {
    const SentencePieceTokenizer tokenizer(bytes);
    tokenizer.encode("hello w\u00f6rld");
    return {std::nullopt, tokenizer.pieces()};
  } catch (const SentencePieceProto::ParseError& e) {
    return {e.errorCase(), {}};
  }
}

void expectPieces(const Outcome& got, const std::vector<SpmPiece>& want, const std::string& name) {
  ASSERT_FALSE(got.error.has_value()) << name << ": failed";
  ASSERT_EQ(got.pieces.size(), want.size()) << name;
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(got.pieces[i].piece, *want[i].text) << name << " piece " << i;
    EXPECT_EQ(got.pieces[i].score, *want[i].score) << name << " piece " << i;
  }
}

// Damaged files: cut short anywhere, or one byte changed in each part of every record. Each
// gives the reader's error or the model its bytes still describe, never anything else.
TEST(SentencePieceProtoTest, DamagedFilesNeverReadPastTheEnd) {
  const std::vector<SpmPiece> pieces{{"\u2581hello", -0.5f}, {"w\u00f6rld", -1.25f}, {"x", -2.0f}};
  const std::string model = spmModel(pieces);  // the records, then a trainer message
  std::vector<size_t> ends{0};
  for (const SpmPiece& p : pieces) ends.push_back(ends.back() + protoBytesField(1, spmPieceRecord(p)).size());
  ASSERT_LT(model.size(), 0x7Fu) << "one-byte lengths below";

  for (size_t length = 0; length <= model.size(); ++length) {
    const Outcome got = read(model.substr(0, length));
    const auto whole = std::find(ends.begin(), ends.end(), length);
    if (length == model.size()) {
      expectPieces(got, pieces, "whole file");
    } else if (whole != ends.end()) {
      const std::vector<SpmPiece> kept(pieces.begin(), pieces.begin() + (whole - ends.begin()));
      expectPieces(got, kept, "cut after a record");
    } else {
      EXPECT_EQ(got.error, Case::unexpectedEnd) << "cut at " << length;
    }
  }

  for (size_t r = 0; r < pieces.size(); ++r) {
    // Record layout: tag, length, text tag, text length, text, score tag, 4 score bytes,
    // type tag, type.
    const size_t at = ends[r], text = at + 4, textLength = pieces[r].text->size(), score = text + textLength + 1;
    std::vector<SpmPiece> rescored = pieces, without = pieces;
    without.erase(without.begin() + static_cast<std::ptrdiff_t>(r));
    std::string changedScore = model;
    changedScore[score] = static_cast<char>(changedScore[score] ^ 0x01);
    float newScore;
    std::memcpy(&newScore, changedScore.data() + score, 4);
    rescored[r].score = newScore;
    struct Damage {
      const char* name;
      size_t offset;
      char value;
      std::optional<Case> error;
      const std::vector<SpmPiece>* pieces;
    };
    const Damage damages[] = {
        {"record tag as a group", at, '\x0B', Case::invalidData, nullptr},
        {"record tag of wire type 6", at, '\x0E', Case::invalidData, nullptr},
        {"record as another field", at, '\x12', std::nullopt, &without},
        {"record length past the end", at + 1, '\x7F', Case::unexpectedEnd, nullptr},
        {"text length past its record", at + 3, static_cast<char>(textLength + 8), Case::unexpectedEnd, nullptr},
        {"text not UTF-8", text, '\xFF', Case::invalidUtf8, nullptr},
        {"score tag as a group", score - 1, '\x13', Case::invalidData, nullptr},
        {"score changed", score, changedScore[score], std::nullopt, &rescored},
        {"type as a fixed32 past its record", score + 4, '\x1D', Case::unexpectedEnd, nullptr},
    };
    for (const Damage& d : damages) {
      std::string bytes = model;
      bytes[d.offset] = d.value;
      const Outcome got = read(bytes);
      const std::string name = std::string(d.name) + " in record " + std::to_string(r);
      if (d.error) EXPECT_EQ(got.error, d.error) << name;
      else expectPieces(got, *d.pieces, name);
    }
  }
}

// Input that is not UTF-8 reads as U+FFFD per malformed byte, as the text decoder reads it.
TEST(SentencePieceTokenizerTest, MalformedTextIsReadAsReplacementCharacters) {
  // Found by fuzzing: the replacement's three bytes were taken as the one input byte's length.
  const SentencePieceTokenizer single(spmModel({{"a", -1.0f}}));
  EXPECT_EQ(single.encode("a\xFF" "a"), (std::vector<int>{0, 0}));

  std::vector<SpmPiece> pieces{{"\u2581", -1.0f}, {"a", -1.0f}};
  for (int b = 0; b < 256; ++b) {
    char name[8];
    std::snprintf(name, sizeof name, "<0x%02X>", b);
    pieces.push_back({std::string(name), 0.0f, 6});
  }
  const SentencePieceTokenizer t(spmModel(pieces));
  auto bytes = [&](std::initializer_list<int> values) {
    std::vector<int> ids;
    for (int v : values) ids.push_back(t.byteId(static_cast<uint8_t>(v)));
    return ids;
  };
  const std::vector<int> replacement = bytes({0xEF, 0xBF, 0xBD});
  auto join = [](std::initializer_list<std::vector<int>> parts) {
    std::vector<int> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
  };
  const std::vector<int> mark{0}, a{1};
  struct Row {
    const char* name;
    std::string text;
    std::vector<int> ids;
  };
  const Row rows[] = {
      {"lone byte", "a\xFF" "a", join({mark, a, replacement, a})},
      {"continuation byte", "\x80", join({mark, replacement})},
      {"cut at the end", "a\xC3", join({mark, a, replacement})},
      {"cut before ASCII", "\xE2\x96" "a", join({mark, replacement, replacement, a})},
      {"overlong", "\xC0\xAF", join({mark, replacement, replacement})},
      {"surrogate", "\xED\xA0\x80", join({mark, replacement, replacement, replacement})},
      {"above U+10FFFF", "\xF4\x90\x80\x80", join({mark, replacement, replacement, replacement, replacement})},
      {"well-formed after malformed", "\xFF\xC3\xBC", join({mark, replacement, bytes({0xC3, 0xBC})})},
  };
  for (const Row& r : rows) EXPECT_EQ(t.encode(r.text), r.ids) << r.name;

  // A piece of U+FFFD itself covers a malformed byte.
  pieces.push_back({"\uFFFD", -1.0f});
  const SentencePieceTokenizer withReplacement(spmModel(pieces));
  EXPECT_EQ(withReplacement.encode("a\xFF"), (std::vector<int>{0, 1, static_cast<int>(pieces.size() - 1)}));
}

// Among paths of equal score, the one the library keeps: sums are formed in double and stored
// in float, so a later path replaces an earlier one when the stored sum was rounded down.
// Scores and expectations from a model trained by spm_train and its spm_encode.
TEST(SentencePieceTokenizerTest, EqualScoresBreakAsTrainedModelsExpect) {
  auto score = [](uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
  };
  const std::string d11(11, '-'), d12(12, '-'), d16(16, '-');
  const SentencePieceTokenizer t(spmModel({{"\u2581", score(0xbfe17f2e)},
                                           {"-", score(0xc081063c)},
                                           {d16, score(0xc113b5ac)},
                                           {d12, score(0xc12a1f05)},
                                           {d11, score(0xc12e8be4)}}));
  EXPECT_EQ(t.encode(std::string(27, '-')), (std::vector<int>{0, 4, 2})) << "11 + 16, not 16 + 11";
  EXPECT_EQ(t.encode(std::string(28, '-')), (std::vector<int>{0, 2, 3})) << "16 + 12, not 12 + 16";
}

// A piece of 4,000 bytes over a text of 4,000 bytes (found by fuzzing: seconds per call when
// every length at every start was looked up); the walk ends where the text leaves the piece.
TEST(SentencePieceTokenizerTest, LongPieces) {
  const std::string longA(4000, 'a');
  const SentencePieceTokenizer t(spmModel({{"\u2581", -1.0f}, {longA, -1.0f}, {"a", -1.0f}}));
  EXPECT_EQ(t.maxPieceLength(), 4000u);
  EXPECT_EQ(t.encode(longA), (std::vector<int>{0, 1}));
  const std::vector<int> ids = t.encode(std::string(3999, 'a') + "b");
  EXPECT_EQ(ids.size(), 4000u) << "the mark and 3,999 single pieces; b is dropped";

  // The same with a long run of combining marks, matched under canonical equivalence: the
  // decomposed piece is one scalar longer than the composed text.
  std::string acutes;
  for (int i = 0; i < 1998; ++i) acutes += "\u0301";
  const SentencePieceTokenizer marks(spmModel({{"\u2581", -1.0f}, {"e\u0301" + acutes, -1.0f}, {"e", -1.0f}}));
  EXPECT_EQ(marks.encode("\u00e9" + acutes), (std::vector<int>{0, 1}));
  EXPECT_EQ(marks.encode("e" + acutes), (std::vector<int>{0, 2})) << "a mark short: the marks are dropped";
}

// The segmentation written out plainly: every candidate of up to maxPieceLength scalars is
// looked up by its composed form; sums as in EqualScoresBreakAsTrainedModelsExpect.
std::vector<int> referenceEncode(const std::vector<SpmPiece>& pieces, const std::string& text) {
  std::map<std::string, int> ids;
  size_t longest = 0;
  float minScore = 0;
  for (size_t i = 0; i < pieces.size(); ++i) {
    ids[pocket::nfc(*pieces[i].text)] = static_cast<int>(i);
    longest = std::max(longest, pocket::decodeUtf8(*pieces[i].text).size());
    minScore = std::min(minScore, *pieces[i].score);
  }
  if (text.empty()) return {};
  std::u32string s = U"\u2581";
  for (char32_t c : pocket::decodeUtf8(text)) s += c == U' ' ? U'\u2581' : c;
  const size_t n = s.size();
  std::vector<float> best(n + 1, -std::numeric_limits<float>::infinity());
  std::vector<std::pair<int, size_t>> back(n + 1, {0, 0});
  best[0] = 0;
  for (size_t start = 0; start < n; ++start) {
    bool single = false;
    for (size_t len = 1; len <= std::min(longest, n - start); ++len) {
      const auto it = ids.find(pocket::nfc(pocket::encodeUtf8(s.substr(start, len))));
      if (it == ids.end()) continue;
      single |= len == 1;
      const double candidate = static_cast<double>(best[start]) + *pieces[it->second].score;
      if (best[start + len] < candidate) {
        best[start + len] = static_cast<float>(candidate);
        back[start + len] = {it->second, start};
      }
    }
    const float unknown = best[start] + (minScore - 10);
    if (!single && best[start + 1] < unknown) {
      best[start + 1] = unknown;
      back[start + 1] = {-1, start};
    }
  }
  std::vector<int> out;
  for (size_t pos = n; pos > 0; pos = back[pos].second)
    if (back[pos].first >= 0) out.push_back(back[pos].first);
  std::reverse(out.begin(), out.end());
  return out;
}

// Random models and texts over letters, combining marks of several classes, precomposed
// letters, a singleton (the Angstrom sign), a composition exclusion and Hangul jamo: lookups
// under canonical equivalence give what composing every candidate gives.
TEST(SentencePieceTokenizerTest, CanonicalEquivalenceAgreesWithComposingEveryCandidate) {
  const std::u32string alphabet = U"ae A\u00e9\u00c5\u212b\u1ec7\u0301\u0302\u0323\u030a\u0308\u0344"
                                  U"\uac00\u1100\u1161\u11a8\u0f73\u0f71\u0f72";
  std::mt19937 rng(11);
  auto randomText = [&](size_t maxLength) {
    std::u32string text;
    for (size_t k = rng() % (maxLength + 1); k > 0; --k) text += alphabet[rng() % alphabet.size()];
    return pocket::encodeUtf8(text);
  };
  size_t compared = 0;
  for (int model = 0; model < 60; ++model) {
    std::vector<SpmPiece> pieces{{"\u2581", -3.0f}};
    for (int k = 0; k < 40; ++k) {
      std::string text = randomText(4);
      if (text.empty()) continue;
      // Quarter steps tie often; the others round.
      const float score = (rng() % 2) ? -0.25f * static_cast<float>(1 + rng() % 20)
                                      : -static_cast<float>(rng() % 100000) / 9973.0f;
      pieces.push_back({text, score});
    }
    const SentencePieceTokenizer t(spmModel(pieces));
    for (int k = 0; k < 40; ++k, ++compared) {
      const std::string text = randomText(14);
      ASSERT_EQ(t.encode(text), referenceEncode(pieces, text)) << "model " << model << ", text " << text;
    }
  }
  EXPECT_EQ(compared, 2400u);
}

}  // namespace sentence_piece_test
}  // namespace
}  // namespace sonveil
