#include "sonveil/tts/moravin/moravin_manager.h"

#include <gtest/gtest.h>

#include "sonveil/hub/repo.h"
#include "sonveil/hub/testing/fake_hub.h"
#include "sonveil/hub/testing/hub_publish.h"
#include "sonveil/hub/tests/hub_test_support.h"
#include "sonveil/tts/frontend/g2p/testing/g2p_fixtures.h"
#include "sonveil/tts/frontend/g2p/tests/g2p_test_environment.h"
#include "sonveil/tts/moravin/moravin_model_store.h"
#include "sonveil/tts/moravin/moravin_symbols.h"
#include "sonveil/tts/moravin/moravin_synthesizer.h"
#include "moravin_test_support.h"

namespace sonveil {
namespace {
namespace moravin_manager_test {

namespace fs = std::filesystem;
using V = std::vector<float>;

constexpr const char* kNotInitialized = "Moravin backend is not initialized; call initialize() first.";

// Scratch HOME with the nano models, the G2P files and a lexicon; a fake hub behind the registry.
class MoravinManagerTest : public testing::G2PEnvironmentTest {
 protected:
  void SetUp() override {
    G2PEnvironmentTest::SetUp();
    testing::writeMoravinModels(models() / Repo(Repo::moravinNano).folderName(), testing::moravinSpec());
    testing::writeG2PEncoder(modelFolder() / "G2PEncoder.mlmodelc");
    testing::writeG2PCopyDecoder(modelFolder() / "G2PDecoder.mlmodelc", {});
    testing::writeFile(modelFolder() / "g2p_vocab.json", R"({"grapheme_to_id": {}, "id_to_phoneme": {}})");
    testing::writeFile(modelFolder() / "us_lexicon_cache.json",
                       R"({"lower": {"hello": ["h", "ə", "l", "o", "ʊ"]}, "caseSensitive": {}})");
  }
  fs::path models() const { return home_.path() / ".cache" / "sonveil" / "Models"; }
  MoravinManager make() const {
    return MoravinManager(MoravinVariant::nano, std::nullopt, coreml::MLComputeUnits::cpuOnly, 0.667f, 1.0f);
  }
  // One chunk straight through a synthesizer over the same models.
  V chunk(const std::string& ipa, uint64_t seed) {
    if (!reference_) {
      auto store = std::make_shared<MoravinModelStore>(MoravinVariant::nano, std::nullopt, coreml::MLComputeUnits::cpuOnly);
      store->loadIfNeeded();
      reference_ = std::make_unique<MoravinSynthesizer>(store, MoravinVariant::nano);
    }
    return reference_->synthesize(MoravinSymbols::intersperse(MoravinSymbols::sequence(ipa)), 0.667f, 1.0f, seed);
  }
  static V joined(std::initializer_list<V> parts) {
    V out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
  }

  testing::HubEnvironment env_;
  testing::FakeHub hub_;
  testing::RegistryOnHub registry_{hub_};
  std::unique_ptr<MoravinSynthesizer> reference_;
};

TEST(MoravinPauseTest, PauseFollowsTheLastCharacter) {
  struct Case {
    const char* chunk;
    int samples;
  };
  for (const Case& c : std::vector<Case>{{"a?", 6720}, {"a! \t", 5760}, {"a.", 5280}, {"a;", 3840}, {"a:", 3120},
                                         {"a,", 2160}, {"a", 1920}, {"  ", 1920}, {"a\u2026", 1920}}) {
    EXPECT_EQ(MoravinManager::pauseSamples(c.chunk), c.samples) << c.chunk;
  }
}

TEST_F(MoravinManagerTest, ChunksGetTheirOwnSeedsAndPauses) {
  auto manager = make();
  EXPECT_EQ(testing::moravinFailure([&] { manager.synthesizeIpa("a", 1); }), kNotInitialized);
  manager.initialize();
  EXPECT_TRUE(manager.isAvailable());

  const std::string first = std::string(200, 'a') + "?";
  const std::string second(50, 'b');
  EXPECT_EQ(manager.synthesizeIpa(first + " " + second, 9), joined({chunk(first, 9), V(6720, 0.0f), chunk(second, 10)}));
  // The seed wraps to 0, which the source replaces by its fixed default.
  EXPECT_EQ(manager.synthesizeIpa(first + " " + second, UINT64_MAX),
            joined({chunk(first, UINT64_MAX), V(6720, 0.0f), chunk(second, 0x9E3779B97F4A7C15ULL)}));

  // A chunk without known symbols is skipped but its pause stays.
  const std::string digits(240, '7');
  EXPECT_EQ(manager.synthesizeIpa(digits + " bbb", 3), joined({V(1920, 0.0f), chunk("bbb", 4)}));

  EXPECT_EQ(testing::moravinFailure([&] { manager.synthesizeIpa("   ", 1); }),
            "Moravin input processing failed: no speakable phonemes in input");
  EXPECT_EQ(testing::moravinFailure([&] { manager.synthesizeIpa("123456", 1); }),
            "Moravin input processing failed: synthesis produced no audio");

  manager.cleanup();
  EXPECT_FALSE(manager.isAvailable());
  EXPECT_EQ(testing::moravinFailure([&] { manager.synthesizeIpa("a", 1); }), kNotInitialized);
  EXPECT_EQ(testing::moravinFailure([&] { manager.synthesize("hello", 1); }), kNotInitialized);
}

TEST_F(MoravinManagerTest, TextGoesThroughTheEnglishFrontEnd) {
  setCi("true");
  auto manager = make();
  manager.initialize();
  const auto info = env_.logged(platform::LogType::info, "MoravinManager");
  ASSERT_FALSE(info.empty());
  EXPECT_EQ(info.back(), "Moravin nano ready \u2014 lexicon 1 entries, compute cpuOnly");
  EXPECT_EQ(manager.synthesize("hello", 5), manager.synthesizeIpa("h\u0259lo\u028A", 5));
  EXPECT_EQ(testing::moravinFailure([&] { manager.synthesize("qqq", 5); }),
            "Moravin phonemization failed: phonemizationFailed(\"no words resolved by lexicon or G2P "
            "(input='qqq')\")");
  EXPECT_EQ(testing::moravinFailure([&] { manager.synthesize("  ", 5); }),
            "Moravin input processing failed: no speakable phonemes in input");
}

TEST_F(MoravinManagerTest, FrontEndFailureLeavesIpaSynthesisWorking) {
  fs::remove_all(modelFolder() / "G2PDecoder.mlmodelc");
  auto manager = make();
  manager.initialize();
  EXPECT_TRUE(manager.isAvailable());
  auto warnings = env_.warnings("MoravinManager");
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0].rfind("English frontend load failed (downloadFailed(", 0), 0u) << warnings[0];
  EXPECT_NE(warnings[0].find("); text synthesis unavailable, use synthesize(ipa:). Detail: StyleTTS2 download failed"),
            std::string::npos);
  EXPECT_EQ(manager.synthesizeIpa("bbb", 1), chunk("bbb", 1));

  // Initialized already: the front end is not tried again.
  hub_.clearRequests();
  manager.initialize();
  EXPECT_TRUE(hub_.requests().empty());
  EXPECT_EQ(env_.warnings("MoravinManager").size(), 1u);
}

}  // namespace moravin_manager_test
}  // namespace
}  // namespace sonveil
