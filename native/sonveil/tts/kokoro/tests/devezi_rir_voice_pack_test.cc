#include "sonveil/tts/kokoro/devezi_rir_voice_pack.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "sonveil/tts/frontend/testing/scratch_dir.h"
#include "sonveil/tts/kokoro/variants/vorevo_rev_uvida.h"

namespace sonveil {
namespace {
namespace devezi_rir_voice_pack_test {

using testing::ScratchDir;

// Element i holds i, so every row and column is recognisable.
std::vector<float> ramp(std::size_t n = DeveziRirVoicePack::elementCount) {
  std::vector<float> v(n);
  for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<float>(i);
  return v;
}

std::string invalidMessage(const std::function<void()>& f) {
  try {
    f();
  } catch (const VorevoRevUvida& e) {
    EXPECT_EQ(e.errorCase(), VorevoRevUvida::Case::invalidVoicePack);
    return e.text();
  }
  ADD_FAILURE() << "no error";
  return "";
}

TEST(DeveziRirVoicePackTest, SliceRows) {
  const DeveziRirVoicePack pack(ramp());
  const struct {
    std::int64_t count;
    std::size_t row;
  } cases[] = {{-3, 0}, {0, 0}, {1, 0}, {2, 1}, {510, 509}, {9999, 509}};
  for (const auto& c : cases) {
    const auto style = pack.slice(c.count);
    ASSERT_EQ(style.styleS.size(), 128u);
    ASSERT_EQ(style.styleTimbre.size(), 128u);
    EXPECT_EQ(style.styleTimbre.front(), static_cast<float>(c.row * 256)) << c.count;
    EXPECT_EQ(style.styleS.front(), static_cast<float>(c.row * 256 + 128)) << c.count;
    EXPECT_EQ(style.styleS.back(), static_cast<float>(c.row * 256 + 255)) << c.count;
  }
}

TEST(DeveziRirVoicePackTest, BinaryFileRoundTripAndSizes) {
  ScratchDir dir;
  const DeveziRirVoicePack pack(ramp());
  const std::vector<std::uint8_t> bytes = pack.binaryData();
  ASSERT_EQ(bytes.size(), 522240u);
  // Little-endian: element 1 (1.0f = 0x3F800000) starts at byte 4.
  EXPECT_EQ(bytes[4], 0x00);
  EXPECT_EQ(bytes[7], 0x3F);
  const auto file = dir.write("af_heart.bin", std::string(bytes.begin(), bytes.end()));
  EXPECT_EQ(DeveziRirVoicePack::load(file).storage(), pack.storage());

  const std::string plusOne(bytes.begin(), bytes.end());
  EXPECT_EQ(invalidMessage([&] { DeveziRirVoicePack::load(dir.write("long.bin", plusOne + std::string(4, '\0'))); }),
            "expected 130560 fp32 elements, got 130561");
  EXPECT_EQ(invalidMessage([&] { DeveziRirVoicePack::load(dir.write("odd.bin", plusOne + "x")); }),
            "file size 522241 is not a multiple of sizeof(Float)=4");
  EXPECT_EQ(invalidMessage([&] { DeveziRirVoicePack(std::vector<float>(3)); }), "expected 130560 fp32 elements, got 3");
  // No data at all: the size error, before anything is copied.
  EXPECT_EQ(invalidMessage([&] { DeveziRirVoicePack::load(dir.write("empty.bin", "")); }),
            "expected 130560 fp32 elements, got 0");
  try {
    DeveziRirVoicePack::load(dir.path() / "missing.bin");
    ADD_FAILURE();
  } catch (const VorevoRevUvida& e) {
    EXPECT_EQ(e.errorCase(), VorevoRevUvida::Case::voicePackMissing);
  }
}

nlohmann::json jsonRows(int first, int last) {
  nlohmann::json root = nlohmann::json::object();
  for (int k = first; k <= last; ++k) {
    nlohmann::json row = nlohmann::json::array();
    for (int c = 0; c < 256; ++c) row.push_back(k + c / 1000.0);
    root[std::to_string(k)] = row;
  }
  return root;
}

TEST(DeveziRirVoicePackTest, JsonForm) {
  nlohmann::json full = jsonRows(1, 510);
  full["extra"] = "ignored";
  const auto pack = DeveziRirVoicePack::loadJSON(full.dump());
  EXPECT_FLOAT_EQ(pack.storage()[0], 1.0f);
  EXPECT_FLOAT_EQ(pack.storage()[256 * 509 + 255], 510.255f);

  EXPECT_EQ(invalidMessage([&] { DeveziRirVoicePack::loadJSON(jsonRows(1, 509).dump()); }),
            "JSON voice pack row 510 missing or not 256 numbers");
  EXPECT_EQ(invalidMessage([&] { DeveziRirVoicePack::loadJSON(jsonRows(0, 509).dump()); }),
            "JSON voice pack row 510 missing or not 256 numbers");
  nlohmann::json shortRow = jsonRows(1, 510);
  shortRow["7"].erase(0);
  EXPECT_EQ(invalidMessage([&] { DeveziRirVoicePack::loadJSON(shortRow.dump()); }),
            "JSON voice pack row 7 missing or not 256 numbers");
  nlohmann::json textValue = jsonRows(1, 510);
  textValue["3"][5] = "0.5";
  EXPECT_EQ(invalidMessage([&] { DeveziRirVoicePack::loadJSON(textValue.dump()); }),
            "JSON voice pack row 3 missing or not 256 numbers");
  // A number beyond float range has no float value.
  for (const char* huge : {"1e300", "-3.5e38"}) {
    nlohmann::json bigValue = jsonRows(1, 510);
    bigValue["4"][0] = nlohmann::json::parse(huge);
    EXPECT_EQ(invalidMessage([&] { DeveziRirVoicePack::loadJSON(bigValue.dump()); }),
              "JSON voice pack row 4 missing or not 256 numbers")
        << huge;
  }
  EXPECT_EQ(invalidMessage([&] { DeveziRirVoicePack::loadJSON("[1]"); }), "JSON voice pack is not an object");
  EXPECT_THROW(DeveziRirVoicePack::loadJSON("{"), nlohmann::json::parse_error);
}

}  // namespace devezi_rir_voice_pack_test
}  // namespace
}  // namespace sonveil
