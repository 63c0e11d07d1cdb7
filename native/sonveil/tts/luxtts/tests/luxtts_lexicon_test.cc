#include <gtest/gtest.h>
#include <zlib.h>

#include <nlohmann/json.hpp>

#include <string>
#include <system_error>

#include "sonveil/runtime/resource_bundle.h"
#include "sonveil/tts/frontend/testing/scratch_dir.h"
#include "sonveil/tts/luxtts/luxtts_error.h"
#include "sonveil/tts/luxtts/luxtts_g2p.h"
#include "sonveil/tts/luxtts/testing/luxtts_fixtures.h"

namespace sonveil {
namespace {
namespace luxtts_lexicon_test {

using testing::kEmptyAux;
using testing::makeG2p;
using testing::ScratchDir;
using Field = LuxTtsG2p::Row::Field;

std::string tokenizerFailure(const std::function<void()>& build) {
  try {
    build();
  } catch (const LuxTtsError& e) {
    EXPECT_EQ(e.errorCase(), LuxTtsError::Case::tokenizerFailed);
    return e.description();
  }
  return "no failure";
}

TEST(LuxTtsLexicon, RowsKeepEmptyMidAndOnlyNonEmptyVariants) {
  ScratchDir dir;
  const std::string tsv =
      "cat\tk\u02C8\u00E6t\n"
      "dog\n"
      "the\t\u00F0\u0259\t\t\u00F0\u0259\n"
      "\n"
      "all\tm\tf\tu\tv\tp\ts\tr\textra\n"
      "blank\t\n"
      "twice\tone\n"
      "twice\ttwo\n"
      "crlf\ta\r\nnext\tb\r\n";
  const LuxTtsG2p g2p = makeG2p(dir.path(), tsv, kEmptyAux);

  const auto* cat = g2p.lookup("cat");
  ASSERT_NE(cat, nullptr);
  EXPECT_EQ(cat->mid(), "k\u02C8\u00E6t");
  for (Field f : {Field::finalForm, Field::unstr, Field::vowel, Field::pause, Field::start, Field::rvar}) {
    EXPECT_FALSE(cat->get(f).has_value());
  }
  EXPECT_EQ(g2p.lookup("dog"), nullptr);

  const auto* the = g2p.lookup("the");
  ASSERT_NE(the, nullptr);
  EXPECT_EQ(the->mid(), "\u00F0\u0259");
  EXPECT_FALSE(the->finalForm());
  EXPECT_EQ(the->unstr(), "\u00F0\u0259");

  const auto* all = g2p.lookup("all");
  ASSERT_NE(all, nullptr);
  EXPECT_EQ(all->finalForm(), "f");
  EXPECT_EQ(all->unstr(), "u");
  EXPECT_EQ(all->vowel(), "v");
  EXPECT_EQ(all->pause(), "p");
  EXPECT_EQ(all->start(), "s");
  EXPECT_EQ(all->rvar(), "r");

  ASSERT_NE(g2p.lookup("blank"), nullptr);
  EXPECT_EQ(g2p.lookup("blank")->mid(), "");
  EXPECT_EQ(g2p.lookup("twice")->mid(), "two");
  // CR LF joins lines: "crlf" holds everything after it, and "next" is no key.
  ASSERT_NE(g2p.lookup("crlf"), nullptr);
  EXPECT_EQ(g2p.lookup("crlf")->mid(), "a\r\nnext");
  EXPECT_EQ(g2p.lookup("crlf")->finalForm(), "b\r\n");
  EXPECT_EQ(g2p.lookup("next"), nullptr);
  EXPECT_EQ(g2p.entries.size(), 6u);
}

TEST(LuxTtsLexicon, LookupIsCaseSensitiveThenLowerCase) {
  ScratchDir dir;
  const LuxTtsG2p g2p = makeG2p(dir.path(), "Nice\tn\u02C8i\u02D0s\nnice\tn\u02C8a\u026As\ndon't\td\u02C8o\u028Ant\n", kEmptyAux);
  EXPECT_EQ(g2p.lookup("Nice")->mid(), "n\u02C8i\u02D0s");
  EXPECT_EQ(g2p.lookup("NICE")->mid(), "n\u02C8a\u026As");
  EXPECT_EQ(g2p.lookup("nice")->mid(), "n\u02C8a\u026As");
  ASSERT_NE(g2p.lookup("don\u2019t"), nullptr);
  EXPECT_EQ(g2p.lookup("DON\u2019T")->mid(), "d\u02C8o\u028Ant");
  EXPECT_EQ(g2p.lookup("nicer"), nullptr);
}

TEST(LuxTtsLexicon, AuxiliaryFileFillsPhrasesHomographsSetsAndLetters) {
  ScratchDir dir;
  const std::string aux = R"({
    "phrases": {
      "of course": {"mid": 3, "final": "f", "flags": "$atend"},
      "as well as": {"mid": "m", "midcap": "M", "vowel": "v", "start": "s", "startcap": "S", "r": "r",
                     "flags": ["x", "$atend"]}
    },
    "homographs": {"read": {"verb": "r\u02C8i\u02D0d", "past": "r\u02C8\u025Bd"}},
    "flag_set": {"verbf": ["will"], "verbsf": ["he"], "nounf": ["the"], "pastf": ["have"],
                 "verbextend": ["not"], "pause": ["and"], "brk": ["but"],
                 "allcaps": ["nasa", "ok"], "abbrev": ["ok"]},
    "letters": {"a": "e\u026A"},
    "ignored": [1, 2]
  })";
  const LuxTtsG2p g2p = makeG2p(dir.path(), "cat\tk\n", aux);

  EXPECT_EQ(g2p.maxPhraseLength, 3);
  const auto& ofCourse = g2p.phrases.at("of course");
  EXPECT_FALSE(ofCourse.mid.has_value());
  EXPECT_EQ(ofCourse.finalForm, "f");
  EXPECT_FALSE(ofCourse.atEndOnly);
  const auto& asWellAs = g2p.phrases.at("as well as");
  EXPECT_EQ(asWellAs.mid, "m");
  EXPECT_EQ(asWellAs.midcap, "M");
  EXPECT_EQ(asWellAs.vowel, "v");
  EXPECT_EQ(asWellAs.start, "s");
  EXPECT_EQ(asWellAs.startcap, "S");
  EXPECT_EQ(asWellAs.rvar, "r");
  EXPECT_TRUE(asWellAs.atEndOnly);

  EXPECT_EQ(g2p.homographs.at("read").at("past"), "r\u02C8\u025Bd");
  EXPECT_EQ(g2p.verbf, LuxTtsG2p::StringSet{"will"});
  EXPECT_EQ(g2p.verbsf, LuxTtsG2p::StringSet{"he"});
  EXPECT_EQ(g2p.nounf, LuxTtsG2p::StringSet{"the"});
  EXPECT_EQ(g2p.pastf, LuxTtsG2p::StringSet{"have"});
  EXPECT_EQ(g2p.verbextend, LuxTtsG2p::StringSet{"not"});
  EXPECT_EQ(g2p.pauseWords, (LuxTtsG2p::StringSet{"and", "but"}));
  EXPECT_EQ(g2p.allcapsWords, LuxTtsG2p::StringSet{"nasa"});
  EXPECT_EQ(g2p.letters.at("a"), "e\u026A");

  // No phrase, or one-word keys only: 1. A missing flag list is just empty.
  const LuxTtsG2p plain = makeG2p(dir.path(), "cat\tk\n",
                                  R"({"phrases":{"hi":{}},"homographs":{},"flag_set":{"verbf":["to"]},"letters":{}})");
  EXPECT_EQ(plain.maxPhraseLength, 1);
  EXPECT_TRUE(plain.pauseWords.empty());
}

TEST(LuxTtsLexicon, MalformedAuxiliaryFilesAreRejected) {
  const std::vector<std::string> malformed = {
      R"([])",
      R"({"phrases":{},"homographs":{},"flag_set":{}})",
      R"({"phrases":[],"homographs":{},"flag_set":{},"letters":{}})",
      R"({"phrases":{"a b":"x"},"homographs":{},"flag_set":{},"letters":{}})",
      R"({"phrases":{},"homographs":{"read":{"verb":1}},"flag_set":{},"letters":{}})",
      R"({"phrases":{},"homographs":{},"flag_set":{"pause":"and"},"letters":{}})",
      R"({"phrases":{},"homographs":{},"flag_set":{},"letters":{"a":1}})",
  };
  ScratchDir dir;
  for (const auto& aux : malformed) {
    EXPECT_EQ(tokenizerFailure([&] { makeG2p(dir.path(), "cat\tk\n", aux); }),
              "LuxTTS tokenizer failure: malformed G2P aux JSON")
        << aux;
  }
  EXPECT_THROW(makeG2p(dir.path(), "cat\tk\n", "{not json"), nlohmann::json::parse_error);
}

TEST(LuxTtsLexicon, BrokenLexiconFilesFailClearly) {
  ScratchDir dir;
  const auto aux = dir.write("aux.json", kEmptyAux);
  const auto build = [&](const std::string& lexiconBytes) {
    const auto lexicon = dir.write("lexicon.zz", lexiconBytes);
    return tokenizerFailure([&] { LuxTtsG2p(lexicon, aux); });
  };
  EXPECT_EQ(build("not deflate at all \xff\xff").rfind("LuxTTS tokenizer failure: cannot decompress lexicon: ", 0), 0u);
  const std::string whole = testing::rawDeflate("cat\tk\u02C8\u00E6t\n");
  EXPECT_EQ(build(whole.substr(0, whole.size() / 2)).rfind("LuxTTS tokenizer failure: cannot decompress lexicon: ", 0),
            0u);
  EXPECT_EQ(build(""), "LuxTTS tokenizer failure: cannot decompress lexicon: truncated stream");
  EXPECT_EQ(build(testing::rawDeflate("cat\tk\xC3\n")), "LuxTTS tokenizer failure: lexicon is not UTF-8");
  EXPECT_THROW(LuxTtsG2p(dir.path() / "missing.zz", aux), std::system_error);
}

// Raw DEFLATE of `mebibytes` MiB of zeros, a few KiB per GiB: each block follows a full flush, so
// every MiB compresses to the same bytes and the stream is that piece repeated.
std::string deflateBomb(std::size_t mebibytes) {
  z_stream z{};
  if (deflateInit2(&z, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) throw std::runtime_error("deflateInit2");
  const std::string zeros(std::size_t{1} << 20, '\0');
  const auto compress = [&](int flush, std::size_t inputSize) {
    std::string out(deflateBound(&z, static_cast<uLong>(inputSize)) + 64, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
    z.avail_in = static_cast<uInt>(inputSize);
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, flush);
    out.resize(out.size() - z.avail_out);
    return out;
  };
  const std::string piece = compress(Z_FULL_FLUSH, zeros.size());
  const std::string again = compress(Z_FULL_FLUSH, zeros.size());
  const std::string end = compress(Z_FINISH, 0);
  deflateEnd(&z);
  if (piece != again) throw std::runtime_error("flushed blocks differ");
  std::string stream;
  stream.reserve(piece.size() * mebibytes + end.size());
  for (std::size_t i = 0; i < mebibytes; ++i) stream += piece;
  return stream + end;
}

// A small file that inflates to 2.5 GiB fails once it passes the cap, never holding it all.
TEST(LuxTtsLexicon, InflatedSizeIsCapped) {
  ScratchDir dir;
  const auto aux = dir.write("aux.json", kEmptyAux);
  const auto bomb = dir.write("bomb.zz", deflateBomb(2560));
  EXPECT_LT(std::filesystem::file_size(bomb), std::uintmax_t{4} << 20);
  EXPECT_EQ(tokenizerFailure([&] { LuxTtsG2p(bomb, aux); }),
            "LuxTTS tokenizer failure: cannot decompress lexicon: larger than 64 MiB inflated");
  // Just under the cap still loads (zeros make one long line without a field: no entries).
  EXPECT_EQ(LuxTtsG2p(dir.write("big.zz", deflateBomb(63)), aux).entries.size(), 0u);
}

TEST(LuxTtsLexicon, ResourceFolderLookup) {
  ScratchDir dir;
  // No folder at all, or a folder without the two files: the error, never a stop.
  EXPECT_EQ(tokenizerFailure([] { LuxTtsG2p g2p(nullptr); }), "LuxTTS tokenizer failure: bundled G2P resources missing");
  std::filesystem::create_directories(dir.path() / "empty");
  const ResourceBundle empty(dir.path() / "empty");
  EXPECT_EQ(tokenizerFailure([&] { LuxTtsG2p g2p(&empty); }), "LuxTTS tokenizer failure: bundled G2P resources missing");

  // The first existing candidate wins.
  testing::writeG2pResources(dir.path() / "second", "cat\tk\n", kEmptyAux);
  const auto found = ResourceBundle::locate({dir.path() / "absent", dir.path() / "second", dir.path() / "empty"});
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->root(), dir.path() / "second");
  EXPECT_FALSE(ResourceBundle::locate({dir.path() / "absent"}).has_value());
  EXPECT_EQ(found->url("luxtts_en_us_g2p_aux", "json"), dir.path() / "second" / "luxtts_en_us_g2p_aux.json");
  EXPECT_FALSE(found->url("luxtts_en_us_g2p_aux", "txt").has_value());
  EXPECT_EQ(LuxTtsG2p(&*found).entries.size(), 1u);
}

TEST(LuxTtsLexicon, GeneratedResourcesLoadFromThePackageFolder) {
  const ResourceBundle* bundle = ResourceBundle::module();
  if (bundle == nullptr || !bundle->url(LuxTtsG2p::lexiconResource, LuxTtsG2p::lexiconExtension)) {
    GTEST_SKIP() << "no generated lexicon (festlex-cmu missing at build time)";
  }
  const LuxTtsG2p g2p;
  EXPECT_GT(g2p.entries.size(), 100000u);
  const auto* hello = g2p.lookup("Hello");
  ASSERT_NE(hello, nullptr);
  const std::string_view mid = hello->mid();
  std::size_t primaries = 0;
  for (std::size_t at = mid.find("\u02C8"); at != std::string_view::npos; at = mid.find("\u02C8", at + 1)) ++primaries;
  EXPECT_EQ(primaries, 1u) << mid;
  EXPECT_EQ(g2p.letters.size(), 26u);
  EXPECT_NE(g2p.lookup("don't"), nullptr);
  EXPECT_TRUE(g2p.homographs.count("lead"));
}

}  // namespace luxtts_lexicon_test
}  // namespace
}  // namespace sonveil
