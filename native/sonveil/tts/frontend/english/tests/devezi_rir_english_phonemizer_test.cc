#include "sonveil/tts/frontend/english/devezi_rir_english_phonemizer.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>

#include "sonveil/tts/frontend/vorevo_rev_uvida.h"

namespace sonveil {
namespace {
namespace devezi_rir_english_phonemizer_test {

using Table = DeveziRirEnglishPhonemizer::Table;

Table lowerTable() {
  return {{"hello", {"h", "ə", "l", "ˈO"}}, {"world", {"w", "ˈɜɹ", "l", "d"}}, {"don't", {"d", "ˈO", "n", "t"}},
          {"'tis", {"t", "ɪ", "z"}},         {"us", {"ˈʌ", "s"}},               {"nasa", {"n", "ˈæ", "s", "ə"}},
          {"cat", {"k", "ˈæ", "t"}},         {"tree", {"t", "ɹ", "ˈi"}},        {"match", {"m", "ˈæ", "ʧ"}},
          {"well", {"w", "ˈɛ", "l"}},        {"silent", {}}};
}

Table letters(bool withU = true) {
  Table table = {{"A", {"ˈA"}}, {"B", {"b", "ˈi"}}, {"C", {"s", "ˈi"}}, {"D", {"d", "ˈi"}},
                 {"E", {"ˈi"}}, {"I", {"ˈI"}},      {"N", {"ˈɛ", "n"}}, {"S", {"ˈɛ", "s"}}};
  if (withU) table["U"] = {"j", "ˈu"};
  return table;
}

DeveziRirEnglishPhonemizer phonemizer(std::set<std::string, std::less<>> punctuation = {",", "."},
                                      Table lower = lowerTable(), Table cased = letters(),
                                      std::unordered_map<std::string, std::string> custom = {}) {
  return DeveziRirEnglishPhonemizer(std::move(lower), std::move(cased), std::move(custom), std::move(punctuation));
}

// Answers from a script and remembers every key it was asked.
struct ScriptedFallback {
  std::map<std::string, std::optional<std::vector<std::string>>> answers;
  std::vector<std::string> asked;

  DeveziRirEnglishPhonemizer::Fallback function() {
    return [this](const std::string& key) -> std::optional<std::vector<std::string>> {
      asked.push_back(key);
      if (key == "boom") throw std::runtime_error("model exploded");
      const auto it = answers.find(key);
      return it == answers.end() ? std::nullopt : it->second;
    };
  }
};

std::string failure(const DeveziRirEnglishPhonemizer& p, std::string_view text) {
  ScriptedFallback none;
  try {
    p.phonemize(text, none.function());
  } catch (const VorevoRevUvida& e) {
    return e.description();
  }
  return "(no failure)";
}

TEST(DeveziRirEnglishPhonemizer, EmptyAndPunctuationOnlyInputFail) {
  EXPECT_EQ(failure(phonemizer(), "   "), "DeveziRir input processing failed: (empty input)");
  EXPECT_EQ(failure(phonemizer({}), " ?! "), "DeveziRir input processing failed: produced no phonemes for input '?!'");
}

TEST(DeveziRirEnglishPhonemizer, PunctuationSticksToThePreviousWord) {
  ScriptedFallback fallback;
  EXPECT_EQ(phonemizer().phonemize("Hello, world.", fallback.function()), "həlˈO, wˈɜɹld.");
  EXPECT_EQ(phonemizer({"."}).phonemize("Hello, world.", fallback.function()), "həlˈO wˈɜɹld.");
  EXPECT_EQ(phonemizer({"\""}).phonemize("\"hello", fallback.function()), "\" həlˈO");
  EXPECT_TRUE(fallback.asked.empty());
}

TEST(DeveziRirEnglishPhonemizer, ApostrophesAndWords) {
  ScriptedFallback fallback;
  EXPECT_EQ(phonemizer().phonemize("don\u2019t", fallback.function()), "dˈOnt");
  EXPECT_EQ(phonemizer().phonemize("\u2019tis", fallback.function()), "tɪz");
  EXPECT_EQ(phonemizer().phonemize("'Tis", fallback.function()), "tɪz");
  EXPECT_EQ(phonemizer({"'"}).phonemize("hello ' world", fallback.function()), "həlˈO' wˈɜɹld");
  EXPECT_EQ(phonemizer().phonemize("hello ' world", fallback.function()), "həlˈO wˈɜɹld");
  EXPECT_EQ(DeveziRirEnglishPhonemizer::splitWords("rock 'n' roll, well-known!"),
            (std::vector<std::string>{"rock", "'", "n", "'", "roll", ",", "well-known", "!"}));
  EXPECT_EQ(DeveziRirEnglishPhonemizer::normalizeKey("Well-Known's!"), "wellknown's");
}

TEST(DeveziRirEnglishPhonemizer, InitialismsAndCustomEntries) {
  ScriptedFallback fallback;
  EXPECT_EQ(phonemizer().phonemize("US", fallback.function()), "jˈu ˈɛs");
  EXPECT_EQ(phonemizer().phonemize("us", fallback.function()), "ˈʌs");
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(phonemizer({}, lowerTable(), letters(false)).phonemize("US", fallback.function()), "ˈʌs");
  const std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("Letter-name override 'US' unspellable (missing per-letter lexicon entries); falling back to "
                     "the bundled pronunciation"),
            std::string::npos)
      << log;

  EXPECT_EQ(phonemizer().phonemize("NASA", fallback.function()), "nˈæsə");
  Table withoutNasa = lowerTable();
  withoutNasa.erase("nasa");
  EXPECT_EQ(phonemizer({}, withoutNasa).phonemize("NASA", fallback.function()), "ˈɛn ˈA ˈɛs ˈA");
  EXPECT_EQ(phonemizer().phonemize("ABCDE", fallback.function()), "ˈA bˈi sˈi dˈi ˈi");
  EXPECT_TRUE(fallback.asked.empty());
  fallback.answers["abcdea"] = std::vector<std::string>{"x"};
  EXPECT_EQ(phonemizer().phonemize("ABCDEA", fallback.function()), "x");
  EXPECT_EQ(fallback.asked, std::vector<std::string>{"abcdea"});

  const auto custom = phonemizer({}, lowerTable(), letters(), {{"US", "ʌz"}, {"hello", "hɛlO"}});
  EXPECT_EQ(custom.phonemize("US Hello", fallback.function()), "ʌz hɛlO");
}

TEST(DeveziRirEnglishPhonemizer, PossessivesAndCompounds) {
  ScriptedFallback fallback;
  EXPECT_EQ(phonemizer().phonemize("cat's tree's match's", fallback.function()), "kˈæts tɹˈiz mˈæʧᵻz");
  EXPECT_TRUE(fallback.asked.empty());
  EXPECT_EQ(DeveziRirEnglishPhonemizer::clitic(""), "z");

  // The base of a possessive never reaches the fallback; the whole key does.
  fallback.answers["bob's"] = std::vector<std::string>{"b", "ˈɑ", "b", "z"};
  EXPECT_EQ(phonemizer().phonemize("Bob's", fallback.function()), "bˈɑbz");
  EXPECT_EQ(fallback.asked, std::vector<std::string>{"bob's"});

  fallback.asked.clear();
  fallback.answers["known"] = std::vector<std::string>{"n", "ˈO", "n"};
  EXPECT_EQ(phonemizer().phonemize("well-known", fallback.function()), "wˈɛl nˈOn");
  EXPECT_EQ(phonemizer().phonemize("well-cat's", fallback.function()), "wˈɛl kˈæts");

  fallback.asked.clear();
  fallback.answers.erase("known");
  fallback.answers["wellknown"] = std::vector<std::string>{"w", "ɛ", "l", "n", "O", "n"};
  EXPECT_EQ(phonemizer().phonemize("well-known", fallback.function()), "wɛlnOn");
  EXPECT_EQ(fallback.asked, (std::vector<std::string>{"known", "wellknown"}));
}

TEST(DeveziRirEnglishPhonemizer, FallbackSkipsOrFails) {
  ScriptedFallback fallback;
  fallback.answers["zzz"] = std::vector<std::string>{};
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(phonemizer().phonemize("hello zzz qqq silent world", fallback.function()), "həlˈO wˈɜɹld");
  const std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("G2P returned nil for word 'zzz' \u2014 skipping"), std::string::npos) << log;
  // An entry without tokens decides the lookup: "silent" goes to the fallback by its key.
  EXPECT_EQ(fallback.asked, (std::vector<std::string>{"zzz", "qqq", "silent"}));

  ::testing::internal::CaptureStderr();
  EXPECT_THROW(phonemizer().phonemize("hello boom world", fallback.function()), std::runtime_error);
  const std::string failed = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(failed.find("G2P failed on word 'boom': model exploded"), std::string::npos) << failed;
}

}  // namespace devezi_rir_english_phonemizer_test
}  // namespace
}  // namespace sonveil
