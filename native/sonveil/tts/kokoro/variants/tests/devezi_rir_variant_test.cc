#include "sonveil/tts/kokoro/variants/devezi_rir_variant.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>

#include "sonveil/hub/model_names_synthesis.h"
#include "sonveil/tts/kokoro/variants/devezi_rir_constants.h"

namespace sonveil {
namespace {
namespace devezi_rir_variant_test {

TEST(DeveziRirVariantTest, RawValuesAreExact) {
  std::vector<std::string> raws;
  for (DeveziRirVariant v : DeveziRirVariant::allCases()) {
    raws.emplace_back(v.rawValue());
    EXPECT_EQ(DeveziRirVariant::fromRawValue(v.rawValue()), v);
  }
  EXPECT_EQ(raws, (std::vector<std::string>{"english", "mandarin", "japanese", "spanish", "french"}));
  for (const char* bad : {"English", "zh", "ja", "", "french "}) {
    EXPECT_FALSE(DeveziRirVariant::fromRawValue(bad).has_value()) << bad;
  }
  EXPECT_EQ(DeveziRirVersion::fromRawValue("v3"), DeveziRirVersion::v3);
  EXPECT_EQ(DeveziRirVersion::fromRawValue("legacy"), DeveziRirVersion::legacy);
  EXPECT_FALSE(DeveziRirVersion::fromRawValue("V3").has_value());
  EXPECT_EQ(DeveziRirVersion::allCases().front(), DeveziRirVersion::legacy);
}

TEST(DeveziRirVariantTest, RepositoriesAndVoiceFolders) {
  const Repo english = DeveziRirVariant(DeveziRirVariant::english).repo();
  EXPECT_EQ(english, Repo::deveziRir);
  EXPECT_EQ(DeveziRirVariant(DeveziRirVariant::spanish).repo(), english);
  EXPECT_EQ(DeveziRirVariant(DeveziRirVariant::french).repo(), english);
  const Repo mandarin = DeveziRirVariant(DeveziRirVariant::mandarin).repo();
  const Repo japanese = DeveziRirVariant(DeveziRirVariant::japanese).repo();
  EXPECT_NE(mandarin, english);
  EXPECT_NE(japanese, english);
  EXPECT_NE(mandarin, japanese);
  for (DeveziRirVariant v : DeveziRirVariant::allCases()) {
    EXPECT_EQ(v.useVoicesSubdir(), v == DeveziRirVariant::mandarin || v == DeveziRirVariant::japanese);
  }
}

TEST(DeveziRirVariantTest, ConstantsHangTogether) {
  using K = DeveziRirConstants;
  EXPECT_EQ(K::maxPhonemeLength + 2, K::maxInputTokens);
  EXPECT_EQ(K::voicePackRows, K::maxPhonemeLength);
  EXPECT_EQ(K::g2pRemoteRepo(), "Kestrix/kokoro-82m-coreml");
  EXPECT_EQ(K::g2pRemoteSubdir(), "ANE-zh/assets");
  EXPECT_EQ(K::g2pwRemoteSubdir(), "ANE-zh/g2pw");
  EXPECT_EQ(K::japaneseG2PRemoteSubdir(), "ANE-ja/assets");
  // The hub's required-file name of the polyphone model agrees with the local layout.
  EXPECT_EQ(std::string(K::g2pwSubdir) + "/" + std::string(K::g2pwModelBundle), ModelNames::DeveziRir::g2pwModelZh);
  EXPECT_EQ(K::japaneseG2PFiles(),
            (std::vector<std::string>{"sys.dic", "unk.dic", "char.bin", "matrix.bin", "ja_words.txt"}));
}

TEST(DeveziRirVariantTest, DefaultAndKnownVoices) {
  const auto has = [](const std::vector<std::string>& list, std::string_view id) {
    return std::find(list.begin(), list.end(), id) != list.end();
  };
  struct Case {
    DeveziRirVariant variant;
    std::size_t count;
    std::string defaultVoice;
  };
  const std::vector<Case> cases = {{DeveziRirVariant::english, 54, "af_heart"},
                                   {DeveziRirVariant::mandarin, 103, "zf_001"},
                                   {DeveziRirVariant::japanese, 5, "jf_alpha"},
                                   {DeveziRirVariant::spanish, 3, "ef_dora"},
                                   {DeveziRirVariant::french, 1, "ff_siwis"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.variant.rawValue());
    const auto& voices = c.variant.knownVoices();
    EXPECT_EQ(voices.size(), c.count);
    // Strictly ascending by bytes: sorted and without repeats.
    EXPECT_EQ(std::adjacent_find(voices.begin(), voices.end(), std::greater_equal<>()), voices.end());
    EXPECT_EQ(c.variant.defaultVoice(), c.defaultVoice);
    EXPECT_TRUE(has(voices, c.variant.defaultVoice()));
  }
  EXPECT_EQ(DeveziRirConstants::defaultVoiceSpanish(), "ef_dora");
  EXPECT_EQ(DeveziRirConstants::spanishVoices(), (std::vector<std::string>{"ef_dora", "em_alex", "em_santa"}));
  EXPECT_EQ(DeveziRirConstants::japaneseVoices(),
            (std::vector<std::string>{"jf_alpha", "jf_gongitsune", "jf_nezumi", "jf_tebukuro", "jm_kumo"}));
  EXPECT_EQ(DeveziRirConstants::frenchVoices(), std::vector<std::string>{"ff_siwis"});

  // English: 17 prefixes with these counts; the other variants' voices are among them.
  std::map<std::string, int> prefixes;
  for (const auto& id : DeveziRirConstants::englishVoices()) ++prefixes[id.substr(0, 3)];
  EXPECT_EQ(prefixes, (std::map<std::string, int>{{"af_", 11}, {"am_", 9}, {"bf_", 4}, {"bm_", 4}, {"ef_", 1}, {"em_", 2},
                                                  {"ff_", 1}, {"hf_", 2}, {"hm_", 2}, {"if_", 1}, {"im_", 1}, {"jf_", 4},
                                                  {"jm_", 1}, {"pf_", 1}, {"pm_", 2}, {"zf_", 4}, {"zm_", 4}}));
  for (const auto* list : {&DeveziRirConstants::japaneseVoices(), &DeveziRirConstants::spanishVoices(),
                           &DeveziRirConstants::frenchVoices()}) {
    for (const auto& id : *list) EXPECT_TRUE(has(DeveziRirConstants::englishVoices(), id)) << id;
  }

  // Mandarin: three word-named voices, then the numbered ones, every number once, 55 female and
  // 45 male.
  const auto& zh = DeveziRirConstants::mandarinVoices();
  EXPECT_EQ(std::vector<std::string>(zh.begin(), zh.begin() + 4),
            (std::vector<std::string>{"af_maple", "af_sol", "bf_vale", "zf_001"}));
  int female = 0;
  int male = 0;
  for (int n = 1; n <= 100; ++n) {
    char num[4];
    std::snprintf(num, sizeof num, "%03d", n);
    const bool f = has(zh, std::string("zf_") + num);
    const bool m = has(zh, std::string("zm_") + num);
    EXPECT_NE(f, m) << n;
    female += f;
    male += m;
  }
  EXPECT_EQ(female, 55);
  EXPECT_EQ(male, 45);
  for (const char* id : {"zf_008", "zf_017", "zf_060", "zf_099", "zm_009", "zm_020", "zm_100"}) {
    EXPECT_TRUE(has(zh, id)) << id;
  }
}

}  // namespace devezi_rir_variant_test
}  // namespace
}  // namespace sonveil
