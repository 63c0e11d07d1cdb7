#include "sonveil/tts/varnel/varnel_manager.h"

#include <gtest/gtest.h>

#include "sonveil/tts/kokoro/testing/thrown_error.h"
#include "sonveil/tts/varnel/varnel_error.h"
#include "varnel_fixture.h"

namespace sonveil {
namespace {
namespace varnel_manager_test {

namespace fs = std::filesystem;
using Units = coreml::MLComputeUnits;

template <typename Call>
VarnelError varnelError(Call&& call) {
  return testing::thrownError<VarnelError>(call);
}

class VarnelStoreTest : public testing::VarnelTest {};

TEST_F(VarnelStoreTest, ComputeUnitsAreCheckedFirst) {
  for (const auto& [units, name] : std::vector<std::pair<Units, std::string>>{
           {Units::cpuAndGPU, "cpuAndGPU"}, {Units::all, "all"}, {static_cast<Units>(9), "unknown"}}) {
    VarnelModelStore store(VarnelVariant::int8, std::nullopt, units);
    const auto error = varnelError([&] { store.loadIfNeeded(); });
    EXPECT_EQ(error.errorCase(), VarnelError::Case::unsupportedComputeUnits);
    EXPECT_EQ(error.description(), "Varnel does not support compute units " + name +
                                       ": the LSTMs abort on the GPU. Use .cpuOnly or .cpuAndNeuralEngine.");
  }
  EXPECT_TRUE(hub_.requests().empty());
  EXPECT_FALSE(fs::exists(models()));
}

TEST_F(VarnelStoreTest, LoadsCachedFilesAndUnloads) {
  cacheVarnelModels();
  VarnelModelStore store(VarnelVariant::int8, std::nullopt, Units::cpuAndNeuralEngine);
  EXPECT_EQ(varnelError([&] { store.models(); }).errorCase(), VarnelError::Case::notInitialized);
  store.loadIfNeeded();
  EXPECT_TRUE(hub_.requests().empty());
  EXPECT_TRUE(logged("VarnelModelStore").size() == 1u &&
              logged("VarnelModelStore")[0] ==
                  "Varnel int8 loaded from " + varnelFolder().string() + " (cpuAndNeuralEngine)");
  EXPECT_EQ(store.models().text->configuration().computeUnits, Units::cpuAndNeuralEngine);
  store.unload();
  EXPECT_EQ(varnelError([&] { store.models(); }).description(),
            "Varnel backend is not initialized; call initialize() first.");
  EXPECT_EQ(varnelError([&] { store.vocabulary(); }).errorCase(), VarnelError::Case::notInitialized);
}

TEST_F(VarnelStoreTest, BrokenFiles) {
  cacheVarnelModels();
  testing::writeFile(varnelFolder() / "vocab.json", "[1, 2]");
  VarnelModelStore store(VarnelVariant::int8, std::nullopt, Units::cpuOnly);
  const auto vocab = varnelError([&] { store.loadIfNeeded(); });
  EXPECT_EQ(vocab.errorCase(), VarnelError::Case::modelFileNotFound);
  EXPECT_TRUE(vocab.payload().starts_with("vocab.json: ")) << vocab.payload();

  // A bundle without its compiled data counts as missing: the hub is asked, and has nothing.
  testing::writeFile(varnelFolder() / "vocab.json", testing::kokoroTestVocabJSON());
  fs::remove(varnelFolder() / "VarnelAcoustic.mlmodelc" / "coremldata.bin");
  const auto download = varnelError([&] { store.loadIfNeeded(); });
  EXPECT_EQ(download.errorCase(), VarnelError::Case::downloadFailed);
  EXPECT_TRUE(wasLogged("VarnelModelStore", "Downloading Varnel int8 CoreML models from HuggingFace\u2026"));
  EXPECT_FALSE(hub_.requests().empty());
}

class VarnelManagerTest : public testing::VarnelTest {
 protected:
  void SetUp() override {
    cacheVarnelModels();
    testing::writeEnglishFrontend(models() / "kokoro");
  }
  VarnelManager manager_{VarnelVariant::int8, std::nullopt, Units::cpuOnly};
};

TEST(VarnelSentencesTest, Splitting) {
  const struct {
    const char* text;
    std::vector<std::string> sentences;
  } cases[] = {
      {"Hello there. How are you?\nFine", {"Hello there.", "How are you?", "Fine"}},
      {"It costs 3.5 dollars.", {"It costs 3.5 dollars."}},
      {"He said \"Stop.\" Then left.", {"He said \"Stop.\" Then left."}},
      {"Dr. Smith", {"Dr.", "Smith"}},
      {"  Wait\u2026  then\t\r\n\n  more! ", {"Wait\u2026", "then", "more!"}},
      {"one\r\ntwo", {"one", "two"}},
      {" \n ", {}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(VarnelManager::sentences(c.text), c.sentences) << c.text;
}

TEST_F(VarnelManagerTest, SentencesAreChunksWithSuccessiveSeeds) {
  EXPECT_EQ(varnelError([&] { manager_.synthesizeText("Hello", 1, 5); }).errorCase(),
            VarnelError::Case::notInitialized);
  manager_.initialize();
  EXPECT_TRUE(manager_.isAvailable());
  EXPECT_TRUE(hub_.requests().empty());

  const std::string text = "Hello water. Abe hello?\nWater";
  std::vector<float> expected;
  std::uint64_t seed = 41;
  for (const std::string& sentence : VarnelManager::sentences(text)) {
    const auto part = manager_.synthesizePhonemes(manager_.phonemes(sentence), 1.0f, seed++);
    expected.insert(expected.end(), part.begin(), part.end());
  }
  EXPECT_EQ(manager_.synthesizeText(text, 1.0f, 41), expected);

  // The flap becomes T on the text path only.
  EXPECT_EQ(manager_.phonemes("water"), "wOTər");
  EXPECT_NE(manager_.synthesizePhonemes("wOɾər", 1.0f, 3), manager_.synthesizePhonemes("wOTər", 1.0f, 3));

  platform::CancellationToken cancelled;
  cancelled.cancel();
  EXPECT_THROW(manager_.synthesizePhonemes("ab", 1.0f, 3, cancelled), platform::CancellationError);

  // After cleanup the phonemizer has no vocabulary (neural G2P only) and the chunks no models.
  manager_.cleanup();
  EXPECT_FALSE(manager_.isAvailable());
  EXPECT_EQ(varnelError([&] { manager_.synthesizeText("Zq", 1, 5); }).errorCase(), VarnelError::Case::notInitialized);
  EXPECT_EQ(logged("VarnelManager", platform::LogType::error),
            std::vector<std::string>{"English lexicon unavailable (Varnel backend is not initialized; call initialize() "
                                     "first.); using BART G2P only"});
}

TEST_F(VarnelManagerTest, NothingToSpeak) {
  EXPECT_EQ(varnelError([&] { manager_.phonemes("Hello"); }).errorCase(), VarnelError::Case::notInitialized);
  manager_.store().loadIfNeeded();  // models, but no front end
  for (const char* nothing : {"", "  \n "}) {
    EXPECT_EQ(varnelError([&] { manager_.synthesizeText(nothing, 1, 5); }).description(),
              "Varnel input processing failed: no speakable phonemes in input");
  }
  EXPECT_EQ(varnelError([&] { manager_.synthesizePhonemes("\u0444\u0444", 1, 5); }).payload(),
            "no speakable phonemes in input");  // no known symbol
  EXPECT_EQ(manager_.synthesizePhonemes("ab", 1, 5).size(), (1u + 2 + 4 + 1) * 600);
}

TEST_F(VarnelManagerTest, GpuUnitsFailInitialize) {
  VarnelManager gpu(VarnelVariant::int8, std::nullopt, Units::cpuAndGPU);
  EXPECT_EQ(varnelError([&] { gpu.initialize(); }).errorCase(), VarnelError::Case::unsupportedComputeUnits);
  EXPECT_TRUE(hub_.requests().empty());
}

}  // namespace varnel_manager_test
}  // namespace
}  // namespace sonveil
