#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <mutex>
#include <thread>

#include "normwright/grammar/core/gzip.h"
#include "normwright/grammar/grammar_set.h"

namespace normwright::grammar {
namespace {
namespace archive_test {

// Every archive in the transducer format, and the grammar the program stores for it is exactly
// that transducer's search form: the program runs on what the archives hold.
TEST(BundledArchives, FormatOfEveryArchiveAndItsStoredGrammar) {
  ASSERT_FALSE(bundled::all().empty());
  ASSERT_EQ(bundled::all().size(), bundled_grammars::all().size());
  for (size_t i = 0; i < bundled::all().size(); ++i) {
    const bundled::Archive* archive = bundled::all()[i];
    const bundled_grammars::Grammar* stored = bundled_grammars::all()[i];
    SCOPED_TRACE(archive->name);
    const std::string_view bytes(archive->data, archive->size);
    ASSERT_GT(bytes.size(), 10u);
    EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0x1F);
    EXPECT_EQ(static_cast<unsigned char>(bytes[1]), 0x8B);
    EXPECT_EQ(bytes[2], 8);
    EXPECT_EQ(bytes[3], 0x08);  // FNAME and nothing else
    EXPECT_EQ(bytes[8], 0);
    EXPECT_EQ(bytes[9], 3);
    EXPECT_STREQ(bytes.data() + 10, archive->name);

    const std::string inflated = gunzip(bytes);
    int32_t version = 0, flags = -1;
    std::memcpy(&version, inflated.data() + 26, 4);
    std::memcpy(&flags, inflated.data() + 30, 4);
    EXPECT_EQ(inflated.substr(4, 10), std::string("\x06\0\0\0vector", 10));
    EXPECT_EQ(inflated.substr(14, 12), std::string("\x08\0\0\0standard", 12));
    EXPECT_EQ(version, 2);
    EXPECT_EQ(flags, 0);

    const Transducer t = load_gz(bytes);
    ASSERT_GE(t.start(), 0);
    int finals = 0;
    for (int64_t s = 0; s < t.numStates(); ++s) {
      const float f = t.finalWeight(s);
      if (!std::isinf(f)) {
        ++finals;
        EXPECT_EQ(f, 0) << "state " << s;
      }
      const auto arcs = t.arcs(s);
      for (size_t i = 0; i < arcs.size(); ++i) {
        ASSERT_TRUE(arcs[i].ilabel >= 0 && arcs[i].ilabel <= 255) << "state " << s;
        ASSERT_TRUE(arcs[i].olabel >= 0 && arcs[i].olabel <= 255) << "state " << s;
        if (i > 0) {
          ASSERT_LE(arcs[i - 1].ilabel, arcs[i].ilabel) << "state " << s;
        }
      }
    }
    EXPECT_GE(finals, 1);

    EXPECT_STREQ(stored->name, archive->name);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(stored->data) % 64, 0u);
    const std::string_view block(static_cast<const char*>(stored->data), stored->size);
    EXPECT_EQ(blockDigest(block), stored->digest);
    EXPECT_TRUE(block == t.searchBlock());
    // The program reads the stored block without checking its arcs: they are checked here.
    EXPECT_NO_THROW(SearchGrammar::view(stored->data, stored->size));
  }
}

std::mutex builtMutex;
std::vector<std::string> built;

void recordBuild(const char* name) {
  std::lock_guard lock(builtMutex);
  built.emplace_back(name);
}

class LazyLoading : public ::testing::Test {
 protected:
  void SetUp() override {
    built.clear();
    setGrammarBuildObserver(recordBuild);
  }
  void TearDown() override { setGrammarBuildObserver(nullptr); }
};

TEST_F(LazyLoading, FirstCallBuildsClassifierVerbalizerPostInOrder) {
  const LanguageGrammars set(bundled_grammars::en_classify, bundled_grammars::en_verbalize,
                             &bundled_grammars::en_postprocess, " ");
  EXPECT_TRUE(built.empty());
  EXPECT_EQ(set.normalize("23"), "twenty three");
  EXPECT_EQ(built, (std::vector<std::string>{"en_classify.fst", "en_verbalize.fst", "en_postprocess.fst"}));
  set.normalize("24");
  EXPECT_EQ(built.size(), 3u);
}

TEST_F(LazyLoading, ConcurrentFirstCallsBuildEachGrammarOnce) {
  const LanguageGrammars set(bundled_grammars::en_classify, bundled_grammars::en_verbalize,
                             &bundled_grammars::en_postprocess, " ");
  std::string a, b;
  std::thread first([&] { a = set.normalize("It is 7:05 pm."); });
  std::thread second([&] { b = set.normalize("It is 7:05 pm."); });
  first.join();
  second.join();
  EXPECT_EQ(a, "It is seven oh five PM.");
  EXPECT_EQ(a, b);
  EXPECT_EQ(built.size(), 3u);
}

TEST(LoadOrDie, CorruptArchivesStopTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::string notGzip = "definitely not gzip";
  EXPECT_DEATH(loadOrDie(bundled::Archive{"x.fst", notGzip.data(), notGzip.size()}), "bundled grammar is valid gzip: ");
  const std::string notFst = gzipMember("not a transducer", "x.fst");
  EXPECT_DEATH(loadOrDie(bundled::Archive{"x.fst", notFst.data(), notFst.size()}),
               "bundled grammar is valid OpenFST binary: bad magic number");

  const bundled_grammars::Grammar& en = bundled_grammars::en_verbalize;
  EXPECT_DEATH(loadOrDie(bundled_grammars::Grammar{"x.fst", en.data, en.size - 8, 0}),
               "bundled grammar is a valid search grammar: block holds");
}

}  // namespace archive_test
}  // namespace
}  // namespace normwright::grammar
