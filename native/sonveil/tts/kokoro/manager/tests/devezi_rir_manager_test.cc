#include "sonveil/tts/kokoro/manager/devezi_rir_manager.h"

#include <gtest/gtest.h>

#include "kokoro_store_fixture.h"
#include "sonveil/text/unicode_text.h"
#include "sonveil/tts/frontend/testing/mecab_fixture.h"
#include "sonveil/tts/kokoro/testing/thrown_error.h"
#include "sonveil/tts/kokoro/variants/vorevo_rev_uvida.h"

namespace sonveil {
namespace {
namespace devezi_rir_manager_test {

namespace fs = std::filesystem;
using Manager = DeveziRirManager;

template <typename Call>
VorevoRevUvida kokoroError(Call&& call) {
  return testing::thrownError<VorevoRevUvida>(call);
}

std::uint32_t u32At(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
  return bytes[offset] | bytes[offset + 1] << 8 | bytes[offset + 2] << 16 | static_cast<std::uint32_t>(bytes[offset + 3]) << 24;
}

std::string repeated(const std::string& word, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += (i ? " " : "") + word;
  return text;
}

class ManagerTest : public testing::KokoroStoreTest {};

TEST_F(ManagerTest, EnglishTextToWav) {
  cacheEnglishModels();
  cacheEnglishFrontend();
  Manager manager(DeveziRirVariant::english);
  manager.initialize();
  EXPECT_TRUE(manager.isAvailable());
  EXPECT_TRUE(hub_.requests().empty());

  const std::vector<std::uint8_t> wav = manager.synthesize("Hello water zq.");
  ASSERT_GT(wav.size(), 44u);
  EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
  EXPECT_EQ(u32At(wav, 24), 24000u);

  const DeveziRirSynthesisResult result = manager.synthesizeDetailed("Hello water zq.");
  EXPECT_EQ(result.phonemes, "həlO wOTər zk.");  // the flap comes out as T; zq from the neural model
  EXPECT_EQ(result.normalizedText, "Hello water zq.");
  EXPECT_EQ(result.inputIds.size(), unicode::scalarCount(result.phonemes) + 2);
  EXPECT_EQ(result.samples.size(), 600 * result.inputIds.size());  // one frame per id
  EXPECT_EQ(wav.size(), 44 + 2 * result.samples.size());
}

TEST_F(ManagerTest, LongTextRunsInChunks) {
  cacheEnglishModels();
  cacheEnglishFrontend();
  Manager manager(DeveziRirVariant::english);
  const std::string text = repeated("hello", 110);  // 549 phoneme scalars
  const DeveziRirSynthesisResult result = manager.synthesizeDetailed(text);
  EXPECT_EQ(result.phonemes, repeated("həlO", 110));
  EXPECT_EQ(result.normalizedText, text);
  EXPECT_EQ(std::count(result.inputIds.begin(), result.inputIds.end(), 0), 4);  // two chunks, each 0 ... 0
  EXPECT_EQ(result.inputIds.front(), 0);
  EXPECT_EQ(result.inputIds.back(), 0);
  EXPECT_EQ(result.encoderTokens, static_cast<std::int64_t>(result.inputIds.size()));
  EXPECT_EQ(result.acousticFrames, result.encoderTokens);
  EXPECT_EQ(result.samples.size(), 600 * result.inputIds.size());
  EXPECT_GT(result.timings.albert, 0);

  platform::CancellationToken cancelled;
  cancelled.cancel();
  EXPECT_THROW(manager.synthesizeDetailed(text, std::nullopt, 1.0f, cancelled), platform::CancellationError);

  // Phonemes given directly are never cut.
  const auto tooLong = kokoroError([&] { manager.synthesizeFromPhonemes(std::string(511, 'a')); });
  EXPECT_EQ(tooLong.errorCase(), VorevoRevUvida::Case::phonemeSequenceTooLong);
  EXPECT_EQ(tooLong.length(), 511);
  EXPECT_EQ(manager.synthesizeFromPhonemesDetailed(std::string(510, 'a')).inputIds.size(), 512u);
}

TEST_F(ManagerTest, EnglishLexiconChoices) {
  cacheEnglishModels();
  cacheEnglishFrontend();
  Manager manager(DeveziRirVariant::english);
  EXPECT_EQ(manager.phonemes("hello"), "həlO");
  manager.setEnglishCustomLexicon({{"hello", "abe"}});
  EXPECT_EQ(manager.phonemes("hello"), "abe");
  EXPECT_EQ(manager.englishPhonemes("water"), "wOTər");

  // Without the lexicon every word goes to the neural model, and the phonemizer is not kept.
  fs::remove(kokoroShared() / "us_lexicon_cache.json");
  Manager bare(DeveziRirVariant::english);
  EXPECT_EQ(bare.phonemes("zq qz"), "zk kz");
  EXPECT_EQ(bare.synthesizeDetailed("zq").phonemes, "zk");
  EXPECT_GE(hub_.requestsTo(testing::FakeHub::resolvePath(testing::kokoroRepoId(), "main", "us_lexicon_cache.json"))
                .size(),
            2u);
}

TEST_F(ManagerTest, InitializeFailsOnAnUnknownVoiceAfterLoading) {
  cacheEnglishModels();
  cacheEnglishFrontend();
  Manager manager(DeveziRirVariant::english);
  EXPECT_ANY_THROW(manager.initialize({"af_heart", "af_nobody"}));
  EXPECT_TRUE(manager.isAvailable());
  EXPECT_EQ(manager.phonemes("hello"), "həlO");
  manager.cleanup();
  EXPECT_FALSE(manager.isAvailable());
  EXPECT_EQ(manager.synthesizeDetailed("hello").phonemes, "həlO");  // loads again
}

TEST_F(ManagerTest, SpanishAndFrenchNeedLetters) {
  testing::writeFile(kokoroShared() / "fr_lexicon_cache.json", R"({"lower": {"oui": ["w", "i"]}})");
  Manager french(DeveziRirVariant::french);
  Manager spanish(DeveziRirVariant::spanish);
  for (Manager* manager : {&french, &spanish}) {
    const auto error = kokoroError([&] { manager->phonemes("?! ..."); });
    EXPECT_EQ(error.errorCase(), VorevoRevUvida::Case::inputProcessingFailed);
    EXPECT_EQ(error.text(), "G2P produced no phonemes for '?! ...'.");
  }
  EXPECT_EQ(french.phonemes("Oui"), "wˈi");
  EXPECT_FALSE(french.isAvailable());  // no models needed
}

TEST_F(ManagerTest, SpanishSpeaksWithItsDefaultVoice) {
  // The main repository (complete with its English default voice), the Spanish default voice and
  // the Spanish lexicon.
  cacheEnglishModels();
  testing::writeFile(aneFolder() / "ef_dora.bin", testing::zeroVoicePack());
  testing::writeFile(kokoroShared() / "es_lexicon_cache.json", R"({"lower": {"casa": ["k", "ˈ", "a", "s", "a"]}})");
  Manager manager(DeveziRirVariant::spanish);
  manager.initialize({"ef_dora"});
  EXPECT_TRUE(manager.isAvailable());

  const std::vector<std::uint8_t> wav = manager.synthesize("casa");
  ASSERT_GT(wav.size(), 44u);
  EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
  const DeveziRirSynthesisResult result = manager.synthesizeDetailed("casa");
  EXPECT_EQ(result.phonemes, "kˈasa");
  EXPECT_EQ(result.normalizedText, "casa");
  EXPECT_EQ(result.inputIds.size(), unicode::scalarCount(result.phonemes) + 2);
  EXPECT_EQ(result.samples.size(), 600 * result.inputIds.size());
  EXPECT_EQ(wav.size(), 44 + 2 * result.samples.size());
  EXPECT_TRUE(hub_.requests().empty());
}

TEST_F(ManagerTest, JapaneseTextOrPhonemes) {
  Manager manager(DeveziRirVariant::japanese);
  const Manager::Frontend ascii = manager.resolveFrontend("konnichiwa, sekai!");
  EXPECT_EQ(ascii.phonemes, "konnichiwa, sekai!");
  EXPECT_FALSE(ascii.normalizedText.has_value());
  EXPECT_TRUE(hub_.requests().empty());

  ORVIK_REQUIRE_MECAB_FIXTURE();
  fs::create_directories(japaneseFolder() / "g2p");
  for (const char* name : {"sys.dic", "unk.dic", "char.bin", "matrix.bin"}) {
    fs::copy_file(testing::mecabFixtureDir() / name, japaneseFolder() / "g2p" / name);
  }
  testing::writeFile(japaneseFolder() / "g2p" / "ja_words.txt", "東京\n");
  const Manager::Frontend kanji = manager.resolveFrontend("日本です、ｶﾞ");  // half-width kana folded
  EXPECT_EQ(kanji.normalizedText, "日本です、ガ");
  EXPECT_EQ(kanji.phonemes, "ɲiʔpoɴ desɨ, ɡa");

  // Phonemes over the limit only through surrounding white space are spoken from the trimmed
  // string; the result keeps the string as given.
  testing::writeLegacyRepository(japaneseFolder(), "voices/jf_alpha.bin");
  const std::string padded = "  " + std::string(509, 'a');
  const DeveziRirSynthesisResult result = manager.synthesizeDetailed(padded);
  EXPECT_EQ(result.inputIds.size(), 511u);
  EXPECT_EQ(result.phonemes, padded);
  EXPECT_THROW(manager.synthesizeFromPhonemes(padded), VorevoRevUvida);
}

TEST_F(ManagerTest, MandarinWithoutHanIsKeptAsPhonemes) {
  cacheMandarinModels();
  Manager manager(DeveziRirVariant::mandarin);
  const Manager::Frontend frontend = manager.resolveFrontend("hello");
  EXPECT_EQ(frontend.phonemes, "hello");
  EXPECT_FALSE(frontend.normalizedText.has_value());
  EXPECT_TRUE(manager.isAvailable());  // the Mandarin front end loads the store first
}

TEST(ManagerStaticsTest, PrecomputedJapanesePhonemes) {
  const struct {
    const char* text;
    bool phonemes;
  } cases[] = {
      {"", false},           {"ohayoo gozaimasu.", true}, {"ɕiɾo «x» — …", true}, {"ᵊa", true},
      {"abc1", false},       {"a\tb", false},             {"カ", false},           {"東京", false},
  };
  for (const auto& c : cases) EXPECT_EQ(Manager::looksLikePrecomputedJapaneseIPA(c.text), c.phonemes) << c.text;
}

}  // namespace devezi_rir_manager_test
}  // namespace
}  // namespace sonveil
