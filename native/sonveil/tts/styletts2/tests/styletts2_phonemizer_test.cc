#include "sonveil/tts/styletts2/styletts2_phonemizer.h"

#include <gtest/gtest.h>

#include "sonveil/hub/tests/hub_test_support.h"
#include "sonveil/tts/frontend/g2p/g2p_model.h"
#include "styletts2_test_support.h"

namespace sonveil {
namespace {
namespace styletts2_phonemizer_test {

using Table = StyleTTS2Phonemizer::Table;
using Words = std::vector<std::string>;

// A small lexicon: letters for spelling, a few words, one entry with the W shorthand.
Table lower() {
  return {{"hello", {"h\u0259", "l", "O"}}, {"world", {"w\u025C\u02D0ld"}}, {"us", {"\u028Cs"}},
          {"how", {"h", "W"}},             {"empty", {}},                  {"don't", {"d", "O", "nt"}}};
}
Table cased() {
  return {{"U", {"j", "u"}}, {"S", {"\u025Bs"}}, {"A", {"A"}}, {"I", {"I"}}, {"N", {"\u025Bn"}}};
}

class StyleTTS2PhonemizerTest : public ::testing::Test {
 protected:
  // G2P stand-in recording the words it was asked for.
  StyleTTS2Phonemizer::G2P recordingG2P(std::optional<std::vector<std::string>> answer) {
    return [this, answer](const std::string& word, const platform::CancellationToken&) {
      asked_.push_back(word);
      return answer;
    };
  }
  // Notice lines land in the log's default level.
  bool noticed(const std::string& line) const {
    const auto lines = env_.logged(platform::LogType::defaultType, "StyleTTS2Phonemizer");
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }

  testing::HubEnvironment env_;  // captures the log
  Words asked_;
};

TEST_F(StyleTTS2PhonemizerTest, ResolvesWordsInOrder) {
  StyleTTS2Phonemizer p(lower(), cased(), recordingG2P(std::vector<std::string>{"z", "W"}));
  struct Case {
    std::string text;
    std::string ipa;
  };
  const std::vector<Case> cases = {
      {"Hello, world.", "h\u0259lo\u028A , w\u025C\u02D0ld ."},
      {"how", "ha\u028A"},                        // shorthand W in a lexicon entry
      {"US", "ju \u025Bs"},                        // forced letter names although "us" is a word
      {"us", "\u028Cs"},
      {"AI", "e\u026A a\u026A"},
      {"NASA", "\u025Bn e\u026A \u025Bs e\u026A"},  // short capitals without an entry
      {"Don't", "do\u028Ant"},
      {"  \u201C \u2026  ", "\u201C \u2026"},     // punctuation words only
      {"   ", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(p.phonemize(c.text), c.ipa) << c.text;
  EXPECT_TRUE(asked_.empty()) << asked_.front();

  // Six capitals, a small letter among capitals, an empty entry and a lone "(" go to G2P.
  EXPECT_EQ(p.phonemize("NASAAA NaSA empty ("), "za\u028A za\u028A za\u028A za\u028A");
  EXPECT_EQ(asked_, (Words{"NASAAA", "NaSA", "empty", "("}));
}

TEST_F(StyleTTS2PhonemizerTest, UnresolvedWordsPassAsWritten) {
  StyleTTS2Phonemizer nothing(lower(), cased(), recordingG2P(std::nullopt));
  EXPECT_EQ(nothing.phonemize("hello qwx (x)"), "h\u0259lo\u028A qwx ( x )");
  EXPECT_TRUE(noticed("G2P returned nil for 'qwx'; passing graphemes"));

  StyleTTS2Phonemizer failing(lower(), cased(), [](const std::string&, const platform::CancellationToken&)
                                                    -> std::optional<std::vector<std::string>> {
    throw G2PModel::G2PModelError::modelLoadFailed("gone");
  });
  EXPECT_EQ(failing.phonemize("world zzz"), "w\u025C\u02D0ld zzz");
  const auto warnings = env_.warnings("StyleTTS2Phonemizer");
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0].rfind("G2P failed for 'zzz': ", 0), 0u) << warnings[0];
  EXPECT_NE(warnings[0].find("; passing graphemes"), std::string::npos);

  // Nothing resolved at all: the failure quotes the first 40 characters of the input.
  StyleTTS2Phonemizer empty({}, {}, recordingG2P(std::vector<std::string>{}));
  const std::string text = "  qqq rrr sss ttt uuu vvv www xxx yyy zzz qqq";
  EXPECT_EQ(testing::styleFailure([&] { empty.phonemize(text); }),
            "StyleTTS2 phonemization failed: no words resolved by lexicon or G2P (input='" + text.substr(0, 40) + "')");
}

TEST_F(StyleTTS2PhonemizerTest, UnspellableOverrideFallsBackToTheLexicon) {
  Table letters = cased();
  letters.erase("S");
  StyleTTS2Phonemizer p(lower(), letters, recordingG2P(std::nullopt));
  EXPECT_EQ(p.phonemize("US"), "\u028Cs");
  EXPECT_TRUE(noticed(
      "Letter-name override 'US' unspellable (missing per-letter lexicon entries); falling back to the bundled "
      "pronunciation"));
}

TEST_F(StyleTTS2PhonemizerTest, HelpersAndEncoding) {
  EXPECT_EQ(StyleTTS2Phonemizer::expandMisakiShorthand("AOIYWx"),
            "e\u026Ao\u028Aa\u026A\u0254\u026Aa\u028Ax");
  EXPECT_EQ(StyleTTS2Phonemizer::expandMisakiShorthand("A\u0301"), "A\u0301");  // a marked letter stays
  EXPECT_EQ(StyleTTS2Phonemizer::splitWords("don't well-known, 3rd...\t(x)"),
            (Words{"don't", "well-known", ",", "3rd", ".", ".", ".", "(", "x", ")"}));
  EXPECT_EQ(StyleTTS2Phonemizer::normalizeKey("Well-Known"), "wellknown");
  EXPECT_EQ(StyleTTS2Phonemizer::normalizeKey("Don't"), "don't");
  StyleTTS2Phonemizer p(lower(), cased(), recordingG2P(std::nullopt));
  EXPECT_EQ(p.encode("us"), (std::vector<int32_t>{0, 138, 61}));
}

}  // namespace styletts2_phonemizer_test
}  // namespace
}  // namespace sonveil
