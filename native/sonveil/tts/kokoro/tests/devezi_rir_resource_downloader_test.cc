#include "sonveil/tts/kokoro/devezi_rir_resource_downloader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <nlohmann/json.hpp>

#include "kokoro_hub_fixture.h"
#include "sonveil/tts/frontend/testing/mecab_fixture.h"
#include "sonveil/tts/kokoro/testing/thrown_error.h"
#include "sonveil/tts/kokoro/variants/devezi_rir_constants.h"
#include "sonveil/tts/kokoro/variants/vorevo_rev_uvida.h"

namespace sonveil {
namespace {
namespace devezi_rir_resource_downloader_test {

namespace fs = std::filesystem;
using Downloader = DeveziRirResourceDownloader;
using platform::LogType;
using testing::readFile;
using testing::writeFile;

const std::string kCategory = "DeveziRirResourceDownloader";
constexpr size_t kPackBytes = 522240;

template <typename Call>
VorevoRevUvida kokoroError(Call&& call) {
  return testing::thrownError<VorevoRevUvida>(call);
}

// A JSON voice file: rows "1"..."510" of 256 numbers, row k starting with k + 0.5.
std::string voiceJSON(int rowLength = 256) {
  nlohmann::json json = nlohmann::json::object();
  for (int row = 1; row <= 510; ++row) {
    std::vector<float> values(row == 510 ? rowLength : 256, 0.25f);
    values[0] = row + 0.5f;
    json[std::to_string(row)] = values;
  }
  return json.dump();
}

class ResourceDownloaderTest : public testing::KokoroHubTest {
 protected:
  fs::path repo(DeveziRirVariant variant) const { return Downloader::repositoryDirectory(variant); }
};

TEST_F(ResourceDownloaderTest, SpanishModelsUseTheEnglishFolder) {
  serveEnglishRepository();
  cacheEnglishRepository();
  EXPECT_EQ(repo(DeveziRirVariant::spanish), aneFolder());
  EXPECT_EQ(Downloader::ensureModels(DeveziRirVariant::spanish), aneFolder());
  EXPECT_TRUE(hub_.requests().empty());
  EXPECT_TRUE(wasLogged(kCategory, "Kokoro models (spanish) found in cache at " + aneFolder().string()));

  fs::remove(aneFolder() / "af_heart.bin");  // the default voice is part of the set
  EXPECT_EQ(Downloader::ensureModels(DeveziRirVariant::french), aneFolder());
  EXPECT_TRUE(wasLogged(kCategory, "Downloading Kokoro models (french) from HuggingFace..."));
  EXPECT_EQ(requestsFor("/ANE/af_heart.bin"), 1u);
  EXPECT_EQ(readFile(aneFolder() / "af_heart.bin").size(), kPackBytes);
}

TEST_F(ResourceDownloaderTest, VoiceNamesAndLocations) {
  serve("ANE/afheart.bin", std::string(kPackBytes, '\1'));
  serve("ANE-zh/voices/zf_002.bin", std::string(kPackBytes, '\2'));
  const fs::path english = Downloader::ensureVoicePack("af heart!", repo(DeveziRirVariant::english),
                                                       DeveziRirVariant::english);
  EXPECT_EQ(english, aneFolder() / "afheart.bin");
  EXPECT_EQ(readFile(english), std::string(kPackBytes, '\1'));
  EXPECT_TRUE(wasLogged(kCategory, "Downloaded voice pack 'afheart' (510 KB)"));
  const fs::path mandarin = Downloader::ensureVoicePack("zf_002", repo(DeveziRirVariant::mandarin),
                                                        DeveziRirVariant::mandarin);
  EXPECT_EQ(mandarin, repo(DeveziRirVariant::mandarin) / "voices" / "zf_002.bin");
  EXPECT_EQ(readFile(mandarin), std::string(kPackBytes, '\2'));
  // Present files are used as they are.
  hub_.clearRequests();
  Downloader::ensureVoicePack("af-heart?", repo(DeveziRirVariant::english), DeveziRirVariant::english);
  EXPECT_TRUE(hub_.requests().empty());

  const auto invalid = kokoroError([&] {
    Downloader::ensureVoicePack(" !?-.", repo(DeveziRirVariant::english), DeveziRirVariant::english);
  });
  EXPECT_EQ(invalid.errorCase(), VorevoRevUvida::Case::downloadFailed);
  EXPECT_EQ(invalid.text(), "Invalid voice name:  !?-.");
}

TEST_F(ResourceDownloaderTest, WrongSizedBinaryFallsBackToJSONOnlyForTheEnglishFamily) {
  const std::string json = voiceJSON();
  serve("voices/af_sky.json", json);
  for (size_t size : {kPackBytes - 1, kPackBytes + 1}) {
    fs::remove_all(models());
    serve("ANE/af_sky.bin", std::string(size, '\0'));
    const fs::path pack = Downloader::ensureVoicePack("af_sky", repo(DeveziRirVariant::english),
                                                      DeveziRirVariant::english);
    const std::string bytes = readFile(pack);
    ASSERT_EQ(bytes.size(), kPackBytes);
    float first = 0, row510 = 0;
    std::memcpy(&first, bytes.data(), 4);
    std::memcpy(&row510, bytes.data() + 509 * 256 * 4, 4);
    EXPECT_EQ(first, 1.5f);
    EXPECT_EQ(row510, 510.5f);
    EXPECT_TRUE(wasLogged(kCategory, "Converted voice pack 'af_sky' from voices/af_sky.json (" +
                                         std::to_string(json.size() / 1024) + " KB \u2192 510 KB)"));

    serve("ANE-ja/voices/jf_nezumi.bin", std::string(size, '\0'));
    const auto error = kokoroError([&] {
      Downloader::ensureVoicePack("jf_nezumi", repo(DeveziRirVariant::japanese), DeveziRirVariant::japanese);
    });
    EXPECT_EQ(error.errorCase(), VorevoRevUvida::Case::voiceNotFound);
    EXPECT_EQ(error.voice(), "jf_nezumi");
    EXPECT_EQ(error.available(), DeveziRirVariant(DeveziRirVariant::japanese).knownVoices());
    EXPECT_FALSE(fs::exists(repo(DeveziRirVariant::japanese) / "voices" / "jf_nezumi.bin"));
  }
}

TEST_F(ResourceDownloaderTest, UndecodableJSONVoiceIsNotFound) {
  serve("voices/am_echo.json", voiceJSON(255));  // row 510 one value short; no binary at all
  const auto error = kokoroError([&] {
    Downloader::ensureVoicePack("am_echo", repo(DeveziRirVariant::english), DeveziRirVariant::english);
  });
  EXPECT_EQ(error.errorCase(), VorevoRevUvida::Case::voiceNotFound);
  EXPECT_EQ(error.variant(), DeveziRirVariant::english);
  EXPECT_FALSE(fs::exists(aneFolder() / "am_echo.bin"));
}

TEST_F(ResourceDownloaderTest, JiebaTablesKeepWhatArrivedAndFetchOnlyTheRest) {
  const fs::path zh = repo(DeveziRirVariant::mandarin);
  serve("ANE-zh/assets/jieba_hmm_start.bin", "start");
  serve("ANE-zh/assets/jieba_hmm_emit.bin", "emit");
  EXPECT_FALSE(Downloader::ensureMandarinJiebaHmm(zh).has_value());
  const auto warnings = logged(kCategory, LogType::error);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_TRUE(warnings[0].starts_with("Jieba HMM asset 'jieba_hmm_trans.bin' unavailable (")) << warnings[0];
  EXPECT_TRUE(warnings[0].ends_with("); HMM segmentation disabled.")) << warnings[0];
  EXPECT_TRUE(fs::exists(zh / "g2p" / "jieba_hmm_start.bin"));
  EXPECT_EQ(requestsFor("jieba_hmm_emit"), 0u);

  serve("ANE-zh/assets/jieba_hmm_trans.bin", "trans");
  hub_.clearRequests();
  EXPECT_EQ(Downloader::ensureMandarinJiebaHmm(zh), zh / "g2p");
  EXPECT_EQ(requestsFor("jieba_hmm_start"), 0u);
  EXPECT_EQ(requestsFor("jieba_hmm_trans"), 1u);
  EXPECT_EQ(requestsFor("jieba_hmm_emit"), 1u);
}

TEST_F(ResourceDownloaderTest, G2pwNeedsItsModelBundle) {
  const fs::path zh = repo(DeveziRirVariant::mandarin);
  writeFile(zh / "g2pw" / "vocab.txt", "[PAD]");
  writeFile(zh / "g2pw" / "POLYPHONIC_CHARS.txt", "\xE8\xA1\x8C\txing2");
  EXPECT_FALSE(Downloader::ensureMandarinG2pw(zh).has_value());
  EXPECT_TRUE(hub_.requests().empty());
  EXPECT_TRUE(wasLogged(kCategory, "g2pW CoreML bundle missing at " + (zh / "g2pw" / "g2pw.mlmodelc").string() +
                                       " \u2014 Mandarin G2P will run dict-only"));
  writeFile(zh / "g2pw" / "g2pw.mlmodelc" / "coremldata.bin", "data");
  EXPECT_EQ(Downloader::ensureMandarinG2pw(zh), zh / "g2pw");
}

TEST_F(ResourceDownloaderTest, JapaneseDictionaryIsCheckedOnEveryCall) {
  ORVIK_REQUIRE_MECAB_FIXTURE();
  const fs::path ja = repo(DeveziRirVariant::japanese);
  for (const char* name : {"sys.dic", "unk.dic", "char.bin", "matrix.bin"}) {
    const std::string bytes = readFile(testing::mecabFixtureDir() / name);
    serve(std::string("ANE-ja/assets/") + name, bytes);
    writeFile(ja / "g2p" / name, bytes);
  }
  writeFile(ja / "g2p" / "ja_words.txt", "\xE7\x8C\xAB\n");
  const std::string matrix = readFile(testing::mecabFixtureDir() / "matrix.bin");
  writeFile(ja / "g2p" / "matrix.bin", matrix.substr(0, matrix.size() - 2));

  EXPECT_EQ(Downloader::ensureJapaneseG2P(ja), ja / "g2p");
  EXPECT_EQ(readFile(ja / "g2p" / "matrix.bin"), matrix);
  EXPECT_EQ(hub_.requests().size(), 1u);
  EXPECT_EQ(requestsFor("matrix.bin"), 1u);
  const auto warnings = logged(kCategory, LogType::error);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_TRUE(warnings[0].starts_with("Cached Japanese G2P asset 'matrix.bin' rejected (modelNotLoaded(\"MeCab "))
      << warnings[0];
  EXPECT_TRUE(warnings[0].ends_with("); re-downloading")) << warnings[0];

  // A fresh download that fails the check is not left behind as if valid.
  serve("ANE-ja/assets/sys.dic", "not a dictionary");
  fs::remove(ja / "g2p" / "sys.dic");
  for (int call = 1; call <= 2; ++call) {
    const auto error = kokoroError([&] { Downloader::ensureJapaneseG2P(ja); });
    EXPECT_EQ(error.errorCase(), VorevoRevUvida::Case::modelNotLoaded);
    EXPECT_TRUE(error.text().starts_with("MeCab dictionary ")) << error.text();
    EXPECT_FALSE(fs::exists(ja / "g2p" / "sys.dic"));
    EXPECT_EQ(requestsFor("sys.dic"), static_cast<size_t>(call));
  }
}

TEST_F(ResourceDownloaderTest, EnglishLexiconReturnsItsFolder) {
  const fs::path shared = models() / "kokoro";
  serve("us_lexicon_cache.json", "{\"a\": \"\xC9\x99\"}");
  EXPECT_EQ(Downloader::ensureEnglishLexicon(), shared);
  EXPECT_EQ(readFile(shared / "us_lexicon_cache.json"), "{\"a\": \"\xC9\x99\"}");
  hub_.clearRequests();
  EXPECT_EQ(Downloader::ensureEnglishLexicon(), shared);
  EXPECT_TRUE(hub_.requests().empty());

  fs::remove(shared / "us_lexicon_cache.json");
  setenv("REGISTRY_URL", "http://127.0.0.1:1", 1);  // nothing listens there
  EXPECT_FALSE(Downloader::ensureEnglishLexicon().has_value());
  const auto warnings = logged(kCategory, LogType::error);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_TRUE(warnings[0].starts_with("English lexicon cache unavailable (")) << warnings[0];
  EXPECT_TRUE(warnings[0].ends_with(") \u2014 falling back to BART G2P only")) << warnings[0];
  EXPECT_TRUE(fs::is_directory(shared));
}

TEST_F(ResourceDownloaderTest, IncompleteMultilingualBundleDownloadsOnlyItsFolder) {
  const fs::path shared = models() / "kokoro";
  for (const char* bundle : {"MultilingualG2PDecoder.mlmodelc", "MultilingualG2PEncoder.mlmodelc"}) {
    for (const auto& file : Downloader::compiledBundleFiles()) {
      writeFile(shared / bundle / file, "cached");
      serve(std::string(bundle) + "/" + file, "fresh");
    }
  }
  fs::remove(shared / "MultilingualG2PEncoder.mlmodelc" / "analytics" / "coremldata.bin");
  Downloader::ensureMultilingualG2PAssets();
  EXPECT_EQ(readFile(shared / "MultilingualG2PEncoder.mlmodelc" / "analytics" / "coremldata.bin"), "fresh");
  EXPECT_EQ(requestsFor("MultilingualG2PDecoder"), 0u);
  EXPECT_GT(requestsFor("MultilingualG2PEncoder"), 0u);
  EXPECT_TRUE(wasLogged(kCategory, "Downloading MultilingualG2PEncoder.mlmodelc from HuggingFace..."));
}

}  // namespace devezi_rir_resource_downloader_test
}  // namespace
}  // namespace sonveil
