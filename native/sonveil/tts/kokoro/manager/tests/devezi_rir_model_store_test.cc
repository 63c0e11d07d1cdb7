#include "sonveil/tts/kokoro/manager/devezi_rir_model_store.h"

#include <gtest/gtest.h>

#include <thread>

#include "kokoro_store_fixture.h"
#include "sonveil/runtime/operating_system_version.h"
#include "sonveil/tts/frontend/testing/mecab_fixture.h"
#include "sonveil/tts/kokoro/testing/thrown_error.h"
#include "sonveil/tts/kokoro/variants/vorevo_rev_uvida.h"

namespace sonveil {
namespace {
namespace devezi_rir_model_store_test {

namespace fs = std::filesystem;
using Store = DeveziRirModelStore;
using Units = DeveziRirComputeUnits;

template <typename Call>
VorevoRevUvida kokoroError(Call&& call) {
  return testing::thrownError<VorevoRevUvida>(call);
}

class ModelStoreTest : public testing::KokoroStoreTest {
 protected:
  ~ModelStoreTest() override { OperatingSystemVersion::overrideForTesting(std::nullopt); }

  static std::shared_ptr<Store> store(DeveziRirVariant variant, DeveziRirVersion version = DeveziRirVersion::legacy,
                                      Units units = Units::defaults()) {
    return std::make_shared<Store>(std::nullopt, units, variant, version);
  }
  std::string afHeartPath() const {
    return testing::FakeHub::resolvePath(testing::kokoroRepoId(), "main", "ANE/af_heart.bin");
  }
};

TEST_F(ModelStoreTest, FreshStoreHasNothing) {
  const auto fresh = store(DeveziRirVariant::english);
  EXPECT_FALSE(fresh->isLoaded());
  EXPECT_EQ(kokoroError([&] { fresh->vocabulary(); }).text(), "vocab.json");
  EXPECT_EQ(kokoroError([&] { fresh->voicePack("af_heart"); }).text(), "voice pack (repo not initialized)");
  EXPECT_EQ(kokoroError([&] { fresh->model(DeveziRirStage::noise); }).text(), "KokoroNoise_v2.mlmodelc");
  const auto missing = kokoroError([&] { fresh->synthesizeV3(std::vector<std::int32_t>{0, 1, 0}, {}, {}, 1); });
  EXPECT_EQ(missing.errorCase(), VorevoRevUvida::Case::modelNotLoaded);
  EXPECT_EQ(missing.text(), "ANE-v3");
  EXPECT_EQ(kokoroError([&] { fresh->mandarinG2PPipeline(); }).text(),
            "Mandarin G2P requested on a non-mandarin store");
  EXPECT_EQ(kokoroError([&] { store(DeveziRirVariant::mandarin)->mandarinG2PPipeline(); }).text(),
            "Mandarin G2P (repo not initialized)");
}

TEST_F(ModelStoreTest, LoadsTheLegacyModelsWithTheirUnits) {
  cacheEnglishModels();
  const auto loaded = store(DeveziRirVariant::english, DeveziRirVersion::legacy, Units::aneTailCpu());
  loaded->loadIfNeeded();
  EXPECT_TRUE(loaded->isLoaded());
  EXPECT_TRUE(hub_.requests().empty());
  EXPECT_EQ(loaded->repoDirectory(), aneFolder());
  EXPECT_EQ(loaded->vocabulary()->map().size(), testing::kokoroTestSymbols().size());
  for (DeveziRirStage stage : DeveziRirStage::allCases()) {
    const auto& configuration = loaded->model(stage)->configuration();
    EXPECT_EQ(configuration.computeUnits, Units::aneTailCpu().forStage(stage));
    EXPECT_TRUE(configuration.allowLowPrecisionAccumulationOnGPU);
  }
  EXPECT_TRUE(wasLogged("DeveziRirModelStore", "Loading 7 DeveziRir CoreML models from " + aneFolder().string() + "..."));
  EXPECT_TRUE(wasLogged("DeveziRirModelStore", "Loaded voice pack 'af_heart'"));  // the variant's default voice
  EXPECT_EQ(kokoroError([&] { loaded->synthesizeV3(std::vector<std::int32_t>{0, 1, 0}, {}, {}, 1); }).text(), "ANE-v3");

  loaded->cleanup();
  EXPECT_FALSE(loaded->isLoaded());
  EXPECT_EQ(kokoroError([&] { loaded->voicePack("af_heart"); }).text(), "voice pack (repo not initialized)");
  loaded->loadIfNeeded();
  EXPECT_TRUE(loaded->isLoaded());
}

TEST_F(ModelStoreTest, OverlappingLoadsShareOneLoad) {
  cacheEnglishModels();
  fs::remove(aneFolder() / "af_heart.bin");
  serve("ANE/af_heart.bin", testing::zeroVoicePack());
  hub_.script(afHeartPath(), testing::Reply::trickle(65536, std::chrono::milliseconds(30)));
  const auto shared = store(DeveziRirVariant::english);
  std::exception_ptr firstError;
  std::thread first([&] {
    try {
      shared->loadIfNeeded();
    } catch (...) {
      firstError = std::current_exception();
    }
  });
  for (int i = 0; i < 500 && hub_.requestsTo(afHeartPath()).empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  shared->loadIfNeeded();  // waits for the running load
  EXPECT_TRUE(shared->isLoaded());
  first.join();
  EXPECT_FALSE(firstError);
  EXPECT_EQ(hub_.requestsTo(afHeartPath()).size(), 1u);
  std::size_t loads = 0;
  for (const auto& line : logged("DeveziRirModelStore")) loads += line.starts_with("Loading 7 DeveziRir");
  EXPECT_EQ(loads, 1u);
}

TEST_F(ModelStoreTest, CleanupCancelsARunningLoad) {
  cacheEnglishModels();
  fs::remove(aneFolder() / "af_heart.bin");
  serve("ANE/af_heart.bin", testing::zeroVoicePack());
  hub_.script(afHeartPath(), testing::Reply::trickle(4096, std::chrono::milliseconds(20)));
  const auto cancelled = store(DeveziRirVariant::english);
  std::exception_ptr error;
  std::thread loading([&] {
    try {
      cancelled->loadIfNeeded();
    } catch (...) {
      error = std::current_exception();
    }
  });
  for (int i = 0; i < 500 && hub_.requestsTo(afHeartPath()).empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  cancelled->cleanup();
  loading.join();
  EXPECT_TRUE(error);  // the transfer's own cancellation error
  EXPECT_FALSE(cancelled->isLoaded());
  EXPECT_FALSE(cancelled->repoDirectory());
}

TEST_F(ModelStoreTest, FailedLoadKeepsNothingAndTheNextOneStartsAgain) {
  cacheEnglishModels();
  fs::remove(aneFolder() / "af_heart.bin");
  const auto retried = store(DeveziRirVariant::english);
  EXPECT_ANY_THROW(retried->loadIfNeeded());  // the hub has no voice
  EXPECT_FALSE(retried->isLoaded());
  EXPECT_EQ(kokoroError([&] { retried->vocabulary(); }).text(), "vocab.json");

  serve("ANE/af_heart.bin", testing::zeroVoicePack());
  retried->loadIfNeeded();
  EXPECT_TRUE(retried->isLoaded());
}

TEST_F(ModelStoreTest, DefaultVoiceFailureLeavesTheModelsLoaded) {
  cacheEnglishModels();
  testing::writeFile(aneFolder() / "af_heart.bin", "short");
  const auto loaded = store(DeveziRirVariant::english);
  EXPECT_ANY_THROW(loaded->loadIfNeeded());
  EXPECT_TRUE(loaded->isLoaded());
  const std::size_t requests = hub_.requests().size();
  loaded->loadIfNeeded();  // returns at once
  EXPECT_EQ(hub_.requests().size(), requests);
}

TEST_F(ModelStoreTest, V3Checks) {
  const std::string os = "ANE-v3 requires macOS 15 / iOS 18 or newer";
  const std::string language = "ANE-v3 currently supports English, Japanese and Mandarin";
  const std::string units = "ANE-v3 uses its validated hybrid ANE/GPU routing; use default compute units";
  const auto checkFailure = [&](DeveziRirVariant variant, Units given) -> std::string {
    try {
      store(variant, DeveziRirVersion::v3, given)->loadIfNeeded();
    } catch (const VorevoRevUvida& error) {
      if (error.errorCase() == VorevoRevUvida::Case::inputProcessingFailed) return error.text();
    } catch (const std::exception&) {
      // Past the checks: the pinned assets cannot be had here.
    }
    return "";
  };
  const struct {
    OperatingSystemVersion version;
    DeveziRirVariant variant;
    Units units;
    std::string error;
  } cases[] = {
      {{14, 7, 0}, DeveziRirVariant::english, Units::aneTailGpu(), os},
      {{15, 0, 0}, DeveziRirVariant::spanish, Units::aneTailGpu(), language},
      {{30, 0, 0}, DeveziRirVariant::french, Units::defaults(), language},
      {{15, 0, 0}, DeveziRirVariant::english, Units::allAne(), units},
      {{15, 0, 0}, DeveziRirVariant::english, Units::aneTailGpu(), ""},
      {{27, 1, 0}, DeveziRirVariant::japanese, Units::aneTailGpu(), ""},
      {{26, 5, 0}, DeveziRirVariant::mandarin, Units::aneTailCpu(), units},
      {{27, 0, 0}, DeveziRirVariant::english, Units::aneTailCpu(), ""},
  };
  for (const auto& c : cases) {
    OperatingSystemVersion::overrideForTesting(c.version);
    EXPECT_EQ(checkFailure(c.variant, c.units), c.error) << c.version.majorVersion << " " << c.error;
  }
  OperatingSystemVersion::overrideForTesting(OperatingSystemVersion{26, 0, 0});
  EXPECT_EQ(Units::defaults(), Units::aneTailGpu());
  EXPECT_EQ(Units::fromPreset(TtsComputeUnitPreset::defaultPreset), Units::aneTailGpu());
  OperatingSystemVersion::overrideForTesting(OperatingSystemVersion{27, 0, 0});
  EXPECT_EQ(Units::defaults(), Units::aneTailCpu());
}

TEST_F(ModelStoreTest, V3TimingsAreSummedByName) {
  DeveziRirV3Pipeline::Result result;
  result.samples = std::vector<float>(1200, 0.5f);
  result.acousticFrames = 2;
  result.predictedDurations = {1, 1};
  result.usedFastVocoder = true;
  result.timings = {{"Albert", 1}, {"Albert_32", 2}, {"Albert_64", 4}, {"PostAlbert", 8}, {"Decoder_100", 16},
                    {"Decoder_200", 32}, {"SourceGenerator", 64}, {"NativeSource", 128}};
  const std::vector<std::int32_t> ids{0, 5, 0};
  const DeveziRirSynthesisResult out = Store::resultOfV3(result, ids);
  EXPECT_EQ(out.timings.albert, 7);
  EXPECT_EQ(out.timings.decoder, 48);
  EXPECT_EQ(out.timings.generator, 64);
  EXPECT_EQ(out.timings.nativeSource, 128);
  EXPECT_EQ(out.timings.tail, 0);
  EXPECT_EQ(out.encoderTokens, 3);
  EXPECT_EQ(out.inputIds, ids);
  EXPECT_TRUE(out.phonemes.empty());
  EXPECT_FALSE(out.normalizedText.has_value());
  EXPECT_TRUE(out.usedFastVocoder);
}

TEST_F(ModelStoreTest, SpanishLexiconIsRetriedAfterFiveMinutes) {
  auto now = std::chrono::steady_clock::now();
  const auto french = store(DeveziRirVariant::french);
  french->setClockForTesting([&] { return now; });
  const std::string path = testing::FakeHub::resolvePath(testing::kokoroRepoId(), "main", "es_lexicon_cache.json");
  EXPECT_TRUE(french->spanishLexicon().lower().empty());
  const std::size_t attempts = hub_.requestsTo(path).size();
  EXPECT_GE(attempts, 1u);
  const auto warnings = logged("DeveziRirModelStore", platform::LogType::error);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_TRUE(warnings[0].starts_with("Spanish lexicon unavailable (")) << warnings[0];
  EXPECT_TRUE(warnings[0].ends_with("); using spelling rules only")) << warnings[0];
  now += std::chrono::seconds(299);
  EXPECT_TRUE(french->spanishLexicon().lower().empty());
  EXPECT_EQ(hub_.requestsTo(path).size(), attempts);

  serve("es_lexicon_cache.json", R"({"lower": {"casa": ["k", "ˈ", "a", "s", "a"]}})");
  now += std::chrono::seconds(2);
  EXPECT_EQ(french->spanishLexicon().lower().size(), 1u);  // a French store hands it out too
  EXPECT_GT(hub_.requestsTo(path).size(), attempts);
  EXPECT_EQ(kokoroError([&] { store(DeveziRirVariant::spanish)->frenchG2PPipeline(); }).text(),
            "French G2P requested on a non-french store");
}

TEST_F(ModelStoreTest, JapaneseFrontEndWorksBeforeAnyLoad) {
  ORVIK_REQUIRE_MECAB_FIXTURE();
  for (const char* name : {"sys.dic", "unk.dic", "char.bin", "matrix.bin"}) {
    fs::create_directories(japaneseFolder() / "g2p");
    fs::copy_file(testing::mecabFixtureDir() / name, japaneseFolder() / "g2p" / name);
  }
  testing::writeFile(japaneseFolder() / "g2p" / "ja_words.txt", "東京\n");
  const auto japanese = store(DeveziRirVariant::japanese);
  EXPECT_TRUE(japanese->japaneseG2PPipeline());
  EXPECT_FALSE(japanese->isLoaded());
  EXPECT_TRUE(hub_.requests().empty());
  EXPECT_EQ(japanese->japaneseG2PPipeline(), japanese->japaneseG2PPipeline());  // kept
  EXPECT_EQ(kokoroError([&] { store(DeveziRirVariant::english)->japaneseG2PPipeline(); }).text(),
            "Japanese G2P requested on a non-japanese store");
}

TEST_F(ModelStoreTest, MandarinCustomLexiconOutlivesTheFrontEnd) {
  cacheMandarinModels();
  const auto mandarin = store(DeveziRirVariant::mandarin);
  const MandarinCustomLexicon before(std::map<std::string, std::vector<std::string>>{{"的", {"di4"}}});
  const MandarinCustomLexicon after(std::map<std::string, std::vector<std::string>>{{"的", {"de5"}}});
  mandarin->setMandarinCustomLexicon(before);
  mandarin->loadIfNeeded();
  const auto built = mandarin->mandarinG2PPipeline();
  EXPECT_EQ(built->customLexicon(), before);
  EXPECT_FALSE(built->g2pw());  // the bundle does not load: dictionary only
  EXPECT_FALSE(built->jiebaHmm());

  mandarin->setMandarinCustomLexicon(after);
  EXPECT_EQ(mandarin->mandarinG2PPipeline()->customLexicon(), after);
  EXPECT_EQ(built->customLexicon(), before);  // a copy handed out earlier is left alone

  mandarin->cleanup();
  EXPECT_FALSE(mandarin->isLoaded());
  mandarin->loadIfNeeded();
  EXPECT_EQ(mandarin->mandarinG2PPipeline()->customLexicon(), after);
}

}  // namespace devezi_rir_model_store_test
}  // namespace
}  // namespace sonveil
