#include "sonveil/tts/frontend/g2p/g2p_model.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "sonveil/tts/frontend/g2p/testing/g2p_fixtures.h"
#include "sonveil/tts/frontend/g2p/tests/g2p_test_environment.h"

namespace sonveil {

struct G2PModelTesting {
  static std::unique_ptr<G2PModel> make() { return std::unique_ptr<G2PModel>(new G2PModel()); }
};

namespace {
namespace g2p_model_test {

using Phonemes = std::optional<std::vector<std::string>>;
using Error = G2PModel::G2PModelError;

// Graphemes a, b, é; the copy decoder emits input id + 10, so "a" reads AH, "b" B, an unknown
// character U (3 + 10) and the start token S (1 + 10: only reached by a faulty caller); 9 is
// the copy decoder's pick on every row but the last.
constexpr const char* kVocab = R"({
  "grapheme_to_id": {"a": 10, "b": 11, "é": 12, "ab": 40},
  "id_to_phoneme": {"20": "AH", "21": "B", "22": "EY", "13": "U", "11": "S", "15": "F", "9": "X", "x": "?"}
})";

class G2PModelTest : public testing::G2PEnvironmentTest {
 protected:
  void writeVocab(const std::string& json) const { home_.write(".cache/sonveil/Models/kokoro/g2p_vocab.json", json); }
  void writeCopyModels() const {
    testing::writeG2PEncoder(modelFolder() / "G2PEncoder.mlmodelc");
    testing::writeG2PCopyDecoder(modelFolder() / "G2PDecoder.mlmodelc", {});
  }
  void writeTableModels(const std::vector<std::int32_t>& picks,
                        testing::LogitsForm form = testing::LogitsForm::regular) const {
    testing::writeG2PEncoder(modelFolder() / "G2PEncoder.mlmodelc");
    testing::writeG2PTableDecoder(modelFolder() / "G2PDecoder.mlmodelc", picks, 64, form);
  }
  // The error phonemize throws, or its result.
  static std::string describe(G2PModel& model, const std::string& word) {
    try {
      const auto out = model.phonemize(word);
      if (!out) return "nil";
      std::string joined;
      for (const auto& p : *out) joined += (joined.empty() ? "" : " ") + p;
      return joined;
    } catch (const std::exception& e) {
      return std::string("error: ") + e.what();
    }
  }
};

TEST_F(G2PModelTest, DecodesTheInputIds) {
  writeVocab(kVocab);
  writeCopyModels();
  auto model = G2PModelTesting::make();
  const struct {
    const char* word;
    const char* out;
  } cases[] = {
      {"ab", "AH B"},
      {"bae\u0301", "B AH EY"},  // é decomposed finds the composed key
      {"xyz", "U U U"},          // unknown characters feed the unknown id
      {"aXb", "AH U B"},         // no case folding
      {"", "nil"},               // [bos, eos]: the first pick is the end
  };
  for (const auto& c : cases) EXPECT_EQ(describe(*model, c.word), c.out) << c.word;
}

TEST_F(G2PModelTest, SpecialTokenIds) {
  // bos 5 opens the input and the decoder and is skipped in the output; 0 stays skipped, 1 is
  // an ordinary id then.
  writeVocab(R"({"grapheme_to_id": {"a": 10}, "id_to_phoneme": {"20": "AH", "15": "F", "0": "Z", "1": "ONE",
                "5": "FIVE"}, "bos_token_id": 5, "eos_token_id": 2.5, "unk_token_id": "3"})");
  writeCopyModels();
  auto copy = G2PModelTesting::make();
  EXPECT_EQ(describe(*copy, "a"), "AH");

  writeTableModels({5, 0, 1, 20, 2});
  EXPECT_EQ(describe(*G2PModelTesting::make(), "a"), "ONE AH");
}

TEST_F(G2PModelTest, DecodingBounds) {
  writeVocab(kVocab);
  const struct {
    std::vector<std::int32_t> picks;
    std::string out;
  } cases[] = {
      {{20}, ""},             // never the end token: 64 phonemes
      {{2}, "nil"},           // the end first
      {{20, 30, 21, 2}, "AH B"},  // 30 has no phoneme
      {{20, 3, 2, 20}, "AH"},     // the unknown id is skipped, the end stops
  };
  for (const auto& c : cases) {
    writeTableModels(c.picks);
    std::string expected = c.out;
    if (expected.empty()) {
      for (int k = 0; k < 64; ++k) expected += k ? " AH" : "AH";
    }
    EXPECT_EQ(describe(*G2PModelTesting::make(), "ab"), expected) << ::testing::PrintToString(c.picks);
  }
}

TEST_F(G2PModelTest, DecoderOutputErrors) {
  writeVocab(kVocab);
  for (const auto form : {testing::LogitsForm::scalar, testing::LogitsForm::missing}) {
    writeTableModels({20}, form);
    EXPECT_EQ(describe(*G2PModelTesting::make(), "a"), "error: G2P decoder prediction failed.");
  }
  // An encoder whose inputs the call does not feed.
  testing::writeMultilingualEncoder(modelFolder() / "G2PEncoder.mlmodelc");
  EXPECT_EQ(describe(*G2PModelTesting::make(), "a"), "error: G2P encoder prediction failed.");
}

TEST_F(G2PModelTest, VocabularyFileRules) {
  writeCopyModels();
  const struct {
    std::string json;
    std::string out;
  } cases[] = {
      {"[]", "error: Failed to load G2P g2p_vocab.json: invalid JSON structure"},
      {R"({"grapheme_to_id": {"a": "10"}, "id_to_phoneme": {}})",
       "error: Failed to load G2P g2p_vocab.json: invalid JSON structure"},
      {R"({"grapheme_to_id": {"a": 10}, "id_to_phoneme": {"20": 5}})",
       "error: Failed to load G2P g2p_vocab.json: invalid JSON structure"},
      {R"({"grapheme_to_id": {"a": 10}})", "error: Failed to load G2P g2p_vocab.json: invalid JSON structure"},
      {R"({"grapheme_to_id": {"a": 4294967306}, "id_to_phoneme": {}})",
       "error: Failed to load G2P g2p_vocab.json: token id 4294967306 does not fit 32 bits"},
      {R"({"grapheme_to_id": {"a": 10}, "id_to_phoneme": {}, "bos_token_id": -3000000000})",
       "error: Failed to load G2P g2p_vocab.json: token id -3000000000 does not fit 32 bits"},
      // The later of two equal characters wins; "+20" and "020" read as 20, the later wins.
      {R"({"grapheme_to_id": {"e\u0301": 11, "é": 10}, "id_to_phoneme": {"+20": "X", "020": "AH", "2 0": "?"}})",
       "AH"},
  };
  for (const auto& c : cases) {
    writeVocab(c.json);
    EXPECT_EQ(describe(*G2PModelTesting::make(), "é"), c.out) << c.json;
  }
  writeVocab("{");
  EXPECT_THROW(G2PModelTesting::make()->phonemize("a"), std::exception);
}

TEST_F(G2PModelTest, MissingFiles) {
  auto model = G2PModelTesting::make();
  const std::string vocab = (modelFolder() / "g2p_vocab.json").string();
  EXPECT_EQ(describe(*model, "a"), "error: Failed to load G2P g2p_vocab.json: g2p_vocab.json not found at " + vocab);
  setCi("");  // present though empty
  EXPECT_EQ(describe(*model, "a"), "nil");
  ::unsetenv("CI");

  // The decoder bundle is checked before the (unloadable) encoder is loaded.
  writeVocab(kVocab);
  std::filesystem::create_directories(modelFolder() / "G2PEncoder.mlmodelc");
  EXPECT_EQ(describe(*model, "a"), "error: Failed to load G2P CoreML model: G2PDecoder.mlmodelc not found at " +
                                       (modelFolder() / "G2PDecoder.mlmodelc").string());
  try {
    model->ensureModelsAvailable();
    ADD_FAILURE() << "loaded without a decoder";
  } catch (const Error& e) {
    EXPECT_EQ(e.errorCase(), Error::Case::modelLoadFailed);
  }

  // The next call loads again.
  std::filesystem::remove_all(modelFolder() / "G2PEncoder.mlmodelc");
  writeCopyModels();
  EXPECT_NO_THROW(model->ensureModelsAvailable());
  EXPECT_EQ(describe(*model, "ab"), "AH B");

  // Prediction failures are not load failures: CI does not hide them.
  setCi("true");
  testing::writeMultilingualEncoder(modelFolder() / "G2PEncoder.mlmodelc");
  EXPECT_EQ(describe(*G2PModelTesting::make(), "a"), "error: G2P encoder prediction failed.");
}

TEST_F(G2PModelTest, SharedModelRunsCallsOneAfterAnother) {
  writeVocab(kVocab);
  writeCopyModels();
  const std::vector<std::string> words = {"ab", "ba", "abba", "xa"};
  const std::vector<std::string> expected = {"AH B", "B AH", "AH B B AH", "U AH"};
  std::vector<std::vector<std::string>> results(4);
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < results.size(); ++t) {
    threads.emplace_back([&, t] {
      for (const auto& w : words) results[t].push_back(describe(G2PModel::shared(), w));
    });
  }
  for (auto& t : threads) t.join();
  for (const auto& r : results) EXPECT_EQ(r, expected);
}

}  // namespace g2p_model_test
}  // namespace
}  // namespace sonveil
