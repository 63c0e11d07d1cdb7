#include "sonveil/tts/kokoro/devezi_rir_vocab.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "sonveil/tts/frontend/testing/scratch_dir.h"
#include "sonveil/tts/kokoro/variants/vorevo_rev_uvida.h"

namespace sonveil {
namespace {
namespace devezi_rir_vocab_test {

using testing::ScratchDir;
using Ids = std::vector<std::int32_t>;

TEST(DeveziRirVocabTest, LoadSkipsWhatIsNoSingleCharacterInteger) {
  ScratchDir dir;
  // "ɔ̃" is one character of two scalars: loaded, but never matched by the per-scalar lookup.
  const auto file = dir.write("vocab.json", R"({"a": 43, "ˈ": 156, "ab": 7, "b": "9", "c": 1.5, "d": null,
                                                "": 4, "ɔ̃": 99, "ɔ": 76})");
  const DeveziRirVocab vocab = DeveziRirVocab::load(file);
  EXPECT_EQ(vocab.map().size(), 4u);
  EXPECT_EQ(vocab.map().count("ab"), 0u);
  EXPECT_EQ(vocab.map().count("b"), 0u);
  EXPECT_EQ(vocab.map().at("ɔ̃"), 99);

  EXPECT_EQ(vocab.encode(""), (Ids{0, 0}));
  EXPECT_EQ(vocab.encode("xyz"), (Ids{0, 0}));
  EXPECT_EQ(vocab.encode("ˈab"), (Ids{0, 156, 43, 0}));
  EXPECT_EQ(vocab.encode("ɔ̃"), (Ids{0, 76, 0}));
}

TEST(DeveziRirVocabTest, EncodeLimitIs510Scalars) {
  const DeveziRirVocab vocab({{"a", 5}});
  EXPECT_EQ(vocab.encode(std::string(510, 'a')).size(), 512u);
  try {
    vocab.encode(std::string(511, 'a'));
    ADD_FAILURE();
  } catch (const VorevoRevUvida& e) {
    EXPECT_EQ(e.errorCase(), VorevoRevUvida::Case::phonemeSequenceTooLong);
    EXPECT_EQ(e.length(), 511);
  }
  // Scalars, not bytes: 510 two-byte symbols pass.
  std::string wide;
  for (int i = 0; i < 510; ++i) wide += "ɔ";
  EXPECT_EQ(DeveziRirVocab::phonemeLength(wide), 510);
  EXPECT_NO_THROW(vocab.encode(wide));
}

TEST(DeveziRirVocabTest, LoadFailures) {
  ScratchDir dir;
  try {
    DeveziRirVocab::load(dir.path() / "vocab.json");
    ADD_FAILURE();
  } catch (const VorevoRevUvida& e) {
    EXPECT_EQ(e.errorCase(), VorevoRevUvida::Case::vocabMissing);
    EXPECT_EQ(e.file(), dir.path() / "vocab.json");
  }
  const auto array = dir.write("array.json", "[1, 2]");
  try {
    DeveziRirVocab::load(array);
    ADD_FAILURE();
  } catch (const VorevoRevUvida& e) {
    EXPECT_EQ(e.errorCase(), VorevoRevUvida::Case::vocabParseFailed);
    EXPECT_EQ(e.reason(), "expected top-level JSON object");
  }
  EXPECT_THROW(DeveziRirVocab::load(dir.write("broken.json", "{\"a\": ")), nlohmann::json::parse_error);
  for (const char* big : {R"({"a": 2147483648})", R"({"a": -2147483649})"}) {
    try {
      DeveziRirVocab::load(dir.write("big.json", big));
      ADD_FAILURE() << big;
    } catch (const VorevoRevUvida& e) {
      EXPECT_EQ(e.errorCase(), VorevoRevUvida::Case::vocabParseFailed);
    }
  }
  EXPECT_EQ(DeveziRirVocab::load(dir.write("edge.json", R"({"a": 2147483647, "b": -2147483648})")).map().size(), 2u);
}

}  // namespace devezi_rir_vocab_test
}  // namespace
}  // namespace sonveil
