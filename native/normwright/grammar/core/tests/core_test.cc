#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "normwright/grammar/core/builder.h"
#include "normwright/grammar/core/gzip.h"
#include "normwright/grammar/core/search_grammar.h"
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

// Counts and state numbers that OpenFst would trust: a count larger than the bytes behind it
// must not reserve memory for it, and an arc or start pointing past the states must not be used.
TEST(Transducer, CountsAndStatesBeyondTheBodyAreRefused) {
  const std::string good = finish(cross("ab", "x")).serialize();
  // Header offsets: flags 30, start 42, state count 50; the first state's arc count at 70, its
  // first arc's next state at 90.
  const auto with = [&](size_t at, auto value) {
    std::string bytes = good;
    std::memcpy(bytes.data() + at, &value, sizeof value);
    return bytes;
  };
  int64_t firstArcs = 0;
  std::memcpy(&firstArcs, good.data() + 70, 8);
  ASSERT_GE(firstArcs, 1);
  struct Case {
    std::string bytes;
    const char* reason;
  };
  const std::vector<Case> cases = {
      {with(50, int64_t{1} << 40), "malformed or truncated transducer body"},
      {with(50, int64_t{-2}), "bad state count"},
      {with(70, int64_t{1} << 40), "malformed or truncated transducer body"},
      {with(70, int64_t{-1}), "malformed or truncated transducer body"},
      {with(90, int32_t{1000}), "arc to a missing state"},
      {with(90, int32_t{-5}), "arc to a missing state"},
      {with(42, int64_t{99}), "start state out of range"},
      {with(30, int32_t{1}), "symbol tables are not read"},
  };
  for (const auto& c : cases) {
    try {
      Transducer::parse(c.bytes);
      ADD_FAILURE() << c.reason;
    } catch (const TransducerFormatError& e) {
      EXPECT_STREQ(e.what(), c.reason);
    }
  }
  // A body of unknown length (count -1) is read to its end, as OpenFst allows.
  EXPECT_EQ(Transducer::parse(with(50, int64_t{-1})).serialize(), good);
  // Property bits (at 34) that the arcs contradict, here "cyclic" on an acyclic transducer, are
  // computed again, not believed.
  EXPECT_EQ(Transducer::parse(with(34, uint64_t{0x400000000})).serialize(), good);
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

// The operations change a rule that nothing else holds in place: a rule still held elsewhere
// must come out of them as it went in, and a temporary must give what a copy gives.
TEST(Builder, OperationsLeaveTheRulesTheyReadUnchanged) {
  const auto transducer = [] {
    return weighted(cross("ab", "x"), 1.5f) | (accept("c") + star(insert("d"))) | erase("ef") | epsilon();
  };
  const auto acceptor = [] { return star(accept("ab") | accept("c")) + optional(accept("d")); };
  const Rule other = accept("g") + cross("h", "ij");
  const Rule anything = star(byteRange(1, 255));
  struct Case {
    const char* name;
    std::function<Rule()> sample;
    std::function<Rule(Rule)> op;
  };
  const std::vector<Case> cases = {
      {"union", transducer, [&](Rule r) { return std::move(r) | other; }},
      {"concatenation", transducer, [&](Rule r) { return std::move(r) + other; }},
      {"unionOf", transducer, [&](Rule r) { return unionOf({std::move(r), other}); }},
      {"star", transducer, [](Rule r) { return star(std::move(r)); }},
      {"plus", transducer, [](Rule r) { return plus(std::move(r)); }},
      {"optional", transducer, [](Rule r) { return optional(std::move(r)); }},
      {"repeat", transducer, [](Rule r) { return repeat(r, 1, 3); }},
      {"weighted", transducer, [](Rule r) { return weighted(std::move(r), 0.25f); }},
      {"erase", transducer, [](Rule r) { return erase(std::move(r)); }},
      {"inputSide", transducer, [](Rule r) { return inputSide(std::move(r)); }},
      {"removeEpsilons", transducer, [](Rule r) { return removeEpsilons(std::move(r)); }},
      {"optimize", transducer, [](Rule r) { return optimize(std::move(r)); }},
      {"compose, left", transducer, [&](Rule r) { return compose(std::move(r), anything); }},
      {"compose, right", transducer, [&](Rule r) { return compose(anything, std::move(r)); }},
      {"difference, left", acceptor, [](Rule r) { return difference(std::move(r), accept("abc")); }},
      {"difference, right", acceptor, [](Rule r) { return difference(star(byteRange('a', 'd')), std::move(r)); }},
  };
  for (const auto& c : cases) {
    const Rule held = c.sample();
    const std::string before = finish(held).serialize();
    const std::string fromHeld = finish(c.op(held)).serialize();
    // Compared whole: the bytes themselves would say nothing in a failure.
    EXPECT_TRUE(finish(held).serialize() == before) << c.name << ": the rule held was changed";
    EXPECT_TRUE(finish(c.op(c.sample())).serialize() == fromHeld) << c.name << ": a temporary differs";
    EXPECT_TRUE(fromHeld != before) << c.name << ": the case changes nothing";
    EXPECT_TRUE(finish(c.op(detachedCopy(held))).serialize() == fromHeld) << c.name << ": a detached copy differs";
  }
}

// The search form continues each arc through the states that only pass text on; runs entered by
// many arcs are walked once. Checked against a walk of every arc on its own, on runs with and
// without weights, around the longest run walked (512 states) and beyond it.
SearchIndex walkedArcByArc(const Transducer& t) {
  const auto n = static_cast<size_t>(t.numStates());
  const auto passesOn = [&](int32_t s) {
    const auto arcs = t.arcs(s);
    return std::isinf(t.finalWeight(s)) && arcs.size() == 1 && arcs[0].ilabel == 0;
  };
  SearchIndex index;
  index.start = static_cast<int32_t>(t.start());
  for (size_t s = 0; s < n; ++s) {
    index.finals.push_back(t.finalWeight(static_cast<int64_t>(s)));
    index.first.push_back(static_cast<uint32_t>(index.arcs.size()));
    const size_t from = index.arcs.size();
    for (const TransducerArc& a : t.arcs(static_cast<int64_t>(s))) {
      SearchIndex::Arc arc{a.ilabel, a.weight, a.next, static_cast<uint32_t>(index.outputs.size()), 0};
      if (a.olabel != 0) index.outputs.push_back(static_cast<char>(a.olabel));
      for (int steps = 0; steps < 512 && passesOn(arc.next); ++steps) {
        const TransducerArc on = t.arcs(arc.next)[0];
        if (on.olabel != 0) index.outputs.push_back(static_cast<char>(on.olabel));
        arc.weight += on.weight;
        arc.next = on.next;
      }
      arc.outputLength = static_cast<uint32_t>(index.outputs.size()) - arc.output;
      index.arcs.push_back(arc);
    }
    std::stable_sort(index.arcs.begin() + static_cast<std::ptrdiff_t>(from), index.arcs.end(),
                     [](const auto& a, const auto& b) { return a.ilabel < b.ilabel; });
  }
  index.first.push_back(static_cast<uint32_t>(index.arcs.size()));
  return index;
}

TEST(Transducer, SearchFormFollowsPassOnRunsAsEachArcAlone) {
  const Rule entries = accept("a") | accept("b") | cross("c", "C") | weighted(accept("d"), 0.25f);
  struct Case {
    const char* name;
    Rule rule;
  };
  std::vector<Case> cases = {
      {"shared tag", entries + insert("tag: ") + accept("x") + insert(" end")},
      {"weights inside", entries + weighted(insert("p"), 0.5f) + insert("q") + weighted(insert("r"), -1.0f) + accept("y")},
      {"nested runs", entries + insert("u") + (accept("e") | (insert("vw") + accept("f")))},
      {"runs in a loop", star(entries + insert("<t>"))},
  };
  for (const size_t length : {510u, 511u, 512u, 513u, 700u}) {
    cases.push_back({"long run", entries + insert(std::string(length, 'k')) + accept("z") + insert("m")});
  }
  for (const Case& c : cases) {
    const Transducer t = finish(c.rule);
    EXPECT_TRUE(t.searchBlock() == SearchGrammar::encode(walkedArcByArc(t))) << c.name;
  }
}

}  // namespace core_test
}  // namespace
}  // namespace normwright::grammar
