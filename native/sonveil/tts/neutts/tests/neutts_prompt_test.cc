#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <string>
#include <vector>

#include "sonveil/tts/frontend/testing/scratch_dir.h"
#include "sonveil/tts/neutts/neutts_prompt.h"
#include "sonveil/tts/neutts/testing/neutts_test_models.h"

namespace sonveil {
namespace {
namespace neutts_prompt_test {

using Ids = std::vector<int64_t>;
using Reference = NeuTtsPrompt::SpeakerReference;

class NeuTtsPromptTest : public ::testing::Test {
 protected:
  NeuTtsBpeTokenizer tokenizer(const std::string& json = testing::neuTtsTokenizerJson()) {
    return NeuTtsBpeTokenizer(dir_.write("tokenizer.json", json));
  }
  static std::string failure(const std::function<void()>& call) {
    try {
      call();
    } catch (const NeuTtsPrompt::PromptError& e) {
      return e.description();
    }
    return "";
  }
  testing::ScratchDir dir_;
};

TEST_F(NeuTtsPromptTest, NeutralJoinsWithASpaceOtherEmotionsPutTheirTag) {
  const auto tok = tokenizer();
  const Reference ref{{1, 2, 3}, "Hi."};
  Ids neutral{200};
  for (auto id : tok.encode("Hi. Hello")) neutral.push_back(id);
  neutral.insert(neutral.end(), {201, 202, 1001, 1002, 1003});
  EXPECT_EQ(NeuTtsPrompt::buildIds(tok, "Hello", ref, "neutral"), neutral);

  Ids happy{200};
  for (auto id : tok.encode("Hi.")) happy.push_back(id);
  happy.push_back(213);
  for (auto id : tok.encode("Hello")) happy.push_back(id);
  happy.insert(happy.end(), {201, 202, 1001, 1002, 1003});
  EXPECT_EQ(NeuTtsPrompt::buildIds(tok, "Hello", ref, "happy"), happy);

  // Curly quotes and full-width letters fold before encoding.
  EXPECT_EQ(NeuTtsPrompt::buildIds(tok, "It\u2019s \u201CHi\u201D", ref, "neutral"),
            NeuTtsPrompt::buildIds(tok, "It's \"Hi\"", ref, "neutral"));
  EXPECT_EQ(NeuTtsPrompt::buildIds(tok, "\uFF28\uFF49", ref, "neutral"), NeuTtsPrompt::buildIds(tok, "Hi", ref, "neutral"));
}

TEST_F(NeuTtsPromptTest, RefusalsInOrder) {
  const auto tok = tokenizer();
  const Reference ref{{1}, "Hi."};
  EXPECT_EQ(failure([&] { NeuTtsPrompt::buildIds(tok, "x", ref, "Happy"); }),
            "Unknown emotion 'Happy'. Available: angry, disgusted, fearful, happy, neutral, sad, surprised");
  EXPECT_EQ(NeuTtsPrompt::PromptError::unknownSpeaker("bob").description(),
            "Unknown speaker 'bob'. Available: nova, river, sage, ember");

  const auto noTags = tokenizer(testing::neuTtsTokenizerJson(false));
  EXPECT_EQ(failure([&] { NeuTtsPrompt::buildIds(noTags, "x", ref, "sad"); }),
            "Special token <|SAD|> missing from tokenizer vocabulary");
  EXPECT_NO_THROW(NeuTtsPrompt::buildIds(noTags, "x", ref, "neutral"));

  auto j = nlohmann::json::parse(testing::neuTtsTokenizerJson());
  nlohmann::json kept = nlohmann::json::array();
  for (const auto& t : j["added_tokens"]) {
    const std::string c = t["content"];
    if (c != "<|TEXT_PROMPT_END|>" && c != "<|SPEECH_GENERATION_START|>" && c != "<|speech_0|>" && c != "<|SAD|>") {
      kept.push_back(t);
    }
  }
  j["added_tokens"] = kept;
  const auto sparse = tokenizer(j.dump());
  EXPECT_EQ(failure([&] { NeuTtsPrompt::buildIds(sparse, "x", ref, "sad"); }),
            "Special token <|SAD|> missing from tokenizer vocabulary");
  EXPECT_EQ(failure([&] { NeuTtsPrompt::buildIds(sparse, "x", ref, "neutral"); }),
            "Special token <|speech_0|> missing from tokenizer vocabulary");
  j["added_tokens"].push_back({{"id", 1000}, {"content", "<|speech_0|>"}});
  EXPECT_EQ(failure([&] { NeuTtsPrompt::buildIds(tokenizer(j.dump()), "x", ref, "neutral"); }),
            "Special token <|TEXT_PROMPT_END|> missing from tokenizer vocabulary");
}

TEST_F(NeuTtsPromptTest, PromptWindowOf768) {
  const auto tok = tokenizer();
  const auto body = static_cast<int64_t>(tok.encode("Hi. a").size());
  Reference ref{std::vector<int64_t>(static_cast<size_t>(768 - 3 - body), 5), "Hi."};
  EXPECT_EQ(NeuTtsPrompt::buildIds(tok, "a", ref, "neutral").size(), 768u);
  ref.codes.push_back(5);
  EXPECT_EQ(failure([&] { NeuTtsPrompt::buildIds(tok, "a", ref, "neutral"); }),
            "Prompt is 769 tokens; prefill window is 768. Use shorter text.");
}

TEST_F(NeuTtsPromptTest, CodesOfGeneratedIds) {
  const auto tok = tokenizer();
  EXPECT_EQ(NeuTtsPrompt::extractCodes(tok, {5, 1000, 1003, 203, 999, 1000 + 65535, 1000 + 65536}),
            (Ids{0, 3, 65535}));
  EXPECT_TRUE(NeuTtsPrompt::extractCodes(tok, {}).empty());
}

TEST_F(NeuTtsPromptTest, SpeakerSampleFiles) {
  const auto ok = Reference::read(dir_.write("nova.json", testing::neuTtsSampleJson({0, 65535}, "Hi.")));
  EXPECT_EQ(ok.codes, (Ids{0, 65535}));
  EXPECT_EQ(ok.text, "Hi.");
  try {
    Reference::read(dir_.write("river.json", testing::neuTtsSampleJson({1, 65536}, "Hi.")));
    ADD_FAILURE() << "accepted";
  } catch (const platform::Error& e) {
    EXPECT_EQ(e.description(), "river.json: code 65536 outside 0...65535");
  }
  EXPECT_THROW(Reference::read(dir_.write("sage.json", R"({"codes": [1]})")), nlohmann::json::exception);
  EXPECT_THROW(Reference::read(dir_.write("sage.json", R"({"codes": [1, "2"], "text": ""})")), nlohmann::json::type_error);
  EXPECT_THROW(Reference::read(dir_.write("sage.json", R"({"codes": 3, "text": ""})")), nlohmann::json::type_error);
  // Whole numbers in range only, checked before any conversion to an integer.
  EXPECT_EQ(Reference::read(dir_.write("sage.json", R"({"codes": [7.0, 65535], "text": ""})")).codes, (Ids{7, 65535}));
  const struct {
    const char* codes;
    const char* message;
  } refused[] = {
      {"[1e300]", "sage.json: code 1e+300 outside 0...65535"},
      {"[-1e300]", "sage.json: code -1e+300 outside 0...65535"},
      {"[2.5]", "sage.json: code 2.5 outside 0...65535"},
      {"[18446744073709551615]", "sage.json: code 18446744073709551615 outside 0...65535"},
      {"[-9223372036854775808]", "sage.json: code -9223372036854775808 outside 0...65535"},
  };
  for (const auto& c : refused) {
    try {
      Reference::read(dir_.write("sage.json", std::string(R"({"codes":)") + c.codes + R"(,"text":""})"));
      ADD_FAILURE() << c.codes;
    } catch (const platform::Error& e) {
      EXPECT_EQ(e.description(), c.message);
    }
  }
}

}  // namespace neutts_prompt_test
}  // namespace
}  // namespace sonveil
