#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "normwright/grammar/core/builder.h"
#include "normwright/grammar/core/gzip.h"
#include "normwright/grammar/core/transducer.h"

namespace normwright::grammar {
namespace {
namespace core_test {

using namespace builder;

TEST(Gzip, MemberHeaderAndRoundTrip) {
  const std::string data(100000, 'x');
  const std::string member = gzipMember(data, "en_classify.fst");
  ASSERT_GT(member.size(), 10u + 16u);
  EXPECT_EQ(static_cast<unsigned char>(member[0]), 0x1F);
  EXPECT_EQ(static_cast<unsigned char>(member[1]), 0x8B);
  EXPECT_EQ(member[2], 8);     // deflate
  EXPECT_EQ(member[3], 0x08);  // FNAME only
  EXPECT_EQ(member[8], 0);     // extra flags
  EXPECT_EQ(member[9], 3);     // Unix
  EXPECT_EQ(std::string(member.c_str() + 10), "en_classify.fst");
  EXPECT_EQ(gzipMember(data, "en_classify.fst"), member);  // reproducible
  EXPECT_EQ(gunzip(member), data);
}

TEST(Gzip, CorruptOrTruncatedMembersFail) {
  const std::string member = gzipMember("some grammar bytes", "g.fst");
  EXPECT_THROW(gunzip(member.substr(0, member.size() - 6)), GzipError);
  EXPECT_THROW(gunzip("not gzip at all"), GzipError);
  std::string bad = member;
  bad[bad.size() - 5] ^= 0x55;  // CRC
  EXPECT_THROW(gunzip(bad), GzipError);
}

TEST(Transducer, SerializedFormMatchesTheFileLayout) {
  const Transducer t = finish(cross("ab", "x"));
  const std::string bytes = t.serialize();
  int32_t magic = 0;
  std::memcpy(&magic, bytes.data(), 4);
  EXPECT_EQ(magic, 2125659606);
  EXPECT_EQ(bytes.substr(4, 10), std::string("\x06\0\0\0vector", 10));
  EXPECT_EQ(bytes.substr(14, 12), std::string("\x08\0\0\0standard", 12));
  int32_t version = 0, flags = -1;
  std::memcpy(&version, bytes.data() + 26, 4);
  std::memcpy(&flags, bytes.data() + 30, 4);
  EXPECT_EQ(version, 2);
  EXPECT_EQ(flags, 0);

  const Transducer back = Transducer::parse(bytes);
  EXPECT_EQ(back.numStates(), t.numStates());
  EXPECT_EQ(back.start(), t.start());
  EXPECT_EQ(back.serialize(), bytes);
}

TEST(Transducer, ParseErrorsSayWhy) {
  const std::string good = finish(accept("a")).serialize();
  struct Case {
    std::string bytes;
    const char* reason;
  };
  std::string wrongType = good;
  wrongType.replace(8, 6, "vectoR");
  std::string wrongArc = good;
  wrongArc.replace(18, 8, "standarD");
  const std::vector<Case> cases = {
      {"", "truncated magic number"},
      {"\x01\x02\x03\x04", "bad magic number"},
      {wrongType, "transducer type \"vectoR\" is not \"vector\""},
      {wrongArc, "arc type \"standarD\" is not \"standard\""},
      {good.substr(0, good.size() - 3), "malformed or truncated transducer body"},
  };
  for (const auto& c : cases) {
    try {
      Transducer::parse(c.bytes);
      ADD_FAILURE() << c.reason;
    } catch (const TransducerFormatError& e) {
      EXPECT_STREQ(e.what(), c.reason);
    }
  }
}

TEST(Builder, FinishedGrammarsHaveWeightlessFinalsAndSortedArcs) {
  const Transducer t = finish(weighted(cross("b", "1"), 2) | weighted(cross("a", "2"), -1) |
                              (accept("c") + weighted(star(accept("d")), 0.5f)));
  for (int64_t s = 0; s < t.numStates(); ++s) {
    const float f = t.finalWeight(s);
    EXPECT_TRUE(f == 0 || std::isinf(f)) << s;
    const auto arcs = t.arcs(s);
    for (size_t i = 1; i < arcs.size(); ++i) EXPECT_LE(arcs[i - 1].ilabel, arcs[i].ilabel);
  }
}

}  // namespace core_test
}  // namespace
}  // namespace normwright::grammar
