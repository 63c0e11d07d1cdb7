#include <gtest/gtest.h>

#include <fstream>

#include "sonveil/asr/parakeet/asr_models.h"
#include "sonveil/asr/parakeet/parakeet_language_models.h"
#include "sonveil/asr/parakeet/testing/parakeet_test_support.h"
#include "sonveil/runtime/tests/audio_test_support.h"

namespace sonveil {
namespace {
namespace vocabulary_test {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

struct Case {
  const char* name;
  std::optional<std::string> content;  // none: no file
  std::optional<ParakeetVocabulary> expected;
  std::string error;  // description of the AsrModels reader's error
};

const std::vector<Case>& cases() {
  static const std::vector<Case> value{
      {"list", R"(["a", "b"])", ParakeetVocabulary{{0, "a"}, {1, "b"}}, ""},
      {"empty list", "[]", ParakeetVocabulary{}, ""},
      {"object keys 0 7 x", R"({"0": "a", "7": "\u2581b", "x": "c"})", ParakeetVocabulary{{0, "a"}, {7, "\u2581b"}},
       ""},
      {"signed keys", R"({"+3": "p", "-2": "m", "1e2": "e", " 4": "s", "99999999999999999999": "big"})",
       ParakeetVocabulary{{3, "p"}, {-2, "m"}}, ""},
      {"list holding a number", R"(["a", 5])", std::nullopt,
       "Failed to load ASR models: Vocabulary file has unexpected format"},
      {"object with a number", R"({"0": 1})", std::nullopt,
       "Failed to load ASR models: Vocabulary file has unexpected format"},
      {"bare number", "5", std::nullopt, "Failed to load ASR models: Vocabulary parsing failed"},
      {"plain text", "hello there", std::nullopt, "Failed to load ASR models: Vocabulary parsing failed"},
      {"missing file", std::nullopt, std::nullopt, "ASR model 'parakeet_vocab.json' not found at: "},
  };
  return value;
}

TEST(AsrModelsVocabulary, ReaderTable) {
  testing::TempDir dir;
  const fs::path path = dir / "parakeet_vocab.json";
  for (const auto& c : cases()) {
    SCOPED_TRACE(c.name);
    fs::remove(path);
    if (c.content) std::ofstream(path) << *c.content;
    testing::LogCapture log;
    try {
      EXPECT_EQ(AsrModels::parseVocabulary(path), c.expected);
      EXPECT_EQ(log.lines("AsrModels"),
                Lines{"Loaded vocabulary with " + std::to_string(c.expected->size()) + " tokens from " +
                      path.string()});
    } catch (const AsrModelsError& e) {
      EXPECT_FALSE(c.expected.has_value());
      EXPECT_TRUE(e.description().starts_with(c.error)) << e.description();
      if (!c.content) {
        EXPECT_EQ(e.description(), c.error + path.string());
        EXPECT_EQ(log.lines("AsrModels"),
                  Lines{"Vocabulary file not found at " + path.string() +
                        ". Please ensure the vocab file is downloaded with the models."});
      } else if (c.error.ends_with("parsing failed")) {
        const auto errors = log.lines("AsrModels", platform::LogType::error);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_TRUE(errors[0].starts_with("Failed to load or parse vocabulary file at " + path.string() + ": "));
      } else {
        EXPECT_TRUE(log.lines("AsrModels").empty());
      }
    }
  }
}

TEST(LanguageModelVocabulary, ReaderTable) {
  testing::TempDir dir;
  ParakeetLanguageModelDescriptor model;
  model.displayName = "Test Lang";
  model.loggerCategory = "TestLangModels";
  model.vocabularyFile = "tokens.json";
  const fs::path path = dir / "tokens.json";
  for (const auto& c : cases()) {
    SCOPED_TRACE(c.name);
    fs::remove(path);
    if (c.content) std::ofstream(path) << *c.content;
    testing::LogCapture log;
    try {
      EXPECT_EQ(ParakeetLanguageModelSet::loadVocabulary(model, dir.path()), c.expected);
      EXPECT_EQ(log.lines("TestLangModels"),
                Lines{"Loaded Test Lang vocabulary with " + std::to_string(c.expected->size()) + " tokens from " +
                      path.string()});
    } catch (const AsrModelsError& e) {
      EXPECT_FALSE(c.expected.has_value());
      // This reader names "vocab.json" whatever the file is called, and has one parse message.
      EXPECT_EQ(e.description(), c.content ? "Failed to load ASR models: Failed to parse vocab.json - expected "
                                             "array or dictionary format"
                                           : "ASR model 'vocab.json' not found at: " + path.string());
      EXPECT_TRUE(log.lines("TestLangModels").empty());
    }
  }
  // A file that cannot be read fails with the platform's error.
  fs::remove(path);
  fs::create_directory(path);
  EXPECT_THROW(ParakeetLanguageModelSet::loadVocabulary(model, dir.path()), std::system_error);
}

}  // namespace vocabulary_test
}  // namespace
}  // namespace sonveil
