#include <gtest/gtest.h>

#include "sonveil/asr/cohere/cohere_asr_config.h"

namespace sonveil {
namespace {
namespace cohere_config_test {

using Language = CohereAsrConfig::Language;

TEST(CohereAsrConfig, Languages) {
  struct Row {
    Language language;
    const char* raw;
    int64_t tokenId;
    const char* name;
  };
  const std::vector<Row> table = {
      {Language::english, "en", 62, "English"},     {Language::french, "fr", 69, "French"},
      {Language::german, "de", 76, "German"},       {Language::spanish, "es", 169, "Spanish"},
      {Language::italian, "it", 97, "Italian"},     {Language::portuguese, "pt", 149, "Portuguese"},
      {Language::dutch, "nl", 60, "Dutch"},         {Language::polish, "pl", 148, "Polish"},
      {Language::greek, "el", 77, "Greek"},         {Language::arabic, "ar", 28, "Arabic"},
      {Language::japanese, "ja", 98, "Japanese"},   {Language::chinese, "zh", 50, "Chinese"},
      {Language::vietnamese, "vi", 194, "Vietnamese"}, {Language::korean, "ko", 110, "Korean"},
  };
  ASSERT_EQ(Language::allCases().size(), table.size());
  for (std::size_t i = 0; i < table.size(); ++i) {
    const Row& row = table[i];
    SCOPED_TRACE(row.raw);
    EXPECT_EQ(Language::Case(Language::allCases()[i]), Language::Case(row.language)) << "declaration order";
    EXPECT_EQ(row.language.rawValue(), row.raw);
    EXPECT_EQ(row.language.tokenId(), row.tokenId);
    EXPECT_EQ(row.language.englishName(), row.name);
    const auto parsed = Language::fromRawValue(row.raw);
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(Language::Case(*parsed), Language::Case(row.language));
    EXPECT_EQ(row.language.promptSequence(),
              (std::array<int64_t, 10>{13764, 7, 4, 16, row.tokenId, row.tokenId, 5, 9, 11, 13}));
  }
  for (const char* text : {"en-US", "EN", "eng", "", " en", "zh "}) {
    EXPECT_FALSE(Language::fromRawValue(text).has_value()) << text;
  }
}

TEST(CohereAsrConfig, ConstantsAndErrors) {
  EXPECT_EQ(CohereAsrConfig::maxSamples, static_cast<int64_t>(CohereAsrConfig::maxAudioSeconds) * CohereAsrConfig::sampleRate);
  EXPECT_EQ(CohereAsrConfig::chunkHopSeconds, CohereAsrConfig::maxAudioSeconds - CohereAsrConfig::chunkOverlapSeconds);

  struct Case {
    CohereAsrError error;
    CohereAsrError::Case kind;
    const char* description;
    const char* fullForm;
  };
  const std::vector<Case> cases = {
      {CohereAsrError::modelNotFound("x"), CohereAsrError::Case::modelNotFound, "Model not found: x", "modelNotFound(\"x\")"},
      {CohereAsrError::encodingFailed("e"), CohereAsrError::Case::encodingFailed, "Encoding failed: e", "encodingFailed(\"e\")"},
      {CohereAsrError::decodingFailed("d"), CohereAsrError::Case::decodingFailed, "Decoding failed: d", "decodingFailed(\"d\")"},
      {CohereAsrError::invalidInput("Audio too short to extract mel features"), CohereAsrError::Case::invalidInput,
       "Invalid input: Audio too short to extract mel features",
       "invalidInput(\"Audio too short to extract mel features\")"},
      {CohereAsrError::generationFailed("g"), CohereAsrError::Case::generationFailed, "Generation failed: g",
       "generationFailed(\"g\")"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.error.errorCase(), c.kind);
    EXPECT_STREQ(c.error.what(), c.description);
    EXPECT_EQ(c.error.fullForm(), c.fullForm);
  }
}

}  // namespace cohere_config_test
}  // namespace
}  // namespace sonveil
