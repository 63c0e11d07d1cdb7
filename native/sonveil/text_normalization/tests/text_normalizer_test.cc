#include "sonveil/text_normalization/text_normalizer.h"

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#include "sonveil/asr/parakeet/asr_result.h"
#include "sonveil/asr/recognition/speech_recognizer.h"
#include "sonveil/text_normalization/nemo_text_normalizer.h"

namespace sonveil {
namespace {
namespace text_normalizer_test {

// Answers one class for every word and remembers where it was asked.
class FixedTagger : public LexicalClassTagger {
 public:
  explicit FixedTagger(std::optional<LexicalClass> answer) : answer_(answer) {}
  std::optional<LexicalClass> lexicalClass(std::string_view, std::size_t wordStart) const override {
    std::lock_guard lock(mutex_);
    asked_.push_back(wordStart);
    return answer_;
  }
  std::vector<std::size_t> asked() const {
    std::lock_guard lock(mutex_);
    return asked_;
  }

 private:
  std::optional<LexicalClass> answer_;
  mutable std::mutex mutex_;
  mutable std::vector<std::size_t> asked_;
};

std::string pua(char32_t c) {
  std::string out;
  out += static_cast<char>(0xE0 | (c >> 12));
  out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  out += static_cast<char>(0x80 | (c & 0x3F));
  return out;
}

class PackageTextNormalizer : public ::testing::Test {
 protected:
  void SetUp() override { TextNormalizer::shared().clearRules(); }
  void TearDown() override { TextNormalizer::shared().clearRules(); }

  std::shared_ptr<FixedTagger> nouns = std::make_shared<FixedTagger>(LexicalClass::noun);
  std::shared_ptr<FixedTagger> unknown = std::make_shared<FixedTagger>(std::nullopt);
};

TEST_F(PackageTextNormalizer, MaskingOnlyTouchesTextsWithTheNineWords) {
  const TextNormalizer normalizer(nouns);
  const auto plain = normalizer.maskAmbiguousWords("  two  thirty ");
  EXPECT_EQ(plain.masked, "  two  thirty ");
  EXPECT_TRUE(plain.restore.empty());
  EXPECT_TRUE(nouns->asked().empty());

  // One word alone is never masked, but the spaces around it go.
  const auto single = normalizer.maskAmbiguousWords(" Period ");
  EXPECT_EQ(single.masked, "Period");
  EXPECT_TRUE(single.restore.empty());

  const auto two = normalizer.maskAmbiguousWords("the  period and the DASH ");
  EXPECT_EQ(two.masked, "the " + pua(0xE000) + " and the " + pua(0xE001));
  EXPECT_EQ(two.restore.at(0xE000), "period");
  EXPECT_EQ(two.restore.at(0xE001), "DASH");
  EXPECT_EQ(normalizer.normalizeSentence("the  period and the DASH "), "the period and the DASH");
}

TEST_F(PackageTextNormalizer, UntaggedWordsStayForThePunctuationClasses) {
  const TextNormalizer normalizer(unknown);
  EXPECT_EQ(normalizer.normalizeSentence("example dot com"), "example.com");
  EXPECT_EQ(TextNormalizer(nouns).normalizeSentence("example dot com"), "example dot com");
  EXPECT_EQ(normalizer.normalizeSentence("period"), ".");
}

TEST_F(PackageTextNormalizer, PlaceholdersAvoidPrivateUseCharactersOfTheText) {
  const TextNormalizer normalizer(nouns);
  const std::string text = pua(0xE000) + " the period " + pua(0xE002) + " dash";
  const auto masked = normalizer.maskAmbiguousWords(text);
  EXPECT_EQ(masked.masked, pua(0xE000) + " the " + pua(0xE001) + " " + pua(0xE002) + " " + pua(0xE003));
  EXPECT_EQ(normalizer.normalizeSentence(text), text);

  // With every private-use character taken nothing is masked.
  std::string crowded;
  for (char32_t c = 0xE000; c <= 0xF8FF; ++c) crowded += pua(c);
  const auto full = normalizer.maskAmbiguousWords(crowded + " the period");
  EXPECT_EQ(full.masked, crowded + " the period");
  EXPECT_TRUE(full.restore.empty());
}

TEST_F(PackageTextNormalizer, EachWordIsTaggedWhereItStands) {
  const TextNormalizer normalizer(nouns);
  normalizer.maskAmbiguousWords("periodic period, dot");
  EXPECT_EQ(nouns->asked(), (std::vector<std::size_t>{17}));  // "period," is no ambiguous word
  normalizer.maskAmbiguousWords("dotted dot and dot");
  EXPECT_EQ(nouns->asked(), (std::vector<std::size_t>{17, 7, 15}));
}

TEST_F(PackageTextNormalizer, RuleBasedTaggerReadsTheWordBefore) {
  const RuleBasedLexicalClassTagger tagger;
  const struct {
    const char* text;
    std::size_t start;
    std::optional<LexicalClass> expected;
  } cases[] = {
      {"the period", 4, LexicalClass::noun},
      {"The trial's period", 12, LexicalClass::noun},
      {"our dash", 4, LexicalClass::noun},
      {"two  periods", 5, LexicalClass::noun},
      {"10 percent", 3, LexicalClass::noun},
      {"to dash", 3, LexicalClass::verb},
      {"We must dash", 8, LexicalClass::verb},
      {"they dash", 5, LexicalClass::verb},
      {"end of sentence period", 16, std::nullopt},
      {"the end. period", 9, std::nullopt},
      {"period", 0, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(tagger.lexicalClass(c.text, c.start), c.expected) << c.text;

  const TextNormalizer normalizer;
  EXPECT_EQ(normalizer.normalizeSentence("the period ended at two thirty pm"), "the period ended at 02:30 p.m.");
  EXPECT_EQ(normalizer.normalizeSentence("stop period"), "stop .");
}

TEST_F(PackageTextNormalizer, ResultsKeepTheirFieldsAndLoseMetricsOnlyWhenChanged) {
  const TextNormalizer normalizer(unknown);
  ASRResult result;
  result.text = "hello world";
  result.confidence = 0.75f;
  result.duration = 2.5;
  result.processingTime = 0.25;
  result.tokenTimings = std::vector<TokenTiming>(1);
  result.performanceMetrics = ASRPerformanceMetrics{};
  result.performanceMetrics->rtfx = 10;
  result.ctcDetectedTerms = std::vector<std::string>{"a"};
  result.ctcAppliedTerms = std::vector<std::string>{"b"};
  EXPECT_EQ(normalizer.normalize(result), result);

  result.text = "it costs twenty five dollars";
  const ASRResult changed = normalizer.normalize(result);
  EXPECT_EQ(changed.text, "it costs $25");
  EXPECT_FALSE(changed.performanceMetrics);
  ASRResult expected = result;
  expected.text = changed.text;
  expected.performanceMetrics.reset();
  EXPECT_EQ(changed, expected);

  // The recognition task's neutral result: only the text changes.
  RecognitionResult neutral{.text = "hello world", .tokens = {{"▁hello", 0, 0.5, 0.9f}},
                            .words = {{"hello", 0, 0.5}}, .language = "en"};
  EXPECT_EQ(normalizer.normalize(neutral), neutral);
  neutral.text = "it costs twenty five dollars";
  RecognitionResult neutralExpected = neutral;
  neutralExpected.text = "it costs $25";
  EXPECT_EQ(normalizer.normalize(neutral), neutralExpected);
}

TEST_F(PackageTextNormalizer, ExpressionsRulesAndTextNormalization) {
  TextNormalizer& normalizer = TextNormalizer::shared();
  EXPECT_TRUE(normalizer.isNativeAvailable);
  EXPECT_TRUE(normalizer.isTnAvailable());
  EXPECT_EQ(normalizer.version(), "0.3.0");
  EXPECT_EQ(normalizer.normalize(" twenty first "), "21st");
  EXPECT_EQ(normalizer.normalizeSentence("twenty five dollars", 1), "20 5 dollars");
  EXPECT_EQ(normalizer.tnNormalize(" 1,000 "), "one thousand");
  EXPECT_EQ(normalizer.tnNormalizeSentence("we met at 3:30 pm"), "we met at three thirty PM");

  normalizer.addRule("Jane Doe", "J. Doe");
  EXPECT_EQ(normalizer.ruleCount(), 1);
  EXPECT_EQ(normalizer.normalizeSentence("ask jane doe"), "ask J. Doe");
  EXPECT_FALSE(normalizer.removeRule("john"));
  EXPECT_TRUE(normalizer.removeRule("JANE DOE"));
  EXPECT_EQ(normalizer.ruleCount(), 0);

  // The engine reads up to a NUL: such a text is kept whole rather than cut.
  const std::string withNul("twenty\0five", 11);
  EXPECT_EQ(normalizer.normalize(withNul), withNul);
  EXPECT_EQ(normalizer.normalizeSentence(withNul), withNul);
  EXPECT_EQ(normalizer.tnNormalize(withNul), withNul);
  normalizer.addRule(withNul, "x");
  EXPECT_EQ(normalizer.ruleCount(), 0);
  // Malformed UTF-8 comes back as it was.
  EXPECT_EQ(normalizer.normalizeSentence("bad \xFF period"), "bad \xFF period");
}

TEST(NemoTextNormalizerLanguages, RawValues) {
  using Language = NemoTextNormalizer::Language;
  const std::pair<const char*, Language> codes[] = {
      {"en", Language::english}, {"zh", Language::mandarin}, {"ja", Language::japanese},
      {"fr", Language::french},  {"es", Language::spanish},  {"de", Language::german},
      {"hi", Language::hindi}};
  for (const auto& [code, language] : codes) {
    EXPECT_EQ(NemoTextNormalizer::languageFromRawValue(code), language);
    EXPECT_EQ(NemoTextNormalizer::rawValue(language), code);
  }
  for (const char* other : {"EN", "en-US", "eng", "", "english"}) {
    EXPECT_FALSE(NemoTextNormalizer::languageFromRawValue(other)) << other;
  }
  EXPECT_TRUE(NemoTextNormalizer::isAvailable);
  EXPECT_EQ(NemoTextNormalizer::normalize("123", Language::mandarin), "一百二十三");
  EXPECT_EQ(NemoTextNormalizer::normalize("bad \xFF", Language::english), "bad \xFF");
}

}  // namespace text_normalizer_test
}  // namespace
}  // namespace sonveil
