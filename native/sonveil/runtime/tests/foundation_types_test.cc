#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/testing/temp_dir.h"
#include "sonveil/runtime/audio_post_processor.h"
#include "sonveil/runtime/audio_validation.h"
#include "sonveil/runtime/audio_wav.h"
#include "sonveil/runtime/raw_value_case.h"
#include "sonveil/runtime/shared_errors.h"
#include "sonveil/runtime/timing_text.h"
#include "sonveil/runtime/tts_types.h"

namespace sonveil {
namespace {
namespace foundation_types_test {

// Two raw-valued enumerations as the engines write them: text and whole-number raw values.
struct Speed {
  enum class Case { slow, fast };
  Case value;
  static constexpr std::array<Speed, 2> allCases() { return {Speed{Case::slow}, Speed{Case::fast}}; }
  constexpr std::string_view rawValue() const { return value == Case::slow ? "slow" : "fast"; }
};
struct Window {
  int rawValue() const { return milliseconds; }
  static std::array<Window, 2> allCases() { return {Window{80}, Window{160}}; }
  int milliseconds;
};

TEST(RawValueCase, FindsTheCaseWithExactlyThatRawValue) {
  static_assert(caseWithRawValue<Speed>(std::string_view("fast"))->value == Speed::Case::fast);
  EXPECT_FALSE(caseWithRawValue<Speed>(std::string_view("Fast")).has_value());
  EXPECT_FALSE(caseWithRawValue<Speed>(std::string_view("")).has_value());
  EXPECT_EQ(caseWithRawValue<Window>(int64_t{160})->milliseconds, 160);
  EXPECT_FALSE(caseWithRawValue<Window>(int64_t{120}).has_value());
}

// Wrappers on CaseEnum: text raw values with a further column, whole-number raw values that
// are not the enumerators' own numbers, and bare cases.
class Tone : public CaseEnum<Tone> {
 public:
  enum class Case : std::uint8_t { low, high };
  using enum Case;
  using CaseEnum::CaseEnum;
  constexpr operator Case() const noexcept { return caseValue(); }
  struct Row {
    Case value;
    std::string_view raw;
    int hertz;
  };
  // Table order differs from declaration order: allCases() follows the table.
  static constexpr Row cases[] = {{high, "high", 880}, {low, "low", 220}};
  constexpr int hertz() const { return row().hertz; }
};
class Step : public CaseEnum<Step> {
 public:
  enum class Case : std::uint8_t { first = 3, second = 7 };
  using enum Case;
  using CaseEnum::CaseEnum;
  constexpr operator Case() const noexcept { return caseValue(); }
  static constexpr RawValueRow<Case, int> cases[] = {{first, 100}, {second, 200}};
};
class Side : public CaseEnum<Side> {
 public:
  enum class Case : std::uint8_t { left, right };
  using enum Case;
  using CaseEnum::CaseEnum;
  constexpr operator Case() const noexcept { return caseValue(); }
  static constexpr Case cases[] = {left, right};
  constexpr int sign() const {
    switch (*this) {
      case left: return -1;
      case right: return 1;
    }
    return 0;
  }
};

static_assert(Tone::allCases() == std::array<Tone, 2>{Tone::high, Tone::low});
static_assert(Tone(Tone::low).rawValue() == "low" && Tone(Tone::high).hertz() == 880);
static_assert(Tone::fromRawValue(std::string_view("high")) == Tone::high);
static_assert(Step(Step::second).rawValue() == 200 && Step::fromRawValue(100) == Step::first);
static_assert(Side::allCases()[1].sign() == 1);

TEST(CaseEnum, TablesGiveCasesRawValuesAndLookups) {
  EXPECT_EQ(Tone::fromRawValue(std::string("low")), Tone::low);
  EXPECT_FALSE(Tone::fromRawValue(std::string_view("Low")).has_value());
  EXPECT_FALSE(Tone::fromRawValue(std::string_view("lo")).has_value());
  EXPECT_FALSE(Tone::fromRawValue(std::string_view("")).has_value());
  // A wide number is compared as it is, not cut to the raw type first.
  EXPECT_EQ(Step::fromRawValue(int64_t{200}), Step::second);
  EXPECT_FALSE(Step::fromRawValue(int64_t{200} + (int64_t{1} << 32)).has_value());
  EXPECT_FALSE(Step::fromRawValue(7).has_value());
  EXPECT_EQ(static_cast<int>(Step::Case(Step::allCases()[0])), 3);
  Side side = Side::left;
  EXPECT_EQ(side.sign(), -1);
  side = Side::right;
  EXPECT_TRUE(side == Side::right && side != Side::left);
}

TEST(SharedErrors, DescriptionsAndFullForms) {
  struct Case {
    platform::Error error;
    const char* description;
  };
  const Case cases[] = {
      {ASRError::processingFailed(""), "ASR processing failed: "},
      {ASRError::unsupportedPlatform(""), ""},
      {ASRError::fileAccessFailed("/tmp/a b/c.wav", std::runtime_error("gone")),
       "Failed to access audio file at /tmp/a b/c.wav: gone"},
      {ASRError::streamingConversionFailed(DiarizerError::invalidAudioData()),
       "Streaming audio conversion failed: Invalid audio data provided."},
      {ASRError::notInitialized(), "AsrManager not initialized. Call initialize() first."},
      {DiarizerError::processingFailed("x"), "Processing failed: x"},
      {DiarizerError::memoryAllocationFailed(), "Failed to allocate ANE-aligned memory."},
      {TTSError::processingFailed("x"), "Processing failed: x"},
      {TTSError::corruptedModel("kokoro"), "Model kokoro is corrupted"},
      {TTSError::modelNotFound("kokoro"), "Model kokoro not found"},
      {TTSError::downloadFailed("net"), "Download failed: net"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.error.description(), c.description);
  EXPECT_EQ(ASRError::processingFailed("a\"b").fullForm(), R"(processingFailed("a\"b"))");
  EXPECT_EQ(DiarizerError::notInitialized().fullForm(), "notInitialized");
}

int16_t sampleAt(const std::vector<uint8_t>& wav, size_t i) {
  return static_cast<int16_t>(wav[44 + 2 * i] | (wav[45 + 2 * i] << 8));
}
uint32_t u32At(const std::vector<uint8_t>& wav, size_t off) {
  return wav[off] | (wav[off + 1] << 8) | (wav[off + 2] << 16) | (uint32_t(wav[off + 3]) << 24);
}

TEST(AudioWAV, HeaderQuantizationAndNormalization) {
  auto empty = AudioWAV::data({}, 16000, true);
  ASSERT_EQ(empty.size(), 44u);
  EXPECT_EQ(std::string(empty.begin(), empty.begin() + 4), "RIFF");
  EXPECT_EQ(u32At(empty, 4), 36u);
  EXPECT_EQ(u32At(empty, 24), 16000u);
  EXPECT_EQ(u32At(empty, 28), 32000u);
  EXPECT_EQ(u32At(empty, 40), 0u);

  const float nan = std::numeric_limits<float>::quiet_NaN();
  auto plain = AudioWAV::data({0.5f, -0.5f, 1.0f, -1.0f, 2.0f, -2.0f, nan}, 22050.7, false);
  const int16_t expected[] = {16383, -16383, 32767, -32767, 32767, -32767, 32767};
  for (size_t i = 0; i < 7; ++i) EXPECT_EQ(sampleAt(plain, i), expected[i]) << i;
  EXPECT_EQ(u32At(plain, 24), 22050u);
  EXPECT_EQ(u32At(plain, 28), 44101u);
  EXPECT_EQ(u32At(plain, 4), 36u + 14u);

  auto norm = AudioWAV::data({0.25f, -0.5f}, 16000, true);
  EXPECT_EQ(sampleAt(norm, 0), 16383);
  EXPECT_EQ(sampleAt(norm, 1), -32767);
  auto zeros = AudioWAV::data({0, 0}, 16000, true);
  EXPECT_EQ(sampleAt(zeros, 0), 0);
  EXPECT_THROW(AudioWAV::data({}, std::nan(""), false), std::invalid_argument);
}

TEST(AudioValidation, AudioChecksInOrder) {
  AudioValidation v;
  auto empty = v.validateAudio({});
  EXPECT_FALSE(empty.isValid);
  EXPECT_EQ(empty.durationSeconds, 0);
  EXPECT_EQ(empty.issues, (std::vector<std::string>{"Audio too short (minimum 1 second)",
                                                     "No audio data", "Audio too quiet or silent"}));
  std::vector<float> tone(16000);
  for (size_t i = 0; i < tone.size(); ++i) tone[i] = 0.5f * std::sin(0.1f * i);
  auto ok = v.validateAudio(tone);
  EXPECT_TRUE(ok.isValid);
  EXPECT_EQ(ok.durationSeconds, 1.0f);
  EXPECT_TRUE(ok.issues.empty());
  std::vector<float> shortLoud(15999, 0.5f);
  EXPECT_EQ(v.validateAudio(shortLoud).issues,
            std::vector<std::string>{"Audio too short (minimum 1 second)"});
  std::vector<float> silence(32000, 0.0f);
  auto quiet = v.validateAudio(silence);
  EXPECT_FALSE(quiet.isValid);
  EXPECT_EQ(quiet.issues, std::vector<std::string>{"Audio too quiet or silent"});
}

TEST(AudioValidation, Embeddings) {
  AudioValidation v;
  EXPECT_FALSE(v.validateEmbedding(std::vector<float>{}));
  EXPECT_FALSE(v.validateEmbedding(std::vector<float>{0.3f, std::nanf("")}));
  EXPECT_FALSE(v.validateEmbedding(std::vector<float>{0.05f, 0.05f}));
  EXPECT_TRUE(v.validateEmbedding(std::vector<float>{0.3f, 0.4f}));
}

TEST(AudioPostProcessor, FiltersFromRest) {
  std::vector<float> one = {0.7f};
  AudioPostProcessor::applyTtsPostProcessing(one, 24000, -3, true);
  EXPECT_EQ(one[0], 0.7f);

  std::vector<float> two = {1.0f, 1.0f};
  AudioPostProcessor::deEss(two, 24000, 6000, -3);
  EXPECT_EQ(two, (std::vector<float>{1.0f, 1.0f}));

  std::vector<float> constant(50, 0.5f);
  AudioPostProcessor::removeRumble(constant, 24000, 80);
  EXPECT_EQ(constant[0], 0.5f);
  for (size_t i = 1; i < constant.size(); ++i) EXPECT_EQ(constant[i], 0.0f);

  std::vector<float> flat(50, 0.5f);
  AudioPostProcessor::smoothHighFrequencies(flat, 24000, 10000);
  for (float x : flat) EXPECT_NEAR(x, 0.5f, 1e-6f);

  // The shelf passes DC: a step settles at 1 after a small overshoot.
  std::vector<float> step(400, 1.0f);
  AudioPostProcessor::deEss(step, 24000, 6000, -3);
  EXPECT_NEAR(step[0], 0.84f, 0.01f);
  EXPECT_GT(step[1], 1.0f);
  EXPECT_NEAR(step.back(), 1.0f, 1e-5f);

  // A Nyquist-rate signal is cut by about 3 dB.
  std::vector<float> alt(2000);
  for (size_t i = 0; i < alt.size(); ++i) alt[i] = (i % 2) ? -1.0f : 1.0f;
  AudioPostProcessor::deEss(alt, 24000, 6000, -3);
  EXPECT_NEAR(std::fabs(alt.back()), std::pow(10.0f, -3.0f / 20.0f), 0.01f);
}

TEST(TtsTypes, PresetsAndCacheDirectory) {
  EXPECT_EQ(TtsComputeUnitPresets::fromCliValue("M5"), TtsComputeUnitPreset::aneTailGpu);
  EXPECT_FALSE(TtsComputeUnitPresets::fromRawValue("all-ane"));
  EXPECT_FALSE(TtsComputeUnitPresets::fromCliValue("all_ane"));
  EXPECT_FALSE(TtsComputeUnitPresets::fromCliValue(" cpu"));
  for (auto p : TtsComputeUnitPresets::allCases()) {
    EXPECT_EQ(TtsComputeUnitPresets::fromCliValue(TtsComputeUnitPresets::cliValue(p)), p);
    EXPECT_EQ(TtsComputeUnitPresets::fromRawValue(TtsComputeUnitPresets::rawValue(p)), p);
  }
  EXPECT_FALSE(TtsComputeUnitPresets::uniformUnits(TtsComputeUnitPreset::defaultPreset));

  // The synthesis cache root follows XDG_CACHE_HOME when it is an absolute path, else ~/.cache.
  const ::platform::testing::TempDir home("ttscache");
  const std::filesystem::path tmpl = home.path();
  const char* oldHome = getenv("HOME");
  const char* oldCache = getenv("XDG_CACHE_HOME");
  const std::string savedHome = oldHome ? oldHome : "", savedCache = oldCache ? oldCache : "";
  setenv("HOME", tmpl.c_str(), 1);
  struct Case {
    std::optional<std::string> cacheHome;
    std::filesystem::path root;
  };
  const std::vector<Case> cases{{std::nullopt, tmpl / ".cache" / "sonveil"},
                                {(tmpl / "xdg").string(), tmpl / "xdg" / "sonveil"},
                                {"relative/cache", tmpl / ".cache" / "sonveil"},
                                {"", tmpl / ".cache" / "sonveil"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cacheHome.value_or("(unset)"));
    if (c.cacheHome) {
      setenv("XDG_CACHE_HOME", c.cacheHome->c_str(), 1);
    } else {
      unsetenv("XDG_CACHE_HOME");
    }
    auto dir = TtsCacheDirectory::ensure();
    EXPECT_EQ(dir, c.root);
    EXPECT_TRUE(std::filesystem::is_directory(dir));
    EXPECT_EQ(TtsCacheDirectory::ensure(), dir);
  }
  setenv("HOME", savedHome.c_str(), 1);
  if (oldCache) {
    setenv("XDG_CACHE_HOME", savedCache.c_str(), 1);
  } else {
    unsetenv("XDG_CACHE_HOME");
  }
}

TEST(TimingText, DecimalTextRoundsAndNeverTruncates) {
  struct Case {
    double value;
    int decimals;
    const char* text;
  };
  const Case cases[] = {{1.0, 2, "1.00"}, {0.1236, 3, "0.124"}, {-2.5, 0, "-2"}, {1e-9, 3, "0.000"}};
  for (const auto& c : cases) EXPECT_EQ(decimalText(c.value, c.decimals), c.text) << c.value;
  // Past the short buffer: every digit of the value is kept.
  const std::string huge = decimalText(1e80, 2);
  EXPECT_EQ(huge.size(), 84u);
  EXPECT_EQ(huge.substr(0, 2), "10");
  EXPECT_EQ(huge.substr(huge.size() - 3), ".00");
}

}  // namespace foundation_types_test
}  // namespace
}  // namespace sonveil
