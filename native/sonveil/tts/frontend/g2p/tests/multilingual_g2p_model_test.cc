#include "sonveil/tts/frontend/g2p/multilingual_g2p_model.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "sonveil/tts/frontend/g2p/testing/g2p_fixtures.h"
#include "sonveil/tts/frontend/g2p/tests/g2p_test_environment.h"

namespace sonveil {

struct MultilingualG2PModelTesting {
  static std::unique_ptr<MultilingualG2PModel> make() {
    return std::unique_ptr<MultilingualG2PModel>(new MultilingualG2PModel());
  }
};

namespace {
namespace multilingual_g2p_model_test {

using Symbols = std::vector<std::string>;
using Language = MultilingualG2PLanguage;

// Token id of a byte.
std::int32_t b(char c) { return static_cast<unsigned char>(c) + 3; }

class MultilingualG2PModelTest : public testing::G2PEnvironmentTest {
 protected:
  void writeModels(const std::vector<std::int32_t>& picks = {}) const {
    testing::writeMultilingualEncoder(modelFolder() / "MultilingualG2PEncoder.mlmodelc");
    if (picks.empty()) {
      testing::writeMultilingualCopyDecoder(modelFolder() / "MultilingualG2PDecoder.mlmodelc");
    } else {
      testing::writeMultilingualTableDecoder(modelFolder() / "MultilingualG2PDecoder.mlmodelc", picks);
    }
  }
};

TEST_F(MultilingualG2PModelTest, FeedsTheTaggedBytes) {
  writeModels();
  auto model = MultilingualG2PModelTesting::make();
  // The copy decoder gives back the encoder's bytes: "<fra>: bonjour" without its space.
  EXPECT_EQ(model->phonemize("bonjour", Language::french),
            (Symbols{"<", "f", "r", "a", ">", ":", "b", "o", "n", "j", "o", "u", "r"}));
  EXPECT_EQ(model->phonemize("é", Language::brazilianPortuguese),
            (Symbols{"<", "p", "o", "r", "-", "b", "z", ">", ":", "é"}));
}

TEST_F(MultilingualG2PModelTest, DecodedBytes) {
  const struct {
    std::vector<std::int32_t> picks;
    std::optional<Symbols> out;
  } cases[] = {
      {{0, 2, 3, b('a'), 1}, Symbols{std::string(1, '\0'), "a"}},  // 0 and 2 dropped, 3 is byte 0
      {{b(' '), b('a'), b('\t'), b('\n'), b('b'), 1}, Symbols{"a", "\n", "b"}},
      {{0xFF + 3, 1}, std::nullopt},  // not UTF-8
      {{1}, std::nullopt},            // the end first
      {{0, 1}, std::nullopt},         // nothing but dropped ids
      {{300, b('x'), 1}, Symbols{"x"}},  // beyond the byte range
  };
  for (const auto& c : cases) {
    writeModels(c.picks);
    EXPECT_EQ(MultilingualG2PModelTesting::make()->phonemize("w", Language::spanish), c.out)
        << ::testing::PrintToString(c.picks);
  }
  writeModels({b('a')});  // never the end: 128 steps
  EXPECT_EQ(MultilingualG2PModelTesting::make()->phonemize("w", Language::spanish), Symbols(128, "a"));
}

TEST_F(MultilingualG2PModelTest, MissingFiles) {
  auto model = MultilingualG2PModelTesting::make();
  try {
    model->phonemize("bonjour", Language::french);
    ADD_FAILURE() << "no error without models";
  } catch (const MultilingualG2PError& e) {
    EXPECT_EQ(e.errorCase(), MultilingualG2PError::Case::modelLoadFailed);
    EXPECT_EQ(e.description(),
              "Failed to load multilingual G2P CoreML model: MultilingualG2PEncoder.mlmodelc not found at " +
                  (modelFolder() / "MultilingualG2PEncoder.mlmodelc").string());
  }
  testing::writeMultilingualEncoder(modelFolder() / "MultilingualG2PEncoder.mlmodelc");
  EXPECT_THROW(model->ensureModelsAvailable(), MultilingualG2PError);
  setCi("1");
  EXPECT_EQ(model->phonemize("bonjour", Language::french), std::nullopt);

  writeModels();  // retried on the next call
  EXPECT_EQ(model->phonemize("a", Language::italian)->size(), 7u);
}

TEST_F(MultilingualG2PModelTest, SharedModelRunsCallsOneAfterAnother) {
  writeModels();
  std::vector<std::vector<std::optional<Symbols>>> results(4);
  std::vector<std::thread> threads;
  for (auto& r : results) {
    threads.emplace_back([&r] {
      for (const char* w : {"oui", "non"}) r.push_back(MultilingualG2PModel::shared().phonemize(w, Language::french));
    });
  }
  for (auto& t : threads) t.join();
  const Symbols head = {"<", "f", "r", "a", ">", ":"};
  for (const auto& r : results) {
    ASSERT_EQ(r.size(), 2u);
    Symbols oui = head, non = head;
    for (const char* s : {"o", "u", "i"}) oui.push_back(s);
    for (const char* s : {"n", "o", "n"}) non.push_back(s);
    EXPECT_EQ(r[0], oui);
    EXPECT_EQ(r[1], non);
  }
}

TEST(MultilingualG2PLanguageTest, CodesAndVoices) {
  EXPECT_EQ(MultilingualG2PLanguages::allCases().size(), 9u);
  for (const auto l : MultilingualG2PLanguages::allCases()) {
    EXPECT_EQ(MultilingualG2PLanguages::fromRawValue(MultilingualG2PLanguages::rawValue(l)), l);
  }
  EXPECT_EQ(MultilingualG2PLanguages::prefix(Language::french), "<fra>: ");
  EXPECT_EQ(MultilingualG2PLanguages::rawValue(Language::brazilianPortuguese), "por-bz");
  EXPECT_EQ(MultilingualG2PLanguages::fromRawValue("fr"), std::nullopt);

  const struct {
    const char* voice;
    std::optional<Language> language;
  } cases[] = {
      {"ff_siwis", Language::french},  {"zm_yunjian", Language::mandarinChinese}, {"af", Language::americanEnglish},
      {"bm_george", Language::britishEnglish}, {"x", std::nullopt}, {"xx_voice", std::nullopt}, {"", std::nullopt},
      {"FF_siwis", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(MultilingualG2PLanguages::fromKokoroVoice(c.voice), c.language) << c.voice;
}

}  // namespace multilingual_g2p_model_test
}  // namespace
}  // namespace sonveil
