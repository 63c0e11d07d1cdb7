#include "sonveil/tts/pocket/sentence_piece.h"

#include <gtest/gtest.h>

#include <random>

#include "sonveil/tts/pocket/testing/sentence_piece_writer.h"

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

// Damaged files (bytes flipped, cut short) either parse or fail with a ParseError.
TEST(SentencePieceProtoTest, DamagedFilesNeverReadPastTheEnd) {
  const std::string model = testing::spmCountingModel({{"\u2581hello", -0.5f}});
  std::mt19937 rng(5);
  for (int round = 0; round < 3000; ++round) {
    std::string bytes = model.substr(0, rng() % (model.size() + 1));
    for (int k = rng() % 4; k > 0 && !bytes.empty(); --k) bytes[rng() % bytes.size()] = static_cast<char>(rng());
    try {
      SentencePieceTokenizer tokenizer(bytes);
      tokenizer.encode("hello world");
    } catch (const SentencePieceProto::ParseError&) {
    }
  }
}

}  // namespace sentence_piece_test
}  // namespace
}  // namespace sonveil
