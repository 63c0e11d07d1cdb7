#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "sonveil/tts/kokoro/devezi_rir_v3_assets.h"
#include "v3_assets_fixture.h"

namespace sonveil {
namespace {
namespace devezi_rir_v3_voices_test {

namespace fs = std::filesystem;
using Assets = DeveziRirV3Assets;
using testing::kokoroFailure;
using testing::readFile;
using testing::voicePackBytes;
using testing::writeFile;

std::string withValueAt(std::string pack, std::size_t index, float value) {
  std::memcpy(pack.data() + 4 * index, &value, 4);
  return pack;
}

// An English voice JSON: rows "1"..."510" of 256 values, row k filled with k.
nlohmann::json englishVoice() {
  nlohmann::json json = nlohmann::json::object();
  for (int row = 1; row <= 510; ++row) json[std::to_string(row)] = std::vector<float>(256, static_cast<float>(row));
  return json;
}

class V3VoicesTest : public testing::V3AssetsTest {
 protected:
  void serveVoice(const std::string& path, const std::string& content) {
    hub_.addFile(testing::kokoroRepoId(), set_.pins.baseRevision, path, content);
  }
};

TEST_F(V3VoicesTest, VoiceIdsAreCheckedBeforeAnyFileName) {
  struct Case {
    std::string voice;
    DeveziRirVariant variant;
    std::string error;
  } cases[] = {
      {"af_Heart", DeveziRirVariant::english, "Voice 'af_Heart' does not belong to english"},
      {"af_heart-2", DeveziRirVariant::english, "Voice 'af_heart-2' does not belong to english"},
      {"af_heart.bin", DeveziRirVariant::english, "Voice 'af_heart.bin' does not belong to english"},
      {"af_../../x", DeveziRirVariant::english, "Voice 'af_../../x' does not belong to english"},
      {"ef_dora", DeveziRirVariant::english, "Voice 'ef_dora' does not belong to english"},
      {"af_heart", DeveziRirVariant::japanese, "Voice 'af_heart' does not belong to japanese"},
      {"zf_001", DeveziRirVariant::mandarin, ""},
      {"jm_kumo", DeveziRirVariant::japanese, ""},
      {"bm_george2", DeveziRirVariant::english, ""},
      {"ef_dora", DeveziRirVariant::spanish, "Unsupported ANE-v3 language"},
  };
  for (const auto& c : cases) {
    if (c.error.empty()) {
      EXPECT_NO_THROW(Assets::validateVoice(c.voice, c.variant)) << c.voice;
    } else {
      EXPECT_EQ(kokoroFailure([&] { Assets::validateVoice(c.voice, c.variant); }), c.error) << c.voice;
    }
  }
}

TEST_F(V3VoicesTest, ValidLocalPacksAreUsedOffline) {
  writeFile(root() / "af_bella.bin", voicePackBytes(0.5f));
  writeFile(root() / "voices" / "af_sky.bin", voicePackBytes(0.75f));
  ModelHub::setOfflineMode(true);
  EXPECT_EQ(Assets::ensureVoice("af_bella", DeveziRirVariant::english, root()), root() / "af_bella.bin");
  EXPECT_EQ(Assets::ensureVoice("af_sky", DeveziRirVariant::english, root()), root() / "voices" / "af_sky.bin");
  EXPECT_TRUE(hub_.requests().empty());
}

TEST_F(V3VoicesTest, InvalidLocalPacksAreFetchedAgainIntoVoices) {
  const std::string good = voicePackBytes(0.5f);
  const std::string cases[] = {good.substr(4), withValueAt(good, 1000, std::numeric_limits<float>::quiet_NaN())};
  serveVoice("ANE-zh/voices/zm_010.bin", good);
  for (const auto& bad : cases) {
    writeFile(root() / "zm_010.bin", bad);
    writeFile(root() / "voices" / "zm_010.bin", bad);
    EXPECT_EQ(Assets::ensureVoice("zm_010", DeveziRirVariant::mandarin, root()), root() / "voices" / "zm_010.bin");
    EXPECT_EQ(readFile(root() / "voices" / "zm_010.bin"), good);
    EXPECT_EQ(readFile(root() / "zm_010.bin"), bad);  // an invalid first file is left as it is
  }
}

TEST_F(V3VoicesTest, EnglishJSONVoicesAreConverted) {
  const nlohmann::json json = englishVoice();
  nlohmann::json withExtras = json;
  withExtras["0"] = std::vector<float>(3, 1.0f);  // keys outside 1...510 are ignored
  withExtras["511"] = std::vector<float>(256, 1.0f);
  serveVoice("voices/af_nicole.json", withExtras.dump());
  const fs::path pack = Assets::ensureVoice("af_nicole", DeveziRirVariant::english, root());
  const std::string bytes = readFile(pack);
  ASSERT_EQ(bytes.size(), 522240u);
  float first = 0, last = 0;
  std::memcpy(&first, bytes.data(), 4);
  std::memcpy(&last, bytes.data() + bytes.size() - 4, 4);
  EXPECT_EQ(first, 1.0f);
  EXPECT_EQ(last, 510.0f);

  nlohmann::json missing = json;
  missing.erase("300");
  nlohmann::json shortRow = json;
  shortRow["1"] = std::vector<float>(255, 1.0f);
  EXPECT_EQ(kokoroFailure([&] { Assets::decodeEnglishVoice(missing.dump()); }), "Invalid English voice row 300");
  EXPECT_EQ(kokoroFailure([&] { Assets::decodeEnglishVoice(shortRow.dump()); }), "Invalid English voice row 1");
  nlohmann::json huge = json;
  huge["7"][3] = 1e39;  // no single-precision value
  EXPECT_THROW(Assets::decodeEnglishVoice(huge.dump()), nlohmann::json::exception);
}

TEST_F(V3VoicesTest, DownloadedPackWithAnInfinityIsNotWritten) {
  serveVoice("ANE-ja/voices/jf_gongitsune.bin",
             withValueAt(voicePackBytes(), 7, std::numeric_limits<float>::infinity()));
  EXPECT_EQ(kokoroFailure([&] { Assets::ensureVoice("jf_gongitsune", DeveziRirVariant::japanese, root()); }),
            "Invalid downloaded voice size");
  EXPECT_FALSE(fs::exists(root() / "voices" / "jf_gongitsune.bin"));
}

}  // namespace devezi_rir_v3_voices_test
}  // namespace
}  // namespace sonveil
